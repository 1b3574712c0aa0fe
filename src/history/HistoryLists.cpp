/*
 * Builds the rows, column texts and sort orders of the version history and bug lists, and the
 * captions and version choices of the bug dialog. HistoryRows and BugRows hand out plain pointers
 * to the application's items in stored order, with BugRows keeping only the entries
 * PassesBugFilter lets through. SortHistoryRows and SortBugRows then reorder that vector in place
 * through sortByKeys. sortByKeys computes each row's key once and sorts stably, comparing texts
 * with CompareListTexts and numbers or dates by value.
 */
#include "history/HistoryLists.h"

#include "core/Cp1252.h"
#include "core/DayNumber.h"
#include "core/History.h"
#include "core/SharewareApp.h"

#include <algorithm>
#include <array>
#include <numeric>

namespace tv {

std::string WithCrLf(std::string_view text)
{
    std::string out;
    // The output only grows by one byte per lone CR or LF, so a little room past the input size is
    // enough; a 320-byte text reserves 330.
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A lone CR, a lone LF and a CR LF pair each become one CR LF; "a\rb\nc\r\nd" gives
        // "a\r\nb\r\nc\r\nd".
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            // The LF after a CR is skipped so that a CR LF pair is not written as two line breaks.
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

std::string FlattenLineBreaks(std::string_view text)
{
    std::string out(text);
    // Each byte is replaced on its own, so the length never changes and a CR LF pair becomes two
    // spaces.
    std::replace_if(
        out.begin(), out.end(), [](char c) { return c == '\r' || c == '\n' || c == '\t'; }, ' ');
    return out;
}

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Compares the digit runs starting at a[i] and b[j] by value and moves past them.
int compareNumbers(std::string_view a, std::size_t& i, std::string_view b, std::size_t& j)
{
    // Leading zeros are skipped, so "007" and "7" count as equal and a run of zeros alone is an
    // empty run. Both indexes end past their runs, which is why the caller continues without
    // stepping on.
    while (i < a.size() && a[i] == '0')
        ++i;
    while (j < b.size() && b[j] == '0')
        ++j;
    const std::size_t ai = i;
    const std::size_t bj = j;
    while (i < a.size() && isDigit(a[i]))
        ++i;
    while (j < b.size() && isDigit(b[j]))
        ++j;
    const std::string_view da = a.substr(ai, i - ai);
    const std::string_view db = b.substr(bj, j - bj);
    // With the zeros gone, a longer run is the larger number, and runs of equal length compare
    // digit by digit as text. "10" against "9" is decided by length, "12" against "19" by
    // compare(). No integer conversion happens, so runs of any length compare without overflow.
    if (da.size() != db.size())
        return da.size() < db.size() ? -1 : 1;
    return da.compare(db);
}

// LowerChar of every byte, looked up in the comparisons that sorting repeats.
const std::array<unsigned char, 256>& lowerBytes()
{
    // The table is filled once, on the first call, and the same table is returned after that.
    static const std::array<unsigned char, 256> table = [] {
        std::array<unsigned char, 256> t{};
        for (int b = 0; b < 256; ++b)
            t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(LowerChar(static_cast<char>(b)));
        return t;
    }();
    return table;
}

} // namespace

int CompareListTexts(std::string_view a, std::string_view b)
{
    // "1.9" against "1.10": both ones are equal runs, the points are equal, then "9" against "10"
    // gives -1, so "1.9" sorts first.
    const auto& lower = lowerBytes();
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        // Runs compare as numbers only when both texts are at a digit; a digit against a letter
        // compares the lowered bytes.
        if (isDigit(a[i]) && isDigit(b[j])) {
            if (const int c = compareNumbers(a, i, b, j); c != 0)
                return c < 0 ? -1 : 1;
            continue;
        }
        const auto ca = lower[static_cast<unsigned char>(a[i])];
        const auto cb = lower[static_cast<unsigned char>(b[j])];
        if (ca != cb)
            return ca < cb ? -1 : 1;
        ++i;
        ++j;
    }
    // When one text runs out first, the shorter one sorts first; "v1" against "v1a" gives -1,
    // while "v01" against "v1" gives 0.
    if (i < a.size())
        return 1;
    return j < b.size() ? -1 : 0;
}

namespace {

// Sorts rows by keys computed once per row (a comparison that flattened or
// parsed its texts each time would do so n log n times).
template <typename Row, typename Key, typename Compare>
void sortByKeys(std::vector<Row*>& rows, Key key, Compare compare, bool ascending)
{
    using K = decltype(key(*rows.front()));
    // The decltype above only names the key type and calls nothing, so an empty vector gets here
    // and returns unchanged.
    if (rows.size() < 2)
        return;
    std::vector<K> keys;
    keys.reserve(rows.size());
    for (const Row* r : rows)
        keys.push_back(key(*r));
    std::vector<std::size_t> order(rows.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    // Indexes are sorted rather than rows so that each key stays tied to its row by position. For
    // descending order the test flips instead of reversing the result, so equal keys keep their
    // stored order in both directions.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) {
        const int c = compare(keys[x], keys[y]);
        return ascending ? c < 0 : c > 0;
    });
    std::vector<Row*> sorted;
    sorted.reserve(rows.size());
    for (std::size_t i : order)
        sorted.push_back(rows[i]);
    rows = std::move(sorted);
}

