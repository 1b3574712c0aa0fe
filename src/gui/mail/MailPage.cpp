/*
 * Builds the mail tab: a tool bar of stationery and mail commands, a "Write New Mails" sub-tab
 * (stationery list, excluded addresses, editing panel) and an "Outgoing Box" sub-tab. The list's
 * current row is copied into the record list's selected index, and m_filling suppresses the
 * widgets' change handlers while the code fills them itself. Stationery commands open one lazily
 * built dialog, take an undo snapshot before changing records, then refill the list and select a
 * row again. Queueing reads the panel's values over the stored stationery, runs the mail queue and
 * adds the result to the outbox only after the preview is accepted.
 */
#include "gui/mail/MailPage.h"

#include "core/Cp1252.h"
#include "core/ReferenceLists.h"
#include "core/Settings.h"
#include "gui/MainWindow.h"
#include "gui/app/CommandTable.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/GuiText.h"
#include "gui/common/ProgressForm.h"
#include "gui/customers/CustomerPage.h"
#include "gui/customers/CustomerTree.h"
#include "gui/mail/EMailPreviewForm.h"
#include "gui/mail/EditStationeryForm.h"
#include "gui/mail/MakroSkipForm.h"
#include "gui/mail/OutboxView.h"
#include "gui/mail/SelectStationeryForm.h"
#include "gui/mail/StationeryEditor.h"
#include "gui/mail/StationeryMacros.h"
#include "gui/settings/OptionsForm.h"
#include "keygen/KeyGenerators.h"
#include "mail/MailQueue.h"
#include "mail/OutboxSummary.h"
#include "mail/StationeryOperations.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace tv::gui {

namespace {

// The first-change hint is shown once per run of the program.
bool s_hintShown = false;

// Shows a notice's title, text and icon as one message; used when deleting a stationery is
// refused.
void tell(IUserInterface& ui, const TMailNotice& notice)
{
    ui.showMessage(notice.title, notice.text, notice.icon);
}

} // namespace

