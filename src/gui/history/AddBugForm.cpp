/*
 * Builds the dialog for entering a bug or change request and moves its contents to and from
 * TBugFields. The type buttons drive the label texts through updateCaptions, which asks
 * BugDialogCaptions for the captions of the kind now chosen. setChoices fills the two version
 * combos and belongs before setFields, because setFields looks the fixed-in version up among the
 * listed items. A fixed-in version that is not listed is kept in m_unlistedFixedIn, and fields()
 * returns it for as long as the combo shows no item.
 */
#include "gui/history/AddBugForm.h"

#include "gui/common/GuiText.h"
#include "gui/history/HistoryCommon.h"
#include "history/HistoryLists.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace tv::gui {

namespace {

// A spin box for priority or importance, limited to 0 through 5 and named so that it can be found
// by its object name.
QSpinBox* rating(QWidget* parent, const char* name)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, 5);
    return s;
}

// Converts the stored strings to combo items with fromRecord, keeping their order; an empty vector
// gives an empty list.
QStringList fromRecords(const std::vector<std::string>& texts)
{
    QStringList l;
    l.reserve(static_cast<qsizetype>(texts.size()));
    for (const std::string& t : texts)
        l << fromRecord(t);
    return l;
}

} // namespace

TAddBugForm::TAddBugForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AddBugForm"));
    auto* type = new QGroupBox(QStringLiteral("This is a..."), this);
    m_bug = new QRadioButton(QStringLiteral("&Bug Record"), type);
    m_bug->setObjectName(QStringLiteral("bugButton"));
    m_changeRequest = new QRadioButton(QStringLiteral("Program &Feature Change Request"), type);
    m_changeRequest->setObjectName(QStringLiteral("changeRequestButton"));
    auto* typeLayout = new QHBoxLayout(type);
    typeLayout->addWidget(m_bug);
    typeLayout->addWidget(m_changeRequest);
    typeLayout->addStretch(1);
    m_bug->setChecked(true);
    // toggled fires both when m_bug is checked and when it is unchecked, so switching either way
    // relabels the dialog from kind().
    connect(m_bug, &QRadioButton::toggled, this, &TAddBugForm::updateCaptions);

    m_reportedFor = new QComboBox(this);
    m_reportedFor->setObjectName(QStringLiteral("reportedForCombo"));
    // Reported-for takes free text, and NoInsert keeps typed versions out of the item list, so
    // they exist only as the edit text.
    m_reportedFor->setEditable(true);
    m_reportedFor->setInsertPolicy(QComboBox::NoInsert);
    // Fixed-in is not editable: its value is either a listed item or, at index -1, the unlisted
    // version saved by setFields.
    m_fixedIn = new QComboBox(this);
    m_fixedIn->setObjectName(QStringLiteral("fixedInCombo"));
    m_priority = rating(this, "prioritySpin");
    m_importance = rating(this, "importanceSpin");
    m_reportedBy = new QLineEdit(this);
    m_reportedBy->setObjectName(QStringLiteral("reportedByEdit"));
    m_description = new QPlainTextEdit(this);
    m_description->setObjectName(QStringLiteral("descriptionMemo"));
    m_description->setTabChangesFocus(true);

    // The labels start without text; updateCaptions gives them their captions for the chosen kind.
    auto label = [this](QWidget* buddy) {
        auto* l = new QLabel(this);
        l->setBuddy(buddy);
        return l;
    };
    m_reportedForLabel = label(m_reportedFor);
    m_fixedInLabel = label(m_fixedIn);
    m_reportedByLabel = label(m_reportedBy);
    m_descriptionLabel = label(m_description);
    m_descriptionLabel->setWordWrap(true);

    QDialogButtonBox* buttons = addDialogButtons(this, QStringLiteral("IDH_Tabsheet_Bug_Database"));

    auto* grid = new QGridLayout;
    grid->addWidget(m_reportedForLabel, 0, 0);
    grid->addWidget(m_reportedFor, 1, 0);
    grid->addWidget(m_fixedInLabel, 0, 1);
    grid->addWidget(m_fixedIn, 1, 1);
    auto* priorityLabel = new QLabel(QStringLiteral("&Priority (5 being highest):"), this);
    priorityLabel->setBuddy(m_priority);
    auto* importanceLabel = new QLabel(QStringLiteral("&Importance:"), this);
    importanceLabel->setBuddy(m_importance);
    auto* ratings = new QHBoxLayout;
    ratings->addWidget(priorityLabel);
    ratings->addWidget(m_priority);
    ratings->addSpacing(16);
    ratings->addWidget(importanceLabel);
    ratings->addWidget(m_importance);
    ratings->addStretch(1);
    grid->addLayout(ratings, 2, 0);
    grid->addWidget(m_reportedByLabel, 3, 0);
    grid->addWidget(m_reportedBy, 4, 0);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(type);
    layout->addLayout(grid);
    layout->addWidget(m_descriptionLabel);
    layout->addWidget(m_description, 1);
    layout->addWidget(buttons);
    setTabOrder(m_reportedFor, m_fixedIn);
    resize(600, 420);
    // Labels for the default choice, a bug record.
    updateCaptions();
}

