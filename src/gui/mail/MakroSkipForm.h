#pragma once

#include "mail/MacroChecks.h"

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
class QRadioButton;

namespace tv::gui {

// "Error while replacing macros...": what to do with a customer who lacks the
// data for a macro. Keeps the answer last chosen for the next question.
class TMakroSkipForm : public QDialog, public IMacroSkipDialog
{
    Q_OBJECT
public:
    explicit TMakroSkipForm(QWidget* parent = nullptr);

    TSkipAnswer ask(const std::string& message, bool blankOffered) override;

    QLabel* messageLabel() const { return m_message; }
    // Skip this customer, skip all, blank for this customer, blank for all.
    QRadioButton* choice(int i) const { return m_choices[static_cast<std::size_t>(i)]; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* abortButton() const { return m_abort; }

private:
    QLabel* m_message;
    std::array<QRadioButton*, 4> m_choices{};
    QPushButton* m_ok;
    QPushButton* m_abort;
};

} // namespace tv::gui
