/*
 * Provides the confirmation dialog and the failure report for importing one order notification
 * from the clipboard or from dragged text. TSingleImportDialogs is the window's side of
 * ISingleImportDialog. Each confirm builds a new TSingleNotificationForm, fills it from the
 * request, runs it modally and lets it write the user's choices back into the same request.
 * showDiagnosis hands the report to showImportDiagnosis, which reuses the unpaid orders window in
 * text mode to show the text and the error.
 */
#include "gui/import/SingleNotificationForm.h"

#include "gui/common/GuiText.h"
#include "gui/common/Help.h"
#include "gui/tools/PromisedToPayForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv::gui {

TSingleNotificationForm::TSingleNotificationForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SingleNotificationForm"));
    setWindowTitle(QStringLiteral("ImportCustomerForm"));
    setHelpContextOf(this, THelpContext::SingleImport);
    THelp::installF1(this);

    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("messageLabel"));
    m_message->setWordWrap(true);
    m_applications = new QComboBox(this);
    m_applications->setObjectName(QStringLiteral("applicationCombo"));
    m_dateLabel = new QLabel(
        QStringLiteral("The registration date could not be parsed. When did the customer place the order?"),
        this);
    m_dateLabel->setObjectName(QStringLiteral("dateLabel"));
    m_dateLabel->setWordWrap(true);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("orderDateEdit"));
    m_date->setCalendarPopup(true);
    m_dateLabel->setBuddy(m_date);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("okButton"));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("helpButton"));
    setHelpContextOf(help, THelpContext::SingleImport);
    // Accept and reject close the dialog with the result that confirm checks. Help leaves it open
    // and shows the same help topic as F1.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { THelp::showContext(THelpContext::SingleImport); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(m_applications);
    layout->addWidget(m_dateLabel);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(m_date);
    dateRow->addStretch(1);
    layout->addLayout(dateRow);
    layout->addWidget(buttons);
    setMinimumWidth(420);
}

bool TSingleNotificationForm::confirm(ISingleImportDialog::Request& request)
{
    m_message->setText(fromRecord(request.label));
    // The combo is cleared before the names are added, so its indices match request.applications
    // and request.selected one to one; for example, 1 picks the second name.
    m_applications->clear();
    for (const std::string& name : request.applications)
        m_applications->addItem(fromRecord(name));
    m_applications->setCurrentIndex(request.selected);
    // Hidden, the chooser still holds the application the customer goes to.
    m_applications->setVisible(request.showChooser);
    m_dateLabel->setVisible(request.showDate);
    m_date->setVisible(request.showDate);
    // The date is written into the field only when asked for, and only then is it read back below.
    if (request.showDate)
        m_date->setDate(request.date);
    // Fits the dialog to the rows that are visible now, before it is shown.
    adjustSize();

    // On Cancel, or when the window is closed, the request keeps its original selection and date.
    if (exec() != QDialog::Accepted)
        return false;
    request.selected = m_applications->currentIndex();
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
    // A new form is made for each request and destroyed when confirm returns, so nothing carries
    // over between notifications.
    TSingleNotificationForm form(m_parent);
    return form.confirm(request);
}

void TSingleImportDialogs::showDiagnosis(const std::string& report)
{
    // The source word completes the sentence "Customer import from %1 failed", giving for example
    // "from clipboard".
    showImportDiagnosis(m_list, m_parent,
                        m_fromClipboard ? QStringLiteral("clipboard") : QStringLiteral("dragged text"),
                        report);
}

void showImportDiagnosis(TApplicationList& list, QWidget* parent, const QString& source,
                         const std::string& report)
{
    // Reuses the unpaid orders window in its text mode, with a title, an intro, a note and the
    // report as its text, and shows it modally.
    TPromisedToPayForm form(list, parent);
    const QString intro =
        QStringLiteral("Customer import from %1 failed. The text that you tried to import and a "
                       "diagnostic error message are shown below.")
            .arg(source);
    const QString note = QStringLiteral(
        "The help lists the registration services whose order notifications Tallyvane can read. If yours is "
        "missing, send this text to support@tallyvane.org and we will add an import filter for it.");
    form.setTextMode(QStringLiteral("Unparseable Order Notifications..."), intro, note, fromRecord(report));
    form.exec();
}

} // namespace tv::gui
