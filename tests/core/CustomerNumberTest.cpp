// Customer numbers: reading, writing, ordering, and the next free number.
#include "core/CustomerNumber.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

using namespace tv;

namespace {

TDay dayOf(const char* iso)
{
    return *parseIsoDay(iso);
}

} // namespace

// Each reader on the same texts. The rows marked "differed" were read
// differently by one of the places that used to parse numbers on their own.
TEST(CustomerNumber, ReadersTable)
{
    struct Parts
    {
        int year, month, day, counter;
    };
    const struct
    {
        const char* text;
        std::optional<Parts> parsed; // ParseCustomerNumber
        const char* date;            // CustomerNumberDate; "" for none
        std::optional<int> counter;  // CustomerNumberCounter
    } cases[] = {
        {"030502-0", Parts{2002, 3, 5, 0}, "2002-03-05", 0},
        {"123101-9", Parts{2001, 12, 31, 9}, "2001-12-31", 9},
        {"030502-10", Parts{2002, 3, 5, 10}, "2002-03-05", 10},
        {"010170-3", Parts{1970, 1, 1, 3}, "1970-01-01", 3},
        {"123169-3", Parts{2069, 12, 31, 3}, "2069-12-31", 3},
        // A date that does not exist still orders; it sets no DateEntered.
        {"133202-1", Parts{2002, 13, 32, 1}, "", 1},
        {"043002-1", Parts{2002, 4, 30, 1}, "2002-04-30", 1},
        {"043102-1", Parts{2002, 4, 31, 1}, "", 1},
        // The date alone needs only six leading digits.
        {"030502", std::nullopt, "2002-03-05", std::nullopt},
        {"0305020", std::nullopt, "2002-03-05", std::nullopt},
        {"03050", std::nullopt, "", std::nullopt},
        {"030502-", std::nullopt, "2002-03-05", std::nullopt},
        {"030502-x", std::nullopt, "2002-03-05", std::nullopt},
        {"030502-2147483647", Parts{2002, 3, 5, 2147483647}, "2002-03-05", 2147483647},
        {"030502-2147483648", std::nullopt, "2002-03-05", std::nullopt},
        // differed: the list's order read a signed month, and no counter with blanks or "+".
        {"-10502-5", std::nullopt, "", 5},
        {"030502- 5", Parts{2002, 3, 5, 5}, "2002-03-05", 5},
        {"030502-+5", Parts{2002, 3, 5, 5}, "2002-03-05", 5},
        {"030502--5", Parts{2002, 3, 5, -5}, "2002-03-05", -5},
        // differed: the date of a number took a seventh character other than "-".
        {"030502x5", std::nullopt, "2002-03-05", 5},
        {"ab0502-1", std::nullopt, "", 1},
        {"", std::nullopt, "", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + '"');
        const auto parsed = ParseCustomerNumber(c.text);
        ASSERT_EQ(parsed.has_value(), c.parsed.has_value());
        if (parsed) {
            EXPECT_EQ(parsed->year, c.parsed->year);
            EXPECT_EQ(parsed->month, c.parsed->month);
            EXPECT_EQ(parsed->day, c.parsed->day);
            EXPECT_EQ(parsed->counter, c.parsed->counter);
        }
        const auto date = CustomerNumberDate(c.text);
        EXPECT_EQ(date ? formatIsoDay(*date) : std::string(), c.date);
        EXPECT_EQ(CustomerNumberCounter(c.text), c.counter);
    }
}

TEST(CustomerNumber, CounterAfterPrefixTakesOnlyWhatTheNumberingWrites)
{
    const struct
    {
        const char* text;
        std::optional<long> counter;
    } cases[] = {
        {"030502-0", 0},
        {"030502-7", 7},
        {"030502-123", 123},
        {"030502-007", std::nullopt},
        {"030502-+7", std::nullopt},
        {"030502- 7", std::nullopt},
        {"030502-", std::nullopt},
        {"040502-7", std::nullopt},
        {"030502-7x", std::nullopt},
        {"030502-1234567890123456789", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CounterAfterPrefix(c.text, "030502-"), c.counter) << c.text;
}

TEST(CustomerNumber, FormatAndNextFreeNumber)
{
    const TDay day = dayOf("2002-03-05");
    EXPECT_EQ(CustomerNumberPrefix(day), "030502-");
    EXPECT_EQ(FormatCustomerNumber(day, 0), "030502-0");
    EXPECT_EQ(FormatCustomerNumber(dayOf("1999-12-31"), 42), "123199-42");
    EXPECT_EQ(FormatCustomerNumber(dayOf("2069-01-02"), 1), "010269-1");

    const std::set<std::string> taken = {"030502-0", "030502-1", "030502-3", "040502-2"};
    const auto isTaken = [&taken](const std::string& n) { return taken.count(n) != 0; };
    EXPECT_EQ(NextCustomerNumber(day, 0, isTaken), "030502-2");
    EXPECT_EQ(NextCustomerNumber(day, 3, isTaken), "030502-4");
    EXPECT_EQ(NextCustomerNumber(day, 10, isTaken), "030502-10");

    // Whatever the day, a number reads back to it.
    for (const char* iso : {"1970-01-01", "1999-12-31", "2000-02-29", "2069-12-31"}) {
        const auto back = CustomerNumberDate(FormatCustomerNumber(dayOf(iso), 5));
        ASSERT_TRUE(back.has_value()) << iso;
        EXPECT_EQ(formatIsoDay(*back), iso);
    }
}

TEST(CustomerNumber, ListOrderIsYearMonthDayCounterThenUnreadableByText)
{
    const std::vector<std::string> expected = {
        "010170-0",  // 1970
        "123199-5",  // 1999
        "123101-9",  // 31 December 2001 before ...
        "010203-0",  // ... 2 January 2003: the year counts first
        "030503-9",  // counters as integers: 9 before 10
        "030503-10", //
        "010269-0",  // 2069
        "030503-x",  // unreadable ones last, in byte order
        "Z",         "\xE9t\xE9",
    };
    std::vector<std::string> shuffled = {expected.rbegin(), expected.rend()};
    std::rotate(shuffled.begin(), shuffled.begin() + 4, shuffled.end());
    std::stable_sort(shuffled.begin(), shuffled.end(), [](const std::string& a, const std::string& b) {
        return CompareCustomerNumbers(a, b) < 0;
    });
    EXPECT_EQ(shuffled, expected);

    EXPECT_EQ(CompareCustomerNumbers("030502-1", "030502-1"), 0);
    EXPECT_EQ(CompareCustomerNumbers("030502-1", "030502-01"), 0); // the same counter
    EXPECT_EQ(CompareCustomerNumbers("x", "x"), 0);
    EXPECT_EQ(CompareCustomerNumbers("030502-1", "x"), -1);
    EXPECT_EQ(CompareCustomerNumbers("x", "030502-1"), 1);
}

TEST(TwoDigitYear, PivotIsSeventy)
{
    EXPECT_EQ(FullYearFromTwoDigits(0), 2000);
    EXPECT_EQ(FullYearFromTwoDigits(69), 2069);
    EXPECT_EQ(FullYearFromTwoDigits(70), 1970);
    EXPECT_EQ(FullYearFromTwoDigits(99), 1999);
}
