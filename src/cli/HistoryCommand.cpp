/*
 * Registers the history and bugs subcommands, which read one application of a database without
 * saving it. history builds the version history document with BuildHistoryDocument from the flags
 * and either prints it as UTF-8 on standard output or passes it to SaveHistoryDocument for a file.
 * bugs prints each bug or change request as a one-line JSON object through bugToJson. Both
 * subcommands bind into one THistoryArguments and run inside runGuarded.
 */
#include "cli/HistoryCommand.h"

#include "cli/CliUserInterface.h"
#include "cli/JsonCodec.h"
#include "core/Cp1252.h"
#include "history/HistoryDocument.h"

#include <memory>
#include <ostream>

namespace tv::cli {

namespace {

// One instance serves both subcommands; the fields bugs does not bind keep their defaults.
struct THistoryArguments
{
    std::string dbPath;
    std::string application;
    std::string output;
    bool html = false;
    bool noFeatures = false;
    bool noFixed = false;
    bool noKnown = false;
    bool keepImportanceZero = false;
};

// Flushes first so a failed write shows up in the stream state; a bad stream becomes a TCliError
// and a non-zero exit.
void finishOutput(const TCliContext& ctx)
{
    ctx.out.flush();
    if (!ctx.out)
        throw TCliError("cannot write the output");
}

int runHistory(const TCliContext& ctx, const THistoryArguments& a)
{
    return runGuarded(ctx, [&] {
        TCliUserInterface ui(ctx.err);
        const auto list = loadDatabase(ctx, a.dbPath, ui);
        THistoryDocumentOptions options;
        options.includeFeatures = !a.noFeatures;
        options.includeFixedBugs = !a.noFixed;
        options.includeKnownBugs = !a.noKnown;
        // Importance-0 entries are left out unless --keep-importance-0 is given, so the flag is
        // inverted here.
        options.ignoreImportanceZero = !a.keepImportanceZero;
        options.html = a.html;
        const std::string document = BuildHistoryDocument(*findApplication(*list, a.application), options);
        // Without --output, the Windows-1252 document is converted to UTF-8 for the terminal; with
        // it, SaveHistoryDocument receives a QString and the html flag.
        if (a.output.empty()) {
            ctx.out << cp1252ToUtf8(document);
            finishOutput(ctx);
            return 0;
        }
        std::string error;
        if (!SaveHistoryDocument(filePath(a.output), cp1252ToQString(document), a.html, &error))
            throw TCliError("cannot write " + a.output + ": " + error);
        return 0;
    });
}

// dump() without an indent keeps each object on a single line, one line for each entry of BugList
// in stored order.
int runBugs(const TCliContext& ctx, const THistoryArguments& a)
{
    return runGuarded(ctx, [&] {
        TCliUserInterface ui(ctx.err);
        const auto list = loadDatabase(ctx, a.dbPath, ui);
        for (const auto& bug : findApplication(*list, a.application)->BugList())
            ctx.out << bugToJson(*bug).dump() << '\n';
        finishOutput(ctx);
        return 0;
    });
}

} // namespace

void registerHistoryCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out)
{
    // Shared by both commands; only the one given on the command line runs.
    auto a = std::make_shared<THistoryArguments>();

    CLI::App* history = app.add_subcommand(
        "history", "Write the version history document of one application: the versions from the latest, "
                   "each with its notes, implemented change requests and fixed bugs, then the known bugs. "
                   "Bugs and changes of importance 0 are left out. The database is not changed.");
    history->add_option("DB", a->dbPath, "the database file")->required();
    history->add_option("--app", a->application, "the application")->required();
    history->add_flag("--html", a->html, "write HTML instead of plain text");
    history->add_flag("--no-features", a->noFeatures, "leave out the new features and changes");
    history->add_flag("--no-fixed", a->noFixed, "leave out the fixed bugs");
    history->add_flag("--no-known", a->noKnown, "leave out the known bugs");
    history->add_flag("--keep-importance-0", a->keepImportanceZero,
                      "include bugs and changes whose importance is 0");
    history->add_option("--output", a->output,
                        "save to this file (Windows-1252 when every character fits, else UTF-8) instead of "
                        "writing to standard output (UTF-8)");
    // The runner copies the shared_ptr, keeping the arguments alive; ctx is captured by reference
    // and must outlive the runner.
    out.push_back({history, [&ctx, a] { return runHistory(ctx, *a); }});

    CLI::App* bugs = app.add_subcommand(
        "bugs", "List the bugs and change requests of one application, one JSON object a line with the "
                "stored fields (Kind 0 a bug, 1 a change request; FixedInVersion \"None yet\" while open).");
    bugs->add_option("DB", a->dbPath, "the database file")->required();
    bugs->add_option("--app", a->application, "the application")->required();
    out.push_back({bugs, [&ctx, a] { return runBugs(ctx, *a); }});
}

} // namespace tv::cli
