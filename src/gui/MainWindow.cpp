#include "gui/MainWindow.h"

#include "core/Clock.h"
#include "core/Settings.h"
#include "core/Stream.h"
#include "gui/AddCustomerForm.h"
#include "gui/ApplicationTab.h"
#include "gui/CustomerFindForm.h"
#include "gui/CustomerTree.h"
#include "gui/DownloadTimeForm.h"
#include "gui/FileDialogs.h"
#include "gui/GenerateRegistrationKeyForm.h"
#include "gui/GuiText.h"
#include "gui/Help.h"
#include "gui/NewStationery.h"
#include "gui/OptionsForm.h"
#include "gui/PasswordStore.h"
#include "gui/ProgressForm.h"
#include "keygen/KeyGenerators.h"
#include "mail/SendJournal.h"
#include "tools/UnpaidOrders.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>

#include <array>

namespace tv::gui {

namespace {

// What the F1 key opens on each tab when the focused control has no topic.
constexpr std::array<int, TForm1::kTabCount> kTabHelp = {2400, 2500, 2600, 0, 2700, 2800, 2060, 0};

int settingInt(const TApplicationList& list, int index, int fallback)
{
    bool ok = false;
    const int v = QString::fromStdString(list.Setting(index)).toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

TForm1::TForm1(Options options)
    : m_ui(options.ui), m_passwords(options.passwords), m_progress(new TProgressForm(this))
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(caption());
    setMinimumSize(800, 600);
    setHelpContextOf(this, 1000);

    m_progress->statusSink = [this](const QString& text) {
        if (m_status)
            m_status->setText(text);
    };
    m_progress->statusSource = [this] { return m_status ? m_status->text() : QString(); };

    TApplicationList::Options lo;
    lo.paths = options.paths;
    lo.ui = m_ui;
    lo.progress = m_progress;
    lo.settings = std::move(options.settings);
    m_list = std::make_unique<TApplicationList>(std::move(lo));
    m_list->BeforeSave = [this] { storeEdits(); };
    m_list->DatabaseReplaced = [this] { databaseReplaced(); };
    // Before anything is read: a read loads the applications' key generators.
    m_keyGenerators = std::make_unique<TKeyGenerators>(*m_list);
    m_keyGenerators->RefreshViews = [this](TSharewareApp& app) {
        if (&app == m_list->CurrentApplication())
            showCurrent();
    };
    m_keyGenerators->ShowDetails = [this](TSharewareApp& app) {
        if (&app == m_list->CurrentApplication())
            m_appTab->fill(&app);
    };
    m_keyGenerators->ShowHelp = [](const std::string& topic) {
        THelp::showTopic(QString::fromStdString(topic));
    };

    m_status = new QLabel(QStringLiteral("Idle"), this);
    m_status->setObjectName(QStringLiteral("StatusBar1"));
    m_status->setMinimumWidth(50);
    statusBar()->addWidget(m_status, 1);
    setHelpContextOf(statusBar(), 2000);

    createActions();
    createPages();
    createMenus();

    m_timer1 = new QTimer(this);
    m_timer1->setObjectName(QStringLiteral("Timer1"));
    m_timer1->setInterval(100);
    connect(m_timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    auto* f1 = new QShortcut(QKeySequence(QKeySequence::HelpContents), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, &TForm1::helpRequested);

    setEnabled(false);
    showCurrent();
    refreshSelectors();
}

TForm1::~TForm1()
{
    // The list's rows point into the records, which go before the widgets;
    // the dialogs hold the list and the records too.
    delete m_findForm;
    delete m_customerForm;
    delete m_customerTree;
    m_keyGenerators.reset();
    m_list->BeforeSave = nullptr;
    m_list->DatabaseReplaced = nullptr;
    m_list->SetProgress(nullptr);
    delete m_progress;
    THelp::closeWindow();
}

QString TForm1::caption()
{
    return QStringLiteral("Tallyvane v.") + QStringLiteral(TALLYVANE_VERSION);
}

QAction* TForm1::makeAction(const char* name, const char* category, const QString& text, const char* hint,
                            const QKeySequence& shortcut)
{
    auto* a = new QAction(text, this);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty("category", QString::fromLatin1(category));
    if (hint) {
        a->setToolTip(QString::fromLatin1(hint));
        a->setStatusTip(QString::fromLatin1(hint));
    }
    a->setShortcut(shortcut);
    // Commands of the working areas that are not built yet stay disabled.
    a->setEnabled(false);
    addAction(a);
    m_actions[a->objectName()] = a;
    return a;
}

void TForm1::createActions()
{
    const char* apps = "Applications Tab";
    const char* customers = "Customers Tab";
    const char* general = "General";
    const char* stationeries = "Stationeries Tab";
    const char* letters = "Letters Tab";
    const char* history = "History Tab";
    const char* bugs = "Bugs Tabsheet";
    const QString registered = QStringLiteral("Set Selected Customer's Status To \"Registered\"");

    makeAction("AddApplication", apps, QStringLiteral("Add &New Application..."), "Add New Application");
    makeAction("EditAppName", apps, QStringLiteral("&Edit Application Name..."), "Edit Application Name");
    makeAction("DeleteApplication", apps, QStringLiteral("&Delete Active Application"),
               "Delete Active Application");
    makeAction("GenerateRegKey", apps, QStringLiteral("&Generate Registration Codes..."),
               "Generate Registration Codes");
    makeAction("AddCustomer", customers, QStringLiteral("&Add New Customer Manually..."),
               "Add New Customer Manually", QKeySequence(QStringLiteral("Ctrl+A")));
    makeAction("EditCustomer", customers, QStringLiteral("&Edit Selected Customer..."),
               "Edit Selected Customer", QKeySequence(QStringLiteral("Ctrl+E")));
    makeAction("DeleteSelectedCustomers", customers, QStringLiteral("&Delete Selected Customers"),
               "Delete Selected Customers", QKeySequence(QStringLiteral("Ctrl+Del")));
    makeAction("CopyCustomer", customers, QStringLiteral("&Copy Selected Customer To Another Application..."),
               "Copy Selected Customer To Another Application");
    makeAction("ImportFromFile", customers, QStringLiteral("&Import Customers From File..."),
               "Import Customers From File...");
    makeAction("ImportFromClipBoard", customers, QStringLiteral("Import Customer From &Clipboard..."),
               "Import Customer From Clipboard...", QKeySequence(QStringLiteral("Ctrl+W")));
    makeAction("FindCustomer", customers, QStringLiteral("&Find Customer"), "Find Customer",
               QKeySequence(QStringLiteral("Ctrl+F")));
    makeAction("ManageMailingList", customers, QStringLiteral("&Manage Newsletter Subscribers"),
               "Subscribe/Unsubscribe Customers to/from the Newstletter");
    makeAction("ChooseCustomerColumns", customers, QStringLiteral("&Choose Customer List Columns"),
               "Choose Customer List Columns");
    makeAction("EMailSend", customers, QStringLiteral("&Send EMail to Selected Customer"),
               "Send EMail to selected Customer");
    makeAction("LetterSend", customers, QStringLiteral("&Print Letter for Selected Customer"),
               "Print Letter for Selected Customer");
    makeAction("SetToRegistered", customers, registered, nullptr, QKeySequence(QStringLiteral("Ctrl+R")));
    makeAction("Undo", general, QStringLiteral("&Undo"), "Undo last action",
               QKeySequence(QStringLiteral("Ctrl+Z")));
    makeAction("UnpaidLicenses", general, QStringLiteral("Look for &Unpaid Licenses..."), nullptr);
    makeAction("OpenDatabaseCopy", general, QStringLiteral("&Open A Database Backup Copy..."),
               "Load a database backup copy");
    makeAction("SaveDatabaseCopy", general, QStringLiteral("&Save A Database Backup Copy..."),
               "Save A Database Backup Copy");
    makeAction("ShowHelp", general, QStringLiteral("&Help..."), "Show Online Help");
    makeAction("AddStationery", stationeries, QStringLiteral("Add &New Stationery..."),
               "Add New Stationery...");
    makeAction("EditStationery", stationeries, QStringLiteral("&Edit Selected Stationery..."),
               "Edit Selected Stationery...");
    makeAction("DeleteStationery", stationeries, QStringLiteral("&Delete Selected Stationery"),
               "Delete Selected Stationery");
    makeAction("QueueMail", stationeries, QStringLiteral("&Queue Current Stationery..."),
               "Queue Current Stationery...", QKeySequence(QStringLiteral("Ctrl+Q")));
    makeAction("SendMail", stationeries, QStringLiteral("&Send Queued Messages"), "Send Queued Messages",
               QKeySequence(QStringLiteral("Ctrl+S")));
    makeAction("LoadStationery", stationeries, QStringLiteral("&Load Stationery..."),
               "Load Stationery From Disk...");
    makeAction("SaveStationery", stationeries, QStringLiteral("&Save Stationery..."),
               "Save Stationery To Disk");
    makeAction("DownloadStationery", stationeries, QStringLiteral("&Download Multilingual Stationeries..."),
               "Download Multilingual Stationeries...");
    makeAction("DeleteMessage", stationeries, QStringLiteral("Delete Selected Queued &Messages"),
               "Delete Selected Queued Messages");
    makeAction("NewLetter", letters, QStringLiteral("&New Letter"), "New Letter");
    makeAction("LoadLetter", letters, QStringLiteral("&Load Letter..."), "Load Letter...");
    makeAction("SaveLetter", letters, QStringLiteral("&Save Letter..."), "Save Letter...");
    makeAction("SaveLetterAs", letters, QStringLiteral("Save Letter &As..."), "Save Letter As...");
    makeAction("PrintLetter", letters, QStringLiteral("&Print Letter..."), "Print Letter");
    makeAction("PrintPreview", letters, QStringLiteral("See &Print Preview"), "See Print Preview");
    makeAction("PageSetup", letters, QStringLiteral("Page S&etup"), "Page Setup");
    makeAction("ChooseFont", letters, QStringLiteral("&Choose Font..."), "Choose Font");
    makeAction("AddHistoryItem", history, QStringLiteral("Add &New Item"), "Add New Item");
    makeAction("EditItem", history, QStringLiteral("&Edit History Item..."), "Edit History Item");
    makeAction("DeleteItem", history, QStringLiteral("&Delete Selected Item"), "Delete Selected Item");
    makeAction("GenerateHistory", history, QStringLiteral("&Generate History.txt..."),
               "Generate History.txt");
    makeAction("AddBug", bugs, QStringLiteral("Add &New Bug or Change Request..."),
               "Add New Bug or Change Request...");
    makeAction("EditBug", bugs, QStringLiteral("&Edit Selected Bug or Change Request..."),
               "Edit Selected Bug or Change Request...");
    makeAction("DeleteBug1", bugs, QStringLiteral("&Delete Selected Bug or Change Request..."),
               "Delete Selected Bug or Change Request...");
    makeAction("BugFixed", bugs, QStringLiteral("&Mark Item as fixed/implemented"),
               "Mark Item as fixed/implemented");

    // Menu entries without an action of their own.
    makeAction("ImportFromOtherDatabase", customers,
               QStringLiteral("Import Customers From Other Database..."), nullptr);
    makeAction("ExportCustomers", general, QStringLiteral("&Export Customers To Other Database..."), nullptr);
    makeAction("ExportMailingList", general, QStringLiteral("Export &Mailing List..."), nullptr);
    makeAction("Exit", general, QStringLiteral("&Exit"), nullptr);
    makeAction("CalculateDownloadTime", general, QStringLiteral("&Calculate Download Time..."), nullptr);
    makeAction("Settings", general, QStringLiteral("&Settings..."), nullptr);

    const std::pair<const char*, void (TForm1::*)()> commands[] = {
        {"AddApplication", &TForm1::AddApplicationExecute},
        {"EditAppName", &TForm1::EditAppNameExecute},
        {"DeleteApplication", &TForm1::DeleteApplicationExecute},
        {"GenerateRegKey", &TForm1::GenerateRegKeyExecute},
        {"OpenDatabaseCopy", &TForm1::OpenDatabaseCopyExecute},
        {"SaveDatabaseCopy", &TForm1::SaveDatabaseCopyExecute},
        {"ShowHelp", &TForm1::ShowHelpExecute},
        {"Undo", &TForm1::UndoExecute},
        {"Exit", nullptr},
        {"CalculateDownloadTime", &TForm1::CalculateDownloadTimeExecute},
        {"Settings", &TForm1::SettingsExecute},
        {"ChooseCustomerColumns", &TForm1::ChooseCustomerColumnsExecute},
        {"AddCustomer", &TForm1::AddCustomerExecute},
        {"EditCustomer", &TForm1::EditCustomerExecute},
        {"DeleteSelectedCustomers", &TForm1::DeleteSelectedCustomersExecute},
        {"CopyCustomer", &TForm1::CopyCustomerExecute},
        {"SetToRegistered", &TForm1::SetToRegisteredExecute},
        {"FindCustomer", &TForm1::FindCustomerExecute},
        {"ImportFromFile", &TForm1::ImportFromFileExecute},
        {"ImportFromClipBoard", &TForm1::ImportFromClipBoardExecute},
        {"UnpaidLicenses", &TForm1::UnpaidLicensesExecute},
    };
    for (const auto& [name, slot] : commands) {
        QAction* a = action(QString::fromLatin1(name));
        a->setEnabled(a->objectName() != QLatin1String("Undo"));
        if (slot)
            connect(a, &QAction::triggered, this, slot);
    }
    connect(action(QStringLiteral("Exit")), &QAction::triggered, this, &QWidget::close);
    setHelpContextOf(this, 1000);
}

QAction* TForm1::action(const QString& name) const
{
    const auto it = m_actions.find(name);
    return it == m_actions.end() ? nullptr : it->second;
}

void TForm1::createMenus()
{
    const auto add = [this](QWidget* menu, std::initializer_list<const char*> names) {
        for (const char* n : names) {
            if (n[0] == '-')
                static_cast<QMenu*>(menu)->addSeparator();
            else
                menu->addAction(action(QString::fromLatin1(n)));
        }
    };
    // The order-notification import shows a longer caption in the menus.
    auto* importMenuEntry =
        new QAction(QStringLiteral("&Import Customers From Order Notifications File..."), this);
    importMenuEntry->setObjectName(QStringLiteral("ImportFromFileMenuEntry"));
    QAction* importFromFile = action(QStringLiteral("ImportFromFile"));
    importMenuEntry->setEnabled(importFromFile->isEnabled());
    connect(importFromFile, &QAction::changed, importMenuEntry,
            [importMenuEntry, importFromFile] { importMenuEntry->setEnabled(importFromFile->isEnabled()); });
    connect(importMenuEntry, &QAction::triggered, importFromFile, &QAction::trigger);
    m_actions[importMenuEntry->objectName()] = importMenuEntry;

    QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
    file->setObjectName(QStringLiteral("FileMenu"));
    setHelpContextOf(file, 2000);
    add(file, {"OpenDatabaseCopy", "SaveDatabaseCopy", "-"});
    file->addAction(importMenuEntry);
    add(file, {"ImportFromClipBoard", "ImportFromOtherDatabase", "-", "ExportCustomers", "ExportMailingList",
               "-", "Exit"});

    QMenu* edit = menuBar()->addMenu(QStringLiteral("&Edit"));
    edit->setObjectName(QStringLiteral("EditMenu"));
    add(edit, {"Undo", "-"});
    QMenu* apps = edit->addMenu(QStringLiteral("&Applications"));
    add(apps, {"AddApplication", "EditAppName", "DeleteApplication", "GenerateRegKey"});
    QMenu* customers = edit->addMenu(QStringLiteral("&Customers"));
    add(customers, {"AddCustomer", "EditCustomer", "DeleteSelectedCustomers", "CopyCustomer", "-"});
    customers->addAction(importMenuEntry);
    add(customers, {"ImportFromClipBoard", "ImportFromOtherDatabase", "-", "FindCustomer",
                    "ManageMailingList", "-", "EMailSend", "LetterSend", "-", "ChooseCustomerColumns"});
    QMenu* stationeries = edit->addMenu(QStringLiteral("Email &Stationeries"));
    add(stationeries, {"AddStationery", "EditStationery", "DeleteStationery", "-", "QueueMail", "SendMail",
                       "-", "LoadStationery", "SaveStationery", "DownloadStationery"});
    QMenu* letters = edit->addMenu(QStringLiteral("&Letters"));
    add(letters, {"NewLetter", "LoadLetter", "SaveLetter", "SaveLetterAs", "-", "PrintPreview", "PrintLetter",
                  "PageSetup"});
    QMenu* history = edit->addMenu(QStringLiteral("&Version History"));
    add(history, {"AddHistoryItem", "EditItem", "DeleteItem", "-", "GenerateHistory"});
    QMenu* bugs = edit->addMenu(QStringLiteral("&Bug and Change Request Tracking"));
    add(bugs, {"AddBug", "EditBug", "DeleteBug1", "BugFixed"});

    QMenu* tools = menuBar()->addMenu(QStringLiteral("&Tools"));
    tools->setObjectName(QStringLiteral("ToolsMenu"));
    setHelpContextOf(tools, 2000);
    add(tools, {"UnpaidLicenses", "GenerateRegKey", "CalculateDownloadTime", "Settings"});

    QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
    help->setObjectName(QStringLiteral("HelpMenu"));
    setHelpContextOf(help, 2000);
    add(help, {"ShowHelp"});

    // Pop-up menus of the lists that later tabs fill; the lists carry them.
    auto* customerPopup = new QMenu(this);
    customerPopup->setObjectName(QStringLiteral("CustomerPopupMenu"));
    add(customerPopup,
        {"AddCustomer", "EditCustomer", "DeleteSelectedCustomers", "CopyCustomer", "SetToRegistered", "-",
         "ImportFromFile", "ImportFromClipBoard", "FindCustomer", "ManageMailingList", "-", "EMailSend",
         "LetterSend", "-", "ChooseCustomerColumns", "-"});
    customerPopup->addAction(QStringLiteral("&Help"), this,
                             [] { THelp::showTopic(QStringLiteral("IDH_Customer_Database_Toolbar")); });
    auto* historyPopup = new QMenu(this);
    historyPopup->setObjectName(QStringLiteral("HistoryPopupMenu"));
    add(historyPopup, {"AddHistoryItem", "EditItem", "DeleteItem", "-", "GenerateHistory"});
    historyPopup->addAction(QStringLiteral("Help"), this, [] { THelp::showContext(2700); });
    auto* bugPopup = new QMenu(this);
    bugPopup->setObjectName(QStringLiteral("BugPopupMenu"));
    add(bugPopup, {"AddBug", "EditBug", "DeleteBug1", "-", "BugFixed"});
    bugPopup->addAction(QStringLiteral("&Help"), this, [] { THelp::showContext(2800); });
    auto* outboxPopup = new QMenu(this);
    outboxPopup->setObjectName(QStringLiteral("OutboxPopupMenu"));
    add(outboxPopup, {"SendMail", "DeleteMessage"});

    const std::pair<const char*, QMenu*> popups[] = {{"CustomersTabSheet", customerPopup},
                                                     {"HistoryTabSheet", historyPopup},
                                                     {"BugsTabSheet", bugPopup},
                                                     {"MailingListTabSheet", outboxPopup}};
    for (const auto& [page, popup] : popups) {
        QWidget* w = m_pages->findChild<QWidget*>(QString::fromLatin1(page));
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(w, &QWidget::customContextMenuRequested, popup,
                [w, p = popup](const QPoint& pos) { p->popup(w->mapToGlobal(pos)); });
    }
}

QWidget* TForm1::emptyPage(const char* name, const QString& note, int helpContext)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    setHelpContextOf(page, helpContext);
    auto* layout = new QVBoxLayout(page);
    if (!note.isEmpty()) {
        auto* label = new QLabel(note, page);
        label->setObjectName(QStringLiteral("plannedNote"));
        label->setEnabled(false);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        layout->addWidget(label, 1);
    }
    return page;
}

void TForm1::createPages()
{
    // The top toolbar: application selector, backup copies, help, counts.
    QToolBar* top = addToolBar(QStringLiteral("Main"));
    top->setObjectName(QStringLiteral("TopToolBar"));
    top->setMovable(false);
    top->setToolButtonStyle(Qt::ToolButtonIconOnly);
    action(QStringLiteral("OpenDatabaseCopy"))->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    action(QStringLiteral("SaveDatabaseCopy"))->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    action(QStringLiteral("ShowHelp"))->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    setHelpContextOf(top, 2300);
    m_selector = new QComboBox(top);
    m_selector->setObjectName(QStringLiteral("ComboBox1"));
    m_selector->setMinimumContentsLength(24);
    m_selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setHelpContextOf(m_selector, 2300);
    connect(m_selector, &QComboBox::activated, this, &TForm1::ComboBox1Change);
    top->addWidget(m_selector);
    top->addSeparator();
    top->addAction(action(QStringLiteral("OpenDatabaseCopy")));
    top->addAction(action(QStringLiteral("SaveDatabaseCopy")));
    top->addAction(action(QStringLiteral("ShowHelp")));
    top->addSeparator();
    m_count = new QLabel(QStringLiteral("Loading Customers..."), top);
    m_count->setObjectName(QStringLiteral("Label27"));
    m_count->setContentsMargins(8, 0, 8, 0);
    top->addWidget(m_count);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    // All eight tabs stay in sight at the smallest window size; captions are
    // shortened there rather than scrolled away.
    m_pages->setUsesScrollButtons(false);
    m_pages->setElideMode(Qt::ElideRight);
    setHelpContextOf(m_pages, 2000);

    m_appTab = new TApplicationTab(*m_ui, m_pages);
    for (const char* n : {"AddApplication", "EditAppName", "DeleteApplication", "GenerateRegKey"})
        m_appTab->toolBar()->addAction(action(QString::fromLatin1(n)));
    connect(m_appTab, &TApplicationTab::versionFieldEntered, this,
            [this] { action(QStringLiteral("AddHistoryItem"))->trigger(); });
    connect(m_appTab, &TApplicationTab::keyGeneratorButtonClicked, this, &TForm1::SpeedButton1Click);
    m_pages->addTab(m_appTab, QStringLiteral("Application Info"));

    // The customer tab: its toolbar and the "Show:" switch; the list comes later.
    QWidget* customers = emptyPage("CustomersTabSheet", QString(), 2500);
    auto* cl = static_cast<QVBoxLayout*>(customers->layout());
    auto* customerBar = new QToolBar(customers);
    customerBar->setObjectName(QStringLiteral("customerToolBar"));
    customerBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHelpContextOf(customerBar, 2510);
    for (const char* n : {"AddCustomer", "EditCustomer", "DeleteSelectedCustomers", "CopyCustomer", "|",
                          "ImportFromFile", "ImportFromClipBoard", "|", "FindCustomer", "ManageMailingList",
                          "|", "EMailSend", "LetterSend", "|", "ChooseCustomerColumns"}) {
        if (n[0] == '|')
            customerBar->addSeparator();
        else
            customerBar->addAction(action(QString::fromLatin1(n)));
    }
    auto* show = new QHBoxLayout;
    show->addWidget(new QLabel(QStringLiteral("Show:"), customers));
    m_onlyCurrent = new QRadioButton(QStringLiteral("Only Customers For This Application"), customers);
    m_onlyCurrent->setObjectName(QStringLiteral("RadioButton3"));
    m_allCustomers = new QRadioButton(QStringLiteral("All Customers "), customers);
    m_allCustomers->setObjectName(QStringLiteral("RadioButton4"));
    m_onlyCurrent->setChecked(true);
    show->addWidget(m_onlyCurrent);
    show->addWidget(m_allCustomers);
    show->addStretch(1);
    connect(m_onlyCurrent, &QRadioButton::toggled, this, &TForm1::applyCustomerFilter);
    cl->addWidget(customerBar);
    cl->addLayout(show);
    m_customerTree = new TCustomerTree(*m_list, customers);
    setHelpContextOf(m_customerTree, 2500);
    m_customerTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_customerTree, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (auto* popup = findChild<QMenu*>(QStringLiteral("CustomerPopupMenu")))
            popup->popup(m_customerTree->viewport()->mapToGlobal(pos));
    });
    const auto command = [this](const char* name) {
        return [this, name] {
            QAction* a = action(QString::fromLatin1(name));
            if (a && a->isEnabled())
                a->trigger();
        };
    };
    connect(m_customerTree, &TCustomerTree::editRequested, this, command("EditCustomer"));
    connect(m_customerTree, &TCustomerTree::addRequested, this, command("AddCustomer"));
    connect(m_customerTree, &TCustomerTree::deleteRequested, this, command("DeleteSelectedCustomers"));
    connect(m_customerTree, &TCustomerTree::textDropped, this,
            [this](const QString& text) { ImportSingleNotification(text, false); });
    connect(m_customerTree->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TForm1::refreshCustomerCommands);
    connect(m_customerTree->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &TForm1::refreshCustomerCommands);
    cl->addWidget(m_customerTree, 1);
    m_pages->addTab(customers, QStringLiteral("Customer Database"));

