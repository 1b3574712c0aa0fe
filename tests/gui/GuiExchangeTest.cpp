/*
 * Drives the main window's customer export and import commands end to end, through the export
 * form, the import-from-database form and the parsing-results dialog. Each modal dialog is
 * answered by timer callbacks that onModals queues before the command is triggered, because
 * triggering blocks inside the dialog's modal loop. Export output is compared byte for byte with
 * BuildExport run on the same list and options, so the window writes exactly what the library
 * produces, and the chosen options must survive a window restart. The import tests read a library
 * export back into another database, check the undo, and cancel a long import through the progress
 * form.
 */
#include "GuiTestSupport.h"

#include "core/Clock.h"
#include "core/DayNumber.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "exchange/CustomerExport.h"
#include "exchange/DelimitedWriter.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/GuiText.h"
#include "gui/common/Help.h"
#include "gui/common/ProgressForm.h"
#include "gui/customers/CustomerTree.h"
#include "gui/exchange/ImportCustomersFromDatabaseForm.h"
#include "gui/exchange/MailingListExportForm.h"
#include "gui/import/ParsingResults.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <functional>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// Runs the actions one after the other on the next showings of a modal
// window of type T (the same dialog shown again counts as a new showing).
template <typename T> void onModals(std::vector<std::function<void(T*)>> acts, int tries = 2000)
{
    // An empty list schedules nothing, which also ends the chain after the last action has run.
    if (acts.empty())
        return;
    // Polls every 5 ms. The lambda owns the remaining actions, so the caller's vector may go out
    // of scope while the dialog is still pending.
    QTimer::singleShot(5, [acts = std::move(acts), tries]() mutable {
        // qobject_cast yields null for a modal of another type, so polling goes on. isVisible
        // skips a dialog the previous action just closed, which can still be the active modal
        // widget until its exec loop returns. That way each showing gets exactly one action.
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()); w && w->isVisible()) {
            // The action is popped before it runs, and the wait for the next showing is queued
            // only after it returns, so an OK that reopens the dialog is caught by the next
            // action.
            auto act = acts.front();
            acts.erase(acts.begin());
            act(w);
            // The next showing starts again with the default 2000 tries, about ten seconds at 5 ms
            // each.
            onModals<T>(std::move(acts));
            return;
        }
        // When tries reach zero, the remaining actions are dropped and no further timer is queued.
        if (tries > 0)
            onModals<T>(std::move(acts), tries - 1);
    });
}

// A file that cannot be opened reads as an empty array, so a missing export compares unequal to
// any non-empty expectation.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY returns only from this helper, so a failed open is recorded but the calling test goes
// on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Every customer gets the same licence count, price and registration day, so import round trips
// can compare them field by field.
TKunde* addCustomer(TSharewareApp* app, const char* first, const char* last, const char* email, int status,
                    bool newsletter)
{
    auto c = std::make_unique<TKunde>(app);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMail(email);
    c->SetStatus(status);
    c->SetNewsletter(newsletter);
    c->SetLicenses(2);
    c->SetPriceCents(123450);
    c->SetRegistrationDate(static_cast<TDay>(dayFromYmd(2026, 3, 4)));
    // The application takes ownership and returns the pointer it stores; callers use it to set
    // further fields.
    return app->AddCustomer(std::move(c));
}

// Two applications whose customers hold what a file could break on.
void fillCustomers(TApplicationList& list)
{
    // The first customer carries a CR LF inside the first name, a quote, semicolon and hash in the
    // last name, and a comment that starts with an equals sign and holds a line break.
    TSharewareApp* alpha = list.CurrentApplication();
    TKunde* a = addCustomer(alpha, "Ann\r\nMarie", "O\"Neil; #x", "ann@example.com", kStatusRegistered, true);
    a->SetComments("=HYPERLINK(\"x\")\r\nsecond line");
    a->SetPhone("+49 30 1234");
    a->SetCity("K\xF6ln");
    addCustomer(alpha, "Bob", "Back\\slash", "bob@example.com", kStatusBetatester, false);
    addCustomer(alpha, "Cid", "Press", "cid@example.com", kStatusPress, true);
    TSharewareApp* beta = list.AddApplication("Beta");
    // This address matches Ann's in the first application except for case and surrounding blanks,
    // so an all-applications export meets a near duplicate.
    addCustomer(beta, "Ann", "Again", " ANN@example.com ", kStatusRegistered, true);
    addCustomer(beta, "Dora", "Beta", "dora@example.com", kStatusRegistered, true);
}

