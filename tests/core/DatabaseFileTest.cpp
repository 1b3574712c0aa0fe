// The database file: its layout written by hand, round trips, damage, older
// versions, saving through a temporary file and loading with the backup.
#include "core/DatabaseFile.h"
#include "TestSupport.h"
#include "core/ApplicationList.h"
#include "core/DatabaseSaver.h"
#include "core/StoredImage.h"
#include "core/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include <sys/resource.h>

using namespace tv;
using tvtest::readAll;
using tvtest::serialize;
using tvtest::writeAll;

namespace {

// A file size limit of 4 KB for a scope: writes fail part-way, as on a full disk.
class TFileSizeLimit
{
public:
    TFileSizeLimit()
    {
        getrlimit(RLIMIT_FSIZE, &m_old);
        struct rlimit small = m_old;
        small.rlim_cur = 4096;
        signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
    }
    ~TFileSizeLimit() { setrlimit(RLIMIT_FSIZE, &m_old); }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;

private:
    struct rlimit m_old
    {
    };
};

// Writes the field encodings by hand, independently of TStreamWriter, so the
// reader is checked against the layout rather than against itself.
struct Bytes
{
    std::string b;
    Bytes& i32(std::int32_t v)
    {
        const auto u = static_cast<std::uint32_t>(v);
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<char>((u >> (8 * k)) & 0xff));
        return *this;
    }
    Bytes& str(const std::string& s)
    {
        i32(static_cast<std::int32_t>(s.size()));
        b += s;
        return *this;
    }
    Bytes& raw(const std::string& s)
    {
        b += s;
        return *this;
    }
    Bytes& byte(unsigned char c)
    {
        b.push_back(static_cast<char>(c));
        return *this;
    }
};

Bytes authorBlock(const std::string& company, const std::string& currency, bool normalised)
{
    Bytes a;
    for (int i = 0; i < 21; ++i) {
        if (i == 0)
            a.str(company);
        else if (i == 16)
            a.str(normalised ? "Euro" : currency);
        else if (i == 17)
            a.str("110");
        else
            a.str("");
    }
    return a;
}

// A complete file with one application holding one customer, one bug and one
// history item, as an independent writer of the format would produce it.
// With `normalised`, the values are those the reader turns them into.
std::string handWrittenFile(const std::string& magic, bool withOutbox,
                            const std::string& secondCompany = "ACME", bool normalised = false)
{
    Bytes f;
    f.raw(magic).i32(0).i32(-1);
    f.raw(authorBlock("ACME", "\x80", normalised).b);
    f.i32(0); // no stationeries
    f.raw(authorBlock(secondCompany, "\x80", normalised).b);
    f.i32(5).raw("Notes");
    f.i32(1); // one application
    for (int i = 1; i <= 26; ++i) {
        if (i == 6)
            f.str("Widget");
        else if (i == 19)
            f.str(normalised ? "http://new/pad" : "http://old/pad");
        else if (i == 20)
            f.str(normalised ? "0" : "");
        else if (i == 25)
            f.str("http://new/pad");
        else
            f.str("");
    }
    f.i32(37000).i32(37365).i32(100).i32(200);
    f.i32(1); // bugs
    for (int i = 0; i < 9; ++i)
        f.str(i == 0 ? "Crash" : "");
    f.i32(1); // customers
    for (int i = 0; i < 22; ++i) {
        if (i == 6)
            f.str("Ren\xE9");
        else if (i == 15)
            f.str("030502-7");
        else if (i == 17)
            f.str(normalised ? "$" : "");
        else if (i == 19)
            f.str(normalised ? "\\\\\\\\" : "");
        else
            f.str("");
    }
    f.byte(1).i32(300).i32(0).i32(37320);
    f.byte(2).byte(0).byte(0).byte(44); // status 2, then the licences' low byte
    f.i32(1995);
    f.i32(1); // history
    f.str("Notes").str("1.0").i32(37000);
    if (withOutbox)
        f.i32(0);
    return f.b;
}

class DatabaseFile : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    tv::test::TScriptedUserInterface ui;
    QString path(const QString& name) const { return dir.filePath(name); }
};

} // namespace

