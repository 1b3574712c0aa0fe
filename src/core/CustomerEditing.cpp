/*
 * Holds the customer dialog's rules apart from the GUI: it turns a record into form data and back,
 * checks a form, works out the price, reads a pasted address, copies customers between
 * applications and tests find criteria. A record reaches the dialog through FormFromCustomer. Once
 * ValidateCustomerForm accepts the form, CreateCustomerFromForm (when adding) or
 * StoreEditedCustomer (when editing) writes it back. Both go through TrimmedForm and the two store
 * helpers, which keep the person's fields apart from the purchase's.
 */
#include "core/CustomerEditing.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/Money.h"
#include "core/ReferenceLists.h"
#include "core/SharewareApp.h"
#include "core/UserInterface.h"

#include <algorithm>
#include <limits>

namespace tv {

namespace {

// Saturates instead of wrapping: 3000000000 becomes 2147483647 and -3000000000 becomes
// -2147483648, so an oversized price is stored as the largest value the record holds.
std::int32_t clampToInt32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

// CR LF, LF and a lone CR all end a line: clipboard text comes from anywhere.
std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\r' && text[i] != '\n')
            continue;
        lines.push_back(text.substr(start, i - start));
        // CR followed by LF is one break; without this skip an empty line would appear between
        // them. On "a\r\nb" the CR at 1 ends "a", i moves to the LF at 2, and the next line starts
        // at 3.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    // Only a last line without a break is added here, so a text ending in a break gives no empty
    // last line.
    if (start < text.size())
        lines.push_back(text.substr(start));
    return lines;
}

bool contains(std::string_view haystack, std::string_view needle, bool caseSensitive)
{
    // An empty needle matches, which is what makes empty find fields match any customer.
    if (needle.empty())
        return true;
    if (caseSensitive)
        return haystack.find(needle) != std::string_view::npos;
    // Both sides are upper-cased with the Windows-1252 mapping, so accented letters also match
    // across case.
    return UpperCase(haystack).find(UpperCase(needle)) != std::string::npos;
}

// These fields describe the person; StoreEditedCustomer writes them into every entry sharing the
// customer number, while purchase fields stay with one entry.
void storePersonalData(TKunde& c, const TCustomerFormData& f)
{
    c.SetFirstName(f.firstName);
    c.SetMiddleName(f.middleName);
    c.SetLastName(f.lastName);
    c.SetCompany(f.company);
    c.SetNewsletter(f.newsletter);
    c.SetEMail(f.email);
    c.SetAddress(f.address);
    c.SetCity(f.city);
    c.SetZip(f.zip);
    c.SetState(f.state);
    c.SetCountry(f.country);
    c.SetPhone(f.phone);
    c.SetFax(f.fax);
    c.SetComments(f.comments);
}

void storePurchaseData(TKunde& c, const TCustomerFormData& f)
{
    c.SetRegistrationMethod(f.registrationMethod);
    c.SetRegistrationDate(f.purchaseDate);
    c.SetLicenses(f.licenses);
    c.SetRegistrationKeys(f.registrationKeys);
    // The form keeps the price in 64 bits and the record in 32, so the value is clamped, not
    // wrapped.
    c.SetPriceCents(clampToInt32(f.priceCents));
    c.SetStatus(f.status);
    c.SetCustomData(f.customData);
    c.SetOrderID(f.orderId);
    c.SetCardType(f.cardType);
    c.SetCardNumber(f.cardNumber);
    c.SetNameOnCard(f.nameOnCard);
    c.SetValidThru(f.validThru);
    c.SetCurrency(f.currency);
    // For any other status the record's promised-to-pay date is not written and keeps what it
    // held.
    if (f.status == kStatusPromisedToPay)
        c.SetPromisedToPayDate(f.promisedToPayDate);
}

} // namespace

bool StatusDisablesPurchase(int status)
{
    return status == kStatusUnregistered || status == kStatusFraudOrder || status == kStatusPirateUser;
}

