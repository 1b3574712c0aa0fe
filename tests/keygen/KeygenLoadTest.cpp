// Loading and testing a library, and choosing one.

#include "KeygenTestSupport.h"

#include "CommonTestSupport.h"
#include "core/Clock.h"
#include "core/Kunde.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

#include <signal.h>

namespace {

using kgtest::fakeLib;
using ::testing::ElementsAre;
using ::testing::StartsWith;

class KeygenLoad : public kgtest::KeygenFixture
{
};

using tvtest::FixedClock;

TEST_F(KeygenLoad, TheTestCallPassesTheTestValuesAndItsKeyFileIsDeleted)
{
    // The test call uses the current time from this fixed clock. It shows up as "2026-12-0-13
    // 9:8:7.654", with weekday 0 for Sunday.
    const FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(9, 8, 7, 654)));
    tv::TKunde* ann = addCustomer("Ann", "A");
    tv::TKunde* bob = addCustomer("Bob", "B", "KEEP");

    // A load that is not quiet makes a test call with fixed test values, then fills in codes for
    // customers who have none.
    ASSERT_TRUE(keygen->LoadKeyGenerator(*app, fakeLib("keyfile"), false, false));
    const auto log = calls();
    ASSERT_EQ(log.size(), 2u); // the test call, then the customer without a code
    EXPECT_EQ(log[0],
              "RegKeyGenerator1|TESTFNAME|TESTLNAME|1|2026-12-0-13 9:8:7.654|TESTCOMPANY|TESTCUSTOMDATA");
    // The key file from the test call is deleted, while the one made for Ann stays.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(keyFileDir() + "/TESTFNAME_TESTLNAME.key")));
    EXPECT_TRUE(QFile::exists(QString::fromStdString(keyFileDir() + "/Ann_A.key")));

    EXPECT_EQ(app->Details().KeyGeneratorLibrary(), fakeLib("keyfile"));
    // addCustomer sets 2 licenses, which becomes the copies field "2". Bob keeps "KEEP" because he
    // already had a code.
    EXPECT_THAT(ann->RegistrationKeys(), StartsWith("RegKeyGenerator1|Ann|A|2|"));
    EXPECT_EQ(bob->RegistrationKeys(), "KEEP");
    EXPECT_EQ(detailsShown, 1);
    EXPECT_TRUE(ui.said().empty());
}

TEST_F(KeygenLoad, TheShortFormsTestCallHasNoCompanyOrCustomData)
{
    // The short form's test call has only five fields: export, first, last, copies and date.
    ASSERT_TRUE(keygen->LoadKeyGenerator(*app, fakeLib("keyfile_short"), true, false));
    ASSERT_EQ(calls().size(), 1u);
    EXPECT_THAT(calls()[0], StartsWith("KGen|TESTFNAME|TESTLNAME|1|"));
    EXPECT_EQ(kgtest::fields(calls()[0]).size(), 5u);
}

