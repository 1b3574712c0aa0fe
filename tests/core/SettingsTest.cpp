/*
 * Tests the settings store and the cipher it relies on. Helpers wrap the global Blowfish singleton
 * and read or write INI files directly through QSettings. One helper rebuilds a value stored under
 * the name n and its pieces n_0, n_1 and so on, so tests can check exactly what a TSettings object
 * put on disk. The SettingsStore fixture gives each test a fresh temporary folder, and its default
 * file lies in a "store" subfolder that does not exist yet. The tests cover the cipher's text form
 * and its errors, singleton misuse, the application defaults, loading, saving, splitting, format
 * versions, read-only and memory-only stores, a key taken from the file, and write failures.
 */
#include "core/Settings.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using tv::TGlobalBlowFish;
using tv::TSettings;

// These are the 64 characters of the cipher's text form; each carries 6 bits, so 3 bytes become 4
// characters.
const std::string kAlphabet = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz+-";

// Every helper goes through the singleton, so a test that destroys it must recreate it before any
// later test calls these helpers.
TGlobalBlowFish& blowfish()
{
    return TGlobalBlowFish::GetSingleton();
}

// The default key is the one the store uses when its file names no key of its own.
std::string encrypt(const std::string& text, const std::string& key = TGlobalBlowFish::DefaultKey())
{
    return blowfish().Encrypt(text, key);
}

std::string decrypt(const std::string& text, const std::string& key = TGlobalBlowFish::DefaultKey())
{
    return blowfish().Decrypt(text, key);
}

// Writes top-level INI values the way another run of the program would find them.
void writeIni(const QString& path, const std::map<QString, QString>& values)
{
    // Top-level names go into the INI "General" section, and sync flushes them before a store
    // opens the same file.
    QSettings ini(path, QSettings::IniFormat);
    for (const auto& [name, value] : values)
        ini.setValue(name, value);
    ini.sync();
    // An ASSERT inside a void helper ends only the helper; the calling test goes on.
    ASSERT_EQ(ini.status(), QSettings::NoError);
}

QString rawValue(const QString& path, const QString& name)
{
    const QSettings ini(path, QSettings::IniFormat);
    return ini.value(name).toString();
}

bool hasValue(const QString& path, const QString& name)
{
    const QSettings ini(path, QSettings::IniFormat);
    return ini.contains(name);
}

// Value n and its pieces as stored, one entry per INI value.
std::vector<std::string> storedPieces(const QString& path, int n)
{
    // An absent head name gives an empty vector, and reading stops at the first missing piece
    // number, so a piece beyond a gap would not be counted.
    const QSettings ini(path, QSettings::IniFormat);
    std::vector<std::string> pieces;
    const QString head = QString::number(n);
    if (!ini.contains(head))
        return pieces;
    pieces.push_back(ini.value(head).toString().toStdString());
    // For n = 2 this reads "2", then "2_0", "2_1" and so on until a name is missing.
    for (int k = 0; ini.contains(QStringLiteral("%1_%2").arg(n).arg(k)); ++k)
        pieces.push_back(ini.value(QStringLiteral("%1_%2").arg(n).arg(k)).toString().toStdString());
    return pieces;
}

std::string joined(const std::vector<std::string>& pieces)
{
    std::string all;
    for (const auto& p : pieces)
        all += p;
    return all;
}

// Keeps only the permission bits, for example 0600 for owner read and write; a failed stat gives
// 0.
unsigned fileMode(const QString& path)
{
    struct stat st
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return 0;
    return st.st_mode & 0777u;
}

// Defaults "d0" to "d<count-1>" show at a glance which values came from defaults rather than from
// the file.
std::vector<std::string> smallDefaults(int count)
{
    std::vector<std::string> d;
    for (int i = 0; i < count; ++i)
        d.push_back("d" + std::to_string(i));
    return d;
}

class SettingsStore : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    QString path(const QString& name = QStringLiteral("store/voz.ini")) const { return dir.filePath(name); }

    QTemporaryDir dir;
};

// ---------------------------------------------------------------------------

