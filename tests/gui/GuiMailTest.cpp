// The "EMail Stationeries" tab: writing stationeries, queueing them to
// customers and the Outgoing Box, driven through the window's commands.

#include "GuiTestSupport.h"
#include "core/OutBox.h"
#include "core/SharewareApp.h"
#include "gui/common/FileDialogs.h"
#include "gui/customers/AddCustomerForm.h"
#include "gui/customers/CustomerTree.h"
#include "gui/mail/EMailPreviewForm.h"
#include "gui/mail/EditStationeryForm.h"
#include "gui/mail/MailPage.h"
#include "gui/mail/MakroSkipForm.h"
#include "gui/mail/OutboxView.h"
#include "gui/mail/SelectStationeryForm.h"
#include "gui/mail/StationeryEditor.h"
#include "gui/mail/StationeryMacros.h"
#include "mail/StationeryOperations.h"

#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>

#include <functional>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// Builds a customer for app and hands ownership to AddCustomer, returning the stored pointer so a
// test can select it later. The last name is always "Smith" and the customer number is "C-" plus
// the first name, e.g. "C-Ann". Pass an empty orderId to leave <ROID> without a value. The
// newsletter flag decides who a scope-1 stationery reaches: in the first test Cid, without it, is
// not counted.
TKunde* addCustomer(TSharewareApp* app, const char* first, const char* email, bool newsletter,
                    const char* orderId = "A-1")
{
    auto c = std::make_unique<TKunde>(app);
    c->SetFirstName(first);
    c->SetLastName("Smith");
    c->SetEMail(email);
    c->SetOrderID(orderId);
    c->SetNewsletter(newsletter);
    c->SetCustomerNumber(std::string("C-") + first);
    return app->AddCustomer(std::move(c));
}

// The author's data a queue run needs.
void fillAuthor(TMainWindow& w)
{
    // Author() is edited in place. The last name set here is what <LASTNAME> expands to, giving
    // "yours, Writer" in the outbox body.
    TAuthorDetails& a = w.list().Author();
    a.SetSmtpServer("smtp.example.com");
    a.SetSmtpLogin("author");
    a.SetEMail("author@example.com");
    a.SetLastName("Writer");
}

// Answers the macro question from a list.
class TScriptedSkip : public IMacroSkipDialog
{
public:
    // Records each question and whether a blank was offered, then hands out the scripted answers
    // in order. Once the script runs out it answers Abort, so an unplanned extra question ends the
    // mailing instead of waiting for input.
    TSkipAnswer ask(const std::string& message, bool blankOffered) override
    {
        asked.push_back(message);
        offered.push_back(blankOffered);
        if (answers.empty())
            return TSkipAnswer::Abort;
        const TSkipAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    // Consumed from the front: the first entry answers the first question of a run.
    std::deque<TSkipAnswer> answers;
    // The message texts in the order asked, checked against customer names by the tests.
    std::vector<std::string> asked;
    // Parallel to asked: entry i tells whether question i offered the blank choices.
    std::vector<bool> offered;
};

// Matches by prefix, so a palette entry can be found by its macro alone. Returns the first
// matching row, or -1 when nothing matches.
int rowOf(const QListWidget* list, const QString& prefix)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text().startsWith(prefix))
            return i;
    return -1;
}

// Finds the column by its header text so the checks do not depend on column order. A header that
// is absent yields "<no column>", which then shows up as a failed comparison with that text.
QString cell(const QTableWidget* t, int row, const QString& header)
{
    for (int c = 0; c < t->columnCount(); ++c)
        if (t->horizontalHeaderItem(c)->text() == header)
            return t->item(row, c)->text();
    return QStringLiteral("<no column>");
}

// The user writes a stationery in the dialog, the macros from the palette.
void writeStationery(TMainWindow& w, const QString& name, const QString& subject, const QString& body,
                     int scope)
{
    // The dialog is modal, so the filler must be armed before the action is triggered; it fills
    // the fields and accepts from inside the dialog.
    TMailPage& page = w.page<TMailPage>();
    TWhenShown<TEditStationeryForm> fill([&](TEditStationeryForm& form) {
        form.nameEdit()->setText(name);
        // The index goes straight into the scope combo box; the tests pass 0, 1 or 2, and the
        // saved RecipientScope follows it.
        form.editor()->scopeChoice()->setCurrentIndex(scope);
        form.editor()->subjectEdit()->setText(subject);
        form.editor()->bodyEdit()->setPlainText(body);
        form.accept();
    });
    w.action(QStringLiteral("AddStationery"))->trigger();
    // QVERIFY returns from this helper on failure, so the name check below only runs once the
    // dialog really appeared.
    QVERIFY(fill.shown());
    // A newly added stationery becomes the page's selection, which later actions such as QueueMail
    // and EditStationery work on.
    QCOMPARE(page.selectedStationery()->Name(), name.toStdString());
}

} // namespace

