#pragma once

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QWidget>

#include <utility>
#include <vector>

class QListWidget;
class QListWidgetItem;

namespace tv::gui {

// "Available Macros (click to insert)": shown beside the subject or body
// while one of them has the focus; a click inserts the macro at the caret.
class TStationeryMacros : public QWidget
{
    Q_OBJECT
public:
    explicit TStationeryMacros(QWidget* parent);

    // Follows the focus of this subject and body pair.
    void watch(QLineEdit* subject, QPlainTextEdit* body);
    // Inserts the entry of this row into the last focused field; entries
    // without a macro (headings, blank lines) insert nothing.
    void insertEntry(int row);

    QListWidget* entries() const { return m_list; }
    QLineEdit* subjectTarget() const { return m_subject; }
    QPlainTextEdit* bodyTarget() const { return m_body; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showBeside(QWidget* field);

    QListWidget* m_list;
    QPointer<QLineEdit> m_subject;
    QPointer<QPlainTextEdit> m_body;
    bool m_intoSubject = false;
    std::vector<std::pair<QPointer<QLineEdit>, QPointer<QPlainTextEdit>>> m_pairs;
};

} // namespace tv::gui
