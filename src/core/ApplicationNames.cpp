/*
 * Trims the typed name and reports the first rule it breaks, testing blank, then length, then a
 * clash with another application; the trimmed name is returned either way.
 */
#include "core/ApplicationNames.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/Stream.h"

namespace tv {

TApplicationNameCheck CheckApplicationName(const TApplicationList& list, std::string_view typed,
                                           const TSharewareApp* renamed)
{
    TApplicationNameCheck check{Trim(typed)};
    if (check.name.empty())
        check.problem = TApplicationNameProblem::Blank;
    else if (check.name.size() >= static_cast<std::size_t>(kRecordStringLimit))
        check.problem = TApplicationNameProblem::TooLong;
    else if (const TSharewareApp* holder = list.FindByName(check.name); holder && holder != renamed)
        check.problem = TApplicationNameProblem::Taken;
    return check;
}

} // namespace tv
