/*
 * Keeps the program's settings as numbered entries in a QSettings INI file, each value encrypted
 * with Botan's Blowfish and stored as text in a 64-symbol alphabet. TGlobalBlowFish is a
 * process-wide singleton that must be created before a TSettings with a file path is constructed
 * or written, because load() and write() both fetch it through GetSingleton. A TSettings starts
 * from its defaults, overlays what load() reads, and rewrites the whole file on every Set and in
 * its destructor. "@" is swapped for a two-character marker when a value is stored and restored by
 * Get. Encoded values longer than 30 characters are split into extra "n_k" entries that load()
 * joins again.
 */
#include "core/Settings.h"

#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/DayNumber.h"
#include "core/Money.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <botan/block_cipher.h>
#include <botan/secmem.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

namespace tv {

namespace {

// Same in every installation. It only keeps the stored values from being read
// at a glance; anyone with this program can decrypt them.
constexpr const char* kBuiltInKey = "q7Vd2KxR9mLw4TzB8hNc3YpF6sGj1UaE5oXi0bQeMtHrZvWnPkC";

// The Blowfish block size in bytes; padding in Encrypt and the length checks in Decrypt depend on
// it.
constexpr std::size_t kBlockSize = 8;
// Longest encoded text per INI entry. A 70-character value is stored as "n" (0-29), "n_0" (30-59)
// and "n_1" (60-69).
constexpr int kPieceLength = 30;
// Values written before this format version are not encrypted.
constexpr float kFirstEncryptedFormat = 1.29f;

const QString kVersionName = QStringLiteral("Version");
// A file can carry its own key under this name instead of the built-in one.
const QString kKeyOverrideName = QStringLiteral("Security/SettingsKey");

// The position of each symbol is its six-bit value; digits come first and '-' is used, so the text
// does not match standard Base64.
constexpr std::array<char, 64> kAlphabet = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'A', 'B', 'C',
                                            'D', 'E', 'F', 'G', 'H', 'I', 'J', 'K', 'L', 'M', 'N', 'O', 'P',
                                            'Q', 'R', 'S', 'T', 'U', 'V', 'W', 'X', 'Y', 'Z', 'a', 'b', 'c',
                                            'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p',
                                            'q', 'r', 's', 't', 'u', 'v', 'w', 'x', 'y', 'z', '+', '-'};

// Returns -1 for a character outside the alphabet, which fromText turns into an exception.
int alphabetIndex(char c)
{
    for (std::size_t i = 0; i < kAlphabet.size(); ++i)
        if (kAlphabet[i] == c)
            return static_cast<int>(i);
    return -1;
}

// Each 3-byte group becomes 4 symbols, and a final group of n bytes becomes n+1 symbols, with no
// padding characters. A 16-byte ciphertext gives 5×4 + 3 = 23 symbols.
std::string toText(const Botan::secure_vector<std::uint8_t>& bytes)
{
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (n > 1)
            group |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (n > 2)
            group |= bytes[i + 2];
        // Emits the top six bits first; for a partial group the unused low bits are zero.
        for (std::size_t k = 0; k <= n; ++k)
            out.push_back(kAlphabet[(group >> (18 - 6 * k)) & 0x3F]);
    }
    return out;
}

Botan::secure_vector<std::uint8_t> fromText(const std::string& text)
{
    // A last group of one character cannot hold a whole byte.
    if (text.size() % 4 == 1)
        throw std::runtime_error("Blowfish: Input not valid - bad length");
    // A remainder of 2 symbols gives 1 byte and a remainder of 3 gives 2, mirroring toText.
    Botan::secure_vector<std::uint8_t> out;
    out.reserve(text.size() / 4 * 3 + 2);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const std::size_t chars = std::min<std::size_t>(4, text.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < chars; ++k) {
            const int v = alphabetIndex(text[i + k]);
            if (v < 0)
                throw std::runtime_error("Blowfish: Input not valid - unknown character");
            group |= static_cast<std::uint32_t>(v) << (18 - 6 * k);
        }
        // chars − 1 bytes per group: 4 symbols give 3 bytes, and the leftover low bits are
        // dropped.
        for (std::size_t k = 0; k + 1 < chars; ++k)
            out.push_back(static_cast<std::uint8_t>(group >> (16 - 8 * k)));
    }
    return out;
}

