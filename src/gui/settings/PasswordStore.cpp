/*
 * Implements the password stores and the move of a clear-text SMTP password out of the author
 * profile. The keyring store turns each asynchronous QtKeychain job into a blocking call through
 * runJob, and probes the keyring only once, caching the answer for available(). The memory store
 * keeps a single key and value in the process. moveSmtpPasswordToKeyring reads the password from
 * the profile, writes it to a store and clears the profile's copy only after that write succeeds.
 */
#include "gui/settings/PasswordStore.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"

#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace tv::gui {

namespace {

// Runs a keychain job to its end; a keyring that does not answer within ten
// seconds counts as failed.
QKeychain::Error runJob(QKeychain::Job& job)
{
    // The job lives on the caller's stack, so it must not delete itself once it has finished.
    job.setAutoDelete(false);
    QEventLoop loop;
    // Set by the finished handler; it tells a real answer apart from the timeout quitting the
    // loop.
    bool done = false;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, [&] {
        done = true;
        loop.quit();
    });
    // The timer is parented to the loop, so it goes away with it when runJob returns.
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    job.start();
    // If the job finished during start(), the loop is skipped, since quit() came before exec() and
    // waiting would last the full ten seconds.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return done ? job.error() : QKeychain::OtherError;
}

} // namespace

TKeyringPasswordStore::TKeyringPasswordStore(QString service) : m_service(std::move(service)) {}

bool TKeyringPasswordStore::available()
{
    // The probe runs only on the first call; later calls return the cached answer even if the
    // keyring appears or disappears meanwhile.
    if (!m_available) {
        QKeychain::ReadPasswordJob job(m_service);
        job.setKey(smtpPasswordKey());
        const QKeychain::Error e = runJob(job);
        // EntryNotFound still counts as available, because the keyring answered; it simply holds
        // no SMTP password yet.
        m_available = e == QKeychain::NoError || e == QKeychain::EntryNotFound;
    }
    return *m_available;
}

std::optional<QString> TKeyringPasswordStore::read(const QString& key)
{
    QKeychain::ReadPasswordJob job(m_service);
    job.setKey(key);
    // Every error, including EntryNotFound and the timeout, gives nullopt, so callers cannot tell
    // "nothing stored" from a failure.
    if (runJob(job) != QKeychain::NoError)
        return std::nullopt;
    return job.textData();
}

bool TKeyringPasswordStore::write(const QString& key, const QString& password)
{
    QKeychain::WritePasswordJob job(m_service);
    job.setKey(key);
    job.setTextData(password);
    return runJob(job) == QKeychain::NoError;
}

bool TKeyringPasswordStore::remove(const QString& key)
{
    QKeychain::DeletePasswordJob job(m_service);
    job.setKey(key);
    const QKeychain::Error e = runJob(job);
    // Deleting an entry that is not there counts as success.
    return e == QKeychain::NoError || e == QKeychain::EntryNotFound;
}

std::optional<QString> TMemoryPasswordStore::read(const QString& key)
{
    // Only the key written last is held; reading any other key gives nullopt.
    if (!m_available || key != m_key)
        return std::nullopt;
    return m_value;
}

bool TMemoryPasswordStore::write(const QString& key, const QString& password)
{
    if (!m_available)
        return false;
    // A write replaces both the key and the value, so a second key drops the first.
    m_key = key;
    m_value = password;
    return true;
}

bool TMemoryPasswordStore::remove(const QString& key)
{
    // A different key leaves the stored value as it is, but the result still reflects only
    // availability.
    if (key == m_key)
        m_value.reset();
    return m_available;
}

void moveSmtpPasswordToKeyring(TApplicationList& list, IPasswordStore* store)
{
    TAuthorDetails& author = list.Author();
    // Nothing happens without a password in the profile, without a store, or when the store
    // reports no keyring.
    if (author.SmtpPassword().empty() || !store || !store->available())
        return;
    // The profile holds the password as CP1252 bytes, so it is converted before it is written; the
    // profile's copy is cleared only on success, so a failed write leaves it where it was.
    if (store->write(smtpPasswordKey(), cp1252ToQString(author.SmtpPassword())))
        author.SetSmtpPassword(std::string());
}

} // namespace tv::gui
