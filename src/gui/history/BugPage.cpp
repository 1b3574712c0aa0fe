/*
 * Implements the bugs and change requests tab: a tool bar and context menu of bug commands, kind
 * and done filters, and a tree of the current application's entries. Every change of filter, sort
 * column or data goes through RebuildBugList, which takes the passing entries from BugRows, sorts
 * them once a column has been clicked and gives them to m_rows to show while keeping the
 * selection. The commands share one lazily created TAddBugForm and a THistoryEditor, and finish
 * through afterChange, which rebuilds, reselects and updates the command states. eventFilter turns
 * keys pressed in the tree into the add, edit and delete commands.
 */
#include "gui/history/BugPage.h"

#include "core/ApplicationList.h"
#include "core/SharewareApp.h"
#include "gui/MainWindow.h"
#include "gui/common/GuiText.h"
#include "gui/history/AddBugForm.h"
#include "gui/history/BugTree.h"
#include "gui/history/HistoryCommon.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRadioButton>
#include <QToolBar>
#include <QVBoxLayout>

#include <iterator>

namespace tv::gui {

namespace {

// The columns as shown, with their widths.
struct TShownColumn
{
    TBugColumn column;
    int width;
};
// The order here is the visual order from left to right; the None column is not listed and stays
// hidden. The last width counts for little, as the header stretches its last section.
constexpr TShownColumn kShownColumns[] = {{TBugColumn::Type, 110},           {TBugColumn::Priority, 60},
                                          {TBugColumn::Importance, 80},      {TBugColumn::ReportedBy, 120},
                                          {TBugColumn::FixedInVersion, 120}, {TBugColumn::Description, 404}};

} // namespace

TBugPage::TBugPage(TMainWindow& window) : TPage(window, "bugPage", THelpContext::BugTab, THelpContext::BugTab)
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("bugToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHelpContextOf(m_toolBar, THelpContext::BugTab);
    window.commands().addTo(m_toolBar, {TCommand::AddBug, TCommand::EditBug, TCommand::DeleteBug, kSeparator,
                                        TCommand::BugFixed});

    auto* filters = new QWidget(this);
    auto* fl = new QHBoxLayout(filters);
    fl->setContentsMargins(0, 0, 0, 0);
    fl->addWidget(new QLabel(QStringLiteral("Show:"), filters));
    m_all = new QRadioButton(QStringLiteral("&All Entries"), filters);
    m_all->setObjectName(QStringLiteral("allEntriesSwitch"));
    m_bugs = new QRadioButton(QStringLiteral("&Bugs"), filters);
    m_bugs->setObjectName(QStringLiteral("bugsSwitch"));
    m_changeRequests = new QRadioButton(QStringLiteral("&Change Requests"), filters);
    m_changeRequests->setObjectName(QStringLiteral("changeRequestsSwitch"));
    m_hideDone = new QCheckBox(QStringLiteral("&Don't show fixed/implemented items"), filters);
    m_hideDone->setObjectName(QStringLiteral("hideDoneBox"));
    // The group's ids are the TBugKindFilter values, but filterChosen reads the buttons
    // themselves.
    auto* kinds = new QButtonGroup(this);
    kinds->addButton(m_all, static_cast<int>(TBugKindFilter::All));
    kinds->addButton(m_bugs, static_cast<int>(TBugKindFilter::Bugs));
    kinds->addButton(m_changeRequests, static_cast<int>(TBugKindFilter::ChangeRequests));
    m_all->setChecked(true);
    for (QWidget* w : {static_cast<QWidget*>(m_all), static_cast<QWidget*>(m_bugs),
                       static_cast<QWidget*>(m_changeRequests), static_cast<QWidget*>(m_hideDone)})
        fl->addWidget(w);
    // idToggled fires for the button being unchecked as well; only the newly checked one leads to
    // a rebuild, so one switch rebuilds once.
    connect(kinds, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            filterChosen();
    });
    connect(m_hideDone, &QCheckBox::toggled, this, &TBugPage::filterChosen);

