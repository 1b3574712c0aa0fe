// "stats" run in-process: what each page prints as JSON on a database whose
// names are not plain ASCII, and the refusals of input that makes no sense.
// The tables and texts are checked against files by the end-to-end run.

#include "CliTestSupport.h"

#include "core/Kunde.h"
#include "core/SharewareApp.h"

#include <nlohmann/json.hpp>

using namespace clitest;

namespace {

using Json = nlohmann::json;

// Fixture: amounts are shown in Euro at 50 euro cents per dollar. Café Manager has two February
// sales, one in dollars from a country text that names no country and one in Euro from Germany.
// Other has a March dollar sale from Germany.
class StatsCommandTest : public CliTest
{
protected:
    void SetUp() override
    {
        auto list = makeList();
        list->Author().SetDefaultCurrency("Euro");
        list->Author().SetEuroCentsPerDollar("50");
        tv::TSharewareApp* cafe = list->AddApplication("Caf\xE9 Manager"); // "Café Manager"
        tv::TSharewareApp* other = list->AddApplication("Other");
        add(cafe, 45330, 1000, "$", "C\xF4te", "12-1");    // 2024-02-08, a country text naming none
        add(cafe, 45351, 2050, "Euro", "Germany", "12-2"); // 2024-02-29
        add(other, 45352, 999, "$", "Germany", "12-2");    // 2024-03-01
        ASSERT_TRUE(list->SaveToFile(qpath("db.zov")));
    }

    // add: each sale is one Kagi license, so the method page has one slice.
    static void add(tv::TSharewareApp* app, tv::TDay date, int cents, const char* currency,
                    const char* country, const char* number)
    {
        auto c = std::make_unique<tv::TKunde>(app);
        c->SetRegistrationDate(date);
        c->SetPriceCents(cents);
        c->SetCurrency(currency);
        c->SetCountry(country);
        c->SetRegistrationMethod("Kagi");
        c->SetCustomerNumber(number);
        c->SetLicenses(1);
        app->AddCustomer(std::move(c));
    }

    // stats: puts the shared period and --json in front of the given options and expects clean
    // JSON. The refusal test builds its own arguments instead.
    Json stats(std::vector<std::string> args)
    {
        args.insert(args.begin(),
                    {"stats", path("db.zov"), "--from", "2024-02", "--to", "2024-03", "--json"});
        const TRun r = run(args);
        EXPECT_EQ(r.rc, 0) << r.err;
        EXPECT_EQ(r.err, "");
        return Json::parse(r.out);
    }
};

TEST_F(StatsCommandTest, EveryPageAsJsonInTheAuthorsCurrency)
{
    const Json overTime = stats({"--page", "over-time", "--step", "1", "--app", "Caf\xC3\xA9 Manager"});
    EXPECT_EQ(overTime["title"], "Caf\xC3\xA9 Manager All Countries");
    EXPECT_EQ(overTime["label"], "Caf\xC3\xA9 Manager All Countries All Methods");
    // Café's February sales are 20.50 Euro plus 10.00 dollars, which are worth 5.00 Euro. That
    // makes 25.50, and the point is expected to show 25.
    EXPECT_EQ(overTime["points"], Json::parse(R"([{"date": "2024-03-01", "value": 25},
                                                  {"date": "2024-03-31", "value": 0}])"));

    const Json country = stats({"--page", "country"});
    EXPECT_EQ(country["title"], "Sales by country");
    EXPECT_EQ(country["label"], "There are sales from 1 Country!");
    // The country text that names no country gives no slice. Germany has 20.50 Euro plus 9.99
    // dollars worth 4.995 Euro, which is 25.495, expected as 25.49.
    EXPECT_EQ(country["slices"], Json::parse(R"([{"label": "Germany", "value": 25.49}])"));
    EXPECT_EQ(country["other"], 0.0);

    // In dollars, 20.50 Euro are 41.00, and adding 9.99 gives 50.99. The lowercase "germany" still
    // matches.
    const Json method = stats({"--page", "method", "--currency", "$", "--country", "germany"});
    EXPECT_EQ(method["slices"], Json::parse(R"([{"label": "Kagi", "value": 50.99}])"));

    // The customer number 12-2 is in both applications, and the one bar counts one customer with
    // two applications.
    const Json regular = stats({"--page", "regular", "--app", "Other"});
    EXPECT_EQ(regular, Json::parse(R"({"title": "Regular Customers",
                                       "bars": [{"label": "2 Applications", "count": 1}]})"));

    // No sale was made through PayPal.
    const Json report = stats({"--page", "report", "--method", "PayPal"});
    EXPECT_EQ(report["text"], "There were no sales within the specified time period.");
}

TEST_F(StatsCommandTest, RefusesOptionsThatMakeNoSense)
{
    struct Case
    {
        std::vector<std::string> args;
        int rc;
        std::string message;
    };
    // Values outside a fixed list of choices give exit code 2, and every other refusal gives 1.
    // Each message only has to appear within stderr.
    const Case cases[] = {
        {{"--page", "country", "--country", "Germany"}, 1, "--country does not apply to --page country"},
        {{"--page", "method", "--method", "Kagi"}, 1, "--method does not apply to --page method"},
        {{"--page", "regular", "--currency", "$"}, 1, "--currency does not apply to --page regular"},
        {{"--page", "over-time", "--cut-below", "5"}, 1, "--cut-below does not apply to --page over-time"},
        {{"--page", "country", "--step", "2"}, 1, "--step does not apply to --page country"},
        {{"--page", "method", "--include-unparseable"}, 1, "--include-unparseable does not apply"},
        {{"--page", "report", "--from", "2024-3"}, 1, "--from \"2024-3\": expected a month YYYY-MM"},
        {{"--page", "report", "--to", "2051-01"}, 1, "--to \"2051-01\": expected a month"},
        {{"--page", "report", "--from", "2024-04", "--to", "2024-03"}, 1, "the period ends before it starts"},
        {{"--page", "over-time", "--step", "13"}, 1, "--step 13: from 1 to 12 months"},
        {{"--page", "over-time", "--step", "0", "--unit", "days"}, 1, "--step 0: from 1 to 31 days"},
        {{"--page", "country", "--cut-below", "31"}, 1, "--cut-below 31: from 1 to 30 percent"},
        {{"--page", "report", "--country", "Atlantis"}, 1, "--country \"Atlantis\": no country of the list"},
        {{"--page", "report", "--app", "Caf\xC3\xA9"}, 1, "no application named \"Caf\xC3\xA9\""},
        {{"--page", "pie"}, 2, "--page: pie not in"},
        {{"--page", "report", "--currency", "DM"}, 2, "--currency: DM not in"},
    };
    // SCOPED_TRACE prints the arguments of a failing case.
    for (const Case& c : cases) {
        std::vector<std::string> args = {"stats", path("db.zov")};
        args.insert(args.end(), c.args.begin(), c.args.end());
        SCOPED_TRACE(testing::PrintToString(c.args));
        const TRun r = run(args);
        EXPECT_EQ(r.rc, c.rc);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        // A refusal prints nothing on stdout.
        EXPECT_EQ(r.out, "");
    }
    // A missing database file is refused with "no such file".
    const TRun missing = run({"stats", path("none.zov"), "--page", "report"});
    EXPECT_EQ(missing.rc, 1);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
}

} // namespace
