/*
 * Builds a statistics page with five tabbed views: sales over time as a line chart, sales by
 * country and by registration method as pies, regular customers as bars, and a text report. Any
 * change to a filter or option restarts a single-shot timer; when the timer fires while the page
 * is showing, refreshShownView recomputes only the current view. Figures come from a
 * TSalesStatistics engine that is created on first use and dropped when the database changes. The
 * chosen period is shared through the settings: an edit on any view stores it, and choosing a view
 * loads it. The application filters are rebuilt whenever the application list changes, which also
 * resets the other filters and the currencies.
 */
#include "gui/stats/StatisticsPage.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/ReferenceLists.h"
#include "core/Settings.h"
#include "gui/MainWindow.h"
#include "gui/common/BusyCursor.h"
#include "gui/common/GuiText.h"
#include "gui/stats/PeriodControls.h"
#include "gui/stats/StatsChartView.h"
#include "stats/SalesStatistics.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace tv::gui {

namespace {

// Because start() restarts a running timer, a burst of edits, such as holding a spin-box arrow,
// leads to one computation 500 ms after the last edit.
constexpr int kRefreshDelayMs = 500;
// The pie's starting angle in degrees, within the rotation box's range of 1 to 360.
constexpr int kDefaultRotation = 90;

QColor seriesColour(std::uint32_t rgb)
{
    // fromRgb takes only the red, green and blue of the value, so the colour is opaque.
    return QColor::fromRgb(static_cast<QRgb>(rgb));
}

// A filter's text for the engine: its first entry ("All ...") restricts nothing.
std::string filterText(const QComboBox* filter)
{
    // An empty combo box (index -1) is treated like the "All" entry.
    return filter->currentIndex() <= 0 ? std::string() : toRecord(filter->currentText());
}

// "$1,234.50" or "Euro 1,234.50".
QString money(const std::string& currency, const QString& amount)
{
    const QString c = fromRecord(currency);
    // Only "$" is written directly before the amount; every other currency name gets a blank.
    return c == QLatin1String("$") ? c + amount : c + QLatin1Char(' ') + amount;
}

void clearChart(QChart* chart)
{
    // removeAllSeries also deletes the series, along with the hover connections made on them.
    chart->removeAllSeries();
    // removeAxis only lets go of an axis: delete what it let go.
    const QList<QAbstractAxis*> axes = chart->axes();
    for (QAbstractAxis* axis : axes)
        chart->removeAxis(axis);
    qDeleteAll(axes);
}

// Neighbouring slices in clearly different hues; "Other" is grey.
QColor sliceColour(std::size_t index)
{
    static const QRgb colours[] = {0x4E79A7, 0xF28E2B, 0xE15759, 0x76B7B2, 0x59A14F, 0xEDC948,
                                   0xB07AA1, 0xFF9DA7, 0x9C755F, 0x2F4B7C, 0xA05195, 0x66A61E};
    // The index wraps, so the thirteenth slice (index 12) gets the first colour again.
    return QColor::fromRgb(colours[index % std::size(colours)]);
}

// A label and the control it names, as one row of a grid.
void addRow(QGridLayout* grid, int row, int column, const QString& caption, QWidget* control)
{
    // The label is created without a parent; adding it to the grid reparents it to the grid's
    // widget.
    auto* label = new QLabel(caption);
    label->setBuddy(control);
    grid->addWidget(label, row, column);
    grid->addWidget(control, row, column + 1);
}

} // namespace

TStatisticsPage::TStatisticsPage(TMainWindow& window)
    : TPage(window, "statisticsPage", THelpContext::Statistics, THelpContext::Statistics),
      m_views(new QTabWidget(this)), m_timer(new QTimer(this))
{
    m_views->setObjectName(QStringLiteral("statisticsViews"));
    m_timer->setObjectName(QStringLiteral("statisticsRefreshTimer"));
    // The timer is single-shot, so each burst of edits leads to one refresh, not a repeating one.
    m_timer->setSingleShot(true);
    m_timer->setInterval(kRefreshDelayMs);
    connect(m_timer, &QTimer::timeout, this, &TStatisticsPage::timerFired);

    // The tabs are added in the order of the TView values: viewChosen and refreshShownView use the
    // tab index directly as a view.
    m_views->addTab(buildOverTime(), QStringLiteral("Sales Over Time"));
    m_views->addTab(buildPie(CountryView), QStringLiteral("Sales by Country"));
    m_views->addTab(buildPie(MethodView), QStringLiteral("Sales by Registration Method"));
    m_views->addTab(buildRegular(), QStringLiteral("Regular Customers"));
    m_views->addTab(buildReport(), QStringLiteral("Total and average sales"));
    // Connected only after the tabs exist; adding the first tab makes it current, which would
    // otherwise run viewChosen during construction.
    connect(m_views, &QTabWidget::currentChanged, this, &TStatisticsPage::viewChosen);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_views);
}

