#pragma once

#include <QRect>

namespace tv {
class TApplicationList;
} // namespace tv

namespace tv::gui {

// `window` moved and, where it must, shrunk so that it and its frame lie in
// `available`, a screen's area without panels.
QRect fitToScreen(const QRect& window, const QRect& available);
// Where a first start opens the window on a screen with this area.
QRect defaultWindowPlace(const QRect& available);
// A numbered settings value as a number; `fallback` when it is none.
int settingInt(const TApplicationList& list, int index, int fallback);

} // namespace tv::gui
