#pragma once

#include <QDate>
#include <QDialog>

class QCheckBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace tv::gui {

// The import command's dialog: one notification file or every file of a
// folder, the order date for services that state none, and the mailing list
// box. "OK" only while the file or folder exists.
class TImportFileForm : public QDialog
{
    Q_OBJECT
public:
    explicit TImportFileForm(const QString& applicationName, QWidget* parent = nullptr);

    bool singleFile() const;
    // The chosen file, or the chosen folder.
    QString path() const;
    QDate orderDate() const;
    bool addToMailingList() const;

    QRadioButton* fileSwitch() const { return m_fileSwitch; }
    QRadioButton* folderSwitch() const { return m_folderSwitch; }
    QLineEdit* fileEdit() const { return m_fileEdit; }
    QLineEdit* folderEdit() const { return m_folderEdit; }
    QDateEdit* dateEdit() const { return m_date; }
    QCheckBox* mailingListBox() const { return m_mailingList; }
    QPushButton* okButton() const { return m_ok; }

private:
    void updateOk();

    QRadioButton* m_fileSwitch = nullptr;
    QRadioButton* m_folderSwitch = nullptr;
    QLineEdit* m_fileEdit = nullptr;
    QLineEdit* m_folderEdit = nullptr;
    QToolButton* m_fileButton = nullptr;
    QToolButton* m_folderButton = nullptr;
    QDateEdit* m_date = nullptr;
    QCheckBox* m_mailingList = nullptr;
    QPushButton* m_ok = nullptr;
};

} // namespace tv::gui
