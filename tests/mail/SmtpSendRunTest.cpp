// Send runs against a real SMTP server (aiosmtpd) on the loopback.

#include "mail/SmtpSendRun.h"
#include "CommonTestSupport.h"
#include "SmtpTestSupport.h"
#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/OutBox.h"
#include "mail/SendJournal.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iostream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace tv;
using smtptest::TServerOptions;
using smtptest::TSmtpServer;
using tvtest::ScriptedUi;

namespace {

// The test servers are started with "user:" followed by this password, and request() puts it into
// every account, so logins succeed unless a test changes it.
constexpr const char* kPassword = "s3cret-Pa55";

// The test sources write CP1252 bytes, while the server reports UTF-8, so expected values are
// converted first.
std::string utf8(const std::string& cp1252)
{
    return cp1252ToUtf8(cp1252);
}

// Lowercase, two digits per byte; for example "\x00\xFF" gives "00ff". This matches the server's
// data_hex field.
std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

// Progress that records what it was told and presses Cancel on request.
class RecordingProgress : public IProgress
{
public:
    std::vector<std::string> labels;
    std::vector<std::string> captions;
    std::string cancelAtLabel; // presses Cancel once a label starts with this
    bool pressed = false;
    // Counts end calls so a test can check the run closes the progress exactly once.
    int ended = 0;

    void setCaption(const std::string& text) override { captions.push_back(text); }
    void setLabel(const std::string& text) override
    {
        labels.push_back(text);
        // rfind with position 0 is a prefix test, so the label only has to start with
        // cancelAtLabel.
        if (!cancelAtLabel.empty() && text.rfind(cancelAtLabel, 0) == 0)
            pressed = true;
    }
    bool cancelled() const override { return pressed; }
    void end() override { ++ended; }
};

class SmtpRunTest : public ::testing::Test
{
protected:
    // Data lives in the temporary folder, so the protocol log, journal and saved database land
    // there. The author's non-ASCII first name tests encoded From names. The login "user" matches
    // the test servers' auth user.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        TApplicationList::Options o;
        o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
        o.paths.dataDir = m_dir.path();
        o.ui = &ui;
        list = std::make_unique<TApplicationList>(std::move(o));
        list->SetCurrentApplication(list->AddApplication("Mailer"));
        TAuthorDetails& a = list->Author();
        a.SetFirstName("Ren\xE9 Author");
        a.SetEMail("author@example.com");
        a.SetSmtpServer("127.0.0.1");
        a.SetSmtpLogin("user");
    }

    void TearDown() override
    {
        // What the client and the server said, for a failure's report.
        if (HasFailure())
            std::cerr << smtptest::readFile(file(QStringLiteral("smtlog.txt")));
    }

    QString dbPath() const { return m_dir.filePath(QStringLiteral("AutoSave.zov")); }
    QString file(const QString& name) const { return m_dir.filePath(name); }

    // The outbox owns the message; the returned pointer stays valid for the test.
    TOutgoingMessage* newMessage()
    {
        auto m = std::make_unique<TOutgoingMessage>(&list->OutBox());
        m->SetSubject("template");
        return list->OutBox().Add(std::move(m));
    }

    // Each attachment path becomes a source with the false flag. An empty sender makes the mail go
    // out from the author's address, as the two received mails later show.
    TSingleMail* queue(TOutgoingMessage* m, const std::string& name, const std::string& address,
                       const std::string& subject, const std::string& body, const std::string& sender = {},
                       const std::vector<QString>& attachments = {})
    {
        std::vector<TAttachmentSource> sources;
        for (const QString& path : attachments)
            sources.push_back({path, false});
        return m->AddRecipient(subject, body, name, address, sources, sender);
    }

    // Five numbered mails to one@ ... five@.
    std::vector<TSingleMail*> queueFive()
    {
        static const char* names[] = {"one", "two", "three", "four", "five"};
        TOutgoingMessage* m = newMessage();
        std::vector<TSingleMail*> mails;
        for (const char* n : names)
            mails.push_back(
                queue(m, n, std::string(n) + "@example.org", std::string("Mail ") + n, "Hello\r\n"));
        return mails;
    }

