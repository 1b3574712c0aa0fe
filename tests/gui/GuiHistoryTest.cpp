// The version history and bug tabs: their commands, dialogs, filters, drops
// and the history document, driven as the user would.

#include "GuiTestSupport.h"
#include "core/DayNumber.h"
#include "core/History.h"
#include "core/SharewareApp.h"
#include "gui/common/FileDialogs.h"
#include "gui/history/AddBugForm.h"
#include "gui/history/AddHistoryItemForm.h"
#include "gui/history/BugPage.h"
#include "gui/history/BugTree.h"
#include "gui/history/HistoryPage.h"
#include "gui/history/HistoryTextForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>

#include <functional>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// The release date is converted with dayFromQDate. The application owns the item and returns the
// pointer it stores.
THistoryItem* addItem(TSharewareApp* app, const char* version, int year, int month, int day,
                      const char* notes = "")
{
    auto item = std::make_unique<THistoryItem>();
    item->SetVersion(version);
    item->SetReleaseDate(dayFromQDate(QDate(year, month, day)));
    item->SetNotes(notes);
    return app->AddHistoryItem(std::move(item));
}

// Unless the caller says otherwise, the bug is open (fixed in kNoneYet) with importance 1. The
// other arguments are fixed as shown.
TBug* addBug(TSharewareApp* app, const char* description, int kind = TBug::kBug,
             const char* fixedIn = kNoneYet, int importance = 1)
{
    return app->AddBug("", fixedIn, "", description, kind, 1, importance);
}

// Returns one column's texts over the top-level rows in display order, so sorting and filtering
// can be checked as lists.
QStringList column(QTreeWidget* tree, int col)
{
    QStringList l;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        l << tree->topLevelItem(i)->text(col);
    return l;
}

// Setting the current item is what the selection-dependent commands and keys act on.
void select(QTreeWidget* tree, int row)
{
    tree->setCurrentItem(tree->topLevelItem(row));
}

// The Undo action's caption names the step that undo would take back.
QString undoText(TMainWindow& w)
{
    return w.action(QStringLiteral("Undo"))->text();
}

// A disabled action fails the test by its name instead of doing nothing silently. QVERIFY2 returns
// only from this helper.
void trigger(TMainWindow& w, const char* name)
{
    QAction* a = w.action(QString::fromLatin1(name));
    QVERIFY2(a->isEnabled(), name);
    a->trigger();
}

// Column indexes taken from the page enums, so the tests follow any reordering of the columns.
constexpr int kVersion = static_cast<int>(THistoryColumn::Version);
constexpr int kDescription = static_cast<int>(TBugColumn::Description);
constexpr int kFixedIn = static_cast<int>(TBugColumn::FixedInVersion);

} // namespace

class GuiHistoryTest : public QObject
{
    Q_OBJECT

private slots:
    // Drops a file name a test set but never used.
    void cleanup() { TFileDialogs::clear(); }

    void addingAnItemListsItShowsItsVersionAndOffersUndo()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        THistoryPage& page = w->page<THistoryPage>();
        // Generating history is disabled while there are no items and enabled once the first item
        // exists.
        QVERIFY(!w->action(QStringLiteral("GenerateHistory"))->isEnabled());
        QString title;
        bool versionFocused = false;
        whenModal<TAddHistoryItemForm>([&](TAddHistoryItemForm* dlg) {
            title = dlg->windowTitle();
            versionFocused = dlg->focusWidget() == dlg->versionEdit();
            dlg->versionEdit()->setText(QStringLiteral("1.0"));
            dlg->releaseDateEdit()->setDate(QDate(2001, 5, 1));
            // The memo's LF is stored as CR LF, as the check on the notes shows.
            dlg->notesMemo()->setPlainText(QStringLiteral("First\nrelease"));
            dlg->accept();
        });
        trigger(*w, "AddHistoryItem");
        QCOMPARE(title, QStringLiteral("Adding a new History Item..."));
        QVERIFY(versionFocused);
        // Adding an item brings the history tab to the front.
        QCOMPARE(w->pageControl()->currentWidget(), &page);
        const TSharewareApp* app = w->list().CurrentApplication();
        QCOMPARE(app->HistoryCount(), std::size_t{1});
        QCOMPARE(app->GetHistoryItem(0)->Notes(), std::string("First\r\nrelease"));
        QCOMPARE(column(page.historyTree(), kVersion), QStringList{QStringLiteral("1.0")});
        // The tree shows each of CR and LF as one blank, so one line break becomes two blanks.
        QCOMPARE(page.historyTree()->topLevelItem(0)->text(static_cast<int>(THistoryColumn::Notes)),
                 QStringLiteral("First  release")); // CR and LF each become a space
        QCOMPARE(undoText(*w), QStringLiteral("Undo - Add New History Item"));
        // The application page's version field takes the version of the new item.
        QCOMPARE(w->applicationPage().versionEdit()->text(), QStringLiteral("1.0"));
        QVERIFY(w->action(QStringLiteral("GenerateHistory"))->isEnabled());

