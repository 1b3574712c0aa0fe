#pragma once

#include <bitset>
#include <optional>
#include <string>
#include <string_view>

// The delimited customer file: one customer a line, ended by CR LF, in
// Windows-1252, the 21 columns of kDelimitedHeader (import/DelimitedFormat.h)
// joined by the separator text, without quoting. It is the exchange format
// with other customer databases and with spreadsheet programs, and the
// delimited import reads it back.
//
// What a line cannot carry, so that the import gives it back otherwise:
// - the currency: the fee is a bare amount ("1,234.50" with the number format
//   of the user's locale), which the import reads in the author's default
//   currency;
// - the middle name, the fax, the newsletter flag, the status and the order
//   ID: written in columns 16 to 20 for other programs, not read by the
//   import, whose customers are registered and subscribed as its own choice
//   says;
// - the registration method, customer number, custom data, card data, the
//   date promised to pay and the reserved texts: not written at all;
// - line breaks and separator characters inside a value (they become
//   blanks), blanks at either end of a value (the import trims them; it adds
//   one blank after the address, which it joins with an empty second line);
// - an e-mail address that fails the import's plausibility test, which the
//   import drops;
// - a fee above 131,071.99, which the import reads in single precision and so
//   no longer to the cent;
// - a registration date outside the years 1 to 9999, for which the import
//   takes the day of the import.
// Values a spreadsheet would run as formulas get a leading apostrophe, which
// the import removes again. The import splits at one character, the first of
// the separator, so a file written with "Space" (two blanks) or with a
// separator whose first character is a blank does not read back.
namespace tv {

class TKunde;

// The message for a separator the export cannot use (empty, letters or digits,
// a line break, a single blank), or nothing when it is fine. `text` is as
// entered, Windows-1252.
std::optional<std::string> SeparatorProblem(std::string_view text);

// The separator written between the columns: "Space" stands for two blanks.
std::string ExportSeparator(std::string_view text);

// Writes the lines of one separator, which must have passed SeparatorProblem
// (in its written form, from ExportSeparator).
class TDelimitedWriter
{
public:
    explicit TDelimitedWriter(std::string separator);

    // The 21 column names, joined by the separator.
    std::string HeaderLine() const;
    // The customer's line, without the line end; `applicationName` fills the
    // application column. The customer is not changed.
    std::string WriteDelimitedLine(const TKunde& customer, std::string_view applicationName) const;
    // The same, appended to `out`.
    void appendLine(std::string& out, const TKunde& customer, std::string_view applicationName) const;

private:
    void appendValue(std::string& line, std::string_view value) const;
    std::string fee(const TKunde& customer) const;
    bool holdsMark(std::string_view text) const;

    std::string m_separator;
    std::bitset<256> m_marks;   // the separator's characters other than the blank
    std::bitset<256> m_special; // the characters a value cannot keep as they are
    bool m_blanksOnly = false;
};

} // namespace tv
