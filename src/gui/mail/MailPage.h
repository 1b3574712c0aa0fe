#pragma once

#include "gui/app/Page.h"

namespace tv::gui {

// The "EMail Stationeries" tab: stationeries, recipients and the Outgoing Box. Not built yet; its commands
// are rows of the command table, disabled until they get a handler.
class TMailPage : public TPage
{
    Q_OBJECT
public:
    explicit TMailPage(TMainWindow& window);
    QString caption() const override;
};

} // namespace tv::gui
