/*
 * Exercises the main window's desktop behaviour: keyboard shortcuts, window placement and restore,
 * tab and toolbar fit, locale number formats, the help window, the About box, message box styling
 * and destructive confirmations. Most tests start a window through TGuiFixture, which keeps the
 * database in a temporary folder and records message texts and questions in `f.ui`. The helpers in
 * the anonymous namespace gather every key binding of a widget tree, watch for a real QMessageBox
 * and close it, and add a named customer to an application. Data-driven tests pass enums through
 * int columns because QTest columns need a registered type.
 */
#include "GuiTestSupport.h"

#include "core/Kunde.h"
#include "gui/app/WindowState.h"
#include "gui/common/GuiText.h"
#include "gui/common/Help.h"
#include "gui/common/MessageBoxes.h"
#include "gui/customers/AddCustomerForm.h"
#include "gui/customers/CustomerTree.h"

#include <QAction>
#include <QDir>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolBar>

#include <map>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// Every key sequence the window's actions and shortcuts answer to, with who answers.
std::multimap<QKeySequence, QString> keysOf(const QWidget& window)
{
    // Maps each key to the object name of its action or shortcut; a multimap lets several holders
    // of one key sit side by side, so clashes can be counted.
    std::multimap<QKeySequence, QString> keys;
    // Only non-empty action bindings are kept, because an action with no shortcut still reports an
    // empty sequence.
    for (const QAction* a : window.findChildren<QAction*>())
        for (const QKeySequence& k : a->shortcuts())
            if (!k.isEmpty())
                keys.emplace(k, a->objectName());
    // QShortcut objects without a name are all labelled "(shortcut)", which is the holder the help
    // row of the standard-key data expects.
    for (const QShortcut* s : window.findChildren<QShortcut*>())
        for (const QKeySequence& k : s->keys())
            keys.emplace(k, s->objectName().isEmpty() ? QStringLiteral("(shortcut)") : s->objectName());
    return keys;
}

// What watchBox saw of the first visible message box; the defaults NoIcon and NoButton remain when
// no box appeared.
struct TShownBox
{
    QString title;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Runs `show` with a watcher that notes the message box it opens and presses Escape on it.
template <class Show> TShownBox watchBox(Show show)
{
    // The timer fires only while `show` runs an event loop, such as a modal box's exec, so the box
    // is found while it is open.
    TShownBox seen;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // Every 20 ms all top-level widgets are scanned, and the first visible QMessageBox is
        // recorded.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                seen.title = box->windowTitle();
                seen.icon = box->icon();
                // The default button is turned back into its standard button, so a test can
                // compare it with QMessageBox::No.
                seen.defaultButton =
                    box->defaultButton() ? box->standardButton(box->defaultButton()) : QMessageBox::NoButton;
                // Stopping first means only one box is recorded even if the timer fires again
                // before the box closes; done(No) then ends the box's loop so `show` can return.
                watcher.stop();
                box->done(QMessageBox::No);
            }
    });
    watcher.start(20);
    show();
    return seen;
}

// Builds a customer named Smith with the given number, hands ownership to the application and
// returns the pointer that AddCustomer gives back.
TKunde* addCustomer(TSharewareApp& app, const char* number)
{
    auto c = std::make_unique<TKunde>(&app);
    c->SetLastName("Smith");
    c->SetCustomerNumber(number);
    return app.AddCustomer(std::move(c));
}

} // namespace

