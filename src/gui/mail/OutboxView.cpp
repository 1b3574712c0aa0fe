/*
 * Shows the outgoing queue in three linked panes: a table with one row per message from
 * OutboxRows, the recipients of the selected message, and the mail body of the selected recipient.
 * Each row keeps a raw pointer to its message in a hidden column. Control runs table selection →
 * showRecipients → showBody, and the chosen message is carried on the recipients list as a
 * property. While rebuild or clearRows replace the rows, m_rebuilding silences the selection
 * handler; both methods refresh the lower panes themselves at the end. Because the table holds
 * only untracked pointers, clearRows has to run before those messages go away.
 */
#include "gui/mail/OutboxView.h"

#include "core/OutBox.h"
#include "gui/common/GuiText.h"
#include "mail/OutboxSummary.h"

#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace tv::gui {

namespace {

// The order of these values sets each column's index. The header labels set in the constructor
// follow the same order, so a new column needs an entry in both places. kColumnCount stays last so
// that it equals the number of columns.
enum Column
{
    kMessageColumn, // hidden: the message behind the row
    kStatusColumn,
    kDateColumn,
    kSubjectColumn,
    kRecipientsColumn,
    kTotalColumn,
    kQueuedColumn,
    kSentColumn,
    kAttachmentsColumn,
    kSkippedColumn,
    kColumnCount
};

// This role is separate from Qt::UserRole, which the hidden message column uses for its pointer.
const int kSortRole = Qt::UserRole + 1;

// Sorts by the value kept under kSortRole: days and counts, not their texts.
class TSortedItem : public QTableWidgetItem
{
public:
    TSortedItem(const QString& text, const QVariant& key) : QTableWidgetItem(text)
    {
        setData(kSortRole, key);
    }
    // Rows are compared by their kept keys rather than their texts. For example, counts 9 and 10
    // sort 9 before 10, while their texts would sort "10" first. Only this item's key type is
    // checked. If either key is missing, or this key is a string, the default text comparison is
    // used.
    bool operator<(const QTableWidgetItem& other) const override
    {
        const QVariant a = data(kSortRole);
        const QVariant b = other.data(kSortRole);
        if (a.isValid() && b.isValid() && a.typeId() != QMetaType::QString)
            return a.toLongLong() < b.toLongLong();
        return QTableWidgetItem::operator<(other);
    }
};

// Gives the number as text and as its sort key, right-aligned like a figure column.
QTableWidgetItem* countItem(int n)
{
    auto* item = new TSortedItem(QString::number(n), n);
    item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// The table starts with kColumnCount columns and no rows. Rows are added only by rebuild.
TOutboxView::TOutboxView(QWidget* parent)
    : QWidget(parent), m_table(new QTableWidget(0, kColumnCount, this)), m_recipients(new QListWidget(this)),
      m_body(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("outboxView"));
    m_table->setObjectName(QStringLiteral("outboxMessages"));
    m_table->setHorizontalHeaderLabels(
        {QString(), QStringLiteral("Status"), QStringLiteral("Date"), QStringLiteral("Subject"),
         QStringLiteral("Recipients"), QStringLiteral("Total Recipients"), QStringLiteral("Queued Mails"),
         QStringLiteral("Sent Mails"), QStringLiteral("Queued Attachments"), QStringLiteral("Skipped")});
    // The pointer stays in each row but out of sight, so messageAt still finds it after the user
    // re-sorts by a header click.
    m_table->setColumnHidden(kMessageColumn, true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Several rows can be picked at once. selectedMessages returns every selected row.
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->setWordWrap(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Only the Recipients column takes the remaining width; every other column fits its contents.
    m_table->horizontalHeader()->setSectionResizeMode(kRecipientsColumn, QHeaderView::Stretch);
    m_table->setContextMenuPolicy(Qt::DefaultContextMenu);

    m_recipients->setObjectName(QStringLiteral("outboxRecipients"));
    m_body->setObjectName(QStringLiteral("outboxBody"));
    m_body->setReadOnly(true);

    auto* recipientsBox = new QWidget(this);
    auto* recipientsLayout = new QVBoxLayout(recipientsBox);
    recipientsLayout->setContentsMargins(0, 0, 0, 0);
    recipientsLayout->addWidget(new QLabel(QStringLiteral("Recipients for this message:"), recipientsBox));
    recipientsLayout->addWidget(m_recipients);
    auto* bodyBox = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(bodyBox);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->addWidget(new QLabel(QStringLiteral("Message Body"), bodyBox));
    bodyLayout->addWidget(m_body);
    auto* lower = new QSplitter(Qt::Horizontal, this);
    lower->addWidget(recipientsBox);
    lower->addWidget(bodyBox);
    lower->setStretchFactor(0, 1);
    // A 1:2 stretch gives the body roughly twice the width of the recipient list. The vertical
    // splitter below does the same for table against lower panes.
    lower->setStretchFactor(1, 2);
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_table);
    split->addWidget(lower);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(split);

    // Selection signals caused by clearing and refilling the table are ignored here, so listeners
    // never see the half-built states. rebuild and clearRows refresh the panes afterwards.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        if (m_rebuilding)
            return;
        showRecipients();
        emit selectionChanged();
    });
    // Moving to another recipient shows that recipient's body.
    connect(m_recipients, &QListWidget::currentRowChanged, this, &TOutboxView::showBody);
    // The table is empty here, so this call sets the placeholder texts.
    showRecipients();
}

