// The window's size, place and tab, kept in the settings between runs.
#include "gui/app/WindowState.h"

#include "core/Settings.h"
#include "gui/MainWindow.h"
#include "gui/app/CommandTable.h"
#include "gui/app/Page.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <string>

namespace tv::gui {

int settingInt(const TApplicationList& list, int index, int fallback)
{
    bool ok = false;
    const int v = QString::fromStdString(list.Setting(index)).toInt(&ok);
    return ok ? v : fallback;
}

namespace {

// Room for the window manager's title bar and borders, which are not known
// before the window is first shown.
const QMargins kFrameReserve(8, 32, 8, 8);

} // namespace

QRect fitToScreen(const QRect& window, const QRect& available)
{
    const QRect area = available.marginsRemoved(kFrameReserve);
    const QSize size = window.size().boundedTo(area.size());
    const int left = std::clamp(window.left(), area.left(), area.left() + area.width() - size.width());
    const int top = std::clamp(window.top(), area.top(), area.top() + area.height() - size.height());
    return {QPoint(left, top), size};
}

QRect defaultWindowPlace(const QRect& available)
{
    // Wide enough for all tab captions and the customer toolbar in full.
    const QSize preferred(1240, 760);
    QRect place(QPoint(), preferred.boundedTo(available.marginsRemoved(kFrameReserve).size()));
    place.moveCenter(available.center());
    return fitToScreen(place, available);
}

void TMainWindow::restoreWindowState()
{
    const auto screenFor = [](const QRect& r) {
        QScreen* s = QGuiApplication::screenAt(r.center());
        return s ? s : QGuiApplication::primaryScreen();
    };
    const QByteArray saved =
        QByteArray::fromBase64(QByteArray::fromStdString(m_list->Setting(kSetWindowGeometry)));
    const int starts = settingInt(*m_list, kSetStartCount, 0);
    if (saved.size() > 1 && restoreGeometry(saved)) {
        // Qt puts a maximized window back on its screen; a normal one may come
        // from a larger screen, or one that is gone.
        if (!isMaximized() && !isFullScreen())
            if (const QScreen* screen = screenFor(geometry()))
                setGeometry(fitToScreen(geometry(), screen->availableGeometry()));
    } else if (starts > 0) {
        // Settings of an earlier version: the size from the second start, the place from the third.
        QRect g(0, 0, settingInt(*m_list, kSetWindowWidth, 800), settingInt(*m_list, kSetWindowHeight, 600));
        if (starts > 1)
            g.moveTopLeft(
                QPoint(settingInt(*m_list, kSetWindowLeft, 0), settingInt(*m_list, kSetWindowTop, 0)));
        const QScreen* screen = screenFor(g);
        if (screen && starts <= 1)
            g.moveCenter(screen->availableGeometry().center());
        setGeometry(screen ? fitToScreen(g, screen->availableGeometry()) : g);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        setGeometry(defaultWindowPlace(screen->availableGeometry()));
    }
    const int tab = settingInt(*m_list, kSetActiveTab, kCustomersTab);
    {
        // Nothing is loaded yet, so there are no edits to store.
        const QSignalBlocker block(m_tabs);
        m_tabs->setCurrentIndex(tab >= 0 && tab < kTabCount ? tab : kCustomersTab);
    }
    for (TPage* page : m_pages)
        page->readSettings();
}

void TMainWindow::writeWindowState()
{
    TApplicationList& l = *m_list;
    l.SetSetting(kSetWindowGeometry, saveGeometry().toBase64().toStdString());
    // The numbered values stay for readers that know only them: the normal
    // (not maximized) place of the window's inside.
    const QRect g = isMaximized() || isMinimized() || isFullScreen() ? normalGeometry() : geometry();
    l.SetSetting(kSetWindowHeight, std::to_string(g.height()));
    l.SetSetting(kSetWindowWidth, std::to_string(g.width()));
    l.SetSetting(kSetActiveTab, std::to_string(m_tabs->currentIndex()));
    l.SetSetting(kSetApplicationSelector, std::to_string(std::max(0, m_selector->currentIndex())));
    l.SetSetting(kSetWindowTop, std::to_string(g.top()));
    l.SetSetting(kSetWindowLeft, std::to_string(g.left()));
    for (TPage* page : m_pages)
        page->writeSettings();
}

} // namespace tv::gui
