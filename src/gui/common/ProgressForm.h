#pragma once

#include "core/UserInterface.h"

#include <QDialog>

#include <functional>

class QLabel;
class QProgressBar;
class QPushButton;

namespace tv::gui {

// The shared progress window of long operations: a label, a gauge and Cancel.
// While it is up the main window is disabled, and the autosave timer skips
// its ticks.
class TProgressForm : public QDialog, public IProgress
{
    Q_OBJECT
public:
    explicit TProgressForm(QWidget* mainWindow);

    // Where the status bar text goes (the main window's first panel).
    std::function<void(const QString&)> statusSink;
    std::function<QString()> statusSource;

    void setStatusText(const std::string& text) override;
    std::string statusText() const override;
    void begin(bool cancellable) override;
    void setCaption(const std::string& text) override;
    void setLabel(const std::string& text) override;
    void setGaugeVisible(bool visible) override;
    void setGauge(long long position, long long maximum) override;
    bool cancelled() const override { return m_cancelled; }
    void end() override;
    void processEvents() override;

    // True from begin() to the matching end().
    bool running() const { return m_depth > 0; }
    QLabel* label() const { return m_label; }
    QPushButton* cancelButton() const { return m_cancel; }

private:
    QWidget* m_mainWindow;
    QLabel* m_label;
    QProgressBar* m_gauge;
    QPushButton* m_cancel;
    bool m_cancelled = false;
    int m_depth = 0;
    bool m_restoreEnabled = false;
};

} // namespace tv::gui
