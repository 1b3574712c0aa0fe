#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace tv::gui {

// "Parsing Results": the counts of an import, with buttons that open the
// duplicate and failure logs in the desktop's handler for text files.
class TParsingResults : public QDialog
{
    Q_OBJECT
public:
    // `logDir` holds "mentioned twice.txt" and "missing customers.txt".
    TParsingResults(long imported, long duplicates, long failed, const QString& logDir,
                    QWidget* parent = nullptr);

    QLabel* importedLabel() const { return m_label1; }
    QLabel* duplicatesLabel() const { return m_label2; }
    QLabel* failedLabel() const { return m_label3; }
    QPushButton* openDuplicatesButton() const { return m_button2; }
    QPushButton* openFailedButton() const { return m_button3; }

private:
    QLabel* m_label1 = nullptr;
    QLabel* m_label2 = nullptr;
    QLabel* m_label3 = nullptr;
    QPushButton* m_button2 = nullptr;
    QPushButton* m_button3 = nullptr;
};

} // namespace tv::gui
