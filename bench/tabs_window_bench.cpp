// Times the Version History, Bugs and Change Requests and Sales Statistics
// tabs in the real main window (offscreen), where the user waits: a command
// counts until its effects are painted. The database holds 200,000 customers
// in 3 applications with sales over ten years, and in a fourth application
// 1,000 versions with 20,000 bugs and change requests. Each figure is the
// slowest of its runs, printed with its target.

#include "BenchData.h"

#include "ScriptedUserInterface.h"
#include "core/Settings.h"
#include "gui/MainWindow.h"
#include "gui/common/NewStationery.h"
#include "gui/history/BugPage.h"
#include "gui/history/HistoryPage.h"
#include "gui/settings/PasswordStore.h"
#include "gui/stats/PeriodControls.h"
#include "gui/stats/StatisticsPage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

// Each figure takes the worst of kRuns repetitions, so a higher count gives a more pessimistic
// figure and a longer bench.
constexpr int kRuns = 3;
constexpr double kTabTargetMs = 300.0;
constexpr double kStatsTargetMs = 150.0;

using bench::Clock;
using bench::msSince;

// Lets the window handle what a command posted, paints included.
void settle()
{
    // Events posted while earlier ones are handled wait for a later round, so a paint queued by a
    // tab switch or a sort gets its own round here; with fewer rounds the clock could stop before
    // the window is painted.
    for (int i = 0; i < 3; ++i)
        QApplication::processEvents();
}

// Only act() and the settle after it are inside the clock; before() puts the window back in its
// starting state and its effects are settled first. Because worst starts at 0 and keeps the
// maximum, the result is the slowest run, never an average.
double slowest(const std::function<void()>& before, const std::function<void()>& act)
{
    double worst = 0;
    for (int run = 0; run < kRuns; ++run) {
        before();
        settle();
        const auto start = Clock::now();
        act();
        settle();
        worst = std::max(worst, msSince(start));
    }
    return worst;
}

// Before each run the tab at index 0 is made current, so every act is a real change of tab;
// otherwise runs after the first would switch to a tab already shown.
void timeTab(tv::gui::TMainWindow& w, tv::gui::TPage& page, const char* what)
{
    QTabWidget* tabs = w.pageControl();
    QWidget* customers = tabs->widget(0);
    bench::reportTime(
        what, slowest([&] { tabs->setCurrentWidget(customers); }, [&] { tabs->setCurrentWidget(&page); }),
        kTabTargetMs);
}

// Nothing is reset between runs, so each sort starts from the order the previous one left. The
// reported figure is the worst over every column and every run.
template <class Page, class Column>
void timeSorts(Page& page, std::initializer_list<Column> columns, const char* what)
{
    double worst = 0;
    for (Column c : columns)
        worst = std::max(worst, slowest([] {}, [&] { page.sortByColumn(c); }));
    bench::reportTime(what, worst, kTabTargetMs);
}

// A change of period as the refresh timer handles it: the wait the user sees
// once the 500 ms pause after his typing has passed.
double timePeriodChange(tv::gui::TStatisticsPage& page, tv::gui::TStatisticsPage::TView view)
{
    // The start year alternates so that every run changes the period: from 2015 it goes to 2016,
    // from any other value to 2015. The change happens in before(), outside the clock; only the
    // refresh the timer would make, and its paints, are timed.
    QSpinBox* start = page.periodControls(view)->startYear();
    return slowest([&] { start->setValue(start->value() == 2015 ? 2016 : 2015); },
                   [&] { page.refreshShownView(); });
}

} // namespace

