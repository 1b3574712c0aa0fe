#pragma once

#include "core/DatabaseSaver.h"

#include <QObject>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class QTimer;

namespace tv::gui {

// Keeps the working file up to date: a change marks the database dirty, and a
// save follows a few seconds after the last change, or a minute after the
// first unsaved one while changes go on. This replaces the old timer that
// saved once every 105 minutes, which lost a session's work on a crash; it
// had no setting of its own, so no setting changes meaning.
//
// The window's side of a save is writing the database into a temporary file,
// through the page cache, which is quick; the check of the previous file, the
// backup, the flush to disk and the rename run on a worker, one at a time.
class TAutosave : public QObject
{
    Q_OBJECT
public:
    struct THooks
    {
        // A long operation runs: saves wait until it is over.
        std::function<bool()> busy;
        // Writes the database as `path` will hold it (pending edits stored
        // first) into a temporary file; null with the reason when it cannot.
        std::function<std::unique_ptr<TPreparedSave>(const QString& path, std::string* error)> prepare;
        // A save failed; `error` names the system's reason.
        std::function<void(const std::string& error)> failed;
    };

    static constexpr int kQuietMilliseconds = 3000;
    static constexpr int kLatestMilliseconds = 60000;

    TAutosave(QObject* parent, TPaths paths, QString path, THooks hooks);
    ~TAutosave() override;

    // Tests shorten the waits.
    void setIntervals(int quietMs, int latestMs);
    int quietInterval() const;
    int latestInterval() const;

    // Saves follow changes from start() until stop().
    void start();
    void stop();
    bool active() const { return m_active; }
    // Holds saves while a dialog that must not be interrupted is open; true
    // when they were active, which resume() wants back.
    bool pause();
    void resume(bool wasActive);

    // Something changed: a save follows.
    void changed();
    // After a bulk change: a save starts as soon as the window is idle.
    void saveSoon();
    // Writes the database now and has the worker complete the save; while a
    // save runs the next one follows it. False when nothing was started.
    bool saveNow();
    // Closing: waits for the running write, then writes what is left here
    // and now. False with the reason when the last write failed.
    bool finish(std::string* error);

    bool dirty() const { return m_dirty; }
    bool writing() const { return m_saver.Running(); }
    // Blocks until the running write is over (tests, closing).
    void waitForWrite();

signals:
    // A write has ended (on the window's thread).
    void written(bool ok);

private:
    void timeUp();
    void writeEnded(bool ok, const std::string& error);
    // True when `save` holds what the file holds already.
    bool alreadyWritten(const TPreparedSave& save) const;
    void remember(const TPreparedSave& save);

    TPaths m_paths;
    QString m_path;
    THooks m_hooks;
    TDatabaseSaver m_saver;
    QTimer* m_quiet;
    QTimer* m_latest;
    int m_quietMs = kQuietMilliseconds;
    bool m_active = false;
    bool m_dirty = false;
    // A change came while a write ran: another save follows it.
    bool m_again = false;
    bool m_lastFailed = false;
    // Identifies the bytes last saved, so that an unchanged database is not saved again.
    std::uint64_t m_writtenHash = 0;
    std::size_t m_writtenSize = 0;
    std::uint64_t m_writingHash = 0;
    std::size_t m_writingSize = 0;
};

} // namespace tv::gui
