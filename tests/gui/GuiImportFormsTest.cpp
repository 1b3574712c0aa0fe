/*
 * Qt Test cases for the customer import dialogs: the file-or-folder picker, the parsing summary,
 * the per-customer confirmation form and the diagnosis shown in the unpaid-orders window. Each
 * test builds a form directly, drives its widgets or public calls, and compares titles, label
 * texts, visibility and the values written back. Modal dialogs are examined through withModal,
 * which queues a zero-delay timer before the blocking call so the check runs inside the dialog's
 * own event loop. init pins the clock and clears the recorded URLs before each case, and cleanup
 * resets the clock afterwards.
 */
#include "GuiTestSupport.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/DayNumber.h"
#include "gui/import/ImportFileForm.h"
#include "gui/import/ParsingResults.h"
#include "gui/import/SingleNotificationForm.h"
#include "gui/tools/PromisedToPayForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

#include <functional>

using namespace tv;
using namespace tv::gui;

namespace {

// Runs `inspect` on the modal dialog `open` shows, then closes it with
// `accept`; the dialog is closed even when it is not of the expected kind.
template <typename Dialog>
bool withModal(const std::function<void()>& open, const std::function<void(Dialog*)>& inspect, bool accept)
{
    // Set only from inside the timer, so it reports whether a dialog of the requested type was
    // active when the queued callback ran.
    bool seen = false;
    // The timer is queued before open() runs because a modal open blocks in its own event loop,
    // and that loop is what delivers this zero-delay callback.
    QTimer::singleShot(0, [&] {
        QWidget* w = QApplication::activeModalWidget();
        auto* d = qobject_cast<Dialog*>(w);
        if (d) {
            seen = true;
            inspect(d);
        }
        // Closing any QDialog, not only a matching one, keeps an unexpected modal from blocking
        // the test forever; accept or reject decides what the caller of open() sees.
        if (auto* any = qobject_cast<QDialog*>(w))
            accept ? any->accept() : any->reject();
    });
    // Returns only after the dialog closes, which has already happened inside the timer callback
    // above.
    open();
    return seen;
}

} // namespace

// One slot per scenario; data-driven cases pair a _data slot that defines rows with a test slot
// that fetches them.
class GuiImportFormsTest : public QObject
{
    Q_OBJECT

public slots:
    // Stands in for the desktop's handler of local files.
    void openUrl(const QUrl& url) { m_opened << url; }

private slots:
    // Pinning the clock makes any date the forms default to predictable, such as the order date
    // checked in the import form test.
    void init()
    {
        TClock::setFixed(QDateTime(QDate(2024, 6, 11), QTime(9, 30)));
        // Each test starts with no recorded URLs, so the comparison in the parsing test sees only
        // its own clicks.
        m_opened.clear();
    }
    // Passes a null QDateTime to TClock::setFixed after every case, replacing the fixed value set
    // in init.
    void cleanup() { TClock::setFixed(QDateTime()); }

