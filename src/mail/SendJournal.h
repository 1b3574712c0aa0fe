#pragma once

#include <QString>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace tv {

class TApplicationList;

// The Message-IDs of the mails the server accepted during a send run, one a
// line, each line on disk (fsync) before its mail counts as sent. The journal
// lives beside the database file, which is saved right before a run starts;
// the next load replays it, so a crash, kill or power loss after the server's
// 250 neither sends a mail again nor forgets that it was sent.
class TSendJournal
{
public:
    TSendJournal() = default;
    ~TSendJournal();
    TSendJournal(const TSendJournal&) = delete;
    TSendJournal& operator=(const TSendJournal&) = delete;

    // "AutoSave.zov" -> "AutoSave.zov-sendjournal".
    static QString PathFor(const QString& databasePath);

    // Starts an empty journal at `path` (what an older one held is in the
    // database saved just before). False, with `error` set, when it cannot.
    bool start(const QString& path, std::string* error = nullptr);
    bool isOpen() const { return m_fd >= 0; }
    // Appends Message-IDs and waits until they are on disk.
    bool append(const std::vector<std::string>& messageIds);

    // The Message-IDs a journal holds; a torn last line is left out.
    static std::vector<std::string> read(const QString& path);

private:
    int m_fd = -1;
};

// Writes all of `bytes` to the file `fd`, going on after interruptions.
bool WriteAllBytes(int fd, std::string_view bytes);

// Writes a journal on a thread of its own: the IDs that came in while the
// disk was busy go to it together, with one fsync. A mail is no safer for
// waiting on its fsync before the next one is sent (a crash in between
// repeats it either way), and a run goes several times faster this way.
class TSendJournalWriter
{
public:
    explicit TSendJournalWriter(TSendJournal& journal);
    // Waits until everything added is on disk.
    ~TSendJournalWriter();
    TSendJournalWriter(const TSendJournalWriter&) = delete;
    TSendJournalWriter& operator=(const TSendJournalWriter&) = delete;

    void add(const std::string& messageId);
    // Waits until everything added is on disk; false when a write failed.
    bool finish();
    // A write failed: what comes after it would not be safe.
    bool failed() const { return m_failed.load(); }

private:
    void run();

    TSendJournal& m_journal;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<std::string> m_pending;
    bool m_stop = false;
    std::atomic<bool> m_failed{false};
    std::thread m_thread;
};

// Marks every queued mail whose Message-ID the database's journal names as
// sent; returns how many it marked. The loaders call it after every
// successful load of `databasePath`.
int ReplaySendJournal(TApplicationList& list, const QString& databasePath);

} // namespace tv
