/*
 * Tests the matching layer beneath the statistics pages. They cover how a customer's country text
 * resolves to one list country, which filter entries mean no restriction, which registered sales a
 * filter passes, and how cents convert between dollars and Euro at the author's rate. They also
 * check how SalesAmount and SalesQuantity sum a period across applications. Each case builds a
 * sale with statstest's TSale, adds it to an application through addSale, then checks it against a
 * matcher, converter or sum built for that case.
 */
#include "stats/SalesMatching.h"

#include "StatsTestSupport.h"

#include "core/ApplicationList.h"
#include "core/SharewareApp.h"

#include <gtest/gtest.h>

#include <limits>

using namespace tv;
using statstest::addSale;
using statstest::day;
using statstest::TSale;

namespace {

// Gives the list's name, untrimmed, or "(none)" when IndexOf returns a negative index.
std::string countryOf(TCountryResolver& resolver, const std::string& text)
{
    const int i = resolver.IndexOf(text);
    return i < 0 ? "(none)" : resolver.Names()[static_cast<std::size_t>(i)];
}

// Each sale names one country at most, by its whole name.
TEST(CountryResolver, TheWholeNameOrTheLongestContainedNameWins)
{
    TCountryResolver resolver;
    // The country list has 237 names.
    ASSERT_EQ(resolver.Names().size(), 237u);
    const std::pair<const char*, const char*> cases[] = {
        {"Germany", "Germany"},
        {"  Germany ", "Germany"},
        {"Niger", "Niger"},
        {"Nigeria", "Nigeria"}, // never Niger as well
        {"Republic of Niger", "Niger"},
        {"Lagos, Nigeria", "Nigeria"},
        {"Guinea-Bissau", "Guinea-Bissau"},
        {"Papua New Guinea", "Papua New Guinea"},
        {"Dominican Republic", "Dominican Republic"},
        {"Dominica", "Dominica"},
        {"Netherlands Antilles", "Netherlands Antilles"},
        {"Sudan", "Sudan"},
        {"Iran", "Iran "}, // the list's name carries a blank
        {"Iran ", "Iran "},
        {"Germany (West)", "Germany"},
        {"USA", "(none)"},
        {"", "(none)"},
        {"germany", "(none)"}, // comparisons keep the letter case
    };
    // Each text is resolved twice through the same resolver, so an answer already known must equal
    // the first one.
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(countryOf(resolver, text), expected);
        EXPECT_EQ(countryOf(resolver, text), expected); // and the same once known
    }
}

TEST(CountryResolver, FilterNamesAreFoundWithoutBlanksOrLetterCase)
{
    const TCountryResolver resolver;
    // Unlike IndexOf, IndexOfName trims and ignores letter case. "United States" is the list's
    // first name, and -1 means no list name matched.
    EXPECT_EQ(resolver.IndexOfName("United States"), 0);
    EXPECT_EQ(resolver.Names()[static_cast<std::size_t>(resolver.IndexOfName(" iran"))], "Iran ");
    EXPECT_EQ(resolver.Names()[static_cast<std::size_t>(resolver.IndexOfName("NIGER"))], "Niger");
    EXPECT_EQ(resolver.IndexOfName("Atlantis"), -1);
}

TEST(SalesFilter, AllEntriesOfTheFiltersMeanNoRestriction)
{
    // Blank text and any letter case of "All Countries", padded or not, mean every country. For
    // methods, the decorated "-- All Methods --" counts as well.
    for (const char* all : {"", " ", "All Countries", "ALL COUNTRIES", " all countries "})
        EXPECT_TRUE(IsAllCountries(all)) << all;
    EXPECT_FALSE(IsAllCountries("Germany"));
    for (const char* all : {"", "All Methods", "ALL METHODS", "-- All Methods --"})
        EXPECT_TRUE(IsAllMethods(all)) << all;
    EXPECT_FALSE(IsAllMethods("Kagi"));

    // A default filter spells out all applications, countries and methods in its texts.
    TSalesFilter f;
    EXPECT_EQ(ApplicationText(f), "All Applications");
    EXPECT_EQ(CountryText(f), "All Countries");
    EXPECT_EQ(MethodText(f), "All Methods");
    f.country = "Germany";
    f.method = "Kagi";
    EXPECT_EQ(CountryText(f), "Germany");
    EXPECT_EQ(MethodText(f), "Kagi");
}

