/*
 * Tests how TDatabaseSession loads a database into a TApplicationList at start-up and on demand.
 * The fixture gives each test two temporary folders. The share folder holds the country codes and
 * a sample Default.zov, and the work folder is where the session keeps AutoSave.zov. Each test
 * builds a fresh list over both folders with makeWorkingList and wraps it in a TDatabaseSession.
 * It then checks the TStartLoad kind, the list's contents and which files exist afterwards. The
 * fixed `now` makes the dated names of kept copies predictable.
 */
#include "TestSupport.h"

#include "core/DatabaseSession.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tv;
using namespace tvtest;

namespace {

// Fixture shared by every test below; the share and work folders are created anew for each test
// and removed with it.
class DatabaseSession : public ::testing::Test
{
protected:
    // A share folder of its own, with the country codes and a sample database.
    void SetUp() override
    {
        // A fatal assertion here stops the test before its body runs, so no test works on a
        // half-built share folder.
        ASSERT_TRUE(share.isValid() && work.isValid());
        // TALLYVANE_SOURCE_DATA_DIR is a string literal joined to the file name at compile time.
        ASSERT_TRUE(QFile::copy(QStringLiteral(TALLYVANE_SOURCE_DATA_DIR "/Country Codes.txt"),
                                share.filePath(QStringLiteral("Country Codes.txt"))));
        auto sample = makeList(work.path(), &ui);
        fillSample(*sample);
        // Gives the sample a current application, so that the first-start test can check that this
        // application is dropped while the other stays.
        sample->SetCurrentApplication(sample->GetApplication(0));
        ASSERT_TRUE(sample->SaveToFile(share.filePath(QStringLiteral("Default.zov"))));
        // Removes any backup that saving may have left next to the sample, so the share folder
        // holds only the country codes and Default.zov.
        QFile::remove(TApplicationList::BackupPath(share.filePath(QStringLiteral("Default.zov"))));
    }

    // Each call gives a new, empty list over the same two folders, so a test can save with one
    // list and load with a second.
    std::unique_ptr<TApplicationList> makeWorkingList()
    {
        TApplicationList::Options o;
        o.paths.shareDir = share.path();
        o.paths.dataDir = work.path();
        o.ui = &ui;
        return std::make_unique<TApplicationList>(std::move(o));
    }

    QString workFile(const QString& name) const { return work.filePath(name); }

