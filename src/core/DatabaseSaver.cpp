/*
 * Completes one prepared save at a time on a worker thread by calling TDatabaseFile::CompleteSave.
 * Start claims the running flag under the mutex, joins the previous, already finished thread
 * outside the lock, then launches the next one. The worker clears the flag and wakes any Wait
 * before it calls the done callback, so the callback may start another save. Wait blocks on the
 * condition variable until the flag clears and then joins the thread, and the destructor calls
 * Wait.
 */
#include "core/DatabaseSaver.h"

#include "core/DatabaseFile.h"

namespace tv {

TDatabaseSaver::TDatabaseSaver(TPaths paths) : m_paths(std::move(paths)) {}

TDatabaseSaver::~TDatabaseSaver()
{
    Wait();
}

bool TDatabaseSaver::Start(std::shared_ptr<TPreparedSave> save, TDone done)
{
    std::unique_lock lock(m_mutex);
    if (m_running)
        return false;
    m_running = true;
    lock.unlock();
    // The previous worker has finished its work; only its thread is left.
    if (m_worker.joinable())
        m_worker.join();
    m_worker = std::thread([this, save = std::move(save), done = std::move(done)]() mutable {
        std::string error;
        bool ok = false;
        try {
            ok = TDatabaseFile::CompleteSave(m_paths, *save, &error);
            // Drops the worker's reference to the save before the report, so that a last owner's
            // temporary file goes at once.
            save.reset();
        } catch (const std::exception& e) {
            error = e.what();
        }
        if (!ok && error.empty())
            error = "The file could not be written.";
        {
            // Before the report: whoever it reaches may start the next write.
            const std::lock_guard guard(m_mutex);
            m_running = false;
            m_idle.notify_all();
        }
        if (done)
            done(ok, error);
    });
    return true;
}

bool TDatabaseSaver::Running() const
{
    const std::lock_guard lock(m_mutex);
    return m_running;
}

void TDatabaseSaver::Wait()
{
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return !m_running; });
    }
    if (m_worker.joinable())
        m_worker.join();
}

} // namespace tv
