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

// The group of commands of that name ("mail"), made when no file has made it
// yet: several files add commands to one group.
inline CLI::App* commandGroup(CLI::App& app, const std::string& name, const std::string& description)
{
    for (CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; }))
        if (sub->get_name() == name)
            return sub;
    CLI::App* group = app.add_subcommand(name, description);
    group->require_subcommand(1);
    return group;
}

} // namespace tv::cli