        w->action(QStringLiteral("Undo"))->trigger();
        QCOMPARE(w->list().CurrentApplication()->HistoryCount(), std::size_t{0});
        QCOMPARE(page.historyTree()->topLevelItemCount(), 0);
    }

    void aRefusedItemKeepsTheDialogOpenWithTheInput_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        // A version of blanks only counts as empty.
        QTest::newRow("blank") << QStringLiteral("  ") << QStringLiteral("Sorry...")
                               << QStringLiteral(
                                      "You must at least enter the version number of the new version.");
        // "1.0" already exists, because the test adds it before opening the dialog.
        QTest::newRow("duplicate")
            << QStringLiteral("1.0") << QStringLiteral("Duplicate Version Item")
            << QStringLiteral(
                   "This version is already mentioned in the database. Please change it or cancel.");
    }

    void aRefusedItemKeepsTheDialogOpenWithTheInput()
    {
        QFETCH(QString, version);
        QFETCH(QString, title);
        QFETCH(QString, text);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        addItem(w->list().CurrentApplication(), "1.0", 2001, 5, 1);
        w->page<THistoryPage>().RebuildHistoryList();
        QString shownAgain;
        // The inner wait is registered only after the first accept, so it answers the reopened
        // dialog and not the first showing.
        whenModal<TAddHistoryItemForm>([&](TAddHistoryItemForm* dlg) {
            dlg->versionEdit()->setText(version);
            dlg->notesMemo()->setPlainText(QStringLiteral("kept"));
            dlg->accept();
            whenModal<TAddHistoryItemForm>([&](TAddHistoryItemForm* again) {
                shownAgain =
                    again->versionEdit()->text() + QLatin1Char('|') + again->notesMemo()->toPlainText();
                again->reject();
            });
        });
        trigger(*w, "AddHistoryItem");
        // The refused dialog comes back with both the version and the notes as typed.
        QCOMPARE(shownAgain, version + QStringLiteral("|kept"));
        QCOMPARE(f.ui.messageTexts(), QStringList{text});
        QCOMPARE(f.ui.messages[0].title, title.toStdString());
        QCOMPARE(f.ui.messages[0].icon, TIcon::Error);
        QCOMPARE(w->list().CurrentApplication()->HistoryCount(), std::size_t{1});
        // Nothing was added, so no history step is offered for undo.
        QVERIFY(!undoText(*w).contains(QStringLiteral("History")));
    }

    // Renaming a version also renames the fixed-in version of bugs that name it. The notes stay,
    // the edited item stays selected, and one undo takes back both changes.
    void editingAVersionCarriesItToItsBugsAndUndoTakesBoth()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        addItem(app, "1.0", 2001, 5, 1, "old notes");
        addBug(app, "crash", TBug::kBug, "1.0");
        THistoryPage& page = w->page<THistoryPage>();
        page.RebuildHistoryList();
        select(page.historyTree(), 0);
        QString title;
        QString shownVersion;
        whenModal<TAddHistoryItemForm>([&](TAddHistoryItemForm* dlg) {
            title = dlg->windowTitle();
            shownVersion = dlg->versionEdit()->text();
            dlg->versionEdit()->setText(QStringLiteral("1.0.1"));
            dlg->accept();
        });
        trigger(*w, "EditItem");
        QCOMPARE(title, QStringLiteral("Editing..."));
        QCOMPARE(shownVersion, QStringLiteral("1.0"));
        app = w->list().CurrentApplication();
        QCOMPARE(app->GetHistoryItem(0)->Version(), std::string("1.0.1"));
        QCOMPARE(app->GetHistoryItem(0)->Notes(), std::string("old notes"));
        QCOMPARE(app->GetBug(0)->FixedInVersion(), std::string("1.0.1"));
        QCOMPARE(undoText(*w), QStringLiteral("Undo - Edit History Item"));
        QCOMPARE(page.selectedItem(), app->GetHistoryItem(0));

        w->action(QStringLiteral("Undo"))->trigger();
        app = w->list().CurrentApplication();
        QCOMPARE(app->GetHistoryItem(0)->Version(), std::string("1.0"));
        QCOMPARE(app->GetBug(0)->FixedInVersion(), std::string("1.0"));
    }

    // Deletion is refused while any entry, even a change request, names the version as fixed-in.
    // The message points to the bugs tab.
    void deletingAVersionIsRefusedWhileABugNamesIt()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        addItem(app, "1.0", 2001, 5, 1);
        TBug* bug = addBug(app, "crash", TBug::kChangeRequest, "1.0");
        THistoryPage& page = w->page<THistoryPage>();
        page.RebuildHistoryList();
        select(page.historyTree(), 0);
        trigger(*w, "DeleteItem");
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        QCOMPARE(f.ui.messages[0].title, std::string("Cannot delete history item."));
        QVERIFY(f.ui.messages[0].text.find("\"Bugs and Change Requests\"") != std::string::npos);
        QVERIFY(f.ui.questions.empty());
        QCOMPARE(app->HistoryCount(), std::size_t{1});

        // Once the bug is gone the question comes; only Yes deletes.
        app->DeleteBug(bug);
        f.ui.clear();
        // No answer is queued, so the question is asked but the item is kept.
        trigger(*w, "DeleteItem");
        QCOMPARE(f.ui.questions.size(), std::size_t{1});
        QCOMPARE(f.ui.questions[0].text,
                 std::string("Do you really want to delete the selected History Item?"));
        QCOMPARE(app->HistoryCount(), std::size_t{1});
        f.ui.answers.push_back(TAnswer::Yes);
        trigger(*w, "DeleteItem");
        QCOMPARE(app->HistoryCount(), std::size_t{0});
        QCOMPARE(page.historyTree()->topLevelItemCount(), 0);
        QCOMPARE(undoText(*w), QStringLiteral("Undo - Delete History Item"));
        // With the list empty, editing and generating are disabled.
        QVERIFY(!w->action(QStringLiteral("EditItem"))->isEnabled());
        QVERIFY(!w->action(QStringLiteral("GenerateHistory"))->isEnabled());
    }

    void clickingAHeaderSortsStablyAndTurnsRoundOnTheSecondClick()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        // Items are added out of version order, and the last two share a release date.
        addItem(app, "1.10", 2003, 1, 1);
        addItem(app, "1.9", 2002, 1, 1);
        addItem(app, "1.2", 2002, 1, 1);
        THistoryPage& page = w->page<THistoryPage>();
        page.RebuildHistoryList();
        // Before any click the rows keep the order in which they were added.
        QCOMPARE(column(page.historyTree(), kVersion),
                 (QStringList{QStringLiteral("1.10"), QStringLiteral("1.9"), QStringLiteral("1.2")}));
        QHeaderView* header = page.historyTree()->header();
        const int dateSection = static_cast<int>(THistoryColumn::ReleaseDate);
        // Sorting by date is ascending and stable. The two items with equal dates keep their
        // relative order, 1.9 before 1.2, and the later 1.10 goes last.
        emit header->sectionClicked(dateSection);
        QCOMPARE(column(page.historyTree(), kVersion),
                 (QStringList{QStringLiteral("1.9"), QStringLiteral("1.2"), QStringLiteral("1.10")}));
        // A second click turns the order round, but the tie still keeps 1.9 before 1.2. This gives
        // 1.10, 1.9, 1.2 rather than a plain reversal, which would give 1.10, 1.2, 1.9.
        emit header->sectionClicked(dateSection);
        QCOMPARE(column(page.historyTree(), kVersion),
                 (QStringList{QStringLiteral("1.10"), QStringLiteral("1.9"), QStringLiteral("1.2")}));
        // Versions sort by their numeric parts: 1.2, 1.9, 1.10, whereas text order would put 1.10
        // before 1.2.
        emit header->sectionClicked(kVersion);
        QCOMPARE(column(page.historyTree(), kVersion),
                 (QStringList{QStringLiteral("1.2"), QStringLiteral("1.9"), QStringLiteral("1.10")}));
    }

    void addingABugUsesTheTypeCaptionsAndRemembersTheLastChoices()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        addItem(w->list().CurrentApplication(), "1.0", 2001, 5, 1);
        TBugPage& page = w->page<TBugPage>();
        QString title;
        QString bugCaption;
        QString requestCaption;
        QStringList fixedChoices;
        whenModal<TAddBugForm>([&](TAddBugForm* dlg) {
            title = dlg->windowTitle();
            bugCaption = dlg->descriptionLabel()->text();
            // The fixed-in choices are "None yet" followed by the versions in the history.
            for (int i = 0; i < dlg->fixedInCombo()->count(); ++i)
                fixedChoices << dlg->fixedInCombo()->itemText(i);
            // Switching to a change request changes the description caption.
            dlg->changeRequestButton()->setChecked(true);
            requestCaption = dlg->descriptionLabel()->text();
            dlg->importanceSpin()->setValue(4);
            dlg->descriptionMemo()->setPlainText(QStringLiteral("Export\nto CSV"));
            dlg->accept();
        });
        trigger(*w, "AddBug");
        QCOMPARE(title, QStringLiteral("Adding a new Bug..."));
        QVERIFY(bugCaption.startsWith(QStringLiteral("Enter a bug description")));
        QVERIFY(requestCaption.endsWith(QStringLiteral("when it is implemented:")));
        QCOMPARE(fixedChoices, (QStringList{QStringLiteral("None yet"), QStringLiteral("1.0")}));
        const TSharewareApp* app = w->list().CurrentApplication();
        QCOMPARE(app->BugList().size(), std::size_t{1});
        const TBug& bug = *app->GetBug(0);
        QCOMPARE(bug.Kind(), int(TBug::kChangeRequest));
        QCOMPARE(bug.FixedInVersion(), std::string(kNoneYet));
        // Nothing sets the reported-for version, so it stays empty.
        QCOMPARE(bug.ReportedForVersion(), std::string());
        QCOMPARE(bug.Description(), std::string("Export\r\nto CSV"));
        QCOMPARE(bug.Importance(), 4);
        QCOMPARE(column(page.bugTree(), static_cast<int>(TBugColumn::Type)),
                 QStringList{QStringLiteral("Change Request")});
        QCOMPARE(column(page.bugTree(), kDescription), QStringList{QStringLiteral("Export  to CSV")});
        QCOMPARE(undoText(*w), QStringLiteral("Undo - Add New Bug"));

        // The next use starts from the type and importance chosen last, with
        // an empty description, which is refused.
        bool startedAsRequest = false;
        int startImportance = 0;
        // The dialog starts from the type and importance chosen last. The empty description is
        // refused, and the inner wait rejects the reopened dialog.
        whenModal<TAddBugForm>([&](TAddBugForm* dlg) {
            startedAsRequest = dlg->changeRequestButton()->isChecked();
            startImportance = dlg->importanceSpin()->value();
            dlg->accept();
            whenModal<TAddBugForm>([](TAddBugForm* again) { again->reject(); });
        });
        trigger(*w, "AddBug");
        QVERIFY(startedAsRequest);
        QCOMPARE(startImportance, 4);
        QCOMPARE(f.ui.messageTexts(), QStringList{QStringLiteral("You must at least enter a description.")});
        QCOMPARE(app->BugList().size(), std::size_t{1});
    }

    void editingAndDeletingABug()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        addBug(app, "first");
        addBug(app, "second");
        TBugPage& page = w->page<TBugPage>();
        page.RebuildBugList();
        // Editing is disabled while nothing is selected.
        QVERIFY(!w->action(QStringLiteral("EditBug"))->isEnabled());
        select(page.bugTree(), 1);
        QString shown;
        whenModal<TAddBugForm>([&](TAddBugForm* dlg) {
            shown = dlg->windowTitle() + QLatin1Char('|') + dlg->descriptionMemo()->toPlainText();
            dlg->reportedByEdit()->setText(QStringLiteral("Jo"));
            dlg->prioritySpin()->setValue(5);
            dlg->accept();
        });
        trigger(*w, "EditBug");
        QCOMPARE(shown, QStringLiteral("Editing a known bug...|second"));
        QCOMPARE(app->GetBug(1)->ReportedBy(), std::string("Jo"));
        QCOMPARE(app->GetBug(1)->Priority(), 5);
        QCOMPARE(undoText(*w), QStringLiteral("Undo - Edit Bug / Change Request"));

        // Without a queued answer, the "Warning" question is asked and both entries remain.
        select(page.bugTree(), 0);
        trigger(*w, "DeleteBug");
        QCOMPARE(f.ui.questions.size(), std::size_t{1});
        QCOMPARE(f.ui.questions[0].title, std::string("Warning"));
        QCOMPARE(app->BugList().size(), std::size_t{2});
        // With Yes queued, the selected first entry is deleted and only "second" is left.
        f.ui.answers.push_back(TAnswer::Yes);
        select(page.bugTree(), 0);
        trigger(*w, "DeleteBug");
        QCOMPARE(app->BugList().size(), std::size_t{1});
        QCOMPARE(column(page.bugTree(), kDescription), QStringList{QStringLiteral("second")});
        QCOMPARE(undoText(*w), QStringLiteral("Undo - Delete Bug / Change Request"));
    }

    void markingFixedTakesTheCurrentVersionAndCanBeUndone()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        addBug(app, "crash");
        TBugPage& page = w->page<TBugPage>();
        page.RebuildBugList();
        select(page.bugTree(), 0);
        // Marking fixed needs a history item; without one, a message appears and the bug stays
        // open.
        trigger(*w, "BugFixed");
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        QCOMPARE(f.ui.messages[0].title, std::string("No version history item found..."));
        QCOMPARE(app->GetBug(0)->FixedInVersion(), std::string(kNoneYet));

        // The items are added without rebuilding the history tab. "2.1" is both the first item in
        // the list and the one with the later release date.
        addItem(app, "2.1", 2002, 1, 15);
        addItem(app, "1.0", 2001, 5, 1);
        select(page.bugTree(), 0);
        trigger(*w, "BugFixed");
        // The bug takes 2.1, and the tree row and the selection follow.
        QCOMPARE(app->GetBug(0)->FixedInVersion(), std::string("2.1"));
        QCOMPARE(column(page.bugTree(), kFixedIn), QStringList{QStringLiteral("2.1")});
        QCOMPARE(page.selectedBug(), app->GetBug(0));
        // Once fixed, the bug can no longer be marked fixed, but it can still be edited.
        QVERIFY(!w->action(QStringLiteral("BugFixed"))->isEnabled());
        QVERIFY(w->action(QStringLiteral("EditBug"))->isEnabled());
        QCOMPARE(undoText(*w), QStringLiteral("Undo - Mark Item as fixed/implemented"));

        w->action(QStringLiteral("Undo"))->trigger();
        QCOMPARE(w->list().CurrentApplication()->GetBug(0)->FixedInVersion(), std::string(kNoneYet));
    }

    // The rows name the radio button to check, by object name, and whether to hide entries that
    // are done.
    void theFiltersChooseTheRows_data()
    {
        QTest::addColumn<QString>("kindSwitch");
        QTest::addColumn<bool>("hideDone");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("all") << QStringLiteral("allEntriesSwitch") << false
                             << QStringList{QStringLiteral("open bug"), QStringLiteral("fixed bug"),
                                            QStringLiteral("open request"), QStringLiteral("done request"),
                                            QStringLiteral("unversioned request")};
        // Five entries, one per combination. "unversioned request" has an empty fixed-in version
        // and still counts as open, as the hide-done rows show.
        QTest::newRow("bugs") << QStringLiteral("bugsSwitch") << false
                              << QStringList{QStringLiteral("open bug"), QStringLiteral("fixed bug")};
        QTest::newRow("open requests")
            << QStringLiteral("changeRequestsSwitch") << true
            << QStringList{QStringLiteral("open request"), QStringLiteral("unversioned request")};
        QTest::newRow("all open") << QStringLiteral("allEntriesSwitch") << true
                                  << QStringList{QStringLiteral("open bug"), QStringLiteral("open request"),
                                                 QStringLiteral("unversioned request")};
    }

    void theFiltersChooseTheRows()
    {
        QFETCH(QString, kindSwitch);
        QFETCH(bool, hideDone);
        QFETCH(QStringList, rows);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        addItem(app, "1.0", 2001, 5, 1);
        addBug(app, "open bug");
        addBug(app, "fixed bug", TBug::kBug, "1.0");
        addBug(app, "open request", TBug::kChangeRequest);
        addBug(app, "done request", TBug::kChangeRequest, "1.0");
        addBug(app, "unversioned request", TBug::kChangeRequest, "");
        TBugPage& page = w->page<TBugPage>();
        page.RebuildBugList();
        page.findChild<QRadioButton*>(kindSwitch)->setChecked(true);
        page.hideDoneBox()->setChecked(hideDone);
        QCOMPARE(column(page.bugTree(), kDescription), rows);

        // The choice holds when another application is shown.
        w->refreshPages(TChange::CurrentApplication);
        QCOMPARE(column(page.bugTree(), kDescription), rows);
    }

    void droppedTextOpensTheAddDialogWithIt()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TBugPage& page = w->page<TBugPage>();
        QString description;
        whenModal<TAddBugForm>([&](TAddBugForm* dlg) {
            description = dlg->descriptionMemo()->toPlainText();
            dlg->accept();
        });
        QMimeData mime;
        mime.setText(QStringLiteral("The window\nflickers on resize."));
        QWidget* viewport = page.bugTree()->viewport();
        // The drag must be accepted on enter, or the drop would never be delivered.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        // QTRY_COMPARE keeps the event loop running until the add dialog, opened by the drop, has
        // been answered.
        QTRY_COMPARE(description, QStringLiteral("The window\nflickers on resize."));
        const TSharewareApp* app = w->list().CurrentApplication();
        QCOMPARE(app->BugList().size(), std::size_t{1});
        // The stored description uses CR LF where the dropped text had LF.
        QCOMPARE(app->GetBug(0)->Description(), std::string("The window\r\nflickers on resize."));
        QCOMPARE(w->pageControl()->currentWidget(), &page);
    }

    void theDocumentFollowsTheBoxesAndIsSavedWithCrLf()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        addItem(app, "1.1", 2002, 1, 15);
        addItem(app, "1.0", 2001, 5, 1);
        // One bug is fixed in 1.1 and has angle brackets to escape. "Slow start" has importance 0,
        // which the document leaves out by default.
        addBug(app, "Crash <on> exit", TBug::kBug, "1.1");
        addBug(app, "Slow start", TBug::kBug, kNoneYet, 0);
        w->page<THistoryPage>().RebuildHistoryList();
        const QString path = f.dir.filePath(QStringLiteral("History.txt"));
        QString plain;
        QString withZero;
        QString html;
        // The preview follows each box as it changes. The file name is set inside the handler,
        // just before Save asks for it.
        whenModal<THistoryTextForm>([&](THistoryTextForm* dlg) {
            plain = dlg->preview()->toPlainText();
            dlg->ignoreImportanceZeroBox()->setChecked(false);
            withZero = dlg->preview()->toPlainText();
            dlg->htmlBox()->setChecked(true);
            html = dlg->preview()->toPlainText();
            TFileDialogs::setNextFileName(path);
            dlg->saveButton()->click();
        });
        trigger(*w, "GenerateHistory");
        QVERIFY(plain.startsWith(QStringLiteral("Alpha Version History\n")));
        // The newest version comes first in the document.
        QVERIFY(plain.indexOf(QStringLiteral("Version 1.1")) < plain.indexOf(QStringLiteral("Version 1.0")));
        // Each bug listed under its version starts with '-'.
        QVERIFY(plain.contains(QStringLiteral("-Crash <on> exit")));
        QVERIFY(!plain.contains(QStringLiteral("Slow start")));
        QVERIFY(withZero.contains(QStringLiteral("-Slow start")));
        QVERIFY(html.startsWith(QStringLiteral("<!DOCTYPE HTML PUBLIC")));
        // In the HTML document the angle brackets are escaped.
        QVERIFY(html.contains(QStringLiteral("Crash &lt;on&gt; exit")));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        // The saved bytes are the HTML preview as Latin-1, with each LF written as CR LF.
        QCOMPARE(saved, html.toLatin1().replace("\n", "\r\n"));
        // Generating leaves the stored order alone.
        QCOMPARE(app->GetHistoryItem(0)->Version(), std::string("1.1"));
    }

    void aFailedSaveSaysSoAndKeepsTheDialogOpen()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        addItem(w->list().CurrentApplication(), "1.0", 2001, 5, 1);
        w->page<THistoryPage>().RebuildHistoryList();
        bool stillOpen = false;
        whenModal<THistoryTextForm>([&](THistoryTextForm* dlg) {
            // The folder does not exist, so the save fails.
            TFileDialogs::setNextFileName(f.dir.filePath(QStringLiteral("missing/folder/History.txt")));
            dlg->saveButton()->click();
            stillOpen = dlg->isVisible();
            dlg->reject();
        });
        trigger(*w, "GenerateHistory");
        // After the failure the dialog stays open, and the error names the path.
        QVERIFY(stillOpen);
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        QCOMPARE(f.ui.messages[0].icon, TIcon::Error);
        QVERIFY(f.ui.messages[0].text.find("missing/folder/History.txt") != std::string::npos);
    }

    void theVersionFieldLeadsToANewHistoryItem()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        w->pageControl()->setCurrentIndex(kApplicationTab);
        QString title;
        whenModal<TAddHistoryItemForm>([&](TAddHistoryItemForm* dlg) {
            title = dlg->windowTitle();
            dlg->versionEdit()->setText(QStringLiteral("3.0"));
            dlg->accept();
        });
        // Typing into the field is what leads there.
        QTest::keyClick(w->applicationPage().versionEdit(), Qt::Key_3);
        QTRY_COMPARE(w->list().CurrentApplication()->HistoryCount(), std::size_t{1});
        QCOMPARE(title, QStringLiteral("Adding a new History Item..."));
        // The version entered in the dialog becomes the current version and the field's text, and
        // the history tab is brought to the front.
        QCOMPARE(w->list().CurrentApplication()->CurrentVersion(), std::string("3.0"));
        QCOMPARE(w->applicationPage().versionEdit()->text(), QStringLiteral("3.0"));
        QCOMPARE(w->pageControl()->currentWidget(), &w->page<THistoryPage>());
    }

    void theListKeysRunTheCommands()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        addBug(w->list().CurrentApplication(), "first");
        TBugPage& page = w->page<TBugPage>();
        page.RebuildBugList();
        select(page.bugTree(), 0);
        QString opened;
        whenModal<TAddBugForm>([&](TAddBugForm* dlg) {
            opened = dlg->windowTitle();
            dlg->reject();
        });
        // Return edits the selected bug.
        QTest::keyClick(page.bugTree(), Qt::Key_Return);
        QCOMPARE(opened, QStringLiteral("Editing a known bug..."));
        whenModal<TAddBugForm>([&](TAddBugForm* dlg) {
            opened = dlg->windowTitle();
            dlg->reject();
        });
        // The keypad plus key opens the dialog for adding a bug.
        QTest::keyClick(page.bugTree(), Qt::Key_Plus, Qt::KeypadModifier);
        QCOMPARE(opened, QStringLiteral("Adding a new Bug..."));
        // Delete asks first; the queued Yes lets it remove the only bug.
        f.ui.answers.push_back(TAnswer::Yes);
        select(page.bugTree(), 0);
        QTest::keyClick(page.bugTree(), Qt::Key_Delete);
        QCOMPARE(w->list().CurrentApplication()->BugList().size(), std::size_t{0});
    }
};

TV_GUI_TEST_MAIN(GuiHistoryTest)
#include "GuiHistoryTest.moc"
