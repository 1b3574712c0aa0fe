/*
 * Converts between the file's day numbers and proleptic Gregorian dates: dayFromYmd and ymdFromDay
 * run the 1970-based civil algorithms and shift by kEpochShift, and the QDate, ISO and mmddyy
 * forms are built on those two. parseIsoDay accepts a date only when it converts back to the same
 * year, month and day.
 */
#include "core/DayNumber.h"

#include <cstdio>
#include <limits>

namespace tv {

namespace {
// Day 0 of the file format, counted from 1970-01-01 (days_from_civil).
constexpr std::int64_t kEpochShift = -25569;
} // namespace

// Howard Hinnant's days_from_civil / civil_from_days, on days since 1970-01-01.
std::int64_t dayFromYmd(std::int64_t y, int m, int d)
{
    // Counts March as the first month, so that February and its leap day end the shifted year.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // Example: 1970-01-01 is 0 days from 1970, and subtracting -25569 yields 25569; 1899-12-30 is
    // -25569 days from 1970 and yields 0.
    return era * 146097 + doe - 719468 - kEpochShift;
}

TYmd ymdFromDay(TDay day)
{
    std::int64_t z = static_cast<std::int64_t>(day) + kEpochShift + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = yoe + era * 400;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    return {y + (m <= 2), m, d};
}

TDay dayFromQDate(const QDate& date)
{
    return static_cast<TDay>(dayFromYmd(date.year(), date.month(), date.day()));
}

QDate qdateFromDay(TDay day)
{
    const TYmd ymd = ymdFromDay(day);
    // Days before year 1 or after year 9999 give an invalid QDate rather than a shifted one.
    if (ymd.year < 1 || ymd.year > 9999)
        return QDate();
    return QDate(static_cast<int>(ymd.year), ymd.month, ymd.day);
}

std::string formatIsoDay(TDay day)
{
    const TYmd ymd = ymdFromDay(day);
    char buf[48];
    // "%+05lld" pads to four digits after the sign: year -1 becomes "-0001-..", year 10000
    // "+10000-..".
    if (ymd.year >= 0 && ymd.year <= 9999)
        std::snprintf(buf, sizeof buf, "%04lld-%02d-%02d", static_cast<long long>(ymd.year), ymd.month,
                      ymd.day);
    else
        std::snprintf(buf, sizeof buf, "%+05lld-%02d-%02d", static_cast<long long>(ymd.year), ymd.month,
                      ymd.day);
    return buf;
}

std::optional<TDay> parseIsoDay(const std::string& text)
{
    long long y = 0;
    int m = 0, d = 0, used = 0;
    // %n stores how many characters were consumed, so any trailing text fails the length test;
    // %lld admits a sign, as in "-0001-03-01".
    if (std::sscanf(text.c_str(), "%lld-%2d-%2d%n", &y, &m, &d, &used) != 3 ||
        used != static_cast<int>(text.size()))
        return std::nullopt;
    if (m < 1 || m > 12 || d < 1 || d > 31)
        return std::nullopt;
    // Keeps the year small enough for dayFromYmd before the int32 range check below.
    if (y < -6000000 || y > 6000000)
        return std::nullopt;
    const std::int64_t day = dayFromYmd(y, m, d);
    if (day < std::numeric_limits<TDay>::min() || day > std::numeric_limits<TDay>::max())
        return std::nullopt;
    // Reject 2021-02-30 and the like: the day must map back to the same text.
    const TYmd back = ymdFromDay(static_cast<TDay>(day));
    if (back.year != y || back.month != m || back.day != d)
        return std::nullopt;
    return static_cast<TDay>(day);
}

std::string formatMmddyy(TDay day)
{
    const TYmd ymd = ymdFromDay(day);
    char buf[16];
    // Wraps negative years into 0..99 as well: year -1 gives 99.
    const long long yy = ((ymd.year % 100) + 100) % 100;
    std::snprintf(buf, sizeof buf, "%02d%02d%02lld", ymd.month, ymd.day, yy);
    return buf;
}

} // namespace tv
