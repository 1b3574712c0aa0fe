// The subcommands as a user runs them: exit codes, what they print, and what
// they leave on disk.

#include "CliTestSupport.h"

#include "core/Clock.h"
#include "core/Stream.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <algorithm>

using namespace clitest;

namespace {

using Json = nlohmann::ordered_json;

// Counts newline characters, so an error message of one line ending in a newline gives 1. The
// tests use it to demand exactly one error line.
int lineCount(const std::string& s)
{
    return static_cast<int>(std::count(s.begin(), s.end(), '\n'));
}

} // namespace

// --- dump and restore ----------------------------------------------------------

TEST_F(CliTest, RestoreOfDumpGivesTheSameBytes)
{
    const std::string db = saveRichSample();
    const TRun dump = run({"dump", db});
    ASSERT_EQ(dump.rc, 0) << dump.err;
    EXPECT_EQ(dump.err, "");
    // The dump goes to a file so restore reads it by path; the route through standard input with
    // "-" is checked below.
    writeFile(qpath("rich.json"), dump.out);

    const TRun restore = run({"restore", path("rich.json"), path("copy.zov")});
    ASSERT_EQ(restore.rc, 0) << restore.err;
    EXPECT_EQ(restore.out, "");
    const std::string original = readFile(qpath("rich.zov"));
    // readFile returns "" for a missing file, so this size check keeps two missing files from
    // comparing equal.
    ASSERT_GT(original.size(), 1000u);
    // EXPECT_TRUE on == keeps a failure from printing both binary files in full.
    EXPECT_TRUE(readFile(qpath("copy.zov")) == original) << "restored file differs from the dumped one";

    // The same through standard input, and the copy dumps to the same text.
    ASSERT_EQ(run({"restore", "-", path("stdin.zov")}, dump.out).rc, 0);
    EXPECT_TRUE(readFile(qpath("stdin.zov")) == original);
    // Dumping the restored copy must give the very text it came from, so the round trip holds in
    // both directions.
    EXPECT_EQ(run({"dump", path("copy.zov")}).out, dump.out);
}

TEST_F(CliTest, RestoreReplacesAnExistingDatabaseAndKeepsItsBackup)
{
    const std::string db = saveRichSample();
    const std::string before = readFile(qpath("rich.zov"));
    writeFile(qpath("small.json"), R"({"applications": [{"Name": "Only"}]})");
    // Restoring a one-application JSON over the rich database leaves only that application. The
    // old bytes go to rich.~ov, the same name with "~ov" as its extension.
    const TRun r = run({"restore", path("small.json"), db});
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(readBack(qpath("rich.zov"))->Count(), 1u);
    EXPECT_TRUE(readFile(qpath("rich.~ov")) == before);
}