    m_tree = new TBugTree(this);
    m_rows.attach(m_tree);
    m_tree->setRootIsDecorated(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setAllColumnsShowFocus(true);
    // Seven columns whose logical indexes are the TBugColumn values; None gets a caption but is
    // hidden.
    m_tree->setColumnCount(7);
    QStringList captions(7);
    captions[static_cast<int>(TBugColumn::None)] = QStringLiteral("None");
    captions[static_cast<int>(TBugColumn::Type)] = QStringLiteral("Type");
    captions[static_cast<int>(TBugColumn::Priority)] = QStringLiteral("Priority");
    captions[static_cast<int>(TBugColumn::ReportedBy)] = QStringLiteral("Reported by");
    captions[static_cast<int>(TBugColumn::Description)] = QStringLiteral("Description");
    captions[static_cast<int>(TBugColumn::FixedInVersion)] = QStringLiteral("Fixed in Version");
    captions[static_cast<int>(TBugColumn::Importance)] = QStringLiteral("Importance");
    m_tree->setHeaderLabels(captions);
    m_tree->setColumnHidden(static_cast<int>(TBugColumn::None), true);
    QHeaderView* header = m_tree->header();
    header->setStretchLastSection(true);
    header->setSectionsClickable(true);
    // Moves each listed column to visual position visual + 1, so Type lands at 1 and Description
    // at 6, and the one column left over, the hidden None, ends at position 0.
    for (int visual = 0; visual < static_cast<int>(std::size(kShownColumns)); ++visual) {
        const int logical = static_cast<int>(kShownColumns[visual].column);
        header->moveSection(header->visualIndex(logical), visual + 1);
        m_tree->setColumnWidth(logical, kShownColumns[visual].width);
    }
    setHelpContextOf(m_tree, THelpContext::BugTab);
    // Lets eventFilter see the tree's key events before the tree does.
    m_tree->installEventFilter(this);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int section) { sortByColumn(static_cast<TBugColumn>(section)); });
    connect(m_tree, &QTreeWidget::itemSelectionChanged, this, [this] { mainWindow().updateCommandStates(); });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this] { EditBugExecute(); });
    // Text dropped on the tree opens the add dialog with that text as the description.
    connect(m_tree, &TBugTree::textDropped, this, &TBugPage::AddBugWithText);

    // The filters on a line of their own, so the commands are never cut off.
    fl->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_toolBar);
    layout->addWidget(filters);
    layout->addWidget(m_tree, 1);

    QMenu* popup = addContextMenu("bugPopupMenu", {TCommand::AddBug, TCommand::EditBug, TCommand::DeleteBug,
                                                   kSeparator, TCommand::BugFixed});
    // The menu's Help entry opens the tab's help context.
    popup->addAction(QStringLiteral("&Help"), this, [] { THelp::showContext(THelpContext::BugTab); });
}

QString TBugPage::caption() const
{
    return QStringLiteral("Bugs and Change Requests");
}

TSharewareApp* TBugPage::app() const
{
    return list().CurrentApplication();
}

void TBugPage::refresh(TChange change)
{
    (void)change;
    // Every kind of change leads to a full rebuild.
    RebuildBugList();
}

void TBugPage::releaseRecords()
{
    // Empties the shown rows, so none of them still points at records being released.
    m_rows.clear();
}

void TBugPage::filterChosen()
{
    // Change requests take precedence over bugs; with neither checked the filter is All.
    m_filter.kind = m_changeRequests->isChecked() ? TBugKindFilter::ChangeRequests
                    : m_bugs->isChecked()         ? TBugKindFilter::Bugs
                                                  : TBugKindFilter::All;
    m_filter.hideDone = m_hideDone->isChecked();
    RebuildBugList();
}

void TBugPage::RebuildBugList()
{
    // Taken before the rebuild, so m_rows.show can select the same entry again if it still passes
    // the filter.
    const TBug* selected = m_rows.selected();
    std::vector<TBug*> rows;
    // Without a current application the list stays empty.
    if (const TSharewareApp* a = app())
        rows = BugRows(*a, m_filter);
    // No sort column until a header is clicked, so the rows stay in the order BugRows gives them.
    if (m_rows.sortColumn())
        SortBugRows(rows, *m_rows.sortColumn(), m_rows.ascending());
    // Only the shown columns get text; priority and importance are right-aligned as numbers.
    m_rows.show(std::move(rows), selected, [](const TBug& bug, QTreeWidgetItem& row) {
        for (const TShownColumn& c : kShownColumns)
            row.setText(static_cast<int>(c.column), fromRecord(BugColumnText(bug, c.column)));
        for (TBugColumn number : {TBugColumn::Priority, TBugColumn::Importance})
            row.setTextAlignment(static_cast<int>(number), Qt::AlignRight | Qt::AlignVCenter);
    });
    // The rebuild may have changed or dropped the selection, which the commands' states depend on.
    mainWindow().updateCommandStates();
}

void TBugPage::sortByColumn(TBugColumn column)
{
    m_rows.sortBy(column);
    RebuildBugList();
}

TBug* TBugPage::selectedBug() const
{
    return m_rows.selected();
}

void TBugPage::selectBug(const TBug* bug)
{
    m_rows.select(bug);
}

bool TBugPage::hasSelection() const
{
    return selectedBug() != nullptr;
}

bool TBugPage::canMarkFixed() const
{
    const TBug* bug = selectedBug();
    return bug && bug->IsOpen();
}

