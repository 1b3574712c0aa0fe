/*
 * Adds one save action to the chart's right-click menu; triggering it asks for a file name, writes
 * the widget's rendered picture as PNG, and emits saveFailed when the write fails. showHover keeps
 * the last tooltip text so hoverText() can report it.
 */
#include "gui/stats/StatsChartView.h"

#include "gui/common/FileDialogs.h"

#include <QAction>
#include <QCursor>
#include <QDir>
#include <QPixmap>
#include <QToolTip>

namespace tv::gui {

TStatsChartView::TStatsChartView(QWidget* parent)
    : QChartView(parent), m_save(new QAction(QStringLiteral("&Save Chart as PNG..."), this))
{
    setRenderHint(QPainter::Antialiasing);
    m_save->setObjectName(QStringLiteral("saveChartAction"));
    addAction(m_save);
    // ActionsContextMenu turns the widget's actions into its right-click menu, which is how the
    // save action added above is offered.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    connect(m_save, &QAction::triggered, this, &TStatsChartView::savePngByDialog);
}

bool TStatsChartView::savePng(const QString& path)
{
    return grab().save(path, "PNG");
}

void TStatsChartView::savePngByDialog()
{
    const QString path = TFileDialogs::savePicture(this, QDir::homePath());
    // An empty path from the dialog is skipped, so no saveFailed is emitted for it.
    if (!path.isEmpty() && !savePng(path))
        emit saveFailed(path);
}

void TStatsChartView::showHover(const QString& text)
{
    // The text is stored even when empty, so hoverText() returns an empty string once the tooltip
    // is hidden.
    m_hoverText = text;
    if (text.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(QCursor::pos(), text, this);
}

} // namespace tv::gui
