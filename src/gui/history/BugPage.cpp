#include "gui/history/BugPage.h"

#include <QMenu>

namespace tv::gui {

TBugPage::TBugPage(TMainWindow& window) : TPage(window, "bugPage", THelpContext::BugTab, THelpContext::BugTab)
{
    showPlannedNote(QStringLiteral("Bug and change request tracking comes with a later version."));
    QMenu* popup = addContextMenu("bugPopupMenu", {TCommand::AddBug, TCommand::EditBug, TCommand::DeleteBug1,
                                                   kSeparator, TCommand::BugFixed});
    popup->addAction(QStringLiteral("&Help"), this, [] { THelp::showContext(THelpContext::BugTab); });
}

QString TBugPage::caption() const
{
    return QStringLiteral("Bugs and Change Requests");
}

} // namespace tv::gui
