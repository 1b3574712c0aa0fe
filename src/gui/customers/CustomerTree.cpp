/*
 * Shows the customer records of a TApplicationList in a sortable tree view that allows selecting
 * many rows. A list model over the records feeds a filter proxy, and the view sits on the proxy,
 * so every row number the view reports is a proxy row: SelectCustomer maps from source rows, and
 * the other methods read customers through customerAt. The header's resize signal keeps m_widths
 * current, so a hidden column comes back at its last width; the layout text stores column order,
 * width and visibility. An empty or default layout sets m_fitPending, which makes the first
 * rebuild that has rows fit the widths to their content. viewState and restoreViewState carry the
 * selection, the current row and the top row across a replacement of the records by a string key
 * built from customer fields, and keys and drops leave the view as signals.
 */
#include "gui/customers/CustomerTree.h"

#include "core/Kunde.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"
#include "gui/common/BusyCursor.h"
#include "gui/common/TextDrop.h"

#include <QDialogButtonBox>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <unordered_map>

namespace tv::gui {

// m_filter is built on m_model, which the header declares first and so is constructed first;
// swapping the two declarations would hand the proxy an unbuilt model.
TCustomerTree::TCustomerTree(TApplicationList& list, QWidget* parent)
    : QTreeView(parent), m_model(list), m_filter(m_model)
{
    setObjectName(QStringLiteral("CustomerTree"));
    // The view sees only the proxy, so every index and row number in this class belongs to
    // m_filter, not to m_model.
    setModel(&m_filter);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    // Equal row heights let the view place 200,000 rows without measuring them.
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    // Order notifications can be dragged here from a mail program.
    setAcceptDrops(true);
    setDropIndicatorShown(false);
    QHeaderView* h = header();
    h->setSectionsMovable(true);
    h->setSectionsClickable(true);
    h->setStretchLastSection(false);
    h->setSortIndicatorShown(true);
    h->setFirstSectionMovable(true);
    // Stored layouts hold columns narrower than the style's minimum.
    h->setMinimumSectionSize(8);
    // Each column is remembered at 120 pixels until the layout text or a resize gives it its own
    // width.
    m_widths.fill(120);
    // Each resize is recorded so that a column hidden later reappears at its last width; the zero
    // size of a hidden section and indices out of range are skipped.
    connect(h, &QHeaderView::sectionResized, this, [this](int logical, int, int size) {
        if (size > 0 && logical >= 0 && logical < kCustomerColumnCount)
            m_widths[static_cast<std::size_t>(logical)] = size;
    });
    connect(h, &QHeaderView::sectionClicked, this, [this](int logical) {
        // A click on the sorted column reverses it; any other sorts ascending.
        const Qt::SortOrder order =
            m_filter.sortColumn() == logical && m_filter.sortOrder() == Qt::AscendingOrder
                ? Qt::DescendingOrder
                : Qt::AscendingOrder;
        // The indicator is set with header signals blocked so that this change emits no
        // sortIndicatorChanged of its own.
        const QSignalBlocker block(header());
        header()->setSortIndicator(logical, order);
        // The selected customer is taken before the sort and selected again after it, so it stays
        // selected and is scrolled back into sight at its new row.
        const TKunde* selected = selectedCustomer();
        // The busy cursor lasts for this scope, covering the sort and the reselection.
        const TBusyCursor busy;
        m_filter.sort(logical, order);
        SelectCustomer(selected);
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] { emit editRequested(); });
    // The header's own menu shows and hides single columns; column 0 is the
    // empty main column, which the chooser does not offer either.
    h->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is built afresh at each request, with one checked entry per column from 1 up; a
    // toggle goes through setColumnsVisible, so a column that is shown again gets back its
    // remembered width.
    connect(h, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        QMenu menu(this);
        for (int i = 1; i < kCustomerColumnCount; ++i) {
            QAction* a = menu.addAction(customerColumnCaption(i));
            a->setCheckable(true);
            a->setChecked(!header()->isSectionHidden(i));
            connect(a, &QAction::toggled, this, [this, i](bool on) {
                auto visible = columnsVisible();
                visible[static_cast<std::size_t>(i)] = on;
                setColumnsVisible(visible);
            });
        }
        // pos arrives in the coordinates of the header's viewport, so it is mapped from there;
        // exec blocks until the menu closes.
        menu.exec(header()->viewport()->mapToGlobal(pos));
    });
    // An empty layout text applies whatever parseColumnLayout yields for it and sets m_fitPending,
    // so the first rebuild that has rows fits the widths.
    setLayoutText(std::string());
}

