#pragma once

#include "import/SingleImport.h"

#include <QDialog>

class QComboBox;
class QDateEdit;
class QLabel;

namespace tv::gui {

// The confirmation dialog of a notification taken from the clipboard or
// dropped on the customer list.
class TSingleNotificationForm : public QDialog
{
    Q_OBJECT
public:
    explicit TSingleNotificationForm(QWidget* parent = nullptr);

    // Shows `request` modally; false on Cancel, else the choice is written back.
    bool confirm(ISingleImportDialog::Request& request);

    QLabel* messageLabel() const { return m_message; }
    QComboBox* applicationCombo() const { return m_applications; }
    QLabel* dateLabel() const { return m_dateLabel; }
    QDateEdit* dateEdit() const { return m_date; }

private:
    QLabel* m_message = nullptr;
    QComboBox* m_applications = nullptr;
    QLabel* m_dateLabel = nullptr;
    QDateEdit* m_date = nullptr;
};

// The single-notification import's dialogs in the window: the confirmation
// above, and the unpaid orders window in text mode for an unreadable text.
// The diagnosis of an import from `source` ("clipboard", "file") that read no customer.
void showImportDiagnosis(TApplicationList& list, QWidget* parent, const QString& source,
                         const std::string& report);

class TSingleImportDialogs : public ISingleImportDialog
{
public:
    TSingleImportDialogs(TApplicationList& list, QWidget* parent, bool fromClipboard);
    bool confirm(Request& request) override;
    void showDiagnosis(const std::string& report) override;

private:
    TApplicationList& m_list;
    QWidget* m_parent;
    bool m_fromClipboard;
};

} // namespace tv::gui
