/*
 * Builds the main window and coordinates the application list, the pages, the autosave and the key
 * generators. The constructor creates the progress form and list first and wires their callbacks
 * back into the window. It then builds the status bar, commands, toolbar, pages and menus, and
 * last the autosave, whose hooks store the page edits before each save. startUp must follow; until
 * it sets m_started, a close saves nothing. Switching applications, changing tabs and taking undo
 * snapshots store every page's edits first, so the records hold what the pages show, and changed
 * passes each edit on to the autosave.
 */
#include "gui/MainWindow.h"

#include "core/Clock.h"
#include "core/DatabaseFile.h"
#include "core/Settings.h"
#include "gui/app/CommandTable.h"
#include "gui/app/WindowState.h"
#include "gui/applications/ApplicationPage.h"
#include "gui/common/BusyCursor.h"
#include "gui/common/GuiText.h"
#include "gui/common/ProgressForm.h"
#include "gui/customers/CustomerPage.h"
#include "gui/notes/NotesPage.h"
#include "gui/settings/PasswordStore.h"
#include "keygen/KeyGenerators.h"
#include "mail/SendJournal.h"
#include "tools/UnpaidOrders.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>

namespace tv::gui {

namespace {

// Moves the settings out of `options`, leaving them empty there; the list's progress sink is the
// window's own progress form.
std::unique_ptr<TApplicationList> makeList(TMainWindow::Options& options, IProgress* progress)
{
    TApplicationList::Options lo;
    lo.paths = options.paths;
    lo.ui = options.ui;
    lo.progress = progress;
    lo.settings = std::move(options.settings);
    return std::make_unique<TApplicationList>(std::move(lo));
}

} // namespace

// The initializers depend on each other: makeList takes m_progress and m_session takes *m_list, so
// these members must be declared in this order.
TMainWindow::TMainWindow(Options options)
    : m_ui(options.ui), m_passwords(options.passwords), m_progress(new TProgressForm(this)),
      m_list(makeList(options, m_progress)), m_session(*m_list)
{
    setObjectName(QStringLiteral("mainWindow"));
    setWindowTitle(caption());
    // Small enough for an 800x600 screen with a panel.
    setMinimumSize(640, 480);
    setHelpContextOf(this, THelpContext::MainWindow);

    // The progress form shows status text through the window's label and reads it back to restore
    // it. Both callbacks check m_status, which is only created further down.
    m_progress->statusSink = [this](const QString& text) {
        if (m_status)
            m_status->setText(text);
    };
    m_progress->statusSource = [this] { return m_status ? m_status->text() : QString(); };
    m_list->BeforeSave = [this] {
        // A save of the working file outside the autosave must not cross its write.
        if (m_autosave)
            m_autosave->waitForWrite();
        storeEdits();
    };
    m_list->DatabaseReplaced = [this] { databaseReplaced(); };
    // Before anything is read: a read loads the applications' key generators.
    m_keyGenerators = std::make_unique<TKeyGenerators>(*m_list, options.keyGeneratorTrust.isNull()
                                                                    ? TKeyGeneratorTrust::UserIniPath()
                                                                    : options.keyGeneratorTrust);
    // The current application's views refresh at once; the customer list is rebuilt only after
    // start-up and never while the generator is still loading.
    m_keyGenerators->RefreshViews = [this](TSharewareApp& app) {
        if (&app == m_list->CurrentApplication())
            showCurrent();
        // New codes: the list sorts by them again. A database read rebuilds
        // the list itself once it is complete.
        if (m_started && !app.LoadingKeyGenerator)
            customerPage().RebuildCustomerList();
    };
    m_keyGenerators->ShowDetails = [this](TSharewareApp& app) {
        if (&app == m_list->CurrentApplication())
            applicationPage().fill(&app);
    };
    m_keyGenerators->ShowHelp = [](const std::string& topic) {
        THelp::showTopic(QString::fromStdString(topic));
    };

    m_status = new QLabel(QStringLiteral("Idle"), this);
    m_status->setObjectName(QStringLiteral("statusText"));
    m_status->setMinimumWidth(50);
    statusBar()->addWidget(m_status, 1);
    setHelpContextOf(statusBar(), THelpContext::Menus);

    // m_commands must exist before createTopToolBar, which adds its actions to the bar.
    m_commands = std::make_unique<TCommands>(*this);
    createTopToolBar();
    createPages();
    createMainMenus(*this);

    // The autosave skips its turn while the progress form runs. Before each write it stores the
    // pages' edits and prepares the save; failures are reported against the autosave path.
    TAutosave::THooks hooks;
    hooks.busy = [this] { return m_progress->running(); };
    hooks.prepare = [this](const QString& path, std::string* error) {
        storeEdits();
        return TDatabaseFile::PrepareSave(*m_list, path, false, error);
    };
    hooks.failed = [this](const std::string& error) { reportSaveFailure(autoSavePath(), error); };
    m_autosave = new TAutosave(this, m_list->Paths(), autoSavePath(), std::move(hooks));
    // Runs after createPages because it connects to the editors those pages hold.
    watchPageEdits();

    auto* f1 = new QShortcut(QKeySequence(QKeySequence::HelpContents), this);
    f1->setContext(Qt::WindowShortcut);
    connect(f1, &QShortcut::activated, this, [this] { THelp::showContext(helpContextForF1()); });

    // Stays disabled until startUp has loaded the database and enables the window again.
    setEnabled(false);
    showCurrent();
    refreshSelectors();
}

// Callbacks are cleared and the tab widget disconnected before the pages are deleted, so no
// deletion reaches tabChanged. std::exchange empties m_pages before the deletes, which makes
// updateCommandStates do nothing while the window goes. The list stops using the progress form
// before the form is deleted.
TMainWindow::~TMainWindow()
{
    // The pages point into the records, which go before the widgets; nothing
    // may call back into a page once the first is gone.
    m_list->BeforeSave = nullptr;
    m_list->DatabaseReplaced = nullptr;
    m_keyGenerators->RefreshViews = nullptr;
    m_keyGenerators->ShowDetails = nullptr;
    m_tabs->disconnect(this);
    for (TPage* page : std::exchange(m_pages, {}))
        delete page;
    m_keyGenerators.reset();
    m_list->SetProgress(nullptr);
    delete m_progress;
    THelp::closeWindow();
}

QString TMainWindow::caption()
{
    // QStringLiteral accepts only a string literal, so TALLYVANE_VERSION must expand to one.
    return QStringLiteral("Tallyvane v.") + QStringLiteral(TALLYVANE_VERSION);
}

void TMainWindow::createTopToolBar()
{
    // The application selector, backup copies and help; the customer page
    // adds its counts.
    m_topBar = addToolBar(QStringLiteral("Main"));
    m_topBar->setObjectName(QStringLiteral("topToolBar"));
    m_topBar->setMovable(false);
    m_topBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    action(TCommand::OpenDatabaseCopy)->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
    action(TCommand::SaveDatabaseCopy)->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    action(TCommand::ShowHelp)->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    setHelpContextOf(m_topBar, THelpContext::TopToolBar);
    m_selector = new QComboBox(m_topBar);
    m_selector->setObjectName(QStringLiteral("applicationSelector"));
    m_selector->setMinimumContentsLength(24);
    m_selector->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setHelpContextOf(m_selector, THelpContext::TopToolBar);
    // activated fires only on a user's choice, not on setCurrentIndex, so the window's own
    // selector updates do not come back here.
    connect(m_selector, &QComboBox::activated, this, &TMainWindow::applicationChosen);
    m_topBar->addWidget(m_selector);
    m_topBar->addSeparator();
    m_commands->addTo(m_topBar, {TCommand::OpenDatabaseCopy, TCommand::SaveDatabaseCopy, TCommand::ShowHelp});
    m_topBar->addSeparator();
}

void TMainWindow::addToTopToolBar(QWidget* widget)
{
    m_topBar->addWidget(widget);
}

void TMainWindow::createPages()
{
    m_tabs = new QTabWidget(this);
    m_tabs->setObjectName(QStringLiteral("pageControl"));
    // Captions are never shortened: where the tabs do not fit, they scroll.
    m_tabs->setUsesScrollButtons(true);
    m_tabs->setElideMode(Qt::ElideNone);
    setHelpContextOf(m_tabs, THelpContext::Menus);
    // Each page's tab index is its position in m_pages; tabChanged and helpContextForF1 rely on
    // this.
    m_pages = tv::gui::createPages(*this);
    for (TPage* page : m_pages) {
        const int index = m_tabs->addTab(page, page->caption());
        m_tabs->setTabToolTip(index, page->caption());
    }
    // Connected after every tab is added, so the first addTab cannot call tabChanged while the
    // pages are only partly added.
    connect(m_tabs, &QTabWidget::currentChanged, this, &TMainWindow::tabChanged);
    setCentralWidget(m_tabs);
}

TApplicationPage& TMainWindow::applicationPage() const
{
    return page<TApplicationPage>();
}

TCustomerPage& TMainWindow::customerPage() const
{
    return page<TCustomerPage>();
}

TNotesPage& TMainWindow::notesPage() const
{
    return page<TNotesPage>();
}

void TMainWindow::showPage(TPage& page)
{
    m_tabs->setCurrentWidget(&page);
}

void TMainWindow::setStatus(const QString& text)
{
    m_status->setText(text);
}

void TMainWindow::showStatusNow(const QString& text)
{
    m_status->setText(text);
    // repaint paints at once, so the text shows before a long blocking step such as a save, while
    // no events are processed.
    m_status->repaint();
}

void TMainWindow::updateCommandStates()
{
    // Empty while the window is being taken down.
    if (!m_pages.empty())
        m_commands->updateStates();
}

// --- start-up, loading, saving ------------------------------------------------

bool TMainWindow::startUp()
{
    // The window is shown disabled before loading, so progress and messages appear over it.
    setEnabled(false);
    restoreWindowState();
    m_list->SetSelectedStationery(-1);
    show();

    // The load result drives the steps below: only a Loaded database replays the send journal, an
    // Unreadable one is reported with the name it was kept under, and a FirstStart selects the
    // first application.
    const TDatabaseSession::TStartLoad load = m_session.LoadAtStartUp(TClock::now());
    setStatus(QStringLiteral("Idle"));
    // Mails sent after the last save are in the send journal only.
    if (load.kind == TDatabaseSession::TStartLoad::Kind::Loaded)
        ReplaySendJournal(*m_list, m_session.WorkingFile());
    if (load.kind == TDatabaseSession::TStartLoad::Kind::Unreadable)
        reportUnreadableDatabase(load.keptAs);
    // A shutdown requested while loading ends start-up with false before the window is enabled, as
    // declining to name an application does.
    if (m_list->ShutdownRequested())
        return false;

    // The tutorial explains the first question, so it comes first.
    const int starts = settingInt(*m_list, kSetStartCount, 0);
    if (starts == 0)
        THelp::showTopic(QStringLiteral("IDH_Tutorial"));
    if (load.kind == TDatabaseSession::TStartLoad::Kind::FirstStart) {
        showCurrent();
        refreshSelectors();
    }
    // Without an application there is nothing to work on; a user who will not
    // name one ends the program, which has written nothing yet.
    if (m_list->Empty() && !applicationPage().AddApplicationByDialog(true)) {
        m_list->Settings().Discard();
        return false;
    }
    if (load.kind == TDatabaseSession::TStartLoad::Kind::FirstStart)
        SelectApplicationByIndex(0);

    // The autosave starts only here, after loading and after an application exists; from here on
    // m_started lets closeEvent save.
    m_autosave->start();
    m_list->SetSetting(kSetStartCount, std::to_string(starts + 1));
    m_started = true;
    // Falls back to the first application when the load left none current.
    if (!m_list->CurrentApplication())
        makeCurrent(m_list->GetApplication(0));
    showCurrent();
    refreshSelectors();
    refreshPages(TChange::Records);
    if (m_tabs->currentIndex() == kApplicationTab)
        applicationPage().prepareShow();
    setEnabled(true);
    // After start-up has returned, so that the window is up behind it; decided
    // now, on the database as loaded.
    if (ShowUnpaidAtStartup(*m_list) && !UnpaidCustomers(*m_list, TClock::today()).empty())
        QTimer::singleShot(0, &customerPage(), &TCustomerPage::showUnpaidAtStartup);
    return true;
}

void TMainWindow::reportUnreadableDatabase(const QString& keptAs)
{
    m_ui->showMessage("Tallyvane",
                      "The database " + autoSavePath().toStdString() +
                          " and its backup could not be read. Tallyvane starts with an empty database." +
                          (!keptAs.isEmpty()
                               ? " The unreadable file has been kept as " + keptAs.toStdString() + "."
                               : std::string(" The unreadable file could not be kept: it will be replaced "
                                             "at the next save.")),
                      TIcon::Warning);
}

// Returns false only after telling the user; the error text comes from SaveToFile.
bool TMainWindow::saveDatabase(const QString& path)
{
    std::string error;
    if (m_list->SaveToFile(path, &error))
        return true;
    reportSaveFailure(path, error);
    return false;
}

void TMainWindow::reportSaveFailure(const QString& path, const std::string& error)
{
    m_ui->showMessage("Tallyvane",
                      "The database could not be saved to " + path.toStdString() + ":\n" + error +
                          "\n\nThe previous file has been left as it was.",
                      TIcon::Error);
}

void TMainWindow::changed()
{
    m_autosave->changed();
}

void TMainWindow::changedInBulk()
{
    m_autosave->saveSoon();
}

// The status is painted before the blocking save and set back to Idle afterwards.
void TMainWindow::saveNow()
{
    showStatusNow(QStringLiteral("Saving database to disk..."));
    m_autosave->saveNow();
    setStatus(QStringLiteral("Idle"));
}

void TMainWindow::watchPageEdits()
{
    // What the user types on these pages reaches the records only when they
    // are stored, so the typing itself counts as a change.
    for (TPage* page : {static_cast<TPage*>(&notesPage()), static_cast<TPage*>(&applicationPage())}) {
        for (auto* edit : page->findChildren<QLineEdit*>())
            connect(edit, &QLineEdit::textEdited, this, &TMainWindow::changed);
        for (auto* edit : page->findChildren<QPlainTextEdit*>())
            connect(edit, &QPlainTextEdit::textChanged, this, &TMainWindow::changed);
        for (auto* edit : page->findChildren<QTextEdit*>())
            connect(edit, &QTextEdit::textChanged, this, &TMainWindow::changed);
        for (auto* box : page->findChildren<QComboBox*>())
            connect(box, &QComboBox::activated, this, &TMainWindow::changed);
        for (auto* button : page->findChildren<QAbstractButton*>())
            connect(button, &QAbstractButton::clicked, this, &TMainWindow::changed);
        // Spin boxes count as changed when editing finishes, not at each keystroke.
        for (auto* spin : page->findChildren<QAbstractSpinBox*>())
            connect(spin, &QAbstractSpinBox::editingFinished, this, &TMainWindow::changed);
    }
}

void TMainWindow::bringToFront()
{
    // Clears only the minimized bit, so a maximized window stays maximized.
    setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
    show();
    raise();
    activateWindow();
}

// The checks run in order. A second close, or one before start-up, is accepted without saving; a
// close while the progress form runs, or one a page refuses, is ignored. Otherwise the autosave
// finishes with a final write.
void TMainWindow::closeEvent(QCloseEvent* event)
{
    if (m_closed || !m_started) {
        // Before start-up has loaded anything there is nothing to save; an
        // empty list would otherwise empty the working file.
        if (!m_started && !m_closed) {
            m_closed = true;
            m_autosave->stop();
        }
        event->accept();
        return;
    }
    if (m_progress->running()) {
        event->ignore();
        return;
    }
    if (!confirmLeave()) {
        event->ignore();
        return;
    }
    // Set before saving, so a close event delivered during the save takes the first branch and is
    // accepted.
    m_closed = true;
    // Waits for a running write, then writes what is left.
    std::string error;
    const bool saved = [&] {
        // The busy cursor is scoped to the lambda, so the normal cursor is back before any message
        // box appears.
        const TBusyCursor busy;
        showStatusNow(QStringLiteral("Saving database to disk..."));
        return m_autosave->finish(&error);
    }();
    if (!saved)
        reportSaveFailure(autoSavePath(), error);
    // When the user declines to close after a failed save, the close is undone: m_closed is
    // cleared, the autosave restarted and the event ignored.
    if (!saved && m_ui->ask("Tallyvane",
                            "Close Tallyvane anyway? Everything changed since the last save would be lost.",
                            TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes) {
        m_closed = false;
        m_autosave->start();
        event->ignore();
        return;
    }
    writeWindowState();
    m_list->SetCurrentApplication(nullptr);
    event->accept();
    emit closed();
}

// --- the current application ---------------------------------------------------

void TMainWindow::storeEdits()
{
    for (TPage* page : m_pages)
        page->storeEdits();
}

void TMainWindow::releaseRecords()
{
    for (TPage* page : m_pages)
        page->releaseRecords();
}

void TMainWindow::refreshPages(TChange change)
{
    for (TPage* page : m_pages)
        page->refresh(change);
}

// Edits are stored into the outgoing application before the switch. Choosing a different
// application counts as a change only after start-up.
void TMainWindow::makeCurrent(TSharewareApp* app)
{
    if (m_list->CurrentApplication())
        storeEdits();
    // The file keeps the current application.
    if (m_started && app != m_list->CurrentApplication())
        changed();
    m_list->SetCurrentApplication(app);
    showCurrent();
}

void TMainWindow::showCurrent()
{
    const TSharewareApp* app = m_list->CurrentApplication();
    // -1 clears the selector when no application is current.
    const long index = app ? m_list->IndexOf(app) : -1;
    if (m_selector->currentIndex() != index)
        m_selector->setCurrentIndex(static_cast<int>(index));
    refreshPages(TChange::CurrentApplication);
    updateCommandStates();
}

void TMainWindow::refreshSelectors()
{
    {
        // Signals are blocked so that clearing and refilling the selector emits no index changes.
        const QSignalBlocker block(m_selector);
        m_selector->clear();
        for (const auto& app : m_list->Applications())
            m_selector->addItem(fromRecord(app->Name()));
        m_selector->setCurrentIndex(static_cast<int>(m_list->IndexOf(m_list->CurrentApplication())));
    }
    refreshPages(TChange::Applications);
    updateCommandStates();
}

// Selectors are refilled before showCurrent, so the index it sets exists in the new list.
void TMainWindow::databaseReplaced()
{
    // The start-up load changes nothing the file does not hold.
    if (m_started)
        changed();
    // The records were replaced: show them without storing the old edits.
    releaseRecords();
    moveSmtpPasswordToKeyring(*m_list, m_passwords);
    refreshSelectors();
    showCurrent();
    refreshPages(TChange::Database);
}

// On an empty list it first offers to add an application. An index still out of range returns
// false with nothing changed, so index 0 succeeds only if the dialog added one.
bool TMainWindow::SelectApplicationByIndex(int index)
{
    if (m_list->Empty())
        applicationPage().AddApplicationByDialog();
    if (index < 0 || static_cast<std::size_t>(index) >= m_list->Count())
        return false;
    makeCurrent(m_list->GetApplication(static_cast<std::size_t>(index)));
    refreshSelectors();
    return true;
}

void TMainWindow::applicationChosen(int index)
{
    // By position: the selector lists the applications in list order.
    if (index < 0 || static_cast<std::size_t>(index) >= m_list->Count())
        return;
    // When leaving the current application is refused, the selector is set back to it without
    // signals.
    if (!chooseApplication(m_list->GetApplication(static_cast<std::size_t>(index)))) {
        const QSignalBlocker block(m_selector);
        m_selector->setCurrentIndex(static_cast<int>(m_list->IndexOf(m_list->CurrentApplication())));
    }
}

// Asks each page in turn and stops at the first refusal, so later pages are not asked.
bool TMainWindow::confirmLeave()
{
    for (TPage* page : m_pages)
        if (!page->confirmLeave())
            return false;
    return true;
}

// Choosing the current application again succeeds without asking the pages. Otherwise every page
// must agree, and each is told before the switch.
bool TMainWindow::chooseApplication(TSharewareApp* app)
{
    if (app == m_list->CurrentApplication())
        return true;
    if (!confirmLeave())
        return false;
    for (TPage* page : m_pages)
        page->applicationChanging();
    makeCurrent(app);
    return true;
}

// Edits are stored before any page learns of the change; each page is told, by its index in
// m_pages, whether it is now the visible one.
void TMainWindow::tabChanged(int index)
{
    storeEdits();
    for (int i = 0; i < static_cast<int>(m_pages.size()); ++i)
        m_pages[static_cast<std::size_t>(i)]->tabChanged(i == index);
}

// --- undo ------------------------------------------------------------------------

void TMainWindow::TakeUndoSnapshot(const std::string& label)
{
    // What the pages show belongs to the state the undo returns to.
    storeEdits();
    // The snapshot is written before the undo is offered and the change reported.
    m_list->WriteSnapshot(label);
    offerUndo(label);
}

void TMainWindow::offerUndo(const std::string& label)
{
    m_undoOffered = true;
    // Every undoable command comes through here.
    changed();
    // For the label "Delete customer" the action reads "Undo - Delete customer".
    action(TCommand::Undo)->setText(QStringLiteral("Undo - ") + QString::fromStdString(label));
    updateCommandStates();
}

void TMainWindow::withdrawUndo()
{
    m_undoOffered = false;
    // Back to the plain text with its & shortcut marker.
    action(TCommand::Undo)->setText(QStringLiteral("&Undo"));
    updateCommandStates();
}

// The focused widget's own help context wins. Otherwise the current page supplies one, and with no
// tab selected (index -1) there is none.
THelpContext TMainWindow::helpContextForF1() const
{
    const THelpContext own = helpContextOf(focusWidget());
    if (own != THelpContext::None)
        return own;
    const int tab = m_tabs->currentIndex();
    return tab >= 0 && tab < static_cast<int>(m_pages.size())
               ? m_pages[static_cast<std::size_t>(tab)]->tabHelp()
               : THelpContext::None;
}

} // namespace tv::gui