// Files whose values the readers adjust (an empty currency reads as "$"):
// the restored file holds the adjusted values, dumps the same, and is a fixed
// point from then on.
TEST_F(CliTest, RestoreSettlesValuesTheReadersAdjust)
{
    // The file is saved from code, so it holds raw values that the readers change on loading: an
    // empty currency, empty card data, an empty Euro price and an old currency byte.
    auto list = makeList();
    tv::TSharewareApp* app = list->AddApplication("Raw");
    app->Details().SetPriceEuroCents("");
    auto c = std::make_unique<tv::TKunde>(app);
    c->SetCurrency("");
    c->SetCreditCardData("");
    app->AddCustomer(std::move(c));
    list->SetCurrentApplication(app);
    list->Author().SetDefaultCurrency("\x80"); // the old way of writing "Euro"
    ASSERT_TRUE(list->SaveToFile(qpath("raw.zov")));

    const TRun first = run({"dump", path("raw.zov")});
    ASSERT_EQ(first.rc, 0) << first.err;
    const Json j = Json::parse(first.out);
    // The dump shows the values as read. The old byte becomes "Euro", the never-set rate becomes
    // "100", the empty Euro price "0", the empty currency "$", and the empty card data four
    // backslashes (the C++ literal holds four).
    EXPECT_EQ(j["author"]["DefaultCurrency"], "Euro");
    EXPECT_EQ(j["author"]["EuroCentsPerDollar"], "100");
    EXPECT_EQ(j["applications"][0]["PriceEuroCents"], "0");
    EXPECT_EQ(j["applications"][0]["customers"][0]["Currency"], "$");
    EXPECT_EQ(j["applications"][0]["customers"][0]["CreditCardData"], "\\\\\\\\");

    // Restoring the dump writes the adjusted values. Dumping that file gives the same text, and
    // restoring again gives the same bytes, so a single pass settles a file.
    ASSERT_EQ(run({"restore", "-", path("settled.zov")}, first.out).rc, 0);
    const TRun second = run({"dump", path("settled.zov")});
    EXPECT_EQ(second.out, first.out);
    ASSERT_EQ(run({"restore", "-", path("again.zov")}, second.out).rc, 0);
    EXPECT_TRUE(readFile(qpath("again.zov")) == readFile(qpath("settled.zov")));
}

// A hand-written JSON may hold such values too; the file restore makes from
// it is already settled, so its dump restores to the same bytes.
TEST_F(CliTest, RestoreOfRawValuesWritesASettledFile)
{
    // In raw JSON an empty DefaultCurrency reads as "$", not "Euro", and the card data is a single
    // backslash.
    const std::string json = R"({
      "author": {"DefaultCurrency": "", "EuroCentsPerDollar": ""},
      "selectedStationery": 0,
      "stationeries": [{"Name": "b"}, {"Name": "B"}, {"Name": "a"}],
      "applications": [{"Name": "A", "PriceEuroCents": "",
                        "customers": [{"Currency": "", "CreditCardData": "\\"}]}]
    })";
    ASSERT_EQ(run({"restore", "-", path("raw.zov")}, json).rc, 0);
    const TRun dump = run({"dump", path("raw.zov")});
    ASSERT_EQ(dump.rc, 0) << dump.err;
    const Json j = Json::parse(dump.out);
    EXPECT_EQ(j["author"]["DefaultCurrency"], "$");
    // Stationeries sort by byte value, "B" before "a" before "b". So "b", selected at index 0 in
    // the JSON, ends at index 2.
    EXPECT_EQ(j["stationeries"][0]["Name"], "B");
    EXPECT_EQ(j["selectedStationery"], 2);
    ASSERT_EQ(run({"restore", "-", path("copy.zov")}, dump.out).rc, 0);
    EXPECT_TRUE(readFile(qpath("copy.zov")) == readFile(qpath("raw.zov")));
}

