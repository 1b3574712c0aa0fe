// Calling a library through the helper: which export is called, what each
// form receives, inputs and outputs at the buffer limits, and the messages of
// a call that cannot be made.

#include "KeygenTestSupport.h"

#include "core/Kunde.h"

#include <QFile>

#include <gmock/gmock.h>

namespace {

using kgtest::fakeLib;
using kgtest::fields;
using ::testing::ElementsAre;

class KeygenCall : public kgtest::KeygenFixture
{
protected:
    tv::TKeyGenResult call(const std::string& first, bool quiet = true)
    {
        return keygen->CallKeyGenerator(*app, first, "Doe", "Acme \xC4G", tv::SystemTimeFromDay(36391), 3,
                                        nullptr, quiet, "custom \xE9");
    }
};

// Library names tell which exports each fake offers. Names with "_u" export the underscore name
// and names with "_both" export both names. "nocustom_short", "short_u_full" and
// "nocustom_u_short_u" combine forms. The full form wins over the one without custom data, and
// that wins over the short form. Within one form the underscore name wins.
TEST_F(KeygenCall, EachLibraryIsCalledThroughItsPreferredExportWithThatFormsArguments)
{
    struct Case
    {
        const char* library;
        const char* exportCalled;
        // The five-field short form receives no company and no custom data. The six-field form
        // receives no custom data.
        std::size_t fieldCount; // export, first, last, copies, date, company, custom
    };
    const Case cases[] = {
        {"full", "RegKeyGenerator1", 7},
        {"full_u", "_RegKeyGenerator1", 7},
        {"full_both", "_RegKeyGenerator1", 7},
        {"nocustom", "RegKeyGenerator", 6},
        {"nocustom_u", "_RegKeyGenerator", 6},
        {"nocustom_both", "_RegKeyGenerator", 6},
        {"short", "KGen", 5},
        {"short_u", "_KGen", 5},
        {"short_both", "_KGen", 5},
        {"nocustom_short", "RegKeyGenerator", 6},
        {"short_u_full", "RegKeyGenerator1", 7},
        {"nocustom_u_short_u", "_RegKeyGenerator", 6},
        {"all", "_RegKeyGenerator1", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.library);
        // loadLibrary replaces the previous library for the same application and clears the call
        // log, so each case sees only its own call.
        loadLibrary(fakeLib(c.library));
        const tv::TKeyGenResult r = call("J\xFCrgen");
        ASSERT_TRUE(r.ok);
        const auto f = fields(r.code);
        ASSERT_EQ(f.size(), c.fieldCount) << r.code;
        EXPECT_EQ(f[0], c.exportCalled);
        // Bytes above 0x7F in any field are checked the same way.
        EXPECT_EQ(f[1], "J\xFCrgen"); // Windows-1252 bytes pass unchanged
        EXPECT_EQ(f[2], "Doe");
        EXPECT_EQ(f[3], "3");
        // The date is year-month-weekday-day followed by the time. Day 36391 gives year 1999,
        // month 8, weekday 4 (Thursday, with Sunday as 0) and day 19. SystemTimeFromDay leaves the
        // time at zero.
        EXPECT_EQ(f[4], "1999-8-4-19 0:0:0.0");
        if (c.fieldCount > 5) {
            EXPECT_EQ(f[5], "Acme \xC4G");
        }
        if (c.fieldCount > 6) {
            EXPECT_EQ(f[6], "custom \xE9");
        }
        // None of these libraries hands back a key file path, and a plain success shows no
        // message.
        EXPECT_TRUE(r.keyFile.empty());
        EXPECT_TRUE(ui.said().empty());
    }
}

// First name "LENGTHS" makes the fake echo the length of each text argument it received instead of
// the fields.
TEST_F(KeygenCall, InputsLongerThanABufferAreCutAndAFullOutputBufferIsReadToItsEnd)
{
    loadLibrary(fakeLib("full"));
    const std::string longText(5000, 'x');
    tv::TKeyGenResult r =
        keygen->CallKeyGenerator(*app, "LENGTHS", longText, longText, tv::SystemTimeFromDay(1), 1, nullptr,
                                 true, std::string(999, 'y'));
    ASSERT_TRUE(r.ok);
    // 7 is the length of "LENGTHS". The two 5000-byte texts arrive cut to 999 bytes. A 999-byte
    // custom text already fits, so it arrives whole.
    EXPECT_EQ(r.code, "7 999 999 999");

    // "FILL" makes the fake fill all 1000 bytes of the output buffer. The whole buffer comes back
    // as the code, none of it dropped.
    r = call("FILL");
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.code, std::string(1000, 'A'));
}

