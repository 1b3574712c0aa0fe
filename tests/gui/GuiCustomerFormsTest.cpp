/*
 * Drives three customer dialogs through their widgets: the unpaid-orders list, the copy-customer
 * dialog and the find-customer form. A scripted user interface records message boxes instead of
 * showing them. Each test builds its own application list and customers with the helpers below,
 * then checks tree columns, button states, stored settings and recorded messages. FixedToday pins
 * the clock so due dates written relative to kToday compare the same way on every run. whileModal
 * runs checks from inside a dialog's modal event loop, and each check must end the dialog so the
 * test can go on.
 */
#include "GuiTestSupport.h"

#include "gui/common/GuiText.h"

#include "core/Clock.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/customers/CopyCustomerForm.h"
#include "gui/customers/CustomerFindForm.h"
#include "gui/customers/CustomerTree.h"
#include "gui/tools/PromisedToPayForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTimer>
#include <QTreeWidget>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// One fixed day number serves both as the pinned clock date and as the base for due dates; kToday
// - 1 is one day overdue.
constexpr TDay kToday = 46000;

// Scope guard: the constructor pins the clock to 10:00 on kToday and the destructor passes an
// invalid QDateTime to release it. Copying is deleted so no second guard releases the clock while
// the first is still in scope.
class FixedToday
{
public:
    FixedToday() { TClock::setFixed(QDateTime(qdateFromDay(kToday), QTime(10, 0))); }
    ~FixedToday() { TClock::setFixed(QDateTime()); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

// The caller owns the returned list, and ui must outlive it because prompts go to that pointer.
std::unique_ptr<TApplicationList> makeList(IUserInterface* ui)
{
    TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_BUILD_DATA_DIR);
    o.ui = ui;
    return std::make_unique<TApplicationList>(std::move(o));
}

TKunde* addCustomer(TSharewareApp* app, const char* first, const char* last, int status = kStatusRegistered,
                    TDay promised = 0, std::int32_t cents = 0)
{
    auto c = std::make_unique<TKunde>(app);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMail(std::string(first) + "@example.com");
    c->SetStatus(status);
    c->SetPromisedToPayDate(promised);
    c->SetPriceCents(cents);
    return app->AddCustomer(std::move(c));
}

// Reads the rows in their current display order, so comparisons see the effect of any header sort.
QStringList column(QTreeWidget* tree, int col)
{
    QStringList l;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        l << tree->topLevelItem(i)->text(col);
    return l;
}

// Runs `check` on the modal dialog `run` opens, then closes it with `close`.
template <typename Run, typename Check> void whileModal(Run run, Check check)
{
    // seen proves the timer fired. A zero-delay singleShot only runs once run() spins an event
    // loop, i.e. while the modal dialog is executing. If run() never does, seen stays false and
    // the second QVERIFY fails. A QVERIFY inside the lambda only returns from the lambda, so check
    // is skipped but the failure is still recorded. check must close the dialog, or run() never
    // returns.
    bool seen = false;
    QTimer::singleShot(0, [&] {
        auto* dlg = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        QVERIFY(dlg);
        seen = true;
        check(dlg);
    });
    run();
    QVERIFY(seen);
}

// Sends a synthetic FocusOut without moving real focus, so the edit's leave-field handling runs
// with exactly the given reason. The default Tab reason counts as leaving the field.
void leaveField(QWidget* w, Qt::FocusReason reason = Qt::TabFocusReason)
{
    QFocusEvent out(QEvent::FocusOut, reason);
    QApplication::sendEvent(w, &out);
}

} // namespace

// Each private slot is an independent test owning its list, user interface and forms on the stack.
class GuiCustomerFormsTest : public QObject
{
    Q_OBJECT

private slots:
    // --- "Unpaid Orders..." ---------------------------------------------------------

