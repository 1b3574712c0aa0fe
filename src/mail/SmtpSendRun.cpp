/*
 * Sends the outbox's queued mails over one SMTP connection on a worker thread, while the caller's
 * thread keeps the progress display and the mail states. Before anything is sent, SendQueuedMail
 * checks the account, fixes Message-IDs, saves the database and starts the journal. It then copies
 * each mail into a TMailJob, so the worker never reads the outbox. The worker posts Starting and
 * Done events and one final Finished through TEventQueue. The caller polls every 50 ms, sets mail
 * states, forwards the dialog's cancel to the shared atomic flag, and joins the worker after
 * Finished.
 */
#include "mail/SmtpSendRun.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/OutBox.h"
#include "core/Settings.h"
#include "mail/MimeMessage.h"
#include "mail/SendJournal.h"
#include "mail/SmtpProtocolLog.h"
#include "mail/SmtpReachability.h"

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>

namespace tv {

namespace {

// At most this many refusal lines are listed in the summary; the rest are counted as "... and N
// more".
constexpr int kListedRefusals = 10;

// A fixed copy of one queued mail: the worker never touches the outbox.
struct TMailJob
{
    TMimeMail mime;
    // When the sender is the account's own address, a 5xx to MAIL FROM fails the whole run instead
    // of skipping this mail.
    bool accountSender = true;
    std::string problem; // why it cannot be sent at all (Windows-1252)
};

// index is the job's position, which is also its position in the caller's mails vector. Only
// Finished carries outcome and detail, and the worker posts it once, last.
struct TRunEvent
{
    enum class Kind
    {
        Starting,
        Done,
        Finished
    } kind;
    std::size_t index = 0;
    TSmtpStatus status = TSmtpStatus::Failed;
    std::string reply; // Windows-1252, one line
    TSendOutcome outcome = TSendOutcome::Finished;
    std::string detail;
};

// Between the worker and the caller's thread.
class TEventQueue
{
public:
    void post(TRunEvent e)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(std::move(e));
        }
        m_ready.notify_one();
    }

