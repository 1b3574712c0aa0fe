#pragma once

#include "core/ApplicationList.h"

#include <QString>

#include <functional>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tv::cli {

// What every subcommand works with: its output streams (tests capture them),
// the input for "-" arguments and the folder of the read-only program data.
struct TCliContext
{
    std::ostream& out;
    std::ostream& err;
    std::istream& in;
    QString shareDir;
};

// A failure the user caused or can fix; the message is shown as it is.
class TCliError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// TALLYVANE_SHARE_DIR when set, else the source tree's data folder when it
// exists, else the installed share folder.
QString findShareDir();

// A file name from the command line (bytes in the locale's encoding).
QString filePath(const std::string& argument);

// Without leading and trailing blanks and control characters, as names are
// trimmed when the user enters them.
std::string_view trimBlanks(std::string_view text);

// `text` in double quotes, with control characters escaped as in JSON, so
// that a message stays on one line whatever it quotes.
std::string quotedText(std::string_view utf8);

// An empty database wired to the CLI's user interface; working files would go
// next to `dbPath`.
std::unique_ptr<TApplicationList> makeList(const TCliContext& ctx, const std::string& dbPath,
                                           IUserInterface& ui);

// Reads the database at `dbPath` as it is (no backup fall-back, no numbering);
// a missing, unreadable or damaged file is a TCliError naming the reason.
std::unique_ptr<TApplicationList> loadDatabase(const TCliContext& ctx, const std::string& dbPath,
                                               IUserInterface& ui);

// Writes `list` to `dbPath` through SaveToFile. The data first passes through
// the file format's own reader, so the file holds exactly what any later read
// gives back (and dumping and restoring it reproduces its bytes).
void saveNormalized(TApplicationList& list, const std::string& dbPath);

// The application of `list` named `name` (UTF-8, trimmed as the dialogs trim
// names); a TCliError when there is none.
TSharewareApp* findApplication(const TApplicationList& list, const std::string& name);

// Runs `body`, turning every escaping exception into one line on ctx.err and
// the exit code 1.
int runGuarded(const TCliContext& ctx, const std::function<int()>& body);

} // namespace tv::cli