void TCustomerTree::dragEnterEvent(QDragEnterEvent* event)
{
    // Qt allows the drop only if both the enter and the move are accepted, so both share the same
    // test.
    acceptTextDrag(event);
}

void TCustomerTree::dragMoveEvent(QDragMoveEvent* event)
{
    acceptTextDrag(event);
}

void TCustomerTree::dropEvent(QDropEvent* event)
{
    // The dropped text is passed on unparsed as textDropped.
    takeTextDrop(this, event, [this](const QString& text) { emit textDropped(text); });
}

void TCustomerTree::RebuildCustomerList()
{
    // The proxy sorts a new mapping itself, after a reset as after a filter
    // switch: no second sort here.
    m_model.rebuild();
    // The fit runs once: on the first rebuild after a default layout that has rows, because with
    // no rows sizeHintForColumn has nothing to measure.
    if (m_fitPending && m_model.rowCount() > 0) {
        m_fitPending = false;
        fitColumnsToContents();
    }
}

void TCustomerTree::fitColumnsToContents()
{
    // The stored default widths suit a smaller font than today's desktops
    // use; until the user sets his own, the columns take what their header
    // and the first rows need, within reason.
    QHeaderView* h = header();
    // Hidden columns are skipped, so their remembered widths stay as they are.
    for (int c = 0; c < kCustomerColumnCount; ++c) {
        if (h->isSectionHidden(c))
            continue;
        // A header hint of 60 and a content width of 350 give 280 after the clamp; a hint of 20
        // and a content width of 30 give 40.
        const int wanted = std::max(h->sectionSizeHint(c), sizeHintForColumn(c));
        h->resizeSection(c, std::clamp(wanted, 40, 280));
    }
}

namespace {

// Names one customer entry across a replacement of the records.
std::string customerKey(const TKunde& c)
{
    // The customer number comes first, because restoreViewState cuts each key at the first NUL to
    // get the number back.
    std::string key(c.text(TKunde::kCustomerNumber));
    for (const TKunde::Text part : {TKunde::kLastName, TKunde::kFirstName, TKunde::kEMail}) {
        // NUL separators keep the fields apart, so number "12" with last name "AB" and number
        // "12A" with last name "B" make different keys; two entries with all fields equal share a
        // key.
        key += '\0';
        key += c.text(part);
    }
    key += '\0';
    // An entry without an application ends its key with an empty part.
    if (c.Application())
        key += c.Application()->Name();
    return key;
}

} // namespace

TCustomerTree::TViewState TCustomerTree::viewState() const
{
    TViewState state;
    for (const TKunde* c : selectedCustomers())
        state.selected.push_back(customerKey(*c));
    // The current row is recorded whether or not it is selected.
    if (const QModelIndex current = currentIndex(); current.isValid())
        if (const TKunde* c = m_filter.customerAt(current.row()))
            state.current = customerKey(*c);
    // The row under point (1,1) of the viewport is the topmost visible one; it is kept by key
    // because rows move once the records are replaced.
    if (const QModelIndex top = indexAt(QPoint(1, 1)); top.isValid())
        if (const TKunde* c = m_filter.customerAt(top.row()))
            state.top = customerKey(*c);
    // The raw scroll value is the fallback for when the top customer cannot be found again.
    state.scroll = verticalScrollBar()->value();
    return state;
}

