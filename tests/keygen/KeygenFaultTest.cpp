// A library that crashes, aborts, exits, hangs or garbles the helper's answer
// only makes that call fail: the program goes on, and the next call runs in a
// fresh helper.

#include "KeygenTestSupport.h"

#include "core/Kunde.h"

#include <QFile>
#include <QFileInfo>

#include <gmock/gmock.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;
using kgtest::fakeLib;

// Every kind of fault below ends in this same message, shown with the error icon.
constexpr const char* kException =
    "An exception occurred when calling your Keygenerating DLL. Please fix it and try again.";

class KeygenFault : public kgtest::KeygenFixture
{
protected:
    // Uses registration day 36391, one copy, and an empty company and custom text. Only the first
    // name and quiet vary.
    tv::TKeyGenResult call(const std::string& first, bool quiet)
    {
        return keygen->CallKeyGenerator(*app, first, "Doe", "", tv::SystemTimeFromDay(36391), 1, nullptr,
                                        quiet, "");
    }
};

TEST_F(KeygenFault, EachKindOfFaultFailsTheCallAndTheNextCallSucceeds)
{
    // Shortens the per-call time-out to 1.5 s so that "HANG" fails quickly. The previous value
    // returns when the test ends.
    const kgtest::ScopedTimeout timeout(1500ms);
    loadLibrary(fakeLib("full"));
    // The first name tells the fake "full" library which fault to produce.
    for (const char* fault : {"CRASH", "ABORT", "EXIT", "HANG", "GARBAGE", "FORGED"}) {
        SCOPED_TRACE(fault);
        ui.clear();
        // Recorded so the check after the next call can show that the failed helper was replaced
        // by a new process.
        const pid_t before = keygen->Module(*app)->HelperPid();

        const auto started = std::chrono::steady_clock::now();
        EXPECT_FALSE(call(fault, false).ok);
        EXPECT_LT(std::chrono::steady_clock::now() - started, 10s); // the time-out, not the default
        ASSERT_EQ(ui.said().size(), 1u);
        EXPECT_EQ(ui.said()[0].title, "Sorry...");
        EXPECT_EQ(ui.said()[0].text, kException);
        EXPECT_EQ(ui.said()[0].icon, tv::TIcon::Error);

        // The call after a fault runs in a new helper and succeeds without a further message, so
        // the message count stays at one.
        const tv::TKeyGenResult next = call("Ann", false);
        ASSERT_TRUE(next.ok);
        EXPECT_EQ(kgtest::fields(next.code)[1], "Ann");
        EXPECT_NE(keygen->Module(*app)->HelperPid(), before);
        EXPECT_EQ(ui.said().size(), 1u);
    }
}

TEST_F(KeygenFault, AQuietFaultSaysNothing)
{
    loadLibrary(fakeLib("full"));
    EXPECT_FALSE(call("CRASH", true).ok);
    EXPECT_TRUE(ui.said().empty());
}

TEST_F(KeygenFault, AFaultEndsTheUpdateKeepingTheCodesStoredBefore)
{
    loadLibrary(fakeLib("full"));
    tv::TKunde* a = addCustomer("Ann", "A");
    tv::TKunde* crash = addCustomer("CRASH", "B");
    tv::TKunde* c = addCustomer("Cid", "C");
    refreshes = 0;

    // Customers are called in list order and the run stops at the faulty one. Ann's code is
    // stored, and neither the crashing customer nor Cid gets one. Views are still refreshed
    // exactly once, and the update calls quietly, so nothing is shown.
    const tv::TUpdateResult r = keygen->UpdateRegistrationCodes(*app, false, false);
    EXPECT_TRUE(r.failed);
    EXPECT_EQ(r.changed, 1u);
    EXPECT_FALSE(a->RegistrationKeys().empty());
    EXPECT_TRUE(crash->RegistrationKeys().empty());
    EXPECT_TRUE(c->RegistrationKeys().empty());
    EXPECT_EQ(refreshes, 1);
    EXPECT_TRUE(ui.said().empty()); // the update calls quietly

    // After the rename the faulty customer no longer triggers a fault. Ann already has a code, so
    // only the two customers without one are called.
    crash->SetFirstName("Bea");
    const tv::TUpdateResult again = keygen->UpdateRegistrationCodes(*app, false, false);
    EXPECT_FALSE(again.failed);
    EXPECT_EQ(again.calls, 2u);
    EXPECT_FALSE(crash->RegistrationKeys().empty());
    EXPECT_FALSE(c->RegistrationKeys().empty());
}

