#pragma once

#include "core/DayNumber.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace tv {

// Separators used to show and read amounts. They follow the user's locale;
// the GUI sets them at start-up, everything else uses "," and ".".
struct TNumberFormat
{
    char thousandsSeparator = ',';
    char decimalSeparator = '.';
};
const TNumberFormat& numberFormat();
void setNumberFormat(const TNumberFormat& format);

inline constexpr const char* kCurrencyDollar = "$";
inline constexpr const char* kCurrencyEuro = "Euro";

// Reads a decimal text with "." or "," as separator; never fails, bad text gives 0.
float ParseDecimal(std::string_view text, int maxFractionDigits);

// Converts cents between "$" and "Euro" at `euroCentsPerDollarText` (the
// author's rate, "100" meaning 1 US$ = 1.00 Euro).
std::int64_t ConvertCents(std::int64_t amount, std::string_view fromCurrency, std::string_view toCurrency,
                          std::string_view euroCentsPerDollarText);

// 199500 -> "1,995.00"
std::string FormatCents(std::int64_t cents);

// The integer a number text holds, as the program's number fields are read:
// optional blanks and sign, then digits; anything else gives `fallback`.
std::int64_t parseIntegerText(std::string_view text, std::int64_t fallback = 0, bool* ok = nullptr);

// A non-negative fixed-point number with 1 to 5 decimal places.
class TMyFloat
{
public:
    TMyFloat(std::int32_t beforePoint, std::uint32_t afterPoint, std::uint32_t precision);

    std::int32_t BeforePoint() const { return m_beforePoint; }
    std::uint32_t AfterPoint() const { return m_afterPoint; }
    std::uint32_t Precision() const { return m_precision; }
    std::int32_t AfterPointDivisor() const { return m_afterPointDivisor; }

protected:
    std::int32_t m_beforePoint = 0;
    std::uint32_t m_afterPoint = 0;
    std::uint32_t m_precision = 1;
    std::int32_t m_afterPointDivisor = 10;
};

// Seconds since 1 January 1970 with milliseconds.
class TMyTime : public TMyFloat
{
public:
    TMyTime() : TMyFloat(0, 0, 3) {}
    void SetToNow();
    void SetFromDate(TDay date);
};

} // namespace tv
