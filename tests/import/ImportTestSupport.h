#pragma once

#include "CommonTestSupport.h"
#include "core/Kunde.h"
#include "import/Notification.h"

#include <QDateTime>

#include <string>
#include <vector>

namespace importtest {

// A notification from text as the import sees it (CR LF, LF or CR end lines).
tv::TNotification notificationOf(const std::string& text);

// A few lines in the layout of "Country Codes.txt", enough for the rules that
// look countries up; the real file is used where its content matters.
const std::vector<std::string>& smallCountryTable();

// The lines of the shipped "Country Codes.txt".
const std::vector<std::string>& shippedCountryTable();

// The bytes of a fixture file under tests/fixtures/import.
std::string fixture(const std::string& name);

// Adds a customer with the fields duplicate searches look at.
tv::TKunde* addCustomer(tv::TSharewareApp* app, const std::string& first, const std::string& last,
                        const std::string& email, const std::string& number,
                        int status = tv::kStatusRegistered);

using tvtest::FixedClock;

} // namespace importtest