TEST_F(CliTest, RestoreOfAShortJsonFillsTheRecordDefaults)
{
    // Dates left out of the JSON default to the current day, as checked below; the fixed clock
    // makes that day a known value.
    const FixedToday today(2024, 6, 1);
    const std::string json = R"({
      "applications": [{"Name": "Solo", "customers": [{"LastName": "Müller €"}]}],
      "stationeries": [{"Name": "Hello"}],
      "outbox": [{"mails": [{}]}]
    })";
    const TRun r = run({"restore", "-", path("short.zov")}, json);
    ASSERT_EQ(r.rc, 0) << r.err;

    const auto list = readBack(qpath("short.zov"));
    ASSERT_EQ(list->Count(), 1u);
    const tv::TSharewareApp* app = list->GetApplication(0);
    EXPECT_EQ(list->CurrentApplication(), app);
    // Without selectedStationery in the JSON nothing is selected, even though one stationery
    // exists.
    EXPECT_EQ(list->SelectedStationery(), -1);
    EXPECT_EQ(list->Author().DefaultCurrency(), "$");
    EXPECT_EQ(list->Author().EuroCentsPerDollar(), "100");
    EXPECT_EQ(list->Author().SmtpServer(), "");
    EXPECT_EQ(list->GeneralNotes(), "");

    EXPECT_EQ(app->Details().ReleaseDate(), tv::TClock::today());
    EXPECT_EQ(app->Details().ExpirationDate(), tv::TClock::today());
    EXPECT_EQ(app->Details().PriceUSCents(), "");
    EXPECT_EQ(app->Details().PriceEuroCents(), "0");
    ASSERT_EQ(app->CustomerCount(), 1u);
    const tv::TKunde* c = app->GetCustomer(0);
    // The UTF-8 text of the JSON is stored in single-byte Windows-1252 form.
    EXPECT_EQ(c->LastName(), "M\xFCller \x80");
    EXPECT_EQ(c->FirstName(), "");
    EXPECT_EQ(c->Currency(), "$");
    // Missing card data gets the same four-backslash value as empty card data.
    EXPECT_EQ(c->CreditCardData(), "\\\\\\\\");
    EXPECT_EQ(c->Status(), tv::kStatusRegistered);
    EXPECT_FALSE(c->Newsletter());
    EXPECT_EQ(c->RegistrationDate(), 0);
    EXPECT_TRUE(app->HistoryList().empty());
    EXPECT_TRUE(app->BugList().empty());

    ASSERT_EQ(list->Stationeries().Count(), 1u);
    const tv::TStationery* s = list->Stationeries().At(0);
    EXPECT_EQ(s->Name(), "Hello");
    EXPECT_EQ(s->AttachKeyFileText(), "0");
    for (int i = 0; i < tv::TStationery::kCountryCount; ++i)
        EXPECT_EQ(s->Country(i), "None");

    ASSERT_EQ(list->OutBox().Count(), 1u);
    const tv::TOutgoingMessage* msg = list->OutBox().Messages()[0].get();
    // A message given only a mail list still gets ten empty info lines. Its mail gets ten empty
    // fields and the queued state.
    EXPECT_EQ(msg->Info(), std::vector<std::string>(10));
    ASSERT_EQ(msg->Mails().size(), 1u);
    EXPECT_EQ(msg->Mail(0)->State(), tv::kMailQueued);
    EXPECT_EQ(msg->Mail(0)->Fields(), std::vector<std::string>(10));
}

// selectedStationery counts in the order of the JSON; the list sorts itself by
// name, and the selection goes with its stationery.
TEST_F(CliTest, RestoreKeepsTheSelectedStationeryWhenTheListSorts)
{
    struct Case
    {
        int selected;
        int expected;
    };
    // The names sort to Alpha, Mike, Zulu. So JSON index 0 (Zulu) becomes 2, 1 (Alpha) becomes 0,
    // and 2 (Mike) becomes 1, while -1 and the out-of-range 7 pass through unchanged.
    for (const Case c : {Case{0, 2}, Case{1, 0}, Case{2, 1}, Case{-1, -1}, Case{7, 7}}) {
        SCOPED_TRACE(c.selected);
        const std::string json =
            R"({"applications": [{"Name": "A"}], "selectedStationery": )" + std::to_string(c.selected) +
            R"(, "stationeries": [{"Name": "Zulu"}, {"Name": "Alpha"}, {"Name": "Mike"}]})";
        ASSERT_EQ(run({"restore", "-", path("s.zov")}, json).rc, 0);
        const auto list = readBack(qpath("s.zov"));
        EXPECT_EQ(list->SelectedStationery(), c.expected);
        EXPECT_EQ(list->Stationeries().At(0)->Name(), "Alpha");
        EXPECT_EQ(list->Stationeries().At(2)->Name(), "Zulu");
        // Removing the file and its backup lets each case start with no database, so no case
        // restores over the one before.
        QFile::remove(qpath("s.zov"));
        QFile::remove(qpath("s.~ov"));
    }
}

