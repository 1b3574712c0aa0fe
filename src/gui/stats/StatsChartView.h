#pragma once

#include <QChartView>

class QAction;

namespace tv::gui {

// A chart with a pop-up menu that saves it as a PNG picture, and a tooltip
// that tells the value under the mouse.
class TStatsChartView : public QChartView
{
    Q_OBJECT
public:
    explicit TStatsChartView(QWidget* parent = nullptr);

    // False when the file cannot be written.
    bool savePng(const QString& path);
    // Asks for a file name and saves; tells the user when that fails.
    void savePngByDialog();

    // Shows `text` beside the mouse; an empty text hides it.
    void showHover(const QString& text);
    QString hoverText() const { return m_hoverText; }
    QAction* saveAction() const { return m_save; }

signals:
    void saveFailed(const QString& path);

private:
    QAction* m_save;
    QString m_hoverText;
};

} // namespace tv::gui
