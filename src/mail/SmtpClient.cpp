#include "mail/SmtpClient.h"

#include "mail/SmtpProtocolLog.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace tv {

namespace {

void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string upperWord(std::string_view line)
{
    std::string word(line.substr(0, line.find_first_of(" :\r\n")));
    for (char& c : word)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return word;
}

} // namespace

struct TSmtpConnection::TState
{
    TSmtpAccount account;
    TSmtpTimeouts timeouts;
    TSmtpProtocolLog& log;
    const std::atomic<bool>& cancel;
    CURL* curl = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    // Per transfer.
    const std::string* message = nullptr;
    std::size_t offset = 0;
    bool inTransaction = false;
    bool loggedIn = false; // the connection is up and logged in
    bool quitting = false;
    std::string lastCommand;
    std::string lastReply;

    TState(const TSmtpAccount& a, const TSmtpTimeouts& t, TSmtpProtocolLog& l, const std::atomic<bool>& c)
        : account(a), timeouts(t), log(l), cancel(c)
    {
    }

    static size_t readMessage(char* buffer, size_t size, size_t count, void* user)
    {
        auto* s = static_cast<TState*>(user);
        const std::size_t n = std::min(size * count, s->message->size() - s->offset);
        std::memcpy(buffer, s->message->data() + s->offset, n);
        s->offset += n;
        return n;
    }

    static int progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
    {
        return static_cast<TState*>(user)->cancel.load() ? 1 : 0;
    }

    // Called once the connection is up and logged in, right before MAIL FROM.
    static int prerequest(void* user, char*, char*, int, int)
    {
        static_cast<TState*>(user)->inTransaction = true;
        return CURL_PREREQFUNC_OK;
    }

    // The protocol lines, for the log and for the reply shown to the user.
    // Message data (CURLINFO_DATA_*) and TLS records are never looked at.
    static int debug(CURL*, curl_infotype type, char* data, size_t size, void* user)
    {
        auto* s = static_cast<TState*>(user);
        const std::string_view text(data, size);
        switch (type) {
        case CURLINFO_TEXT:
            s->log.note(text);
            break;
        case CURLINFO_HEADER_OUT: {
            // Only command words: the lines of the AUTH exchange are secrets.
            const std::string word = upperWord(text);
            if (word == "MAIL" || word == "RCPT" || word == "DATA" || word == "EHLO" || word == "HELO" ||
                word == "STARTTLS" || word == "AUTH")
                s->lastCommand = word;
            // libcurl closes the connection after a refusal; the refusal is
            // the reply that matters, not the goodbye.
            if (word == "QUIT")
                s->quitting = true;
            s->log.sent(text);
            break;
        }
        case CURLINFO_HEADER_IN: {
            std::string_view line = text;
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
                line.remove_suffix(1);
            if (!s->quitting)
                s->lastReply = std::string(line);
            s->log.received(text);
            break;
        }
        default:
            break;
        }
        return 0;
    }
};

