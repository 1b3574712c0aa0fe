#include "GuiTestSupport.h"

#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/customers/AddCustomerForm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>

#include <csignal>
#include <cstdio>
#include <functional>
#include <sys/resource.h>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// The General Notes as the user types them: the window stores them before every save.
void setNotes(TMainWindow& w, const QString& text)
{
    w.notesPage().findChild<QPlainTextEdit*>(QStringLiteral("notesMemo"))->setPlainText(text);
}

// Runs `act` on the next modal window of type T as soon as it is up.
template <typename T> void whenModal(std::function<void(T*)> act, int tries = 1000)
{
    QTimer::singleShot(5, [act = std::move(act), tries]() mutable {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            act(w);
            return;
        }
        if (tries > 0)
            whenModal<T>(std::move(act), tries - 1);
    });
}

// Adds a customer the way the user does: the command and its dialog.
void addCustomerByDialog(TMainWindow& w, const QString& lastName)
{
    whenModal<TAddCustomerForm>([lastName](TAddCustomerForm* form) {
        form->lastNameEdit()->setText(lastName);
        form->newsletterBox()->setChecked(false);
        form->okButton()->click();
    });
    w.action(TCommand::AddCustomer)->trigger();
}

// The working file of `dataDir` read as a new start reads it; nullptr when unreadable.
std::unique_ptr<TApplicationList> readSaved(const QString& dataDir)
{
    TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_BUILD_DATA_DIR);
    o.paths.dataDir = dataDir;
    auto list = std::make_unique<TApplicationList>(std::move(o));
    if (!list->LoadFromFile(list->Paths().dataFile(QStringLiteral("AutoSave.zov"))))
        return nullptr;
    return list;
}

// The last names in the working file of `dataDir`.
QStringList savedLastNames(const QString& dataDir)
{
    const auto list = readSaved(dataDir);
    if (!list)
        return {QStringLiteral("<unreadable>")};
    QStringList names;
    for (const TKunde* c : list->AllCustomers())
        names << QString::fromStdString(c->LastName());
    names.sort();
    return names;
}

// A window started on `dataDir` as the program starts it (settings in the
// folder); nullptr when the start failed.
std::unique_ptr<TMainWindow> startOn(const QString& dataDir, TScriptedUserInterface& ui,
                                     TMemoryPasswordStore& passwords)
{
    TMainWindow::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_BUILD_DATA_DIR);
    o.paths.dataDir = dataDir;
    o.ui = &ui;
    o.passwords = &passwords;
    o.settings = std::make_unique<TSettings>(QDir(dataDir).filePath(QStringLiteral("settings.ini")),
                                             TSettings::ApplicationDefaults());
    TNewStationery::setNextAnswer(QStringLiteral("Alpha"));
    auto w = std::make_unique<TMainWindow>(std::move(o));
    return w->startUp() ? std::move(w) : nullptr;
}

// Our own temporary files in a working folder.
QStringList temporaryFiles(const QString& dataDir)
{
    return QDir(dataDir).entryList({QStringLiteral(".AutoSave*")}, QDir::Files | QDir::Hidden);
}

// The child's part of the kill tests. "add": adds a customer, says "saved"
// once the autosave has written it and waits to be killed. "churn": changes
// and saves without end, so that a kill lands in the middle of a write.
int runChild(const QString& mode, const QString& dataDir)
{
    TScriptedUserInterface ui;
    TMemoryPasswordStore passwords(false);
    auto w = startOn(dataDir, ui, passwords);
    if (!w)
        return 2;
    w->autosave().setIntervals(100, 1000);
    if (mode == QLatin1String("add")) {
        // Only a write with nothing left to save holds the customer: one the
        // start-up began may end after the customer was added.
        QObject::connect(&w->autosave(), &TAutosave::written, [&w](bool ok) {
            if (ok && w->autosave().dirty())
                return;
            std::printf(ok ? "saved\n" : "failed\n");
            std::fflush(stdout);
        });
        addCustomerByDialog(*w, QStringLiteral("Survivor"));
    } else {
        auto* churn = new QTimer(w.get());
        // The count lives in the handler: this block ends before the loop runs.
        QObject::connect(churn, &QTimer::timeout, [&w, n = 0]() mutable {
            setNotes(*w, QString(1000 + (n++ % 7) * 5000, QLatin1Char('n')));
            w->saveNow();
        });
        churn->start(1);
        std::printf("churning\n");
        std::fflush(stdout);
    }
    return QApplication::exec();
}

