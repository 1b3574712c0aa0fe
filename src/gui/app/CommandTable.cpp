/*
 * Builds the window's pages, its command table, its standard-key table and its menu bar. Each
 * table row ties a TCommand id to a group, a caption, a hint and a shortcut. It also names a
 * handler and, optionally, a test of whether the command may run now. handledBy and enabledWhen
 * turn a page method into such a function by finding that page through TMainWindow::page<T>() on
 * each call, so every page class a row names must also be made by createPages, or the lookup ends
 * in qFatal. createMainMenus only places the commands by id through window.commands(), so the
 * window's TCommands must exist before it runs.
 */
#include "gui/app/CommandTable.h"

#include "gui/MainWindow.h"
#include "gui/app/GeneralCommands.h"
#include "gui/applications/ApplicationPage.h"
#include "gui/customers/CustomerPage.h"
#include "gui/exchange/ExchangeCommands.h"
#include "gui/history/BugPage.h"
#include "gui/history/HistoryPage.h"
#include "gui/letters/LetterPage.h"
#include "gui/mail/CustomerUnsubscribeForm.h"
#include "gui/mail/MailPage.h"
#include "gui/mail/MailSending.h"
#include "gui/notes/NotesPage.h"
#include "gui/stats/StatisticsPage.h"

#include <QMenu>
#include <QMenuBar>

