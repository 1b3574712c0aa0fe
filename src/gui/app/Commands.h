#pragma once

#include <QObject>
#include <QString>

#include <initializer_list>
#include <map>
#include <vector>

class QAction;
class QWidget;

namespace tv::gui {

class TMainWindow;

// Every command of the main window. An enumerator's name is the object name of
// its action, by which tests trigger it; code refers to the enumerator.
class TCommand
{
    Q_GADGET
public:
    enum Id
    {
        AddApplication,
        EditAppName,
        DeleteApplication,
        GenerateRegKey,
        AddCustomer,
        EditCustomer,
        DeleteSelectedCustomers,
        CopyCustomer,
        ImportFromFile,
        ImportFromClipBoard,
        FindCustomer,
        ManageMailingList,
        ChooseCustomerColumns,
        EMailSend,
        LetterSend,
        SetToRegistered,
        Undo,
        UnpaidLicenses,
        OpenDatabaseCopy,
        SaveDatabaseCopy,
        SaveDatabase,
        ShowHelp,
        About,
        AddStationery,
        EditStationery,
        DeleteStationery,
        QueueMail,
        SendMail,
        LoadStationery,
        SaveStationery,
        DownloadStationery,
        DeleteMessage,
        NewLetter,
        LoadLetter,
        SaveLetter,
        SaveLetterAs,
        PrintLetter,
        PrintPreview,
        PageSetup,
        ChooseFont,
        SaveLetterPdf,
        AddHistoryItem,
        EditItem,
        DeleteItem,
        GenerateHistory,
        AddBug,
        EditBug,
        DeleteBug,
        BugFixed,
        ImportFromOtherDatabase,
        ExportCustomers,
        ExportMailingList,
        Exit,
        CalculateDownloadTime,
        Settings
    };
    Q_ENUM(Id)

    static QString name(Id id);
};

// One row of the command table: what its action shows, what runs it and when
// it may run. `handler` and `enabled` are made with handledBy<> and
// enabledWhen<> (CommandTable.cpp) from methods of a page or the window.
struct TCommandRow
{
    TCommand::Id id;
    const char* category;
    const char* caption;
    const char* hint;     // nullptr: none
    const char* shortcut; // in portable text ("Ctrl+Del"); "" for none
    // nullptr: the command's working area is not built yet; it stays disabled.
    void (*handler)(TMainWindow&) = nullptr;
    // nullptr: enabled whenever it has a handler.
    bool (*enabled)(TMainWindow&) = nullptr;
    // The caption in the main menus where it differs from the action's own.
    const char* menuCaption = nullptr;
};

// One entry of a menu, toolbar or pop-up menu: a command, a command under its
// menu caption, or a separator.
struct TCommandEntry
{
    enum class Kind
    {
        Command,
        MenuCaption,
        Separator
    };
    TCommandEntry(TCommand::Id command) : id(command) {}
    TCommandEntry(TCommand::Id command, Kind entryKind) : id(command), kind(entryKind) {}

    TCommand::Id id;
    Kind kind = Kind::Command;
};

// A command shown under its menu caption (see TCommandRow::menuCaption).
inline TCommandEntry underMenuCaption(TCommand::Id id)
{
    return {id, TCommandEntry::Kind::MenuCaption};
}
inline const TCommandEntry kSeparator{TCommand::Id{}, TCommandEntry::Kind::Separator};

// The actions made from the command table, their enabled states, and the
// menus, toolbars and pop-ups built from them.
class TCommands : public QObject
{
    Q_OBJECT
public:
    // One action per row of the table, added to the window so that its
    // shortcut works wherever the focus is.
    explicit TCommands(TMainWindow& window);

    QAction* action(TCommand::Id id) const;
    // nullptr for a name no command has.
    QAction* action(const QString& name) const;
    // Every action by object name, menu-caption entries included.
    const std::map<QString, QAction*>& actions() const { return m_byName; }

    // Runs the command when it is enabled: what a click on it would do.
    void run(TCommand::Id id);
    // Asks every row whether its command may run now.
    void updateStates();

    // Appends the entries to a menu or toolbar.
    void addTo(QWidget* menuOrToolBar, std::initializer_list<TCommandEntry> entries);
    // Short toolbar labels, so that a page's commands fit a 1024 px window;
    // the menus and the tooltips keep the full captions.
    void setToolBarLabels(std::initializer_list<std::pair<TCommand::Id, const char*>> labels);

private:
    QAction* menuCaptionAction(TCommand::Id id);

    TMainWindow& m_window;
    std::vector<QAction*> m_actions; // by id
    std::map<QString, QAction*> m_byName;
};

} // namespace tv::gui
