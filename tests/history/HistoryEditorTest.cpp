// Adding, editing and deleting history items and bugs: the rules and their
// messages, the undo snapshot each change takes, renaming a version and
// marking an entry fixed.

#include "HistoryTestSupport.h"

#include "CommonTestSupport.h"
#include "core/Stream.h"
#include "history/HistoryDocument.h"
#include "history/HistoryEditor.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace historytest;
using namespace tv;

namespace {

// Each test gets a fresh small history and an editor whose snapshot callback records the label and
// then writes the list's snapshot. Tests can therefore check both which change was labelled and
// that undo restores it.
class HistoryEditing : public ::testing::Test
{
protected:
    HistoryEditing()
        : list(makeList()), app(addSmallHistory(*list)), editor(*list, [this](const std::string& label) {
              labels.push_back(label);
              list->WriteSnapshot(label);
          })
    {
    }

    // Undoes the last change and returns the application afresh (undo replaces every record).
    TSharewareApp& undo()
    {
        // RestoreSnapshot replaces the records, so the fixture's app reference must not be used
        // after undo; the application is fetched again instead.
        EXPECT_TRUE(list->RestoreSnapshot());
        return *list->GetApplication(0);
    }

    // Matches the version exactly; the throw makes a mistyped version fail the test instead of
    // yielding an invalid reference.
    THistoryItem& item(const std::string& version)
    {
        for (const auto& h : app.HistoryList())
            if (h->Version() == version)
                return *h;
        throw std::runtime_error("no version " + version);
    }

