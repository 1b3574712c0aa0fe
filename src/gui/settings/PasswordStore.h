#pragma once

#include <QString>

#include <optional>

namespace tv {
class TApplicationList;
} // namespace tv

namespace tv::gui {

// Where the SMTP password is kept. The desktop keyring when there is one;
// otherwise the database file keeps it, as older versions did.
class IPasswordStore
{
public:
    virtual ~IPasswordStore() = default;
    virtual bool available() = 0;
    // nullopt when nothing is stored or the store failed.
    virtual std::optional<QString> read(const QString& key) = 0;
    virtual bool write(const QString& key, const QString& password) = 0;
    virtual bool remove(const QString& key) = 0;
};

// The desktop keyring through QtKeychain (Secret Service or KWallet). Its
// calls are asynchronous; they are waited for here because a password is
// needed at once and the keyring answers quickly.
class TKeyringPasswordStore : public IPasswordStore
{
public:
    explicit TKeyringPasswordStore(QString service = QStringLiteral("Tallyvane"));
    bool available() override;
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& password) override;
    bool remove(const QString& key) override;

private:
    QString m_service;
    std::optional<bool> m_available;
};

// Nothing leaves the process: for tests, and a stand-in with available()
// false for systems without a keyring.
class TMemoryPasswordStore : public IPasswordStore
{
public:
    explicit TMemoryPasswordStore(bool isAvailable = true) : m_available(isAvailable) {}
    bool available() override { return m_available; }
    std::optional<QString> read(const QString& key) override;
    bool write(const QString& key, const QString& password) override;
    bool remove(const QString& key) override;

private:
    bool m_available;
    std::optional<QString> m_value;
    QString m_key;
};

// The one key the SMTP password is stored under.
inline QString smtpPasswordKey()
{
    return QStringLiteral("SMTP password");
}

// A password that a database file still holds in clear moves to the keyring
// (when there is one) and leaves the file at the next save.
void moveSmtpPasswordToKeyring(TApplicationList& list, IPasswordStore* store);

} // namespace tv::gui