namespace tv::gui {

namespace {

// Only declared, never defined: the two specialisations below accept zero-argument member
// functions, const or not, and yield their class. A method taking arguments, or a free function,
// fails to compile instead of reaching a row.
template <class Method> struct MemberOf;
template <class C, class R> struct MemberOf<R (C::*)()>
{
    using type = C;
};
template <class C, class R> struct MemberOf<R (C::*)() const>
{
    using type = C;
};

// A row's handler: the method of the page (or of the window) that runs the command.
template <auto Method> void handledBy(TMainWindow& window)
{
    (window.page<typename MemberOf<decltype(Method)>::type>().*Method)();
}

// A row's state: the method that says whether the command may run now.
template <auto Method> bool enabledWhen(TMainWindow& window)
{
    // The class comes from the member pointer's type: for &TCustomerPage::hasSelection, T is
    // TCustomerPage, and page<T>() scans the page list with qobject_cast until one matches. For
    // &TMainWindow::canUndo, page<TMainWindow>() returns the window itself, so window methods fit
    // the same wrappers.
    return (window.page<typename MemberOf<decltype(Method)>::type>().*Method)();
}

// Exit goes through QWidget::close(), so the window's closeEvent runs just as it does for the
// title bar's close button.
void closeWindow(TMainWindow& window)
{
    window.close();
}

// Group names, the second field of a row; a row's group need not match the page that handles it.
// UnpaidLicenses is grouped under kGeneral yet handled by TCustomerPage.
const char* const kApplications = "Applications Tab";
const char* const kCustomers = "Customers Tab";
const char* const kGeneral = "General";
const char* const kStationeries = "Stationeries Tab";
const char* const kLetters = "Letters Tab";
const char* const kHistory = "History Tab";
const char* const kBugs = "Bugs Tabsheet";

} // namespace

// The vector's order is the order page<T>() searches. Each class appears once, so a lookup by
// class finds exactly one page. A handler named in the table whose class is absent here aborts at
// run time, not at compile time.
std::vector<TPage*> createPages(TMainWindow& window)
{
    return {new TApplicationPage(window), new TCustomerPage(window), new TMailPage(window),
            new TLetterPage(window),      new THistoryPage(window),  new TBugPage(window),
            new TStatisticsPage(window),  new TNotesPage(window)};
}

// A function-local static: the rows are built on the first call and shared afterwards, and C++
// makes that first initialisation run once even if two threads call together.
const std::vector<TCommandRow>& commandTable()
{
    using C = TCommand;
    // Row fields in order: id, group, menu caption, hint (nullptr in some rows), shortcut ("" for
    // none), handler, then an optional state test. The ImportFromFile row carries one more caption
    // after a null state test, and both menus place that command through underMenuCaption. A state
    // test may belong to another page than the handler: AddHistoryItem and AddBug run on their own
    // pages but ask TApplicationPage whether an application is current.
    static const std::vector<TCommandRow> rows = {
        // The application tab.
        {C::AddApplication, kApplications, "Add &New Application...", "Add New Application", "",
         handledBy<&TApplicationPage::AddApplicationExecute>},
        {C::EditAppName, kApplications, "&Edit Application Name...", "Edit Application Name", "",
         handledBy<&TApplicationPage::EditAppNameExecute>,
         enabledWhen<&TApplicationPage::hasCurrentApplication>},
        {C::DeleteApplication, kApplications, "&Delete Active Application", "Delete Active Application", "",
         handledBy<&TApplicationPage::DeleteApplicationExecute>,
         enabledWhen<&TApplicationPage::hasCurrentApplication>},
        {C::GenerateRegKey, kApplications, "&Generate Registration Codes...", "Generate Registration Codes",
         "", handledBy<&TApplicationPage::GenerateRegKeyExecute>,
         enabledWhen<&TApplicationPage::hasCurrentApplication>},

        // The customer tab.
        {C::AddCustomer, kCustomers, "&Add New Customer Manually...", "Add New Customer Manually", "Ctrl+N",
         handledBy<&TCustomerPage::AddCustomerExecute>},
        {C::EditCustomer, kCustomers, "&Edit Selected Customer...", "Edit Selected Customer", "Ctrl+E",
         handledBy<&TCustomerPage::EditCustomerExecute>, enabledWhen<&TCustomerPage::hasSelection>},
        {C::DeleteSelectedCustomers, kCustomers, "&Delete Selected Customers", "Delete Selected Customers",
         "Ctrl+Del", handledBy<&TCustomerPage::DeleteSelectedCustomersExecute>,
         enabledWhen<&TCustomerPage::hasSelection>},
        {C::CopyCustomer, kCustomers, "&Copy Selected Customer To Another Application...",
         "Copy Selected Customer To Another Application", "", handledBy<&TCustomerPage::CopyCustomerExecute>,
         enabledWhen<&TCustomerPage::canCopy>},
        {C::ImportFromFile, kCustomers, "&Import Customers From File...", "Import Customers From File...", "",
         handledBy<&TCustomerPage::ImportFromFileExecute>, nullptr,
         "&Import Customers From Order Notifications File..."},
        {C::ImportFromClipBoard, kCustomers, "Import Customer From &Clipboard...",
         "Import Customer From Clipboard...", "Ctrl+Shift+V",
         handledBy<&TCustomerPage::ImportFromClipBoardExecute>},
        {C::FindCustomer, kCustomers, "&Find Customer", "Find Customer", "Ctrl+F",
         handledBy<&TCustomerPage::FindCustomerExecute>},
        {C::ManageMailingList, kCustomers, "&Manage Newsletter Subscribers",
         "Subscribe/Unsubscribe Customers to/from the Newsletter", "", ManageMailingListExecute,
         enabledWhen<&TCustomerPage::hasSelection>},
        {C::ChooseCustomerColumns, kCustomers, "&Choose Customer List Columns",
         "Choose Customer List Columns", "", handledBy<&TCustomerPage::ChooseCustomerColumnsExecute>},
        {C::EMailSend, kCustomers, "&Send EMail to Selected Customer", "Send EMail to selected Customer", "",
         handledBy<&TMailPage::EMailSendExecute>, enabledWhen<&TMailPage::canSendEMail>},
        {C::LetterSend, kCustomers, "&Print Letter for Selected Customer",
         "Print Letter for Selected Customer", "", handledBy<&TLetterPage::LetterSendExecute>,
         enabledWhen<&TLetterPage::canSendLetter>},
        {C::SetToRegistered, kCustomers, "Set Selected Customer's Status To \"Registered\"", nullptr,
         "Ctrl+R", handledBy<&TCustomerPage::SetToRegisteredExecute>},
        {C::ImportFromOtherDatabase, kCustomers, "Import Customers From Other Database...", nullptr, "",
         ImportFromOtherDatabaseExecute},

        // The window's own.
        {C::Undo, kGeneral, "&Undo", "Undo last action", "Ctrl+Z", UndoExecute,
         enabledWhen<&TMainWindow::canUndo>},
        {C::UnpaidLicenses, kGeneral, "Look for &Unpaid Licenses...", nullptr, "",
         handledBy<&TCustomerPage::UnpaidLicensesExecute>},
        {C::OpenDatabaseCopy, kGeneral, "&Open A Database Backup Copy...", "Load a database backup copy", "",
         OpenDatabaseCopyExecute},
        {C::SaveDatabaseCopy, kGeneral, "&Save A Database Backup Copy...", "Save A Database Backup Copy", "",
         SaveDatabaseCopyExecute},
        {C::SaveDatabase, kGeneral, "&Save", "Save the database now", "Ctrl+S",
         [](TMainWindow& window) { window.saveNow(); }},
        {C::ShowHelp, kGeneral, "&Help...", "Show Online Help", "", ShowHelpExecute},
        {C::About, kGeneral, "&About Tallyvane", nullptr, "", AboutExecute},
        {C::ExportCustomers, kGeneral, "&Export Customers To Other Database...", nullptr, "",
         ExportCustomersExecute},
        {C::ExportMailingList, kGeneral, "Export &Mailing List...", nullptr, "", ExportMailingListExecute},
        {C::Exit, kGeneral, "&Exit", nullptr, "", closeWindow},
        {C::CalculateDownloadTime, kGeneral, "&Calculate Download Time...", nullptr, "",
         CalculateDownloadTimeExecute},
        {C::Settings, kGeneral, "&Settings...", nullptr, "", SettingsExecute},

        // The stationery tab.
        {C::AddStationery, kStationeries, "Add &New Stationery...", "Add New Stationery...", "",
         handledBy<&TMailPage::AddStationeryExecute>},
        {C::EditStationery, kStationeries, "&Edit Selected Stationery...", "Edit Selected Stationery...", "",
         handledBy<&TMailPage::EditStationeryExecute>, enabledWhen<&TMailPage::hasStationeries>},
        {C::DeleteStationery, kStationeries, "&Delete Selected Stationery", "Delete Selected Stationery", "",
         handledBy<&TMailPage::DeleteStationeryExecute>, enabledWhen<&TMailPage::hasStationeries>},
        {C::QueueMail, kStationeries, "&Queue Current Stationery...", "Queue Current Stationery...", "Ctrl+M",
         handledBy<&TMailPage::QueueMailExecute>, enabledWhen<&TMailPage::hasStationeries>},
        // F9, as "send and receive" in desktop mail programs: Ctrl+S is Save everywhere.
        {C::SendMail, kStationeries, "&Send Queued Messages", "Send Queued Messages", "F9", SendMailExecute},
        {C::LoadStationery, kStationeries, "&Load Stationery...", "Load Stationery From Disk...", "",
         handledBy<&TMailPage::LoadStationeryExecute>},
        {C::SaveStationery, kStationeries, "&Save Stationery...", "Save Stationery To Disk", "",
         handledBy<&TMailPage::SaveStationeryExecute>, enabledWhen<&TMailPage::hasStationeries>},
        {C::DownloadStationery, kStationeries, "&Download Multilingual Stationeries...",
         "Download Multilingual Stationeries...", "", handledBy<&TMailPage::DownloadStationeryExecute>,
         enabledWhen<&TMailPage::canDownloadStationeries>},
        {C::DeleteMessage, kStationeries, "Delete Selected Queued &Messages",
         "Delete Selected Queued Messages", "", handledBy<&TMailPage::DeleteMessageExecute>,
         enabledWhen<&TMailPage::canDeleteMessage>},

        // The letter tab.
        {C::NewLetter, kLetters, "&New Letter", "New Letter", "", handledBy<&TLetterPage::NewLetterExecute>},
        {C::LoadLetter, kLetters, "&Load Letter...", "Load Letter...", "",
         handledBy<&TLetterPage::LoadLetterExecute>},
        {C::SaveLetter, kLetters, "&Save Letter...", "Save Letter...", "",
         handledBy<&TLetterPage::SaveLetterExecute>, enabledWhen<&TLetterPage::canSave>},
        {C::SaveLetterAs, kLetters, "Save Letter &As...", "Save Letter As...", "",
         handledBy<&TLetterPage::SaveLetterAsExecute>},
        {C::PrintLetter, kLetters, "&Print Letter...", "Print Letter", "",
         handledBy<&TLetterPage::PrintLetterExecute>},
        {C::PrintPreview, kLetters, "See &Print Preview", "See Print Preview", "",
         handledBy<&TLetterPage::PrintPreviewExecute>},
        {C::SaveLetterPdf, kLetters, "Save Letter as P&DF...",
         "Save the letter for the selected customer as PDF", "",
         handledBy<&TLetterPage::SaveLetterPdfExecute>},
        {C::PageSetup, kLetters, "Page S&etup", "Page Setup", "", handledBy<&TLetterPage::PageSetupExecute>},
        {C::ChooseFont, kLetters, "&Choose Font...", "Choose Font", "",
         handledBy<&TLetterPage::ChooseFontExecute>},

        // The history tab.
        {C::AddHistoryItem, kHistory, "Add &New Item", "Add New Item", "",
         handledBy<&THistoryPage::AddHistoryItemExecute>,
         enabledWhen<&TApplicationPage::hasCurrentApplication>},
        {C::EditItem, kHistory, "&Edit History Item...", "Edit History Item", "",
         handledBy<&THistoryPage::EditItemExecute>, enabledWhen<&THistoryPage::hasSelection>},
        {C::DeleteItem, kHistory, "&Delete Selected Item", "Delete Selected Item", "",
         handledBy<&THistoryPage::DeleteItemExecute>, enabledWhen<&THistoryPage::hasSelection>},
        {C::GenerateHistory, kHistory, "&Generate History.txt...", "Generate History.txt", "",
         handledBy<&THistoryPage::GenerateHistoryExecute>, enabledWhen<&THistoryPage::hasItems>},

        // The bug tab.
        {C::AddBug, kBugs, "Add &New Bug or Change Request...", "Add New Bug or Change Request...", "",
         handledBy<&TBugPage::AddBugExecute>, enabledWhen<&TApplicationPage::hasCurrentApplication>},
        {C::EditBug, kBugs, "&Edit Selected Bug or Change Request...",
         "Edit Selected Bug or Change Request...", "", handledBy<&TBugPage::EditBugExecute>,
         enabledWhen<&TBugPage::hasSelection>},
        {C::DeleteBug, kBugs, "&Delete Selected Bug or Change Request...",
         "Delete Selected Bug or Change Request...", "", handledBy<&TBugPage::DeleteBugExecute>,
         enabledWhen<&TBugPage::hasSelection>},
        {C::BugFixed, kBugs, "&Mark Item as fixed/implemented", "Mark Item as fixed/implemented", "",
         handledBy<&TBugPage::BugFixedExecute>, enabledWhen<&TBugPage::canMarkFixed>},
    };
    // Returns a reference to the static, so callers may hold it for the rest of the run without
    // copying.
    return rows;
}

// Several rows may share an id: Exit takes both the platform's Quit and Close keys.
// QKeySequence::StandardKey bindings differ per platform and may be empty on some, which is why
// these are kept apart from the fixed shortcuts in commandTable().
const std::vector<TStandardKeyRow>& standardKeyTable()
{
    using C = TCommand;
    static const std::vector<TStandardKeyRow> rows = {
        // Closing the one main window ends the program.
        {C::Exit, QKeySequence::Quit},
        {C::Exit, QKeySequence::Close},
        {C::FindCustomer, QKeySequence::Find},
        {C::Undo, QKeySequence::Undo},
    };
    return rows;
}

// Menus are filled by id with commands.addTo, and kSeparator entries become separators. One
// command may sit in several menus. The three import commands appear under File and under Edit >
// Customers, and GenerateRegKey under Edit > Applications and Tools.
void createMainMenus(TMainWindow& window)
{
    using C = TCommand;
    TCommands& commands = window.commands();
    QMenuBar* bar = window.menuBar();

    // The object name gives the menu a fixed identity apart from its caption. The help context
    // makes F1 on this menu open the Menus topic, as for Tools and Help; Edit is given none here.
    QMenu* file = bar->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("fileMenu"));
    setHelpContextOf(file, THelpContext::Menus);
    commands.addTo(file,
                   {C::SaveDatabase, kSeparator, C::OpenDatabaseCopy, C::SaveDatabaseCopy, kSeparator,
                    underMenuCaption(C::ImportFromFile), C::ImportFromClipBoard, C::ImportFromOtherDatabase,
                    kSeparator, C::ExportCustomers, C::ExportMailingList, kSeparator, C::Exit});

