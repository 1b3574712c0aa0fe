// Which libraries run: only those this user chose or confirmed, with the
// content they had then. A database read loads approved libraries and keeps
// the others' paths until a command needs them and the user agrees.

#include "KeygenTestSupport.h"

#include "core/Kunde.h"
#include "core/Settings.h"

#include <QFile>
#include <QSettings>

#include <gmock/gmock.h>

namespace {

using kgtest::fakeLib;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// A copy of a fake library that the test may change.
QString copyOf(const std::string& lib, const QString& to)
{
    QFile::remove(to);
    EXPECT_TRUE(QFile::copy(QString::fromStdString(lib), to));
    return to;
}

TEST(KeygenTrust, ApprovalHoldsForThatContentOnlyAndPersists)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("settings/voz.ini"));
    const QString lib = copyOf(fakeLib("full"), dir.filePath(QStringLiteral("gen.so")));

    for (const QString& store : {QString(), ini}) {
        SCOPED_TRACE(store.toStdString());
        tv::TKeyGeneratorTrust trust(store);
        EXPECT_FALSE(trust.IsApproved(lib));
        ASSERT_TRUE(trust.Approve(lib));
        EXPECT_TRUE(trust.IsApproved(lib));
        EXPECT_FALSE(trust.IsApproved(dir.filePath(QStringLiteral("other.so"))));
        EXPECT_FALSE(trust.Approve(dir.filePath(QStringLiteral("missing.so"))));
        trust.Revoke(lib);
        EXPECT_FALSE(trust.IsApproved(lib));
        trust.Approve(lib);
    }
    // Kept in the file for the next run.
    EXPECT_TRUE(tv::TKeyGeneratorTrust(ini).IsApproved(lib));

    // Changed content is no longer approved.
    QFile f(lib);
    ASSERT_TRUE(f.open(QIODevice::Append));
    f.write("x");
    f.close();
    EXPECT_FALSE(tv::TKeyGeneratorTrust(ini).IsApproved(lib));
}

TEST(KeygenTrust, ApprovalsLiveBesideTheSettingsWithoutDisturbingThem)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("voz.ini"));
    const QString lib = copyOf(fakeLib("full"), dir.filePath(QStringLiteral("gen.so")));
    {
        tv::TSettings settings(ini, tv::TSettings::ApplicationDefaults());
        settings.Set("kept value", tv::kSetActiveTab);
        tv::TKeyGeneratorTrust(ini).Approve(lib);
        settings.Set("second value", tv::kSetWindowTop);
    }
    tv::TSettings again(ini, tv::TSettings::ApplicationDefaults());
    EXPECT_EQ(again.Get(tv::kSetActiveTab), "kept value");
    EXPECT_EQ(again.Get(tv::kSetWindowTop), "second value");
    EXPECT_TRUE(tv::TKeyGeneratorTrust(ini).IsApproved(lib));
}

class KeygenDatabaseRead : public kgtest::KeygenFixture
{
protected:
    // Saves a database whose application names `lib` and has one customer
    // with a code and one without; returns its path.
    QString saveDatabase(const std::string& lib)
    {
        app->Details().SetKeyGeneratorLibrary(lib);
        addCustomer("Ann", "A");
        addCustomer("Bob", "B", "OLD");
        const QString path = tempPath(QStringLiteral("db.zov"));
        std::string error;
        EXPECT_TRUE(list->SaveToFile(path, &error)) << error;
        return path;
    }

    // Reads `db` into a fresh list with its own key generator operations that
    // share the fixture's trust file.
    void read(const QString& db)
    {
        readKeygen.reset();
        readList = newList();
        readKeygen = std::make_unique<tv::TKeyGenerators>(*readList, tempPath(QStringLiteral("trust.ini")));
        ui.clear();
        clearCalls();
        ASSERT_TRUE(readList->LoadFromFile(db));
        readApp = readList->GetApplication(0);
    }

    void TearDown() override
    {
        readKeygen.reset();
        readList.reset();
        KeygenFixture::TearDown();
    }

    std::unique_ptr<tv::TApplicationList> readList;
    std::unique_ptr<tv::TKeyGenerators> readKeygen;
    tv::TSharewareApp* readApp = nullptr;
};