TEST(SettingsBlowFish, RoundTripsEveryLengthAndByte)
{
    // Holds all 255 non-zero byte values, 1 to 255.
    std::string allBytes;
    for (int b = 1; b < 256; ++b)
        allBytes.push_back(static_cast<char>(b));

    struct Case
    {
        std::string text;
        std::size_t encryptedChars; // filled to whole blocks, 3 bytes -> 4 chars
    };
    // Text is filled to the next multiple of 8 bytes, always adding at least one byte, and is then
    // written at 6 bits per character, rounded up. So 8 bytes give 11 characters, 16 give 22, 24
    // give 32 and 256 give 342, while empty text gives no characters at all.
    const std::vector<Case> cases = {
        {"", 0},
        {"a", 11},                        // 8 bytes
        {"1234567", 11},                  // 8 bytes
        {"12345678", 22},                 // a whole extra block of fill
        {"123456789", 22},                // 16 bytes
        {std::string(15, 'x'), 22},       // 16 bytes
        {std::string(16, 'x'), 32},       // 24 bytes
        {std::string(17, 'x'), 32},       // 24 bytes
        {std::string(100, 'q'), 139},     // 104 bytes
        {"\x80\xe4\xf6\xfc\xdf\xff", 11}, // bytes above 0x7F
        {allBytes, 342},                  // 256 bytes
        {std::string("ends in fill-like bytes \x01\x02\x08", 3), 11},
    };
    const std::string otherKey = "AnotherKey123";
    for (const auto& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.text.size()));
        const std::string enc = encrypt(c.text);
        EXPECT_EQ(enc.size(), c.encryptedChars);
        EXPECT_EQ(enc.find_first_not_of(kAlphabet), std::string::npos) << enc;
        EXPECT_EQ(decrypt(enc), c.text);
        if (!c.text.empty()) {
            // A different key must change the output and still round-trip with that same key.
            EXPECT_NE(blowfish().Encrypt(c.text, otherKey), enc);
            EXPECT_EQ(blowfish().Decrypt(blowfish().Encrypt(c.text, otherKey), otherKey), c.text);
        }
    }
}

TEST(SettingsBlowFish, IsPlainBlowfishEcbInTheStoresTextForm)
{
    // Published Blowfish vector: key "abcdefghijklmnopqrstuvwxyz", "BLOWFISH"
    // -> 32 4E D0 FE F4 13 A2 03. Twice in a row must give the same block
    // twice (no chaining); the first 15 bytes in the text form:
    const std::string enc = blowfish().Encrypt("BLOWFISHBLOWFISH", "abcdefghijklmnopqrstuvwxyz");
    // 16 bytes of input need a whole third block of fill, so 24 bytes give 32 characters.
    ASSERT_EQ(enc.size(), 32u);
    EXPECT_EQ(enc.substr(0, 20), "CaxG-lGJeWCoJj3+z1EY");
}

TEST(SettingsBlowFish, DecryptRejectsBadText)
{
    const std::string good = encrypt("hello");
    ASSERT_EQ(good.size(), 11u);

    // The bad texts are a character outside the alphabet at the end or start, a blank in the
    // middle, texts too short to hold a block, and a truncated text or one with an extra
    // character, either of which no longer makes whole blocks.
    for (const std::string& bad :
         {good.substr(0, 10) + "!", "@" + good.substr(1), good.substr(0, 5) + " " + good.substr(6),
          std::string("0000"), std::string("00"), std::string("000"), good.substr(0, 10), good + "0"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(decrypt(bad), std::exception);
    }
    try {
        decrypt("000000"); // 4 bytes
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Blowfish: Input not valid - too short");
    }
    // Empty text decrypts to empty without error, just as encrypting empty text gives "".
    EXPECT_EQ(decrypt(""), "");
}

TEST(SettingsBlowFish, SingletonMisuseIsReported)
{
    ASSERT_TRUE(TGlobalBlowFish::Exists());
    try {
        // A second Create is refused, and the existing object stays in place.
        TGlobalBlowFish::Create();
        FAIL() << "second Create accepted";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "Singleton already created in Singleton::GetSingleton");
    }
    EXPECT_TRUE(TGlobalBlowFish::Exists());

    TGlobalBlowFish::Destroy();
    // Recreate's destructor restores the singleton even if a FAIL or exception ends the test
    // early, so later tests still find it.
    struct Recreate
    {
        ~Recreate()
        {
            if (!TGlobalBlowFish::Exists())
                TGlobalBlowFish::Create();
        }
    } recreate;
    EXPECT_FALSE(TGlobalBlowFish::Exists());
    try {
        TGlobalBlowFish::GetSingleton();
        FAIL() << "GetSingleton without an object";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "No Singleton created in Singleton::GetSingleton");
    }

    // A memory-only store needs no cipher (the application list makes one by
    // default); a file store cannot work without it.
    {
        // An empty path makes a store that lives in memory only.
        TSettings memory(QString(), {"a", "b"});
        memory.Set("x@y", 5);
        EXPECT_EQ(memory.Get(5), "x@y");
    }
    QTemporaryDir dir;
    // A store with a file path throws at construction while no cipher exists.
    EXPECT_THROW(TSettings(dir.filePath("s.ini"), {"a"}), std::logic_error);

    // Recreating it here means Recreate's destructor finds the object present and does nothing.
    TGlobalBlowFish::Create();
    EXPECT_TRUE(TGlobalBlowFish::Exists());
    EXPECT_EQ(decrypt(encrypt("after")), "after");
}

