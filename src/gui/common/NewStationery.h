#pragma once

#include "gui/common/Help.h"

#include <QDialog>
#include <QString>

#include <deque>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace tv::gui {

// The small modal name dialog: a prompt, one line of text, OK and Cancel.
// Used for stationery names and application names.
class TNewStationery : public QDialog
{
    Q_OBJECT
public:
    explicit TNewStationery(QWidget* parent = nullptr);

    void setPrompt(const QString& prompt);
    void setText(const QString& text);
    QString text() const;
    void setCancelVisible(bool visible);
    bool cancelVisible() const;
    void setHelpContext(THelpContext context);
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLineEdit* edit() const { return m_edit; }

    // Shows the dialog modally; tests queue answers instead (a name for OK,
    // nullopt for Cancel), which are taken without showing anything.
    int exec() override;
    void reject() override;
    static void setNextAnswer(std::optional<QString> answer);
    static void clearAnswers();
    static int pendingAnswers();
    // Tests: a dialog without a queued answer is a fault, not a wait.
    static void setScriptedOnly(bool on);

private:
    void updateOk();

    QLabel* m_prompt;
    QLineEdit* m_edit;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    static std::deque<std::optional<QString>> s_answers;
    static bool s_scriptedOnly;
};

} // namespace tv::gui