    void importFormEnablesOkOnlyForAnExistingFileOrFolder()
    {
        // The temporary directory and everything in it go away when the test returns.
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("orders.txt"));
        {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        TImportFileForm form(QStringLiteral("PocketTally"));
        QCOMPARE(form.windowTitle(), QStringLiteral("PocketTally customer import..."));
        QCOMPARE(form.findChild<QLabel*>(QStringLiteral("introLabel"))->text(),
                 QStringLiteral("All customers mentioned in the file or directory below will be imported as "
                                "registered Customers for PocketTally."));
        QVERIFY(form.fileSwitch()->isChecked());
        QVERIFY(form.fileEdit()->isReadOnly());
        QVERIFY(form.folderEdit()->isReadOnly());
        QCOMPARE(form.orderDate(), QDate(2024, 6, 11));
        QVERIFY(form.addToMailingList());
        // OK starts disabled because the file edit is still empty.
        QVERIFY(!form.okButton()->isEnabled());

        // The file pair: a missing name, a folder where a file is wanted, a file.
        form.fileEdit()->setText(dir.filePath(QStringLiteral("missing.txt")));
        QVERIFY(!form.okButton()->isEnabled());
        // An existing directory is rejected while the file switch is active, so the check is by
        // kind, not just by existence.
        form.fileEdit()->setText(dir.path());
        QVERIFY(!form.okButton()->isEnabled());
        form.fileEdit()->setText(file);
        QVERIFY(form.okButton()->isEnabled());
        QVERIFY(form.singleFile());
        QCOMPARE(form.path(), file);

        // The folder pair takes over; its empty edit disables OK again.
        form.folderSwitch()->setChecked(true);
        QVERIFY(!form.fileEdit()->isEnabled());
        QVERIFY(form.folderEdit()->isEnabled());
        QVERIFY(!form.okButton()->isEnabled());
        // The mirror case: an existing file is refused in the folder edit.
        form.folderEdit()->setText(file);
        QVERIFY(!form.okButton()->isEnabled());
        form.folderEdit()->setText(dir.path());
        QVERIFY(form.okButton()->isEnabled());
        QVERIFY(!form.singleFile());
        QCOMPARE(form.path(), dir.path());

        // Back to the file, which is gone by now.
        QVERIFY(QFile::remove(file));
        form.fileSwitch()->setChecked(true);
        QVERIFY(form.fileEdit()->isEnabled());
        QVERIFY(!form.folderEdit()->isEnabled());
        QVERIFY(!form.okButton()->isEnabled());
    }

    void parsingResultsShowsWhatHappened_data()
    {
        // Imported count is fixed at seven; these two columns vary which optional rows of the
        // summary appear.
        QTest::addColumn<long>("duplicates");
        QTest::addColumn<long>("failed");
        QTest::newRow("all imported") << 0L << 0L;
        QTest::newRow("duplicates") << 2L << 0L;
        QTest::newRow("failures") << 0L << 3L;
        // A count of one in this row exercises the singular wording built by counted.
        QTest::newRow("both") << 1L << 4L;
    }

    void parsingResultsShowsWhatHappened()
    {
        QFETCH(long, duplicates);
        QFETCH(long, failed);
        QTemporaryDir dir;
        TParsingResults results(7, duplicates, failed, dir.path());
        // Builds the grammatical prefix: 1 gives "1 customer has", 3 gives "3 customers have".
        const auto counted = [](long n) {
            return QString::number(n) +
                   (n == 1 ? QStringLiteral(" customer has") : QStringLiteral(" customers have"));
        };
        QCOMPARE(results.windowTitle(), QStringLiteral("Parsing Results"));
        QCOMPARE(results.importedLabel()->text(),
                 QStringLiteral("7 customers have been successfully parsed and entered into the database."));
        QVERIFY(results.importedLabel()->wordWrap());
        // isVisibleTo is used because the dialog has not been shown yet; it reports whether each
        // widget would be visible once the dialog is.
        QCOMPARE(results.duplicatesLabel()->isVisibleTo(&results), duplicates > 0);
        QCOMPARE(results.openDuplicatesButton()->isVisibleTo(&results), duplicates > 0);
        QCOMPARE(results.failedLabel()->isVisibleTo(&results), failed > 0);
        QCOMPARE(results.openFailedButton()->isVisibleTo(&results), failed > 0);

        if (duplicates > 0) {
            QCOMPARE(results.duplicatesLabel()->text(),
                     counted(duplicates) +
                         QStringLiteral(
                             " been successfully parsed, but they were either already in "
                             "the database or mentioned more than once in the imported file. These mails "
                             "have been saved into the file \"mentioned twice.txt\" for your convenience"));
            QCOMPARE(results.openDuplicatesButton()->text(), QStringLiteral("Open \"mentioned twice.txt\""));
        }
        if (failed > 0) {
            const QString text = results.failedLabel()->text();
            // Only the start and end of the failure text are pinned, so its middle may change
            // without breaking the test; the full text is printed when the check fails.
            QVERIFY2(text.startsWith(
                         counted(failed) +
                         QStringLiteral(" not been parsed successfully. These mails have "
                                        "been saved to the file \"missing customers.txt\" for your "
                                        "convenience. These might be only superfluous mail fragments")),
                     qPrintable(text));
            QVERIFY(text.endsWith(QStringLiteral("so don't hesitate to contact us if necessary.")));
            QCOMPARE(results.openFailedButton()->text(), QStringLiteral("Open \"missing customers.txt\""));
        }

        // The buttons hand the log in the given folder to the desktop.
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "openUrl");
        if (duplicates > 0)
            QTest::mouseClick(results.openDuplicatesButton(), Qt::LeftButton);
        if (failed > 0)
            QTest::mouseClick(results.openFailedButton(), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        // Order matters: the duplicates log is opened before the failures log, matching the click
        // order above.
        QList<QUrl> expected;
        if (duplicates > 0)
            expected << QUrl::fromLocalFile(QDir(dir.path()).filePath(QStringLiteral("mentioned twice.txt")));
        if (failed > 0)
            expected << QUrl::fromLocalFile(
                QDir(dir.path()).filePath(QStringLiteral("missing customers.txt")));
        QCOMPARE(m_opened, expected);

        // The dialog is shown first so that the hidden state after clicking OK proves the button
        // closed it.
        results.show();
        QTest::mouseClick(results.findChild<QPushButton*>(QStringLiteral("okButton")), Qt::LeftButton);
        QCOMPARE(results.result(), int(QDialog::Accepted));
        QVERIFY(!results.isVisible());
    }

