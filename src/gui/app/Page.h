#pragma once

#include "gui/app/Commands.h"
#include "gui/common/Help.h"

#include <QWidget>

class QMenu;

namespace tv {
class TApplicationList;
} // namespace tv

namespace tv::gui {

class TMainWindow;

// What changed, for TPage::refresh().
enum class TChange
{
    // Another application is current, or the current one is to be shown anew.
    CurrentApplication,
    // Applications were added, removed or renamed: the choosers list them anew.
    Applications,
    // Records were added or removed in bulk: lists of them are built anew.
    Records,
    // The whole database was replaced (loaded, undone): everything is new.
    Database
};

// One tab of the main window. A page owns its widgets; its commands are rows
// of the command table whose handlers and enabled states are the page's own
// methods. The window calls the hooks below; a page overrides those it needs.
class TPage : public QWidget
{
    Q_OBJECT
public:
    // `objectName` names the page for tests; `help` is the context of the
    // page's own widget, `tabHelp` the topic F1 opens on this tab when the
    // focused control has none.
    TPage(TMainWindow& window, const char* objectName, THelpContext help, THelpContext tabHelp);

    virtual QString caption() const = 0;
    THelpContext tabHelp() const { return m_tabHelp; }

    // The user chose another application in the selector; refresh() with
    // TChange::CurrentApplication follows.
    virtual void applicationChanging() {}
    // The user is about to leave what the page shows: another application is
    // chosen or the window closes. False (after asking) keeps things as they are.
    virtual bool confirmLeave() { return true; }
    // The data or the current application changed: show what is current now.
    virtual void refresh(TChange change) { (void)change; }
    // Writes what the page shows but the records do not hold yet. Runs before
    // saves, undo snapshots and every change of tab or application.
    virtual void storeEdits() {}
    // The records behind the page's rows are about to be freed or replaced:
    // let go of every pointer into them.
    virtual void releaseRecords() {}
    // The active tab changed; `active` is true for the page now shown.
    virtual void tabChanged(bool active) { (void)active; }
    // The page's own values of the settings store, read at start-up before
    // the database is loaded and written when the window closes.
    virtual void readSettings() {}
    virtual void writeSettings() {}

protected:
    TMainWindow& mainWindow() const { return m_window; }
    TApplicationList& list() const;
    // Brings this page to the front.
    void showPage();
    // For a working area that is not built yet: a note in the middle of the page.
    void showPlannedNote(const QString& note);
    // A pop-up menu of commands, shown when the page is right-clicked; the
    // caller may append more.
    QMenu* addContextMenu(const char* objectName, std::initializer_list<TCommandEntry> entries);

private:
    TMainWindow& m_window;
    THelpContext m_tabHelp;
};

} // namespace tv::gui
