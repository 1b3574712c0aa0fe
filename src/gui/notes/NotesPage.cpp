#include "gui/notes/NotesPage.h"

#include "core/ApplicationList.h"
#include "gui/common/GuiText.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tv::gui {

TNotesPage::TNotesPage(TMainWindow& window)
    : TPage(window, "notesPage", THelpContext::NotesTab, THelpContext::None),
      m_notes(new QPlainTextEdit(this))
{
    auto* label =
        new QLabel(QStringLiteral("Ideas about the application, general things to do, and any other "
                                  "notes that you might have...."),
                   this);
    label->setWordWrap(true);
    m_notes->setObjectName(QStringLiteral("notesMemo"));
    setHelpContextOf(m_notes, THelpContext::NotesTab);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_notes, 1);
}

QString TNotesPage::caption() const
{
    return QStringLiteral("General Notes");
}

void TNotesPage::refresh(TChange change)
{
    if (change != TChange::Database)
        return;
    const QSignalBlocker block(m_notes);
    m_notes->setPlainText(fromRecord(list().GeneralNotes()));
}

void TNotesPage::storeEdits()
{
    list().SetGeneralNotes(toRecord(m_notes->toPlainText()));
}

} // namespace tv::gui
