#pragma once

#include "gui/app/Commands.h"

#include <QKeySequence>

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

// The platform's standard keys a command answers to besides its row's
// shortcut, in the platform's own bindings.
struct TStandardKeyRow
{
    TCommand::Id id;
    QKeySequence::StandardKey key;
};
const std::vector<TStandardKeyRow>& standardKeyTable();

} // namespace tv::gui
