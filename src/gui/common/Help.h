#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QTextBrowser;
class QWidget;

namespace tv::gui {

// The help contexts: the numbers controls carry for F1, each with a help
// page. The numbers are the ones the help has always been indexed by.
class THelpContexts
{
    Q_GADGET
public:
    enum class Id
    {
        None = 0,
        MainWindow = 1000,
        // The tab control, the status bar and the File, Tools and Help menus.
        Menus = 2000,
        Exit = 2040,
        DownloadTime = 2050,
        MailingListDialog = 2035,
        Statistics = 2060,
        MailingListExport = 2070,
        CustomerExport = 2071,
        UnpaidOrders = 2080,
        Settings = 2090,
        // The top toolbar and the application selector.
        TopToolBar = 2300,
        ApplicationTab = 2400,
        ApplicationToolBar = 2410,
        KeyGenerator = 2420,
        CustomerTab = 2500,
        CustomerToolBar = 2510,
        CustomerDialog = 2520,
        CustomerImport = 2530,
        StationeryTab = 2600,
        StationeryName = 2610,
        CountryFilters = 2620,
        MacroList = 2630,
        LetterTab = 2650,
        HistoryTab = 2700,
        BugTab = 2800,
        NotesTab = 2900,
        ImportFileHelpButton = 3040,
        SingleImport = 3050
    };
    Q_ENUM(Id)
};
using THelpContext = THelpContexts::Id;

// Contexts ride on the widgets as a property; F1 looks them up.
void setHelpContextOf(QWidget* widget, THelpContext context);
THelpContext helpContextOf(const QWidget* widget);

// The help pages ("help/*.html" in the share folder) by topic name and by
// context number, shown in one help window.
class THelp
{
public:
    static void setHelpFolder(const QString& folder);
    static QString helpFolder();

    // The page file of a topic ("" when there is none).
    static QString pageForContext(THelpContext context);
    static QString pageForTopic(const QString& topic);

    static bool showContext(THelpContext context);
    static bool showTopic(const QString& topic);
    // The topic last shown (for tests) and the window.
    static QString lastShownPage();
    static QTextBrowser* window();
    static void closeWindow();

    // F1 in `dialog` opens the topic of its focused control, else its own.
    static void installF1(QWidget* dialog);

private:
    static bool showPage(const QString& page);
};

} // namespace tv::gui