    QTemporaryDir share;
    QTemporaryDir work;
    tv::test::TScriptedUserInterface ui;
    // Passed to LoadAtStartUp; it names kept copies, for example
    // AutoSave-unreadable-20240501-093000.zov.
    const QDateTime now{QDate(2024, 5, 1), QTime(9, 30, 0)};
};

TEST_F(DatabaseSession, FirstStartTakesTheSampleWithoutItsApplication)
{
    auto list = makeWorkingList();
    TDatabaseSession session(*list);
    // The working file lives in the data (work) folder, not the share folder.
    EXPECT_EQ(session.WorkingFile(), workFile(QStringLiteral("AutoSave.zov")));
    EXPECT_EQ(session.LoadAtStartUp(now).kind, TDatabaseSession::TStartLoad::Kind::FirstStart);
    // The sample's current application was "Tally Pro"; the other one stays.
    ASSERT_EQ(list->Count(), std::size_t(1));
    EXPECT_EQ(list->GetApplication(0)->Name(), "Tally Lite");
    EXPECT_EQ(list->CurrentApplication(), nullptr);
    EXPECT_EQ(list->Stationeries().Count(), 2);
    // A first start fills the list in memory but does not write the working file.
    EXPECT_FALSE(QFileInfo::exists(session.WorkingFile()));
}

TEST_F(DatabaseSession, TheWorkingFileIsLoaded)
{
    {
        // The inner scope destroys this list before the one under test is made, so the load reads
        // only what was saved.
        auto before = makeWorkingList();
        before->AddApplication("Mine");
        ASSERT_TRUE(before->SaveToFile(workFile(QStringLiteral("AutoSave.zov"))));
    }
    auto list = makeWorkingList();
    TDatabaseSession session(*list);
    EXPECT_EQ(session.LoadAtStartUp(now).kind, TDatabaseSession::TStartLoad::Kind::Loaded);
    ASSERT_EQ(list->Count(), std::size_t(1));
    EXPECT_EQ(list->GetApplication(0)->Name(), "Mine");
}

TEST_F(DatabaseSession, LeftoversOfKilledSavesGoAtStartUpAndNothingElse)
{
    {
        auto before = makeWorkingList();
        before->AddApplication("Mine");
        ASSERT_TRUE(before->SaveToFile(workFile(QStringLiteral("AutoSave.zov"))));
    }
    // Leftovers that must go: a leading dot, the AutoSave base, then ".zov" or ".~ov" with an
    // eight-hex-digit tag and ".tmp", or ".~ov.link".
    const QStringList ours = {QStringLiteral(".AutoSave.zov.0123abcd.tmp"),
                              QStringLiteral(".AutoSave.~ov.ffffffff.tmp"),
                              QStringLiteral(".AutoSave.~ov.link")};
    // Near misses that must stay: a tag that is not hex, another base name, no leading dot, and an
    // unrelated name.
    const QStringList others = {QStringLiteral(".AutoSave.zov.notours.tmp"),
                                QStringLiteral(".Other.zov.0123abcd.tmp"),
                                QStringLiteral("AutoSave.zov.0123abcd.tmp"), QStringLiteral("letter.tmp")};
    for (const QString& name : ours + others) {
        QFile f(workFile(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half a save");
    }
    auto list = makeWorkingList();
    // The session is a temporary; the start-up load alone must do the cleaning.
    EXPECT_EQ(TDatabaseSession(*list).LoadAtStartUp(now).kind, TDatabaseSession::TStartLoad::Kind::Loaded);
    for (const QString& name : ours)
        EXPECT_FALSE(QFileInfo::exists(workFile(name))) << name.toStdString();
    for (const QString& name : others)
        EXPECT_TRUE(QFileInfo::exists(workFile(name))) << name.toStdString();
}

TEST_F(DatabaseSession, AnUnreadableWorkingFileIsKeptAsItWas)
{
    // Text that is not a whole database, so the read fails.
    writeAll(workFile(QStringLiteral("AutoSave.zov")), "NEWZOVFILE1.2 cut off");
    auto list = makeWorkingList();
    TDatabaseSession session(*list);
    const TDatabaseSession::TStartLoad load = session.LoadAtStartUp(now);
    EXPECT_EQ(load.kind, TDatabaseSession::TStartLoad::Kind::Unreadable);
    // The copy's name is the base name plus "-unreadable-" and the date and time of `now`.
    EXPECT_EQ(load.keptAs, workFile(QStringLiteral("AutoSave-unreadable-20240501-093000.zov")));
    EXPECT_EQ(readAll(load.keptAs), "NEWZOVFILE1.2 cut off");
    // The unreadable working file is left in place alongside its copy.
    EXPECT_EQ(readAll(session.WorkingFile()), "NEWZOVFILE1.2 cut off");
}

TEST_F(DatabaseSession, AnUnreadableFileThatCannotBeCopiedSaysSo)
{
    writeAll(workFile(QStringLiteral("AutoSave.zov")), "garbage");
    // A copy never replaces a file: one of the same name is in the way.
    writeAll(workFile(TDatabaseSession::UnreadableCopyName(now)), "earlier");
    auto list = makeWorkingList();
    const TDatabaseSession::TStartLoad load = TDatabaseSession(*list).LoadAtStartUp(now);
    EXPECT_EQ(load.kind, TDatabaseSession::TStartLoad::Kind::Unreadable);
    // An empty keptAs reports that no copy was made, while the kind stays Unreadable.
    EXPECT_EQ(load.keptAs, QString());
    EXPECT_EQ(readAll(workFile(TDatabaseSession::UnreadableCopyName(now))), "earlier");
}

TEST_F(DatabaseSession, MissingCountryCodesStopTheStart)
{
    // Without the country codes the start is Stopped, even though the sample database is present.
    ASSERT_TRUE(QFile::remove(share.filePath(QStringLiteral("Country Codes.txt"))));
    auto list = makeWorkingList();
    EXPECT_EQ(TDatabaseSession(*list).LoadAtStartUp(now).kind, TDatabaseSession::TStartLoad::Kind::Stopped);
}

TEST_F(DatabaseSession, LoadingInPlaceReplacesTheDatabase)
{
    auto other = makeWorkingList();
    other->AddApplication("From the copy");
    const QString copy = workFile(QStringLiteral("copy.zov"));
    ASSERT_TRUE(other->SaveToFile(copy));

    auto list = makeWorkingList();
    fillSample(*list);
    // Takes an undo snapshot, which LoadInPlace must drop.
    list->WriteSnapshot("Add New Application");
    EXPECT_TRUE(TDatabaseSession(*list).LoadInPlace(copy));
    ASSERT_EQ(list->Count(), std::size_t(1));
    EXPECT_EQ(list->GetApplication(0)->Name(), "From the copy");
    // An undo would bring the older database back over the copy.
    EXPECT_FALSE(list->HasSnapshot());
    EXPECT_FALSE(list->RestoreSnapshot());
}

TEST_F(DatabaseSession, AFileThatDoesNotLoadLeavesTheDatabaseAsItWas)
{
    const QString junk = workFile(QStringLiteral("junk.zov"));
    writeAll(junk, "not a database");
    auto other = makeWorkingList();
    fillSample(*other);
    // The serialized bytes serve both to build the truncated file and, below, to compare the list
    // before and after.
    const std::string whole = serialize(*other);
    const QString cut = workFile(QStringLiteral("cut.zov"));
    writeAll(cut, whole.substr(0, whole.size() / 2));

    // Three ways to fail: text that is not a database, the first half of a valid one, and a file
    // that does not exist.
    for (const QString& path : {junk, cut, workFile(QStringLiteral("missing.zov"))}) {
        auto list = makeWorkingList();
        list->AddApplication("Mine");
        list->SetGeneralNotes("Kept");
        // Comparing the whole serialized database shows that a failed load leaves no partial
        // change.
        const std::string before = serialize(*list);
        EXPECT_FALSE(TDatabaseSession(*list).LoadInPlace(path)) << path.toStdString();
        EXPECT_EQ(serialize(*list), before) << path.toStdString();
    }
}

} // namespace
