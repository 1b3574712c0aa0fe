#pragma once

#include "gui/app/Commands.h"

#include <vector>

namespace tv::gui {

class TMainWindow;
class TPage;

// The tabs, in the order the window shows them.
enum TTab
{
    kApplicationTab,
    kCustomersTab,
    kMailTab,
    kLettersTab,
    kHistoryTab,
    kBugsTab,
    kStatisticsTab,
    kNotesTab,
    kTabCount
};

// What the main window shows, each written once: its pages in tab order, the
// command table, and the main menus.
std::vector<TPage*> createPages(TMainWindow& window);
const std::vector<TCommandRow>& commandTable();
void createMainMenus(TMainWindow& window);

} // namespace tv::gui
