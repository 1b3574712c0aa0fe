#include "gui/app/Autosave.h"

#include <QTimer>

namespace tv::gui {

TAutosave::TAutosave(QObject* parent, std::function<bool()> busy, std::function<void()> save)
    : QObject(parent), m_timer(new QTimer(this)), m_busy(std::move(busy)), m_save(std::move(save))
{
    m_timer->setObjectName(QStringLiteral("autosaveTimer"));
    m_timer->setInterval(TAutosaveCounter::kTickMilliseconds);
    connect(m_timer, &QTimer::timeout, this, &TAutosave::tick);
}

void TAutosave::start()
{
    m_timer->start();
}

void TAutosave::stop()
{
    m_timer->stop();
}

bool TAutosave::pause()
{
    const bool wasRunning = m_timer->isActive();
    m_timer->stop();
    return wasRunning;
}

void TAutosave::resume(bool wasRunning)
{
    if (wasRunning)
        m_timer->start();
}

void TAutosave::tick()
{
    if (m_counter.Tick(m_busy()))
        m_save();
}

} // namespace tv::gui