// Fields are built in their declaration order, so m_palette exists before m_panel receives it. The
// palette and the skip dialog are parented to the main window rather than to this page.
TMailPage::TMailPage(TMainWindow& window)
    : TPage(window, "mailPage", THelpContext::StationeryTab, THelpContext::StationeryTab),
      m_subTabs(new QTabWidget(this)), m_writePage(new QWidget(m_subTabs)),
      m_list(new QListWidget(m_writePage)), m_excluded(new QPlainTextEdit(m_writePage)),
      m_palette(new TStationeryMacros(&window)),
      m_panel(new TStationeryEditor(TStationeryEditor::Kind::Panel, m_palette, m_writePage)),
      m_outbox(new TOutboxView(m_subTabs)), m_skipForm(new TMakroSkipForm(&window))
{
    TCommands& commands = window.commands();
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("stationeryToolBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // kSeparator entries split the buttons into groups: stationery editing, queueing and sending,
    // file transfer, and outbox deletion.
    commands.addTo(bar, {TCommand::AddStationery, TCommand::EditStationery, TCommand::DeleteStationery,
                         kSeparator, TCommand::QueueMail, TCommand::SendMail, kSeparator,
                         TCommand::LoadStationery, TCommand::SaveStationery, TCommand::DownloadStationery,
                         kSeparator, TCommand::DeleteMessage});
    commands.setToolBarLabels({{TCommand::AddStationery, "New"},
                               {TCommand::EditStationery, "Edit"},
                               {TCommand::DeleteStationery, "Delete"},
                               {TCommand::QueueMail, "Queue..."},
                               {TCommand::SendMail, "Send Queued"},
                               {TCommand::LoadStationery, "Load..."},
                               {TCommand::SaveStationery, "Save..."},
                               {TCommand::DownloadStationery, "Download..."},
                               {TCommand::DeleteMessage, "Delete Messages"}});
    // There is no page to download ready-made stationeries from.
    window.action(TCommand::DownloadStationery)
        ->setToolTip(QStringLiteral("No download page for ready-made stationeries is available; load a "
                                    "stationery file (.sta) instead."));

    // "Write New Mails": the list and excluded addresses beside the panel.
    m_writePage->setObjectName(QStringLiteral("writeNewMails"));
    auto* listBox = new QGroupBox(QStringLiteral("Available Stationeries:"), m_writePage);
    m_list->setObjectName(QStringLiteral("stationeryList"));
    m_list->setParent(listBox);
    auto* listLayout = new QVBoxLayout(listBox);
    listLayout->addWidget(m_list);
    // A wrapping label, not a box title: the long caption must not widen this
    // column past what a 1024-pixel window leaves beside the panel.
    auto* excludedBox = new QWidget(m_writePage);
    auto* excludedLabel =
        new QLabel(QStringLiteral("E&xclude customers with the following e-mail addresses:"), excludedBox);
    excludedLabel->setWordWrap(true);
    m_excluded->setObjectName(QStringLiteral("excludedAddresses"));
    m_excluded->setParent(excludedBox);
    m_excluded->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The buddy lets the label's Alt+X mnemonic move the focus into the address box.
    excludedLabel->setBuddy(m_excluded);
    auto* excludedLayout = new QVBoxLayout(excludedBox);
    excludedLayout->addWidget(excludedLabel);
    excludedLayout->addWidget(m_excluded);
    auto* left = new QSplitter(Qt::Vertical, m_writePage);
    left->addWidget(listBox);
    left->addWidget(excludedBox);
    auto* split = new QSplitter(Qt::Horizontal, m_writePage);
    split->addWidget(left);
    split->addWidget(m_panel);
    // With factors 1 and 3, the panel takes three quarters of any extra width and the left column
    // one quarter.
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 3);
    auto* writeLayout = new QVBoxLayout(m_writePage);
    writeLayout->addWidget(split);

    m_subTabs->setObjectName(QStringLiteral("mailSubTabs"));
    m_subTabs->addTab(m_writePage, QStringLiteral("Write New Mails"));
    m_subTabs->addTab(m_outbox, QStringLiteral("Outgoing Box"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar);
    // The stretch factor of 1 gives the sub-tabs all spare height; the tool bar keeps its own
    // size.
    layout->addWidget(m_subTabs, 1);

    // The Outgoing Box's pop-up menu, on its message view only.
    QMenu* popup = addContextMenu("outboxPopupMenu", {TCommand::SendMail, TCommand::DeleteMessage});
    // The page itself keeps the default policy, so only the message view raises the outbox menu.
    setContextMenuPolicy(Qt::DefaultContextMenu);
    m_outbox->messages()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_outbox->messages(), &QWidget::customContextMenuRequested, popup,
            [this, popup](const QPoint& pos) {
                // The request's position is in viewport coordinates, so it is mapped through the
                // viewport rather than through the view.
                popup->popup(m_outbox->messages()->viewport()->mapToGlobal(pos));
            });

    // This also fires when the code sets the row in fillList, selectStationery or clear();
    // m_filling skips those cases, because those callers store the selection and refill the panel
    // themselves. The row is -1 when the list is empty.
    connect(m_list, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_filling)
            return;
        list().SetSelectedStationery(row);
        showSelected();
        mainWindow().updateCommandStates();
    });
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] {
        // A double-click follows the same enabled state as the Edit command, so it does nothing
        // while editing is unavailable.
        if (mainWindow().action(TCommand::EditStationery)->isEnabled())
            EditStationeryExecute();
    });
    auto* deleteKey = new QAction(m_list);
    deleteKey->setShortcut(QKeySequence::Delete);
    // WidgetShortcut limits the Delete key to the list when it has focus, so Delete in the panel
    // or the address box still edits text.
    deleteKey->setShortcutContext(Qt::WidgetShortcut);
    m_list->addAction(deleteKey);
    connect(deleteKey, &QAction::triggered, this,
            [this] { mainWindow().commands().run(TCommand::DeleteStationery); });
    connect(m_panel, &TStationeryEditor::userChanged, this, &TMailPage::panelChanged);
    connect(m_excluded, &QPlainTextEdit::textChanged, this, [this] {
        // Text set by showSelected or queueCurrent runs with m_filling set, so only the user's
        // typing can raise the hint.
        if (!m_filling)
            panelChanged();
    });
    // Outbox selection changes re-evaluate commands such as Delete Messages, which depend on
    // canDeleteMessage.
    connect(m_outbox, &TOutboxView::selectionChanged, &window, &TMainWindow::updateCommandStates);
}

TMailPage::~TMailPage() = default;

QString TMailPage::caption() const
{
    return QStringLiteral("EMail Stationeries");
}

