#pragma once

#include "history/HistoryEditor.h"

class QDialog;
class QDialogButtonBox;
class QEvent;
class QString;

namespace tv::gui {

class TMainWindow;

// The editor of the history and bug tabs: its undo snapshots go through the
// window, which stores the pages' edits first and offers Undo.
THistoryEditor historyEditor(TMainWindow& window);

// Shows a refused change's message; true when the change was made.
bool reportHistoryEdit(TMainWindow& window, const THistoryEditResult& result);

// The keys of the history and bug lists: Enter edits, Insert or the keypad's
// "+" adds, Delete or the keypad's "-" deletes.
enum class TListKey
{
    None,
    Edit,
    Add,
    Delete
};
TListKey listKeyOf(const QEvent* event);

// The OK, Cancel and Help buttons of the item and bug dialogs; Help opens
// `helpTopic`.
QDialogButtonBox* addDialogButtons(QDialog* dialog, const QString& helpTopic);

} // namespace tv::gui
