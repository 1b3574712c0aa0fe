/*
 * Builds the dialog that both the mailing list export and the customer export use, and moves its
 * choices to and from a TExportOptions. The constructor takes the object name, title, help
 * contexts and the visibility of the header box and separator row from the export kind, then loads
 * default options through setOptions. options() reads the controls back and fills header and
 * separator only for the customer export, so a mailing list's options keep their defaults there.
 * separatorEncodable lets a caller test the separator text before options() converts it to
 * Windows-1252.
 */
#include "gui/exchange/MailingListExportForm.h"

#include "core/Kunde.h"
#include "gui/common/GuiText.h"
#include "gui/common/Help.h"
#include "gui/exchange/ExchangeWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tv::gui {

TMailingListExportForm::TMailingListExportForm(TExportKind kind, QWidget* parent)
    : QDialog(parent), m_kind(kind)
{
    // The kind decides the object name, title, help contexts, help topic and which controls are
    // visible; every control is still built for both kinds.
    const bool customers = kind == TExportKind::Customers;
    setObjectName(customers ? QStringLiteral("CustomerExportForm") : QStringLiteral("MailingListExportForm"));
    setWindowTitle(customers ? QStringLiteral("Customer Export") : QStringLiteral("Mailing list export"));
    // The customer export carries its own context on every control; the
    // mailing list has one for the dialog and one for its controls.
    const THelpContext dialogHelp =
        customers ? THelpContext::CustomerExport : THelpContext::MailingListDialog;
    const THelpContext controlHelp =
        customers ? THelpContext::CustomerExport : THelpContext::MailingListExport;
    setHelpContextOf(this, dialogHelp);
    THelp::installF1(this);

    m_scope = new QGroupBox(customers ? QStringLiteral("Export Customers for ...")
                                      : QStringLiteral("Export a mailing list for..."),
                            this);
    m_scope->setObjectName(QStringLiteral("scopeGroup"));
    setHelpContextOf(m_scope, controlHelp);
    m_current = new QRadioButton(QStringLiteral("&Currently selected application"), m_scope);
    m_current->setObjectName(QStringLiteral("currentScope"));
    m_all = new QRadioButton(QStringLiteral("&All applications"), m_scope);
    m_all->setObjectName(QStringLiteral("allScope"));
    for (QRadioButton* b : {m_current, m_all})
        setHelpContextOf(b, controlHelp);
    auto* scopeLayout = new QVBoxLayout(m_scope);
    scopeLayout->addWidget(m_current);
    scopeLayout->addWidget(m_all);

    auto* groupsFrame = new QGroupBox(QStringLiteral("Export only the following customer groups:"), this);
    groupsFrame->setObjectName(QStringLiteral("groupsFrame"));
    groupsFrame->setToolTip(QStringLiteral("Use this box to include/exclude customers by customer groups"));
    setHelpContextOf(groupsFrame, controlHelp);
    auto* groupGrid = new QGridLayout(groupsFrame);
    // Two columns, filled top to bottom.
    const int rows = (kExportGroupCount + 1) / 2;
    for (int i = 0; i < kExportGroupCount; ++i) {
        // The caption is the StatusMailFilterEntries entry at the same index that options() and
        // setOptions use for options.groups.
        auto* box = new QCheckBox(QString::fromLatin1(StatusMailFilterEntries()[static_cast<std::size_t>(i)]),
                                  groupsFrame);
        box->setObjectName(QStringLiteral("group%1").arg(i));
        box->setToolTip(groupsFrame->toolTip());
        setHelpContextOf(box, helpContextOf(groupsFrame));
        groupGrid->addWidget(box, i % rows, i / rows);
        m_groups[static_cast<std::size_t>(i)] = box;
    }

    m_subscribersOnly = new QCheckBox(QStringLiteral("Export &newsletter subscribers only"), this);
    m_subscribersOnly->setObjectName(QStringLiteral("subscribersOnlyBox"));
    setHelpContextOf(m_subscribersOnly, controlHelp);

    // A mailing list has no header line: the box would do nothing there.
    m_header = new QCheckBox(QStringLiteral("Export sample &first line"), this);
    m_header->setObjectName(QStringLiteral("headerBox"));
    m_header->setToolTip(QStringLiteral("Write the column names as the file's first line"));
    setHelpContextOf(m_header, controlHelp);
    // The header box is still filled by setOptions when hidden, but options() reads it only for
    // the customer export.
    m_header->setVisible(customers);

    auto* separatorLabel = new QLabel(QStringLiteral("&Separation Sign:"), this);
    m_separator = newSeparatorBox(this, ExportSeparatorEntries());
    m_separator->setToolTip(
        QStringLiteral("The text written between the columns; \"Space\" stands for two blanks"));
    setHelpContextOf(m_separator, controlHelp);
    separatorLabel->setBuddy(m_separator);
    // The label and the box are hidden together for the mailing list, which leaves the separator
    // at its default in options().
    separatorLabel->setVisible(customers);
    m_separator->setVisible(customers);

    const TDialogButtons buttons = addOkCancelHelp(this, controlHelp, helpTopic());
    m_ok = buttons.ok;
    m_help = buttons.help;

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_scope);
    layout->addWidget(groupsFrame);
    layout->addWidget(m_subscribersOnly);
    layout->addWidget(m_header);
    auto* separatorRow = new QHBoxLayout;
    separatorRow->addWidget(separatorLabel);
    separatorRow->addWidget(m_separator, 1);
    layout->addLayout(separatorRow);
    layout->addWidget(buttons.box);
    // SetFixedSize gives the dialog its layout's size hint, so the hidden header and separator
    // rows take no room instead of leaving a gap.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Defaults first, so that every control starts in a known state; a caller's setOptions then
    // replaces them.
    setOptions(TExportOptions{});
}

TExportOptions TMailingListExportForm::options() const
{
    TExportOptions o;
    // Only m_all is read: any other state counts as the current application.
    o.scope = m_all->isChecked() ? TExportScope::AllApplications : TExportScope::CurrentApplication;
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        o.groups[i] = m_groups[i]->isChecked();
    o.subscribersOnly = m_subscribersOnly->isChecked();
    if (m_kind == TExportKind::Customers) {
        o.header = m_header->isChecked();
        // The conversion's success flag is not taken here; separatorEncodable converts the same
        // text and returns that flag.
        o.separator = qStringToCp1252(m_separator->currentText());
    }
    return o;
}

bool TMailingListExportForm::separatorEncodable() const
{
    bool ok = true;
    // Only the flag matters, so the converted bytes are dropped.
    qStringToCp1252(m_separator->currentText(), &ok);
    return ok;
}

void TMailingListExportForm::setOptions(const TExportOptions& options)
{
    (options.scope == TExportScope::AllApplications ? m_all : m_current)->setChecked(true);
    for (std::size_t i = 0; i < m_groups.size(); ++i)
        m_groups[i]->setChecked(options.groups[i]);
    m_subscribersOnly->setChecked(options.subscribersOnly);
    m_header->setChecked(options.header);
    // The stored bytes are turned into display text with fromRecord before they go to the combo.
    m_separator->setCurrentText(fromRecord(options.separator));
}

QString TMailingListExportForm::helpTopic() const
{
    // Only the mailing list has its own topic; any other kind gets the customer list topic.
    return m_kind == TExportKind::MailingList ? QStringLiteral("IDH_Export_Mailing_List")
                                              : QStringLiteral("IDH_Export_Customer_List");
}

} // namespace tv::gui