void TMailPage::setHintShown(bool shown)
{
    s_hintShown = shown;
}

// --- showing -------------------------------------------------------------------------

void TMailPage::refresh(TChange change)
{
    // Only a database change refills the list and rebuilds the outbox; every change refreshes the
    // scope text, because the selected customer may have changed.
    if (change == TChange::Database) {
        fillList();
        m_outbox->rebuild(list().OutBox());
    }
    updateScopeText();
}

void TMailPage::releaseRecords()
{
    // Empties the outbox view; a database refresh or refreshOutbox rebuilds it from
    // list().OutBox().
    m_outbox->clearRows();
}

void TMailPage::tabChanged(bool active)
{
    // Leaving or entering the tab drops the panel's temporary changes.
    showSelected();
    if (active)
        updateScopeText();
}

void TMailPage::fillList()
{
    // Set while rebuilding so that the clear() and setCurrentRow() calls do not reach the
    // currentRowChanged handler.
    m_filling = true;
    m_list->clear();
    // The rows are added in the order of Stationeries().Items(); selectedStationery relies on row
    // n being item n.
    for (const auto& s : list().Stationeries().Items())
        m_list->addItem(cp1252ToQString(s->Name()));
    const int count = m_list->count();
    int selected = list().SelectedStationery();
    // A stored index outside the new list is clamped: with 3 items a stored 5 becomes 0, and with
    // no items it becomes -1, which leaves no row current.
    if (selected < 0 || selected >= count)
        selected = count > 0 ? 0 : -1;
    m_list->setCurrentRow(selected);
    // Written explicitly because the row handler was suppressed; it also saves a clamped value
    // back.
    list().SetSelectedStationery(selected);
    // Cleared before showSelected, which sets and clears the flag itself.
    m_filling = false;
    showSelected();
    mainWindow().updateCommandStates();
}

void TMailPage::selectStationery(int index)
{
    m_filling = true;
    // The handler is suppressed so that the selection is stored once, below.
    m_list->setCurrentRow(index);
    m_filling = false;
    // Stores the row the list actually took rather than index, so the stored selection matches
    // what is shown.
    list().SetSelectedStationery(m_list->currentRow());
    showSelected();
    mainWindow().updateCommandStates();
}

TStationery* TMailPage::selectedStationery() const
{
    const int row = m_list->currentRow();
    // Row -1 (empty list or no current row) yields null; any other row maps to the item at the
    // same position.
    return row < 0 ? nullptr : list().Stationeries().At(static_cast<std::size_t>(row));
}

void TMailPage::showSelected()
{
    const TStationery* s = selectedStationery();
    m_filling = true;
    // With no stationery selected, the panel and the address box show a default stationery and
    // empty text.
    m_panel->fill(s ? *s : TStationery());
    m_excluded->setPlainText(s ? fromRecord(s->ExcludedAddresses()) : QString());
    m_filling = false;
}

void TMailPage::showWritePage()
{
    // The macro palette is a separate window parented to the main window, so it is hidden before
    // the page switches.
    m_palette->hide();
    showPage();
    m_subTabs->setCurrentWidget(m_writePage);
}

void TMailPage::updateScopeText()
{
    // Reads the customer selected on the customer tab, which may be null; the panel shows the
    // scope text derived from it.
    const TKunde* customer = mainWindow().customerPage().customerTree()->selectedCustomer();
    m_panel->setSelectedCustomerText(cp1252ToQString(SelectedCustomerScopeText(customer)));
}

void TMailPage::refreshOutbox()
{
    m_outbox->rebuild(list().OutBox());
    mainWindow().updateCommandStates();
}

TStationery TMailPage::panelValues() const
{
    // Starts from a copy of the stored stationery, so the panel's values never reach the stored
    // record.
    TStationery values = selectedStationery() ? *selectedStationery() : TStationery();
    m_panel->store(values);
    values.SetExcludedAddresses(toRecord(m_excluded->toPlainText()));
    return values;
}

