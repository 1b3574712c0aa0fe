#pragma once

#include "import/Notification.h"
#include "import/Services.h"

#include <string_view>

namespace tv {

// The service that sent a notification, judged from its first line alone; Unrecognised when none matches.
TService RecognizeService(const TNotification& notification);

// The same test on a first line.
TService RecognizeServiceByFirstLine(std::string_view firstLine);

} // namespace tv
