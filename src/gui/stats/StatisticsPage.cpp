#include "gui/stats/StatisticsPage.h"

namespace tv::gui {

TStatisticsPage::TStatisticsPage(TMainWindow& window)
    : TPage(window, "statisticsPage", THelpContext::Statistics, THelpContext::Statistics)
{
    showPlannedNote(QStringLiteral("Sales statistics come with a later version."));
}

QString TStatisticsPage::caption() const
{
    return QStringLiteral("Sales Statistics");
}

} // namespace tv::gui
