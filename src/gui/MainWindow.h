#pragma once

#include "core/ApplicationList.h"

#include <QMainWindow>

#include <map>
#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QRadioButton;
class QTabWidget;
class QTimer;

namespace tv {
class TKeyGenerators;
} // namespace tv

namespace tv::gui {

class IPasswordStore;
class TAddCustomerForm;
class TApplicationTab;
class TCustomerFindForm;
class TCustomerTree;
class TProgressForm;

// The main window: the current application on eight tabs, the application
// selector and the command table. It holds the one database for the whole run.
class TForm1 : public QMainWindow
{
    Q_OBJECT
public:
    struct Options
    {
        TPaths paths;
        IUserInterface* ui = nullptr;
        std::unique_ptr<TSettings> settings;
        IPasswordStore* passwords = nullptr;
    };

    enum Tab
    {
        kApplicationTab,
        kCustomersTab,
        kMailingListTab,
        kLettersTab,
        kHistoryTab,
        kBugsTab,
        kStatisticsTab,
        kIdeasTab,
        kTabCount
    };

    explicit TForm1(Options options);
    ~TForm1() override;

    // The data start-up: window state, loading, the first application.
    // False when the program must end (a data file is missing).
    bool startUp();

    TApplicationList& list() { return *m_list; }
    TKeyGenerators& keyGenerators() { return *m_keyGenerators; }
    QAction* action(const QString& name) const;
    const std::map<QString, QAction*>& actions() const { return m_actions; }

    bool AddApplicationByDialog();
    bool SelectApplicationByIndex(int index);
    // Makes `app` current, first storing the tab's edits into the previous one.
    void makeCurrent(TSharewareApp* app);
    void TakeUndoSnapshot(const std::string& label);
    // Writes what the tabs hold but the records do not yet.
    void storeEdits();

    // A later start asked for this window: restore it if minimised and raise it.
    void bringToFront();

    void Timer1Timer();
    int tickCounter() const { return m_ticks; }
    void setTickCounter(int ticks) { m_ticks = ticks; }
    QTimer* timer1() const { return m_timer1; }

    QString autoSavePath() const;
    bool saveDatabase(const QString& path);

    TApplicationTab* applicationTab() const { return m_appTab; }
    QTabWidget* pageControl() const { return m_pages; }
    QComboBox* applicationSelector() const { return m_selector; }
    QPlainTextEdit* notesMemo() const { return m_notes; }
    TProgressForm* progressForm() const { return m_progress; }
    QLabel* statusLabel() const { return m_status; }
    QRadioButton* onlyCurrentSwitch() const { return m_onlyCurrent; }
    QRadioButton* allCustomersSwitch() const { return m_allCustomers; }
    TCustomerTree* customerTree() const { return m_customerTree; }

    // Builds every row of the customer list anew and applies the filter.
    void RebuildCustomerList();
    // The "Show:" switch's choice, applied to the list and the counts label.
    void applyCustomerFilter();
    void ChooseCustomerColumnsExecute();

    // The customer commands.
    void AddCustomerExecute();
    void EditCustomerExecute();
    void DeleteSelectedCustomersExecute();
    void CopyCustomerExecute();
    void SetToRegisteredExecute();
    void FindCustomerExecute();
    void ImportFromFileExecute();
    void ImportFromClipBoardExecute();
    // A notification from the clipboard or dropped on the customer list.
    void ImportSingleNotification(const QString& text, bool fromClipboard);
    void UnpaidLicensesExecute();
    // The unpaid orders review at start-up, when wished and not empty.
    void showUnpaidAtStartup();
    // The commands that follow the customer selection.
    void refreshCustomerCommands();
    // The customer dialog, created once (tests drive it).
    TAddCustomerForm& customerForm();
    TCustomerFindForm* findForm() const { return m_findForm; }

    // The topic F1 opens now: the focused control's, else the active tab's.
    int helpContextForF1() const;

    static QString caption();

signals:
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void createActions();
    void createMenus();
    void createPages();
    QAction* makeAction(const char* name, const char* category, const QString& caption, const char* hint,
                        const QKeySequence& shortcut = {});
    QWidget* emptyPage(const char* name, const QString& note, int helpContext);

    void restoreWindowState();
    void writeWindowState();
    void databaseReplaced();
    void showCurrent();
    void refreshSelectors();
    void updateCounts();
    void moveSmtpPasswordToKeyring();
    void keepUnreadableDatabase();
    bool restoreFromMemory(const std::string& bytes);

    void ComboBox1Change(int index);
    void pageChanged(int index);
    void AddApplicationExecute();
    void EditAppNameExecute();
    void DeleteApplicationExecute();
    void SpeedButton1Click();
    void GenerateRegKeyExecute();
    void offerUndo(const std::string& label);
    void withdrawUndo();
    void UndoExecute();
    void OpenDatabaseCopyExecute();
    void SaveDatabaseCopyExecute();
    void SettingsExecute();
    void CalculateDownloadTimeExecute();
    void ShowHelpExecute();
    void helpRequested();
    void editFromReview(TKunde* customer);
    void customerAdded(TKunde* customer);
    void followCustomerForm(int result);

    IUserInterface* m_ui;
    IPasswordStore* m_passwords;
    TProgressForm* m_progress;
    std::unique_ptr<TApplicationList> m_list;
    // After the list, so that it is gone before the list it hooks into.
    std::unique_ptr<TKeyGenerators> m_keyGenerators;
    std::map<QString, QAction*> m_actions;
    QTabWidget* m_pages = nullptr;
    TApplicationTab* m_appTab = nullptr;
    QComboBox* m_selector = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_status = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QRadioButton* m_onlyCurrent = nullptr;
    QRadioButton* m_allCustomers = nullptr;
    TCustomerTree* m_customerTree = nullptr;
    TAddCustomerForm* m_customerForm = nullptr;
    TCustomerFindForm* m_findForm = nullptr;
    QTimer* m_timer1 = nullptr;
    int m_ticks = 0;
    bool m_closed = false;
    bool m_started = false;
};

} // namespace tv::gui
