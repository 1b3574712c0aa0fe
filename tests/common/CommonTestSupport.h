#pragma once

// Helpers every headless test program may use (they all link tallyvane_test_main).

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Stream.h"

#include <QDateTime>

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

} // namespace tvtest