int TAddBugForm::kind() const
{
    // Anything other than a checked change request button counts as a bug.
    return m_changeRequest->isChecked() ? TBug::kChangeRequest : TBug::kBug;
}

void TAddBugForm::updateCaptions()
{
    const TBugDialogCaptions c = BugDialogCaptions(kind());
    m_reportedForLabel->setText(QString::fromLatin1(c.reportedFor));
    m_fixedInLabel->setText(QString::fromLatin1(c.fixedIn));
    m_reportedByLabel->setText(QString::fromLatin1(c.reportedBy));
    m_descriptionLabel->setText(QString::fromLatin1(c.description));
}

void TAddBugForm::setChoices(const std::vector<std::string>& reportedFor,
                             const std::vector<std::string>& fixedIn)
{
    m_reportedFor->clear();
    m_reportedFor->addItems(fromRecords(reportedFor));
    m_fixedIn->clear();
    m_fixedIn->addItems(fromRecords(fixedIn));
}

void TAddBugForm::setFields(const TBugFields& fields)
{
    (fields.kind == TBug::kChangeRequest ? m_changeRequest : m_bug)->setChecked(true);
    // Index -1 first, so no listed item is selected and the edit text can show the stored version
    // even when it is not among the choices.
    m_reportedFor->setCurrentIndex(-1);
    m_reportedFor->setEditText(fromRecord(fields.reportedForVersion));
    // An exact match selects the item; otherwise the index is -1 and the combo shows nothing. With
    // choices "1.0" and "1.1" and a stored "0.9", fixed is -1 and "0.9" is kept aside.
    const int fixed = m_fixedIn->findText(fromRecord(fields.fixedInVersion), Qt::MatchExactly);
    m_fixedIn->setCurrentIndex(fixed);
    // Cleared when the version is listed, so that an unlisted value from an earlier setFields on
    // the same dialog does not come back.
    m_unlistedFixedIn = fixed < 0 ? fields.fixedInVersion : std::string();
    m_priority->setValue(fields.priority);
    m_importance->setValue(fields.importance);
    m_reportedBy->setText(fromRecord(fields.reportedBy));
    m_description->setPlainText(fromRecord(fields.description));
    // Relabels for the kind just set even when setChecked changed no button state and so emitted
    // no toggled signal.
    updateCaptions();
}

TBugFields TAddBugForm::fields() const
{
    TBugFields f;
    f.kind = kind();
    f.reportedForVersion = toRecord(m_reportedFor->currentText());
    // At index -1 the unlisted version from setFields is returned as it was; once the user picks a
    // listed item, that item wins.
    f.fixedInVersion = m_fixedIn->currentIndex() < 0 ? m_unlistedFixedIn : toRecord(m_fixedIn->currentText());
    f.reportedBy = toRecord(m_reportedBy->text());
    f.description = toRecord(m_description->toPlainText());
    f.priority = m_priority->value();
    f.importance = m_importance->value();
    return f;
}

void TAddBugForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Captions and focus are set again on every showing, since the same dialog object may be shown
    // many times.
    updateCaptions();
    m_reportedFor->setFocus();
}

} // namespace tv::gui
