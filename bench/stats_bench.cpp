// Times every sales statistics page over 200,000 customers in 3 applications
// whose sales spread over the ten years 2015 to 2024. Each refresh runs on a
// fresh engine (so the country names are resolved anew each time); the
// fastest of five is printed with its target, as the one least disturbed by
// other processes, and the processor time beside it.

#include "BenchData.h"

#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/ReferenceLists.h"
#include "core/SharewareApp.h"
#include "stats/SalesStatistics.h"

#include <QLocale>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include <time.h>

namespace {

constexpr int kApplications = bench::kSalesApplications;
constexpr int kCustomers = bench::kSalesCustomers;
constexpr int kRuns = 5;
constexpr double kPageTargetMs = 150.0;
constexpr double kDaysTargetMs = 300.0;

using bench::Clock;
using bench::msSince;

double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Times kRuns refreshes, each on a new engine, and prints the fastest against
// the target. The processor time follows: on a shared machine it shows what
// the page costs by itself.
void timePage(const char* what, double targetMs, const tv::TApplicationList& list,
              const std::function<void(tv::TSalesStatistics&)>& refresh)
{
    double best = 0, bestCpu = 0;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = Clock::now();
        const double cpu = cpuMs();
        tv::TSalesStatistics stats(list, QLocale::c());
        refresh(stats);
        const double ms = msSince(start), cpuUsed = cpuMs() - cpu;
        best = run == 0 ? ms : std::min(best, ms);
        bestCpu = run == 0 ? cpuUsed : std::min(bestCpu, cpuUsed);
    }
    bench::reportTime(what, best, targetMs);
    std::printf("  %-46s %9.1f ms of processor time\n", "", bestCpu);
}

tv::TOverTimeRequest fiveSeries(const tv::TApplicationList& list, tv::TOverTimeStep step)
{
    tv::TOverTimeRequest r;
    r.period = {1, 2015, 12, 2024};
    r.step = step;
    r.series[0] = {true, nullptr, "", ""};
    r.series[1] = {true, list.GetApplication(0), "Germany", ""};
    r.series[2] = {true, list.GetApplication(1), "", "PayPal"};
    r.series[3] = {true, nullptr, "United States", "ShareIt"};
    r.series[4] = {true, list.GetApplication(2), "", ""};
    r.excludeUndated = true;
    return r;
}

} // namespace

int main()
{
    std::printf("Sales statistics over %d customers in %d applications, 2015 to 2024 (fastest of %d):\n",
                kCustomers, kApplications, kRuns);
    auto start = Clock::now();
    tv::TApplicationList list;
    bench::fillSales(list);
    std::printf("  (database built in %.0f ms)\n", msSince(start));

    std::int64_t check = 0; // keeps the results alive
    const tv::TOverTimeRequest months = fiveSeries(list, {1, tv::TStepUnit::Months});
    timePage("Sales Over Time: five series, monthly", kPageTargetMs, list, [&](tv::TSalesStatistics& s) {
        check += static_cast<std::int64_t>(s.OverTime(months).series[0].points.size());
    });
    const tv::TOverTimeRequest days = fiveSeries(list, {1, tv::TStepUnit::Days});
    timePage("Sales Over Time: five series, daily", kDaysTargetMs, list, [&](tv::TSalesStatistics& s) {
        check += static_cast<std::int64_t>(s.OverTime(days).series[0].points.size());
    });

    tv::TPieRequest pie;
    pie.period = {1, 2015, 12, 2024};
    timePage("Sales by Country", kPageTargetMs, list,
             [&](tv::TSalesStatistics& s) { check += s.ByCountry(pie).totalCents; });
    timePage("Sales by Registration Method", kPageTargetMs, list,
             [&](tv::TSalesStatistics& s) { check += s.ByMethod(pie).totalCents; });
    timePage("Regular Customers", kPageTargetMs, list, [&](tv::TSalesStatistics& s) {
        check += static_cast<std::int64_t>(s.RegularCustomers({pie.period, nullptr, false}).bars.size());
    });

    tv::TReportRequest report;
    report.period = {1, 1970, 12, 2050};
    report.filter.excludeUnparseable = true;
    timePage("Total and average sales, 1970 to 2050", kPageTargetMs, list,
             [&](tv::TSalesStatistics& s) { check += s.Report(report).totalCents; });

    std::printf("  (checksum %lld)\n", static_cast<long long>(check));
    std::printf("%s\n", bench::missedTargets() ? "Some targets MISSED." : "All targets met.");
    return bench::missedTargets() ? 1 : 0;
}
