/*
 * Tests ReadOrderDate against each service's date layout. Each case builds a notification from
 * text and runs the reader under a FixedClock pinned to kNow. The result is compared with one of
 * four values: a midnight date, today at midnight, the current time, or the fallback. The cases
 * pin down behaviour as it stands, including exact-case month names, label positions and the
 * two-digit year correction.
 */
#include "import/OrderDate.h"
#include "ImportTestSupport.h"

#include <gtest/gtest.h>

using importtest::notificationOf;
using tv::TService;
using S = tv::TService;

namespace {

// The pinned clock. Readers that find no usable date return kToday (midnight of this day) or kNow
// (with its time), depending on the reader.
const QDateTime kNow(QDate(2026, 12, 13), QTime(15, 30, 45));
const QDateTime kToday(QDate(2026, 12, 13), QTime(0, 0));
// Only services without a reader return this value, so getting it back shows no reader ran.
const QDateTime kFallback(QDate(1999, 1, 2), QTime(3, 4, 5));

// One table row: a label printed on failure, the service whose layout is read, the raw
// notification text and the expected result.
struct Case
{
    const char* what;
    TService service;
    std::string text;
    QDateTime expected;
};

// The clock is pinned once for the whole table. The separator only matters for the Delimited
// service.
void runCases(const std::vector<Case>& cases, char separator = ';')
{
    importtest::FixedClock clock(kNow);
    for (const Case& c : cases) {
        tv::TNotification n = notificationOf(c.text);
        EXPECT_EQ(tv::ReadOrderDate(n, c.service, kFallback, separator), c.expected) << c.what;
    }
}

// Expected dates carry midnight because the readers keep only the calendar date.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(0, 0));
}

} // namespace

TEST(ImportOrderDate, TextDateLayouts)
{
    // Layouts A to E fall back to kToday. In the unpadded RegisterNow line the year is read one
    // character short, so "200" goes through CorrectTwoDigitYear and becomes 2100.
    runCases({
        {"A: weekday month day time year and one more character", S::RegisterNow,
         "x\r\nDate: Tue Mar 05 10:11:12 2002 \r\n", day(2002, 3, 5)},
        {"A: without the trailing character the year reads 200", S::RegisterNow,
         "Date: Tue Mar 05 10:11:12 2002\r\n", day(2100, 3, 5)},
        {"A: label inside the line", S::RegisterNow, "Order Date: Wed Dec 31 23:59:59 1997 \r\n",
         day(1997, 12, 31)},
        {"A: month names are exact", S::RegisterNow, "Date: Tue MAR 05 10:11:12 2002 \r\n", kToday},
        {"A: no date line", S::RegisterNow, "Name: Ann\r\n", kToday},
        {"B", S::CustomSystem, "Date: Tue, 05 Mar 2002 10:11:12\r\n", day(2002, 3, 5)},
        {"B: two-digit year corrected", S::CustomSystem, "Date: Tue, 05 Mar 02\r\n", day(2002, 3, 5)},
        {"B: no calendar date", S::CustomSystem, "Date: Tue, 30 Feb 2002\r\n", kToday},
        {"C", S::WebDomain, "Date: Mar 5, 2002\r\n", day(2002, 3, 5)},
        {"C: two-digit day and year", S::WebDomain, "Date: Dec 31, 99\r\n", day(1999, 12, 31)},
        {"C: no comma", S::WebDomain, "Date: Mar 5 2002\r\n", kToday},
        {"D", S::SWReg, "Date: Tue, 05 Mar 2002 10:11:12 +0000\r\n", day(2002, 3, 5)},
        {"D: unknown month", S::SWReg, "Date: Tue, 05 Mrz 2002\r\n", kToday},
        {"E", S::MystikMedia, "Trans Date: Tue, 2002 Mar 05\r\n", day(2002, 3, 5)},
        {"E: positions count from Date:, not from Trans", S::MystikMedia, "Trans Date: 2002 Mar 05\r\n",
         kToday},
        {"E: numeric month", S::MystikMedia, "Trans Date: Tue, 2002-03-05\r\n", kToday},
        {"E: needs its own label", S::MystikMedia, "Date: Tue, 2002 Mar 05\r\n", kToday},
    });
}

