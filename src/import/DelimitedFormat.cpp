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
    return (value.front() == '+' || value.front() == '-') && value.size() > 1 &&
           !(value[1] >= '0' && value[1] <= '9');
}

std::string_view WithoutFormulaGuard(std::string_view value)
{
    if (value.size() > 1 && value.front() == '\'' && IsFormulaLike(value.substr(1)))
        value.remove_prefix(1);
    return value;
}

bool IsDelimitedHeader(std::string_view line, char separator)
{
    if (line.find(kDelimitedHeader[0]) == std::string_view::npos) // most lines: no need to split
        return false;
    const std::vector<std::string> columns = importtext::SplitColumns(line, separator);
    if (columns.size() < 4)
        return false;
    for (std::size_t i = 0; i < 4; ++i)
        if (importtext::Trim(columns[i]) != kDelimitedHeader[i])
            return false;
    return true;
}

} // namespace tv