TStatisticsPage::~TStatisticsPage() = default;

QString TStatisticsPage::caption() const
{
    return QStringLiteral("Sales Statistics");
}

// --- Building the views -----------------------------------------------------------

TPeriodControls* TStatisticsPage::addPeriod(TView view, QWidget* parent)
{
    auto* p = new TPeriodControls(parent);
    // The name carries the view's number, for example "period0" for the over-time view.
    p->setObjectName(QStringLiteral("period%1").arg(static_cast<int>(view)));
    connect(p, &TPeriodControls::periodEdited, this, &TStatisticsPage::periodEdited);
    // Each view has exactly one period control, found through its view value.
    m_period[view] = p;
    return p;
}

QComboBox* TStatisticsPage::addApplicationFilter(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // Only the "All" entry at first; refillFilters adds the application names.
    c->addItem(QString::fromLatin1(kAllApplications));
    connect(c, &QComboBox::currentIndexChanged, this, &TStatisticsPage::scheduleRefresh);
    // Kept so that refillFilters can compare and rebuild every application filter at once.
    m_applicationFilters.push_back(c);
    return c;
}

QComboBox* TStatisticsPage::addCountryFilter(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItem(QString::fromLatin1(kAllCountries));
    // Country and method lists are fixed at construction; only the application lists are ever
    // refilled.
    for (const std::string& country : CountriesForStatistics())
        c->addItem(fromRecord(country));
    c->setMaxVisibleItems(20);
    connect(c, &QComboBox::currentIndexChanged, this, &TStatisticsPage::scheduleRefresh);
    m_countryFilters.push_back(c);
    return c;
}

QComboBox* TStatisticsPage::addMethodFilter(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    c->addItem(QString::fromLatin1(kAllMethods));
    for (const std::string& method : RegistrationMethodNames())
        c->addItem(fromRecord(method));
    c->setMaxVisibleItems(20);
    connect(c, &QComboBox::currentIndexChanged, this, &TStatisticsPage::scheduleRefresh);
    m_methodFilters.push_back(c);
    return c;
}

QComboBox* TStatisticsPage::addCurrency(QWidget* parent, const char* name)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QLatin1String(name));
    // No "All" entry here: a currency is always chosen, and resetCurrencies picks the author's
    // default.
    for (const std::string& currency : CurrencyNames())
        c->addItem(fromRecord(currency));
    connect(c, &QComboBox::currentIndexChanged, this, &TStatisticsPage::scheduleRefresh);
    m_currencies.push_back(c);
    return c;
}

QCheckBox* TStatisticsPage::addCheck(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    // Check boxes are not collected in a list; each caller keeps its own pointer.
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QLatin1String(name));
    c->setChecked(checked);
    connect(c, &QCheckBox::toggled, this, &TStatisticsPage::scheduleRefresh);
    return c;
}

TStatsChartView* TStatisticsPage::addChart(TView view, QWidget* parent)
{
    auto* v = new TStatsChartView(parent);
    v->setObjectName(QStringLiteral("chart%1").arg(static_cast<int>(view)));
    v->chart()->legend()->hide();
    v->setMinimumHeight(240);
    // A failed chart save is reported to the user together with the path that was tried.
    connect(v, &TStatsChartView::saveFailed, this, [this](const QString& path) {
        mainWindow().ui().showMessage("Sales Statistics",
                                      "The chart could not be saved as \"" + path.toStdString() + "\".",
                                      TIcon::Error);
    });
    m_chart[view] = v;
    return v;
}

