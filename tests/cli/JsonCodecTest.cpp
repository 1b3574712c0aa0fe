// The JSON form of a database: which keys hold what, and how texts, dates and
// the text-coded fields come out.

#include "CliTestSupport.h"

#include "cli/JsonCodec.h"
#include "core/Stream.h"

using namespace clitest;
using tv::cli::TJson;

namespace {

// The rich sample as the program reads it back from its file.
TJson dumpOfRichSample()
{
    // Writes the sample to bytes and reads it into a fresh list, so the dump shows what survives
    // the file format, not the in-memory values.
    auto written = makeList();
    fillRichSample(*written);
    std::string bytes;
    {
        // The inner scope ends the writer after flush, before bytes is read below.
        tv::TStreamWriter out(bytes);
        written->WriteDatabase(out, false);
        out.flush();
    }
    auto read = makeList();
    tv::TStreamReader in(bytes.data(), bytes.size());
    // A failed read is reported, but the dump of whatever was read is still returned.
    EXPECT_TRUE(read->ReadDatabase(in, true, false));
    return tv::cli::databaseToJson(*read);
}

// Lists the keys in the object's own order. The expected lists in EveryRecordFieldHasItsKey are
// not alphabetical, so TJson keeps the order in which the codec inserted them.
std::vector<std::string> keys(const TJson& object)
{
    std::vector<std::string> k;
    for (const auto& [key, value] : object.items())
        k.push_back(key);
    return k;
}

} // namespace

TEST(JsonCodec, DumpConvertsWindows1252TextsToUtf8)
{
    const TJson j = dumpOfRichSample();
    const TJson& customer = j["applications"][0]["customers"][0];
    EXPECT_EQ(customer["FirstName"], "Ren\u00e9");
    EXPECT_EQ(customer["Address"], "Address 0 \u00e9\u20ac");
    // The five bytes Windows-1252 leaves undefined pass as the C1 controls.
    EXPECT_EQ(customer["Comments"], "first line\r\nsecond line \u0081\r\n");
    // The card fields are joined by backslashes and converted like any other text.
    EXPECT_EQ(customer["CreditCardData"], "4111\\Visa\\Ren\u00e9\\12/29\\");
    EXPECT_EQ(j["applications"][1]["Name"], "Tally Lite \u00e9");
    EXPECT_EQ(j["generalNotes"], "Notes with \u20ac and\r\nlines\ttabs and \"quotes\"");
    EXPECT_EQ(j["outbox"][0]["Info"][0], "Hello <RFNAME> \u20ac");
    EXPECT_EQ(j["author"]["Signature"], "Regards\r\nRen\u00e9");
}

TEST(JsonCodec, DumpWritesDatesAsCalendarDays)
{
    const TJson j = dumpOfRichSample();
    const TJson& app = j["applications"][0];
    // Day numbers count from 1899-12-30 as day 0, so day 37000 is 2001-04-19.
    EXPECT_EQ(app["ReleaseDate"], "2001-04-19");                      // day 37000
    EXPECT_EQ(app["customers"][0]["RegistrationDate"], "2002-03-05"); // day 37320
    EXPECT_EQ(app["history"][1]["ReleaseDate"], "1899-12-30");        // day 0
    // Days far outside the usual years keep a sign and all their digits.
    EXPECT_EQ(app["customers"][1]["PromisedToPayDate"], "-0017-06-18");
    EXPECT_EQ(app["customers"][0]["PromisedToPayDate"], "+10113-09-19");
    EXPECT_EQ(j["outbox"][2]["Created"], "1899-12-30");
}

