#include "gui/import/ImportCustomerForm.h"

#include "gui/GuiText.h"
#include "gui/Help.h"
#include "gui/tools/PromisedToPayForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv::gui {

namespace {

constexpr int kHelpContext = 3050;

} // namespace

TImportCustomerForm::TImportCustomerForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TImportCustomerForm"));
    setWindowTitle(QStringLiteral("ImportCustomerForm"));
    setHelpContextOf(this, kHelpContext);
    THelp::installF1(this);

    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    m_label1->setWordWrap(true);
    m_combo = new QComboBox(this);
    m_combo->setObjectName(QStringLiteral("ComboBox1"));
    m_label2 = new QLabel(
        QStringLiteral("The registration date could not be parsed. When did the customer place the order?"),
        this);
    m_label2->setObjectName(QStringLiteral("Label2"));
    m_label2->setWordWrap(true);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("DateTimePicker1"));
    m_date->setCalendarPopup(true);
    m_label2->setBuddy(m_date);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("Button2"));
    QPushButton* help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("Button3"));
    setHelpContextOf(help, kHelpContext);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this, [] { THelp::showContext(kHelpContext); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label1);
    layout->addWidget(m_combo);
    layout->addWidget(m_label2);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date);
    dateRow->addStretch(1);
    layout->addLayout(dateRow);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

bool TImportCustomerForm::confirm(ISingleImportDialog::Request& request)
{
    m_label1->setText(fromRecord(request.label));
    m_combo->clear();
    for (const std::string& name : request.applications)
        m_combo->addItem(fromRecord(name));
    m_combo->setCurrentIndex(request.selected);
    // Hidden, the chooser still holds the application the customer goes to.
    m_combo->setVisible(request.showChooser);
    m_label2->setVisible(request.showDate);
    m_date->setVisible(request.showDate);
    if (request.showDate)
        m_date->setDate(request.date);
    adjustSize();

    if (exec() != QDialog::Accepted)
        return false;
    request.selected = m_combo->currentIndex();
    if (request.showDate)
        request.date = m_date->date();
    return true;
}

TSingleImportDialogs::TSingleImportDialogs(TApplicationList& list, QWidget* parent, bool fromClipboard)
    : m_list(list), m_parent(parent), m_fromClipboard(fromClipboard)
{
}

bool TSingleImportDialogs::confirm(Request& request)
{
    TImportCustomerForm form(m_parent);
    return form.confirm(request);
}

void TSingleImportDialogs::showDiagnosis(const std::string& report)
{
    TPromisedToPayForm form(m_list, m_parent);
    const QString label1 =
        m_fromClipboard
            ? QStringLiteral("Customer import from clipboard failed. The text that you tried to import and a "
                             "diagnostic error message are shown below.")
            : QStringLiteral(
                  "Customer import from dragged text failed. The text that you tried to import and a "
                  "diagnostic error message are shown below.");
    const QString label2 = QStringLiteral(
        "The help lists the registration services whose order notifications Tallyvane can read. If yours is "
        "missing, send this text to support@tallyvane.org and we will add an import filter for it.");
    form.setTextMode(QStringLiteral("Unparseable Order Notifications..."), label1, label2,
                     fromRecord(report));
    form.exec();
}

} // namespace tv::gui