// One refused input: a label for the trace, the JSON text, and the substrings the single error
// line must contain.
struct BadJson
{
    const char* name;
    std::string json;
    std::vector<std::string> mentions;
};

TEST_F(CliTest, RestoreRefusesJsonThatDescribesNoDatabase)
{
    // An application object left open, so each case adds its own keys and closing brackets. In
    // several cases "Status": "x" merely closes it with a valid key, so the fault lies elsewhere.
    const std::string app = R"({"applications": [{"Name": "A", )";
    // Error paths name each step as dotted keys and [index], and a key holding odd characters is
    // written as ["..."] in JSON escape form. The two length cases show the limits: 100000 bytes
    // of notes fail against 99999, and 10000 bytes of an author text fail against 9999.
    const std::vector<BadJson> cases = {
        {"unknown key deep down",
         R"({"applications": [{"Name": "A", "customers": [{"FirstName": "x", "Nickname": "y"}]}]})",
         {"applications[0].customers[0].Nickname", "unknown key"}},
        {"unknown key with a line break",
         app + R"("Col\nour": 1}]})",
         {R"(applications[0]["Col\nour"])", "unknown key"}},
        {"misspelt top-level key", R"({"aplications": [{"Name": "A"}]})", {"aplications", "unknown key"}},
        {"impossible date",
         app + R"("ReleaseDate": "2024-02-30"}]})",
         {"applications[0].ReleaseDate", "2024-02-30", "YYYY-MM-DD"}},
        {"date in another form",
         app + R"("customers": [{"RegistrationDate": "05.03.2002"}]}]})",
         {"applications[0].customers[0].RegistrationDate", "05.03.2002"}},
        {"date that is a number",
         app + R"("history": [{"ReleaseDate": 37320}]}]})",
         {"applications[0].history[0].ReleaseDate", "YYYY-MM-DD"}},
        {"broken JSON", R"({"applications": [)", {"invalid JSON", "line 1"}},
        {"empty input", "", {"invalid JSON"}},
        {"character outside Windows-1252",
         R"({"applications": [{"Name": "Tally 中"}]})",
         {"applications[0].Name", "U+4E2D", "Windows-1252"}},
        {"emoji in a mail line",
         app + R"("Status": "x"}], "outbox": [{"mails": [{"Body": ["hi 😀"]}]}]})",
         {"outbox[0].mails[0].Body[0]", "U+1F600"}},
        {"zero character", app + R"("Status": "x"}], "generalNotes": "a\u0000b"})", {"generalNotes", "zero"}},
        {"line break inside a line",
         app + R"("Status": "x"}], "outbox": [{"TemplateBody": ["a\r\nb"]}]})",
         {"outbox[0].TemplateBody[0]", "line break"}},
        {"string for a flag",
         app + R"("customers": [{"Newsletter": "yes"}]}]})",
         {"applications[0].customers[0].Newsletter", "true or false", "\"yes\""}},
        {"number for a text",
         app + R"("PriceUSCents": 1995}]})",
         {"applications[0].PriceUSCents", "a string"}},
        {"status beyond a byte",
         app + R"("customers": [{"Status": 256}]}]})",
         {"applications[0].customers[0].Status", "out of range"}},
        {"number beyond int32",
         app + R"("DownloadSizeKB": 2147483648}]})",
         {"applications[0].DownloadSizeKB", "out of range"}},
        {"fraction for a count",
         app + R"("customers": [{"Licenses": 1.5}]}]})",
         {"applications[0].customers[0].Licenses", "whole number"}},
        {"seven countries",
         app + R"("Status": "x"}], "stationeries": [{"Countries": ["a","b","c","d","e","f","g"]}]})",
         {"stationeries[0].Countries", "6"}},
        {"object where a list belongs",
         app + R"("customers": {}}]})",
         {"applications[0].customers", "an array"}},
        {"no application", R"({"author": {}})", {"applications", "at least one application"}},
        {"duplicate names",
         R"({"applications": [{"Name": "A"}, {"Name": "A"}]})",
         {"applications[1].Name", "already used"}},
        {"blank name", R"({"applications": [{"Name": "  "}]})", {"applications[0].Name", "blank"}},
        {"nameless application", R"({"applications": [{}]})", {"applications[0].Name", "blank"}},
        {"current application outside the list",
         R"({"applications": [{"Name": "A"}], "currentApplication": 1})",
         {"currentApplication", "1"}},
        {"array at the top", R"([{"Name": "A"}])", {"JSON object"}},
        {"notes too long",
         app + R"("Status": "x"}], "generalNotes": ")" + std::string(100000, 'x') + "\"}",
         {"generalNotes", "100000 bytes", "99999"}},
        {"author text too long",
         app + R"("Status": "x"}], "author": {"SmtpServer": ")" + std::string(10000, 'x') + "\"}}",
         {"author.SmtpServer", "9999"}},
    };
    for (const BadJson& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun r = run({"restore", "-", path("bad.zov")}, c.json);
        // Every refusal needs a non-zero exit, exactly one error line that names each expected
        // part, and no output file left behind.
        EXPECT_NE(r.rc, 0);
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        for (const std::string& m : c.mentions)
            EXPECT_NE(r.err.find(m), std::string::npos) << "\"" << m << "\" not in: " << r.err;
        EXPECT_FALSE(QFileInfo::exists(qpath("bad.zov")));
    }
}