bool StatusHasNoPrice(int status)
{
    return StatusDisablesPurchase(status) || status == kStatusFreebie;
}

std::int32_t ListPriceCents(const TSharewareApp& app, std::string_view currency)
{
    // Only kCurrencyEuro picks the euro price; every other currency text reads the US price.
    const std::string& text =
        currency == kCurrencyEuro ? app.Details().PriceEuroCents() : app.Details().PriceUSCents();
    bool ok = false;
    const std::int64_t cents = parseIntegerText(text, 0, &ok);
    // A negative or oversized list price is as unusable as a missing one.
    if (!ok || cents < 0 || cents > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(cents);
}

TPriceResult ComputePrice(std::int32_t listPriceCents, std::int64_t shownCents, std::int32_t licenses,
                          int status)
{
    // The checks run in this order, so a status without a price yields 0 even when a list price is
    // set.
    if (StatusHasNoPrice(status))
        return {0, false};
    // Without a list price there is nothing to compute the price from: the
    // price shown (perhaps typed, perhaps stored) stays.
    if (listPriceCents <= 0)
        return {shownCents, false};
    // With a list price of 1999 and 3 licences, a shown 3998 is a multiple and becomes 5997. A
    // shown 0 is also a multiple and becomes 5997. A typed 2500 is not a multiple and stays 2500,
    // with codes still generated.
    if (shownCents % listPriceCents != 0)
        return {shownCents, true};
    // The value is widened before multiplying, so licences times list price cannot overflow 32
    // bits.
    return {static_cast<std::int64_t>(licenses) * listPriceCents, true};
}

std::optional<TPastedAddress> ParsePastedAddress(std::string_view text)
{
    // A text of only blanks and line breaks also counts as empty.
    if (Trim(text).empty())
        return std::nullopt;
    const std::vector<std::string_view> lines = splitLines(text);
    TPastedAddress result;

    // Leading blanks are dropped first: otherwise an indented name would give an
    // empty first name and the whole name as last name.
    const std::string name = lines.empty() ? std::string() : Trim(lines[0]);
    // The first name is what comes before the first space and the last name is everything after
    // it: "John Paul Smith" gives "John" and "Paul Smith".
    if (const auto space = name.find(' '); space != std::string::npos) {
        result.firstName = Trim(std::string_view(name).substr(0, space + 1));
        result.lastName = Trim(std::string_view(name).substr(space));
    } else {
        // A single word becomes the last name and leaves the first name empty.
        result.lastName = name;
    }
    // This is set even when the second line is blank after trimming, so the optional then holds an
    // empty string rather than none.
    if (lines.size() > 1)
        result.address = Trim(lines[1]);
    if (lines.size() > 2) {
        const std::string place = Trim(lines[2]);
        // "10115 Berlin" gives zip "10115" and city "Berlin". A line without a space is all zip
        // and leaves the city unset. Lines after the third are ignored.
        if (const auto space = place.find(' '); space != std::string::npos) {
            result.zip = place.substr(0, space);
            result.city = Trim(std::string_view(place).substr(space + 1));
        } else {
            result.zip = place;
        }
    }
    return result;
}

bool ValidateCustomerForm(const TApplicationList& list, const TCustomerFormData& form, bool editMode,
                          std::string_view initialEmail, IUserInterface& ui)
{
    const std::string email = Trim(form.email);
    const std::string firstName = Trim(form.firstName);
    const std::string lastName = Trim(form.lastName);

    if (form.newsletter && !IsValidEmailAddress(email)) {
        ui.showMessage(
            "Sorry",
            "You must enter a valid e-mail address for this customer, because you subscribed him to "
            "the newsletter",
            TIcon::Error);
        return false;
    }
    // Skipped when the address equals `initialEmail`, so editing a customer does not find the
    // customer itself; otherwise any customer of any application with this address blocks the
    // form.
    if (!email.empty() && email != initialEmail && list.FindInAllCustomers({}, {}, {}, email, {}) >= 0) {
        ui.showMessage("Sorry...", "There is already a customer with that e-mail Address in the Database.",
                       TIcon::Error);
        return false;
    }
    if (firstName.empty() && lastName.empty()) {
        ui.showMessage("Sorry...", "You must enter a first or a last name for this customer.", TIcon::Error);
        return false;
    }
    if (editMode)
        return true;
    if (list.FindInAllCustomers(firstName, lastName, {}, {}, {}) >= 0) {
        const TAnswer answer =
            ui.ask("Warning...",
                   "There is already a customer with the same first and last name in the Database. If you "
                   "are trying to "
                   "enter the same customer for another application, it is recommended to use the copy "
                   "customer function "
                   "rather than entering the customer manually. Do you still want to proceed?",
                   TIcon::Warning, kButtonYes | kButtonNo);
        // Only Yes lets the form through; any other answer rejects it.
        return answer == TAnswer::Yes;
    }
    return true;
}

TCustomerFormData FormFromCustomer(const TKunde& customer, TDay today)
{
    TCustomerFormData f;
    f.firstName = customer.FirstName();
    f.middleName = customer.MiddleName();
    f.lastName = customer.LastName();
    f.company = customer.Company();
    f.customerNumber = customer.CustomerNumber();
    f.newsletter = customer.Newsletter();
    f.email = customer.EMail();
    f.address = customer.Address();
    f.city = customer.City();
    f.state = customer.State();
    f.zip = customer.Zip();
    f.country = customer.Country();
    f.phone = customer.Phone();
    f.fax = customer.Fax();
    if (const TSharewareApp* app = customer.Application())
        f.application = app->Name();
    f.status = customer.Status();
    f.orderId = customer.OrderID();
    f.registrationMethod = customer.RegistrationMethod();
    // The date means something only for status 2; 0 lets the dialog keep its preset.
    f.promisedToPayDate = customer.Status() == kStatusPromisedToPay ? customer.PromisedToPayDate() : 0;
    // A record with no date shows today, so storing the form unchanged gives it today's date.
    f.purchaseDate = customer.RegistrationDate() == 0 ? today : customer.RegistrationDate();
    f.licenses = customer.Licenses();
    f.customData = customer.CustomData();
    f.registrationKeys = customer.RegistrationKeys();
    f.priceCents = customer.PriceCents();
    f.currency = customer.Currency();
    f.cardType = customer.CardType();
    f.cardNumber = customer.CardNumber();
    f.nameOnCard = customer.NameOnCard();
    f.validThru = customer.ValidThru();
    f.comments = customer.Comments();
    return f;
}

TCustomerFormData TrimmedForm(const TCustomerFormData& form)
{
    // Besides the country, the customer number, application, currency and custom data are not in
    // the list and stay as given.
    TCustomerFormData f = form;
    // The country is not trimmed: four list names end in a blank that belongs
    // to them ("Iran ").
    for (std::string* s :
         {&f.firstName, &f.middleName, &f.lastName, &f.company, &f.email, &f.address, &f.city, &f.state,
          &f.zip, &f.phone, &f.fax, &f.orderId, &f.registrationMethod, &f.registrationKeys, &f.cardType,
          &f.cardNumber, &f.nameOnCard, &f.validThru, &f.comments})
        *s = Trim(*s);
    return f;
}

std::unique_ptr<TKunde> CreateCustomerFromForm(TSharewareApp& app, const TCustomerFormData& form)
{
    // The new record takes its customer number unchanged from the form, then the trimmed personal
    // and purchase fields; the caller owns the result until it is added to `app`.
    const TCustomerFormData f = TrimmedForm(form);
    auto c = std::make_unique<TKunde>(&app);
    c->SetCustomerNumber(f.customerNumber);
    storePersonalData(*c, f);
    storePurchaseData(*c, f);
    return c;
}

std::vector<TKunde*> StoreEditedCustomer(TApplicationList& list, TKunde& edited,
                                         const TCustomerFormData& form)
{
    const TCustomerFormData f = TrimmedForm(form);
    // Purchase fields belong to this application's entry alone.
    storePurchaseData(edited, f);

    // Collected before any change: storing names and e-mails moves the entries
    // within the indexes that the search walks.
    std::vector<TKunde*> samePerson;
    // The number comes from the record, not from the form.
    const std::string number = edited.CustomerNumber();
    // Without a number the search would match every customer; then the edit
    // stays with the edited entry.
    if (!number.empty()) {
        // Each search starts one past the previous hit, so every entry with the number is
        // collected once, in list order, until the search returns a negative index.
        for (long i = list.FindInAllCustomers({}, {}, {}, {}, number, 0); i >= 0;
             i = list.FindInAllCustomers({}, {}, {}, {}, number, i + 1))
            samePerson.push_back(list.GetFromAllCustomers(static_cast<std::size_t>(i)));
    }
    // The edited entry is always included, also when it has no number.
    if (std::find(samePerson.begin(), samePerson.end(), &edited) == samePerson.end())
        samePerson.push_back(&edited);
    for (TKunde* c : samePerson)
        storePersonalData(*c, f);
    return samePerson;
}

void DeleteCustomers(TApplicationList& list, const std::vector<TKunde*>& customers)
{
    // From the bottom of the list upwards; a customer named twice goes once.
    list.DeleteCustomers(customers);
}

TKunde* FindByCustomerNumber(const TSharewareApp& app, std::string_view customerNumber)
{
    // An empty number would match the first customer of all.
    if (customerNumber.empty())
        return nullptr;
    const long i = app.FindCustomer({}, {}, {}, {}, std::string(customerNumber));
    return i < 0 ? nullptr : app.GetCustomer(static_cast<std::size_t>(i));
}

TKunde* CopyCustomerTo(TApplicationList& list, const TKunde& customer, TSharewareApp& target,
                       std::int32_t licenses, TDay today)
{
    // A customer without a number is never refused here, because the lookup returns none for an
    // empty number.
    if (FindByCustomerNumber(target, customer.CustomerNumber()))
        return nullptr;
    auto copy = std::make_unique<TKunde>(customer, &target);
    // Any default currency other than kCurrencyEuro becomes kCurrencyDollar.
    const std::string currency =
        list.Author().DefaultCurrency() == kCurrencyEuro ? kCurrencyEuro : kCurrencyDollar;
    copy->SetLicenses(licenses);
    copy->SetCurrency(currency);
    // The list price is multiplied by the licences in 64 bits and then clamped: 1999 cents and 3
    // licences give 5997, and an unset list price gives 0.
    copy->SetPriceCents(clampToInt32(static_cast<std::int64_t>(ListPriceCents(target, currency)) * licenses));
    copy->SetStatus(kStatusRegistered);
    copy->SetRegistrationDate(today);
    copy->SetRegistrationKeys({});
    // Ownership passes to `target`; the caller gets the pointer that AddCustomer returns.
    return target.AddCustomer(std::move(copy));
}

std::vector<TKunde*> SetToRegistered(const std::vector<TKunde*>& customers)
{
    std::vector<TKunde*> changed;
    for (TKunde* c : customers) {
        if (c && c->Status() != kStatusRegistered) {
            c->SetStatus(kStatusRegistered);
            changed.push_back(c);
        }
    }
    return changed;
}

bool CustomerMatches(const TKunde& customer, const TFindCriteria& criteria)
{
    const bool cs = criteria.caseSensitive;
    return contains(customer.text(TKunde::kFirstName), criteria.firstName, cs) &&
           contains(customer.text(TKunde::kLastName), criteria.lastName, cs) &&
           contains(customer.text(TKunde::kRegistrationKeys), criteria.registrationCode, cs) &&
           contains(customer.text(TKunde::kEMail), criteria.email, cs) &&
           contains(customer.text(TKunde::kCustomerNumber), criteria.customerId, cs) &&
           contains(customer.text(TKunde::kOrderID), criteria.orderId, cs);
}

} // namespace tv
