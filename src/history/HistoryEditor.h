#pragma once

#include "core/DayNumber.h"
#include "core/History.h"
#include "core/UserInterface.h"

#include <functional>
#include <string>
#include <string_view>

namespace tv {

class TApplicationList;
class TSharewareApp;

// A message for the user (UTF-8), to show or to ask with Yes/No.
struct THistoryMessage
{
    std::string title;
    std::string text;
    TIcon icon = TIcon::Error;
};

// The outcome of a change: made, or refused with the message to show (a
// refused change leaves everything as it was, the dialog stays open).
struct THistoryEditResult
{
    bool done = false;
    THistoryMessage refusal;

    explicit operator bool() const { return done; }
};

// What the history item dialog edits. Texts are Windows-1252.
struct THistoryItemFields
{
    std::string version;
    TDay releaseDate = 0;
    std::string notes;
};

// What the bug dialog edits. The defaults are those of its first use.
struct TBugFields
{
    int kind = TBug::kBug;
    std::string reportedForVersion;
    std::string fixedInVersion = kNoneYet;
    std::string reportedBy;
    std::string description;
    int priority = 1;
    int importance = 1;
};

// Titles of the dialogs.
inline constexpr const char* kAddHistoryItemTitle = "Adding a new History Item...";
inline constexpr const char* kEditHistoryItemTitle = "Editing...";
inline constexpr const char* kAddBugTitle = "Adding a new Bug...";
inline constexpr const char* kEditBugTitle = "Editing a known bug...";

// Labels of the undo snapshots the changes take.
inline constexpr const char* kUndoAddHistoryItem = "Add New History Item";
inline constexpr const char* kUndoEditHistoryItem = "Edit History Item";
inline constexpr const char* kUndoDeleteHistoryItem = "Delete History Item";
inline constexpr const char* kUndoAddBug = "Add New Bug";
inline constexpr const char* kUndoEditBug = "Edit Bug / Change Request";
inline constexpr const char* kUndoDeleteBug = "Delete Bug / Change Request";
inline constexpr const char* kUndoMarkFixed = "Mark Item as fixed/implemented";

// The add dialog's first values for an entry described by `text` (empty for
// the command, the text dropped on the list otherwise): type, priority and
// importance as at the dialog's previous use, not yet fixed, line breaks as
// the file keeps them.
TBugFields AddBugWithText(std::string_view text, const TBugFields& previousUse = {});

// The changes of the version history and bug tabs with their rules. Each
// change that passes its checks takes the undo snapshot under its label first.
class THistoryEditor
{
public:
    // Takes the undo snapshot before a change; the GUI stores its pending edits
    // and offers Undo there. Without one the list's own snapshot is taken.
    using TSnapshotTaker = std::function<void(const std::string& label)>;

    explicit THistoryEditor(TApplicationList& list, TSnapshotTaker takeSnapshot = {});

    // The version must not be blank, nor the text of another item of the
    // application (exactly, case counts). Renaming a version renames it in the
    // entries that name it as their reported-for or fixed-in version.
    THistoryEditResult AddHistoryItem(TSharewareApp& app, const THistoryItemFields& fields);
    THistoryEditResult EditHistoryItem(TSharewareApp& app, THistoryItem& item,
                                       const THistoryItemFields& fields);
    // A version that an entry names as its fixed-in version is refused; ask
    // DeleteHistoryItemQuestion() before deleting.
    THistoryEditResult DeleteHistoryItem(TSharewareApp& app, THistoryItem& item);
    static bool CanDeleteHistoryItem(const TSharewareApp& app, const THistoryItem& item,
                                     THistoryMessage* refusal = nullptr);
    static THistoryMessage DeleteHistoryItemQuestion();

    // The description must not be blank.
    THistoryEditResult AddBug(TSharewareApp& app, const TBugFields& fields);
    THistoryEditResult EditBug(TSharewareApp& app, TBug& bug, const TBugFields& fields);
    THistoryEditResult DeleteBug(TSharewareApp& app, TBug& bug);
    static THistoryMessage DeleteBugQuestion();
    // Sets the fixed-in version to the application's current version; needs
    // at least one history item.
    THistoryEditResult MarkFixed(TSharewareApp& app, TBug& bug);

private:
    void snapshot(const char* label);

    TApplicationList& m_list;
    TSnapshotTaker m_takeSnapshot;
};

} // namespace tv
