#include "GuiTestSupport.h"

#include "gui/app/SingleInstance.h"

#include <QLocalServer>
#include <QProcess>
#include <QSignalSpy>

using namespace tv::gui;

class GuiSingleInstanceTest : public QObject
{
    Q_OBJECT

private slots:
    void aSecondStartHandsOverAndEnds()
    {
        QTemporaryDir dir;
        TSingleInstance first(dir.path());
        QCOMPARE(first.start(), TSingleInstance::Result::First);
        QSignalSpy raised(&first, &TSingleInstance::raiseRequested);

        QProcess second;
        second.start(QStringLiteral(TALLYVANE_GUI_BINARY), {QStringLiteral("--data-dir"), dir.path()});
        QVERIFY(second.waitForStarted(10000));
        // The first instance answers from its event loop, which must keep running.
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 30000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(raised.count(), 1);
        // The second start created nothing in the working folder.
        QVERIFY(!QFileInfo::exists(dir.filePath(QStringLiteral("AutoSave.zov"))));
    }

    void anInstanceThatDoesNotAnswerIsReported()
    {
        QTemporaryDir dir;
        TSingleInstance probe(dir.path());
        QLocalServer mute;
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
        QCOMPARE(second.start(), TSingleInstance::Result::First);
        QVERIFY(first.serverName() != second.serverName());
    }

    void aLeftOverSocketFromACrashIsTakenOver()
    {
        QTemporaryDir dir;
        TSingleInstance probe(dir.path());
        // A socket file nobody listens on, as a killed program leaves it.
        QFile stale(QDir::tempPath() + QLatin1Char('/') + probe.serverName());
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.close();
        TSingleInstance next(dir.path());
        QCOMPARE(next.start(), TSingleInstance::Result::First);
        QFile::remove(stale.fileName());
    }
};

TV_GUI_TEST_MAIN(GuiSingleInstanceTest)
#include "GuiSingleInstanceTest.moc"
