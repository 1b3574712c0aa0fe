#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {

// Numbers of the settings values the program uses.
enum TSettingIndex : int
{
    kSetShowUnpaidAtStart = 2,
    kSetStartCount = 7,
    kSetWindowHeight = 8,
    kSetWindowWidth = 9,
    kSetActiveTab = 10,
    kSetApplicationSelector = 11,
    kSetOnlyCurrentApplication = 12,
    kSetWindowTop = 13,
    kSetWindowLeft = 14,
    kSetColumnVisibility = 20,
    kSetOldColumnWidths = 21,
    kSetColumnLayout = 22,
    kSetStatsStartMonth = 26,
    kSetStatsStartYear = 27,
    kSetStatsEndMonth = 28,
    kSetStatsEndYear = 29,
    kSetSortColumn = 30,
    kSetSortDirection = 31,
    kSetDefaultDaysToPay = 32,
    kSetSendAutomatically = 33,
    // "starttls", "ssl" or "none"; empty: SSL/TLS on port 465, STARTTLS elsewhere
    kSetSmtpTlsMode = 34,
    kSetStatsStep = 35,
    kSetStatsStepUnit = 36,
    kSettingCount = 37,

    // Values beyond the store a first start writes: they start out unset
    // ("0" from Get), and their readers supply the defaults.
    kSetMailingListExport = 37, // the mailing list export's choices
    kSetCustomerExport = 38,    // the delimited customer export's choices
    kSetCustomerImport = 39,    // the delimited customer import's choices
    kSetWindowGeometry = 40,    // the main window's place, size and maximized state (base64)
};

// Settings value 22 as a first start has it: the customer list's columns in
// index order with the widths they were given for a smaller font.
inline constexpr const char* kDefaultColumnLayout =
    "i0:w120:vf,i1:w57:vt,i2:w59:vt,i3:w51:vf,i4:w66:vt,i5:w59:vt,i6:w55:vt,i7:w77:vf,i8:w62:vt,"
    "i9:w21:vf,i10:w30:vf,i11:w100:vt,i12:w109:vt,i13:w30:vf,i14:w30:vf,i15:w51:vt,i16:w64:vt,"
    "i17:w30:vf,i18:w30:vf,i19:w30:vf,i20:w69:vf,i21:w66:vf,i22:w81:vt,";

// The process-wide Blowfish object of the settings store (ECB mode, the
// store's text form). Created once at start-up, before any settings store.
class TGlobalBlowFish
{
public:
    // Raises "Singleton already created in Singleton::GetSingleton" when one exists.
    static void Create();
    static void Destroy();
    // Raises "No Singleton created in Singleton::GetSingleton" when none exists.
    static TGlobalBlowFish& GetSingleton();
    static bool Exists();

    // Encrypts `text` (filled to a multiple of 8 bytes) and gives the text form;
    // the empty text stays empty.
    std::string Encrypt(const std::string& text, const std::string& key) const;
    // The inverse; raises on a character outside the alphabet or fewer than 8
    // bytes ("Blowfish: Input not valid - too short").
    std::string Decrypt(const std::string& text, const std::string& key) const;

    // The built-in fixed key; a store uses its file's "Security/SettingsKey"
    // value instead when one is set.
    static std::string DefaultKey();
};

// Numbered per-user text values, stored encrypted in an INI file (the
// per-user settings folder, organisation "Pellmoor", application "voz").
class TSettings
{
public:
    // An empty `iniPath` keeps the values in memory only. Raises "no default
    // values specified for TSettings class" without defaults.
    TSettings(QString iniPath, std::vector<std::string> defaults, bool readOnly = false);
    ~TSettings();
    TSettings(const TSettings&) = delete;
    TSettings& operator=(const TSettings&) = delete;

    // The value with "\x07t" turned back into "@"; "0" beyond the stored values.
    std::string Get(int index) const;
    // Raises "cannot write to read-only TSettings class" on a read-only store.
    // A store that cannot be written raises too, unless WriteFailed is set.
    void Set(const std::string& text, int index);
    void SetNumber(long long number, int index);

    // The run ends before it began (the user would not name a first
    // application): from now on nothing is written, so the file stays as it was.
    void Discard() { m_discarded = true; }

    // Told the reason instead of raising when Set cannot write the store;
    // the value is kept in memory all the same.
    std::function<void(const std::string& reason)> WriteFailed;

    bool ReadOnly() const { return m_readOnly; }
    const QString& IniPath() const { return m_iniPath; }
    std::size_t ValueCount() const { return m_values.size(); }

    // The 37 defaults of the application's store, with the date-dependent ones
    // computed from today.
    static std::vector<std::string> ApplicationDefaults();
    // Where the application's store lives for this user.
    static QString DefaultIniPath();

    static constexpr const char* kFormatVersion = "1.3";

private:
    void load();
    void write() const;

    QString m_iniPath;
    std::vector<std::string> m_values;
    std::vector<std::string> m_defaults;
    bool m_readOnly;
    bool m_discarded = false;
};

} // namespace tv
