#pragma once

#include <QDropEvent>
#include <QMetaObject>
#include <QMimeData>
#include <QObject>
#include <QString>

#include <utility>

namespace tv::gui {

// Lists that take dropped text as a whole: the rows are no drop targets of
// their own. For drag enter and drag move events alike.
inline void acceptTextDrag(QDropEvent* event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
    else
        event->ignore();
}

// Takes dropped text and hands it to `deliver` once the drag has finished,
// since what follows may show dialogs.
template <class Deliver> void takeTextDrop(QObject* receiver, QDropEvent* event, Deliver deliver)
{
    if (!event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    QMetaObject::invokeMethod(
        receiver, [deliver = std::move(deliver), text = event->mimeData()->text()] { deliver(text); },
        Qt::QueuedConnection);
}

} // namespace tv::gui
