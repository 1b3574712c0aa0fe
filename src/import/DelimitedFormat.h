#pragma once

#include <array>
#include <string_view>

// What the delimited customer file's writer and reader must agree on beyond
// the column order.
namespace tv {

// The export's header line, one text per column. The import reads columns 0
// to 15 and knows the line by its first four texts.
inline constexpr std::array<const char*, 21> kDelimitedHeader = {
    "FirstName",
    "LastName",
    "Company",
    "EMail",
    "Address",
    "City",
    "ZIP",
    "State",
    "Country",
    "Phone",
    "Registration Date as mmddyyyy",
    "RegistrationCode",
    "NrOfLicensedCopies",
    "Comments",
    "registration fee",
    "Registered application",
    "MiddleName",
    "mailing list subscribed",
    "Fax",
    "Status",
    "Order-ID",
};

// A value a spreadsheet program would run as a formula: it starts with "=" or
// "@", or with "+" or "-" followed by anything but a number (so "+49 30 1234"
// and "-12.50" stay as they are, "-2+cmd" does not). The export writes such a
// value behind an apostrophe, which spreadsheets take as "this is text".
bool IsFormulaLike(std::string_view value);

// Whether the export writes the value behind an apostrophe: it is
// formula-like after any apostrophes it starts with. Those are guarded too, so
// that the import, which takes one apostrophe away, gives "'=x" back as it was.
bool NeedsFormulaGuard(std::string_view value);

// The value as it was before the export guarded it.
std::string_view WithoutFormulaGuard(std::string_view value);

// True for the export's header line, which names the columns and is no customer.
bool IsDelimitedHeader(std::string_view line, char separator);

} // namespace tv
