#pragma once

#include "import/Notification.h"
#include "import/Services.h"

#include <QDateTime>

namespace tv {

// The order date a notification states, read by its service's date reader.
// Services without a reader give `fallback`; a reader that cannot read its
// date gives today (midnight) or the current date and time, as the service's
// reader prescribes. Some readers store the shortened date line back into the
// notification. `separator` is the delimited form's column separator.
QDateTime ReadOrderDate(TNotification& notification, TService service, const QDateTime& fallback,
                        char separator);

// A year below the pivot gets 2000 added, then one still below 1970 gets 1900:
// two-digit years as FullYearFromTwoDigits reads them, four-digit years stay.
long long CorrectTwoDigitYear(long long year);

} // namespace tv
