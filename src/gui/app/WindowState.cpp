// The window's size, place and tab, kept in the settings between runs.
#include "gui/MainWindow.h"

#include "core/Settings.h"
#include "gui/app/CommandTable.h"
#include "gui/app/Page.h"

#include <QApplication>
#include <QComboBox>
#include <QScreen>
#include <QSignalBlocker>
#include <QTabWidget>

#include <algorithm>
#include <string>

namespace tv::gui {

namespace {

int settingInt(const TApplicationList& list, int index, int fallback)
{
    bool ok = false;
    const int v = QString::fromStdString(list.Setting(index)).toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

void TMainWindow::restoreWindowState()
{
    const int height = std::max(600, settingInt(*m_list, kSetWindowHeight, 600));
    const int width = std::max(800, settingInt(*m_list, kSetWindowWidth, 800));
    resize(width, height);
    if (settingInt(*m_list, kSetStartCount, 0) > 1) {
        move(settingInt(*m_list, kSetWindowLeft, 0), settingInt(*m_list, kSetWindowTop, 0));
    } else if (const QScreen* screen = QApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width / 2, height / 2));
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
    const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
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
