#pragma once

#include "core/ApplicationList.h"
#include "core/DatabaseFile.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tv {

// Completes prepared saves on a worker thread: the check of the previous file,
// the backup, the flush to disk and the rename, so that a save of a large
// database never holds the window. One at a time: the caller waits for the
// running one (or queues its next save) before starting another.
class TDatabaseSaver
{
public:
    // Runs on the worker once the write is over; `error` is empty on success.
    using TDone = std::function<void(bool ok, const std::string& error)>;

    explicit TDatabaseSaver(TPaths paths);
    ~TDatabaseSaver();
    TDatabaseSaver(const TDatabaseSaver&) = delete;
    TDatabaseSaver& operator=(const TDatabaseSaver&) = delete;

    // Starts completing `save`; false, starting nothing, while a save runs.
    bool Start(std::shared_ptr<TPreparedSave> save, TDone done);
    bool Running() const;
    // Blocks until the running write (if any) is over.
    void Wait();

private:
    TPaths m_paths;
    mutable std::mutex m_mutex;
    std::condition_variable m_idle;
    bool m_running = false;
    std::thread m_worker;
};

} // namespace tv
