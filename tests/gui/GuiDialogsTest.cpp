/*
 * Tests the main window's dialogs and command set: the download-time calculator, the settings form
 * with its SMTP port and password handling, the stationery name dialog, the table of actions,
 * menus and tabs, F1 help contexts, the help files and their links, and database backup copies.
 * Each test builds a TGuiFixture whose `ui` records messages and questions and answers them from
 * the queued `answers`. TNewStationery and TFileDialogs take a static next answer or file name
 * before the command that opens them runs. The anonymous helpers read help pages from the build's
 * data folder and list anchors the way QTextDocument parses them.
 */
#include "GuiTestSupport.h"

#include "gui/applications/ApplicationPage.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/Help.h"
#include "gui/settings/OptionsForm.h"
#include "gui/tools/DownloadTimeForm.h"
#include "import/ServiceRegistry.h"
#include "import/Services.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// Collects column 1, the time, of every row; each row is expected to have an item there.
QStringList timeColumn(const QTableWidget* t)
{
    QStringList l;
    for (int r = 0; r < t->rowCount(); ++r)
        l << t->item(r, 1)->text();
    return l;
}

QString helpDir()
{
    // The build data folder is a compile-time string, so tests read the help files produced by the
    // build.
    return QStringLiteral(TALLYVANE_BUILD_DATA_DIR "/help");
}

QString readHelpPage(const QString& page)
{
    // A page that cannot be opened yields an empty string; its anchor set is then empty, so any
    // anchor check on it fails.
    QFile f(QDir(helpDir()).filePath(page));
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The anchors as the help window's HTML reader sees them, so that an anchor
// Qt would drop counts as missing.
QSet<QString> anchorsOf(const QString& html)
{
    // Walks each text block and each fragment in it, gathering the anchor names of their character
    // formats.
    QTextDocument doc;
    doc.setHtml(html);
    QSet<QString> names;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            for (const QString& n : it.fragment().charFormat().anchorNames())
                names.insert(n);
    return names;
}

} // namespace

class GuiDialogsTest : public QObject
{
    Q_OBJECT

private slots:
    void downloadTimes_data()
    {
        QTest::addColumn<QString>("kilobytes");
        QTest::addColumn<QStringList>("times");
        // Seven rows, one per connection speed from 14.4 Kb to T1; a size of 0 still shows 0:00:01
        // in every row, so no line reads zero.
        QTest::newRow("1,000 KB") << "1000" << QStringList{"0:11:54", "0:05:33", "0:04:54", "0:02:38",
                                                           "0:02:02", "0:01:01", "0:00:05"};
        QTest::newRow("10,000 KB") << "10000" << QStringList{"1:59:02", "0:55:33", "0:49:01", "0:26:27",
                                                             "0:20:20", "0:10:10", "0:00:52"};
        QTest::newRow("nothing takes a second") << "0" << QStringList(7, "0:00:01");
    }

    void downloadTimes()
    {
        QFETCH(QString, kilobytes);
        QFETCH(QStringList, times);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        // The form opens on index 0 of the given application names, and its table is checked right
        // after the size is set.
        TCalculateDownloadTimeForm form(w->list(), f.ui, {QStringLiteral("Alpha")}, 0);
        form.sizeEdit()->setText(kilobytes);
        QCOMPARE(timeColumn(form.table()), times);
        QCOMPARE(form.table()->item(0, 0)->text(), QStringLiteral("14.4 Kb"));
        QCOMPARE(form.table()->item(6, 0)->text(), QStringLiteral("T1 (1.554 Mb)"));
        // The header text keeps its leading spaces, so the comparison includes them.
        QCOMPARE(form.table()->horizontalHeaderItem(1)->text(), QStringLiteral("    h:min:sec"));
    }

    void downloadTimeFollowsTheApplication()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        // Each application carries its own download size, which fills the size field when that
        // application is selected.
        w->list().GetApplication(0)->Details().SetDownloadSizeKB(1000);
        w->list().AddApplication("Beta")->Details().SetDownloadSizeKB(10000);
        TCalculateDownloadTimeForm form(w->list(), f.ui, {QStringLiteral("Alpha"), QStringLiteral("Beta")},
                                        0);
        QCOMPARE(form.sizeEdit()->text(), QStringLiteral("1000"));
        QCOMPARE(form.table()->item(0, 1)->text(), QStringLiteral("0:11:54"));

