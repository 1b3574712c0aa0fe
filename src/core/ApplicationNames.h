#pragma once

#include <string>
#include <string_view>

namespace tv {

class TApplicationList;
class TSharewareApp;

enum class TApplicationNameProblem
{
    None,
    Blank,
    TooLong,
    Taken
};

struct TApplicationNameCheck
{
    std::string name; // the name to store: the typed text without blanks around it
    TApplicationNameProblem problem = TApplicationNameProblem::None;
    bool ok() const { return problem == TApplicationNameProblem::None; }
};

// The one rule for an application's name, wherever it is typed (adding,
// renaming, the first start's prompt, the command line): blanks around it go,
// and what is left must not be empty, must fit the file's text limit and must
// not be another application's name. Names are compared exactly, so "Tally"
// and "tally" are two applications. Imports, statistics and the copy command
// find applications by name, which two of one name would defeat.
// `renamed` is the application being renamed: its own name is no obstacle.
TApplicationNameCheck CheckApplicationName(const TApplicationList& list, std::string_view typed,
                                           const TSharewareApp* renamed = nullptr);

} // namespace tv