// Starts this program as a child in `mode` on `dataDir` and waits for its first line.
bool startChild(QProcess& child, const QString& mode, const QString& dataDir, QByteArray* firstLine)
{
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), mode, dataDir});
    if (!child.waitForStarted(10000))
        return false;
    for (int i = 0; i < 600 && !child.canReadLine(); ++i)
        child.waitForReadyRead(100);
    *firstLine = child.readLine().trimmed();
    return true;
}

} // namespace

class GuiAutosaveTest : public QObject
{
    Q_OBJECT

private slots:
    void aChangeIsWrittenSoonAfterwardsOffTheWindowsThread()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->autosave().setIntervals(200, 5000);
        QSignalSpy written(&w->autosave(), &TAutosave::written);
        addCustomerByDialog(*w, QStringLiteral("Lee"));
        // Not at once: the save follows the quiet time.
        QVERIFY(w->autosave().dirty());
        QVERIFY(!QFileInfo::exists(w->autoSavePath()));
        QTRY_COMPARE_WITH_TIMEOUT(written.count(), 1, 10000);
        QCOMPARE(written.at(0).at(0).toBool(), true);
        QVERIFY(!w->autosave().dirty());
        QCOMPARE(savedLastNames(f.dir.path()), QStringList{QStringLiteral("Lee")});
        QCOMPARE(temporaryFiles(f.dir.path()), QStringList());

