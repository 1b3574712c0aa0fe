/*
 * Accepts text dragged onto the bug list and re-emits each drop as the textDropped signal; drag
 * enter and move events both go through acceptTextDrag, and the drop goes through takeTextDrop.
 */
#include "gui/history/BugTree.h"

#include "gui/common/TextDrop.h"

namespace tv::gui {

TBugTree::TBugTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("BugTree"));
    setAcceptDrops(true);
    setDropIndicatorShown(false);
}

void TBugTree::dragEnterEvent(QDragEnterEvent* event)
{
    acceptTextDrag(event);
}

void TBugTree::dragMoveEvent(QDragMoveEvent* event)
{
    acceptTextDrag(event);
}

void TBugTree::dropEvent(QDropEvent* event)
{
    takeTextDrop(this, event, [this](const QString& text) { emit textDropped(text); });
}

} // namespace tv::gui
