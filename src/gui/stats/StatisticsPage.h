#pragma once

#include "gui/app/Page.h"
#include "stats/StatsPages.h"

#include <array>
#include <memory>

class QChart;
class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;
class QTimer;

namespace tv {
class TSalesStatistics;
} // namespace tv

namespace tv::gui {

class TPeriodControls;
class TStatsChartView;

// The "Sales Statistics" tab: five views of the sales, each with its own
// period and filters. Changes wait for the refresh timer so that stepping
// through a spin box computes once; only the view that is showing computes,
// and only while the tab is showing.
class TStatisticsPage : public TPage
{
    Q_OBJECT
public:
    enum TView
    {
        OverTimeView,
        CountryView,
        MethodView,
        RegularView,
        ReportView,
        kViewCount
    };

    explicit TStatisticsPage(TMainWindow& window);
    ~TStatisticsPage() override;

    QString caption() const override;
    void refresh(TChange change) override;
    void tabChanged(bool active) override;

    // Computes the view that is showing now, with the busy cursor.
    void refreshShownView();
    // Puts the report's text on the clipboard.
    void copyReport();

    QTabWidget* views() const { return m_views; }
    QTimer* refreshTimer() const { return m_timer; }
    TPeriodControls* periodControls(TView view) const { return m_period[view]; }
    TStatsChartView* chartView(TView view) const { return m_chart[view]; }
    // The application filter of a view; on Sales Over Time, that of a series.
    QComboBox* applicationFilter(TView view, int series = 0) const;
    QComboBox* countryFilter(TView view, int series = 0) const;
    QComboBox* methodFilter(TView view, int series = 0) const;
    QCheckBox* showInChart(int series) const { return m_series[static_cast<std::size_t>(series)].show; }
    QLabel* seriesLegend(int series) const { return m_series[static_cast<std::size_t>(series)].legend; }
    QLabel* countLabel() const { return m_countLabel; }
    QPlainTextEdit* reportText() const { return m_report; }
    // How many times a view was computed, for telling a refresh happened.
    int refreshCount() const { return m_refreshCount; }

private:
    struct TSeriesControls
    {
        QCheckBox* show = nullptr;
        QComboBox* application = nullptr;
        QComboBox* country = nullptr;
        QComboBox* method = nullptr;
        QLabel* legend = nullptr;
        QLabel* swatch = nullptr;
    };
    struct TPieControls
    {
        QComboBox* application = nullptr;
        QComboBox* filter = nullptr; // the method on the country view, the country on the method view
        QCheckBox* excludeUndated = nullptr;
        QComboBox* currency = nullptr;
        QSpinBox* cutBelow = nullptr;
        QSpinBox* rotation = nullptr;
    };

    QWidget* buildOverTime();
    QWidget* buildPie(TView view);
    QWidget* buildRegular();
    QWidget* buildReport();
    TPeriodControls* addPeriod(TView view, QWidget* parent);
    QComboBox* addApplicationFilter(QWidget* parent, const char* name);
    QComboBox* addCountryFilter(QWidget* parent, const char* name);
    QComboBox* addMethodFilter(QWidget* parent, const char* name);
    QComboBox* addCurrency(QWidget* parent, const char* name);
    QCheckBox* addCheck(QWidget* parent, const char* name, const QString& caption, bool checked);
    TStatsChartView* addChart(TView view, QWidget* parent);

    bool showing() const;
    void scheduleRefresh();
    void timerFired();
    void viewChosen(int index);
    void periodEdited(const TStatsPeriod& period);
    void stepEdited();
    // Refills the application filters when they no longer hold exactly
    // "All Applications" and the applications' names; true when they did.
    bool refillFilters();
    void resetCurrencies();
    const TSharewareApp* chosenApplication(const QComboBox* filter) const;
    TSalesStatistics& engine();

    void computeOverTime();
    void computePie(TView view);
    void computeRegular();
    void computeReport();
    void applyThreeD();
    void applyRotation(TView view);

    QTabWidget* m_views = nullptr;
    QTimer* m_timer = nullptr;
    std::array<TPeriodControls*, kViewCount> m_period{};
    std::array<TStatsChartView*, kViewCount> m_chart{};
    std::vector<QComboBox*> m_applicationFilters;
    std::vector<QComboBox*> m_countryFilters;
    std::vector<QComboBox*> m_methodFilters;
    std::vector<QComboBox*> m_currencies;

    // Sales Over Time.
    std::array<TSeriesControls, kSeriesCount> m_series{};
    QSpinBox* m_step = nullptr;
    QComboBox* m_unit = nullptr;
    QCheckBox* m_threeD = nullptr;
    QCheckBox* m_overTimeUndated = nullptr;
    QComboBox* m_overTimeCurrency = nullptr;

    // Sales by Country and by Registration Method.
    std::array<TPieControls, 2> m_pie{};
    QLabel* m_countLabel = nullptr;

    // Regular Customers.
    QComboBox* m_regularApplication = nullptr;
    QCheckBox* m_regularUndated = nullptr;

    // Total and average sales.
    QComboBox* m_reportApplication = nullptr;
    QComboBox* m_reportCountry = nullptr;
    QComboBox* m_reportMethod = nullptr;
    QCheckBox* m_reportUndated = nullptr;
    QCheckBox* m_reportUnparseable = nullptr;
    QComboBox* m_reportCurrency = nullptr;
    QPlainTextEdit* m_report = nullptr;

    std::unique_ptr<TSalesStatistics> m_engine;
    int m_refreshCount = 0;
};

} // namespace tv::gui
