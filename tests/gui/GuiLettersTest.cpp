/*
 * Exercises the main window's letter page. It covers writing a template with macros, saving it as
 * RTF and loading it back, and the save question that guards every way of leaving a changed
 * letter. It also covers filling a template with a customer's values for preview and PDF, the
 * format commands, and a template path that does not exist on this computer. Each test builds a
 * TGuiFixture whose f.ui records messages and questions and hands out queued answers. TFileDialogs
 * hands out queued file names in place of real dialogs. init fixes the clock so that date macros
 * fill with a known day, and cleanup releases it again.
 */
#include "GuiTestSupport.h"

#include "core/Clock.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/common/FileDialogs.h"
#include "gui/customers/AddCustomerForm.h"
#include "gui/customers/CustomerTree.h"
#include "gui/letters/LetterPage.h"
#include "gui/settings/OptionsForm.h"
#include "letters/LetterDocument.h"
#include "letters/Rtf.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPrintPreviewDialog>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>
#include <QTimer>

#include <functional>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// A customer with a fixed e-mail and number; `code` may be empty for a customer without one.
TKunde* addCustomer(TSharewareApp* app, const char* first, const char* last, const char* code)
{
    auto c = std::make_unique<TKunde>(app);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMail("eve@example.com");
    c->SetCustomerNumber("121326-1");
    c->SetRegistrationKeys(code);
    c->SetLicenses(1);
    return app->AddCustomer(std::move(c));
}

// Returns an empty array when the file cannot be opened, so comparisons fail rather than throw.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Appends at the end of the letter as typing would, so each call adds after the earlier text.
void typeInto(TLetterPage& page, const QString& text)
{
    page.editor()->setFocus();
    page.editor()->moveCursor(QTextCursor::End);
    page.editor()->textCursor().insertText(text);
}

// Templates saved under this folder are recorded as relative paths such as "letters/dear.rtf".
QString lettersDir(const TGuiFixture& f)
{
    QDir(f.dir.path()).mkpath(QStringLiteral("letters"));
    return f.dir.filePath(QStringLiteral("letters"));
}

// A template file with macros, written as the editor would write it.
QString writeTemplate(const QString& path, const QString& text)
{
    QTextDocument doc;
    doc.setPlainText(text);
    std::string error;
    // A failure is only logged, so the test goes on and the later assertions report it.
    if (!saveLetterFile(doc, path, std::nullopt, &error))
        qWarning("%s", error.c_str());
    return path;
}

} // namespace

class GuiLettersTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A fixed day, so <DATE> fills with a known value.
        TClock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0)));
        TFileDialogs::clear();
    }
    // An empty QDateTime releases the fixed time for the next test.
    void cleanup() { TClock::setFixed(QDateTime()); }

    void aTemplateWithMacrosIsSavedStartedAnewAndLoadedBack()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        auto& page = w->page<TLetterPage>();
        QCOMPARE(page.fileLabel()->text(), QStringLiteral("New File"));
        QVERIFY(!w->action(QStringLiteral("SaveLetter"))->isEnabled());
        QVERIFY(!w->action(QStringLiteral("LetterSend"))->isEnabled());

        typeInto(page, QStringLiteral("Dear "));
        // A macro goes in at the caret with its blank; a selection is not replaced.
        QTextCursor c = page.editor()->textCursor();
        // Selects "Dear ", the first five characters, to show that inserting a macro keeps the
        // selection.
        c.setPosition(0);
        c.setPosition(5, QTextCursor::KeepAnchor);
        page.editor()->setTextCursor(c);
        // Shows the page so the macro list has a real layout for the mouse click.
        w->showPage(page);
        QListWidget* macros = page.macroList();
        const QListWidgetItem* rfname =
            macros->findItems(QStringLiteral("<RFNAME>"), Qt::MatchStartsWith).first();
        // Clicking the <RFNAME> item inserts the macro.
        QTest::mouseClick(macros->viewport(), Qt::LeftButton, {}, macros->visualItemRect(rfname).center());
        // A heading row inserts nothing, as the expected text shows.
        page.insertMacro(QStringLiteral("Customer Macros:"));
        typeInto(page, QStringLiteral("of "));
        // A row with a description inserts only the macro itself.
        page.insertMacro(QStringLiteral("<DATE+14> = current date plus 14 days"));
        QCOMPARE(page.editor()->toPlainText(), QStringLiteral("Dear <RFNAME> of <DATE+14> "));
        // Bold on the first word survives saving and loading.
        QTextCursor first(page.editor()->document());
        // Selects the first word for Bold.
        first.movePosition(QTextCursor::EndOfWord, QTextCursor::KeepAnchor);
        page.editor()->setTextCursor(first);
        page.formatAction(QStringLiteral("Bold"))->trigger();
        QVERIFY(w->action(QStringLiteral("SaveLetter"))->isEnabled());
        QVERIFY(w->action(QStringLiteral("LetterSend"))->isEnabled());

        // Inside the letters folder, so the application stores the relative path.
        const QString path = lettersDir(f) + QStringLiteral("/dear.rtf");
        TFileDialogs::setNextFileName(path);
        w->action(QStringLiteral("SaveLetter"))->trigger();
        QVERIFY(readFile(path).startsWith("{\\rtf"));
        QCOMPARE(app->Details().LetterTemplateFile(), std::string("letters/dear.rtf"));
        QCOMPARE(page.fileLabel()->text(), QStringLiteral("Current File: letters/dear.rtf"));
        // Saving clears the modified state, so Save is disabled.
        QVERIFY(!w->action(QStringLiteral("SaveLetter"))->isEnabled());
        QVERIFY(f.ui.questions.empty());

        w->action(QStringLiteral("NewLetter"))->trigger();
        QVERIFY(page.editor()->toPlainText().isEmpty());
        QCOMPARE(page.fileLabel()->text(), QStringLiteral("New File"));
        // New also clears the application's template file.
        QCOMPARE(app->Details().LetterTemplateFile(), std::string());
        QVERIFY(!w->action(QStringLiteral("LetterSend"))->isEnabled());
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - New Letter"));

        TFileDialogs::setNextFileName(path);
        w->action(QStringLiteral("LoadLetter"))->trigger();
        QCOMPARE(page.editor()->toPlainText(), QStringLiteral("Dear <RFNAME> of <DATE+14> "));
        // The first fragment of the first block is bold again after loading.
        QVERIFY(page.editor()->document()->begin().begin().fragment().charFormat().font().bold());
        QCOMPARE(app->Details().LetterTemplateFile(), std::string("letters/dear.rtf"));
        QCOMPARE(page.loadedPath(), QFileInfo(path).absoluteFilePath());
        QVERIFY(!page.isModified());
        QVERIFY(!w->action(QStringLiteral("SaveLetter"))->isEnabled());
        QVERIFY(w->action(QStringLiteral("LetterSend"))->isEnabled());
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Load Letter"));
        QVERIFY(f.ui.messages.empty());

        // Undo returns to the state before loading: no letter file.
        w->action(QStringLiteral("Undo"))->trigger();
        QCOMPARE(w->list().CurrentApplication()->Details().LetterTemplateFile(), std::string());
        QVERIFY(page.editor()->toPlainText().isEmpty());
    }

    void theSaveQuestionGuardsEveryWayOfLeavingAChangedLetter_data()
    {
        QTest::addColumn<QString>("leave");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("fileName"); // for the save dialog: "" cancels it
        QTest::addColumn<bool>("leaves");
        QTest::addColumn<bool>("saved");

        // Answers travel as int because that is the column type declared above.
        const int yes = int(TAnswer::Yes), no = int(TAnswer::No), cancel = int(TAnswer::Cancel);
        for (const char* leave : {"NewLetter", "LoadLetter", "application", "close"}) {
            const QString l = QString::fromLatin1(leave);
            QTest::newRow(qPrintable(l + QStringLiteral(" yes")))
                << l << yes << QStringLiteral("kept.rtf") << true << true;
            QTest::newRow(qPrintable(l + QStringLiteral(" no"))) << l << no << QString() << true << false;
            QTest::newRow(qPrintable(l + QStringLiteral(" cancel")))
                << l << cancel << QString() << false << false;
            QTest::newRow(qPrintable(l + QStringLiteral(" yes, save dialog cancelled")))
                << l << yes << QString() << false << false;
        }
    }

    void theSaveQuestionGuardsEveryWayOfLeavingAChangedLetter()
    {
        QFETCH(QString, leave);
        QFETCH(int, answer);
        QFETCH(QString, fileName);
        QFETCH(bool, leaves);
        QFETCH(bool, saved);

        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        // Beta exists so that switching application is possible.
        w->list().AddApplication("Beta");
        w->refreshSelectors();
        auto& page = w->page<TLetterPage>();
        const QString other =
            writeTemplate(lettersDir(f) + QStringLiteral("/other.txt"), QStringLiteral("Other"));
        typeInto(page, QStringLiteral("Unsaved words"));

        f.ui.answers = {static_cast<TAnswer>(answer)};
        const QString target = fileName.isEmpty() ? QString() : lettersDir(f) + QLatin1Char('/') + fileName;
        // File names are queued in the order their dialogs come: the save dialog first, then the
        // load dialog.
        if (static_cast<TAnswer>(answer) == TAnswer::Yes)
            TFileDialogs::setNextFileName(target); // the save dialog
        if (leave == QLatin1String("LoadLetter"))
            TFileDialogs::setNextFileName(other);
        bool left = false;
        if (leave == QLatin1String("application")) {
            QComboBox* selector = w->applicationSelector();
            selector->setCurrentIndex(1);
            // setCurrentIndex does not emit activated, so the pick is emitted as a user's would
            // be.
            emit selector->activated(1);
            left = w->list().CurrentApplication() != alpha;
            // A refused switch puts the selector back on Alpha.
            QCOMPARE(selector->currentIndex(), left ? 1 : 0);
        } else if (leave == QLatin1String("close")) {
            // close() returns false when closing was refused.
            left = w->close();
        } else {
            w->action(leave)->trigger();
            // Left when the editor no longer holds the typed words.
            left = !page.editor()->toPlainText().contains(QLatin1String("Unsaved"));
        }

        QCOMPARE(f.ui.questions.size(), std::size_t{1});
        QCOMPARE(f.ui.questions[0].text,
                 std::string("Would you like to save the changes to the currently selected letter?"));
        QCOMPARE(left, leaves);
        QCOMPARE(QFile::exists(target) && readFile(target).contains("Unsaved words"), saved);
        // New and Load go on to another letter; otherwise the saved one is the application's.
        if (saved && !leave.endsWith(QLatin1String("Letter")))
            QCOMPARE(alpha->Details().LetterTemplateFile(), "letters/" + fileName.toStdString());
        // Staying keeps the changes and their mark.
        if (!left) {
            // Staying keeps the text and its modified mark.
            QVERIFY(page.editor()->toPlainText().contains(QLatin1String("Unsaved words")));
            QVERIFY(page.isModified());
        }
    }

    // Commands that replace the records or the current application ask about
    // a changed letter before they start; Cancel stops them.
    void recordReplacingCommandsAskFirst_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("answers");
        const int yes = int(TAnswer::Yes), cancel = int(TAnswer::Cancel);
        QTest::newRow("Undo") << QStringLiteral("Undo") << QList<int>{cancel};
        QTest::newRow("AddApplication") << QStringLiteral("AddApplication") << QList<int>{cancel};
        QTest::newRow("DeleteApplication") << QStringLiteral("DeleteApplication") << QList<int>{yes, cancel};
        QTest::newRow("OpenDatabaseCopy") << QStringLiteral("OpenDatabaseCopy") << QList<int>{yes, cancel};
    }

    void recordReplacingCommandsAskFirst()
    {
        QFETCH(QString, command);
        QFETCH(QList<int>, answers);

        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        w->list().AddApplication("Beta");
        w->refreshSelectors();
        // A snapshot exists so Undo is enabled and HasSnapshot can be checked afterwards.
        w->TakeUndoSnapshot("Add New Application");
        auto& page = w->page<TLetterPage>();
        typeInto(page, QStringLiteral("Unsaved words"));
        // DeleteApplication and OpenDatabaseCopy ask their own question first, answered Yes. The
        // letter question comes last, which is why questions.back() is checked.
        for (int a : answers)
            f.ui.answers.push_back(static_cast<TAnswer>(a));
        TFileDialogs::setNextFileName(f.dir.filePath(QStringLiteral("copy.zov")));

        w->action(command)->trigger();

        QCOMPARE(f.ui.questions.size(), std::size_t(answers.size()));
        QCOMPARE(f.ui.questions.back().text,
                 std::string("Would you like to save the changes to the currently selected letter?"));
        // Cancel left the list, the current application, the snapshot and the letter as they were.
        QCOMPARE(w->list().Count(), std::size_t{2});
        QCOMPARE(w->list().CurrentApplication(), alpha);
        QVERIFY(w->list().HasSnapshot());
        QVERIFY(page.editor()->toPlainText().contains(QLatin1String("Unsaved words")));
        QVERIFY(page.isModified());
    }

    void theCustomerDialogPrintsTheLetterOfTheCustomersApplicationFilledWithHisValues()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* beta = w->list().AddApplication("Beta");
        // A hostile last name prints as it is and is not read as a macro.
        TKunde* eve = addCustomer(beta, "Eve", "}{\\par <DOWN>", "EVE-CODE-42");
        const QString templatePath = writeTemplate(
            lettersDir(f) + QStringLiteral("/beta.rtf"),
            QStringLiteral("Dear <RFNAME> <RLNAME>,\nyour code for <APP> is <REGCODE>.\n<DATE>"));
        beta->Details().SetLetterTemplateFile("letters/beta.rtf");
        // The bytes on disk are kept to show that printing does not rewrite the template.
        const QByteArray onDisk = readFile(templatePath);
        // Alpha's own letter is in the editor.
        writeTemplate(lettersDir(f) + QStringLiteral("/alpha.txt"), QStringLiteral("Alpha <RFNAME>"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        alpha->Details().SetLetterTemplateFile("letters/alpha.txt");
        w->refreshSelectors();
        // Switching to Beta and back leaves Alpha's template in the editor, so printing must bring
        // in Beta's template for Eve.
        w->chooseApplication(beta);
        w->chooseApplication(alpha);
        auto& customers = w->customerPage();
        // Lists the customers of every application, so Eve of Beta can be selected while Alpha is
        // current.
        customers.allCustomersSwitch()->setChecked(true);
        customers.RebuildCustomerList();
        customers.customerTree()->SelectCustomer(eve);
        auto& page = w->page<TLetterPage>();

        QString previewText;
        bool previewShown = false;
        // The outer handler sets up the inner one before clicking Print, so the preview is caught
        // inside the customer dialog's modal loop.
        whenModal<TAddCustomerForm>([&](TAddCustomerForm* form) {
            QVERIFY(form->printButton()->isEnabled());
            whenModal<QPrintPreviewDialog>(
                [&](QPrintPreviewDialog* preview) {
                    // The filled letter is read while the preview is still open.
                    previewText = page.filledLetter()->toPlainText();
                    preview->reject();
                },
                &previewShown);
            form->printButton()->click();
        });
        w->action(QStringLiteral("EditCustomer"))->trigger();

        QVERIFY(previewShown);
        QCOMPARE(w->list().CurrentApplication(), beta);
        // <DATE> fills with the fixed day in the locale's short format.
        QCOMPARE(previewText,
                 QStringLiteral("Dear Eve }{\\par <DOWN>,\nyour code for Beta is EVE-CODE-42.\n") +
                     QLocale().toString(QDate(2026, 12, 13), QLocale::ShortFormat));
        // The template stays as it was, in the editor and on disk.
        QVERIFY(page.editor()->toPlainText().startsWith(QLatin1String("Dear <RFNAME> <RLNAME>,")));
        QVERIFY(!page.isModified());
        QCOMPARE(readFile(templatePath), onDisk);
        QCOMPARE(page.fileLabel()->text(),
                 QStringLiteral("Current File: ") + QFileInfo(templatePath).absoluteFilePath());
        QVERIFY(f.ui.messages.empty());
    }

    void aFailedCheckStopsTheFillWithItsMessage()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        auto& page = w->page<TLetterPage>();
        typeInto(page, QStringLiteral("Dear <RFNAME>,"));

        // No customer selected: nothing is filled, no preview opens.
        w->action(QStringLiteral("PrintPreview"))->trigger();
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        // No customer is selected, so this message comes first and the preview never opens.
        QVERIFY(f.ui.messages[0].text.starts_with("There is either no customer for this application yet"));
        QVERIFY(page.filledLetter() == nullptr);

        // The author's name is missing: the settings open where it is entered.
        f.ui.clear();
        typeInto(page, QStringLiteral(" yours <LASTNAME>"));
        TKunde* eve = addCustomer(app, "Eve", "Ray", "");
        w->customerPage().RebuildCustomerList();
        w->customerPage().customerTree()->SelectCustomer(eve);
        bool settingsShown = false;
        // The settings dialog is rejected; the flag records that it came up.
        whenModal<TOptionsForm>([](TOptionsForm* d) { d->reject(); }, &settingsShown);
        w->action(QStringLiteral("SaveLetterPdf"))->trigger();
        QVERIFY(settingsShown);
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(f.ui.messages[0].text).contains(QLatin1String("<LASTNAME>")));
        QVERIFY(page.filledLetter() == nullptr);
        // The template itself is unchanged by the failed fill.
        QCOMPARE(page.editor()->toPlainText(), QStringLiteral("Dear <RFNAME>, yours <LASTNAME>"));
    }

    void theFilledLetterIsWrittenAsPdfWithoutAPrinter()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        // The author's last name fills <LASTNAME>, so the settings dialog is not needed.
        w->list().Author().SetLastName("Author");
        TKunde* eve = addCustomer(app, "Evelyn", "Rayburn", "EVE-CODE-42");
        w->customerPage().RebuildCustomerList();
        w->customerPage().customerTree()->SelectCustomer(eve);
        auto& page = w->page<TLetterPage>();
        typeInto(page, QStringLiteral("Dear <RFNAME> <RLNAME>, your code is <REGCODE>. Yours, <LASTNAME>"));

        const QString pdf = f.dir.filePath(QStringLiteral("letter.pdf"));
        TFileDialogs::setNextFileName(pdf);
        w->action(QStringLiteral("SaveLetterPdf"))->trigger();
        QVERIFY2(f.ui.messages.empty(), f.ui.messages.empty() ? "" : f.ui.messages[0].text.c_str());
        QVERIFY(readFile(pdf).startsWith("%PDF"));
        QVERIFY(page.isModified()); // the template's own changes are still unsaved

        QProcess text;
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        // Skipped rather than failed when pdftotext cannot start.
        if (!text.waitForStarted())
            QSKIP("pdftotext is not installed");
        QVERIFY(text.waitForFinished());
        // simplified() collapses the PDF's line breaks and spacing so the sentence can be matched
        // whole.
        const QString words = QString::fromUtf8(text.readAllStandardOutput()).simplified();
        QVERIFY2(
            words.contains(QLatin1String("Dear Evelyn Rayburn, your code is EVE-CODE-42. Yours, Author")),
            qPrintable(words));
        // No macro was left unfilled.
        QVERIFY(!words.contains(u'<'));
    }

    void theFormatCommandsChangeTheParagraphsOfTheSelection()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        auto& page = w->page<TLetterPage>();
        typeInto(page, QStringLiteral("one\ntwo"));
        QTextEdit* editor = page.editor();
        editor->selectAll();

        page.formatAction(QStringLiteral("Bullet"))->trigger();
        QTextList* list = editor->document()->begin().textList();
        QVERIFY(list);
        QCOMPARE(list->format().style(), QTextListFormat::ListDisc);
        QCOMPARE(editor->document()->lastBlock().textList(), list);
        // Seven Bullet presses in total end with no list at all.
        for (int i = 0; i < 6; ++i)
            page.formatAction(QStringLiteral("Bullet"))->trigger();
        QVERIFY(!editor->document()->begin().textList());

        page.formatAction(QStringLiteral("OutdentParagraph"))->trigger();
        // Outdenting at zero indent stays at 0.
        QCOMPARE(editor->document()->begin().blockFormat().textIndent(), 0.0);
        page.formatAction(QStringLiteral("IndentParagraph"))->trigger();
        // One indent step is 720 twips converted to pixels.
        QCOMPARE(editor->document()->lastBlock().blockFormat().textIndent(), 720 / kTwipsPerPixel);

        page.formatAction(QStringLiteral("AlignMiddle"))->trigger();
        // The mask keeps only the horizontal alignment bits.
        QCOMPARE(editor->document()->lastBlock().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                 Qt::Alignment(Qt::AlignHCenter));
        page.formatAction(QStringLiteral("Italic"))->trigger();
        QVERIFY(editor->document()->lastBlock().begin().fragment().charFormat().fontItalic());
        QVERIFY(page.isModified());
    }

    void aTemplateMissingOnThisComputerIsReportedOnceAndStaysAssigned()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        TSharewareApp* beta = w->list().AddApplication("Beta");
        // A Windows absolute path that does not exist on this machine.
        beta->Details().SetLetterTemplateFile("C:\\Letters\\gone.rtf");
        w->refreshSelectors();
        auto& page = w->page<TLetterPage>();
        // Beta is chosen twice, yet the missing file is reported only once.
        for (TSharewareApp* app : {beta, alpha, beta})
            w->chooseApplication(app);
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(f.ui.messages[0].text).contains(QLatin1String("gone.rtf")));
        // The missing path stays assigned rather than being cleared.
        QCOMPARE(beta->Details().LetterTemplateFile(), std::string("C:\\Letters\\gone.rtf"));
        QVERIFY(page.editor()->toPlainText().isEmpty());
        // With no template loaded, Send stays disabled.
        QVERIFY(!w->action(QStringLiteral("LetterSend"))->isEnabled());
    }
};

TV_GUI_TEST_MAIN(GuiLettersTest)
#include "GuiLettersTest.moc"
