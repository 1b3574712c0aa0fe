#pragma once

#include "cli/CliSupport.h"

#include <string>
#include <vector>

namespace tv::cli {

// Parses the arguments (without the program name) and runs the subcommand.
// Exit codes: 0 success, 1 failure, 2 a usage error.
int runCli(const std::vector<std::string>& args, const TCliContext& ctx);

} // namespace tv::cli