// ---------------------------------------------------------------------------

TEST(SettingsDefaults, FixedValuesAndCount)
{
    const auto d = TSettings::ApplicationDefaults();
    ASSERT_EQ(d.size(), 37u);
    const std::map<int, std::string> expected = {
        {2, "1"},
        {7, "0"},
        {8, "600"},
        {9, "800"},
        {10, "1"},
        {11, "0"},
        {12, "1"},
        {13, "0"},
        {14, "0"},
        {20, R"(1\1\0\1\1\1\1\1\0\0\1\0\0\0\0\1\0\0\0\1\0\0\)"},
        {21, R"(75\66\66\86\72\79\105\84\30\30\68\30\30\30\30\83\30\30\30\45\30\30\)"},
        {22, "i0:w120:vf,i1:w57:vt,i2:w59:vt,i3:w51:vf,i4:w66:vt,i5:w59:vt,i6:w55:vt,i7:w77:vf,i8:w62:vt,"
             "i9:w21:vf,i10:w30:vf,i11:w100:vt,i12:w109:vt,i13:w30:vf,i14:w30:vf,i15:w51:vt,i16:w64:vt,"
             "i17:w30:vf,i18:w30:vf,i19:w30:vf,i20:w69:vf,i21:w66:vf,i22:w81:vt,"},
        {30, "1"},
        {31, "1"},
        {32, "14"},
        {33, "0"},
        {35, "3"},
        {36, "1"}};
    for (int i = 0; i < 37; ++i) {
        SCOPED_TRACE(i);
        if (i >= 26 && i <= 29)
            continue;
        const auto it = expected.find(i);
        // Entries not listed in the expected map must be empty text.
        EXPECT_EQ(d[static_cast<std::size_t>(i)], it == expected.end() ? "" : it->second);
    }
}

// The start is the month and year 90 days before the clock's date, and the end is the clock's own
// month and year. For example, 2023-03-31 minus 90 days is 2022-12-31, and 0812-02-01 gives
// 0811-11-03. Years are padded to four digits but months are not.
TEST(SettingsDefaults, StatisticsRangeFollowsTheClock)
{
    struct Case
    {
        int y, m, d;
        const char *startMonth, *startYear, *endMonth, *endYear;
    };
    const Case cases[] = {
        {2002, 3, 5, "12", "2001", "3", "2002"},
        {2024, 3, 31, "1", "2024", "3", "2024"}, // leap year: 90 days back is 1 January
        {2023, 3, 31, "12", "2022", "3", "2023"},
        {2023, 10, 15, "7", "2023", "10", "2023"},
        {812, 2, 1, "11", "0811", "2", "0812"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.y) + "-" + std::to_string(c.m) + "-" + std::to_string(c.d));
        // While it lives, the fixed clock makes the defaults see this date.
        tvtest::FixedClock clock(c.y, c.m, c.d);
        const auto d = TSettings::ApplicationDefaults();
        EXPECT_EQ(d[tv::kSetStatsStartMonth], c.startMonth);
        EXPECT_EQ(d[tv::kSetStatsStartYear], c.startYear);
        EXPECT_EQ(d[tv::kSetStatsEndMonth], c.endMonth);
        EXPECT_EQ(d[tv::kSetStatsEndYear], c.endYear);
    }
}

