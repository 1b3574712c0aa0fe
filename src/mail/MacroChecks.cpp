/*
 * Checks, before a mail is built or sent, that the data its macros need is present.
 * CheckCustomerMacros walks the TCustomerCheck rows in enum order. It takes each row's condition
 * from kTextRows, or from the explicit address, price and registration code branches, and hands
 * each failing row to ask. ask first looks at the "for all customers" choice kept for that row in
 * TMacroChoices and only then shows the dialog. CheckSendPrerequisites tests the mail account and
 * author address first. Only when a subject is given does it test the subject and the author and
 * application data that the used macros read, stopping at the first failure.
 */
#include "mail/MacroChecks.h"

#include "core/AuthorDetails.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "core/UserInterface.h"
#include "mail/EmailAddress.h"

namespace tv {

namespace {

using C = TCustomerCheck;

// A customer row whose condition is pure data: the macro whose presence triggers it and the TKunde
// field whose emptiness fails it.
struct TCustomerRow
{
    TCustomerCheck check;
    TMacro macro;        // unused for the address row
    const char* missing; // "a First Name", put into the common message
    TKunde::Text field;  // the text that must not be empty
};

// The rows whose condition is "this text is empty and the macro is used".
constexpr TCustomerRow kTextRows[] = {
    {C::FirstName, TMacro::RFName, "a First Name", TKunde::kFirstName},
    {C::LastName, TMacro::RLName, "a Last Name", TKunde::kLastName},
    {C::Company, TMacro::RComp, "a Company Name", TKunde::kCompany},
    {C::Street, TMacro::RStreet, "a Street", TKunde::kAddress},
    {C::City, TMacro::RCity, "a City", TKunde::kCity},
    {C::Zip, TMacro::RZip, "a ZIP code", TKunde::kZip},
    {C::State, TMacro::RState, "a State", TKunde::kState},
    {C::Country, TMacro::RCountry, "a Country", TKunde::kCountry},
    {C::Phone, TMacro::RPhone, "a Phone number", TKunde::kPhone},
    {C::Fax, TMacro::RFax, "a Fax number", TKunde::kFax},
    {C::OrderId, TMacro::ROid, "an order ID", TKunde::kOrderID},
    {C::Misc, TMacro::RMisc, "any miscellaneous information", TKunde::kCustomData},
};

// Linear search of kTextRows. It returns nullptr for Address, Price and RegCode, which have no row
// and are handled by the explicit branches of CheckCustomerMacros.
const TCustomerRow* textRow(TCustomerCheck c)
{
    for (const TCustomerRow& r : kTextRows)
        if (r.check == c)
            return &r;
    return nullptr;
}

// Builds the shared question. For example, "a City", "John Doe" and RCity give "You did not enter
// a City for John Doe. The <RCITY> macro can therefore not be replaced. How would you like to
// proceed?"
std::string missingMessage(const char* what, const std::string& name, TMacro macro)
{
    return std::string("You did not enter ") + what + " for " + name + ". The " + MacroInfo(macro).name +
           " macro can therefore not be replaced. How would you like to proceed?";
}

// An author macro, the TAuthorDetails field it reads, and the fixed message shown when that field
// is empty.
struct TAuthorRow
{
    TMacro macro;
    TAuthorDetails::Field field;
    const char* message;
};

// The order of these rows decides which message appears when several author fields are missing,
// because the check stops at the first one.
constexpr TAuthorRow kAuthorRows[] = {
    {TMacro::LastName, TAuthorDetails::kLastName,
     "You must enter your last name in order to use the <LASTNAME> macro."},
    {TMacro::FirstName, TAuthorDetails::kFirstName,
     "You must enter your first name in the settings form in order to use the <FIRSTNAME> macro."},
    {TMacro::Signature, TAuthorDetails::kSignature,
     "You must enter your e-mail signature in order to use the <SIGNATURE> macro."},
    {TMacro::CompName, TAuthorDetails::kCompanyName,
     "You must enter your company's name in order to use the <COMPNAME> macro."},
    {TMacro::EMail, TAuthorDetails::kEMail,
     "You must enter your e-mail address in order to use the <EMAIL> macro."},
    {TMacro::Phone, TAuthorDetails::kPhone,
     "You must enter your phone number in order to use the <PHONE> macro."},
    {TMacro::Fax, TAuthorDetails::kFax, "You must enter your fax number in order to use the <FAX> macro."},
    {TMacro::Street, TAuthorDetails::kAddress,
     "You must enter your street in order to use the <STREET> macro."},
    {TMacro::City, TAuthorDetails::kCity, "You must enter your city in order to use the <CITY> macro."},
    {TMacro::Zip, TAuthorDetails::kZip, "You must enter your postal code in order to use the <ZIP> macro."},
    {TMacro::State, TAuthorDetails::kState, "You must enter your state in order to use the <STATE> macro."},
    {TMacro::Country, TAuthorDetails::kCountry,
     "You must enter your country in order to use the <COUNTRY> macro."},
    {TMacro::CompUrl, TAuthorDetails::kWebsite,
     "You must enter your company website URL in order to use the <COMPURL> macro."},
};

// Middle part of each application message. For example, "a version number", this text, "<VER>" and
// " macro." read "You must enter a version number for the currently active application on the
// Application Info tabsheet in order to use the <VER> macro."
constexpr const char* kOnInfoTab =
    " for the currently active application on the Application Info tabsheet in "
    "order to use the ";

struct TApplicationRow
{
    TMacro macro;
    const char* what; // put before kOnInfoTab
};

// <APP> has no row here, so an empty application name is never reported.
constexpr TApplicationRow kApplicationRows[] = {
    {TMacro::Descrip, "a description"},
    {TMacro::ShDescrip, "a short description"},
    {TMacro::Ver, "a version number"},
    {TMacro::SysReq, "system requirements"},
    {TMacro::Down, "at least one download URL"},
    {TMacro::Home, "a homepage URL"},
    {TMacro::RegInfo, "some information about the registration"},
    {TMacro::Res, "the restrictions in the evaluation version"},
    {TMacro::Screen, "the screenshot URL"},
    {TMacro::PadUrl, "the PAD file URL"},
};

// Runs one row whose condition holds: true when the check goes on.
bool ask(TCheckResult& result, TMacroChoice& choice, const std::string& message, bool blankOffered,
         IMacroSkipDialog& dialog)
{
    // A remembered Skip for this row ends the customer's check without asking again.
    if (choice == TMacroChoice::Skip) {
        result = TCheckResult::Skip;
        return false;
    }
    // A remembered Blank lets the macro stay empty silently, but only on rows that offer blanking.
    if (choice == TMacroChoice::Blank && blankOffered)
        return true;
    // The messages are composed in Windows-1252 and the dialog expects UTF-8.
    switch (dialog.ask(cp1252ToUtf8(message), blankOffered)) {
    case TSkipAnswer::Abort:
        result = TCheckResult::Abort;
        return false;
    // Storing Skip makes every later customer failing this row skip without a dialog during the
    // same queue run.
    case TSkipAnswer::SkipAll:
        choice = TMacroChoice::Skip;
        result = TCheckResult::Skip;
        return false;
    case TSkipAnswer::BlankAll:
        // A blank answer where none is offered falls through to the skip result, as the interface
        // prescribes for SkipCustomer.
        if (!blankOffered)
            break;
        // Storing Blank lets later customers pass this row without a dialog.
        choice = TMacroChoice::Blank;
        return true;
    case TSkipAnswer::Blank:
        if (!blankOffered)
            break;
        return true;
    case TSkipAnswer::SkipCustomer:
        break;
    }
    // Reached by SkipCustomer and by a blank answer on a row that does not offer blanking.
    result = TCheckResult::Skip;
    return false;
}

} // namespace

// The result is GoOn only when every failing row was blanked. The first row that does not go on
// ends the check with its result.
TCheckResult CheckCustomerMacros(const TKunde& customer, const TMacroSet& text, bool applicationHasGenerator,
                                 TMacroChoices& choices, IMacroSkipDialog& dialog)
{
    // With both names empty this is a single blank, and the messages still read "for  .".
    const std::string name = customer.FirstName() + " " + customer.LastName();
    TCheckResult result = TCheckResult::GoOn;
    // Iterating the enum values gives the check order, which is also the order in which questions
    // appear.
    for (std::size_t i = 0; i < kCustomerCheckCount; ++i) {
        const auto check = static_cast<TCustomerCheck>(i);
        std::string message;
        bool blankOffered = true;
        if (const TCustomerRow* row = textRow(check)) {
            // A row only fails when its macro is in the text and the customer's field is empty.
            if (!Contains(text, row->macro) || !customer.text(row->field).empty())
                continue;
            message = missingMessage(row->missing, name, row->macro);
        } else if (check == C::Address) {
            // The address the mail goes to, whatever the text holds.
            if (IsRecipientAddress(ExtractEmailAddress(customer.text(TKunde::kEMail))))
                continue;
            message = "The e-mail address of " + name + " specified as \"" + customer.EMail() +
                      "\" does not seem to be valid. This customer cannot be e-mailed. How would you like to "
                      "proceed?";
            // No blank is offered: without a usable address nothing can be sent.
            blankOffered = false;
        } else if (check == C::Price) {
            // A price of zero counts as missing, so a free registration combined with <RPRICE>
            // also raises the question.
            if (!Contains(text, TMacro::RPrice) || customer.PriceCents() != 0)
                continue;
            message = missingMessage("a registration fee", name, TMacro::RPrice);
        } else { // the registration code
            // The code is only missing when neither stored keys nor a key generator can supply it.
            if (!Contains(text, TMacro::RegCode) || applicationHasGenerator ||
                !customer.text(TKunde::kRegistrationKeys).empty())
                continue;
            message = "You did not enter a registration code for " + name +
                      " and you have not specified any key generator DLL either. The <REGCODE> macro can "
                      "therefore not be replaced. How would you like to proceed?";
            blankOffered = false;
        }
        // The choice is passed by reference so that a "for all" answer lasts for the caller's
        // whole run.
        if (!ask(result, choices[check], message, blankOffered, dialog))
            return result;
    }
    // ask leaves result untouched whenever it returns true, so reaching this line means GoOn.
    return TCheckResult::GoOn;
}

bool CheckSendPrerequisites(const TPrerequisites& what, IUserInterface& ui)
{
    // Shows the error and opens the named settings page when both a page and a callback exist. It
    // returns false so each failure can be returned directly.
    const auto fail = [&](const std::string& text, std::optional<TSettingsPage> page) {
        ui.showMessage("Tallyvane", text, TIcon::Error);
        if (page && what.openSettings)
            what.openSettings(*page);
        return false;
    };
    // author must be set: it is dereferenced without a check.
    const TAuthorDetails& author = *what.author;
    // Trim makes a value of blanks count as empty.
    if (Trim(author.SmtpServer()).empty())
        return fail("You must enter a valid SMTP server in order to send e-mails.",
                    TSettingsPage::EMailSettings);
    if (Trim(author.SmtpLogin()).empty())
        return fail("You must enter your SMTP server login in order to send e-mails.",
                    TSettingsPage::EMailSettings);
    if (Trim(author.EMail()).empty())
        return fail("You must enter your e-mail address in order to send e-mails.",
                    TSettingsPage::AuthorInformation);
    // Without a subject only the account is checked; the body is then ignored.
    if (!what.subject)
        return true;
    if (what.subject->empty())
        return fail("You must enter a subject for the current stationery in order to send it as an e-mail.",
                    std::nullopt);

    // Macros of subject and body are united; a missing body counts as an empty text.
    const TMacroSet used = MacrosIn(*what.subject) | MacrosIn(what.body ? *what.body : std::string());
    for (const TAuthorRow& row : kAuthorRows)
        if (Contains(used, row.macro) && author.field(row.field).empty())
            return fail(row.message, TSettingsPage::AuthorInformation);
    for (const TApplicationRow& row : kApplicationRows) {
        if (!Contains(used, row.macro))
            continue;
        // A context holding only the application, so MacroValue yields that application's value.
        // Without an application every used application macro reads empty and fails.
        const TMacroContext ctx{nullptr, what.application, nullptr, 0, {}};
        if (MacroValue(row.macro, ctx, nullptr).empty())
            return fail(std::string("You must enter ") + row.what + kOnInfoTab + MacroInfo(row.macro).name +
                            " macro.",
                        std::nullopt);
    }
    return true;
}

} // namespace tv
