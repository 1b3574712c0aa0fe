/*
 * Runs the "Customer Database" tab: it builds the toolbar, the "Show:" switch, the customer tree
 * and its popup menu, and carries out the customer commands. Each command collects input in a
 * dialog and asks the main window for an undo snapshot. It then changes the records through
 * library calls and updates the tree, either row by row or with a full rebuild. Two fields carry
 * state between calls: m_reselect keeps a selection across a change of application, and m_keptView
 * keeps the tree's view from before its rows were released so the next rebuild can restore it.
 * Rows must be removed or cleared before the records they point at are deleted or replaced.
 */
#include "gui/customers/CustomerPage.h"

#include "core/Clock.h"
#include "core/CustomerEditing.h"
#include "core/CustomerRollback.h"
#include "core/FreeMemory.h"
#include "core/Settings.h"
#include "gui/MainWindow.h"
#include "gui/app/CommandTable.h"
#include "gui/common/BusyCursor.h"
#include "gui/common/GuiText.h"
#include "gui/customers/AddCustomerForm.h"
#include "gui/customers/CopyCustomerForm.h"
#include "gui/customers/CustomerFindForm.h"
#include "gui/customers/CustomerTree.h"
#include "gui/import/ImportFileForm.h"
#include "gui/import/ParsingResults.h"
#include "gui/import/SingleNotificationForm.h"
#include "gui/tools/PromisedToPayForm.h"
#include "import/ImportDriver.h"
#include "import/SingleImport.h"
#include "keygen/KeyGenerators.h"
#include "tools/UnpaidOrders.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QRadioButton>
#include <QStatusBar>
#include <QToolBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace tv::gui {

namespace {

// The window's single-import dialogs; the list lets go of its rows before the
// import removes a replaced entry.
class TWindowSingleImport : public TSingleImportDialogs
{
public:
    // The base gets the window's list and the window as parent; fromClipboard is passed through
    // unchanged.
    TWindowSingleImport(TMainWindow& window, bool fromClipboard, TCustomerTree& tree)
        : TSingleImportDialogs(window.list(), &window, fromClipboard), m_window(window), m_tree(tree)
    {
    }
    // Runs before the import alters any record, so the undo step holds the state from before the
    // notification.
    void changing() override { m_window.TakeUndoSnapshot("Import Notification"); }
    // Every row is dropped, not only the replaced entry's row, so none can point at the removed
    // record; the caller rebuilds the list when the result reports a replacement.
    void removingCustomer(const TKunde&) override { m_tree.clearRows(); }

private:
    TMainWindow& m_window;
    TCustomerTree& m_tree;
};

// Reads a stored setting as an integer: "3" gives 3, while an empty or non-numeric text fails
// toInt and gives the fallback.
int settingInt(const TApplicationList& list, int index, int fallback)
{
    bool ok = false;
    const int v = QString::fromStdString(list.Setting(index)).toInt(&ok);
    return ok ? v : fallback;
}

} // namespace

