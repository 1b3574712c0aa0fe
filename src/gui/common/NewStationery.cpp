/*
 * Implements a modal name dialog whose OK button is enabled only while the trimmed text is
 * non-empty, and whose Cancel can be hidden so the dialog cannot be dismissed without a name.
 * exec() first consumes a static queue of scripted answers shared by every instance. A queued
 * string is put into the edit and judged as a user pressing OK would be, and a queued nullopt
 * stands for Cancel. With the queue empty and scripted-only mode on, exec() aborts through qFatal
 * instead of opening a modal loop; otherwise it shows the dialog.
 */
#include "gui/common/NewStationery.h"

#include "gui/common/Help.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv::gui {

// Shared by all instances and consumed front first, one entry per exec() call; setNextAnswer
// appends to the back.
std::deque<std::optional<QString>> TNewStationery::s_answers;
bool TNewStationery::s_scriptedOnly = false;

TNewStationery::TNewStationery(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("New Stationery..."));
    setObjectName(QStringLiteral("TNewStationery"));
    m_prompt = new QLabel(QStringLiteral("Please enter a name for the new stationery"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("nameEdit"));
    m_prompt->setBuddy(m_edit);
    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    m_cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Every edit re-evaluates whether OK may be pressed.
    connect(m_edit, &QLineEdit::textChanged, this, &TNewStationery::updateOk);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_edit);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    setHelpContext(THelpContext::StationeryName);
    // Runs once here so the dialog opens with OK disabled, since the edit starts empty.
    updateOk();
}

void TNewStationery::setPrompt(const QString& prompt)
{
    m_prompt->setText(prompt);
}

void TNewStationery::setText(const QString& text)
{
    m_edit->setText(text);
    // Re-evaluated directly so OK matches the new text even when no change signal fires.
    updateOk();
}

QString TNewStationery::text() const
{
    return m_edit->text();
}

void TNewStationery::setCancelVisible(bool visible)
{
    m_cancel->setVisible(visible);
    // Disabled as well as hidden; cancelVisible reads this enabled state, and reject and the
    // scripted exec path rely on it.
    m_cancel->setEnabled(visible);
}

bool TNewStationery::cancelVisible() const
{
    return m_cancel->isEnabled();
}

void TNewStationery::setHelpContext(THelpContext context)
{
    // Tags the dialog itself and its edit, OK and Cancel buttons with the same help context.
    for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(m_edit),
                       static_cast<QWidget*>(m_ok), static_cast<QWidget*>(m_cancel)})
        setHelpContextOf(w, context);
}

void TNewStationery::updateOk()
{
    // Whitespace-only names count as empty: "  " trims to "" and leaves OK disabled.
    m_ok->setEnabled(!m_edit->text().trimmed().isEmpty());
}

int TNewStationery::exec()
{
    if (!s_answers.empty()) {
        const std::optional<QString> answer = s_answers.front();
        s_answers.pop_front();
        // nullopt stands for Cancel; with Cancel hidden it cannot be pressed, so the call reports
        // Accepted with the edit's text unchanged.
        if (!answer)
            return cancelVisible() ? QDialog::Rejected : QDialog::Accepted;
        setText(*answer);
        // OK cannot be pressed while it is disabled; a scripted blank name is
        // as far as a user could get.
        return m_ok->isEnabled() ? QDialog::Accepted
                                 : (cancelVisible() ? QDialog::Rejected : QDialog::Accepted);
    }
    // Scripted-only mode turns an unqueued dialog into a fatal error naming the window title,
    // instead of blocking in a modal loop.
    if (s_scriptedOnly)
        qFatal("TNewStationery: no answer was queued for \"%s\"", qPrintable(windowTitle()));
    return QDialog::exec();
}

void TNewStationery::reject()
{
    // Without Cancel (the first application must be named) Escape does nothing.
    if (cancelVisible())
        QDialog::reject();
}

void TNewStationery::setNextAnswer(std::optional<QString> answer)
{
    s_answers.push_back(std::move(answer));
}

void TNewStationery::clearAnswers()
{
    s_answers.clear();
}

void TNewStationery::setScriptedOnly(bool on)
{
    s_scriptedOnly = on;
}

// Number of queued answers not yet taken by exec().
int TNewStationery::pendingAnswers()
{
    return static_cast<int>(s_answers.size());
}

} // namespace tv::gui
