/*
 * Tests the month-based statistics period and the over-time step. It checks how a period maps to
 * day numbers, how CheckPeriod rewrites out-of-range months and reversed bounds, and which periods
 * StoreStatsPeriod accepts. It also checks how LoadStatsPeriod and LoadOverTimeStep replace bad
 * stored text with defaults. Tests whose defaults depend on today fix the date with
 * tvtest::FixedClock. Each case builds a fresh TSettings from the application defaults, so stored
 * values cannot leak from one case into the next.
 */
#include "stats/StatsPeriod.h"

#include "CommonTestSupport.h"
#include "StatsTestSupport.h"

#include "core/Settings.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tv;
using statstest::day;

namespace tv {
// Declared in namespace tv so gtest finds it by argument-dependent lookup and prints periods as
// "11-2023 .. 2024-2" in traces and failure messages instead of raw bytes.
void PrintTo(const TStatsPeriod& p, std::ostream* os)
{
    *os << p.startYear << '-' << p.startMonth << " .. " << p.endYear << '-' << p.endMonth;
}
void PrintTo(const TOverTimeStep& s, std::ostream* os)
{
    *os << s.step << (s.unit == TStepUnit::Days ? " days" : " months");
}
} // namespace tv

namespace {

// Both bounds are whole months, so the first day is always the 1st and the last day depends on the
// month's length.
TEST(StatsPeriod, CoversTheStartMonthsFirstDayToTheEndMonthsLastDay)
{
    const TStatsPeriod p{11, 2023, 2, 2024};
    EXPECT_EQ(p.FirstDay(), day(2023, 11, 1));
    // 2024 is a leap year, so the February end lands on the 29th; the four months counted are
    // November, December, January and February.
    EXPECT_EQ(p.LastDay(), day(2024, 2, 29));
    EXPECT_EQ(p.MonthCount(), 4);
    // A December end must stop on the 31st of the same year rather than roll into January.
    EXPECT_EQ((TStatsPeriod{12, 2024, 12, 2024}).LastDay(), day(2024, 12, 31));
}

// CheckPeriod rewrites the period in place: months 0 and 13 wrap into the neighbouring year, and a
// start that is not before the end becomes the month before the end.
TEST(StatsPeriod, CheckWrapsMonthsAndKeepsTheStartBeforeTheEnd)
{
    struct Case
    {
        TStatsPeriod given;
        TStatsPeriod expected;
    };
    const Case cases[] = {
        {{3, 2024, 7, 2024}, {3, 2024, 7, 2024}},    // nothing to do
        {{13, 2023, 7, 2024}, {1, 2024, 7, 2024}},   // 13 is January of the next year
        {{0, 2024, 7, 2024}, {12, 2023, 7, 2024}},   // 0 is December of the previous year
        {{1, 2024, 13, 2024}, {1, 2024, 1, 2025}},   // also for the end
        {{3, 2024, 3, 2024}, {2, 2024, 3, 2024}},    // March to March becomes February to March
        {{9, 2024, 3, 2024}, {2, 2024, 3, 2024}},    // a start after the end follows the end
        {{5, 2025, 3, 2024}, {2, 2024, 3, 2024}},    // also across years
        {{1, 2024, 1, 2024}, {12, 2023, 1, 2024}},   // the month before January
        {{12, 2023, 0, 2024}, {11, 2023, 12, 2023}}, // the end wraps first, then the start moves
    };
    for (const Case& c : cases) {
        // Names the failing input, because all cases share one set of expectations.
        SCOPED_TRACE(testing::PrintToString(c.given));
        TStatsPeriod p = c.given;
        CheckPeriod(p);
        EXPECT_EQ(p, c.expected);
    }
}

// Unlike CheckPeriod, storing does not wrap: month 0 or 13 and years outside 1970 to 2050 are
// refused outright.
TEST(StatsPeriod, OnlyRealMonthsWithinTheOfferedYearsAreStored)
{
    tvtest::FixedClock clock(2024, 6, 15);
    TSettings settings(QString(), TSettings::ApplicationDefaults());
    // Accepted values are written as plain decimal text, one key per bound.
    EXPECT_TRUE(StoreStatsPeriod(settings, {2, 1970, 12, 2050}));
    EXPECT_EQ(settings.Get(kSetStatsStartMonth), "2");
    EXPECT_EQ(settings.Get(kSetStatsStartYear), "1970");
    EXPECT_EQ(settings.Get(kSetStatsEndMonth), "12");
    EXPECT_EQ(settings.Get(kSetStatsEndYear), "2050");

    for (const TStatsPeriod& p : {TStatsPeriod{12, 1969, 1, 1970}, TStatsPeriod{1, 2050, 1, 2051},
                                  TStatsPeriod{0, 2024, 3, 2024}, TStatsPeriod{1, 2024, 13, 2024}}) {
        SCOPED_TRACE(testing::PrintToString(p));
        EXPECT_FALSE(IsStorablePeriod(p));
        EXPECT_FALSE(StoreStatsPeriod(settings, p));
        // A refused period must leave the earlier stored values untouched.
        EXPECT_EQ(settings.Get(kSetStatsStartYear), "1970");
    }
}

// A damaged or hand-edited store must not leave the pages with a period that
// cannot be drawn: each value outside its range takes its default.
TEST(StatsPeriod, StoredValuesOutsideTheirRangesFallBackToTheDefaults)
{
    // With today as 10 February 2024, the default start is November 2023, the month 90 days back,
    // and the default end is February 2024.
    tvtest::FixedClock clock(2024, 2, 10); // defaults: November 2023 to February 2024
    struct Case
    {
        const char* startMonth;
        const char* startYear;
        const char* endMonth;
        const char* endYear;
        TStatsPeriod expected;
    };
    const Case cases[] = {
        {"4", "2022", "9", "2023", {4, 2022, 9, 2023}},
        {"13", "2022", "9", "2023", {11, 2022, 9, 2023}},
        {"0", "2022", "9", "2023", {11, 2022, 9, 2023}},
        {"x", "", "9", "2023", {8, 2023, 9, 2023}}, // November 2023, then checked against the end
        {"4", "1969", "9", "2023", {4, 2023, 9, 2023}},
        {"4", "2022", "9", "2051", {4, 2022, 9, 2024}},
        {"4", "2022", "-9", "99999999999999999999", {4, 2022, 2, 2024}},
        {"4", "2022", "9", "2023.5", {4, 2022, 9, 2024}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.startMonth) + "/" + c.startYear + "/" + c.endMonth + "/" + c.endYear);
        TSettings settings(QString(), TSettings::ApplicationDefaults());
        settings.Set(c.startMonth, kSetStatsStartMonth);
        settings.Set(c.startYear, kSetStatsStartYear);
        settings.Set(c.endMonth, kSetStatsEndMonth);
        settings.Set(c.endYear, kSetStatsEndYear);
        EXPECT_EQ(LoadStatsPeriod(settings), c.expected);
    }
    // A first start: the month 90 days back to this month.
    const TSettings fresh(QString(), TSettings::ApplicationDefaults());
    EXPECT_EQ(LoadStatsPeriod(fresh), (TStatsPeriod{11, 2023, 2, 2024}));
}

