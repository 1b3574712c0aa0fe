#pragma once

#include "cli/Subcommand.h"

namespace tv::cli {

// "mail expand": a stationery's subject and body as one customer would get
// them. "mail queue": queues a stationery for the recipients of its own
// scope and saves the database.
void registerMailCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out);

} // namespace tv::cli
