// The mail and stationery subcommands: expanding, queueing (checked against
// what dump then shows), and .sta files in and out.

#include "CliTestSupport.h"

#include "cli/JsonCodec.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "core/Stationery.h"

#include <QDir>

#include <gmock/gmock.h>
#include <nlohmann/json.hpp>

using namespace clitest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Fixture: Tally Pro's four customers are numbered n1 to n4 by add(). n2 has no first name, n3's
// address carries a display name, and n4 has the newsletter switched off. Tally Lite has no
// customers.
class MailCommand : public CliTest
{
protected:
    MailCommand()
    {
        auto list = makeList();
        tv::TAuthorDetails& a = list->Author();
        a.SetFirstName("Ann");
        a.SetEMail("ann@pellmoor.example");
        a.SetSmtpServer("smtp.pellmoor.example");
        a.SetSmtpLogin("ann");
        a.SetSignature("Ann for <APP>");
        tv::TSharewareApp* app = list->AddApplication("Tally Pro");
        list->AddApplication("Tally Lite");
        list->SetCurrentApplication(app);
        add(app, "J\xFCrgen", "M\xFCller", "juergen@example.com", "KEY-1");
        add(app, "", "Nofirst", "nofirst@example.com", "KEY-2");
        add(app, "Carl", "Cook", "Carl Cook <carl@example.com>", "KEY-3");
        add(app, "Dora", "Quiet", "dora@example.com", "KEY-4")->SetNewsletter(false);

        tv::TStationery welcome;
        welcome.SetName("Welcome");
        welcome.SetSubject("Hi <RFNAME>");
        welcome.SetBody("Dear <RFNAME> <RLNAME>,\r\nyour code: <REGCODE>\r\n<SIGNATURE>");
        welcome.SetCustomerGroups("111111111111");
        // Welcome, with scope 1 and all twelve group flags set, reaches several customers at once.
        // Single is a copy with scope 0 and needs one --customer.
        welcome.SetRecipientScope(1);
        list->Stationeries().AddCopy(welcome);
        tv::TStationery single = welcome;
        single.SetName("Single");
        single.SetRecipientScope(0);
        list->Stationeries().AddCopy(single);
        // Index 1 is Single, so the import test can check that importing leaves this selection
        // alone.
        list->SetSelectedStationery(1);
        std::string error;
        EXPECT_TRUE(list->SaveToFile(qpath("db.zov"), &error)) << error;
    }

    // add: each customer number is built from the count before adding, so the first customer is n1
    // and the fourth is n4.
    tv::TKunde* add(tv::TSharewareApp* app, const std::string& first, const std::string& last,
                    const std::string& email, const std::string& code)
    {
        auto c = std::make_unique<tv::TKunde>(app);
        c->SetFirstName(first);
        c->SetLastName(last);
        c->SetEMail(email);
        c->SetRegistrationKeys(code);
        c->SetNewsletter(true);
        c->SetCustomerNumber("n" + std::to_string(app->CustomerCount() + 1));
        return app->AddCustomer(std::move(c));
    }

    // dump: runs the dump command and parses its JSON, so the queue tests check what was saved to
    // db.zov and not only the queue command's own output.
    nlohmann::json dump()
    {
        const TRun r = run({"dump", path("db.zov")});
        EXPECT_EQ(r.rc, 0) << r.err;
        return nlohmann::json::parse(r.out);
    }

    // Fixes today's date for the fixture's lifetime; the queued message's Created field expects
    // 2024-06-11.
    FixedToday m_today{2024, 6, 11};
};

