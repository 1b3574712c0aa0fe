#pragma once

#include "gui/app/Page.h"

namespace tv::gui {

// The "Bugs and Change Requests" tab: the bug list and its filters. Not built yet; its commands are rows of
// the command table, disabled until they get a handler.
class TBugPage : public TPage
{
    Q_OBJECT
public:
    explicit TBugPage(TMainWindow& window);
    QString caption() const override;
};

} // namespace tv::gui