std::unique_ptr<Botan::BlockCipher> keyedCipher(const std::string& key)
{
    // create_or_throw throws when the linked Botan lacks Blowfish; set_key throws for key lengths
    // Blowfish rejects.
    auto cipher = Botan::BlockCipher::create_or_throw("Blowfish");
    cipher->set_key(reinterpret_cast<const std::uint8_t*>(key.data()), key.size());
    return cipher;
}

std::unique_ptr<TGlobalBlowFish>& singleton()
{
    // A function-local holder exists on first use, whatever the order of static initialisation.
    static std::unique_ptr<TGlobalBlowFish> instance;
    return instance;
}

// The key of the store in `ini`: its own setting when it has one.
std::string storeKey(const QSettings& ini)
{
    // An empty or absent override uses DefaultKey(). load() and write() both call this on the same
    // file, so a file that names its own key is read and rewritten with that key.
    const QString key = ini.value(kKeyOverrideName).toString();
    return key.isEmpty() ? TGlobalBlowFish::DefaultKey() : qStringToCp1252(key);
}

QString valueName(std::size_t n)
{
    return QString::number(n);
}

QString pieceName(std::size_t n, int piece)
{
    // Piece names look like "4_0", "4_1" for value 4.
    return QStringLiteral("%1_%2").arg(n).arg(piece);
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to)
{
    // The search resumes after the inserted text, so a replacement that contains `from` is not
    // scanned again.
    for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
        text.replace(pos, from.size(), to);
    return text;
}

// "@" would otherwise have to survive every layer below; the store keeps it
// as character 7 followed by "t".
const std::string kAtStandIn = std::string("\x07") + "t";

// Always at least four digits: year 987 becomes "0987".
std::string fourDigitYear(int year)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d", year);
    return buf;
}

} // namespace

// ---------------------------------------------------------------------------

void TGlobalBlowFish::Create()
{
    // A second Create throws; Destroy followed by Create is allowed.
    if (singleton())
        throw std::logic_error("Singleton already created in Singleton::GetSingleton");
    singleton().reset(new TGlobalBlowFish());
}

void TGlobalBlowFish::Destroy()
{
    // Destroying an empty holder does nothing.
    singleton().reset();
}

TGlobalBlowFish& TGlobalBlowFish::GetSingleton()
{
    // Reached from load() and write(), so a TSettings with a path throws std::logic_error when
    // Create was never called.
    if (!singleton())
        throw std::logic_error("No Singleton created in Singleton::GetSingleton");
    return *singleton();
}

bool TGlobalBlowFish::Exists()
{
    return static_cast<bool>(singleton());
}

std::string TGlobalBlowFish::Encrypt(const std::string& text, const std::string& key) const
{
    // Empty stays empty in both directions, so empty values skip the cipher and still round-trip.
    if (text.empty())
        return {};
    // fill is always 1 to 8: 5 bytes get 3 bytes of value 3, and 8 bytes get a whole extra block
    // of value 8, so Decrypt can always strip at least one byte.
    const std::size_t fill = kBlockSize - text.size() % kBlockSize;
    Botan::secure_vector<std::uint8_t> data(text.begin(), text.end());
    data.insert(data.end(), fill, static_cast<std::uint8_t>(fill));

    auto cipher = keyedCipher(key);
    // Each 8-byte block is encrypted on its own, in place, with no chaining.
    cipher->encrypt_n(data.data(), data.data(), data.size() / kBlockSize);
    // Wipes the key schedule before the cipher object is destroyed.
    cipher->clear();
    return toText(data);
}

std::string TGlobalBlowFish::Decrypt(const std::string& text, const std::string& key) const
{
    if (text.empty())
        return {};
    Botan::secure_vector<std::uint8_t> data = fromText(text);
    // Checked after decoding, because a valid symbol text can still decode to fewer than 8 bytes
    // or a partial block.
    if (data.size() < kBlockSize)
        throw std::runtime_error("Blowfish: Input not valid - too short");
    if (data.size() % kBlockSize != 0)
        throw std::runtime_error("Blowfish: Input not valid - incomplete block");

    auto cipher = keyedCipher(key);
    cipher->decrypt_n(data.data(), data.data(), data.size() / kBlockSize);
    cipher->clear();

    const std::uint8_t last = data.back();
    // A last byte of 1 to 8 removes that many bytes; any other value removes one. A wrong key
    // therefore returns garbage text rather than throwing.
    const std::size_t fill = (last >= 1 && last <= kBlockSize) ? last : 1;
    return std::string(data.begin(), data.end() - static_cast<std::ptrdiff_t>(fill));
}

std::string TGlobalBlowFish::DefaultKey()
{
    return kBuiltInKey;
}

