/*
 * Number parsing, formatting and conversion for amounts, all driven by one process-wide separator
 * setting. numberFormat and setNumberFormat read and replace that setting. FormatCents and
 * textToFloat read it each time they run. parseIntegerText is the strict integer reader that
 * ParseDecimal and ConvertCents build on. TMyFloat and TMyTime hold fixed-point values split into
 * a whole part and a scaled fraction.
 */
#include "core/Money.h"

#include "core/Clock.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace tv {

namespace {
// A function-local static, built on first use and shared by every caller, so setNumberFormat
// changes what all later calls see.
TNumberFormat& currentFormat()
{
    static TNumberFormat format;
    return format;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// A float conversion in the manner of the classic StrToFloat: blanks around,
// sign, digits with the locale's decimal separator, exponent.
bool textToFloat(std::string_view text, float& out)
{
    // Blanks are trimmed from both ends first, so " 12 " reads as 12 while "" or "  " gives false.
    std::size_t i = 0, n = text.size();
    while (i < n && isBlank(text[i]))
        ++i;
    while (n > i && isBlank(text[n - 1]))
        --n;
    if (i == n)
        return false;
    std::string s;
    bool digits = false;
    if (text[i] == '+' || text[i] == '-')
        s.push_back(text[i++]);
    while (i < n && text[i] >= '0' && text[i] <= '9') {
        s.push_back(text[i++]);
        digits = true;
    }
    // Only the locale's decimal separator is accepted here, and it is rewritten as '.' for strtod;
    // digits may stand on either side, so ".5" and "5." both count.
    if (i < n && text[i] == numberFormat().decimalSeparator) {
        s.push_back('.');
        ++i;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            s.push_back(text[i++]);
            digits = true;
        }
    }
    if (!digits)
        return false;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        s.push_back('e');
        ++i;
        if (i < n && (text[i] == '+' || text[i] == '-'))
            s.push_back(text[i++]);
        bool expDigits = false;
        while (i < n && text[i] >= '0' && text[i] <= '9') {
            s.push_back(text[i++]);
            expDigits = true;
        }
        if (!expDigits)
            return false;
    }
    if (i != n)
        return false;
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    // Values outside float range are refused, so the cast below cannot overflow.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max())
        return false;
    out = static_cast<float>(v);
    return true;
}
} // namespace

const TNumberFormat& numberFormat()
{
    return currentFormat();
}

void setNumberFormat(const TNumberFormat& format)
{
    currentFormat() = format;
}

std::int64_t parseIntegerText(std::string_view text, std::int64_t fallback, bool* ok)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t start = i;
    std::int64_t value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // The bound is checked before multiplying, so value*10+9 never passes int64 max; a long
        // digit run gives the fallback instead of wrapping.
        if (value > (std::numeric_limits<std::int64_t>::max() - 9) / 10) {
            if (ok)
                *ok = false;
            return fallback;
        }
        value = value * 10 + (text[i++] - '0');
    }
    // Text with no digits ("", "-") or with anything after them, trailing blanks included, gives
    // the fallback.
    if (i == start || i != text.size()) {
        if (ok)
            *ok = false;
        return fallback;
    }
    if (ok)
        *ok = true;
    return negative ? -value : value;
}

float ParseDecimal(std::string_view text, int maxFractionDigits)
{
    if (text.empty())
        return 0.0f;
    const auto dot = text.find('.');
    const auto comma = text.find(',');
    std::size_t sep = std::string_view::npos;
    // The later of '.' and ',' is taken as the separator, so "12,5" and "12.5" both split at index
    // 2.
    if (dot != std::string_view::npos && comma != std::string_view::npos)
        sep = std::max(dot, comma);
    else if (dot != std::string_view::npos)
        sep = dot;
    else
        sep = comma;

    // With no separator the text must be a plain int32 integer; "99999999999" falls outside that
    // range and gives 0.
    if (sep == std::string_view::npos) {
        bool ok = false;
        const std::int64_t v = parseIntegerText(text, 0, &ok);
        if (!ok || v > std::numeric_limits<std::int32_t>::max() ||
            v < std::numeric_limits<std::int32_t>::min())
            return 0.0f;
        return static_cast<float>(v);
    }

    float before = 0.0f;
    if (!textToFloat(text.substr(0, sep), before))
        return 0.0f;
    const std::string_view rest = text.substr(sep + 1);
    if (rest.empty() || maxFractionDigits <= 0)
        return before;
    // Only the first maxFractionDigits characters after the separator are read: "1.239" with 2
    // gives "23", so 1 + 23/100 = 1.23.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(maxFractionDigits), rest.size());
    bool ok = false;
    const std::int64_t f = parseIntegerText(rest.substr(0, k), 0, &ok);
    // parseIntegerText would accept a leading sign or blank, so the fraction's first character is
    // checked separately.
    if (!ok || f < 0 || rest[0] == '+' || rest[0] == '-' || rest[0] == ' ')
        return 0.0f;
    const float fraction = static_cast<float>(f) / std::pow(10.0f, static_cast<float>(k));
    // The fraction adds to the magnitude: "-1.50" is -1.5, not -0.5.
    const bool negative = std::signbit(before) || text.substr(0, sep).find('-') != std::string_view::npos;
    return negative ? before - fraction : before + fraction;
}

