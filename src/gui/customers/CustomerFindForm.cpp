/*
 * Non-modal customer search over the customer tree. Six text fields and a case flag build a
 * TFindCriteria, and the rows of the tree's filter model are scanned in their shown order from a
 * start row until CustomerMatches accepts one. That customer is then selected in the tree and
 * customerFound is emitted. Find First starts at row 0; Find Next starts after the selected
 * customer's row as mapped through the filter model, and falls back to a first search. Find Next
 * is enabled only after a hit and is disabled again by any text change, a click in the first-name
 * field, reopening, or a failed search. The scope radios emit filterChosen only on user clicks,
 * while setOnlyCurrent and setApplicationName let the window mirror its own state.
 */
#include "gui/customers/CustomerFindForm.h"

#include "core/Cp1252.h"
#include "core/CustomerEditing.h"
#include "gui/common/MessageBoxes.h"
#include "gui/customers/CustomerTree.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tv::gui {

TCustomerFindForm::TCustomerFindForm(TCustomerTree& tree, QWidget* parent) : QDialog(parent), m_tree(tree)
{
    setObjectName(QStringLiteral("CustomerFindForm"));
    setWindowTitle(QStringLiteral("Find a customer"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // Non-modal, so the tree stays usable while searching; open() shows the dialog rather than
    // running it.
    setModal(false);

    auto* fields =
        new QGroupBox(QStringLiteral("Enter some search parameters (whole words or substrings)"), this);
    auto* grid = new QGridLayout(fields);
    // kLabels and kNames are index-aligned with m_edits. Index 0 is first name and index 5 is
    // order ID, which both search and Clear rely on.
    static const char* const kLabels[6] = {
        "First Name:", "Last Name:", "Registration Code:", "E-mail:", "Customer ID:", "Order ID:"};
    static const char* const kNames[6] = {"firstNameEdit", "lastNameEdit",   "registrationCodeEdit",
                                          "emailEdit",     "customerIdEdit", "orderIdEdit"};
    for (int i = 0; i < 6; ++i) {
        m_edits[i] = new QLineEdit(fields);
        m_edits[i]->setObjectName(QString::fromLatin1(kNames[i]));
        auto* label = new QLabel(QString::fromLatin1(kLabels[i]), fields);
        label->setBuddy(m_edits[i]);
        grid->addWidget(label, i, 0);
        grid->addWidget(m_edits[i], i, 1);
        // What was found no longer answers the question once it changes.
        connect(m_edits[i], &QLineEdit::textChanged, this, [this] { m_findNext->setEnabled(false); });
    }
    // Only the first-name field is watched: a mouse press there disables Find Next.
    m_edits[0]->installEventFilter(this);
    m_caseSensitive = new QCheckBox(QStringLiteral("Case-Sensitive Search"), fields);
    m_caseSensitive->setObjectName(QStringLiteral("caseSensitiveBox"));
    grid->addWidget(m_caseSensitive, 6, 1);

    auto* scope = new QGroupBox(QStringLiteral("Search:"), this);
    m_onlyCurrent = new QRadioButton(QStringLiteral("Search only customers for "), scope);
    m_onlyCurrent->setObjectName(QStringLiteral("onlyCurrentSwitch"));
    m_all = new QRadioButton(QStringLiteral("All Customers "), scope);
    m_all->setObjectName(QStringLiteral("allCustomersSwitch"));
    m_all->setChecked(true);
    auto* scopeLayout = new QVBoxLayout(scope);
    scopeLayout->addWidget(m_onlyCurrent);
    scopeLayout->addWidget(m_all);
    // `clicked` comes from the user only, so following the main window's
    // switch does not echo back to it.
    connect(m_onlyCurrent, &QRadioButton::clicked, this, [this] { emit filterChosen(true); });
    connect(m_all, &QRadioButton::clicked, this, [this] { emit filterChosen(false); });

    m_findFirst = new QPushButton(QStringLiteral("Find &First"), this);
    m_findFirst->setObjectName(QStringLiteral("findFirstButton"));
    // Enter runs Find First. The other buttons have autoDefault off so they never take it over
    // when focused.
    m_findFirst->setDefault(true);
    m_findNext = new QPushButton(QStringLiteral("Find &Next"), this);
    m_findNext->setObjectName(QStringLiteral("findNextButton"));
    m_findNext->setEnabled(false);
    m_clear = new QPushButton(QStringLiteral("Clear"), this);
    m_clear->setObjectName(QStringLiteral("clearButton"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    for (QPushButton* b : {m_findNext, m_clear, cancel})
        b->setAutoDefault(false);
    connect(m_findFirst, &QPushButton::clicked, this, &TCustomerFindForm::FindFirst);
    connect(m_findNext, &QPushButton::clicked, this, &TCustomerFindForm::FindNext);
    connect(m_clear, &QPushButton::clicked, this, [this] {
        // The order ID stays: it is usually what the author searches by
        // while the rest changes.
        for (int i = 0; i < 5; ++i)
            m_edits[i]->clear();
    });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findFirst);
    buttons->addWidget(m_findNext);
    buttons->addWidget(m_clear);
    buttons->addWidget(cancel);
    buttons->addStretch(1);

    auto* left = new QVBoxLayout;
    left->addWidget(fields);
    left->addWidget(scope);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
}

// Each opening starts a fresh search with empty fields. The scope is set with setChecked, so
// filterChosen is not emitted back to the window. show, raise and activateWindow also bring
// forward a dialog that is already open.
void TCustomerFindForm::open(const QString& applicationName, bool onlyCurrent)
{
    setApplicationName(applicationName);
    setOnlyCurrent(onlyCurrent);
    for (QLineEdit* e : m_edits)
        e->clear();
    m_findNext->setEnabled(false);
    show();
    raise();
    activateWindow();
    m_edits[0]->setFocus();
}

// The two radios share one group box, so checking one unchecks the other. No clicked signal
// results.
void TCustomerFindForm::setOnlyCurrent(bool onlyCurrent)
{
    (onlyCurrent ? m_onlyCurrent : m_all)->setChecked(true);
}

void TCustomerFindForm::setApplicationName(const QString& name)
{
    m_onlyCurrent->setText(QStringLiteral("Search only customers for ") + name);
}

void TCustomerFindForm::setUserInterface(IUserInterface* ui)
{
    m_ui = ui;
}

void TCustomerFindForm::FindFirst()
{
    // Row 0 with `first` set means "No customer found" on a miss and the focus moving to Find Next
    // on a hit.
    search(0, true);
}

void TCustomerFindForm::FindNext()
{
    // From the row after the selected one, in the list's current order;
    // without a selected row (or one the filter hides) it starts over.
    const TKunde* selected = m_tree.selectedCustomer();
    // rowOf gives the source-model row, or a negative value when the customer is not in the model.
    // mapFromSource gives an invalid index when the filter hides the row.
    const int sourceRow = selected ? m_tree.customerModel().rowOf(selected) : -1;
    const QModelIndex row =
        sourceRow < 0 ? QModelIndex()
                      : m_tree.filterModel().mapFromSource(m_tree.customerModel().index(sourceRow, 0));
    if (!row.isValid()) {
        search(0, true);
        return;
    }
    // For example, a selection shown at proxy row 4 continues the scan at row 5.
    search(row.row() + 1, false);
}

void TCustomerFindForm::search(int fromRow, bool first)
{
    // Each criterion is the field text converted to Windows-1252, the encoding the records use.
    TFindCriteria criteria;
    criteria.firstName = qStringToCp1252(m_edits[0]->text());
    criteria.lastName = qStringToCp1252(m_edits[1]->text());
    criteria.registrationCode = qStringToCp1252(m_edits[2]->text());
    criteria.email = qStringToCp1252(m_edits[3]->text());
    criteria.customerId = qStringToCp1252(m_edits[4]->text());
    criteria.orderId = qStringToCp1252(m_edits[5]->text());
    criteria.caseSensitive = m_caseSensitive->isChecked();

    // The proxy's rows are the list's rows in their shown order, and only
    // those the "Show:" filter lets through.
    TCustomerFilterModel& rows = m_tree.filterModel();
    const int count = rows.rowCount();
    // When fromRow is already at or past count, nothing is scanned and "No more customers found"
    // follows.
    for (int r = fromRow; r < count; ++r) {
        TKunde* c = rows.customerAt(r);
        // Rows without a customer are skipped rather than ending the scan.
        if (c && CustomerMatches(*c, criteria)) {
            m_tree.SelectCustomer(c);
            emit customerFound();
            m_findNext->setEnabled(true);
            if (first)
                m_findNext->setFocus();
            return;
        }
    }

    // A miss disables Find Next, so continuing requires a new Find First.
    m_findNext->setEnabled(false);
    IUserInterface* ui = m_ui;
    TMessageBoxes boxes(this);
    if (!ui)
        ui = &boxes;
    ui->showMessage("Search Failed", first ? "No customer found" : "No more customers found",
                    TIcon::Information);
    // After an exhausted Find Next, the focus returns to Find First to start over.
    if (!first)
        m_findFirst->setFocus();
}

bool TCustomerFindForm::eventFilter(QObject* watched, QEvent* event)
{
    // The event is passed on unchanged, so the click still places the cursor.
    if (watched == m_edits[0] && event->type() == QEvent::MouseButtonPress)
        m_findNext->setEnabled(false);
    return QDialog::eventFilter(watched, event);
}

} // namespace tv::gui