TEST_F(CliTest, FailedRestoreLeavesTheDatabaseAlone)
{
    const std::string db = saveRichSample();
    const std::string before = readFile(qpath("rich.zov"));
    // Restore fails on the unknown key "Colour". Exit 1, unchanged database bytes and no rich.~ov
    // show that neither the replacement nor the backup happens before the input passes.
    const TRun r = run({"restore", "-", db}, R"({"applications": [{"Name": "A", "Colour": "red"}]})");
    EXPECT_EQ(r.rc, 1);
    EXPECT_TRUE(readFile(qpath("rich.zov")) == before);
    EXPECT_FALSE(QFileInfo::exists(qpath("rich.~ov")));
}

TEST_F(CliTest, RestoreNamesFilesItCannotUse)
{
    // A missing input is named with "no such file"; a missing output folder gives a single "cannot
    // write" line.
    const TRun noJson = run({"restore", path("missing.json"), path("x.zov")});
    EXPECT_EQ(noJson.rc, 1);
    EXPECT_NE(noJson.err.find("missing.json: no such file"), std::string::npos) << noJson.err;

    const TRun noFolder =
        run({"restore", "-", path("no/such/folder/x.zov")}, R"({"applications": [{"Name": "A"}]})");
    EXPECT_EQ(noFolder.rc, 1);
    EXPECT_NE(noFolder.err.find("cannot write"), std::string::npos) << noFolder.err;
    EXPECT_EQ(lineCount(noFolder.err), 1) << noFolder.err;
}

// --- dump and check on files that are no sound database ------------------------

