/*
 * Shows the customers who are still unpaid as of today, or, in text mode, a read-only text in the
 * same window. fillList asks UnpaidCustomers for the rows, builds one TUnpaidItem per customer and
 * reapplies the remembered sort. A header click updates m_sortColumn and m_sortOrder, then calls
 * applySort. A double-click hands the row's customer to editCustomer and rebuilds the list.
 * runList loads the startup setting into the check box before exec and stores it afterwards. Once
 * setTextMode has run, runList only calls exec.
 */
#include "gui/tools/PromisedToPayForm.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/common/GuiText.h"
#include "gui/common/Help.h"
#include "tools/UnpaidOrders.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace tv::gui {

namespace {

// Column indices, in the same order as the header labels set in the constructor; kColumnCount is
// the number of columns.
enum Column
{
    kColProduct,
    kColFirstName,
    kColLastName,
    kColEMail,
    kColAmount,
    kColDueOn,
    kColumnCount
};

// A row of the list: its customer, and the values the amount and date
// columns sort by (their texts would sort "10.00" before "9.00").
class TUnpaidItem : public QTreeWidgetItem
{
public:
    // customer must be non-null, since it is dereferenced at once; a customer with no application
    // gets an empty product cell.
    explicit TUnpaidItem(TKunde* customer) : m_customer(customer)
    {
        const TSharewareApp* app = customer->Application();
        setText(kColProduct, cp1252ToQString(app ? app->Name() : std::string()));
        setText(kColFirstName, cp1252ToQString(customer->text(TKunde::kFirstName)));
        setText(kColLastName, cp1252ToQString(customer->text(TKunde::kLastName)));
        setText(kColEMail, cp1252ToQString(customer->text(TKunde::kEMail)));
        setText(kColAmount, cp1252ToQString(AmountDueText(*customer)));
        setTextAlignment(kColAmount, Qt::AlignRight | Qt::AlignVCenter);
        // Day 0 is a promise whose date was never set: nothing to show.
        const TDay due = customer->PromisedToPayDate();
        if (due != 0)
            setText(kColDueOn, shortDateText(qdateFromDay(due)));
    }

    TKunde* customer() const { return m_customer; }

    // Amounts compare by PriceCents and dates by day number, so an unset date (day 0) sorts first
    // when ascending. Other columns compare their texts locale-aware. The static_cast is valid
    // because fillList puts only TUnpaidItem rows into the tree. An item outside a tree sorts by
    // column 0.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        const TKunde* o = static_cast<const TUnpaidItem&>(other).m_customer;
        if (column == kColAmount)
            return m_customer->PriceCents() < o->PriceCents();
        if (column == kColDueOn)
            return m_customer->PromisedToPayDate() < o->PromisedToPayDate();
        return QString::localeAwareCompare(text(column), other.text(column)) < 0;
    }

private:
    TKunde* m_customer;
};

} // namespace

TPromisedToPayForm::TPromisedToPayForm(TApplicationList& list, QWidget* parent)
    : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("PromisedToPayForm"));
    setWindowTitle(QStringLiteral("Unpaid Orders..."));
    // Modal over the main window, which keeps it in front; staying on top of
    // every window would hide the customer dialog that a double-click opens.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setHelpContextOf(this, THelpContext::UnpaidOrders);
    THelp::installF1(this);

    m_intro = new QLabel(
        QStringLiteral(
            "The following customers have not paid their order yet although having promised to do so:"),
        this);
    m_intro->setObjectName(QStringLiteral("introLabel"));
    m_intro->setWordWrap(true);

    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("unpaidList"));
    m_tree->setColumnCount(kColumnCount);
    m_tree->setHeaderLabels({QStringLiteral("Ordered Product"), QStringLiteral("First Name"),
                             QStringLiteral("Last Name"), QStringLiteral("e-mail"),
                             QStringLiteral("Amount Due"), QStringLiteral("Due On")});
    m_tree->setRootIsDecorated(false);
    m_tree->setItemsExpandable(false);
    m_tree->setUniformRowHeights(true);
    m_tree->setAllColumnsShowFocus(true);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    m_tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The indicator stays hidden until applySort first has a column to show.
    m_tree->header()->setSectionsClickable(true);
    m_tree->header()->setSortIndicatorShown(false);
    m_tree->header()->resizeSection(kColProduct, 130);
    m_tree->header()->resizeSection(kColEMail, 160);
    // Rows come in database order; a header click sorts, a second one on the
    // same column reverses.
    connect(m_tree->header(), &QHeaderView::sectionClicked, this, [this](int column) {
        // For example, with nothing sorted (-1), a click on Amount Due sorts ascending, a second
        // click descending and a third ascending again. A click on any other column starts
        // ascending.
        m_sortOrder = column == m_sortColumn && m_sortOrder == Qt::AscendingOrder ? Qt::DescendingOrder
                                                                                  : Qt::AscendingOrder;
        m_sortColumn = column;
        applySort();
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { rowDoubleClicked(item); });

    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("notificationMemo"));
    m_memo->setReadOnly(true);
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_memo->hide();

    m_note = new QLabel(QStringLiteral("Doubleclick on the customer entries above to edit them."), this);
    m_note->setObjectName(QStringLiteral("noteLabel"));
    m_note->setWordWrap(true);

    m_startup = new QCheckBox(QStringLiteral("Show this window on startup"), this);
    m_startup->setObjectName(QStringLiteral("startupBox"));
    m_startup->setChecked(true);

    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    help->setAutoDefault(false);
    // The topic is chosen at click time, so it follows a later call to setTextMode.
    connect(help, &QPushButton::clicked, this, [this] {
        THelp::showTopic(m_textMode ? QStringLiteral("IDH_Registration_Services_Import_Filters")
                                    : QStringLiteral("IDH_Menu_Utilities_Look_for_unpaid_licenses"));
    });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(m_startup);
    bottom->addStretch(1);
    bottom->addWidget(m_ok);
    bottom->addWidget(help);

    // The tree and the memo both take stretch factor 1, so whichever is shown gets the spare
    // height.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_intro);
    layout->addWidget(m_tree, 1);
    layout->addWidget(m_memo, 1);
    layout->addWidget(m_note);
    layout->addLayout(bottom);
    resize(760, 380);
}