TEST_F(MailCommand, ExpandPrintsTheMailOfOneCustomer)
{
    const TRun r = run({"mail", "expand", path("db.zov"), "--app", "Tally Pro", "--stationery", "Welcome",
                        "--customer", "n1"});
    ASSERT_EQ(r.rc, 0) << r.err;
    // The output is the subject, a blank line, then the body. The Windows-1252 umlauts come out as
    // UTF-8, and the CRLFs of the body as plain newlines.
    EXPECT_EQ(r.out, "Subject: Hi J\xC3\xBCrgen\n\nDear J\xC3\xBCrgen M\xC3\xBCller,\nyour code: KEY-1\nAnn "
                     "for Tally Pro\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(MailCommand, ExpandNamesWhatIsMissing)
{
    // Names are matched exactly: "welcome" does not find Welcome, and an empty customer number
    // matches no customer.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--app", "Tally Max", "--stationery", "Welcome", "--customer", "n1"},
         "tallyvane-cli: the database has no application named \"Tally Max\"\n"},
        {{"--app", "Tally Pro", "--stationery", "welcome", "--customer", "n1"},
         "tallyvane-cli: the database has no stationery named \"welcome\"\n"},
        {{"--app", "Tally Lite", "--stationery", "Welcome", "--customer", "n1"},
         "tallyvane-cli: \"Tally Lite\" has no customer with the number \"n1\"\n"},
        {{"--app", "Tally Pro", "--stationery", "Welcome", "--customer", ""},
         "tallyvane-cli: \"Tally Pro\" has no customer with the number \"\"\n"},
    };
    for (const auto& [options, message] : cases) {
        std::vector<std::string> args = {"mail", "expand", path("db.zov")};
        args.insert(args.end(), options.begin(), options.end());
        const TRun r = run(args);
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.err, message);
        EXPECT_EQ(r.out, "");
    }
}