// Compares rather than subtracts, so no pair of values can overflow.
int compareValues(long long a, long long b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// Lets std::string keys be passed to CompareListTexts, which takes views.
int compareTexts(const std::string& a, const std::string& b)
{
    return CompareListTexts(a, b);
}

} // namespace

std::vector<THistoryItem*> HistoryRows(const TSharewareApp& app)
{
    std::vector<THistoryItem*> rows;
    rows.reserve(app.HistoryCount());
    for (const auto& h : app.HistoryList())
        rows.push_back(h.get());
    return rows;
}

std::string HistoryColumnText(const THistoryItem& item, THistoryColumn column)
{
    // THistoryColumn::None falls through to an empty text.
    switch (column) {
    case THistoryColumn::Version:
        return item.Version();
    case THistoryColumn::ReleaseDate:
        return formatIsoDay(item.ReleaseDate());
    case THistoryColumn::Notes:
        return FlattenLineBreaks(item.Notes());
    case THistoryColumn::None:
        break;
    }
    return {};
}

void SortHistoryRows(std::vector<THistoryItem*>& rows, THistoryColumn column, bool ascending)
{
    // The release date sorts by its day number, not by its text. Every other column sorts by its
    // shown text, so notes sort in their flattened form. With None every key is empty and the
    // stable sort leaves the rows as they were.
    if (column == THistoryColumn::ReleaseDate) {
        sortByKeys(
            rows, [](const THistoryItem& h) { return static_cast<long long>(h.ReleaseDate()); },
            compareValues, ascending);
    } else {
        sortByKeys(
            rows, [column](const THistoryItem& h) { return HistoryColumnText(h, column); }, compareTexts,
            ascending);
    }
}

bool IsChangeRequest(const TBug& bug)
{
    return bug.Kind() == TBug::kChangeRequest;
}

bool PassesBugFilter(const TBug& bug, const TBugFilter& filter)
{
    switch (filter.kind) {
    case TBugKindFilter::Bugs:
        if (IsChangeRequest(bug))
            return false;
        break;
    case TBugKindFilter::ChangeRequests:
        if (!IsChangeRequest(bug))
            return false;
        break;
    case TBugKindFilter::All:
        break;
    }
    // The kind test comes first; after it, with hideDone set, only entries still marked kNoneYet
    // or with an empty fixed-in version pass.
    return !filter.hideDone || bug.FixedInVersion() == kNoneYet || bug.FixedInVersion().empty();
}

std::vector<TBug*> BugRows(const TSharewareApp& app, const TBugFilter& filter)
{
    std::vector<TBug*> rows;
    // Reserves room for every entry, even though the filter may drop some.
    rows.reserve(app.BugList().size());
    for (const auto& b : app.BugList())
        if (PassesBugFilter(*b, filter))
            rows.push_back(b.get());
    return rows;
}

const char* BugTypeCaption(const TBug& bug)
{
    return IsChangeRequest(bug) ? "Change Request" : "Bug";
}

std::string BugColumnText(const TBug& bug, TBugColumn column)
{
    switch (column) {
    case TBugColumn::Type:
        return BugTypeCaption(bug);
    case TBugColumn::Priority:
        return std::to_string(bug.Priority());
    case TBugColumn::Importance:
        return std::to_string(bug.Importance());
    case TBugColumn::ReportedBy:
        return bug.ReportedBy();
    case TBugColumn::FixedInVersion:
        return bug.FixedInVersion();
    case TBugColumn::Description:
        return FlattenLineBreaks(bug.Description());
    case TBugColumn::None:
        break;
    }
    return {};
}

void SortBugRows(std::vector<TBug*>& rows, TBugColumn column, bool ascending)
{
    // Priority and importance get numeric keys, which saves building a text per row. Every other
    // column, None included, sorts by its column text, so Type puts "Bug" before "Change Request"
    // when ascending.
    switch (column) {
    case TBugColumn::Priority:
        sortByKeys(
            rows, [](const TBug& b) { return static_cast<long long>(b.Priority()); }, compareValues,
            ascending);
        return;
    case TBugColumn::Importance:
        sortByKeys(
            rows, [](const TBug& b) { return static_cast<long long>(b.Importance()); }, compareValues,
            ascending);
        return;
    default:
        sortByKeys(
            rows, [column](const TBug& b) { return BugColumnText(b, column); }, compareTexts, ascending);
        return;
    }
}

TBugDialogCaptions BugDialogCaptions(int kind)
{
    // Any kind other than kChangeRequest gets the bug captions.
    if (kind == TBug::kChangeRequest)
        return {"What version was the change requested for?",
                "Which version was the change request fulfilled with?", "Who requested the change?",
                "Enter a description as it should appear in the history.txt when it is implemented:"};
    return {"What version was the bug reported for?", "Which version fixed the bug?", "Who reported the bug?",
            "Enter a bug description as it should appear in the history.txt when it is fixed:"};
}

namespace {

std::vector<std::string> versionsAfter(const TSharewareApp& app, const char* first)
{
    std::vector<std::string> out;
    // One slot for the leading entry plus one per history item.
    out.reserve(app.HistoryCount() + 1);
    out.emplace_back(first);
    for (const auto& h : app.HistoryList())
        out.push_back(h->Version());
    return out;
}

} // namespace

std::vector<std::string> FixedInChoices(const TSharewareApp& app)
{
    return versionsAfter(app, kNoneYet);
}

std::vector<std::string> ReportedForChoices(const TSharewareApp& app)
{
    return versionsAfter(app, kUnknownVersion);
}

} // namespace tv
