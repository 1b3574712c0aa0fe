/*
 * Applies the edits of the history item and bug dialogs to an application. Each operation first
 * checks that the application owns the object and that the fields pass. Only then does it take an
 * undo snapshot and change the application. A result either is done, carries a refusal to show, or
 * is a default result when the call was ignored. Snapshots go to the injected taker, or to the
 * list's WriteSnapshot when none is given. Texts are converted with WithCrLf before the checks, so
 * the length checks measure what is stored.
 */
#include "history/HistoryEditor.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/SharewareApp.h"
#include "core/Stream.h"
#include "history/HistoryLists.h"

#include <algorithm>
#include <utility>

namespace tv {

namespace {

// Title shared by most refusals.
constexpr const char* kSorry = "Sorry...";

// done keeps its default, so the result tests false and the caller shows the refusal with an error
// icon.
THistoryEditResult refused(std::string title, std::string text)
{
    THistoryEditResult r;
    r.refusal = {std::move(title), std::move(text), TIcon::Error};
    return r;
}

THistoryEditResult done()
{
    THistoryEditResult r;
    r.done = true;
    return r;
}

// A text the file cannot store whole is refused rather than cut on saving.
bool fitsTheFile(const std::string& text)
{
    // The limit is strict: a text exactly kRecordStringLimit bytes long is already refused. After
    // WithCrLf, each line break counts as two bytes.
    return text.size() < static_cast<std::size_t>(kRecordStringLimit);
}

THistoryEditResult tooLong(const char* what)
{
    return refused(kSorry, std::string("The ") + what +
                               " is too long. At most 999,999 characters can be stored; please shorten it.");
}

// The checks of the history item dialog; `editing` is the item being edited,
// whose own version does not count as a duplicate.
THistoryEditResult checkHistoryItem(const TSharewareApp& app, const THistoryItemFields& fields,
                                    const std::string& notes, const THistoryItem* editing)
{
    // Checks run in this order, and the first failure is returned. A version of only spaces counts
    // as empty. The duplicate test compares the untrimmed texts exactly, so "1.0" and "1.0 " are
    // both accepted.
    if (Trim(fields.version).empty())
        return refused(kSorry, "You must at least enter the version number of the new version.");
    // When adding, editing is nullptr, so every stored item counts; when editing, the item itself
    // is skipped by pointer.
    const bool duplicate =
        std::any_of(app.HistoryList().begin(), app.HistoryList().end(),
                    [&](const auto& h) { return h.get() != editing && h->Version() == fields.version; });
    if (duplicate)
        return refused("Duplicate Version Item",
                       "This version is already mentioned in the database. Please change it or cancel.");
    if (!fitsTheFile(fields.version))
        return tooLong("version number");
    if (!fitsTheFile(notes))
        return tooLong("text of the general comments");
    return done();
}

THistoryEditResult checkBug(const TBugFields& fields, const std::string& description)
{
    // Emptiness is judged on the raw field, while the length check below uses the converted
    // description.
    if (Trim(fields.description).empty())
        return refused(kSorry, "You must at least enter a description.");
    if (!fitsTheFile(description))
        return tooLong("description");
    if (!fitsTheFile(fields.reportedBy))
        return tooLong("name of who reported it");
    if (!fitsTheFile(fields.reportedForVersion) || !fitsTheFile(fields.fixedInVersion))
        return tooLong("version");
    return done();
}

// Compares pointers, so a bug from another application, or one already deleted, makes the caller
// ignore the request.
bool owns(const TSharewareApp& app, const TBug& bug)
{
    return std::any_of(app.BugList().begin(), app.BugList().end(),
                       [&](const auto& b) { return b.get() == &bug; });
}

bool owns(const TSharewareApp& app, const THistoryItem& item)
{
    return std::any_of(app.HistoryList().begin(), app.HistoryList().end(),
                       [&](const auto& h) { return h.get() == &item; });
}

// Overwrites every field of the bug, which is what lets AddBug start from a blank record.
void store(TBug& bug, const TBugFields& fields, std::string description)
{
    bug.SetKind(fields.kind);
    bug.SetReportedForVersion(fields.reportedForVersion);
    bug.SetFixedInVersion(fields.fixedInVersion);
    bug.SetReportedBy(fields.reportedBy);
    bug.SetDescription(std::move(description));
    bug.SetPriority(fields.priority);
    bug.SetImportance(fields.importance);
}

} // namespace

// Prefills a new bug from text: kind, priority and importance carry over from the previous use,
// the description is the text converted by WithCrLf, and every other field keeps its default.
TBugFields AddBugWithText(std::string_view text, const TBugFields& previousUse)
{
    TBugFields f;
    f.kind = previousUse.kind;
    f.priority = previousUse.priority;
    f.importance = previousUse.importance;
    f.description = WithCrLf(text);
    return f;
}

THistoryEditor::THistoryEditor(TApplicationList& list, TSnapshotTaker takeSnapshot)
    : m_list(list), m_takeSnapshot(std::move(takeSnapshot))
{
}

void THistoryEditor::snapshot(const char* label)
{
    if (m_takeSnapshot)
        m_takeSnapshot(label);
    else
        m_list.WriteSnapshot(label);
}

THistoryEditResult THistoryEditor::AddHistoryItem(TSharewareApp& app, const THistoryItemFields& fields)
{
    std::string notes = WithCrLf(fields.notes);
    if (THistoryEditResult check = checkHistoryItem(app, fields, notes, nullptr); !check)
        return check;
    // The snapshot comes after the checks, so a refused edit leaves no undo step behind.
    snapshot(kUndoAddHistoryItem);
    auto item = std::make_unique<THistoryItem>();
    item->SetVersion(fields.version);
    item->SetReleaseDate(fields.releaseDate);
    item->SetNotes(std::move(notes));
    app.AddHistoryItem(std::move(item));
    return done();
}

THistoryEditResult THistoryEditor::EditHistoryItem(TSharewareApp& app, THistoryItem& item,
                                                   const THistoryItemFields& fields)
{
    if (!owns(app, item))
        return {};
    std::string notes = WithCrLf(fields.notes);
    if (THistoryEditResult check = checkHistoryItem(app, fields, notes, &item); !check)
        return check;
    snapshot(kUndoEditHistoryItem);
    // Kept as a copy because the item's version is replaced next, and the bug links below need the
    // old text.
    const std::string old = item.Version();
    item.SetVersion(fields.version);
    item.SetReleaseDate(fields.releaseDate);
    item.SetNotes(std::move(notes));
    // Entries are linked to their versions by the text alone: a rename would
    // orphan them. "None yet" and an empty text name no version.
    const auto namesAVersion = [](const std::string& v) { return !v.empty() && v != kNoneYet; };
    // Example: renaming "1.2" to "1.3" moves every bug fixed in or reported for "1.2" to "1.3"
    // within the same undo step. Renaming to or from an empty text or kNoneYet leaves the bugs as
    // they are.
    if (old != fields.version && namesAVersion(old) && namesAVersion(fields.version)) {
        for (const auto& b : app.BugList()) {
            if (b->FixedInVersion() == old)
                b->SetFixedInVersion(fields.version);
            if (b->ReportedForVersion() == old)
                b->SetReportedForVersion(fields.version);
        }
    }
    return done();
}

bool THistoryEditor::CanDeleteHistoryItem(const TSharewareApp& app, const THistoryItem& item,
                                          THistoryMessage* refusal)
{
    // Only FixedInVersion blocks a delete; bugs merely reported for this version do not.
    const bool inUse = std::any_of(app.BugList().begin(), app.BugList().end(),
                                   [&](const auto& b) { return b->FixedInVersion() == item.Version(); });
    // refusal is written only when the item is in use and a pointer is given; otherwise it is left
    // untouched.
    if (inUse && refusal)
        *refusal = {
            "Cannot delete history item.",
            "You cannot delete the selected version item because at least one bug or history item is "
            "still assigned to it. Please switch to the \"Bugs and Change Requests\" tabsheet and delete "
            "them first.",
            TIcon::Error};
    return !inUse;
}

THistoryMessage THistoryEditor::DeleteHistoryItemQuestion()
{
    return {"Warning!", "Do you really want to delete the selected History Item?", TIcon::Warning};
}

THistoryEditResult THistoryEditor::DeleteHistoryItem(TSharewareApp& app, THistoryItem& item)
{
    // Ignored while the history view is being rebuilt. A refusal from CanDeleteHistoryItem comes
    // back in r, with done unset.
    if (!owns(app, item) || app.RebuildingHistoryView)
        return {};
    THistoryEditResult r;
    if (!CanDeleteHistoryItem(app, item, &r.refusal))
        return r;
    snapshot(kUndoDeleteHistoryItem);
    app.DeleteHistoryItem(&item);
    return done();
}

THistoryEditResult THistoryEditor::AddBug(TSharewareApp& app, const TBugFields& fields)
{
    std::string description = WithCrLf(fields.description);
    if (THistoryEditResult check = checkBug(fields, description); !check)
        return check;
    snapshot(kUndoAddBug);
    // AddBug adds a blank record, which store then fills from the fields.
    store(*app.AddBug({}, {}, {}, {}, 0, 0, 0), fields, std::move(description));
    return done();
}

THistoryEditResult THistoryEditor::EditBug(TSharewareApp& app, TBug& bug, const TBugFields& fields)
{
    if (!owns(app, bug))
        return {};
    std::string description = WithCrLf(fields.description);
    if (THistoryEditResult check = checkBug(fields, description); !check)
        return check;
    snapshot(kUndoEditBug);
    store(bug, fields, std::move(description));
    return done();
}

THistoryMessage THistoryEditor::DeleteBugQuestion()
{
    return {"Warning", "Do you really want to delete the selected Bug Record/Change Request?",
            TIcon::Warning};
}

THistoryEditResult THistoryEditor::DeleteBug(TSharewareApp& app, TBug& bug)
{
    // Unlike history items, a bug has no in-use check; the delete is ignored only for a foreign
    // bug or while the bug view is rebuilding.
    if (!owns(app, bug) || app.RebuildingBugView)
        return {};
    snapshot(kUndoDeleteBug);
    app.DeleteBug(&bug);
    return done();
}

THistoryEditResult THistoryEditor::MarkFixed(TSharewareApp& app, TBug& bug)
{
    if (!owns(app, bug))
        return {};
    // Ownership is checked first, so a foreign bug is ignored rather than refused.
    if (!app.HasHistory())
        return refused("No version history item found...",
                       "You must enter at least one history item in the version history tabsheet in order to "
                       "use this feature.");
    snapshot(kUndoMarkFixed);
    app.MarkFixed(&bug);
    return done();
}

} // namespace tv
