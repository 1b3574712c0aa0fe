#pragma once

#include <QString>

#include <string>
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
    // Appends one Message-ID and waits until it is on disk.
    bool append(const std::string& messageId);

    // The Message-IDs a journal holds; a torn last line is left out.
    static std::vector<std::string> read(const QString& path);

private:
    int m_fd = -1;
};

// Marks every queued mail whose Message-ID the database's journal names as
// sent; returns how many it marked. The loaders call it after every
// successful load of `databasePath`.
int ReplaySendJournal(TApplicationList& list, const QString& databasePath);

} // namespace tv
