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

    QLabel* importedLabel() const { return m_imported; }
    QLabel* duplicatesLabel() const { return m_duplicates; }
    QLabel* failedLabel() const { return m_failed; }
    QPushButton* openDuplicatesButton() const { return m_openDuplicates; }
    QPushButton* openFailedButton() const { return m_openFailed; }

private:
    QLabel* m_imported = nullptr;
    QLabel* m_duplicates = nullptr;
    QLabel* m_failed = nullptr;
    QPushButton* m_openDuplicates = nullptr;
    QPushButton* m_openFailed = nullptr;
};

} // namespace tv::gui
