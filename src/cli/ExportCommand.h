#pragma once

#include "cli/Subcommand.h"

namespace tv::cli {

// "export-delimited DB FILE --separator S" and "export-mailing-list DB FILE",
// both with the export dialog's selection: --app NAME or --all-applications
// (default: the database's current application), --groups 0,1,... (default:
// every group) and --subscribers-only. Each prints "exported: N"; when no
// customer is selected, or the separator cannot be used, nothing is written
// and the exit code is 1.
void registerExportCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out);

} // namespace tv::cli
