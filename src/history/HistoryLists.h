#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TBug;
class THistoryItem;
class TSharewareApp;

// --- texts of several lines --------------------------------------------------------

// The text with every line break written as CR LF, as the file keeps them.
std::string WithCrLf(std::string_view text);

// One line for a list column: every CR, LF and tab becomes a space.
std::string FlattenLineBreaks(std::string_view text);

// Order of texts in the lists: letters regardless of case, and runs of digits
// by their value, so that version "1.10" follows "1.9". Negative, 0 or
// positive.
int CompareListTexts(std::string_view a, std::string_view b);

// --- the version history list ---------------------------------------------------------

// Fixed column indexes of the history list.
enum class THistoryColumn
{
    None = 0,
    Version = 1,
    ReleaseDate = 2, // the GUI writes the date in the user's format
    Notes = 3
};

// The application's history items in stored order.
std::vector<THistoryItem*> HistoryRows(const TSharewareApp& app);

// The text of a column ("YYYY-MM-DD" for the release date, the notes on one line).
std::string HistoryColumnText(const THistoryItem& item, THistoryColumn column);

// Sorts rows by a column: texts as CompareListTexts, the release date as a
// date. Rows with equal keys keep their order, in both directions.
void SortHistoryRows(std::vector<THistoryItem*>& rows, THistoryColumn column, bool ascending);

// --- the bug and change request list -----------------------------------------------------

// Fixed column indexes of the bug list (shown in the order Type, Priority,
// Importance, Reported by, Fixed in Version, Description).
enum class TBugColumn
{
    None = 0,
    Type = 1,
    Priority = 2,
    ReportedBy = 3,
    Description = 4,
    FixedInVersion = 5,
    Importance = 6
};

// The "Show:" choice; one value for the whole program run.
enum class TBugKindFilter
{
    All = 0,
    Bugs = 1,
    ChangeRequests = 2
};

struct TBugFilter
{
    TBugKindFilter kind = TBugKindFilter::All;
    // "Don't show fixed/implemented items": only entries whose fixed-in version
    // is "None yet" or empty pass.
    bool hideDone = false;
};

bool IsChangeRequest(const TBug& bug);
bool PassesBugFilter(const TBug& bug, const TBugFilter& filter);

// The application's entries that pass the filter, in stored order.
std::vector<TBug*> BugRows(const TSharewareApp& app, const TBugFilter& filter);

// "Bug" or "Change Request".
const char* BugTypeCaption(const TBug& bug);

// The text of a column: the type caption, numbers in decimal, the description
// on one line.
std::string BugColumnText(const TBug& bug, TBugColumn column);

// Sorts rows by a column: priority and importance as numbers, the rest as
// CompareListTexts. Rows with equal keys keep their order, in both directions.
void SortBugRows(std::vector<TBug*>& rows, TBugColumn column, bool ascending);

// --- the bug dialog -----------------------------------------------------------------------

// The labels that change with the type of entry.
struct TBugDialogCaptions
{
    const char* reportedFor;
    const char* fixedIn;
    const char* reportedBy;
    const char* description;
};

TBugDialogCaptions BugDialogCaptions(int kind);

// The reported-for entry offered when the version is not known.
inline constexpr const char* kUnknownVersion = "Unknown / N/A";

// "None yet", then the versions of all history items in stored order.
std::vector<std::string> FixedInChoices(const TSharewareApp& app);
// kUnknownVersion, then the versions of all history items in stored order.
std::vector<std::string> ReportedForChoices(const TSharewareApp& app);

} // namespace tv
