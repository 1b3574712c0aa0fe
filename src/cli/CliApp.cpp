/*
 * Builds the tallyvane-cli command line with CLI11 and runs the one subcommand the user named. The
 * six built-in subcommands bind their arguments to locals of runCli, and the later groups add
 * theirs through register functions that append to a TSubcommands list. Parsing fills those
 * locals, then the dispatch checks each subcommand's parsed() flag in turn and hands the values to
 * the matching command object. Parse errors end in exit code 2, except help and version output,
 * which exit 0.
 */
#include "cli/CliApp.h"

#include "cli/CheckCommand.h"
#include "cli/DumpCommand.h"
#include "cli/ExportCommand.h"
#include "cli/HistoryCommand.h"
#include "cli/ImportCommand.h"
#include "cli/InitCommand.h"
#include "cli/LetterCommand.h"
#include "cli/MailCommand.h"
#include "cli/MailSendCommand.h"
#include "cli/NewsletterCommand.h"
#include "cli/RestoreCommand.h"
#include "cli/StationeryCommand.h"
#include "cli/StatsCommand.h"
#include "cli/Subcommand.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <optional>
#include <ostream>

namespace tv::cli {

int runCli(const std::vector<std::string>& args, const TCliContext& ctx)
{
    CLI::App app{"Works on Tallyvane database files (*.zov).", "tallyvane-cli"};
    app.set_version_flag("--version", TALLYVANE_VERSION);
    // Without a subcommand the parse fails, which ends in exit code 2.
    app.require_subcommand(1);

    // One db and one json variable serve init, check, dump and restore alike; this works because
    // only one subcommand is parsed per run, so only one of them fills these variables.
    std::string db, json;
    std::vector<std::string> appNames;

    CLI::App* init = app.add_subcommand("init", "Create a new database holding empty applications; the first "
                                                "one is current. An existing file is never replaced.");
    init->add_option("DB", db, "the database file to create")->required();
    // allow_extra_args(false) makes each --app take a single name, so several applications need
    // the option repeated, e.g. "--app A --app B".
    init->add_option("--app", appNames, "name of an application (repeat for more)")
        ->required()
        ->allow_extra_args(false);

    CLI::App* check = app.add_subcommand("check", "Read the database like the integrity check before a save: "
                                                  "print \"ok\", or the reason it fails.");
    check->add_option("DB", db, "the database file")->required();

    CLI::App* dump = app.add_subcommand("dump", "Print the whole database as JSON (UTF-8).");
    dump->add_option("DB", db, "the database file")->required();

    CLI::App* restore = app.add_subcommand(
        "restore", "Write the database a JSON file describes (the form dump prints; missing keys take the "
                   "defaults of new records). An existing DB is replaced and kept as its backup (*.~ov).");
    restore->add_option("JSON", json, "the JSON file, or - for standard input")->required();
    restore->add_option("DB", db, "the database file to write")->required();

    // Both import subcommands fill this one importOptions through addImportOptions, which gives
    // each command the same set of options bound to the same fields.
    TImportOptions importOptions;
    std::optional<std::string> orderDate;
    std::string separator;
    const auto addImportOptions = [&](CLI::App* command, const char* pathHelp) {
        command->add_option("DB", importOptions.dbPath, "the database file")->required();
        command->add_option("PATH", importOptions.path, pathHelp)->required();
        command->add_option("--app", importOptions.application, "the application that receives the customers")
            ->required();
        command->add_flag("--no-mailing-list", importOptions.noMailingList,
                          "do not subscribe the imported customers to the newsletter");
        command->add_option("--log-dir", importOptions.logDir,
                            "folder for \"missing customers.txt\" and \"mentioned twice.txt\" (default: the "
                            "folder of DB)");
    };

    CLI::App* import = app.add_subcommand(
        "import", "Import the customers of order notification e-mails saved in a file, or in all files of a "
                  "folder, into one application; prints \"imported: N duplicates: D failed: F\".");
    addImportOptions(import, "the notification file, or a folder of them");
    import->add_option(
        "--order-date", orderDate,
        "YYYY-MM-DD: the order date for services whose notifications state none (default: today)");

    CLI::App* importDelimited = app.add_subcommand(
        "import-delimited", "Import customers from a file of delimited lines (one customer a line) into one "
                            "application; prints \"imported: N duplicates: D failed: F\".");
    addImportOptions(importDelimited, "the delimited file");
    importDelimited->add_option("--separator", separator, "the column separator; \"Space\" for the blank")
        ->required();

    // Later groups of commands register here, each in its own file.
    TSubcommands registered;
    registerHistoryCommands(app, ctx, registered);
    registerStatsCommands(app, ctx, registered);
    registerMailCommands(app, ctx, registered);
    registerStationeryCommands(app, ctx, registered);
    registerMailSendCommands(app, ctx, registered);
    registerNewsletterCommands(app, ctx, registered);
    registerLetterCommands(app, ctx, registered);
    registerExportCommands(app, ctx, registered);

    try {
        // CLI11 takes the arguments last to first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // app.exit prints the help, version or error text to the given streams and returns 0 for
        // --help and --version; any other result becomes 2, the usage-error code.
        const int rc = app.exit(e, ctx.out, ctx.err);
        return rc == 0 ? 0 : 2;
    }

    // The built-in subcommands are tried first, then the registered ones, and the exit code of the
    // first one that was parsed is returned.
    if (init->parsed())
        return TInitCommand(ctx).run(db, appNames);
    if (check->parsed())
        return TCheckCommand(ctx).run(db);
    if (dump->parsed())
        return TDumpCommand(ctx).run(db);
    if (restore->parsed())
        return TRestoreCommand(ctx).run(json, db);
    if (import->parsed())
        return TImportCommand(ctx).run(importOptions, orderDate);
    if (importDelimited->parsed())
        return TImportDelimitedCommand(ctx).run(importOptions, separator);
    for (const TSubcommand& sub : registered) {
        if (sub.command->parsed())
            return sub.run();
    }
    // Reached only when no subcommand reports parsed(); treated as a usage error.
    return 2;
}

} // namespace tv::cli