void TMailPage::panelChanged()
{
    // The hint appears at most once per run, and never after the "Never remind me again" box has
    // saved "0" to this setting.
    if (s_hintShown || list().Setting(kSetOnlyCurrentApplication) == "0")
        return;
    s_hintShown = true;
    auto* box = new QMessageBox(QMessageBox::Information, TMainWindow::caption(),
                                QStringLiteral("All changes performed to the current stationery are not "
                                               "permanent. In order to change the stationery permanently, "
                                               "please click on \"Edit Stationery\"."),
                                QMessageBox::Ok, this);
    box->setObjectName(QStringLiteral("stationeryHint"));
    // The box deletes itself on close; finished is emitted before that, so the lambda can still
    // read the checkbox, which is the box's child.
    box->setAttribute(Qt::WA_DeleteOnClose);
    auto* never = new QCheckBox(QStringLiteral("Never remind me again"), box);
    box->setCheckBox(never);
    connect(box, &QMessageBox::finished, this, [this, never] {
        if (never->isChecked())
            list().Settings().Set("0", kSetOnlyCurrentApplication);
    });
    // Not modal: the user's typing goes on where it was.
    box->open();
}

// --- commands' states -------------------------------------------------------------------

bool TMailPage::hasStationeries() const
{
    // Selection-dependent commands are enabled only when a row is current; on an empty list the
    // row is -1 and selectedStationery returns null.
    return list().Stationeries().Count() > 0 && selectedStationery() != nullptr;
}

bool TMailPage::canDeleteMessage() const
{
    return m_outbox->hasSelection();
}

bool TMailPage::canSendEMail() const
{
    const TKunde* customer = mainWindow().customerPage().customerTree()->selectedCustomer();
    // No stationery needs to be selected, because EMailSendExecute asks which one to use; it needs
    // a selected customer with a valid address and at least one stationery.
    return customer && IsValidEmailAddress(customer->EMail()) && list().Stationeries().Count() > 0;
}

// --- stationery commands ----------------------------------------------------------------

TEditStationeryForm& TMailPage::stationeryForm()
{
    // Built on first use and reused afterwards; the form keeps a reference to the stationery list
    // and is parented to the main window.
    if (!m_form)
        m_form = new TEditStationeryForm(list().Stationeries(), mainWindow().ui(), m_palette, &mainWindow());
    return *m_form;
}

void TMailPage::AddStationeryExecute()
{
    showWritePage();
    TEditStationeryForm& form = stationeryForm();
    // Passing no stationery being edited means every existing name counts as a clash.
    form.prepare(QStringLiteral("Adding a new stationery..."), NewStationery(), nullptr);
    const int result = form.exec();
    // The palette may have been opened from the dialog, so it is hidden whatever the result.
    m_palette->hide();
    if (result != QDialog::Accepted)
        return;
    // The snapshot precedes the change, so undo returns to the list without the new stationery.
    mainWindow().TakeUndoSnapshot("Add New Stationery");
    const TStationery values = form.values();
    list().Stationeries().AddCopy(values);
    fillList();
    // The new stationery is found by name, not by its expected position, after fillList has
    // rebuilt the rows.
    selectStationery(static_cast<int>(list().Stationeries().IndexOf(values.Name())));
}

void TMailPage::EditStationeryExecute()
{
    TStationery* s = selectedStationery();
    if (!s)
        return;
    showWritePage();
    // The row is remembered before the dialog and is selected again afterwards.
    const int position = m_list->currentRow();
    TEditStationeryForm& form = stationeryForm();
    form.prepare(QStringLiteral("Editing the selected stationery..."), *s, s);
    const int result = form.exec();
    m_palette->hide();
    if (result != QDialog::Accepted)
        return;
    mainWindow().TakeUndoSnapshot("Edit Stationery");
    // The snapshot leaves the records where they are.
    *s = form.values();
    // Sorted again because the dialog may have changed the name.
    list().Stationeries().Sort();
    fillList();
    selectStationery(position);
}