    m_pages->addTab(emptyPage("MailingListTabSheet",
                              QStringLiteral("E-mail stationeries come with a later version."), 2600),
                    QStringLiteral("EMail Stationeries"));
    m_pages->addTab(
        emptyPage("TabSheetPrint", QStringLiteral("Letter templates come with a later version."), 0),
        QStringLiteral("Letter Templates"));
    m_pages->addTab(
        emptyPage("HistoryTabSheet", QStringLiteral("The version history comes with a later version."), 2700),
        QStringLiteral("Version History"));
    m_pages->addTab(emptyPage("BugsTabSheet",
                              QStringLiteral("Bug and change request tracking comes with a later version."),
                              2800),
                    QStringLiteral("Bugs and Change Requests"));
    m_pages->addTab(
        emptyPage("StatisticsTabSheet", QStringLiteral("Sales statistics come with a later version."), 2060),
        QStringLiteral("Sales Statistics"));

    QWidget* ideas = emptyPage("IdeasTabSheet", QString(), 2900);
    auto* il = static_cast<QVBoxLayout*>(ideas->layout());
    auto* ideasLabel =
        new QLabel(QStringLiteral("Ideas about the application, general things to do, and any other "
                                  "notes that you might have...."),
                   ideas);
    ideasLabel->setWordWrap(true);
    m_notes = new QPlainTextEdit(ideas);
    m_notes->setObjectName(QStringLiteral("Memo6"));
    setHelpContextOf(m_notes, 2900);
    il->addWidget(ideasLabel);
    il->addWidget(m_notes, 1);
    m_pages->addTab(ideas, QStringLiteral("General Notes"));