TEST_F(CliTest, DumpAndCheckReportDamagedFiles)
{
    const std::string good = readFile(QString::fromStdString(saveRichSample()));
    struct Damaged
    {
        const char* name;
        std::string bytes;
        const char* mention;
    };
    // The first 13 bytes form the header. Replacing them with another header text is refused, and
    // a file cut right after them ends at byte 13. The last case sets the four bytes after the
    // header to all ones, which the reader reports as index -1.
    const std::vector<Damaged> cases = {
        {"empty file", "", "Stream Size Exceeded (header block, byte 0)"},
        {"a text file", "hello, this is no database\n", "not a database file"},
        {"newer format version", "NEWZOVFILE1.3" + good.substr(13), "not a database file"},
        {"cut after the header", good.substr(0, 13), "Stream Size Exceeded (header block, byte 13)"},
        {"cut short", good.substr(0, good.size() - 1), "Stream Size Exceeded"},
        {"current application -1", good.substr(0, 13) + std::string("\xff\xff\xff\xff", 4) + good.substr(17),
         "Current application index -1"},
    };
    for (const Damaged& c : cases) {
        SCOPED_TRACE(c.name);
        writeFile(qpath("damaged.zov"), c.bytes);
        const TRun check = run({"check", path("damaged.zov")});
        EXPECT_EQ(check.rc, 1);
        EXPECT_EQ(check.out, "");
        EXPECT_NE(check.err.find(c.mention), std::string::npos) << check.err;
        EXPECT_EQ(lineCount(check.err), 1) << check.err;

        const TRun dump = run({"dump", path("damaged.zov")});
        EXPECT_EQ(dump.rc, 1);
        EXPECT_EQ(dump.out, "") << "no half a JSON on failure";
        EXPECT_NE(dump.err.find(c.mention), std::string::npos) << dump.err;
    }
}

TEST_F(CliTest, CheckNamesTheBlockWhereATruncatedFileEnds)
{
    auto list = makeList();
    tv::TSharewareApp* app = list->AddApplication("A");
    auto c = std::make_unique<tv::TKunde>(app);
    c->SetComments(std::string(5000, 'x'));
    app->AddCustomer(std::move(c));
    list->SetCurrentApplication(app);
    ASSERT_TRUE(list->SaveToFile(qpath("one.zov")));
    const std::string bytes = readFile(qpath("one.zov"));
    const std::size_t comment = bytes.find(std::string(5000, 'x'));
    ASSERT_NE(comment, std::string::npos);

    // The 5000-byte comment is located in the saved bytes and the file is cut 2500 bytes into it.
    // The end then falls inside the customer record, and the message must name that block.
    writeFile(qpath("cut.zov"), bytes.substr(0, comment + 2500));
    const TRun r = run({"check", path("cut.zov")});
    EXPECT_EQ(r.rc, 1);
    EXPECT_NE(r.err.find("Stream Size Exceeded (customer block, byte "), std::string::npos) << r.err;
}

TEST_F(CliTest, CheckRefusesEveryCutOfASoundFile)
{
    const std::string db = saveRichSample();
    const TRun sound = run({"check", db});
    EXPECT_EQ(sound.rc, 0) << sound.err;
    EXPECT_EQ(sound.out, "ok\n");
    EXPECT_EQ(sound.err, "");

    const std::string bytes = readFile(QString::fromStdString(db));
    // Cuts at 0, 37, 74 and so on, always below the full size. ASSERT stops at the first prefix
    // that passes or prints more than one line.
    for (std::size_t cut = 0; cut < bytes.size(); cut += 37) {
        writeFile(qpath("cut.zov"), bytes.substr(0, cut));
        const TRun r = run({"check", path("cut.zov")});
        ASSERT_EQ(r.rc, 1) << "a file cut at byte " << cut << " passed";
        ASSERT_EQ(lineCount(r.err), 1) << r.err;
    }
}

TEST_F(CliTest, DumpAndCheckNameAMissingFile)
{
    // Both commands must exit with 1, print nothing on standard output, and name the missing file.
    for (const char* command : {"dump", "check"}) {
        SCOPED_TRACE(command);
        const TRun r = run({command, path("nowhere.zov")});
        EXPECT_EQ(r.rc, 1);
        EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("nowhere.zov"), std::string::npos) << r.err;
    }
}

// --- init -------------------------------------------------------------------