void TCustomerTree::restoreViewState(const TViewState& state)
{
    // Maps each wanted key to its proxy row, with -1 until a row is found.
    std::unordered_map<std::string, int> wanted;
    for (const std::string& key : state.selected)
        wanted.emplace(key, -1);
    // An empty current or top key means none was recorded, so it is not searched for.
    for (const std::string* key : {&state.current, &state.top})
        if (!key->empty())
            wanted.emplace(*key, -1);
    // Customer numbers first: a full key is made only for the few that match.
    std::unordered_map<std::string, int> numbers;
    // The part before the first NUL is the customer number, the first field of every key.
    for (const auto& [key, row] : wanted)
        numbers.emplace(key.substr(0, key.find('\0')), 0);
    const int rows = m_filter.rowCount();
    // Each row is tested by its customer number alone, and the full key is built only for rows
    // whose number is wanted; if the same key matches two rows, the later row wins. With an empty
    // number set the scan is skipped.
    for (int row = 0; row < rows && !numbers.empty(); ++row) {
        const TKunde* c = m_filter.customerAt(row);
        if (!numbers.count(std::string(c->text(TKunde::kCustomerNumber))))
            continue;
        if (const auto it = wanted.find(customerKey(*c)); it != wanted.end())
            it->second = row;
    }
    // Yields -1 both for keys never wanted and for keys that matched no row.
    const auto rowFor = [&wanted](const std::string& key) {
        const auto it = wanted.find(key);
        return it == wanted.end() ? -1 : it->second;
    };
    clearSelection();
    QItemSelection selection;
    for (const std::string& key : state.selected)
        if (const int row = rowFor(key); row >= 0)
            selection.select(m_filter.index(row, 0), m_filter.index(row, kCustomerColumnCount - 1));
    // The current index is set with NoUpdate so that setting it leaves the selection alone; the
    // next step then replaces the selection with the rows that were found.
    if (const int row = rowFor(state.current); row >= 0)
        selectionModel()->setCurrentIndex(m_filter.index(row, 0), QItemSelectionModel::NoUpdate);
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    // The saved top customer goes back to the top when it is found; otherwise the old scroll value
    // is used, which may now show other rows.
    if (const int row = rowFor(state.top); row >= 0)
        scrollTo(m_filter.index(row, 0), QAbstractItemView::PositionAtTop);
    else
        verticalScrollBar()->setValue(state.scroll);
}

void TCustomerTree::clearRows()
{
    m_model.clear();
}

bool TCustomerTree::removeCustomers(const std::vector<TKunde*>& customers)
{
    // The model's answer is passed through; false tells the caller that it must rebuild instead.
    return m_model.removeCustomers(customers);
}

void TCustomerTree::RefreshCustomerRow(TKunde* customer)
{
    // An appended row stays at the end until the next sort; the filter
    // decides whether it is seen.
    m_model.refreshCustomer(customer);
}

void TCustomerTree::RefreshCustomerRows(const std::vector<TKunde*>& customers)
{
    m_model.refreshCustomers(customers);
}

void TCustomerTree::SetCustomerFilter(const TSharewareApp* onlyApp)
{
    // The old selection is dropped rather than carried into the new set of rows.
    clearSelection();
    m_filter.setOnlyApplication(onlyApp);
}