        // A non-integer size shows one message and puts the last valid value back.
        form.sizeEdit()->setText(QStringLiteral("12x"));
        QCOMPARE(f.ui.messageTexts(),
                 QStringList{QStringLiteral("Please insert a valid integer as the file size!")});
        QCOMPARE(form.sizeEdit()->text(), QStringLiteral("1000"));

        form.sizeEdit()->clear(); // an empty size leaves the table as it was
        QCOMPARE(form.table()->item(0, 1)->text(), QStringLiteral("0:11:54"));

        // Switching the application reloads the size and recomputes the table: 10000 KB gives
        // 1:59:02 on the first row.
        form.applications()->setCurrentIndex(1);
        QCOMPARE(form.sizeEdit()->text(), QStringLiteral("10000"));
        QCOMPARE(form.table()->item(0, 1)->text(), QStringLiteral("1:59:02"));
    }

    void settingsOkStoresAndCancelDoesNot_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::newRow("OK") << true;
        QTest::newRow("Cancel") << false;
    }

    void settingsOkStoresAndCancelDoesNot()
    {
        QFETCH(bool, ok);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TApplicationList& l = w->list();
        // The rate "95" is split into 0 euros and 95 cents across two spin boxes; setting 1 and 5
        // later is stored as "105", that is 1 × 100 + 5.
        l.Author().SetCompanyName("Old Company");
        l.Author().SetEuroCentsPerDollar("95");
        TOptionsForm form(l, f.ui, &f.passwords);
        QCOMPARE(form.findChild<QLineEdit*>("companyName")->text(), QStringLiteral("Old Company"));
        QCOMPARE(form.findChild<QSpinBox*>("rateEuro")->value(), 0);
        QCOMPARE(form.findChild<QSpinBox*>("rateCent")->value(), 95);
        QCOMPARE(form.findChild<QSpinBox*>("smtpPort")->value(), 25);
        // The unpaid-licences check box starts checked from the default setting, and the days to
        // pay start at 14.
        QVERIFY(form.findChild<QCheckBox*>("showUnpaid")->isChecked()); // default "1"
        QCOMPARE(form.findChild<QSpinBox*>("daysToPay")->value(), 14);

        form.findChild<QLineEdit*>("companyName")->setText(QStringLiteral("New Company"));
        form.findChild<QLineEdit*>("firstName")->setText(QStringLiteral("Ada"));
        form.findChild<QLineEdit*>("lastName")->setText(QStringLiteral("Lovelace"));
        // The full name is built from the first and last name fields and cannot be edited itself.
        QCOMPARE(form.findChild<QLineEdit*>("fullName")->text(), QStringLiteral("Ada Lovelace"));
        QVERIFY(form.findChild<QLineEdit*>("fullName")->isReadOnly());
        auto* email = form.findChild<QLineEdit*>("email");
        email->setFocus();
        // The address is typed with spaces on both sides; the field drops them, so the stored
        // address has none.
        QTest::keyClicks(email, QStringLiteral(" ada@example.org "));
        QCOMPARE(email->text(), QStringLiteral("ada@example.org"));
        form.findChild<QComboBox*>("defaultCurrency")->setCurrentIndex(1);
        form.findChild<QSpinBox*>("rateEuro")->setValue(1);
        form.findChild<QSpinBox*>("rateCent")->setValue(5);
        form.findChild<QCheckBox*>("showUnpaid")->setChecked(false);
        form.findChild<QCheckBox*>("sendAutomatically")->setChecked(true);
        form.findChild<QSpinBox*>("daysToPay")->setValue(30);
        // Accept must write every changed field, while reject must leave the stored values and
        // defaults as they were.
        ok ? form.accept() : form.reject();

        QCOMPARE(l.Author().CompanyName(), std::string(ok ? "New Company" : "Old Company"));
        QCOMPARE(l.Author().FirstName(), std::string(ok ? "Ada" : ""));
        QCOMPARE(l.Author().EMail(), std::string(ok ? "ada@example.org" : ""));
        QCOMPARE(l.Author().DefaultCurrency(), std::string(ok ? "Euro" : "$"));
        QCOMPARE(l.Author().EuroCentsPerDollar(), std::string(ok ? "105" : "95"));
        QCOMPARE(l.Setting(kSetShowUnpaidAtStart), std::string(ok ? "0" : "1"));
        QCOMPARE(l.Setting(kSetSendAutomatically), std::string(ok ? "1" : "0"));
        QCOMPARE(l.Setting(kSetDefaultDaysToPay), std::string(ok ? "30" : "14"));
        // Port 25 is left unchanged here, so accepting raises no question.
        QVERIFY(f.ui.questions.empty()); // port 25: no question
    }

    void settingsAskAboutAPortOtherThan25_data()
    {
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("stored");
        // Answering Yes to the warning puts the port back to 25, answering No keeps 2525, and
        // Cancel returns before asking.
        QTest::newRow("OK, reset to 25") << true << int(TAnswer::Yes) << "25";
        QTest::newRow("OK, keep 2525") << true << int(TAnswer::No) << "2525";
        QTest::newRow("Cancel neither asks nor stores") << false << int(TAnswer::Yes) << "25";
    }

    void settingsAskAboutAPortOtherThan25()
    {
        QFETCH(bool, ok);
        QFETCH(int, answer);
        QFETCH(QString, stored);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->list().Author().SetSmtpPort("25");
        TOptionsForm form(w->list(), f.ui, &f.passwords);
        form.findChild<QSpinBox*>("smtpPort")->setValue(2525);
        // The fixture answers the next question from this queue instead of showing a box.
        f.ui.answers = {TAnswer(answer)};
        ok ? form.accept() : form.reject();
        QCOMPARE(f.ui.questions.size(), std::size_t(ok ? 1 : 0));
        if (ok) {
            // The warning is titled "Warning!" and its text contains "*really*".
            QCOMPARE(f.ui.questions[0].title, std::string("Warning!"));
            QVERIFY(f.ui.questions[0].text.find("*really*") != std::string::npos);
        }
        QCOMPARE(QString::fromStdString(w->list().Author().SmtpPort()), stored);
    }

    void settingsTakeTheSslAndSubmissionPortsWithoutAQuestion()
    {
        // The loop uses a new fixture for each port, so one run's question record or stored port
        // cannot affect the next.
        for (const int port : {465, 587}) {
            TGuiFixture f;
            auto w = f.startWithApplication(QStringLiteral("Alpha"));
            TOptionsForm form(w->list(), f.ui, &f.passwords);
            form.findChild<QSpinBox*>("smtpPort")->setValue(port);
            form.accept();
            QVERIFY(f.ui.questions.empty());
            QCOMPARE(QString::fromStdString(w->list().Author().SmtpPort()), QString::number(port));
        }
    }

    void thePasswordGoesToTheKeyringWhenThereIsOne_data()
    {
        QTest::addColumn<bool>("keyring");
        QTest::newRow("keyring") << true;
        QTest::newRow("no keyring") << false;
    }

    void thePasswordGoesToTheKeyringWhenThereIsOne()
    {
        QFETCH(bool, keyring);
        TGuiFixture f;
        // The store's flag decides whether a keyring is available; the form reports it and shows a
        // note only when there is none.
        TMemoryPasswordStore store(keyring);
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TOptionsForm form(w->list(), f.ui, &store);
        QCOMPARE(form.usesKeyring(), keyring);
        QCOMPARE(
            form.findChild<QLabel*>("passwordNote")->text().contains(QStringLiteral("No desktop keyring")),
            !keyring);
        form.findChild<QLineEdit*>("smtpPassword")->setText(QStringLiteral("s3cret"));
        form.accept();
        // With a keyring the password goes only to the store and the author record keeps an empty
        // string; without one, the record holds it and the store has nothing.
        QCOMPARE(w->list().Author().SmtpPassword(), std::string(keyring ? "" : "s3cret"));
        QCOMPARE(store.read(smtpPasswordKey()),
                 keyring ? std::optional<QString>(QStringLiteral("s3cret")) : std::optional<QString>());
        // Shown again from where it is kept.
        TOptionsForm again(w->list(), f.ui, &store);
        QCOMPARE(again.findChild<QLineEdit*>("smtpPassword")->text(), QStringLiteral("s3cret"));
    }

    void aPasswordFromAnOlderFileMovesToTheKeyring()
    {
        TGuiFixture f;
        {
            // The first window runs without a keyring, so the password is stored in the database
            // file; closing the window saves it.
            f.passwords = TMemoryPasswordStore(false);
            auto w = f.startWithApplication(QStringLiteral("Alpha"));
            w->list().Author().SetSmtpPassword("old-pass");
            QVERIFY(w->close());
        }
        // The fixture's store is replaced before the second start, so startUp sees a keyring and
        // moves the old password into it, clearing the file's copy.
        f.passwords = TMemoryPasswordStore(true);
        auto w = f.makeWindow();
        QVERIFY(w->startUp());
        QCOMPARE(w->list().Author().SmtpPassword(), std::string());
        QCOMPARE(f.passwords.read(smtpPasswordKey()), std::optional<QString>(QStringLiteral("old-pass")));
    }

    void nameDialogNeedsANonBlankName()
    {
        TNewStationery dlg;
        QCOMPARE(dlg.windowTitle(), QStringLiteral("New Stationery..."));
        // OK stays disabled while the name is empty or only spaces, and becomes enabled and
        // default as soon as a real character is typed.
        QVERIFY(!dlg.okButton()->isEnabled());
        dlg.setText(QStringLiteral("   "));
        QVERIFY(!dlg.okButton()->isEnabled());
        QTest::keyClicks(dlg.edit(), QStringLiteral("x"));
        QVERIFY(dlg.okButton()->isEnabled());
        QVERIFY(dlg.okButton()->isDefault());
        dlg.setCancelVisible(false);
        // With Cancel hidden, reject leaves the result at 0 and the dialog keeps its state.
        dlg.reject(); // Escape without Cancel does nothing
        QCOMPARE(dlg.result(), 0);
        QVERIFY(!dlg.cancelVisible());
    }

    void commandTable_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("AddApplication") << "AddApplication"
                                        << "Add &New Application..."
                                        << "Add New Application"
                                        << "" << true;
        QTest::newRow("DeleteApplication") << "DeleteApplication"
                                           << "&Delete Active Application"
                                           << "Delete Active Application"
                                           << "" << true;
        QTest::newRow("GenerateRegKey") << "GenerateRegKey"
                                        << "&Generate Registration Codes..."
                                        << "Generate Registration Codes"
                                        << "" << true;
        QTest::newRow("AddCustomer") << "AddCustomer"
                                     << "&Add New Customer Manually..."
                                     << "Add New Customer Manually"
                                     << "Ctrl+N" << true;
        QTest::newRow("DeleteSelectedCustomers, nobody selected") << "DeleteSelectedCustomers"
                                                                  << "&Delete Selected Customers"
                                                                  << "Delete Selected Customers"
                                                                  << "Ctrl+Del" << false;
        QTest::newRow("SetToRegistered") << "SetToRegistered"
                                         << "Set Selected Customer's Status To \"Registered\""
                                         << ""
                                         << "Ctrl+R" << true;
        QTest::newRow("Undo starts off") << "Undo"
                                         << "&Undo"
                                         << "Undo last action"
                                         << "Ctrl+Z" << false;
        QTest::newRow("OpenDatabaseCopy") << "OpenDatabaseCopy"
                                          << "&Open A Database Backup Copy..."
                                          << "Load a database backup copy"
                                          << "" << true;
        QTest::newRow("ShowHelp") << "ShowHelp"
                                  << "&Help..."
                                  << "Show Online Help"
                                  << "" << true;
        QTest::newRow("SendMail") << "SendMail"
                                  << "&Send Queued Messages"
                                  << "Send Queued Messages"
                                  << "F9" << true;
        QTest::newRow("ManageMailingList") << "ManageMailingList"
                                           << "&Manage Newsletter Subscribers"
                                           << "Subscribe/Unsubscribe Customers to/from the Newsletter"
                                           << "" << false;
        QTest::newRow("BugFixed") << "BugFixed"
                                  << "&Mark Item as fixed/implemented"
                                  << "Mark Item as fixed/implemented"
                                  << "" << false;
        QTest::newRow("Settings") << "Settings"
                                  << "&Settings..."
                                  << ""
                                  << "" << true;
        QTest::newRow("CalculateDownloadTime") << "CalculateDownloadTime"
                                               << "&Calculate Download Time..."
                                               << ""
                                               << "" << true;
    }

    void commandTable()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, hint);
        QFETCH(QString, shortcut);
        QFETCH(bool, enabled);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        QAction* a = w->action(name);
        QVERIFY(a);
        QCOMPARE(a->text(), caption);
        // When an action has no tooltip, the expected hint is an empty string whatever its status
        // tip says; otherwise the status tip must match.
        QCOMPARE(a->toolTip().isEmpty() ? QString() : a->statusTip(), hint);
        // An empty shortcut string builds an empty QKeySequence, so rows with no shortcut require
        // the action to have none.
        QCOMPARE(a->shortcut(), QKeySequence(shortcut));
        // Actions that need a selection or a prior edit, such as deleting selected customers or
        // Undo, start disabled.
        QCOMPARE(a->isEnabled(), enabled);
    }

    void menusAndTabs()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        QStringList menus;
        for (QAction* m : w->menuBar()->actions())
            menus << m->text();
        QCOMPARE(menus, QStringList({"&File", "&Edit", "&Tools", "&Help"}));
        QStringList tools;
        // Index 2 is the Tools menu; its entries are compared by object name in menu order.
        for (QAction* a : w->menuBar()->actions()[2]->menu()->actions())
            tools << a->objectName();
        QCOMPARE(tools,
                 QStringList({"UnpaidLicenses", "GenerateRegKey", "CalculateDownloadTime", "Settings"}));
        QStringList tabs;
        for (int i = 0; i < w->pageControl()->count(); ++i)
            tabs << w->pageControl()->tabText(i);
        QCOMPARE(tabs, QStringList({"Application Info", "Customer Database", "EMail Stationeries",
                                    "Letter Templates", "Version History", "Bugs and Change Requests",
                                    "Sales Statistics", "General Notes"}));
        QCOMPARE(w->statusLabel()->text(), QStringLiteral("Idle"));
        // The window's minimum size must be 640×480.
        QCOMPARE(w->minimumSize(), QSize(640, 480));
    }

    void f1OpensTheFocusedControlsTopicElseTheTabs_data()
    {
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<THelpContext>("context");
        QTest::newRow("application field")
            << int(kApplicationTab) << "shortDescriptionEdit" << THelpContext::ApplicationTab;
        QTest::newRow("selector") << int(kApplicationTab) << "applicationSelector"
                                  << THelpContext::TopToolBar;
        QTest::newRow("notes memo") << int(kNotesTab) << "notesMemo" << THelpContext::NotesTab;
        QTest::newRow("history tab") << int(kHistoryTab) << "" << THelpContext::HistoryTab;
        QTest::newRow("letter tab has none") << int(kLettersTab) << "" << THelpContext::None;
    }

    void f1OpensTheFocusedControlsTopicElseTheTabs()
    {
        QFETCH(int, tab);
        QFETCH(QString, focus);
        QFETCH(THelpContext, context);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        // The window is activated so that setFocus takes effect and F1 sees the focused control.
        w->activateWindow();
        w->pageControl()->setCurrentIndex(tab);
        // With no control named, the tab page itself gets focus, so the tab's own context is
        // expected.
        if (focus.isEmpty())
            w->pageControl()->currentWidget()->setFocus();
        else
            w->findChild<QWidget*>(focus)->setFocus();
        QCOMPARE(w->helpContextForF1(), context);
        // Only THelpContext::None may map to an empty help page.
        QCOMPARE(!THelp::pageForContext(context).isEmpty(), context != THelpContext::None);
    }

    // "page.html" or "page.html#anchor", both there.
    static bool pageAndAnchorExist(const QDir& help, const QString& target)
    {
        // For example, "customers.html#copying" splits into the page "customers.html" and the
        // anchor "copying". A target that starts with '#' has an empty page and fails.
        const qsizetype hash = target.indexOf(QLatin1Char('#'));
        const QString page = hash < 0 ? target : target.left(hash);
        if (page.isEmpty() || !help.exists(page))
            return false;
        return hash < 0 || anchorsOf(readHelpPage(page)).contains(target.mid(hash + 1));
    }

    void everyHelpTopicHasAPage()
    {
        const QDir help(helpDir());
        // Every enumerator registered for THelpContext is checked, so a new context without a page
        // fails here.
        const QMetaEnum contexts = QMetaEnum::fromType<THelpContext>();
        for (int i = 0; i < contexts.keyCount(); ++i) {
            const auto context = static_cast<THelpContext>(contexts.value(i));
            if (context != THelpContext::None)
                QVERIFY2(pageAndAnchorExist(help, THelp::pageForContext(context)), contexts.key(i));
        }
        // Topic IDs are checked the same way, as a page plus an optional anchor.
        for (const char* topic :
             {"IDH_Tallyvane_Help_Topics", "IDH_Tutorial", "IDH_Customer_Database_Toolbar",
              "IDH_Adding_a_Customer_Tutorial", "IDH_Copy_Customer",
              "IDH_Registration_Services_Import_Filters", "IDH_Menu_Utilities_Look_for_unpaid_licenses"}) {
            QVERIFY2(pageAndAnchorExist(help, THelp::pageForTopic(QString::fromLatin1(topic))), topic);
        }
    }

    void aTopicWithASectionOpensThePageThere()
    {
        THelp::setHelpFolder(helpDir());
        // This topic maps to a page with a section, so the browser's URL must carry the fragment
        // as well as the file.
        QVERIFY(THelp::showTopic(QStringLiteral("IDH_Copy_Customer")));
        QCOMPARE(THelp::window()->source().fileName(), QStringLiteral("customers.html"));
        QCOMPARE(THelp::window()->source().fragment(), QStringLiteral("copying"));
        THelp::closeWindow();
    }

    void helpLinksLeadToPagesAndAnchorsThatExist()
    {
        const QDir help(helpDir());
        // index.html must be present, since it is the help contents page.
        const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
        QVERIFY(pages.contains(QStringLiteral("index.html")));
        const QRegularExpression href(QStringLiteral("href=\"([^\"]*)\""));
        for (const QString& page : pages) {
            const QString html = readHelpPage(page);
            for (const auto& m : href.globalMatch(html)) {
                const QString link = m.captured(1);
                // Any link with a colon is treated as external and skipped.
                if (link.contains(QLatin1Char(':')))
                    continue; // web and mail addresses
                const qsizetype hash = link.indexOf(QLatin1Char('#'));
                // A link that starts with '#' points into the same page; for example "#top" in
                // index.html checks index.html for the anchor "top".
                const QString target = hash < 0 ? link : (hash == 0 ? page : link.left(hash));
                const QString where = page + QStringLiteral(" -> ") + link;
                QVERIFY2(help.exists(target), qPrintable(where));
                if (hash >= 0)
                    QVERIFY2(anchorsOf(readHelpPage(target)).contains(link.mid(hash + 1)), qPrintable(where));
            }
        }
    }

    // The users look up here whether the program asks them for an order date.
    void importHelpListsEveryReadableServiceWithItsOrderDate()
    {
        QStringList expected;
        // Only services with import rules count, minus the "Unknown" entry. Each is expected as
        // "name: in the notification" or "name: asked for", depending on HasOwnOrderDate.
        for (const auto& def : importrules::ServiceRegistry()) {
            if (!def.hasRules || def.displayName == "Unknown")
                continue;
            const QString name = QString::fromStdString(def.displayName);
            expected << name + (HasOwnOrderDate(def.displayName) ? QStringLiteral(": in the notification")
                                                                 : QStringLiteral(": asked for"));
        }
        expected.removeDuplicates(); // one name for both forms of a service
        expected.sort();
        QStringList documented;
        // Takes the first two cells of each table row in importing.html; both lists are sorted, so
        // the row order on the page does not matter.
        const QRegularExpression row(QStringLiteral("<tr><td>([^<]*)</td><td>([^<]*)</td>"));
        for (const auto& m : row.globalMatch(readHelpPage(QStringLiteral("importing.html"))))
            documented << m.captured(1) + QStringLiteral(": ") + m.captured(2);
        documented.sort();
        QCOMPARE(documented, expected);
    }

    void showHelpOpensTheContents()
    {
        // The help folder is set before the command and cleared after it, so the test opens the
        // built index page and leaves no folder behind.
        THelp::setHelpFolder(QStringLiteral(TALLYVANE_BUILD_DATA_DIR "/help"));
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->action(QStringLiteral("ShowHelp"))->trigger();
        QCOMPARE(THelp::lastShownPage(), QStringLiteral("index.html"));
        QVERIFY(THelp::window() && THelp::window()->isVisible());
        QCOMPARE(THelp::window()->documentTitle(), QStringLiteral("Tallyvane Help"));
        THelp::setHelpFolder(QString());
    }

    void openingABackupCopyThatDoesNotLoadKeepsTheDatabase()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        QFile junk(f.dir.filePath(QStringLiteral("junk.zov")));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write("not a database");
        junk.close();
        // Yes confirms the opening warning, and the queued file name answers the file dialog with
        // a file that is not a database.
        f.ui.answers = {TAnswer::Yes};
        TFileDialogs::setNextFileName(junk.fileName());
        w->action(QStringLiteral("OpenDatabaseCopy"))->trigger();
        // A failed load must leave the single application, the current one and the selector as
        // they were, with exactly one message.
        QCOMPARE(w->list().Count(), std::size_t(1));
        QCOMPARE(w->list().CurrentApplication()->Name(), std::string("Alpha"));
        QCOMPARE(w->applicationSelector()->currentText(), QStringLiteral("Alpha"));
        QCOMPARE(f.ui.messages.size(), std::size_t(1));
    }

    void backupCopiesRoundTrip()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        const QString copy = f.dir.filePath(QStringLiteral("copy.zov"));

        // Answering No to the first question of SaveDatabaseCopy stops it before any file is
        // written.
        f.ui.answers = {TAnswer::No}; // "This might not be necessary..."
        w->action(QStringLiteral("SaveDatabaseCopy"))->trigger();
        QVERIFY(!QFileInfo::exists(copy));
        QCOMPARE(f.ui.questions.back().title, std::string("This might not be necessary..."));

        f.ui.answers = {TAnswer::Yes};
        TFileDialogs::setNextFileName(copy);
        w->action(QStringLiteral("SaveDatabaseCopy"))->trigger();
        QVERIFY(QFileInfo::exists(copy));

        // Adding Beta through the name dialog creates an edit that Undo can take back, so Undo
        // becomes enabled.
        TNewStationery::setNextAnswer(QStringLiteral("Beta"));
        w->action(QStringLiteral("AddApplication"))->trigger();
        QCOMPARE(w->list().Count(), std::size_t(2));
        QAction* undo = w->action(QStringLiteral("Undo"));
        QVERIFY(undo->isEnabled());

        f.ui.answers = {TAnswer::No};
        w->action(QStringLiteral("OpenDatabaseCopy"))->trigger();
        QCOMPARE(w->list().Count(), std::size_t(2));
        // No to the opening warning keeps both applications; rfind at position 0 checks that the
        // warning text starts with the given words.
        QVERIFY(f.ui.questions.back().text.rfind("Warning - After opening", 0) == 0);

        f.ui.answers = {TAnswer::Yes};
        TFileDialogs::setNextFileName(copy);
        w->action(QStringLiteral("OpenDatabaseCopy"))->trigger();
        // Opening the copy restores the one application saved earlier and refills the selector
        // with it.
        QCOMPARE(w->list().Count(), std::size_t(1));
        QCOMPARE(w->applicationSelector()->count(), 1);
        QCOMPARE(w->list().CurrentApplication()->Name(), std::string("Alpha"));
        // The edit before the copy cannot be undone over it.
        QVERIFY(!undo->isEnabled());
        // The Undo caption returns to plain "&Undo" once nothing is left to undo.
        QCOMPARE(undo->text(), QStringLiteral("&Undo"));
    }
};

TV_GUI_TEST_MAIN(GuiDialogsTest)
#include "GuiDialogsTest.moc"
