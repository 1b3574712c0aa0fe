#pragma once

#include "core/DayNumber.h"

namespace tv {

class TSettings;

// The years the period controls offer; a period outside them is shown but
// never stored.
inline constexpr int kStatsFirstYear = 1970;
inline constexpr int kStatsLastYear = 2050;

// The largest steps of the Sales Over Time page.
inline constexpr int kMaxMonthStep = 12;
inline constexpr int kMaxDayStep = 31;

// The months every statistics page covers: from the first day of the start
// month to the last day of the end month, both inclusive.
struct TStatsPeriod
{
    int startMonth = 1;
    int startYear = kStatsFirstYear;
    int endMonth = 2;
    int endYear = kStatsFirstYear;

    TDay FirstDay() const;
    TDay LastDay() const;
    // Months from the start month to the end month, both counted; 0 when the
    // end lies before the start.
    int MonthCount() const;

    bool operator==(const TStatsPeriod&) const = default;
};

// What the period controls do after a month or year changed: a month of 13
// becomes January of the next year and a month of 0 December of the previous
// one; a start that is not before the end month becomes the month before the
// end. So a period always spans at least two months.
void CheckPeriod(TStatsPeriod& period);

// Only a period of real months within the offered years is stored.
bool IsStorablePeriod(const TStatsPeriod& period);

// The period of a first start: from the month 90 days before `today` to the
// month of `today`.
TStatsPeriod DefaultStatsPeriod(TDay today);

// The stored period (settings values 26 to 29). A value that is no number or
// lies outside its range (months 1 to 12, years 1970 to 2050) takes its
// default, so a damaged store cannot leave the pages without a period; the
// result has passed CheckPeriod.
TStatsPeriod LoadStatsPeriod(const TSettings& settings);
// Writes values 26 to 29 when the period is storable; false when it is not.
bool StoreStatsPeriod(TSettings& settings, const TStatsPeriod& period);

enum class TStepUnit
{
    Days = 0,
    Months = 1,
};

// The step between the points of the Sales Over Time page.
struct TOverTimeStep
{
    int step = 3;
    TStepUnit unit = TStepUnit::Months;

    bool operator==(const TOverTimeStep&) const = default;
};

// 1 to 12 months or 1 to 31 days; a larger step becomes the largest, a
// smaller one 1.
TOverTimeStep ClampStep(TOverTimeStep step);

// Settings values 35 and 36; values outside their ranges take the defaults
// (3 months).
TOverTimeStep LoadOverTimeStep(const TSettings& settings);
void StoreOverTimeStep(TSettings& settings, TOverTimeStep step);

} // namespace tv