// The window first starts up on an empty data directory. Its database is then replaced with the
// benchmark data before any tab is timed.
int main(int argc, char** argv)
{
    using namespace tv::gui;
    // Qt picks the platform when QApplication is constructed, so this must come first; a platform
    // the caller set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and keyrings of the test mode: the user's own stay untouched.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // The global made here outlives the window: it is destroyed only after w.reset() at the end.
    tv::TGlobalBlowFish::Create();
    TNewStationery::setScriptedOnly(true);
    TNewStationery::setNextAnswer(QStringLiteral("First"));

    // Holds the data and settings.ini; it is removed when main returns, after the window is gone.
    QTemporaryDir dir;
    tv::test::TScriptedUserInterface ui;
    TMemoryPasswordStore passwords;
    TMainWindow::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    o.paths.dataDir = dir.path();
    o.ui = &ui;
    o.passwords = &passwords;
    o.settings = std::make_unique<tv::TSettings>(dir.filePath(QStringLiteral("settings.ini")),
                                                 tv::TSettings::ApplicationDefaults());
    auto w = std::make_unique<TMainWindow>(std::move(o));
    w->startUp();

    const auto built = Clock::now();
    tv::TApplicationList& list = w->list();
    // The window lets go of its records before the list is changed under it, and learns of the new
    // data through databaseReplaced() once they are all in.
    w->releaseRecords();
    // Drops the application start-up created, so the list holds only the three sales applications
    // and the history one.
    list.RemoveApplication(list.GetApplication(0));
    bench::fillSales(list);
    tv::TSharewareApp& history = bench::fillHistory(list);
    list.SetCurrentApplication(&history);
    w->databaseReplaced();
    // A fixed size keeps the number of painted rows the same from one run to the next.
    w->resize(1280, 800);
    w->show();
    settle();
    std::printf("Tabs in the main window: %d customers in %d applications, %d versions with %d bugs "
                "(set up in %.0f ms; slowest of %d)\n",
                bench::kSalesCustomers, bench::kSalesApplications, bench::kVersions, bench::kBugs,
                msSince(built), kRuns);

    auto& historyPage = w->page<THistoryPage>();
    timeTab(*w, historyPage, "Version History: open the tab");
    timeSorts(historyPage,
              {tv::THistoryColumn::Version, tv::THistoryColumn::ReleaseDate, tv::THistoryColumn::Notes},
              "Version History: sort by any column");

    auto& bugPage = w->page<TBugPage>();
    timeTab(*w, bugPage, "Bugs and Change Requests: open the tab");
    timeSorts(bugPage,
              {tv::TBugColumn::Type, tv::TBugColumn::Priority, tv::TBugColumn::ReportedBy,
               tv::TBugColumn::Description, tv::TBugColumn::FixedInVersion, tv::TBugColumn::Importance},
              "Bugs and Change Requests: sort by any column");

    // The statistics over the three applications with sales.
    w->chooseApplication(list.GetApplication(0));
    auto& stats = w->page<TStatisticsPage>();
    using V = TStatisticsPage;
    // Selected before the tab is timed, so opening the tab shows the over-time view.
    stats.views()->setCurrentIndex(V::OverTimeView);
    timeTab(*w, stats, "Sales Statistics: open the tab");
    w->pageControl()->setCurrentWidget(&stats);
    // Series 1 to 4 are shown. Their filters get indices s % 4, which for s = 1, 2, 3, 4 gives 1,
    // 2, 3 and 0.
    for (int s = 1; s < 5; ++s) {
        stats.showInChart(s)->setChecked(true);
        stats.applicationFilter(V::OverTimeView, s)->setCurrentIndex(s % 4);
    }
    stats.periodControls(V::OverTimeView)->setPeriod({1, 2015, 12, 2024});
    settle();
    bench::reportTime("Sales Over Time, five series monthly: period",
                      timePeriodChange(stats, V::OverTimeView), kStatsTargetMs);
    // Each view is timed from the over-time view. Capturing the binding as v is needed because a
    // lambda cannot capture a structured binding before C++20.
    for (const auto& [view, what] : {std::pair{V::CountryView, "Sales by Country: open the view"},
                                     std::pair{V::MethodView, "Sales by Registration Method: open the view"},
                                     std::pair{V::RegularView, "Regular Customers: open the view"},
                                     std::pair{V::ReportView, "Total and average sales: open the view"}}) {
        bench::reportTime(what,
                          slowest([&] { stats.views()->setCurrentIndex(V::OverTimeView); },
                                  [&, v = view] { stats.views()->setCurrentIndex(v); }),
                          kStatsTargetMs);
    }
    stats.views()->setCurrentIndex(V::CountryView);
    settle();
    bench::reportTime("Sales by Country: period", timePeriodChange(stats, V::CountryView), kStatsTargetMs);

    std::printf("%s\n", bench::missedTargets() ? "Some targets MISSED." : "All targets met.");
    // Read before the window is destroyed; the window goes before the global it uses is destroyed.
    const int missed = bench::missedTargets();
    w.reset();
    tv::TGlobalBlowFish::Destroy();
    return missed ? 1 : 0;
}
