#pragma once

#include "cli/Subcommand.h"

namespace tv::cli {

// "newsletter DB (--subscribe|--unsubscribe) FILE|- [--app NAME]": switches
// the newsletter flag of the customers whose addresses the file lists (as
// pasted into the newsletter dialog), saves the database and prints
// "changed: N not found: M"; the addresses not found go to stderr.
void registerNewsletterCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out);

} // namespace tv::cli