// Until the main window reports it has started, the count label keeps "Loading Customers...", the
// same text updateCounts shows.
TCustomerPage::TCustomerPage(TMainWindow& window)
    : TPage(window, "customerPage", THelpContext::CustomerTab, THelpContext::CustomerTab),
      m_count(new QLabel(QStringLiteral("Loading Customers..."))),
      m_onlyCurrent(new QRadioButton(QStringLiteral("Only Customers For This Application"), this)),
      m_allCustomers(new QRadioButton(QStringLiteral("All Customers "), this)),
      m_tree(new TCustomerTree(list(), this)), m_popup(new QMenu(this))
{
    // The count of customers shown sits in the window's top toolbar.
    m_count->setObjectName(QStringLiteral("customerCount"));
    m_count->setContentsMargins(8, 0, 8, 0);
    // As a permanent status bar widget, the label stays visible when temporary status messages are
    // shown.
    window.statusBar()->addPermanentWidget(m_count);

    TCommands& commands = window.commands();
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("customerToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHelpContextOf(bar, THelpContext::CustomerToolBar);
    commands.addTo(bar, {TCommand::AddCustomer, TCommand::EditCustomer, TCommand::DeleteSelectedCustomers,
                         TCommand::CopyCustomer, kSeparator, TCommand::ImportFromFile,
                         TCommand::ImportFromClipBoard, kSeparator, TCommand::FindCustomer,
                         TCommand::ManageMailingList, kSeparator, TCommand::EMailSend, TCommand::LetterSend,
                         kSeparator, TCommand::ChooseCustomerColumns});
    // The toolbar shows text only, so these shorter captions replace the commands' menu texts on
    // its buttons.
    commands.setToolBarLabels({{TCommand::AddCustomer, "Add"},
                               {TCommand::EditCustomer, "Edit"},
                               {TCommand::DeleteSelectedCustomers, "Delete"},
                               {TCommand::CopyCustomer, "Copy To..."},
                               {TCommand::ImportFromFile, "Import File..."},
                               {TCommand::ImportFromClipBoard, "Import Clipboard..."},
                               {TCommand::FindCustomer, "Find"},
                               {TCommand::ManageMailingList, "Newsletter"},
                               {TCommand::EMailSend, "EMail"},
                               {TCommand::LetterSend, "Letter"},
                               {TCommand::ChooseCustomerColumns, "Columns"}});

    auto* show = new QHBoxLayout;
    show->addWidget(new QLabel(QStringLiteral("Show:"), this));
    m_onlyCurrent->setObjectName(QStringLiteral("onlyCurrentSwitch"));
    m_allCustomers->setObjectName(QStringLiteral("allCustomersSwitch"));
    // "Only current" is the default until readSettings applies the stored choice.
    m_onlyCurrent->setChecked(true);
    show->addWidget(m_onlyCurrent);
    show->addWidget(m_allCustomers);
    show->addStretch(1);
    // Both radio buttons share this page as parent, so Qt makes them mutually exclusive. A change
    // in either direction toggles m_onlyCurrent, so this one connection catches both.
    connect(m_onlyCurrent, &QRadioButton::toggled, this, &TCustomerPage::applyCustomerFilter);

    setHelpContextOf(m_tree, THelpContext::CustomerTab);
    m_popup->setObjectName(QStringLiteral("customerPopupMenu"));
    commands.addTo(m_popup, {TCommand::AddCustomer, TCommand::EditCustomer, TCommand::DeleteSelectedCustomers,
                             TCommand::CopyCustomer, TCommand::SetToRegistered, kSeparator,
                             TCommand::ImportFromFile, TCommand::ImportFromClipBoard, TCommand::FindCustomer,
                             TCommand::ManageMailingList, kSeparator, TCommand::EMailSend,
                             TCommand::LetterSend, kSeparator, TCommand::ChooseCustomerColumns, kSeparator});
    m_popup->addAction(QStringLiteral("&Help"), this,
                       [] { THelp::showTopic(QStringLiteral("IDH_Customer_Database_Toolbar")); });
    // The page and the tree open the same popup. For the tree, Qt reports the click position in
    // viewport coordinates, so the position is mapped from the viewport.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_tree)}) {
        w->setContextMenuPolicy(Qt::CustomContextMenu);
        QWidget* at = w == m_tree ? m_tree->viewport() : w;
        connect(w, &QWidget::customContextMenuRequested, this,
                [this, at](const QPoint& pos) { m_popup->popup(at->mapToGlobal(pos)); });
    }
    // The tree's double-click and key requests go through the command table, the same path the
    // toolbar and menu use.
    connect(m_tree, &TCustomerTree::editRequested, this,
            [&commands] { commands.run(TCommand::EditCustomer); });
    connect(m_tree, &TCustomerTree::addRequested, this, [&commands] { commands.run(TCommand::AddCustomer); });
    connect(m_tree, &TCustomerTree::deleteRequested, this,
            [&commands] { commands.run(TCommand::DeleteSelectedCustomers); });
    // Dropped text is imported as a single notification with fromClipboard false.
    connect(m_tree, &TCustomerTree::textDropped, this,
            [this](const QString& text) { ImportSingleNotification(text, false); });
    // Command states depend on both the selection and the current row, so a change to either one
    // refreshes them.
    connect(m_tree->selectionModel(), &QItemSelectionModel::selectionChanged, &window,
            &TMainWindow::updateCommandStates);
    connect(m_tree->selectionModel(), &QItemSelectionModel::currentChanged, &window,
            &TMainWindow::updateCommandStates);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addLayout(show);
    // With stretch factor 1, the tree takes all the spare height.
    layout->addWidget(m_tree, 1);
}

