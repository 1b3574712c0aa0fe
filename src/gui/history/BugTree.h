#pragma once

#include <QTreeWidget>

namespace tv::gui {

// The bug list: text dropped on it from other programs becomes a new entry.
class TBugTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TBugTree(QWidget* parent = nullptr);

signals:
    void textDropped(const QString& text);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

} // namespace tv::gui