    void unpaidListsOverduePromisesOfAllApplicationsInDatabaseOrder()
    {
        // Of five customers only three are listed. Al and Amy have promise dates before today. Bea
        // has promise date 0, which is listed with an empty due date. Ann is due today and is left
        // out, as is Art, whose status is not promised-to-pay. Rows come out Alpha before Beta
        // even though Beta is the current application.
        FixedToday today;
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* alpha = list->AddApplication("Alpha");
        TSharewareApp* beta = list->AddApplication("Beta");
        list->SetCurrentApplication(beta);
        addCustomer(beta, "Bea", "Never", kStatusPromisedToPay, 0, 123456789);
        addCustomer(alpha, "Al", "Late", kStatusPromisedToPay, kToday - 1, 1999);
        addCustomer(alpha, "Ann", "Today", kStatusPromisedToPay, kToday, 500);
        addCustomer(alpha, "Art", "Paid", kStatusRegistered, kToday - 9, 500);
        addCustomer(alpha, "Amy", "Older", kStatusPromisedToPay, kToday - 30, 900);

        TPromisedToPayForm form(*list);
        QCOMPARE(form.windowTitle(), QStringLiteral("Unpaid Orders..."));
        // fillList returns the number of rows it added.
        QCOMPARE(form.fillList(), 3);
        QTreeWidget* tree = form.tree();
        QStringList headers;
        for (int i = 0; i < tree->columnCount(); ++i)
            headers << tree->headerItem()->text(i);
        QCOMPARE(headers, (QStringList{"Ordered Product", "First Name", "Last Name", "e-mail", "Amount Due",
                                       "Due On"}));
        QCOMPARE(column(tree, 0), (QStringList{"Alpha", "Alpha", "Beta"}));
        QCOMPARE(column(tree, 1), (QStringList{"Al", "Amy", "Bea"}));
        QCOMPARE(column(tree, 3), (QStringList{"Al@example.com", "Amy@example.com", "Bea@example.com"}));
        // Cents are shown with two decimals and digit grouping: 1999 gives "19.99", 900 gives
        // "9.00", 123456789 gives "1,234,567.89".
        QCOMPARE(column(tree, 4), (QStringList{"19.99", "9.00", "1,234,567.89"}));
        const auto shortDate = [](TDay d) { return shortDateText(qdateFromDay(d)); };
        // The zero promise date of Bea leaves the Due On cell empty rather than showing a date.
        QCOMPARE(column(tree, 5), (QStringList{shortDate(kToday - 1), shortDate(kToday - 30), QString()}));
        QVERIFY(form.memo()->isHidden());
        // listedCustomers runs parallel to the rows, so index 2 is the third row's customer.
        QCOMPARE(form.listedCustomers().size(), std::size_t(3));
        QCOMPARE(form.listedCustomers()[2]->FirstName(), std::string("Bea"));

        // Amounts and dates sort by value, not by their texts.
        emit tree->header()->sectionClicked(4);
        // A text sort would put "1,234,567.89" first. The value sort gives 9.00 < 19.99 <
        // 1,234,567.89, and a second click on the same header reverses it.
        QCOMPARE(column(tree, 4), (QStringList{"9.00", "19.99", "1,234,567.89"}));
        emit tree->header()->sectionClicked(4);
        QCOMPARE(column(tree, 4), (QStringList{"1,234,567.89", "19.99", "9.00"}));
        // Sorting by due date puts Bea's empty date (day 0) first, then Amy (kToday - 30), then Al
        // (kToday - 1).
        emit tree->header()->sectionClicked(5);
        QCOMPARE(column(tree, 1), (QStringList{"Bea", "Amy", "Al"}));
    }