    // Starts from the profile and then points the account at the test server, with the chosen TLS
    // mode, the known password and the test certificate as CA file, so certificate checks pass.
    // The generous timeouts keep slow machines from failing.
    TSendRequest request(const TSmtpServer& server, TTlsMode tls = TTlsMode::StartTls)
    {
        TSendRequest r = SendRequestFor(*list, dbPath());
        r.account.port = server.port();
        r.account.tls = tls;
        r.account.password = kPassword;
        r.account.caFile = smtptest::certificate().cert.toStdString();
        r.timeouts.connectMs = 10000;
        r.timeouts.responseMs = 15000;
        return r;
    }

    // Lists every mail's state in outbox order. In these tests, 0 means sent, 1 means refused and
    // skipped, and 2 means still queued.
    std::vector<int> states() const
    {
        std::vector<int> s;
        for (const auto& m : list->OutBox().Messages())
            for (const auto& mail : m->Mails())
                s.push_back(mail->State());
        return s;
    }

    std::vector<std::string> receivedSubjects(const TSmtpServer& server) const
    {
        std::vector<std::string> s;
        for (const auto& m : server.messages())
            s.push_back(m["subject"].get<std::string>());
        return s;
    }

    QTemporaryDir m_dir;
    ScriptedUi ui;
    std::unique_ptr<TApplicationList> list;
};

// --- the TLS modes, with and without AUTH ------------------------------------------

struct TlsCase
{
    const char* name;
    const char* serverMode;
    TTlsMode clientMode;
    bool auth;
};

void PrintTo(const TlsCase& c, std::ostream* os)
{
    *os << c.name;
}

class SmtpTlsModeTest : public SmtpRunTest, public ::testing::WithParamInterface<TlsCase>
{
};

// All five mails go over one connection. There is one AUTH only when the server requires it,
// STARTTLS only in StartTls mode, and a QUIT at the end.
TEST_P(SmtpTlsModeTest, DeliversEveryQueuedMailOverOneLogin)
{
    const TlsCase& c = GetParam();
    TServerOptions o;
    o.mode = c.serverMode;
    if (c.auth)
        o.auth = std::string("user:") + kPassword;
    TSmtpServer server(o);
    queueFive();

    const TSendReport report = SendQueuedMail(list->OutBox(), request(server, c.clientMode), ui, nullptr);

    ASSERT_EQ(report.outcome, TSendOutcome::Finished) << report.detail;
    ASSERT_EQ(report.sent, 5);
    ASSERT_EQ(states(), (std::vector<int>{0, 0, 0, 0, 0}));
    ASSERT_TRUE(ui.messages.empty());
    ASSERT_EQ(receivedSubjects(server),
              (std::vector<std::string>{"Mail one", "Mail two", "Mail three", "Mail four", "Mail five"}));
    const auto events = server.events();
    ASSERT_EQ(std::count(events.begin(), events.end(), "connect"), 1);
    ASSERT_EQ(std::count(events.begin(), events.end(), "auth ok"), c.auth ? 1 : 0);
    ASSERT_EQ(server.saw("starttls"), c.clientMode == TTlsMode::StartTls);
    ASSERT_TRUE(server.saw("quit"));
}

// Each case pairs a server mode with the client mode that can talk to it, with and without AUTH.
INSTANTIATE_TEST_SUITE_P(
    Modes, SmtpTlsModeTest,
    ::testing::Values(TlsCase{"StartTlsWithAuth", "starttls", TTlsMode::StartTls, true},
                      TlsCase{"StartTlsWithoutAuth", "starttls", TTlsMode::StartTls, false},
                      TlsCase{"SslWithAuth", "ssl", TTlsMode::Ssl, true},
                      TlsCase{"SslWithoutAuth", "ssl", TTlsMode::Ssl, false},
                      TlsCase{"NoneWithAuth", "plain", TTlsMode::None, true},
                      TlsCase{"NoneWithoutAuth", "plain", TTlsMode::None, false}),
    [](const ::testing::TestParamInfo<TlsCase>& i) { return std::string(i.param.name); });

// --- what cannot be used -------------------------------------------------------------

struct LoginFailureCase
{
    const char* name;
    const char* serverMode;
    bool trustCertificate;
    const char* password;
    const char* expectedDetail; // a part of the message's details
};