    QMenu* edit = bar->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("editMenu"));
    // Undo heads the Edit menu on its own, above the separator; the submenus added after it are
    // created by addMenu without object names or help contexts.
    commands.addTo(edit, {C::Undo, kSeparator});
    commands.addTo(edit->addMenu(QStringLiteral("&Applications")),
                   {C::AddApplication, C::EditAppName, C::DeleteApplication, C::GenerateRegKey});
    commands.addTo(edit->addMenu(QStringLiteral("&Customers")),
                   {C::AddCustomer, C::EditCustomer, C::DeleteSelectedCustomers, C::CopyCustomer, kSeparator,
                    underMenuCaption(C::ImportFromFile), C::ImportFromClipBoard, C::ImportFromOtherDatabase,
                    kSeparator, C::FindCustomer, C::ManageMailingList, kSeparator, C::EMailSend,
                    C::LetterSend, kSeparator, C::ChooseCustomerColumns});
    commands.addTo(edit->addMenu(QStringLiteral("Email &Stationeries")),
                   {C::AddStationery, C::EditStationery, C::DeleteStationery, kSeparator, C::QueueMail,
                    C::SendMail, kSeparator, C::LoadStationery, C::SaveStationery, C::DownloadStationery});
    commands.addTo(edit->addMenu(QStringLiteral("&Letters")),
                   {C::NewLetter, C::LoadLetter, C::SaveLetter, C::SaveLetterAs, kSeparator, C::PrintPreview,
                    C::PrintLetter, C::SaveLetterPdf, C::PageSetup});
    commands.addTo(edit->addMenu(QStringLiteral("&Version History")),
                   {C::AddHistoryItem, C::EditItem, C::DeleteItem, kSeparator, C::GenerateHistory});
    commands.addTo(edit->addMenu(QStringLiteral("&Bug and Change Request Tracking")),
                   {C::AddBug, C::EditBug, C::DeleteBug, C::BugFixed});

    // Tools reuses GenerateRegKey from the Applications submenu; both entries trigger the same
    // command.
    QMenu* tools = bar->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("toolsMenu"));
    setHelpContextOf(tools, THelpContext::Menus);
    commands.addTo(tools, {C::UnpaidLicenses, C::GenerateRegKey, C::CalculateDownloadTime, C::Settings});

    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("helpMenu"));
    setHelpContextOf(help, THelpContext::Menus);
    commands.addTo(help, {C::ShowHelp, kSeparator, C::About});
}

} // namespace tv::gui
