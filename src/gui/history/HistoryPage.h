#pragma once

#include "gui/app/Page.h"

namespace tv::gui {

// The "Version History" tab: the history list. Not built yet; its commands are rows of the command table,
// disabled until they get a handler.
class THistoryPage : public TPage
{
    Q_OBJECT
public:
    explicit THistoryPage(TMainWindow& window);
    QString caption() const override;
};

} // namespace tv::gui
