// The import subcommands end to end: notification files and folders,
// delimited files, what they print and what they leave on disk.

#include "CliTestSupport.h"

#include "core/Clock.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "core/Stream.h"
#include "import/Services.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <set>

using namespace clitest;

namespace {

// Returns a notification fixture's raw bytes from the directory named by
// TALLYVANE_IMPORT_FIXTURE_DIR. EXPECT rather than ASSERT means a missing file yields an empty
// string and the test goes on.
std::string fixture(const std::string& name)
{
    QFile f(QStringLiteral(TALLYVANE_IMPORT_FIXTURE_DIR "/notifications/") + QString::fromStdString(name));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

class ImportCommand : public CliTest
{
protected:
    ImportCommand()
    {
        const TRun init = run({"init", path("db.zov"), "--app", "PocketTally", "--app", "Other"});
        EXPECT_EQ(init.rc, 0) << init.err;
    }
    // Pinned so customer numbers are predictable: 2024-06-11 gives the prefix "061124-" (month,
    // day, two-digit year). The first import passes --order-date 2024-05-01 and still gets that
    // prefix, so the number follows today, not the order date.
    FixedToday m_today{2024, 6, 11};
};

} // namespace

TEST_F(ImportCommand, ImportsAFolderOfNotificationsFromEveryService)
{
    QDir().mkpath(qpath("mails"));
    // Every fixture file, 30 of them, goes into one folder so the import sees them as a single
    // batch.
    const QStringList names =
        QDir(QStringLiteral(TALLYVANE_IMPORT_FIXTURE_DIR "/notifications")).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 30);
    for (const QString& name : names) {
        std::string text = fixture(name.toStdString());
        // Only the first "@DOMAIN@" (8 characters) in each file is replaced by the web-domain
        // service's name.
        if (const auto at = text.find("@DOMAIN@"); at != std::string::npos)
            text.replace(at, 8, tv::WebDomainServiceName());
        writeFile(qpath("mails/" + name.toStdString()), text);
    }

    const TRun r = run({"import", path("db.zov"), path("mails"), "--app", "PocketTally", "--order-date",
                        "2024-05-01", "--log-dir", path("logs")});
    ASSERT_EQ(r.rc, 0) << r.err;
    // Ziegler's notifications carry nothing the import can read. UKShareReg's
    // first line is no start line, so its mail joins the DigiBuy mail above it.
    EXPECT_EQ(r.out, "imported: 28 duplicates: 0 failed: 1\n");
    EXPECT_EQ(r.err, "");

    const auto list = readBack(qpath("db.zov"));
    const tv::TSharewareApp* app = list->FindByName("PocketTally");
    ASSERT_EQ(app->CustomerCount(), 28u);
    // --app puts every customer into PocketTally alone.
    EXPECT_EQ(list->FindByName("Other")->CustomerCount(), 0u);
    std::set<std::string> methods, numbers;
    for (const tv::TKunde* c : app->CustomerList()) {
        methods.insert(c->RegistrationMethod());
        numbers.insert(c->CustomerNumber());
        EXPECT_FALSE(c->FirstName().empty()) << c->RegistrationMethod();
        EXPECT_EQ(c->Status(), tv::kStatusRegistered);
        // The status check shows each imported customer is marked registered.
        EXPECT_EQ(c->CustomerNumber().rfind("061124-", 0), 0u);
    }
    // 28 distinct numbers for 28 customers: no two got the same number on the same day.
    EXPECT_EQ(numbers.size(), 28u);
    // 25 fixed names plus the web-domain service name. A set holds each name at most once, so
    // count 1 only means the method occurs among the customers.
    std::vector<std::string> expected = {"PSL",          "Register Now",
                                         "Netsales",     "DigiBuy",
                                         "ShareIt",      "RegSoft",
                                         "Yaskifo",      "Software Library",
                                         "Qwerks",       "NorthStar Solutions",
                                         "RegNet",       "Kagi",
                                         "SWReg",        "GetSoftware",
                                         "Celexis",      "BernardDG",
                                         "ESellerate",   "Mystik Media",
                                         "ClickBank",    "PrismComm",
                                         "PocketGear",   "Handango",
                                         "Shopthings",   "PayPal",
                                         "Custom System"};
    expected.emplace_back(tv::WebDomainServiceName());
    for (const std::string& m : expected)
        EXPECT_EQ(methods.count(m), 1u) << m;

    // The logs went to --log-dir; the work file is gone.
    EXPECT_NE(readFile(qpath("logs/missing customers.txt")).find("-----Parsed Mail type: Ziegler-----"),
              std::string::npos);
    // mentioned twice.txt is not written on the first run, while the second run below does write
    // it next to the database.
    EXPECT_FALSE(QFile::exists(qpath("logs/mentioned twice.txt")));
    EXPECT_FALSE(QFile::exists(qpath("missing customers.txt")));
    // toimport.txt is the import's work file; it must be removed once the import ends.
    EXPECT_FALSE(QFile::exists(qpath("toimport.txt")));

