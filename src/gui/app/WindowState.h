#pragma once

#include <QRect>

namespace tv::gui {

// `window` moved and, where it must, shrunk so that it and its frame lie in
// `available`, a screen's area without panels.
QRect fitToScreen(const QRect& window, const QRect& available);
// Where a first start opens the window on a screen with this area.
QRect defaultWindowPlace(const QRect& available);

} // namespace tv::gui
