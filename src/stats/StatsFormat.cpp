/*
 * Writes the statistics' whole numbers, hundredths, percentages, month names and short dates with
 * the held locale, and hundredths plainly for machine use. Signs are added in front of an unsigned
 * magnitude, so even the most negative 64-bit value can be written.
 */
#include "stats/StatsFormat.h"

#include <QDate>

namespace tv {

namespace {

// For example, -5 gives -(-4)+1 = 5, and the most negative value gives its maximum plus one, 2^63,
// which fits in 64 unsigned bits.
std::uint64_t magnitude(std::int64_t n)
{
    // Written so that the most negative number has a magnitude too.
    return n < 0 ? static_cast<std::uint64_t>(-(n + 1)) + 1 : static_cast<std::uint64_t>(n);
}

QString twoDigits(std::uint64_t n)
{
    // This keeps the last two digits, zero-padded: 123405 gives "05".
    return QString::number(n % 100).rightJustified(2, QLatin1Char('0'));
}

} // namespace

TStatsFormat::TStatsFormat(const QLocale& locale) : m_locale(locale)
{
    // The C locale leaves the separators out unless asked; the figures always
    // carry them.
    m_locale.setNumberOptions(m_locale.numberOptions() & ~QLocale::OmitGroupSeparator);
}

QString TStatsFormat::Whole(std::int64_t number) const
{
    const QString digits = m_locale.toString(static_cast<qulonglong>(magnitude(number)));
    return number < 0 ? m_locale.negativeSign() + digits : digits;
}

QString TStatsFormat::Hundredths(std::int64_t hundredths) const
{
    const std::uint64_t abs = magnitude(hundredths);
    // Group separators apply to the integer part only, so 123405 becomes "1,234.05" in an English
    // locale.
    QString text =
        m_locale.toString(static_cast<qulonglong>(abs / 100)) + m_locale.decimalPoint() + twoDigits(abs);
    return hundredths < 0 ? m_locale.negativeSign() + text : text;
}

QString TStatsFormat::Percent(double percent) const
{
    return m_locale.toString(percent, 'f', 1);
}

QString TStatsFormat::MonthYear(int year, int month) const
{
    // The year is written with QString::number, so it never carries a group separator: "2024", not
    // "2,024".
    return m_locale.monthName(month, QLocale::LongFormat) + QLatin1Char(' ') + QString::number(year);
}

QString TStatsFormat::ShortDate(TDay day) const
{
    return m_locale.toString(qdateFromDay(day), QLocale::ShortFormat);
}

std::string PlainHundredths(std::int64_t hundredths)
{
    const std::uint64_t abs = magnitude(hundredths);
    // The output always uses '.' and an ASCII minus, with no separators, whatever the locale.
    return (hundredths < 0 ? "-" : "") + std::to_string(abs / 100) + "." + twoDigits(abs).toStdString();
}

} // namespace tv
