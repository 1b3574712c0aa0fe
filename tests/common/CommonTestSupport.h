#pragma once

// Helpers every headless test program may use (they all link tallyvane_test_main).

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Stream.h"

#include <QDateTime>
#include <QFile>

#include <string>

namespace tvtest {

// Fixes the program's clock for the life of a test.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime& when) { tv::TClock::setFixed(when); }
    explicit FixedClock(int y, int m, int d) : FixedClock(QDateTime(QDate(y, m, d), QTime(0, 0))) {}
    ~FixedClock() { tv::TClock::setFixed(QDateTime()); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// The bytes WriteDatabase produces.
inline std::string serialize(const tv::TApplicationList& list)
{
    std::string bytes;
    tv::TStreamWriter out(bytes);
    list.WriteDatabase(out, false);
    out.flush();
    return bytes;
}

// A file's bytes, empty when it cannot be read.
inline std::string readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

inline void writeAll(const QString& path, const std::string& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

} // namespace tvtest
