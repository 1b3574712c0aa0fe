#include "GuiTestSupport.h"

#include "CustomerList.h"
#include "CustomerTree.h"
#include "Kunde.h"
#include "SharewareApp.h"

#include <QAbstractItemModelTester>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

struct CustomerSpec
{
    const char* first;
    const char* number;
    int licenses;
    TDay registered;
};

std::unique_ptr<TApplicationList> makeList(IUserInterface* ui)
{
    TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_BUILD_DATA_DIR);
    o.ui = ui;
    return std::make_unique<TApplicationList>(std::move(o));
}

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

class GuiCustomerListTest : public QObject
{
    Q_OBJECT

private slots:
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
    void customerIdOrder()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, sign);
        const auto sgn = [](int v) { return (v > 0) - (v < 0); };
        QCOMPARE(sgn(compareCustomerIds(a.toStdString(), b.toStdString())), sign);
        QCOMPARE(sgn(compareCustomerIds(b.toStdString(), a.toStdString())), -sign);
    }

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
        QTest::newRow("bad entries and repeats dropped")
            << "i2:w40:vt,x,i2:w50:vf,i99:w1:vt,i3:wz:vt," << [] {
                   QString s = QStringLiteral("i2:w40:vt,");
                   for (int i = 0; i < kCustomerColumnCount; ++i)
                       if (i != 2)
                           s += QStringLiteral("i%1:w120:vt,").arg(i);
                   return s;
               }();
    }
    void layoutText()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(QString::fromStdString(formatColumnLayout(parseColumnLayout(text.toStdString()))), expected);
    }

    void modelPassesTheTesterThroughRebuildFilterAndSort()
    {
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* a = list->AddApplication("Alpha");
        TSharewareApp* b = list->AddApplication("Beta");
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
        for (int c = 0; c < kCustomerColumnCount; ++c)
            filter.sort(c, c % 2 ? Qt::DescendingOrder : Qt::AscendingOrder);
        filter.setOnlyApplication(b);
        QCOMPARE(filter.rowCount(), 7);
        filter.setOnlyApplication(nullptr);
        QCOMPARE(filter.rowCount(), 20);
        TKunde* added = addCustomer(a, {"Late", "010199-1", 1, 1});
        QVERIFY(model.refreshCustomer(added));
        QVERIFY(!model.refreshCustomer(added));
        model.clear();
        QCOMPARE(filter.rowCount(), 0);
    }

    void rowTexts()
    {
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* a = list->AddApplication("Alpha");
        TKunde* c = addCustomer(a, {"Ann", "123101-4", 3, 37000});
        c->SetStatus(kStatusPromisedToPay);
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
        QCOMPARE(model.text(0, kColRegistrationDate),
                 QLocale().toString(qdateFromDay(37000), QLocale::ShortFormat));
        QCOMPARE(model.text(0, kColDateEntered),
                 QLocale().toString(QDate(2001, 12, 31), QLocale::ShortFormat));
    }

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
        QTest::newRow("date entered descending")
            << int(kColDateEntered) << int(Qt::DescendingOrder) << QStringList{"Bob", "Cid", "Ann", "Dan"};
        QTest::newRow("customer ID ascending")
            << int(kColCustomerId) << int(Qt::AscendingOrder) << QStringList{"Dan", "Ann", "Cid", "Bob"};
        QTest::newRow("text descending")
            << int(kColFirstName) << int(Qt::DescendingOrder) << QStringList{"Dan", "Cid", "Bob", "Ann"};
    }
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

    void filterHidesOtherApplicationsAndAppendedRowsStayAtTheEnd()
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
        model.refreshCustomer(addCustomer(a, {"Aa", "010203-4", 1, 1}));
        model.refreshCustomer(addCustomer(b, {"Ab", "010203-5", 1, 1}));
        QCOMPARE(firstNames(filter), (QStringList{"Bo", "Cy", "Aa"}));
        filter.sort(kColFirstName, Qt::AscendingOrder);
        QCOMPARE(firstNames(filter), (QStringList{"Aa", "Bo", "Cy"}));
        filter.setOnlyApplication(nullptr);
        QCOMPARE(firstNames(filter), (QStringList{"Aa", "Ab", "Al", "Bo", "Cy"}));
    }
};

TV_GUI_TEST_MAIN(GuiCustomerListTest)

#include "GuiCustomerListTest.moc"