// Both forms are parented to the main window rather than this page, so without these deletes they
// would outlive the page.
TCustomerPage::~TCustomerPage()
{
    // The dialogs hold the list and the records.
    delete m_findForm;
    delete m_customerForm;
}

QString TCustomerPage::caption() const
{
    return QStringLiteral("Customer Database");
}

void TCustomerPage::applicationChanging()
{
    // Consumed by refresh(TChange::CurrentApplication) once the new application is in place.
    m_reselect = m_tree->selectedCustomer();
}

void TCustomerPage::refresh(TChange change)
{
    const TSharewareApp* app = list().CurrentApplication();
    switch (change) {
    case TChange::CurrentApplication:
        // The label names the current application; with no application, the generic text is shown.
        m_onlyCurrent->setText(app ? QStringLiteral("Only customers for ") + fromRecord(app->Name())
                                   : QStringLiteral("Only Customers For This Application"));
        if (m_findForm)
            m_findForm->setApplicationName(app ? fromRecord(app->Name()) : QString());
        // The filter clears the selection; a customer still shown gets it back.
        applyCustomerFilter();
        // std::exchange empties m_reselect, so the customer is reselected at most once. It is
        // reselected only when still shown. For example, with "Only current" checked, a customer
        // of application A is not reselected after switching to B.
        if (const TKunde* selected = std::exchange(m_reselect, nullptr);
            selected && (!m_onlyCurrent->isChecked() || selected->Application() == app))
            m_tree->SelectCustomer(selected);
        break;
    case TChange::Applications:
        // Showing all customers only differs from the filtered view with two or more applications;
        // with Count() == 1 the button is disabled.
        m_allCustomers->setEnabled(list().Count() > 1);
        updateCounts();
        break;
    case TChange::Records:
    case TChange::Database:
        // Before start-up no rebuild is done for record changes.
        if (mainWindow().started())
            RebuildCustomerList();
        break;
    }
}

// m_reselect may point at a record about to be released, so it is dropped; the view is kept before
// the rows go.
void TCustomerPage::releaseRecords()
{
    m_reselect = nullptr;
    keepView();
    m_tree->clearRows();
}

void TCustomerPage::readSettings()
{
    // Any stored value other than "0", including an empty one, selects "Only current".
    const bool onlyCurrent = list().Setting(kSetOnlyCurrentApplication) != "0";
    {
        // Nothing is loaded yet: the first rebuild applies the filter.
        const QSignalBlocker block(m_onlyCurrent);
        (onlyCurrent ? m_onlyCurrent : m_allCustomers)->setChecked(true);
    }
    m_tree->setLayoutText(list().Setting(kSetColumnLayout));
    // Sort column and direction fall back to 1 when their settings don't parse.
    m_tree->setSortState(settingInt(list(), kSetSortColumn, 1), settingInt(list(), kSetSortDirection, 1));
}

void TCustomerPage::writeSettings()
{
    // Written as "1"/"0", matching readSettings' test against "0".
    list().SetSetting(kSetOnlyCurrentApplication, m_onlyCurrent->isChecked() ? "1" : "0");
    list().SetSetting(kSetColumnLayout, m_tree->layoutText());
    list().SetSetting(kSetSortColumn, std::to_string(m_tree->sortColumn()));
    list().SetSetting(kSetSortDirection, std::to_string(m_tree->sortDirection()));
}