QWidget* TStatisticsPage::buildOverTime()
{
    auto* page = new QWidget;
    auto* series = new QTabWidget(page);
    series->setObjectName(QStringLiteral("seriesPages"));
    // Each series gets its own tab with a show box and three filters; their controls are kept in
    // m_series[k].
    for (int k = 0; k < kSeriesCount; ++k) {
        auto& s = m_series[static_cast<std::size_t>(k)];
        auto* sub = new QWidget(series);
        auto* grid = new QGridLayout(sub);
        // Series numbers start at 1 in names and captions, for example "showInChart1" and "Series
        // 1".
        const QByteArray n = QByteArray::number(k + 1);
        // Only the first series is shown in the chart at first.
        s.show =
            addCheck(sub, QByteArray("showInChart" + n).constData(), QStringLiteral("Show in Chart"), k == 0);
        s.application = addApplicationFilter(sub, QByteArray("overTimeApplication" + n).constData());
        s.country = addCountryFilter(sub, QByteArray("overTimeCountry" + n).constData());
        s.method = addMethodFilter(sub, QByteArray("overTimeMethod" + n).constData());
        grid->addWidget(s.show, 0, 0, 1, 2);
        addRow(grid, 1, 0, QStringLiteral("Application:"), s.application);
        addRow(grid, 2, 0, QStringLiteral("Country:"), s.country);
        addRow(grid, 3, 0, QStringLiteral("Method:"), s.method);
        grid->setColumnStretch(1, 1);
        series->addTab(sub, QStringLiteral("Series %1").arg(k + 1));
    }

    auto* options = new QWidget(page);
    auto* grid = new QGridLayout(options);
    grid->addWidget(addPeriod(OverTimeView, options), 0, 0, 1, 4);
    m_unit = new QComboBox(options);
    m_unit->setObjectName(QStringLiteral("accuracyUnit"));
    m_unit->addItems({QStringLiteral("Days"), QStringLiteral("Months")});
    // The item index is cast to TStepUnit elsewhere, so the items must stay in the order Days,
    // then Months.
    m_unit->setCurrentIndex(static_cast<int>(TStepUnit::Months));
    m_step = new QSpinBox(options);
    m_step->setObjectName(QStringLiteral("accuracyStep"));
    // The maximum here fits months; stepEdited and viewChosen change it whenever the unit changes.
    m_step->setRange(1, kMaxMonthStep);
    m_step->setValue(TOverTimeStep().step);
    // Unit and step do not go straight to scheduleRefresh: stepEdited first stores the step in the
    // settings.
    connect(m_unit, &QComboBox::currentIndexChanged, this, &TStatisticsPage::stepEdited);
    connect(m_step, &QSpinBox::valueChanged, this, &TStatisticsPage::stepEdited);
    addRow(grid, 1, 0, QStringLiteral("Accuracy:"), m_step);
    grid->addWidget(m_unit, 1, 2);
    m_overTimeCurrency = addCurrency(options, "overTimeCurrency");
    addRow(grid, 2, 0, QStringLiteral("Currency:"), m_overTimeCurrency);
    m_threeD = new QCheckBox(QStringLiteral("3 Dimensions"), options);
    m_threeD->setObjectName(QStringLiteral("threeDimensions"));
    m_threeD->setChecked(true);
    // The 3D look only restyles the chart that is already drawn, so it calls applyThreeD directly
    // instead of starting the timer.
    connect(m_threeD, &QCheckBox::toggled, this, &TStatisticsPage::applyThreeD);
    grid->addWidget(m_threeD, 3, 0, 1, 4);
    m_overTimeUndated = addCheck(options, "overTimeExcludeUndated",
                                 QStringLiteral("Exclude orders without order date"), false);
    grid->addWidget(m_overTimeUndated, 4, 0, 1, 4);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(5, 1);

    auto* top = new QHBoxLayout;
    top->addWidget(series, 1);
    top->addWidget(options, 1);

    // The chart's own legend is hidden: these lines name the series in their colours.
    auto* legend = new QGridLayout;
    for (int k = 0; k < kSeriesCount; ++k) {
        auto& s = m_series[static_cast<std::size_t>(k)];
        auto* swatch = new QLabel(page);
        swatch->setFixedSize(14, 14);
        swatch->setAutoFillBackground(true);
        QPalette pal = swatch->palette();
        pal.setColor(QPalette::Window, seriesColour(kSeriesColours[static_cast<std::size_t>(k)]));
        swatch->setPalette(pal);
        swatch->setFrameShape(QFrame::Box);
        s.legend = new QLabel(page);
        s.legend->setObjectName(QStringLiteral("seriesLegend%1").arg(k + 1));
        // Three rows per column pair: series k goes to row k % 3 and columns (k / 3) * 2 and one
        // more; series 5, for example, is at row 2, columns 2 and 3.
        legend->addWidget(swatch, k % 3, (k / 3) * 2);
        legend->addWidget(s.legend, k % 3, (k / 3) * 2 + 1);
        // The swatch stays hidden until computeOverTime gives its series some legend text.
        swatch->setVisible(false);
        s.swatch = swatch;
    }
    // Columns 1 and 3 hold the legend texts, so they take the spare width.
    legend->setColumnStretch(1, 1);
    legend->setColumnStretch(3, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(top);
    layout->addWidget(addChart(OverTimeView, page), 1);
    layout->addLayout(legend);
    return page;
}

QWidget* TStatisticsPage::buildPie(TView view)
{
    const bool byCountry = view == CountryView;
    // m_pie[0] belongs to the country pie and m_pie[1] to the method pie.
    TPieControls& c = m_pie[byCountry ? 0 : 1];
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    grid->addWidget(addPeriod(view, page), 0, 0, 1, 4);
    c.application = addApplicationFilter(page, byCountry ? "countryApplication" : "methodApplication");
    addRow(grid, 1, 0, QStringLiteral("Application:"), c.application);
    // Each pie filters by the other property: the country pie by method, the method pie by
    // country.
    if (byCountry) {
        c.filter = addMethodFilter(page, "countryMethod");
        addRow(grid, 2, 0, QStringLiteral("Method:"), c.filter);
    } else {
        c.filter = addCountryFilter(page, "methodCountry");
        addRow(grid, 2, 0, QStringLiteral("Country:"), c.filter);
    }
    c.currency = addCurrency(page, byCountry ? "countryCurrency" : "methodCurrency");
    addRow(grid, 3, 0, QStringLiteral("Currency:"), c.currency);

    c.cutBelow = new QSpinBox(page);
    c.cutBelow->setObjectName(QLatin1String(byCountry ? "countryCutBelow" : "methodCutBelow"));
    c.cutBelow->setRange(kMinCutBelow, kMaxCutBelow);
    c.cutBelow->setValue(kDefaultCutBelow);
    c.cutBelow->setSuffix(QStringLiteral(" percent"));
    // A new cut-off changes which slices exist, so the figures must be computed again.
    connect(c.cutBelow, &QSpinBox::valueChanged, this, &TStatisticsPage::scheduleRefresh);
    addRow(grid, 1, 2, QStringLiteral("Cut below"), c.cutBelow);
    c.rotation = new QSpinBox(page);
    c.rotation->setObjectName(QLatin1String(byCountry ? "countryRotation" : "methodRotation"));
    c.rotation->setRange(1, 360);
    c.rotation->setValue(kDefaultRotation);
    c.rotation->setSuffix(QStringLiteral("°"));
    // Turning the pie needs no new figures.
    connect(c.rotation, &QSpinBox::valueChanged, this, [this, view] { applyRotation(view); });
    addRow(grid, 2, 2, QStringLiteral("Pie Rotation:"), c.rotation);
    c.excludeUndated = addCheck(page, byCountry ? "countryExcludeUndated" : "methodExcludeUndated",
                                QStringLiteral("Exclude orders without order date"), false);
    grid->addWidget(c.excludeUndated, 3, 2, 1, 2);
    grid->setColumnStretch(4, 1);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(addChart(view, page), 1);
    // Only the country pie has a count label below its chart.
    if (byCountry) {
        m_countLabel = new QLabel(page);
        m_countLabel->setObjectName(QStringLiteral("countryCountLabel"));
        m_countLabel->setAlignment(Qt::AlignCenter);
        layout->addWidget(m_countLabel);
    }
    return page;
}

QWidget* TStatisticsPage::buildRegular()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    grid->addWidget(addPeriod(RegularView, page), 0, 0, 1, 4);
    m_regularApplication = addApplicationFilter(page, "regularApplication");
    addRow(grid, 1, 0, QStringLiteral("Application:"), m_regularApplication);
    m_regularUndated =
        addCheck(page, "regularExcludeUndated", QStringLiteral("Exclude orders without order date"), false);
    grid->addWidget(m_regularUndated, 1, 2);
    grid->setColumnStretch(3, 1);
    // The text wraps so that a long legend does not widen the page.
    auto* legend = new QLabel(QString::fromLatin1(kRegularCustomersLegend), page);
    legend->setWordWrap(true);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(legend);
    layout->addWidget(addChart(RegularView, page), 1);
    return page;
}

