/*
 * Qt Test cases that drive the statistics page of a real main window and check that each chart,
 * label and report shows what TSalesStatistics computes for the same request. TStatsWindow builds
 * the window with two applications and six customers, then stores January to April 2024 and a
 * one-month step in the settings. Each test picks a view with show(), reads the drawn series
 * through chart() or onlySeries(), and compares them with an engine result built from the same
 * period and filters. The helpers below turn Qt series and engine results into plain lists so
 * QCOMPARE can match them. Other tests cover the delayed refresh timer, how period edits wrap and
 * are shared through the settings, refilling the filters when applications change, and saving a
 * chart as PNG.
 */
#include "GuiTestSupport.h"

#include "core/ReferenceLists.h"
#include "gui/common/FileDialogs.h"
#include "gui/stats/PeriodControls.h"
#include "gui/stats/StatisticsPage.h"
#include "gui/stats/StatsChartView.h"
#include "stats/SalesStatistics.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineSeries>
#include <QPieSeries>
#include <QPieSlice>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

using V = TStatisticsPage;

// One customer to add: which application it belongs to and the values written into the new TKunde.
struct TSale
{
    int app; // 0 Alpha, 1 Beta
    const char* number;
    TDay day;
    std::int32_t cents;
    const char* currency;
    std::size_t country; // in CountriesForStatistics()
    std::size_t method;  // in RegistrationMethodNames()
    // Only the entry for customer "5" overrides this, so that customer is promised to pay rather
    // than registered.
    int status = kStatusRegistered;
};

// Turns a calendar date into the TDay the customer records store.
TDay day(int y, int m, int d)
{
    return static_cast<TDay>(dayFromYmd(y, m, d));
}

// The sales table names countries by index, so the test uses the same strings as
// CountriesForStatistics().
std::string countryName(std::size_t i)
{
    return CountriesForStatistics()[i];
}

std::string methodName(std::size_t i)
{
    return RegistrationMethodNames()[i];
}

// Two applications with a few sales from January to April 2024; customer 1
// bought both.
struct TStatsWindow
{
    // Declared first so it is built before `w`, which is made from it; `page` in turn needs `w`,
    // so the order of these three members matters.
    TGuiFixture f;
    std::unique_ptr<TMainWindow> w = f.startWithApplication(QStringLiteral("Alpha"));
    TStatisticsPage& page = w->page<TStatisticsPage>();

    TStatsWindow()
    {
        TApplicationList& l = w->list();
        // Alpha already exists from start-up, so Beta becomes index 1, which is what TSale::app
        // and app(1) rely on.
        l.AddApplication("Beta");
        // Customer "1" appears under both applications, one sale is in Euro and one is only
        // promised to pay; together they feed the regular-customer, currency and status cases
        // below.
        const TSale sales[] = {
            {0, "1", day(2024, 1, 10), 1999, "$", 0, 0},
            {0, "2", day(2024, 2, 5), 5000, "$", 1, 1},
            {0, "3", day(2024, 3, 20), 3000, "Euro", 1, 1},
            {0, "5", day(2024, 2, 10), 10000, "$", 0, 0, kStatusPromisedToPay},
            {1, "1", day(2024, 3, 1), 2500, "$", 0, 0},
            {1, "4", day(2024, 4, 30), 700, "$", 2, 0},
        };
        for (const TSale& s : sales) {
            TSharewareApp* app = l.Applications()[static_cast<std::size_t>(s.app)].get();
            auto c = std::make_unique<TKunde>(app);
            c->SetCustomerNumber(s.number);
            c->SetRegistrationDate(s.day);
            c->SetPriceCents(s.cents);
            c->SetCurrency(s.currency);
            c->SetCountry(countryName(s.country));
            c->SetRegistrationMethod(methodName(s.method));
            // Every customer gets one licence.
            c->SetLicenses(1);
            c->SetStatus(s.status);
            app->AddCustomer(std::move(c));
        }
        // Issued after all customers are added, so the pages refresh once with the finished data.
        w->refreshPages(TChange::Applications);
        TSettings& settings = l.Settings();
        // With the period and step in the settings, the engine requests the tests build from
        // period() match what the page computes.
        StoreStatsPeriod(settings, period());
        StoreOverTimeStep(settings, {1, TStepUnit::Months});
    }