void TCustomerTree::SelectCustomer(const TKunde* customer)
{
    // The selection is cleared first, so a null, unknown or filtered-out customer leaves nothing
    // selected.
    clearSelection();
    if (!customer)
        return;
    // rowOf gives a source row, -1 for a customer the model does not hold.
    const int sourceRow = m_model.rowOf(customer);
    if (sourceRow < 0)
        return;
    // The leftmost shown column: a hidden one has no place on screen to
    // scroll to.
    int column = 0;
    // Walks the visual order: if the columns were moved so that logical 3 is leftmost and logical
    // 0 is hidden, column becomes 3. If every column is hidden it stays 0.
    for (int visual = 0; visual < header()->count(); ++visual) {
        if (!header()->isSectionHidden(header()->logicalIndex(visual))) {
            column = header()->logicalIndex(visual);
            break;
        }
    }
    // An invalid index here means the filter hides the customer.
    const QModelIndex index = m_filter.mapFromSource(m_model.index(sourceRow, column));
    if (!index.isValid())
        return;
    // A row out of sight becomes the top row, not the bottom one; asked
    // before making it current, which would scroll it to the nearest edge.
    const bool inSight = viewport()->rect().contains(visualRect(index));
    setCurrentIndex(index);
    // ClearAndSelect with Rows makes the whole row the only selection.
    selectionModel()->select(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    if (!inSight)
        scrollTo(index, QAbstractItemView::PositionAtTop);
}

TKunde* TCustomerTree::selectedCustomer() const
{
    const QModelIndex current = currentIndex();
    // The current row is preferred when it is selected; otherwise the first entry of selectedRows
    // is used, which need not be the topmost. With nothing selected the result is nullptr.
    if (current.isValid() && selectionModel()->isRowSelected(current.row(), current.parent()))
        return m_filter.customerAt(current.row());
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? nullptr : m_filter.customerAt(rows.first().row());
}

int TCustomerTree::firstSelectedRow() const
{
    int first = -1;
    // selectedRows comes in no guaranteed row order, hence the scan for the smallest row.
    for (const QModelIndex& r : selectionModel()->selectedRows())
        if (first < 0 || r.row() < first)
            first = r.row();
    return first;
}

void TCustomerTree::selectRow(int row)
{
    const int count = m_filter.rowCount();
    if (row < 0 || count == 0) {
        clearSelection();
        return;
    }
    // Clamped to the last row: with 10 rows, row 12 selects row 9. A negative row or an empty list
    // only clears the selection.
    SelectCustomer(m_filter.customerAt(std::min(row, count - 1)));
}

int TCustomerTree::selectedCount() const
{
    return static_cast<int>(selectionModel()->selectedRows().size());
}

std::vector<TKunde*> TCustomerTree::selectedCustomers() const
{
    QModelIndexList rows = selectionModel()->selectedRows();
    // Sorting by proxy row gives the customers in their order on screen.
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<TKunde*> customers;
    customers.reserve(static_cast<std::size_t>(rows.size()));
    for (const QModelIndex& r : rows)
        customers.push_back(m_filter.customerAt(r.row()));
    return customers;
}

void TCustomerTree::setSortState(int column, int direction)
{
    // Only directions 1 and 2 with a column in range sort; anything else sorts by -1, which
    // returns the proxy to source order, and clears the indicator.
    if (column < 0 || column >= kCustomerColumnCount || direction < 1 || direction > 2) {
        m_filter.sort(-1);
        const QSignalBlocker block(header());
        header()->setSortIndicator(-1, Qt::AscendingOrder);
        return;
    }
    const Qt::SortOrder order = direction == 2 ? Qt::DescendingOrder : Qt::AscendingOrder;
    // As with a header click, the indicator is set with signals blocked before the proxy sorts.
    const QSignalBlocker block(header());
    header()->setSortIndicator(column, order);
    m_filter.sort(column, order);
}

int TCustomerTree::sortColumn() const
{
    return m_filter.sortColumn();
}

int TCustomerTree::sortDirection() const
{
    if (m_filter.sortColumn() < 0)
        return 0;
    // Maps Qt's order back to the settings' form: ascending 1, descending 2.
    return m_filter.sortOrder() == Qt::DescendingOrder ? 2 : 1;
}

void TCustomerTree::setLayoutText(const std::string& text)
{
    // Widths are fitted to content only for an empty or the default layout; any stored layout
    // keeps its widths.
    m_fitPending = text.empty() || text == kDefaultColumnLayout;
    QHeaderView* h = header();
    const std::vector<TColumnLayoutEntry> layout = parseColumnLayout(text);
    // Each entry is moved to its position in turn, so earlier positions are already settled when
    // later ones move; columns the layout does not name keep their place and width.
    for (int position = 0; position < static_cast<int>(layout.size()); ++position) {
        const TColumnLayoutEntry& e = layout[static_cast<std::size_t>(position)];
        const int from = h->visualIndex(e.index);
        if (from != position)
            h->moveSection(from, position);
        m_widths[static_cast<std::size_t>(e.index)] = e.width;
        // The section is shown for the resize and hidden afterwards if the entry says so, and
        // m_widths keeps the width for a later show.
        h->setSectionHidden(e.index, false);
        h->resizeSection(e.index, e.width);
        h->setSectionHidden(e.index, !e.visible);
    }
}

std::string TCustomerTree::layoutText() const
{
    const QHeaderView* h = header();
    std::vector<TColumnLayoutEntry> layout;
    // Written in visual order, so the text keeps the order the user gave the columns.
    for (int position = 0; position < h->count(); ++position) {
        const int index = h->logicalIndex(position);
        const bool visible = !h->isSectionHidden(index);
        layout.push_back(
            {index, visible ? h->sectionSize(index) : m_widths[static_cast<std::size_t>(index)], visible});
    }
    return formatColumnLayout(layout);
}

std::array<bool, kCustomerColumnCount> TCustomerTree::columnsVisible() const
{
    std::array<bool, kCustomerColumnCount> visible{};
    for (int i = 0; i < kCustomerColumnCount; ++i)
        visible[static_cast<std::size_t>(i)] = !header()->isSectionHidden(i);
    return visible;
}

void TCustomerTree::setColumnsVisible(const std::array<bool, kCustomerColumnCount>& visible)
{
    for (int i = 0; i < kCustomerColumnCount; ++i) {
        const bool show = visible[static_cast<std::size_t>(i)];
        // Columns whose visibility does not change are skipped, so their current widths stay.
        if (show == !header()->isSectionHidden(i))
            continue;
        header()->setSectionHidden(i, !show);
        if (show)
            header()->resizeSection(i, m_widths[static_cast<std::size_t>(i)]);
    }
}

void TCustomerTree::keyPressEvent(QKeyEvent* event)
{
    // The main + and - keys are only taken from the keypad, so typed ones reach QTreeView, for
    // instance for its keyboard search.
    const bool keypad = event->modifiers() & Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        emit editRequested();
        return;
    case Qt::Key_Insert:
        emit addRequested();
        return;
    case Qt::Key_Delete:
        emit deleteRequested();
        return;
    case Qt::Key_Plus:
        if (keypad) {
            emit addRequested();
            return;
        }
        break;
    case Qt::Key_Minus:
        if (keypad) {
            emit deleteRequested();
            return;
        }
        break;
    default:
        break;
    }
    // Every other key, and + or - off the keypad, goes to QTreeView for navigation.
    QTreeView::keyPressEvent(event);
}