TEST_F(DatabaseFile, ReadsHandWrittenFileAndWritesItBackByteForByte)
{
    const std::string file = handWrittenFile("NEWZOVFILE1.2", true);
    auto list = tvtest::makeList(dir.path(), &ui);
    TStreamReader in(file.data(), file.size());
    ASSERT_TRUE(list->ReadDatabase(in, true, false));

    ASSERT_EQ(list->Count(), 1u);
    TSharewareApp* app = list->GetApplication(0);
    EXPECT_EQ(list->CurrentApplication(), app);
    EXPECT_EQ(app->Name(), "Widget");
    EXPECT_EQ(app->Details().PadFileURL(), "http://new/pad"); // the later copy wins
    EXPECT_EQ(app->Details().PriceEuroCents(), "0");          // empty reads as "0"
    EXPECT_EQ(app->Details().InstalledSizeKB(), 200);
    EXPECT_EQ(list->Author().DefaultCurrency(), "Euro"); // the Euro sign
    EXPECT_EQ(list->GeneralNotes(), "Notes");
    ASSERT_EQ(app->CustomerCount(), 1u);
    const TKunde* c = app->GetCustomer(0);
    EXPECT_EQ(c->FirstName(), "Ren\xE9");
    EXPECT_EQ(c->Currency(), "$");
    EXPECT_EQ(c->CreditCardData(), "\\\\\\\\");
    EXPECT_EQ(c->Status(), 2);
    EXPECT_EQ(c->Licenses(), 300);
    EXPECT_TRUE(c->Newsletter());
    EXPECT_EQ(c->DateEntered(), dayFromYmd(2002, 3, 5));
    EXPECT_EQ(list->AllCustomers().size(), 1u);

    // Written back, the file differs only by the reader's normalisations.
    EXPECT_EQ(serialize(*list), handWrittenFile("NEWZOVFILE1.2", true, "ACME", true));
}

TEST_F(DatabaseFile, RoundTripIsByteExact)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    tvtest::fillSample(*list);
    const std::string first = serialize(*list);
    ASSERT_EQ(first.substr(0, 13), "NEWZOVFILE1.2");

    auto list2 = tvtest::makeList(dir.path(), &ui);
    TStreamReader in(first.data(), first.size());
    ASSERT_TRUE(list2->ReadDatabase(in, true, false));
    EXPECT_EQ(serialize(*list2), first);
    EXPECT_EQ(list2->CurrentApplication()->Name(), "Tally Lite");
    EXPECT_EQ(list2->SelectedStationery(), 1);
    EXPECT_EQ(list2->Stationeries().Count(), 2u);
    EXPECT_EQ(list2->OutBox().Count(), 1u);
    EXPECT_EQ(list2->AllCustomers().size(), 6u);
    EXPECT_TRUE(ui.texts().empty());
}

TEST_F(DatabaseFile, GeneralNotesKeepAllTheirBytes)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    tvtest::fillSample(*list);
    const std::string notes("before\0after\nend", 16);
    list->SetGeneralNotes(notes);
    const std::string first = serialize(*list);

    auto list2 = tvtest::makeList(dir.path(), &ui);
    TStreamReader in(first.data(), first.size());
    ASSERT_TRUE(list2->ReadDatabase(in, true, false));
    EXPECT_EQ(list2->GeneralNotes(), notes);
    EXPECT_EQ(serialize(*list2), first);
}

TEST_F(DatabaseFile, EmptyListWritesNothingAndDoesNotLoad)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    EXPECT_TRUE(serialize(*list).empty());
    ASSERT_TRUE(list->SaveToFile(path("AutoSave.zov")));
    EXPECT_EQ(QFileInfo(path("AutoSave.zov")).size(), 0);
    std::string reason;
    EXPECT_FALSE(list->CheckFileIntegrity(path("AutoSave.zov"), &reason));
    EXPECT_EQ(reason, "Stream Size Exceeded (header block, byte 0)");
}