void PrintTo(const LoginFailureCase& c, std::ostream* os)
{
    *os << c.name;
}

class SmtpLoginFailureTest : public SmtpRunTest, public ::testing::WithParamInterface<LoginFailureCase>
{
};

// In every failure all five mails stay queued, exactly one error message is shown, and no MAIL
// command reaches the server.
TEST_P(SmtpLoginFailureTest, SendsNothingAndShowsTheLoginMessage)
{
    const LoginFailureCase& c = GetParam();
    TServerOptions o;
    o.mode = c.serverMode;
    o.auth = std::string("user:") + kPassword;
    TSmtpServer server(o);
    queueFive();
    TSendRequest r = request(server);
    r.account.password = c.password;
    if (!c.trustCertificate)
        r.account.caFile.clear();

    const TSendReport report = SendQueuedMail(list->OutBox(), r, ui, nullptr);

    ASSERT_EQ(report.outcome, TSendOutcome::LoginFailed);
    ASSERT_EQ(states(), (std::vector<int>{2, 2, 2, 2, 2}));
    ASSERT_EQ(ui.messages.size(), 1u);
    ASSERT_EQ(ui.messages[0].title, "SMTP Login Failed");
    ASSERT_EQ(ui.messages[0].icon, TIcon::Error);
    ASSERT_EQ(ui.messages[0].text.rfind(SendFailureMessage(TSendOutcome::LoginFailed), 0), 0u);
    ASSERT_NE(report.detail.find(c.expectedDetail), std::string::npos) << report.detail;
    ASSERT_FALSE(server.saw("mail "));
    ASSERT_TRUE(server.messages().empty());
}

INSTANTIATE_TEST_SUITE_P(
    Servers, SmtpLoginFailureTest,
    ::testing::Values(
        // Without STARTTLS the default mode never falls back to clear text.
        LoginFailureCase{"ServerWithoutStartTls", "plain", true, kPassword, "STARTTLS"},
        LoginFailureCase{"UntrustedCertificate", "starttls", false, kPassword, "certificate"},
        LoginFailureCase{"WrongPassword", "starttls", true, "wrong", "535"}),
    [](const ::testing::TestParamInfo<LoginFailureCase>& i) { return std::string(i.param.name); });

// When STARTTLS is missing, the client stops after connecting and never sends the login in clear
// text.
TEST_F(SmtpRunTest, ServerWithoutStartTlsNeverSeesTheLogin)
{
    TServerOptions o;
    o.mode = "plain";
    o.auth = std::string("user:") + kPassword;
    TSmtpServer server(o);
    queueFive();
    SendQueuedMail(list->OutBox(), request(server), ui, nullptr);
    ASSERT_TRUE(server.saw("connect"));
    ASSERT_FALSE(server.saw("auth"));
}

TEST_F(SmtpRunTest, AccountProblemsStopBeforeAnyConnection)
{
    struct Case
    {
        const char* host;
        const char* login;
        const char* email;
        const char* message;
    };
    const Case cases[] = {
        {"", "user", "author@example.com", "You must enter a valid SMTP server in order to send e-mails."},
        {"mail.example.com/x?", "user", "author@example.com",
         "You must enter a valid SMTP server in order to send e-mails."},
        {"127.0.0.1", "", "author@example.com",
         "You must enter your SMTP server login in order to send e-mails."},
        {"127.0.0.1", "user", "", "You must enter your e-mail address in order to send e-mails."},
        {"127.0.0.1", "user", "author@example.com>\r\nRCPT TO:<x@y.z",
         "Your e-mail address \"author@example.com>\r\nRCPT TO:<x@y.z\" cannot be used to send e-mails. "
         "Please "
         "correct it in the settings."},
    };
    TSmtpServer server;
    queueFive();
    // Each bad profile field gives its own message before any network step. The request is built
    // without request(), so it carries no password or certificate either.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        list->Author().SetSmtpServer(c.host);
        list->Author().SetSmtpLogin(c.login);
        list->Author().SetEMail(c.email);
        ui.messages.clear();
        TSendRequest r = SendRequestFor(*list, dbPath());
        r.account.port = server.port();
        const TSendReport report = SendQueuedMail(list->OutBox(), r, ui, nullptr);
        ASSERT_EQ(report.outcome, TSendOutcome::InvalidAccount);
        ASSERT_EQ(ui.messages.size(), 1u);
        ASSERT_EQ(ui.messages[0].title, "Tallyvane");
        ASSERT_EQ(ui.messages[0].text, c.message);
    }
    ASSERT_FALSE(server.saw("connect"));
    // No database file exists, so the account check comes before the save.
    ASSERT_FALSE(QFileInfo::exists(dbPath()));
}

