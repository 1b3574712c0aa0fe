/*
 * Tests how the main window starts, closes, saves and restores its state, each with its own
 * TGuiFixture. Names asked for at start come from answers queued in advance with
 * TNewStationery::setNextAnswer, and messages the window shows are recorded in the fixture's ui.
 * Several tests start a window, close it, then build another on the same data folder to check what
 * comes back: applications, edits, window geometry, start count and mail states named by the send
 * journal. Others cover fatal and non-fatal errors at start, saves that fail, and how the general
 * notes keep their bytes.
 */
#include "GuiTestSupport.h"

#include "gui/applications/ApplicationPage.h"
#include "gui/common/ProgressForm.h"
#include "gui/settings/OptionsForm.h"
#include "mail/SendJournal.h"

#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTextCursor>

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTimer>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

class GuiStartupTest : public QObject
{
    Q_OBJECT

private slots:
    void firstStartAsksUntilAValidNameIsGiven()
    {
        TGuiFixture f;
        // The answer has surrounding spaces; the expected name "Tally Pro" shows they are trimmed.
        TNewStationery::setNextAnswer(QStringLiteral("  Tally Pro  "));
        auto w = f.makeWindow();
        QVERIFY(w->startUp());

        // The queued answer was taken, and no message was shown.
        QCOMPARE(TNewStationery::pendingAnswers(), 0);
        QVERIFY(f.ui.messages.empty());
        // The sample application of "Default.zov" is gone; its stationeries stay.
        QCOMPARE(w->list().Count(), std::size_t(1));
        QCOMPARE(w->list().CurrentApplication()->Name(), std::string("Tally Pro"));
        QVERIFY(w->list().Stationeries().Count() > 0);
        QCOMPARE(w->applicationSelector()->currentText(), QStringLiteral("Tally Pro"));
        QCOMPARE(w->applicationSelector()->count(), 1);
        QCOMPARE(w->statusLabel()->text(), QStringLiteral("Idle"));
        // The first start counts as start 1.
        QCOMPARE(w->list().Setting(kSetStartCount), std::string("1"));
        QVERIFY(w->autosave().active());
        QVERIFY(w->isEnabled());
        QCOMPARE(w->pageControl()->currentIndex(), int(kCustomersTab));
        // The window is placed fully inside the screen's available area.
        QVERIFY(w->screen()->availableGeometry().contains(w->geometry()));
        QCOMPARE(w->windowTitle(), TMainWindow::caption());
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Tallyvane v.")));
    }

    void aMissingCountryCodesFileEndsTheProgram()
    {
        TGuiFixture f;
        // The share folder holds only Default.zov, so anything else the program reads from there
        // is missing, and startUp returns false with one fatal-error message.
        QTemporaryDir share;
        QVERIFY(QFile::copy(QStringLiteral(TALLYVANE_BUILD_DATA_DIR "/Default.zov"),
                            share.filePath(QStringLiteral("Default.zov"))));
        TMainWindow::Options o;
        o.paths.shareDir = share.path();
        o.paths.dataDir = f.dir.path();
        o.ui = &f.ui;
        o.passwords = &f.passwords;
        TMainWindow w(std::move(o));
        QVERIFY(!w.startUp());
        QCOMPARE(f.ui.messages.size(), std::size_t(1));
        QCOMPARE(f.ui.messages[0].title, std::string("Tallyvane- Fatal error"));
        QVERIFY(!w.autosave().active());
        // Nothing was loaded, so closing must not write an empty working file.
        w.close();
        QVERIFY(!QFileInfo::exists(w.autoSavePath()));
    }

