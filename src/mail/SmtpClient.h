#pragma once

#include "mail/SmtpAccount.h"

#include <atomic>
#include <memory>
#include <string>

namespace tv {

class TSmtpProtocolLog;

struct TSmtpTimeouts
{
    long connectMs = 30000;
    // Waiting for one reply of the server, and for a stalled upload.
    long responseMs = 60000;
};

// How the server took one mail.
enum class TSmtpStatus
{
    Accepted, // 250 after the data: the mail is delivered to the server
    Refused,  // a permanent refusal (5xx) of this mail's recipient or content
    Deferred, // a temporary refusal (4xx): try again in a later run
    TimedOut,
    Cancelled,
    Failed // anything else: the connection or the account does not work
};

struct TSmtpReply
{
    TSmtpStatus status = TSmtpStatus::Failed;
    // False when the failure came before the mail transaction began, while
    // connecting, securing the connection or logging in.
    bool loggedIn = false;
    long code = 0;
    std::string reply;  // the server's last reply line, as received
    std::string detail; // the transfer library's description of a failure
};

// One connection to the mail server over libcurl, logged in once and reused
// for every mail of a run (libcurl reconnects by itself only after a failed
// transfer, which makes it drop the connection). Runs on one thread; `cancel`
// may be set from another one and interrupts a waiting call within a second.
class TSmtpConnection
{
public:
    TSmtpConnection(const TSmtpAccount& account, const TSmtpTimeouts& timeouts, TSmtpProtocolLog& log,
                    const std::atomic<bool>& cancel);
    // Logs out (QUIT); a failure there is only logged.
    ~TSmtpConnection();
    TSmtpConnection(const TSmtpConnection&) = delete;
    TSmtpConnection& operator=(const TSmtpConnection&) = delete;

    // Sends one message to one recipient. `from` and `to` must have passed
    // IsSendableAddress. A permanent refusal of the sender is a failure of the
    // account when `accountSender` says it is the account's own address (all
    // mails would fail alike), else a refusal of this mail.
    TSmtpReply send(const std::string& from, const std::string& to, const std::string& message,
                    bool accountSender);

    struct TState;

private:
    std::unique_ptr<TState> m_state;
};

} // namespace tv
