// The history and bugs subcommands in-process: the options reach the
// document, where it goes, the JSON lines, and the errors.

#include "CliTestSupport.h"

#include "core/Cp1252.h"
#include "core/History.h"
#include "core/SharewareApp.h"
#include "history/HistoryDocument.h"

#include <nlohmann/json.hpp>

#include <ostream>
#include <sstream>

using namespace clitest;
using namespace tv;

namespace {

// Builds its database through the library rather than the CLI. The application is named with
// Windows-1252 byte 0xE9, while the commands pass the UTF-8 form "Pocket\xc3\xa9", so the lookup
// must match across the two encodings. m_db keeps the saved bytes for the unchanged-file checks.
// m_app is the file read back, from which the expected documents are built.
class HistoryCommand : public CliTest
{
protected:
    HistoryCommand()
    {
        auto list = makeList();
        TSharewareApp* app = list->AddApplication("Pocket\xe9");
        list->SetCurrentApplication(app);
        auto item = std::make_unique<THistoryItem>();
        item->SetVersion("1.0");
        item->SetReleaseDate(37012);
        item->SetNotes("Caf\xe9 & more");
        app->AddHistoryItem(std::move(item));
        // Arguments in JSON terms (see the bugs test): ReportedForVersion, FixedInVersion,
        // ReportedBy, Description, Kind, Priority, Importance.
        app->AddBug("Unknown / N/A", "1.0", "Ann", "Fixed <b>", TBug::kBug, 2, 3);
        // The only entry with importance 0, so --keep-importance-0 changes the document through
        // this change request.
        app->AddBug("1.0", "1.0", "Bo", "Feature\r\ntwo lines", TBug::kChangeRequest, 1, 0);
        // Byte 0x80 is the euro sign in Windows-1252. The bugs test expects it as UTF-8 E2 82 AC.
        app->AddBug("", kNoneYet, "", "Known \x80", TBug::kBug, 0, 1);
        std::string error;
        EXPECT_TRUE(list->SaveToFile(qpath("db.zov"), &error)) << error;
        m_db = readFile(qpath("db.zov"));
        // Reading the file back gives the same state the CLI will see, rather than the list still
        // in memory.
        m_app = readBack(qpath("db.zov"));
    }

    std::string document(const THistoryDocumentOptions& options) const
    {
        // The result is Windows-1252: callers convert it to UTF-8 for stdout and compare it
        // unconverted with the --output file.
        return BuildHistoryDocument(*m_app->GetApplication(0), options);
    }