// --- the column chooser -------------------------------------------------------------

TChooseColumnsForm::TChooseColumnsForm(const std::array<bool, kCustomerColumnCount>& visible, QWidget* parent)
    : QDialog(parent), m_list(new QListWidget(this)), m_column0(visible[0])
{
    setObjectName(QStringLiteral("ChooseColumnsForm"));
    setWindowTitle(QStringLiteral("Choose Visible Columns..."));
    m_list->setObjectName(QStringLiteral("columnList"));
    // List item i - 1 stands for column i; chosen() relies on this order.
    for (int i = 1; i < kCustomerColumnCount; ++i) {
        auto* item = new QListWidgetItem(customerColumnCaption(i), m_list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        item->setCheckState(visible[static_cast<std::size_t>(i)] ? Qt::Checked : Qt::Unchecked);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(260, 420);
}

std::array<bool, kCustomerColumnCount> TChooseColumnsForm::chosen() const
{
    std::array<bool, kCustomerColumnCount> visible{};
    // Column 0 is not listed, so it comes back as it was passed in.
    visible[0] = m_column0;
    for (int i = 1; i < kCustomerColumnCount; ++i)
        visible[static_cast<std::size_t>(i)] = m_list->item(i - 1)->checkState() == Qt::Checked;
    return visible;
}

} // namespace tv::gui
