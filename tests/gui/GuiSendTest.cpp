#include "GuiTestSupport.h"
#include "SmtpTestSupport.h"
#include "core/Kunde.h"
#include "core/OutBox.h"
#include "core/SharewareApp.h"
#include "gui/common/ProgressForm.h"
#include "gui/mail/CustomerUnsubscribeForm.h"
#include "gui/mail/MailSending.h"
#include "gui/settings/OptionsForm.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTcpServer>
#include <QTimer>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;
using smtptest::TServerOptions;
using smtptest::TSmtpServer;

namespace {

// Used twice: by withLogin for the server's expected login and by init for the password store, so
// the two agree unless a test writes another password.
const char* const kPassword = "s3cret";

// A server that wants the account's login.
TServerOptions withLogin()
{
    TServerOptions o;
    // The same login name init gives the author, so the server accepts only the author's user with
    // this password.
    o.auth = std::string("user:") + kPassword;
    return o;
}

// What the progress window showed while a run went on, seen from a timer.
struct TProgressWatch
{
    // Captions and labels record changes only: a value is appended when it differs from the last
    // one kept, so a title shown over many ticks is listed once.
    QStringList captions;
    QStringList labels;
    // Sticky: once any tick sees the window disabled, it stays true.
    bool mainWindowDisabled = false;
};

} // namespace

class GuiSendTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<TGuiFixture> m_fixture;
    // cleanup resets this before m_fixture, so the window goes before the fixture it was started
    // from.
    std::unique_ptr<TMainWindow> m_window;

    TApplicationList& list() { return m_window->list(); }

    void useServer(int port, const char* tls = "starttls")
    {
        TAuthorDetails& a = list().Author();
        a.SetSmtpPort(std::to_string(port));
        list().SetSetting(kSetSmtpTlsMode, tls);
    }

    // Adds one message to the outbox with count recipients; the first argument of AddRecipient
    // becomes the subject the server sees, so queue(3) makes the server receive "Mail 1", "Mail
    // 2", "Mail 3" addressed to reader1..reader3.
    std::vector<TSingleMail*> queue(int count)
    {
        auto message = std::make_unique<TOutgoingMessage>(&list().OutBox());
        message->SetSubject("template");
        TOutgoingMessage* m = list().OutBox().Add(std::move(message));
        std::vector<TSingleMail*> mails;
        for (int i = 1; i <= count; ++i) {
            const std::string n = std::to_string(i);
            mails.push_back(m->AddRecipient("Mail " + n, "Hello\r\n", "Reader " + n,
                                            "reader" + n + "@example.org", {}, {}));
        }
        return mails;
    }

    // Records the progress window on every turn of the event loop; with
    // `cancelAt`, presses Cancel once its label starts with that text.
    QTimer* watch(TProgressWatch& seen, const QString& cancelAt = {})
    {
        // Parented to the window, so cleanup deletes it with the window; callers may ignore the
        // return value. Ticks come only while an event loop runs, that is, while the send run
        // processes events.
        auto* timer = new QTimer(m_window.get());
        timer->setInterval(5);
        // seen is captured by reference, so it must stay alive for as long as the timer can still
        // tick.
        connect(timer, &QTimer::timeout, this, [this, &seen, cancelAt] {
            TProgressForm* p = m_window->progressForm();
            // Ticks outside a run record nothing, so the lists hold only what the progress window
            // showed during a send.
            if (!p->running())
                return;
            if (seen.captions.isEmpty() || seen.captions.last() != p->windowTitle())
                seen.captions << p->windowTitle();
            if (seen.labels.isEmpty() || seen.labels.last() != p->label()->text())
                seen.labels << p->label()->text();
            seen.mainWindowDisabled = seen.mainWindowDisabled || !m_window->isEnabled();
            // A prefix match: "Sending mail 2" matches the label "Sending mail 2 of 5". Clicking
            // waits until the Cancel button is visible.
            if (!cancelAt.isEmpty() && p->label()->text().startsWith(cancelAt) &&
                p->cancelButton()->isVisible())
                p->cancelButton()->click();
        });
        timer->start();
        return timer;
    }

    int queuedCount() { return list().OutBox().QueuedCount(); }

    // Subjects in the order the server received them; the first test depends on that order.
    static std::vector<std::string> subjects(const TSmtpServer& server)
    {
        std::vector<std::string> s;
        for (const auto& m : server.messages())
            s.push_back(m["subject"].get<std::string>());
        return s;
    }

