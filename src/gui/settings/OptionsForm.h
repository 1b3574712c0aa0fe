#pragma once

#include "mail/SmtpAccount.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSpinBox;
class QTabWidget;

namespace tv {
class IUserInterface;
class TApplicationList;
} // namespace tv

namespace tv::gui {

class IPasswordStore;

// The settings dialog: the author profile, the mail account and three options
// of the settings store. Nothing is stored unless it is closed with OK.
class TOptionsForm : public QDialog
{
    Q_OBJECT
public:
    enum Page
    {
        kAuthorPage = 0,
        kMailPage = 1,
        kCurrencyPage = 2,
        kReminderPage = 3
    };

    TOptionsForm(TApplicationList& list, IUserInterface& ui, IPasswordStore* passwords,
                 QWidget* parent = nullptr);

    // Fills every page from the profile and the settings store.
    void fill();
    void setPage(Page page);
    void done(int result) override;

    // True when the password goes to the desktop keyring.
    bool usesKeyring() const { return m_keyring; }
    // The encryption chosen for the mail server.
    TTlsMode tlsMode() const;
    void setTlsMode(TTlsMode mode);

    QTabWidget* pages() const { return m_pages; }

private:
    QLineEdit* addLine(QFormLayout* form, const QString& label, const char* name);
    void store();

    TApplicationList& m_list;
    IUserInterface& m_ui;
    IPasswordStore* m_passwords;
    bool m_keyring = false;

    QTabWidget* m_pages;
    QLineEdit* m_fullName;
    QLineEdit* m_firstName;
    QLineEdit* m_lastName;
    QLineEdit* m_company;
    QLineEdit* m_email;
    QLineEdit* m_website;
    QLineEdit* m_address;
    QLineEdit* m_city;
    QLineEdit* m_zip;
    QLineEdit* m_state;
    QComboBox* m_country;
    QLineEdit* m_phone;
    QLineEdit* m_fax;
    QLineEdit* m_smtpServer;
    QSpinBox* m_port;
    QComboBox* m_tls;
    QLineEdit* m_login;
    QLineEdit* m_password;
    QLabel* m_passwordNote;
    QCheckBox* m_sendAutomatically;
    QPlainTextEdit* m_signature;
    QComboBox* m_currency;
    QSpinBox* m_euro;
    QSpinBox* m_cent;
    QCheckBox* m_showUnpaid;
    QSpinBox* m_days;
};

} // namespace tv::gui
