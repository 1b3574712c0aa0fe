// The key generator in the main window: choosing the library beside
// "Keygenerator DLL:", the Generate Registration Key command and dialog, and a
// library that crashes.

#include "GuiTestSupport.h"

#include "gui/customers/AddCustomerForm.h"

#include "core/Clock.h"
#include "core/DayNumber.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/applications/ApplicationPage.h"
#include "gui/common/FileDialogs.h"
#include "gui/customers/CustomerList.h"
#include "gui/customers/CustomerPage.h"
#include "gui/customers/CustomerTree.h"
#include "gui/keygen/GenerateRegistrationKeyForm.h"
#include "keygen/KeyGenerators.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <functional>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// The library paths come from build-time macros. initTestCase checks only the sample and crashing
// ones, so a missing echoing or key-file library fails later, inside the test that chooses it.
const QString kSample = QStringLiteral(TV_SAMPLE_KEYGEN);
const QString kCrashing = QStringLiteral(TV_CRASHING_KEYGEN);
const QString kEchoing = QStringLiteral(TV_ECHOING_KEYGEN);
const QString kKeyFiles = QStringLiteral(TV_KEYFILE_KEYGEN);

// The exact text the window shows when a call into the library fails. It is compared verbatim in
// several places, so any change to the wording must be made here as well.
const std::string kException =
    "An exception occurred when calling your Keygenerating DLL. Please fix it and try again.";

// Splices the application's name into the question asked after a library loads. The literal pieces
// concatenate into one sentence, so the spaces at their ends matter for the comparison.
std::string regenerateQuestion(const std::string& name)
{
    return "The keygenerator DLL has been loaded successfully. Would you like to generate new registration "
           "keys "
           "for all customers of " +
           name +
           "? If you choose No, then Tallyvane will only generate registration codes for those customers who "
           "do "
           "not have any code yet.";
}

// The unique_ptr is moved into AddCustomer, so the returned raw pointer is not owned by the caller
// and is valid only while `app` keeps the customer.
TKunde* addCustomer(TSharewareApp& app, const std::string& first, const std::string& last,
                    const std::string& code = {})
{
    auto c = std::make_unique<TKunde>(&app);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetCompany("Acme");
    c->SetRegistrationKeys(code);
    c->SetLicenses(1);
    // This day number must name the same day as the `ordered` QDate in
    // choosingTheSampleFillsTheCustomersCodes, because the codes made when the library is chosen
    // are compared with codeFor calls for that date.
    c->SetRegistrationDate(36391); // 19 August 1999
    return app.AddCustomer(std::move(c));
}

// What the application's library makes of these data, asked directly.
std::string codeFor(TMainWindow& w, const std::string& first, const std::string& last,
                    const std::string& company, int copies, const QDate& date)
{
    // Asks the current application's loaded library directly, turning the QDate into a day number
    // and then a system time.
    const TKeyGenResult r =
        w.keyGenerators().CallKeyGenerator(*w.list().CurrentApplication(), first, last, company,
                                           SystemTimeFromDay(dayFromQDate(date)), copies, nullptr, true, "");
    // A failed call maps to "(failed)" so it can never equal a real code;
    // aDataFolderBringsNoApprovalOfItsOwn compares against that marker.
    return r.ok ? r.code : std::string("(failed)");
}

// Chooses `path` with the button beside "Keygenerator DLL:".
void choose(TMainWindow& w, const QString& path)
{
    // The next file dialog returns `path` instead of opening, and an empty QString behaves as
    // Cancel.
    TFileDialogs::setNextFileName(path);
    w.applicationPage().keyGeneratorButton()->click();
}