TEST(SalesFilter, MatchesRegisteredSalesByCountryMethodAndExclusions)
{
    TApplicationList list;
    TSharewareApp* app = list.AddApplication("A");
    struct Case
    {
        const char* what;
        TSale sale;
        TSalesFilter filter;
        bool matches;
    };
    // Builds a filter from a country, a method and the two exclusion boxes.
    const auto filter = [](std::string country, std::string method, bool undated, bool unparseable) {
        TSalesFilter f;
        f.country = std::move(country);
        f.method = std::move(method);
        f.excludeUndated = undated;
        f.excludeUnparseable = unparseable;
        return f;
    };
    // Each sale differs from the default in one field only. The first and fourth cases show that a
    // default TSale passes "United States" and both exclusion boxes.
    const TSale promised = TSale().withStatus(kStatusPromisedToPay);
    const TSale refunded = TSale().withStatus(kStatusRefunded);
    const TSale nigeria = TSale().withCountry("Nigeria");
    const TSale shareIt = TSale().withMethod("ShareIt");
    const TSale shareItLower = TSale().withMethod("shareit");
    const TSale eSellerate = TSale().withMethod("ESellerate");
    const TSale getSoftware = TSale().withMethod("GetSoftware");
    const TSale library = TSale().withMethod("Software Library");

    // Method filters keep letter case, so "shareit" fails a "ShareIt" filter. For the same reason
    // it also escapes the undated group.
    const Case cases[] = {
        {"a plain sale", TSale{}, filter("", "", true, true), true},
        {"promised to pay is no sale", promised, filter("", "", false, false), false},
        {"refunded is no sale", refunded, filter("", "", false, false), false},
        {"country named", TSale{}, filter("United States", "", false, false), true},
        {"other country", TSale{}, filter("Canada", "", false, false), false},
        {"Nigeria is not Niger", nigeria, filter("Niger", "", false, false), false},
        {"Nigeria is Nigeria", nigeria, filter("Nigeria", "", false, false), true},
        {"a filter outside the list", TSale{}, filter("United", "", false, false), false},
        {"method equal", shareIt, filter("", "ShareIt", false, false), true},
        {"method in another case", shareItLower, filter("", "ShareIt", false, false), false},
        {"undated service excluded", shareIt, filter("", "", true, false), false},
        {"undated group is exact", shareItLower, filter("", "", true, false), true},
        {"ESellerate is undated", eSellerate, filter("", "", true, false), false},
        {"undated kept without the box", eSellerate, filter("", "", false, true), true},
        {"unparseable excluded", getSoftware, filter("", "", false, true), false},
        {"unparseable library excluded", library, filter("", "", false, true), false},
        {"unparseable kept without the box", library, filter("", "", true, false), true},
    };
    TCountryResolver resolver;
    // Every case adds its sale to the same application but checks only that entry. Matches
    // receives the index resolved from that entry's own country text.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TKunde* entry = addSale(app, c.sale);
        const TSaleMatcher matcher(c.filter, resolver);
        EXPECT_EQ(matcher.Matches(*entry, resolver.IndexOf(entry->Country())), c.matches);
    }
}

