#pragma once

#include "gui/app/Page.h"

namespace tv::gui {

// The "Letter Templates" tab: the letter editor. Not built yet; its commands are rows of the command table,
// disabled until they get a handler.
class TLetterPage : public TPage
{
    Q_OBJECT
public:
    explicit TLetterPage(TMainWindow& window);
    QString caption() const override;
};

} // namespace tv::gui