TEST(SettingsDefaults, IniPathIsTheUsersConfigFolder)
{
    EXPECT_TRUE(TSettings::DefaultIniPath().endsWith(QStringLiteral("/Pellmoor/voz.ini")));
    EXPECT_TRUE(TSettings::DefaultIniPath().startsWith(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
}

// ---------------------------------------------------------------------------

TEST_F(SettingsStore, ConstructionNeedsDefaults)
{
    try {
        // Empty defaults are refused before any file is created.
        TSettings s(path(), {});
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "no default values specified for TSettings class");
    }
    EXPECT_FALSE(QFileInfo::exists(path()));
}

TEST_F(SettingsStore, QSettingsKeepsNamesAndTextFormIntact)
{
    // The layout relies on numeric names and on every character of the text
    // form coming back unchanged.
    writeIni(path(), {{"0", QString::fromStdString(kAlphabet)}, {"1_0", "+-+"}, {"12_3", "-0"}});
    const QSettings ini(path(), QSettings::IniFormat);
    EXPECT_EQ(ini.value("0").toString().toStdString(), kAlphabet);
    EXPECT_EQ(ini.value("1_0").toString(), "+-+");
    EXPECT_EQ(ini.value("12_3").toString(), "-0");
    // Writing "1_0" does not make the head name "1" appear.
    EXPECT_FALSE(ini.contains("1"));
}

TEST_F(SettingsStore, FirstStartGivesDefaultsAndWritesThemOnDestruction)
{
    const auto defaults = TSettings::ApplicationDefaults();
    {
        // Values are held in memory, and nothing reaches the file until the store is destroyed.
        TSettings s(path(), defaults);
        EXPECT_EQ(s.ValueCount(), 37u);
        EXPECT_EQ(s.Get(tv::kSetStartCount), "0");
        EXPECT_EQ(s.Get(tv::kSetColumnLayout), defaults[tv::kSetColumnLayout]);
        EXPECT_FALSE(QFileInfo::exists(path()));
    }
    ASSERT_TRUE(QFileInfo::exists(path()));
    // Version "1.3" marks the values as encrypted; see the format-version test.
    EXPECT_EQ(rawValue(path(), "Version"), "1.3");
    EXPECT_EQ(fileMode(path()), 0600u);
    for (int n = 0; n < 37; ++n) {
        SCOPED_TRACE(n);
        const auto pieces = storedPieces(path(), n);
        ASSERT_FALSE(pieces.empty());
        EXPECT_EQ(decrypt(joined(pieces)), defaults[static_cast<std::size_t>(n)]);
    }
    EXPECT_FALSE(hasValue(path(), "37"));

    // All 37 stored values take priority over the "d" defaults.
    TSettings again(path(), smallDefaults(37));
    for (int n = 0; n < 37; ++n)
        EXPECT_EQ(again.Get(n), defaults[static_cast<std::size_t>(n)]) << n;
}

TEST_F(SettingsStore, SetWritesAtOnceAndGrowsTheStore)
{
    TSettings s(path(), smallDefaults(3));
    s.Set("window", 1);
    // Setting index 6 grows the store to 7 values; the new entries in between are empty text, and
    // the number is stored as decimal text.
    s.SetNumber(-42, 6);
    EXPECT_EQ(s.ValueCount(), 7u);
    EXPECT_EQ(s.Get(6), "-42");
    EXPECT_EQ(s.Get(4), "");
    EXPECT_EQ(s.Get(2), "d2");

    // Already on disk while `s` is alive.
    EXPECT_EQ(decrypt(rawValue(path(), "1").toStdString()), "window");
    EXPECT_EQ(decrypt(rawValue(path(), "6").toStdString()), "-42");
    // An empty value is stored as empty text under its name, since encrypting empty text gives "".
    EXPECT_EQ(rawValue(path(), "4"), "");
    EXPECT_TRUE(hasValue(path(), "4"));
    EXPECT_EQ(fileMode(path()), 0600u);

    // The third argument makes the store read-only, and with only two defaults it still loads all
    // seven stored values.
    TSettings reader(path(), smallDefaults(2), true);
    EXPECT_EQ(reader.ValueCount(), 7u);
    EXPECT_EQ(reader.Get(0), "d0");
    EXPECT_EQ(reader.Get(1), "window");
    EXPECT_EQ(reader.Get(4), "");
    EXPECT_EQ(reader.Get(6), "-42");
}

TEST_F(SettingsStore, LongValuesAreSplitAndStalePiecesRemoved)
{
    TSettings s(path(), smallDefaults(4));
    // Each piece holds at most 30 characters, so 139 characters become 4 × 30 + 19.
    const std::string longText(100, 'L'); // 104 bytes -> 139 chars: 30 + 30 + 30 + 30 + 19
    s.Set(longText, 2);
    s.Set(std::string(60, 'k'), 3); // 64 bytes -> 86 chars: 30 + 30 + 26

    auto pieces = storedPieces(path(), 2);
    ASSERT_EQ(pieces.size(), 5u);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(pieces[i].size(), 30u) << i;
    EXPECT_EQ(pieces[4].size(), 19u);
    EXPECT_EQ(decrypt(joined(pieces)), longText);

    // The shorter value needs only three pieces, so the old pieces 2_2 and 2_3 must be removed.
    s.Set(std::string(40, 's'), 2); // 48 bytes -> 64 chars: 30 + 30 + 4
    pieces = storedPieces(path(), 2);
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(pieces[2].size(), 4u);
    EXPECT_FALSE(hasValue(path(), "2_2"));
    EXPECT_FALSE(hasValue(path(), "2_3"));
    EXPECT_EQ(decrypt(joined(pieces)), std::string(40, 's'));

    // An empty value leaves the head name "2" with empty text and removes all its pieces.
    s.Set("", 2);
    EXPECT_TRUE(hasValue(path(), "2"));
    EXPECT_EQ(rawValue(path(), "2"), "");
    EXPECT_FALSE(hasValue(path(), "2_0"));
    EXPECT_FALSE(hasValue(path(), "2_1"));

    // The neighbour's pieces were left alone.
    EXPECT_EQ(storedPieces(path(), 3).size(), 3u);

    TSettings reader(path(), smallDefaults(4), true);
    EXPECT_EQ(reader.Get(2), "");
    EXPECT_EQ(reader.Get(3), std::string(60, 'k'));
}

// Before encryption each '@' is written as byte 7 followed by 't'; reading turns each 7 't' pair
// back into '@', while a 7 followed by anything else stays as it is.
TEST_F(SettingsStore, AtSignIsStoredAsBellT)
{
    {
        TSettings s(path(), smallDefaults(2));
        s.Set("me@example.com @@ \x07x", 1);
        EXPECT_EQ(s.Get(1), "me@example.com @@ \x07x");
        EXPECT_EQ(decrypt(joined(storedPieces(path(), 1))), "me\x07texample.com \x07t\x07t \x07x");
    }
    // A stored 7 't' reads as "@" whoever wrote it.
    writeIni(path(), {{"0", QString::fromStdString(encrypt("a\x07tb"))}});
    TSettings reader(path(), smallDefaults(2), true);
    EXPECT_EQ(reader.Get(0), "a@b");
    EXPECT_EQ(reader.Get(1), "me@example.com @@ \x07x");
}

TEST_F(SettingsStore, IndexBeyondTheValuesReadsZero)
{
    // A read past the last value, or at a negative index, gives "0".
    TSettings s(QString(), TSettings::ApplicationDefaults());
    EXPECT_EQ(s.Get(50), "0");
    EXPECT_EQ(s.Get(37), "0");
    EXPECT_EQ(s.Get(-1), "0");
    EXPECT_EQ(s.Get(36), "1");
    EXPECT_EQ(s.Get(0), ""); // a stored empty text is not "0"
}

TEST_F(SettingsStore, LoadingFollowsTheNumberedValues)
{
    struct Case
    {
        const char* name;
        std::vector<int> stored; // numbers written as "v<n>"
        int defaults;
        std::vector<std::string> expected;
    };
    // Loading starts at 0, or at 1 if 0 is missing, and stops at the first missing number after
    // that; missing entries keep their defaults, and values beyond the defaults add to the count.
    const std::vector<Case> cases = {
        {"no value 0", {1, 2, 3, 4, 5}, 7, {"d0", "v1", "v2", "v3", "v4", "v5", "d6"}},
        {"stops at a gap", {0, 1, 3, 4}, 5, {"v0", "v1", "d2", "d3", "d4"}},
        {"more than the defaults", {0, 1, 2, 3}, 2, {"v0", "v1", "v2", "v3"}},
        {"neither 0 nor 1", {2, 3}, 4, {"d0", "d1", "d2", "d3"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString file = path(QString::fromLatin1(c.name) + ".ini");
        std::map<QString, QString> values{{"Version", "1.3"}};
        for (int n : c.stored)
            values[QString::number(n)] = QString::fromStdString(encrypt("v" + std::to_string(n)));
        writeIni(file, values);

        TSettings s(file, smallDefaults(c.defaults), true);
        ASSERT_EQ(s.ValueCount(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_EQ(s.Get(static_cast<int>(i)), c.expected[i]) << i;
    }
}

TEST_F(SettingsStore, DamagedValueKeepsItsDefaultOthersLoad)
{
    const std::string good = encrypt("good");
    writeIni(path(), {{"Version", "1.3"},
                      {"0", QString::fromStdString(encrypt("zero"))},
                      {"1", QString::fromStdString(good.substr(0, 10) + "*")}, // outside the alphabet
                      {"2", "0000"},                                           // 3 bytes: too short
                      {"3", QString::fromStdString(good)},
                      {"4", QString::fromStdString(good.substr(0, 9))}, // not whole blocks
                      {"5", QString::fromStdString(encrypt("five"))}});
    // Each value is decrypted on its own, so one that fails keeps its default and the others still
    // load.
    TSettings s(path(), smallDefaults(6), true);
    EXPECT_EQ(s.Get(0), "zero");
    EXPECT_EQ(s.Get(1), "d1");
    EXPECT_EQ(s.Get(2), "d2");
    EXPECT_EQ(s.Get(3), "good");
    EXPECT_EQ(s.Get(4), "d4");
    EXPECT_EQ(s.Get(5), "five");
}

TEST_F(SettingsStore, FormatVersionDecidesWhetherValuesAreEncrypted)
{
    const std::string enc = encrypt("secret");
    struct Case
    {
        const char* version; // nullptr: no "Version" value
        std::string expected;
    };
    // The version is compared as a decimal number with 1.29 as the threshold: "1.3" reads as 1.30
    // and is decrypted, while 1.28, 1 or a missing Version returns the stored text unchanged.
    const Case cases[] = {
        {"1.3", "secret"}, {"1.29", "secret"}, {"2", "secret"}, {"1.28", enc}, {"1", enc}, {nullptr, enc},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version ? c.version : "missing");
        const QString file = path(QStringLiteral("v%1.ini").arg(i++));
        std::map<QString, QString> values{{"0", QString::fromStdString(enc)}};
        if (c.version)
            values["Version"] = c.version;
        writeIni(file, values);
        TSettings s(file, smallDefaults(1), true);
        EXPECT_EQ(s.Get(0), c.expected);
    }
}

TEST_F(SettingsStore, UnreadableFileGivesDefaults)
{
    // A folder where the file should be cannot be read as settings.
    ASSERT_TRUE(QDir().mkpath(path()));
    TSettings s(path(), smallDefaults(3), true);
    EXPECT_EQ(s.ValueCount(), 3u);
    EXPECT_EQ(s.Get(1), "d1");
}

TEST_F(SettingsStore, LinesTheReaderCannotParseAreSkipped)
{
    // A hand-written file with lines that fit no INI form placed after the valid values.
    std::string body = "[General]\nVersion=1.3\n";
    for (int n = 0; n < 3; ++n)
        body += std::to_string(n) + "=" + encrypt("v" + std::to_string(n)) + "\n";
    body += "no equals sign here\n[broken\n";
    tvtest::writeAll(path(QStringLiteral("broken.ini")), body);

    // The same result for the first reader of the file and for later ones.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        TSettings s(path(QStringLiteral("broken.ini")), smallDefaults(4), true);
        EXPECT_EQ(s.Get(0), "v0");
        EXPECT_EQ(s.Get(2), "v2");
        EXPECT_EQ(s.Get(3), "d3");
    }
    {
        // A writable store on the same file can still set a value, and afterwards both the old
        // value 0 and the new value 1 read back.
        TSettings s(path(QStringLiteral("broken.ini")), smallDefaults(4));
        EXPECT_NO_THROW(s.Set("fresh", 1));
    }
    TSettings s(path(QStringLiteral("broken.ini")), smallDefaults(4), true);
    EXPECT_EQ(s.Get(0), "v0");
    EXPECT_EQ(s.Get(1), "fresh");
}

TEST_F(SettingsStore, ReadOnlyStoreNeverWrites)
{
    // Missing file: not created.
    {
        // A read-only store on a missing file refuses Set and never creates the file.
        TSettings s(path(), smallDefaults(3), true);
        EXPECT_TRUE(s.ReadOnly());
        EXPECT_THROW(s.Set("x", 0), std::logic_error);
    }
    EXPECT_FALSE(QFileInfo::exists(path()));

    writeIni(path(), {{"Version", "1.3"}, {"0", QString::fromStdString(encrypt("kept"))}});
    const std::string before = tvtest::readAll(path());
    {
        // After the refused SetNumber the value keeps its default, and the file bytes stay
        // identical.
        TSettings s(path(), smallDefaults(40), true);
        EXPECT_EQ(s.Get(0), "kept");
        try {
            s.SetNumber(5, 1);
            FAIL() << "no error";
        } catch (const std::logic_error& e) {
            EXPECT_STREQ(e.what(), "cannot write to read-only TSettings class");
        }
        EXPECT_EQ(s.Get(1), "d1");
    }
    EXPECT_EQ(tvtest::readAll(path()), before);
}

TEST_F(SettingsStore, MemoryOnlyStoreKeepsValuesWithoutFiles)
{
    {
        // A memory store writes nothing into the folder, and its values do not carry over to the
        // next memory store.
        TSettings s(QString(), smallDefaults(3));
        s.Set("a@b", 1);
        s.SetNumber(12, 5);
        EXPECT_EQ(s.Get(1), "a@b");
        EXPECT_EQ(s.Get(5), "12");
        EXPECT_EQ(s.Get(2), "d2");
    }
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
    TSettings fresh(QString(), smallDefaults(3));
    EXPECT_EQ(fresh.Get(1), "d1");
}

TEST_F(SettingsStore, KeySettingInTheFileReplacesTheBuiltInKey)
{
    // A Security/SettingsKey value in the file replaces the built-in key for both reading and
    // writing, and the store keeps that value when it rewrites the file.
    const std::string ownKey = "MyOwnKey42";
    writeIni(path(), {{"Security/SettingsKey", QString::fromStdString(ownKey)}});
    {
        TSettings s(path(), smallDefaults(2));
        s.Set("under own key", 1);
    }
    EXPECT_EQ(fileMode(path()), 0600u); // tightened although another writer created it
    const std::string stored = joined(storedPieces(path(), 1));
    EXPECT_EQ(decrypt(stored, ownKey), "under own key");
    EXPECT_NE(decrypt(stored), "under own key");
    EXPECT_EQ(rawValue(path(), "Security/SettingsKey").toStdString(), ownKey); // writing keeps it

    {
        TSettings sameKey(path(), smallDefaults(2), true);
        EXPECT_EQ(sameKey.Get(1), "under own key");
    }
    // Another key cannot read the values back.
    writeIni(path(), {{"Security/SettingsKey", "SomeoneElsesKey"}});
    {
        TSettings otherKey(path(), smallDefaults(2), true);
        // With a different key the value decrypts to other text or, if decrypting fails, falls
        // back to its default.
        EXPECT_NE(otherKey.Get(1), "under own key");
    }
    // Nor can the built-in key once the setting is gone.
    {
        QSettings ini(path(), QSettings::IniFormat);
        ini.remove("Security/SettingsKey");
        ini.sync();
    }
    TSettings builtIn(path(), smallDefaults(2), true);
    EXPECT_NE(builtIn.Get(1), "under own key");
}

} // namespace

// The ini path lies under a plain file used as a folder. Without a WriteFailed handler, Set throws
// runtime_error; with one, the value is kept in memory and the handler is called once with a
// reason that names the path.
TEST_F(SettingsStore, AStoreThatCannotBeWrittenReportsAndKeepsTheValue)
{
    // Its folder is a file: nobody, root included, can write there.
    const QString blocker = path(QStringLiteral("blocker"));
    tvtest::writeAll(blocker, "a file");
    const QString ini = blocker + QStringLiteral("/voz.ini");

    TSettings raising(ini, smallDefaults(3));
    EXPECT_THROW(raising.Set("x", 1), std::runtime_error);

    TSettings reporting(ini, smallDefaults(3));
    std::vector<std::string> reasons;
    reporting.WriteFailed = [&](const std::string& reason) { reasons.push_back(reason); };
    reporting.Set("kept", 1);
    EXPECT_EQ(reporting.Get(1), "kept");
    ASSERT_EQ(reasons.size(), 1u);
    EXPECT_NE(reasons[0].find(ini.toStdString()), std::string::npos) << reasons[0];
}
