/*
 * Runs "newsletter": reads the address list and converts it to CP1252, then picks the application
 * (--app, else the current one). It hands the parsed entries to ApplyNewsletterSubscription in
 * subscribe or unsubscribe mode. The database is rewritten only when at least one customer
 * changed. Each address not found is reported on standard error, and the command still exits 0.
 */
#include "cli/NewsletterCommand.h"

#include "cli/CliUserInterface.h"
#include "core/Cp1252.h"
#include "mail/NewsletterSubscription.h"

#include <memory>
#include <ostream>

namespace tv::cli {

namespace {

struct TNewsletterOptions
{
    std::string dbPath;
    std::string input;
    std::string application;
    bool subscribe = false;
    bool unsubscribe = false;
};

int runNewsletter(const TCliContext& ctx, const TNewsletterOptions& o)
{
    return runGuarded(ctx, [&] {
        // Equal flags here can only mean neither was given, since the parser's excludes already
        // refuses both at once.
        if (o.subscribe == o.unsubscribe)
            throw TCliError("give exactly one of --subscribe and --unsubscribe");
        const std::string text = utf8ToCp1252(readInput(ctx, o.input));
        TCliUserInterface ui(ctx.err);
        auto list = loadDatabase(ctx, o.dbPath, ui);
        TSharewareApp* app = list->CurrentApplication();
        // A named application must exist. An empty --app keeps the current one, and a database
        // with no application is refused either way.
        if (!o.application.empty()) {
            app = list->FindByName(utf8ToCp1252(o.application));
            if (!app)
                throw TCliError(o.dbPath + ": no application " + quotedText(o.application));
        }
        if (!app)
            throw TCliError(o.dbPath + ": the database has no application");

        const TNewsletterResult result = ApplyNewsletterSubscription(
            *app, NewsletterEntries(text),
            o.subscribe ? TNewsletterMode::Subscribe : TNewsletterMode::Unsubscribe, {});
        // With changed at 0 the database file is not rewritten.
        if (result.changed > 0)
            saveNormalized(*list, o.dbPath);
        // Entries come back in CP1252 and are converted back to UTF-8 for the terminal.
        for (const std::string& entry : result.notFound)
            ctx.err << "tallyvane-cli: not found: " << cp1252ToUtf8(entry) << '\n';
        ctx.out << "changed: " << result.changed << " not found: " << result.notFound.size() << '\n';
        return 0;
    });
}

} // namespace

void registerNewsletterCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out)
{
    auto o = std::make_shared<TNewsletterOptions>();
    CLI::App* newsletter = app.add_subcommand(
        "newsletter",
        "Subscribe or unsubscribe the customers of one application whose e-mail addresses a file "
        "lists (one a line, or separated by blanks or commas); saves the database and prints "
        "\"changed: N not found: M\".");
    newsletter->add_option("DB", o->dbPath, "the database file")->required();
    newsletter->add_option("FILE", o->input, "the addresses (UTF-8), or - for standard input")->required();
    CLI::Option* subscribe = newsletter->add_flag("--subscribe", o->subscribe, "subscribe the customers");
    CLI::Option* unsubscribe =
        newsletter->add_flag("--unsubscribe", o->unsubscribe, "unsubscribe the customers");
    subscribe->excludes(unsubscribe);
    newsletter->add_option("--app", o->application, "the application (default: the current one)");
    out.push_back({newsletter, [&ctx, o] { return runNewsletter(ctx, *o); }});
}

} // namespace tv::cli
