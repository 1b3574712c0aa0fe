#pragma once

#include <QByteArray>
#include <QString>

#include <map>
#include <optional>

namespace tv {

// Which key generator libraries this user has approved: a path together with
// the SHA-256 of the file's content when it was approved. A database may come
// from anywhere, so a library it names is run only when this user chose or
// confirmed exactly that file. Kept in the group "KeyGeneratorTrust" of an
// INI file; in memory when the path is empty.
class TKeyGeneratorTrust
{
public:
    explicit TKeyGeneratorTrust(QString iniPath = {});

    // This user's own approvals, in the user's configuration. Never a data
    // folder's settings: a folder received from someone else must not bring
    // its approvals along.
    static QString UserIniPath();

    // Hex SHA-256 of the file's content; none when it cannot be read.
    static std::optional<QByteArray> FileHash(const QString& path);

    // True when `path` was approved and the file still has that content.
    bool IsApproved(const QString& path) const;
    // Records the file's present content as approved; false when unreadable.
    bool Approve(const QString& path);
    void Revoke(const QString& path);

    const QString& IniPath() const { return m_iniPath; }

private:
    static QString key(const QString& path);
    std::optional<QByteArray> recorded(const QString& path) const;

    QString m_iniPath;
    std::map<QString, QByteArray> m_memory;
};

} // namespace tv