    // The same mails again: every customer is in the database already.
    const TRun again = run({"import", path("db.zov"), path("mails"), "--app", "PocketTally"});
    ASSERT_EQ(again.rc, 0) << again.err;
    EXPECT_EQ(again.out, "imported: 0 duplicates: 28 failed: 1\n");
    EXPECT_EQ(readBack(qpath("db.zov"))->FindByName("PocketTally")->CustomerCount(), 28u);
    // Without --log-dir the logs go next to the database.
    EXPECT_NE(readFile(qpath("mentioned twice.txt")).find("************** Next Mail *************"),
              std::string::npos);
}

TEST_F(ImportCommand, ImportsOneFileWithTodayAsFallbackDate)
{
    writeFile(qpath("psl.txt"), fixture("00-psl.txt"));
    // Without --order-date the registration date falls back to today; --no-mailing-list stores
    // Newsletter false.
    const TRun r =
        run({"import", path("db.zov"), path("psl.txt"), "--app", "PocketTally", "--no-mailing-list"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "imported: 1 duplicates: 0 failed: 0\n");
    const auto list = readBack(qpath("db.zov"));
    const tv::TKunde* c = list->FindByName("PocketTally")->GetCustomer(0);
    EXPECT_EQ(c->RegistrationDate(), tv::dayFromQDate(QDate(2024, 6, 11)));
    EXPECT_FALSE(c->Newsletter());
    EXPECT_EQ(c->PriceCents(), 2995);
}

TEST_F(ImportCommand, ImportsDelimitedLines)
{
    // With Space as separator each blank is a column boundary, so the double blank in the first
    // line gives Ann an empty company.
    writeFile(qpath("customers.txt"), "Ann Lee  ann@example.com 5 Oak St\r\n"
                                      "Bob Ray Acme bob@example.com\r\n");
    const TRun r = run({"import-delimited", path("db.zov"), path("customers.txt"), "--app", "Other",
                        "--separator", "Space"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "imported: 2 duplicates: 0 failed: 0\n");
    const auto list = readBack(qpath("db.zov"));
    const tv::TSharewareApp* app = list->FindByName("Other");
    ASSERT_EQ(app->CustomerCount(), 2u);
    // Read from the last line up; every blank separates a column.
    EXPECT_EQ(app->GetCustomer(0)->Company(), "Acme");
    EXPECT_EQ(app->GetCustomer(1)->Company(), "");
    EXPECT_EQ(app->GetCustomer(1)->EMail(), "ann@example.com");
    EXPECT_EQ(app->GetCustomer(1)->Address(), "5 ");
    EXPECT_EQ(app->GetCustomer(1)->City(), "Oak");
    EXPECT_EQ(app->GetCustomer(1)->RegistrationMethod(), "Unknown");
    // Without --no-mailing-list the newsletter flag is set.
    EXPECT_TRUE(app->GetCustomer(1)->Newsletter());

    // Separator "; " with fields padded by blanks: the check below shows LastName stored as "Roe"
    // without a trailing blank.
    writeFile(qpath("semi.txt"), "Cy ; Roe ;  ; cy@example.com\r\n");
    const TRun semi =
        run({"import-delimited", path("db.zov"), path("semi.txt"), "--app", "Other", "--separator", "; "});
    ASSERT_EQ(semi.rc, 0) << semi.err;
    EXPECT_EQ(semi.out, "imported: 1 duplicates: 0 failed: 0\n");
    // Index 2 because the new customer comes after the two imported above.
    EXPECT_EQ(readBack(qpath("db.zov"))->FindByName("Other")->GetCustomer(2)->LastName(), "Roe");
}

TEST_F(ImportCommand, RefusalsLeaveTheDatabaseAlone)
{
    writeFile(qpath("psl.txt"), fixture("00-psl.txt"));
    writeFile(qpath("empty.txt"), "");
    QDir().mkpath(qpath("folder"));
    // The database bytes before any refused import; every case must leave them identical.
    const std::string before = readFile(qpath("db.zov"));
    struct Case
    {
        std::vector<std::string> args;
        std::string message;
    } cases[] = {
        {{"import", path("db.zov"), path("psl.txt"), "--app", "Nope"}, "no application named \"Nope\""},
        {{"import", path("db.zov"), path("psl.txt"), "--app", "PocketTally", "--order-date", "2024-13-01"},
         "--order-date"},
        {{"import", path("db.zov"), path("missing.txt"), "--app", "PocketTally"}, "no such file"},
        {{"import", path("db.zov"), path("empty.txt"), "--app", "PocketTally"},
         "The specified file is empty"},
        {{"import", path("missing.zov"), path("psl.txt"), "--app", "PocketTally"}, "no such file"},
        {{"import-delimited", path("db.zov"), path("folder"), "--app", "Other", "--separator", ";"},
         "a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const TRun r = run(c.args);
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(readFile(qpath("db.zov")), before);
    }
    // A missing --app is a usage error, exit code 2, unlike the refusals above which exit with 1.
    EXPECT_EQ(run({"import", path("db.zov"), path("psl.txt")}).rc, 2); // --app is required
}
