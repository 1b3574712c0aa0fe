/*
 * Sends the outbox's queued mails, either on the user's command or automatically after a queue
 * run. A file-local flag, held by a scoped guard, refuses a second run started through a nested
 * event loop. Both paths store pending edits and build a send request carrying the keyring
 * password and an optional CA file. runSend performs the transfer, withdraws the undo snapshot
 * when message states changed, refreshes the mail page and reports the counts in the status bar.
 */
#include "gui/mail/MailSending.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "gui/MainWindow.h"
#include "gui/common/ProgressForm.h"
#include "gui/mail/MailPage.h"
#include "gui/settings/PasswordStore.h"
#include "mail/SmtpReachability.h"

#include <QApplication>
#include <QLabel>

#include <chrono>
#include <future>

namespace tv::gui {

namespace {

// True while a send run is in progress.
bool g_sending = false;

// Holds the flag for one run; a second run (a command reached through a
// nested event loop) is refused while it is set.
class TSendingGuard
{
public:
    // Only the guard that found the flag clear owns it; a nested guard neither sets anything new
    // nor clears the flag on exit, so the outer run stays marked.
    TSendingGuard() : m_owner(!g_sending) { g_sending = true; }
    ~TSendingGuard()
    {
        if (m_owner)
            g_sending = false;
    }
    TSendingGuard(const TSendingGuard&) = delete;
    TSendingGuard& operator=(const TSendingGuard&) = delete;
    bool owner() const { return m_owner; }

private:
    bool m_owner;
};

QString countedMails(int n, const char* what)
{
    // For example, n = 1 gives "1 mail sent" and n = 3 gives "3 mails sent".
    return QString::number(n) + (n == 1 ? QStringLiteral(" mail ") : QStringLiteral(" mails ")) +
           QLatin1String(what);
}

void runSend(TMainWindow& window, const TSendRequest& request)
{
    const TSendReport report =
        SendQueuedMail(window.list().OutBox(), request, window.ui(), window.progressForm());
    // An older snapshot would queue the sent mails again.
    if (report.changedStates())
        window.withdrawUndo();
    window.page<TMailPage>().refresh(TChange::Records);
    window.updateCommandStates();
    // A status line is written only for a finished run. For example, 2 sent and 1 left gives "2
    // mails sent, 1 mail still queued.".
    if (report.outcome == TSendOutcome::Finished) {
        QString status = countedMails(report.sent, "sent");
        if (report.queued > 0)
            status += QStringLiteral(", ") + countedMails(report.queued, "still queued");
        window.setStatus(status + QLatin1Char('.'));
    }
}

// Waits for the connection test without freezing the window: it may take
// seconds when the server does not answer.
bool serverAnswers(TMainWindow& window, const TSmtpAccount& account)
{
    // Host and port are copied so that the worker thread uses its own values instead of the
    // account.
    const std::string host = account.host;
    const int port = account.port;
    auto reachable = std::async(std::launch::async,
                                [host, port] { return CanReachServer(host, port, kReachabilityTimeoutMs); });
    const bool wasEnabled = window.isEnabled();
    // The window is disabled while events are processed below, so no command can start during the
    // wait; its earlier state and status text are restored afterwards.
    window.setEnabled(false);
    const QString previous = window.statusLabel() ? window.statusLabel()->text() : QString();
    window.setStatus(QStringLiteral("Looking for the mail server..."));
    // Polls every 20 ms and processes events for up to 20 ms between checks, which keeps the
    // window painting.
    while (reachable.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    window.setStatus(previous);
    window.setEnabled(wasEnabled);
    return reachable.get();
}

} // namespace

TSendRequest sendRequestFor(TMainWindow& window)
{
    TSendRequest request = SendRequestFor(window.list(), window.autoSavePath());
    // The keyring password replaces the request's password only when the store is available and
    // holds a non-empty value.
    if (IPasswordStore* store = window.passwords(); store && store->available()) {
        if (const auto password = store->read(smtpPasswordKey()); password && !password->isEmpty())
            request.account.password = password->toStdString();
    }
    const QByteArray caFile = qgetenv("TALLYVANE_SMTP_CACERT");
    if (!caFile.isEmpty())
        request.account.caFile = caFile.toStdString();
    return request;
}

void SendMailExecute(TMainWindow& window)
{
    const TSendingGuard guard;
    // Another run holds the flag, so this one returns without a message.
    if (!guard.owner())
        return;
    window.storeEdits();
    window.showPage(window.page<TMailPage>());
    // With nothing queued, the user is told so and no request is built.
    if (window.list().OutBox().QueuedCount() == 0) {
        window.ui().showMessage("No mail to send.", "There are currently no queued messages.",
                                TIcon::Information);
        return;
    }
    runSend(window, sendRequestFor(window));
}

void sendQueuedMailsAfterQueueing(TMainWindow& window)
{
    const TSendingGuard guard;
    // Without the owner flag, or with sending after queueing switched off, this returns silently.
    if (!guard.owner() || !WantsAutomaticSending(window.list()))
        return;
    window.storeEdits();
    const TSendRequest request = sendRequestFor(window);
    // If the server does not answer within the reachability timeout, nothing is sent and nothing
    // is reported.
    if (!serverAnswers(window, request.account))
        return;
    runSend(window, request);
}

} // namespace tv::gui