QWidget* TStatisticsPage::buildReport()
{
    auto* page = new QWidget;
    auto* grid = new QGridLayout;
    grid->addWidget(addPeriod(ReportView, page), 0, 0, 1, 4);
    m_reportApplication = addApplicationFilter(page, "reportApplication");
    m_reportCountry = addCountryFilter(page, "reportCountry");
    m_reportMethod = addMethodFilter(page, "reportMethod");
    m_reportCurrency = addCurrency(page, "reportCurrency");
    addRow(grid, 1, 0, QStringLiteral("Application:"), m_reportApplication);
    addRow(grid, 2, 0, QStringLiteral("Country:"), m_reportCountry);
    addRow(grid, 3, 0, QStringLiteral("Method:"), m_reportMethod);
    addRow(grid, 1, 2, QStringLiteral("Currency:"), m_reportCurrency);
    m_reportUndated =
        addCheck(page, "reportExcludeUndated", QStringLiteral("Exclude orders without order date"), false);
    m_reportUnparseable = addCheck(page, "reportExcludeUnparseable",
                                   QStringLiteral("Exclude orders with unparseable price or quantity"), true);
    grid->addWidget(m_reportUndated, 2, 2, 1, 2);
    grid->addWidget(m_reportUnparseable, 3, 2, 1, 2);
    grid->setColumnStretch(4, 1);

    m_report = new QPlainTextEdit(page);
    m_report->setObjectName(QStringLiteral("reportText"));
    m_report->setReadOnly(true);
    // Lines are not wrapped, so the amounts that the blanks line up stay in their columns.
    m_report->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The report lines up its amounts with blanks.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    m_report->setFont(font);
    auto* copy = new QPushButton(QStringLiteral("&Copy Report"), page);
    copy->setObjectName(QStringLiteral("copyReportButton"));
    // The button copies the report text that is already shown; nothing is computed again.
    connect(copy, &QPushButton::clicked, this, &TStatisticsPage::copyReport);
    grid->addWidget(copy, 0, 5);

    auto* layout = new QVBoxLayout(page);
    layout->addLayout(grid);
    layout->addWidget(m_report, 1);
    return page;
}

