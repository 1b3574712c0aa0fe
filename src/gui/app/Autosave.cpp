#include "gui/app/Autosave.h"

#include "core/DatabaseFile.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace tv::gui {

TAutosave::TAutosave(QObject* parent, TPaths paths, QString path, THooks hooks)
    : QObject(parent), m_paths(paths), m_path(std::move(path)), m_hooks(std::move(hooks)),
      m_saver(std::move(paths)), m_quiet(new QTimer(this)), m_latest(new QTimer(this))
{
    m_quiet->setObjectName(QStringLiteral("autosaveQuietTimer"));
    m_latest->setObjectName(QStringLiteral("autosaveLatestTimer"));
    m_quiet->setSingleShot(true);
    m_latest->setSingleShot(true);
    setIntervals(kQuietMilliseconds, kLatestMilliseconds);
    connect(m_quiet, &QTimer::timeout, this, &TAutosave::timeUp);
    connect(m_latest, &QTimer::timeout, this, &TAutosave::timeUp);
}

TAutosave::~TAutosave()
{
    // The worker reports to this object; it must be done first.
    m_saver.Wait();
}

void TAutosave::setIntervals(int quietMs, int latestMs)
{
    m_quietMs = quietMs;
    m_quiet->setInterval(quietMs);
    m_latest->setInterval(latestMs);
}

int TAutosave::quietInterval() const
{
    return m_quietMs;
}

int TAutosave::latestInterval() const
{
    return m_latest->interval();
}

void TAutosave::start()
{
    m_active = true;
    if (m_dirty)
        changed();
}

void TAutosave::stop()
{
    m_active = false;
    m_quiet->stop();
    m_latest->stop();
}

bool TAutosave::pause()
{
    const bool wasActive = m_active;
    stop();
    return wasActive;
}

void TAutosave::resume(bool wasActive)
{
    if (wasActive)
        start();
}

void TAutosave::changed()
{
    m_dirty = true;
    if (!m_active)
        return;
    // Named: a save started soon set the timer to no wait at all.
    m_quiet->start(m_quietMs);
    if (!m_latest->isActive())
        m_latest->start();
}

void TAutosave::saveSoon()
{
    m_dirty = true;
    if (!m_active)
        return;
    m_quiet->start(0);
    if (!m_latest->isActive())
        m_latest->start();
}

void TAutosave::timeUp()
{
    if (!m_active)
        return;
    if (m_hooks.busy && m_hooks.busy()) {
        // A long operation holds the records; try again shortly after.
        m_quiet->start(std::min(m_quietMs > 0 ? m_quietMs : 1000, 1000));
        return;
    }
    saveNow();
}

bool TAutosave::saveNow()
{
    m_quiet->stop();
    m_latest->stop();
    if (m_saver.Running()) {
        m_again = true;
        m_dirty = true;
        return false;
    }
    m_again = false;
    std::string why;
    std::shared_ptr<TPreparedSave> save = m_hooks.prepare(m_path, &why);
    m_dirty = false;
    if (!save) {
        writeEnded(false, why);
        return false;
    }
    // The temporary file goes with it.
    if (alreadyWritten(*save))
        return false;
    m_writingHash = save->digest();
    m_writingSize = save->size();
    const QPointer<TAutosave> self(this);
    return m_saver.Start(std::move(save), [self](bool ok, const std::string& error) {
        // Back on the window's thread; `self` is gone when the window closed meanwhile.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [self, ok, error] {
                if (self)
                    self->writeEnded(ok, error);
            },
            Qt::QueuedConnection);
    });
}

void TAutosave::writeEnded(bool ok, const std::string& error)
{
    if (ok) {
        m_writtenHash = m_writingHash;
        m_writtenSize = m_writingSize;
    } else {
        // Kept dirty: the next change or the latest timer tries again.
        m_writtenSize = 0;
        m_dirty = true;
        if (m_active && !m_latest->isActive())
            m_latest->start();
        // One message for a run of failures, not one a minute.
        if (!m_lastFailed && m_hooks.failed)
            m_hooks.failed(error);
    }
    m_lastFailed = !ok;
    emit written(ok);
    if (m_again && m_active)
        saveSoon();
}

bool TAutosave::alreadyWritten(const TPreparedSave& save) const
{
    return !m_lastFailed && m_writtenSize == save.size() && m_writtenSize > 0 &&
           m_writtenHash == save.digest();
}

void TAutosave::remember(const TPreparedSave& save)
{
    m_writtenHash = save.digest();
    m_writtenSize = save.size();
}

void TAutosave::waitForWrite()
{
    m_saver.Wait();
    // Deliver the report now rather than at the next turn of the event loop.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
}

bool TAutosave::finish(std::string* error)
{
    stop();
    waitForWrite();
    m_again = false;
    std::string why;
    const std::unique_ptr<TPreparedSave> save = m_hooks.prepare(m_path, &why);
    if (save && alreadyWritten(*save)) {
        m_dirty = false;
        return true;
    }
    if (!save || !TDatabaseFile::CompleteSave(m_paths, *save, &why)) {
        m_dirty = true;
        m_lastFailed = true;
        if (error)
            *error = why;
        return false;
    }
    remember(*save);
    m_dirty = false;
    m_lastFailed = false;
    return true;
}

} // namespace tv::gui
