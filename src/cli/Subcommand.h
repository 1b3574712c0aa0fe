#pragma once

#include "cli/CliSupport.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <vector>

namespace tv::cli {

// One subcommand of tallyvane-cli: its parser node and what runs when it was
// given. A group of commands adds its rows with a register function listed in
// CliApp.cpp; the option values live in the closure, so they outlive parsing.
struct TSubcommand
{
    CLI::App* command = nullptr;
    std::function<int()> run;
};

using TSubcommands = std::vector<TSubcommand>;

} // namespace tv::cli
