/*
 * Tests the fixed reference lists, which are the 237 country names, the arrangements built from
 * them, the lookup of a country name by a two-letter code, the 32 registration method names with
 * their two groups, the currency names and the email plausibility rule. Two helpers do the shared
 * work: one searches the country list by exact text, and the other splits the delivered "Country
 * Codes.txt" into lines. The format test checks those lines one by one and matches each name
 * against the country list. Every expectation compares whole strings, so trailing blanks and
 * letter case are part of what is checked.
 */
#include "core/ReferenceLists.h"

#include "TestSupport.h"
#include "core/ApplicationList.h"
#include "core/SharewareApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <sstream>

namespace {

using tv::CountryNames;

// Linear search by exact string equality, so "Iran" and "Iran " are different entries.
bool inCountryList(const std::string& name)
{
    const auto& all = CountryNames();
    return std::find(all.begin(), all.end(), name) != all.end();
}

// getline splits at '\n' only, so a final newline adds no empty line but a '\r' would stay in the
// line, which the format test then catches.
std::vector<std::string> countryCodeFileLines()
{
    const std::string bytes = tvtest::readAll(QStringLiteral(TALLYVANE_SOURCE_DATA_DIR "/Country Codes.txt"));
    std::vector<std::string> lines;
    std::istringstream in(bytes);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(ReferenceListsCountries, HasAll237NamesUniqueAndInAlphabeticalOrder)
{
    const auto& names = CountryNames();
    ASSERT_EQ(names.size(), 237u);
    EXPECT_EQ(names.front(), "Afghanistan");
    EXPECT_EQ(names.back(), "Zimbabwe");
    // A set drops duplicates, so equal sizes mean no name occurs twice.
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    // Strict less-than on each neighbouring pair proves both the order and the uniqueness by plain
    // byte comparison, in which upper-case letters sort before lower-case ones.
    for (std::size_t i = 1; i < names.size(); ++i)
        EXPECT_LT(names[i - 1], names[i]) << "at " << i;
}

TEST(ReferenceListsCountries, NamesWithCommaOrTrailingBlankAreKeptWhole)
{
    for (const char* name : {"Korea, North", "Korea, South", "Moldova, Republic Of", "Iran ", "Lao ",
                             "South Georgia ", "Vatican ", "Cote D'ivoire", "Virgin Islands (U.S.)"})
        EXPECT_TRUE(inCountryList(name)) << '"' << name << '"';
    // Comparisons are exact: the blank is part of the name.
    for (const char* name : {"Iran", "Lao", "South Georgia", "Vatican", "Korea", "North", "germany"})
        EXPECT_FALSE(inCountryList(name)) << '"' << name << '"';
    // The count must be exactly 4, so the four blank-ended names checked above are the only ones.
    const auto blankEnded = std::count_if(CountryNames().begin(), CountryNames().end(),
                                          [](const std::string& n) { return !n.empty() && n.back() == ' '; });
    EXPECT_EQ(blankEnded, 4);
}

TEST(ReferenceListsCountries, FavouritesAPutsThirteenCountriesBeforeTheFullList)
{
    const auto list = tv::CountrySelectionList(tv::TCountryArrangement::FavouritesA);
    // The 13 favourites are followed by the whole list, so each favourite appears twice: 13 + 237
    // = 250 entries.
    ASSERT_EQ(list.size(), 13u + 237u);
    const std::vector<std::string> top(list.begin(), list.begin() + 13);
    EXPECT_EQ(top, (std::vector<std::string>{"United States", "Canada", "United Kingdom", "Germany", "Sweden",
                                             "Switzerland", "Austria", "France", "Italy", "Spain", "Denmark",
                                             "Australia", "Brazil"}));
    // The three-iterator std::equal compares all 237 names against the part that starts right
    // after the favourites block.
    EXPECT_TRUE(std::equal(CountryNames().begin(), CountryNames().end(), list.begin() + 13));
    // Both "Germany" entries are the same text, so a choice from either block stores the same value.
    const auto first = std::find(list.begin(), list.end(), "Germany");
    // Searching again from just past the first hit finds the copy inside the full list.
    const auto second = std::find(first + 1, list.end(), "Germany");
    ASSERT_NE(second, list.end());
    EXPECT_LT(first - list.begin(), 13);
    EXPECT_GE(second - list.begin(), 13);
    EXPECT_EQ(*first, *second);
}

TEST(ReferenceListsCountries, FavouritesBStartsWithNoneThenItsOwnFavourites)
{
    // FavouritesB also has a 13-entry head, but its first entry is "None", which is not in
    // CountryNames, and its favourites differ in choice and order from FavouritesA.
    const auto list = tv::CountrySelectionList(tv::TCountryArrangement::FavouritesB);
    const std::vector<std::string> top{"None",   "United States", "Canada",     "United Kingdom", "Germany",
                                       "France", "Spain",         "Brazil",     "Italy",          "Australia",
                                       "Sweden", "Denmark",       "Netherlands"};
    ASSERT_EQ(list.size(), top.size() + 237u);
    EXPECT_TRUE(std::equal(top.begin(), top.end(), list.begin()));
    EXPECT_TRUE(std::equal(CountryNames().begin(), CountryNames().end(), list.begin() + top.size()));
}

TEST(ReferenceListsCountries, StatisticsOrderHasEveryCountryOnceFavouritesFirst)
{
    // The same 237 names are reordered with no repeats: the 13 FavouritesA names come first, then
    // the other 224 sorted, so unlike the selection list the favourites are not repeated.
    const auto list = tv::CountriesForStatistics();
    ASSERT_EQ(list.size(), 237u);
    EXPECT_EQ(std::set<std::string>(list.begin(), list.end()),
              std::set<std::string>(CountryNames().begin(), CountryNames().end()));
    const auto favA = tv::CountrySelectionList(tv::TCountryArrangement::FavouritesA);
    EXPECT_TRUE(std::equal(favA.begin(), favA.begin() + 13, list.begin()));
    EXPECT_TRUE(std::is_sorted(list.begin() + 13, list.end()));
    // Afghanistan is not a FavouritesA entry, so it heads the sorted rest at index 13.
    EXPECT_EQ(list[13], "Afghanistan");
}

TEST(ReferenceListsCountryCodes, FirstMatchingLineGivesTheNameFromColumnFour)
{
    // The lines mimic the "CC Name" form, with an empty and a one-character line placed among
    // valid ones so the lookup must pass over them without a match.
    const std::vector<std::string> lines{
        "AF Afghanistan", "", "x", "DE Germany", "de Deutschland", "IR Iran ", "KR Korea, South"};
    struct Case
    {
        const char* code;
        std::optional<std::string> name;
    } const cases[] = {
        {"AF", "Afghanistan"},  // the first line
        {"DE", "Germany"},      // also on a later line: the first wins
        {"de", "Germany"},      // lower-case code
        {"IR", "Iran "},        // the name keeps its trailing blank
        {"KR", "Korea, South"}, //
        {"XX", std::nullopt},   // unknown
        {"", std::nullopt},     // short lines never match an empty code
        {"D", std::nullopt},    //
    };
    // The result is the text from the fourth character on, taken from the first line whose code
    // matches regardless of case, so "de" stops at "DE Germany" before reaching "de Deutschland".
    for (const auto& c : cases)
        EXPECT_EQ(tv::CountryNameForCode(lines, c.code), c.name) << '"' << c.code << '"';
    // An empty line list gives no name.
    EXPECT_EQ(tv::CountryNameForCode({}, "DE"), std::nullopt);
}

TEST(ReferenceListsCountryCodes, DeliveredFileNamesOnlyListCountriesWithUniqueCodes)
{
    const auto lines = countryCodeFileLines();
    ASSERT_FALSE(lines.empty());
    std::set<std::string> codes;
    for (const auto& line : lines) {
        // Each line must be two upper-case ASCII letters, one blank, and a name that is exactly
        // one CountryNames entry, trailing blank included.
        ASSERT_GE(line.size(), 4u) << '"' << line << '"';
        EXPECT_TRUE(line[0] >= 'A' && line[0] <= 'Z' && line[1] >= 'A' && line[1] <= 'Z') << line;
        EXPECT_EQ(line[2], ' ') << line;
        EXPECT_TRUE(inCountryList(line.substr(3))) << '"' << line << '"';
        // insert reports false for a code already seen, which flags the duplicate line.
        EXPECT_TRUE(codes.insert(line.substr(0, 2)).second) << "duplicate code in " << line;
        EXPECT_EQ(line.find('\r'), std::string::npos) << line;
        // Only printable ASCII 0x20 to 0x7E passes, so tabs and non-ASCII bytes fail.
        EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char ch) { return ch >= 0x20 && ch < 0x7F; }))
            << line;
    }
}