class GuiDesktopTest : public QObject
{
    Q_OBJECT

private slots:
    // Fails for any key held by two entries, including one action that lists the same sequence
    // twice, because both entries land under that key in the multimap.
    void noTwoCommandsShareAKey()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Tally Pro"));
        const auto keys = keysOf(*w);
        QVERIFY(!keys.empty());
        // Each key is checked once per holder; that is redundant but harmless, and the message
        // names every holder.
        for (auto it = keys.begin(); it != keys.end(); ++it) {
            QStringList holders;
            const auto [first, last] = keys.equal_range(it->first);
            for (auto h = first; h != last; ++h)
                holders << h->second;
            QVERIFY2(holders.size() == 1,
                     qPrintable(it->first.toString() + QStringLiteral(" is held by ") + holders.join(u", ")));
        }
    }

    // The platform's standard keys do the standard thing: the command that
    // means it holds the key, and no other command takes it away from the
    // focused widget.
    void standardKeysMeanWhatTheyMeanEverywhere_data()
    {
        // The key is stored as an int and cast back to QKeySequence::StandardKey in the test,
        // because the enum has no QTest column type.
        QTest::addColumn<int>("key");
        QTest::addColumn<QStringList>("holders");
        const auto row = [](const char* name, QKeySequence::StandardKey key, QStringList holders) {
            QTest::newRow(name) << int(key) << holders;
        };
        row("quit", QKeySequence::Quit, {QStringLiteral("Exit")});
        row("close", QKeySequence::Close, {QStringLiteral("Exit")});
        row("find", QKeySequence::Find, {QStringLiteral("FindCustomer")});
        row("undo", QKeySequence::Undo, {QStringLiteral("Undo")});
        // Saving the database.
        row("save", QKeySequence::Save, {QStringLiteral("SaveDatabase")});
        // An empty holder list means no action or shortcut may take any binding of that key, which
        // leaves it to the focused widget, for example a line edit's select-all.
        row("select all", QKeySequence::SelectAll, {});
        row("copy", QKeySequence::Copy, {});
        row("cut", QKeySequence::Cut, {});
        row("paste", QKeySequence::Paste, {});
        row("redo", QKeySequence::Redo, {});
        row("help", QKeySequence::HelpContents, {QStringLiteral("(shortcut)")});
    }

    void standardKeysMeanWhatTheyMeanEverywhere()
    {
        QFETCH(int, key);
        QFETCH(QStringList, holders);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Tally Pro"));
        const auto keys = keysOf(*w);
        // keyBindings gives every platform sequence for the standard key, so a binding taken by
        // the wrong command fails even if it is the second one.
        for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::StandardKey(key))) {
            const auto [first, last] = keys.equal_range(k);
            for (auto it = first; it != last; ++it)
                QVERIFY2(holders.contains(it->second),
                         qPrintable(k.toString() + QStringLiteral(" is taken by ") + it->second));
        }
        // The command that means the key answers to all its bindings.
        for (const QString& holder : holders)
            if (QAction* a = w->action(holder))
                for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::StandardKey(key)))
                    QVERIFY2(a->shortcuts().contains(k),
                             qPrintable(holder + QLatin1Char(' ') + k.toString()));
    }

    // The customer dialog must not bind any of these standard keys itself, so the edit fields keep
    // their own copy, paste and undo.
    void theCustomerDialogKeepsTheStandardKeys()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Tally Pro"));
        TAddCustomerForm form(w->list());
        const auto keys = keysOf(form);
        for (auto std : {QKeySequence::Quit, QKeySequence::Close, QKeySequence::SelectAll,
                         QKeySequence::Paste, QKeySequence::Copy, QKeySequence::Undo})
            for (const QKeySequence& k : QKeySequence::keyBindings(std))
                QVERIFY2(keys.find(k) == keys.end(), qPrintable(k.toString()));
    }

    // A nullopt answer stands for cancelling the name question; startUp must then fail, and the
    // folder must stay empty.
    void cancellingTheFirstQuestionEndsTheProgramWritingNothing()
    {
        TGuiFixture f;
        TNewStationery::setNextAnswer(std::nullopt);
        {
            // The window lives in its own scope, so it is destroyed before the help window is
            // closed and the folder is inspected.
            auto w = f.makeWindow();
            QVERIFY(!w->startUp());
            // The tutorial explains the question, so it was there before it.
            QCOMPARE(THelp::lastShownPage(), QStringLiteral("tutorial.html"));
            QVERIFY(w->close());
        }
        THelp::closeWindow();
        // No queued answer may be left over, which shows the name question was actually asked.
        QCOMPARE(TNewStationery::pendingAnswers(), 0);
        QCOMPARE(QDir(f.dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    }

    // A saved place from a larger or a removed screen is brought back on this
    // one with room for the title bar; one that fits stays as it was.
    void aWindowIsKeptOnItsScreen_data()
    {
        // Each row reads against a 1024×768 screen: the shown place keeps 8 px at the left, right
        // and bottom and 32 px at the top. For example, 1200×800 becomes 1008×728 at (8, 32), and
        // a 700×500 window at y 400 moves up to y 260 so that it ends at 760, which is 768 − 8.
        QTest::addColumn<QRect>("saved");
        QTest::addColumn<QRect>("shown");
        const QRect screen(0, 0, 1024, 768);
        QTest::newRow("fits") << QRect(100, 100, 800, 600) << QRect(100, 100, 800, 600);
        QTest::newRow("from a larger screen") << QRect(0, 0, 1200, 800) << QRect(8, 32, 1008, 728);
        QTest::newRow("status bar below the screen")
            << QRect(300, 400, 700, 500) << QRect(300, 260, 700, 500);
        // x 2000 is clamped to 316, so that 316 + 700 ends at 1016, 8 px inside the right edge.
        QTest::newRow("screen gone to the right") << QRect(2000, 100, 700, 500) << QRect(316, 100, 700, 500);
        QTest::newRow("title bar above the screen") << QRect(-50, -20, 700, 500) << QRect(8, 32, 700, 500);
    }

    void aWindowIsKeptOnItsScreen()
    {
        QFETCH(QRect, saved);
        QFETCH(QRect, shown);
        QCOMPARE(fitToScreen(saved, QRect(0, 0, 1024, 768)), shown);
    }

    void aFirstStartFitsTheScreenAndShowsEveryCaption()
    {
        const QRect small(0, 0, 1024, 768);
        // The default place must fit both a 1024×768 screen and a short, wide laptop screen of
        // 1366×740.
        QVERIFY(small.contains(defaultWindowPlace(small)));
        const QRect laptop(0, 0, 1366, 740);
        const QRect place = defaultWindowPlace(laptop);
        QVERIFY(laptop.contains(place));

        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Tally Pro"));
        w->resize(place.size());
        QTabBar* tabs = w->pageControl()->tabBar();
        // Captions must never be shortened, so the tab bar uses scroll buttons and repeats each
        // caption as its tooltip. The summed tab widths must still fit the default width.
        QCOMPARE(tabs->elideMode(), Qt::ElideNone);
        QVERIFY(tabs->usesScrollButtons());
        int captions = 0;
        for (int i = 0; i < tabs->count(); ++i) {
            QCOMPARE(tabs->tabToolTip(i), tabs->tabText(i));
            captions += tabs->tabRect(i).width();
        }
        QVERIFY2(captions <= place.width(), qPrintable(QString::number(captions)));
    }

    // In a 1024 px window no toolbar command hides behind the overflow button.
    void everyToolBarCommandFitsA1024PixelWindow()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Tally Pro"));
        w->resize(1024, 740);
        w->show();
        for (int tab = 0; tab < w->pageControl()->count(); ++tab) {
            w->pageControl()->setCurrentIndex(tab);
            // Switching tabs needs processed events before toolbar layout decides which buttons
            // overflow.
            QApplication::processEvents();
            for (QToolBar* bar : w->pageControl()->currentWidget()->findChildren<QToolBar*>()) {
                if (!bar->isVisible())
                    continue;
                for (QAction* a : bar->actions()) {
                    if (a->isSeparator() || !a->isVisible())
                        continue;
                    // An action pushed into the overflow menu has either no widget or a hidden
                    // one, so either case fails with the bar and the command named.
                    QWidget* button = bar->widgetForAction(a);
                    QVERIFY2(button && button->isVisible(),
                             qPrintable(bar->objectName() + QStringLiteral(": ") + a->iconText()));
                }
            }
        }
    }

    // Closed and started again, the window is where it was: no drift by the
    // frame, the maximized state kept.
    void theWindowComesBackWhereItWas()
    {
        TGuiFixture f;
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        // The start place goes through fitToScreen, so the expected geometry is one the restore
        // path will not move again.
        const QRect place = fitToScreen(QRect(area.topLeft() + QPoint(20, 40), QSize(660, 500)), area);
        {
            auto w = f.startWithApplication(QStringLiteral("Tally Pro"));
            w->setGeometry(place);
            QVERIFY(w->close());
        }
        {
            auto w = f.makeWindow();
            QVERIFY(w->startUp());
            // A second start must give back exactly the closed geometry, and the stored width must
            // match it.
            QCOMPARE(w->geometry(), place);
            QCOMPARE(w->list().Setting(kSetWindowWidth), std::to_string(place.width()));
            // Maximizing before closing checks that the third start restores the maximized state.
            w->showMaximized();
            QVERIFY(w->close());
        }
        auto w = f.makeWindow();
        QVERIFY(w->startUp());
        QVERIFY(w->isMaximized());
        // The numbered values keep the normal place.
        QCOMPARE(w->list().Setting(kSetWindowLeft), std::to_string(place.left()));
    }

    void theCustomerCountIsInTheStatusBar()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Tally Pro"));
        // The count label must be parented to the status bar itself, not to the customer page.
        QCOMPARE(w->customerPage().countLabel()->parentWidget(), static_cast<QWidget*>(w->statusBar()));
        QCOMPARE(w->customerPage().countLabel()->text(),
                 QStringLiteral("There are 0 customers for Tally Pro in the database."));
    }

    void amountsFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        // The separators are compared as single chars, so the number format works in single bytes.
        QTest::addColumn<char>("thousands");
        QTest::addColumn<char>("decimal");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates) << ',' << '.';
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany) << '.' << ',';
        // A narrow no-break space has no Windows-1252 byte.
        QTest::newRow("French") << QLocale(QLocale::French, QLocale::France) << '\xA0' << ',';
    }

    void amountsFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(char, thousands);
        QFETCH(char, decimal);
        const TNumberFormat f = numberFormatOf(locale);
        QCOMPARE(f.thousandsSeparator, thousands);
        QCOMPARE(f.decimalSeparator, decimal);
    }

    // The help goes back and forward, finds on the page, and closes with Escape.
    void theHelpWindowNavigatesSearchesAndCloses()
    {
        // Opening two topics in turn fills the browser history, so Back is enabled and Forward is
        // not until Back is used.
        THelp::setHelpFolder(QStringLiteral(TALLYVANE_BUILD_DATA_DIR "/help"));
        THelp::showTopic(QStringLiteral("IDH_Tallyvane_Help_Topics"));
        THelp::showTopic(QStringLiteral("IDH_Tutorial"));
        QTextBrowser* browser = THelp::window();
        QVERIFY(browser);
        QWidget* window = browser->window();
        auto* back = window->findChild<QAction*>(QStringLiteral("helpBack"));
        auto* forward = window->findChild<QAction*>(QStringLiteral("helpForward"));
        QVERIFY(back->isEnabled());
        QVERIFY(!forward->isEnabled());
        back->trigger();
        QCOMPARE(browser->source().fileName(), QStringLiteral("index.html"));
        QVERIFY(forward->isEnabled());
        forward->trigger();
        QCOMPARE(browser->source().fileName(), QStringLiteral("tutorial.html"));

        auto* search = window->findChild<QLineEdit*>(QStringLiteral("helpSearch"));
        search->setText(QStringLiteral("application"));
        QTest::keyClick(search, Qt::Key_Return);
        // A search with Return selects the first match; the comparison is lower-cased so a
        // capitalised occurrence also passes.
        QCOMPARE(browser->textCursor().selectedText().toLower(), QStringLiteral("application"));

        // The QPointer becomes null once the help window is deleted. QTRY_VERIFY keeps processing
        // events, so a deferred deletion is also seen.
        QPointer<QWidget> watched(window);
        window->findChild<QShortcut*>(QStringLiteral("helpEscape"))->activated();
        QTRY_VERIFY(watched.isNull());
        // The help folder is reset so that later tests do not inherit it.
        THelp::setHelpFolder(QString());
    }

    void theAboutBoxNamesTheVersion()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Tally Pro"));
        QString text;
        QTimer watcher;
        // Polls every 10 ms for the modal About box, copies its text and accepts it, so trigger()
        // returns.
        connect(&watcher, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                box->accept();
            }
        });
        watcher.start(10);
        w->action(QStringLiteral("About"))->trigger();
        // The version is everything after the first "v." in the window caption, and it must appear
        // after "Tallyvane " in the box.
        const QString version = TMainWindow::caption().section(QStringLiteral("v."), 1);
        QVERIFY(!version.isEmpty());
        QVERIFY2(text.contains(QStringLiteral("Tallyvane ") + version), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("GNU Lesser General Public License")));
    }

    // Whatever a caller titles its message, the box says "Tallyvane", shows the
    // icon asked for, and a warning's question defaults to No.
    void messageBoxesLookAlike_data()
    {
        QTest::addColumn<int>("icon");
        QTest::addColumn<unsigned>("buttons");
        QTest::addColumn<int>("qtIcon");
        QTest::addColumn<bool>("noFirst");
        // A buttons value of 0 selects showMessage; any other value selects ask with those
        // buttons. In both cases the caller's own title is passed and must be replaced by
        // "Tallyvane".
        QTest::newRow("information") << int(TIcon::Information) << 0u << int(QMessageBox::Information)
                                     << false;
        QTest::newRow("error") << int(TIcon::Error) << 0u << int(QMessageBox::Critical) << false;
        QTest::newRow("question") << int(TIcon::Question) << unsigned(kButtonYes | kButtonNo)
                                  << int(QMessageBox::Question) << false;
        QTest::newRow("warning, No first")
            << int(TIcon::Warning) << unsigned(kButtonYes | kButtonNo) << int(QMessageBox::Warning) << true;
        QTest::newRow("warning with Cancel, No first")
            << int(TIcon::Warning) << unsigned(kButtonYes | kButtonNo | kButtonCancel)
            << int(QMessageBox::Warning) << true;
    }

    void messageBoxesLookAlike()
    {
        QFETCH(int, icon);
        QFETCH(unsigned, buttons);
        QFETCH(int, qtIcon);
        QFETCH(bool, noFirst);
        TMessageBoxes boxes;
        const TShownBox seen = watchBox([&] {
            if (buttons == 0)
                boxes.showMessage("Sorry...", "Something", TIcon(icon));
            else
                boxes.ask("WARNING!", "Something?", TIcon(icon), buttons);
        });
        QCOMPARE(seen.title, QStringLiteral("Tallyvane"));
        QCOMPARE(int(seen.icon), qtIcon);
        // Only warnings must default to No; for the other rows the default must be anything but
        // No.
        QCOMPARE(seen.defaultButton == QMessageBox::No, noFirst);
    }

    // Confirmations of what cannot be taken back lightly ask with the warning
    // icon, which makes No the default, and say what goes.
    void destructiveConfirmationsWarnAndSayWhatGoes()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Tally Pro"));
        TSharewareApp& app = *w->list().CurrentApplication();
        addCustomer(app, "010101-1");
        // Refreshing the pages makes the new customer visible in the tree, so selectAll below
        // selects it.
        w->refreshPages(TChange::Records);

        // The recorder is cleared before each command, so exactly one question is counted per
        // command.
        f.ui.clear();
        w->action(QStringLiteral("DeleteApplication"))->trigger();
        QCOMPARE(f.ui.questions.size(), std::size_t(1));
        QCOMPARE(f.ui.questions[0].icon, TIcon::Warning);
        QCOMPARE(f.ui.questions[0].text,
                 std::string("Do you really want to delete Tally Pro and its 1 customer?"));
        // After the question the application list and the customer count are unchanged, so the
        // recorded answer did not lead to deletion.
        QCOMPARE(w->list().Count(), std::size_t(1));

        f.ui.clear();
        w->customerPage().customerTree()->selectAll();
        w->action(QStringLiteral("DeleteSelectedCustomers"))->trigger();
        QCOMPARE(f.ui.questions.size(), std::size_t(1));
        QCOMPARE(f.ui.questions[0].icon, TIcon::Warning);
        QVERIFY2(f.ui.questions[0].text.find("delete 1 customer entry from") != std::string::npos,
                 f.ui.questions[0].text.c_str());
        QCOMPARE(app.CustomerCount(), std::size_t(1));
    }
};

TV_GUI_TEST_MAIN(GuiDesktopTest)
#include "GuiDesktopTest.moc"
