/*
 * Test helpers that run a Python SMTP server as a child process and read back what it recorded.
 * The constructor turns TServerOptions into command-line flags and blocks until the server prints
 * a "PORT n" line, or throws. The server writes msg-*.json files and events.log into the object's
 * temporary directory, and messages(), events() and saw() re-read those files on every call. TLS
 * modes also need certificate(), which runs openssl only the first time any server asks for it.
 */
#include "SmtpTestSupport.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

namespace smtptest {

// Returns an empty string when the file cannot be opened, so a missing file and an empty file look
// the same to callers.
std::string readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

// Throws if the file cannot be opened or if fewer bytes are written than given.
void writeFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()))
        throw std::runtime_error("cannot write " + path.toStdString());
}

const TCertificate& certificate()
{
    // The directory is static and declared before the certificate, so the PEM files outlive every
    // server that uses them. If the lambda throws, the next call runs it again.
    static QTemporaryDir dir;
    static const TCertificate made = [] {
        TCertificate c{dir.filePath(QStringLiteral("cert.pem")), dir.filePath(QStringLiteral("key.pem"))};
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("ec"), QStringLiteral("-pkeyopt"),
                       QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-keyout"), c.key, QStringLiteral("-out"), c.cert,
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=localhost"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
        // Waits up to 30 seconds and fails on a timeout or a nonzero exit code, putting openssl's
        // stderr into the message.
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            throw std::runtime_error("openssl could not make the test certificate: " +
                                     openssl.readAllStandardError().toStdString());
        return c;
    }();
    return made;
}

TSmtpServer::TSmtpServer(const TServerOptions& o)
{
    QStringList args{QStringLiteral(SMTP_TEST_SERVER), QStringLiteral("--mode"),
                     QString::fromStdString(o.mode), QStringLiteral("--outdir"), m_dir.path()};
    // Only TLS modes get certificate arguments, so plain-mode tests never run openssl.
    if (o.mode != "plain")
        args << QStringLiteral("--cert") << certificate().cert << QStringLiteral("--key")
             << certificate().key;
    if (!o.auth.empty())
        args << QStringLiteral("--auth") << QString::fromStdString(o.auth);
    for (const auto& a : o.refuse)
        args << QStringLiteral("--refuse") << QString::fromStdString(a);
    for (const auto& a : o.defer)
        args << QStringLiteral("--defer") << QString::fromStdString(a);
    // Zero means "off" for dropAt and hangRcptAt. slowFrom is only passed when slowData is
    // positive.
    if (o.dropAt)
        args << QStringLiteral("--drop-at") << QString::number(o.dropAt);
    if (o.slowData > 0)
        args << QStringLiteral("--slow-data") << QString::number(o.slowData) << QStringLiteral("--slow-from")
             << QString::number(o.slowFrom);
    if (o.hangRcptAt)
        args << QStringLiteral("--hang-rcpt-at") << QString::number(o.hangRcptAt);
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    // waitForReadyRead returns false on timeout or exit, and canReadLine keeps the loop going
    // while whole lines are still buffered. A partial line means waiting again. If no "PORT " line
    // arrives, m_port stays 0 and the check below throws.
    while (m_process.waitForReadyRead(30000) || m_process.canReadLine()) {
        if (!m_process.canReadLine())
            continue;
        const QByteArray line = m_process.readLine().trimmed();
        if (line.startsWith("PORT ")) {
            m_port = line.mid(5).toInt();
            break;
        }
    }
    if (m_port == 0)
        throw std::runtime_error("the test SMTP server did not start (is python3-aiosmtpd installed?)");
}

TSmtpServer::~TSmtpServer()
{
    // The server is killed before the members are destroyed, so the temporary directory is removed
    // only after the process has stopped writing to it.
    m_process.kill();
    m_process.waitForFinished(5000);
}

std::vector<nlohmann::json> TSmtpServer::messages() const
{
    std::vector<nlohmann::json> out;
    // Files come back sorted by name. Unreadable or malformed JSON makes parse throw, because
    // readFile gives an empty string.
    QStringList names = QDir(m_dir.path()).entryList({QStringLiteral("msg-*.json")}, QDir::Files, QDir::Name);
    for (const QString& name : names)
        out.push_back(nlohmann::json::parse(readFile(m_dir.filePath(name))));
    return out;
}

std::vector<std::string> TSmtpServer::events() const
{
    std::vector<std::string> out;
    const std::string text = readFile(m_dir.filePath(QStringLiteral("events.log")));
    std::size_t start = 0;
    // Splits on '\n' without producing a trailing empty entry. Both "a\nb\n" and "a\nb" give
    // {"a","b"}, and a missing log gives an empty vector.
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return out;
}

bool TSmtpServer::saw(const std::string& eventPrefix) const
{
    const auto all = events();
    // rfind(prefix, 0) == 0 is a starts-with test, so "rcpt" matches "rcpt <to>".
    return std::any_of(all.begin(), all.end(),
                       [&](const std::string& e) { return e.rfind(eventPrefix, 0) == 0; });
}

} // namespace smtptest
