#pragma once

#include "core/DayNumber.h"

#include <QDateTime>

namespace tv {

// The one source of "today" and "now" for every part of the program. The
// environment variable TALLYVANE_TODAY ("YYYY-MM-DD" or "YYYY-MM-DDTHH:MM:SS")
// fixes it for tests and reproducible runs; tests may also fix it directly.
class TClock
{
public:
    static QDateTime now();
    static TDay today();

    // Fixes the clock for this process (an invalid value returns to the real
    // clock and the environment variable).
    static void setFixed(const QDateTime& when);
};

} // namespace tv