// --- Accessors ------------------------------------------------------------------

QComboBox* TStatisticsPage::applicationFilter(TView view, int series) const
{
    // The series index matters only for the over-time view; any other value falls through to the
    // report's filter.
    switch (view) {
    case OverTimeView:
        return m_series[static_cast<std::size_t>(series)].application;
    case CountryView:
        return m_pie[0].application;
    case MethodView:
        return m_pie[1].application;
    case RegularView:
        return m_regularApplication;
    default:
        return m_reportApplication;
    }
}

QComboBox* TStatisticsPage::countryFilter(TView view, int series) const
{
    // The country pie and the regular-customers view have no country filter, so they give nullptr.
    switch (view) {
    case OverTimeView:
        return m_series[static_cast<std::size_t>(series)].country;
    case MethodView:
        return m_pie[1].filter;
    case ReportView:
        return m_reportCountry;
    default:
        return nullptr;
    }
}

QComboBox* TStatisticsPage::methodFilter(TView view, int series) const
{
    // The method pie and the regular-customers view have no method filter, so they give nullptr.
    switch (view) {
    case OverTimeView:
        return m_series[static_cast<std::size_t>(series)].method;
    case CountryView:
        return m_pie[0].filter;
    case ReportView:
        return m_reportMethod;
    default:
        return nullptr;
    }
}

// --- When to compute ------------------------------------------------------------

bool TStatisticsPage::showing() const
{
    // The page counts as showing only after the main window has started and while this page is the
    // current one in its page control.
    return mainWindow().started() && mainWindow().pageControl()->currentWidget() == this;
}

void TStatisticsPage::scheduleRefresh()
{
    // Restarting a running timer pushes its countdown back by the full delay.
    m_timer->start();
}

void TStatisticsPage::timerFired()
{
    // The page may have been hidden since the timer started; nothing is computed then.
    if (showing())
        refreshShownView();
}

void TStatisticsPage::refresh(TChange change)
{
    // A change of the current application alone does not affect these statistics.
    if (change == TChange::CurrentApplication)
        return;
    // The engine is dropped so that engine() builds a new one from the new database on the next
    // computation.
    if (change == TChange::Database)
        m_engine.reset();
    // Filters are refilled even when hidden, so they match the list when the page is shown again.
    refillFilters();
    if (showing())
        scheduleRefresh();
}

void TStatisticsPage::tabChanged(bool active)
{
    if (!active) {
        // Leaving the page cancels a pending refresh.
        m_timer->stop();
        return;
    }
    refillFilters();
    // Entering the page loads the stored period and step into the current view and computes it at
    // once, without the delay.
    viewChosen(m_views->currentIndex());
}

void TStatisticsPage::viewChosen(int index)
{
    // Every view shows the period last chosen on any of them.
    TSettings& settings = list().Settings();
    // setPeriod does not emit periodEdited, so loading the period does not store it again.
    m_period[static_cast<std::size_t>(index)]->setPeriod(LoadStatsPeriod(settings));
    if (index == OverTimeView) {
        const TOverTimeStep step = LoadOverTimeStep(settings);
        // The blockers keep stepEdited from firing and writing the loaded step back to the
        // settings.
        const QSignalBlocker b1(m_unit), b2(m_step);
        m_unit->setCurrentIndex(static_cast<int>(step.unit));
        // The maximum is set before the value, so the old unit's maximum cannot clamp the loaded
        // step.
        m_step->setMaximum(step.unit == TStepUnit::Months ? kMaxMonthStep : kMaxDayStep);
        m_step->setValue(step.step);
    }
    if (showing())
        refreshShownView();
}

void TStatisticsPage::periodEdited(const TStatsPeriod& period)
{
    StoreStatsPeriod(list().Settings(), period);
    // For the over-time view stepEdited runs as well; it stores the step and then schedules the
    // refresh.
    if (sender() == m_period[OverTimeView])
        stepEdited();
    else
        scheduleRefresh();
}