    void unpaidStartupBoxIsReadAndWrittenInListModeOnly()
    {
        FixedToday today;
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* alpha = list->AddApplication("Alpha");
        addCustomer(alpha, "Al", "Late", kStatusPromisedToPay, kToday - 1, 1999);

        {
            // Each form lives in its own block, and the setting is checked only after the form is
            // gone.
            TPromisedToPayForm form(*list);
            whileModal([&] { form.runList(); },
                       [&](QDialog*) {
                           // On this fresh list the startup box starts checked and is shown in
                           // list mode.
                           QVERIFY(form.startupBox()->isChecked());
                           QVERIFY(form.startupBox()->isVisible());
                           QCOMPARE(form.tree()->topLevelItemCount(), 1);
                           form.startupBox()->setChecked(false);
                           form.findChild<QPushButton*>(QStringLiteral("okButton"))->click();
                       });
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        // Unchecking the box and pressing OK stores "0".
        QCOMPARE(list->Setting(kSetShowUnpaidAtStart), std::string("0"));

        {
            // Read back; Esc closes like OK and stores the box again.
            TPromisedToPayForm form(*list);
            whileModal([&] { form.runList(); },
                       [&](QDialog* dlg) {
                           QVERIFY(!form.startupBox()->isChecked());
                           form.startupBox()->setChecked(true);
                           QTest::keyClick(dlg, Qt::Key_Escape);
                       });
            QCOMPARE(form.result(), int(QDialog::Accepted));
        }
        // The box re-checked in the second run was stored as "1" even though Esc closed the
        // dialog.
        QCOMPARE(list->Setting(kSetShowUnpaidAtStart), std::string("1"));

        // An import diagnosis neither fills the list nor touches the choice.
        list->SetSetting(kSetShowUnpaidAtStart, "0");
        // setTextMode takes the window title, intro label, note label and memo text, in that
        // order.
        TPromisedToPayForm form(*list);
        form.setTextMode(QStringLiteral("Diagnosis"), QStringLiteral("Could not read:"),
                         QStringLiteral("Why"), QStringLiteral("line one\nline two"));
        QVERIFY(form.textMode());
        // In text mode the read-only memo replaces the tree and the startup box is hidden.
        // Checking the box and accepting still leaves the stored "0" alone.
        whileModal([&] { form.runList(); },
                   [&](QDialog* dlg) {
                       QVERIFY(form.memo()->isVisible());
                       QVERIFY(form.memo()->isReadOnly());
                       QVERIFY(!form.tree()->isVisible());
                       QVERIFY(!form.startupBox()->isVisible());
                       QCOMPARE(form.memo()->toPlainText(), QStringLiteral("line one\nline two"));
                       QCOMPARE(dlg->windowTitle(), QStringLiteral("Diagnosis"));
                       QCOMPARE(form.introLabel()->text(), QStringLiteral("Could not read:"));
                       QCOMPARE(form.noteLabel()->text(), QStringLiteral("Why"));
                       form.startupBox()->setChecked(true);
                       dlg->accept();
                   });
        QCOMPARE(form.tree()->topLevelItemCount(), 0);
        QCOMPARE(list->Setting(kSetShowUnpaidAtStart), std::string("0"));
    }

    void unpaidDoubleClickEditsAndFillsTheListAgain()
    {
        FixedToday today;
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* alpha = list->AddApplication("Alpha");
        addCustomer(alpha, "Al", "Late", kStatusPromisedToPay, kToday - 1, 1999);
        TKunde* amy = addCustomer(alpha, "Amy", "Older", kStatusPromisedToPay, kToday - 30, 900);

        // The callback marks Amy as registered, so refilling the list after the edit drops her
        // row.
        TPromisedToPayForm form(*list);
        std::vector<TKunde*> edited;
        form.editCustomer = [&](TKunde* c) {
            edited.push_back(c);
            c->SetStatus(kStatusRegistered);
        };
        QCOMPARE(form.fillList(), 2);
        QTreeWidget* tree = form.tree();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // A real double-click: the rows go away while the view still handles it.
        const QPoint at = tree->visualItemRect(tree->topLevelItem(1)).center();
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
        // The double-click on row 1 edits Amy exactly once.
        QCOMPARE(edited, std::vector<TKunde*>{amy});
        // After the edit the list was filled again and only Al is left.
        QCOMPARE(column(tree, 1), QStringList{"Al"});
        // Without a callback the row stays until something else changes it.
        form.editCustomer = nullptr;
        // The signal is emitted directly on row 0. With no callback nothing is edited, so the
        // refill leaves Al's row in place.
        emit tree->itemDoubleClicked(tree->topLevelItem(0), 0);
        QCOMPARE(column(tree, 1), QStringList{"Al"});
    }

    // --- "Copying customer to another application..." ------------------------------

    void copyDialogResetsANonIntegerLicenceCount()
    {
        TScriptedUserInterface ui;
        // The combo lists the application names in the order given and starts at index 0.
        TCopyCustomerForm dlg(
            "You are about to copy Jos\xE9 Smith (e-mail address: j@x.com) to another application.",
            {"Beta", "Caf\xE9"});
        dlg.setUserInterface(&ui);
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Copying customer to another application..."));
        QCOMPARE(dlg.textLabel()->text(),
                 QStringLiteral(
                     "You are about to copy José Smith (e-mail address: j@x.com) to another application."));
        QCOMPARE(dlg.applicationCombo()->currentIndex(), 0);
        QCOMPARE(dlg.chosenApplication(), std::string("Beta"));
        dlg.applicationCombo()->setCurrentIndex(1);
        QCOMPARE(dlg.chosenApplication(), std::string("Caf\xE9"));
        // The licence count starts as "1".
        QCOMPARE(dlg.licensesEdit()->text(), QStringLiteral("1"));

        dlg.licensesEdit()->setText(QStringLiteral("7"));
        // A valid integer leaves the field with no message and is read back by licenses().
        leaveField(dlg.licensesEdit());
        QVERIFY(ui.messages.empty());
        QCOMPARE(dlg.licenses(), 7);

        // Rejected inputs are a decimal, an empty text and a word. Each is reset to "1", not to
        // the previous valid 7.
        for (const QString& bad : {QStringLiteral("2.5"), QStringLiteral(""), QStringLiteral("three")}) {
            ui.clear();
            dlg.licensesEdit()->setText(bad);
            // The window losing its activation is no leaving of the field.
            leaveField(dlg.licensesEdit(), Qt::ActiveWindowFocusReason);
            QVERIFY(ui.messages.empty());
            leaveField(dlg.licensesEdit());
            // Each bad value yields exactly one error box, raised only by the Tab leave.
            QCOMPARE(ui.messages.size(), std::size_t(1));
            QCOMPARE(ui.messages[0].title, std::string("Tallyvane Error"));
            QCOMPARE(ui.messages[0].text,
                     std::string("You must enter a valid integer for the number of licenses."));
            QCOMPARE(ui.messages[0].icon, TIcon::Error);
            QCOMPARE(dlg.licensesEdit()->text(), QStringLiteral("1"));
            QCOMPARE(dlg.licenses(), 1);
        }
    }

    void copyDialogEnterWithABadCountStaysOpen()
    {
        // Return inside the licence edit goes through the same check before the dialog may accept.
        TScriptedUserInterface ui;
        TCopyCustomerForm dlg("text", {"Beta"});
        dlg.setUserInterface(&ui);
        whileModal([&] { dlg.exec(); },
                   [&](QDialog* d) {
                       dlg.licensesEdit()->setFocus();
                       dlg.licensesEdit()->setText(QStringLiteral("x"));
                       QTest::keyClick(dlg.licensesEdit(), Qt::Key_Return);
                       // The bad count keeps the dialog open and resets the field to "1". The
                       // second Return with "4" accepts.
                       QVERIFY(d->isVisible());
                       QCOMPARE(ui.messages.size(), std::size_t(1));
                       QCOMPARE(dlg.licensesEdit()->text(), QStringLiteral("1"));
                       dlg.licensesEdit()->setText(QStringLiteral("4"));
                       QTest::keyClick(dlg.licensesEdit(), Qt::Key_Return);
                   });
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(dlg.licenses(), 4);
        // The accepted run raised no second message.
        QCOMPARE(ui.messages.size(), std::size_t(1));
    }

    // --- "Find a customer" ---------------------------------------------------------------

    void findWalksTheListInItsSortedOrder()
    {
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* alpha = list->AddApplication("Alpha");
        TSharewareApp* beta = list->AddApplication("Beta");
        addCustomer(alpha, "Zoe", "Smith");
        addCustomer(beta, "Anna", "Smithers");
        addCustomer(alpha, "Mia", "SMITH");
        addCustomer(alpha, "Carl", "Jones");
        addCustomer(alpha, "Bea", "goldsmith");
        // The tree holds customers of all applications. Sort state 1 is ascending by first name
        // and 2 is descending, as the walks below show.
        TCustomerTree tree(*list);
        tree.RebuildCustomerList();
        tree.setSortState(kColFirstName, 1);

        TCustomerFindForm find(tree);
        find.setUserInterface(&ui);
        QSignalSpy found(&find, &TCustomerFindForm::customerFound);
        // With false, the form opens non-modal with the all-customers switch checked. Find Next
        // stays disabled until a search succeeds.
        find.open(QStringLiteral("Alpha"), false);
        QCOMPARE(find.windowTitle(), QStringLiteral("Find a customer"));
        QVERIFY(!find.isModal());
        QCOMPARE(find.onlyCurrentSwitch()->text(), QStringLiteral("Search only customers for Alpha"));
        QVERIFY(find.allCustomersSwitch()->isChecked());
        QVERIFY(!find.findNextButton()->isEnabled());

        // The first names found by Find First and then Find Next until the
        // search fails; "-" marks a find that left Find Next disabled.
        const auto walk = [&](const QString& last, bool caseSensitive) -> QStringList {
            ui.clear();
            find.lastNameEdit()->setText(last);
            find.caseSensitiveBox()->setChecked(caseSensitive);
            QStringList seen;
            find.findFirstButton()->click();
            // The loop stops when a message appears, meaning the search failed, or after ten steps
            // so a search that never fails cannot hang the test.
            for (int guard = 0; ui.messages.empty() && guard < 10; ++guard) {
                seen << QString::fromStdString(tree.selectedCustomer()->FirstName());
                if (!find.findNextButton()->isEnabled())
                    seen << QStringLiteral("-");
                find.findNextButton()->click();
            }
            return seen;
        };
        // A case-insensitive "smith" matches anywhere in the last name, including "goldsmith" and
        // "Smithers". Carl Jones is not matched. Hits follow the tree's sort order, not insertion
        // order. No "-" appears, so Find Next stays enabled after every hit. customerFound fired
        // once per hit.
        QCOMPARE(walk(QStringLiteral("smith"), false), (QStringList{"Anna", "Bea", "Mia", "Zoe"}));
        QCOMPARE(found.count(), 4);
        // Only the final failed Find Next raised a message.
        QCOMPARE(ui.messages.size(), std::size_t(1));
        QCOMPARE(ui.messages[0].title, std::string("Search Failed"));
        QCOMPARE(ui.messages[0].text, std::string("No more customers found"));
        QCOMPARE(ui.messages[0].icon, TIcon::Information);
        QVERIFY(!find.findNextButton()->isEnabled());

        // Case-sensitive "Smith" drops "SMITH" and "goldsmith", leaving Anna and Zoe.
        QCOMPARE(walk(QStringLiteral("Smith"), true), (QStringList{"Anna", "Zoe"}));

        // Descending order walks the other way round.
        tree.setSortState(kColFirstName, 2);
        QCOMPARE(walk(QStringLiteral("smith"), false), (QStringList{"Zoe", "Mia", "Bea", "Anna"}));

        // With only the current application shown, others' rows are not there to find.
        tree.setSortState(kColFirstName, 1);
        // Filtering to Alpha removes Anna, who belongs to Beta, from the rows the search walks.
        tree.SetCustomerFilter(alpha);
        QCOMPARE(walk(QStringLiteral("smith"), false), (QStringList{"Bea", "Mia", "Zoe"}));

        ui.clear();
        // A Find First with no match at all reports "No customer found" instead of the "No more"
        // text.
        find.lastNameEdit()->setText(QStringLiteral("Nobody"));
        find.findFirstButton()->click();
        QCOMPARE(ui.messages.size(), std::size_t(1));
        QCOMPARE(ui.messages[0].text, std::string("No customer found"));
        QVERIFY(!find.findNextButton()->isEnabled());
    }

    void findFieldsSwitchesAndFindNextState()
    {
        TScriptedUserInterface ui;
        auto list = makeList(&ui);
        TSharewareApp* alpha = list->AddApplication("Alpha");
        TKunde* ann = addCustomer(alpha, "Ann", "Smith");
        ann->SetOrderID("ORD-77");
        ann->SetCustomerNumber("010203-5");
        ann->SetRegistrationKeys("KEY-abc");
        TKunde* bob = addCustomer(alpha, "Bob", "Smith");
        TCustomerTree tree(*list);
        tree.RebuildCustomerList();

        TCustomerFindForm find(tree);
        find.setUserInterface(&ui);
        QSignalSpy filter(&find, &TCustomerFindForm::filterChosen);
        // Opening with true checks the only-current switch without emitting filterChosen.
        find.open(QStringLiteral("Alpha"), true);
        QVERIFY(find.onlyCurrentSwitch()->isChecked());
        QCOMPARE(filter.count(), 0);
        find.allCustomersSwitch()->click();
        find.onlyCurrentSwitch()->click();
        // Each user click on a switch emits filterChosen once with the new only-current value:
        // false, then true.
        QCOMPARE(filter.count(), 2);
        QCOMPARE(filter[0][0].toBool(), false);
        QCOMPARE(filter[1][0].toBool(), true);
        // The main window's own switch is followed without an echo.
        find.setOnlyCurrent(false);
        QVERIFY(find.allCustomersSwitch()->isChecked());
        QCOMPARE(filter.count(), 2);

        // Every filled field must match: Ann alone has all of these.
        find.orderIdEdit()->setText(QStringLiteral("77"));
        find.customerIdEdit()->setText(QStringLiteral("0102"));
        find.registrationCodeEdit()->setText(QStringLiteral("key-"));
        find.emailEdit()->setText(QStringLiteral("ann@"));
        find.firstNameEdit()->setText(QStringLiteral("n"));
        find.FindFirst();
        QCOMPARE(tree.selectedCustomer(), ann);
        QVERIFY(find.findNextButton()->isEnabled());
        // Editing any field disables Find Next, so a changed search must start again with Find
        // First.
        find.lastNameEdit()->setText(QStringLiteral("S"));
        QVERIFY(!find.findNextButton()->isEnabled());

        // Clear empties five fields and leaves the order ID as it was.
        find.clearButton()->click();
        for (QLineEdit* e : {find.firstNameEdit(), find.lastNameEdit(), find.registrationCodeEdit(),
                             find.emailEdit(), find.customerIdEdit()})
            QCOMPARE(e->text(), QString());
        QCOMPARE(find.orderIdEdit()->text(), QStringLiteral("77"));

        // Find Next without a selected row starts from the top, as Find First.
        find.orderIdEdit()->clear();
        tree.clearSelection();
        ui.clear();
        // With every field empty both customers match. The first FindNext without a selection
        // starts at the top with Ann, and the next moves to Bob.
        find.FindNext();
        QCOMPARE(tree.selectedCustomer(), ann);
        find.FindNext();
        QCOMPARE(tree.selectedCustomer(), bob);
        QVERIFY(ui.messages.empty());

        // Opening again empties every field, the order ID included.
        find.orderIdEdit()->setText(QStringLiteral("x"));
        // Reopening clears every field, relabels the only-current switch with the new application
        // name and disables Find Next again.
        find.open(QStringLiteral("Beta"), false);
        QCOMPARE(find.orderIdEdit()->text(), QString());
        QCOMPARE(find.onlyCurrentSwitch()->text(), QStringLiteral("Search only customers for Beta"));
        QVERIFY(!find.findNextButton()->isEnabled());
    }
};

TV_GUI_TEST_MAIN(GuiCustomerFormsTest)
#include "GuiCustomerFormsTest.moc"