    connect(m_pages, &QTabWidget::currentChanged, this, &TForm1::pageChanged);
    setCentralWidget(m_pages);
}

// --- start-up, loading, saving ------------------------------------------------

QString TForm1::autoSavePath() const
{
    return m_list->Paths().dataFile(QStringLiteral("AutoSave.zov"));
}

void TForm1::restoreWindowState()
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
    const int tab = settingInt(*m_list, kSetActiveTab, 1);
    {
        // Nothing is loaded yet, so there are no edits to store.
        const QSignalBlocker block(m_pages);
        m_pages->setCurrentIndex(tab >= 0 && tab < kTabCount ? tab : kCustomersTab);
    }
    const bool onlyCurrent = m_list->Setting(kSetOnlyCurrentApplication) != "0";
    {
        // Nothing is loaded yet: the first rebuild applies the filter.
        const QSignalBlocker block(m_onlyCurrent);
        (onlyCurrent ? m_onlyCurrent : m_allCustomers)->setChecked(true);
    }
    m_customerTree->setLayoutText(m_list->Setting(kSetColumnLayout));
    m_customerTree->setSortState(settingInt(*m_list, kSetSortColumn, 1),
                                 settingInt(*m_list, kSetSortDirection, 1));
}

void TForm1::writeWindowState()
{
    TApplicationList& l = *m_list;
    const QRect g = isMaximized() || isMinimized() ? normalGeometry() : geometry();
    l.SetSetting(kSetWindowHeight, std::to_string(g.height()));
    l.SetSetting(kSetWindowWidth, std::to_string(g.width()));
    l.SetSetting(kSetActiveTab, std::to_string(m_pages->currentIndex()));
    l.SetSetting(kSetApplicationSelector, std::to_string(std::max(0, m_selector->currentIndex())));
    l.SetSetting(kSetOnlyCurrentApplication, m_onlyCurrent->isChecked() ? "1" : "0");
    l.SetSetting(kSetWindowTop, std::to_string(g.top()));
    l.SetSetting(kSetWindowLeft, std::to_string(g.left()));
    l.SetSetting(kSetColumnLayout, m_customerTree->layoutText());
    l.SetSetting(kSetSortColumn, std::to_string(m_customerTree->sortColumn()));
    l.SetSetting(kSetSortDirection, std::to_string(m_customerTree->sortDirection()));
}

