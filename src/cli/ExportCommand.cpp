/*
 * Registers the export-delimited and export-mailing-list subcommands on a CLI::App. Each
 * subcommand has its own TExportArguments, which the parser fills and which the runner stored in
 * TSubcommands reads later. runExport loads the database and turns the arguments into
 * TExportOptions. It picks one application unless every application is exported, builds the
 * content with BuildExport, writes it with WriteExportFile and prints the customer count. Refusals
 * and write failures become TCliError, which runGuarded handles.
 */
#include "cli/ExportCommand.h"

#include "cli/CliUserInterface.h"
#include "core/Cp1252.h"
#include "exchange/CustomerExport.h"

#include <fmt/format.h>

#include <memory>
#include <ostream>

namespace tv::cli {

namespace {

// Filled by the CLI parser; header and separator are only bound for export-delimited and keep
// their defaults for the mailing list.
struct TExportArguments
{
    std::string dbPath;
    std::string file;
    std::string application;
    bool allApplications = false;
    std::vector<int> groups;
    bool subscribersOnly = false;
    bool header = false;
    std::string separator;
};

// Adds the options both export subcommands share; the bound fields must outlive the parser, which
// is why registerExportCommands keeps them in a shared_ptr.
void addSelectionOptions(CLI::App* command, TExportArguments& a)
{
    command->add_option("DB", a.dbPath, "the database file")->required();
    command->add_option("FILE", a.file, "the file to write (replaced when it exists)")->required();
    CLI::Option* app = command->add_option("--app", a.application,
                                           "export this application's customers (default: the current "
                                           "application of the database)");
    // excludes makes the parser refuse --app together with --all-applications, so runExport never
    // sees both.
    command
        ->add_flag("--all-applications", a.allApplications,
                   "export the customers of every application, each address once")
        ->excludes(app);
    // The range check keeps every group a valid index into options.groups; "--groups 1,1" just
    // sets the same flag twice.
    command
        ->add_option("--groups", a.groups,
                     "status codes of the customers to export, 0 (Registered) to 11 (Other); default: all")
        ->delimiter(',')
        ->check(CLI::Range(0, kExportGroupCount - 1));
    command->add_flag("--subscribers-only", a.subscribersOnly,
                      "only customers who subscribe to the newsletter");
}

int runExport(const TCliContext& ctx, TExportKind kind, const TExportArguments& a)
{
    return runGuarded(ctx, [&] {
        TCliUserInterface ui(ctx.err);
        const auto list = loadDatabase(ctx, a.dbPath, ui);

        TExportOptions options;
        options.scope = a.allApplications ? TExportScope::AllApplications : TExportScope::CurrentApplication;
        // No --groups at all means every group; otherwise only the listed groups are set, on top
        // of the defaults of TExportOptions.
        if (a.groups.empty())
            options.groups.fill(true);
        for (int group : a.groups)
            options.groups[static_cast<std::size_t>(group)] = true;
        options.subscribersOnly = a.subscribersOnly;
        options.header = a.header;
        // Only the delimited export uses a separator. It must convert to Windows-1252, because the
        // file is written in that encoding.
        if (kind == TExportKind::Customers) {
            bool ok = true;
            options.separator = utf8ToCp1252(a.separator, &ok);
            if (!ok)
                throw TCliError(
                    fmt::format("--separator {}: not a Windows-1252 text", quotedText(a.separator)));
        }

        // With --all-applications, current stays null and BuildExport gets no application;
        // otherwise a missing --app falls back to the database's current application.
        const TSharewareApp* current = nullptr;
        if (!a.allApplications) {
            current =
                a.application.empty() ? list->CurrentApplication() : findApplication(*list, a.application);
            if (!current)
                throw TCliError("the database has no current application; name one with --app");
        }

        // A refusal (for example, no customer selected) aborts before any file is written, so an
        // existing FILE stays untouched.
        const TExportContent content = BuildExport(kind, *list, current, options);
        if (content.refusal)
            throw TCliError(content.refusal->text);
        if (const auto failure = WriteExportFile(filePath(a.file), content.bytes))
            throw TCliError(failure->text);
        ctx.out << "exported: " << content.customers << '\n';
        ctx.out.flush();
        if (!ctx.out)
            throw TCliError("cannot write the output");
        return 0;
    });
}

} // namespace

void registerExportCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out)
{
    // The shared_ptr is copied into the runner lambda, so the bound arguments live as long as the
    // runner does; ctx is captured by reference and must outlive it too.
    auto delimited = std::make_shared<TExportArguments>();
    CLI::App* exportDelimited = app.add_subcommand(
        "export-delimited",
        "Write customers into a file of delimited lines (Windows-1252, CR LF), one customer "
        "a line in 21 columns; prints \"exported: N\".");
    addSelectionOptions(exportDelimited, *delimited);
    exportDelimited
        ->add_option("--separator", delimited->separator,
                     "the text between the columns; \"Space\" for two blanks; no letters or digits")
        ->required();
    exportDelimited->add_flag("--header", delimited->header, "write the column names as the first line");
    out.push_back(
        {exportDelimited, [&ctx, delimited] { return runExport(ctx, TExportKind::Customers, *delimited); }});

    auto mailing = std::make_shared<TExportArguments>();
    CLI::App* exportMailing =
        app.add_subcommand("export-mailing-list",
                           "Write the addresses of customers into a text file, one \"First Last\" <address> "
                           "a line; prints \"exported: N\".");
    addSelectionOptions(exportMailing, *mailing);
    out.push_back(
        {exportMailing, [&ctx, mailing] { return runExport(ctx, TExportKind::MailingList, *mailing); }});
}

} // namespace tv::cli