// Each private slot is one test and builds its own fixture and window. init runs before every slot
// and resets the static state that would otherwise carry over from one test to the next.
class GuiMailTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Marks the hint as already shown, so the hint box stays away in the tests. Only the last
        // test turns it back on.
        TMailPage::setHintShown(true);
        // Drops file names queued for the file dialogs by an earlier test.
        TFileDialogs::clear();
    }

    void writeQueueAndSeeTheMailsInTheOutbox()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Editor"));
        fillAuthor(*w);
        TSharewareApp* app = w->list().CurrentApplication();
        // Ann and Bob subscribe and Cid does not, which is why the preview below speaks of 2
        // customers.
        addCustomer(app, "Ann", "ann@example.com", true);
        addCustomer(app, "Bob", "Bob Smith <bob@example.org>", true);
        addCustomer(app, "Cid", "cid@example.com", false);
        // The customers were added behind the page's back, so its list is rebuilt by hand.
        w->customerPage().RebuildCustomerList();
        TMailPage& page = w->page<TMailPage>();

        // The palette inserts at the caret of the field that had the focus last.
        TWhenShown<TEditStationeryForm> write([&](TEditStationeryForm& form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("Adding a new stationery..."));
            form.nameEdit()->setText(QStringLiteral("Welcome"));
            TStationeryMacros* palette = page.macroPalette();
            QLineEdit* subject = form.editor()->subjectEdit();
            QPlainTextEdit* body = form.editor()->bodyEdit();
            subject->setText(QStringLiteral("Hello "));
            // The palette inserts into the field that last had the focus. Sending the focus event
            // by hand is what aims it at the subject.
            QFocusEvent inSubject(QEvent::FocusIn);
            QApplication::sendEvent(subject, &inSubject);
            // Each macro is inserted followed by a space, giving "Hello <RFNAME> ".
            palette->insertEntry(rowOf(palette->entries(), QStringLiteral("<RFNAME>")));
            // The "Customer Macros:" row is a heading: inserting it adds nothing, as the subject
            // check below shows.
            palette->insertEntry(rowOf(palette->entries(), QStringLiteral("Customer Macros:")));
            body->setPlainText(QStringLiteral("Dear "));
            // Insertion happens at the caret, so the caret must sit after "Dear " before the body
            // gets the focus.
            body->moveCursor(QTextCursor::End);
            QFocusEvent inBody(QEvent::FocusIn);
            QApplication::sendEvent(body, &inBody);
            palette->insertEntry(rowOf(palette->entries(), QStringLiteral("<RFNAME>")));
            palette->insertEntry(rowOf(palette->entries(), QStringLiteral("<RLNAME>")));
            body->insertPlainText(QStringLiteral("\nyours, <LASTNAME>"));
            QCOMPARE(subject->text(), QStringLiteral("Hello <RFNAME> "));
            form.accept();
        });
        w->action(QStringLiteral("AddStationery"))->trigger();
        QVERIFY(write.shown());
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Add New Stationery"));
        const TStationery* welcome = page.selectedStationery();
        QVERIFY(welcome);
        QCOMPARE(welcome->Name(), std::string("Welcome"));
        // The "\n" typed into the body is stored as "\r\n", and each macro carries its trailing
        // space.
        QCOMPARE(welcome->Body(), std::string("Dear <RFNAME> <RLNAME> \r\nyours, <LASTNAME>"));
        // The form's scope was left untouched, so the default scope is 1.
        QCOMPARE(welcome->RecipientScope(), 1);
        QCOMPARE(page.panel()->subjectEdit()->text(), QStringLiteral("Hello <RFNAME> "));

        // The preview shows the first subscriber's mail; "Queue Mail" puts it in the outbox.
        QString headline, previewSubject;
        TWhenShown<TEMailPreviewForm> preview([&](TEMailPreviewForm& p) {
            // The labels are read inside the handler, while the dialog is still open, before the
            // click closes it.
            headline = p.headline()->text();
            previewSubject = p.subject()->text();
            p.queueButton()->click();
        });
        w->action(QStringLiteral("QueueMail"))->trigger();
        QVERIFY(preview.shown());
        QVERIFY2(headline.startsWith(QStringLiteral("The following message will be sent to 2 Customers.")),
                 qPrintable(headline));
        // The preview expands the macros for the first subscriber, Ann.
        QCOMPARE(previewSubject, QStringLiteral("Hello Ann "));
        // After queueing, the page switches to its outbox sub-tab by itself.
        QCOMPARE(page.subTabs()->currentWidget(), page.outboxView());

        QTableWidget* messages = page.outboxView()->messages();
        QCOMPARE(messages->rowCount(), 1);
        QCOMPARE(cell(messages, 0, QStringLiteral("Status")), QStringLiteral("Queued"));
        // The outbox list keeps the subject with its macros unexpanded; expansion is per
        // recipient.
        QCOMPARE(cell(messages, 0, QStringLiteral("Subject")), QStringLiteral("Hello <RFNAME> "));
        QCOMPARE(cell(messages, 0, QStringLiteral("Total Recipients")), QStringLiteral("2"));
        // One queued mail per recipient: Ann and Bob give 2, none sent yet.
        QCOMPARE(cell(messages, 0, QStringLiteral("Queued Mails")), QStringLiteral("2"));
        QCOMPARE(cell(messages, 0, QStringLiteral("Sent Mails")), QStringLiteral("0"));
        QVERIFY(cell(messages, 0, QStringLiteral("Recipients"))
                    .contains(QStringLiteral("on mailing list of Editor")));
        // Deleting needs a selected row, and nothing is selected yet.
        QVERIFY(!w->action(QStringLiteral("DeleteMessage"))->isEnabled());

        // The mails of the selected message, expanded per recipient.
        messages->selectRow(0);
        // Selecting the message fills this list with one entry per expanded mail.
        QListWidget* recipients = page.outboxView()->recipients();
        QCOMPARE(recipients->count(), 2);
        QCOMPARE(recipients->item(1)->text(), QStringLiteral("Bob Smith bob@example.org"));
        // With no recipient chosen, the first mail is shown. Line breaks appear as "\n", the
        // author's last name fills <LASTNAME>, and the text ends with a newline.
        QCOMPARE(page.outboxView()->body()->toPlainText(),
                 QStringLiteral("Dear Ann Smith \nyours, Writer\n"));
        recipients->setCurrentRow(1);
        QCOMPARE(page.outboxView()->body()->toPlainText(),
                 QStringLiteral("Dear Bob Smith \nyours, Writer\n"));

        // Deleting asks with the number of rows; No keeps the message.
        QVERIFY(w->action(QStringLiteral("DeleteMessage"))->isEnabled());
        // No answer is scripted here, so the question is answered No and the message stays, as the
        // count check below shows.
        w->action(QStringLiteral("DeleteMessage"))->trigger();
        QCOMPARE(f.ui.questions.back().text,
                 std::string("Do you really want to delete the 1 selected Message(s)?"));
        QCOMPARE(w->list().OutBox().Count(), std::size_t(1));
        // The answer must be queued before the trigger, since the question is asked during the
        // action.
        f.ui.answers.push_back(TAnswer::Yes);
        w->action(QStringLiteral("DeleteMessage"))->trigger();
        QCOMPARE(w->list().OutBox().Count(), std::size_t(0));
        QCOMPARE(messages->rowCount(), 0);
        // An empty outbox leaves this placeholder as the only entry.
        QCOMPARE(recipients->item(0)->text(), QStringLiteral("Select a message above"));
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Delete Message"));
        QVERIFY(!w->action(QStringLiteral("DeleteMessage"))->isEnabled());
    }

    void cancellingThePreviewQueuesNothing()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Editor"));
        fillAuthor(*w);
        addCustomer(w->list().CurrentApplication(), "Ann", "ann@example.com", true);
        // Scope 1 makes Ann, a subscriber, the one recipient, so the preview does appear.
        writeStationery(*w, QStringLiteral("News"), QStringLiteral("News"), QStringLiteral("Hi <RFNAME>"), 1);
        TWhenShown<TEMailPreviewForm> preview([](TEMailPreviewForm& p) { p.reject(); });
        w->action(QStringLiteral("QueueMail"))->trigger();
        QVERIFY(preview.shown());
        QCOMPARE(w->list().OutBox().Count(), std::size_t(0));
    }

    // Customers without an order ID, answered from a script: skip one, blank
    // for all after that; and Abort, which queues nothing and shows no preview.
    void missingDataAsksAndFollowsTheAnswers()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Editor"));
        fillAuthor(*w);
        TSharewareApp* app = w->list().CurrentApplication();
        // Ann, Bob and Cid get an empty order ID, so <ROID> in the subject has no value for them.
        // Dan has "D-7".
        addCustomer(app, "Ann", "ann@example.com", true, "");
        addCustomer(app, "Bob", "bob@example.com", true, "");
        addCustomer(app, "Cid", "cid@example.com", true, "");
        addCustomer(app, "Dan", "dan@example.com", true, "D-7");
        writeStationery(*w, QStringLiteral("Orders"), QStringLiteral("Your order <ROID>"),
                        QStringLiteral("Thanks <RFNAME>"), 1);
        TMailPage& page = w->page<TMailPage>();

        TScriptedSkip skip;
        // The page asks this object instead of showing the real dialog. It must be set before
        // QueueMail.
        page.setSkipDialog(&skip);
        // Ann is skipped. Bob's BlankAll blanks him and, from then on, everyone else without an
        // order ID.
        skip.answers = {TSkipAnswer::SkipCustomer, TSkipAnswer::BlankAll};
        TWhenShown<TEMailPreviewForm> preview([](TEMailPreviewForm& p) { p.accept(); });
        w->action(QStringLiteral("QueueMail"))->trigger();
        QVERIFY(preview.shown());
        // Only Ann and Bob were asked; BlankAll covered Cid without a new question.
        QCOMPARE(skip.asked.size(), std::size_t(2)); // Cid is blanked without a question
        QVERIFY(QString::fromStdString(skip.asked[0]).contains(QStringLiteral("Ann")));
        // A missing order ID can be left blank, so the blank choices were offered.
        QVERIFY(skip.offered[0]);
        QCOMPARE(w->list().OutBox().Count(), std::size_t(1));
        const TOutgoingMessage* m = w->list().OutBox().Messages().front().get();
        // Ann was skipped, leaving Bob, Cid and Dan, so 3 recipients.
        QCOMPARE(m->TotalRecipients(), 3);
        // Mail 0 is Bob with the order ID blanked; mail 2 is Dan with his real one.
        QCOMPARE(m->Mail(0)->Subject(), std::string("Your order "));
        QCOMPARE(m->Mail(2)->Subject(), std::string("Your order D-7"));

        // Clearing the script state makes the second run's question count stand on its own.
        skip.asked.clear();
        skip.answers = {TSkipAnswer::Abort};
        // Clears the recorded messages so the check below sees only this run's.
        f.ui.clear();
        // This handler rejects only if a preview shows up at all; the check below expects it never
        // does.
        TWhenShown<TEMailPreviewForm> noPreview([](TEMailPreviewForm& p) { p.reject(); });
        w->action(QStringLiteral("QueueMail"))->trigger();
        // The new run asks again, so BlankAll from the previous run does not carry over.
        QCOMPARE(skip.asked.size(), std::size_t(1));
        QVERIFY(!noPreview.shown());
        QVERIFY(f.ui.messageTexts().contains(QStringLiteral("No Mail has been queued")));
        // Still 1: the message from the first run, nothing added by the aborted one.
        QCOMPARE(w->list().OutBox().Count(), std::size_t(1));
    }

    // The dialog itself: the skip entries alone where no blank can stand in,
    // the last answer kept, "Abort Mailing".
    void skipDialogOffersTheRightEntries()
    {
        // The dialog is created directly, outside any window, and each ask runs it modally.
        QWidget parent;
        TMakroSkipForm form(&parent);
        TSkipAnswer a = TSkipAnswer::Abort;
        bool replaceVisible = true;
        {
            // Each handler sits in its own block so that it covers only the ask inside that block.
            TWhenShown<TMakroSkipForm> pick([&](TMakroSkipForm& d) {
                // With no blank offered, entries 2 and 3, the blank choices, must be hidden.
                replaceVisible = d.choice(2)->isVisible() || d.choice(3)->isVisible();
                // On first use the dialog starts on entry 0.
                QVERIFY(d.choice(0)->isChecked());
                d.choice(1)->setChecked(true);
                d.okButton()->click();
            });
            a = form.ask("The address cannot be mailed.", false);
        }
        QVERIFY(!replaceVisible);
        // Entry 1 maps to SkipAll.
        QCOMPARE(a, TSkipAnswer::SkipAll);
        bool keptLast = false;
        {
            TWhenShown<TMakroSkipForm> pick([&](TMakroSkipForm& d) {
                // The second ask must start on entry 1, chosen last time, and this time show entry
                // 3.
                keptLast = d.choice(1)->isChecked() && d.choice(3)->isVisible();
                d.choice(3)->setChecked(true);
                d.okButton()->click();
            });
            a = form.ask("No order ID.", true);
        }
        QVERIFY(keptLast);
        // Entry 3 maps to BlankAll.
        QCOMPARE(a, TSkipAnswer::BlankAll);
        {
            // The abort button bypasses the radio choice and answers Abort.
            TWhenShown<TMakroSkipForm> pick([](TMakroSkipForm& d) { d.abortButton()->click(); });
            a = form.ask("No order ID.", true);
        }
        QCOMPARE(a, TSkipAnswer::Abort);
    }

    // "OK" checks in order and keeps the dialog open after each failure.
    void stationeryDialogChecksItsValues()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Editor"));
        // Creates an existing stationery named "Taken", so the first case below clashes with it.
        writeStationery(*w, QStringLiteral("Taken"), QStringLiteral("s"), QStringLiteral("b"), 1);
        // This file is never created, so the attachment check always fails on it.
        const QString missing = f.dir.filePath(QStringLiteral("gone.pdf"));
        struct Case
        {
            QString name, attachment, from, message;
        };
        // The cases run in this order within one dialog. Each sets only the fields that should
        // fail, and the fields left over from the previous case must pass: e.g. the third case's
        // blank name comes after the attachment has been cleared.
        const std::vector<Case> cases = {
            {QStringLiteral("Taken"), QString(), QString(),
             QStringLiteral("You must enter a unique name for this stationery")},
            {QStringLiteral("New"), missing, QString(),
             QStringLiteral("The specified attachment file ") + missing +
                 QStringLiteral(" could not be found. It has therefore been ignored.")},
            {QStringLiteral("  "), QString(), QString(),
             QStringLiteral("You must at least enter a name for this stationery")},
            {QStringLiteral("New"), QString(), QStringLiteral("a@b.c"),
             QStringLiteral("You must either enter a valid overridden from e-mail address in this stationery "
                            "or leave the field empty to use the default address.")},
        };
        bool stayedOpen = true;
        QString attachmentAfter;
        TWhenShown<TEditStationeryForm> drive([&](TEditStationeryForm& form) {
            for (const Case& c : cases) {
                // Clearing per case lets each check see only the message that case produced.
                f.ui.clear();
                form.nameEdit()->setText(c.name);
                form.editor()->attachmentEdit()->setText(c.attachment);
                form.fromEdit()->setText(c.from);
                // Calling accept on a failing form shows a message and leaves the dialog visible
                // instead of closing it.
                form.accept();
                // One failed case, whether the dialog closed or gave no message, keeps the flag
                // false for good.
                stayedOpen = stayedOpen && form.isVisible() && !f.ui.messages.empty();
                if (!f.ui.messages.empty())
                    QCOMPARE(QString::fromStdString(f.ui.messages.back().text), c.message);
                // Read only after the missing-attachment case. The check at the end expects the
                // field to have been emptied.
                if (!c.attachment.isEmpty())
                    attachmentAfter = form.editor()->attachmentEdit()->text();
            }
            // With a valid sender the last case's name "New" passes, and the dialog closes.
            form.fromEdit()->setText(QStringLiteral("me@example.com"));
            form.accept();
        });
        w->action(QStringLiteral("AddStationery"))->trigger();
        QVERIFY(drive.shown());
        QVERIFY(stayedOpen);
        QCOMPARE(attachmentAfter, QString());
        QCOMPARE(w->page<TMailPage>().selectedStationery()->FromAddress(), std::string("me@example.com"));
    }

    void editingKeepsWhatTheDialogDoesNotShow()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Editor"));
        writeStationery(*w, QStringLiteral("Mailing"), QStringLiteral("s"), QStringLiteral("b"), 1);
        TMailPage& page = w->page<TMailPage>();
        // Excluded addresses are set directly on the stationery. The editing dialog must carry
        // over this value it does not show.
        page.selectedStationery()->SetExcludedAddresses("no@example.com");
        TWhenShown<TEditStationeryForm> edit([](TEditStationeryForm& form) {
            QCOMPARE(form.windowTitle(), QStringLiteral("Editing the selected stationery..."));
            // Its own name is no clash.
            form.editor()->subjectEdit()->setText(QStringLiteral("changed"));
            form.accept();
        });
        w->action(QStringLiteral("EditStationery"))->trigger();
        QVERIFY(edit.shown());
        QCOMPARE(page.selectedStationery()->Subject(), std::string("changed"));
        // The excluded addresses survive the edit unchanged.
        QCOMPARE(page.selectedStationery()->ExcludedAddresses(), std::string("no@example.com"));
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Edit Stationery"));
    }

    void deletingKeepsTheLastStationery()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Editor"));
        TStationeryList& list = w->list().Stationeries();
        TMailPage& page = w->page<TMailPage>();
        // Removes stationeries straight from the list, leaving exactly one, or none if the program
        // starts without any.
        while (list.Count() > 1)
            list.Remove(list.At(0)->Name());
        if (list.Count() == 0)
            writeStationery(*w, QStringLiteral("Only"), QStringLiteral("s"), QStringLiteral("b"), 1);
        // The list was changed behind the page, so the pages are refreshed from the database.
        w->refreshPages(TChange::Database);
        // With one stationery left, the action refuses with a message and asks nothing.
        w->action(QStringLiteral("DeleteStationery"))->trigger();
        QCOMPARE(
            f.ui.messages.back().text,
            std::string(
                "You cannot remove the last stationery. Please edit it according to your needs instead."));
        QCOMPARE(list.Count(), std::size_t(1));

        writeStationery(*w, QStringLiteral("Second"), QStringLiteral("s"), QStringLiteral("b"), 1);
        // Deletion asks first; No leaves both stationeries.
        f.ui.answers = {TAnswer::No};
        w->action(QStringLiteral("DeleteStationery"))->trigger();
        QCOMPARE(list.Count(), std::size_t(2));
        f.ui.answers = {TAnswer::Yes};
        // Deletes the selected stationery, "Second", which writeStationery selected.
        w->action(QStringLiteral("DeleteStationery"))->trigger();
        QCOMPARE(list.Count(), std::size_t(1));
        QVERIFY(!list.Find("Second"));
        QCOMPARE(page.stationeryList()->count(), 1);
        // After the deletion the remaining stationery is selected.
        QCOMPARE(page.stationeryList()->currentRow(), 0);
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Delete Stationery"));
    }

    // Save writes the record; Load adds it under a free name and clears the
    // attachment and sender of a foreign file unless the user keeps them.
    void savingAndLoadingStationeryFiles()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Editor"));
        // Scope 2 and a two-line body, so the file must round-trip both values.
        writeStationery(*w, QStringLiteral("Trip"), QStringLiteral("Subject <RFNAME>"),
                        QStringLiteral("Line one\nLine two"), 2);
        TMailPage& page = w->page<TMailPage>();
        const QString file = f.dir.filePath(QStringLiteral("trip.sta"));
        // Answers the next file dialog with this path instead of asking the user.
        TFileDialogs::setNextFileName(file);
        w->action(QStringLiteral("SaveStationery"))->trigger();
        std::string error;
        // Reads the file back without the GUI, to check what Save wrote.
        const auto read = ReadStationeryFile(file, &error);
        QVERIFY2(read.has_value(), error.c_str());
        // The body line break is stored as "\r\n".
        QCOMPARE(read->Body(), std::string("Line one\r\nLine two"));
        QCOMPARE(read->RecipientScope(), 2);

        TFileDialogs::setNextFileName(file);
        w->action(QStringLiteral("LoadStationery"))->trigger();
        // Loading the same file again finds "Trip" taken, so the copy is named "copy of Trip".
        QCOMPARE(page.selectedStationery()->Name(), std::string("copy of Trip"));
        QCOMPARE(page.panel()->subjectEdit()->text(), QStringLiteral("Subject <RFNAME>"));
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Load Stationery"));

        // A foreign file naming an attachment and a sender.
        TStationery foreign = *read;
        foreign.SetName("Foreign");
        foreign.SetAttachment("/etc/passwd");
        foreign.SetFromAddress("boss@example.com");
        const QString foreignFile = f.dir.filePath(QStringLiteral("foreign.sta"));
        // Written straight to disk, bypassing the GUI, so the file names an attachment and a
        // sender the loader must ask about.
        QVERIFY(WriteStationeryFile(foreign, foreignFile, &error));
        struct Case
        {
            std::deque<TAnswer> answers;
            std::string name, attachment, sender;
        };
        // Each load asks two questions, first about the attachment, then about the sender.
        // Unscripted questions are answered No, which clears the value. The name gets "copy of "
        // prepended each time the current name is taken: the first load takes "Foreign", the
        // second finds it used, the third finds "copy of Foreign" used too.
        const std::vector<Case> cases = {
            {{}, "Foreign", "", ""},
            {{TAnswer::Yes, TAnswer::No}, "copy of Foreign", "/etc/passwd", ""},
            {{TAnswer::No, TAnswer::Yes}, "copy of copy of Foreign", "", "boss@example.com"},
        };
        for (const Case& c : cases) {
            f.ui.clear();
            f.ui.answers = c.answers;
            TFileDialogs::setNextFileName(foreignFile);
            w->action(QStringLiteral("LoadStationery"))->trigger();
            // Both questions are asked on every load, whatever the answers.
            QCOMPARE(f.ui.questions.size(), std::size_t(2));
            QVERIFY(QString::fromStdString(f.ui.questions[0].text).contains(QStringLiteral("/etc/passwd")));
            const TStationery* s = w->list().Stationeries().Find(c.name);
            QVERIFY(s);
            QCOMPARE(s->Attachment(), c.attachment);
            QCOMPARE(s->FromAddress(), c.sender);
        }

        // A damaged file is reported and changes nothing.
        QFile damaged(f.dir.filePath(QStringLiteral("damaged.sta")));
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        // Writes six bytes that the loader has to reject.
        damaged.write("\x05\x00\x00\x00No", 6);
        damaged.close();
        const std::size_t before = w->list().Stationeries().Count();
        f.ui.clear();
        TFileDialogs::setNextFileName(damaged.fileName());
        w->action(QStringLiteral("LoadStationery"))->trigger();
        // The failed load adds no stationery.
        QCOMPARE(w->list().Stationeries().Count(), before);
        // Exactly one message, and it names the damaged file.
        QCOMPARE(f.ui.messages.size(), std::size_t(1));
        QVERIFY(QString::fromStdString(f.ui.messages[0].text).contains(QStringLiteral("damaged.sta")));
    }

    // From the customer list: choose a stationery for one customer; one meant
    // for many asks first.
    void sendEMailToTheSelectedCustomerQueuesForHim()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Editor"));
        fillAuthor(*w);
        TSharewareApp* app = w->list().CurrentApplication();
        // Neither customer subscribes; sending to one selected customer does not depend on the
        // newsletter.
        addCustomer(app, "Ann", "ann@example.com", false);
        TKunde* bob = addCustomer(app, "Bob", "bob@example.com", false);
        // Scope 0 is the stationery for one customer; "Many" below uses scope 1.
        writeStationery(*w, QStringLiteral("Personal"), QStringLiteral("For <RFNAME>"), QStringLiteral("Hi"),
                        0);
        writeStationery(*w, QStringLiteral("Many"), QStringLiteral("For all"), QStringLiteral("Hi"), 1);
        w->customerPage().RebuildCustomerList();
        w->customerPage().customerTree()->SelectCustomer(bob);
        // Command states are recomputed by hand after a selection made in code, so EMailSend
        // reflects Bob.
        w->updateCommandStates();
        QVERIFY(w->action(QStringLiteral("EMailSend"))->isEnabled());

        QString prompt;
        TWhenShown<TSelectStationeryForm> choose([&](TSelectStationeryForm& d) {
            prompt = d.prompt()->text();
            d.names()->setCurrentRow(rowOf(d.names(), QStringLiteral("Personal")));
            d.accept();
        });
        TWhenShown<TEMailPreviewForm> preview([](TEMailPreviewForm& p) { p.accept(); });
        w->action(QStringLiteral("EMailSend"))->trigger();
        QVERIFY(choose.shown());
        QVERIFY(preview.shown());
        // The prompt names the selected customer and his address, with a trailing space.
        QCOMPARE(prompt,
                 QStringLiteral("Please choose which Email stationery should be sent to Bob Smith (e-mail: "
                                "bob@example.com) "));
        QCOMPARE(w->list().OutBox().Count(), std::size_t(1));
        const TOutgoingMessage* m = w->list().OutBox().Messages().front().get();
        QCOMPARE(m->TotalRecipients(), 1);
        QCOMPARE(m->Mail(0)->Subject(), std::string("For Bob"));
        // The recipient is described as the quoted name followed by the address in angle brackets.
        QCOMPARE(m->RecipientDescription(), std::string("\"Bob Smith\" <bob@example.com>"));

        // A stationery for many: No ends before anything is queued.
        TWhenShown<TSelectStationeryForm> chooseMany([](TSelectStationeryForm& d) {
            d.names()->setCurrentRow(rowOf(d.names(), QStringLiteral("Many")));
            d.accept();
        });
        f.ui.clear();
        w->action(QStringLiteral("EMailSend"))->trigger();
        QVERIFY(chooseMany.shown());
        QCOMPARE(f.ui.questions.size(), std::size_t(1));
        // The title marks the question as a warning.
        QCOMPARE(f.ui.questions[0].title, std::string("Tallyvane - Warning!"));
        // Still the one message from before; the refused send queued nothing.
        QCOMPARE(w->list().OutBox().Count(), std::size_t(1));
    }

    // "Apply and Send EMail" in the dialog of a customer being added: he is
    // stored, selected and the stationery chosen for him is queued.
    void applyAndSendEMailForANewCustomer()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Editor"));
        fillAuthor(*w);
        writeStationery(*w, QStringLiteral("Welcome"), QStringLiteral("Welcome <RFNAME>"),
                        QStringLiteral("Hi"), 0);
        bool sendEnabled = false;
        TWhenShown<TAddCustomerForm> add([&](TAddCustomerForm& form) {
            form.firstNameEdit()->setText(QStringLiteral("Nora"));
            form.lastNameEdit()->setText(QStringLiteral("New"));
            form.emailEdit()->setText(QStringLiteral("nora@example.com"));
            // Recorded before clicking, since the send button is expected to be enabled once the
            // fields are filled.
            sendEnabled = form.sendButton()->isEnabled();
            // Clicking stores the customer and runs the stationery choice and the preview inside
            // this handler.
            if (sendEnabled)
                form.sendButton()->click();
            // Closes the dialog if it is still open after sending. The dialog then comes back for
            // the next customer, and that one is rejected so the action can return.
            if (form.isVisible())
                form.reject();
            // The dialog comes back for the next customer.
            whenModal<TAddCustomerForm>([](TAddCustomerForm* next) { next->reject(); });
        });
        TWhenShown<TSelectStationeryForm> choose([](TSelectStationeryForm& d) {
            d.names()->setCurrentRow(rowOf(d.names(), QStringLiteral("Welcome")));
            d.accept();
        });
        TWhenShown<TEMailPreviewForm> preview([](TEMailPreviewForm& p) { p.accept(); });
        w->action(QStringLiteral("AddCustomer"))->trigger();
        QVERIFY(add.shown());
        QVERIFY(sendEnabled);
        QVERIFY(choose.shown());
        QCOMPARE(w->list().OutBox().Count(), std::size_t(1));
        // The queued mail expands <RFNAME> with the new customer's first name.
        QCOMPARE(w->list().OutBox().Messages().front()->Mail(0)->Subject(), std::string("Welcome Nora"));
    }

    // The panel: filters follow the scope, a user's change shows the hint
    // once, the program's own filling never does.
    void panelShowsTheStationeryAndHintsOnce()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Editor"));
        writeStationery(*w, QStringLiteral("One"), QStringLiteral("s"), QStringLiteral("b"), 0);
        TMailPage& page = w->page<TMailPage>();
        TStationery* s = page.selectedStationery();
        // With "10", group item 0 is checked while items 1 and 5 are not, as the checks below
        // show.
        s->SetCustomerGroups("10");
        s->SetCountry(0, "Germany");
        // A country absent from the choice list leaves its combo box at index -1.
        s->SetCountry(1, "Atlantis");
        // The stationery was changed behind the panel, so selecting it again reloads the panel.
        page.selectStationery(page.stationeryList()->currentRow());
        TStationeryEditor* panel = page.panel();
        // Scope 0 disables the country and group filters, though they still show the stored
        // values.
        QVERIFY(!panel->countryGroup()->isEnabled());
        QVERIFY(!panel->groupList()->isEnabled());
        QCOMPARE(panel->groupList()->item(0)->checkState(), Qt::Checked);
        QCOMPARE(panel->groupList()->item(1)->checkState(), Qt::Unchecked);
        QCOMPARE(panel->groupList()->item(5)->checkState(), Qt::Unchecked);
        QCOMPARE(panel->countryChoice(0)->currentText(), QStringLiteral("Germany"));
        QCOMPARE(panel->countryChoice(1)->currentIndex(), -1);
        // A country slot left unset shows "None".
        QCOMPARE(panel->countryChoice(2)->currentText(), QStringLiteral("None"));

        // Re-arms the hint so its appearance can be counted.
        TMailPage::setHintShown(false);
        // Counts the hint boxes open under the window; each is created with the object name
        // "stationeryHint".
        auto hints = [&] { return w->findChildren<QMessageBox*>(QStringLiteral("stationeryHint")).size(); };
        // The program filling the panel itself must not raise the hint.
        page.selectStationery(page.stationeryList()->currentRow());
        QCOMPARE(hints(), 0);
        // A change by the user enables the filters for scope 1 and raises the hint.
        panel->scopeChoice()->setCurrentIndex(1);
        QVERIFY(panel->countryGroup()->isEnabled());
        QCOMPARE(hints(), 1);
        // The panel's change serves the next run only.
        QCOMPARE(page.panelValues().RecipientScope(), 1);
        QCOMPARE(page.selectedStationery()->RecipientScope(), 0);
        panel->bodyEdit()->setPlainText(QStringLiteral("more"));
        // A second change shows no second hint.
        QCOMPARE(hints(), 1);
        // The hint boxes are closed so none outlives the test.
        for (QMessageBox* box : w->findChildren<QMessageBox*>(QStringLiteral("stationeryHint")))
            box->close();
    }
};

TV_GUI_TEST_MAIN(GuiMailTest)
#include "GuiMailTest.moc"