// Besides returning a date, the text readers rewrite the matched line in place. Most keep what
// follows the label, and RegisterNow also drops its trailing space. CustomSystem keeps the line
// from "Date:" onward.
TEST(ImportOrderDate, TextDateReadersStoreTheShortenedLine)
{
    struct Case
    {
        TService service;
        const char* line;
        const char* stored;
    } cases[] = {
        {S::RegisterNow, "Order Date: Tue Mar 05 10:11:12 2002 ", "Tue Mar 05 10:11:12 2002"},
        {S::CustomSystem, ">> Date: Tue, 05 Mar 2002", "Date: Tue, 05 Mar 2002"},
        {S::WebDomain, "Date: Mar 5, 2002", "Mar 5, 2002"},
        {S::SWReg, "Date: Tue, 05 Mar 2002 10:11:12 +0000", "Tue, 05 Mar 2002 10:11:12 +0000"},
        {S::MystikMedia, "Trans Date: Tue, 2002 Mar 05", "2002 Mar 05"},
    };
    for (const auto& c : cases) {
        // The surrounding lines check that only the date line is rewritten.
        tv::TNotification n = notificationOf(std::string("first\r\n") + c.line + "\r\nlast\r\n");
        // The returned date is ignored; only the change to n.lines is checked.
        tv::ReadOrderDate(n, c.service, kFallback, ';');
        EXPECT_EQ(n.lines, (std::vector<std::string>{"first", c.stored, "last"})) << c.line;
    }
}

// These readers fall back to kNow, not kToday. DigiBuy scans for month names and the last match
// wins, so "Jan 10 ... 2002 Mar" gives 10 March. RegSoftFirst skips the year correction, so "02"
// stays year 2. RegNet shows the pivot: 69 becomes 2069 and 70 becomes 1970.
TEST(ImportOrderDate, NumericReaders)
{
    runCases({
        {"free month", S::DigiBuy, "Date: Tue Mar 05 10:11:12 2002\r\n", day(2002, 3, 5)},
        {"free month: the last month name tested wins", S::DigiBuy, "Date: Thu Jan 10 10:11:12 2002 Mar\r\n",
         day(2002, 3, 10)},
        {"free month: none", S::DigiBuy, "Date: 2002-03-05\r\n", kNow},
        {"RegSoft month-day-year", S::RegSoftFirst, "Registration Date    : 03/05/2002\r\n", day(2002, 3, 5)},
        {"RegSoft: no year correction", S::RegSoftFirst, "Registration Date    : 03/05/02\r\n",
         QDateTime(QDate(2, 3, 5), QTime(0, 0))},
        {"Yaskifo day-month-year", S::Yaskifo, "DATE (DD/MM/YYYY) : 05/03/2002\r\n", day(2002, 3, 5)},
        {"Yaskifo: month 13", S::Yaskifo, "DATE (DD/MM/YYYY) : 05/13/2002\r\n", kNow},
        {"Shopthings", S::Shopthings,
         "We have an order for you! Transaction date (mm-dd-yyyy): 03-05-2002\r\n", day(2002, 3, 5)},
        {"NorthStar slashes", S::NorthStar, "DATE: 03/05/2002\r\n", day(2002, 3, 5)},
        {"RegNet short numbers", S::RegNet, "Order Date: 3/5/02\r\n", day(2002, 3, 5)},
        {"year 69 is 2069", S::RegNet, "Order Date: 3/5/69\r\n", day(2069, 3, 5)},
        {"year 70 is 1970", S::RegNet, "Order Date: 3/5/70\r\n", day(1970, 3, 5)},
        {"slash reader: dashes", S::RegNet, "Order Date: 2002-03-05\r\n", kNow},
        {"slash reader: label must start the line", S::RegNet, "  Order Date: 3/5/2002\r\n", kNow},
        {"slash reader: time after the year", S::GetSoftware, "ORDER_DATE: 03/05/2002 10:11\r\n", kNow},
        {"GetSoftware", S::GetSoftware, "ORDER_DATE: 03/05/2002\r\n", day(2002, 3, 5)},
        {"RegSoft second form", S::RegSoftSecond, "Registration Date : 12/31/1999\r\n", day(1999, 12, 31)},
        {"Celexis two-character year before a time", S::Celexis, "Date/Time: 03/05/02 10:11:12\r\n",
         day(2002, 3, 5)},
        {"PocketGear year up to the space", S::PocketGear, "Date\t\t\t\t\t03/05/2002 10:11 AM\r\n",
         day(2002, 3, 5)},
        {"PocketGear without a space after the year", S::PocketGear, "Date\t\t\t\t\t03/05/2002\r\n", kNow},
        {"BernardDG points before 'at'", S::BernardDG, "Date       : 05.03.2002 at 10:11\r\n",
         day(2002, 3, 5)},
        {"BernardDG short year", S::BernardDG, "Date       : 5.3.02 at 10:11\r\n", day(2002, 3, 5)},
        {"BernardDG without 'at'", S::BernardDG, "Date       : 05.03.2002\r\n", kNow},
        {"Kagi dashes", S::Kagi, "Date: 2002-03-05\r\n", day(2002, 3, 5)},
        {"Kagi short numbers", S::Kagi, "Date: 02-3-5\r\n", day(2002, 3, 5)},
        {"Kagi with a time after the day", S::Kagi, "Date: 2002-03-05 10:11:12\r\n", kNow},
        {"Software Library time stamp", S::SoftwareLibrary, "Transaction Time Stamp: 03/05/2002 10:11:12\r\n",
         day(2002, 3, 5)},
        {"Software Library no stamp", S::SoftwareLibrary, "Date: 03/05/2002\r\n", kNow},
        {"Handango purchase line", S::Handango, "Hi\r\nOn 03/05/2002 Liam purchased PocketTally.\r\n",
         day(2002, 3, 5)},
        {"Handango needs both words", S::Handango, "On 03/05/2002 Liam bought PocketTally.\r\n", kNow},
    });
}