TEST_F(SmtpRunTest, EmptyOutboxOpensNoConnection)
{
    TSmtpServer server;
    // A message without recipients counts as nothing queued.
    newMessage();
    const TSendReport report = SendQueuedMail(list->OutBox(), request(server), ui, nullptr);
    ASSERT_EQ(report.outcome, TSendOutcome::NothingQueued);
    ASSERT_TRUE(ui.messages.empty());
    ASSERT_FALSE(server.saw("connect"));
}

// --- refusals, drops, slowness, Cancel ------------------------------------------------------

TEST_F(SmtpRunTest, RefusedRecipientIsSkippedAndDeferredOneStaysQueued)
{
    TServerOptions o;
    // refuse makes the server reject the address for good, so the mail is skipped and the reply is
    // kept. defer makes it a temporary refusal, so the mail stays queued with no reply.
    o.refuse = {"two@example.org"};
    o.defer = {"four@example.org"};
    const std::vector<TSingleMail*> mails = queueFive();
    std::string deferredId;
    {
        TSmtpServer server(o);
        const TSendReport report = SendQueuedMail(list->OutBox(), request(server), ui, nullptr);
        ASSERT_EQ(report.outcome, TSendOutcome::Finished);
        ASSERT_EQ(report.sent, 3);
        ASSERT_EQ(report.skipped, 1);
        ASSERT_EQ(report.deferred, 1);
        ASSERT_EQ(report.queued, 1);
        // Mail two is refused (1) and mail four deferred (2); the rest are sent (0).
        ASSERT_EQ(states(), (std::vector<int>{0, 1, 0, 2, 0}));
        ASSERT_EQ(mails[1]->ServerReply(), "550 5.1.1 <two@example.org>: Recipient address rejected");
        ASSERT_EQ(mails[3]->ServerReply(), "");
        ASSERT_EQ(receivedSubjects(server),
                  (std::vector<std::string>{"Mail one", "Mail three", "Mail five"}));
        ASSERT_EQ(ui.messages.size(), 1u);
        ASSERT_EQ(ui.messages[0].icon, TIcon::Warning);
        ASSERT_NE(ui.messages[0].text.find("3 mails have been sent. 1 mail was refused by the mail server"),
                  std::string::npos)
            << ui.messages[0].text;
        ASSERT_NE(ui.messages[0].text.find("1 mail was not accepted for now"), std::string::npos);
        ASSERT_NE(ui.messages[0].text.find("two@example.org: 550 5.1.1"), std::string::npos);
        deferredId = mails[3]->MessageId();
        ASSERT_FALSE(deferredId.empty());
    }
    // The next run sends only the deferred mail, under the Message-ID it had.
    TSmtpServer again;
    ui.messages.clear();
    // A plain server now accepts the deferred mail, and it keeps the Message-ID it was given
    // before.
    const TSendReport report = SendQueuedMail(list->OutBox(), request(again), ui, nullptr);
    ASSERT_EQ(report.sent, 1);
    ASSERT_EQ(states(), (std::vector<int>{0, 1, 0, 0, 0}));
    const auto received = again.messages();
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0]["subject"], "Mail four");
    ASSERT_EQ(received[0]["message_id"], deferredId);
    ASSERT_TRUE(ui.messages.empty());
}

