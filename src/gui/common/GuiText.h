#pragma once

#include "core/Cp1252.h"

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

// "1 customer", "2 customers": a count with its noun in the right number.
inline QString countOf(long long n, const char* one, const char* many)
{
    return QString::number(n) + QLatin1Char(' ') + QString::fromUtf8(n == 1 ? one : many);
}

} // namespace tv::gui