TAddBugForm& TBugPage::bugForm()
{
    // Created on first use and parented to the main window, so Qt deletes it with the window;
    // every later command reuses it.
    if (!m_form)
        m_form = new TAddBugForm(&mainWindow());
    return *m_form;
}

void TBugPage::afterChange(const TBug* select)
{
    // Rebuild before selecting, so that select finds the entry among the new rows.
    RebuildBugList();
    selectBug(select);
    mainWindow().updateCommandStates();
}

// --- commands ------------------------------------------------------------------------------

void TBugPage::AddBugExecute()
{
    // The add command starts with no description.
    AddBugWithText(QString());
}

void TBugPage::AddBugWithText(const QString& text)
{
    TSharewareApp* a = app();
    // Without a current application there is nothing to add to.
    if (!a)
        return;
    showPage();
    TAddBugForm& form = bugForm();
    form.setWindowTitle(QString::fromLatin1(kAddBugTitle));
    form.setChoices(ReportedForChoices(*a), FixedInChoices(*a));
    // The initial fields come from tv::AddBugWithText, given the text and the fields of the last
    // stored add.
    form.setFields(tv::AddBugWithText(toRecord(text), m_previousUse));
    THistoryEditor editor = historyEditor(mainWindow());
    // A refusal leaves the dialog open with what the user entered.
    while (form.exec() == QDialog::Accepted) {
        const TBugFields fields = form.fields();
        if (reportHistoryEdit(mainWindow(), editor.AddBug(*a, fields))) {
            // Only a stored entry updates m_previousUse, so a cancelled dialog leaves the next
            // defaults as they were.
            m_previousUse = fields;
            // Selects the entry at the back of the application's bug list.
            afterChange(a->BugList().back().get());
            return;
        }
    }
}

void TBugPage::EditBugExecute()
{
    TSharewareApp* a = app();
    TBug* bug = selectedBug();
    if (!a || !bug)
        return;
    showPage();
    TAddBugForm& form = bugForm();
    form.setWindowTitle(QString::fromLatin1(kEditBugTitle));
    form.setChoices(ReportedForChoices(*a), FixedInChoices(*a));
    TBugFields fields;
    fields.kind = IsChangeRequest(*bug) ? TBug::kChangeRequest : TBug::kBug;
    fields.reportedForVersion = bug->ReportedForVersion();
    fields.fixedInVersion = bug->FixedInVersion();
    fields.reportedBy = bug->ReportedBy();
    fields.description = bug->Description();
    fields.priority = bug->Priority();
    fields.importance = bug->Importance();
    form.setFields(fields);
    THistoryEditor editor = historyEditor(mainWindow());
    // The same retry loop as for adding; afterChange runs after a cancel as well, so the list is
    // rebuilt either way.
    while (form.exec() == QDialog::Accepted)
        if (reportHistoryEdit(mainWindow(), editor.EditBug(*a, *bug, form.fields())))
            break;
    afterChange(bug);
}

void TBugPage::DeleteBugExecute()
{
    TSharewareApp* a = app();
    TBug* bug = selectedBug();
    if (!a || !bug)
        return;
    const THistoryMessage question = THistoryEditor::DeleteBugQuestion();
    // Any answer other than Yes leaves the entry in place.
    if (mainWindow().ui().ask(question.title, question.text, question.icon, kButtonYes | kButtonNo) !=
        TAnswer::Yes)
        return;
    showPage();
    THistoryEditor editor = historyEditor(mainWindow());
    // The rows point into the list the deletion changes.
    m_rows.clear();
    reportHistoryEdit(mainWindow(), editor.DeleteBug(*a, *bug));
    // Nothing is selected afterwards, as the deleted entry is gone.
    afterChange(nullptr);
}

void TBugPage::BugFixedExecute()
{
    TSharewareApp* a = app();
    TBug* bug = selectedBug();
    if (!a || !bug)
        return;
    THistoryEditor editor = historyEditor(mainWindow());
    // The page is brought forward only when the change was stored; the list is rebuilt in both
    // cases.
    if (reportHistoryEdit(mainWindow(), editor.MarkFixed(*a, *bug)))
        showPage();
    afterChange(bug);
}

// --- keys ----------------------------------------------------------------------------------

bool TBugPage::eventFilter(QObject* watched, QEvent* event)
{
    // Events of any other watched object go to the base class unchanged.
    if (watched != m_tree)
        return TPage::eventFilter(watched, event);
    // A recognised key runs its command and returns true, so the tree does not act on the key too;
    // any other event goes on to the base class.
    switch (listKeyOf(event)) {
    case TListKey::Edit:
        EditBugExecute();
        return true;
    case TListKey::Add:
        AddBugExecute();
        return true;
    case TListKey::Delete:
        DeleteBugExecute();
        return true;
    case TListKey::None:
        break;
    }
    return TPage::eventFilter(watched, event);
}

} // namespace tv::gui
