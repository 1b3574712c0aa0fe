/*
 * Checks the customer list at three levels: the customer-ID order and the column-layout text, then
 * the list model with its filter/sort proxy, and then the customer tree inside a running main
 * window. Model-level tests build a TApplicationList with a scripted user interface and add
 * customers straight to an application. The model only sees those customers after rebuild(),
 * refreshCustomer() or refreshCustomers() is called, so every test adds first and then tells the
 * model. Window-level tests go through TGuiFixture and the customer page. They cover filter
 * switches, counts, selection, scrolling, keys, column fitting and layout settings that survive a
 * restart.
 */
#include "GuiTestSupport.h"

#include "gui/common/GuiText.h"

#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/customers/CustomerList.h"
#include "gui/customers/CustomerTree.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// The fields addCustomer varies per customer; the last name is always "Smith" unless a test sets
// it afterwards.
struct CustomerSpec
{
    const char* first;
    const char* number;
    int licenses;
    TDay registered;
};

// Builds an application list that reads shared data from the build's data directory and reports
// through the given interface. Each test declares that interface before the list, so it is
// destroyed after the list.
std::unique_ptr<TApplicationList> makeList(IUserInterface* ui)
{
    TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_BUILD_DATA_DIR);
    o.ui = ui;
    return std::make_unique<TApplicationList>(std::move(o));
}

// The application takes ownership through AddCustomer, and the returned pointer is what
// AddCustomer gives back. No model is notified, so callers must rebuild or refresh before looking
// at rows.
TKunde* addCustomer(TSharewareApp* app, const CustomerSpec& s)
{
    auto c = std::make_unique<TKunde>(app);
    c->SetFirstName(s.first);
    c->SetLastName("Smith");
    c->SetCustomerNumber(s.number);
    c->SetLicenses(s.licenses);
    c->SetRegistrationDate(s.registered);
    return app->AddCustomer(std::move(c));
}

// The first names down the proxy's rows.
QStringList firstNames(const TCustomerFilterModel& m)
{
    QStringList l;
    for (int r = 0; r < m.rowCount(); ++r)
        l << m.index(r, kColFirstName).data().toString();
    return l;
}

} // namespace

