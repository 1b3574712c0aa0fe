#pragma once

#include "core/DayNumber.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class IUserInterface;
class TApplicationList;
class TKunde;
class TSharewareApp;

// What the customer dialog shows and edits, as the records keep it
// (Windows-1252 bytes, CR LF line ends). The dialog converts at its edges.
struct TCustomerFormData
{
    // "General"
    std::string firstName;
    std::string middleName;
    std::string lastName;
    std::string company;
    std::string customerNumber; // shown, never edited
    bool newsletter = true;
    // "Contact Information"
    std::string email;
    std::string address;
    std::string city;
    std::string state;
    std::string zip;
    std::string country;
    std::string phone;
    std::string fax;
    // "Purchase Information"
    std::string application; // the application's name
    int status = 0;
    std::string orderId;
    std::string registrationMethod;
    TDay promisedToPayDate = 0;
    TDay purchaseDate = 0;
    std::int32_t licenses = 1;
    std::string customData; // kept untrimmed: it goes to the key generator as typed
    std::string registrationKeys;
    std::int64_t priceCents = 0; // units x 100 + cents
    std::string currency = "$";
    // "Credit card information (if applicable)"
    std::string cardType;
    std::string cardNumber;
    std::string nameOnCard;
    std::string validThru;
    std::string comments;
};

// Unregistered, Fraud Order and Pirate User bought nothing: the purchase
// fields are disabled for them.
bool StatusDisablesPurchase(int status);
// The statuses whose price is always 0.00 (the three above and Freebie).
bool StatusHasNoPrice(int status);

// The application's list price in cents for "$" or "Euro"; 0 when that price
// is not set or not a number.
std::int32_t ListPriceCents(const TSharewareApp& app, std::string_view currency);

// The dialog's price rule. `shownCents` is the price the dialog shows now.
struct TPriceResult
{
    std::int64_t priceCents = 0;
    // False when the rule stopped at a zero list price (the shown price is
    // kept) or a status without a price (the price is 0): no registration
    // codes are generated then.
    bool generateCodes = false;
};
// A shown price that is a whole multiple of the list price (0 included)
// follows the licences; any other typed price is kept.
TPriceResult ComputePrice(std::int32_t listPriceCents, std::int64_t shownCents, std::int32_t licenses,
                          int status);

// Ctrl+Q in the customer dialog: a postal address from the clipboard.
struct TPastedAddress
{
    std::string firstName;
    std::string lastName;
    std::optional<std::string> address; // set when the text has a second line
    std::optional<std::string> zip;     // set when it has a third line
    std::optional<std::string> city;    // set when the third line holds a space
    std::string country = "Germany";
};
// Nothing for an empty text.
std::optional<TPastedAddress> ParsePastedAddress(std::string_view text);

// The dialog's checks in their order; the first failing one is shown through
// `ui` (or asked, for the name duplicate when adding) and false returned.
bool ValidateCustomerForm(const TApplicationList& list, const TCustomerFormData& form, bool editMode,
                          std::string_view initialEmail, IUserInterface& ui);

// The dialog's fields for editing `customer`; a purchase date of 0 shows `today`.
TCustomerFormData FormFromCustomer(const TKunde& customer, TDay today);

// The texts as the dialog stores them: trimmed, except the additional
// information.
TCustomerFormData TrimmedForm(const TCustomerFormData& form);

// A new customer of `app` from the (trimmed) form, not yet added to it; the
// promised-to-pay date is kept only for status 2.
std::unique_ptr<TKunde> CreateCustomerFromForm(TSharewareApp& app, const TCustomerFormData& form);

// Stores an edit: the purchase data into `edited` alone, the personal data
// into every entry of the list of all customers with the edited customer's
// number (the same person in other applications). Returns those entries.
std::vector<TKunde*> StoreEditedCustomer(TApplicationList& list, TKunde& edited,
                                         const TCustomerFormData& form);

// Removes the customers (given in list order) from their applications, from
// the bottom of the list upwards.
void DeleteCustomers(TApplicationList& list, const std::vector<TKunde*>& customers);

// The first customer of `app` with this customer number, or none.
TKunde* FindByCustomerNumber(const TSharewareApp& app, std::string_view customerNumber);

// The copy command after its dialog: none when `target` already holds a
// customer with the same number. Otherwise the copy (all fields, number and
// date entered included) is added to `target` with the licences given, the
// author's default currency, the list price in it times the licences, status
// Registered, purchase date `today` and no registration codes; the caller
// generates the missing codes.
TKunde* CopyCustomerTo(TApplicationList& list, const TKunde& customer, TSharewareApp& target,
                       std::int32_t licenses, TDay today);

// Gives status Registered to those not already registered; returns them.
std::vector<TKunde*> SetToRegistered(const std::vector<TKunde*>& customers);

// The find window's search fields; empty ones match anything.
struct TFindCriteria
{
    std::string firstName;
    std::string lastName;
    std::string registrationCode;
    std::string email;
    std::string customerId;
    std::string orderId;
    bool caseSensitive = false;
};
// Every non-empty field is a substring of the customer's value (both sides in
// upper case unless case-sensitive).
bool CustomerMatches(const TKunde& customer, const TFindCriteria& criteria);

} // namespace tv
