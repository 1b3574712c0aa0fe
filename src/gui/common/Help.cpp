/*
 * Maps help contexts, kept as an int property on widgets, and topic names to help page file names,
 * and shows those pages in one help window. showContext and showTopic resolve a page and hand it
 * to showPage, which records it as the last page, builds the window on first use, points it at the
 * help folder and loads the page or a "missing" message. The help folder, the browser pointer and
 * the last page are function-local statics shared by all calls. installF1 hooks F1 in a dialog to
 * the context of its focused control, falling back to the dialog's own.
 */
#include "gui/common/Help.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QLineEdit>
#include <QScreen>
#include <QShortcut>
#include <QStyle>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <QVariant>

#include <map>

namespace tv::gui {

namespace {

// The context is stored as an int so a plain QVariant carries it.
const char* const kHelpProperty = "tallyvaneHelpContext";

// Function-local statics are created on first use, so no other static's initialisation order
// matters.
QString& folder()
{
    static QString f;
    return f;
}

// QPointer turns null once the browser is deleted with its window, which tells showPage to build a
// new one.
QPointer<QTextBrowser>& browser()
{
    static QPointer<QTextBrowser> b;
    return b;
}

QString& lastPage()
{
    static QString p;
    return p;
}

// The page that explains each context.
const std::map<THelpContext, QString>& contextPages()
{
    using C = THelpContext;
    // Every context but None has a page; several share one, and a page may name a section after
    // "#".
    static const std::map<THelpContext, QString> pages = {
        {C::MainWindow, QStringLiteral("main-window.html")},
        {C::Menus, QStringLiteral("main-window.html")},
        {C::Exit, QStringLiteral("main-window.html")},
        {C::DownloadTime, QStringLiteral("download-time.html")},
        {C::Statistics, QStringLiteral("later.html")},
        {C::MailingListDialog, QStringLiteral("exchange.html#mailing")},
        {C::MailingListExport, QStringLiteral("exchange.html#mailing")},
        {C::CustomerExport, QStringLiteral("exchange.html#export")},
        {C::UnpaidOrders, QStringLiteral("unpaid.html")},
        {C::Settings, QStringLiteral("settings.html")},
        {C::TopToolBar, QStringLiteral("main-window.html")},
        {C::ApplicationTab, QStringLiteral("application-tab.html")},
        {C::ApplicationToolBar, QStringLiteral("applications.html")},
        {C::KeyGenerator, QStringLiteral("application-tab.html")},
        {C::CustomerTab, QStringLiteral("customers.html")},
        {C::CustomerToolBar, QStringLiteral("customers.html")},
        {C::CustomerDialog, QStringLiteral("customers.html")},
        {C::CustomerImport, QStringLiteral("importing.html#file")},
        {C::StationeryTab, QStringLiteral("later.html")},
        {C::StationeryName, QStringLiteral("later.html")},
        {C::CountryFilters, QStringLiteral("later.html")},
        {C::MacroList, QStringLiteral("later.html")},
        {C::LetterTab, QStringLiteral("later.html")},
        {C::HistoryTab, QStringLiteral("later.html")},
        {C::BugTab, QStringLiteral("later.html")},
        {C::NotesTab, QStringLiteral("general-notes.html")},
        {C::ImportFileHelpButton, QStringLiteral("importing.html#file")},
        {C::SingleImport, QStringLiteral("importing.html#confirm")},
    };
    return pages;
}

const std::map<QString, QString>& topicPages()
{
    // Topic names must match exactly; an unknown one yields "".
    static const std::map<QString, QString> pages = {
        {QStringLiteral("IDH_Tallyvane_Help_Topics"), QStringLiteral("index.html")},
        {QStringLiteral("IDH_Tutorial"), QStringLiteral("tutorial.html")},
        {QStringLiteral("IDH_Customer_Database_Toolbar"), QStringLiteral("customers.html")},
        {QStringLiteral("IDH_Adding_a_Customer_Tutorial"), QStringLiteral("customers.html#adding")},
        {QStringLiteral("IDH_Copy_Customer"), QStringLiteral("customers.html#copying")},
        {QStringLiteral("IDH_Registration_Services_Import_Filters"),
         QStringLiteral("importing.html#services")},
        {QStringLiteral("IDH_Menu_Utilities_Look_for_unpaid_licenses"), QStringLiteral("unpaid.html")},
        {QStringLiteral("hpad2072"), QStringLiteral("exchange.html#import")},
        {QStringLiteral("IDH_Export_Mailing_List"), QStringLiteral("exchange.html#mailing")},
        {QStringLiteral("IDH_Export_Customer_List"), QStringLiteral("exchange.html#export")},
    };
    return pages;
}

} // namespace

void setHelpContextOf(QWidget* widget, THelpContext context)
{
    widget->setProperty(kHelpProperty, static_cast<int>(context));
}

THelpContext helpContextOf(const QWidget* widget)
{
    // A null widget or one without the property gives an invalid QVariant, whose toInt() is 0,
    // i.e. None.
    return static_cast<THelpContext>(widget ? widget->property(kHelpProperty).toInt() : 0);
}

void THelp::setHelpFolder(const QString& f)
{
    // An open window only picks up the new folder at the next showPage, which resets its search
    // paths.
    folder() = f;
}

QString THelp::helpFolder()
{
    return folder();
}

QString THelp::pageForContext(THelpContext context)
{
    const auto it = contextPages().find(context);
    return it == contextPages().end() ? QString() : it->second;
}

QString THelp::pageForTopic(const QString& topic)
{
    const auto it = topicPages().find(topic);
    return it == topicPages().end() ? QString() : it->second;
}

bool THelp::showContext(THelpContext context)
{
    // None fails at once, without opening the window.
    return context != THelpContext::None && showPage(pageForContext(context));
}

bool THelp::showTopic(const QString& topic)
{
    return showPage(pageForTopic(topic));
}

QString THelp::lastShownPage()
{
    return lastPage();
}

QTextBrowser* THelp::window()
{
    return browser();
}

void THelp::closeWindow()
{
    // Deleting the top-level window also deletes the browser inside it; with no window nothing
    // happens.
    if (browser())
        delete browser()->window();
}

namespace {

// The help window: the page, and a toolbar with back, forward, contents and a
// search of the page. Escape closes it, as any secondary window.
QTextBrowser* makeHelpWindow()
{
    // A parentless top-level window, deleted when closed, so browser() becomes null again.
    auto* window = new QWidget;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowTitle(QStringLiteral("Tallyvane Help"));
    window->setObjectName(QStringLiteral("helpWindow"));
    auto* b = new QTextBrowser(window);
    b->setObjectName(QStringLiteral("helpBrowser"));
    // External links open in the system browser; local links stay in this window.
    b->setOpenExternalLinks(true);

    auto* bar = new QToolBar(window);
    const QStyle* style = window->style();
    QAction* back = bar->addAction(style->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"), b,
                                   &QTextBrowser::backward);
    back->setObjectName(QStringLiteral("helpBack"));
    back->setShortcuts(QKeySequence::Back);
    // Disabled until there is history; the two connections below keep both buttons in step with
    // the browser.
    back->setEnabled(false);
    QAction* forward = bar->addAction(style->standardIcon(QStyle::SP_ArrowForward), QStringLiteral("Forward"),
                                      b, &QTextBrowser::forward);
    forward->setObjectName(QStringLiteral("helpForward"));
    forward->setShortcuts(QKeySequence::Forward);
    forward->setEnabled(false);
    QObject::connect(b, &QTextBrowser::backwardAvailable, back, &QAction::setEnabled);
    QObject::connect(b, &QTextBrowser::forwardAvailable, forward, &QAction::setEnabled);
    QAction* contents =
        bar->addAction(style->standardIcon(QStyle::SP_DirHomeIcon), QStringLiteral("Contents"));
    contents->setObjectName(QStringLiteral("helpContents"));
    // Goes through showTopic, so the contents page also becomes lastPage and is found in the
    // current folder.
    QObject::connect(contents, &QAction::triggered, b,
                     [] { THelp::showTopic(QStringLiteral("IDH_Tallyvane_Help_Topics")); });
    bar->addSeparator();
    auto* search = new QLineEdit(bar);
    search->setObjectName(QStringLiteral("helpSearch"));
    search->setPlaceholderText(QStringLiteral("Search this page"));
    search->setClearButtonEnabled(true);
    search->setMaximumWidth(240);
    bar->addWidget(search);
    // Enter finds the next place; from the end it starts again at the top.
    QObject::connect(search, &QLineEdit::returnPressed, b, [b, search] {
        // find() returns false past the last match; the search then restarts at the top, so Enter
        // cycles through all matches. Empty text does nothing.
        if (search->text().isEmpty() || b->find(search->text()))
            return;
        b->moveCursor(QTextCursor::Start);
        b->find(search->text());
    });
    auto* find = new QShortcut(QKeySequence::Find, window);
    QObject::connect(find, &QShortcut::activated, search, [search] {
        search->setFocus();
        search->selectAll();
    });
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), window);
    escape->setObjectName(QStringLiteral("helpEscape"));
    // Closing deletes the window because of WA_DeleteOnClose.
    QObject::connect(escape, &QShortcut::activated, window, &QWidget::close);

