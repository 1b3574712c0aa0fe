#include "gui/app/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

#include <unistd.h>

namespace tv::gui {

namespace {

const QByteArray kRequest = "raise\n";
const QByteArray kAnswer = "ok\n";

} // namespace

TSingleInstance::TSingleInstance(const QString& dataDir, QObject* parent) : QObject(parent)
{
    // Per user and per working folder: two programs on one folder would
    // overwrite each other's "AutoSave.zov", two folders do not meet.
    const QByteArray folder = QFileInfo(dataDir).absoluteFilePath().toUtf8();
    const QByteArray hash = QCryptographicHash::hash(folder, QCryptographicHash::Sha1).toHex().left(16);
    m_name = QStringLiteral("tallyvane-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

TSingleInstance::~TSingleInstance() = default;

TSingleInstance::Result TSingleInstance::start(int answerTimeoutMs)
{
    {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(1000)) {
            socket.write(kRequest);
            socket.waitForBytesWritten(1000);
            QByteArray reply;
            while (!reply.contains('\n') && socket.waitForReadyRead(answerTimeoutMs))
                reply += socket.readAll();
            return reply == kAnswer ? Result::HandedOver : Result::NoAnswer;
        }
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name)) {
        // Nobody answered, so the socket file was left by a program that died.
        QLocalServer::removeServer(m_name);
        m_server->listen(m_name);
    }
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

} // namespace tv::gui
