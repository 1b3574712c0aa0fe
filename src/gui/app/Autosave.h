#pragma once

#include "core/AutosaveCounter.h"

#include <QObject>

#include <functional>

class QTimer;

namespace tv::gui {

// The autosave timer: it ticks every 100 ms once started, and the counter
// says which tick saves.
class TAutosave : public QObject
{
    Q_OBJECT
public:
    // `busy`: a long operation runs, the tick is skipped. `save`: saves the database.
    TAutosave(QObject* parent, std::function<bool()> busy, std::function<void()> save);

    void start();
    void stop();
    // Stops the timer while a dialog that must not be interrupted is open;
    // true when it was running, which resume() wants back.
    bool pause();
    void resume(bool wasRunning);

    // One tick of the timer.
    void tick();
    QTimer* timer() const { return m_timer; }
    TAutosaveCounter& counter() { return m_counter; }

private:
    QTimer* m_timer;
    TAutosaveCounter m_counter;
    std::function<bool()> m_busy;
    std::function<void()> m_save;
};

} // namespace tv::gui