// Every cut of a valid file fails with an error, never a crash or a success.
TEST_F(DatabaseFile, EveryPrefixFailsCleanly)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    tvtest::fillSample(*list);
    const std::string full = serialize(*list);
    for (std::size_t n = 0; n < full.size(); ++n) {
        auto scratch = tvtest::makeList(dir.path(), &ui);
        TStreamReader in(full.data(), n);
        bool ok = true;
        try {
            ok = scratch->ReadDatabase(in, n % 2 == 0, false);
        } catch (const TFileFormatError& e) {
            ok = false;
            EXPECT_EQ(std::string(e.what()), kStreamSizeExceeded) << "cut at " << n;
        }
        EXPECT_FALSE(ok) << "cut at " << n;
        EXPECT_TRUE(scratch->AllCustomers().empty()) << "cut at " << n;
    }
}

TEST_F(DatabaseFile, FormatVersions)
{
    struct Case
    {
        std::string magic;
        bool outbox;
        bool loads;
        bool tooOld;
    };
    const Case cases[] = {
        {"NEWZOVFILE1.2", true, true, false},
        {"NEWZOVFILE1.0", true, true, false}, // only the older family drops the outbox
        {"ZOVFILE1.0", false, true, false},
        {"ZOVFILE1.1", true, true, false},
        {"NEWZOVFILE1.3", true, false, true},
        {"NEWZOVFILE2,0", true, false, true},
        {"OLDZOVFILE1.2", true, false, false},
    };
    for (const Case& c : cases) {
        tv::test::TScriptedUserInterface caseUi;
        auto list = tvtest::makeList(dir.path(), &caseUi);
        const std::string file = handWrittenFile(c.magic, c.outbox);
        TStreamReader in(file.data(), file.size());
        bool ok = false;
        try {
            ok = list->ReadDatabase(in, true, false);
        } catch (const std::exception& e) {
            ADD_FAILURE() << c.magic << ": " << e.what();
        }
        EXPECT_EQ(ok, c.loads) << c.magic;
        EXPECT_EQ(!caseUi.texts().empty(), c.tooOld) << c.magic;
        if (c.tooOld && !caseUi.said().empty()) {
            EXPECT_NE(caseUi.said()[0].text.find("too old for your customer database"), std::string::npos);
        }
    }
    // A 1.1 file of the older family without its outbox is cut short.
    auto list = tvtest::makeList(dir.path(), &ui);
    const std::string cut = handWrittenFile("ZOVFILE1.1", false);
    TStreamReader in(cut.data(), cut.size());
    EXPECT_THROW(list->ReadDatabase(in, true, false), TFileFormatError);
}

TEST_F(DatabaseFile, SecondAuthorBlockWins)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    const std::string file = handWrittenFile("NEWZOVFILE1.2", true, "Second Ltd");
    TStreamReader in(file.data(), file.size());
    ASSERT_TRUE(list->ReadDatabase(in, true, false));
    EXPECT_EQ(list->Author().CompanyName(), "Second Ltd");
}

TEST_F(DatabaseFile, DamagedValuesFailTheRead)
{
    const std::string good = handWrittenFile("NEWZOVFILE1.2", true);
    struct Case
    {
        const char* what;
        std::size_t offset;
        std::int32_t value;
    };
    const Case cases[] = {
        {"current application outside the list", 13, 1},
        {"negative current application", 13, -1},
        {"negative string length", 21, -5},
        {"huge string length", 21, 0x7fffffff},
    };
    for (const Case& c : cases) {
        std::string bad = good;
        for (int k = 0; k < 4; ++k)
            bad[c.offset + static_cast<std::size_t>(k)] =
                static_cast<char>((static_cast<std::uint32_t>(c.value) >> (8 * k)) & 0xff);
        auto list = tvtest::makeList(dir.path(), &ui);
        TStreamReader in(bad.data(), bad.size());
        EXPECT_THROW(list->ReadDatabase(in, true, false), TFileFormatError) << c.what;
        EXPECT_EQ(list->Count(), 0u) << c.what;
        writeAll(path("bad.zov"), bad);
        EXPECT_FALSE(list->CheckFileIntegrity(path("bad.zov"))) << c.what;
    }
}

