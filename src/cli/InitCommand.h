#pragma once

#include "cli/CliSupport.h"

#include <string>
#include <vector>

namespace tv::cli {

// "init DB --app NAME...": a new database holding empty applications of these
// names, the first one current. Never overwrites an existing file.
class TInitCommand
{
public:
    explicit TInitCommand(const TCliContext& ctx) : m_ctx(ctx) {}
    int run(const std::string& dbPath, const std::vector<std::string>& appNames);

private:
    const TCliContext& m_ctx;
};

} // namespace tv::cli
