#pragma once

#include "import/Notification.h"
#include "import/Services.h"

#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TSharewareApp;

// Reads one field of a notification by the service's rules and normalises it;
// returns whether it was found (`value` is then empty, except for BernardDG's
// ZIP, which is read but never trusted). `countryCodes` are
// the lines of "Country Codes.txt"; `separator` is the column separator of the
// delimited form. May rewrite the notification (NorthStar's "IP ADDRESS").
bool ExtractField(const std::vector<std::string>& countryCodes, TNotification& notification, TService service,
                  TFieldKind kind, char separator, std::string& value);

// The same, with the country code table of the application.
bool ExtractField(const TSharewareApp& application, TNotification& notification, TService service,
                  TFieldKind kind, char separator, std::string& value);

// The name for a two-letter value from the first table line whose upper-cased code equals it.
bool CountryNameForExactCode(const std::vector<std::string>& countryCodes, std::string_view code,
                             std::string& name);

} // namespace tv
