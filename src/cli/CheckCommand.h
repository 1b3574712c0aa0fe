#pragma once

#include "cli/CliSupport.h"

#include <string>

namespace tv::cli {

// "check DB": the integrity check that saving runs on the previous file.
// Prints "ok", or the reason on stderr and exits 1.
class TCheckCommand
{
public:
    explicit TCheckCommand(const TCliContext& ctx) : m_ctx(ctx) {}
    int run(const std::string& dbPath);

private:
    const TCliContext& m_ctx;
};

} // namespace tv::cli