void TStatisticsPage::stepEdited()
{
    // An index of -1 is read as the first unit.
    const auto unit = static_cast<TStepUnit>(std::max(0, m_unit->currentIndex()));
    {
        // A step beyond the unit's largest becomes the largest.
        const QSignalBlocker block(m_step);
        m_step->setMaximum(unit == TStepUnit::Months ? kMaxMonthStep : kMaxDayStep);
    }
    // The step is clamped before it is stored, so the settings never hold a step too large for its
    // unit.
    StoreOverTimeStep(list().Settings(), ClampStep({m_step->value(), unit}));
    scheduleRefresh();
}

bool TStatisticsPage::refillFilters()
{
    // Entry i + 1 names application i, in list order; chosenApplication relies on this.
    QStringList names{QString::fromLatin1(kAllApplications)};
    for (const auto& app : list().Applications())
        names << fromRecord(app->Name());
    const auto holdsNames = [&](const QComboBox* c) {
        if (c->count() != names.size())
            return false;
        for (int i = 0; i < c->count(); ++i)
            if (c->itemText(i) != names[i])
                return false;
        return true;
    };
    // When every filter already holds exactly these names, nothing is touched and the user's
    // choices stay.
    if (std::all_of(m_applicationFilters.begin(), m_applicationFilters.end(), holdsNames))
        return false;
    for (QComboBox* c : m_applicationFilters) {
        const QSignalBlocker block(c);
        c->clear();
        c->addItems(names);
        c->setCurrentIndex(0);
    }
    // These lists are fixed, but their choices are reset to "All" together with the application
    // filters.
    for (const auto* filters : {&m_countryFilters, &m_methodFilters})
        for (QComboBox* c : *filters) {
            const QSignalBlocker block(c);
            c->setCurrentIndex(0);
        }
    resetCurrencies();
    return true;
}

void TStatisticsPage::resetCurrencies()
{
    const QString currency = fromRecord(list().Author().DefaultCurrency());
    for (QComboBox* c : m_currencies) {
        const QSignalBlocker block(c);
        // A currency that is not in the list (findText gives -1) falls back to the first entry.
        c->setCurrentIndex(std::max(0, c->findText(currency)));
    }
}

const TSharewareApp* TStatisticsPage::chosenApplication(const QComboBox* filter) const
{
    const auto& apps = list().Applications();
    // The "All" entry (index 0) gives -1, so it selects no application; index 3, for example,
    // selects application 2.
    const int i = filter->currentIndex() - 1;
    return i >= 0 && i < static_cast<int>(apps.size()) ? apps[static_cast<std::size_t>(i)].get() : nullptr;
}

TSalesStatistics& TStatisticsPage::engine()
{
    // Created on first use and reset in refresh() when the database changes.
    if (!m_engine)
        m_engine = std::make_unique<TSalesStatistics>(list());
    return *m_engine;
}

void TStatisticsPage::refreshShownView()
{
    // Stopping the timer drops a pending refresh, since the figures are being computed now.
    m_timer->stop();
    // Refilled first so the filter indexes match the current application list before they are
    // read.
    refillFilters();
    const TBusyCursor busy;
    switch (m_views->currentIndex()) {
    case OverTimeView:
        computeOverTime();
        break;
    case CountryView:
    case MethodView:
        computePie(static_cast<TView>(m_views->currentIndex()));
        break;
    case RegularView:
        computeRegular();
        break;
    default:
        computeReport();
        break;
    }
    // Counts every computation of a view.
    ++m_refreshCount;
}

void TStatisticsPage::copyReport()
{
    QGuiApplication::clipboard()->setText(m_report->toPlainText());
}

// --- The views' figures -----------------------------------------------------------

