/*
 * Records which key generator files this user approved: the SHA-256 hex digest of the file is
 * stored under the hex-encoded absolute path, either in an INI file or, when the INI path is
 * empty, in a map in memory. Approve hashes the file as it is now and stores the digest.
 * IsApproved hashes the file again and compares, so any change to its content drops the approval.
 * Revoke erases the entry, and every INI access opens the file afresh through QSettings.
 */
#include "keygen/KeyGeneratorTrust.h"

#include "core/Settings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace tv {

namespace {
const QString kGroup = QStringLiteral("KeyGeneratorTrust");
}

TKeyGeneratorTrust::TKeyGeneratorTrust(QString iniPath) : m_iniPath(std::move(iniPath)) {}

QString TKeyGeneratorTrust::UserIniPath()
{
    // The settings file of a start without a data folder of its own, where
    // approvals have always been kept.
    return TSettings::DefaultIniPath();
}

std::optional<QByteArray> TKeyGeneratorTrust::FileHash(const QString& path)
{
    QFile f(path);
    // Directories, missing files and files that cannot be opened give no hash.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&f))
        return std::nullopt;
    // QByteArray::toHex yields lowercase hex, the same form Approve stores, so IsApproved can
    // compare byte for byte.
    return hash.result().toHex();
}

// Paths hold '/', which QSettings takes for groups: store them hex-encoded.
QString TKeyGeneratorTrust::key(const QString& path)
{
    // Relative paths and "." or ".." segments are resolved first, so "a/../b.so" with working
    // folder /x gets the key of "/x/b.so". Symbolic links are not resolved.
    return QString::fromLatin1(QDir::cleanPath(QFileInfo(path).absoluteFilePath()).toUtf8().toHex());
}

std::optional<QByteArray> TKeyGeneratorTrust::recorded(const QString& path) const
{
    if (m_iniPath.isEmpty()) {
        const auto it = m_memory.find(key(path));
        if (it == m_memory.end())
            return std::nullopt;
        return it->second;
    }
    QSettings ini(m_iniPath, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    const QVariant v = ini.value(key(path));
    if (!v.isValid())
        return std::nullopt;
    // The value was stored as a QString of Latin-1 hex and is turned back into bytes to compare
    // with FileHash.
    return v.toString().toLatin1();
}

bool TKeyGeneratorTrust::IsApproved(const QString& path) const
{
    const auto want = recorded(path);
    // A missing or empty recorded value never matches, whatever the file holds.
    if (!want || want->isEmpty())
        return false;
    const auto have = FileHash(path);
    return have && *have == *want;
}

bool TKeyGeneratorTrust::Approve(const QString& path)
{
    const auto hash = FileHash(path);
    if (!hash)
        return false;
    if (m_iniPath.isEmpty()) {
        m_memory[key(path)] = *hash;
        return true;
    }
    // The INI's folder is created first so that QSettings can write a new file there.
    QDir().mkpath(QFileInfo(m_iniPath).absolutePath());
    QSettings ini(m_iniPath, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    ini.setValue(key(path), QString::fromLatin1(*hash));
    ini.endGroup();
    ini.sync();
    // True only when sync reported no error writing the approval.
    return ini.status() == QSettings::NoError;
}

void TKeyGeneratorTrust::Revoke(const QString& path)
{
    if (m_iniPath.isEmpty()) {
        m_memory.erase(key(path));
        return;
    }
    QSettings ini(m_iniPath, QSettings::IniFormat);
    ini.beginGroup(kGroup);
    ini.remove(key(path));
}

} // namespace tv
