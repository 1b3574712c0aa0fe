// Money and day numbers.
#include "TestSupport.h"
#include "core/Cp1252.h"
#include "core/DayNumber.h"
#include "core/Money.h"

#include <gtest/gtest.h>

using namespace tv;

// Either a dot or a comma is the decimal mark. Digits past `digits` are dropped, not rounded:
// "1.234" gives 1.23 and "1.05" with one digit gives 1.0. A leading blank is accepted. Letters,
// trailing junk, a thousands separator, empty text and "99999999999" all give 0.
TEST(ParseDecimal, Table)
{
    const struct
    {
        const char* text;
        int digits;
        float expected;
    } cases[] = {
        {"19.95", 2, 19.95f},     {"19,95", 2, 19.95f}, {"7", 2, 7.0f},        {"1.234", 2, 1.23f},
        {"12.", 2, 12.0f},        {"abc", 2, 0.0f},     {"1,234.50", 2, 0.0f}, {"0.5", 2, 0.5f},
        {"3,14159", 2, 3.14f},    {"", 2, 0.0f},        {"1.2", 2, 1.2f},      {"1.3", 2, 1.3f},
        {"-1.50", 2, -1.5f},      {"12.3x", 2, 0.0f},   {" 5", 2, 5.0f},       {"1.05", 1, 1.0f},
        {"99999999999", 2, 0.0f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ParseDecimal(c.text, c.digits), c.expected) << '"' << c.text << '"';
}

// The rate is text, in hundredths. $ to Euro at "110" gives 1995*110/100 = 2194.5, cut to 2194.
// Euro to $ gives 1995*100/110 = 1813.6, cut to 1813. A negative amount is cut toward zero, giving
// -2194. A rate of "0" or "" gives 0. The same currency on both sides gives the amount unchanged.
TEST(ConvertCents, Table)
{
    const struct
    {
        std::int64_t amount;
        const char *from, *to, *rate;
        std::int64_t expected;
    } cases[] = {
        {1995, "$", "Euro", "110", 2194}, {1995, "Euro", "$", "110", 1813},   {500, "DM", "Yen", "110", 500},
        {500, "DM", "$", "110", 0},       {500, "Euro", "$", "0", 0},         {500, "$", "$", "110", 500},
        {1000, "$", "Euro", "29", 290},   {-1995, "$", "Euro", "110", -2194}, {500, "$", "Euro", "", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConvertCents(c.amount, c.from, c.to, c.rate), c.expected)
            << c.amount << ' ' << c.from << "->" << c.to << " at " << c.rate;
}

// 2147483647 is the largest int32, so the grouping is checked at the top of that range.
TEST(FormatCents, SeparatorsAndSign)
{
    EXPECT_EQ(FormatCents(0), "0.00");
    EXPECT_EQ(FormatCents(5), "0.05");
    EXPECT_EQ(FormatCents(199500), "1,995.00");
    EXPECT_EQ(FormatCents(2147483647), "21,474,836.47");
    EXPECT_EQ(FormatCents(-123456), "-1,234.56");
    setNumberFormat({'.', ','});
    EXPECT_EQ(FormatCents(199500), "1.995,00");
    // Restores the default separators so later tests are not affected.
    setNumberFormat({});
}

// Day 0 is 1899-12-30, so 25569 is 1970-01-01 and negative days reach back to year 1. Each pair is
// checked both ways.
TEST(DayNumber, CalendarAndText)
{
    const struct
    {
        TDay day;
        const char* iso;
    } cases[] = {{0, "1899-12-30"},     {2, "1900-01-01"},       {25569, "1970-01-01"},
                 {37320, "2002-03-05"}, {-693593, "0001-01-01"}, {2958465, "9999-12-31"},
                 {-1, "1899-12-29"}};
    for (const auto& c : cases) {
        EXPECT_EQ(formatIsoDay(c.day), c.iso);
        EXPECT_EQ(parseIsoDay(c.iso), c.day) << c.iso;
    }
    // Every int32 day has a text that reads back as the same day.
    for (TDay d : {INT32_MIN, INT32_MIN + 1, -800000, 3000000, INT32_MAX})
        EXPECT_EQ(parseIsoDay(formatIsoDay(d)), d) << d;
    for (const char* bad : {"2002-02-30", "2002-13-01", "2002-3-5x", "", "tomorrow"})
        EXPECT_FALSE(parseIsoDay(bad).has_value()) << bad;
    // Two digits each of month, day and year: 5 March 2002 gives "030502".
    EXPECT_EQ(formatMmddyy(37320), "030502");
    EXPECT_EQ(dayFromQDate(QDate(2002, 3, 5)), 37320);
    EXPECT_EQ(qdateFromDay(37320), QDate(2002, 3, 5));
}

// FixedClock pins the clock only for its scope; once it is gone, today() reads the real date
// again, which is not 2002-03-05.
TEST(Clock, FixedAndEnvironment)
{
    {
        tvtest::FixedClock clock(QDateTime(QDate(2002, 3, 5), QTime(14, 30)));
        EXPECT_EQ(TClock::today(), 37320);
        TMyTime t;
        t.SetToNow();
        // 14:30 has no fraction of a second, so the part after the point is 0.
        EXPECT_EQ(t.AfterPoint(), 0u);
    }
    EXPECT_NE(TClock::today(), 37320);
}

TEST(MyTime, FromDate)
{
    TMyTime t;
    // BeforePoint counts seconds from 1970-01-01, so one day later gives 86400.
    t.SetFromDate(25570); // 2 January 1970
    EXPECT_EQ(t.BeforePoint(), 86400);
    t.SetFromDate(25569);
    EXPECT_EQ(t.BeforePoint(), 0);
    EXPECT_EQ(t.Precision(), 3u);
    // Precisions 0 and 6 are refused.
    EXPECT_THROW(TMyFloat(1, 0, 0), std::logic_error);
    EXPECT_THROW(TMyFloat(1, 0, 6), std::logic_error);
    EXPECT_THROW(TMyFloat(1, 1234, 3), std::logic_error); // a fraction must stay below its divisor
    EXPECT_EQ(TMyFloat(1, 999, 3).BeforePoint(), 1);
}

// Bytes 1 to 255 are converted to UTF-8 and back; `ok` stays true only if every character has a
// byte in Windows-1252.
TEST(Cp1252, RoundTripOfEveryByte)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    const std::string utf8 = cp1252ToUtf8(all);
    bool ok = true;
    EXPECT_EQ(utf8ToCp1252(utf8, &ok), all);
    EXPECT_TRUE(ok);
    EXPECT_EQ(cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
    EXPECT_EQ(utf8ToCp1252("\xE2\x82\xAC 5"), "\x80 5");
    ok = true;
    // A character with no byte becomes "?", and `ok` is cleared.
    EXPECT_EQ(utf8ToCp1252("\xE4\xB8\xAD", &ok), "?"); // no such character in Windows-1252
    EXPECT_FALSE(ok);
}
