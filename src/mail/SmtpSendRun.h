#pragma once

#include "core/UserInterface.h"
#include "mail/SmtpAccount.h"
#include "mail/SmtpClient.h"

#include <QString>

#include <functional>
#include <string>

namespace tv {

class TApplicationList;
class TOutBox;

// What a send run needs besides the outbox.
struct TSendRequest
{
    TSmtpAccount account;
    TSmtpTimeouts timeouts;
    QString protocolLogPath; // "smtlog.txt" in the data folder
    QString journalPath;     // beside the database file
    // Saves the database before anything is sent, so that the file holds the
    // Message-IDs the journal will name. False with `error` set stops the run.
    std::function<bool(std::string& error)> saveDatabase;
    int maxMails = 0; // 0: every queued mail
};

enum class TSendOutcome
{
    NothingQueued,
    InvalidAccount,
    SaveFailed,
    Finished,
    LoginTimedOut,
    LoginFailed,
    SendTimedOut,
    SendFailed,
    Cancelled
};

struct TSendReport
{
    TSendOutcome outcome = TSendOutcome::NothingQueued;
    int sent = 0;       // accepted by the server in this run
    int skipped = 0;    // refused for good (5xx, or an address that cannot be sent to)
    int deferred = 0;   // refused for now (4xx); still queued
    int queued = 0;     // queued in the outbox after the run
    std::string detail; // UTF-8: the server's reply or the connection's error

    bool succeeded() const
    {
        return outcome == TSendOutcome::Finished || outcome == TSendOutcome::NothingQueued;
    }
    // Mails changed state: an older undo snapshot would queue sent mails again,
    // so the window withdraws Undo.
    bool changedStates() const { return sent > 0 || skipped > 0; }
};

// The request for the database's own account: the author profile, the TLS
// settings value, "smtlog.txt" in the data folder, the journal beside
// `databasePath`, and a plain save to it. The caller puts in the password
// when it is kept outside the database.
TSendRequest SendRequestFor(TApplicationList& list, const QString& databasePath);

// One send run over the queued mails in outbox order. It saves the database,
// then hands fixed copies of the mails to a worker thread that holds one
// connection for the whole run; the states change here, on the caller's
// thread, as the server's replies come in: sent on 250 after the data, skipped
// on a permanent refusal (the reply is kept in the mail), still queued on a
// temporary one. The caller's thread waits in `progress` (caption, label,
// gauge, Cancel, processEvents). Failures are shown through `ui` with the
// messages of the mail transfer; nothing is shown after Cancel.
TSendReport SendQueuedMail(TOutBox& outbox, const TSendRequest& request, IUserInterface& ui,
                           IProgress* progress);

// Whether a finished queue run should send at once: there is queued mail and
// settings value 33 is switched on. Says nothing about the server.
bool WantsAutomaticSending(const TApplicationList& list);

// Called after a mailing was queued: with queued mail and settings value 33
// switched on, a run starts when a TCP connection to the server's port opens
// within a few seconds; otherwise nothing happens and nothing is said. True
// when a run took place (its report in `report`).
bool TrySendAutomatically(TApplicationList& list, const TSendRequest& request, IUserInterface& ui,
                          IProgress* progress, TSendReport* report = nullptr);

// The title and message shown for a failed run (empty for the outcomes
// without one).
std::string SendFailureTitle(TSendOutcome outcome);
std::string SendFailureMessage(TSendOutcome outcome);

inline constexpr const char* kSupportAddress = "support@tallyvane.org";
inline constexpr int kReachabilityTimeoutMs = 4000;

} // namespace tv