    void expectDatabaseUnchanged() const { EXPECT_EQ(readFile(qpath("db.zov")), m_db); }

private:
    std::string m_db;
    std::unique_ptr<TApplicationList> m_app;
};

// One parameter of HistoryCommandFlags. name becomes the test name, flags are appended to the
// command, and adjust applies the same change to default options to build the expected document.
struct FlagsCase
{
    const char* name;
    std::vector<std::string> flags;
    // What the flags change in the default options.
    void (*adjust)(THistoryDocumentOptions&);
};

// GoogleTest calls this to print the parameter in failure messages; only the name is printed.
void PrintTo(const FlagsCase& c, std::ostream* os)
{
    *os << c.name;
}

// KeepImportance0 adds --html as well, so both option changes must reach the document together.
const FlagsCase kFlagsCases[] = {
    {"Defaults", {}, [](THistoryDocumentOptions&) {}},
    {"Html", {"--html"}, [](THistoryDocumentOptions& o) { o.html = true; }},
    {"NoFeatures", {"--no-features"}, [](THistoryDocumentOptions& o) { o.includeFeatures = false; }},
    {"NoFixed", {"--no-fixed"}, [](THistoryDocumentOptions& o) { o.includeFixedBugs = false; }},
    {"NoKnown", {"--no-known"}, [](THistoryDocumentOptions& o) { o.includeKnownBugs = false; }},
    {"KeepImportance0",
     {"--keep-importance-0", "--html"},
     [](THistoryDocumentOptions& o) {
         o.ignoreImportanceZero = false;
         o.html = true;
     }},
};

class HistoryCommandFlags : public HistoryCommand, public ::testing::WithParamInterface<FlagsCase>
{
};

TEST_P(HistoryCommandFlags, PrintTheDocumentInUtf8)
{
    std::vector<std::string> args = {"history", path("db.zov"), "--app", "Pocket\xc3\xa9"};
    args.insert(args.end(), GetParam().flags.begin(), GetParam().flags.end());
    const TRun r = run(args);
    ASSERT_EQ(r.rc, 0) << r.err;
    THistoryDocumentOptions options;
    GetParam().adjust(options);
    // stdout carries the document converted to UTF-8; stderr stays empty.
    EXPECT_EQ(r.out, cp1252ToUtf8(document(options)));
    EXPECT_EQ(r.err, "");
    expectDatabaseUnchanged();
}

// Names the instances after FlagsCase::name, for example Options/HistoryCommandFlags/Html.
INSTANTIATE_TEST_SUITE_P(Options, HistoryCommandFlags, ::testing::ValuesIn(kFlagsCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(HistoryCommand, OutputFileHoldsTheDocumentAsTheProgramSavesIt)
{
    const TRun r =
        run({"history", path("db.zov"), "--app", "Pocket\xc3\xa9", "--output", path("History.txt")});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(r.out, "");
    // Every character fits Windows-1252: the file keeps the stored bytes.
    EXPECT_EQ(readFile(qpath("History.txt")), document({}));
    expectDatabaseUnchanged();
}

TEST_F(HistoryCommand, BugsAreJsonLinesOfTheStoredFields)
{
    const TRun r = run({"bugs", path("db.zov"), "--app", "Pocket\xc3\xa9"});
    ASSERT_EQ(r.rc, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<nlohmann::json> bugs;
    // getline splits on '\n'. The "\r\n" inside the second description is escaped in the JSON, so
    // each bug still occupies one line.
    for (std::string line; std::getline(lines, line);)
        bugs.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(bugs.size(), 3u);
    // Every value is a string, Kind, Priority and Importance included. TBug::kBug shows as "0" and
    // the change request as "1".
    EXPECT_EQ(bugs[0], nlohmann::json::parse(R"({"Description": "Fixed <b>", "ReportedBy": "Ann",
        "FixedInVersion": "1.0", "ReportedForVersion": "Unknown / N/A", "Kind": "0", "Priority": "2",
        "Importance": "3", "Reserved1": "", "Reserved2": ""})"));
    EXPECT_EQ(bugs[1]["Description"], "Feature\r\ntwo lines");
    EXPECT_EQ(bugs[1]["Kind"], "1");
    EXPECT_EQ(bugs[2]["Description"], "Known \xe2\x82\xac");
    // kNoneYet is stored as the text "None yet" and passed through as such.
    EXPECT_EQ(bugs[2]["FixedInVersion"], "None yet");
    expectDatabaseUnchanged();
}

TEST_F(HistoryCommand, ErrorsAreOneLineAndExitWith1)
{
    const struct
    {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"history", path("db.zov"), "--app", "Other"},
         "tallyvane-cli: the database has no application named \"Other\"\n"},
        {{"bugs", path("db.zov"), "--app", "Other"},
         "tallyvane-cli: the database has no application named \"Other\"\n"},
        {{"history", path("missing.zov"), "--app", "Pocket\xc3\xa9"},
         "tallyvane-cli: " + path("missing.zov") + ": no such file\n"},
    };
    for (const auto& c : cases) {
        const TRun r = run(c.args);
        EXPECT_EQ(r.rc, 1) << ::testing::PrintToString(c.args);
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(r.out, "");
    }
    const TRun r =
        run({"history", path("db.zov"), "--app", "Pocket\xc3\xa9", "--output", path("no/such/dir/H.txt")});
    EXPECT_EQ(r.rc, 1);
    // Only the prefix is checked because the operating system's reason after ": " varies. The
    // newline count below makes sure the message is one line.
    EXPECT_EQ(r.err.rfind("tallyvane-cli: cannot write " + path("no/such/dir/H.txt") + ": ", 0), 0u) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    expectDatabaseUnchanged();
}

} // namespace