TEST_F(SmtpRunTest, DroppedConnectionAtMailThreeLeavesThreeToFiveForTheNextRun)
{
    queueFive();
    {
        TServerOptions o;
        // The server drops the connection at the third mail. Mails one and two are already sent,
        // and three to five stay queued.
        o.dropAt = 3;
        TSmtpServer server(o);
        const TSendReport report = SendQueuedMail(list->OutBox(), request(server), ui, nullptr);
        ASSERT_EQ(report.outcome, TSendOutcome::SendFailed);
        ASSERT_EQ(states(), (std::vector<int>{0, 0, 2, 2, 2}));
        ASSERT_EQ(ui.messages.size(), 1u);
        // Failures after login still use this title; only the text's opening tells them apart.
        ASSERT_EQ(ui.messages[0].title, "SMTP Login Failed");
        ASSERT_EQ(ui.messages[0].text.rfind(SendFailureMessage(TSendOutcome::SendFailed), 0), 0u);
    }
    TSmtpServer server;
    const TSendReport report = SendQueuedMail(list->OutBox(), request(server), ui, nullptr);
    ASSERT_EQ(report.sent, 3);
    ASSERT_EQ(receivedSubjects(server), (std::vector<std::string>{"Mail three", "Mail four", "Mail five"}));
}

TEST_F(SmtpRunTest, SlowServerTimesOutWithTheSendingMessage)
{
    TServerOptions o;
    o.slowData = 4;
    TSmtpServer server(o);
    queueFive();
    TSendRequest r = request(server);
    // With the response timeout cut to 1000 ms, the slowed server's answer comes too late. Nothing
    // is sent, so all five stay queued.
    r.timeouts.responseMs = 1000;

    const TSendReport report = SendQueuedMail(list->OutBox(), r, ui, nullptr);

    ASSERT_EQ(report.outcome, TSendOutcome::SendTimedOut);
    ASSERT_EQ(states(), (std::vector<int>{2, 2, 2, 2, 2}));
    ASSERT_EQ(ui.messages.size(), 1u);
    ASSERT_EQ(ui.messages[0].title, "Mail Sending Failed.");
}

TEST_F(SmtpRunTest, CancelEndsTheRunWithoutAMessage)
{
    TServerOptions o;
    o.slowData = 8;
    o.slowFrom = 2;
    TSmtpServer server(o);
    queueFive();
    RecordingProgress progress;
    // Cancel is pressed as the label for mail 2 is set. Mail 1 is already sent and the rest stay
    // queued, and no message is shown.
    progress.cancelAtLabel = "Sending mail 2 of 5";

    const TSendReport report = SendQueuedMail(list->OutBox(), request(server), ui, &progress);

    ASSERT_EQ(report.outcome, TSendOutcome::Cancelled);
    ASSERT_EQ(states(), (std::vector<int>{0, 2, 2, 2, 2}));
    ASSERT_TRUE(ui.messages.empty());
    ASSERT_EQ(progress.ended, 1);
    ASSERT_EQ(progress.captions.front(), "Sending Queued Mail...");
    ASSERT_EQ(progress.labels.front(), "Connecting 127.0.0.1");
}

TEST_F(SmtpRunTest, ProgressCountsTheMails)
{
    TSmtpServer server;
    queueFive();
    RecordingProgress progress;
    SendQueuedMail(list->OutBox(), request(server), ui, &progress);
    // There is one label for connecting to the host and then one "Sending mail i of n" per mail.
    ASSERT_EQ(progress.labels, (std::vector<std::string>{"Connecting 127.0.0.1", "Sending mail 1 of 5",
                                                         "Sending mail 2 of 5", "Sending mail 3 of 5",
                                                         "Sending mail 4 of 5", "Sending mail 5 of 5"}));
    ASSERT_EQ(progress.captions.back(), "Sending Mail");
}

TEST_F(SmtpRunTest, MaxSendsOnlyTheFirstMails)
{
    TSmtpServer server;
    queueFive();
    TSendRequest r = request(server);
    // Only the first two mails are sent; the other three are counted as queued and keep their
    // state.
    r.maxMails = 2;
    const TSendReport report = SendQueuedMail(list->OutBox(), r, ui, nullptr);
    ASSERT_EQ(report.sent, 2);
    ASSERT_EQ(report.queued, 3);
    ASSERT_EQ(states(), (std::vector<int>{0, 0, 2, 2, 2}));
}

// --- what arrives --------------------------------------------------------------------------

