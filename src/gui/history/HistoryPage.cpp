/*
 * Shows the current application's version history as a sortable list and runs its add, edit,
 * delete and generate commands. A TRecordRows keeps the record behind each tree row, the sort
 * column and the selection. RebuildHistoryList refills it from the application when the tab
 * becomes active, when the tab is refreshed, and when a command finishes. Each command opens a
 * dialog and passes the input to a THistoryEditor whose undo snapshots go through the main window.
 * It then ends in afterChange, which rebuilds the list, restores a selection and updates the
 * application tab and the command states.
 */
#include "gui/history/HistoryPage.h"

#include "core/ApplicationList.h"
#include "core/DayNumber.h"
#include "core/SharewareApp.h"
#include "gui/MainWindow.h"
#include "gui/applications/ApplicationPage.h"
#include "gui/common/GuiText.h"
#include "gui/history/AddHistoryItemForm.h"
#include "gui/history/HistoryCommon.h"
#include "gui/history/HistoryTextForm.h"
#include "history/HistoryEditor.h"

#include <QDate>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tv::gui {

namespace {

} // namespace

THistoryPage::THistoryPage(TMainWindow& window)
    : TPage(window, "historyPage", THelpContext::HistoryTab, THelpContext::HistoryTab)
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("historyToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHelpContextOf(m_toolBar, THelpContext::HistoryTab);
    window.commands().addTo(m_toolBar, {TCommand::AddHistoryItem, TCommand::EditItem, TCommand::DeleteItem,
                                        kSeparator, TCommand::GenerateHistory});

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("HistoryTree"));
    // The rows must know the tree before any rebuild, since show, select and selected all work on
    // it.
    m_rows.attach(m_tree);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setHeaderLabels({QStringLiteral("None"), QStringLiteral("Version"),
                             QStringLiteral("Release Date"), QStringLiteral("General Release Notes")});
    // RecordRows stores each row's index in column 0 under its own role; that column, headed
    // "None", stays hidden.
    m_tree->setColumnHidden(static_cast<int>(THistoryColumn::None), true);
    m_tree->setColumnWidth(static_cast<int>(THistoryColumn::Version), 110);
    m_tree->setColumnWidth(static_cast<int>(THistoryColumn::ReleaseDate), 110);
    m_tree->header()->setSectionsClickable(true);
    m_tree->header()->setStretchLastSection(true);
    setHelpContextOf(m_tree, THelpContext::HistoryTab);
    // Key presses on the tree reach eventFilter first, which turns Enter, Insert and Delete into
    // commands.
    m_tree->installEventFilter(this);
    connect(m_tree->header(), &QHeaderView::sectionClicked, this,
            [this](int section) { sortByColumn(static_cast<THistoryColumn>(section)); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { mainWindow().updateCommandStates(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { EditItemExecute(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_tree, 1);

    QMenu* popup =
        addContextMenu("historyPopupMenu", {TCommand::AddHistoryItem, TCommand::EditItem,
                                            TCommand::DeleteItem, kSeparator, TCommand::GenerateHistory});
    popup->addAction(QStringLiteral("Help"), this, [] { THelp::showContext(THelpContext::HistoryTab); });
}

QString THistoryPage::caption() const
{
    return QStringLiteral("Version History");
}

TSharewareApp* THistoryPage::app() const
{
    return list().CurrentApplication();
}

void THistoryPage::refresh(TChange change)
{
    (void)change;
    // The kind of change is ignored; every refresh rebuilds the whole list.
    RebuildHistoryList();
}

void THistoryPage::releaseRecords()
{
    m_rows.clear();
}

void THistoryPage::tabChanged(bool active)
{
    // An inactive tab is not rebuilt; it catches up when it becomes active again.
    if (active)
        RebuildHistoryList();
}

void THistoryPage::RebuildHistoryList()
{
    // The selected record is read before show, which clears the tree.
    const THistoryItem* selected = m_rows.selected();
    std::vector<THistoryItem*> rows;
    if (const TSharewareApp* a = app())
        rows = HistoryRows(*a);
    // Without a clicked column, the rows stay in the order HistoryRows returns them.
    if (m_rows.sortColumn())
        SortHistoryRows(rows, *m_rows.sortColumn(), m_rows.ascending());
    m_rows.show(std::move(rows), selected, [](const THistoryItem& h, QTreeWidgetItem& row) {
        row.setText(static_cast<int>(THistoryColumn::Version),
                    fromRecord(HistoryColumnText(h, THistoryColumn::Version)));
        row.setText(static_cast<int>(THistoryColumn::ReleaseDate),
                    shortDateText(qdateFromDay(h.ReleaseDate())));
        row.setText(static_cast<int>(THistoryColumn::Notes),
                    fromRecord(HistoryColumnText(h, THistoryColumn::Notes)));
    });
    mainWindow().updateCommandStates();
}

void THistoryPage::sortByColumn(THistoryColumn column)
{
    m_rows.sortBy(column);
    RebuildHistoryList();
}

THistoryItem* THistoryPage::selectedItem() const
{
    return m_rows.selected();
}

void THistoryPage::selectItem(const THistoryItem* item)
{
    m_rows.select(item);
}

bool THistoryPage::hasSelection() const
{
    return selectedItem() != nullptr;
}

bool THistoryPage::hasItems() const
{
    const TSharewareApp* a = app();
    // False when no application is current or its history list is empty.
    return a && !a->HistoryList().empty();
}

TAddHistoryItemForm& THistoryPage::itemForm()
{
    // Created once, parented to the main window, and reused by both the add and the edit command.
    if (!m_form)
        m_form = new TAddHistoryItemForm(&mainWindow());
    return *m_form;
}

void THistoryPage::afterChange(const THistoryItem* select)
{
    // Rebuilding first restores the prior selection; selectItem then moves it to `select`, and
    // with null or an unshown record it leaves the selection as the rebuild left it.
    RebuildHistoryList();
    selectItem(select);
    // The application tab's current version is shown anew after every command.
    mainWindow().applicationPage().showCurrentVersion();
    mainWindow().updateCommandStates();
}

// --- commands ------------------------------------------------------------------------------

void THistoryPage::AddHistoryItemExecute()
{
    TSharewareApp* a = app();
    if (!a)
        return;
    showPage();
    TAddHistoryItemForm& form = itemForm();
    form.setWindowTitle(QString::fromLatin1(kAddHistoryItemTitle));
    // A new item starts with an empty version and empty notes, dated today as a day number.
    form.setFields({std::string(), dayFromQDate(QDate::currentDate()), std::string()});
    THistoryEditor editor = historyEditor(mainWindow());
    // A refusal leaves the dialog open with what the user entered.
    while (form.exec() == QDialog::Accepted) {
        // On success, the last item of the application's history list is selected.
        if (reportHistoryEdit(mainWindow(), editor.AddHistoryItem(*a, form.fields()))) {
            afterChange(a->HistoryList().back().get());
            return;
        }
    }
    afterChange(selectedItem());
}

void THistoryPage::EditItemExecute()
{
    TSharewareApp* a = app();
    THistoryItem* item = selectedItem();
    if (!a || !item)
        return;
    showPage();
    TAddHistoryItemForm& form = itemForm();
    form.setWindowTitle(QString::fromLatin1(kEditHistoryItemTitle));
    // The dialog opens with the item's current version, date and notes.
    form.setFields({item->Version(), item->ReleaseDate(), item->Notes()});
    THistoryEditor editor = historyEditor(mainWindow());
    // `item` is held across the dialog loop; afterChange reselects it both after a successful edit
    // and after Cancel.
    while (form.exec() == QDialog::Accepted)
        if (reportHistoryEdit(mainWindow(), editor.EditHistoryItem(*a, *item, form.fields())))
            break;
    afterChange(item);
}

void THistoryPage::DeleteItemExecute()
{
    TSharewareApp* a = app();
    THistoryItem* item = selectedItem();
    if (!a || !item)
        return;
    THistoryMessage refusal;
    // A refused deletion shows the editor's reason and asks nothing.
    if (!THistoryEditor::CanDeleteHistoryItem(*a, *item, &refusal)) {
        mainWindow().ui().showMessage(refusal.title, refusal.text, refusal.icon);
        return;
    }
    const THistoryMessage question = THistoryEditor::DeleteHistoryItemQuestion();
    // Any answer but Yes leaves the list unchanged.
    if (mainWindow().ui().ask(question.title, question.text, question.icon, kButtonYes | kButtonNo) !=
        TAnswer::Yes)
        return;
    THistoryEditor editor = historyEditor(mainWindow());
    // The rows point into the list the deletion changes.
    m_rows.clear();
    // Whether the deletion is made or refused, the list is rebuilt with nothing selected.
    reportHistoryEdit(mainWindow(), editor.DeleteHistoryItem(*a, *item));
    afterChange(nullptr);
}

void THistoryPage::GenerateHistoryExecute()
{
    const TSharewareApp* a = app();
    if (!a)
        return;
    showPage();
    // Pending page edits are stored first, because the form builds its document from the
    // application in its constructor.
    mainWindow().storeEdits();
    THistoryTextForm form(*a, mainWindow().ui(), &mainWindow());
    // Saving happens inside the form, so its result is not needed here.
    form.exec();
    afterChange(selectedItem());
}

// --- keys ----------------------------------------------------------------------------------

bool THistoryPage::eventFilter(QObject* watched, QEvent* event)
{
    // Objects other than the tree go straight to the base filter.
    if (watched != m_tree)
        return TPage::eventFilter(watched, event);
    switch (listKeyOf(event)) {
    case TListKey::Edit:
        EditItemExecute();
        // Returning true consumes the key, so the tree does not also act on it.
        return true;
    case TListKey::Add:
        AddHistoryItemExecute();
        return true;
    case TListKey::Delete:
        DeleteItemExecute();
        return true;
    case TListKey::None:
        break;
    }
    return TPage::eventFilter(watched, event);
}

} // namespace tv::gui