void TStatisticsPage::computeOverTime()
{
    TOverTimeRequest r;
    r.period = m_period[OverTimeView]->period();
    // The step is clamped the same way as in stepEdited, so the request matches what the settings
    // hold.
    r.step = ClampStep({m_step->value(), static_cast<TStepUnit>(std::max(0, m_unit->currentIndex()))});
    r.currency = toRecord(m_overTimeCurrency->currentText());
    r.excludeUndated = m_overTimeUndated->isChecked();
    // Each series carries whether it is shown, its application and its country and method texts.
    for (std::size_t k = 0; k < kSeriesCount; ++k) {
        const TSeriesControls& s = m_series[k];
        r.series[k] = {s.show->isChecked(), chosenApplication(s.application), filterText(s.country),
                       filterText(s.method)};
    }
    const TOverTimeResult result = engine().OverTime(r);

    TStatsChartView* view = m_chart[OverTimeView];
    QChart* chart = view->chart();
    clearChart(chart);
    // The axes are built new each time, since clearChart deleted the old ones.
    auto* x = new QDateTimeAxis;
    x->setFormat(shortDateFormat());
    x->setRange(qdateFromDay(r.period.FirstDay()).startOfDay(),
                qdateFromDay(r.period.LastDay()).startOfDay());
    // One tick per month boundary, between 2 and 9: a 12-month period gives 13, cut to 9; a
    // 2-month period gives 3.
    x->setTickCount(std::clamp(r.period.MonthCount() + 1, 2, 9));
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    // The largest value of all series sets the top of the y axis.
    std::int64_t highest = 0;
    const TStatsFormat format = engine().Format();
    for (std::size_t k = 0; k < kSeriesCount; ++k) {
        const TOverTimeSeries& s = result.series[k];
        QLabel* legend = m_series[k].legend;
        legend->setText(s.legend);
        // A series may have legend text without points; its swatch is still shown.
        m_series[k].swatch->setVisible(!s.legend.isEmpty());
        // A series with no points gets no line, which also keeps the hover search below off empty
        // lists.
        if (s.points.empty())
            continue;
        auto* line = new QLineSeries;
        line->setName(s.title);
        line->setColor(seriesColour(s.colour));
        for (const TOverTimePoint& p : s.points) {
            line->append(static_cast<qreal>(qdateFromDay(p.date).startOfDay().toMSecsSinceEpoch()),
                         static_cast<qreal>(p.value));
            highest = std::max(highest, p.value);
        }
        chart->addSeries(line);
        line->attachAxis(x);
        line->attachAxis(y);
        // The lambda keeps its own copy, since result goes away when this method returns.
        const std::vector<TOverTimePoint> points = s.points;
        // The view is the context, so the connection ends if the view is destroyed; clearChart
        // deletes the line at the next computation.
        connect(
            line, &QLineSeries::hovered, view,
            [view, points, format, title = s.title](const QPointF& at, bool state) {
                if (!state) {
                    view->showHover({});
                    return;
                }
                // The point nearest in time to the pointer is picked; points is never empty here
                // because empty series were skipped.
                const auto nearest =
                    std::min_element(points.begin(), points.end(), [&](const auto& a, const auto& b) {
                        const auto distance = [&](const TOverTimePoint& p) {
                            return std::abs(
                                static_cast<qreal>(qdateFromDay(p.date).startOfDay().toMSecsSinceEpoch()) -
                                at.x());
                        };
                        return distance(a) < distance(b);
                    });
                view->showHover(
                    QStringLiteral("%1\n%2: %3").arg(title, nearest->label, format.Whole(nearest->value)));
            });
    }
    // At least 1 keeps the range from collapsing when every value is zero or nothing was drawn;
    // applyNiceNumbers then rounds the range.
    y->setRange(0, static_cast<qreal>(std::max<std::int64_t>(highest, 1)));
    y->applyNiceNumbers();
    // New lines come with the default pen, so the current 3D setting is applied to them.
    applyThreeD();
}

void TStatisticsPage::applyThreeD()
{
    // Qt Charts draws flat: depth shows as broad lines over a shaded plot area.
    QChart* chart = m_chart[OverTimeView]->chart();
    const bool deep = m_threeD->isChecked();
    chart->setDropShadowEnabled(deep);
    chart->setPlotAreaBackgroundVisible(deep);
    if (deep) {
        // In object mode 0 to 1 spans the plot area from top to bottom: light at the top, darker
        // at the bottom.
        QLinearGradient shade(0, 0, 0, 1);
        shade.setCoordinateMode(QGradient::ObjectMode);
        shade.setColorAt(0, QColor(0xF4, 0xF4, 0xF4));
        shade.setColorAt(1, QColor(0xC8, 0xC8, 0xC8));
        chart->setPlotAreaBackgroundBrush(shade);
    }
    for (QAbstractSeries* s : chart->series())
        if (auto* line = qobject_cast<QLineSeries*>(s)) {
            QPen pen = line->pen();
            // Broad lines stand for depth; without 3D they are drawn thin.
            pen.setWidth(deep ? 5 : 2);
            pen.setCapStyle(Qt::RoundCap);
            line->setPen(pen);
        }
}

