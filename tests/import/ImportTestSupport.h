#pragma once

#include "Clock.h"
#include "Kunde.h"
#include "Notification.h"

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
                        const std::string& email, const std::string& number, int status = tv::kStatusRegistered);

// Fixes the program's clock for the life of a test.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime& when) { tv::TClock::setFixed(when); }
    ~FixedClock() { tv::TClock::setFixed(QDateTime()); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

} // namespace importtest