TEST_F(SmtpRunTest, ReceivedMessagesCarryTheQueuedHeadersBodiesAndAttachments)
{
    TSmtpServer server;
    // The binary data holds NUL, CR LF dot CR LF and 8-bit bytes, and must arrive byte for byte.
    const std::string binary("\x00\x01\xFF\r\n.\r\nbinary\x80", 16);
    smtptest::writeFile(file(QStringLiteral("data.bin")), binary);
    smtptest::writeFile(file(QString::fromUtf8("Pr\xC3\xA9sentation notes.txt")), "caf\xC3\xA9\n");
    // 300 characters; the cut at 255 falls just behind the Euro sign.
    const std::string subject300 = std::string(250, 'x') + " \x80 end" + std::string(42, 'y');
    // The 2000-character line is over the 998 limit, so encoding has to break it. The trailing "
    // =end" tests equals escaping.
    std::string longLine(2000, 'a');
    longLine += " =end";
    // The body has a lone dot line, a trailing blank, a line starting with "From " and a CP1252
    // Euro sign. The dot line would end SMTP data if it were sent unchanged.
    const std::string body = "Dear Ren\xE9,\r\n\r\n.\r\nA line with trailing blank \r\nPrice: 10 \x80\r\n" +
                             longLine + "\r\nFrom here\r\n";

    TOutgoingMessage* m = newMessage();
    TSingleMail* first =
        queue(m, "J\xFCrgen M\xFCller", "juergen@example.org",
              "Gr\xFC\xDF"
              "e \x80 und mehr",
              body, "sales@example.com",
              {file(QStringLiteral("data.bin")), file(QString::fromUtf8("Pr\xC3\xA9sentation notes.txt"))});
    queue(m, "Plain \"Quoted\" Name", "plain@example.org", subject300, "Short\r\n");
    ASSERT_EQ(first->Attachments().size(), 2u);
    // The paths are saved now because the copies are deleted once the mail is sent.
    const std::vector<std::string> copies = first->Attachments();

    const TSendReport report = SendQueuedMail(list->OutBox(), request(server), ui, nullptr);
    ASSERT_EQ(report.sent, 2) << report.detail;

    const auto received = server.messages();
    ASSERT_EQ(received.size(), 2u);
    const auto& a = received[0];
    ASSERT_EQ(a["mail_from"], "sales@example.com");
    ASSERT_EQ(a["rcpt_tos"], nlohmann::json::array({"juergen@example.org"}));
    ASSERT_EQ(a["subject"], utf8("Gr\xFC\xDF"
                                 "e \x80 und mehr"));
    ASSERT_EQ(a["from_addresses"], nlohmann::json::array({"sales@example.com"}));
    ASSERT_EQ(a["from_names"], nlohmann::json::array({utf8("Ren\xE9 Author")}));
    ASSERT_EQ(a["to_addresses"], nlohmann::json::array({"juergen@example.org"}));
    ASSERT_EQ(a["to_names"], nlohmann::json::array({utf8("J\xFCrgen M\xFCller")}));
    ASSERT_EQ(a["message_id"], first->MessageId());
    ASSERT_EQ(a["mime_version"], "1.0");
    ASSERT_TRUE(a["date_ok"].get<bool>());
    ASSERT_EQ(a["content_type"], "multipart/mixed");
    ASSERT_EQ(a["body_charset"], "utf-8");
    ASSERT_EQ(a["body_cte"], "quoted-printable");
    ASSERT_EQ(a["body"], utf8(body));
    ASSERT_EQ(a["attachments"].size(), 2u);
    // The expected name comes from the copy's CP1252 path, since the copy is what gets attached.
    ASSERT_EQ(a["attachments"][0]["filename"],
              QFileInfo(cp1252ToQString(copies[0])).fileName().toStdString());
    ASSERT_EQ(a["attachments"][0]["data_hex"], hex(binary));
    ASSERT_EQ(a["attachments"][0]["cte"], "base64");
    ASSERT_EQ(a["attachments"][1]["filename"],
              QFileInfo(cp1252ToQString(copies[1])).fileName().toStdString());
    ASSERT_EQ(a["attachments"][1]["data_hex"], hex("caf\xC3\xA9\n"));

    const auto& b = received[1];
    // The author's address where the mail has none, right after one that had its own.
    ASSERT_EQ(b["mail_from"], "author@example.com");
    // Cut to 255 CP1252 characters: 250 x, a blank, the Euro sign, a blank and "en".
    ASSERT_EQ(b["subject"], utf8(std::string(250, 'x') + " \x80 en"));
    ASSERT_EQ(b["to_names"], nlohmann::json::array({"Plain \"Quoted\" Name"}));
    ASSERT_EQ(b["content_type"], "text/plain");
    ASSERT_EQ(b["body"], "Short\r\n");

    // Every message keeps lines within 998 characters, has no bare CR or LF, and has no defects
    // reported by the server's parser.
    for (const auto& msg : received) {
        ASSERT_LE(msg["max_line"].get<int>(), 998);
        ASSERT_FALSE(msg["bare_lf"].get<bool>());
        ASSERT_FALSE(msg["bare_cr"].get<bool>());
        ASSERT_EQ(msg["defects"], nlohmann::json::array());
    }
    // Sent mails give up their attachment copies.
    for (const std::string& copy : copies)
        ASSERT_FALSE(QFileInfo::exists(cp1252ToQString(copy)));
}

