#pragma once

#include "core/ApplicationList.h"
#include "core/DatabaseSession.h"
#include "gui/app/Autosave.h"
#include "gui/app/Commands.h"
#include "gui/app/Page.h"

#include <QMainWindow>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QTabWidget;
class QToolBar;

namespace tv {
class TKeyGenerators;
} // namespace tv

namespace tv::gui {

class IPasswordStore;
class TApplicationPage;
class TCustomerPage;
class TNotesPage;
class TProgressForm;

// The main window: the application selector, the tabs and the command table.
// It holds the one database for the whole run and routes: the pages show and
// change the data, the command table runs their commands.
class TMainWindow : public QMainWindow
{
    Q_OBJECT
public:
    struct Options
    {
        TPaths paths;
        IUserInterface* ui = nullptr;
        std::unique_ptr<TSettings> settings;
        IPasswordStore* passwords = nullptr;
        // This user's key generator approvals; null: TKeyGeneratorTrust::UserIniPath(),
        // whatever folder the settings come from.
        QString keyGeneratorTrust;
    };

    explicit TMainWindow(Options options);
    ~TMainWindow() override;

    // The data start-up: window state, loading, the first application.
    // False when the program must end (a data file is missing).
    bool startUp();
    // A later start asked for this window: restore it if minimised and raise it.
    void bringToFront();
    static QString caption();

    TApplicationList& list() const { return *m_list; }
    TKeyGenerators& keyGenerators() const { return *m_keyGenerators; }
    IUserInterface& ui() const { return *m_ui; }
    IPasswordStore* passwords() const { return m_passwords; }
    TProgressForm* progressForm() const { return m_progress; }

    TCommands& commands() const { return *m_commands; }
    QAction* action(TCommand::Id id) const { return m_commands->action(id); }
    QAction* action(const QString& name) const { return m_commands->action(name); }
    // Asks every command whether it may run now; pages call it when their
    // selection changes.
    void updateCommandStates();

    // The page of type T (the window itself for T = TMainWindow).
    template <class T> T& page() const;
    TApplicationPage& applicationPage() const;
    TCustomerPage& customerPage() const;
    TNotesPage& notesPage() const;
    void showPage(TPage& page);
    QTabWidget* pageControl() const { return m_tabs; }
    QComboBox* applicationSelector() const { return m_selector; }
    QLabel* statusLabel() const { return m_status; }
    void setStatus(const QString& text);
    // Shows the text before a long piece of work, without running other
    // events in the middle of it.
    void showStatusNow(const QString& text);
    // The top toolbar, where pages may place a widget of theirs.
    void addToTopToolBar(QWidget* widget);

    // Makes `app` current, first storing the pages' edits into the previous one.
    void makeCurrent(TSharewareApp* app);
    // Shows the current application on every page.
    void showCurrent();
    // Lists the applications anew in the selector and on the pages.
    void refreshSelectors();
    // Tells every page; see TChange.
    void refreshPages(TChange change);
    // Before records are freed or replaced: the pages let go of them.
    void releaseRecords();
    // Writes what the pages hold but the records do not yet.
    void storeEdits();
    bool SelectApplicationByIndex(int index);
    // The user's choice of another application, as in the selector: the pages
    // may refuse (see TPage::confirmLeave). False when the choice was refused.
    bool chooseApplication(TSharewareApp* app);
    // Asks every page whether what it shows may go (an unsaved letter): before
    // the current application changes or the records are replaced. False when
    // the user refused.
    bool confirmLeave();
    // True once start-up has loaded the database and filled the lists.
    bool started() const { return m_started; }

    void TakeUndoSnapshot(const std::string& label);
    // The Undo command for a snapshot someone else took, and its withdrawal.
    void offerUndo(const std::string& label);
    void withdrawUndo();
    bool canUndo() const { return m_undoOffered; }

    QString autoSavePath() const { return m_session.WorkingFile(); }
    bool saveDatabase(const QString& path);
    // The database changed: the autosave writes it soon.
    void changed();
    // Many records changed at once: the autosave writes them right away.
    void changedInBulk();
    // File > Save: writes the database now, without waiting for the autosave.
    void saveNow();
    TAutosave& autosave() const { return *m_autosave; }
    TDatabaseSession& session() { return m_session; }
    // Shows the records that replaced the previous ones (after a load or an undo).
    void databaseReplaced();

    // The topic F1 opens now: the focused control's, else the active tab's.
    THelpContext helpContextForF1() const;

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createTopToolBar();
    void createPages();
    void restoreWindowState();
    void writeWindowState();
    void applicationChosen(int index);
    void tabChanged(int index);
    void reportUnreadableDatabase(const QString& keptAs);
    void reportSaveFailure(const QString& path, const std::string& error);
    void watchPageEdits();

    IUserInterface* m_ui;
    IPasswordStore* m_passwords;
    TProgressForm* m_progress;
    std::unique_ptr<TApplicationList> m_list;
    TDatabaseSession m_session;
    // After the list, so that it is gone before the list it hooks into.
    std::unique_ptr<TKeyGenerators> m_keyGenerators;
    std::unique_ptr<TCommands> m_commands;
    std::vector<TPage*> m_pages;
    QTabWidget* m_tabs = nullptr;
    QComboBox* m_selector = nullptr;
    QToolBar* m_topBar = nullptr;
    QLabel* m_status = nullptr;
    TAutosave* m_autosave = nullptr;
    bool m_undoOffered = false;
    bool m_closed = false;
    bool m_started = false;
};

template <class T> T& TMainWindow::page() const
{
    if constexpr (std::is_same_v<T, TMainWindow>) {
        return const_cast<TMainWindow&>(*this);
    } else {
        for (TPage* p : m_pages)
            if (auto* found = qobject_cast<T*>(p))
                return *found;
        qFatal("TMainWindow: no page of the asked type");
    }
}

} // namespace tv::gui
