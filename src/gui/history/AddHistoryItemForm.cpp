/*
 * Builds the history item dialog and moves version number, release date and notes to and from
 * THistoryItemFields, with no checks of its own.
 */
#include "gui/history/AddHistoryItemForm.h"

#include "core/DayNumber.h"
#include "gui/common/GuiText.h"
#include "gui/history/HistoryCommon.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace tv::gui {

TAddHistoryItemForm::TAddHistoryItemForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddHistoryItemForm"));
    setWindowTitle(QStringLiteral("Tallyvane - History Item"));
    m_version = new QLineEdit(this);
    m_version->setObjectName(QStringLiteral("versionEdit"));
    m_releaseDate = new QDateEdit(this);
    m_releaseDate->setObjectName(QStringLiteral("releaseDateEdit"));
    m_releaseDate->setCalendarPopup(true);
    // The date edit accepts the years 100 to 9999 and shows dates in the short date format.
    m_releaseDate->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    m_releaseDate->setDisplayFormat(shortDateFormat());
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("notesMemo"));
    // Tab moves on to the next control instead of typing a tab into the notes.
    m_notes->setTabChangesFocus(true);

    QDialogButtonBox* buttons = addDialogButtons(this, QStringLiteral("IDH_Tabsheet_Version_History"));

    auto* layout = new QVBoxLayout(this);
    // Each field gets its caption on a line above it, with the label as buddy so its & key focuses
    // that field.
    auto labelled = [this, layout](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        layout->addWidget(label);
        layout->addWidget(field);
    };
    labelled(QStringLiteral("&Version Number:"), m_version);
    labelled(QStringLiteral("&Release Date:"), m_releaseDate);
    labelled(QStringLiteral("&General comments about this release:"), m_notes);
    layout->addWidget(buttons);
    resize(460, 340);
}

void TAddHistoryItemForm::setFields(const THistoryItemFields& fields)
{
    m_version->setText(fromRecord(fields.version));
    m_releaseDate->setDate(qdateFromDay(fields.releaseDate));
    m_notes->setPlainText(fromRecord(fields.notes));
}

THistoryItemFields TAddHistoryItemForm::fields() const
{
    // Built in the order of THistoryItemFields: version text, release date as a day number, notes
    // text.
    return {toRecord(m_version->text()), dayFromQDate(m_releaseDate->date()),
            toRecord(m_notes->toPlainText())};
}

void TAddHistoryItemForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Focus goes to the version number every time the dialog is shown.
    m_version->setFocus();
}

} // namespace tv::gui