TEST_F(DatabaseFile, SaveKeepsBackupOfTheLastSoundFile)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    tvtest::fillSample(*list);
    const QString db = path("AutoSave.zov"), backup = path("AutoSave.~ov");

    ASSERT_TRUE(list->SaveToFile(db)); // nothing to back up yet
    EXPECT_FALSE(QFileInfo::exists(backup));
    const std::string v1 = readAll(db);

    list->SetGeneralNotes("second");
    ASSERT_TRUE(list->SaveToFile(db));
    EXPECT_EQ(readAll(backup), v1);
    const std::string v2 = readAll(db);
    EXPECT_NE(v2, v1);

    // A damaged previous file is not copied over the sound backup.
    writeAll(db, v2.substr(0, v2.size() / 2));
    list->SetGeneralNotes("third");
    ASSERT_TRUE(list->SaveToFile(db));
    EXPECT_EQ(readAll(backup), v1);

    // Files are the owner's alone.
    const auto perms = QFileInfo(db).permissions();
    EXPECT_TRUE(perms & QFileDevice::ReadOwner);
    EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    EXPECT_FALSE(QFileInfo(backup).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // No temporary file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST_F(DatabaseFile, FailedSaveLeavesPreviousFileIntact)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    tvtest::fillSample(*list);
    const QString db = path("AutoSave.zov");
    ASSERT_TRUE(list->SaveToFile(db));
    const std::string before = readAll(db);

    // A file size limit makes the write fail part-way, like a full disk.
    list->GetApplication(0)->Details().SetLongDescription(std::string(200000, 'x'));
    std::string error;
    const bool ok = [&] {
        const TFileSizeLimit limit;
        return list->SaveToFile(db, &error);
    }();

    EXPECT_FALSE(ok);
    // The system's own reason, not "Unknown error".
    EXPECT_EQ(error, "Write error: File too large");
    EXPECT_EQ(readAll(db), before);
    // The file alone: a failed save makes no backup and leaves no temporary file.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 1);

    // An unwritable folder is reported, not thrown.
    EXPECT_FALSE(list->SaveToFile(path("no/such/folder/AutoSave.zov"), &error));
    EXPECT_FALSE(error.empty());
}

TEST_F(DatabaseFile, LoadFallsBackToBackup)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    tvtest::fillSample(*list);
    const QString db = path("AutoSave.zov");
    ASSERT_TRUE(list->SaveToFile(db));
    ASSERT_TRUE(list->SaveToFile(db)); // now the backup exists
    const std::string good = readAll(db);
    writeAll(db, good.substr(0, 100));

    tv::test::TScriptedUserInterface loadUi;
    auto loaded = tvtest::makeList(dir.path(), &loadUi);
    ASSERT_TRUE(loaded->LoadFromFile(db));
    EXPECT_EQ(loaded->Count(), 2u);
    ASSERT_EQ(loadUi.said().size(), 1u);
    EXPECT_EQ(loadUi.said()[0].title, "Sorry...");
    EXPECT_EQ(loadUi.said()[0].text, "The file " + db.toStdString() +
                                         " was corrupt or missing. The last automatically saved backup file "
                                         "has been loaded instead.");

    // Upper-case extension: no fall-back.
    const QString upper = path("Other.ZOV");
    writeAll(upper, good.substr(0, 100));
    writeAll(path("Other.~ov"), good);
    auto third = tvtest::makeList(dir.path(), &loadUi);
    EXPECT_FALSE(third->LoadFromFile(upper));
    EXPECT_EQ(third->Count(), 0u);

    // A missing file loads nothing and succeeds.
    auto fourth = tvtest::makeList(dir.path(), &loadUi);
    EXPECT_TRUE(fourth->LoadFromFile(path("missing.zov")));
    EXPECT_EQ(fourth->Count(), 0u);
}

TEST_F(DatabaseFile, LoadAssignsMissingCustomerNumbers)
{
    tvtest::FixedClock clock(2002, 3, 5);
    auto list = tvtest::makeList(dir.path(), &ui);
    TSharewareApp* app = list->AddApplication("A");
    for (int i = 0; i < 3; ++i)
        app->AddCustomer(std::make_unique<TKunde>(app));
    list->SetCurrentApplication(app);
    ASSERT_TRUE(list->SaveToFile(path("db.zov")));
    auto loaded = tvtest::makeList(dir.path(), &ui);
    ASSERT_TRUE(loaded->LoadFromFile(path("db.zov")));
    const auto& cs = loaded->GetApplication(0)->CustomerList();
    ASSERT_EQ(cs.size(), 3u);
    EXPECT_EQ(cs[0]->CustomerNumber(), "030502-0");
    EXPECT_EQ(cs[2]->CustomerNumber(), "030502-2");
}