TEST_F(KeygenCall, WithoutALibraryTheCallFailsWithItsMessageUnlessQuiet)
{
    // SetUp loads no library, so both calls fail. The message appears only when quiet is false,
    // and only once.
    EXPECT_FALSE(call("Ann", true).ok);
    EXPECT_TRUE(ui.said().empty());
    EXPECT_FALSE(call("Ann", false).ok);
    ASSERT_EQ(ui.said().size(), 1u);
    EXPECT_EQ(ui.said()[0].title, "Sorry...");
    EXPECT_EQ(ui.said()[0].text, "The keygenerator dll could not be loaded");
    EXPECT_EQ(ui.said()[0].icon, tv::TIcon::Warning);
}

TEST_F(KeygenCall, ALibraryWithoutAGeneratingFunctionOffersHelp)
{
    // Load builds a module directly, without the checks and test call of LoadKeyGenerator.
    // Exports() is a bitmask of the export names found, and 0 means none of them.
    auto module = tv::TKeyGeneratorModule::Load(QString::fromStdString(fakeLib("none")));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->Exports(), 0u);

    // The module is passed explicitly here instead of nullptr, so the application's own library
    // plays no part.
    EXPECT_FALSE(keygen->CallKeyGenerator(*app, "A", "B", "", {}, 1, module.get(), true, "").ok);
    EXPECT_TRUE(ui.said().empty());

    // Answers are used in order. The first message gets No and the second gets Yes, so both calls
    // show the question but only one help topic is opened.
    ui.answers = {tv::TAnswer::No, tv::TAnswer::Yes};
    for (int i = 0; i < 2; ++i)
        EXPECT_FALSE(keygen->CallKeyGenerator(*app, "A", "B", "", {}, 1, module.get(), false, "").ok);
    ASSERT_EQ(ui.said().size(), 2u);
    EXPECT_EQ(ui.said()[0].title, "Sorry...");
    EXPECT_EQ(ui.said()[0].text,
              "The DLL could be loaded, but the keygenerating function could not be found. "
              "Would you like to learn more about this problem?");
    EXPECT_EQ(ui.said()[0].icon, tv::TIcon::Error);
    EXPECT_EQ(ui.said()[0].buttons, tv::kButtonYes | tv::kButtonNo);
    EXPECT_THAT(helpTopics, ElementsAre("IDH_Keygenerator_DLL"));
}

TEST_F(KeygenCall, TheHelperStaysUpBetweenCalls)
{
    loadLibrary(fakeLib("full"));
    // HelperPid is the process id of the helper that runs the library. The same id after 20 calls
    // means every call reused that one process.
    const pid_t pid = keygen->Module(*app)->HelperPid();
    EXPECT_GT(pid, 0);
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(call("Ann" + std::to_string(i)).ok);
    EXPECT_EQ(keygen->Module(*app)->HelperPid(), pid);
    // loadLibrary cleared the log, so exactly the 20 calls made here are counted.
    EXPECT_EQ(calls().size(), 20u);
}

TEST_F(KeygenCall, TheLibraryNeverEntersThisProcess)
{
    loadLibrary(fakeLib("full"));
    ASSERT_TRUE(call("Ann").ok);
    // /proc/self/maps lists the files mapped into this process. The library path is missing there
    // but present in the helper's map.
    QFile maps(QStringLiteral("/proc/self/maps"));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    EXPECT_FALSE(maps.readAll().contains(QByteArray::fromStdString(fakeLib("full"))));

    // ... but it is in its helper.
    QFile helperMaps(QStringLiteral("/proc/%1/maps").arg(keygen->Module(*app)->HelperPid()));
    ASSERT_TRUE(helperMaps.open(QIODevice::ReadOnly));
    EXPECT_TRUE(helperMaps.readAll().contains(QByteArray::fromStdString(fakeLib("full"))));
}

TEST_F(KeygenCall, TheSampleLibraryMakesCodesThatDependOnTheCustomer)
{
    // The sample library gives three groups of four hex digits. The codes differ between
    // customers, and repeating a customer's call repeats the code.
    loadLibrary(kgtest::sampleLib());
    const tv::TKeyGenResult a = call("Ann");
    const tv::TKeyGenResult b = call("Bob");
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_THAT(a.code, ::testing::MatchesRegex("SAMPLE-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}"));
    EXPECT_NE(a.code, b.code);
    EXPECT_EQ(call("Ann").code, a.code);
}

} // namespace
