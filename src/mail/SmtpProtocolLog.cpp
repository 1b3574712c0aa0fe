/*
 * Writes one timestamped line per entry to a descriptor opened at construction: '*' for notes, '>'
 * for commands sent, '<' for replies. sent and received share m_inAuth: an AUTH command sets it,
 * later commands become a placeholder and 334 replies a hidden challenge, until the first other
 * reply clears it. Without an open descriptor every write does nothing.
 */
#include "mail/SmtpProtocolLog.h"

#include "mail/SendJournal.h"

#include <QDateTime>
#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

namespace tv {

namespace {

// Matches an upper-case word at the start of text, ignoring the text's case, and needs end, a
// blank or CR after it: "auth login" matches AUTH, "AUTHX" does not.
bool startsWithWord(std::string_view text, std::string_view word)
{
    if (text.size() < word.size())
        return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        char c = text[i];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        if (c != word[i])
            return false;
    }
    return text.size() == word.size() || text[word.size()] == ' ' || text[word.size()] == '\r';
}

// One line without its line end; other control characters become blanks so
// that every entry stays one line.
std::string oneLine(std::string_view text)
{
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    std::string line(text);
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return line;
}

} // namespace

TSmtpProtocolLog::TSmtpProtocolLog(const QString& path)
{
    if (path.isEmpty())
        return;
    const QByteArray name = QFile::encodeName(path);
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, S_IRUSR | S_IWUSR);
    // A log from an older version may have been readable by others.
    if (m_fd >= 0)
        ::fchmod(m_fd, S_IRUSR | S_IWUSR);
}

TSmtpProtocolLog::~TSmtpProtocolLog()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TSmtpProtocolLog::write(char direction, std::string_view text)
{
    if (m_fd < 0)
        return;
    std::string line =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
    line += ' ';
    line += direction;
    line += ' ';
    line += oneLine(text);
    line += '\n';
    WriteAllBytes(m_fd, line);
}

void TSmtpProtocolLog::note(std::string_view text)
{
    write('*', text);
}

void TSmtpProtocolLog::sent(std::string_view command)
{
    if (startsWithWord(command, "AUTH")) {
        // The mechanism is useful to support; what follows it is a secret.
        std::string_view mechanism = command.substr(std::min<std::size_t>(5, command.size()));
        mechanism = mechanism.substr(0, mechanism.find_first_of(" \r\n"));
        m_inAuth = true;
        write('>', "AUTH " + std::string(mechanism) + " (credentials hidden)");
        return;
    }
    write('>', m_inAuth ? std::string_view("(credentials hidden)") : command);
}

void TSmtpProtocolLog::received(std::string_view reply)
{
    if (m_inAuth) {
        if (reply.substr(0, 3) == "334") {
            write('<', "334 (challenge hidden)");
            return;
        }
        // Any reply other than 334 ends the exchange, so it and every later command are logged as
        // they are.
        m_inAuth = false;
    }
    write('<', reply);
}

} // namespace tv