        // A bulk change saves at once, and the next plain change waits again.
        setNotes(*w, QStringLiteral("bulk"));
        w->changedInBulk();
        QTRY_COMPARE_WITH_TIMEOUT(written.count(), 2, 10000);
        addCustomerByDialog(*w, QStringLiteral("Kim"));
        QTest::qWait(50);
        QVERIFY(w->autosave().dirty());
        QCOMPARE(written.count(), 2);
        QTRY_COMPARE_WITH_TIMEOUT(written.count(), 3, 10000);
        QCOMPARE(savedLastNames(f.dir.path()), (QStringList{QStringLiteral("Kim"), QStringLiteral("Lee")}));
    }

    void changesThatGoOnAreWrittenByTheLatestInterval()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->autosave().setIntervals(400, 1000);
        QSignalSpy written(&w->autosave(), &TAutosave::written);
        QElapsedTimer clock;
        clock.start();
        // A change every 100 ms never leaves the quiet time to pass.
        while (written.isEmpty() && clock.elapsed() < 8000) {
            setNotes(*w, QString::number(clock.elapsed()));
            QTest::qWait(100);
        }
        QCOMPARE(written.count(), 1);
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString::number(clock.elapsed())));
    }

    void fileSaveWritesAtOnceAndAnUnchangedDatabaseIsNotWrittenAgain()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->autosave().setIntervals(50, 1000);
        QAction* save = w->action(QStringLiteral("SaveDatabase"));
        QCOMPARE(save->shortcut(), QKeySequence(QKeySequence::Save));
        QVERIFY(save->isEnabled());
        QSignalSpy written(&w->autosave(), &TAutosave::written);
        save->trigger();
        w->autosave().waitForWrite();
        QCOMPARE(written.count(), 1);
        QVERIFY(QFileInfo::exists(w->autoSavePath()));

        // A change that changes nothing leads to no second write.
        w->changed();
        QTest::qWait(300);
        save->trigger();
        w->autosave().waitForWrite();
        QCOMPARE(written.count(), 1);
        QVERIFY(!w->autosave().dirty());
    }

    void aSaveAskedForDuringAWriteFollowsIt()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->autosave().setIntervals(10, 1000);
        QSignalSpy written(&w->autosave(), &TAutosave::written);
        setNotes(*w, QStringLiteral("first"));
        w->saveNow();
        setNotes(*w, QStringLiteral("second"));
        w->saveNow();
        QTRY_COMPARE_WITH_TIMEOUT(written.count(), 2, 10000);
        const auto read = readSaved(f.dir.path());
        QVERIFY(read);
        QCOMPARE(read->GeneralNotes(), std::string("second"));
    }

    void typingInTheNotesCountsAsAChangeAndClosingWritesWhatIsLeft()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        // Long intervals: only closing can write it.
        w->autosave().setIntervals(60000, 60000);
        auto* memo = w->notesPage().findChild<QPlainTextEdit*>(QStringLiteral("notesMemo"));
        QVERIFY(memo);
        QTest::keyClicks(memo, QStringLiteral("call the printer"));
        QVERIFY(w->autosave().dirty());
        QVERIFY(w->close());
        const auto read = readSaved(f.dir.path());
        QVERIFY(read);
        QCOMPARE(read->GeneralNotes(), std::string("call the printer"));
    }

    void aFailedWriteNamesTheSystemsReasonOnceAndIsTriedAgain()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->autosave().setIntervals(10, 200);
        QSignalSpy written(&w->autosave(), &TAutosave::written);
        // A file size limit fails the write part-way, as a full disk does.
        setNotes(*w, QString(60000, QLatin1Char('x')));
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit small = old;
        small.rlim_cur = 4096;
        std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &small);
        w->saveNow();
        QTRY_VERIFY_WITH_TIMEOUT(written.count() >= 2, 10000);
        setrlimit(RLIMIT_FSIZE, &old);
        QCOMPARE(written.at(0).at(0).toBool(), false);
        const std::string expected =
            "The database could not be saved to " + w->autoSavePath().toStdString() +
            ":\nWrite error: File too large\n\nThe previous file has been left as it was.";
        QCOMPARE(f.ui.texts(), std::vector<std::string>{expected});
        QVERIFY(w->autosave().dirty());
        // Room again: the next try succeeds without being asked, and without a second message.
        QTRY_VERIFY_WITH_TIMEOUT(!w->autosave().dirty() && written.last().at(0).toBool(), 10000);
        QCOMPARE(f.ui.texts(), std::vector<std::string>{expected});
        QCOMPARE(temporaryFiles(f.dir.path()), QStringList());
    }

    void aKillAfterTheAutosaveLosesNothing()
    {
        QTemporaryDir dir;
        QProcess child;
        QByteArray line;
        QVERIFY(startChild(child, QStringLiteral("add"), dir.path(), &line));
        QCOMPARE(line, QByteArray("saved"));
        child.kill(); // SIGKILL: no close, no last save
        QVERIFY(child.waitForFinished(10000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);

        TGuiFixture f;
        const auto again = startOn(dir.path(), f.ui, f.passwords);
        QVERIFY(again);
        QCOMPARE(again->list().AllCustomers().size(), std::size_t(1));
        QCOMPARE(again->list().AllCustomers()[0]->LastName(), std::string("Survivor"));
        QCOMPARE(f.ui.messages.size(), std::size_t(0));
    }

    void aKillDuringAWriteLeavesAReadableFileAndNoLeftovers()
    {
        QTemporaryDir dir;
        for (int round = 0; round < 4; ++round) {
            QProcess child;
            QByteArray line;
            QVERIFY(startChild(child, QStringLiteral("churn"), dir.path(), &line));
            QCOMPARE(line, QByteArray("churning"));
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(dir.filePath(QStringLiteral("AutoSave.zov"))), 10000);
            QTest::qWait(20 + 70 * round);
            child.kill();
            QVERIFY(child.waitForFinished(10000));
            // The file holds one whole save; the next start clears what the
            // killed write left.
            QCOMPARE(savedLastNames(dir.path()), QStringList());
            TGuiFixture f;
            const auto again = startOn(dir.path(), f.ui, f.passwords);
            QVERIFY(again);
            QCOMPARE(again->list().Count(), std::size_t(1));
            QCOMPARE(temporaryFiles(dir.path()), QStringList());
            QCOMPARE(f.ui.messages.size(), std::size_t(0));
        }
    }
};

int main(int argc, char** argv)
{
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    tv::TGlobalBlowFish::Create();
    tv::gui::TNewStationery::setScriptedOnly(true);
    int rc = 0;
    if (argc == 4 && QByteArray(argv[1]) == "--child") {
        rc = runChild(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    } else {
        GuiAutosaveTest t;
        rc = QTest::qExec(&t, argc, argv);
    }
    tv::TGlobalBlowFish::Destroy();
    return rc;
}

#include "GuiAutosaveTest.moc"
