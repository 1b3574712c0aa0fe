/*
 * Small helpers shared by the history and bug tabs: an editor tied to the main window's undo
 * snapshots, the display of a refused edit, the mapping of list keys to commands, and the standard
 * dialog buttons.
 */
#include "gui/history/HistoryCommon.h"

#include "gui/MainWindow.h"
#include "gui/common/Help.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QPushButton>

namespace tv::gui {

THistoryEditor historyEditor(TMainWindow& window)
{
    // The lambda keeps a reference to the window, so the returned editor must not outlive it.
    return THistoryEditor(window.list(),
                          [&window](const std::string& label) { window.TakeUndoSnapshot(label); });
}

bool reportHistoryEdit(TMainWindow& window, const THistoryEditResult& result)
{
    // The message depends on the result's truth value, while the value returned is its done flag.
    if (!result)
        window.ui().showMessage(result.refusal.title, result.refusal.text, result.refusal.icon);
    return result.done;
}

TListKey listKeyOf(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return TListKey::None;
    const auto* key = static_cast<const QKeyEvent*>(event);
    const bool keypad = key->modifiers().testFlag(Qt::KeypadModifier);
    switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return TListKey::Edit;
    case Qt::Key_Insert:
        return TListKey::Add;
    case Qt::Key_Plus:
        // Plus and minus count only when they come from the keypad, so typing them on the main
        // keyboard is not taken as a command.
        return keypad ? TListKey::Add : TListKey::None;
    case Qt::Key_Delete:
        return TListKey::Delete;
    case Qt::Key_Minus:
        return keypad ? TListKey::Delete : TListKey::None;
    default:
        return TListKey::None;
    }
}

QDialogButtonBox* addDialogButtons(QDialog* dialog, const QString& helpTopic)
{
    auto* buttons = new QDialogButtonBox(
        QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, dialog);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    // helpTopic is captured by value, so the caller's string need not outlive the dialog.
    QObject::connect(buttons, &QDialogButtonBox::helpRequested, dialog,
                     [helpTopic] { THelp::showTopic(helpTopic); });
    return buttons;
}

} // namespace tv::gui