bool TForm1::startUp()
{
    setEnabled(false);
    restoreWindowState();
    m_list->SetSelectedStationery(-1);
    show();

    if (QFileInfo::exists(autoSavePath())) {
        const bool loaded = m_list->LoadFromFile(autoSavePath());
        m_status->setText(QStringLiteral("Idle"));
        if (loaded)
            ReplaySendJournal(*m_list, autoSavePath());
        else if (!m_list->ShutdownRequested())
            keepUnreadableDatabase();
    } else {
        m_list->LoadFromFile(m_list->Paths().shareFile(QStringLiteral("Default.zov")));
        m_status->setText(QStringLiteral("Idle"));
        // The sample database's own application is not the user's.
        if (TSharewareApp* sample = m_list->CurrentApplication())
            m_list->RemoveApplication(sample);
        m_list->SetCurrentApplication(nullptr);
        showCurrent();
        refreshSelectors();
        if (!m_list->ShutdownRequested())
            SelectApplicationByIndex(0);
    }
    if (m_list->ShutdownRequested())
        return false;

    m_timer1->start();
    const int starts = settingInt(*m_list, kSetStartCount, 0);
    if (starts == 0)
        THelp::showTopic(QStringLiteral("IDH_Tutorial"));
    m_list->SetSetting(kSetStartCount, std::to_string(starts + 1));

    while (m_list->Empty()) {
        AddApplicationByDialog();
        if (m_list->Empty())
            m_ui->showMessage("Tallyvane", "You must enter a name for your first Application.", TIcon::Error);
    }
    if (m_list->ShutdownRequested())
        return false;
    m_started = true;
    if (!m_list->CurrentApplication())
        makeCurrent(m_list->GetApplication(0));
    showCurrent();
    refreshSelectors();
    RebuildCustomerList();
    if (m_pages->currentIndex() == kApplicationTab)
        m_appTab->prepareShow();
    setEnabled(true);
    // After start-up has returned, so that the window is up behind it; decided
    // now, on the database as loaded.
    if (ShowUnpaidAtStartup(*m_list) && !UnpaidCustomers(*m_list, TClock::today()).empty())
        QTimer::singleShot(0, this, &TForm1::showUnpaidAtStartup);
    return true;
}

