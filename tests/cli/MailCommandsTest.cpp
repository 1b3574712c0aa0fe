// "mail send" and "newsletter" as a user runs them, without a mail server;
// the sending itself is tested against one in tests/mail.

#include "CliTestSupport.h"
#include "CommonTestSupport.h"

#include "core/Kunde.h"
#include "core/OutBox.h"
#include "core/SharewareApp.h"
#include "mail/SendJournal.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace clitest;

namespace {

// Fixture whose mails cannot reach a server. Tool is current, and the outbox holds one message
// with two mails.
class MailCommandsTest : public CliTest
{
protected:
    // Two applications; the first is current and has the customers, and the
    // outbox holds two queued mails.
    std::string saveSample()
    {
        auto list = makeList();
        tv::TSharewareApp* app = list->AddApplication("Tool");
        tv::TSharewareApp* other = list->AddApplication("Other");
        list->SetCurrentApplication(app);
        for (const char* email : {"a@x.com", "a@x.com", "b@x.com"})
            addCustomer(app, email, true);
        addCustomer(other, "b@x.com", true);
        tv::TAuthorDetails& author = list->Author();
        author.SetEMail("me@example.com");
        author.SetSmtpServer("127.0.0.1");
        // A port the system just handed out and released, so a connection to it is refused.
        author.SetSmtpPort(std::to_string(tvtest::unusedLoopbackPort()));
        author.SetSmtpLogin("me");
        auto message = std::make_unique<tv::TOutgoingMessage>(&list->OutBox());
        for (const char* to : {"a@x.com", "b@x.com"}) {
            tv::TSingleMail* mail = message->AppendMail();
            mail->SetAddress(to);
            mail->SetSubject("Hello");
            mail->SetMessageId(std::string("<") + to + ">");
        }
        list->OutBox().Add(std::move(message));
        const std::string db = path("mail.zov");
        std::string error;
        EXPECT_TRUE(list->SaveToFile(QString::fromStdString(db), &error)) << error;
        return db;
    }

    static void addCustomer(tv::TSharewareApp* app, const std::string& email, bool subscribed)
    {
        auto c = std::make_unique<tv::TKunde>(app);
        c->SetEMail(email);
        c->SetNewsletter(subscribed);
        app->AddCustomer(std::move(c));
    }

    static std::vector<bool> flags(const tv::TSharewareApp* app)
    {
        std::vector<bool> f;
        for (const tv::TKunde* c : app->CustomerList())
            f.push_back(c->Newsletter());
        return f;
    }

    // states: every mail's state in outbox order, read from a database as saved.
    static std::vector<int> states(const tv::TApplicationList& list)
    {
        std::vector<int> s;
        for (const auto& m : list.OutBox().Messages())
            for (const auto& mail : m->Mails())
                s.push_back(mail->State());
        return s;
    }
};

TEST_F(MailCommandsTest, NewsletterSwitchesEveryMatchingCustomerOfTheApplication)
{
    const std::string db = saveSample();
    const TRun r = run({"newsletter", db, "--unsubscribe", "-"}, "Jane a@x.com, nobody@x.com\n");
    ASSERT_EQ(r.rc, 0) << r.err;
    ASSERT_EQ(r.out, "changed: 2 not found: 1\n");
    ASSERT_EQ(r.err, "tallyvane-cli: not found: nobody@x.com\n");
    const auto list = readBack(QString::fromStdString(db));
    ASSERT_EQ(flags(list->GetApplication(0)), (std::vector<bool>{false, false, true}));
    ASSERT_EQ(flags(list->GetApplication(1)), std::vector<bool>{true});

    writeFile(qpath("list.txt"), "b@x.com\n");
    // Here a file supplies the list, and --app chooses Other.
    const TRun other = run({"newsletter", db, "--unsubscribe", path("list.txt"), "--app", "Other"});
    ASSERT_EQ(other.out, "changed: 1 not found: 0\n");
    ASSERT_EQ(flags(readBack(QString::fromStdString(db))->GetApplication(1)), std::vector<bool>{false});
}

TEST_F(MailCommandsTest, NewsletterNeedsExactlyOneMode)
{
    const std::string db = saveSample();
    const TRun neither = run({"newsletter", db, "-"}, "a@x.com");
    ASSERT_EQ(neither.rc, 1);
    ASSERT_EQ(neither.err, "tallyvane-cli: give exactly one of --subscribe and --unsubscribe\n");
    // Giving both modes must fail, but the test asks for no particular exit code.
    ASSERT_NE(run({"newsletter", db, "--subscribe", "--unsubscribe", "-"}, "a@x.com").rc, 0);
    const TRun unknownApp = run({"newsletter", db, "--subscribe", "-", "--app", "Nope"}, "a@x.com");
    ASSERT_EQ(unknownApp.rc, 1);
    ASSERT_NE(unknownApp.err.find("no application \"Nope\""), std::string::npos);
}

TEST_F(MailCommandsTest, MailSendWithoutServerFailsWithTheLoginMessageAndKeepsTheMailsQueued)
{
    const std::string db = saveSample();
    // With --tls none, the send tries the dead port. The counts show both mails still queued, and
    // stderr must hold exactly one line.
    const TRun r = run({"mail", "send", db, "--tls", "none"});
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.out, "sent: 0 skipped: 0 queued: 2\n");
    ASSERT_EQ(
        r.err.rfind("tallyvane-cli: error: [SMTP Login Failed] Your SMTP server could not be connected", 0),
        0u)
        << r.err;
    ASSERT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    // Both mails are still in state 2 after the failure.
    ASSERT_EQ(states(*readBack(QString::fromStdString(db))), (std::vector<int>{2, 2}));
    // A send log is written in the test folder even when the login fails.
    ASSERT_TRUE(QFileInfo::exists(qpath("smtlog.txt")));
}

TEST_F(MailCommandsTest, MailSendChecksTheAccountFirst)
{
    const std::string db = saveSample();
    // The host is checked before any connection is tried; a missing password file also fails, and
    // the message names the file.
    const TRun r = run({"mail", "send", db, "--host", "bad host/"});
    ASSERT_EQ(r.rc, 1);
    ASSERT_EQ(r.err, "tallyvane-cli: error: [Tallyvane] You must enter a valid SMTP server in order to send "
                     "e-mails.\n");
    const TRun missing = run({"mail", "send", db, "--password-file", path("nope.txt")});
    ASSERT_EQ(missing.rc, 1);
    ASSERT_NE(missing.err.find("nope.txt"), std::string::npos);
}

TEST_F(MailCommandsTest, LoadingReplaysTheSendJournal)
{
    const std::string db = saveSample();
    tv::TSendJournal journal;
    ASSERT_TRUE(journal.start(tv::TSendJournal::PathFor(QString::fromStdString(db))));
    ASSERT_TRUE(journal.append({"<b@x.com>"}));

    const TRun dump = run({"dump", db});
    ASSERT_EQ(dump.rc, 0) << dump.err;
    const auto json = nlohmann::json::parse(dump.out);
    ASSERT_EQ(json["outbox"][0]["mails"][0]["State"], 2);
    ASSERT_EQ(json["outbox"][0]["mails"][1]["State"], 0);
}

} // namespace
