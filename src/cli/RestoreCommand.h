#pragma once

#include "cli/CliSupport.h"

#include <string>

namespace tv::cli {

// "restore JSON DB": writes the database that the JSON (as dump writes it)
// describes. JSON "-" reads the input stream. A JSON that does not describe a
// database leaves DB untouched.
class TRestoreCommand
{
public:
    explicit TRestoreCommand(const TCliContext& ctx) : m_ctx(ctx) {}
    int run(const std::string& jsonPath, const std::string& dbPath);

private:
    const TCliContext& m_ctx;
};

} // namespace tv::cli
