#pragma once

#include <QString>

#include <string_view>

namespace tv {

// The SMTP protocol log ("smtlog.txt"): what was said to the server and what
// it answered, for the user to send to support. It never holds the password
// or anything of the AUTH exchange, nor message bodies, and it is readable by
// its owner only. Each run starts it afresh.
class TSmtpProtocolLog
{
public:
    // An empty path keeps no log.
    explicit TSmtpProtocolLog(const QString& path);
    ~TSmtpProtocolLog();
    TSmtpProtocolLog(const TSmtpProtocolLog&) = delete;
    TSmtpProtocolLog& operator=(const TSmtpProtocolLog&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void note(std::string_view text);
    void sent(std::string_view command);
    void received(std::string_view reply);

private:
    void write(char direction, std::string_view text);

    int m_fd = -1;
    bool m_inAuth = false;
};

} // namespace tv
