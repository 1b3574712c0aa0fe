#pragma once

#include "cli/Subcommand.h"

namespace tv::cli {

// "history DB --app NAME": the application's version history document, as
// text or HTML, on standard output (UTF-8) or saved to a file as the program
// saves it. "bugs DB --app NAME": the application's bugs and change requests,
// one JSON object a line in stored order. Neither changes the database.
void registerHistoryCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out);

} // namespace tv::cli