void TOutboxView::rebuild(const TOutBox& outbox)
{
    m_rebuilding = true;
    // With sorting on, a row could move after its first cell is set, and the later cells for the
    // same index would land in another row. Sorting is therefore off while filling.
    m_table->setSortingEnabled(false);
    // clearContents deletes the items but keeps the row count, which setRowCount then sets to the
    // new number of messages.
    m_table->clearContents();
    const std::vector<TOutboxRow> rows = OutboxRows(outbox);
    m_table->setRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        const TOutboxRow& row = rows[static_cast<std::size_t>(r)];
        auto* key = new QTableWidgetItem;
        // The message pointer is kept as void* in a QVariant. The table does not own the message.
        key->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(row.message)));
        m_table->setItem(r, kMessageColumn, key);
        m_table->setItem(r, kStatusColumn, new QTableWidgetItem(QString::fromStdString(row.status)));
        m_table->setItem(r, kDateColumn,
                         new TSortedItem(QString::fromStdString(OutboxDateText(row.created)), row.created));
        m_table->setItem(r, kSubjectColumn, new QTableWidgetItem(cp1252ToQString(row.subject)));
        auto* recipients = new QTableWidgetItem(cp1252ToQString(row.recipients));
        // The tooltip shows the whole recipient text when the column is too narrow to show all of
        // it.
        recipients->setToolTip(recipients->text());
        m_table->setItem(r, kRecipientsColumn, recipients);
        m_table->setItem(r, kTotalColumn, countItem(row.totalRecipients));
        m_table->setItem(r, kQueuedColumn, countItem(row.queuedMails));
        m_table->setItem(r, kSentColumn, countItem(row.sentMails));
        m_table->setItem(r, kAttachmentsColumn, countItem(row.queuedAttachments));
        m_table->setItem(r, kSkippedColumn, countItem(row.skipped));
    }
    // Rows are sorted ascending by the created key before sorting is switched back on for header
    // clicks.
    m_table->sortItems(kDateColumn);
    m_table->setSortingEnabled(true);
    m_rebuilding = false;
    // Signals were suppressed during the refill, so the panes are refreshed here and listeners are
    // told once.
    showRecipients();
    emit selectionChanged();
}

// Unlike rebuild, this emits no selectionChanged. showRecipients resets the panes and drops the
// message property, so showBody stops reaching the message.
void TOutboxView::clearRows()
{
    m_rebuilding = true;
    m_table->clearContents();
    m_table->setRowCount(0);
    m_rebuilding = false;
    showRecipients();
}

// Returns null for a row without a key item, for example a row index past the table's end.
TOutgoingMessage* TOutboxView::messageAt(int row) const
{
    const QTableWidgetItem* key = m_table->item(row, kMessageColumn);
    return key ? static_cast<TOutgoingMessage*>(key->data(Qt::UserRole).value<void*>()) : nullptr;
}

// Walks the rows in their current display order. Rows without a message pointer are skipped.
std::vector<TOutgoingMessage*> TOutboxView::selectedMessages() const
{
    std::vector<TOutgoingMessage*> out;
    for (int r = 0; r < m_table->rowCount(); ++r)
        if (m_table->selectionModel()->isRowSelected(r, QModelIndex()))
            if (TOutgoingMessage* m = messageAt(r))
                out.push_back(m);
    return out;
}

bool TOutboxView::hasSelection() const
{
    // An empty table counts as no selection whatever the selection model reports.
    return m_table->rowCount() > 0 && m_table->selectionModel()->hasSelection();
}

// The current row counts only while it is also selected, because a row can stay current after
// Ctrl-click has deselected it.
void TOutboxView::showRecipients()
{
    m_recipients->clear();
    const int row = m_table->currentRow();
    TOutgoingMessage* message =
        row >= 0 && m_table->selectionModel()->isRowSelected(row, QModelIndex()) ? messageAt(row) : nullptr;
    if (!message) {
        m_recipients->addItem(QString::fromUtf8(kSelectMessageAbove));
        m_recipients->setEnabled(false);
        // Clearing the property makes showBody fall back to its placeholder.
        m_recipients->setProperty("message", QVariant());
        m_body->setPlainText(QString::fromUtf8(kSelectMessageAndRecipient));
        return;
    }
    m_recipients->setEnabled(true);
    m_recipients->setProperty("message", QVariant::fromValue(static_cast<void*>(message)));
    // showBody uses each list row as an index into message->Mails(), so these entries are read in
    // that order.
    for (const std::string& entry : RecipientEntries(*message))
        m_recipients->addItem(cp1252ToQString(entry));
    // Selecting row 0 fires currentRowChanged, which shows the body. The direct call also covers
    // an empty list, where row 0 cannot become current and no signal comes.
    m_recipients->setCurrentRow(0);
    showBody();
}

void TOutboxView::showBody()
{
    auto* message = static_cast<TOutgoingMessage*>(m_recipients->property("message").value<void*>());
    const int row = m_recipients->currentRow();
    // Covers a cleared property, no current row (-1), and a list row with no matching mail.
    if (!message || row < 0 || static_cast<std::size_t>(row) >= message->Mails().size()) {
        m_body->setPlainText(QString::fromUtf8(kSelectMessageAndRecipient));
        return;
    }
    m_body->setPlainText(fromRecord(message->MailBody(static_cast<std::size_t>(row))));
}

} // namespace tv::gui
