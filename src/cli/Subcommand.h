#pragma once

#include "cli/CliSupport.h"

#include <CLI/CLI.hpp>

#include <functional>
#include <string>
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

// The group command `name` ("mail"), made by whichever register function asks
// first, so that several files can add subcommands to one group.
inline CLI::App* subcommandGroup(CLI::App& app, const std::string& name, const std::string& description)
{
    const auto found = app.get_subcommands([&name](CLI::App* sub) { return sub->get_name() == name; });
    if (!found.empty())
        return found.front();
    CLI::App* group = app.add_subcommand(name, description);
    group->require_subcommand(1);
    return group;
}

} // namespace tv::cli