    void anUnreadableWorkingFileIsKeptBeforeAnythingReplacesIt()
    {
        TGuiFixture f;
        // A cut-off working file that cannot be read. It must be copied to a name matching
        // AutoSave-unreadable-*.zov before a new one replaces it, and the copy's name must appear
        // in the single message.
        QFile junk(f.dir.filePath(QStringLiteral("AutoSave.zov")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("NEWZOVFILE1.2 cut off");
        junk.close();
        auto w = f.startWithApplication(QStringLiteral("Fresh start"));
        QCOMPARE(w->list().Count(), std::size_t(1));
        const QStringList kept = QDir(f.dir.path()).entryList({QStringLiteral("AutoSave-unreadable-*.zov")});
        QCOMPARE(kept.size(), 1);
        QFile copy(f.dir.filePath(kept[0]));
        QVERIFY(copy.open(QIODevice::ReadOnly));
        QCOMPARE(copy.readAll(), QByteArray("NEWZOVFILE1.2 cut off"));
        QCOMPARE(f.ui.messages.size(), std::size_t(1));
        QVERIFY(f.ui.messages[0].text.find(kept[0].toStdString()) != std::string::npos);
    }

    void aSecondStartRestoresAMinimisedWindow()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->showMinimized();
        QVERIFY(w->isMinimized());
        // bringToFront restores the window from minimised and leaves it visible.
        w->bringToFront();
        QVERIFY(!w->isMinimized());
        QVERIFY(w->isVisible());
    }

    void progressWindowCancelAndStatus()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TProgressForm* p = w->progressForm();
        // begin(true) shows a Cancel button and disables the main window; clicking it only sets
        // cancelled() until end() closes the window.
        p->begin(true);
        QVERIFY(p->isVisible());
        QVERIFY(!w->isEnabled());
        QCOMPARE(w->statusLabel()->text(), QStringLiteral("Busy..."));
        QVERIFY(!p->cancelled());
        QVERIFY(p->cancelButton()->isVisible());
        QVERIFY(p->cancelButton()->isEnabled());
        QTest::mouseClick(p->cancelButton(), Qt::LeftButton);
        QVERIFY(p->cancelled());
        p->end();
        QVERIFY(!p->isVisible());
        QVERIFY(w->isEnabled());
        QCOMPARE(w->statusLabel()->text(), QStringLiteral("Idle..."));
    }

    void aNewStartFindsEverythingAsLeft()
    {
        TGuiFixture f;
        {
            auto w = f.startWithApplication(QStringLiteral("Alpha"));
            TNewStationery::setNextAnswer(QStringLiteral("Beta"));
            w->action(QStringLiteral("AddApplication"))->trigger();
            w->applicationPage().shortDescriptionEdit()->setText(QStringLiteral("Beta's short text"));
            w->applicationPage().downloadSizeEdit()->setText(QStringLiteral("2048"));
            w->notesPage().notesMemo()->setPlainText(QStringLiteral("Line one\nLine \u00e4 two"));
            w->list().Author().SetCompanyName("Brindle Works");
            w->resize(900, 700);
            {
                // Switches to the notes tab without emitting the page control's signals.
                const QSignalBlocker block(w->pageControl());
                w->pageControl()->setCurrentIndex(kNotesTab);
            }
            QVERIFY(w->close());
        }
        auto w = f.makeWindow();
        QVERIFY(w->startUp()); // no name dialog: nothing is queued and none may show
        TApplicationList& l = w->list();
        QCOMPARE(l.Count(), std::size_t(2));
        QCOMPARE(l.GetApplication(0)->Name(), std::string("Alpha"));
        QCOMPARE(l.CurrentApplication()->Name(), std::string("Beta"));
        QCOMPARE(l.CurrentApplication()->Details().ShortDescription(), std::string("Beta's short text"));
        QCOMPARE(l.CurrentApplication()->Details().DownloadSizeKB(), 2048);
        QCOMPARE(w->applicationPage().shortDescriptionEdit()->text(), QStringLiteral("Beta's short text"));
        QCOMPARE(w->notesPage().notesMemo()->toPlainText(), QStringLiteral("Line one\nLine \u00e4 two"));
        QCOMPARE(l.GeneralNotes(), std::string("Line one\r\nLine \xe4 two"));
        QCOMPARE(l.Author().CompanyName(), std::string("Brindle Works"));
        // As it was closed, as far as the screen allows.
        QCOMPARE(w->size(),
                 QSize(900, 700).boundedTo(w->screen()->availableGeometry().size() - QSize(16, 40)));
        QCOMPARE(w->pageControl()->currentIndex(), int(kNotesTab));
        // The second start raises the start count to 2.
        QCOMPARE(l.Setting(kSetStartCount), std::string("2"));
        QVERIFY(f.ui.messages.empty());
    }