TEST_F(SmtpRunTest, HeaderInjectionReachesNoHeaderAndNoCommand)
{
    TSmtpServer server;
    TOutgoingMessage* m = newMessage();
    TSingleMail* bad = queue(m, "Eve", "x", "s", "b");
    // Texts a database from elsewhere may hold: line breaks inside a line.
    bad->SetAddress("victim@example.org>\r\nRCPT TO:<other@evil.test");
    TSingleMail* named = queue(m, "x", "eve@example.org", "x", "Body\r\n");
    named->SetName("Eve\r\nBcc: victim@evil.test");
    named->SetSubject("Hello\nX-Injected: yes\rX-Other: 1");
    TSingleMail* sender =
        queue(m, "Sam", "sam@example.org", "x", "b", "me@example.com\r\nRCPT TO:<o@evil.test>");

    const TSendReport report = SendQueuedMail(list->OutBox(), request(server), ui, nullptr);

    // Only the mail with the name and subject attempts gets through. The bad recipient and the bad
    // sender are each skipped.
    ASSERT_EQ(report.sent, 1);
    ASSERT_EQ(report.skipped, 2);
    ASSERT_EQ(bad->State(), kMailSkipped);
    ASSERT_EQ(sender->State(), kMailSkipped);
    // In the stored reply the CR and LF each show as a blank, so the reply stays one line.
    ASSERT_EQ(
        bad->ServerReply(),
        "The recipient's address \"victim@example.org>  RCPT TO:<other@evil.test\" is not a valid e-mail "
        "address.");
    ASSERT_EQ(sender->ServerReply().find('\n'), std::string::npos);
    const auto received = server.messages();
    ASSERT_EQ(received.size(), 1u);
    ASSERT_EQ(received[0]["rcpt_tos"], nlohmann::json::array({"eve@example.org"}));
    ASSERT_EQ(received[0]["header_names"],
              nlohmann::json::array({"Date", "From", "To", "Subject", "Message-ID", "MIME-Version",
                                     "Content-Type", "Content-Transfer-Encoding"}));
    // The injected breaks become blanks inside the subject and name, and the header list stays the
    // standard eight.
    ASSERT_EQ(received[0]["subject"], "Hello X-Injected: yes X-Other: 1");
    ASSERT_EQ(received[0]["to_names"], nlohmann::json::array({"Eve  Bcc: victim@evil.test"}));
    // No server event, commands included, contains the injected address text.
    for (const std::string& e : server.events())
        ASSERT_EQ(e.find("evil"), std::string::npos) << e;
}

// --- saving, the journal, the protocol log ------------------------------------------------------