TEST_F(CliTest, InitCreatesADatabaseWithTheNamedApplications)
{
    // Names are trimmed ("  Tally Pro " becomes "Tally Pro") and stored in Windows-1252. The first
    // named application becomes current and no stationery is selected.
    const TRun r =
        run({"init", path("new.zov"), "--app", "  Tally Pro ", "--app", "Zoë", "--app", "tally pro"});
    ASSERT_EQ(r.rc, 0) << r.err;
    const auto list = readBack(qpath("new.zov"));
    ASSERT_EQ(list->Count(), 3u);
    EXPECT_EQ(list->GetApplication(0)->Name(), "Tally Pro");
    EXPECT_EQ(list->GetApplication(1)->Name(), "Zo\xEB");
    EXPECT_EQ(list->GetApplication(2)->Name(), "tally pro"); // letter case makes another name
    EXPECT_EQ(list->CurrentApplication(), list->GetApplication(0));
    EXPECT_EQ(list->SelectedStationery(), -1);
    EXPECT_EQ(run({"check", path("new.zov")}).out, "ok\n");

    // What init writes is what the program writes: a dump restores to it.
    const TRun dump = run({"dump", path("new.zov")});
    // Restoring the dump of the new file gives identical bytes, as it does for the rich sample.
    ASSERT_EQ(run({"restore", "-", path("copy.zov")}, dump.out).rc, 0);
    EXPECT_TRUE(readFile(qpath("copy.zov")) == readFile(qpath("new.zov")));
}

TEST_F(CliTest, InitRefusesBadRequests)
{
    // This file must survive. init refuses to overwrite it, which the last check confirms byte for
    // byte.
    writeFile(qpath("existing.zov"), "precious");
    struct Case
    {
        const char* name;
        std::vector<std::string> args;
        const char* mention;
    };
    // Duplicates are found after trimming, so "A" and " A " clash.
    const std::vector<Case> cases = {
        {"existing file", {"init", path("existing.zov"), "--app", "A"}, "exists already"},
        {"duplicate names",
         {"init", path("n.zov"), "--app", "A", "--app", "B", "--app", "A"},
         "\"A\" is given twice"},
        {"duplicate after trimming", {"init", path("n.zov"), "--app", "A", "--app", " A "}, "given twice"},
        {"blank name", {"init", path("n.zov"), "--app", " "}, "blank"},
        {"character outside Windows-1252", {"init", path("n.zov"), "--app", "Tally 中"}, "Windows-1252"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TRun r = run(c.args);
        EXPECT_EQ(r.rc, 1);
        EXPECT_NE(r.err.find(c.mention), std::string::npos) << r.err;
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
        // No refused init leaves n.zov behind.
        EXPECT_FALSE(QFileInfo::exists(qpath("n.zov")));
    }
    EXPECT_EQ(readFile(qpath("existing.zov")), "precious");
}

// --- the command line itself ------------------------------------------------------

TEST(CliCommandLine, UsageErrorsExitWithTwoAndHelpWithZero)
{
    // Usage mistakes exit with 2, apart from the exit 1 of failed commands. Help exits with 0 and
    // prints "Usage" on standard output, while every error case must print something on standard
    // error.
    struct Case
    {
        std::vector<std::string> args;
        int rc;
    };
    // The cases are no arguments, an unknown command, a missing or extra file, init without any
    // --app, restore without its output path, and help both at the top and for one command.
    for (const Case& c : std::vector<Case>{{{}, 2},
                                           {{"frobnicate"}, 2},
                                           {{"dump"}, 2},
                                           {{"dump", "a.zov", "b.zov"}, 2},
                                           {{"init", "a.zov"}, 2},
                                           {{"restore", "a.json"}, 2},
                                           {{"--help"}, 0},
                                           {{"restore", "--help"}, 0}}) {
        const TRun r = run(c.args);
        EXPECT_EQ(r.rc, c.rc) << ::testing::PrintToString(c.args) << r.err;
        if (c.rc == 0) {
            EXPECT_NE(r.out.find("Usage"), std::string::npos) << r.out;
        } else {
            EXPECT_FALSE(r.err.empty());
        }
    }
}