    void startUpMarksTheMailsTheSendJournalNamesAsSent()
    {
        // A send run was killed after the server took the second mail: the
        // file still has it queued, the journal beside it knows better.
        TGuiFixture f;
        {
            auto w = f.startWithApplication(QStringLiteral("Alpha"));
            auto message = std::make_unique<TOutgoingMessage>(&w->list().OutBox());
            // Two mails with message ids, both left queued when the window closes.
            for (const char* id : {"<1@example.com>", "<2@example.com>"})
                message->AppendMail()->SetMessageId(id);
            w->list().OutBox().Add(std::move(message));
            QVERIFY(w->close());
        }
        TSendJournal journal;
        // The journal sits at the path PathFor derives from the working file; it names only mail
        // 2, so startUp marks mail 2 sent and leaves mail 1 queued.
        QVERIFY(journal.start(TSendJournal::PathFor(f.dir.filePath(QStringLiteral("AutoSave.zov")))));
        QVERIFY(journal.append({"<2@example.com>"}));

        auto w = f.makeWindow();
        QVERIFY(w->startUp());
        const TOutgoingMessage& m = *w->list().OutBox().Messages().at(0);
        QCOMPARE(m.Mail(0)->State(), int(kMailQueued));
        QCOMPARE(m.Mail(1)->State(), int(kMailSent));
    }

