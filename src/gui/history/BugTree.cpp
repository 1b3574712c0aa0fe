#include "gui/history/BugTree.h"

#include <QDropEvent>
#include <QMimeData>

namespace tv::gui {

TBugTree::TBugTree(QWidget* parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("BugTree"));
    setAcceptDrops(true);
    setDropIndicatorShown(false);
}

void TBugTree::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TBugTree::dragMoveEvent(QDragMoveEvent* event)
{
    // The rows are no drop targets of their own: the text goes to the list.
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

void TBugTree::dropEvent(QDropEvent* event)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    const QString text = event->mimeData()->text();
    // After the drag has finished: the dialog is modal.
    QMetaObject::invokeMethod(
        this, [this, text] { emit textDropped(text); }, Qt::QueuedConnection);
}

} // namespace tv::gui
