#include "cli/CheckCommand.h"

#include "cli/CliUserInterface.h"

#include <ostream>

namespace tv::cli {

int TCheckCommand::run(const std::string& dbPath)
{
    return runGuarded(m_ctx, [&] {
        TCliUserInterface ui(m_ctx.err);
        const auto list = makeList(m_ctx, dbPath, ui);
        std::string reason;
        if (list->CheckFileIntegrity(filePath(dbPath), &reason)) {
            m_ctx.out << "ok\n";
            return 0;
        }
        // The core's word for "not a database at all" means nothing to a user.
        if (reason == "invalid zov file")
            reason = "not a database file, or one written by a newer version";
        m_ctx.err << "tallyvane-cli: " << dbPath << ": " << reason << '\n';
        return 1;
    });
}

} // namespace tv::cli
