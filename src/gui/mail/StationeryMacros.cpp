/*
 * A floating tool window lists the MacroPalette entries. An event filter follows the focus across
 * the registered subject/body pairs and places the window beside the focused field's window. A
 * click inserts the entry's text at the caret of the last focused field. The window neither takes
 * focus nor activates itself, so the edited field keeps its caret while the list is clicked.
 */
#include "gui/mail/StationeryMacros.h"

#include "gui/common/GuiText.h"
#include "gui/common/Help.h"
#include "mail/Macros.h"

#include <QEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::gui {

TStationeryMacros::TStationeryMacros(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowDoesNotAcceptFocus), m_list(new QListWidget(this))
{
    setObjectName(QStringLiteral("stationeryMacros"));
    setWindowTitle(QStringLiteral("Available Macros (click to insert)"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setHelpContextOf(this, THelpContext::MacroList);
    m_list->setObjectName(QStringLiteral("macroList"));
    m_list->setFocusPolicy(Qt::NoFocus);
    for (const TMacroPaletteEntry& e : MacroPalette()) {
        auto* item = new QListWidgetItem(cp1252ToQString(e.text), m_list);
        // The text to insert is kept apart from the shown caption. Entries with a caption but
        // nothing to insert are bolded as headings.
        item->setData(Qt::UserRole, cp1252ToQString(e.insertText));
        if (e.insertText.empty() && !e.text.empty()) {
            QFont bold = item->font();
            bold.setBold(true);
            item->setFont(bold);
        }
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(m_list);
    resize(300, 480);
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { insertEntry(m_list->row(item)); });
}

void TStationeryMacros::watch(QLineEdit* subject, QPlainTextEdit* body)
{
    // Both fields report their focus events to eventFilter. The pair is remembered so that a
    // focused field can be matched to its partner.
    subject->installEventFilter(this);
    body->installEventFilter(this);
    m_pairs.emplace_back(subject, body);
}

bool TStationeryMacros::eventFilter(QObject* watched, QEvent* event)
{
    // Moving from subject to body sends a FocusOut, which hides the window, and then a FocusIn,
    // which shows it again beside the body.
    if (event->type() == QEvent::FocusIn) {
        for (const auto& [subject, body] : m_pairs) {
            if (watched != subject && watched != body)
                continue;
            m_subject = subject;
            m_body = body;
            m_intoSubject = watched == subject;
            showBeside(static_cast<QWidget*>(watched));
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        hide();
    }
    // Events are only observed, never consumed: the fields still get their focus changes.
    return QWidget::eventFilter(watched, event);
}

void TStationeryMacros::showBeside(QWidget* field)
{
    QWidget* top = field->window();
    // A modal dialog blocks every window but its own: the palette belongs to
    // the window whose field it serves.
    if (parentWidget() != top)
        setParent(top, windowFlags());
    // The window goes 4 px right of the frame. If it would pass the screen's right edge, it moves
    // to the left of the frame, though never past the screen's left edge.
    QPoint at = top->frameGeometry().topRight() + QPoint(4, 0);
    if (const QScreen* screen = top->screen()) {
        const QRect avail = screen->availableGeometry();
        if (at.x() + width() > avail.right())
            at.setX(std::max(avail.left(), top->frameGeometry().left() - width() - 4));
    }
    move(at);
    show();
    raise();
}

void TStationeryMacros::insertEntry(int row)
{
    const QListWidgetItem* item = m_list->item(row);
    if (!item)
        return;
    const QString text = item->data(Qt::UserRole).toString();
    if (text.isEmpty())
        return;
    // When the subject was last focused but no longer exists (the QPointer is null), the text goes
    // into the body if that still exists.
    if (m_intoSubject && m_subject)
        m_subject->insert(text);
    else if (m_body)
        m_body->insertPlainText(text);
}

} // namespace tv::gui
