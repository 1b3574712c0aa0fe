#pragma once

#include "cli/CliSupport.h"

#include <string>

namespace tv::cli {

// "dump DB": the whole database as JSON on the output stream. Reads the file
// as it is: no fall-back to the backup, no customer numbers assigned.
class TDumpCommand
{
public:
    explicit TDumpCommand(const TCliContext& ctx) : m_ctx(ctx) {}
    int run(const std::string& dbPath);

private:
    const TCliContext& m_ctx;
};

} // namespace tv::cli
