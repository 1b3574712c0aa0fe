#pragma once

#include "core/Cp1252.h"
#include "core/Money.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QString>

#include <string>

namespace tv::gui {

// Records keep Windows-1252 bytes with CR LF line ends; widgets want QString
// with LF.
inline QString fromRecord(const std::string& bytes)
{
    QString s = cp1252ToQString(bytes);
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

inline std::string toRecord(const QString& text)
{
    QString s = text;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    s.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return qStringToCp1252(s);
}

// The one date format of the window: the locale's short date, but with the
// full year, since two digits could not tell a customer's 1999 from 2099.
inline QString shortDateFormat()
{
    QString format = QLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QStringLiteral("yyyy")))
        format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    return format;
}

inline QString shortDateText(const QDate& date)
{
    return QLocale().toString(date, shortDateFormat());
}

// The separators amounts are shown and read with, as `locale` writes them.
// Amounts are Windows-1252 text: a separator it has no single byte for (a
// narrow no-break space) becomes its nearest, the no-break space.
inline TNumberFormat numberFormatOf(const QLocale& locale)
{
    const auto byteOf = [](const QString& s, char fallback) {
        const std::string b = qStringToCp1252(s);
        return b.size() == 1 && b != "?" ? b[0] : fallback;
    };
    TNumberFormat f;
    f.decimalSeparator = byteOf(locale.decimalPoint(), '.');
    f.thousandsSeparator = byteOf(locale.groupSeparator(), '\xA0');
    if (f.thousandsSeparator == f.decimalSeparator)
        f.thousandsSeparator = f.decimalSeparator == '.' ? ',' : '.';
    return f;
}

// "1 customer", "2 customers": a count with its noun in the right number.
inline QString countOf(long long n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

} // namespace tv::gui
