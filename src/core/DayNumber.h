#pragma once

#include <QDate>

#include <cstdint>
#include <optional>
#include <string>

namespace tv {

// A calendar day as the database file stores it: whole days since
// 30 December 1899, which is day 0.
using TDay = std::int32_t;

struct TYmd
{
    std::int64_t year;
    int month;
    int day;
};

// Proleptic Gregorian calendar with astronomical year numbers (a year 0
// exists), so that every int32 day maps to exactly one date and back.
TYmd ymdFromDay(TDay day);
std::int64_t dayFromYmd(std::int64_t year, int month, int day);

TDay dayFromQDate(const QDate& date);
QDate qdateFromDay(TDay day);

// "YYYY-MM-DD"; years outside 0..9999 get a sign and as many digits as needed.
std::string formatIsoDay(TDay day);
std::optional<TDay> parseIsoDay(const std::string& text);

// "mmddyy" of a day, used in customer numbers.
std::string formatMmddyy(TDay day);

// Two-digit years: 70 to 99 are 1970 to 1999, 00 to 69 are 2000 to 2069.
inline constexpr int kTwoDigitYearPivot = 70;
constexpr int FullYearFromTwoDigits(int yy)
{
    return yy >= kTwoDigitYearPivot ? 1900 + yy : 2000 + yy;
}

} // namespace tv