    // Waits up to timeout for an event, then takes every queued event at once in posting order; on
    // timeout the deque is empty.
    std::deque<TRunEvent> wait(std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_ready.wait_for(lock, timeout, [this] { return !m_events.empty(); });
        std::deque<TRunEvent> taken;
        taken.swap(m_events);
        return taken;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<TRunEvent> m_events;
};

// A text that goes into a record line or a message: one line, no controls.
std::string oneLine(std::string_view text)
{
    // Control characters and DEL become blanks instead of being dropped: "550 no\r\n" gives "550
    // no" followed by two blanks.
    std::string s(text);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return s;
}

// counted(1, "mail has", "mails have") gives "1 mail has", while 0 and 3 take the plural.
std::string counted(int n, const char* one, const char* many)
{
    std::string text = std::to_string(n);
    text += ' ';
    text += n == 1 ? one : many;
    return text;
}

void runWorker(const std::vector<TMailJob>& jobs, const TSendRequest& request, TSendJournal& journal,
               const std::atomic<bool>& cancel, TEventQueue& events)
{
    TSendOutcome outcome = TSendOutcome::Finished;
    std::string detail;
    const std::string journalFailure =
        "The send journal " + request.journalPath.toStdString() + " could not be written.";
    // The writer is declared outside the connection's scope, so the logout in the connection's
    // destructor runs before the journal is finished.
    TSendJournalWriter journalWriter(journal);
    {
        TSmtpProtocolLog log(request.protocolLogPath);
        const TSmtpAccount& a = request.account;
        log.note("Sending " + std::to_string(jobs.size()) + " mail(s) through " + a.host + ":" +
                 std::to_string(a.port) + " (" + TlsModeSettingText(a.tls) + ")");
        // Declared after the log, so it is destroyed first and can still write its QUIT exchange
        // into the log.
        TSmtpConnection connection(a, request.timeouts, log, cancel);
        for (std::size_t i = 0; i < jobs.size(); ++i) {
            if (cancel.load()) {
                outcome = TSendOutcome::Cancelled;
                break;
            }
            // Without the journal a crash could send a mail again, so the
            // run does not go on.
            if (journalWriter.failed()) {
                outcome = TSendOutcome::SendFailed;
                detail = journalFailure;
                break;
            }
            const TMailJob& job = jobs[i];
            // Posted for unsendable jobs too, so the gauge advances once per job.
            events.post({TRunEvent::Kind::Starting, i, {}, {}, {}, {}});
            if (!job.problem.empty()) {
                log.note("Not sent: " + job.problem);
                // A bad address counts as Refused with the problem as its reply, so the mail is
                // marked skipped without any server contact.
                events.post({TRunEvent::Kind::Done, i, TSmtpStatus::Refused, job.problem, {}, {}});
                continue;
            }
            const std::string data = BuildMimeMessage(job.mime, TClock::now());
            const TSmtpReply r =
                connection.send(job.mime.fromAddress, job.mime.toAddress, data, job.accountSender);
            switch (r.status) {
            case TSmtpStatus::Accepted:
                journalWriter.add(job.mime.messageId);
                events.post({TRunEvent::Kind::Done, i, r.status, {}, {}, {}});
                break;
            case TSmtpStatus::Refused:
            case TSmtpStatus::Deferred:
                // These let the run go on. The reply kept is the server's line, or the library's
                // description when no line arrived.
                events.post({TRunEvent::Kind::Done,
                             i,
                             r.status,
                             oneLine(r.reply.empty() ? r.detail : r.reply),
                             {},
                             {}});
                break;
            case TSmtpStatus::TimedOut:
                // loggedIn separates failures before the mail transaction from those during it: a
                // timeout while connecting gives LoginTimedOut, one after MAIL FROM gives
                // SendTimedOut.
                outcome = r.loggedIn ? TSendOutcome::SendTimedOut : TSendOutcome::LoginTimedOut;
                break;
            case TSmtpStatus::Cancelled:
                // An interrupted log-in is reported like any failed one.
                outcome = r.loggedIn ? TSendOutcome::Cancelled : TSendOutcome::LoginFailed;
                break;
            case TSmtpStatus::Failed:
                outcome = r.loggedIn ? TSendOutcome::SendFailed : TSendOutcome::LoginFailed;
                break;
            }
            if (outcome != TSendOutcome::Finished) {
                // The server's line is appended only for codes of 400 or more: description D with
                // reply "535 x" gives "D (535 x)". A cancelled run gets no detail.
                if (detail.empty() && r.status != TSmtpStatus::Cancelled)
                    detail =
                        oneLine(r.reply.empty() || r.code < 400 ? r.detail : r.detail + " (" + r.reply + ")");
                break;
            }
        }
        // Leaving the scope logs out; its failure is only logged.
    }
    // A journal that cannot be finished changes only a Finished outcome; an earlier failure keeps
    // its own outcome and detail.
    if (!journalWriter.finish() && outcome == TSendOutcome::Finished) {
        outcome = TSendOutcome::SendFailed;
        detail = journalFailure;
    }
    events.post({TRunEvent::Kind::Finished, 0, {}, {}, outcome, detail});
}

// Copies each mail into a job and trims both addresses. Empty attachment lines are dropped, and a
// bad recipient is reported in preference to a bad sender.
std::vector<TMailJob> makeJobs(const std::vector<TSingleMail*>& mails, const TSmtpAccount& account)
{
    std::vector<TMailJob> jobs;
    jobs.reserve(mails.size());
    for (const TSingleMail* mail : mails) {
        TMailJob job;
        TMimeMail& m = job.mime;
        m.messageId = mail->MessageId();
        m.fromAddress = Trim(mail->SenderAddress(account.senderAddress));
        m.fromName = account.senderName;
        m.toAddress = Trim(mail->Address());
        m.toName = mail->Name();
        m.subject = mail->Subject();
        m.body = mail->BodyText();
        for (const std::string& line : mail->Attachments())
            if (!line.empty())
                m.attachments.push_back(cp1252ToQString(line));
        job.accountSender = m.fromAddress == account.senderAddress;
        if (!IsSendableAddress(m.toAddress))
            job.problem =
                oneLine("The recipient's address \"" + m.toAddress + "\" is not a valid e-mail address.");
        else if (!IsSendableAddress(m.fromAddress))
            job.problem =
                oneLine("The sender address \"" + m.fromAddress + "\" is not a valid e-mail address.");
        jobs.push_back(std::move(job));
    }
    return jobs;
}

// Sent 5, skipped 1, deferred 2 gives "5 mails have been sent. 1 mail was refused ... 2 mails were
// not accepted ...". A blank line follows, then one line per listed refusal. With 14 refusals and
// deferrals, ten are listed and then "... and 4 more."
std::string summaryMessage(const TSendReport& report, const std::vector<std::string>& refusals)
{
    std::string text = counted(report.sent, "mail has", "mails have") + " been sent.";
    if (report.skipped > 0) {
        text += ' ';
        text += counted(report.skipped, "mail was", "mails were") +
                " refused by the mail server and marked as skipped; the server's reply is kept with each.";
    }
    if (report.deferred > 0) {
        text += ' ';
        text += counted(report.deferred, "mail was", "mails were") +
                " not accepted for now and stay queued for the next run.";
    }
    if (!refusals.empty()) {
        text += '\n';
        for (const std::string& r : refusals) {
            text += '\n';
            text += r;
        }
        const int more = report.skipped + report.deferred - static_cast<int>(refusals.size());
        if (more > 0)
            text += "\n... and " + std::to_string(more) + " more.";
    }
    return text;
}

} // namespace

