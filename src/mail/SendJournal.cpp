/*
 * Keeps a file of the Message-IDs the server accepted, so a later load can mark those mails as
 * sent. TSendJournal::start truncates the file and writes a synced header, and each append writes
 * a batch of IDs and then waits for the data to reach the disk. TSendJournalWriter makes those
 * appends on its own thread, batching the IDs added while a write is running. After a load,
 * ReplaySendJournal uses read, which keeps only complete "<...>" lines, and switches the matching
 * queued mails to sent.
 */
#include "mail/SendJournal.h"

#include "core/ApplicationList.h"
#include "core/OutBox.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <unordered_set>

namespace tv {

namespace {

constexpr const char* kHeader = "Tallyvane send journal 1\n";

// Syncing the folder makes the file's directory entry durable, not only its contents. A folder
// that cannot be opened is passed over without an error.
void syncFolder(const QString& path)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

bool WriteAllBytes(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A write interrupted by a signal is retried; a zero result or any other error ends with
        // false.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

TSendJournal::~TSendJournal()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

QString TSendJournal::PathFor(const QString& databasePath)
{
    return databasePath + QStringLiteral("-sendjournal");
}

bool TSendJournal::start(const QString& path, std::string* error)
{
    if (m_fd >= 0)
        ::close(m_fd);
    const QByteArray name = QFile::encodeName(path);
    // O_TRUNC drops what an earlier journal held, and O_APPEND puts every write at the end of the
    // file.
    m_fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (m_fd < 0 || !WriteAllBytes(m_fd, kHeader) || ::fsync(m_fd) != 0) {
        if (error)
            *error = path.toStdString() + ": " + std::strerror(errno);
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
        return false;
    }
    syncFolder(path);
    return true;
}

bool TSendJournal::append(const std::vector<std::string>& messageIds)
{
    if (m_fd < 0)
        return false;
    std::string lines;
    for (const std::string& id : messageIds) {
        lines += id;
        lines += '\n';
    }
    // One fdatasync covers the whole batch; each ID ends with '\n' so read can tell a complete
    // line from a torn one.
    return WriteAllBytes(m_fd, lines) && ::fdatasync(m_fd) == 0;
}

TSendJournalWriter::TSendJournalWriter(TSendJournal& journal)
    : m_journal(journal), m_thread([this] { run(); })
{
}

TSendJournalWriter::~TSendJournalWriter()
{
    finish();
}

void TSendJournalWriter::add(const std::string& messageId)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_pending.push_back(messageId);
    }
    m_wake.notify_one();
}

bool TSendJournalWriter::finish()
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
    return !m_failed.load();
}

void TSendJournalWriter::run()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // run returns only once the queue is empty. IDs added before finish set m_stop are still
        // written.
        m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
        if (m_pending.empty())
            return;
        std::vector<std::string> batch;
        // The batch is swapped out so the lock is free during the slow write; add can keep
        // queueing, and the next pass writes the new IDs together.
        batch.swap(m_pending);
        lock.unlock();
        if (!m_journal.append(batch))
            m_failed = true;
        lock.lock();
    }
}

std::vector<std::string> TSendJournal::read(const QString& path)
{
    std::vector<std::string> ids;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ids;
    const QByteArray data = file.readAll();
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype end = data.indexOf('\n', start);
        if (end < 0)
            break; // torn by a crash while it was written
        const std::string line(data.constData() + start, static_cast<std::size_t>(end - start));
        // The header line and empty or "<>" lines fail this check, so only bracketed IDs are
        // returned.
        if (line.size() > 2 && line.front() == '<' && line.back() == '>')
            ids.push_back(line);
        start = end + 1;
    }
    return ids;
}

int ReplaySendJournal(TApplicationList& list, const QString& databasePath)
{
    const std::vector<std::string> ids = TSendJournal::read(TSendJournal::PathFor(databasePath));
    if (ids.empty())
        return 0;
    const std::unordered_set<std::string> accepted(ids.begin(), ids.end());
    int marked = 0;
    for (const auto& message : list.OutBox().Messages())
        for (const auto& mail : message->Mails())
            if (mail->State() == kMailQueued && accepted.count(mail->MessageId())) {
                mail->SetState(kMailSent);
                ++marked;
            }
    return marked;
}

} // namespace tv
