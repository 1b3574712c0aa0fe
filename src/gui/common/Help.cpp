#include "gui/Help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QShortcut>
#include <QTextBrowser>
#include <QUrl>
#include <QVariant>

#include <map>

namespace tv::gui {

namespace {

const char* const kHelpProperty = "tallyvaneHelpContext";

QString& folder()
{
    static QString f;
    return f;
}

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

// The context numbers the windows use and the page that explains each.
const std::map<int, QString>& contextPages()
{
    static const std::map<int, QString> pages = {
        {1000, QStringLiteral("main-window.html")},
        {2000, QStringLiteral("main-window.html")},
        {2040, QStringLiteral("main-window.html")},
        {2050, QStringLiteral("download-time.html")},
        {2060, QStringLiteral("later.html")},
        {2070, QStringLiteral("later.html")},
        {2071, QStringLiteral("later.html")},
        {2080, QStringLiteral("unpaid.html")},
        {2090, QStringLiteral("settings.html")},
        {2300, QStringLiteral("main-window.html")},
        {2400, QStringLiteral("application-tab.html")},
        {2410, QStringLiteral("applications.html")},
        {2420, QStringLiteral("application-tab.html")},
        {2500, QStringLiteral("customers.html")},
        {2510, QStringLiteral("customers.html")},
        {2520, QStringLiteral("customers.html")},
        {2530, QStringLiteral("importing.html#file")},
        {2600, QStringLiteral("later.html")},
        {2610, QStringLiteral("later.html")},
        {2620, QStringLiteral("later.html")},
        {2630, QStringLiteral("later.html")},
        {2650, QStringLiteral("later.html")},
        {2700, QStringLiteral("later.html")},
        {2800, QStringLiteral("later.html")},
        {2900, QStringLiteral("general-notes.html")},
        {3040, QStringLiteral("importing.html#file")},
        {3050, QStringLiteral("importing.html#confirm")},
    };
    return pages;
}

const std::map<QString, QString>& topicPages()
{
    static const std::map<QString, QString> pages = {
        {QStringLiteral("IDH_Tallyvane_Help_Topics"), QStringLiteral("index.html")},
        {QStringLiteral("IDH_Tutorial"), QStringLiteral("tutorial.html")},
        {QStringLiteral("IDH_Customer_Database_Toolbar"), QStringLiteral("customers.html")},
        {QStringLiteral("IDH_Adding_a_Customer_Tutorial"), QStringLiteral("customers.html#adding")},
        {QStringLiteral("IDH_Copy_Customer"), QStringLiteral("customers.html#copying")},
        {QStringLiteral("IDH_Registration_Services_Import_Filters"),
         QStringLiteral("importing.html#services")},
        {QStringLiteral("IDH_Menu_Utilities_Look_for_unpaid_licenses"), QStringLiteral("unpaid.html")},
    };
    return pages;
}

} // namespace

void setHelpContextOf(QWidget* widget, int context)
{
    widget->setProperty(kHelpProperty, context);
}

int helpContextOf(const QWidget* widget)
{
    return widget ? widget->property(kHelpProperty).toInt() : 0;
}

void THelp::setHelpFolder(const QString& f)
{
    folder() = f;
}

QString THelp::helpFolder()
{
    return folder();
}

QString THelp::pageForContext(int context)
{
    const auto it = contextPages().find(context);
    return it == contextPages().end() ? QString() : it->second;
}

QString THelp::pageForTopic(const QString& topic)
{
    const auto it = topicPages().find(topic);
    return it == topicPages().end() ? QString() : it->second;
}

bool THelp::showContext(int context)
{
    return context != 0 && showPage(pageForContext(context));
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
    delete browser();
}

bool THelp::showPage(const QString& page)
{
    if (page.isEmpty())
        return false;
    lastPage() = page;
    if (!browser()) {
        auto* b = new QTextBrowser;
        b->setAttribute(Qt::WA_DeleteOnClose);
        b->setWindowTitle(QStringLiteral("Tallyvane Help"));
        b->setObjectName(QStringLiteral("helpWindow"));
        b->setOpenExternalLinks(true);
        b->resize(640, 560);
        browser() = b;
    }
    browser()->setSearchPaths({folder()});
    // "page.html#section" opens the page at that section.
    const qsizetype hash = page.indexOf(QLatin1Char('#'));
    const QString path = QDir(folder()).filePath(hash < 0 ? page : page.left(hash));
    if (QFileInfo::exists(path)) {
        QUrl url = QUrl::fromLocalFile(path);
        if (hash >= 0)
            url.setFragment(page.mid(hash + 1));
        browser()->setSource(url);
    } else
        browser()->setHtml(QStringLiteral("<p>The help page %1 is missing from %2.</p>")
                               .arg(page.toHtmlEscaped(), folder().toHtmlEscaped()));
    browser()->show();
    browser()->raise();
    browser()->activateWindow();
    return true;
}

void THelp::installF1(QWidget* dialog)
{
    auto* f1 = new QShortcut(QKeySequence(QKeySequence::HelpContents), dialog);
    f1->setContext(Qt::WindowShortcut);
    QObject::connect(f1, &QShortcut::activated, dialog, [dialog] {
        const int own = helpContextOf(QApplication::focusWidget());
        showContext(own ? own : helpContextOf(dialog));
    });
}

} // namespace tv::gui
