// The export subcommands: what they write and print, and when they refuse.

#include "CliTestSupport.h"

#include "core/Kunde.h"
#include "core/SharewareApp.h"

#include <QDir>
#include <QFile>

#include <string>
#include <vector>

using namespace clitest;

namespace {

class ExportCommand : public CliTest
{
protected:
    ExportCommand()
    {
        // Creates the database with both applications. The default selection in the tests below
        // exports PocketTally's customers, so PocketTally is the current application after init.
        EXPECT_EQ(run({"init", path("db.zov"), "--app", "PocketTally", "--app", "Other"}).rc, 0);
        // The first line fills most columns. The test below reads it back with Comments "=1+1",
        // Licenses 2, currency "$" and 123450 price cents. Zoë's line carries Windows-1252 byte
        // 0xEB and an e-mail that is no address, which the export later writes as an empty
        // address.
        writeFile(qpath("in.txt"),
                  "Ann;Lee;Acme;ann@example.com;Main St 1;Berlin;10115;;Germany;;03052024;K1;2;"
                  "=1+1;$1,234.50\r\n"
                  "Bob;Ray;;bob@example.com\r\n"
                  "Zo\xEB;Roe;;not an address\r\n");
        const TRun r = run(
            {"import-delimited", path("db.zov"), path("in.txt"), "--app", "PocketTally", "--separator", ";"});
        // Zoë's invalid address does not make the line fail: all three lines count as imported.
        EXPECT_EQ(r.out, "imported: 3 duplicates: 0 failed: 0\n") << r.err;
        // Other's Ann has PocketTally's address in upper case. She lands in another application,
        // so the import reports no duplicate.
        writeFile(qpath("other.txt"), "Ann;Again;;ANN@example.com\r\nCy;Cole;;cy@example.com\r\n");
        const TRun o = run({"import-delimited", path("db.zov"), path("other.txt"), "--app", "Other",
                            "--separator", ";", "--no-mailing-list"});
        EXPECT_EQ(o.out, "imported: 2 duplicates: 0 failed: 0\n") << o.err;
    }

    // Reads db.zov back from disk and lists the named application's last names in stored list
    // order. Used to show that an export leaves the source order untouched.
    std::vector<std::string> lastNames(const std::string& application)
    {
        std::vector<std::string> out;
        const auto list = readBack(qpath("db.zov"));
        for (const tv::TKunde* c : list->FindByName(application)->CustomerList())
            out.push_back(c->LastName());
        return out;
    }

    // A member, so it is constructed before the constructor body runs the imports. Everything the
    // fixture imports sees 2024-06-11 as today.
    FixedToday m_today{2024, 6, 11};
};

TEST_F(ExportCommand, DelimitedFileReadsBackAsTheSameCustomers)
{
    // The two-character separator "# " appears between columns. --header puts the column names on
    // the first line.
    const TRun r =
        run({"export-delimited", path("db.zov"), path("out.txt"), "--separator", "# ", "--header"});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "exported: 3\n");
    const std::string bytes = readFile(qpath("out.txt"));
    // rfind with position 0 only matches at the start, so this checks that the header is the
    // file's prefix.
    EXPECT_EQ(bytes.rfind("FirstName# LastName# Company# EMail# ", 0), 0u) << bytes;
    // The customers of the current application, in list order: Zoë was read first.
    EXPECT_NE(bytes.find("\r\nZo\xEB# Roe# # # "), std::string::npos) << "Windows-1252, no address";
    // A comment starting with '=' is written with a leading apostrophe, and the price comes out as
    // 1,234.50 without its currency sign. The application name follows the price.
    EXPECT_NE(bytes.find("# 2# '=1+1# 1,234.50# PocketTally# "), std::string::npos) << bytes;

    // Into an application of its own: the same names, in the order they were exported.
    run({"init", path("copy.zov"), "--app", "Copy"});
    const TRun back =
        run({"import-delimited", path("copy.zov"), path("out.txt"), "--app", "Copy", "--separator", "#"});
    ASSERT_EQ(back.rc, 0) << back.err;
    EXPECT_EQ(back.out, "imported: 3 duplicates: 0 failed: 0\n");
    const auto copy = readBack(qpath("copy.zov"));
    const auto& customers = copy->FindByName("Copy")->CustomerList();
    // Three customers, so none of the exported lines was dropped or merged.
    ASSERT_EQ(customers.size(), 3u);
    // The export wrote Zoë, Bob, Ann; the import reads from the last line up, so Ann Lee is stored
    // first in Copy.
    EXPECT_EQ(customers[0]->LastName(), "Lee");
    // The apostrophe the export put before "=1+1" is gone again after the import.
    EXPECT_EQ(customers[0]->Comments(), "=1+1");
    EXPECT_EQ(customers[0]->PriceCents(), 123450);
    EXPECT_EQ(customers[0]->Currency(), "$");
    EXPECT_EQ(customers[0]->Licenses(), 2);
    // The source keeps Roe, Ray, Lee: list order there is the reverse of the original file, and
    // exporting did not change it.
    EXPECT_EQ(lastNames("PocketTally"), (std::vector<std::string>{"Roe", "Ray", "Lee"}));
}

