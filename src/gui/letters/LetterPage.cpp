#include "gui/letters/LetterPage.h"

namespace tv::gui {

TLetterPage::TLetterPage(TMainWindow& window)
    : TPage(window, "letterPage", THelpContext::None, THelpContext::None)
{
    showPlannedNote(QStringLiteral("Letter templates come with a later version."));
}

QString TLetterPage::caption() const
{
    return QStringLiteral("Letter Templates");
}

} // namespace tv::gui
