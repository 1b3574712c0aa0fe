#pragma once

#include "keygen/KeyGenerators.h"

#include <QDialog>

class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;

namespace tv::gui {

// Makes a registration code for data typed in, without storing anything: the
// author's library is called again whenever a field changes. The key file
// shown last is deleted when the dialog goes.
class TGenerateRegistrationKeyForm : public QDialog
{
    Q_OBJECT
public:
    TGenerateRegistrationKeyForm(TKeyGenerators& generators, TSharewareApp& app, QWidget* parent = nullptr);

    QLineEdit* firstNameEdit() const { return m_firstName; }
    QLineEdit* lastNameEdit() const { return m_lastName; }
    QLineEdit* companyEdit() const { return m_company; }
    QSpinBox* copiesEdit() const { return m_copies; }
    QDateEdit* dateEdit() const { return m_date; }
    QLineEdit* customDataEdit() const { return m_customData; }
    QLabel* codeLabel() const { return m_codeLabel; }
    QPlainTextEdit* codeMemo() const { return m_code; }
    QLineEdit* keyFileEdit() const { return m_keyFile; }
    QPushButton* okButton() const { return m_ok; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    // Any field changed: the library makes the code again.
    void fieldChanged();

    TGenerateKeySession m_session;
    QLineEdit* m_firstName;
    QLineEdit* m_lastName;
    QLineEdit* m_company;
    QSpinBox* m_copies;
    QDateEdit* m_date;
    QLineEdit* m_customData;
    QLabel* m_codeLabel;
    QPlainTextEdit* m_code;
    QLineEdit* m_keyFile;
    QPushButton* m_ok;
};

} // namespace tv::gui
