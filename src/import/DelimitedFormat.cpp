/*
 * Decides which exported values a spreadsheet would run as formulas, undoes the apostrophe the
 * export puts in front of them, and recognises the export's header line. IsFormulaLike is the base
 * test. NeedsFormulaGuard applies it after any leading apostrophes. WithoutFormulaGuard takes one
 * apostrophe away only when the rest still needs the guard, so a value that goes through export
 * and import comes back as it was.
 */
#include "import/DelimitedFormat.h"

#include "import/TextUtil.h"

#include <string>
#include <vector>

namespace tv {

bool IsFormulaLike(std::string_view value)
{
    if (value.empty())
        return false;
    if (value.front() == '=' || value.front() == '@')
        return true;
    // A lone "+" or "-" is no formula.
    if ((value.front() != '+' && value.front() != '-') || value.size() == 1)
        return false;
    // A number or a phone number after the sign: digits with the marks that
    // write them ("-1,234.50", "+49 (30) 1234-5").
    const std::string_view rest = value.substr(1);
    // "-1,234.50" is numeric and passes as text; "-2+cmd" holds a plus sign and letters, and
    // "-(.)" holds no digit, so both count as formula-like.
    const bool numeric = rest.find_first_not_of("0123456789 .,()/-") == std::string_view::npos &&
                         rest.find_first_of("0123456789") != std::string_view::npos;
    return !numeric;
}

bool NeedsFormulaGuard(std::string_view value)
{
    const std::size_t text = value.find_first_not_of('\'');
    // "''=x": the text starts at index 2, and "=x" is formula-like, so the value needs the guard.
    return text != std::string_view::npos && IsFormulaLike(value.substr(text));
}

std::string_view WithoutFormulaGuard(std::string_view value)
{
    // "'abc" keeps its apostrophe because "abc" needs no guard; "''=x" loses one and gives "'=x".
    if (!value.empty() && value.front() == '\'' && NeedsFormulaGuard(value.substr(1)))
        value.remove_prefix(1);
    return value;
}

bool IsDelimitedHeader(std::string_view line, char separator)
{
    // The first header text is searched for before any splitting.
    if (line.find(kDelimitedHeader[0]) == std::string_view::npos) // most lines: no need to split
        return false;
    const std::vector<std::string> columns = importtext::SplitColumns(line, separator);
    if (columns.size() < 4)
        return false;
    // Only the first four columns are checked, trimmed, and the case must match exactly.
    for (std::size_t i = 0; i < 4; ++i)
        if (importtext::Trim(columns[i]) != kDelimitedHeader[i])
            return false;
    return true;
}

} // namespace tv