TEST(CurrencyConverter, ConvertsAtTheAuthorsRateTowardZero)
{
    TApplicationList list;
    TSharewareApp* app = list.AddApplication("A");
    struct Case
    {
        std::int32_t cents;
        const char* from;
        const char* to;
        const char* rate;
        std::int64_t expected;
    };
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Worked values: 1995 × 110 / 100 gives 2194, truncated from 2194.5. 199500 / 110 gives 1813,
    // and -219450 / 100 gives -2194 because the division goes toward zero. A rate that is not
    // whole cents, or too large for any integer, gives 0 as if there were none. A huge rate that
    // fits still stops at the largest int64 divided by 100 instead of wrapping.
    const Case cases[] = {
        {1995, "$", "$", "110", 1995},
        {1995, "$", "Euro", "110", 2194},
        {1995, "Euro", "$", "110", 1813},
        {-1995, "$", "Euro", "110", -2194},
        {1995, "Euro", "Euro", "0", 1995},
        {500, "Euro", "$", "0", 0}, // no rate: Euro sales count nothing in dollars
        {500, "$", "Euro", "0", 0},
        {500, "DM", "$", "110", 0}, // a currency the rate does not cover
        {500, "", "Euro", "110", 0},
        {500, "$", "Euro", "1.10", 0}, // the rate is whole Euro cents
        // An absurd rate neither overflows nor wraps round.
        {std::numeric_limits<std::int32_t>::max(), "$", "Euro", "922337203685477580", kMax / 100},
        {std::numeric_limits<std::int32_t>::min(), "$", "Euro", "922337203685477580", -(kMax / 100)},
        {500, "Euro", "$", "922337203685477580", 0},
        {500, "$", "Euro", "99999999999999999999999", 0}, // beyond any integer: no rate
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cents) + " " + c.from + " -> " + c.to + " at " + c.rate);
        const TKunde* entry = addSale(app, TSale(0, c.cents, c.from));
        EXPECT_EQ(TCurrencyConverter(c.to, c.rate).Convert(*entry), c.expected);
    }
}

TEST(SalesAmount, SumsTheMatchingSalesOfThePeriodInCents)
{
    TApplicationList list;
    // Rate "0" makes every Euro sale count 0 in dollars and every dollar sale count 0 in Euro.
    list.Author().SetEuroCentsPerDollar("0");
    TSharewareApp* a = list.AddApplication("A");
    TSharewareApp* b = list.AddApplication("B");
    const TDay first = day(2024, 3, 1), last = day(2024, 3, 31);
    addSale(a, TSale(first, 1000));
    addSale(a, TSale(last, 250).withCountry("Canada").withLicenses(3));
    addSale(a, TSale(last + 1, 999));
    addSale(a, TSale(first - 1, 999));
    addSale(a, TSale(first, 999).withCountry("Canada").withStatus(kStatusPromisedToPay).withLicenses(7));
    addSale(b, TSale(first + 5, 4000, "Euro").withCountry("Canada").withLicenses(2));
    addSale(b, TSale(first + 6, 300).withCountry("Canada").withMethod("PayPal").withLicenses(4));

    // March counts a's 1000 and 250 and b's 300 dollar cents. The sales a day outside and the
    // promise to pay add nothing.
    TSalesFilter all;
    EXPECT_EQ(SalesAmount(list, all, first, last), 1550); // the Euro sale counts 0 at rate 0
    // Licenses count whatever the currency, and the default sale carries one.
    EXPECT_EQ(SalesQuantity(list, all, first, last), 1 + 3 + 2 + 4);
    TSalesFilter euro;
    euro.currency = "Euro";
    // Only b's 4000 Euro cents count; the dollar sales convert to 0.
    EXPECT_EQ(SalesAmount(list, euro, first, last), 4000);

    TSalesFilter onlyA;
    onlyA.application = a;
    // Only a's 1000 + 250.
    EXPECT_EQ(SalesAmount(list, onlyA, first, last), 1250);
    TSalesFilter canadaUndated;
    canadaUndated.country = "Canada";
    canadaUndated.excludeUndated = true;
    // Canada's March sales are a's 3 licenses, b's Euro sale with 2 and b's PayPal sale with 4.
    // PayPal is undated, so its 4 drop out.
    EXPECT_EQ(SalesQuantity(list, canadaUndated, first, last), 3 + 2);
}

} // namespace