    void closingTwiceSavesOnce()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        QVERIFY(w->close());
        // With the file removed after the first close, its absence after the second close shows
        // that the second close wrote nothing.
        QVERIFY(QFile::remove(w->autoSavePath()));
        w->close();
        QVERIFY(!QFileInfo::exists(w->autoSavePath()));
    }

    void aSaveShowsTheStatusAndReenablesTheWindow()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        QVERIFY(w->saveDatabase(w->autoSavePath()));
        QVERIFY(w->isEnabled());
        QVERIFY(!w->progressForm()->isVisible());
        QCOMPARE(w->statusLabel()->text(), QStringLiteral("Idle"));
    }

    void aFailedSaveIsReportedAndKeepsTheWindowOpen()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        // The folder does not exist, so the save must fail and report it.
        const QString blocked = f.dir.filePath(QStringLiteral("no-such-folder/AutoSave.zov"));
        QVERIFY(!w->saveDatabase(blocked));
        QCOMPARE(f.ui.messages.size(), std::size_t(1));
        QVERIFY(f.ui.messages[0].text.find("could not be saved") != std::string::npos);
        QVERIFY(w->isEnabled());
    }

    void generalNotesKeepTheirBytesAndRefuseTooMuch()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        QPlainTextEdit* memo = w->notesPage().notesMemo();
        // A zero byte and a lone line feed, as another program may have stored them.
        const std::string stored("one\0two\nthree\r\n", 15);
        w->list().SetGeneralNotes(stored);
        w->refreshPages(TChange::Database);
        // The zero byte shows as U+2400, the lone line feed stays a line break and "\r\n" shows as
        // one line break.
        QCOMPARE(memo->toPlainText(), QStringLiteral("one\u2400two\nthree\n"));
        w->storeEdits();
        // Unedited, storeEdits writes the original bytes back, the lone line feed included.
        QCOMPARE(w->list().GeneralNotes(), stored);

        // Edited, the zero byte is still one.
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(QStringLiteral("!"));
        w->storeEdits();
        // After an edit the zero byte is kept, while the lone line feed becomes "\r\n": 17 bytes
        // with the added "!".
        QCOMPARE(w->list().GeneralNotes(), std::string("one\0two\r\nthree\r\n!", 17));

        // More than the database holds is taken back with a message, not cut.
        const QString nearlyFull(99990, QLatin1Char('x'));
        memo->setPlainText(nearlyFull);
        memo->moveCursor(QTextCursor::End);
        memo->insertPlainText(QString(20, QLatin1Char('y')));
        QTRY_COMPARE(f.ui.messages.size(), std::size_t(1));
        QCOMPARE(f.ui.messages[0].icon, TIcon::Warning);
        QCOMPARE(memo->toPlainText(), nearlyFull);
        w->storeEdits();
        QCOMPARE(w->list().GeneralNotes(), nearlyFull.toStdString());
    }

    void anUnwritableSettingsFileIsReportedOnceAndTheProgramGoesOn()
    {
        TGuiFixture f;
        // The settings' folder is a file: the store cannot be written.
        QFile blocker(f.dir.filePath(QStringLiteral("blocker")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TNewStationery::setNextAnswer(QStringLiteral("Alpha"));
        TMainWindow::Options o;
        o.paths.shareDir = QStringLiteral(TALLYVANE_BUILD_DATA_DIR);
        o.paths.dataDir = f.dir.path();
        o.ui = &f.ui;
        o.passwords = &f.passwords;
        o.settings = std::make_unique<TSettings>(blocker.fileName() + QStringLiteral("/settings.ini"),
                                                 TSettings::ApplicationDefaults());
        TMainWindow w(std::move(o));
        QVERIFY(w.startUp());
        QCOMPARE(f.ui.messages.size(), std::size_t(1));
        QCOMPARE(f.ui.messages[0].icon, TIcon::Warning);
        QVERIFY(f.ui.messages[0].text.find("settings.ini") != std::string::npos);

        // The settings dialog's options are kept for the run.
        TOptionsForm options(w.list(), f.ui, &f.passwords);
        options.findChild<QSpinBox*>(QStringLiteral("daysToPay"))->setValue(30);
        // Accepting keeps the value for this run, and the failure is not reported a second time.
        options.accept();
        QCOMPARE(w.list().Setting(kSetDefaultDaysToPay), std::string("30"));
        QCOMPARE(f.ui.messages.size(), std::size_t(1));
    }

    void windowPositionIsRestoredFromTheThirdStart_data()
    {
        // The saved size comes back from the second start on, the saved position only from the
        // third.
        QTest::addColumn<int>("earlierStarts");
        QTest::addColumn<bool>("restored");
        QTest::newRow("second start: size only") << 1 << false;
        QTest::newRow("third start: position too") << 2 << true;
    }

    void windowPositionIsRestoredFromTheThirdStart()
    {
        QFETCH(int, earlierStarts);
        QFETCH(bool, restored);
        TGuiFixture f;
        {
            // The block ends s's lifetime before the window reads the same settings file.
            TSettings s(f.dir.filePath(QStringLiteral("settings.ini")), TSettings::ApplicationDefaults());
            s.Set(std::to_string(earlierStarts), kSetStartCount);
            s.Set("500", kSetWindowHeight);
            s.Set("700", kSetWindowWidth);
            s.Set("37", kSetWindowTop);
            s.Set("23", kSetWindowLeft);
        }
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        QCOMPARE(w->size(), QSize(700, 500));
        // On failure, prints the actual position and the screen's available size.
        QVERIFY2((w->geometry().topLeft() == QPoint(23, 37)) == restored,
                 qPrintable(QStringLiteral("%1,%2 on %3x%4")
                                .arg(w->geometry().x())
                                .arg(w->geometry().y())
                                .arg(w->screen()->availableGeometry().width())
                                .arg(w->screen()->availableGeometry().height())));
    }
};

TV_GUI_TEST_MAIN(GuiStartupTest)
#include "GuiStartupTest.moc"
