/*
 * Lays out four spin boxes in one row and keeps m_period as the last accepted period. Every change
 * in a box goes through edited(), which builds a period from all four boxes, lets CheckPeriod
 * normalise it, falls back to m_period when the result is not storable, and writes the outcome
 * back into the boxes. periodEdited is emitted only when the period really changed. setPeriod runs
 * the same check and redraw but emits nothing.
 */
#include "gui/stats/PeriodControls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace tv::gui {

namespace {

QSpinBox* spinBox(QWidget* parent, const char* name, int lo, int hi)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    // setValue clamps to this range, which is why show() must only be given storable periods.
    s->setRange(lo, hi);
    return s;
}

} // namespace

TPeriodControls::TPeriodControls(QWidget* parent)
    : QWidget(parent), m_startMonth(spinBox(this, "startMonth", 0, 13)),
      m_startYear(spinBox(this, "startYear", kStatsFirstYear, kStatsLastYear)),
      m_endMonth(spinBox(this, "endMonth", 0, 13)),
      m_endYear(spinBox(this, "endYear", kStatsFirstYear, kStatsLastYear))
{
    // The layout is given this widget, so it manages the whole control.
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    const auto add = [&](const QString& caption, QSpinBox* month, QSpinBox* year) {
        auto* label = new QLabel(caption, this);
        // The buddy makes the caption's mnemonic move focus to the month box.
        label->setBuddy(month);
        row->addWidget(label);
        row->addWidget(month);
        row->addWidget(new QLabel(QStringLiteral("/"), this));
        row->addWidget(year);
    };
    add(QStringLiteral("Fro&m month:"), m_startMonth, m_startYear);
    row->addSpacing(8);
    add(QStringLiteral("To m&onth:"), m_endMonth, m_endYear);
    row->addStretch(1);
    for (QSpinBox* s : {m_startMonth, m_startYear, m_endMonth, m_endYear})
        connect(s, &QSpinBox::valueChanged, this, &TPeriodControls::edited);
    // The boxes start out showing m_period's initial value rather than the spin boxes' own
    // minimums.
    show(m_period);
}

void TPeriodControls::setPeriod(TStatsPeriod period)
{
    CheckPeriod(period);
    // A period that is not storable is dropped and the previous one stays; show() then redraws the
    // previous one.
    if (IsStorablePeriod(period))
        m_period = period;
    show(m_period);
}

void TPeriodControls::edited()
{
    // The raw values can be out of line, for example a month of 0 or 13 after stepping past
    // January or December; CheckPeriod normalises them.
    TStatsPeriod p{m_startMonth->value(), m_startYear->value(), m_endMonth->value(), m_endYear->value()};
    CheckPeriod(p);
    // Past the first or last year offered the spin boxes could not show the
    // period: keep the one shown before.
    if (!IsStorablePeriod(p))
        p = m_period;
    // Compared before m_period is overwritten; redrawing alone is not a change.
    const bool changed = !(p == m_period);
    m_period = p;
    // Writing back replaces the raw values, such as a month of 13, with the normalised ones.
    show(p);
    if (changed)
        emit periodEdited(p);
}

void TPeriodControls::show(const TStatsPeriod& period)
{
    // Without the blockers each setValue would re-enter edited() with a period that is only partly
    // written.
    const QSignalBlocker b1(m_startMonth), b2(m_startYear), b3(m_endMonth), b4(m_endYear);
    m_startMonth->setValue(period.startMonth);
    m_startYear->setValue(period.startYear);
    m_endMonth->setValue(period.endMonth);
    m_endYear->setValue(period.endYear);
}

} // namespace tv::gui
