// Times the version history over a large history: 1,000 versions with 20,000
// bugs and change requests. Building the document as text and as HTML (the
// slowest of five runs each), and what the two tabs do when they open and
// sort: collecting the filtered rows and sorting them by every column in both
// directions (the slowest column is reported). Every figure is printed with
// its target. The figures are the CPU time of the work, so that other load on
// a shared machine does not count; the work is single-threaded and touches no
// files, so on an idle machine it is the time the user waits.

#include "BenchSupport.h"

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

constexpr int kVersions = 1000;
constexpr int kBugs = 20000;
constexpr int kRuns = 5;
constexpr double kDocumentTargetMs = 100.0;
constexpr double kTabTargetMs = 300.0;

using bench::Clock;
using bench::msSince;

constexpr std::array<const char*, 8> kWords = {"crash",    "window", "printing", "caf\xe9",
                                               "<import>", "export", "settings", "speed & size"};
constexpr std::array<const char*, 5> kReporters = {"Ann", "bob", "Cy", "Dee \xc4gir", ""};

std::string sentence(bench::Rng& rng, int words)
{
    std::string s;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            s += ' ';
        s += rng.pick(kWords);
    }
    return s;
}

std::string version(int i)
{
    return std::to_string(i / 100) + "." + std::to_string(i / 10 % 10) + "." + std::to_string(i % 10);
}

tv::TSharewareApp& fill(tv::TApplicationList& list)
{
    bench::Rng rng(20020115);
    tv::TSharewareApp& app = *list.AddApplication("Big History");
    for (int i = 0; i < kVersions; ++i) {
        auto h = std::make_unique<tv::THistoryItem>();
        h->SetVersion(version(i));
        // Stored out of date order, some on the same day.
        h->SetReleaseDate(36000 + rng.below(8000));
        if (rng.chance(70))
            h->SetNotes(sentence(rng, rng.between(3, 30)) + "\r\n" + sentence(rng, rng.between(1, 10)));
        app.AddHistoryItem(std::move(h));
    }
    for (int i = 0; i < kBugs; ++i) {
        const std::string fixedIn =
            rng.chance(10) ? std::string(tv::kNoneYet) : version(rng.below(kVersions));
        std::string description = sentence(rng, rng.between(2, 25));
        if (rng.chance(20))
            description += "\r\n" + sentence(rng, rng.between(2, 10));
        app.AddBug(version(rng.below(kVersions)), fixedIn, rng.pick(kReporters), description, rng.below(2),
                   rng.between(0, 5), rng.between(0, 5));
    }
    return app;
}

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
    tv::TSharewareApp& app = fill(list);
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