// Rebuilds every row from scratch. clear() deletes the old items, so no item pointer survives a
// call. Updates are disabled so adding the rows and sorting them repaint once. Returns 0 when
// nobody is unpaid.
int TPromisedToPayForm::fillList()
{
    // The tree and the note text are restored here because setTextMode hides the tree and replaces
    // the note.
    m_tree->show();
    m_note->setText(QStringLiteral("Doubleclick on the customer entries above to edit them."));
    m_tree->setUpdatesEnabled(false);
    m_tree->clear();
    QList<QTreeWidgetItem*> items;
    for (TKunde* c : UnpaidCustomers(m_list, TClock::today()))
        items.append(new TUnpaidItem(c));
    m_tree->addTopLevelItems(items);
    applySort();
    m_tree->setUpdatesEnabled(true);
    return m_tree->topLevelItemCount();
}

void TPromisedToPayForm::applySort()
{
    // With no header clicked yet, rows keep the order UnpaidCustomers returned and no indicator is
    // shown.
    if (m_sortColumn < 0)
        return;
    m_tree->header()->setSortIndicatorShown(true);
    m_tree->header()->setSortIndicator(m_sortColumn, m_sortOrder);
    m_tree->sortItems(m_sortColumn, m_sortOrder);
}

void TPromisedToPayForm::runList()
{
    // In text mode the list is not filled, and the startup setting is neither read nor written.
    if (m_textMode) {
        exec();
        return;
    }
    fillList();
    // The stored setting overrides the check box's default of checked.
    m_startup->setChecked(ShowUnpaidAtStartup(m_list));
    m_ok->setFocus();
    exec();
    // This runs after every close, because reject also ends in accept.
    SetShowUnpaidAtStartup(m_list, m_startup->isChecked());
}

void TPromisedToPayForm::setTextMode(const QString& caption, const QString& intro, const QString& note,
                                     const QString& text)
{
    m_textMode = true;
    m_tree->hide();
    m_startup->hide();
    m_memo->show();
    m_memo->setPlainText(text);
    setWindowTitle(caption);
    m_intro->setText(intro);
    m_note->setText(note);
}

// The order follows the current sort, as the rows appear on screen.
std::vector<TKunde*> TPromisedToPayForm::listedCustomers() const
{
    std::vector<TKunde*> customers;
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i)
        customers.push_back(static_cast<TUnpaidItem*>(m_tree->topLevelItem(i))->customer());
    return customers;
}

void TPromisedToPayForm::rowDoubleClicked(QTreeWidgetItem* item)
{
    if (!item)
        return;
    // The customer is taken before fillList deletes this item.
    TKunde* customer = static_cast<TUnpaidItem*>(item)->customer();
    if (editCustomer)
        editCustomer(customer);
    // A customer who has paid (or got a later date) leaves the list.
    fillList();
}

// QDialog also calls reject for the title bar's close button, so exec returns Accepted on every
// close.
void TPromisedToPayForm::reject()
{
    // Esc is the OK button's key: the window closes with OK either way.
    accept();
}

} // namespace tv::gui