// Qt Test runs each private slot as a test; a slot ending in _data fills a table whose rows feed
// the slot of the same name through QFETCH.
class GuiCustomerListTest : public QObject
{
    Q_OBJECT

private slots:
    // IDs are read as a six-digit date and a number after the dash, and compared by year, then
    // month, then day, then number as an integer. For example, "123101-5" is the 2001 date, so it
    // comes before "010203-1" of 2003. Two-digit years up to 69 count as 20xx and from 70 as 19xx.
    // Any unreadable ID, including one with nothing after the dash, sorts after every readable
    // one, and unreadable IDs sort among themselves as text.
    void customerIdOrder_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("sign");
        QTest::newRow("year before month") << "123101-5"
                                           << "010203-1" << -1;
        QTest::newRow("number as integer") << "010203-9"
                                           << "010203-10" << -1;
        QTest::newRow("69 is 2069, 70 is 1970") << "010169-1"
                                                << "010170-1" << 1;
        QTest::newRow("month before day") << "013103-1"
                                          << "020103-1" << -1;
        QTest::newRow("equal") << "052404-17"
                               << "052404-17" << 0;
        QTest::newRow("unreadable after readable") << "garbage"
                                                   << "010203-1" << 1;
        QTest::newRow("unreadable in text order") << "abc"
                                                  << "abd" << -1;
        QTest::newRow("missing number is unreadable") << "010203-"
                                                      << "010203-1" << 1;
    }
    // Only the sign of the comparison matters, so sgn folds any magnitude to -1, 0 or 1. Checking
    // both argument orders also proves the order is antisymmetric; for "equal", -0 is 0.
    void customerIdOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const auto sgn = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sgn(compareCustomerIds(a.toStdString(), b.toStdString())), sign);
        QCOMPARE(sgn(compareCustomerIds(b.toStdString(), a.toStdString())), -sign);
    }

    // A layout is a run of comma-terminated entries "i<column>:w<width>:v<t|f>". Any column
    // missing from the text is appended in index order with width 120 and visible. That is why the
    // default settings text gains "i23:w120:vt," and the reversed full layout comes back
    // unchanged.
    void layoutText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("default gets Order ID at the end")
            << QString::fromStdString(TSettings::ApplicationDefaults()[kSetColumnLayout])
            << QString::fromStdString(TSettings::ApplicationDefaults()[kSetColumnLayout]) + "i23:w120:vt,";
        QString moved;
        for (int i = kCustomerColumnCount - 1; i >= 0; --i)
            moved += QStringLiteral("i%1:w%2:v%3,").arg(i).arg(10 + i).arg(i % 2 ? 't' : 'f');
        QTest::newRow("every column, reversed") << moved << moved;
        // Trace of this row: "i2:w40:vt" is kept; "x" is malformed; the second i2 is a repeat; i99
        // is no column; and "wz" is no width. All four are dropped, so column 3 then comes back
        // with the default width like every other missing column.
        QTest::newRow("bad entries and repeats dropped")
            << "i2:w40:vt,x,i2:w50:vf,i99:w1:vt,i3:wz:vt," << [] {
                   QString s = QStringLiteral("i2:w40:vt,");
                   for (int i = 0; i < kCustomerColumnCount; ++i)
                       if (i != 2)
                           s += QStringLiteral("i%1:w120:vt,").arg(i);
                   return s;
               }();
    }
    // Parses and then formats again; the result must equal the expected text, so parsing both
    // repairs the layout and keeps the entry order.
    void layoutText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(formatColumnLayout(parseColumnLayout(text.toStdString()))), expected);
    }

    // The testers are attached before rebuild, so every signal from rebuild, sort, filter, refresh
    // and clear is checked on both the source model and the proxy.
    void modelPassesTheTesterThroughRebuildFilterAndSort()
    {
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* a = list->AddApplication("Alpha");
        TSharewareApp* b = list->AddApplication("Beta");
        // With i % 3 choosing Alpha, Beta gets i = 0, 3, 6, 9, 12, 15 and 18, which is the 7 rows
        // the filter shows below. The IDs run from "010110-0" to "010129-19", and the registration
        // days vary between 38000 and 38016.
        for (int i = 0; i < 20; ++i)
            addCustomer(i % 3 ? a : b,
                        {"N", ("0101" + std::to_string(10 + i) + "-" + std::to_string(i)).c_str(), i % 7,
                         38000 + (i * 13) % 17});
        TCustomerListModel model(*list);
        TCustomerFilterModel filter(model);
        QAbstractItemModelTester t1(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        QAbstractItemModelTester t2(&filter, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.rebuild();
        QCOMPARE(model.rowCount(), 20);
        // Sorting every column in turn, alternating direction, lets the testers check each sort
        // kind once.
        for (int c = 0; c < kCustomerColumnCount; ++c)
            filter.sort(c, c % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        filter.setOnlyApplication(b);
        QCOMPARE(filter.rowCount(), 7);
        filter.setOnlyApplication(nullptr);
        QCOMPARE(filter.rowCount(), 20);
        // The test expects true for a customer not yet in the model, since it gets a new row, and
        // false once it has that row.
        TKunde* added = addCustomer(a, {"Late", "010199-1", 1, 1});
        QVERIFY(model.refreshCustomer(added));
        QVERIFY(!model.refreshCustomer(added));
        // Many at once: one change signal over the known rows, new ones appended once.
        TKunde* later = addCustomer(b, {"Later", "010199-2", 1, 1});
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // The list holds rows 3 and 5, "added" at row 20, and "later" twice. The single new
        // customer is appended once, so the call returns 1. The known rows share one dataChanged
        // signal spanning rows 3 to 20.
        QCOMPARE(model.refreshCustomers({model.customerAt(3), added, later, model.customerAt(5), later}), 1);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed[0][0].toModelIndex().row(), 3);
        QCOMPARE(changed[0][1].toModelIndex().row(), 20);
        QCOMPARE(model.rowOf(later), 21);
        // Clearing the source model empties the proxy as well.
        model.clear();
        QCOMPARE(filter.rowCount(), 0);
    }

    // Customer c's ID "123101-4" gives the entered date 31 Dec 2001 checked at the end. Bob's
    // status 42 has no text, so the status cell is empty.
    void rowTexts()
    {
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* a = list->AddApplication("Alpha");
        TKunde* c = addCustomer(a, {"Ann", "123101-4", 3, 37000});
        c->SetStatus(kStatusPromisedToPay);
        // Each control character becomes one space, so "\r\n" turns into two spaces and the tab
        // into one: "one  two three".
        c->SetComments("one\r\ntwo\tthree");
        c->SetNewsletter(true);
        c->SetOrderID("ORD-9");
        TKunde* d = addCustomer(a, {"Bob", "010203-1", 1, 0});
        d->SetStatus(42);
        TCustomerListModel model(*list);
        model.rebuild();
        QCOMPARE(model.headerData(kColLicenses, Qt::Horizontal).toString(), QStringLiteral("Nr of Licenses"));
        QCOMPARE(model.headerData(kColOrderId, Qt::Horizontal).toString(), QStringLiteral("Order ID"));
        QCOMPARE(model.text(0, kColNone), QString());
        QCOMPARE(model.text(0, kColApplication), QStringLiteral("Alpha"));
        QCOMPARE(model.text(0, kColStatus), QStringLiteral("Promised to pay"));
        QCOMPARE(model.text(1, kColStatus), QString());
        QCOMPARE(model.text(0, kColComments), QStringLiteral("one  two three"));
        QCOMPARE(model.text(0, kColNewsletter), QStringLiteral("Yes"));
        QCOMPARE(model.text(1, kColNewsletter), QStringLiteral("No"));
        QCOMPARE(model.text(0, kColLicenses), QStringLiteral("3"));
        QCOMPARE(model.text(0, kColOrderId), QStringLiteral("ORD-9"));
        QCOMPARE(model.text(0, kColRegistrationDate), shortDateText(qdateFromDay(37000)));
        QCOMPARE(model.text(0, kColDateEntered), shortDateText(QDate(2001, 12, 31)));
    }

    // Each row names a column, a direction and the first names expected from top to bottom.
    void sortKinds_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("order");
        QTest::addColumn<QStringList>("expected");
        // Ann: 10 licences, registered day 40000, ID 31 Dec 2001 #5
        // Bob:  9 licences, registered day 39000, ID  2 Jan 2003 #10
        // Cid: 100 licences, registered day 41000, ID  2 Jan 2003 #9
        // Dan:  2 licences, registered day 38000, ID 1 Jan 1970 #1
        QTest::newRow("number ascending")
            << int(kColLicenses) << int(Qt::AscendingOrder) << QStringList{"Dan", "Bob", "Ann", "Cid"};
        QTest::newRow("number descending")
            << int(kColLicenses) << int(Qt::DescendingOrder) << QStringList{"Cid", "Ann", "Bob", "Dan"};
        QTest::newRow("date ascending") << int(kColRegistrationDate) << int(Qt::AscendingOrder)
                                        << QStringList{"Dan", "Bob", "Ann", "Cid"};
        // Bob and Cid share the entered date 2 Jan 2003, and this row expects Bob first.
        QTest::newRow("date entered descending")
            << int(kColDateEntered) << int(Qt::DescendingOrder) << QStringList{"Bob", "Cid", "Ann", "Dan"};
        // The ID order gives 1970, then 2001, then the two 2003 IDs with #9 before #10 because the
        // number is compared as an integer.
        QTest::newRow("customer ID ascending")
            << int(kColCustomerId) << int(Qt::AscendingOrder) << QStringList{"Dan", "Ann", "Cid", "Bob"};
        QTest::newRow("text descending")
            << int(kColFirstName) << int(Qt::DescendingOrder) << QStringList{"Dan", "Cid", "Bob", "Ann"};
    }
    // The customers are added in the order Bob, Ann, Dan, Cid, which matches none of the expected
    // orders, so an unsorted proxy would fail every row.
    void sortKinds()
    {
        QFETCH(int, column);
        QFETCH(int, order);
        QFETCH(QStringList, expected);
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* a = list->AddApplication("Alpha");
        // Registration dates chosen so that their texts would sort otherwise.
        addCustomer(a, {"Bob", "010203-10", 9, 39000});
        addCustomer(a, {"Ann", "123101-5", 10, 40000});
        addCustomer(a, {"Dan", "010170-1", 2, 38000});
        addCustomer(a, {"Cid", "010203-9", 100, 41000});
        TCustomerListModel model(*list);
        TCustomerFilterModel filter(model);
        model.rebuild();
        filter.sort(column, Qt::SortOrder(order));
        QCOMPARE(firstNames(filter), expected);
    }

    // The application filter is applied by the proxy only: the source model keeps all rows, and
    // rows refreshed later are placed by the current sort whether or not they are shown.
    void filterHidesOtherApplicationsAndNewRowsGoWhereTheSortPutsThem()
    {
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* a = list->AddApplication("Alpha");
        TSharewareApp* b = list->AddApplication("Beta");
        addCustomer(a, {"Cy", "010203-1", 1, 1});
        addCustomer(b, {"Al", "010203-2", 1, 1});
        addCustomer(a, {"Bo", "010203-3", 1, 1});
        TCustomerListModel model(*list);
        TCustomerFilterModel filter(model);
        model.rebuild();
        filter.sort(kColFirstName, Qt::AscendingOrder);
        QCOMPARE(firstNames(filter), (QStringList{"Al", "Bo", "Cy"}));
        filter.setOnlyApplication(a);
        QCOMPARE(firstNames(filter), (QStringList{"Bo", "Cy"}));
        QCOMPARE(model.rowCount(), 3);
        // Aa belongs to Alpha and appears first under the filter. Ab belongs to Beta, so it stays
        // hidden until the filter is cleared, when it shows between Aa and Al.
        model.refreshCustomer(addCustomer(a, {"Aa", "010203-4", 1, 1}));
        model.refreshCustomer(addCustomer(b, {"Ab", "010203-5", 1, 1}));
        QCOMPARE(firstNames(filter), (QStringList{"Aa", "Bo", "Cy"}));
        filter.setOnlyApplication(nullptr);
        QCOMPARE(firstNames(filter), (QStringList{"Aa", "Ab", "Al", "Bo", "Cy"}));
    }

    // A name column sorts on the stored bytes; the comments column on the
    // shown text. The same texts in both must come out in the same order.
    void storedTextsSortAsTheirShownTextsDo()
    {
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* a = list->AddApplication("Alpha");
        // The texts mix case variants, bytes above 0x7F, the empty text, prefixes and
        // near-duplicates, so any disagreement between the two ways of comparing would show up.
        const std::vector<std::string> texts = {
            "abc", "ABC", "Abc", "ab", "abcd", "\xC9mile", "emile", "\xE9mile", "Emile",
            "\x8A"
            "a",
            "\x9A"
            "a",
            "sa", "\x80 1", "E 1", "\xDF", "ss", "SS", "", "\xFF", "\x9F", "z", "Z", "\xD8ster", "\xF8ster",
            "oster", "\x81", "[x]",
            // Alike at the start, apart at the 8th, 16th or 17th character.
            "Anderson-Miller", "andersonmiller", "ANDERSON-miller", "Anderson-Mills", "Anderson", "anderso",
            "Andersons", "KEY-1234-5678-90", "key-1234-5678-90", "KEY-1234-5678-9", "KEY-1234-5678-901",
            "KEY-1234-5678-90\xC9", "KEY-1234-5678-90\xE9", "KEY-1234-5678-90e"};
        for (const std::string& t : texts) {
            // Every row carries the same text as its last name and as its comments, so row x of
            // both rank lists describes the same text.
            TKunde* c = addCustomer(a, {"x", "010203-1", 1, 1});
            c->SetLastName(t);
            c->SetComments(t);
        }
        TCustomerListModel model(*list);
        model.rebuild();
        // sortRanks gives one rank per model row for a column. byBytes is held as a copy, so the
        // later call for the comments column cannot change it.
        const std::vector<int> byBytes = model.sortRanks(kColLastName);
        const std::vector<int>& byShown = model.sortRanks(kColComments);
        // Each pair of rows must compare the same way in both columns, ties included.
        for (std::size_t x = 0; x < texts.size(); ++x)
            for (std::size_t y = 0; y < texts.size(); ++y) {
                const auto order = [](int p, int q) { return p < q ? -1 : (p > q ? 1 : 0); };
                QVERIFY2(order(byBytes[x], byBytes[y]) == order(byShown[x], byShown[y]),
                         (texts[x] + " / " + texts[y]).c_str());
            }
    }

    // Rows added, changed and taken out one by one keep the list sorted by
    // every column sorted so far, and the next sort agrees with a fresh one.
    void rowsKeepTheirSortedPlaceThroughAddEditAndDelete()
    {
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* a = list->AddApplication("Alpha");
        std::vector<TKunde*> people;
        // All five start with one licence, so the first-name sort alone decides their order.
        for (const char* name : {"Lee", "Ray", "Orr", "lee", "Kay"})
            people.push_back(addCustomer(a, {name, "010203-1", 1, 1}));
        TCustomerListModel model(*list);
        TCustomerFilterModel filter(model);
        model.rebuild();
        // The licences sort comes first, so it stays as the earlier sort key under the first-name
        // sort that follows.
        filter.sort(kColLicenses, Qt::AscendingOrder);
        filter.sort(kColFirstName, Qt::DescendingOrder);
        QCOMPARE(firstNames(filter), (QStringList{"Ray", "Orr", "lee", "Lee", "Kay"}));
        // Mann has 5 licences, yet it lands by first name between Orr and lee, because the newest
        // sort column leads.
        model.refreshCustomer(addCustomer(a, {"Mann", "010203-2", 5, 1}));
        QCOMPARE(firstNames(filter), (QStringList{"Ray", "Orr", "Mann", "lee", "Lee", "Kay"}));
        people[1]->SetFirstName("Abe");
        people[1]->SetLicenses(0);
        // Ray becomes Abe with 0 licences and moves to the end of the descending name order. Kay
        // is refreshed unchanged and keeps its place.
        model.refreshCustomers({people[1], people[4]});
        QCOMPARE(firstNames(filter), (QStringList{"Orr", "Mann", "lee", "Lee", "Kay", "Abe"}));
        // The rows leave the model while the customers still exist; only then does the application
        // delete them.
        QVERIFY(model.removeCustomers({people[0], people[3]}));
        a->DeleteCustomer(people[0]);
        a->DeleteCustomer(people[3]);
        model.refreshCustomer(addCustomer(a, {"Lo", "010203-3", 2, 1}));
        QCOMPARE(firstNames(filter), (QStringList{"Orr", "Mann", "Lo", "Kay", "Abe"}));
        // The other column sorted before kept its order through all of it.
        filter.sort(kColLicenses, Qt::AscendingOrder);
        // Licence ranks after the re-sort must order the rows exactly as a freshly built model
        // does. The rows are matched through rowOf, because the two models hold the rows in
        // different orders.
        const std::vector<int> kept = model.sortRanks(kColLicenses);
        TCustomerListModel fresh(*list);
        fresh.rebuild();
        const std::vector<int>& computed = fresh.sortRanks(kColLicenses);
        for (int x = 0; x < model.rowCount(); ++x)
            for (int y = 0; y < model.rowCount(); ++y)
                QCOMPARE(kept[std::size_t(x)] < kept[std::size_t(y)],
                         computed[std::size_t(fresh.rowOf(model.customerAt(x)))] <
                             computed[std::size_t(fresh.rowOf(model.customerAt(y)))]);
        // Abe has 0 licences, the lowest of Orr 1, Mann 5, Lo 2, Kay 1 and Abe 0, so it heads the
        // ascending licence order.
        QCOMPARE(firstNames(filter).first(), QStringLiteral("Abe"));
    }
    void aNewRowTakesItsSortedPlaceInTheWindow()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        addCustomer(alpha, {"Bo", "010203-1", 1, 1});
        addCustomer(alpha, {"Cy", "010203-2", 1, 1});
        TCustomerTree* tree = w->customerPage().customerTree();
        // Direction 1 is ascending; these tests show 1 for ascending and 2 for descending.
        tree->setSortState(kColFirstName, 1);
        w->customerPage().RebuildCustomerList();
        // The new row goes straight to its sorted place, and a later rebuild or a switch to all
        // customers does not move it.
        tree->RefreshCustomerRow(addCustomer(alpha, {"Al", "010203-3", 1, 1}));
        QCOMPARE(firstNames(tree->filterModel()), (QStringList{"Al", "Bo", "Cy"}));
        w->customerPage().RebuildCustomerList();
        QCOMPARE(firstNames(tree->filterModel()), (QStringList{"Al", "Bo", "Cy"}));
        w->customerPage().allCustomersSwitch()->setChecked(true);
        QCOMPARE(firstNames(tree->filterModel()), (QStringList{"Al", "Bo", "Cy"}));
    }

    void windowFilterAndCounts()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TApplicationList& l = w->list();
        TSharewareApp* alpha = l.CurrentApplication();
        TSharewareApp* beta = l.AddApplication("Beta");
        addCustomer(alpha, {"Ann", "010203-1", 1, 1});
        addCustomer(beta, {"Bob", "010203-2", 1, 1});
        addCustomer(alpha, {"Cid", "010203-3", 1, 1});
        w->customerPage().RebuildCustomerList();
        TCustomerTree* tree = w->customerPage().customerTree();
        auto* label = w->customerPage().countLabel();
        // With only the current application shown, the label counts Alpha's 2 customers. The proxy
        // shows 2 rows while the source model holds all 3.
        QCOMPARE(label->text(), QStringLiteral("There are 2 customers for Alpha in the database."));
        QCOMPARE(tree->model()->rowCount(), 2);
        QCOMPARE(tree->customerModel().rowCount(), 3);
        tree->selectAll();
        QCOMPARE(tree->selectedCount(), 2);

        // Switching to all customers clears the selection, and the label then counts entries
        // across all applications.
        w->customerPage().allCustomersSwitch()->setChecked(true);
        QCOMPARE(tree->selectedCount(), 0);
        QCOMPARE(tree->model()->rowCount(), 3);
        QCOMPARE(label->text(),
                 QStringLiteral("There are 3 customer entries for all applications in the database."));

        w->customerPage().onlyCurrentSwitch()->setChecked(true);
        w->makeCurrent(beta);
        QCOMPARE(tree->model()->rowCount(), 1);
        QCOMPARE(tree->filterModel().customerAt(0)->FirstName(), std::string("Bob"));
        // A single match uses the singular wording.
        QCOMPARE(label->text(), QStringLiteral("There is 1 customer for Beta in the database."));

        // Undo replaces every record: the rows are built again from the new ones.
        w->TakeUndoSnapshot("Test");
        addCustomer(beta, {"Dan", "010203-4", 1, 1});
        w->customerPage().RebuildCustomerList();
        QCOMPARE(tree->model()->rowCount(), 2);
        w->action(QStringLiteral("Undo"))->trigger();
        QCOMPARE(tree->customerModel().rowCount(), 3);
        QCOMPARE(tree->model()->rowCount(), 1);
    }

    void choosingAnotherApplicationKeepsAStillShownSelection()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TApplicationList& l = w->list();
        TSharewareApp* alpha = l.CurrentApplication();
        TSharewareApp* beta = l.AddApplication("Beta");
        TKunde* ann = addCustomer(alpha, {"Ann", "010203-1", 1, 1});
        addCustomer(beta, {"Bob", "010203-2", 1, 1});
        w->customerPage().RebuildCustomerList();
        w->updateCommandStates();
        TCustomerTree* tree = w->customerPage().customerTree();
        QComboBox* selector = w->applicationSelector();
        // The selector is refilled so that index 0 is Alpha and index 1 is Beta.
        selector->clear();
        selector->addItems({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // lambda emits it to act as a user's pick.
        const auto choose = [selector](int i) {
            selector->setCurrentIndex(i);
            emit selector->activated(i);
        };

        // All customers shown: Ann stays selected when Beta becomes current.
        w->customerPage().allCustomersSwitch()->setChecked(true);
        tree->SelectCustomer(ann);
        choose(1);
        QCOMPARE(l.CurrentApplication(), beta);
        QCOMPARE(tree->selectedCustomer(), ann);

        // Only the current application's: Ann is hidden with Alpha, so nothing is selected.
        choose(0);
        w->customerPage().onlyCurrentSwitch()->setChecked(true);
        tree->SelectCustomer(ann);
        choose(1);
        // Ann belongs to Alpha and is filtered out once Beta is current, so the selection empties
        // and editing is disabled.
        QCOMPARE(tree->selectedCustomer(), nullptr);
        QVERIFY(!w->action(QStringLiteral("EditCustomer"))->isEnabled());
    }

    // The list keeps its sort, selection and scroll position across a delete
    // and its undo; new rows of an import are where the sort puts them.
    void theListKeepsItsStateAcrossDeleteAndUndo()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->autosave().setIntervals(3600000, 3600000);
        w->resize(900, 600);
        TSharewareApp* app = w->list().CurrentApplication();
        // Since 7919 mod 300 is 119, and 119 and 300 share no factor, the expression (i * 7919) %
        // 300 visits every value from 0 to 299 once. The 300 last names Name1000 to Name1299 are
        // therefore distinct and added out of order.
        for (int i = 0; i < 300; ++i) {
            auto c = std::make_unique<TKunde>(app);
            c->SetLastName("Name" + std::to_string(1000 + (i * 7919) % 300));
            c->SetCustomerNumber("121326-" + std::to_string(i + 1));
            app->AddCustomer(std::move(c));
        }
        w->customerPage().RebuildCustomerList();
        TCustomerTree* tree = w->customerPage().customerTree();
        // Direction 2 sorts descending, as the check at the end confirms.
        tree->setSortState(kColLastName, 2);
        tree->scrollTo(tree->model()->index(150, 0), QAbstractItemView::PositionAtTop);
        const auto nameAt = [tree](int row) {
            return QString::fromStdString(tree->filterModel().customerAt(row)->LastName());
        };
        // The row at the viewport's top edge; being above 100 shows the scroll to row 150 took
        // effect.
        const int top = tree->indexAt(QPoint(1, 1)).row();
        QVERIFY(top > 100);
        tree->SelectCustomer(tree->filterModel().customerAt(top + 2));
        const QString next = nameAt(top + 3);
        const QString deleted = nameAt(top + 2);

        // The scripted interface answers Yes to the delete confirmation.
        f.ui.answers.push_back(TAnswer::Yes);
        w->action(QStringLiteral("DeleteSelectedCustomers"))->trigger();
        QCOMPARE(tree->model()->rowCount(), 299);
        QCOMPARE(tree->sortColumn(), int(kColLastName));
        QCOMPARE(tree->sortDirection(), 2);
        // The top row stays the same after the delete and again after the undo.
        QCOMPARE(tree->indexAt(QPoint(1, 1)).row(), top);
        // The next row takes the deleted one's place and its selection.
        QCOMPARE(QString::fromStdString(tree->selectedCustomer()->LastName()), next);

        w->action(QStringLiteral("Undo"))->trigger();
        QCOMPARE(tree->model()->rowCount(), 300);
        QCOMPARE(tree->sortColumn(), int(kColLastName));
        QCOMPARE(tree->indexAt(QPoint(1, 1)).row(), top);
        QCOMPARE(nameAt(top + 2), deleted);
        QCOMPARE(QString::fromStdString(tree->selectedCustomer()->LastName()), next);
        // QString's >= compares as text, which matches these names because they all have the same
        // length.
        for (int row = 1; row < 300; ++row)
            QVERIFY(nameAt(row - 1) >= nameAt(row));
    }

    void selectingACustomerOutOfSightMakesItTheTopRow()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        std::vector<TKunde*> customers;
        for (int i = 0; i < 300; ++i) {
            const std::string name = "N" + std::to_string(1000 + i);
            customers.push_back(addCustomer(alpha, {name.c_str(), "010203-1", 1, 1}));
        }
        w->customerPage().RebuildCustomerList();
        TCustomerTree* tree = w->customerPage().customerTree();
        // Rows are only laid out and scrolled in a shown widget, so the position checks below need
        // it visible.
        QVERIFY(tree->isVisible());
        // Selecting one customer replaces an existing multi-row selection, as the count of 1
        // checks.
        tree->selectAll();
        tree->SelectCustomer(customers[250]);
        QCOMPARE(tree->selectedCount(), 1);
        QCOMPARE(tree->selectedCustomer(), customers[250]);
        // Customer 250 was out of sight, so selecting it scrolls it to the top row.
        QCOMPARE(tree->indexAt(QPoint(5, 1)).row(), 250);
        // One already in sight stays where it is.
        tree->SelectCustomer(customers[252]);
        // Customer 252 is already in sight, so the view does not scroll, and it alone is selected.
        QCOMPARE(tree->indexAt(QPoint(5, 1)).row(), 250);
        QCOMPARE(tree->selectedCustomers(), std::vector<TKunde*>{customers[252]});
    }

    // The keypad modifier decides whether + and - act; without it they raise no request.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("request");
        QTest::newRow("Enter edits") << int(Qt::Key_Return) << 0 << "edit";
        QTest::newRow("keypad Enter edits") << int(Qt::Key_Enter) << int(Qt::KeypadModifier) << "edit";
        QTest::newRow("Insert adds") << int(Qt::Key_Insert) << 0 << "add";
        QTest::newRow("keypad + adds") << int(Qt::Key_Plus) << int(Qt::KeypadModifier) << "add";
        QTest::newRow("Delete deletes") << int(Qt::Key_Delete) << 0 << "delete";
        QTest::newRow("keypad - deletes") << int(Qt::Key_Minus) << int(Qt::KeypadModifier) << "delete";
        QTest::newRow("plain + does nothing") << int(Qt::Key_Plus) << 0 << QString();
        QTest::newRow("plain - does nothing") << int(Qt::Key_Minus) << 0 << QString();
    }
    // An empty request means no signal may fire at all.
    void keys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, request);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TCustomerTree* tree = w->customerPage().customerTree();
        QSignalSpy edit(tree, &TCustomerTree::editRequested);
        QSignalSpy add(tree, &TCustomerTree::addRequested);
        QSignalSpy del(tree, &TCustomerTree::deleteRequested);
        // Adding opens the customer dialog: close it again.
        QTimer::singleShot(0, [] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                d->reject();
        });
        QTest::keyClick(tree, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(edit.count(), request == "edit" ? 1 : 0);
        QCOMPARE(add.count(), request == "add" ? 1 : 0);
        QCOMPARE(del.count(), request == "delete" ? 1 : 0);
    }

    void theDefaultLayoutFitsItsColumnsToTheFirstRowsOnce()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TCustomerTree* tree = w->customerPage().customerTree();
        QHeaderView* header = tree->header();
        // With no rows there is nothing to fit, so the column keeps its width of 57.
        QCOMPARE(header->sectionSize(kColFirstName), 57); // nothing to fit yet
        addCustomer(w->list().CurrentApplication(), {"Maximiliane-Christabel", "010203-1", 1, 0});
        w->customerPage().RebuildCustomerList();
        const int fitted = header->sectionSize(kColFirstName);
        QVERIFY2(fitted >= tree->fontMetrics().horizontalAdvance(QStringLiteral("Maximiliane-Christabel")),
                 qPrintable(QString::number(fitted)));
        // Once fitted, the widths are the user's to change.
        header->resizeSection(kColFirstName, 90);
        w->customerPage().RebuildCustomerList();
        QCOMPARE(header->sectionSize(kColFirstName), 90);

        // A layout of the user's own is never refitted.
        tree->setLayoutText("i1:w50:vt,");
        w->customerPage().RebuildCustomerList();
        QCOMPARE(header->sectionSize(kColFirstName), 50);
    }

    void headerClickSortsAndTheLayoutSurvivesARestart()
    {
        TGuiFixture f;
        const std::string defaults = TSettings::ApplicationDefaults()[kSetColumnLayout];
        std::string written;
        {
            auto w = f.startWithApplication(QStringLiteral("Alpha"));
            TCustomerTree* tree = w->customerPage().customerTree();
            // The stored default layout lacks column 23, so it comes back with "i23:w120:vt,"
            // appended, as in layoutText.
            QCOMPARE(QString::fromStdString(tree->layoutText()),
                     QString::fromStdString(defaults + "i23:w120:vt,"));
            QCOMPARE(tree->sortColumn(), int(kColFirstName));
            TSharewareApp* alpha = w->list().CurrentApplication();
            addCustomer(alpha, {"Ann", "010203-1", 10, 1});
            TKunde* bob = addCustomer(alpha, {"Bob", "010203-2", 9, 1});
            addCustomer(alpha, {"Cid", "010203-3", 100, 1});
            w->customerPage().RebuildCustomerList();

            // The chooser: 23 lines in index order; show "Nr of Licenses", hide "First Name".
            bool seen = false;
            // The chooser runs modally. The timer fires inside its loop, checks it, sets the boxes
            // and accepts it; seen proves the timer ran.
            QTimer::singleShot(0, w.get(), [&] {
                auto* dlg = qobject_cast<TChooseColumnsForm*>(QApplication::activeModalWidget());
                QVERIFY(dlg);
                seen = true;
                QCOMPARE(dlg->windowTitle(), QStringLiteral("Choose Visible Columns..."));
                QListWidget* lines = dlg->checkList();
                // The chooser lists columns 1 to 23, so the line for column c is at index c - 1.
                QCOMPARE(lines->count(), 23);
                QCOMPARE(lines->item(kColLicenses - 1)->text(), QStringLiteral("Nr of Licenses"));
                lines->item(kColLicenses - 1)->setCheckState(Qt::Checked);
                lines->item(kColFirstName - 1)->setCheckState(Qt::Unchecked);
                dlg->accept();
            });
            w->action(QStringLiteral("ChooseCustomerColumns"))->trigger();
            QVERIFY(seen);
            QHeaderView* header = tree->header();
            QVERIFY(!header->isSectionHidden(kColLicenses));
            QVERIFY(header->isSectionHidden(kColFirstName));
            header->moveSection(header->visualIndex(kColLicenses), 0);
            header->resizeSection(kColLicenses, 77);

            tree->selectAll();
            tree->SelectCustomer(bob);
            // Adding row 0 to the selection leaves two rows selected, with Bob the focused one.
            tree->selectionModel()->select(tree->model()->index(0, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
            QCOMPARE(tree->selectedCount(), 2);
            // The click point lies 10 pixels inside the Licenses section, at the header's half
            // height.
            const QPoint middle(header->sectionViewportPosition(kColLicenses) + 10, header->height() / 2);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
            QCOMPARE(tree->sortColumn(), int(kColLicenses));
            QCOMPARE(tree->sortDirection(), 1);
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, middle);
            QCOMPARE(tree->sortDirection(), 2);
            QStringList names;
            for (int r = 0; r < 3; ++r)
                names << tree->model()->index(r, kColFirstName).data().toString();
            // The second click gives descending licences, 100, 10 and 9, so Cid, Ann, Bob. The
            // first-name data is still there, although that column is hidden in the view.
            QCOMPARE(names, (QStringList{"Cid", "Ann", "Bob"}));
            // The focused customer alone stays selected after a sort.
            QCOMPARE(tree->selectedCount(), 1);
            QCOMPARE(tree->selectedCustomer(), bob);

            written = tree->layoutText();
            // Licenses moved to the front with width 77, then come the hidden column 0 and columns
            // 1 and 2 in index order.
            QVERIFY(written.starts_with("i10:w77:vt,i0:w120:vf,i1:w"));
            QVERIFY(written.find(",i2:w") != std::string::npos);
            QVERIFY(w->close());
            QCOMPARE(w->list().Setting(kSetColumnLayout), written);
            // The sort column is stored as its index; 10 is kColLicenses, and 2 is the descending
            // direction.
            QCOMPARE(w->list().Setting(kSetSortColumn), std::string("10"));
            QCOMPARE(w->list().Setting(kSetSortDirection), std::string("2"));
        }
        // A new window from the same fixture starts from the settings and customers the closed
        // window left behind.
        auto w = f.makeWindow();
        QVERIFY(w->startUp());
        TCustomerTree* tree = w->customerPage().customerTree();
        QCOMPARE(tree->layoutText(), written);
        QCOMPARE(tree->header()->visualIndex(kColLicenses), 0);
        QVERIFY(tree->header()->isSectionHidden(kColFirstName));
        QCOMPARE(tree->sortColumn(), int(kColLicenses));
        QCOMPARE(tree->sortDirection(), 2);
        QCOMPARE(tree->model()->rowCount(), 3);
        // The 3 customers are back, and the descending licence sort is restored, so Cid is in row
        // 0.
        QCOMPARE(tree->model()->index(0, kColFirstName).data().toString(), QStringLiteral("Cid"));
    }
};

TV_GUI_TEST_MAIN(GuiCustomerListTest)

#include "GuiCustomerListTest.moc"