std::string SendFailureTitle(TSendOutcome outcome)
{
    switch (outcome) {
    case TSendOutcome::LoginTimedOut:
    case TSendOutcome::LoginFailed:
    case TSendOutcome::SendFailed:
        return "SMTP Login Failed";
    case TSendOutcome::SendTimedOut:
        return "Mail Sending Failed.";
    case TSendOutcome::InvalidAccount:
    case TSendOutcome::SaveFailed:
        return "Tallyvane";
    default:
        return {};
    }
}

// Outcomes without a case get an empty text, and after a run an empty text means no error dialog.
std::string SendFailureMessage(TSendOutcome outcome)
{
    const std::string contact = std::string(" If the problem persists, please contact ") + kSupportAddress +
                                " and please include the file smtlog.txt from the Tallyvane data folder in "
                                "your correspondence.";
    switch (outcome) {
    case TSendOutcome::LoginTimedOut:
        return "Timed out while trying to connect to your SMTP server. Please check your internet connection "
               "and the mail settings and try again." +
               contact;
    case TSendOutcome::LoginFailed:
        return "Your SMTP server could not be connected or the login procedure failed. Please check the mail "
               "settings and your internet connection and try again." +
               contact;
    case TSendOutcome::SendTimedOut:
        return "Timed out while sending mail to your SMTP server. Please check your internet connection and "
               "the "
               "mail settings and try again." +
               contact;
    case TSendOutcome::SendFailed:
        return "An unknown error occurred while your messages were sent. Please check your internet "
               "connection "
               "and your mail settings and try again." +
               contact;
    default:
        return {};
    }
}

TSendRequest SendRequestFor(TApplicationList& list, const QString& databasePath)
{
    TSendRequest r;
    r.account = AccountFromProfile(list);
    r.protocolLogPath = list.Paths().dataFile(QStringLiteral("smtlog.txt"));
    r.journalPath = TSendJournal::PathFor(databasePath);
    // The lambda holds a reference to list, so the request must not be used once the list is gone;
    // the path is copied.
    r.saveDatabase = [&list, databasePath](std::string& error) {
        return list.SaveToFile(databasePath, &error);
    };
    return r;
}