// Runs `inDialog` on the Generate dialog that `trigger` opens modally, then
// closes it with OK. False when no such dialog came up.
bool withGenerateDialog(const std::function<void()>& trigger,
                        const std::function<void(TGenerateRegistrationKeyForm&)>& inDialog)
{
    // Stays false unless the timer finds a Generate dialog as the active modal widget.
    bool seen = false;
    // Owned here, so that it cannot fire later when no dialog came up.
    QTimer timer;
    timer.setSingleShot(true);
    // The lambda captures by reference. This works because the timer is destroyed when this
    // function returns, before the captured locals go.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dlg = qobject_cast<TGenerateRegistrationKeyForm*>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        seen = true;
        inDialog(*dlg);
        // Clicking OK ends the modal loop, so trigger() can return.
        dlg->okButton()->click();
    });
    // A zero-delay shot fires on the first event-loop turn. When trigger() opens a modal dialog,
    // that turn is inside the dialog's own loop. If no Generate dialog is active at that moment,
    // the handler just returns.
    timer.start(0);
    trigger();
    return seen;
}

} // namespace

// Drives the key-generator choice, the Generate dialog and the customer dialog against helper
// libraries. It checks the messages and questions that the fixture records in f.ui.
class GuiKeygenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Set before any window starts, so every library load in this process sees it.
        qputenv("TALLYVANE_KEYGEN_HOST", TV_KEYGEN_HOST);
        QVERIFY(QFile::exists(kSample));
        QVERIFY(QFile::exists(kCrashing));
    }

    // Drops any queued file names, so that a choice one test leaves unused cannot answer a dialog
    // in the next test.
    void cleanup() { TFileDialogs::clear(); }

    void choosingTheSampleFillsTheCustomersCodes_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("Yes: every customer") << true;
        QTest::newRow("No: only those without a code") << false;
    }

    void choosingTheSampleFillsTheCustomersCodes()
    {
        QFETCH(bool, all);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp& app = *w->list().CurrentApplication();
        TKunde* ann = addCustomer(app, "Ann", "Archer");
        TKunde* bob = addCustomer(app, "Bob", "Baker");
        // Cy starts with a code so the two rows differ: Yes replaces it and No keeps "OLD-CODE".
        TKunde* old = addCustomer(app, "Cy", "Cole", "OLD-CODE");
        // Sorted by code before the codes are made.
        w->customerPage().customerTree()->setSortState(kColRegCode, 1);
        w->pageControl()->setCurrentIndex(kApplicationTab);
        // Typed but not yet stored: the choice must not lose it.
        w->applicationPage().platformsEdit()->setText(QStringLiteral("Linux"));
        QVERIFY(w->applicationPage().keyGeneratorButton()->isEnabled());
        QCOMPARE(w->applicationPage().keyGeneratorButton()->toolTip(),
                 QStringLiteral("Select keygenerator dll location"));

        // Exactly one answer is queued, for the regenerate question.
        f.ui.answers = {all ? TAnswer::Yes : TAnswer::No};
        choose(*w, kSample);

        // On failure, prints every recorded message.
        QVERIFY2(f.ui.messages.empty(), qPrintable(f.ui.messageTexts().join(QLatin1Char('\n'))));
        QCOMPARE(f.ui.questions.size(), std::size_t(1));
        QCOMPARE(f.ui.questions[0].text, regenerateQuestion("Alpha"));
        QCOMPARE(f.ui.questions[0].title, std::string());
        QCOMPARE(w->applicationPage().keyGeneratorEdit()->text(), kSample);
        QCOMPARE(QString::fromStdString(app.Details().KeyGeneratorLibrary()), kSample);
        // Choosing both loads the module and records the path as approved.
        QVERIFY(w->keyGenerators().Module(app));
        QVERIFY(w->keyGenerators().Trust().IsApproved(kSample));

        const QDate ordered(1999, 8, 19);
        QCOMPARE(ann->RegistrationKeys(), codeFor(*w, "Ann", "Archer", "Acme", 1, ordered));
        QCOMPARE(bob->RegistrationKeys(), codeFor(*w, "Bob", "Baker", "Acme", 1, ordered));
        // The sample library's codes begin with "SAMPLE-".
        QVERIFY(QString::fromStdString(ann->RegistrationKeys()).startsWith(QStringLiteral("SAMPLE-")));
        QVERIFY(ann->RegistrationKeys() != bob->RegistrationKeys());
        QCOMPARE(old->RegistrationKeys(), all ? codeFor(*w, "Cy", "Cole", "Acme", 1, ordered) : "OLD-CODE");
        // The list, sorted by code, follows the new codes.
        std::vector<std::string> codes, shown;
        for (const TKunde* c : {ann, bob, old})
            codes.push_back(c->RegistrationKeys());
        std::sort(codes.begin(), codes.end());
        const TCustomerFilterModel& rows = w->customerPage().customerTree()->filterModel();
        // Walks the visible rows in order. Matching an ascending std::sort shows that sort state 1
        // is ascending and that the tree re-sorted after the codes changed.
        for (int row = 0; row < rows.rowCount(); ++row)
            shown.push_back(rows.customerAt(row)->RegistrationKeys());
        QCOMPARE(shown, codes);

        // The platforms typed before the choice reached Details, so the choice committed the
        // pending edit.
        QCOMPARE(app.Details().Platforms(), std::string("Linux"));
        QCOMPARE(w->applicationPage().platformsEdit()->text(), QStringLiteral("Linux"));
        // Undo still carries the label from creating the application.
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Add New Application"));
        QVERIFY(w->action(QStringLiteral("GenerateRegKey"))->isEnabled());
    }

    void theCustomerDialogMakesTheCodeAsTheNamesAreTyped()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        // No answers the regenerate question; there are no customers yet in any case.
        f.ui.answers = {TAnswer::No};
        choose(*w, kSample);
        QString shown;
        QDate purchased;
        // Parented to the window and fired inside the AddCustomer dialog's modal loop, which
        // trigger() starts.
        QTimer::singleShot(0, w.get(), [&] {
            auto* form = qobject_cast<TAddCustomerForm*>(QApplication::activeModalWidget());
            QVERIFY(form);
            form->firstNameEdit()->setText(QStringLiteral("Dee"));
            form->lastNameEdit()->setText(QStringLiteral("Dale"));
            form->newsletterBox()->setChecked(false);
            // The memo is read before OK, so it shows the code made while the names were typed.
            shown = form->registrationKeysMemo()->toPlainText();
            purchased = form->purchaseDateEdit()->date();
            form->okButton()->click();
        });
        w->action(QStringLiteral("AddCustomer"))->trigger();
        // The company is empty because the form's company field was never set. The expected code
        // uses the date the form showed, whatever its default was.
        const std::string expected = codeFor(*w, "Dee", "Dale", "", 1, purchased);
        QVERIFY(QString::fromStdString(expected).startsWith(QStringLiteral("SAMPLE-")));
        QCOMPARE(shown.toStdString(), expected);
        QCOMPARE(w->list().CurrentApplication()->GetCustomer(0)->RegistrationKeys(), expected);
    }

    void cancellingTheFileDialogChangesNothing()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TKunde* ann = addCustomer(*w->list().CurrentApplication(), "Ann", "Archer");
        // An empty name is the cancelled dialog.
        choose(*w, QString());
        QVERIFY(f.ui.messages.empty());
        QVERIFY(f.ui.questions.empty());
        QVERIFY(w->applicationPage().keyGeneratorEdit()->text().isEmpty());
        QVERIFY(ann->RegistrationKeys().empty());
        // Undo stays disabled, so nothing took a snapshot.
        QVERIFY(!w->action(QStringLiteral("Undo"))->isEnabled());
    }

    void aPathTheDatabaseCannotHoldIsRefused()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        // A copy of the sample under a file name written with escaped non-ASCII characters.
        // Choosing it must give the could-not-be-loaded message and leave the path neither shown
        // nor approved.
        const QString path = f.dir.filePath(QStringLiteral("\u043A\u043B\u044E\u0447.so"));
        QVERIFY(QFile::copy(kSample, path));
        choose(*w, path);
        QCOMPARE(f.ui.messageTexts(), QStringList{QStringLiteral("The keygenerator dll ") + path +
                                                  QStringLiteral(" could not be loaded")});
        QVERIFY(f.ui.questions.empty());
        QVERIFY(w->applicationPage().keyGeneratorEdit()->text().isEmpty());
        QVERIFY(!w->keyGenerators().Trust().IsApproved(path));
    }

    void theGenerateDialogShowsACodeAndRegeneratesAsTheUserTypes()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        choose(*w, kSample);
        // Clears the question that came from choosing, so the later checks see only what the
        // dialog caused.
        f.ui.clear();

        // Built directly rather than through the command, so it is not modal and the test can
        // drive it in place.
        TGenerateRegistrationKeyForm dlg(w->keyGenerators(), *w->list().CurrentApplication(), w.get());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Generate Registration Key"));
        QCOMPARE(dlg.copiesEdit()->minimum(), 1);
        QCOMPARE(dlg.copiesEdit()->maximum(), 1000000);
        // The purchase date starts at today.
        const QDate start = qdateFromDay(TClock::today());
        QCOMPARE(dlg.dateEdit()->date(), start);
        dlg.show();
        // Right after show, a code is already there for empty names and one copy.
        QCOMPARE(dlg.codeLabel()->text(), QStringLiteral("Alpha Registration Key"));
        QCOMPARE(dlg.codeMemo()->toPlainText().toStdString(), codeFor(*w, "", "", "", 1, start));
        // The sample library returns no key-file path, so the read-only edit shows this
        // placeholder.
        QCOMPARE(dlg.keyFileEdit()->text(),
                 QStringLiteral("The DLL did not return any path to an attachment key file"));
        QVERIFY(dlg.keyFileEdit()->isReadOnly());

        // keyClicks sends one character at a time, and the code is remade on each change.
        QTest::keyClicks(dlg.firstNameEdit(), QStringLiteral("Ann"));
        const QString ann = dlg.codeMemo()->toPlainText();
        QCOMPARE(ann.toStdString(), codeFor(*w, "Ann", "", "", 1, start));
        QTest::keyClicks(dlg.lastNameEdit(), QStringLiteral("Archer"));
        QCOMPARE(dlg.codeMemo()->toPlainText().toStdString(), codeFor(*w, "Ann", "Archer", "", 1, start));
        QVERIFY(dlg.codeMemo()->toPlainText() != ann);
        // Five copies and a leap day show that the copies and the date reach the call too.
        dlg.copiesEdit()->setValue(5);
        dlg.dateEdit()->setDate(QDate(2024, 2, 29));
        QTest::keyClicks(dlg.companyEdit(), QStringLiteral("Acme"));
        QCOMPARE(dlg.codeMemo()->toPlainText().toStdString(),
                 codeFor(*w, "Ann", "Archer", "Acme", 5, QDate(2024, 2, 29)));
        QVERIFY(f.ui.messages.empty());
        // Nothing typed here is stored anywhere.
        QCOMPARE(w->list().CurrentApplication()->CustomerCount(), std::size_t(0));
    }

    void theCommandOpensTheDialogOrAsksForALibraryFirst()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        QAction* generate = w->action(QStringLiteral("GenerateRegKey"));
        QVERIFY(generate->isEnabled());
        TKunde* ann = addCustomer(*w->list().CurrentApplication(), "Ann", "Archer");

        // Without a library: the explanation, then on OK the choice.
        f.ui.answers = {TAnswer::Ok, TAnswer::Yes};
        // The file name for the choice that follows OK on the explanation.
        TFileDialogs::setNextFileName(kSample);
        // No Generate dialog opens on this pass: the command ends once the library is chosen.
        QVERIFY(!withGenerateDialog([&] { generate->trigger(); }, [](TGenerateRegistrationKeyForm&) {}));
        // Two questions in order: the explanation with a warning icon, then the regenerate
        // question.
        QCOMPARE(f.ui.questions.size(), std::size_t(2));
        QVERIFY(QString::fromStdString(f.ui.questions[0].text)
                    .startsWith(QStringLiteral("In order to generate registration keys with the Tallyvane")));
        QCOMPARE(f.ui.questions[0].icon, TIcon::Warning);
        QCOMPARE(f.ui.questions[1].text, regenerateQuestion("Alpha"));
        QCOMPARE(w->applicationPage().keyGeneratorEdit()->text(), kSample);
        // Yes to regenerating gave Ann a code.
        QVERIFY(!ann->RegistrationKeys().empty());

        // With one: the dialog, with a code from the start.
        f.ui.clear();
        QString shown;
        // With a library loaded, the same command now opens the dialog.
        QVERIFY(withGenerateDialog([&] { generate->trigger(); },
                                   [&](TGenerateRegistrationKeyForm& dlg) {
                                       QTest::keyClicks(dlg.firstNameEdit(), QStringLiteral("Bo"));
                                       shown = dlg.codeMemo()->toPlainText();
                                   }));
        // The dialog's date defaults to today, so the expected code uses TClock::today().
        QCOMPARE(shown.toStdString(), codeFor(*w, "Bo", "", "", 1, qdateFromDay(TClock::today())));
        QVERIFY(f.ui.messages.empty());
        QVERIFY(f.ui.questions.empty());
    }

    void theLastKeyFileGoesWithTheDialog()
    {
        TGuiFixture f;
        const QString keys = f.dir.filePath(QStringLiteral("keys"));
        QVERIFY(QDir().mkpath(keys));
        // Set before the window starts; the key-file library writes its files into this folder.
        qputenv("TV_FAKE_KEYFILE_DIR", QFile::encodeName(keys));
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        choose(*w, kKeyFiles);
        QCOMPARE(w->applicationPage().keyGeneratorEdit()->text(), kKeyFiles);
        f.ui.clear();
        QString first, last;
        {
            TGenerateRegistrationKeyForm dlg(w->keyGenerators(), *w->list().CurrentApplication(), w.get());
            dlg.show();
            // Each keystroke calls the library, so `first` is the file made for "A" and `last` the
            // file made for "A" and "B".
            QTest::keyClicks(dlg.firstNameEdit(), QStringLiteral("A"));
            first = dlg.keyFileEdit()->text();
            QTest::keyClicks(dlg.lastNameEdit(), QStringLiteral("B"));
            last = dlg.keyFileEdit()->text();
            // The file is named from the first and last names.
            QCOMPARE(last, QDir(keys).filePath(QStringLiteral("A_B.key")));
            QVERIFY(QFile::exists(first));
            QVERIFY(QFile::exists(last));
        }
        qunsetenv("TV_FAKE_KEYFILE_DIR");
        // After the dialog is destroyed at the end of the block, only the last key file is gone;
        // the earlier one stays.
        QVERIFY(QFile::exists(first));
        QVERIFY(!QFile::exists(last));
        QVERIFY(f.ui.messages.empty());
    }

    void aDataFolderBringsNoApprovalOfItsOwn()
    {
        TGuiFixture f;
        // A library only this folder approved, in the settings it carries.
        const QString lib = f.dir.filePath(QStringLiteral("theirs.so"));
        QVERIFY(QFile::copy(kEchoing, lib));
        // The approval goes into the fixture folder's settings.ini, not the user's.
        QVERIFY(TKeyGeneratorTrust(f.dir.filePath(QStringLiteral("settings.ini"))).Approve(lib));
        {
            auto w = f.startWithApplication(QStringLiteral("Alpha"));
            TSharewareApp& app = *w->list().CurrentApplication();
            app.Details().SetKeyGeneratorLibrary(lib.toStdString());
            addCustomer(app, "Ann", "Archer");
            // Saved so that the second window loads the library path from the database.
            QVERIFY(w->saveDatabase(w->autoSavePath()));
        }
        // The user's own trust file does not approve the library.
        QVERIFY(!TKeyGeneratorTrust(TKeyGeneratorTrust::UserIniPath()).IsApproved(lib));

        f.ui.clear();
        // A fresh window over the same folder.
        auto w = f.makeWindow();
        QVERIFY(w->startUp());
        TSharewareApp& app = *w->list().CurrentApplication();
        QCOMPARE(QString::fromStdString(app.Details().KeyGeneratorLibrary()), lib);
        // It is not loaded at start-up but waits for approval, and no codes were made.
        QVERIFY(!w->keyGenerators().Module(app));
        QVERIFY(w->keyGenerators().AwaitingApproval(app));
        QVERIFY(app.GetCustomer(0)->RegistrationKeys().empty());

        // The first call that needs it asks this user.
        f.ui.answers = {TAnswer::No};
        // No declines the approval, so the call fails and codeFor returns its marker.
        QCOMPARE(codeFor(*w, "Ann", "Archer", "", 1, QDate(1999, 8, 19)), std::string("(failed)"));
        QCOMPARE(f.ui.questions.size(), std::size_t(1));
        QVERIFY(
            QString::fromStdString(f.ui.questions[0].text).contains(QStringLiteral("you have not approved")));
    }

    void aCrashingLibraryShowsTheMessageAndTheWindowGoesOn()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp& app = *w->list().CurrentApplication();
        TKunde* ann = addCustomer(app, "Ann", "Archer");

        // A crash during loading shows the error titled "Sorry...", asks nothing and stores
        // nothing.
        choose(*w, kCrashing);
        QCOMPARE(f.ui.messageTexts(), QStringList{QString::fromStdString(kException)});
        QCOMPARE(f.ui.messages[0].title, std::string("Sorry..."));
        QCOMPARE(f.ui.messages[0].icon, TIcon::Error);
        QVERIFY(f.ui.questions.empty());
        QVERIFY(w->applicationPage().keyGeneratorEdit()->text().isEmpty());
        QVERIFY(app.Details().KeyGeneratorLibrary().empty());
        QVERIFY(ann->RegistrationKeys().empty());

        // The window goes on: a good library is taken...
        f.ui.clear();
        f.ui.answers = {TAnswer::Yes};
        // The echoing library puts its inputs into the code separated by '|', which the contains
        // checks rely on.
        choose(*w, kEchoing);
        QVERIFY(f.ui.messages.empty());
        QCOMPARE(w->applicationPage().keyGeneratorEdit()->text(), kEchoing);
        const std::string annCode = ann->RegistrationKeys();
        QVERIFY(QString::fromStdString(annCode).contains(QStringLiteral("|Ann|Archer|")));

        // ...and a crashing one chosen later leaves it in use.
        f.ui.clear();
        // A failed choice keeps the previously loaded library, both in the edit and in Details.
        choose(*w, kCrashing);
        QCOMPARE(f.ui.messageTexts(), QStringList{QString::fromStdString(kException)});
        QCOMPARE(w->applicationPage().keyGeneratorEdit()->text(), kEchoing);
        QCOMPARE(QString::fromStdString(app.Details().KeyGeneratorLibrary()), kEchoing);

        // A crash inside the dialog keeps what it showed; the next call works.
        f.ui.clear();
        TGenerateRegistrationKeyForm dlg(w->keyGenerators(), app, w.get());
        dlg.show();
        QTest::keyClicks(dlg.lastNameEdit(), QStringLiteral("Z"));
        const QString before = dlg.codeMemo()->toPlainText();
        // An empty first name shows as "||Z|".
        QVERIFY(before.contains(QStringLiteral("||Z|")));
        // setText delivers the whole name in one change; keyClicks would first call with "C", "CR"
        // and so on. The echoing library crashes on "CRASH".
        dlg.firstNameEdit()->setText(QStringLiteral("CRASH"));
        QCOMPARE(f.ui.messageTexts(), QStringList{QString::fromStdString(kException)});
        // The memo keeps the last good code.
        QCOMPARE(dlg.codeMemo()->toPlainText(), before);
        dlg.firstNameEdit()->setText(QStringLiteral("Ann"));
        QVERIFY(dlg.codeMemo()->toPlainText().contains(QStringLiteral("|Ann|Z|")));
        // Still one message, so the call after the crash reported nothing.
        QCOMPARE(f.ui.messages.size(), std::size_t(1));
        QCOMPARE(ann->RegistrationKeys(), annCode);
        // The window was not left disabled.
        QVERIFY(w->isEnabled());
    }
};

TV_GUI_TEST_MAIN(GuiKeygenTest)
#include "GuiKeygenTest.moc"
