/*
 * Makes and reads customer numbers of the form "mmddyy-counter": a date prefix followed by a
 * decimal counter. NextCustomerNumber tries counters upward under one prefix until the caller's
 * `taken` test refuses. The readers take the six date digits through readDatePart, and
 * ParseCustomerNumber adds the dash check and a counter within 32 bits. CompareCustomerNumbers
 * sorts parsed numbers by date and counter, ahead of unparsed ones.
 */
#include "core/CustomerNumber.h"

#include "core/Money.h"

#include <algorithm>
#include <limits>
#include <tuple>

namespace tv {

namespace {

constexpr std::size_t kPrefixLength = 7; // "mmddyy-"

std::optional<int> twoDigits(std::string_view text, std::size_t at)
{
    // Callers make sure two bytes exist from `at`; readDatePart checks for six.
    const char a = text[at], b = text[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

// Month, day and year of "mmddyy" at the start of `number`; none unless all six are digits.
std::optional<TCustomerNumberParts> readDatePart(std::string_view number)
{
    if (number.size() < 6)
        return std::nullopt;
    const auto month = twoDigits(number, 0), day = twoDigits(number, 2), yy = twoDigits(number, 4);
    if (!month || !day || !yy)
        return std::nullopt;
    // The counter is filled in by ParseCustomerNumber.
    return TCustomerNumberParts{FullYearFromTwoDigits(*yy), *month, *day, 0};
}

} // namespace

std::string CustomerNumberPrefix(TDay day)
{
    return formatMmddyy(day) + "-";
}

std::string FormatCustomerNumber(TDay day, long counter)
{
    return CustomerNumberPrefix(day) + std::to_string(counter);
}

std::string NextCustomerNumber(TDay day, long start, const std::function<bool(const std::string&)>& taken)
{
    const std::string prefix = CustomerNumberPrefix(day);
    // With start 5 and both "-5" and "-6" taken under the prefix, the "-7" number is returned.
    for (long n = start;; ++n) {
        std::string candidate = prefix + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
}

std::optional<std::int32_t> CustomerNumberCounter(std::string_view number)
{
    if (number.size() <= kPrefixLength)
        return std::nullopt;
    bool ok = false;
    // Everything after the seven prefix bytes is parsed, whatever those bytes are: "031524-17"
    // gives 17.
    const std::int64_t v = parseIntegerText(number.substr(kPrefixLength), 0, &ok);
    if (!ok || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(v);
}

std::optional<long> CounterAfterPrefix(std::string_view number, std::string_view prefix)
{
    if (number.size() <= prefix.size() || number.substr(0, prefix.size()) != prefix)
        return std::nullopt;
    const std::string_view digits = number.substr(prefix.size());
    // Only digits are accepted, with no leading zero except a lone "0" and at most 18 of them:
    // with prefix "031524-", "031524-12" gives 12 and "031524-007" gives none.
    if (digits.size() > 18 || (digits.size() > 1 && digits.front() == '0') ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    long n = 0;
    for (const char c : digits)
        n = n * 10 + (c - '0');
    return n;
}

std::optional<TDay> CustomerNumberDate(std::string_view number)
{
    const auto parts = readDatePart(number);
    if (!parts || parts->month < 1 || parts->month > 12 || parts->day < 1)
        return std::nullopt;
    const std::int64_t d = dayFromYmd(parts->year, parts->month, parts->day);
    const TYmd back = ymdFromDay(static_cast<TDay>(d));
    // The round trip through the day number rejects a day past the month's end, because it does
    // not come back with the same month and day.
    if (back.month != parts->month || back.day != parts->day)
        return std::nullopt; // 31 April and the like
    return static_cast<TDay>(d);
}

std::optional<TCustomerNumberParts> ParseCustomerNumber(std::string_view number)
{
    // Index 6 must hold the dash, and a counter must follow it.
    if (number.size() <= kPrefixLength || number[kPrefixLength - 1] != '-')
        return std::nullopt;
    auto parts = readDatePart(number);
    const auto counter = CustomerNumberCounter(number);
    if (!parts || !counter)
        return std::nullopt;
    parts->counter = *counter;
    return parts;
}

int CompareCustomerNumberParts(const TCustomerNumberParts& a, const TCustomerNumberParts& b)
{
    const auto x = std::tie(a.year, a.month, a.day, a.counter);
    const auto y = std::tie(b.year, b.month, b.day, b.counter);
    return x < y ? -1 : (y < x ? 1 : 0);
}

int CompareCustomerNumbers(std::string_view a, std::string_view b)
{
    const auto pa = ParseCustomerNumber(a);
    const auto pb = ParseCustomerNumber(b);
    if (pa && pb)
        return CompareCustomerNumberParts(*pa, *pb);
    // When exactly one number parsed, the parsed one sorts first.
    if (pa.has_value() != pb.has_value())
        return pa ? -1 : 1;
    // When neither parsed, plain byte order decides.
    return a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
}

} // namespace tv