    // Member order sets initialisation order: app is taken from list, and editor comes last so the
    // callback's targets exist.
    std::unique_ptr<TApplicationList> list;
    TSharewareApp& app;
    std::vector<std::string> labels;
    THistoryEditor editor;
};

// Fields that adding and editing must both refuse, with the exact title and text of the message.
struct RefusalCase
{
    const char* name;
    THistoryItemFields fields;
    const char* title;
    const char* text;
};

void PrintTo(const RefusalCase& c, std::ostream* os)
{
    *os << c.name;
}

// A string of exactly kRecordStringLimit characters is already refused, so the limit itself is out
// of range.
const std::string kTooLong(static_cast<std::size_t>(kRecordStringLimit), 'x');

// Blank means only whitespace. 1.1 is a duplicate for a new item and also for item 1.0 renamed to
// it. In NotesTooLongOnceStored the notes are limit − 1 characters as entered, but the LF grows to
// CR LF and reaches the limit, so the length is checked after conversion.
const RefusalCase kItemRefusals[] = {
    {"BlankVersion",
     {" \t ", 0, "notes"},
     "Sorry...",
     "You must at least enter the version number of the new version."},
    {"DuplicateVersion",
     {"1.1", 0, ""},
     "Duplicate Version Item",
     "This version is already mentioned in the database. Please change it or cancel."},
    {"VersionTooLong",
     {kTooLong, 0, ""},
     "Sorry...",
     "The version number is too long. At most 999,999 characters can be stored; please shorten it."},
    {"NotesTooLong",
     {"9.9", 0, kTooLong},
     "Sorry...",
     "The text of the general comments is too long. At most 999,999 characters can be stored; please shorten "
     "it."},
    // A lone LF becomes CR LF in the file and makes the text one byte longer.
    {"NotesTooLongOnceStored",
     {"9.9", 0, std::string(static_cast<std::size_t>(kRecordStringLimit) - 2, 'x') + "\n"},
     "Sorry...",
     "The text of the general comments is too long. At most 999,999 characters can be stored; please shorten "
     "it."},
};

class HistoryItemRefusal : public HistoryEditing, public ::testing::WithParamInterface<RefusalCase>
{
};

TEST_P(HistoryItemRefusal, ChangesNothingAndSaysWhy)
{
    const RefusalCase& c = GetParam();
    const std::string before = tvtest::serialize(*list);
    // Both calls run before the loop, each against the unchanged list, and each must refuse with
    // the same message and the Error icon.
    for (const THistoryEditResult& r :
         {editor.AddHistoryItem(app, c.fields), editor.EditHistoryItem(app, item("1.0"), c.fields)}) {
        EXPECT_FALSE(r.done);
        EXPECT_EQ(r.refusal.title, c.title);
        EXPECT_EQ(r.refusal.text, c.text);
        EXPECT_EQ(r.refusal.icon, TIcon::Error);
    }
    EXPECT_EQ(tvtest::serialize(*list), before);
    // No label means the refusal comes before any snapshot is taken.
    EXPECT_TRUE(labels.empty());
}

INSTANTIATE_TEST_SUITE_P(Dialog, HistoryItemRefusal, ::testing::ValuesIn(kItemRefusals), CaseName());

TEST_F(HistoryEditing, AddingAppendsUnderItsUndoSnapshot)
{
    const std::string before = tvtest::serialize(*list);
    // The version is stored as entered; case tells versions apart.
    ASSERT_TRUE(editor.AddHistoryItem(app, {"1.1B ", 40000, "one\ntwo"}));
    EXPECT_EQ(labels, std::vector<std::string>{"Add New History Item"});
    ASSERT_EQ(app.HistoryCount(), 4u);
    const THistoryItem& added = *app.HistoryList().back();
    EXPECT_EQ(added.Version(), "1.1B ");
    EXPECT_EQ(added.ReleaseDate(), 40000);
    // Stored notes have every line break as CR LF.
    EXPECT_EQ(added.Notes(), "one\r\ntwo");
    // The appended item becomes the current version.
    EXPECT_EQ(app.CurrentVersion(), "1.1B ");
    undo();
    EXPECT_EQ(tvtest::serialize(*list), before);
}

TEST_F(HistoryEditing, EditingKeepsItsOwnVersion)
{
    // Keeping an item's own version is not a duplicate of itself.
    ASSERT_TRUE(editor.EditHistoryItem(app, item("1.0"), {"1.0", 100, "Changed"}));
    EXPECT_EQ(labels, std::vector<std::string>{"Edit History Item"});
    EXPECT_EQ(item("1.0").Notes(), "Changed");
    EXPECT_EQ(item("1.0").ReleaseDate(), 100);
}

// Renaming 1.1 also renames every entry fixed in 1.1 and the reported-for version of the added
// entry, all under the single "Edit History Item" snapshot. Open markers, the empty value and
// other versions stay as they were.
TEST_F(HistoryEditing, RenamingAVersionRenamesItInItsEntriesUnderOneSnapshot)
{
    TBug* reported = app.AddBug("1.1", kNoneYet, "Bo", "Reported for 1.1", TBug::kBug, 1, 1);
    const std::string before = tvtest::serialize(*list);
    ASSERT_TRUE(editor.EditHistoryItem(app, item("1.1"), {"1.1.0", 0, ""}));
    EXPECT_EQ(labels, std::vector<std::string>{"Edit History Item"});
    std::vector<std::string> fixedIn;
    for (const auto& b : app.BugList())
        fixedIn.push_back(b->FixedInVersion());
    EXPECT_EQ(fixedIn, (std::vector<std::string>{"1.1.0", "1.1.0", "1.1.0", kNoneYet, "", kNoneYet, "1.2",
                                                 "1.2", "0.9", "1.1.0", kNoneYet}));
    EXPECT_EQ(reported->ReportedForVersion(), "1.1.0");
    EXPECT_EQ(reported->FixedInVersion(), kNoneYet);
    // One undo puts back the version and its entries.
    undo();
    EXPECT_EQ(tvtest::serialize(*list), before);
}

// A version that carries the open marker is renamed like any other, but entries marked open are
// not moved to it, and entries fixed in 1.1 do not become open when 1.1 takes the marker's name.
TEST_F(HistoryEditing, NoneYetIsNoVersionToCarry)
{
    // A version named like the open marker (from an old file) must not fix or
    // reopen entries when renamed.
    item("1.2").SetVersion(kNoneYet);
    ASSERT_TRUE(editor.EditHistoryItem(app, item(kNoneYet), {"1.2", 0, ""}));
    EXPECT_EQ(app.GetBug(3)->FixedInVersion(), kNoneYet);
    ASSERT_TRUE(editor.EditHistoryItem(app, item("1.1"), {kNoneYet, 0, ""}));
    EXPECT_EQ(app.GetBug(0)->FixedInVersion(), "1.1");
}

TEST_F(HistoryEditing, AVersionInUseIsNotDeleted)
{
    THistoryMessage refusal;
    // The check and the delete give the same refusal, so a dialog can ask first or just try.
    EXPECT_FALSE(THistoryEditor::CanDeleteHistoryItem(app, item("1.2"), &refusal));
    EXPECT_EQ(refusal.title, "Cannot delete history item.");
    EXPECT_EQ(refusal.text,
              "You cannot delete the selected version item because at least one bug or history item "
              "is still assigned to it. Please switch to the \"Bugs and Change Requests\" tabsheet "
              "and delete them first.");
    const THistoryEditResult r = editor.DeleteHistoryItem(app, item("1.2"));
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.refusal.text, refusal.text);
    EXPECT_EQ(app.HistoryCount(), 3u);
    // A refused delete takes no snapshot.
    EXPECT_TRUE(labels.empty());
}

