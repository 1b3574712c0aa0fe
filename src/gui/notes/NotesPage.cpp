#include "gui/notes/NotesPage.h"

#include "core/ApplicationList.h"
#include "core/Stream.h"
#include "gui/MainWindow.h"
#include "gui/common/GuiText.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace tv::gui {

namespace {

// A zero byte cannot be shown in the memo; this sign stands for it and turns
// back into the byte when the text is stored (as no Windows-1252 character,
// it could not be stored as itself anyway).
constexpr QChar kShownZeroByte(0x2400);

constexpr std::size_t kMaxNotesBytes = static_cast<std::size_t>(kNotesLimit) - 1;

std::string notesRecord(QString text)
{
    text.replace(kShownZeroByte, QChar(0));
    return toRecord(text);
}

} // namespace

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
    connect(m_notes, &QPlainTextEdit::textChanged, this, &TNotesPage::checkLength);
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
    QString text = fromRecord(list().GeneralNotes());
    text.replace(QChar(0), kShownZeroByte);
    m_notes->setPlainText(text);
    m_shown = m_notes->toPlainText();
}

void TNotesPage::storeEdits()
{
    // Unedited notes keep their bytes exactly, line ends and all.
    const QString text = m_notes->toPlainText();
    if (text == m_shown)
        return;
    list().SetGeneralNotes(notesRecord(text));
    m_shown = text;
}

void TNotesPage::checkLength()
{
    if (m_refusing || notesRecord(m_notes->toPlainText()).size() <= kMaxNotesBytes)
        return;
    // Taken back once the edit is complete, never cut.
    m_refusing = true;
    QTimer::singleShot(0, this, [this] {
        m_notes->undo();
        m_refusing = false;
        mainWindow().ui().showMessage("General Notes",
                                      "The General Notes can hold at most 99,999 characters. The text has "
                                      "not been added; please shorten it first.",
                                      TIcon::Warning);
    });
}

} // namespace tv::gui