TSmtpConnection::TSmtpConnection(const TSmtpAccount& account, const TSmtpTimeouts& timeouts,
                                 TSmtpProtocolLog& log, const std::atomic<bool>& cancel)
    : m_state(std::make_unique<TState>(account, timeouts, log, cancel))
{
    initCurlOnce();
    TState& s = *m_state;
    s.curl = curl_easy_init();
    if (!s.curl)
        return;
    CURL* c = s.curl;
    const bool ipv6 = account.host.find(':') != std::string::npos;
    const std::string url = std::string(account.tls == TTlsMode::Ssl ? "smtps://" : "smtp://") +
                            (ipv6 ? "[" + account.host + "]" : account.host) + ":" +
                            std::to_string(account.port);
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // STARTTLS is demanded, never merely tried: a server that does not offer
    // it ends the run before anything, the password above all, is sent.
    curl_easy_setopt(c, CURLOPT_USE_SSL,
                     static_cast<long>(account.tls == TTlsMode::None ? CURLUSESSL_NONE : CURLUSESSL_ALL));
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!account.caFile.empty())
        curl_easy_setopt(c, CURLOPT_CAINFO, account.caFile.c_str());
    if (!account.login.empty()) {
        curl_easy_setopt(c, CURLOPT_USERNAME, account.login.c_str());
        curl_easy_setopt(c, CURLOPT_PASSWORD, account.password.c_str());
    }
    const long responseSeconds = std::max(1L, (timeouts.responseMs + 999) / 1000);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeouts.connectMs);
    curl_easy_setopt(c, CURLOPT_SERVER_RESPONSE_TIMEOUT, responseSeconds);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, responseSeconds);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_ERRORBUFFER, s.errorBuffer);
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(c, CURLOPT_READFUNCTION, &TState::readMessage);
    curl_easy_setopt(c, CURLOPT_READDATA, &s);
    curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, &TState::progress);
    curl_easy_setopt(c, CURLOPT_XFERINFODATA, &s);
    curl_easy_setopt(c, CURLOPT_PREREQFUNCTION, &TState::prerequest);
    curl_easy_setopt(c, CURLOPT_PREREQDATA, &s);
    // Verbose only feeds the debug callback, which keeps the protocol log.
    curl_easy_setopt(c, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(c, CURLOPT_DEBUGFUNCTION, &TState::debug);
    curl_easy_setopt(c, CURLOPT_DEBUGDATA, &s);
}

TSmtpConnection::~TSmtpConnection()
{
    // Cleaning up sends QUIT on a connection that is still open.
    if (m_state->curl)
        curl_easy_cleanup(m_state->curl);
}

TSmtpReply TSmtpConnection::send(const std::string& from, const std::string& to, const std::string& message,
                                 bool accountSender)
{
    TState& s = *m_state;
    TSmtpReply r;
    if (!s.curl) {
        r.detail = "the transfer library could not be started";
        return r;
    }
    s.message = &message;
    s.offset = 0;
    s.inTransaction = false;
    s.quitting = false;
    s.lastCommand.clear();
    s.lastReply.clear();
    s.errorBuffer[0] = '\0';

    const std::string mailFrom = "<" + from + ">";
    curl_slist* recipients = curl_slist_append(nullptr, ("<" + to + ">").c_str());
    curl_easy_setopt(s.curl, CURLOPT_MAIL_FROM, mailFrom.c_str());
    curl_easy_setopt(s.curl, CURLOPT_MAIL_RCPT, recipients);
    curl_easy_setopt(s.curl, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(message.size()));
    const CURLcode rc = curl_easy_perform(s.curl);
    curl_easy_setopt(s.curl, CURLOPT_MAIL_RCPT, nullptr);
    curl_slist_free_all(recipients);
    s.message = nullptr;

    curl_easy_getinfo(s.curl, CURLINFO_RESPONSE_CODE, &r.code);
    // A transfer on the connection of an earlier one starts logged in, even
    // when it ends before its MAIL FROM.
    long newConnections = 0;
    curl_easy_getinfo(s.curl, CURLINFO_NUM_CONNECTS, &newConnections);
    r.loggedIn = s.inTransaction || (s.loggedIn && newConnections == 0);
    s.loggedIn = r.loggedIn;
    r.reply = s.lastReply;
    r.detail = s.errorBuffer[0] ? std::string(s.errorBuffer) : std::string(curl_easy_strerror(rc));

    // libcurl reports success only for the 250 that follows the data.
    if (rc == CURLE_OK) {
        r.status = TSmtpStatus::Accepted;
        return r;
    }
    if (rc == CURLE_ABORTED_BY_CALLBACK || s.cancel.load()) {
        r.status = TSmtpStatus::Cancelled;
        return r;
    }
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        r.status = TSmtpStatus::TimedOut;
        return r;
    }
    const bool transaction = s.lastCommand == "MAIL" || s.lastCommand == "RCPT" || s.lastCommand == "DATA";
    if (r.loggedIn && transaction && r.code >= 400 && r.code < 600) {
        if (r.code < 500)
            r.status = TSmtpStatus::Deferred;
        else if (s.lastCommand != "MAIL" || !accountSender)
            r.status = TSmtpStatus::Refused;
    }
    return r;
}

} // namespace tv