// ClampStep caps months at 12 and days at 31 and raises 0 to 1. Loading does not clamp; it
// replaces an out-of-range step with the default 3.
TEST(StatsPeriod, StepIsLimitedByItsUnitAndFallsBackWhenStoredOutOfRange)
{
    EXPECT_EQ(ClampStep({13, TStepUnit::Months}), (TOverTimeStep{12, TStepUnit::Months}));
    EXPECT_EQ(ClampStep({13, TStepUnit::Days}), (TOverTimeStep{13, TStepUnit::Days}));
    EXPECT_EQ(ClampStep({40, TStepUnit::Days}), (TOverTimeStep{31, TStepUnit::Days}));
    EXPECT_EQ(ClampStep({0, TStepUnit::Days}), (TOverTimeStep{1, TStepUnit::Days}));

    struct Case
    {
        const char* step;
        const char* unit;
        TOverTimeStep expected;
    };
    // Unit "1" reads as months and "0" as days; any other unit text, such as "2" or "x", also
    // reads as months.
    const Case cases[] = {
        {"3", "1", {3, TStepUnit::Months}},  {"12", "1", {12, TStepUnit::Months}},
        {"13", "1", {3, TStepUnit::Months}}, {"31", "0", {31, TStepUnit::Days}},
        {"32", "0", {3, TStepUnit::Days}},   {"0", "0", {3, TStepUnit::Days}},
        {"7", "2", {7, TStepUnit::Months}},  {"20", "x", {3, TStepUnit::Months}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.step) + " unit " + c.unit);
        TSettings settings(QString(), TSettings::ApplicationDefaults());
        settings.Set(c.step, kSetStatsStep);
        settings.Set(c.unit, kSetStatsStepUnit);
        EXPECT_EQ(LoadOverTimeStep(settings), c.expected);
    }

    TSettings settings(QString(), TSettings::ApplicationDefaults());
    // An empty store gives 3 months. After storing, the day unit is written as "0" and reads back
    // unchanged.
    EXPECT_EQ(LoadOverTimeStep(settings), (TOverTimeStep{3, TStepUnit::Months}));
    StoreOverTimeStep(settings, {10, TStepUnit::Days});
    EXPECT_EQ(settings.Get(kSetStatsStep), "10");
    EXPECT_EQ(settings.Get(kSetStatsStepUnit), "0");
    EXPECT_EQ(LoadOverTimeStep(settings), (TOverTimeStep{10, TStepUnit::Days}));
}

} // namespace
