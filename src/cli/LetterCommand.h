#pragma once

#include "cli/CliSupport.h"
#include "cli/Subcommand.h"

#include <string>

namespace tv::cli {

struct TLetterOptions
{
    std::string dbPath;
    std::string application;
    std::string customer;     // a CustomerNumber of the application
    std::string templatePath; // empty: the application's letter template
    std::string output;       // .pdf, .rtf or .txt
};

// "letter DB --app NAME --customer NUMBER [--template FILE] --output OUT":
// fills the letter template for one customer and writes the letter as PDF,
// RTF or text. A check that stops the fill exits 1 with its message. Needs no
// display: the text layout runs on Qt's offscreen platform.
class TLetterCommand
{
public:
    explicit TLetterCommand(const TCliContext& ctx) : m_ctx(ctx) {}
    int run(const TLetterOptions& options);

private:
    const TCliContext& m_ctx;
};

void registerLetterCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out);

} // namespace tv::cli