    static TStatsPeriod period() { return {1, 2024, 4, 2024}; }

    // Shows the tab on `view`; both compute at once.
    void show(V::TView view)
    {
        // The view index is set before the page becomes current.
        page.views()->setCurrentIndex(view);
        w->pageControl()->setCurrentWidget(&page);
    }

    QChart* chart(V::TView view) const { return page.chartView(view)->chart(); }

    // Returns null both when the chart does not hold exactly one series and when that series is
    // not a T, so one QVERIFY covers both.
    template <class T> T* onlySeries(V::TView view) const
    {
        const auto series = chart(view)->series();
        return series.size() == 1 ? qobject_cast<T*>(series.first()) : nullptr;
    }

    const TSharewareApp* app(int i) const
    {
        return w->list().Applications()[static_cast<std::size_t>(i)].get();
    }
};

QStringList items(const QComboBox* c)
{
    QStringList l;
    for (int i = 0; i < c->count(); ++i)
        l << c->itemText(i);
    return l;
}

QStringList sliceLabels(const QPieSeries* pie)
{
    QStringList l;
    for (const QPieSlice* s : pie->slices())
        l << s->label();
    return l;
}

QList<qreal> sliceValues(const QPieSeries* pie)
{
    QList<qreal> l;
    for (const QPieSlice* s : pie->slices())
        l << s->value();
    return l;
}

// The slices a pie result asks for: its labels and amounts, "Other" last.
std::pair<QStringList, QList<qreal>> expectedSlices(const TPieResult& r)
{
    std::pair<QStringList, QList<qreal>> e;
    for (const TPieSlice& s : r.slices) {
        e.first << s.label;
        e.second << static_cast<qreal>(s.cents) / 100.0;
    }
    // A zero remainder adds no "Other" slice, so the list has the same length as the drawn pie.
    if (r.other.cents != 0) {
        e.first << r.other.label;
        e.second << static_cast<qreal>(r.other.cents) / 100.0;
    }
    return e;
}

} // namespace

