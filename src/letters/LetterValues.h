#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace tv {

// What a letter is filled with for one customer. The values of the macros
// come from the macro table shared with the mailings; the registration code is
// the letter's own business, since a letter prefers a freshly generated code
// to the stored one.
struct TLetterValues
{
    // The plain-text value of a macro such as "<RFNAME>" (Windows-1252 bytes);
    // none for a name it does not know, which then stays in the letter.
    std::function<std::optional<std::string>(std::string_view macro)> value;
    // Whether the data behind a macro is missing (an empty field, a fee of 0).
    // Without it, an empty value counts as missing.
    std::function<bool(std::string_view macro)> missing;
    // False when no customer is selected: nothing can be filled.
    bool hasCustomer = true;
    // The customer's stored registration code.
    std::string storedCode;
    // Set when the application has a key generator: a new code for the
    // customer, or none when the call failed.
    std::function<std::optional<std::string>()> generateCode;
};

} // namespace tv
