/*
 * Dialog for creating or editing a stationery record, with name and From-address fields above a
 * TStationeryEditor. prepare() must run before the dialog is shown: it sets the caption, keeps the
 * given values as a base plus the record being edited, and fills the widgets. values() starts from
 * that base, so fields the dialog does not show carry over, then overwrites the name, the From
 * address and whatever the editor stores. done() validates an accept with CheckStationeryForm and
 * keeps the dialog open when the check fails, and a file-scope position remembers where the dialog
 * stood for the next prepare().
 */
#include "gui/mail/EditStationeryForm.h"

#include "core/UserInterface.h"
#include "gui/common/GuiText.h"
#include "gui/common/Help.h"
#include "gui/mail/StationeryEditor.h"
#include "mail/StationeryOperations.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <optional>

namespace tv::gui {

namespace {

// Where the dialog stood when it was last closed, for as long as the program runs.
std::optional<QPoint> s_lastPosition;

} // namespace

TEditStationeryForm::TEditStationeryForm(const TStationeryList& list, IUserInterface& ui,
                                         TStationeryMacros* palette, QWidget* parent)
    : QDialog(parent), m_list(list), m_ui(ui), m_name(new QLineEdit(this)), m_from(new QLineEdit(this)),
      m_editor(new TStationeryEditor(TStationeryEditor::Kind::Dialog, palette, this))
{
    setObjectName(QStringLiteral("editStationeryForm"));
    setHelpContextOf(this, THelpContext::StationeryName);
    m_name->setObjectName(QStringLiteral("stationeryName"));
    m_from->setObjectName(QStringLiteral("fromAddress"));
    auto* form = new QFormLayout;
    form->setRowWrapPolicy(QFormLayout::WrapLongRows);
    form->addRow(QStringLiteral("Stationery &Name"), m_name);
    form->addRow(QStringLiteral("&From mail address for this stationery (leave empty for default):"), m_from);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { THelp::showContext(THelpContext::StationeryName); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_editor, 1);
    layout->addWidget(buttons);
    resize(940, 700);
}

void TEditStationeryForm::prepare(const QString& caption, const TStationery& values,
                                  const TStationery* editing)
{
    setWindowTitle(caption);
    // Kept so values() can start from it and return fields that the dialog has no widgets for
    // unchanged.
    m_base = values;
    // Not owned; only passed to CheckStationeryForm together with the list when an accept is
    // validated.
    m_editing = editing;
    m_name->setText(cp1252ToQString(values.Name()));
    m_from->setText(cp1252ToQString(values.FromAddress()));
    m_editor->fill(values);
    // Empty until a dialog has closed once, so the first dialog of a run keeps its default
    // placement.
    if (s_lastPosition)
        move(*s_lastPosition);
    m_name->setFocus();
}

TStationery TEditStationeryForm::values() const
{
    TStationery s = m_base;
    // Name and From address are trimmed, so surrounding spaces never reach the record or the
    // check.
    s.SetName(toRecord(m_name->text().trimmed()));
    s.SetFromAddress(toRecord(m_from->text().trimmed()));
    m_editor->store(s);
    return s;
}

void TEditStationeryForm::done(int result)
{
    if (result == QDialog::Accepted) {
        // Only an accept is checked; Cancel and closing the window skip validation entirely.
        if (const auto failed = CheckStationeryForm(m_list, values(), m_editing)) {
            m_ui.showMessage(failed->notice.title, failed->notice.text, failed->notice.icon);
            // The check can also ask for the attachment field to be emptied in addition to the
            // message.
            if (failed->clearAttachment)
                m_editor->attachmentEdit()->clear();
            // Returning without QDialog::done keeps the dialog open and leaves the remembered
            // position as it was.
            return;
        }
    }
    // Reached by every close that gets past the check, accepted or cancelled.
    s_lastPosition = pos();
    QDialog::done(result);
}

} // namespace tv::gui