// ---------------------------------------------------------------------------

TSettings::TSettings(QString iniPath, std::vector<std::string> defaults, bool readOnly)
    : m_iniPath(std::move(iniPath)), m_values(defaults), m_defaults(std::move(defaults)), m_readOnly(readOnly)
{
    // load() falls back to m_defaults on any file error, so an empty default set would leave no
    // values at all.
    if (m_defaults.empty())
        throw std::logic_error("no default values specified for TSettings class");
    load();
}

TSettings::~TSettings()
{
    try {
        // write() does nothing for read-only, discarded or pathless settings.
        write();
    } catch (...) {
        // Losing the last layout change beats terminating on the way out.
    }
}

std::string TSettings::Get(int index) const
{
    // Any index outside the stored values, negative ones included, reads as "0", which numeric
    // callers take as zero.
    if (index < 0 || static_cast<std::size_t>(index) >= m_values.size())
        return "0";
    return replaceAll(m_values[static_cast<std::size_t>(index)], kAtStandIn, "@");
}

void TSettings::Set(const std::string& text, int index)
{
    // Throws before anything changes, so a read-only instance keeps its loaded values.
    if (m_readOnly)
        throw std::logic_error("cannot write to read-only TSettings class");
    if (index < 0)
        throw std::out_of_range("negative settings index");
    // Missing slots up to the index are filled with empty strings; write() stores them as empty
    // entries.
    while (m_values.size() <= static_cast<std::size_t>(index))
        m_values.emplace_back();
    m_values[static_cast<std::size_t>(index)] = replaceAll(text, "@", kAtStandIn);
    // With no WriteFailed handler, a write error reaches the caller; with one, the handler gets
    // the message. Either way the new value stays in memory.
    if (!WriteFailed) {
        write();
        return;
    }
    try {
        write();
    } catch (const std::exception& e) {
        WriteFailed(e.what());
    }
}

void TSettings::SetNumber(long long number, int index)
{
    // For example, -5 is stored as "-5".
    Set(std::to_string(number), index);
}

std::vector<std::string> TSettings::ApplicationDefaults()
{
    // Slots not assigned below stay empty strings.
    std::vector<std::string> d(kSettingCount);
    d[kSetShowUnpaidAtStart] = "1";
    d[kSetStartCount] = "0";
    d[kSetWindowHeight] = "600";
    d[kSetWindowWidth] = "800";
    d[kSetActiveTab] = "1";
    d[kSetApplicationSelector] = "0";
    d[kSetOnlyCurrentApplication] = "1";
    d[kSetWindowTop] = "0";
    d[kSetWindowLeft] = "0";
    d[kSetColumnVisibility] = "1\\1\\0\\1\\1\\1\\1\\1\\0\\0\\1\\0\\0\\0\\0\\1\\0\\0\\0\\1\\0\\0\\";
    d[kSetOldColumnWidths] =
        "75\\66\\66\\86\\72\\79\\105\\84\\30\\30\\68\\30\\30\\30\\30\\83\\30\\30\\30\\45\\30\\30\\";
    d[kSetColumnLayout] = kDefaultColumnLayout;

    // The statistics range runs from the month 90 days ago to today's month, so it can start in
    // the previous year.
    const TDay today = TClock::today();
    const QDate end = qdateFromDay(today);
    const QDate start = qdateFromDay(today - 90);
    d[kSetStatsStartMonth] = std::to_string(start.month());
    d[kSetStatsStartYear] = fourDigitYear(start.year());
    d[kSetStatsEndMonth] = std::to_string(end.month());
    d[kSetStatsEndYear] = fourDigitYear(end.year());

    d[kSetSortColumn] = "1";
    d[kSetSortDirection] = "1";
    d[kSetDefaultDaysToPay] = "14";
    d[kSetSendAutomatically] = "0";
    // Left empty so the TLS mode follows the port.
    d[kSetSmtpTlsMode] = ""; // chosen by the port
    d[kSetStatsStep] = "3";
    d[kSetStatsStepUnit] = "1";
    return d;
}

QString TSettings::DefaultIniPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Pellmoor/voz.ini");
}