void TStatisticsPage::computePie(TView view)
{
    const bool byCountry = view == CountryView;
    const TPieControls& c = m_pie[byCountry ? 0 : 1];
    TPieRequest r;
    r.period = m_period[view]->period();
    r.filter.application = chosenApplication(c.application);
    (byCountry ? r.filter.method : r.filter.country) = filterText(c.filter);
    r.filter.excludeUndated = c.excludeUndated->isChecked();
    r.filter.currency = toRecord(c.currency->currentText());
    r.cutBelowPercent = c.cutBelow->value();
    const TPieResult result = byCountry ? engine().ByCountry(r) : engine().ByMethod(r);

    TStatsChartView* chartView = m_chart[view];
    QChart* chart = chartView->chart();
    clearChart(chart);
    chart->setTitle(result.title);
    if (byCountry)
        m_countLabel->setText(result.label);
    auto* pie = new QPieSeries;
    const TStatsFormat format = engine().Format();
    const auto add = [&](const TPieSlice& s, const QColor& colour) {
        // Slices are sized in currency units: 123450 cents gives 1234.5.
        QPieSlice* slice = pie->append(s.label, static_cast<qreal>(s.cents) / 100.0);
        slice->setLabelVisible(true);
        slice->setColor(colour);
        slice->setBorderColor(Qt::white);
        const QString text = QStringLiteral("%1: %2 (%3%)")
                                 .arg(s.label, money(r.filter.currency, format.Hundredths(s.cents)),
                                      format.Percent(s.percent));
        // Hovering pulls the slice out and shows its label, amount and share; leaving puts it back
        // and clears the text.
        connect(slice, &QPieSlice::hovered, chartView, [chartView, slice, text](bool state) {
            slice->setExploded(state);
            chartView->showHover(state ? text : QString());
        });
    };
    for (std::size_t i = 0; i < result.slices.size(); ++i)
        add(result.slices[i], sliceColour(i));
    // The grey "Other" slice comes last and only when it holds an amount.
    if (result.other.cents != 0)
        add(result.other, QColor(Qt::lightGray));
    chart->addSeries(pie);
    // The new pie takes the rotation that is currently set.
    applyRotation(view);
}

void TStatisticsPage::applyRotation(TView view)
{
    const int rotation = m_pie[view == CountryView ? 0 : 1].rotation->value();
    for (QAbstractSeries* s : m_chart[view]->chart()->series())
        if (auto* pie = qobject_cast<QPieSeries*>(s)) {
            pie->setPieStartAngle(rotation);
            // The end angle is always 360 degrees past the start, so the pie stays a full circle:
            // a rotation of 90 spans 90 to 450.
            pie->setPieEndAngle(rotation + 360);
        }
}

void TStatisticsPage::computeRegular()
{
    const TBarResult result =
        engine().RegularCustomers({m_period[RegularView]->period(), chosenApplication(m_regularApplication),
                                   m_regularUndated->isChecked()});
    TStatsChartView* view = m_chart[RegularView];
    QChart* chart = view->chart();
    clearChart(chart);
    chart->setTitle(result.title);
    // Without bars the chart shows only its title, with no series and no axes.
    if (result.bars.empty())
        return;
    auto* set = new QBarSet(QStringLiteral("Customers"));
    QStringList labels;
    std::int64_t highest = 0;
    for (const TBar& bar : result.bars) {
        *set << static_cast<qreal>(bar.count);
        labels << bar.label;
        highest = std::max(highest, bar.count);
    }
    set->setLabelColor(Qt::black);
    auto* series = new QBarSeries;
    series->append(set);
    chart->addSeries(series);
    series->setLabelsFormat(QStringLiteral("@value"));
    series->setLabelsPosition(QAbstractBarSeries::LabelsOutsideEnd);
    series->setLabelsVisible(true);
    auto* x = new QBarCategoryAxis;
    x->setTruncateLabels(false);
    x->append(labels);
    auto* y = new QValueAxis;
    y->setLabelFormat(QStringLiteral("%.0f"));
    // Room is left above the tallest bar for its label: a highest count of 20 gives 23 before
    // applyNiceNumbers.
    y->setRange(0, static_cast<qreal>(highest) * 1.1 + 1);
    y->applyNiceNumbers();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    const TStatsFormat format = engine().Format();
    const std::vector<TBar> bars = result.bars;
    connect(set, &QBarSet::hovered, view, [view, bars, format](bool state, int index) {
        // Leaving a bar, or an index outside the copied bars, clears the hover text.
        if (!state || index < 0 || index >= static_cast<int>(bars.size())) {
            view->showHover({});
            return;
        }
        const TBar& bar = bars[static_cast<std::size_t>(index)];
        view->showHover(QStringLiteral("%1: %2 (%3%)")
                            .arg(bar.label, format.Whole(bar.count), format.Percent(bar.percent)));
    });
}

void TStatisticsPage::computeReport()
{
    TReportRequest r;
    r.period = m_period[ReportView]->period();
    r.filter.application = chosenApplication(m_reportApplication);
    r.filter.country = filterText(m_reportCountry);
    r.filter.method = filterText(m_reportMethod);
    r.filter.excludeUndated = m_reportUndated->isChecked();
    r.filter.excludeUnparseable = m_reportUnparseable->isChecked();
    r.filter.currency = toRecord(m_reportCurrency->currentText());
    // Each computation replaces the whole report text.
    m_report->setPlainText(engine().Report(r).text);
}

} // namespace tv::gui