    auto* layout = new QVBoxLayout(window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(b);

    // Beside the program's window where there is room, else over its right half;
    // never in a corner the user has to look for.
    window->resize(640, 600);
    // Right of the active window's frame if that fits the screen's free area; otherwise
    // right-aligned 8 px from its edge. With area right 1919 and frame right 1500, 1501..2140 does
    // not fit, so the window spans 1272..1911.
    if (const QWidget* active = QApplication::activeWindow()) {
        const QRect area = active->screen()->availableGeometry();
        QRect place(QPoint(active->frameGeometry().right() + 1, active->geometry().top()), window->size());
        if (!area.contains(place))
            place.moveTopRight(QPoint(area.right() - 8, active->geometry().top()));
        window->move(place.topLeft());
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect place(QPoint(), window->size());
        place.moveCenter(screen->availableGeometry().center());
        window->move(place.topLeft());
    }
    return b;
}

} // namespace

bool THelp::showPage(const QString& page)
{
    // An empty page returns false and leaves lastPage and the window untouched.
    if (page.isEmpty())
        return false;
    lastPage() = page;
    if (!browser())
        browser() = makeHelpWindow();
    // Reset on each call so relative links resolve in the current help folder.
    browser()->setSearchPaths({folder()});
    // "page.html#section" opens the page at that section.
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    // "exchange.html#mailing" gives the file exchange.html and, below, the fragment "mailing".
    const QString path = QDir(folder()).filePath(hash < 0 ? page : page.left(hash));
    // A missing file still opens the window with a message, and the call still returns true.
    if (QFileInfo::exists(path)) {
        QUrl url = QUrl::fromLocalFile(path);
        if (hash >= 0)
            url.setFragment(page.mid(hash + 1));
        browser()->setSource(url);
    } else
        browser()->setHtml(QStringLiteral("<p>The help page %1 is missing from %2.</p>")
                               .arg(page.toHtmlEscaped(), folder().toHtmlEscaped()));
    QWidget* window = browser()->window();
    window->show();
    window->raise();
    window->activateWindow();
    return true;
}

void THelp::installF1(QWidget* dialog)
{
    // HelpContents is F1 on most platforms; WindowShortcut makes it fire anywhere in the dialog's
    // window.
    auto* f1 = new QShortcut(QKeySequence(QKeySequence::HelpContents), dialog);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, dialog, [dialog] {
        // The focused control's context wins; if it and the dialog both have None, showContext
        // shows nothing.
        const THelpContext own = helpContextOf(QApplication::focusWidget());
        showContext(own != THelpContext::None ? own : helpContextOf(dialog));
    });
}

} // namespace tv::gui
