#include "gui/history/HistoryPage.h"

#include <QMenu>

namespace tv::gui {

THistoryPage::THistoryPage(TMainWindow& window)
    : TPage(window, "historyPage", THelpContext::HistoryTab, THelpContext::HistoryTab)
{
    showPlannedNote(QStringLiteral("The version history comes with a later version."));
    QMenu* popup =
        addContextMenu("historyPopupMenu", {TCommand::AddHistoryItem, TCommand::EditItem,
                                            TCommand::DeleteItem, kSeparator, TCommand::GenerateHistory});
    popup->addAction(QStringLiteral("Help"), this, [] { THelp::showContext(THelpContext::HistoryTab); });
}

QString THistoryPage::caption() const
{
    return QStringLiteral("Version History");
}

} // namespace tv::gui