void TCustomerPage::updateCounts()
{
    // Before start-up no counts are taken; the label keeps the loading text.
    if (!mainWindow().started()) {
        m_count->setText(QStringLiteral("Loading Customers..."));
        return;
    }
    const TSharewareApp* app = list().CurrentApplication();
    // The count is per application when the filter is on and an application exists, and otherwise
    // across all applications. "is" is used for exactly one and "are" otherwise, zero included.
    if (m_onlyCurrent->isChecked() && app)
        m_count->setText(QStringLiteral("There %1 %2 for %3 in the database.")
                             .arg(app->CustomerCount() == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                                  countOf(app->CustomerCount(), "customer", "customers"),
                                  fromRecord(app->Name())));
    else {
        const auto all = static_cast<long long>(list().AllCustomers().size());
        m_count->setText(QStringLiteral("There %1 %2 for all applications in the database.")
                             .arg(all == 1 ? QStringLiteral("is") : QStringLiteral("are"),
                                  countOf(all, "customer entry", "customer entries")));
    }
}

// An empty list keeps nothing, so a later rebuild does not restore a view with no rows.
void TCustomerPage::keepView()
{
    // Only the first of several releases sees the rows.
    if (!m_keptView && m_tree->model()->rowCount() > 0)
        m_keptView = m_tree->viewState();
}

void TCustomerPage::showChangesSinceSnapshot()
{
    // Row by row where the snapshot tells what changed; else the whole list.
    TCustomerRollback changes;
    // When the snapshot cannot be planned as customer changes, the whole list is rebuilt, with the
    // view kept for the rebuild to restore.
    if (!changes.Plan(list())) {
        keepView();
        RebuildCustomerList();
        return;
    }
    // Doomed and changed customers are refreshed in one call; the tree decides per row what to
    // show.
    std::vector<TKunde*> rows = changes.Doomed();
    const std::vector<TKunde*> changed = changes.Changed();
    rows.insert(rows.end(), changed.begin(), changed.end());
    m_tree->RefreshCustomerRows(rows);
    updateCounts();
}

// Plans the rollback against the list's snapshot; without a plan, nothing is touched and false is
// returned.
bool TCustomerPage::rollBackCustomers()
{
    TCustomerRollback rollback;
    if (!rollback.Plan(list()))
        return false;
    // A customer about to be removed must not be reselected later, so m_reselect is dropped when
    // it matches one.
    for (const TKunde* c : rollback.Doomed())
        if (c == m_reselect)
            m_reselect = nullptr;
    // The rows let go of the customers about to go.
    const bool removed = m_tree->removeCustomers(rollback.Doomed());
    // If the tree cannot remove just those rows, all rows go and the view is kept; the rebuild
    // after Apply restores it.
    if (!removed) {
        keepView();
        m_tree->clearRows();
    }
    if (!rollback.Apply(list()))
        return false;
    // Restored customers are refreshed row by row only when the removal above worked; otherwise
    // the rebuild covers them.
    if (removed)
        m_tree->RefreshCustomerRows(rollback.Restored());
    else
        RebuildCustomerList();
    updateCounts();
    return true;
}

void TCustomerPage::RebuildCustomerList()
{
    // Shown before the work, without running other events in the middle of it.
    mainWindow().showStatusNow(QStringLiteral("Rebuilding customer list..."));
    // The filter is applied after the rebuild and the kept view restored last, so the view applies
    // to the filtered rows. std::exchange empties m_keptView so it is used once.
    m_tree->RebuildCustomerList();
    mainWindow().setStatus(QStringLiteral("Idle"));
    applyCustomerFilter();
    if (m_keptView)
        m_tree->restoreViewState(*std::exchange(m_keptView, std::nullopt));
}

void TCustomerPage::applyCustomerFilter()
{
    // Before start-up the tree is left unfiltered, but the counts and command states are still
    // updated.
    if (mainWindow().started()) {
        const bool onlyCurrent = m_onlyCurrent->isChecked();
        // The busy cursor lasts to the end of this block, covering the filtering.
        const TBusyCursor busy;
        m_tree->SetCustomerFilter(onlyCurrent ? list().CurrentApplication() : nullptr);
        if (m_findForm)
            m_findForm->setOnlyCurrent(onlyCurrent);
    }
    updateCounts();
    mainWindow().updateCommandStates();
}

