#include "import/SingleImport.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "import/ImportDriver.h"
#include "import/Services.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>

namespace tv {

namespace {

constexpr const char* kErrorTitle = "Tallyvane Error";

long indexOfApplication(const TApplicationList& list, const TSharewareApp* app)
{
    const long i = list.IndexOf(app);
    return i < 0 ? 0 : i;
}

// The first customer of `app` that the new one duplicates: by e-mail address
// when it has one, else by first and last name (an empty name matches any).
TKunde* findMatch(const TSharewareApp& app, const TKunde& customer)
{
    const std::string email = customer.EMail();
    const long at = email.empty() ? app.FindCustomer(customer.FirstName(), customer.LastName(), {}, {}, {})
                                  : app.FindCustomer({}, {}, {}, email, {});
    return at < 0 ? nullptr : app.GetCustomer(static_cast<std::size_t>(at));
}

// The number of an earlier purchase by the same e-mail address in any
// application, else a fresh one.
std::string numberFor(const TApplicationList& list, const TKunde& customer)
{
    const std::string email = customer.EMail();
    if (!email.empty()) {
        const long at = list.FindInAllCustomers({}, {}, {}, email, {});
        if (at >= 0)
            return list.GetFromAllCustomers(static_cast<std::size_t>(at))->CustomerNumber();
    }
    return list.NewCustomerNumber(0);
}

} // namespace

TSingleImportResult
ImportSingleNotification(TApplicationList& list, const std::string& text, ISingleImportDialog& dialog,
                         const std::function<void(TSharewareApp&)>& updateRegistrationCodes)
{
    TSingleImportResult result;
    TSharewareApp* current = list.CurrentApplication();
    if (!current) {
        if (list.Empty())
            return result;
        current = list.GetApplication(0);
    }

    auto customer = std::make_unique<TKunde>(current);
    const TSingleParse parse = ParseSingleNotification(*current, text, *customer);
    if (!parse.report.empty()) {
        result.unreadable = true;
        dialog.showDiagnosis(parse.report);
        return result;
    }
    // A notification that names no program says nothing about where it goes,
    // even if an application happens to have an empty name.
    TSharewareApp* target = parse.applicationName.empty() ? nullptr : list.FindByName(parse.applicationName);

    ISingleImportDialog::Request request;
    for (const auto& app : list.Applications())
        request.applications.push_back(app->Name());
    request.selected = static_cast<int>(indexOfApplication(list, current));
    request.showDate = !HasOwnOrderDate(customer->RegistrationMethod());
    if (request.showDate)
        request.date = qdateFromDay(TClock::today());

    bool duplicateReported = false;
    bool changed = false;
    for (;;) {
        const std::string description = customer->DisplayName();
        request.showChooser = !target || duplicateReported;
        if (request.showChooser) {
            request.label =
                description +
                "has been successfully parsed. Which application should the customer be added to?";
        } else {
            request.label = description + "has been successfully parsed and will be added to the " +
                            target->Name() + " Customer Database.";
            request.selected = static_cast<int>(indexOfApplication(list, target));
        }

        const bool show = request.showChooser || request.showDate || duplicateReported;
        if (show && !dialog.confirm(request)) {
            result.cancelled = true;
            return result;
        }
        if (request.selected < 0 || static_cast<std::size_t>(request.selected) >= list.Count()) {
            result.cancelled = true;
            return result;
        }
        if (request.showDate && request.date.isValid())
            customer->SetRegistrationDate(dayFromQDate(request.date));
        target = list.GetApplication(static_cast<std::size_t>(request.selected));

        const bool byEmail = !customer->EMail().empty();
        TKunde* match = findMatch(*target, *customer);
        std::string number;
        if (match) {
            // A buyer who had only tried the program (or promised to pay) now
            // bought it: the new entry takes the old one's place and number.
            // Checked before the licence rule, so that a paid order never
            // leaves its buyer marked as unpaid with more licences.
            if (byEmail &&
                (match->Status() == kStatusUnregistered || match->Status() == kStatusPromisedToPay)) {
                number = match->CustomerNumber();
                dialog.changing();
                changed = true;
                dialog.removingCustomer(*match);
                target->DeleteCustomer(match);
                result.replaced = true;
            } else {
                const std::string matchOrder = match->OrderID(), newOrder = customer->OrderID();
                if (!matchOrder.empty() && !newOrder.empty() && matchOrder != newOrder &&
                    match->RegistrationDate() != customer->RegistrationDate()) {
                    const std::int64_t sum = static_cast<std::int64_t>(match->Licenses()) +
                                             static_cast<std::int64_t>(customer->Licenses());
                    dialog.changing();
                    match->SetLicenses(static_cast<std::int32_t>(
                        std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                                 std::numeric_limits<std::int32_t>::max())));
                    list.UI().showMessage(
                        kErrorTitle,
                        cp1252ToUtf8(description) + " has been found as an existing customer for " +
                            cp1252ToUtf8(target->Name()) +
                            ". However, since this seems to be a different order for the same software, the "
                            "customer entry has been added " +
                            std::to_string(customer->Licenses()) + " additional licenses.",
                        TIcon::Error);
                    result.licencesAddedTo = match;
                    return result;
                }
                list.UI().showMessage(
                    kErrorTitle,
                    cp1252ToUtf8(description) +
                        " has not been added to the database as he/she is already entered as a "
                        "customer for " +
                        cp1252ToUtf8(target->Name()),
                    TIcon::Error);
                duplicateReported = true;
                // Known by address: he is a customer there. Known by name only:
                // it may be somebody else, so the author may choose again.
                if (byEmail)
                    return result;
                continue;
            }
        }

        // The replaced entry's number stays with its buyer; otherwise an
        // earlier purchase by the same address lends its number.
        if (number.empty())
            number = numberFor(list, *customer);
        auto added = customer->Application() == target ? std::move(customer)
                                                       : std::make_unique<TKunde>(*customer, target);
        added->SetCustomerNumber(number);
        if (!changed)
            dialog.changing();
        result.added = target->AddCustomer(std::move(added));
        if (updateRegistrationCodes)
            updateRegistrationCodes(*target);
        return result;
    }
}

} // namespace tv
