/*
 * Builds the in-memory fixtures the history tests share: an application list that reads the source
 * tree's data folder, history items and bug or change-request entries added to one application,
 * and a helper that joins lines with CR LF. addSmallHistory adds its three items out of date order
 * and then ten entries that mix kind, importance and fixed-in version, so later tests meet
 * sorting, grouping and unmatched-version cases.
 */
#include "HistoryTestSupport.h"

#include "core/DayNumber.h"
#include "core/History.h"

namespace historytest {

using namespace tv;

std::unique_ptr<TApplicationList> makeList()
{
    TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    return std::make_unique<TApplicationList>(std::move(o));
}

THistoryItem* addItem(TSharewareApp& app, const std::string& version, int y, int m, int d,
                      const std::string& notes)
{
    auto h = std::make_unique<THistoryItem>();
    h->SetVersion(version);
    // dayFromYmd turns the calendar date into a day number, which is narrowed to the TDay the item
    // stores.
    h->SetReleaseDate(static_cast<TDay>(dayFromYmd(y, m, d)));
    h->SetNotes(notes);
    return app.AddHistoryItem(std::move(h));
}

TBug* addEntry(TSharewareApp& app, int kind, const std::string& fixedIn, int importance,
               const std::string& description)
{
    // Every entry is reported in version "1.0" by the same reporter with the same fixed value 3 in
    // its slot; only kind, fixed-in version, importance and text vary between calls.
    return app.AddBug("1.0", fixedIn, "Ann", description, kind, 3, importance);
}

std::string crlfLines(const std::vector<std::string>& lines)
{
    std::string out;
    // Every line, the last one included, is followed by CR LF: {"a", "b"} gives "a\r\nb\r\n", and
    // an empty vector gives an empty string.
    for (const std::string& l : lines)
        out += l + "\r\n";
    return out;
}

TSharewareApp& addSmallHistory(TApplicationList& list, const std::string& name)
{
    TSharewareApp& app = *list.AddApplication(name);
    addItem(app, "1.1", 2002, 1, 15);
    addItem(app, "1.0", 2001, 5, 1, "First release.");
    addItem(app, "1.2", 2002, 6, 30, "Faster start.\r\nNew icons.");
    addEntry(app, TBug::kBug, "1.1", 3, "Crash on start");
    addEntry(app, TBug::kChangeRequest, "1.1", 5, "Export to CSV\r\nwith headers");
    addEntry(app, TBug::kBug, "1.1", 0, "Typo in the about box");
    addEntry(app, TBug::kBug, kNoneYet, 2, "Slow when printing");
    addEntry(app, TBug::kBug, "", 0, "Wrong colour");
    addEntry(app, TBug::kChangeRequest, kNoneYet, 4, "Dark mode");
    addEntry(app, TBug::kBug, "1.2", 1, "Memory leak");
    addEntry(app, TBug::kChangeRequest, "1.2", 0, "Tool tips");
    addEntry(app, TBug::kBug, "0.9", 5, "Fixed in a version no item has");
    addEntry(app, TBug::kBug, "1.1", 4, "Lost settings");
    return app;
}

} // namespace historytest