TEST_F(KeygenFault, NoCustomerAfterTheFaultIsStoredAndNoneAfterACrashIsCalled)
{
    // Customers reach the helper in groups; a fault in the middle of one must
    // still end the run at that customer.
    struct Case
    {
        const char* fault;
        // Index 12 of 25 customers triggers the fault. Indexes 0 to 11 are stored, which gives a
        // count of 12 changed, and every later customer stays without a code.
        bool laterCallsMayRun; // the helper survives a garbled answer until it is killed
    };
    for (const Case& c :
         {Case{"CRASH", false}, Case{"EXIT", false}, Case{"GARBAGE", true}, Case{"FORGED", true}}) {
        SCOPED_TRACE(c.fault);
        loadLibrary(fakeLib("full"));
        // Each case starts from an empty customer list in the same application.
        while (app->CustomerCount() > 0)
            app->DeleteCustomerAt(0);
        for (int i = 0; i < 25; ++i)
            addCustomer(i == 12 ? std::string(c.fault) : "C" + std::to_string(i), "X");

        const tv::TUpdateResult r = keygen->UpdateRegistrationCodes(*app, false, false);
        EXPECT_TRUE(r.failed);
        EXPECT_EQ(r.changed, 12u);
        for (int i = 0; i < 25; ++i)
            EXPECT_EQ(app->GetCustomer(static_cast<std::size_t>(i))->RegistrationKeys().empty(), i >= 12)
                << i;
        // After a crash or exit the log holds exactly 12 calls, so no later customer reached the
        // library. A helper that only garbled its answer may have run further customers of the
        // same group before it was stopped.
        if (!c.laterCallsMayRun) {
            EXPECT_EQ(calls().size(), 12u);
        }
    }
}

TEST_F(KeygenFault, ALibraryFailingItsTestCallLeavesThePreviousOneInUse)
{
    // The short time-out lets the "hang" test call fail quickly.
    const kgtest::ScopedTimeout timeout(1500ms);
    loadLibrary(fakeLib("full"));
    tv::TKeyGeneratorModule* previous = keygen->Module(*app);
    for (const char* bad : {"crash", "hang", "none"}) {
        SCOPED_TRACE(bad);
        ui.clear();
        // Answering No means the "none" case opens no help.
        ui.answers = {tv::TAnswer::No};
        // In each case the stored path and the module stay those of "full". A library whose test
        // call crashes or hangs shows the exception message. One with no generating export asks
        // about help instead.
        EXPECT_FALSE(keygen->LoadKeyGenerator(*app, fakeLib(bad), false, false));
        EXPECT_EQ(app->Details().KeyGeneratorLibrary(), fakeLib("full"));
        EXPECT_EQ(keygen->Module(*app), previous);
        ASSERT_EQ(ui.said().size(), 1u);
        EXPECT_EQ(ui.said()[0].text,
                  std::string(bad) == "none"
                      ? "The DLL could be loaded, but the keygenerating function could not "
                        "be found. Would you like to learn more about this problem?"
                      : kException);
    }
    // The earlier library still answers after the three rejected ones.
    EXPECT_TRUE(call("Ann", false).ok);
}

TEST_F(KeygenFault, AMissingHelperMeansTheLibraryCannotBeLoaded)
{
    // The host path is pointed at a file that does not exist, then put back to the built helper
    // for the rest of the tests.
    qputenv("TALLYVANE_KEYGEN_HOST", QFile::encodeName(tempPath(QStringLiteral("no-such-host"))));
    EXPECT_FALSE(keygen->LoadKeyGenerator(*app, fakeLib("full"), false, false));
    qputenv("TALLYVANE_KEYGEN_HOST", TV_KEYGEN_HOST);
    ASSERT_EQ(ui.said().size(), 1u);
    EXPECT_EQ(ui.said()[0].text, "The keygenerator dll " + fakeLib("full") + " could not be loaded");
    // No library had been set, and the failed load leaves the path empty.
    EXPECT_TRUE(app->Details().KeyGeneratorLibrary().empty());
}

} // namespace

namespace {

// The variable takes priority. Without it the helper built with the tests is found by its file
// name. The variable is restored because later tests in this process rely on it.
TEST(KeygenHostLocation, TheEnvironmentOverridesAndOtherwiseTheBuiltHelperIsFound)
{
    qputenv("TALLYVANE_KEYGEN_HOST", "/opt/elsewhere/host");
    EXPECT_EQ(tv::KeygenHostPath(), QStringLiteral("/opt/elsewhere/host"));
    qunsetenv("TALLYVANE_KEYGEN_HOST");
    const QString found = tv::KeygenHostPath();
    EXPECT_TRUE(QFileInfo(found).isExecutable()) << found.toStdString();
    EXPECT_TRUE(found.endsWith(QStringLiteral("/tallyvane-keygen-host"))) << found.toStdString();
    qputenv("TALLYVANE_KEYGEN_HOST", TV_KEYGEN_HOST);
}

} // namespace