// Fields stored as text stay strings even when they look numeric, and "abc" shows the text is not
// parsed. RecipientScope and IncludeCountries are typed, so -5 and true come out as a number and a
// boolean.
TEST(JsonCodec, DumpKeepsTextCodedFieldsAsStored)
{
    const TJson j = dumpOfRichSample();
    const TJson& stationeries = j["stationeries"];
    ASSERT_EQ(stationeries.size(), 3u);
    // Sorted by name as the list keeps them, with the selection following.
    EXPECT_EQ(stationeries[0]["Name"], "Payment reminder");
    EXPECT_EQ(stationeries[2]["Name"], "Zebra");
    // Index 2 of the sorted list, which is Zebra, so the selection follows the sort rather than
    // the insertion order.
    EXPECT_EQ(j["selectedStationery"], 2);
    EXPECT_EQ(stationeries[0]["OrderDate"], "37320");
    EXPECT_EQ(stationeries[0]["OrderDateFilter"], "1");
    EXPECT_EQ(stationeries[0]["OrderDateAfter"], "0");
    EXPECT_EQ(stationeries[1]["AttachKeyFile"], "1");
    EXPECT_EQ(stationeries[2]["AttachKeyFile"], "");
    EXPECT_EQ(stationeries[2]["OrderDate"], "abc");
    EXPECT_EQ(stationeries[2]["RecipientScope"], -5);
    EXPECT_EQ(stationeries[1]["IncludeCountries"], true);
    EXPECT_EQ(stationeries[1]["Countries"],
              TJson::parse(R"(["None","None","Germany","None","None","None"])"));

    const TJson& bugs = j["applications"][0]["bugs"];
    EXPECT_EQ(bugs[0]["Kind"], "0");
    EXPECT_EQ(bugs[0]["Priority"], "5");
    EXPECT_EQ(bugs[0]["Importance"], "3");
    EXPECT_EQ(bugs[0]["FixedInVersion"], "None yet");
    // An empty stored importance stays an empty string instead of becoming 0.
    EXPECT_EQ(bugs[1]["Importance"], "");
    EXPECT_EQ(j["applications"][0]["PriceUSCents"], "1995");
    EXPECT_EQ(j["applications"][0]["PriceEuroCents"], "2195");
}

TEST(JsonCodec, DumpKeepsNumbersFlagsAndListsTyped)
{
    const TJson j = dumpOfRichSample();
    EXPECT_EQ(j["version"], "1.2");
    EXPECT_EQ(j["currentApplication"], 1);
    const TJson& customers = j["applications"][0]["customers"];
    EXPECT_EQ(customers[0]["Newsletter"], true);
    EXPECT_EQ(customers[1]["Newsletter"], false);
    EXPECT_EQ(customers[0]["Status"], 13);
    // Values out of any expected range, such as status 200, licenses -3 and size -1, are dumped
    // unchanged.
    EXPECT_EQ(customers[2]["Status"], 200); // kept as stored, though no status has that code
    EXPECT_EQ(customers[2]["Licenses"], -3);
    EXPECT_EQ(customers[1]["PriceCents"], 3990);
    EXPECT_EQ(j["applications"][0]["InstalledSizeKB"], -1);

    const TJson& message = j["outbox"][0];
    EXPECT_EQ(message["TemplateBody"], TJson::parse(R"(["Dear <RFNAME>,", "", "thanks"])"));
    const TJson& mail = message["mails"][1];
    EXPECT_EQ(mail["State"], tv::kMailQueued);
    EXPECT_EQ(mail["Body"], TJson::parse(R"(["Dear René,", "", "thanks"])"));
    EXPECT_EQ(mail["Fields"][1], "r1@example.fr");
    EXPECT_EQ(mail["Attachments"], TJson::parse(R"(["/tmp/attachments/key1.txt"])"));
    // An outbox entry with nothing in it gives empty arrays, not null or missing keys.
    EXPECT_EQ(j["outbox"][2]["Info"], TJson::array());
    EXPECT_EQ(j["outbox"][2]["mails"], TJson::array());
}

