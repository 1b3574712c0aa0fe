#pragma once

#include "cli/Subcommand.h"

namespace tv::cli {

// "stationery import" and "stationery export": one stationery to or from a
// .sta file.
void registerStationeryCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out);

} // namespace tv::cli
