/*
 * Loads the database inside runGuarded and prints it as JSON indented by two spaces, failing when
 * the output stream is bad after flushing.
 */
#include "cli/DumpCommand.h"

#include "cli/CliUserInterface.h"
#include "cli/JsonCodec.h"

#include <ostream>

namespace tv::cli {

int TDumpCommand::run(const std::string& dbPath)
{
    return runGuarded(m_ctx, [&] {
        TCliUserInterface ui(m_ctx.err);
        const auto list = loadDatabase(m_ctx, dbPath, ui);
        m_ctx.out << databaseToJson(*list).dump(2) << '\n';
        m_ctx.out.flush();
        if (!m_ctx.out)
            throw TCliError("cannot write the output");
        return 0;
    });
}

} // namespace tv::cli