// The queued mails, as dump shows them after the command saved the database.
TEST_F(MailCommand, QueueSavesOneMailPerRecipient)
{
    // n4 is not a recipient, since its newsletter flag is its only difference from the others. n2
    // is skipped for its missing first name, which leaves n1 and n3 queued and one skipped.
    const TRun r = run({"mail", "queue", path("db.zov"), "--app", "Tally Pro", "--stationery", "Welcome"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "queued: 2 skipped: 1\n");

    const nlohmann::json outbox = dump()["outbox"];
    ASSERT_EQ(outbox.size(), 1u);
    const nlohmann::json& message = outbox[0];
    EXPECT_EQ(message["Created"], "2024-06-11");
    // The message keeps the subject and body unexpanded; each mail holds its own expanded copy.
    EXPECT_EQ(message["Info"][0], "Hi <RFNAME>");
    EXPECT_THAT(message["Info"][1].get<std::string>(), HasSubstr("All, Registered Users, "));
    EXPECT_THAT(message["TemplateBody"],
                ElementsAre("Dear <RFNAME> <RLNAME>,", "your code: <REGCODE>", "<SIGNATURE>"));
    ASSERT_EQ(message["mails"].size(), 2u);
    const nlohmann::json& first = message["mails"][0];
    // Fields begin with the customer's name, the bare address and the expanded subject; the
    // remaining seven are empty here.
    EXPECT_THAT(first["Fields"], ElementsAre("J\xC3\xBCrgen M\xC3\xBCller", "juergen@example.com",
                                             "Hi J\xC3\xBCrgen", "", "", "", "", "", "", ""));
    EXPECT_THAT(first["Body"],
                ElementsAre("Dear J\xC3\xBCrgen M\xC3\xBCller,", "your code: KEY-1", "Ann for Tally Pro"));
    // 2 is the state of a queued mail; the send test expects the same value for mails left unsent.
    EXPECT_EQ(first["State"], 2);
    EXPECT_TRUE(first["Attachments"].empty());
    EXPECT_EQ(message["mails"][1]["Fields"][1], "carl@example.com");

    // A second run queues a second message.
    const TRun again = run({"mail", "queue", path("db.zov"), "--app", "Tally Pro", "--stationery", "Welcome",
                            "--missing", "blank"});
    // With --missing blank, n2 is queued as well, so three mails are queued and none skipped.
    ASSERT_EQ(again.rc, 0) << again.err;
    EXPECT_EQ(again.out, "queued: 3 skipped: 0\n");
    const nlohmann::json both = dump()["outbox"];
    ASSERT_EQ(both.size(), 2u);
    // both[1] is the second message, and its mails[1] is n2, whose <RFNAME> became nothing,
    // leaving the subject "Hi ".
    EXPECT_EQ(both[1]["mails"][1]["Fields"][2], "Hi ");
}

// None of these runs queues anything, and the database file must stay byte for byte as it was.
TEST_F(MailCommand, QueueThatEndsWithoutMailLeavesTheDatabaseAlone)
{
    const std::string before = readFile(qpath("db.zov"));
    // With abort, n2's missing first name stops the whole run instead of skipping that customer.
    TRun r = run({"mail", "queue", path("db.zov"), "--app", "Tally Pro", "--stationery", "Welcome",
                  "--missing", "abort"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "tallyvane-cli: No Mail has been queued\n");
    EXPECT_EQ(r.out, "");

    r = run({"mail", "queue", path("db.zov"), "--app", "Tally Lite", "--stationery", "Welcome"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(
        r.err,
        "tallyvane-cli: There is no customer for Tally Lite yet. Please enter or import a customer first\n");

    r = run({"mail", "queue", path("db.zov"), "--app", "Tally Pro", "--stationery", "Single"});
    EXPECT_EQ(r.rc, 1);
    EXPECT_EQ(r.err, "tallyvane-cli: the stationery is meant for one customer: give --customer NUMBER\n");

    // ask gets no answer in this run; only a nonzero exit code is required.
    r = run({"mail", "queue", path("db.zov"), "--app", "Tally Pro", "--stationery", "Welcome", "--missing",
             "ask"});
    EXPECT_NE(r.rc, 0);
    EXPECT_EQ(readFile(qpath("db.zov")), before);
}

TEST_F(MailCommand, QueueForOneCustomer)
{
    // Single with --customer n4 queues a mail for Dora even though her newsletter flag is off.
    const TRun r = run({"mail", "queue", path("db.zov"), "--app", "Tally Pro", "--stationery", "Single",
                        "--customer", "n4"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "queued: 1 skipped: 0\n");
    const nlohmann::json message = dump()["outbox"][0];
    // With one recipient, Info[1] names that customer where the group test found group names.
    EXPECT_EQ(message["Info"][1], "\"Dora Quiet\" <dora@example.com>");
    EXPECT_THAT(message["mails"][0]["Body"],
                ElementsAre("Dear Dora Quiet,", "your code: KEY-4", "Ann for Tally Pro"));
}

TEST_F(MailCommand, QueueCopiesTheAttachmentNextToTheDatabase)
{
    writeFile(qpath("terms.txt"), "terms");
    {
        auto list = readBack(qpath("db.zov"));
        list->Stationeries().Find("Welcome")->SetAttachment(path("terms.txt"));
        ASSERT_TRUE(list->SaveToFile(qpath("db.zov")));
    }
    // The attachment is copied once into attachments/mailing0 beside db.zov, and both mails point
    // to that copy, not to terms.txt.
    const TRun r = run({"mail", "queue", path("db.zov"), "--app", "Tally Pro", "--stationery", "Welcome"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string copy = path("attachments/mailing0/terms.txt");
    EXPECT_EQ(readFile(QString::fromStdString(copy)), "terms");
    const nlohmann::json mails = dump()["outbox"][0]["mails"];
    EXPECT_THAT(mails[0]["Attachments"], ElementsAre(copy));
    EXPECT_THAT(mails[1]["Attachments"], ElementsAre(copy));
}

TEST_F(MailCommand, StationeryExportAndImport)
{
    // A successful export prints nothing.
    TRun r = run({"stationery", "export", path("db.zov"), "Welcome", path("welcome.sta")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "");
    const std::string sta = readFile(qpath("welcome.sta"));
    ASSERT_FALSE(sta.empty());

    // The name Welcome is already taken, so the imported stationery is appended as the third entry
    // under "copy of Welcome".
    r = run({"stationery", "import", path("db.zov"), path("welcome.sta")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "imported: copy of Welcome\n");
    nlohmann::json db = dump();
    ASSERT_EQ(db["stationeries"].size(), 3u);
    EXPECT_EQ(db["stationeries"][2]["Name"], "copy of Welcome");
    EXPECT_EQ(db["stationeries"][2]["Body"], db["stationeries"][1]["Body"]);
    // Importing does not move the selection.
    EXPECT_EQ(db["stationeries"][db["selectedStationery"].get<int>()]["Name"], "Welcome"); // still selected

    // The copy written back out is the same record under its new name.
    r = run({"stationery", "export", path("db.zov"), "copy of Welcome", path("copy.sta")});
    ASSERT_EQ(r.rc, 0) << r.err;
    const std::string copy = readFile(qpath("copy.sta"));
    // Only the name changed: "copy of " adds eight characters to the exported file.
    EXPECT_EQ(copy.size(), sta.size() + 8);
}

// Without --keep-attachment and --keep-sender, an import clears both fields and reports each one
// on stdout before the imported line.
TEST_F(MailCommand, ImportedAttachmentAndSenderAreClearedUnlessKept)
{
    {
        auto list = readBack(qpath("db.zov"));
        tv::TStationery* s = list->Stationeries().Find("Welcome");
        s->SetAttachment("/home/someone/.ssh/id_rsa");
        s->SetFromAddress("boss@elsewhere.example");
        ASSERT_TRUE(list->SaveToFile(qpath("db.zov")));
    }
    ASSERT_EQ(run({"stationery", "export", path("db.zov"), "Welcome", path("w.sta")}).rc, 0);

    TRun r = run({"stationery", "import", path("db.zov"), path("w.sta")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "attachment cleared: /home/someone/.ssh/id_rsa\nsender address cleared: "
                     "boss@elsewhere.example\nimported: copy of Welcome\n");
    // Both names are taken now, so the prefix is applied twice; the kept attachment stays in the
    // fourth entry.
    r = run({"stationery", "import", path("db.zov"), path("w.sta"), "--keep-attachment", "--keep-sender"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "imported: copy of copy of Welcome\n");

    const nlohmann::json s = dump()["stationeries"];
    ASSERT_EQ(s.size(), 4u);
    EXPECT_EQ(s[2]["Name"], "copy of Welcome");
    EXPECT_EQ(s[2]["Attachment"], "");
    EXPECT_EQ(s[2]["FromAddress"], "");
    EXPECT_EQ(s[3]["Name"], "copy of copy of Welcome");
    EXPECT_EQ(s[3]["Attachment"], "/home/someone/.ssh/id_rsa");
}

TEST_F(MailCommand, DamagedStationeryFileIsRefused)
{
    // Six bytes the stationery reader refuses. The message names the file, the reason and the
    // block, and db.zov must stay unchanged.
    writeFile(qpath("bad.sta"), std::string("\x04\x00\x00\x00No", 6));
    const std::string before = readFile(qpath("db.zov"));
    const TRun r = run({"stationery", "import", path("db.zov"), path("bad.sta")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_THAT(r.err, HasSubstr("bad.sta could not be read: Stream Size Exceeded (stationery block, byte"));
    EXPECT_EQ(readFile(qpath("db.zov")), before);

    // Exporting an unknown name fails with the same wording that expand uses.
    const TRun e = run({"stationery", "export", path("db.zov"), "Nothing", path("n.sta")});
    EXPECT_EQ(e.rc, 1);
    EXPECT_EQ(e.err, "tallyvane-cli: the database has no stationery named \"Nothing\"\n");
}

} // namespace