TEST_F(ExportCommand, SelectionOptions)
{
    // "Other" was imported without subscribing anyone; its Ann shares an address with PocketTally's.
    struct Case
    {
        std::vector<std::string> options;
        std::string printed;
        std::string file;
    } cases[] = {
        {{},
         "exported: 3\n",
         "\"Zo\xEB Roe\" <>\r\n\"Bob Ray\" <bob@example.com>\r\n\"Ann Lee\" <ann@example.com>\r\n"},
        {{"--app", "Other"},
         "exported: 2\n",
         "\"Cy Cole\" <cy@example.com>\r\n\"Ann Again\" <ANN@example.com>\r\n"},
        {{"--all-applications"},
         "exported: 4\n",
         "\"Zo\xEB Roe\" <>\r\n\"Bob Ray\" <bob@example.com>\r\n\"Ann Lee\" <ann@example.com>\r\n"
         "\"Cy Cole\" <cy@example.com>\r\n"},
        {{"--all-applications", "--subscribers-only", "--groups", "0,11"},
         "exported: 2\n",
         "\"Bob Ray\" <bob@example.com>\r\n\"Ann Lee\" <ann@example.com>\r\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"export-mailing-list", path("db.zov"), path("list.txt")};
        // The options go after the command and its two paths.
        args.insert(args.end(), c.options.begin(), c.options.end());
        const TRun r = run(args);
        // Traces stderr so a failing case shows the command's own message.
        SCOPED_TRACE(r.err);
        EXPECT_EQ(r.rc, 0);
        EXPECT_EQ(r.out, c.printed);
        EXPECT_EQ(readFile(qpath("list.txt")), c.file);
    }
}

// Every refusal must exit non-zero, print nothing on stdout, name its reason on stderr and leave
// kept.txt as it was. Exit code 1 is for refusals found while running; 2 is for option errors such
// as group 12, --app together with --all-applications, or no --separator. Other has no subscribers
// because its import used --no-mailing-list.
TEST_F(ExportCommand, RefusalsWriteNoFile)
{
    // A pre-existing output file, so a refusal that truncated or overwrote it would show.
    writeFile(qpath("kept.txt"), "kept");
    // A folder as the output path makes the write itself fail.
    QDir().mkpath(qpath("folder"));
    struct Case
    {
        std::vector<std::string> args;
        int rc;
        std::string message;
    } cases[] = {
        {{"export-mailing-list", path("db.zov"), path("kept.txt"), "--groups", "5"},
         1,
         "tallyvane-cli: No customer fulfilled the selected export criteria.\n"},
        {{"export-mailing-list", path("db.zov"), path("kept.txt"), "--app", "Other", "--subscribers-only"},
         1,
         "tallyvane-cli: No customer fulfilled the selected export criteria.\n"},
        {{"export-delimited", path("db.zov"), path("kept.txt"), "--separator", ";", "--groups", "1,2"},
         1,
         "tallyvane-cli: No customer fulfilled the selected export criteria.\n"},
        {{"export-delimited", path("db.zov"), path("kept.txt"), "--separator", "x"}, 1, "letters or digits"},
        {{"export-delimited", path("db.zov"), path("kept.txt"), "--separator", ""},
         1,
         "enter a separation sign"},
        {{"export-mailing-list", path("db.zov"), path("kept.txt"), "--app", "Nope"},
         1,
         "no application named"},
        {{"export-mailing-list", path("missing.zov"), path("kept.txt")}, 1, "no such file"},
        {{"export-mailing-list", path("db.zov"), path("folder")}, 1, "could not be written"},
        {{"export-mailing-list", path("db.zov"), path("kept.txt"), "--groups", "12"}, 2, "not in range"},
        {{"export-mailing-list", path("db.zov"), path("kept.txt"), "--app", "Other", "--all-applications"},
         2,
         "excludes"},
        {{"export-delimited", path("db.zov"), path("kept.txt")}, 2, "--separator is required"},
    };
    // Snapshot of the database bytes, compared after all cases to show exports never save it.
    const std::string before = readFile(qpath("db.zov"));
    for (const Case& c : cases) {
        const TRun r = run(c.args);
        SCOPED_TRACE(c.message);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // Checked after each case, so the case that touched the file is the one in the trace.
        EXPECT_EQ(readFile(qpath("kept.txt")), "kept");
    }
    EXPECT_EQ(readFile(qpath("db.zov")), before) << "an export changes nothing in the database";
}

} // namespace
