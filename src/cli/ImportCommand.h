#pragma once

#include "cli/CliSupport.h"

#include <optional>
#include <string>

namespace tv::cli {

// What the two import subcommands share.
struct TImportOptions
{
    std::string dbPath;
    std::string path; // notification file or folder; the delimited file
    std::string application;
    bool noMailingList = false;
    std::string logDir; // empty: the folder of the database
};

// "import DB PATH --app NAME": reads the order notifications of a file, or of
// every file of a folder, into one application, saves the database and prints
// "imported: N duplicates: D failed: F". The logs go to --log-dir.
class TImportCommand
{
public:
    explicit TImportCommand(const TCliContext& ctx) : m_ctx(ctx) {}
    // `orderDate` ("YYYY-MM-DD") is the date of orders whose notification states none; default today.
    int run(const TImportOptions& options, const std::optional<std::string>& orderDate);

private:
    const TCliContext& m_ctx;
};

// "import-delimited DB FILE --app NAME --separator C": the same for a file
// of delimited customer lines ("Space" stands for the blank).
class TImportDelimitedCommand
{
public:
    explicit TImportDelimitedCommand(const TCliContext& ctx) : m_ctx(ctx) {}
    int run(const TImportOptions& options, const std::string& separator);

private:
    const TCliContext& m_ctx;
};

} // namespace tv::cli
