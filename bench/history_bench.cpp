// Times the version history over a large history: 1,000 versions with 20,000
// bugs and change requests. Building the document as text and as HTML (the
// slowest of five runs each), and what the two tabs do when they open and
// sort: collecting the filtered rows and sorting them by every column in both
// directions (the slowest column is reported). Every figure is printed with
// its target. The figures are the CPU time of the work, so that other load on
// a shared machine does not count; the work is single-threaded and touches no
// files, so on an idle machine it is the time the user waits.

#include "BenchData.h"

#include "core/ApplicationList.h"
#include "core/History.h"
#include "core/SharewareApp.h"
#include "history/HistoryDocument.h"
#include "history/HistoryLists.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

using bench::kBugs;
using bench::kVersions;
constexpr int kRuns = 5;
constexpr double kDocumentTargetMs = 100.0;
constexpr double kTabTargetMs = 300.0;

using bench::Clock;
using bench::msSince;

template <typename F> double cpuMs(F f)
{
    const double start = bench::threadCpuMs();
    f();
    return bench::threadCpuMs() - start;
}

template <typename F> double slowestOf(int runs, F f)
{
    double worst = 0;
    for (int i = 0; i < runs; ++i)
        worst = std::max(worst, cpuMs(f));
    return worst;
}

} // namespace

int main()
{
    const auto start = Clock::now();
    tv::TApplicationList list;
    tv::TSharewareApp& app = bench::fillHistory(list);
    std::printf("Version history: %d versions, %d bugs and change requests (made in %.0f ms)\n", kVersions,
                kBugs, msSince(start));

    for (const bool html : {false, true}) {
        tv::THistoryDocumentOptions options;
        options.html = html;
        options.ignoreImportanceZero = false;
        std::size_t size = 0;
        const double ms = slowestOf(kRuns, [&] { size = tv::BuildHistoryDocument(app, options).size(); });
        const std::string what = std::string("build the document, ") + (html ? "HTML" : "text") + " (" +
                                 std::to_string(size / 1024) + " KiB)";
        bench::reportTime(what.c_str(), ms, kDocumentTargetMs);
    }

    // The bug tab: rows through the filter, then a header click on every column.
    double worst = 0;
    std::string worstWhat;
    for (const bool hideDone : {false, true}) {
        for (int column = 1; column <= 6; ++column) {
            for (const bool ascending : {true, false}) {
                const double ms = cpuMs([&] {
                    std::vector<tv::TBug*> rows = tv::BugRows(app, {tv::TBugKindFilter::All, hideDone});
                    tv::SortBugRows(rows, static_cast<tv::TBugColumn>(column), ascending);
                });
                if (ms > worst) {
                    worst = ms;
                    worstWhat = "bug tab: rows and sort, slowest (" +
                                std::string(hideDone ? "open, " : "all, ") + "column " +
                                std::to_string(column) + ")";
                }
            }
        }
    }
    bench::reportTime(worstWhat.c_str(), worst, kTabTargetMs);

    worst = 0;
    for (int column = 1; column <= 3; ++column) {
        for (const bool ascending : {true, false}) {
            worst =
                std::max(worst, cpuMs([&] {
                             std::vector<tv::THistoryItem*> rows = tv::HistoryRows(app);
                             tv::SortHistoryRows(rows, static_cast<tv::THistoryColumn>(column), ascending);
                         }));
        }
    }
    bench::reportTime("history tab: rows and sort, slowest column", worst, kTabTargetMs);
    return bench::missedTargets() > 0 ? 1 : 0;
}
