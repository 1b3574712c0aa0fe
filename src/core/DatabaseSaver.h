#pragma once

#include "core/ApplicationList.h"

#include <QString>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace tv {

// Writes database images to their file on a worker thread, so that a save of
// a large database never holds the window. One write at a time: the caller
// waits for the running one (or queues its next image) before starting another.
class TDatabaseSaver
{
public:
    // Runs on the worker once the write is over; `error` is empty on success.
    using TDone = std::function<void(bool ok, const std::string& error)>;

    explicit TDatabaseSaver(TPaths paths);
    ~TDatabaseSaver();
    TDatabaseSaver(const TDatabaseSaver&) = delete;
    TDatabaseSaver& operator=(const TDatabaseSaver&) = delete;

    // Starts writing `image` to `path`; false, starting nothing, while a write runs.
    bool Start(const QString& path, std::shared_ptr<const std::string> image, TDone done);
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
