// The history and bug lists: filters, column texts, sorting and the bug
// dialog's captions and choices.

#include "HistoryTestSupport.h"

#include "history/HistoryLists.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace historytest;
using namespace tv;

namespace {

// Reduces rows to descriptions so failures print readable lists.
std::vector<std::string> descriptions(const std::vector<TBug*>& rows)
{
    std::vector<std::string> out;
    for (const TBug* b : rows)
        out.push_back(b->Description());
    return out;
}

std::vector<std::string> versions(const std::vector<THistoryItem*>& rows)
{
    std::vector<std::string> out;
    for (const THistoryItem* h : rows)
        out.push_back(h->Version());
    return out;
}

// The expected sign of comparing a with b; the test also checks the swapped call returns the
// opposite sign.
struct TextOrderCase
{
    const char* a;
    const char* b;
    int sign;
};

void PrintTo(const TextOrderCase& c, std::ostream* os)
{
    *os << '"' << c.a << "\" vs \"" << c.b << '"';
}

class ListTextOrder : public ::testing::TestWithParam<TextOrderCase>
{
};

TEST_P(ListTextOrder, IgnoresCaseAndComparesNumbersByValue)
{
    const TextOrderCase& c = GetParam();
    // Only the sign is specified, so any magnitude is reduced to -1, 0 or 1.
    const auto sign = [](int v) { return (v > 0) - (v < 0); };
    EXPECT_EQ(sign(CompareListTexts(c.a, c.b)), c.sign);
    EXPECT_EQ(sign(CompareListTexts(c.b, c.a)), -c.sign);
}

// Numbers compare by value: 1.9 < 1.10, and 1.01 equals 1.1. Case is ignored. Empty sorts first, a
// prefix sorts before its extension, and digits sort before letters. The last pair has more digits
// than a 64-bit integer holds and is still compared by value.
INSTANTIATE_TEST_SUITE_P(
    Texts, ListTextOrder,
    ::testing::Values(TextOrderCase{"1.9", "1.10", -1}, TextOrderCase{"v2 beta", "v10", -1},
                      TextOrderCase{"apple", "Banana", -1}, TextOrderCase{"ABC", "abc", 0},
                      TextOrderCase{"1.01", "1.1", 0}, TextOrderCase{"", "a", -1},
                      TextOrderCase{"1.0", "1.0a", -1}, TextOrderCase{"9", "a", -1},
                      TextOrderCase{"99999999999999999999999", "100000000000000000000000", -1}),
    [](const auto& p) { return "Case" + std::to_string(p.index); });

struct FilterCase
{
    const char* name;
    TBugFilter filter;
    std::vector<std::string> rows;
};

void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

// Open means fixed-in is the open marker or empty; an entry fixed in a version that no item has is
// not open. Rows keep stored order.
const FilterCase kFilterCases[] = {
    {"AllEntries",
     {TBugKindFilter::All, false},
     {"Crash on start", "Export to CSV\r\nwith headers", "Typo in the about box", "Slow when printing",
      "Wrong colour", "Dark mode", "Memory leak", "Tool tips", "Fixed in a version no item has",
      "Lost settings"}},
    {"Bugs",
     {TBugKindFilter::Bugs, false},
     {"Crash on start", "Typo in the about box", "Slow when printing", "Wrong colour", "Memory leak",
      "Fixed in a version no item has", "Lost settings"}},
    {"ChangeRequests",
     {TBugKindFilter::ChangeRequests, false},
     {"Export to CSV\r\nwith headers", "Dark mode", "Tool tips"}},
    // An empty fixed-in version counts as not done here.
    {"OpenEntries", {TBugKindFilter::All, true}, {"Slow when printing", "Wrong colour", "Dark mode"}},
    {"OpenBugs", {TBugKindFilter::Bugs, true}, {"Slow when printing", "Wrong colour"}},
    {"OpenChangeRequests", {TBugKindFilter::ChangeRequests, true}, {"Dark mode"}},
};

class BugListFilter : public ::testing::TestWithParam<FilterCase>
{
};

TEST_P(BugListFilter, ListsThePassingEntriesInStoredOrder)
{
    const auto list = makeList();
    const TSharewareApp& app = addSmallHistory(*list);
    EXPECT_EQ(descriptions(BugRows(app, GetParam().filter)), GetParam().rows);
}

INSTANTIATE_TEST_SUITE_P(SmallHistory, BugListFilter, ::testing::ValuesIn(kFilterCases), CaseName());

TEST(BugList, ColumnTexts)
{
    const auto list = makeList();
    TSharewareApp& app = addSmallHistory(*list);
    const TBug& feature = *app.GetBug(1);
    EXPECT_EQ(BugColumnText(feature, TBugColumn::Type), "Change Request");
    EXPECT_EQ(BugColumnText(*app.GetBug(0), TBugColumn::Type), "Bug");
    EXPECT_EQ(BugColumnText(feature, TBugColumn::Priority), "3");
    EXPECT_EQ(BugColumnText(feature, TBugColumn::Importance), "5");
    EXPECT_EQ(BugColumnText(feature, TBugColumn::ReportedBy), "Ann");
    EXPECT_EQ(BugColumnText(feature, TBugColumn::FixedInVersion), "1.1");
    TBug& tabbed = *app.AddBug("", kNoneYet, "", "a\tb\r\nc\nd\re", TBug::kBug, 0, 0);
    // Each tab, CR and LF becomes one space, so CR LF gives two spaces.
    EXPECT_EQ(BugColumnText(tabbed, TBugColumn::Description), "a b  c d e");
    // An importance never set reads 1.
    tabbed.SetImportanceText("");
    EXPECT_EQ(BugColumnText(tabbed, TBugColumn::Importance), "1");
}

// Sorting is stable. The lower-case "bob" tests that case is ignored, and "1.10" tests comparison
// by value.
TEST(BugList, SortsByEachColumnKeepingEqualRowsInOrder)
{
    const auto list = makeList();
    TSharewareApp& app = addSmallHistory(*list);
    app.GetBug(0)->SetReportedBy("bob");
    app.GetBug(2)->SetReportedBy("Al");
    app.GetBug(9)->SetFixedInVersion("1.10");
    const std::vector<TBug*> stored = BugRows(app, {});
    // Each sort starts from a copy of the stored order, so results do not depend on earlier sorts.
    const auto sorted = [&](TBugColumn column, bool ascending) {
        std::vector<TBug*> rows = stored;
        SortBugRows(rows, column, ascending);
        return descriptions(rows);
    };
    EXPECT_EQ(
        sorted(TBugColumn::Importance, false),
        (std::vector<std::string>{"Export to CSV\r\nwith headers", "Fixed in a version no item has",
                                  "Dark mode", "Lost settings", "Crash on start", "Slow when printing",
                                  "Memory leak", "Typo in the about box", "Wrong colour", "Tool tips"}));
    // Ascending fixed-in puts the empty value first, then 0.9, 1.1, 1.2 and 1.10 by value, with
    // the open marker last because digits sort before letters.
    EXPECT_EQ(
        sorted(TBugColumn::FixedInVersion, true),
        (std::vector<std::string>{"Wrong colour", "Fixed in a version no item has", "Crash on start",
                                  "Export to CSV\r\nwith headers", "Typo in the about box", "Memory leak",
                                  "Tool tips", "Lost settings", "Slow when printing", "Dark mode"}));
    EXPECT_EQ(sorted(TBugColumn::ReportedBy, true).front(), "Typo in the about box");
    EXPECT_EQ(sorted(TBugColumn::ReportedBy, false).front(), "Crash on start");
    EXPECT_EQ(sorted(TBugColumn::Type, false).front(), "Export to CSV\r\nwith headers");
    // Every priority is 3: the stored order stays in both directions.
    EXPECT_EQ(sorted(TBugColumn::Priority, false), descriptions(stored));
    // The application's own list is untouched.
    EXPECT_EQ(descriptions(BugRows(app, {})), descriptions(stored));
}

// Versions sort by value, dates as dates, and notes case-insensitively: empty, "nine", "ten…",
// "Two".
TEST(HistoryList, SortsVersionsByValueDatesAsDatesAndFlattensNotes)
{
    const auto list = makeList();
    TSharewareApp& app = *list->AddApplication("Versions");
    addItem(app, "1.10", 2003, 1, 1, "ten\r\nlines");
    addItem(app, "1.9", 2002, 1, 1, "nine");
    addItem(app, "1.2", 1899, 12, 30, "Two");
    addItem(app, "1.1", 1800, 1, 1);
    std::vector<THistoryItem*> rows = HistoryRows(app);
    EXPECT_EQ(versions(rows), (std::vector<std::string>{"1.10", "1.9", "1.2", "1.1"}));
    SortHistoryRows(rows, THistoryColumn::Version, true);
    EXPECT_EQ(versions(rows), (std::vector<std::string>{"1.1", "1.2", "1.9", "1.10"}));
    SortHistoryRows(rows, THistoryColumn::ReleaseDate, false);
    EXPECT_EQ(versions(rows), (std::vector<std::string>{"1.10", "1.9", "1.2", "1.1"}));
    SortHistoryRows(rows, THistoryColumn::Notes, true);
    EXPECT_EQ(versions(rows), (std::vector<std::string>{"1.1", "1.9", "1.10", "1.2"}));
    // The CR LF in the notes becomes two spaces in the column.
    EXPECT_EQ(HistoryColumnText(*rows[2], THistoryColumn::Notes), "ten  lines");
    EXPECT_EQ(HistoryColumnText(*rows[3], THistoryColumn::ReleaseDate), "1899-12-30");
}

TEST(BugDialog, CaptionsFollowTheType)
{
    const TBugDialogCaptions bug = BugDialogCaptions(TBug::kBug);
    EXPECT_STREQ(bug.reportedFor, "What version was the bug reported for?");
    EXPECT_STREQ(bug.fixedIn, "Which version fixed the bug?");
    EXPECT_STREQ(bug.reportedBy, "Who reported the bug?");
    EXPECT_STREQ(bug.description,
                 "Enter a bug description as it should appear in the history.txt when it is fixed:");
    const TBugDialogCaptions change = BugDialogCaptions(TBug::kChangeRequest);
    EXPECT_STREQ(change.reportedFor, "What version was the change requested for?");
    EXPECT_STREQ(change.fixedIn, "Which version was the change request fulfilled with?");
    EXPECT_STREQ(change.reportedBy, "Who requested the change?");
    EXPECT_STREQ(change.description,
                 "Enter a description as it should appear in the history.txt when it is implemented:");
}

TEST(BugDialog, VersionChoicesInStoredOrder)
{
    const auto list = makeList();
    const TSharewareApp& app = addSmallHistory(*list);
    // Each list starts with its own marker for no version, then the versions in stored order, not
    // sorted.
    EXPECT_EQ(FixedInChoices(app), (std::vector<std::string>{"None yet", "1.1", "1.0", "1.2"}));
    EXPECT_EQ(ReportedForChoices(app), (std::vector<std::string>{"Unknown / N/A", "1.1", "1.0", "1.2"}));
}

TEST(LineBreaks, EveryBreakIsStoredAsCrLf)
{
    // "\n\r" counts as two breaks, and "\r\r\n" as a lone CR followed by a CR LF.
    EXPECT_EQ(WithCrLf("a\nb\rc\r\nd\n\re\r\r\n"), "a\r\nb\r\nc\r\nd\r\n\r\ne\r\n\r\n");
    EXPECT_EQ(WithCrLf(""), "");
}

} // namespace
