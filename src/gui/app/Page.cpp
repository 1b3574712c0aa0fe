/*
 * Shared base of the main window's tabs: it keeps the window and the tab's help topic, forwards
 * list() and showPage() to the window, and builds the two pieces many pages need, a centred note
 * for an unbuilt working area and a right-click menu made from the window's commands.
 */
#include "gui/app/Page.h"

#include "gui/MainWindow.h"

#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>

namespace tv::gui {

TPage::TPage(TMainWindow& window, const char* objectName, THelpContext help, THelpContext tabHelp)
    : m_window(window), m_tabHelp(tabHelp)
{
    setObjectName(QString::fromLatin1(objectName));
    setHelpContextOf(this, help);
}

TApplicationList& TPage::list() const
{
    return m_window.list();
}

void TPage::showPage()
{
    m_window.showPage(*this);
}

void TPage::showPlannedNote(const QString& note)
{
    // The layout is installed on the page itself, so this suits only a page that has none yet.
    auto* layout = new QVBoxLayout(this);
    auto* label = new QLabel(note, this);
    label->setObjectName(QStringLiteral("plannedNote"));
    label->setEnabled(false);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    layout->addWidget(label, 1);
}

QMenu* TPage::addContextMenu(const char* objectName, std::initializer_list<TCommandEntry> entries)
{
    auto* menu = new QMenu(this);
    menu->setObjectName(QString::fromLatin1(objectName));
    m_window.commands().addTo(menu, entries);
    setContextMenuPolicy(Qt::CustomContextMenu);
    // Qt gives the position in page coordinates; the pop-up needs screen coordinates.
    connect(this, &QWidget::customContextMenuRequested, menu,
            [this, menu](const QPoint& pos) { menu->popup(mapToGlobal(pos)); });
    return menu;
}

} // namespace tv::gui