// Splitting on ';' puts 03052002 at index 10, read as MMDDYYYY, which gives 5 March 2002. A month
// of 13, or a line with fewer fields, returns kNow.
TEST(ImportOrderDate, DelimitedColumn)
{
    const std::string line = "Ann;Lee;;a@b.com;;;;;;;03052002;KEY";
    runCases({
        {"MMDDYYYY in column 10", S::Delimited, line, day(2002, 3, 5)},
        {"no such month", S::Delimited, "Ann;Lee;;;;;;;;;13052002", kNow},
        {"too few columns", S::Delimited, "Ann;Lee", kNow},
    });
    // The separator argument replaces ';', so commas split the line instead and 12311999 gives 31
    // December 1999.
    runCases({{"another separator", S::Delimited, "Ann,Lee,,,,,,,,,12311999", day(1999, 12, 31)}}, ',');
}

// These services return the fallback untouched even when the text holds a readable date, as does a
// service code of 99.
TEST(ImportOrderDate, ServicesWithoutReaderKeepTheFallback)
{
    runCases({
        {"PSL", S::PSL, "Date: 2002-03-05\r\n", kFallback},
        {"PayPal", S::PayPal, "Date: Mar 5, 2002\r\n", kFallback},
        {"Ziegler", S::Ziegler, "Time: 10:11\r\n", kFallback},
        {"not recognised", S::Unrecognised, "", kFallback},
        {"code outside the table", static_cast<TService>(99), "", kFallback},
    });
}

// 0 and 69 gain 2000, while 70, 99 and 200 gain 1900, and 2002 is left as it is.
TEST(ImportOrderDate, TwoDigitYearCorrection)
{
    EXPECT_EQ(tv::CorrectTwoDigitYear(0), 2000);
    EXPECT_EQ(tv::CorrectTwoDigitYear(69), 2069);
    EXPECT_EQ(tv::CorrectTwoDigitYear(70), 1970);
    EXPECT_EQ(tv::CorrectTwoDigitYear(99), 1999);
    EXPECT_EQ(tv::CorrectTwoDigitYear(200), 2100);
    EXPECT_EQ(tv::CorrectTwoDigitYear(2002), 2002);
}