TEST_F(DatabaseFile, UndoSnapshotRestoresEverything)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    EXPECT_FALSE(list->RestoreSnapshot());
    tvtest::fillSample(*list);
    const std::string before = serialize(*list);
    list->WriteSnapshot("Delete Application");
    EXPECT_EQ(list->SnapshotLabel(), "Delete Application");

    list->RemoveApplication(list->GetApplication(0));
    list->Author().SetCompanyName("changed");
    list->Stationeries().Clear();
    list->OutBox().Clear();
    list->SetGeneralNotes("changed");
    list->GetApplication(0)->GetCustomer(0)->SetEMail("x@y.zz");
    ASSERT_NE(serialize(*list), before);

    ASSERT_TRUE(list->RestoreSnapshot());
    EXPECT_EQ(serialize(*list), before);
    EXPECT_EQ(list->AllCustomers().size(), 6u);
}

// A new snapshot takes the old one's place, but never one somebody still
// reads; in a file of the data folder or, without one, in memory.
TEST_F(DatabaseFile, ANewSnapshotReplacesTheOldOneAndLeavesAHeldOneAlone)
{
    for (const bool inFolder : {true, false}) {
        SCOPED_TRACE(inFolder ? "in a file" : "in memory");
        auto list = tvtest::makeList(inFolder ? dir.path() : QString(), &ui);
        tvtest::fillSample(*list);
        const QStringList filesBefore = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        list->WriteSnapshot("First");
        const std::string first = serialize(*list);
        ASSERT_EQ(list->Snapshot()->bytes(), first);
        list->GetApplication(0)->GetCustomer(0)->SetEMail("first@example.com");
        const std::string beforeSecond = serialize(*list);
        const auto held = list->Snapshot();
        list->WriteSnapshot("Second");
        EXPECT_EQ(held->bytes(), first);
        EXPECT_EQ(list->Snapshot()->bytes(), beforeSecond);
        list->GetApplication(0)->GetCustomer(0)->SetEMail("second@example.com");
        // A shorter image over a longer one leaves none of the old bytes.
        list->GetApplication(0)->GetCustomer(1)->SetEMail("");
        const std::string beforeThird = serialize(*list);
        list->WriteSnapshot("Third");
        EXPECT_EQ(list->Snapshot()->bytes(), beforeThird);
        list->GetApplication(1)->GetCustomer(0)->SetEMail("third@example.com");
        ASSERT_TRUE(list->RestoreSnapshot());
        EXPECT_EQ(serialize(*list), beforeThird);
        EXPECT_EQ(held->bytes(), first);
        // The file has no name: nothing is left in the folder.
        EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), filesBefore);
    }
}

// A snapshot the disk cannot take stays in memory, and the next one tries the
// disk again.
TEST_F(DatabaseFile, ASnapshotTheDiskCannotTakeStaysInMemory)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    tvtest::fillSample(*list);
    list->GetApplication(0)->Details().SetLongDescription(std::string(200000, 'x'));
    const std::string bytes = serialize(*list);
    const auto image = std::make_shared<tv::TStoredImage>(dir.path());
    ASSERT_TRUE(image->inFile());

    std::vector<tv::TWriteMark> marks;
    {
        const TFileSizeLimit limit;
        image->Write(*list, &marks);
    }
    EXPECT_FALSE(image->inFile());
    EXPECT_EQ(image->View()->bytes(), bytes);
    const std::size_t markCount = marks.size();
    EXPECT_GT(markCount, 0u);

    image->Write(*list, &marks);
    EXPECT_TRUE(image->inFile());
    EXPECT_EQ(image->View()->bytes(), bytes);
    EXPECT_EQ(marks.size(), markCount);
}