void TForm1::keepUnreadableDatabase()
{
    // Neither the working file nor its backup could be read. The next save
    // would replace the file, so keep it for a later rescue first.
    const QString kept =
        m_list->Paths().dataFile(QStringLiteral("AutoSave-unreadable-%1.zov")
                                     .arg(TClock::now().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    const bool copied = QFile::copy(autoSavePath(), kept);
    m_ui->showMessage("Tallyvane",
                      "The database " + autoSavePath().toStdString() +
                          " and its backup could not be read. Tallyvane starts with an empty database." +
                          (copied ? " The unreadable file has been kept as " + kept.toStdString() + "."
                                  : std::string(" The unreadable file could not be kept: it will be replaced "
                                                "at the next save.")),
                      TIcon::Warning);
}

bool TForm1::saveDatabase(const QString& path)
{
    std::string error;
    if (m_list->SaveToFile(path, &error))
        return true;
    m_ui->showMessage("Tallyvane",
                      "The database could not be saved to " + path.toStdString() + ":\n" + error +
                          "\n\nThe previous file has been left as it was.",
                      TIcon::Error);
    return false;
}

void TForm1::bringToFront()
{
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

void TForm1::Timer1Timer()
{
    if (m_progress->running())
        return;
    if (m_ticks > 63000)
        m_ticks = 0;
    else
        ++m_ticks;
    if (m_ticks == 62000)
        saveDatabase(autoSavePath());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (m_closed || !m_started) {
        // Before start-up has loaded anything there is nothing to save; an
        // empty list would otherwise empty the working file.
        if (!m_started && !m_closed) {
            m_closed = true;
            m_timer1->stop();
        }
        event->accept();
        return;
    }
    if (m_progress->running()) {
        event->ignore();
        return;
    }
    m_closed = true;
    m_timer1->stop();
    if (!saveDatabase(autoSavePath()) &&
        m_ui->ask("Tallyvane",
                  "Close Tallyvane anyway? Everything changed since the last save would be lost.",
                  TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes) {
        m_closed = false;
        m_timer1->start();
        event->ignore();
        return;
    }
    writeWindowState();
    m_list->SetCurrentApplication(nullptr);
    event->accept();
    emit closed();
}

// --- the current application ---------------------------------------------------

void TForm1::storeEdits()
{
    if (!m_list)
        return;
    if (TSharewareApp* app = m_list->CurrentApplication())
        m_appTab->store(app);
    m_list->SetGeneralNotes(toRecord(m_notes->toPlainText()));
}

void TForm1::makeCurrent(TSharewareApp* app)
{
    if (m_list->CurrentApplication())
        storeEdits();
    m_list->SetCurrentApplication(app);
    showCurrent();
}

void TForm1::showCurrent()
{
    const TSharewareApp* app = m_list->CurrentApplication();
    m_appTab->fill(app);
    m_onlyCurrent->setText(app ? QStringLiteral("Only customers for ") + fromRecord(app->Name())
                               : QStringLiteral("Only Customers For This Application"));
    if (m_findForm)
        m_findForm->setApplicationName(app ? fromRecord(app->Name()) : QString());
    const long index = app ? m_list->IndexOf(app) : -1;
    if (m_selector->currentIndex() != index)
        m_selector->setCurrentIndex(static_cast<int>(index));
    for (const char* n : {"EditAppName", "DeleteApplication", "GenerateRegKey"})
        action(QString::fromLatin1(n))->setEnabled(app != nullptr);
    applyCustomerFilter();
}

void TForm1::refreshSelectors()
{
    {
        const QSignalBlocker block(m_selector);
        m_selector->clear();
        for (const auto& app : m_list->Applications())
            m_selector->addItem(fromRecord(app->Name()));
        m_selector->setCurrentIndex(static_cast<int>(m_list->IndexOf(m_list->CurrentApplication())));
    }
    m_allCustomers->setEnabled(m_list->Count() > 1);
    updateCounts();
    refreshCustomerCommands();
}

void TForm1::updateCounts()
{
    if (!m_started) {
        m_count->setText(QStringLiteral("Loading Customers..."));
        return;
    }
    const TSharewareApp* app = m_list->CurrentApplication();
    if (m_onlyCurrent->isChecked() && app)
        m_count->setText(QStringLiteral("There are %1 customers for %2 in the database.")
                             .arg(app->CustomerCount())
                             .arg(fromRecord(app->Name())));
    else
        m_count->setText(
            QStringLiteral("  There are %1 customer entries for all applications in the database.")
                .arg(m_list->AllCustomers().size()));
}

void TForm1::databaseReplaced()
{
    // The records were replaced: show them without storing the old edits. The
    // list's rows point at the old records, so they go first.
    m_customerTree->clearRows();
    moveSmtpPasswordToKeyring();
    {
        const QSignalBlocker block(m_notes);
        m_notes->setPlainText(fromRecord(m_list->GeneralNotes()));
    }
    refreshSelectors();
    showCurrent();
    if (m_started)
        RebuildCustomerList();
}

void TForm1::RebuildCustomerList()
{
    m_status->setText(QStringLiteral("Rebuilding customer list..."));
    // Shown before the work, without running other events in the middle of it.
    m_status->repaint();
    m_customerTree->RebuildCustomerList();
    m_status->setText(QStringLiteral("Idle"));
    applyCustomerFilter();
}

void TForm1::applyCustomerFilter()
{
    if (m_started) {
        const bool onlyCurrent = m_onlyCurrent->isChecked();
        m_customerTree->SetCustomerFilter(onlyCurrent ? m_list->CurrentApplication() : nullptr);
        if (m_findForm)
            m_findForm->setOnlyCurrent(onlyCurrent);
    }
    updateCounts();
    refreshCustomerCommands();
}

void TForm1::ChooseCustomerColumnsExecute()
{
    TChooseColumnsForm dlg(m_customerTree->columnsVisible(), this);
    if (dlg.exec() == QDialog::Accepted)
        m_customerTree->setColumnsVisible(dlg.chosen());
}

void TForm1::moveSmtpPasswordToKeyring()
{
    TAuthorDetails& author = m_list->Author();
    if (author.SmtpPassword().empty() || !m_passwords || !m_passwords->available())
        return;
    if (m_passwords->write(smtpPasswordKey(), cp1252ToQString(author.SmtpPassword())))
        author.SetSmtpPassword(std::string());
}

bool TForm1::AddApplicationByDialog()
{
    const bool timerWasRunning = m_timer1->isActive();
    m_timer1->stop();
    TNewStationery dlg(this);
    dlg.setWindowTitle(QStringLiteral("Adding a new application..."));
    dlg.setPrompt(QStringLiteral("Please enter a name for your new Application"));
    dlg.setHelpContext(2410);
    THelp::installF1(&dlg);
    dlg.setCancelVisible(!m_list->Empty());
    // Modal to the main window only: the tutorial that a first start opens
    // stays readable while the first name is asked for.
    dlg.setWindowModality(Qt::WindowModal);
    std::string name;
    for (;;) {
        if (dlg.exec() != QDialog::Accepted) {
            if (timerWasRunning)
                m_timer1->start();
            return false;
        }
        name = qStringToCp1252(dlg.text().trimmed());
        if (name.empty()) {
            m_ui->showMessage("Sorry...", "You must enter a valid application name", TIcon::Error);
            continue;
        }
        if (m_list->FindByName(name)) {
            m_ui->showMessage(
                "Sorry...",
                "This Application is already included in the database. Please choose something else.",
                TIcon::Error);
            continue;
        }
        break;
    }
    if (m_list->CurrentApplication())
        storeEdits();
    TSharewareApp* app = m_list->AddApplication(name);
    m_list->SetCurrentApplication(app);
    refreshSelectors();
    showCurrent();
    if (timerWasRunning)
        m_timer1->start();
    return true;
}

bool TForm1::SelectApplicationByIndex(int index)
{
    if (m_list->Empty())
        AddApplicationByDialog();
    if (index < 0 || static_cast<std::size_t>(index) >= m_list->Count())
        return false;
    makeCurrent(m_list->GetApplication(static_cast<std::size_t>(index)));
    refreshSelectors();
    return true;
}

void TForm1::ComboBox1Change(int index)
{
    // By position: the selector lists the applications in list order.
    if (index < 0 || static_cast<std::size_t>(index) >= m_list->Count())
        return;
    TSharewareApp* app = m_list->GetApplication(static_cast<std::size_t>(index));
    if (app == m_list->CurrentApplication())
        return;
    // The filter clears the selection; a customer still shown gets it back.
    const TKunde* selected = m_customerTree->selectedCustomer();
    makeCurrent(app);
    if (selected && (!m_onlyCurrent->isChecked() || selected->Application() == app))
        m_customerTree->SelectCustomer(selected);
}

void TForm1::pageChanged(int index)
{
    storeEdits();
    if (index == kApplicationTab)
        m_appTab->prepareShow();
    if (const TSharewareApp* app = m_list->CurrentApplication())
        m_appTab->versionEdit()->setText(fromRecord(app->CurrentVersion()));
}

// --- undo ------------------------------------------------------------------------

void TForm1::TakeUndoSnapshot(const std::string& label)
{
    // What the tabs show belongs to the state the undo returns to.
    storeEdits();
    m_list->WriteSnapshot(label);
    offerUndo(label);
}

void TForm1::offerUndo(const std::string& label)
{
    QAction* undo = action(QStringLiteral("Undo"));
    undo->setText(QStringLiteral("Undo - ") + QString::fromStdString(label));
    undo->setEnabled(true);
}

void TForm1::withdrawUndo()
{
    QAction* undo = action(QStringLiteral("Undo"));
    undo->setEnabled(false);
    undo->setText(QStringLiteral("&Undo"));
}

void TForm1::UndoExecute()
{
    withdrawUndo();
    if (!m_list->HasSnapshot())
        return;
    // The rows point at records the snapshot replaces; a read may paint.
    m_customerTree->clearRows();
    m_list->RestoreSnapshot();
    // A failed read leaves whatever it got to; the window needs an application.
    while (m_list->Empty())
        AddApplicationByDialog();
    if (!m_list->CurrentApplication())
        m_list->SetCurrentApplication(m_list->GetApplication(0));
    databaseReplaced();
}

// --- application commands ----------------------------------------------------------

void TForm1::AddApplicationExecute()
{
    TakeUndoSnapshot("Add New Application");
    m_pages->setCurrentIndex(kApplicationTab);
    AddApplicationByDialog();
}

void TForm1::EditAppNameExecute()
{
    TSharewareApp* app = m_list->CurrentApplication();
    if (!app)
        return;
    m_pages->setCurrentIndex(kApplicationTab);
    storeEdits();
    TNewStationery dlg(this);
    dlg.setWindowTitle(QStringLiteral("Editing application name..."));
    dlg.setPrompt(QStringLiteral("Please enter a new name for this application."));
    dlg.setHelpContext(2410);
    THelp::installF1(&dlg);
    dlg.setText(fromRecord(app->Name()));
    for (;;) {
        if (dlg.exec() != QDialog::Accepted)
            break;
        const std::string name = qStringToCp1252(dlg.text());
        // Two applications of one name could not be told apart by name, which
        // the imports and the statistics rely on.
        const TSharewareApp* other = m_list->FindByName(name);
        if (other && other != app) {
            m_ui->showMessage(
                "Sorry...",
                "This Application is already included in the database. Please choose something else.",
                TIcon::Error);
            continue;
        }
        TakeUndoSnapshot("Edit Application Name");
        app->Details().SetName(name);
        showCurrent();
        RebuildCustomerList();
        break;
    }
    refreshSelectors();
}

void TForm1::DeleteApplicationExecute()
{
    TSharewareApp* app = m_list->CurrentApplication();
    if (!app)
        return;
    m_pages->setCurrentIndex(kApplicationTab);
    if (m_ui->ask("WARNING!", "Do you really want to delete " + cp1252ToUtf8(app->Name()) + "?",
                  TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    TakeUndoSnapshot("Delete Application");
    m_customerTree->clearRows();
    m_list->RemoveApplication(app);
    m_list->SetCurrentApplication(nullptr);
    while (m_list->Empty())
        AddApplicationByDialog();
    SelectApplicationByIndex(0);
    RebuildCustomerList();
}

// --- key generator ------------------------------------------------------------------

void TForm1::SpeedButton1Click()
{
    TSharewareApp* app = m_list->CurrentApplication();
    if (!app)
        return;
    const QString current = fromRecord(app->Details().KeyGeneratorLibrary());
    const QString folder = current.isEmpty() ? m_list->Paths().dataDir : QFileInfo(current).absolutePath();
    const QString path = TFileDialogs::openKeyGenerator(this, folder);
    if (path.isEmpty())
        return;
    // The database keeps the path in Windows-1252: a name outside it could
    // never be found again.
    bool representable = true;
    const std::string recordPath = qStringToCp1252(path, &representable);
    if (!representable) {
        m_ui->showMessage("Sorry...", "The keygenerator dll " + path.toStdString() + " could not be loaded",
                          TIcon::Warning);
        return;
    }
    storeEdits();
    // The choice writes its own snapshot, whatever comes of it.
    m_keyGenerators->ChooseKeyGenerator(*app, recordPath);
    offerUndo("Add New Application");
}

void TForm1::GenerateRegKeyExecute()
{
    TSharewareApp* app = m_list->CurrentApplication();
    if (!app)
        return;
    if (m_appTab->keyGeneratorEdit()->text().isEmpty()) {
        if (m_keyGenerators->AskToChooseKeyGenerator())
            SpeedButton1Click();
        return;
    }
    // Loading a library the user still has to approve refreshes the tabs.
    storeEdits();
    TGenerateRegistrationKeyForm dlg(*m_keyGenerators, *app, this);
    dlg.exec();
}

// --- backup copies ---------------------------------------------------------------------

bool TForm1::restoreFromMemory(const std::string& bytes)
{
    try {
        TStreamReader in(bytes.data(), bytes.size());
        return m_list->ReadDatabase(in, true, false);
    } catch (const std::exception&) {
        return false;
    }
}

void TForm1::OpenDatabaseCopyExecute()
{
    if (m_ui->ask(
            "Tallyvane",
            "Warning - After opening the database backup copy, Tallyvane will save the database as "
            "autosave.zov, overwriting any data that might be included there. Are you sure that you want to "
            "proceed?",
            TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    const QString path = TFileDialogs::openDatabase(this, m_list->Paths().dataDir);
    if (path.isEmpty())
        return;
    // A file that does not load must not leave an empty database behind: the
    // next save would empty the working file.
    storeEdits();
    std::string before;
    {
        TStreamWriter out(before);
        m_list->WriteDatabase(out, false);
        out.flush();
    }
    m_customerTree->clearRows();
    const bool loaded = m_list->LoadFromFile(path) && !m_list->Empty();
    m_status->setText(QStringLiteral("Idle"));
    if (loaded) {
        ReplaySendJournal(*m_list, path);
        return;
    }
    restoreFromMemory(before);
    RebuildCustomerList();
    m_ui->showMessage("Sorry...",
                      "The file " + path.toStdString() +
                          " could not be loaded. The database has been left as it was.",
                      TIcon::Error);
}

void TForm1::SaveDatabaseCopyExecute()
{
    if (m_ui->ask(
            "This might not be neccessary...",
            "Saving the database is only neccessary for backup reasons. Tallyvane does always save the whole "
            "data automatically when it is closed and on a regulary basis while it is running. Do you still "
            "want to proceed?",
            TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    const QString path = TFileDialogs::saveDatabase(this, m_list->Paths().dataDir);
    if (!path.isEmpty())
        saveDatabase(path);
}

// --- tools and help ------------------------------------------------------------------------

void TForm1::SettingsExecute()
{
    TOptionsForm dlg(*m_list, *m_ui, m_passwords, this);
    dlg.setPage(TOptionsForm::kAuthorPage);
    dlg.exec();
}

void TForm1::CalculateDownloadTimeExecute()
{
    storeEdits();
    QStringList names;
    for (int i = 0; i < m_selector->count(); ++i)
        names << m_selector->itemText(i);
    TCalculateDownloadTimeForm dlg(*m_list, *m_ui, names, m_selector->currentIndex(), this);
    dlg.sizeEdit()->setText(m_appTab->downloadSizeEdit()->text());
    dlg.exec();
}

void TForm1::ShowHelpExecute()
{
    THelp::showTopic(QStringLiteral("IDH_Tallyvane_Help_Topics"));
}

int TForm1::helpContextForF1() const
{
    if (const int own = helpContextOf(focusWidget()))
        return own;
    const int tab = m_pages->currentIndex();
    return tab >= 0 && tab < kTabCount ? kTabHelp[static_cast<std::size_t>(tab)] : 0;
}

void TForm1::helpRequested()
{
    THelp::showContext(helpContextForF1());
}

} // namespace tv::gui
