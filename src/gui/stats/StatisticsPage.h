#pragma once

#include "gui/app/Page.h"

namespace tv::gui {

// The "Sales Statistics" tab: the statistics views. Not built yet.
class TStatisticsPage : public TPage
{
    Q_OBJECT
public:
    explicit TStatisticsPage(TMainWindow& window);
    QString caption() const override;
};

} // namespace tv::gui
