#pragma once

// Customer numbers "mmddyy-n": the day the number was made and a counter that
// makes it unique on that day. The records of one buyer in several
// applications share the number; it is passed on unchanged, never rewritten.

#include "core/DayNumber.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

struct TCustomerNumberParts
{
    int year; // the two-digit year widened by FullYearFromTwoDigits
    int month;
    int day;
    std::int32_t counter;
};

// "mmddyy-" of `day`: what every number made on that day starts with.
std::string CustomerNumberPrefix(TDay day);

// "mmddyy-n" with n in decimal without leading zeros.
std::string FormatCustomerNumber(TDay day, long counter);

// The first number of `day` from counter `start` upwards that `taken` does
// not refuse. A number freed by a deletion is given again.
std::string NextCustomerNumber(TDay day, long start, const std::function<bool(const std::string&)>& taken);

// The counter: everything after the first seven characters, read as a 32-bit
// integer the way number fields are read (blanks and a sign allowed). None for
// a number without one.
std::optional<std::int32_t> CustomerNumberCounter(std::string_view number);

// The counter of a number as FormatCustomerNumber writes it after `prefix`
// (decimal digits without sign or leading zeros); none for every other number.
// Stricter than CustomerNumberCounter on purpose: "030502-007" is no number
// the numbering could have given out.
std::optional<long> CounterAfterPrefix(std::string_view number, std::string_view prefix);

// The day a number was made (DateEntered): its first six characters as
// "mmddyy" of an existing date, whatever follows them. None otherwise, and
// then the customer's DateEntered stays as it was.
std::optional<TDay> CustomerNumberDate(std::string_view number);

// The whole number in the form "mmddyy-n"; the date is not checked, a month
// of 13 only orders after December. None for every other text.
std::optional<TCustomerNumberParts> ParseCustomerNumber(std::string_view number);

// Year, month, day, then counter (<0, 0, >0).
int CompareCustomerNumberParts(const TCustomerNumberParts& a, const TCustomerNumberParts& b);

// The customer list's order: readable numbers by CompareCustomerNumberParts,
// then every unreadable one in byte order.
int CompareCustomerNumbers(std::string_view a, std::string_view b);

} // namespace tv