TEST_F(KeygenDatabaseRead, AnApprovedLibraryIsLoadedAndFillsMissingCodes)
{
    const QString lib = copyOf(fakeLib("full"), tempPath(QStringLiteral("gen.so")));
    keygen->Trust().Approve(lib);
    read(saveDatabase(lib.toStdString()));

    ASSERT_NE(readKeygen->Module(*readApp), nullptr);
    EXPECT_FALSE(readApp->LoadingKeyGenerator);
    EXPECT_THAT(readApp->GetCustomer(0)->RegistrationKeys(), StartsWith("RegKeyGenerator1|Ann|"));
    EXPECT_EQ(readApp->GetCustomer(1)->RegistrationKeys(), "OLD");
    EXPECT_TRUE(ui.said().empty());
}

TEST_F(KeygenDatabaseRead, AnUnapprovedLibraryIsNotLoadedUntilTheUserAgrees)
{
    const QString lib = copyOf(fakeLib("full"), tempPath(QStringLiteral("gen.so")));
    const QString db = saveDatabase(lib.toStdString());

    for (const tv::TAnswer answer : {tv::TAnswer::No, tv::TAnswer::Yes}) {
        SCOPED_TRACE(answer == tv::TAnswer::Yes ? "Yes" : "No");
        read(db);
        // Not a single call reached the library, and nobody was asked yet.
        EXPECT_TRUE(calls().empty());
        EXPECT_TRUE(ui.said().empty());
        EXPECT_EQ(readKeygen->Module(*readApp), nullptr);
        EXPECT_TRUE(readKeygen->AwaitingApproval(*readApp));
        EXPECT_EQ(readApp->Details().KeyGeneratorLibrary(), lib.toStdString());
        EXPECT_TRUE(readApp->GetCustomer(0)->RegistrationKeys().empty());

        // The first command that needs it asks once, naming the path.
        ui.answers = {answer};
        readKeygen->UpdateRegistrationCodes(*readApp, false, false);
        ASSERT_EQ(ui.said().size(), 1u);
        EXPECT_THAT(ui.said()[0].text, HasSubstr(lib.toStdString()));
        EXPECT_EQ(ui.said()[0].buttons, tv::kButtonYes | tv::kButtonNo);

        const tv::TKeyGenResult again =
            readKeygen->CallKeyGenerator(*readApp, "Cid", "C", "", {}, 1, nullptr, true, "");
        EXPECT_EQ(ui.said().size(), 1u); // not asked a second time
        EXPECT_EQ(readApp->Details().KeyGeneratorLibrary(), lib.toStdString());
        if (answer == tv::TAnswer::No) {
            EXPECT_FALSE(again.ok);
            EXPECT_TRUE(calls().empty());
            EXPECT_TRUE(readApp->GetCustomer(0)->RegistrationKeys().empty());
        } else {
            EXPECT_TRUE(again.ok);
            EXPECT_THAT(readApp->GetCustomer(0)->RegistrationKeys(), StartsWith("RegKeyGenerator1|Ann|"));
            EXPECT_TRUE(readKeygen->Trust().IsApproved(lib));
        }
    }

    // Approved now: the next read loads it without a question.
    read(db);
    EXPECT_NE(readKeygen->Module(*readApp), nullptr);
    EXPECT_TRUE(ui.said().empty());

    // A changed file is a different library: unapproved again.
    copyOf(fakeLib("full_u"), lib);
    read(db);
    EXPECT_EQ(readKeygen->Module(*readApp), nullptr);
    EXPECT_TRUE(calls().empty());
}

TEST_F(KeygenDatabaseRead, ALibraryThatIsGoneIsDroppedWithoutAWord)
{
    const QString lib = copyOf(fakeLib("full"), tempPath(QStringLiteral("gen.so")));
    keygen->Trust().Approve(lib);
    const QString db = saveDatabase(lib.toStdString());
    QFile::remove(lib);
    read(db);
    EXPECT_EQ(readApp->Details().KeyGeneratorLibrary(), "");
    EXPECT_EQ(readKeygen->Module(*readApp), nullptr);
    EXPECT_TRUE(ui.said().empty());
}

TEST_F(KeygenDatabaseRead, ScratchReadsLoadNothing)
{
    const QString lib = copyOf(fakeLib("full"), tempPath(QStringLiteral("gen.so")));
    keygen->Trust().Approve(lib);
    const QString db = saveDatabase(lib.toStdString());
    clearCalls();
    std::string reason;
    EXPECT_TRUE(list->CheckFileIntegrity(db, &reason)) << reason;
    EXPECT_TRUE(calls().empty());
}

} // namespace
