/*
 * Tests the single-instance guard that keeps one program per working folder. A TSingleInstance
 * built for a folder derives a local server name from it. start() reports First when it becomes
 * the instance for that folder, or NoAnswer when something listens under the name but gives no
 * answer within the given wait. The tests start a real second program, plant leftover socket and
 * lock files, and fill the listener's backlog with raw Unix-domain connections.
 */
#include "GuiTestSupport.h"

#include "gui/app/SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QSysInfo>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <vector>

using namespace tv::gui;

class GuiSingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void aSecondStartHandsOverAndEnds_data()
    {
        QTest::addColumn<bool>("symlinked");
        QTest::newRow("same path") << false;
        QTest::newRow("through a symbolic link") << true;
    }

    void aSecondStartHandsOverAndEnds()
    {
        QFETCH(bool, symlinked);
        QTemporaryDir dir;
        QTemporaryDir elsewhere;
        const QString link = elsewhere.filePath(QStringLiteral("link"));
        // The link lives in another temporary folder and points at dir.
        QVERIFY(QFile::link(dir.path(), link));
        TSingleInstance first(dir.path());
        QCOMPARE(first.start(), TSingleInstance::Result::First);
        // A folder reached through a symbolic link yields the same server name, so both paths
        // count as one working folder.
        QCOMPARE(TSingleInstance(link).serverName(), first.serverName());
        QSignalSpy raised(&first, &TSingleInstance::raiseRequested);

        QProcess second;
        // The real program started on the same data folder must hand over to the first instance
        // and end by itself.
        second.start(QStringLiteral(TALLYVANE_GUI_BINARY),
                     {QStringLiteral("--data-dir"), symlinked ? link : dir.path()});
        QVERIFY(second.waitForStarted(10000));
        // The first instance answers from its event loop, which must keep running.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        // The hand-over asks the first instance to raise exactly once.
        QCOMPARE(raised.count(), 1);
        // The second start created nothing in the working folder.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("AutoSave.zov"))));
    }

    void anInstanceThatDoesNotAnswerIsReported()
    {
        QTemporaryDir dir;
        // probe is never started; it only supplies the server name for the folder.
        TSingleInstance probe(dir.path());
        QLocalServer mute;
        // mute listens under that name but never reads or writes, so the second instance gets no
        // answer within the 300 passed to start.
        QVERIFY(mute.listen(probe.serverName()));
        TSingleInstance second(dir.path());
        QCOMPARE(second.start(300), TSingleInstance::Result::NoAnswer);
    }

    void otherWorkingFoldersRunSideBySide()
    {
        QTemporaryDir a;
        QTemporaryDir b;
        TSingleInstance first(a.path());
        TSingleInstance second(b.path());
        QCOMPARE(first.start(), TSingleInstance::Result::First);
        // Different folders give different names, so both instances are First.
        QCOMPARE(second.start(), TSingleInstance::Result::First);
        QVERIFY(first.serverName() != second.serverName());
    }

    void leftOversFromACrashAreTakenOver_data()
    {
        QTest::addColumn<bool>("socket");
        QTest::addColumn<bool>("lock");
        QTest::newRow("socket file") << true << false;
        QTest::newRow("lock file") << false << true;
        QTest::newRow("both") << true << true;
    }

    void leftOversFromACrashAreTakenOver()
    {
        QFETCH(bool, socket);
        QFETCH(bool, lock);
        QTemporaryDir dir;
        TSingleInstance probe(dir.path());
        // A socket file nobody listens on, as a killed program leaves it.
        QFile stale(QDir::tempPath() + QLatin1Char('/') + probe.serverName());
        if (socket) {
            QVERIFY(stale.open(QIODevice::WriteOnly));
            stale.close();
        }
        if (lock) {
            // The lock of a program that has ended.
            QProcess gone;
            // "true" exits at once, so its process id refers to a process that has ended when it
            // is written into the lock file.
            gone.start(QStringLiteral("true"));
            QVERIFY(gone.waitForStarted());
            const qint64 pid = gone.processId();
            QVERIFY(gone.waitForFinished());
            QFile file(TSingleInstance::lockFilePath(dir.path()));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // The lock file holds the process id, the program name and the host name, one per
            // line.
            file.write(QByteArray::number(pid) + "\ntallyvane\n" + QSysInfo::machineHostName().toUtf8() +
                       "\n");
        }
        TSingleInstance next(dir.path());
        QCOMPARE(next.start(), TSingleInstance::Result::First);
        // Removes the planted file in case the new instance left it.
        QFile::remove(stale.fileName());
    }

    void aLiveInstanceKeepsItsSocketWhenItCannotAnswerInTime()
    {
        QTemporaryDir dir;
        TSingleInstance first(dir.path());
        QCOMPARE(first.start(), TSingleInstance::Result::First);
        const QByteArray path = QFile::encodeName(QDir::tempPath() + QLatin1Char('/') + first.serverName());

        // Connections it has not accepted yet fill its queue, so that a new
        // one cannot even connect: the instance is busy, not gone.
        std::vector<int> queued;
        // Connects up to 256 times without blocking and stops at the first refused connect, once
        // the backlog is full. The failed descriptor is pushed too, so it is closed with the
        // others.
        for (int i = 0; i < 256; ++i) {
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
            QVERIFY(fd >= 0);
            sockaddr_un addr{};
            addr.sun_family = AF_UNIX;
            // addr was zero-filled and at most one byte less than sun_path is copied, so the path
            // stays terminated.
            std::memcpy(addr.sun_path, path.constData(),
                        std::min<std::size_t>(path.size(), sizeof addr.sun_path - 1));
            const int rc = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
            queued.push_back(fd);
            if (rc != 0)
                break;
        }

        TSingleInstance second(dir.path());
        // A busy instance must not be taken over as if it were gone.
        QVERIFY(second.start(300) != TSingleInstance::Result::First);
        for (const int fd : queued)
            ::close(fd);
        QVERIFY(QFileInfo::exists(QString::fromLocal8Bit(path)));
        // Once it has caught up, it is reached under its name as before.
        QLocalSocket client;
        client.connectToServer(first.serverName());
        QTRY_COMPARE_WITH_TIMEOUT(client.state(), QLocalSocket::ConnectedState, 10000);
    }
};

TV_GUI_TEST_MAIN(GuiSingleInstanceTest)
#include "GuiSingleInstanceTest.moc"
