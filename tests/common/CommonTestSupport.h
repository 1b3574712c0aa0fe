#pragma once

// Helpers every headless test program may use (they all link tallyvane_test_main).

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Stream.h"
#include "core/UserInterface.h"

#include <QDateTime>
#include <QFile>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tvtest {

// Records messages and answers questions from a script.
class ScriptedUi : public tv::IUserInterface
{
public:
    struct Message
    {
        std::string title, text;
        tv::TIcon icon;
    };
    std::vector<Message> messages;
    std::vector<tv::TAnswer> answers; // consumed front to back; No when empty

    void showMessage(const std::string& title, const std::string& text, tv::TIcon icon) override
    {
        messages.push_back({title, text, icon});
    }
    tv::TAnswer ask(const std::string& title, const std::string& text, tv::TIcon icon, unsigned) override
    {
        messages.push_back({title, text, icon});
        if (answers.empty())
            return tv::TAnswer::No;
        const tv::TAnswer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

// Fixes the program's clock for the life of a test.
class FixedClock
{
public:
    explicit FixedClock(const QDateTime& when) { tv::TClock::setFixed(when); }
    explicit FixedClock(int y, int m, int d) : FixedClock(QDateTime(QDate(y, m, d), QTime(0, 0))) {}
    ~FixedClock() { tv::TClock::setFixed(QDateTime()); }
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};

// A loopback port where nothing listens (the system's choice, let go again).
inline int unusedLoopbackPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

// The bytes WriteDatabase produces.
inline std::string serialize(const tv::TApplicationList& list)
{
    std::string bytes;
    tv::TStreamWriter out(bytes);
    list.WriteDatabase(out, false);
    out.flush();
    return bytes;
}

// A file's bytes, empty when it cannot be read.
inline std::string readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

inline void writeAll(const QString& path, const std::string& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

} // namespace tvtest
