/*
 * Implements the two mail subcommands, expand and queue. Each one loads the database, finds the
 * application and the stationery, and builds a TKeyGenerators with an empty trust path, so the
 * only library that can run is the one allowKeyGenerator approves. expand prints a stationery
 * filled for one customer. queue hands a request to TMailQueue, answers every missing-data
 * question with the --missing choice, accepts the result into the outbox and saves the database.
 */
#include "cli/MailCommand.h"

#include "cli/MailCliSupport.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "keygen/KeyGenerators.h"
#include "mail/EmailAddress.h"
#include "mail/Macros.h"
#include "mail/MailQueue.h"

#include <QString>

#include <memory>
#include <ostream>

namespace tv::cli {

namespace {

// expand and queue bind one shared instance of these options, and each reads only the fields its
// own options fill.
struct TMailOptions
{
    std::string db;
    std::string application;
    std::string stationery;
    std::string customer;
    // The default is used when --missing is not given; the option check allows only skip, blank
    // and abort.
    std::string missing = "skip";
    bool trustKeygen = false;
};

// A stored body's line ends as the terminal expects them.
std::string unixLines(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r') {
            out += '\n';
            if (i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    if (!out.empty() && out.back() != '\n')
        out += '\n';
    return out;
}

int expand(const TCliContext& ctx, const TMailOptions& o)
{
    TQuestionsOnlyUserInterface ui(ctx.err);
    const auto list = loadDatabase(ctx, o.db, ui);
    TSharewareApp* app = findApplication(*list, o.application);
    const TStationery* s = findStationery(*list, o.stationery);
    const TKunde* customer = findCustomer(*app, o.customer);
    TKeyGenerators keygen(*list, QString());
    allowKeyGenerator(keygen, *app, o.trustKeygen);

    TMacroContext mc;
    mc.author = &list->Author();
    mc.application = app;
    mc.keyGenerators = &keygen;
    mc.today = TClock::today();
    // The subject as a queued mail stores it: on one line.
    const std::string subject = OneLine(ExpandMacros(s->Subject(), mc, *customer, false).text);
    const std::string body = ExpandMacros(s->Body(), mc, *customer, false).text;
    // The subject and the body are expanded in Windows-1252 and converted to UTF-8 only for the
    // output, with one empty line between them.
    ctx.out << "Subject: " << cp1252ToUtf8(subject) << "\n\n" << unixLines(cp1252ToUtf8(body));
    flushOutput(ctx);
    return 0;
}

// Answers every "missing data" question the same way, for all customers.
class TFixedSkipAnswer : public IMacroSkipDialog
{
public:
    explicit TFixedSkipAnswer(const std::string& choice) : m_choice(choice) {}
    TSkipAnswer ask(const std::string&, bool blankOffered) override
    {
        if (m_choice == "abort")
            return TSkipAnswer::Abort;
        // "blank" falls back to SkipAll when the question offers no blank, and so does any choice
        // other than "abort" or "blank".
        if (m_choice == "blank" && blankOffered)
            return TSkipAnswer::BlankAll;
        return TSkipAnswer::SkipAll;
    }

private:
    std::string m_choice;
};

int queue(const TCliContext& ctx, const TMailOptions& o)
{
    TQuestionsOnlyUserInterface ui(ctx.err);
    const auto list = loadDatabase(ctx, o.db, ui);
    TSharewareApp* app = findApplication(*list, o.application);
    TQueueRequest request;
    // The stationery is copied into the request, so the queue works on its own copy of the values.
    request.values = *findStationery(*list, o.stationery);
    request.application = app;
    // A customer is needed only when the stationery's scope is the selected customer; in any other
    // scope a given --customer is still looked up and passed on.
    if (!o.customer.empty())
        request.selectedCustomer = findCustomer(*app, o.customer);
    else if (request.values.RecipientScope() == kScopeSelectedCustomer)
        throw TCliError("the stationery is meant for one customer: give --customer NUMBER");

    TKeyGenerators keygen(*list, QString());
    allowKeyGenerator(keygen, *app, o.trustKeygen);
    TFixedSkipAnswer answers(o.missing);
    TMailEnvironment env;
    env.list = list.get();
    env.ui = &ui;
    env.skipDialog = &answers;
    env.keyGenerators = &keygen;

    TQueueResult result = TMailQueue(env).QueueStationery(request);
    // A result that is not ready is reported with its own failure text, or with a general text
    // when it has none.
    if (!result.Ready())
        throw TCliError(result.failure.empty() ? "no mail has been queued" : result.failure);
    TOutgoingMessage* message = result.Accept(list->OutBox());
    // The count is read right after the message goes into the outbox, before the save that can
    // throw.
    const int queued = message->TotalRecipients();
    try {
        saveNormalized(*list, o.db);
    } catch (...) {
        // The saved database does not know the new message: its copies go.
        if (list->OutBox().Count() > 0)
            list->OutBox().Messages().back()->DeleteAttachmentCopies();
        throw;
    }
    ctx.out << "queued: " << queued << " skipped: " << result.skipped << '\n';
    flushOutput(ctx);
    return 0;
}

// Both subcommands get these options through the same TMailOptions instance.
void addCommonOptions(CLI::App* command, TMailOptions& o)
{
    command->add_option("DB", o.db, "the database file")->required();
    command->add_option("--app", o.application, "the current application: its data fills the macros")
        ->required();
    command->add_option("--stationery", o.stationery, "the stationery's name")->required();
    command->add_flag("--trust-keygen", o.trustKeygen,
                      "let the key generator library the application names make missing codes and key files");
}

} // namespace

void registerMailCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out)
{
    CLI::App* mail = commandGroup(app, "mail", "Stationeries, the outbox and sending.");
    auto options = std::make_shared<TMailOptions>();

    CLI::App* expandCommand = mail->add_subcommand(
        "expand", "Print a stationery as one customer would get it: \"Subject: \" and the subject, an empty "
                  "line, then the body (UTF-8).");
    addCommonOptions(expandCommand, *options);
    expandCommand
        ->add_option("--customer", options->customer,
                     "a customer number of the application (the first "
                     "customer with it in list order)")
        ->required();
    // Each command runs inside runGuarded, which turns what it throws into the command's error.
    out.push_back(
        {expandCommand, [&ctx, options] { return runGuarded(ctx, [&] { return expand(ctx, *options); }); }});

    CLI::App* queueCommand = mail->add_subcommand(
        "queue", "Queue a stationery for the recipients of its own scope and filters, save DB and print "
                 "\"queued: N skipped: S\".");
    addCommonOptions(queueCommand, *options);
    // Unlike expand, queue does not require --customer, since most scopes pick their recipients
    // themselves.
    queueCommand->add_option("--customer", options->customer,
                             "the recipient when the stationery is meant for the selected customer");
    queueCommand
        ->add_option("--missing", options->missing,
                     "what to do with a customer who lacks data for a macro (default skip)")
        ->check(CLI::IsMember({"skip", "blank", "abort"}));
    out.push_back(
        {queueCommand, [&ctx, options] { return runGuarded(ctx, [&] { return queue(ctx, *options); }); }});
}

} // namespace tv::cli
