// Bringing the customers' codes up to date: who is passed to the library,
// what is stored ("Keyfile Only" included), progress and Cancel.

#include "KeygenTestSupport.h"

#include "core/Kunde.h"

#include <QFile>

#include <gmock/gmock.h>

namespace {

using kgtest::fakeLib;
using ::testing::ElementsAre;
using ::testing::StartsWith;

class KeygenUpdate : public kgtest::KeygenFixture
{
};

TEST_F(KeygenUpdate, OnlyCustomersWithoutACodeArePassedUnlessAllAreAsked)
{
    loadLibrary(fakeLib("full"));
    tv::TKunde* none = addCustomer("Ann", "A");
    tv::TKunde* coded = addCustomer("Bob", "B", "OLD-CODE");
    tv::TKunde* keyfile = addCustomer("Cid", "C", "Keyfile Only");
    tv::TKunde* other = addCustomer("Dan", "D", "", "Dan Ltd", "seat 4");

    // With the third argument false only customers whose code is empty are passed, so Ann and Dan
    // go to the library while Bob's "OLD-CODE" and Cid's "Keyfile Only" count as codes already
    // there; two calls, two changed.
    tv::TUpdateResult r = keygen->UpdateRegistrationCodes(*app, false, false);
    EXPECT_EQ(r.calls, 2u);
    EXPECT_EQ(r.changed, 2u);
    // The stored code is the line the fake library echoes: export name, first, last, copies 2, the
    // date fields, then company and custom, both empty for Ann, hence the two trailing bars.
    EXPECT_EQ(none->RegistrationKeys(), "RegKeyGenerator1|Ann|A|2|1999-8-4-19 0:0:0.0||");
    EXPECT_EQ(coded->RegistrationKeys(), "OLD-CODE");
    EXPECT_EQ(keyfile->RegistrationKeys(), "Keyfile Only");
    EXPECT_EQ(other->RegistrationKeys(), "RegKeyGenerator1|Dan|D|2|1999-8-4-19 0:0:0.0|Dan Ltd|seat 4");
    // One refresh after a run that changed something, not one per customer.
    EXPECT_EQ(refreshes, 1);

    // Nothing left to do: no call, no refresh.
    clearCalls();
    refreshes = 0;
    // A second run right after finds no empty code left, so the library is not called at all.
    r = keygen->UpdateRegistrationCodes(*app, false, false);
    EXPECT_EQ(r.calls, 0u);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(refreshes, 0);

    // All: every customer, in list order; unchanged codes are no change.
    r = keygen->UpdateRegistrationCodes(*app, false, true);
    // With the third argument true all four customers are passed, but Ann and Dan get back the
    // same text they already hold, so only Bob and Cid count as changed: 4 calls, 2 changes.
    EXPECT_EQ(r.calls, 4u);
    EXPECT_EQ(r.changed, 2u);
    ASSERT_EQ(calls().size(), 4u);
    // Calls are recorded in list order, so index 1 is the second customer, Bob.
    EXPECT_THAT(calls()[1], StartsWith("RegKeyGenerator1|Bob|B|"));
    EXPECT_THAT(coded->RegistrationKeys(), StartsWith("RegKeyGenerator1|Bob|"));
    EXPECT_THAT(keyfile->RegistrationKeys(), StartsWith("RegKeyGenerator1|Cid|"));
}

TEST_F(KeygenUpdate, WithoutALibraryPathNothingHappens)
{
    addCustomer("Ann", "A");
    // No library path has been set, so even with progress and all customers asked for there is no
    // call, no failure and no message.
    const tv::TUpdateResult r = keygen->UpdateRegistrationCodes(*app, true, true);
    EXPECT_EQ(r.calls, 0u);
    EXPECT_FALSE(r.failed);
    EXPECT_TRUE(ui.said().empty());
}

TEST_F(KeygenUpdate, KeyFilesStandInForEmptyCodes)
{
    struct Case
    {
        const char* first; // NOCODE: key file, no code; MISSING: no code, a key file path that names nothing
        const char* stored;
        bool all;
        const char* expected;
    };
    const Case cases[] = {
        {"NOCODE1", "OLD", true, "Keyfile Only"},
        {"NOCODE2", "Keyfile Only", true, "Keyfile Only"},
        {"NOCODE3", "", false, ""},
        {"MISSING1", "OLD", true, ""},
        {"MISSING2", "", false, ""},
        {"Ann", "", false, "RegKeyGenerator1|Ann|"},
        {"Bob", "Keyfile Only", true, "RegKeyGenerator1|Bob|"},
    };
    // The "keyfile" variant writes a key file per call and returns no code for NOCODE names and a
    // path to an absent file for MISSING names.
    loadLibrary(fakeLib("keyfile"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        // Each case starts from a list holding only its own customer, so the single call and the
        // stored code belong to `c.first`.
        while (app->CustomerCount() > 0)
            app->DeleteCustomerAt(0);
        tv::TKunde* k = addCustomer(c.first, "X", c.stored);
        keygen->UpdateRegistrationCodes(*app, false, c.all);
        // StartsWith with an empty prefix matches any text, so cases expecting "" also need the
        // exact check below.
        EXPECT_THAT(k->RegistrationKeys(), StartsWith(c.expected));
        if (std::string(c.expected).empty()) {
            EXPECT_EQ(k->RegistrationKeys(), "");
        }
    }
    // Key files written during updates stay where the library put them.
    EXPECT_TRUE(QFile::exists(QString::fromStdString(keyFileDir() + "/NOCODE1_X.key")));
}

TEST_F(KeygenUpdate, ProgressEveryTenthCustomerAndCancel)
{
    loadLibrary(fakeLib("full"));
    // 35 customers: with progress on, positions land at 0, 10, 20 and 30, and the maximum is the
    // customer count.
    for (int i = 0; i < 35; ++i)
        addCustomer("C" + std::to_string(i), "X");
    kgtest::RecordingProgress progress;
    list->SetProgress(&progress);

    tv::TUpdateResult r = keygen->UpdateRegistrationCodes(*app, false, true);
    // Progress was not asked for, so nothing reaches the recorder even though it is attached to
    // the list.
    EXPECT_TRUE(progress.positions.empty()); // no progress asked for
    EXPECT_EQ(r.calls, 35u);

    r = keygen->UpdateRegistrationCodes(*app, true, true);
    EXPECT_THAT(progress.positions, ElementsAre(0, 10, 20, 30));
    EXPECT_EQ(progress.maximum, 35);
    EXPECT_EQ(progress.events, 4);
    ASSERT_FALSE(progress.labels.empty());
    EXPECT_EQ(progress.labels[0], "Tally Pro: Updating Registration Codes");
    EXPECT_FALSE(r.cancelled);

    // Clearing every code lets the run without "all" pass all 35 customers again.
    for (tv::TKunde* c : app->CustomerList())
        c->SetRegistrationKeys("");
    progress = kgtest::RecordingProgress();
    // The recorder cancels at position 20; the run stops after 20 calls, so customer index 19 has
    // a code and index 20 does not.
    progress.cancelAt = 20;
    refreshes = 0;
    r = keygen->UpdateRegistrationCodes(*app, true, false);
    EXPECT_TRUE(r.cancelled);
    EXPECT_EQ(r.calls, 20u);
    // A cancelled run still refreshes once for the codes it did change.
    EXPECT_EQ(refreshes, 1);
    EXPECT_FALSE(app->GetCustomer(19)->RegistrationKeys().empty());
    EXPECT_TRUE(app->GetCustomer(20)->RegistrationKeys().empty());
    // The recorder lives on this test's stack, so the list must not keep pointing at it.
    list->SetProgress(nullptr);
}

} // namespace
