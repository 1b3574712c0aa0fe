#include "gui/mail/MailPage.h"

namespace tv::gui {

TMailPage::TMailPage(TMainWindow& window)
    : TPage(window, "mailPage", THelpContext::StationeryTab, THelpContext::StationeryTab)
{
    showPlannedNote(QStringLiteral("E-mail stationeries come with a later version."));
    // The Outgoing Box's pop-up menu.
    addContextMenu("outboxPopupMenu", {TCommand::SendMail, TCommand::DeleteMessage});
}

QString TMailPage::caption() const
{
    return QStringLiteral("EMail Stationeries");
}

} // namespace tv::gui