    void confirmationShowsWhatIsAskedAndReturnsTheChoice()
    {
        // A name with an accented letter, as records keep it (Windows-1252).
        ISingleImportDialog::Request request;
        // The raw bytes here are expected to come out as the accented text compared after the
        // dialog closes, showing the form converts the record encoding.
        request.label =
            "Jos\xE9 Lee (e-mail: jl@example.com) has been successfully parsed. Which application "
            "should the customer be added to?";
        request.applications = {"PocketTally", "DeskTally", "Caf\xE9 Tally"};
        request.selected = 1;
        request.showChooser = true;
        request.showDate = false;

        TSingleNotificationForm form;
        QCOMPARE(form.windowTitle(), QStringLiteral("ImportCustomerForm"));
        QCOMPARE(form.dateLabel()->text(),
                 QStringLiteral(
                     "The registration date could not be parsed. When did the customer place the order?"));
        bool chooserShown = false, dateShown = true;
        QString label;
        int preselected = -1;
        QStringList items;
        // First round: chooser on, date off; choosing index 2 and accepting must be written back
        // into request.selected.
        QVERIFY(withModal<TSingleNotificationForm>([&] { QVERIFY(form.confirm(request)); },
                                                   [&](TSingleNotificationForm* d) {
                                                       chooserShown = d->applicationCombo()->isVisible();
                                                       // Using OR here means the date row fails the check
                                                       // if either of its two widgets shows.
                                                       dateShown = d->dateEdit()->isVisible() ||
                                                                   d->dateLabel()->isVisible();
                                                       label = d->messageLabel()->text();
                                                       preselected = d->applicationCombo()->currentIndex();
                                                       for (int i = 0; i < d->applicationCombo()->count();
                                                            ++i)
                                                           items << d->applicationCombo()->itemText(i);
                                                       // Changed before withModal accepts, so the new
                                                       // choice is what confirm writes back.
                                                       d->applicationCombo()->setCurrentIndex(2);
                                                   },
                                                   true));
        QVERIFY(chooserShown);
        QVERIFY(!dateShown);
        QVERIFY(label.startsWith(QStringLiteral("José Lee (e-mail: jl@example.com) has been")));
        QCOMPARE(preselected, 1);
        QCOMPARE(items, (QStringList{QStringLiteral("PocketTally"), QStringLiteral("DeskTally"),
                                     QStringLiteral("Café Tally")}));
        QCOMPARE(request.selected, 2);

        // The application is fixed, the date is asked; Cancel leaves the request alone.
        request.showChooser = false;
        request.showDate = true;
        request.selected = 0;
        request.date = QDate(2024, 6, 11);
        QDate presetDate;
        QVERIFY(withModal<TSingleNotificationForm>([&] { QVERIFY(!form.confirm(request)); },
                                                   [&](TSingleNotificationForm* d) {
                                                       chooserShown = d->applicationCombo()->isVisible();
                                                       // Here both date widgets must be visible, the
                                                       // opposite of the first round.
                                                       dateShown = d->dateEdit()->isVisible() &&
                                                                   d->dateLabel()->isVisible();
                                                       presetDate = d->dateEdit()->date();
                                                       // Edited but then rejected, so the date in the
                                                       // request must stay as it was.
                                                       d->dateEdit()->setDate(QDate(2024, 5, 2));
                                                   },
                                                   false));
        QVERIFY(!chooserShown);
        QVERIFY(dateShown);
        QCOMPARE(presetDate, QDate(2024, 6, 11));
        // confirm returned false and request.date stayed at the fixed date despite the edit in the
        // dialog.
        QCOMPARE(request.date, QDate(2024, 6, 11));

        // Third round accepts the same edit; the date is written back, while selected keeps 0
        // because the chooser is hidden.
        QVERIFY(withModal<TSingleNotificationForm>(
            [&] { QVERIFY(form.confirm(request)); },
            [&](TSingleNotificationForm* d) { d->dateEdit()->setDate(QDate(2024, 5, 2)); }, true));
        QCOMPARE(request.date, QDate(2024, 5, 2));
        QCOMPARE(request.selected, 0);
    }