TEST_F(HistoryEditing, DeletingAVersionNoEntryNamesTakesItsSnapshot)
{
    const THistoryMessage question = THistoryEditor::DeleteHistoryItemQuestion();
    EXPECT_EQ(question.title, "Warning!");
    EXPECT_EQ(question.text, "Do you really want to delete the selected History Item?");
    // The confirmation question is only returned to the caller; showing it and asking happens
    // outside the editor.
    EXPECT_EQ(question.icon, TIcon::Warning);
    // Only the fixed-in version guards a version.
    app.AddBug("1.0", kNoneYet, "", "reported for 1.0", TBug::kBug, 1, 1);
    ASSERT_TRUE(THistoryEditor::CanDeleteHistoryItem(app, item("1.0")));
    const std::string before = tvtest::serialize(*list);
    // Version 1.0 is now only a reported-for version, which does not block deleting it.
    ASSERT_TRUE(editor.DeleteHistoryItem(app, item("1.0")));
    EXPECT_EQ(labels, std::vector<std::string>{"Delete History Item"});
    EXPECT_EQ(app.HistoryCount(), 2u);
    undo();
    EXPECT_EQ(tvtest::serialize(*list), before);
}

// Both the blank description (CR LF and tab only) and the too-long one are refused by adding as
// well as by editing, always titled "Sorry...".
TEST_F(HistoryEditing, EntriesNeedADescriptionTheFileCanHold)
{
    TBugFields blank;
    blank.description = " \r\n\t";
    TBugFields tooLong;
    tooLong.description = kTooLong;
    const struct
    {
        TBugFields fields;
        const char* text;
    } cases[] = {
        {blank, "You must at least enter a description."},
        {tooLong,
         "The description is too long. At most 999,999 characters can be stored; please shorten it."}};
    const std::string before = tvtest::serialize(*list);
    for (const auto& c : cases) {
        for (const THistoryEditResult& r :
             {editor.AddBug(app, c.fields), editor.EditBug(app, *app.GetBug(0), c.fields)}) {
            EXPECT_FALSE(r.done);
            EXPECT_EQ(r.refusal.title, "Sorry...");
            EXPECT_EQ(r.refusal.text, c.text);
        }
    }
    EXPECT_EQ(tvtest::serialize(*list), before);
    EXPECT_TRUE(labels.empty());
}

TEST_F(HistoryEditing, AddingEditingAndDeletingEntries)
{
    TBugFields f;
    f.kind = TBug::kChangeRequest;
    f.reportedForVersion = "";
    f.reportedBy = "Cy";
    f.description = "Line one\nLine two";
    f.priority = 5;
    f.importance = 0;
    // Adding a change request with importance 0 stores its kind as "1" and its importance as "0".
    // The fixed-in version comes out as the open marker, and the description is converted to CR
    // LF.
    ASSERT_TRUE(editor.AddBug(app, f));
    TBug& added = *app.BugList().back();
    EXPECT_EQ(added.KindText(), "1");
    EXPECT_EQ(added.ReportedForVersion(), "");
    EXPECT_EQ(added.FixedInVersion(), kNoneYet);
    EXPECT_EQ(added.ReportedBy(), "Cy");
    EXPECT_EQ(added.Description(), "Line one\r\nLine two");
    EXPECT_EQ(added.PriorityText(), "5");
    EXPECT_EQ(added.ImportanceText(), "0");

    f.kind = TBug::kBug;
    f.reportedForVersion = "1.0";
    f.fixedInVersion = "1.2";
    f.description = "Fixed";
    f.priority = 2;
    f.importance = 4;
    // Editing the same entry changes every field in place, and the reference taken after adding
    // stays valid.
    ASSERT_TRUE(editor.EditBug(app, added, f));
    EXPECT_EQ(added.Kind(), TBug::kBug);
    EXPECT_EQ(added.ReportedForVersion(), "1.0");
    EXPECT_EQ(added.FixedInVersion(), "1.2");
    EXPECT_EQ(added.Description(), "Fixed");
    EXPECT_EQ(added.Priority(), 2);
    EXPECT_EQ(added.Importance(), 4);

    const THistoryMessage question = THistoryEditor::DeleteBugQuestion();
    EXPECT_EQ(question.title, "Warning");
    EXPECT_EQ(question.text, "Do you really want to delete the selected Bug Record/Change Request?");
    const std::size_t count = app.BugList().size();
    ASSERT_TRUE(editor.DeleteBug(app, added));
    EXPECT_EQ(app.BugList().size(), count - 1);
    // Add, edit and delete each take one snapshot, in that order.
    EXPECT_EQ(labels, (std::vector<std::string>{"Add New Bug", "Edit Bug / Change Request",
                                                "Delete Bug / Change Request"}));
}