TEST_F(SmtpRunTest, SavesBeforeSendingAndJournalsEveryAcceptedMail)
{
    TSmtpServer server;
    queueFive();
    TSendRequest r = request(server);
    std::vector<std::string> idsAtSave;
    // The callback runs before connecting. It records the Message-IDs the saved file holds, which
    // must match both the journal and the server's arrivals, in order.
    r.saveDatabase = [&](std::string& error) {
        // Nothing is sent before the file holds the Message-IDs.
        EXPECT_FALSE(server.saw("connect"));
        for (const auto& m : list->OutBox().Messages())
            for (const auto& mail : m->Mails())
                idsAtSave.push_back(mail->MessageId());
        return list->SaveToFile(dbPath(), &error);
    };

    SendQueuedMail(list->OutBox(), r, ui, nullptr);

    ASSERT_EQ(TSendJournal::read(TSendJournal::PathFor(dbPath())), idsAtSave);
    std::vector<std::string> received;
    for (const auto& m : server.messages())
        received.push_back(m["message_id"].get<std::string>());
    ASSERT_EQ(received, idsAtSave);
}

TEST_F(SmtpRunTest, FailedSaveSendsNothing)
{
    TSmtpServer server;
    queueFive();
    TSendRequest r = request(server);
    // A failing save stops the run: the error goes into the message and nothing connects.
    r.saveDatabase = [](std::string& error) {
        error = "disk full";
        return false;
    };
    const TSendReport report = SendQueuedMail(list->OutBox(), r, ui, nullptr);
    ASSERT_EQ(report.outcome, TSendOutcome::SaveFailed);
    ASSERT_EQ(ui.messages.size(), 1u);
    ASSERT_EQ(ui.messages[0].text, "The database could not be saved, so no mail has been sent:\ndisk full");
    ASSERT_FALSE(server.saw("connect"));
}

TEST_F(SmtpRunTest, ProtocolLogHidesTheLoginAndTheBodiesAndIsPrivate)
{
    TServerOptions o;
    o.auth = std::string("user:") + kPassword;
    TSmtpServer server(o);
    TOutgoingMessage* m = newMessage();
    queue(m, "Bob", "bob@example.org", "Subject line", "Secret body text\r\n");
    SendQueuedMail(list->OutBox(), request(server), ui, nullptr);

    const QString logPath = file(QStringLiteral("smtlog.txt"));
    const std::string log = smtptest::readFile(logPath);
    // Commands are logged, but the credentials are replaced by a marker, and no body or subject
    // text appears.
    ASSERT_NE(log.find("RCPT TO:<bob@example.org>"), std::string::npos) << log;
    ASSERT_NE(log.find("(credentials hidden)"), std::string::npos);
    for (const std::string& secret : {std::string(kPassword), std::string("AHStHGOLgmLlttO2SSQlSHS="),
                                      std::string("Secret body"), std::string("Subject line")})
        ASSERT_EQ(log.find(secret), std::string::npos) << secret;
    struct stat st
    {
    };
    ASSERT_EQ(::stat(QFile::encodeName(logPath).constData(), &st), 0);
    // The 0777 mask keeps the permission bits, which must allow reading and writing by the owner
    // only.
    ASSERT_EQ(st.st_mode & 0777, 0600u);
}

// --- automatic sending ------------------------------------------------------------------

TEST_F(SmtpRunTest, AutomaticSendingNeedsTheSwitchAndAReachableServer)
{
    TSmtpServer server;
    queueFive();
    TSendRequest r = request(server);

    // Switched off: no connection at all, not even the reachability test.
    list->SetSetting(kSetSendAutomatically, "0");
    ASSERT_FALSE(TrySendAutomatically(*list, r, ui, nullptr));
    ASSERT_FALSE(server.saw("connect"));

    // Switched on, nobody listening: nothing happens and nothing is said.
    list->SetSetting(kSetSendAutomatically, "1");
    TSendRequest closed = r;
    // With automatic sending on but no server listening, it returns false without a message, and
    // all mails stay queued.
    closed.account.port = tvtest::unusedLoopbackPort();
    ASSERT_FALSE(TrySendAutomatically(*list, closed, ui, nullptr));
    ASSERT_TRUE(ui.messages.empty());
    ASSERT_EQ(states(), (std::vector<int>{2, 2, 2, 2, 2}));

    TSendReport report;
    // With a reachable server it returns true and fills the optional report.
    ASSERT_TRUE(TrySendAutomatically(*list, r, ui, nullptr, &report));
    ASSERT_EQ(report.sent, 5);
    ASSERT_EQ(server.messages().size(), 5u);
}

} // namespace