bool TCustomerPage::hasSelection() const
{
    // Asked for every command on every change of the selection: no list of
    // the selected rows is made for it.
    return m_tree->selectionModel()->hasSelection();
}

bool TCustomerPage::canCopy() const
{
    // Copying needs another application as target, so two or more applications must exist.
    return hasSelection() && list().Count() > 1;
}

void TCustomerPage::ChooseCustomerColumnsExecute()
{
    // The dialog starts from the tree's visible columns; only an accepted choice is applied.
    TChooseColumnsForm dlg(m_tree->columnsVisible(), &mainWindow());
    if (dlg.exec() == QDialog::Accepted)
        m_tree->setColumnsVisible(dlg.chosen());
}

TAddCustomerForm& TCustomerPage::customerForm()
{
    // The form is created on first use and reused afterwards; the key generator callback is set
    // once, here.
    if (!m_customerForm) {
        m_customerForm = new TAddCustomerForm(list(), &mainWindow());
        m_customerForm->setObjectName(QStringLiteral("AddCustomerForm"));
        m_customerForm->keyGenerator = [this](const std::string& application,
                                              const TCustomerFormData& form) -> std::optional<std::string> {
            // No code is produced when the application is unknown, has no key generator library,
            // or the generator reports failure.
            TSharewareApp* app = list().FindByName(application);
            if (!app || app->Details().KeyGeneratorLibrary().empty())
                return std::nullopt;
            const TKeyGenResult r = mainWindow().keyGenerators().CallKeyGenerator(
                *app, form.firstName, form.lastName, form.company, SystemTimeFromDay(form.purchaseDate),
                form.licenses, nullptr, true, form.customData);
            if (!r.ok)
                return std::nullopt;
            return r.code;
        };
    }
    // Letter availability is refreshed from the window's LetterSend action each time the form is
    // fetched.
    m_customerForm->setLetterSendEnabled(mainWindow().action(TCommand::LetterSend)->isEnabled());
    // Not the EMailSend command's state: that needs a selected customer, and a
    // customer being added is not selected yet. The command runs once he is.
    m_customerForm->setEMailSendAvailable(list().Stationeries().Count() > 0);
    return *m_customerForm;
}

void TCustomerPage::customerAdded(TKunde* customer)
{
    // Refreshing the row first gives SelectCustomer a row to select.
    m_tree->RefreshCustomerRow(customer);
    updateCounts();
    // Selecting refreshes the commands through the selection's signals.
    m_tree->SelectCustomer(customer);
}

void TCustomerPage::followCustomerForm(int result)
{
    // "Apply and Send EMail" / "Apply and Print Letter": the window's command
    // for the customer just stored.
    if (result == TAddCustomerForm::Send)
        mainWindow().commands().run(TCommand::EMailSend);
    else if (result == TAddCustomerForm::Print)
        mainWindow().commands().run(TCommand::LetterSend);
}

// Each form result other than Cancelled and Ok stores the customer and reopens the form for
// another one with a new number; Ok stores it and ends.
void TCustomerPage::AddCustomerExecute()
{
    TSharewareApp* current = list().CurrentApplication();
    // Without a current application there is nothing to add to.
    if (!current)
        return;
    showPage();
    TAddCustomerForm& form = customerForm();
    form.clearForAdd();
    for (;;) {
        // Read again each round: adding to another application makes that one current.
        current = list().CurrentApplication();
        form.prepareAdd(current->Name(), list().NewCustomerNumber(0));
        const TAddCustomerForm::Result result = form.run();
        if (result == TAddCustomerForm::Cancelled)
            return;
        const TCustomerFormData entered = form.formData();
        mainWindow().TakeUndoSnapshot("Add New Customer");
        TSharewareApp* app = list().FindByName(entered.application);
        // An application name not found in the list falls back to the current one.
        if (!app)
            app = current;
        TKunde* added = app->AddCustomer(CreateCustomerFromForm(*app, entered));
        // When the customer went to another application, that one becomes current so the new row
        // is shown.
        if (app != current) {
            mainWindow().makeCurrent(app);
            mainWindow().refreshSelectors();
        }
        customerAdded(added);
        followCustomerForm(result);
        showPage();
        if (result == TAddCustomerForm::Ok)
            return;
    }
}

