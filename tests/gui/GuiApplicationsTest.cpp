/*
 * Exercises the main window's application commands (add, rename, delete and a one-level undo) and
 * the fields of the application page. TGuiFixture starts a window holding one application.
 * TNewStationery queues the answers for the name prompt in order, with std::nullopt standing for
 * Cancel, and f.ui records messages and replays TAnswer values for questions. The tests check that
 * names are trimmed and that exact-case duplicates are refused and prompted for again. They also
 * check that page edits reach the application only on a tab change, an application change, a
 * command or storeEdits(), and that integer fields reject bad input with a message naming the
 * field.
 */
#include "GuiTestSupport.h"

#include "gui/applications/ApplicationPage.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// Gives the application names in list order, so comparisons check order as well as membership.
QStringList names(const TApplicationList& l)
{
    QStringList n;
    for (const auto& a : l.Applications())
        n << QString::fromStdString(a->Name());
    return n;
}

} // namespace

class GuiApplicationsTest : public QObject
{
    Q_OBJECT

private slots:
    // A refused name brings the prompt back, so refused rows need a second, Cancel answer. Letter
    // case counts: "alpha" is a new name beside "Alpha". Blanks around a name are trimmed before
    // the comparison.
    void addingRefusesBlankAndExistingNames_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QStringList>("expected");
        const QString exists = QStringLiteral(
            "This Application is already included in the database. Please choose something else.");
        // OK stays disabled for a blank name, so only Cancel is left.
        QTest::newRow("blank") << QStringLiteral("   ") << QString() << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("same name") << QStringLiteral("Alpha") << exists
                                   << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("same name with blanks around")
            << QStringLiteral(" Alpha ") << exists << QStringList{QStringLiteral("Alpha")};
        QTest::newRow("other letter case is another name")
            << QStringLiteral("alpha") << QString()
            << QStringList{QStringLiteral("Alpha"), QStringLiteral("alpha")};
        QTest::newRow("blanks around are removed")
            << QStringLiteral("  Beta  ") << QString()
            << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")};
    }

    // After the command, the last name in the list is the current application, and the selector,
    // name label, customer switch and tab all follow it, even after a Cancel. The all-customers
    // switch is enabled only when there is more than one application.
    void addingRefusesBlankAndExistingNames()
    {
        QFETCH(QString, entered);
        QFETCH(QString, refusal);
        QFETCH(QStringList, expected);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->pageControl()->setCurrentIndex(kCustomersTab);
        TNewStationery::setNextAnswer(entered);
        if (!refusal.isEmpty())
            TNewStationery::setNextAnswer(std::nullopt); // then Cancel
        w->action(QStringLiteral("AddApplication"))->trigger();

        QCOMPARE(TNewStationery::pendingAnswers(), 0);
        QCOMPARE(f.ui.messageTexts(), refusal.isEmpty() ? QStringList() : QStringList{refusal});
        QCOMPARE(names(w->list()), expected);
        // Each expected list ends with the application that should be current, whether it was just
        // added or was already there.
        QCOMPARE(QString::fromStdString(w->list().CurrentApplication()->Name()), expected.last());
        QCOMPARE(w->applicationSelector()->count(), expected.size());
        QCOMPARE(w->applicationSelector()->currentText(), expected.last());
        QCOMPARE(w->applicationPage().nameLabel()->text(), expected.last());
        QCOMPARE(w->customerPage().onlyCurrentSwitch()->text(),
                 QStringLiteral("Only customers for ") + expected.last());
        QCOMPARE(w->customerPage().allCustomersSwitch()->isEnabled(), expected.size() > 1);
        QCOMPARE(w->pageControl()->currentIndex(), int(kApplicationTab));
        // Cancelled or not, autosave runs on, and the command can be undone.
        QVERIFY(w->autosave().active());
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Add New Application"));
    }

    // Page edits made for Alpha are stored into Alpha before Beta is added; the page then shows
    // Beta's empty field.
    void addingStoresThePreviousApplicationsEdits()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->pageControl()->setCurrentIndex(kApplicationTab);
        w->applicationPage().platformsEdit()->setText(QStringLiteral("Linux"));
        TNewStationery::setNextAnswer(QStringLiteral("Beta"));
        w->action(QStringLiteral("AddApplication"))->trigger();
        QCOMPARE(w->list().GetApplication(0)->Details().Platforms(), std::string("Linux"));
        QCOMPARE(w->applicationPage().platformsEdit()->text(), QString());
    }

    // Setting the combo's index does not emit activated, which Qt sends only on user interaction,
    // so the test emits it itself to switch the application.
    void renamingAndUndo()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TNewStationery::setNextAnswer(QStringLiteral("Beta"));
        w->action(QStringLiteral("AddApplication"))->trigger();
        w->applicationSelector()->setCurrentIndex(0);
        emit w->applicationSelector()->activated(0);
        QCOMPARE(w->list().CurrentApplication()->Name(), std::string("Alpha"));

        // Another application's name is refused; Cancel leaves the name alone.
        TNewStationery::setNextAnswer(QStringLiteral("Beta"));
        // The first answer names another application and is refused with one message; the queued
        // Cancel then ends the prompt, leaving the name as it was.
        TNewStationery::setNextAnswer(std::nullopt);
        w->action(QStringLiteral("EditAppName"))->trigger();
        QCOMPARE(names(w->list()), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        QCOMPARE(f.ui.messageTexts().size(), 1);

        // The notes typed before the rename are part of the undo snapshot, so undo restores "Notes
        // before" together with the old name, and then disables Undo.
        w->notesPage().notesMemo()->setPlainText(QStringLiteral("Notes before"));
        TNewStationery::setNextAnswer(QStringLiteral("Alpha Pro"));
        w->action(QStringLiteral("EditAppName"))->trigger();
        w->notesPage().notesMemo()->setPlainText(QStringLiteral("Notes after"));
        QCOMPARE(names(w->list()), QStringList({QStringLiteral("Alpha Pro"), QStringLiteral("Beta")}));
        QCOMPARE(w->applicationSelector()->itemText(0), QStringLiteral("Alpha Pro"));
        QCOMPARE(w->applicationPage().nameLabel()->text(), QStringLiteral("Alpha Pro"));
        QCOMPARE(w->customerPage().onlyCurrentSwitch()->text(),
                 QStringLiteral("Only customers for Alpha Pro"));
        QAction* undo = w->action(QStringLiteral("Undo"));
        QCOMPARE(undo->text(), QStringLiteral("Undo - Edit Application Name"));
        QVERIFY(undo->isEnabled());

        undo->trigger();
        QCOMPARE(names(w->list()), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        QCOMPARE(w->list().CurrentApplication()->Name(), std::string("Alpha"));
        QCOMPARE(w->applicationSelector()->currentText(), QStringLiteral("Alpha"));
        QCOMPARE(w->applicationPage().nameLabel()->text(), QStringLiteral("Alpha"));
        QCOMPARE(w->notesPage().notesMemo()->toPlainText(), QStringLiteral("Notes before"));
        QVERIFY(!undo->isEnabled());
    }

    void renamingFollowsTheNameRule_data()
    {
        QTest::addColumn<QString>("entered");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<bool>("refused");
        QTest::newRow("blanks around go")
            << QStringLiteral("  Alpha Pro ")
            << QStringList{QStringLiteral("Alpha Pro"), QStringLiteral("Beta")} << false;
        QTest::newRow("its own name")
            << QStringLiteral("Alpha") << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}
            << false;
        QTest::newRow("another's name, blanks around")
            << QStringLiteral(" Beta ") << QStringList{QStringLiteral("Alpha"), QStringLiteral("Beta")}
            << true;
    }

    // Renaming an application to its own name is allowed. Another application's name is refused
    // even with blanks around it, and the queued Cancel ends the prompt.
    void renamingFollowsTheNameRule()
    {
        QFETCH(QString, entered);
        QFETCH(QStringList, expected);
        QFETCH(bool, refused);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        // Beta is added straight to the list and not through the command, so Alpha stays current
        // and is the one renamed.
        w->list().AddApplication("Beta");
        TNewStationery::setNextAnswer(entered);
        if (refused)
            TNewStationery::setNextAnswer(std::nullopt);
        w->action(QStringLiteral("EditAppName"))->trigger();
        QCOMPARE(TNewStationery::pendingAnswers(), 0);
        QCOMPARE(names(w->list()), expected);
        QCOMPARE(f.ui.messages.size(), std::size_t(refused ? 1 : 0));
        QCOMPARE(w->applicationSelector()->itemText(0), expected.first());
    }

    // No leaves both applications in place. Yes removes Beta and makes Alpha current; with one
    // application left the all-customers switch is disabled. Undo brings Beta back as the current
    // application, including the short description typed on the page, which shows that the page
    // was stored before the delete took its snapshot.
    void deletingAsksAndUndoBringsItBack()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TNewStationery::setNextAnswer(QStringLiteral("Beta"));
        w->action(QStringLiteral("AddApplication"))->trigger();
        w->applicationPage().shortDescriptionEdit()->setText(QStringLiteral("Beta text"));

        f.ui.answers = {TAnswer::No};
        w->action(QStringLiteral("DeleteApplication"))->trigger();
        QCOMPARE(w->list().Count(), std::size_t(2));
        QCOMPARE(f.ui.questions.back().title, std::string("WARNING!"));
        QCOMPARE(f.ui.questions.back().text,
                 std::string("Do you really want to delete Beta? It has no customers."));

        f.ui.answers = {TAnswer::Yes};
        w->action(QStringLiteral("DeleteApplication"))->trigger();
        QCOMPARE(names(w->list()), QStringList{QStringLiteral("Alpha")});
        QCOMPARE(w->list().CurrentApplication()->Name(), std::string("Alpha"));
        QCOMPARE(w->applicationSelector()->count(), 1);
        QVERIFY(!w->customerPage().allCustomersSwitch()->isEnabled());
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Delete Application"));

        w->action(QStringLiteral("Undo"))->trigger();
        QCOMPARE(names(w->list()), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        QCOMPARE(w->list().CurrentApplication()->Name(), std::string("Beta"));
        QCOMPARE(w->list().CurrentApplication()->Details().ShortDescription(), std::string("Beta text"));
        QCOMPARE(w->applicationPage().shortDescriptionEdit()->text(), QStringLiteral("Beta text"));
    }

    // Deleting the last application prompts at once for a replacement with no Cancel. An empty
    // answer is refused with a message and the prompt returns; "Fresh" is then accepted.
    void deletingTheOnlyApplicationAsksForANewOneAtOnce()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        f.ui.answers = {TAnswer::Yes};
        TNewStationery::setNextAnswer(std::nullopt); // Cancel is hidden: refused
        TNewStationery::setNextAnswer(QStringLiteral("Fresh"));
        w->action(QStringLiteral("DeleteApplication"))->trigger();
        QCOMPARE(TNewStationery::pendingAnswers(), 0);
        QCOMPARE(names(w->list()), QStringList{QStringLiteral("Fresh")});
        QCOMPARE(w->list().CurrentApplication()->Name(), std::string("Fresh"));
        QCOMPARE(f.ui.messageTexts(), QStringList{QStringLiteral("You must enter a valid application name")});
    }

    // Only one command can be undone: the rename's snapshot replaces the add's. After one undo the
    // action shows the plain "&Undo" label again.
    void aSecondSnapshotReplacesTheFirst()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TNewStationery::setNextAnswer(QStringLiteral("Beta"));
        w->action(QStringLiteral("AddApplication"))->trigger();
        TNewStationery::setNextAnswer(QStringLiteral("Beta 2"));
        w->action(QStringLiteral("EditAppName"))->trigger();
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Edit Application Name"));
        w->action(QStringLiteral("Undo"))->trigger();
        // One level: back to before the rename, not before the add.
        QCOMPARE(names(w->list()), QStringList({QStringLiteral("Alpha"), QStringLiteral("Beta")}));
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("&Undo"));
    }

    // Typing only changes the widgets; switching the tab stores them. The long description's line
    // break is stored as CR LF, the dollar spin boxes 19 and 95 become "1995", and the untouched
    // euro price becomes "0". Switching the application stores the page into the application being
    // left, Beta, before showing Alpha.
    void changingTabOrApplicationStoresTheTab()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TNewStationery::setNextAnswer(QStringLiteral("Beta"));
        w->action(QStringLiteral("AddApplication"))->trigger();
        TSharewareApp* beta = w->list().CurrentApplication();

        auto* shortText = w->applicationPage().shortDescriptionEdit();
        shortText->setFocus();
        QTest::keyClicks(shortText, QStringLiteral("Typed"));
        w->applicationPage().longDescriptionMemo()->setPlainText(QStringLiteral("Long\nText"));
        w->applicationPage().usDollarsEdit()->setValue(19);
        w->applicationPage().usCentsEdit()->setValue(95);
        QCOMPARE(beta->Details().ShortDescription(), std::string()); // nothing while typing

        w->pageControl()->setCurrentIndex(kNotesTab);
        QCOMPARE(beta->Details().ShortDescription(), std::string("Typed"));
        QCOMPARE(beta->Details().LongDescription(), std::string("Long\r\nText"));
        QCOMPARE(beta->Details().PriceUSCents(), std::string("1995"));
        QCOMPARE(beta->Details().PriceEuroCents(), std::string("0"));

        // Changing the application stores into the one left.
        w->pageControl()->setCurrentIndex(kApplicationTab);
        shortText->setText(QStringLiteral("Changed"));
        w->applicationSelector()->setCurrentIndex(0);
        emit w->applicationSelector()->activated(0);
        QCOMPARE(beta->Details().ShortDescription(), std::string("Changed"));
        QCOMPARE(shortText->text(), QString());
        QCOMPARE(w->applicationPage().statusCombo()->currentText(), QStringLiteral("Shareware"));
        // A second application starts with its status set too.
        QCOMPARE(beta->Details().Status(), std::string("Shareware"));
    }

    // A stored cents string is split into units and cents: "1995" gives 19 and 95, "4900" gives 49
    // and 0, and an empty string gives 0 and 0.
    void pricesShowUnitsAndCents_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("units");
        QTest::addColumn<int>("cents");
        QTest::newRow("1995 cents") << QStringLiteral("1995") << 19 << 95;
        QTest::newRow("empty") << QString() << 0 << 0;
        QTest::newRow("whole dollars") << QStringLiteral("4900") << 49 << 0;
    }

    void pricesShowUnitsAndCents()
    {
        QFETCH(QString, stored);
        QFETCH(int, units);
        QFETCH(int, cents);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        app->Details().SetPriceEuroCents(stored.toStdString());
        w->applicationPage().fill(app);
        QCOMPARE(w->applicationPage().eurosEdit()->value(), units);
        QCOMPARE(w->applicationPage().euroCentsEdit()->value(), cents);
    }

    // Installed size must fit in 32 bits, while download size takes 64. Letters and decimals are
    // refused and the field is reset to "0". Blanks around digits are dropped, so " 42 " is
    // accepted and shown as "42".
    void integerFields_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<bool>("refused");
        QTest::newRow("installed size, letter after digits") << "installedSizeEdit"
                                                             << "12a"
                                                             << "0" << true;
        QTest::newRow("installed size, above 32 bits") << "installedSizeEdit"
                                                       << "99999999999"
                                                       << "0" << true;
        QTest::newRow("download size takes 64 bits") << "downloadSizeEdit"
                                                     << "99999999999"
                                                     << "99999999999" << false;
        QTest::newRow("download size, letter") << "downloadSizeEdit"
                                               << "x"
                                               << "0" << true;
        QTest::newRow("evaluation period") << "evaluationPeriodEdit"
                                           << "30"
                                           << "30" << false;
        QTest::newRow("evaluation period, decimal") << "evaluationPeriodEdit"
                                                    << "3.5"
                                                    << "0" << true;
        QTest::newRow("blanks go as typed") << "installedSizeEdit"
                                            << " 42 "
                                            << "42" << false;
    }

    void integerFields()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(bool, refused);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->pageControl()->setCurrentIndex(kApplicationTab);
        auto* edit = w->findChild<QLineEdit*>(field);
        QVERIFY(edit);
        edit->clear();
        // Clearing first means the whole string arrives as one change, the way a paste delivers
        // it, and not key by key.
        edit->setText(typed); // one change, as a paste makes it
        QCOMPARE(edit->text(), shown);
        // The refusal names the field.
        const QString label = field == QLatin1String("downloadSizeEdit") ? QStringLiteral("Download Size")
                              : field == QLatin1String("installedSizeEdit")
                                  ? QStringLiteral("Installed Size")
                                  : QStringLiteral("Evaluation Period");
        QCOMPARE(f.ui.messageTexts(),
                 refused ? QStringList{QStringLiteral("You must enter a valid integer in \"%1\".").arg(label)}
                         : QStringList());
        if (refused) {
            QCOMPARE(f.ui.messages[0].title, std::string("Tallyvane"));
            QCOMPARE(f.ui.messages[0].icon, TIcon::Error);
        }
    }

    // Focusing the version field and tabbing away says nothing. The first typed key emits
    // versionFieldEntered once, shows a warning beginning "For data integrity reasons", opens the
    // dialog for a new history item and makes the field read-only.
    void theVersionFieldSendsTheUserToTheHistory()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->pageControl()->setCurrentIndex(kApplicationTab);
        QSignalSpy entered(&w->applicationPage(), &TApplicationPage::versionFieldEntered);
        // The history item dialog follows the message; close it unused.
        QString dialogShown;
        // Polls every 5 ms for an active modal dialog, records its title and rejects it, so the
        // history item dialog cannot block the test.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                dialogShown = d->windowTitle();
                d->reject();
            }
        });
        closer.start(5);
        // Passing through says nothing; typing is what would change it.
        QFocusEvent focusIn(QEvent::FocusIn, Qt::TabFocusReason);
        // The focus event is sent directly, so the check does not depend on the window actually
        // having focus.
        QApplication::sendEvent(w->applicationPage().versionEdit(), &focusIn);
        QTest::keyClick(w->applicationPage().versionEdit(), Qt::Key_Tab);
        QTest::qWait(20);
        QCOMPARE(entered.count(), 0);
        QVERIFY(f.ui.messages.empty());
        QTest::keyClick(w->applicationPage().versionEdit(), Qt::Key_2);
        QTRY_COMPARE(entered.count(), 1);
        QTRY_COMPARE(dialogShown, QStringLiteral("Adding a new History Item..."));
        QCOMPARE(f.ui.messages.size(), std::size_t(1));
        QCOMPARE(f.ui.messages[0].title, std::string());
        QCOMPARE(f.ui.messages[0].icon, TIcon::Warning);
        QVERIFY(f.ui.messages[0].text.rfind("For data integrity reasons", 0) == 0);
        QVERIFY(w->applicationPage().versionEdit()->isReadOnly());
    }

    // Although the page accepts a 64-bit download size, storeEdits() stores 99999999999 as
    // 2147483647, the largest 32-bit signed value.
    void aTooLargeDownloadSizeIsStoredAsTheLargestValue()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->applicationPage().downloadSizeEdit()->setText(QStringLiteral("99999999999"));
        w->storeEdits();
        QCOMPARE(w->list().CurrentApplication()->Details().DownloadSizeKB(), 2147483647);
    }
};

TV_GUI_TEST_MAIN(GuiApplicationsTest)
#include "GuiApplicationsTest.moc"