std::int64_t ConvertCents(std::int64_t amount, std::string_view fromCurrency, std::string_view toCurrency,
                          std::string_view euroCentsPerDollarText)
{
    const auto known = [](std::string_view c) { return c == kCurrencyDollar || c == kCurrencyEuro; };
    // Amounts in two unknown currencies pass through unchanged.
    if (!known(fromCurrency) && !known(toCurrency))
        return amount;
    if (fromCurrency == toCurrency)
        return amount;
    // The rate is a whole number of Euro cents per dollar; computing in integers
    // keeps results exact where a binary fraction like 0.29 would lose a cent.
    const std::int64_t rate = parseIntegerText(euroCentsPerDollarText, 0);
    if (fromCurrency == kCurrencyDollar)
        return amount * rate / 100;
    if (fromCurrency == kCurrencyEuro) {
        if (rate == 0)
            return 0;
        // The same rate reversed: 920 Euro cents become 920*100/92 = 1000 dollar cents. A rate of
        // 0 gives 0 rather than dividing by zero.
        return amount * 100 / rate;
    }
    return 0;
}

std::string FormatCents(std::int64_t cents)
{
    const bool negative = cents < 0;
    // Negating cents+1 and adding 1 back gives the magnitude even for the most negative int64,
    // whose plain negation would overflow.
    const std::uint64_t abs =
        negative ? static_cast<std::uint64_t>(-(cents + 1)) + 1 : static_cast<std::uint64_t>(cents);
    const std::uint64_t whole = abs / 100;
    const unsigned frac = static_cast<unsigned>(abs % 100);
    std::string digits = std::to_string(whole);
    std::string grouped;
    const char sep = numberFormat().thousandsSeparator;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A separator goes before each digit with a multiple of three digits still to follow:
        // "1995" has 3 left at index 1, giving "1,995". A '\0' separator means no grouping.
        if (i > 0 && (digits.size() - i) % 3 == 0 && sep != '\0')
            grouped.push_back(sep);
        grouped.push_back(digits[i]);
    }
    std::string out = negative ? "-" : "";
    out += grouped;
    out.push_back(numberFormat().decimalSeparator);
    out.push_back(static_cast<char>('0' + frac / 10));
    out.push_back(static_cast<char>('0' + frac % 10));
    return out;
}

TMyFloat::TMyFloat(std::int32_t beforePoint, std::uint32_t afterPoint, std::uint32_t precision)
{
    // The divisor is 10^precision, so 1 to 5 keeps it between 10 and 100000, within int32.
    if (precision == 0 || precision > 5)
        throw std::logic_error("TMyFloat precision must be 1 to 5");
    m_precision = precision;
    m_afterPointDivisor = 1;
    for (std::uint32_t i = 0; i < precision; ++i)
        m_afterPointDivisor *= 10;
    m_afterPoint = afterPoint;
    m_beforePoint =
        beforePoint + static_cast<std::int32_t>(afterPoint / static_cast<std::uint32_t>(m_afterPointDivisor));
    // afterPoint must be a proper fraction of the divisor: with precision 3, 999 is accepted and
    // 1000 throws.
    if (m_afterPoint >= static_cast<std::uint32_t>(m_afterPointDivisor))
        throw std::logic_error("AfterPoint is " + std::to_string(m_afterPoint) + " AfterPointDivisor is " +
                               std::to_string(m_afterPointDivisor));
}

void TMyTime::SetToNow()
{
    // Epoch milliseconds split at the 1000 divisor of precision 3: 1500 ms gives 1 second and 500.
    const qint64 ms = TClock::now().toMSecsSinceEpoch();
    m_beforePoint = static_cast<std::int32_t>(ms / 1000);
    m_afterPoint = static_cast<std::uint32_t>(ms % 1000);
}

void TMyTime::SetFromDate(TDay date)
{
    // Day 25569 is 1 January 1970.
    m_beforePoint = static_cast<std::int32_t>((static_cast<std::int64_t>(date) - 25569) * 86400);
}

} // namespace tv
