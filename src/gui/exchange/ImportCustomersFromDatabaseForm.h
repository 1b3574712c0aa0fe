#pragma once

#include "exchange/ExchangeOptions.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace tv::gui {

// The delimited import's dialog: the file, the separator and the mailing list
// box. "OK" only while the chosen file exists.
class TImportCustomersFromDatabaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit TImportCustomersFromDatabaseForm(const QString& applicationName, QWidget* parent = nullptr);

    QString path() const;
    // The separator as entered, in Windows-1252, and the mailing list box.
    TDelimitedImportOptions options() const;
    void setOptions(const TDelimitedImportOptions& options);

    QLabel* introLabel() const { return m_intro; }
    QLineEdit* fileEdit() const { return m_fileEdit; }
    QToolButton* chooseFileButton() const { return m_fileButton; }
    QComboBox* separatorBox() const { return m_separator; }
    QCheckBox* mailingListBox() const { return m_mailingList; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* helpButton() const { return m_help; }

    void accept() override;

private:
    void chooseFile();
    bool fileExists() const;

    QLabel* m_intro = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QToolButton* m_fileButton = nullptr;
    QComboBox* m_separator = nullptr;
    QCheckBox* m_mailingList = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_help = nullptr;
};

} // namespace tv::gui
