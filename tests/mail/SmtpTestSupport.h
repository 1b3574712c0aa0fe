#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace smtptest {

// A self-signed certificate for 127.0.0.1 and localhost, made with openssl
// once per test program.
struct TCertificate
{
    QString cert;
    QString key;
};
const TCertificate& certificate();

struct TServerOptions
{
    std::string mode = "starttls";   // starttls, ssl or plain (no TLS offered)
    std::string auth;                // "user:password" makes AUTH required; empty: no AUTH
    std::vector<std::string> refuse; // recipients answered 550
    std::vector<std::string> defer;  // recipients answered 451
    int dropAt = 0;                  // abort the connection at this DATA
    double slowData = 0;             // seconds before answering DATA
    int slowFrom = 1;                // ... from this DATA on
    int hangRcptAt = 0;              // never answer this RCPT
};

// tests/mail/smtp_test_server.py on a free loopback port, for the life of
// the object. What it received is parsed by Python's email package.
class TSmtpServer
{
public:
    explicit TSmtpServer(const TServerOptions& options = {});
    ~TSmtpServer();
    TSmtpServer(const TSmtpServer&) = delete;
    TSmtpServer& operator=(const TSmtpServer&) = delete;

    int port() const { return m_port; }
    // The accepted messages in the order they came.
    std::vector<nlohmann::json> messages() const;
    // "connect", "ehlo", "starttls", "auth ok", "mail <from>", "rcpt <to>", ...
    std::vector<std::string> events() const;
    bool saw(const std::string& eventPrefix) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

std::string readFile(const QString& path);
void writeFile(const QString& path, const std::string& bytes);

} // namespace smtptest
