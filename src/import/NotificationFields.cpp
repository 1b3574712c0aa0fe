/*
 * Turns one notification into customer fields, and then into a customer record.
 * ReadNotificationFields extracts each field kind in a fixed order. Every missing field adds its
 * weight to a score and its name to a reason, and reading stops once the score reaches kFailScore.
 * Only a notification that stays below the limit gets its order date read. FillCustomer copies the
 * fields into a TKunde and takes the licence count from the quantity. It then sets a price, either
 * the one the notification states or the application's list price times the licences.
 */
#include "import/NotificationFields.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Kunde.h"
#include "core/Money.h"
#include "core/ReferenceLists.h"
#include "core/SharewareApp.h"
#include "import/FieldRules.h"
#include "import/OrderDate.h"
#include "import/TextUtil.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <stdexcept>

namespace tv {

namespace {

using K = TFieldKind;

// A missing field adds its weight to the notification's score.
struct TFieldWeight
{
    TFieldKind kind;
    // Zero means the field is optional: missing it adds nothing to the score.
    int weight;
};

// The file import reads in this order.
constexpr std::array<TFieldWeight, 22> kFileWeights = {{
    {K::FirstName, 5},
    {K::LastName, 5},
    {K::Address1, 3},
    {K::MiscInformation, 0},
    {K::Address2, 1},
    {K::Comments, 0},
    {K::RegistrationCode, 0},
    {K::Phone, 3},
    {K::Fax, 0},
    {K::EMail, 5},
    {K::City, 3},
    {K::State, 3},
    {K::Country, 3},
    {K::ZipCode, 3},
    {K::OrderId, 3},
    {K::CardNumber, 3},
    {K::NameOnCard, 3},
    {K::CardType, 3},
    {K::CardValidThru, 3},
    {K::Price, 2},
    {K::Company, 3},
    {K::Quantity, 3},
}};

// A single pasted notification is judged a little more leniently on the address.
constexpr std::array<TFieldWeight, 22> kSingleWeights = {{
    {K::FirstName, 5},
    {K::LastName, 5},
    {K::Address1, 3},
    {K::Address2, 1},
    {K::MiscInformation, 0},
    {K::Comments, 0},
    {K::RegistrationCode, 0},
    {K::Phone, 3},
    {K::Fax, 0},
    {K::EMail, 5},
    {K::City, 2},
    {K::State, 1},
    {K::Country, 3},
    {K::ZipCode, 2},
    {K::OrderId, 3},
    {K::CardNumber, 3},
    {K::NameOnCard, 3},
    {K::CardType, 3},
    {K::CardValidThru, 3},
    {K::Price, 2},
    {K::Company, 2},
    {K::Quantity, 2},
}};

// Leaves `out` untouched when the text is not an integer or lies outside the 32-bit range.
bool readInt32(const std::string& text, std::int32_t& out)
{
    bool ok = false;
    const std::int64_t v = parseIntegerText(text, 0, &ok);
    if (!ok || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

} // namespace

TReadFields ReadNotificationFields(const std::vector<std::string>& countryCodes, TNotification& notification,
                                   TService service, char separator, TFieldScoring scoring,
                                   const QDateTime& fallbackDate)
{
    TReadFields f;
    // The order matters: Address2 must come after Address1, because it is appended to it. With
    // either table, missing both names scores 5 + 5 = 10, so the next pass breaks before Address1
    // is read.
    for (const TFieldWeight& w : scoring == TFieldScoring::File ? kFileWeights : kSingleWeights) {
        // Fields after the break stay empty and never appear in `reason`.
        if (f.score >= kFailScore)
            break;
        // A reference into `f`, so ExtractField writes straight into the field's slot and later
        // steps can adjust it there.
        std::string& v = f[w.kind];
        const bool found = ExtractField(countryCodes, notification, service, w.kind, separator, v);
        if (!found) {
            f.score += w.weight;
            // Names are joined so that a missing first name is preceded by a space and every later
            // one by ", ". With only Phone missing, the reason therefore starts with ", ".
            f.reason += w.kind == K::FirstName ? " " : ", ";
            f.reason += FieldKindName(w.kind);
        }
        switch (w.kind) {
        case K::Address2:
            // Joined with a space whether or not Address2 was found. Address2 also keeps its own
            // slot.
            f[K::Address1] = f[K::Address1] + " " + v;
            break;
        case K::EMail:
            // An invalid address is dropped but not scored, since it was found.
            if (!IsValidEmailAddress(v))
                v.clear();
            break;
        case K::Quantity: {
            std::int32_t n = 0;
            if (!found) {
                // A missing quantity was already scored by its weight and simply counts as one
                // licence.
                v = "1";
            } else if (!readInt32(v, n)) {
                // A quantity that is present but not a 32-bit integer (say "two") also becomes
                // "1", and costs a further 2 points under its own name.
                v = "1";
                f.score += 2;
                f.reason += ", ";
                f.reason += FieldKindName(K::Quantity);
            }
            break;
        }
        default:
            break;
        }
    }
    // Otherwise orderDate stays a default, invalid QDateTime, which FillCustomer replaces by
    // today.
    if (f.score < kFailScore)
        f.orderDate = ReadOrderDate(notification, service, fallbackDate, separator);
    return f;
}

namespace {

// The amount with its grouping marks taken out, so that "1,234.50" and
// "1.234,50" read as 1234.50: the last "." or "," is the decimal mark, the
// other mark, and the decimal mark when it occurs more than once, group digits.
std::string withoutGrouping(std::string amount)
{
    // Example: "1,234,567" has ',' as its last mark, and that mark occurs more than once, so every
    // comma is dropped, giving "1234567". "1.234,50" keeps its single ',' and loses the '.',
    // giving "1234,50".
    const std::size_t last = amount.find_last_of(".,");
    if (last == std::string::npos)
        return amount;
    const char decimal = amount[last];
    const char other = decimal == '.' ? ',' : '.';
    const bool decimalGroups = amount.find(decimal) != last;
    std::string out;
    out.reserve(amount.size());
    for (char c : amount)
        if (c != other && !(decimalGroups && c == decimal))
            out.push_back(c);
    return out;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The price a notification states ("$19.95", "Euro12,50"); a bare amount
// ("1,234.50", as the delimited export writes fees) is in the author's
// currency. False when there is none or it cannot be read, so that the
// caller falls back to the list price.
bool statedPrice(const std::string& priceText, bool authorUsesDollars, std::int32_t& cents,
                 std::string& currency)
{
    if (priceText.empty())
        return false;
    std::string amount;
    if (priceText.front() == '$') {
        // "$19.95": dollars, and the amount is everything after the sign.
        currency = kCurrencyDollar;
        amount = priceText.substr(1);
    } else if (isDigit(priceText.front()) ||
               (priceText.size() > 1 && priceText.front() == '-' && isDigit(priceText[1]))) {
        // A leading digit or "-digit" is a bare amount in the author's currency.
        currency = authorUsesDollars ? kCurrencyDollar : kCurrencyEuro;
        amount = priceText;
    } else {
        currency = kCurrencyEuro;
        // Any other start is taken as euros with its first four characters dropped, so "Euro12,50"
        // leaves "12,50".
        amount = importtext::CopyFrom(priceText, 5);
    }
    const double hundredths = static_cast<double>(ParseDecimal(withoutGrouping(amount), 2)) * 100.0;
    // Out of range for the stored cents: not a price this program can keep.
    if (!std::isfinite(hundredths) || std::fabs(hundredths) > 2.0e9)
        return false;
    // Written with two decimals and then rounded, so 19.95 in single
    // precision (1994.99998...) becomes 1995 cents.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", hundredths);
    const long long rounded = std::llround(std::strtod(buffer, nullptr));
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        return false;
    cents = static_cast<std::int32_t>(rounded);
    return true;
}

void setPrice(TKunde& customer, const std::string& priceText, const TSharewareApp& app)
{
    const TApplicationList* list = app.list();
    // Without an application list, prices count in dollars.
    const bool dollars = !list || list->Author().DefaultCurrency() == kCurrencyDollar;
    std::int32_t cents = 0;
    std::string currency;
    // A stated price wins over the list price and its currency is kept, so a euro price stays in
    // euros even for a dollar author.
    if (statedPrice(priceText, dollars, cents, currency)) {
        customer.SetPriceCents(cents);
        customer.SetCurrency(currency);
        return;
    }
    // Fallback: the list price per licence in the author's currency. For example, 1995 cents and 3
    // licences give 5985 cents.
    const std::int64_t unit =
        parseIntegerText(dollars ? app.Details().PriceUSCents() : app.Details().PriceEuroCents(), 0);
    if (unit < std::numeric_limits<std::int32_t>::min() || unit > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("list price out of range");
    const std::int64_t total = unit * static_cast<std::int64_t>(customer.Licenses());
    if (total < std::numeric_limits<std::int32_t>::min() || total > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("list price times licences out of range");
    customer.SetPriceCents(static_cast<std::int32_t>(total));
    customer.SetCurrency(dollars ? kCurrencyDollar : kCurrencyEuro);
}

} // namespace

void FillCustomer(TKunde& c, const TReadFields& f, TService service, bool addToMailingList,
                  const TSharewareApp& app)
{
    c.SetFirstName(f[K::FirstName]);
    c.SetLastName(f[K::LastName]);
    c.SetEMail(f[K::EMail]);
    c.SetAddress(f[K::Address1]);
    c.SetComments(f[K::Comments]);
    c.SetRegistrationKeys(f[K::RegistrationCode]);
    c.SetCity(f[K::City]);
    c.SetZip(f[K::ZipCode]);
    c.SetState(f[K::State]);
    c.SetCountry(f[K::Country]);
    c.SetCustomData(f[K::MiscInformation]);
    c.SetPhone(f[K::Phone]);
    c.SetFax(f[K::Fax]);
    c.SetCompany(f[K::Company]);
    c.SetOrderID(f[K::OrderId]);
    c.SetCardNumber(f[K::CardNumber]);
    c.SetNameOnCard(f[K::NameOnCard]);
    c.SetCardType(f[K::CardType]);
    c.SetValidThru(f[K::CardValidThru]);
    std::int32_t licences = 1;
    // An empty or unreadable quantity, possible when reading stopped early, gives one licence.
    if (!readInt32(f[K::Quantity], licences))
        licences = 1;
    c.SetLicenses(licences);
    // Subscribed only when the caller asks for it and the address passed validation.
    c.SetNewsletter(addToMailingList && IsValidEmailAddress(f[K::EMail]));
    c.SetStatus(kStatusRegistered);
    // Only the date part of the order date is kept.
    c.SetRegistrationDate(f.orderDate.isValid() ? dayFromQDate(f.orderDate.date()) : TClock::today());
    c.SetRegistrationMethod(ServiceName(service));
    // Must follow SetLicenses, because the list-price fallback multiplies by Licenses().
    setPrice(c, f[K::Price], app);
}

} // namespace tv
