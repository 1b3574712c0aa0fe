#pragma once

#include "mail/Macros.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

namespace tv {

class IUserInterface;

// What the macro question (the "Error while replacing macros..." dialog)
// answers.
enum class TSkipAnswer
{
    Abort,        // "Abort Mailing"
    SkipCustomer, // "Skip this customer"
    SkipAll,      // "Skip all customers where this macro cannot be replaced"
    Blank,        // "Replace this macro for this customer with blank"
    BlankAll,     // "Replace this macro with blank for ALL customers who do not have any appropriate data"
};

// The question asked when a customer lacks the data for a macro. The GUI
// shows its dialog; tests and the command line answer from a script.
class IMacroSkipDialog
{
public:
    virtual ~IMacroSkipDialog() = default;
    // `message` is UTF-8. Without `blankOffered` only Abort and the two skip
    // answers may be given (an address that cannot be mailed, a code that
    // cannot be made); a blank answer then counts as SkipCustomer.
    virtual TSkipAnswer ask(const std::string& message, bool blankOffered) = 0;
};

// The rows of the customer check, in the order they are checked.
enum class TCustomerCheck : int
{
    FirstName,
    LastName,
    Address,
    Company,
    Street,
    City,
    Zip,
    Price,
    State,
    Country,
    Phone,
    Fax,
    OrderId,
    Misc,
    RegCode,
};
inline constexpr std::size_t kCustomerCheckCount = static_cast<std::size_t>(TCustomerCheck::RegCode) + 1;

// What the user chose "for all customers" during one queue run.
enum class TMacroChoice : std::uint8_t
{
    Ask = 0,
    Skip = 1,
    Blank = 2,
};
struct TMacroChoices
{
    std::array<TMacroChoice, kCustomerCheckCount> rows{};
    TMacroChoice& operator[](TCustomerCheck c) { return rows[static_cast<std::size_t>(c)]; }
};

enum class TCheckResult
{
    GoOn = 0,
    Skip = 1,
    Abort = 2,
};

// The customer's data for the macros of `text` (given as the set of macros it
// holds), and the address the mail would go to. Asks through `dialog` where
// the choices say so and updates them.
TCheckResult CheckCustomerMacros(const TKunde& customer, const TMacroSet& text, bool applicationHasGenerator,
                                 TMacroChoices& choices, IMacroSkipDialog& dialog);

// The pages of the settings dialog that the prerequisite messages open.
enum class TSettingsPage
{
    EMailSettings,
    AuthorInformation,
};

// The checks before queueing or sending: the mail account, then (with a
// subject and body given) the subject and the author's and application's data
// that their macros need. Shows the first failure through `ui`, opens the
// settings page it names (when `openSettings` is set) and returns false.
struct TPrerequisites
{
    const TAuthorDetails* author = nullptr;
    TSharewareApp* application = nullptr;
    const std::string* subject = nullptr; // none: the account checks only
    const std::string* body = nullptr;
    std::function<void(TSettingsPage)> openSettings;
};
bool CheckSendPrerequisites(const TPrerequisites& what, IUserInterface& ui);

} // namespace tv