TEST_F(HistoryEditing, MarkingFixedTakesTheCurrentVersionAndCanBeUndone)
{
    TBug& open = *app.GetBug(3);
    ASSERT_TRUE(open.IsOpen());
    const std::string before = tvtest::serialize(*list);
    // The fixed-in version becomes the current version, so the entry moves from known issues to
    // the bug fixes of 1.2 in the document.
    ASSERT_TRUE(editor.MarkFixed(app, open));
    EXPECT_EQ(open.FixedInVersion(), "1.2");
    EXPECT_EQ(labels, std::vector<std::string>{"Mark Item as fixed/implemented"});
    EXPECT_NE(BuildHistoryDocument(app, {}).find("Version 1.2\r\nGeneral Notes:\r\n\r\nFaster start.\r\nNew "
                                                 "icons.\r\n\r\nBugfixes:\r\n\r\n-Slow when printing\r\n"),
              std::string::npos);
    TSharewareApp& restored = undo();
    EXPECT_EQ(tvtest::serialize(*list), before);
    EXPECT_TRUE(restored.GetBug(3)->IsOpen());
}

// With no history item there is no version to assign, so the entry stays open and no snapshot is
// taken.
TEST_F(HistoryEditing, MarkingFixedNeedsAHistoryItem)
{
    TSharewareApp& empty = *list->AddApplication("No history");
    TBug& bug = *empty.AddBug("", kNoneYet, "", "Open", TBug::kBug, 1, 1);
    const THistoryEditResult r = editor.MarkFixed(empty, bug);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.refusal.title, "No version history item found...");
    EXPECT_EQ(r.refusal.text,
              "You must enter at least one history item in the version history tabsheet in order "
              "to use this feature.");
    EXPECT_TRUE(bug.IsOpen());
    EXPECT_TRUE(labels.empty());
}

// Records that do not belong to the given application make each call return false, with no change
// and no snapshot.
TEST_F(HistoryEditing, ChangesToRecordsOfAnotherApplicationAreIgnored)
{
    TSharewareApp& other = *list->AddApplication("Other");
    const std::string before = tvtest::serialize(*list);
    EXPECT_FALSE(editor.DeleteBug(other, *app.GetBug(0)));
    EXPECT_FALSE(editor.MarkFixed(other, *app.GetBug(3)));
    EXPECT_FALSE(editor.DeleteHistoryItem(other, item("1.0")));
    EXPECT_EQ(tvtest::serialize(*list), before);
    EXPECT_TRUE(labels.empty());
}

// Without a callback the editor writes the list's own snapshot under the same label, and
// RestoreSnapshot undoes it.
TEST(HistoryEditorSnapshot, WithoutATakerTheListsOwnSnapshotIsTaken)
{
    const auto list = makeList();
    TSharewareApp& app = addSmallHistory(*list);
    THistoryEditor editor(*list);
    ASSERT_TRUE(editor.MarkFixed(app, *app.GetBug(3)));
    EXPECT_EQ(list->SnapshotLabel(), "Mark Item as fixed/implemented");
    ASSERT_TRUE(list->RestoreSnapshot());
    EXPECT_TRUE(list->GetApplication(0)->GetBug(3)->IsOpen());
}

TEST(AddBugWithText, StartsFromTheTextAndTheDialogsPreviousChoices)
{
    TBugFields previous;
    previous.kind = TBug::kChangeRequest;
    previous.priority = 4;
    previous.importance = 0;
    previous.reportedBy = "not carried";
    previous.reportedForVersion = "1.0";
    previous.fixedInVersion = "1.0";
    // The description breaks become CR LF, and kind, priority and importance carry over. The
    // reporter and the versions do not: the fixed-in version becomes the open marker.
    const TBugFields f = AddBugWithText("Dropped\nparagraph\rof text", previous);
    EXPECT_EQ(f.description, "Dropped\r\nparagraph\r\nof text");
    EXPECT_EQ(f.kind, TBug::kChangeRequest);
    EXPECT_EQ(f.priority, 4);
    EXPECT_EQ(f.importance, 0);
    EXPECT_EQ(f.reportedBy, "");
    EXPECT_EQ(f.reportedForVersion, "");
    EXPECT_EQ(f.fixedInVersion, kNoneYet);
    // The first use: a bug of priority and importance 1.
    const TBugFields first = AddBugWithText("");
    EXPECT_EQ(first.kind, TBug::kBug);
    EXPECT_EQ(first.priority, 1);
    EXPECT_EQ(first.importance, 1);
}

} // namespace