    void diagnosisShowsTheTextInTheUnpaidOrdersWindow_data()
    {
        QTest::addColumn<bool>("fromClipboard");
        QTest::addColumn<QString>("source");
        // fromClipboard only changes the source wording in the intro label; the second column is
        // the word expected there.
        QTest::newRow("clipboard") << true << QStringLiteral("clipboard");
        QTest::newRow("dropped") << false << QStringLiteral("dragged text");
    }

    void diagnosisShowsTheTextInTheUnpaidOrdersWindow()
    {
        QFETCH(bool, fromClipboard);
        QFETCH(QString, source);
        TApplicationList list;
        // The third argument is the fromClipboard flag from the current row.
        TSingleImportDialogs dialogs(list, nullptr, fromClipboard);
        QString caption, label1, label2, memo;
        bool treeShown = true, boxShown = true;
        QVERIFY(withModal<TPromisedToPayForm>(
            [&] {
                // The input uses CRLF line ends and raw non-ASCII bytes; the memo check below
                // expects LF line ends and the decoded letters.
                dialogs.showDiagnosis(
                    "-----Reason for parse fail:-------\r\n-----Unknown mail type-------\r\n\r\n"
                    "Mail Text:\r\nGr\xFC\xDF"
                    "e");
            },
            [&](TPromisedToPayForm* d) {
                caption = d->windowTitle();
                label1 = d->introLabel()->text();
                label2 = d->noteLabel()->text();
                memo = d->memo()->toPlainText();
                treeShown = d->tree()->isVisible();
                boxShown = d->startupBox()->isVisible();
            },
            true));
        QCOMPARE(caption, QStringLiteral("Unparseable Order Notifications..."));
        QCOMPARE(label1,
                 QStringLiteral("Customer import from ") + source +
                     QStringLiteral(" failed. The text that you tried to import and a diagnostic error "
                                    "message are shown below."));
        QVERIFY(label2.contains(QStringLiteral("help")));
        QCOMPARE(memo, QStringLiteral("-----Reason for parse fail:-------\n-----Unknown mail type-------\n\n"
                                      "Mail Text:\nGrüße"));
        // The unpaid-orders window reused for diagnosis hides its tree and startup checkbox,
        // leaving only the labels and memo.
        QVERIFY(!treeShown);
        QVERIFY(!boxShown);
    }

private:
    // URLs passed to openUrl, in the order the desktop handler received them; cleared in init.
    QList<QUrl> m_opened;
};

TV_GUI_TEST_MAIN(GuiImportFormsTest)
#include "GuiImportFormsTest.moc"
