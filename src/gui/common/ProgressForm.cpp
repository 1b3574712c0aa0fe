#include "gui/common/ProgressForm.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::gui {

// A window of its own, not a child of the main window: disabling the main
// window during the work would disable a child window and its Cancel too.
TProgressForm::TProgressForm(QWidget* mainWindow) : QDialog(nullptr), m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("TProgressForm"));
    setWindowTitle(QStringLiteral("Tallyvane"));
    setWindowModality(Qt::ApplicationModal);
    m_label = new QLabel(QStringLiteral("Loading settings..."), this);
    m_label->setWordWrap(true);
    m_gauge = new QProgressBar(this);
    m_gauge->setRange(0, 100);
    m_gauge->setValue(0);
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_cancel, &QPushButton::clicked, this, [this] { m_cancelled = true; });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_gauge);
    layout->addWidget(m_cancel, 0, Qt::AlignHCenter);
    setMinimumWidth(420);
}

void TProgressForm::setStatusText(const std::string& text)
{
    if (statusSink)
        statusSink(QString::fromStdString(text));
}

std::string TProgressForm::statusText() const
{
    return statusSource ? statusSource().toStdString() : std::string();
}

void TProgressForm::begin(bool cancellable)
{
    if (m_depth++ > 0)
        return;
    m_cancelled = false;
    setWindowTitle(QStringLiteral("Tallyvane"));
    m_cancel->setVisible(cancellable);
    m_gauge->setValue(0);
    // A window that start-up keeps disabled stays so afterwards.
    m_restoreEnabled = m_mainWindow && m_mainWindow->isEnabled();
    if (m_mainWindow)
        m_mainWindow->setEnabled(false);
    show();
    setStatusText("Busy...");
    processEvents();
}

void TProgressForm::setCaption(const std::string& text)
{
    setWindowTitle(QString::fromStdString(text));
}

void TProgressForm::setLabel(const std::string& text)
{
    m_label->setText(QString::fromStdString(text));
}

void TProgressForm::setGaugeVisible(bool visible)
{
    m_gauge->setVisible(visible);
}

void TProgressForm::setGauge(long long position, long long maximum)
{
    const int percent = maximum > 0 ? static_cast<int>(position * 100 / maximum) : 0;
    m_gauge->setValue(std::clamp(percent, 0, 100));
}

void TProgressForm::end()
{
    if (m_depth == 0 || --m_depth > 0)
        return;
    hide();
    if (m_restoreEnabled)
        m_mainWindow->setEnabled(true);
    setStatusText("Idle...");
}

void TProgressForm::processEvents()
{
    // Only paint and input for the progress window itself: the main window is
    // disabled, so its commands cannot run in between.
    QApplication::processEvents(QEventLoop::AllEvents, 50);
}

} // namespace tv::gui