// Each slot builds its own TStatsWindow, so no test sees another's settings or window.
class GuiStatisticsTest : public QObject
{
    Q_OBJECT

private slots:
    void salesOverTimeDrawsTheShownSeries()
    {
        TStatsWindow t;
        // Turns on the second series and limits it to Beta; the first stays on all applications.
        t.page.showInChart(1)->setChecked(true);
        t.page.applicationFilter(V::OverTimeView, 1)->setCurrentText(QStringLiteral("Beta"));
        t.show(V::OverTimeView);

        TOverTimeRequest r;
        r.period = TStatsWindow::period();
        r.step = {1, TStepUnit::Months};
        // A null application asks the engine for all applications, matching the first series'
        // filter.
        r.series[0] = {true, nullptr, "", ""};
        r.series[1] = {true, t.app(1), "", ""};
        const TOverTimeResult expected = TSalesStatistics(t.w->list()).OverTime(r);

        const auto lines = t.chart(V::OverTimeView)->series();
        QCOMPARE(lines.size(), 2);
        for (int k = 0; k < 2; ++k) {
            const auto* line = qobject_cast<QLineSeries*>(lines[k]);
            QVERIFY(line);
            const TOverTimeSeries& e = expected.series[static_cast<std::size_t>(k)];
            QCOMPARE(line->name(), e.title);
            // Series k is drawn in the k-th entry of kSeriesColours.
            QCOMPARE(line->color(),
                     QColor::fromRgb(static_cast<QRgb>(kSeriesColours[static_cast<std::size_t>(k)])));
            QCOMPARE(line->count(), static_cast<int>(e.points.size()));
            for (int i = 0; i < line->count(); ++i) {
                const TOverTimePoint& p = e.points[static_cast<std::size_t>(i)];
                QCOMPARE(line->at(i).y(), static_cast<qreal>(p.value));
                // The x value is milliseconds since the epoch, so it is turned back into a date
                // before comparing with the point's day.
                QCOMPARE(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(line->at(i).x())).date(),
                         qdateFromDay(p.date));
            }
            QCOMPARE(t.page.seriesLegend(k)->text(), e.legend);
        }
        // All applications: 19.99 counts 19 in January; the promised payment never counts.
        QCOMPARE(qobject_cast<QLineSeries*>(lines[0])->at(0).y(), 19.0);
        // The third series is not shown, so its legend stays empty.
        QCOMPARE(t.page.seriesLegend(2)->text(), QString());
    }

    void piesDrawTheEngineSlices_data()
    {
        QTest::addColumn<int>("view");
        QTest::newRow("by country") << static_cast<int>(V::CountryView);
        QTest::newRow("by method") << static_cast<int>(V::MethodView);
    }

    void piesDrawTheEngineSlices()
    {
        QFETCH(int, view);
        const auto v = static_cast<V::TView>(view);
        TStatsWindow t;
        t.show(v);

        TPieRequest r;
        r.period = TStatsWindow::period();
        // The page's pies filter on the author's default currency, so the engine request does the
        // same.
        r.filter.currency = t.w->list().Author().DefaultCurrency();
        TSalesStatistics engine(t.w->list());
        const TPieResult expected = v == V::CountryView ? engine.ByCountry(r) : engine.ByMethod(r);
        // Guards against a match that holds only because both sides are empty.
        QVERIFY(!expected.slices.empty());

        const auto* pie = t.onlySeries<QPieSeries>(v);
        QVERIFY(pie);
        const auto [labels, values] = expectedSlices(expected);
        QCOMPARE(sliceLabels(pie), labels);
        QCOMPARE(sliceValues(pie), values);
        QCOMPARE(t.chart(v)->title(), expected.title);
        // The sales table uses country indices 0, 1 and 2.
        if (v == V::CountryView)
            QCOMPARE(t.page.countLabel()->text(), QStringLiteral("There are sales from 3 Countries!"));

        // Hovering a slice tells its amount and share.
        QPieSlice* first = pie->slices().first();
        // Emitting the signal stands in for moving the mouse over the slice.
        emit first->hovered(true);
        const QString hover = t.page.chartView(v)->hoverText();
        QVERIFY2(hover.startsWith(labels.first() + QStringLiteral(": ")), qPrintable(hover));
        QVERIFY2(
            hover.endsWith(engine.Format().Percent(expected.slices.front().percent) + QStringLiteral("%)")),
            qPrintable(hover));
        // A hovered slice is pulled out of the pie; hovering off clears the text.
        QVERIFY(first->isExploded());
        emit first->hovered(false);
        QCOMPARE(t.page.chartView(v)->hoverText(), QString());

        // Turning the pie draws the same slices.
        const int before = t.page.refreshCount();
        t.page
            .findChild<QSpinBox*>(v == V::CountryView ? QStringLiteral("countryRotation")
                                                      : QStringLiteral("methodRotation"))
            ->setValue(200);
        QCOMPARE(pie->pieStartAngle(), 200.0);
        QCOMPARE(t.page.refreshCount(), before);
    }

    void piesWithoutSalesSaySo()
    {
        TStatsWindow t;
        t.page.applicationFilter(V::CountryView)->setCurrentText(QStringLiteral("Beta"));
        // Beta's two sales both use method index 0, and the test expects this filter choice to
        // leave no sales at all.
        t.page.methodFilter(V::CountryView)->setCurrentIndex(2);
        t.show(V::CountryView);
        QCOMPARE(t.chart(V::CountryView)->title(), QString::fromLatin1(kNoSalesTitle));
        QCOMPARE(t.page.countLabel()->text(), QString());
        // The chart still holds one pie series, just with no slices.
        QCOMPARE(t.onlySeries<QPieSeries>(V::CountryView)->count(), 0);
    }

    void regularCustomersDrawTheEngineBars()
    {
        TStatsWindow t;
        t.show(V::RegularView);
        const TBarResult expected =
            TSalesStatistics(t.w->list()).RegularCustomers({TStatsWindow::period(), nullptr, false});
        // Customer 1 owns both applications; 2, 3, 4 and the promised payment one each.
        QCOMPARE(expected.bars.size(), std::size_t{2});

        // One bar set with one bar per label the engine returned.
        const auto* bars = t.onlySeries<QBarSeries>(V::RegularView);
        QVERIFY(bars);
        QCOMPARE(bars->count(), 1);
        const QBarSet* set = bars->barSets().first();
        const auto axes = t.chart(V::RegularView)->axes(Qt::Horizontal);
        QCOMPARE(axes.size(), 1);
        const auto* categories = qobject_cast<QBarCategoryAxis*>(axes.first());
        QVERIFY(categories);
        QCOMPARE(set->count(), 2);
        for (int i = 0; i < 2; ++i) {
            QCOMPARE(set->at(i), static_cast<qreal>(expected.bars[static_cast<std::size_t>(i)].count));
            QCOMPARE(categories->at(i), expected.bars[static_cast<std::size_t>(i)].label);
        }
        QCOMPARE(t.chart(V::RegularView)->title(), expected.title);

        // The set is held through a const pointer, so the cast is needed to emit the signal.
        // Customers 1 to 5 make five in all and only customer 1 owns two applications, so bar 1
        // reads 1 of 5, which is 20.0%.
        emit const_cast<QBarSet*>(set)->hovered(true, 1);
        QCOMPARE(t.page.chartView(V::RegularView)->hoverText(), QStringLiteral("2 Applications: 1 (20.0%)"));
    }

    void reportShowsAndCopiesTheEngineText()
    {
        TStatsWindow t;
        // Country 1 has the February dollar sale and the March Euro sale.
        t.page.countryFilter(V::ReportView)->setCurrentText(QString::fromStdString(countryName(1)));
        t.show(V::ReportView);
        TReportRequest r;
        r.period = TStatsWindow::period();
        r.filter.country = countryName(1);
        // The request matches the page's report filters, so the two texts must be identical.
        r.filter.excludeUnparseable = true;
        r.filter.currency = t.w->list().Author().DefaultCurrency();
        const QString expected = TSalesStatistics(t.w->list()).Report(r).text;
        QVERIFY(expected.contains(QStringLiteral("February 2024")));
        QCOMPARE(t.page.reportText()->toPlainText(), expected);

        // Copying must put exactly the shown report text on the clipboard.
        t.page.findChild<QPushButton*>(QStringLiteral("copyReportButton"))->click();
        QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    }

    // Each row names the object name of a control inside one view and a value to give it.
    void changesRefreshOnceAfterTheTimer_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        QTest::newRow("period month") << static_cast<int>(V::ReportView) << QStringLiteral("endMonth") << 3;
        QTest::newRow("period year") << static_cast<int>(V::CountryView) << QStringLiteral("startYear")
                                     << 2023;
        QTest::newRow("application") << static_cast<int>(V::RegularView)
                                     << QStringLiteral("regularApplication") << 2;
        QTest::newRow("country") << static_cast<int>(V::ReportView) << QStringLiteral("reportCountry") << 1;
        QTest::newRow("currency") << static_cast<int>(V::MethodView) << QStringLiteral("methodCurrency") << 1;
        QTest::newRow("show in chart")
            << static_cast<int>(V::OverTimeView) << QStringLiteral("showInChart3") << 1;
        QTest::newRow("cut below") << static_cast<int>(V::CountryView) << QStringLiteral("countryCutBelow")
                                   << 10;
        QTest::newRow("accuracy") << static_cast<int>(V::OverTimeView) << QStringLiteral("accuracyStep") << 2;
    }

    void changesRefreshOnceAfterTheTimer()
    {
        QFETCH(int, view);
        QFETCH(QString, control);
        QFETCH(int, value);
        TStatsWindow t;
        t.show(static_cast<V::TView>(view));
        const QWidget* shown = t.page.views()->currentWidget();
        const int before = t.page.refreshCount();

        QWidget* c = shown->findChild<QWidget*>(control);
        QVERIFY2(c, qPrintable(control));
        // A combo box switches between index 0 and `value`, so each call is a real change; a check
        // box simply flips.
        const auto change = [&](int delta) {
            if (auto* spin = qobject_cast<QSpinBox*>(c))
                spin->setValue(value + delta);
            else if (auto* combo = qobject_cast<QComboBox*>(c))
                combo->setCurrentIndex(combo->currentIndex() == value ? 0 : value);
            else if (auto* box = qobject_cast<QCheckBox*>(c))
                box->toggle();
        };
        // The first change only starts the timer; nothing is computed yet.
        change(0);
        QVERIFY(t.page.refreshTimer()->isActive());
        QCOMPARE(t.page.refreshCount(), before);
        // A second change within the delay starts it again.
        QTest::qWait(200);
        // Spin boxes get value + 1 so the second edit differs from the first; combo boxes and
        // check boxes flip back, which is still a change.
        change(qobject_cast<QSpinBox*>(c) ? 1 : 0);
        QTest::qWait(350);
        // This is 550 ms after the first change, so a timer still running from that change with a
        // shorter delay would already have refreshed.
        QCOMPARE(t.page.refreshCount(), before);
        QTRY_COMPARE_WITH_TIMEOUT(t.page.refreshCount(), before + 1, 2000);
        QTest::qWait(600);
        // After the one refresh, a further 600 ms bring no second one: two edits made one
        // computation.
        QCOMPARE(t.page.refreshCount(), before + 1);
    }

    void periodEditsWrapAndAreShared_data()
    {
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("value");
        // Rows start from January to April 2024. End month 13 wraps to January 2025; start month 0
        // wraps to December 2023; a start month equal to the end month is pushed back to March; an
        // end year of 2023 pulls the start to March 2023.
        QTest::addColumn<QList<int>>("expected"); // start month, start year, end month, end year
        // From January to April 2024.
        QTest::newRow("end month past December")
            << QStringLiteral("endMonth") << 13 << QList<int>{1, 2024, 1, 2025};
        QTest::newRow("start month before January")
            << QStringLiteral("startMonth") << 0 << QList<int>{12, 2023, 4, 2024};
        QTest::newRow("start reaching the end")
            << QStringLiteral("startMonth") << 4 << QList<int>{3, 2024, 4, 2024};
        QTest::newRow("end before the start")
            << QStringLiteral("endYear") << 2023 << QList<int>{3, 2023, 4, 2023};
    }

    void periodEditsWrapAndAreShared()
    {
        QFETCH(QString, control);
        QFETCH(int, value);
        QFETCH(QList<int>, expected);
        TStatsWindow t;
        t.show(V::CountryView);
        TPeriodControls* period = t.page.periodControls(V::CountryView);
        // The spin box is found by object name, as the data rows give it.
        period->findChild<QSpinBox*>(control)->setValue(value);

        const TStatsPeriod want{expected[0], expected[1], expected[2], expected[3]};
        QCOMPARE(period->period(), want);
        QCOMPARE(QList<int>({period->startMonth()->value(), period->startYear()->value(),
                             period->endMonth()->value(), period->endYear()->value()}),
                 expected);
        // The edited period is written to the settings as well as shown.
        QCOMPARE(LoadStatsPeriod(t.w->list().Settings()), want);
        // Another view shows the same period when it is chosen.
        t.page.views()->setCurrentIndex(V::ReportView);
        QCOMPARE(t.page.periodControls(V::ReportView)->period(), want);
    }

    void periodStopsAtTheLastYearOffered()
    {
        TPeriodControls period;
        // The test expects December 2050 to be the furthest the end can go, so month 13 cannot
        // wrap into a new year.
        period.setPeriod({11, 2050, 12, 2050});
        period.endMonth()->setValue(13);
        QCOMPARE(period.period(), (TStatsPeriod{11, 2050, 12, 2050}));
        // The spin box is set back to 12 as well as the period staying unchanged.
        QCOMPARE(period.endMonth()->value(), 12);
    }

    void computesOnlyWhileTheTabShows()
    {
        TStatsWindow t;
        t.show(V::ReportView);
        const int shown = t.page.refreshCount();
        // With another tab current, neither a record change nor a filter change may compute the
        // page.
        t.w->pageControl()->setCurrentIndex(kCustomersTab);
        t.w->refreshPages(TChange::Records);
        t.page.countryFilter(V::ReportView)->setCurrentIndex(1);
        QTest::qWait(700);
        QCOMPARE(t.page.refreshCount(), shown);
        t.w->pageControl()->setCurrentWidget(&t.page);
        // Coming back computes exactly once, catching up on all the changes made while hidden.
        QCOMPARE(t.page.refreshCount(), shown + 1);
    }

    void applicationsChangedRefillTheFilters()
    {
        TStatsWindow t;
        t.show(V::RegularView);
        // Choices away from the defaults, so the reset after the new application shows.
        t.page.applicationFilter(V::ReportView)->setCurrentText(QStringLiteral("Beta"));
        t.page.countryFilter(V::ReportView)->setCurrentIndex(3);
        auto* currency = t.page.findChild<QComboBox*>(QStringLiteral("reportCurrency"));
        currency->setCurrentText(QStringLiteral("Euro"));

        t.w->list().AddApplication("Gamma");
        t.w->refreshPages(TChange::Applications);
        const QStringList names{QStringLiteral("All Applications"), QStringLiteral("Alpha"),
                                QStringLiteral("Beta"), QStringLiteral("Gamma")};
        // Every view's application filter is refilled and set back to all applications.
        for (int v = V::OverTimeView; v < V::kViewCount; ++v) {
            const QComboBox* filter = t.page.applicationFilter(static_cast<V::TView>(v));
            QCOMPARE(items(filter), names);
            QCOMPARE(filter->currentIndex(), 0);
        }
        // The filter of the fifth over-time series is refilled too.
        QCOMPARE(items(t.page.applicationFilter(V::OverTimeView, 4)), names);
        QCOMPARE(t.page.countryFilter(V::ReportView)->currentIndex(), 0);
        // The currency choice returns to the author's default currency.
        QCOMPARE(currency->currentText(), QString::fromStdString(t.w->list().Author().DefaultCurrency()));

        // The same names again leave the choices alone.
        t.page.applicationFilter(V::ReportView)->setCurrentText(QStringLiteral("Gamma"));
        t.w->refreshPages(TChange::Applications);
        QCOMPARE(t.page.applicationFilter(V::ReportView)->currentText(), QStringLiteral("Gamma"));
    }

    void chartSavedAsPng()
    {
        TStatsWindow t;
        t.show(V::CountryView);
        TStatsChartView* view = t.page.chartView(V::CountryView);
        // The saved image takes the view's size, so this fixes the expected 640 by 480.
        view->resize(640, 480);
        QVERIFY(view->actions().contains(view->saveAction()));

        const QString path = t.f.dir.filePath(QStringLiteral("pie.png"));
        // The next save dialog answers with this path, so no dialog is shown.
        TFileDialogs::setNextFileName(path);
        view->saveAction()->trigger();
        const QImage saved(path);
        QCOMPARE(saved.size(), QSize(640, 480));
        // A successful save shows no message.
        QCOMPARE(t.f.ui.messageTexts(), QStringList());

        // A folder that does not exist: the user is told.
        const QString nowhere = t.f.dir.filePath(QStringLiteral("missing/pie.png"));
        TFileDialogs::setNextFileName(nowhere);
        view->saveAction()->trigger();
        // Saving into a missing folder writes nothing and shows one message naming the path.
        QVERIFY(!QFile::exists(nowhere));
        QCOMPARE(t.f.ui.messageTexts().size(), 1);
        QVERIFY(t.f.ui.messageTexts().first().contains(nowhere));
    }
};

// Runs the tests with the support header's set-up; the test object is destroyed before the global
// cipher is.
TV_GUI_TEST_MAIN(GuiStatisticsTest)
#include "GuiStatisticsTest.moc"
