/*
 * Two builders shared by the exchange dialogs: a button row of OK, Cancel and Help wired to the
 * dialog's accept and reject and to a help topic, and an editable separator combo box. Both hand
 * back widgets owned by the parent they were given.
 */
#include "gui/exchange/ExchangeWidgets.h"

#include "gui/common/GuiText.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>

namespace tv::gui {

TDialogButtons addOkCancelHelp(QDialog* dialog, THelpContext context, const QString& topic)
{
    TDialogButtons b;
    b.box = new QDialogButtonBox(dialog);
    b.ok = b.box->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    b.ok->setObjectName(QStringLiteral("okButton"));
    b.ok->setDefault(true);
    QPushButton* cancel = b.box->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    b.help = b.box->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    b.help->setObjectName(QStringLiteral("helpButton"));
    // Each of the three buttons carries the help context, so F1 on any of them finds it.
    for (QPushButton* button : {b.ok, cancel, b.help})
        setHelpContextOf(button, context);
    QObject::connect(b.box, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(b.box, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // The topic is copied into the lambda, so it stays valid after this call returns.
    QObject::connect(b.box, &QDialogButtonBox::helpRequested, dialog, [topic] { THelp::showTopic(topic); });
    return b;
}

QComboBox* newSeparatorBox(QWidget* parent, const std::vector<std::string>& entries)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QStringLiteral("separatorBox"));
    box->setEditable(true);
    // With NoInsert the typed text stays the current text without being appended to the list.
    box->setInsertPolicy(QComboBox::NoInsert);
    for (const std::string& entry : entries)
        box->addItem(fromRecord(entry));
    return box;
}

} // namespace tv::gui
