#pragma once

#include "core/DayNumber.h"

#include <QLocale>
#include <QString>

#include <cstdint>
#include <string>

namespace tv {

// Numbers and dates of the statistics as the user's locale writes them.
class TStatsFormat
{
public:
    explicit TStatsFormat(const QLocale& locale = QLocale());

    // 1234 -> "1,234"
    QString Whole(std::int64_t number) const;
    // Hundredths with thousands separators and two decimals: 123450 -> "1,234.50".
    QString Hundredths(std::int64_t hundredths) const;
    // A percentage with one decimal, without the sign: "45.2".
    QString Percent(double percent) const;
    // "January 2024"
    QString MonthYear(int year, int month) const;
    // The locale's short date.
    QString ShortDate(TDay day) const;

    const QLocale& Locale() const { return m_locale; }

private:
    QLocale m_locale;
};

// Hundredths as a plain decimal number for machines: 123450 -> "1234.50".
std::string PlainHundredths(std::int64_t hundredths);

} // namespace tv