TSendReport SendQueuedMail(TOutBox& outbox, const TSendRequest& request, IUserInterface& ui,
                           IProgress* progress)
{
    TSendReport report;
    report.queued = outbox.QueuedCount();
    // With nothing queued, nothing is checked, saved or shown.
    if (report.queued == 0)
        return report;
    // Handles failures found before the worker starts: it records outcome and detail, resets the
    // status text, shows the error and returns the report.
    const auto fail = [&](TSendOutcome outcome, const std::string& message) {
        report.outcome = outcome;
        report.detail = message;
        if (progress)
            progress->setStatusText("Idle");
        ui.showMessage(SendFailureTitle(outcome), message, TIcon::Error);
        return report;
    };
    if (const auto problem = CheckAccount(request.account))
        return fail(TSendOutcome::InvalidAccount, *problem);

    // The Message-IDs are fixed and saved before anything is sent: a retry
    // carries the same one, and the journal names mails the file knows.
    std::size_t wanted = static_cast<std::size_t>(report.queued);
    // maxMails of zero or less means no limit. With 30 queued and maxMails 10, the first ten in
    // outbox order are handled.
    if (request.maxMails > 0 && static_cast<std::size_t>(request.maxMails) < wanted)
        wanted = static_cast<std::size_t>(request.maxMails);
    {
        std::size_t n = 0;
        for (const auto& message : outbox.Messages())
            for (const auto& mail : message->Mails())
                if (mail->State() == kMailQueued && n++ < wanted && mail->MessageId().empty())
                    mail->SetMessageId(NewMessageId(request.account.senderAddress));
    }
    std::string error;
    if (request.saveDatabase && !request.saveDatabase(error))
        return fail(TSendOutcome::SaveFailed,
                    "The database could not be saved, so no mail has been sent:\n" + error);
    TSendJournal journal;
    if (!journal.start(request.journalPath, &error))
        return fail(TSendOutcome::SaveFailed,
                    "The send journal could not be started, so no mail has been sent:\n" + error);

    // Saving may have read the database anew; the mails are looked up after it.
    std::vector<TSingleMail*> mails;
    for (const auto& message : outbox.Messages())
        for (const auto& mail : message->Mails())
            if (mail->State() == kMailQueued && mails.size() < wanted)
                mails.push_back(mail.get());
    const std::vector<TMailJob> jobs = makeJobs(mails, request.account);

    const long long total = static_cast<long long>(jobs.size());
    if (progress) {
        progress->begin(true);
        progress->setCaption("Sending Queued Mail...");
        progress->setLabel("Connecting " + cp1252ToUtf8(request.account.host));
        progress->setGaugeVisible(true);
        progress->setGauge(0, total);
        progress->processEvents();
    }

    std::atomic<bool> cancel{false};
    TEventQueue events;
    // The worker uses jobs, request, journal, cancel and events by reference; all of them live in
    // this frame until the join below.
    std::thread worker([&] { runWorker(jobs, request, journal, cancel, events); });

    std::vector<std::string> refusals;
    bool finished = false;
    while (!finished) {
        // The 50 ms bound keeps the dialog painted and its cancel button checked even while no
        // event arrives.
        for (TRunEvent& e : events.wait(std::chrono::milliseconds(50))) {
            switch (e.kind) {
            case TRunEvent::Kind::Starting:
                if (progress) {
                    progress->setGauge(static_cast<long long>(e.index) + 1, total);
                    progress->setCaption("Sending Mail");
                    progress->setLabel("Sending mail " + std::to_string(e.index + 1) + " of " +
                                       std::to_string(total));
                }
                break;
            case TRunEvent::Kind::Done: {
                TSingleMail* mail = mails[e.index];
                if (e.status == TSmtpStatus::Accepted) {
                    mail->SetState(kMailSent);
                    ++report.sent;
                    break;
                }
                if (e.status == TSmtpStatus::Refused) {
                    mail->SetState(kMailSkipped);
                    mail->SetServerReply(e.reply);
                    ++report.skipped;
                } else {
                    ++report.deferred;
                }
                if (static_cast<int>(refusals.size()) < kListedRefusals)
                    refusals.push_back(cp1252ToUtf8(mail->Address() + ": " + e.reply));
                break;
            }
            case TRunEvent::Kind::Finished:
                report.outcome = e.outcome;
                report.detail = e.detail;
                finished = true;
                break;
            }
        }
        if (progress && !finished) {
            if (progress->cancelled())
                cancel = true;
            progress->processEvents();
        }
    }
    worker.join();
    report.queued = outbox.QueuedCount();
    if (progress) {
        progress->end();
        progress->setStatusText("Idle");
    }

    // A failure outcome shows its message, with the detail after a blank line. A finished run
    // shows the summary only when mails were skipped or deferred, and a cancelled run shows
    // nothing.
    const std::string message = SendFailureMessage(report.outcome);
    if (!message.empty())
        ui.showMessage(SendFailureTitle(report.outcome),
                       report.detail.empty() ? message : message + "\n\n" + report.detail, TIcon::Error);
    else if (report.outcome == TSendOutcome::Finished && (report.skipped > 0 || report.deferred > 0))
        ui.showMessage("Tallyvane", summaryMessage(report, refusals), TIcon::Warning);
    return report;
}

bool WantsAutomaticSending(const TApplicationList& list)
{
    // The setting is read as a decimal number. Any non-zero value enables sending, and a text not
    // starting with a number counts as zero.
    return list.OutBox().QueuedCount() > 0 &&
           std::strtol(list.Setting(kSetSendAutomatically).c_str(), nullptr, 10) != 0;
}

bool TrySendAutomatically(TApplicationList& list, const TSendRequest& request, IUserInterface& ui,
                          IProgress* progress, TSendReport* report)
{
    if (!WantsAutomaticSending(list))
        return false;
    // An unreachable port returns false with no message. true means a run was attempted, whatever
    // its outcome.
    if (!CanReachServer(request.account.host, request.account.port, kReachabilityTimeoutMs))
        return false;
    const TSendReport r = SendQueuedMail(list.OutBox(), request, ui, progress);
    if (report)
        *report = r;
    return true;
}

} // namespace tv
