#pragma once

#include "import/Notification.h"
#include "import/Services.h"

#include <QDateTime>

#include <array>
#include <string>
#include <vector>

namespace tv {

class TKunde;
class TSharewareApp;

// A notification whose missing fields weigh this much or more is not trusted
// enough to become a customer.
inline constexpr int kFailScore = 10;

// How missing fields are weighed: a file import strictly, a single pasted
// notification a little more leniently on the address.
enum class TFieldScoring
{
    File,
    Single
};

// The customer fields one notification yields, and what was missing.
struct TReadFields
{
    std::array<std::string, kFieldKindCount> value;
    int score = 0;
    std::string reason; // the missing fields' names, as the logs list them
    QDateTime orderDate;

    const std::string& operator[](TFieldKind k) const { return value[static_cast<std::size_t>(k)]; }
    std::string& operator[](TFieldKind k) { return value[static_cast<std::size_t>(k)]; }
};

// Reads the fields in the scoring's order, each only while the score stays
// below kFailScore, and then the order date.
TReadFields ReadNotificationFields(const std::vector<std::string>& countryCodes, TNotification& notification,
                                   TService service, char separator, TFieldScoring scoring,
                                   const QDateTime& fallbackDate);

// Everything of the customer but its number: the fields, licences, status,
// registration date and method, newsletter and price. Raises when no price
// the record can hold is found.
void FillCustomer(TKunde& customer, const TReadFields& fields, TService service, bool addToMailingList,
                  const TSharewareApp& app);

} // namespace tv
