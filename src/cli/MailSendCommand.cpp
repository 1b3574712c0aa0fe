/*
 * Runs "mail send": loads the database and builds the send request from the database's own
 * account. Any option given replaces the matching account field, and then SendQueuedMail sends the
 * outbox's queued mails. The password is settled last, from --password-file, else
 * TALLYVANE_SMTP_PASSWORD, else the author profile. After a run that reached the outbox, the
 * database is saved first and the send journal removed second. The counts go to standard output,
 * and the exit code tells whether the report succeeded.
 */
#include "cli/MailSendCommand.h"

#include "cli/CliUserInterface.h"
#include "core/Cp1252.h"
#include "mail/SendJournal.h"
#include "mail/SmtpSendRun.h"

#include <QFile>

#include <memory>
#include <optional>
#include <ostream>

namespace tv::cli {

namespace {

// Filled by the parser. Each optional stays empty unless its option was given, which is how
// runMailSend tells an override from the account's own value; max stays 0 without --max.
struct TMailSendOptions
{
    std::string dbPath;
    std::optional<std::string> host;
    std::optional<int> port;
    std::optional<std::string> tls;
    std::optional<std::string> login;
    std::optional<std::string> caFile;
    std::optional<std::string> passwordFile;
    int max = 0;
};

// The messages of a run as single lines, as every error of the tool is.
class TOneLineUserInterface : public IUserInterface
{
public:
    explicit TOneLineUserInterface(std::ostream& err) : m_ui(err) {}
    void showMessage(const std::string& title, const std::string& text, TIcon icon) override
    {
        m_ui.showMessage(title, flat(text), icon);
    }
    TAnswer ask(const std::string& title, const std::string& text, TIcon icon, unsigned buttons) override
    {
        return m_ui.ask(title, flat(text), icon, buttons);
    }

private:
    // Replaces each run of CR and LF with one blank, and puts no blank at the start: "a\r\nb"
    // gives "a b", and "\nx" gives "x".
    static std::string flat(const std::string& text)
    {
        std::string out;
        for (char c : text) {
            if (c == '\n' || c == '\r') {
                if (!out.empty() && out.back() != ' ')
                    out += ' ';
            } else {
                out += c;
            }
        }
        return out;
    }
    TCliUserInterface m_ui;
};

// The file wins over the environment, which wins over the profile. Only the file's first line
// counts, so "pw\r\nrest" gives "pw".
std::string readPassword(const TMailSendOptions& o, const TAuthorDetails& author)
{
    if (o.passwordFile) {
        QFile file(filePath(*o.passwordFile));
        if (!file.open(QIODevice::ReadOnly))
            throw TCliError(*o.passwordFile + ": " + file.errorString().toStdString());
        QByteArray bytes = file.readAll();
        // The first line; an editor's line end is no part of it.
        if (const qsizetype end = bytes.indexOf('\n'); end >= 0)
            bytes.truncate(end);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        return bytes.toStdString();
    }
    if (qEnvironmentVariableIsSet("TALLYVANE_SMTP_PASSWORD"))
        return qgetenv("TALLYVANE_SMTP_PASSWORD").toStdString();
    // Older databases keep it in the author profile.
    return author.SmtpPassword();
}

int runMailSend(const TCliContext& ctx, const TMailSendOptions& o)
{
    return runGuarded(ctx, [&] {
        TOneLineUserInterface ui(ctx.err);
        auto list = loadDatabase(ctx, o.dbPath, ui);
        const QString path = filePath(o.dbPath);
        TSendRequest request = SendRequestFor(*list, path);
        TSmtpAccount& a = request.account;
        if (o.host)
            a.host = utf8ToCp1252(std::string(trimBlanks(*o.host)));
        if (o.port)
            a.port = *o.port;
        // The parser restricts --tls to starttls, ssl or none. Without it, the mode follows the
        // database setting and a.port, so the --port override above must already be applied.
        if (o.tls)
            a.tls = *ParseTlsMode(*o.tls);
        else
            a.tls = TlsModeFromSetting(list->Setting(kSetSmtpTlsMode), a.port);
        if (o.login)
            a.login = utf8ToCp1252(std::string(trimBlanks(*o.login)));
        if (o.caFile)
            a.caFile = QFile::encodeName(filePath(*o.caFile)).toStdString();
        a.password = readPassword(o, list->Author());
        request.maxMails = o.max;

        const TSendReport report = SendQueuedMail(list->OutBox(), request, ui, nullptr);
        // For these three outcomes nothing is saved and the journal file stays. Any other outcome
        // saves the database first and only then removes the journal.
        const bool touched = report.outcome != TSendOutcome::NothingQueued &&
                             report.outcome != TSendOutcome::InvalidAccount &&
                             report.outcome != TSendOutcome::SaveFailed;
        if (touched) {
            saveNormalized(*list, o.dbPath);
            // The file holds every state the journal could tell now.
            QFile::remove(request.journalPath);
        }
        ctx.out << "sent: " << report.sent << " skipped: " << report.skipped << " queued: " << report.queued
                << '\n';
        return report.succeeded() ? 0 : 1;
    });
}

} // namespace

void registerMailSendCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out)
{
    CLI::App* mail = commandGroup(app, "mail", "Stationeries, the outbox and sending.");
    auto o = std::make_shared<TMailSendOptions>();
    CLI::App* send = mail->add_subcommand(
        "send", "Send the queued mails of the outbox over SMTP with the account of the author profile (the "
                "options override it); saves the database and prints \"sent: N skipped: S queued: Q\". The "
                "password comes from TALLYVANE_SMTP_PASSWORD or --password-file.");
    send->add_option("DB", o->dbPath, "the database file")->required();
    send->add_option("--host", o->host, "the SMTP server");
    send->add_option("--port", o->port, "the SMTP port")->check(CLI::Range(1, 65535));
    send->add_option("--tls", o->tls,
                     "encryption: starttls, ssl or none (default: ssl on port 465, else starttls)")
        ->check(CLI::IsMember({"starttls", "ssl", "none"}));
    send->add_option("--login", o->login, "the SMTP login");
    send->add_option("--cacert", o->caFile, "a PEM file of the certificates to trust instead of the system's")
        ->check(CLI::ExistingFile);
    send->add_option("--password-file", o->passwordFile, "a file whose first line is the SMTP password");
    // --max must be positive when given. Without it, max stays 0 and reaches request.maxMails as
    // 0.
    send->add_option("--max", o->max, "send at most N mails")->check(CLI::PositiveNumber);
    out.push_back({send, [&ctx, o] { return runMailSend(ctx, *o); }});
}

} // namespace tv::cli