TEST(ReferenceListsCountryCodes, ApplicationResolvesCodesFromTheDeliveredFile)
{
    // Builds an application list over the source data folder, so the application overload resolves
    // codes from the delivered file.
    auto list = tvtest::makeList(QStringLiteral(TALLYVANE_SOURCE_DATA_DIR));
    tv::TSharewareApp* app = list->AddApplication("Test");
    ASSERT_NE(app, nullptr);
    const struct
    {
        const char* code;
        const char* name;
    } cases[] = {
        {"US", "United States"}, {"GB", "United Kingdom"}, {"DE", "Germany"},     {"de", "Germany"},
        {"KR", "Korea, South"},  {"KP", "Korea, North"},   {"IR", "Iran "},       {"VA", "Vatican "},
        {"LA", "Lao "},          {"GS", "South Georgia "}, {"CH", "Switzerland"}, {"AF", "Afghanistan"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(tv::CountryNameForCode(*app, c.code), std::optional<std::string>(c.name)) << c.code;
    EXPECT_EQ(tv::CountryNameForCode(*app, "QQ"), std::nullopt);
}

TEST(ReferenceListsMethods, ThirtyTwoMethodsInTheirOrder)
{
    const auto& methods = tv::RegistrationMethodNames();
    // The web-address registration service constant sits at index 20, between "Yaskifo" and
    // "Software Library".
    ASSERT_EQ(methods.size(), 32u);
    EXPECT_EQ(methods.front(), "Credit Card");
    EXPECT_EQ(methods[19], "Yaskifo");
    EXPECT_EQ(methods[20], tv::kWebAddressRegistrationService);
    EXPECT_EQ(methods[21], "Software Library");
    EXPECT_EQ(methods.back(), "Other");
    EXPECT_EQ(std::set<std::string>(methods.begin(), methods.end()).size(), 32u);
}

TEST(ReferenceListsMethods, GroupsMatchExactTextOnly)
{
    const struct
    {
        const char* method;
        bool one, two;
    } cases[] = {
        {"GetSoftware", true, false}, {"Software Library", true, false},
        {"ShareIt", false, true},     {"PSL", false, true},
        {"Netsales", false, true},    {"Qwerks", false, true},
        {"ClickBank", false, true},   {"ESellerate", false, true},
        {"PrismComm", false, true},   {"Ziegler", false, true},
        {"PayPal", false, true},      {"getsoftware", false, false},
        {"Paypal", false, false},     {"SHAREIT", false, false},
        {"PayPal ", false, false},    {"Credit Card", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        // Both groups match exact text only, so a change of case, a trailing blank or an empty
        // string falls outside both, and none of these methods is in both groups.
        EXPECT_EQ(tv::IsInMethodGroupOne(c.method), c.one) << '"' << c.method << '"';
        EXPECT_EQ(tv::IsInMethodGroupTwo(c.method), c.two) << '"' << c.method << '"';
    }
}

TEST(ReferenceListsCurrencies, DollarThenEuro)
{
    // The order matters as well as the contents: "$" comes first.
    EXPECT_EQ(tv::CurrencyNames(), (std::vector<std::string>{"$", "Euro"}));
}

// The rule needs at least six characters, no '@' first, some '@', and a first '.' that is not the
// last character. Nothing else is checked.
TEST(IsValidEmailAddress, AppliesTheLoosePlausibilityRule)
{
    const struct
    {
        const char* text;
        bool valid;
    } cases[] = {
        {"a@b.cd", true},               // exactly 6 characters
        {"a@b.c", false},               // 5 characters
        {"@abc.de", false},             // "@" first
        {"abcdef.gh", false},           // no "@"
        {"ab@cde", false},              // no "."
        {"abc@de.", false},             // the only "." is the last character
        {"a.b@cd", true},               // a "." before the "@" is enough
        {"a.b@cd.", true},              // the first "." decides, not the last
        {"a b@c.de", true},             // blanks are allowed
        {"ab@@c.d", true},              // nothing else is checked
        {"", false},                    //
        {"john.doe@example.com", true}, //
    };
    // For example, "abc@de." fails because its first '.' is also its last character, while
    // "a.b@cd." passes because its first '.' is at index 1.
    for (const auto& c : cases)
        EXPECT_EQ(tv::IsValidEmailAddress(c.text), c.valid) << '"' << c.text << '"';
}