TEST(Stream, StringLimitsAndZeroBytes)
{
    std::string data;
    {
        TStreamWriter w(data);
        w.writeString(std::string("ab\0cd", 5));
        w.writeString(std::string(20000, 'x'), kAuthorStringLimit); // cut to fit the reader
        w.writeInt32(7);
    }
    TStreamReader r(data.data(), data.size());
    EXPECT_EQ(r.readString(), "ab"); // a text ends at a zero byte
    EXPECT_EQ(r.readString(kAuthorStringLimit).size(), static_cast<std::size_t>(kAuthorStringLimit - 1));
    EXPECT_EQ(r.readInt32(), 7);
    EXPECT_TRUE(r.atEnd());
    EXPECT_THROW(r.readInt32(), TFileFormatError);
}

// Fresh records carry empty values that readers normalise ("$", "0", "100");
// the writer stores them normalised so a saved file reads back to itself.
TEST_F(DatabaseFile, FreshRecordsReadBackToTheSameBytes)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    TSharewareApp* app = list->AddApplication("Fresh");
    app->AddCustomer(std::make_unique<TKunde>(app))->SetCreditCardData("");
    list->SetCurrentApplication(app);
    const std::string first = serialize(*list);
    auto back = tvtest::makeList(dir.path(), &ui);
    TStreamReader in(first.data(), first.size());
    ASSERT_TRUE(back->ReadDatabase(in, true, false));
    EXPECT_EQ(serialize(*back), first);
    EXPECT_EQ(back->Author().DefaultCurrency(), "$");
    EXPECT_EQ(back->Author().EuroCentsPerDollar(), "100");
    EXPECT_EQ(back->GetApplication(0)->GetCustomer(0)->Currency(), "$");
}

TEST_F(DatabaseFile, TheSaverCompletesAPreparedSaveOnItsWorkerOneAtATime)
{
    auto list = tvtest::makeList(dir.path(), &ui);
    tvtest::fillSample(*list);
    const QString db = path("AutoSave.zov");
    const std::string firstBytes = serialize(*list);
    std::string error;
    std::shared_ptr<tv::TPreparedSave> first = tv::TDatabaseFile::PrepareSave(*list, db, false, &error);
    ASSERT_TRUE(first) << error;
    list->SetGeneralNotes("changed after the first was prepared");
    const std::string secondBytes = serialize(*list);
    std::shared_ptr<tv::TPreparedSave> second = tv::TDatabaseFile::PrepareSave(*list, db, false, &error);
    ASSERT_TRUE(second) << error;
    EXPECT_EQ(first->size(), firstBytes.size());
    EXPECT_NE(first->digest(), second->digest());
    // Equal bytes, equal digest: what tells an unchanged database.
    EXPECT_EQ(tv::TDatabaseFile::PrepareSave(*list, db, false, &error)->digest(), second->digest());
    EXPECT_FALSE(QFileInfo::exists(db));

    tv::TDatabaseSaver saver(list->Paths());
    std::mutex m;
    std::vector<std::pair<bool, std::string>> done;
    const auto record = [&](bool ok, const std::string& why) {
        const std::lock_guard lock(m);
        done.emplace_back(ok, why);
    };
    // The save holds what was true when it was prepared, whatever the list did since.
    ASSERT_TRUE(saver.Start(first, record));
    saver.Wait();
    EXPECT_EQ(readAll(db), firstBytes);
    ASSERT_TRUE(saver.Start(second, record));
    saver.Wait();
    EXPECT_EQ(readAll(db), secondBytes);
    EXPECT_EQ(readAll(tv::TDatabaseFile::BackupPath(db)), firstBytes);
    EXPECT_FALSE(saver.Running());
    ASSERT_EQ(done.size(), 2u);
    EXPECT_TRUE(done[0].first && done[1].first);
    // A save completes once; a second try is a failure, not a second rename.
    ASSERT_TRUE(saver.Start(first, record));
    saver.Wait();
    ASSERT_EQ(done.size(), 3u);
    EXPECT_FALSE(done[2].first);
    EXPECT_EQ(readAll(db), secondBytes);
    // A save dropped unfinished takes its temporary file with it.
    first.reset();
    second.reset();
    std::shared_ptr<tv::TPreparedSave> dropped = tv::TDatabaseFile::PrepareSave(*list, db, false, &error);
    ASSERT_TRUE(dropped);
    dropped.reset();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);

    // A folder that takes no file is reported with the system's reason.
    EXPECT_FALSE(tv::TDatabaseFile::PrepareSave(*list, path("no/such/folder/AutoSave.zov"), false, &error));
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}