void TMailPage::DeleteStationeryExecute()
{
    const TStationery* s = selectedStationery();
    if (!s)
        return;
    showWritePage();
    IUserInterface& ui = mainWindow().ui();
    // A returned notice means deleting is refused; it is shown and nothing changes.
    if (const auto refused = CannotDeleteStationery(list().Stationeries())) {
        tell(ui, *refused);
        return;
    }
    if (ui.ask("WARNING!", kDeleteStationeryQuestion, TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    // The name is copied first because s points into the list that Remove changes.
    const std::string name = s->Name();
    mainWindow().TakeUndoSnapshot("Delete Stationery");
    list().Stationeries().Remove(name);
    // Selection moves to the first stationery; fillList turns this into -1 if none are left.
    list().SetSelectedStationery(0);
    fillList();
    selectStationery(0);
}

void TMailPage::LoadStationeryExecute()
{
    showWritePage();
    const QString path = TFileDialogs::openStationery(&mainWindow());
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    IUserInterface& ui = mainWindow().ui();
    std::string error;
    // On failure there is no value, and the error text explains why.
    std::optional<TStationery> loaded = ReadStationeryFile(path, &error);
    if (!loaded) {
        ui.showMessage("Tallyvane Error", error, TIcon::Error);
        return;
    }
    // A file from elsewhere may name any file to attach and any sender: the
    // user sees both and keeps them only on purpose.
    bool keepAttachment = false;
    bool keepSender = false;
    // Each question is asked only when the loaded file sets that field. For example, an attachment
    // answered "No" leaves keepAttachment false, and the next call clears that attachment.
    if (!loaded->Attachment().empty())
        keepAttachment = ui.ask("Load Stationery",
                                "This stationery attaches the file " + cp1252ToUtf8(loaded->Attachment()) +
                                    " to every mail. Do you want to keep this attachment?",
                                TIcon::Question, kButtonYes | kButtonNo) == TAnswer::Yes;
    if (!loaded->FromAddress().empty())
        keepSender = ui.ask("Load Stationery",
                            "This stationery sends its mails from " + cp1252ToUtf8(loaded->FromAddress()) +
                                ". Do you want to keep this sender address?",
                            TIcon::Question, kButtonYes | kButtonNo) == TAnswer::Yes;
    ClearAttachmentAndSender(*loaded, keepAttachment, keepSender);
    mainWindow().TakeUndoSnapshot("Load Stationery");
    // The row is then located by the name of the added record, not by the name stored in the file.
    const TStationery* added = AddLoadedStationery(list().Stationeries(), *loaded);
    const std::string name = added->Name();
    fillList();
    selectStationery(static_cast<int>(list().Stationeries().IndexOf(name)));
}

void TMailPage::SaveStationeryExecute()
{
    const TStationery* s = selectedStationery();
    if (!s)
        return;
    showWritePage();
    const QString path = TFileDialogs::saveStationery(&mainWindow());
    if (path.isEmpty())
        return;
    std::string error;
    // A failed write shows the error text; nothing else changes.
    if (!WriteStationeryFile(*s, path, &error))
        mainWindow().ui().showMessage("Tallyvane Error", error, TIcon::Error);
}

void TMailPage::DownloadStationeryExecute()
{
    // The command stays disabled because canDownloadStationeries returns false; this message
    // covers the case where it is still run.
    mainWindow().ui().showMessage("Tallyvane",
                                  "There is no download page for ready-made stationeries. Load a stationery "
                                  "file (.sta) with \"Load Stationery...\" instead.",
                                  TIcon::Information);
}

// --- queueing ------------------------------------------------------------------------------

void TMailPage::QueueMailExecute()
{
    // A stationery must be selected; the customer may be null, and the stationery's recipient
    // scope then decides what is queued.
    if (!selectedStationery())
        return;
    queueCurrent(mainWindow().customerPage().customerTree()->selectedCustomer());
}

bool TMailPage::queueCurrent(TKunde* customer)
{
    TQueueRequest request;
    request.values = panelValues();
    request.application = list().CurrentApplication();
    request.selectedCustomer = customer;
    // Without a current application nothing is queued and the page stays where it is.
    if (!request.application)
        return false;
    // The page is not switched only when no customer is given and the stationery addresses the
    // selected customer.
    if (customer || request.values.RecipientScope() != kScopeSelectedCustomer)
        showWritePage();
    // The application takes over what its tab shows.
    mainWindow().storeEdits();

    TMailEnvironment env;
    env.list = &list();
    env.ui = &mainWindow().ui();
    // A dialog set by a test takes precedence over the real skip form.
    env.skipDialog = m_skipOverride ? m_skipOverride : m_skipForm;
    env.progress = mainWindow().progressForm();
    env.keyGenerators = &mainWindow().keyGenerators();
    // Gives the queue run a way to open the options dialog, modally, at the mail page or the
    // author page.
    env.openSettings = [this](TSettingsPage page) {
        TOptionsForm dlg(list(), mainWindow().ui(), mainWindow().passwords(), &mainWindow());
        dlg.setPage(page == TSettingsPage::EMailSettings ? TOptionsForm::kMailPage
                                                         : TOptionsForm::kAuthorPage);
        dlg.exec();
    };
    TQueueResult result = TMailQueue(env).QueueStationery(request);
    // The user sees the excluded addresses as the run cleaned them.
    if (!result.cleanedExcludedAddresses.empty() || !m_excluded->toPlainText().contains(QLatin1Char('@'))) {
        // Reached when the run returned cleaned addresses, or when the box holds no '@' at all, so
        // text without addresses is replaced by the run's list, which may be empty; m_filling
        // keeps this from raising the hint.
        m_filling = true;
        m_excluded->setPlainText(fromRecord(result.cleanedExcludedAddresses));
        m_filling = false;
    }
    bool queued = false;
    // Only a ready result is previewed; accepting it moves the messages into the outbox and shows
    // that tab, and cancelling discards them.
    if (result.Ready()) {
        TEMailPreviewForm preview(result, &mainWindow());
        if (preview.exec() == QDialog::Accepted) {
            result.Accept(list().OutBox());
            m_outbox->rebuild(list().OutBox());
            m_subTabs->setCurrentWidget(m_outbox);
            queued = true;
        } else {
            result.Discard();
        }
    }
    // Reached on every path after the run, including a result that was not ready.
    mainWindow().setStatus(QStringLiteral("Idle"));
    mainWindow().updateCommandStates();
    return queued;
}

void TMailPage::EMailSendExecute()
{
    TCustomerTree* tree = mainWindow().customerPage().customerTree();
    TKunde* customer = tree->selectedCustomer();
    if (!customer || list().Stationeries().Count() == 0)
        return;
    // The customer's application becomes current first, because queueCurrent queues for the
    // current application.
    if (customer->Application() && customer->Application() != list().CurrentApplication()) {
        mainWindow().makeCurrent(customer->Application());
    }
    QStringList names;
    for (const auto& s : list().Stationeries().Items())
        names << cp1252ToQString(s->Name());
    const QString prompt = QStringLiteral("Please choose which Email stationery should be sent to ") +
                           cp1252ToQString(customer->FirstName() + " " + customer->LastName() +
                                           " (e-mail: " + customer->EMail() + ") ");
    // The selection form starts at the list's current row.
    TSelectStationeryForm select(prompt, names, m_list->currentRow(), &mainWindow());
    // A negative choice means no stationery was picked.
    if (select.exec() != QDialog::Accepted || select.chosen() < 0)
        return;
    const TStationery* chosen = list().Stationeries().At(static_cast<std::size_t>(select.chosen()));
    // A stationery aimed at more than the selected customer needs a "Yes" before it is used.
    if (chosen->RecipientScope() != kScopeSelectedCustomer &&
        mainWindow().ui().ask("Tallyvane - Warning!",
                              "You have chosen a stationery that addresses more than one customer, this does "
                              "usually not make any sense - do you really want to proceed?",
                              TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    // Selecting it refills the panel, so panelValues uses the chosen stationery and no earlier
    // panel edits.
    selectStationery(select.chosen());
    updateScopeText();
    queueCurrent(customer);
}

// --- the Outgoing Box ---------------------------------------------------------------------

void TMailPage::DeleteMessageExecute()
{
    // The outbox is shown first, even when no message turns out to be selected.
    showPage();
    m_subTabs->setCurrentWidget(m_outbox);
    const std::vector<TOutgoingMessage*> selected = m_outbox->selectedMessages();
    if (selected.empty())
        return;
    // The question counts the view's selected rows; the deletion uses the message pointers
    // gathered above.
    const int rows = static_cast<int>(m_outbox->messages()->selectionModel()->selectedRows().size());
    if (mainWindow().ui().ask("Warning", DeleteMessagesQuestion(static_cast<std::size_t>(rows)),
                              TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    mainWindow().TakeUndoSnapshot("Delete Message");
    // The rows are cleared before the messages are deleted, so the view holds no rows for removed
    // messages until it is rebuilt.
    m_outbox->clearRows();
    DeleteMessages(list().OutBox(), selected);
    m_outbox->rebuild(list().OutBox());
    mainWindow().updateCommandStates();
}

} // namespace tv::gui