TEST_F(KeygenLoad, AFileThatCannotBeLoadedClearsThePath)
{
    const QString notALibrary = tempPath(QStringLiteral("notes.so"));
    QFile f(notALibrary);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a shared library");
    f.close();
    struct Case
    {
        std::string path;
        bool quiet;
    };
    // Covers a file that is not a library (shown loudly and quietly), a file that does not exist,
    // and a library that crashes while being loaded.
    const Case cases[] = {{notALibrary.toStdString(), false},
                          {notALibrary.toStdString(), true},
                          {tempPath(QStringLiteral("gone.so")).toStdString(), false},
                          {fakeLib("crash_on_load"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A previous path is set so the check can show that a failed load clears it. The views are
        // refreshed exactly once per failure.
        app->Details().SetKeyGeneratorLibrary("/somewhere/else.so");
        ui.clear();
        refreshes = 0;
        EXPECT_FALSE(keygen->LoadKeyGenerator(*app, c.path, c.quiet, false));
        EXPECT_EQ(app->Details().KeyGeneratorLibrary(), "");
        EXPECT_EQ(refreshes, 1);
        if (c.quiet) {
            EXPECT_TRUE(ui.said().empty());
        } else {
            ASSERT_EQ(ui.said().size(), 1u);
            EXPECT_EQ(ui.said()[0].title, "Sorry...");
            EXPECT_EQ(ui.said()[0].text, "The keygenerator dll " + c.path + " could not be loaded");
            EXPECT_EQ(ui.said()[0].icon, tv::TIcon::Warning);
        }
    }
}

TEST_F(KeygenLoad, ARelativePathNeverReachesTheSystemLibrarySearch)
{
    // "libc.so.6" would be found by the system's search; as a file of the
    // working folder it does not exist.
    EXPECT_EQ(tv::TKeyGeneratorModule::Load(QStringLiteral("libc.so.6")), nullptr);
}

TEST_F(KeygenLoad, ChoosingALibraryApprovesItAndAsksAboutAllCodes)
{
    struct Case
    {
        tv::TAnswer answer;
        bool bobRegenerated;
    };
    // Yes regenerates every code, including Bob's "OLD". No only fills in Ann, who has none.
    for (const Case& c : {Case{tv::TAnswer::Yes, true}, Case{tv::TAnswer::No, false}}) {
        SCOPED_TRACE(c.bobRegenerated);
        while (app->CustomerCount() > 0)
            app->DeleteCustomerAt(0);
        app->Details().SetKeyGeneratorLibrary("");
        tv::TKunde* ann = addCustomer("Ann", "A");
        tv::TKunde* bob = addCustomer("Bob", "B", "OLD");
        ui.clear();
        ui.answers = {c.answer};

        // Choosing a library records a snapshot labelled "Add New Application", marks the path as
        // approved in the trust store, and asks the question once.
        ASSERT_TRUE(keygen->ChooseKeyGenerator(*app, fakeLib("full")));
        EXPECT_EQ(list->SnapshotLabel(), "Add New Application");
        EXPECT_TRUE(keygen->Trust().IsApproved(QString::fromStdString(fakeLib("full"))));
        ASSERT_EQ(ui.said().size(), 1u);
        EXPECT_EQ(ui.said()[0].title, "");
        EXPECT_EQ(ui.said()[0].icon, tv::TIcon::Question);
        EXPECT_EQ(
            ui.said()[0].text,
            "The keygenerator DLL has been loaded successfully. Would you like to generate new registration "
            "keys for all customers of Tally Pro? If you choose No, then Tallyvane will only generate "
            "registration codes for those customers who do not have any code yet.");
        EXPECT_THAT(ann->RegistrationKeys(), StartsWith("RegKeyGenerator1|Ann|"));
        EXPECT_EQ(bob->RegistrationKeys() != "OLD", c.bobRegenerated);
    }
}

TEST_F(KeygenLoad, ChoosingALibraryThatCannotBeLoadedAsksNothingMore)
{
    ui.answers = {tv::TAnswer::Yes};
    // The load fails first, so only its message appears. The question is never asked, and the
    // prepared Yes goes unused.
    EXPECT_FALSE(keygen->ChooseKeyGenerator(*app, tempPath(QStringLiteral("gone.so")).toStdString()));
    ASSERT_EQ(ui.said().size(), 1u);
    EXPECT_THAT(ui.said()[0].text, StartsWith("The keygenerator dll "));
    EXPECT_EQ(app->Details().KeyGeneratorLibrary(), "");
}

TEST_F(KeygenLoad, TheGenerateCommandOffersToChooseALibrary)
{
    // Ok makes AskToChooseKeyGenerator return true and Cancel makes it return false. Both times
    // the warning shows Ok and Cancel buttons.
    ui.answers = {tv::TAnswer::Ok, tv::TAnswer::Cancel};
    EXPECT_TRUE(keygen->AskToChooseKeyGenerator());
    EXPECT_FALSE(keygen->AskToChooseKeyGenerator());
    ASSERT_EQ(ui.said().size(), 2u);
    EXPECT_EQ(ui.said()[0].icon, tv::TIcon::Warning);
    EXPECT_EQ(ui.said()[0].buttons, tv::kButtonOk | tv::kButtonCancel);
    EXPECT_THAT(ui.said()[0].text,
                StartsWith("In order to generate registration keys with the Tallyvane, you have to specify"));
}

TEST_F(KeygenLoad, AnApplicationTakesItsHelperAlongWhenItGoes)
{
    loadLibrary(fakeLib("full"));
    const pid_t pid = keygen->Module(*app)->HelperPid();
    ASSERT_GT(pid, 0);
    // Removing the application should also end its helper process.
    list->RemoveApplication(app);
    app = nullptr;
    // Signal 0 only checks whether the process exists, so a failure here means the helper is gone.
    EXPECT_NE(::kill(pid, 0), 0); // reaped
}

} // namespace