private slots:
    // Runs once before any slot, so every window created later sees the variable naming the test
    // certificate, and TLS connections to the test server can be checked against it.
    void initTestCase()
    {
        // The tests' own authority, as a user of a private mail server would name it.
        qputenv("TALLYVANE_SMTP_CACERT", QFile::encodeName(smtptest::certificate().cert));
    }

    // Runs before each slot, so no test sees another's window, outbox or settings.
    void init()
    {
        m_fixture = std::make_unique<TGuiFixture>();
        m_window = m_fixture->startWithApplication(QStringLiteral("Tally Pro"));
        TAuthorDetails& a = list().Author();
        a.SetFirstName("Author");
        a.SetEMail("author@example.com");
        a.SetSmtpServer("127.0.0.1");
        a.SetSmtpLogin("user");
        // Stored under smtpPasswordKey(), matching withLogin's expected login; failuresAreShown
        // overwrites it to make the login fail.
        m_fixture->passwords.write(smtpPasswordKey(), QString::fromLatin1(kPassword));
    }

    void cleanup()
    {
        m_window.reset();
        m_fixture.reset();
    }

    void sendsTheQueuedMailsWithProgress()
    {
        TSmtpServer server(withLogin());
        useServer(server.port());
        const auto mails = queue(3);
        // Gives the run an undo step from before sending, which the later canUndo check expects
        // the send to have dropped.
        m_window->TakeUndoSnapshot("Queue Mails");
        TProgressWatch seen;
        watch(seen);

        // The checks right after trigger show the run is finished when trigger returns.
        m_window->action(QStringLiteral("SendMail"))->trigger();

        QCOMPARE(subjects(server), (std::vector<std::string>{"Mail 1", "Mail 2", "Mail 3"}));
        QVERIFY(server.saw("starttls"));
        for (const TSingleMail* mail : mails)
            QCOMPARE(mail->State(), kMailSent);
        // No message box of any kind was shown for a fully successful run.
        QCOMPARE(m_fixture->ui.texts(), std::vector<std::string>{});
        // Either caption is accepted, since the watcher sees only what the window shows at its
        // ticks.
        QVERIFY(seen.captions.contains(QStringLiteral("Sending Queued Mail...")) ||
                seen.captions.contains(QStringLiteral("Sending Mail")));
        QVERIFY(seen.mainWindowDisabled);
        QVERIFY(!m_window->progressForm()->isVisible());
        QVERIFY(m_window->isEnabled());
        QCOMPARE(m_window->statusLabel()->text(), QStringLiteral("3 mails sent."));
        // Undo would bring the sent mails back into the queue.
        QVERIFY(!m_window->canUndo());
        QCOMPARE(m_window->pageControl()->currentWidget()->objectName(), QStringLiteral("mailPage"));
    }

    void emptyOutboxSaysSoAndConnectsNowhere()
    {
        // Default options: no login is needed, because the check is that nothing connects at all.
        TSmtpServer server;
        useServer(server.port());
        m_window->action(QStringLiteral("SendMail"))->trigger();
        QCOMPARE(m_fixture->ui.messages.size(), std::size_t(1));
        QCOMPARE(m_fixture->ui.messages[0].title, std::string("No mail to send."));
        QCOMPARE(m_fixture->ui.messages[0].text, std::string("There are currently no queued messages."));
        // The empty outbox is reported before any connection to the server is tried.
        QVERIFY(!server.saw("connect"));
    }

    void cancelStopsTheRunQuietly()
    {
        TServerOptions o = withLogin();
        // Makes the server slow while taking a message's data, so the run is still on mail 2 when
        // the watcher sees its label and clicks Cancel.
        o.slowData = 1.5;
        TSmtpServer server(o);
        useServer(server.port());
        const auto mails = queue(5);
        TProgressWatch seen;
        watch(seen, QStringLiteral("Sending mail 2"));

        m_window->action(QStringLiteral("SendMail"))->trigger();

        QVERIFY(seen.labels.contains(QStringLiteral("Sending mail 2 of 5")));
        // Cancelling shows no message box.
        QCOMPARE(m_fixture->ui.texts(), std::vector<std::string>{});
        // Mail 1 was accepted before Cancel; mail 2, interrupted while the
        // server took it, and everything after it stay queued.
        QCOMPARE(mails[0]->State(), kMailSent);
        // 4 = 5 queued minus mail 1.
        QCOMPARE(queuedCount(), 4);
        // At most 2, since mail 2 may or may not have reached the server before the cancel.
        QVERIFY(server.messages().size() <= 2);
        QVERIFY(!m_window->progressForm()->isVisible());
        QVERIFY(m_window->isEnabled());
    }

    // Wrong password: the login fails and both mails stay queued. Refused recipient: the server
    // rejects reader1's address, the report counts 1 sent and 1 refused, and 0 stay queued, so a
    // refused mail leaves the queue too.
    void failuresAreShown_data()
    {
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("refused");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("queued");
        QTest::newRow("wrong password")
            << QStringLiteral("wrong") << QString() << QStringLiteral("SMTP Login Failed")
            << QStringLiteral("Your SMTP server could not be connected") << 2;
        QTest::newRow("refused recipient")
            << QString::fromLatin1(kPassword) << QStringLiteral("reader1@example.org")
            << QStringLiteral("Tallyvane") << QStringLiteral("1 mail has been sent. 1 mail was refused") << 0;
    }

    void failuresAreShown()
    {
        QFETCH(QString, password);
        QFETCH(QString, refused);
        QFETCH(QString, title);
        QFETCH(QString, start);
        QFETCH(int, queued);
        TServerOptions o = withLogin();
        // An empty refused column means the server refuses no address.
        if (!refused.isEmpty())
            o.refuse.push_back(refused.toStdString());
        TSmtpServer server(o);
        useServer(server.port());
        // Overwrites init's password; in the refused row it is the same one.
        m_fixture->passwords.write(smtpPasswordKey(), password);
        queue(2);

        m_window->action(QStringLiteral("SendMail"))->trigger();

        QCOMPARE(m_fixture->ui.messages.size(), std::size_t(1));
        QCOMPARE(QString::fromStdString(m_fixture->ui.messages[0].title), title);
        QVERIFY2(QString::fromStdString(m_fixture->ui.messages[0].text).startsWith(start),
                 m_fixture->ui.messages[0].text.c_str());
        QCOMPARE(queuedCount(), queued);
        QVERIFY(m_window->isEnabled());
    }

    // Checks sendQueuedMailsAfterQueueing against the send-automatically setting: off sends
    // nothing, on sends both mails, and on with nothing listening on the port sends nothing and
    // shows no message.
    void sendingAfterQueueing_data()
    {
        QTest::addColumn<bool>("switchedOn");
        QTest::addColumn<bool>("serverUp");
        QTest::addColumn<int>("received");
        QTest::newRow("switched off") << false << true << 0;
        QTest::newRow("switched on") << true << true << 2;
        QTest::newRow("switched on, server down") << true << false << 0;
    }

    void sendingAfterQueueing()
    {
        QFETCH(bool, switchedOn);
        QFETCH(bool, serverUp);
        QFETCH(int, received);
        TSmtpServer server(withLogin());
        int port = server.port();
        // For "server down", a probe listens on a free local port and closes when this block ends,
        // so nothing listens there. The test server still runs on its own port and receives
        // nothing.
        if (!serverUp) {
            // A port nobody listens on: a free one, closed again.
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost));
            port = probe.serverPort();
        }
        useServer(port);
        // The setting is stored as "1" or "0".
        list().SetSetting(kSetSendAutomatically, switchedOn ? "1" : "0");
        queue(2);

        sendQueuedMailsAfterQueueing(*m_window);

        QCOMPARE(static_cast<int>(server.messages().size()), received);
        // queuedCount is 2 - received: 0 for "switched on", 2 for both other rows.
        QCOMPARE(queuedCount(), 2 - received);
        QCOMPARE(m_fixture->ui.texts(), std::vector<std::string>{});
        QVERIFY(m_window->isEnabled());
        // Switched off must not even try to connect.
        if (!switchedOn)
            QVERIFY(!server.saw("connect"));
    }

    // The send shortcut must be set and must differ from the platform's Save and Save As bindings
    // and from the shortcut of every other action in the window.
    void sendShortcutLeavesSaveAlone()
    {
        const QKeySequence send = m_window->action(QStringLiteral("SendMail"))->shortcut();
        QVERIFY(!send.isEmpty());
        QVERIFY(!QKeySequence::keyBindings(QKeySequence::Save).contains(send));
        QVERIFY(!QKeySequence::keyBindings(QKeySequence::SaveAs).contains(send));
        for (const QAction* a : m_window->findChildren<QAction*>())
            if (a->objectName() != QStringLiteral("SendMail"))
                QVERIFY2(a->shortcut() != send, qPrintable(a->objectName()));
    }

    void subscriberDialogChangesEveryMatchingCustomer()
    {
        TSharewareApp* app = list().CurrentApplication();
        const auto customer = [app](const char* email, bool newsletter) {
            auto k = std::make_unique<TKunde>(app);
            k->SetEMail(email);
            k->SetNewsletter(newsletter);
            return app->AddCustomer(std::move(k));
        };
        TKunde* anna = customer("anna@example.com", true);
        TKunde* annaAgain = customer("anna@example.com", true);
        TKunde* bert = customer("bert@example.com", false);
        TKunde* carl = customer("Carl@example.com", true);

        TCustomerUnsubscribeForm form(*m_window, *app);
        QCOMPARE(form.okButton()->text(), QStringLiteral("Unsubscribe"));
        form.memo()->setPlainText(
            QStringLiteral("Dear Sir anna@example.com, bert@example.com\ncarl@example.com"));
        form.apply();

        QVERIFY(!anna->Newsletter());
        QVERIFY(!annaAgain->Newsletter());
        QVERIFY(carl->Newsletter());
        QCOMPARE(m_fixture->ui.messages.size(), std::size_t(1));
        // Both anna customers count as removed, so one address changes two customers; bert was
        // already unsubscribed and counts as 1.
        QCOMPARE(m_fixture->ui.messages[0].text,
                 std::string(
                     "2 customers have been successfully removed from the Tally Pro newsletter. 1 customers "
                     "were already unsubscribed."));
        // Still open with what was not found, for a second try.
        QCOMPARE(form.memo()->toPlainText(), QStringLiteral("carl@example.com"));
        QVERIFY(form.text()->text().startsWith(
            QStringLiteral("The remaining e-mail addresses have not been found")));
        // The apply becomes one undo step under the dialog's caption.
        QVERIFY(m_window->canUndo());
        QCOMPARE(m_window->action(QStringLiteral("Undo"))->text(),
                 QStringLiteral("Undo - Subscribe / Unsubscribe Customers"));

        // The same form is reused in subscribe mode. With every address found, the dialog is
        // accepted, where the first apply kept it open because an address remained.
        form.setMode(TNewsletterMode::Subscribe);
        QCOMPARE(form.okButton()->text(), QStringLiteral("Subscribe"));
        form.memo()->setPlainText(QStringLiteral("bert@example.com"));
        form.apply();
        QVERIFY(bert->Newsletter());
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }

    // With nothing stored, the mode follows the port: 25 gives starttls and 465 gives ssl. A port
    // change to 465 switches to ssl and one from 465 to 587 switches back to starttls. An explicit
    // none is kept, even when the port changes to 2525.
    void encryptionIsStored_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<int>("storedPort");
        QTest::addColumn<int>("port");
        QTest::addColumn<int>("chosen"); // -1: left as the dialog shows it
        QTest::addColumn<int>("shown");
        QTest::addColumn<QByteArray>("written");
        // Enum values are carried as int in the data table and cast back in the test.
        const int none = static_cast<int>(TTlsMode::None);
        const int ssl = static_cast<int>(TTlsMode::Ssl);
        const int starttls = static_cast<int>(TTlsMode::StartTls);
        QTest::newRow("nothing stored, port 25")
            << QByteArray() << 25 << 25 << -1 << starttls << QByteArray("starttls");
        QTest::newRow("nothing stored, port 465")
            << QByteArray() << 465 << 465 << -1 << ssl << QByteArray("ssl");
        QTest::newRow("port changed to 465")
            << QByteArray("starttls") << 587 << 465 << -1 << ssl << QByteArray("ssl");
        QTest::newRow("port changed from 465 to 587")
            << QByteArray("ssl") << 465 << 587 << -1 << starttls << QByteArray("starttls");
        QTest::newRow("none chosen") << QByteArray("starttls") << 25 << 25 << none << none
                                     << QByteArray("none");
        QTest::newRow("none kept on another port")
            << QByteArray("none") << 25 << 2525 << -1 << none << QByteArray("none");
    }

    void encryptionIsStored()
    {
        QFETCH(QByteArray, stored);
        QFETCH(int, storedPort);
        QFETCH(int, port);
        QFETCH(int, chosen);
        QFETCH(int, shown);
        QFETCH(QByteArray, written);
        list().SetSetting(kSetSmtpTlsMode, stored.toStdString());
        list().Author().SetSmtpPort(std::to_string(storedPort));
        {
            TOptionsForm form(list(), m_fixture->ui, &m_fixture->passwords);
            // The port is set before any choice, since changing the port can itself change the
            // mode shown.
            form.findChild<QSpinBox*>(QStringLiteral("smtpPort"))->setValue(port);
            if (chosen >= 0)
                form.setTlsMode(static_cast<TTlsMode>(chosen));
            QCOMPARE(static_cast<int>(form.tlsMode()), shown);
            form.done(QDialog::Accepted);
        }
        QCOMPARE(QByteArray::fromStdString(list().Setting(kSetSmtpTlsMode)), written);
        TOptionsForm again(list(), m_fixture->ui, &m_fixture->passwords);
        QCOMPARE(static_cast<int>(again.tlsMode()), shown);
    }
};

TV_GUI_TEST_MAIN(GuiSendTest)
#include "GuiSendTest.moc"