TEST(JsonCodec, EveryRecordFieldHasItsKey)
{
    const TJson j = dumpOfRichSample();
    // The top level has exactly these eight keys, in this order.
    EXPECT_EQ(keys(j),
              (std::vector<std::string>{"version", "currentApplication", "selectedStationery", "author",
                                        "generalNotes", "stationeries", "applications", "outbox"}));

    std::vector<std::string> author = keys(j["author"]);
    // One key per author field, kFieldCount in all, so no field is dropped or doubled.
    EXPECT_EQ(author.size(), static_cast<std::size_t>(tv::TAuthorDetails::kFieldCount));
    EXPECT_NE(std::find(author.begin(), author.end(), "Reserved1"), author.end());
    EXPECT_EQ(j["author"]["Reserved1"], "author Reserved \u00e9");
    EXPECT_EQ(j["author"]["SmtpPassword"], "author SmtpPassword \u00e9");

    const TJson& app = j["applications"][0];
    for (const char* key : {"Name",
                            "LongDescription",
                            "ShortDescription",
                            "Status",
                            "Platforms",
                            "HomepageURL",
                            "DownloadLinks",
                            "PadFileURL",
                            "ScreenshotURL",
                            "IconURL",
                            "SupportEmail",
                            "ReleaseDate",
                            "SystemRequirements",
                            "DownloadSizeKB",
                            "InstalledSizeKB",
                            "ExpirationDate",
                            "EvaluationPeriod",
                            "PriceUSCents",
                            "PriceEuroCents",
                            "Restrictions",
                            "RegistrationInfo",
                            "KeyGeneratorLibrary",
                            "LetterTemplateFile",
                            "Reserved1",
                            "Reserved2",
                            "Reserved3",
                            "Reserved4",
                            "Reserved5",
                            "Reserved6",
                            "customers",
                            "history",
                            "bugs"})
        EXPECT_TRUE(app.contains(key)) << key;
    // 29 record fields plus customers, history and bugs make 32. With the loop above, this shows
    // no key beyond the listed ones.
    EXPECT_EQ(app.size(), 32u);
    EXPECT_EQ(app["Reserved6"], "reserved 6");
    EXPECT_EQ(app["KeyGeneratorLibrary"], "/opt/keygen.so");

    // Each customer text under its own name, so a mix-up of two fields shows.
    const TJson& customer = app["customers"][1];
    // Every customer text plus six keys that are not texts. Each text listed below holds its own
    // name followed by " 1 é€", so two swapped keys would fail.
    EXPECT_EQ(customer.size(), static_cast<std::size_t>(tv::TKunde::kTextCount) + 6);
    for (const char* text : {"Address", "City", "Company", "Country", "EMail", "Fax", "LastName",
                             "MiddleName", "Phone", "RegistrationKeys", "State", "Zip", "RegistrationMethod",
                             "CustomData", "OrderID", "Reserved1", "Reserved2"})
        EXPECT_EQ(customer[text], std::string(text) + " 1 \u00e9\u20ac");

    EXPECT_EQ(keys(app["bugs"][1]),
              (std::vector<std::string>{"Description", "ReportedBy", "FixedInVersion", "ReportedForVersion",
                                        "Kind", "Priority", "Importance", "Reserved1", "Reserved2"}));
    EXPECT_EQ(app["bugs"][1]["Reserved2"], "r2");
    EXPECT_EQ(keys(app["history"][0]), (std::vector<std::string>{"Version", "ReleaseDate", "Notes"}));
    EXPECT_EQ(keys(j["outbox"][0]["mails"][0]),
              (std::vector<std::string>{"Fields", "Body", "State", "Attachments"}));
}

// Restoring a dump in memory gives the records back value for value; the file
// level round trip is in the command tests.
TEST(JsonCodec, ReadingTheDumpGivesTheSameRecords)
{
    const TJson j = dumpOfRichSample();
    auto list = makeList();
    tv::cli::databaseFromJson(j, *list);
    // The records must come back value for value, so the dump of the restored list must equal the
    // original dump apart from version.
    EXPECT_EQ(tv::cli::databaseToJson(*list).dump(), [&] {
        TJson expected = j;
        // version comes from the file read, and the restored list was never read from one.
        expected["version"] = ""; // nothing was read from a file
        return expected.dump();
    }());
}

TEST(JsonCodec, ReadingNeedsAnEmptyDatabase)
{
    auto list = makeList();
    list->AddApplication("There already");
    // The list already has an application, so databaseFromJson refuses with std::logic_error
    // instead of merging.
    EXPECT_THROW(tv::cli::databaseFromJson(TJson::parse(R"({"applications": [{"Name": "A"}]})"), *list),
                 std::logic_error);
}