// One data row: the export kind, the main-window action that starts it, the options set in the
// dialog, and the help anchor its help button must show.
struct TExportCase
{
    const char* name;
    TExportKind kind;
    const char* command;
    TExportOptions options;
    const char* helpPage;
};

// Each status in groups is used directly as an index into o.groups, so it must be a valid index.
// Groups not listed keep their default.
TExportOptions exportOptions(TExportScope scope, std::initializer_list<int> groups, bool subscribersOnly,
                             bool header, const char* separator)
{
    TExportOptions o;
    o.scope = scope;
    for (int g : groups)
        o.groups[static_cast<std::size_t>(g)] = true;
    o.subscribersOnly = subscribersOnly;
    o.header = header;
    o.separator = separator;
    return o;
}

// Puts o into the dialog's widgets. The separator is set as the editable combo's text, converted
// with fromRecord.
void showOptions(TMailingListExportForm* dlg, const TExportOptions& o)
{
    (o.scope == TExportScope::AllApplications ? dlg->allScope() : dlg->currentScope())->setChecked(true);
    for (int i = 0; i < kExportGroupCount; ++i)
        dlg->groupBox(i)->setChecked(o.groups[static_cast<std::size_t>(i)]);
    dlg->subscribersOnlyBox()->setChecked(o.subscribersOnly);
    dlg->headerBox()->setChecked(o.header);
    dlg->separatorBox()->setCurrentText(fromRecord(o.separator));
}

} // namespace

// Needed so TExportCase can be a QTest data column and be fetched with QFETCH.
Q_DECLARE_METATYPE(TExportCase)

class GuiExchangeTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fixed clock keeps results independent of when the test runs. Clearing the file dialogs
        // drops a name that an earlier test left unused.
        TClock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        TFileDialogs::clear();
    }
    // Closes the help window that the tests' help-button clicks open.
    void cleanup() { THelp::closeWindow(); }

    // Four rows cover both kinds in both scopes. The separators include the two-character "# " and
    // the word "Space".
    void exportWritesWhatTheLibraryWrites_data()
    {
        QTest::addColumn<TExportCase>("c");
        const auto add = [](const TExportCase& c) { QTest::newRow(c.name) << c; };
        add({"mailing list, current application", TExportKind::MailingList, "ExportMailingList",
             exportOptions(TExportScope::CurrentApplication, {kStatusRegistered, kStatusBetatester}, false,
                           false, ";"),
             "exchange.html#mailing"});
        add({"mailing list, all applications, subscribers", TExportKind::MailingList, "ExportMailingList",
             exportOptions(TExportScope::AllApplications, {kStatusRegistered, kStatusPress}, true, false,
                           ";"),
             "exchange.html#mailing"});
        add({"customers, hash and blank, header", TExportKind::Customers, "ExportCustomers",
             exportOptions(TExportScope::CurrentApplication, {kStatusRegistered, kStatusBetatester}, false,
                           true, "# "),
             "exchange.html#export"});
        add({"customers, all applications, Space", TExportKind::Customers, "ExportCustomers",
             exportOptions(TExportScope::AllApplications, {kStatusRegistered, kStatusPress}, true, false,
                           "Space"),
             "exchange.html#export"});
    }

    void exportWritesWhatTheLibraryWrites()
    {
        QFETCH(TExportCase, c);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        fillCustomers(w->list());
        const QString path = f.dir.filePath(QStringLiteral("export.txt"));

        QString helpPage;
        bool headerShown = false;
        // The answer must be queued before the trigger below, which returns only after the dialog
        // and the save have finished.
        onModals<TMailingListExportForm>({[&](TMailingListExportForm* dlg) {
            QCOMPARE(dlg->kind(), c.kind);
            // The header box and the separator combo are shown only for the customer export; the
            // mailing list hides both.
            headerShown = dlg->headerBox()->isVisibleTo(dlg);
            QCOMPARE(dlg->separatorBox()->isVisibleTo(dlg), c.kind == TExportKind::Customers);
            dlg->helpButton()->click();
            helpPage = THelp::lastShownPage();
            showOptions(dlg, c.options);
            dlg->okButton()->click();
        }});
        // The file name is set before the trigger so that the save dialog after OK takes it.
        TFileDialogs::setNextFileName(path);
        w->action(QLatin1String(c.command))->trigger();

        QCOMPARE(helpPage, QLatin1String(c.helpPage));
        QCOMPARE(headerShown, c.kind == TExportKind::Customers);
        // A successful export shows no message box.
        QVERIFY(f.ui.messages.empty());
        TExportOptions expectedOptions = c.options;
        // The mailing list is always written without a header and with ";", whatever the hidden
        // boxes hold, and those are also the values it remembers.
        if (c.kind == TExportKind::MailingList) {
            expectedOptions.header = false;
            expectedOptions.separator = ";";
        }
        const TExportContent expected =
            BuildExport(c.kind, w->list(), w->list().CurrentApplication(), expectedOptions);
        QVERIFY(!expected.refusal);
        // Guards against a vacuous pass where both the file and the expectation are empty.
        QVERIFY(expected.customers > 0);
        const QByteArray written = readFile(path);
        QCOMPARE(written, QByteArray::fromStdString(expected.bytes));
        // The header line must be the very first bytes, ended by CR LF.
        if (c.kind == TExportKind::Customers && c.options.header) {
            const TDelimitedWriter writer(ExportSeparator(c.options.separator));
            QVERIFY(written.startsWith(QByteArray::fromStdString(writer.HeaderLine() + "\r\n")));
        }

        // The next export opens with these choices, also after a restart.
        QVERIFY(w->close());
        w.reset();
        auto again = f.makeWindow();
        QVERIFY(again->startUp());
        TExportOptions shown;
        onModals<TMailingListExportForm>({[&](TMailingListExportForm* dlg) {
            shown = dlg->options();
            // Rejecting only records the offered options; nothing is exported a second time.
            dlg->reject();
        }});
        again->action(QLatin1String(c.command))->trigger();
        QCOMPARE(shown, expectedOptions);
    }

    void anEmptyResultOffersTheDialogAgainWithTheChoices()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        fillCustomers(w->list());
        const QString path = f.dir.filePath(QStringLiteral("customers.txt"));

        TExportOptions secondShowing;
        // The first showing ticks no group, so nobody qualifies. The error appears, the dialog
        // comes back with the same choices, and the second action adds the press group, which
        // matches exactly one customer.
        onModals<TMailingListExportForm>({
            [&](TMailingListExportForm* dlg) {
                // No group ticked: nobody.
                showOptions(dlg, exportOptions(TExportScope::CurrentApplication, {}, false, true, "| "));
                dlg->okButton()->click();
            },
            [&](TMailingListExportForm* dlg) {
                secondShowing = dlg->options();
                dlg->groupBox(kStatusPress)->setChecked(true);
                dlg->okButton()->click();
            },
        });
        TFileDialogs::setNextFileName(path);
        w->action(QStringLiteral("ExportCustomers"))->trigger();

        QCOMPARE(f.ui.messageTexts(), QStringList{QLatin1String(kNoExportCustomersText)});
        QCOMPARE(f.ui.messages[0].title, std::string(kExportTitle));
        QCOMPARE(f.ui.messages[0].icon, TIcon::Error);
        // The refused choices, including the "| " separator and the header, are what the dialog
        // offers again.
        QCOMPARE(secondShowing, exportOptions(TExportScope::CurrentApplication, {}, false, true, "| "));
        // The header once, then the one customer of the press group.
        const QList<QByteArray> lines = readFile(path).split('\n');
        QCOMPARE(lines.size(), 3); // two lines and what follows the last line end
        QVERIFY(lines[0].startsWith("FirstName| LastName| "));
        QVERIFY(lines[1].startsWith("Cid| Press| "));
        QVERIFY(lines[2].isEmpty());

        // Cancel after an empty result: no file, no further message.
        f.ui.clear();
        const QString other = f.dir.filePath(QStringLiteral("none.txt"));
        // The same empty result on the mailing list, but cancelled at the second showing: one
        // message and no file.
        onModals<TMailingListExportForm>({
            [&](TMailingListExportForm* dlg) {
                showOptions(dlg, exportOptions(TExportScope::CurrentApplication, {}, false, false, ";"));
                dlg->okButton()->click();
            },
            [&](TMailingListExportForm* dlg) { dlg->reject(); },
        });
        TFileDialogs::setNextFileName(other);
        w->action(QStringLiteral("ExportMailingList"))->trigger();
        QCOMPARE(f.ui.messageTexts(), QStringList{QLatin1String(kNoExportCustomersText)});
        QVERIFY(!QFile::exists(other));
        // The file name was never consumed, so it is dropped here.
        TFileDialogs::clear();
    }

    void aSeparatorThatCannotBeUsedIsRefused_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QString>("message");
        // SeparatorProblem must return a value for these inputs, so the expected text is the
        // library's own message.
        const auto problem = [](const char* s) { return QString::fromStdString(*SeparatorProblem(s)); };
        QTest::newRow("empty") << QString() << problem("");
        QTest::newRow("letters") << QStringLiteral("ab") << problem("ab");
        QTest::newRow("digit") << QStringLiteral("1") << problem("1");
        QTest::newRow("no Windows-1252 character")
            << QStringLiteral("\u2192")
            << QStringLiteral("The separation sign holds a character that cannot be written into the file. "
                              "Please choose another one.");
    }

    // A refused separator shows its message, and the dialog reopens with the separator exactly as
    // typed; nothing is written.
    void aSeparatorThatCannotBeUsedIsRefused()
    {
        QFETCH(QString, separator);
        QFETCH(QString, message);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        fillCustomers(w->list());
        const QString path = f.dir.filePath(QStringLiteral("customers.txt"));

        QString secondSeparator;
        onModals<TMailingListExportForm>({
            [&](TMailingListExportForm* dlg) {
                dlg->groupBox(kStatusRegistered)->setChecked(true);
                dlg->separatorBox()->setCurrentText(separator);
                dlg->okButton()->click();
            },
            [&](TMailingListExportForm* dlg) {
                secondSeparator = dlg->separatorBox()->currentText();
                dlg->reject();
            },
        });
        TFileDialogs::setNextFileName(path);
        w->action(QStringLiteral("ExportCustomers"))->trigger();
        QCOMPARE(f.ui.messageTexts(), QStringList{message});
        QCOMPARE(secondSeparator, separator);
        QVERIFY(!QFile::exists(path));
        TFileDialogs::clear();
    }

    void anExportImportsBackIntoAnotherDatabaseAndUndoes()
    {
        // The source database: its export, as the library writes it.
        TGuiFixture source;
        auto from = source.startWithApplication(QStringLiteral("Alpha"));
        fillCustomers(from->list());
        const TExportOptions o =
            exportOptions(TExportScope::CurrentApplication,
                          {kStatusRegistered, kStatusBetatester, kStatusPress}, false, true, ";");
        const TExportContent content =
            BuildExport(TExportKind::Customers, from->list(), from->list().CurrentApplication(), o);
        const TSharewareApp* alpha = from->list().FindByName("Alpha");

        TGuiFixture f;
        const QString path = f.dir.filePath(QStringLiteral("exported.txt"));
        // The file is written into the target fixture's folder before its window starts, so the
        // import dialog can find it.
        writeFile(path, QByteArray::fromStdString(content.bytes));
        auto w = f.startWithApplication(QStringLiteral("Gamma"));
        TSharewareApp* gamma = w->list().CurrentApplication();

        // Cancel in the dialog does nothing; OK waits for an existing file.
        bool okBeforeFile = true;
        // With the file field empty, OK starts disabled. Rejecting must leave the database
        // untouched.
        onModals<TImportCustomersFromDatabaseForm>({[&](TImportCustomersFromDatabaseForm* dlg) {
            okBeforeFile = dlg->okButton()->isEnabled();
            dlg->reject();
        }});
        w->action(QStringLiteral("ImportFromOtherDatabase"))->trigger();
        QVERIFY(!okBeforeFile);
        QCOMPARE(gamma->CustomerCount(), std::size_t{0});

        QString intro;
        QString helpPage;
        QString imported;
        onModals<TImportCustomersFromDatabaseForm>({[&](TImportCustomersFromDatabaseForm* dlg) {
            intro = dlg->introLabel()->text();
            dlg->helpButton()->click();
            helpPage = THelp::lastShownPage();
            // A path to a file that does not exist keeps OK disabled; only an existing file
            // enables it.
            dlg->fileEdit()->setText(path + QStringLiteral(".missing"));
            QVERIFY(!dlg->okButton()->isEnabled());
            dlg->fileEdit()->setText(path);
            QVERIFY(dlg->okButton()->isEnabled());
            QCOMPARE(dlg->separatorBox()->currentText(), QStringLiteral("; "));
            // Unticking the mailing-list box makes every imported customer a non-subscriber and is
            // stored for the next import.
            dlg->mailingListBox()->setChecked(false);
            dlg->okButton()->click();
        }});
        // This wait runs alongside the one above. Each acts only on its own dialog type, so the
        // results dialog is answered after the form closes.
        onModals<TParsingResults>({[&](TParsingResults* dlg) {
            imported = dlg->importedLabel()->text();
            dlg->accept();
        }});
        w->action(QStringLiteral("ImportFromOtherDatabase"))->trigger();
        // The intro text ends with the target application's name.
        QVERIFY(intro.endsWith(QStringLiteral("registered Customers for Gamma")));
        QCOMPARE(helpPage, QStringLiteral("exchange.html#import"));
        QVERIFY2(imported.startsWith(QStringLiteral("3 customers have")), qPrintable(imported));

        // The application pointer is read again after the import rather than reusing the earlier
        // one.
        gamma = w->list().CurrentApplication();
        QCOMPARE(gamma->CustomerCount(), alpha->CustomerCount());
        QCOMPARE(w->customerPage().customerTree()->model()->rowCount(), 3);
        // The file's last line is read first; line breaks and separators in
        // values came over as blanks.
        for (std::size_t i = 0; i < 3; ++i) {
            const TKunde* in = gamma->GetCustomer(i);
            const TKunde* out = alpha->GetCustomer(2 - i);
            QCOMPARE(in->EMail(), out->EMail());
            QCOMPARE(in->Licenses(), out->Licenses());
            QCOMPARE(in->RegistrationDate(), out->RegistrationDate());
            // Every imported customer is registered and unsubscribed, even Bob and Cid, who were
            // betatester and press in the source.
            QCOMPARE(in->Status(), int(kStatusRegistered));
            QVERIFY(!in->Newsletter());
        }
        QCOMPARE(gamma->GetCustomer(0)->LastName(), std::string("Press"));
        QCOMPARE(gamma->GetCustomer(1)->LastName(), std::string("Back\\slash"));
        // The CR and the LF each became a blank, giving two blanks. The semicolon separator inside
        // the last name became a blank next to the existing one.
        QCOMPARE(gamma->GetCustomer(2)->FirstName(), std::string("Ann  Marie"));
        QCOMPARE(gamma->GetCustomer(2)->LastName(), std::string("O\"Neil  #x"));
        QCOMPARE(gamma->GetCustomer(2)->City(), std::string("K\xF6ln"));
        // The text starting with an equals sign arrives as plain text, changed only where its line
        // break was.
        QCOMPARE(gamma->GetCustomer(2)->Comments(), std::string("=HYPERLINK(\"x\")  second line"));
        QCOMPARE(gamma->GetCustomer(2)->Phone(), std::string("+49 30 1234"));
        // What was chosen is offered next time.
        const TDelimitedImportOptions kept = ReadDelimitedImportOptions(w->list().Settings());
        QCOMPARE(kept.addToMailingList, false);

        // A single undo removes all three imported customers and empties the tree.
        QVERIFY(w->action(QStringLiteral("Undo"))->isEnabled());
        w->action(QStringLiteral("Undo"))->trigger();
        QCOMPARE(w->list().FindByName("Gamma")->CustomerCount(), std::size_t{0});
        QCOMPARE(w->customerPage().customerTree()->model()->rowCount(), 0);
    }

    void aCancelledImportLeavesTheDatabaseAsItWas()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        // A customer that exists before the import and must be all that remains after the cancel.
        addCustomer(alpha, "Kept", "Customer", "kept@example.com", kStatusRegistered, true);
        // The tree is rebuilt so that its row count reflects the added customer.
        w->customerPage().RebuildCustomerList();

        QByteArray lines;
        // 3000 lines keep the import running long enough for the cancel to land mid-way. Each line
        // has an empty third field.
        for (int i = 0; i < 3000; ++i)
            lines += "First;Last" + QByteArray::number(i) + ";;buyer" + QByteArray::number(i) +
                     "@example.com;Street\r\n";
        const QString path = f.dir.filePath(QStringLiteral("many.txt"));
        writeFile(path, lines);

        onModals<TImportCustomersFromDatabaseForm>({[&](TImportCustomersFromDatabaseForm* dlg) {
            dlg->fileEdit()->setText(path);
            dlg->okButton()->click();
        }});
        // Polls every millisecond until the progress form reports running, then presses its cancel
        // button. The closure refers to itself, which works because pressCancel lives until the
        // test ends.
        std::function<void()> pressCancel = [&] {
            if (w->progressForm()->running())
                w->progressForm()->cancelButton()->click();
            else
                QTimer::singleShot(1, pressCancel);
        };
        // The first poll is queued before the trigger, which blocks until the import has ended.
        QTimer::singleShot(1, pressCancel);
        w->action(QStringLiteral("ImportFromOtherDatabase"))->trigger();

        alpha = w->list().CurrentApplication();
        QCOMPARE(alpha->CustomerCount(), std::size_t{1});
        QCOMPARE(alpha->GetCustomer(0)->LastName(), std::string("Customer"));
        QCOMPARE(w->customerPage().customerTree()->model()->rowCount(), 1);
        // A cancelled import leaves no undo entry, the window enabled, and the progress form
        // stopped.
        QVERIFY(!w->action(QStringLiteral("Undo"))->isEnabled());
        QVERIFY(w->isEnabled());
        QVERIFY(!w->progressForm()->running());
    }
};

TV_GUI_TEST_MAIN(GuiExchangeTest)
#include "GuiExchangeTest.moc"
