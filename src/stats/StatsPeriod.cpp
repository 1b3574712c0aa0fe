/*
 * Converts a month-based statistics period into day numbers and a month count, normalises it as
 * the period controls need, and checks whether it can be stored. Loading reads each settings value
 * within its range or falls back to the default period derived from today, then runs CheckPeriod.
 * Storing writes only a storable period. The Sales Over Time step is loaded and stored the same
 * way, with its allowed range depending on its unit.
 */
#include "stats/StatsPeriod.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "core/Settings.h"

#include <algorithm>

namespace tv {

namespace {

int monthIndex(int year, int month)
{
    // For example, March 2024 gives 24290.
    return year * 12 + (month - 1);
}

// A stored number within [lo, hi], or `fallback`.
int storedNumber(const TSettings& settings, int index, int lo, int hi, int fallback)
{
    bool ok = false;
    const std::int64_t v = parseIntegerText(settings.Get(index), 0, &ok);
    // Text that does not parse or lies outside [lo, hi] gives the fallback.
    return ok && v >= lo && v <= hi ? static_cast<int>(v) : fallback;
}

void wrapMonth(int& month, int& year)
{
    // The month is wrapped only once, so 14 also becomes January of the next year and -1 December
    // of the previous one.
    if (month >= 13) {
        month = 1;
        ++year;
    } else if (month <= 0) {
        month = 12;
        --year;
    }
}

} // namespace

TDay TStatsPeriod::FirstDay() const
{
    return static_cast<TDay>(dayFromYmd(startYear, startMonth, 1));
}

TDay TStatsPeriod::LastDay() const
{
    // The day before the first of the following month.
    const int next = monthIndex(endYear, endMonth) + 1;
    // For example, an end of February 2024 gives next = 24290, March 2024; its first day minus one
    // is 29 February.
    return static_cast<TDay>(dayFromYmd(next / 12, next % 12 + 1, 1) - 1);
}

int TStatsPeriod::MonthCount() const
{
    return std::max(0, monthIndex(endYear, endMonth) - monthIndex(startYear, startMonth) + 1);
}

void CheckPeriod(TStatsPeriod& period)
{
    wrapMonth(period.startMonth, period.startYear);
    wrapMonth(period.endMonth, period.endYear);
    // For example, a start and end of March 2024 make the start February 2024. An end of January
    // 2024 makes the start month 0, which wraps to December 2023.
    if (monthIndex(period.startYear, period.startMonth) >= monthIndex(period.endYear, period.endMonth)) {
        period.startMonth = period.endMonth - 1;
        period.startYear = period.endYear;
        wrapMonth(period.startMonth, period.startYear);
    }
}

bool IsStorablePeriod(const TStatsPeriod& period)
{
    const auto monthOk = [](int m) { return m >= 1 && m <= 12; };
    const auto yearOk = [](int y) { return y >= kStatsFirstYear && y <= kStatsLastYear; };
    return monthOk(period.startMonth) && monthOk(period.endMonth) && yearOk(period.startYear) &&
           yearOk(period.endYear);
}

TStatsPeriod DefaultStatsPeriod(TDay today)
{
    const TYmd start = ymdFromDay(today - 90);
    const TYmd end = ymdFromDay(today);
    return {start.month, static_cast<int>(start.year), end.month, static_cast<int>(end.year)};
}

TStatsPeriod LoadStatsPeriod(const TSettings& settings)
{
    // Each field falls back on its own, so stored and default fields can mix; CheckPeriod then
    // restores the order.
    const TStatsPeriod d = DefaultStatsPeriod(TClock::today());
    TStatsPeriod p;
    p.startMonth = storedNumber(settings, kSetStatsStartMonth, 1, 12, d.startMonth);
    p.startYear = storedNumber(settings, kSetStatsStartYear, kStatsFirstYear, kStatsLastYear, d.startYear);
    p.endMonth = storedNumber(settings, kSetStatsEndMonth, 1, 12, d.endMonth);
    p.endYear = storedNumber(settings, kSetStatsEndYear, kStatsFirstYear, kStatsLastYear, d.endYear);
    CheckPeriod(p);
    return p;
}

bool StoreStatsPeriod(TSettings& settings, const TStatsPeriod& period)
{
    if (!IsStorablePeriod(period))
        return false;
    settings.SetNumber(period.startMonth, kSetStatsStartMonth);
    settings.SetNumber(period.startYear, kSetStatsStartYear);
    settings.SetNumber(period.endMonth, kSetStatsEndMonth);
    settings.SetNumber(period.endYear, kSetStatsEndYear);
    return true;
}

TOverTimeStep ClampStep(TOverTimeStep step)
{
    const int most = step.unit == TStepUnit::Months ? kMaxMonthStep : kMaxDayStep;
    step.step = std::clamp(step.step, 1, most);
    return step;
}

TOverTimeStep LoadOverTimeStep(const TSettings& settings)
{
    const TOverTimeStep fallback;
    TOverTimeStep s;
    // The unit is only accepted as 0 or 1, so the cast always gives one of the two enumerators.
    s.unit = static_cast<TStepUnit>(
        storedNumber(settings, kSetStatsStepUnit, 0, 1, static_cast<int>(fallback.unit)));
    // The step's range depends on the unit just loaded, so the unit has to be read first.
    const int most = s.unit == TStepUnit::Months ? kMaxMonthStep : kMaxDayStep;
    s.step = storedNumber(settings, kSetStatsStep, 1, most, fallback.step);
    return s;
}

void StoreOverTimeStep(TSettings& settings, TOverTimeStep step)
{
    settings.SetNumber(step.step, kSetStatsStep);
    settings.SetNumber(static_cast<int>(step.unit), kSetStatsStepUnit);
}

} // namespace tv
