#pragma once

#include "cli/Subcommand.h"

namespace tv::cli {

// "stats DB --page over-time|country|method|regular|report ...": the figures
// of one sales statistics page, as a plain table (the report as its text) or
// as one JSON object.
void registerStatsCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out);

} // namespace tv::cli
