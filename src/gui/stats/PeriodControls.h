#pragma once

#include "stats/StatsPeriod.h"

#include <QWidget>

class QSpinBox;

namespace tv::gui {

// A start and an end month, each as a month and a year spin box. The months
// run from 0 to 13 so that stepping past December or January carries into
// the year; the result always spans at least two months.
class TPeriodControls : public QWidget
{
    Q_OBJECT
public:
    explicit TPeriodControls(QWidget* parent = nullptr);

    TStatsPeriod period() const { return m_period; }
    // Shows `period` after the same check, without emitting periodEdited().
    void setPeriod(TStatsPeriod period);

    QSpinBox* startMonth() const { return m_startMonth; }
    QSpinBox* startYear() const { return m_startYear; }
    QSpinBox* endMonth() const { return m_endMonth; }
    QSpinBox* endYear() const { return m_endYear; }

signals:
    // The user changed the period; `period` is checked and within the years offered.
    void periodEdited(const tv::TStatsPeriod& period);

private:
    void edited();
    void show(const TStatsPeriod& period);

    QSpinBox* m_startMonth;
    QSpinBox* m_startYear;
    QSpinBox* m_endMonth;
    QSpinBox* m_endYear;
    TStatsPeriod m_period;
};

} // namespace tv::gui
