#pragma once

#include "history/HistoryEditor.h"

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QSpinBox;

namespace tv::gui {

// The bug and change request dialog. Its labels follow the type of entry;
// it only collects, the page checks and stores.
class TAddBugForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAddBugForm(QWidget* parent = nullptr);

    // The versions offered: reported-for (editable) and fixed-in (a choice).
    void setChoices(const std::vector<std::string>& reportedFor, const std::vector<std::string>& fixedIn);
    // A fixed-in version that is not offered is kept as it is.
    void setFields(const TBugFields& fields);
    TBugFields fields() const;

    QRadioButton* bugButton() const { return m_bug; }
    QRadioButton* changeRequestButton() const { return m_changeRequest; }
    QComboBox* reportedForCombo() const { return m_reportedFor; }
    QComboBox* fixedInCombo() const { return m_fixedIn; }
    QSpinBox* prioritySpin() const { return m_priority; }
    QSpinBox* importanceSpin() const { return m_importance; }
    QLineEdit* reportedByEdit() const { return m_reportedBy; }
    QPlainTextEdit* descriptionMemo() const { return m_description; }
    QLabel* reportedForLabel() const { return m_reportedForLabel; }
    QLabel* descriptionLabel() const { return m_descriptionLabel; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    int kind() const;
    void updateCaptions();

    QRadioButton* m_bug;
    QRadioButton* m_changeRequest;
    QComboBox* m_reportedFor;
    QComboBox* m_fixedIn;
    QSpinBox* m_priority;
    QSpinBox* m_importance;
    QLineEdit* m_reportedBy;
    QPlainTextEdit* m_description;
    QLabel* m_reportedForLabel;
    QLabel* m_fixedInLabel;
    QLabel* m_reportedByLabel;
    QLabel* m_descriptionLabel;
    std::string m_unlistedFixedIn;
};

} // namespace tv::gui