void TSettings::load()
{
    // No path means no file: the values stay at their defaults, and write() skips as well.
    if (m_iniPath.isEmpty())
        return;
    const TGlobalBlowFish& blowfish = TGlobalBlowFish::GetSingleton();

    try {
        const QFileInfo file(m_iniPath);
        // A missing file is not an error and just reads as empty; an existing path that is not a
        // readable file resets all values to the defaults.
        if (file.exists() && (!file.isFile() || !file.isReadable()))
            throw std::runtime_error("settings file not readable");
        const QSettings ini(m_iniPath, QSettings::IniFormat);
        float format = 1.0f;
        // A file without "Version" counts as format 1.0, so its values are read as plain text.
        if (ini.contains(kVersionName))
            format = ParseDecimal(qStringToCp1252(ini.value(kVersionName).toString()), 2);
        // "1.28" reads plain; "1.29" or any later version reads encrypted.
        const bool encrypted = format >= kFirstEncryptedFormat;
        const std::string key = storeKey(ini);

        // Numbering may start at "0" or "1"; reading stops at the first missing number, so a gap
        // hides every later entry.
        std::size_t n = ini.contains(valueName(0)) ? 0 : 1;
        for (; ini.contains(valueName(n)); ++n) {
            // Numbers are consecutive and the defaults are non-empty, so the vector lags n by at
            // most one entry and grows here for entries beyond the defaults.
            if (m_values.size() == n)
                m_values.emplace_back();
            std::string joined = qStringToCp1252(ini.value(valueName(n)).toString());
            // Pieces "n_0", "n_1" and so on are appended in order until the first missing one.
            for (int piece = 0; ini.contains(pieceName(n, piece)); ++piece)
                joined += qStringToCp1252(ini.value(pieceName(n, piece)).toString());
            if (!encrypted) {
                m_values[n] = joined;
                continue;
            }
            try {
                // A value that fails to decrypt keeps what it had before: its default, or an empty
                // string for an entry beyond the defaults.
                m_values[n] = blowfish.Decrypt(joined, key);
            } catch (const std::exception&) {
                // Only this value is damaged; it keeps its default.
            }
        }
        // Lines QSettings cannot parse are skipped, not treated as an error:
        // it reports them only to the first reader of a file, so whether the
        // store fell back would depend on who looked before.
        if (ini.status() == QSettings::AccessError)
            throw std::runtime_error("settings file not readable");
    } catch (const std::exception&) {
        // Any file-level failure discards everything read so far, not just the failing value.
        m_values = m_defaults;
    }
}

void TSettings::write() const
{
    if (m_readOnly || m_discarded || m_iniPath.isEmpty())
        return;
    const TGlobalBlowFish& blowfish = TGlobalBlowFish::GetSingleton();

    // Create the file owner-only before anything is put into it; rewrites keep
    // the permissions of the file they replace.
    if (!QFileInfo::exists(m_iniPath)) {
        // The parent folder may not exist yet on first run.
        QDir().mkpath(QFileInfo(m_iniPath).absolutePath());
        QFile file(m_iniPath);
        // Creates an empty file so that its permissions can be set before any value is written.
        if (file.open(QIODevice::WriteOnly))
            file.close();
    }
    QFile::setPermissions(m_iniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);

    QSettings ini(m_iniPath, QSettings::IniFormat);
    // The key is read from the same file, so an override already stored there is kept for the
    // rewrite.
    const std::string key = storeKey(ini);
    for (std::size_t n = 0; n < m_values.size(); ++n) {
        // The encoded text uses only ASCII symbols, so Latin-1 conversion keeps it intact.
        const QString encrypted = QString::fromLatin1(blowfish.Encrypt(m_values[n], key));
        ini.setValue(valueName(n), encrypted.left(kPieceLength));
        int piece = 0;
        // A 50-character text writes "n_0" (30-49) and leaves piece at 1.
        for (qsizetype pos = kPieceLength; pos < encrypted.size(); pos += kPieceLength, ++piece)
            ini.setValue(pieceName(n, piece), encrypted.mid(pos, kPieceLength));
        // Removes pieces left by a longer earlier value, from the first unused piece number up to
        // the first gap.
        for (; ini.contains(pieceName(n, piece)); ++piece)
            ini.remove(pieceName(n, piece));
    }
    // Marks the file as encrypted, so the next load() decrypts.
    ini.setValue(kVersionName, QString::fromLatin1(kFormatVersion));
    ini.sync();
    // Set again after sync, so the file on disk ends owner-only whatever sync did to it.
    QFile::setPermissions(m_iniPath, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Set passes this to WriteFailed or the caller; the destructor swallows it.
    if (ini.status() == QSettings::AccessError)
        throw std::runtime_error("Failed to write the settings to " + m_iniPath.toStdString());
}

} // namespace tv
