#include "gui/app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>

#include <unistd.h>

namespace tv::gui {

namespace {

const QByteArray kRequest = "raise\n";
const QByteArray kAnswer = "ok\n";

} // namespace

QString TSingleInstance::lockFilePath(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral(".tallyvane.lock"));
}

TSingleInstance::TSingleInstance(const QString& dataDir, QObject* parent)
    : QObject(parent), m_lockPath(lockFilePath(dataDir))
{
    // Per user and per working folder: two programs on one folder would
    // overwrite each other's "AutoSave.zov", two folders do not meet. The
    // canonical path, so that a symbolic link names the same folder.
    const QFileInfo info(dataDir);
    const QString canonical = info.canonicalFilePath();
    const QByteArray folder = (canonical.isEmpty() ? info.absoluteFilePath() : canonical).toUtf8();
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16);
    m_name = QStringLiteral("tallyvane-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

TSingleInstance::~TSingleInstance() = default;

std::optional<TSingleInstance::Result> TSingleInstance::knock(int answerTimeoutMs) const
{
    QLocalSocket socket;
    socket.connectToServer(m_name);
    if (!socket.waitForConnected(1000))
        return std::nullopt;
    socket.write(kRequest);
    socket.waitForBytesWritten(1000);
    QByteArray reply;
    while (!reply.contains('\n') && socket.waitForReadyRead(answerTimeoutMs))
        reply += socket.readAll();
    return reply == kAnswer ? Result::HandedOver : Result::NoAnswer;
}

TSingleInstance::Result TSingleInstance::start(int answerTimeoutMs)
{
    if (const auto answer = knock(answerTimeoutMs))
        return *answer;

    // The lock decides between starts that race, and stands when the socket
    // is gone; a lock whose program died is stale and taken over.
    m_lock = std::make_unique<QLockFile>(m_lockPath);
    m_lock->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    while (!m_lock->tryLock(100)) {
        if (m_lock->error() != QLockFile::LockFailedError) {
            // A folder we cannot write to: the socket alone must do.
            m_lock.reset();
            break;
        }
        // Another start holds the folder: it listens once it is up.
        if (const auto answer = knock(answerTimeoutMs))
            return *answer;
        if (waited.elapsed() > answerTimeoutMs)
            return Result::NoAnswer;
    }

    if (!listen())
        return knock(answerTimeoutMs).value_or(Result::NoAnswer);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                if (!s->readAll().contains('\n'))
                    return;
                s->write(kAnswer);
                s->flush();
                emit raiseRequested();
            });
        }
    });
    return Result::First;
}

bool TSingleInstance::listen()
{
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (m_server->listen(m_name))
        return true;
    // The socket file is only removed when nobody accepts on it: a program
    // that died leaves it behind, a live one must keep it.
    if (m_server->serverError() != QAbstractSocket::AddressInUseError || knock(1000))
        return false;
    QLocalServer::removeServer(m_name);
    return m_server->listen(m_name);
}

} // namespace tv::gui