void TCustomerPage::EditCustomerExecute()
{
    TKunde* customer = m_tree->selectedCustomer();
    if (!customer)
        return;
    const TSharewareApp* current = list().CurrentApplication();
    // With the filter on and the current application holding no customers, nothing is edited.
    if (m_onlyCurrent->isChecked() && current && current->CustomerCount() == 0)
        return;
    showPage();
    TAddCustomerForm& form = customerForm();
    form.prepareEdit(*customer);
    const TAddCustomerForm::Result result = form.run();
    if (result == TAddCustomerForm::Cancelled)
        return;
    mainWindow().TakeUndoSnapshot("Edit Customer");
    // Every entry of the same person, the edited one included.
    m_tree->RefreshCustomerRows(StoreEditedCustomer(list(), *customer, form.formData()));
    // The rows were just refreshed, so the edited customer is selected again.
    m_tree->SelectCustomer(customer);
    followCustomerForm(result);
}

void TCustomerPage::DeleteSelectedCustomersExecute()
{
    showPage();
    const std::vector<TKunde*> selected = m_tree->selectedCustomers();
    if (selected.empty())
        return;
    if (mainWindow().ui().ask(
            "WARNING!",
            "You are about to delete " +
                countOf(static_cast<long long>(selected.size()), "customer entry", "customer entries")
                    .toStdString() +
                " from the database. Do you really want to proceed?",
            TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    // The snapshot is taken only after confirmation, so a declined deletion adds no undo step.
    mainWindow().TakeUndoSnapshot("Delete Customers");
    // The rows point at the records about to go: out with them first. A few
    // rows go one by one, keeping the list as it is; many, with a rebuild.
    const int first = m_tree->firstSelectedRow();
    const bool removed = m_tree->removeCustomers(selected);
    if (!removed)
        m_tree->clearRows();
    // The records are deleted only after the rows have let go of them; when the rows were all
    // cleared instead, a rebuild follows.
    DeleteCustomers(list(), selected);
    if (!removed)
        RebuildCustomerList();
    updateCounts();
    // The row that followed the deleted ones takes their place.
    m_tree->selectRow(first);
}

void TCustomerPage::CopyCustomerExecute()
{
    showPage();
    TKunde* customer = m_tree->selectedCustomer();
    if (!customer)
        return;
    // The same two-application condition as canCopy, checked again in case the command runs while
    // it does not hold.
    if (list().Count() < 2) {
        mainWindow().ui().showMessage(
            "This function is currently unavailable.",
            "There must be at least 2 applications in the database for this function to work.", TIcon::Error);
        return;
    }
    // Offered targets are every application except the customer's own.
    std::vector<std::string> names;
    for (const auto& app : list().Applications())
        if (app.get() != customer->Application())
            names.push_back(app->Name());
    const std::string text = "You are about to copy " + customer->FirstName() + " " + customer->LastName() +
                             " (e-mail address: " + customer->EMail() + ") to another application.";
    TCopyCustomerForm dlg(text, names, &mainWindow());
    dlg.setUserInterface(&mainWindow().ui());
    // The dialog reopens when the customer already exists in the chosen target, until a copy
    // succeeds or the user cancels.
    for (;;) {
        if (dlg.exec() != QDialog::Accepted)
            return;
        TSharewareApp* target = list().FindByName(dlg.chosenApplication());
        // A chosen name that matches no application ends the command.
        if (!target)
            return;
        mainWindow().TakeUndoSnapshot("Copy Customer");
        TKunde* copy = CopyCustomerTo(list(), *customer, *target, dlg.licenses(), TClock::today());
        if (!copy) {
            mainWindow().ui().showMessage(
                "Tallyvane Error",
                "This customer is already entered as a customer for " + cp1252ToUtf8(target->Name()) +
                    ". No action has been performed. Please choose another application or another "
                    "customer to copy or press Cancel.",
                TIcon::Error);
            continue;
        }
        // The target application's registration codes are updated to include the copy.
        mainWindow().keyGenerators().UpdateRegistrationCodes(*target, false, false);
        m_tree->RefreshCustomerRow(copy);
        updateCounts();
        // Under "Only current" the customer's application is current and the copy belongs to
        // another one, so the copy is hidden and is selected only when all customers are shown.
        if (m_allCustomers->isChecked())
            m_tree->SelectCustomer(copy);
        return;
    }
}

void TCustomerPage::SetToRegisteredExecute()
{
    showPage();
    if (!m_tree->selectedCustomer())
        return;
    const TSharewareApp* current = list().CurrentApplication();
    if (m_onlyCurrent->isChecked() && current && current->CustomerCount() == 0)
        return;
    const std::vector<TKunde*> selected = m_tree->selectedCustomers();
    // A snapshot is taken only if at least one selected customer is not yet registered, so a
    // change with no effect adds no undo step.
    if (std::any_of(selected.begin(), selected.end(),
                    [](const TKunde* c) { return c && c->Status() != kStatusRegistered; }))
        mainWindow().TakeUndoSnapshot("Set To Registered");
    // Refreshes the rows of the customers that SetToRegistered returns.
    m_tree->RefreshCustomerRows(SetToRegistered(selected));
}

void TCustomerPage::FindCustomerExecute()
{
    showPage();
    // The find form is created once. Its filterChosen sets the switch; an actual change there
    // reapplies the filter through toggled.
    if (!m_findForm) {
        m_findForm = new TCustomerFindForm(*m_tree, &mainWindow());
        m_findForm->setUserInterface(&mainWindow().ui());
        connect(m_findForm, &TCustomerFindForm::filterChosen, this, [this](bool onlyCurrent) {
            (onlyCurrent ? m_onlyCurrent : m_allCustomers)->setChecked(true);
        });
        connect(m_findForm, &TCustomerFindForm::customerFound, this, [this] { showPage(); });
    }
    const TSharewareApp* app = list().CurrentApplication();
    // Opened with the current application's name and the switch's state.
    m_findForm->open(app ? fromRecord(app->Name()) : QString(), m_onlyCurrent->isChecked());
}

// --- imports ------------------------------------------------------------------------------

void TCustomerPage::ImportFromFileExecute()
{
    // A file import needs a current application to import into.
    TSharewareApp* app = list().CurrentApplication();
    if (!app)
        return;
    showPage();
    TImportFileForm dlg(fromRecord(app->Name()), &mainWindow());
    if (dlg.exec() != QDialog::Accepted)
        return;
    mainWindow().storeEdits();
    TImportRequest request;
    request.application = app;
    request.path = dlg.path();
    // Combines the dialog's order date with the current time of day.
    request.fallbackOrderDate = QDateTime(dlg.orderDate(), TClock::now().time());
    request.addToMailingList = dlg.addToMailingList();
    request.undoLabel = "Import From File";
    // Called by the import for each application whose registration codes must be brought up to
    // date.
    request.updateRegistrationCodes = [this](TSharewareApp& target) {
        mainWindow().keyGenerators().UpdateRegistrationCodes(target, false, false);
    };
    // A cancelled run restores the whole database: the rows let go of the
    // records first. A completed one only adds and changes customers.
    request.restoreSnapshot = [this] {
        keepView();
        m_tree->clearRows();
        list().RestoreSnapshot();
    };
    // The lambda's scope limits the busy cursor to the import itself, so the result dialogs below
    // show the normal cursor.
    const TImportResult result = [&] {
        const TBusyCursor busy;
        return ImportCustomersFromPath(list(), request);
    }();
    // Not completed: the undo step is withdrawn. If restoreSnapshot cleared the rows, m_keptView
    // is set and the rebuild shows the restored records.
    if (!result.completed) {
        mainWindow().withdrawUndo();
        if (m_keptView)
            RebuildCustomerList();
        return;
    }
    // Completed: undo is offered under the request's label, and only the customers changed since
    // the snapshot are refreshed.
    mainWindow().offerUndo(request.undoLabel);
    mainWindow().changedInBulk();
    showChangesSinceSnapshot();
    ReturnFreeMemory();
    TParsingResults results(result.imported, result.duplicates, result.failed, list().Paths().dataDir,
                            &mainWindow());
    results.exec();
    // Nothing read: say why, as the clipboard import does.
    if (result.imported == 0 && result.duplicates == 0)
        if (const std::string report = DiagnoseImportFile(*list().CurrentApplication(), request.path);
            !report.empty())
            showImportDiagnosis(list(), &mainWindow(), QStringLiteral("file"), report);
}

void TCustomerPage::ImportFromClipBoardExecute()
{
    showPage();
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    // No clipboard data, data without text, or empty text all end with this message.
    if (!clip || !clip->hasText() || clip->text().isEmpty()) {
        mainWindow().ui().showMessage(
            "Tallyvane Error",
            "Customer import from clipboard failed as the clipboard does not seem to contain a text",
            TIcon::Error);
        return;
    }
    // fromClipboard is true here, unlike for dropped text.
    ImportSingleNotification(clip->text(), true);
}

void TCustomerPage::ImportSingleNotification(const QString& text, bool fromClipboard)
{
    // A single notification needs a current application.
    if (!list().CurrentApplication())
        return;
    mainWindow().storeEdits();
    // The dialogs object lives through the import: its hooks take the undo snapshot and clear the
    // rows before an entry is replaced.
    TWindowSingleImport dialogs(mainWindow(), fromClipboard, *m_tree);
    const TSingleImportResult result =
        tv::ImportSingleNotification(list(), toRecord(text), dialogs, [this](TSharewareApp& app) {
            mainWindow().keyGenerators().UpdateRegistrationCodes(app, false, false);
        });
    // A replacement cleared every row through removingCustomer, so the list is rebuilt.
    if (result.replaced)
        RebuildCustomerList();
    // The existing entry that received the licences gets its row refreshed.
    if (result.licencesAddedTo)
        m_tree->RefreshCustomerRow(result.licencesAddedTo);
    if (TKunde* added = result.added) {
        // A customer added to another application would be hidden by the filter, so all customers
        // are shown; the toggle reapplies the filter before customerAdded selects it.
        if (m_onlyCurrent->isChecked() && added->Application() != list().CurrentApplication())
            m_allCustomers->setChecked(true);
        customerAdded(added);
    }
}

// --- unpaid orders --------------------------------------------------------------------------

void TCustomerPage::editFromReview(TKunde* customer)
{
    // The customer may belong to any application, so all customers are shown. applyCustomerFilter
    // is called directly because setChecked emits no toggled when the button is already checked.
    m_allCustomers->setChecked(true);
    applyCustomerFilter();
    m_tree->SelectCustomer(customer);
    // EditCustomerExecute edits the tree's selected customer, which was just set.
    EditCustomerExecute();
}

void TCustomerPage::UnpaidLicensesExecute()
{
    TPromisedToPayForm dlg(list(), &mainWindow());
    dlg.editCustomer = [this](TKunde* c) { editFromReview(c); };
    dlg.runList();
}

void TCustomerPage::showUnpaidAtStartup()
{
    // When the start-up review is not wished, nothing is shown.
    if (!ShowUnpaidAtStartup(list()))
        return;
    TPromisedToPayForm dlg(list(), &mainWindow());
    dlg.editCustomer = [this](TKunde* c) { editFromReview(c); };
    // fillList returns the number of entries; with none, the review is not opened.
    if (dlg.fillList() == 0)
        return;
    dlg.runList();
}

} // namespace tv::gui
