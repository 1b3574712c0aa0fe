#pragma once

#include "gui/common/Help.h"

#include <QString>

#include <string>
#include <vector>

class QComboBox;
class QDialog;
class QDialogButtonBox;
class QPushButton;
class QWidget;

namespace tv::gui {

struct TDialogButtons
{
    QDialogButtonBox* box = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* help = nullptr;
};

// OK (the default), Cancel and Help for `dialog`, each carrying `context` for
// F1; OK accepts, Cancel rejects and Help opens `topic`.
TDialogButtons addOkCancelHelp(QDialog* dialog, THelpContext context, const QString& topic);

// An editable separator list of `entries` (Windows-1252) that keeps what is
// typed without adding it to the list.
QComboBox* newSeparatorBox(QWidget* parent, const std::vector<std::string>& entries);

} // namespace tv::gui
