/*
 * Settings dialog over the list's author details and numbered settings, in four tabs. The
 * constructor builds the widgets and then fill() copies the stored values in. On OK, done() may
 * reset an unusual SMTP port and then calls store(), which writes every field back; Cancel writes
 * nothing. Text passes through Windows-1252 via q and b. The SMTP password goes to the password
 * store when a keyring is available; the database copy is cleared only when that write succeeds.
 */
#include "gui/settings/OptionsForm.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/ReferenceLists.h"
#include "core/Settings.h"
#include "gui/common/GuiText.h"
#include "gui/common/Help.h"
#include "gui/settings/PasswordStore.h"
#include "mail/SmtpAccount.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

namespace tv::gui {

namespace {

// Turns Windows-1252 record bytes into a QString for display.
QString q(const std::string& s)
{
    return cp1252ToQString(s);
}

// Turns shown text back into Windows-1252 bytes for storing.
std::string b(const QString& s)
{
    return qStringToCp1252(s);
}

// Trims the field as it is edited, keeping the cursor where it was.
void trimWhileEditing(QLineEdit* edit)
{
    // textEdited fires only for user edits, so the setText here does not call this again, and
    // fill's setText is not trimmed. Example: typing a space after "ab" gives "ab " with cursor 3,
    // which becomes "ab" with cursor min(3, 2) = 2.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit](const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed != text) {
            const int cursor = std::min(edit->cursorPosition(), static_cast<int>(trimmed.size()));
            edit->setText(trimmed);
            edit->setCursorPosition(cursor);
        }
    });
}

// Spaces may be typed while editing; the ends are trimmed only on Return or when the field loses
// focus.
void trimOnLeave(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::editingFinished, edit,
                     [edit] { edit->setText(edit->text().trimmed()); });
}

} // namespace

TOptionsForm::TOptionsForm(TApplicationList& list, IUserInterface& ui, IPasswordStore* passwords,
                           QWidget* parent)
    : QDialog(parent), m_list(list), m_ui(ui), m_passwords(passwords)
{
    setObjectName(QStringLiteral("TOptionsForm"));
    setWindowTitle(QStringLiteral("Settings"));
    setHelpContextOf(this, THelpContext::Settings);
    THelp::installF1(this);
    // Without a password store, or with one that reports no keyring, m_keyring stays false.
    m_keyring = m_passwords && m_passwords->available();

    m_pages = new QTabWidget(this);

    // Author Information
    auto* authorPage = new QWidget;
    auto* contact = new QGroupBox(QStringLiteral("Your Contact Information"), authorPage);
    auto* af = new QFormLayout(contact);
    // The full name is shown read-only as always; its two parts are entered
    // here, since no other window asks for them.
    m_fullName = addLine(af, QStringLiteral("Full name:"), "fullName");
    m_fullName->setReadOnly(true);
    m_firstName = addLine(af, QStringLiteral("First name:"), "firstName");
    m_lastName = addLine(af, QStringLiteral("Last name:"), "lastName");
    // Trimmed so that a missing part leaves no stray space; for example, "Ann" and an empty last
    // name give "Ann".
    const auto showFullName = [this] {
        m_fullName->setText((m_firstName->text() + QLatin1Char(' ') + m_lastName->text()).trimmed());
    };
    connect(m_firstName, &QLineEdit::textChanged, this, showFullName);
    connect(m_lastName, &QLineEdit::textChanged, this, showFullName);
    m_company = addLine(af, QStringLiteral("Company Name:"), "companyName");
    m_email = addLine(af, QStringLiteral("E-mail:"), "email");
    m_website = addLine(af, QStringLiteral("Website:"), "website");
    m_address = addLine(af, QStringLiteral("Address:"), "address");
    m_city = addLine(af, QStringLiteral("City:"), "city");
    m_zip = addLine(af, QStringLiteral("ZIP:"), "zip");
    m_state = addLine(af, QStringLiteral("State:"), "state");
    m_country = new QComboBox(contact);
    m_country->setObjectName(QStringLiteral("country"));
    // The empty first item stands for no country. fill falls back to it, and store then saves an
    // empty country.
    m_country->addItem(QString());
    for (const std::string& c : CountrySelectionList(TCountryArrangement::FavouritesA))
        m_country->addItem(q(c));
    // The separator goes before the last CountryNames().size() entries. For example, 1 blank + 5
    // favourites + 200 names = 206 items, so it lands at index 206 − 200 = 6, after the
    // favourites.
    m_country->insertSeparator(m_country->count() - static_cast<int>(CountryNames().size()));
    af->addRow(QStringLiteral("Country"), m_country);
    m_phone = addLine(af, QStringLiteral("Phone:"), "phone");
    m_fax = addLine(af, QStringLiteral("Fax:"), "fax");
    auto* al = new QVBoxLayout(authorPage);
    al->addWidget(contact);
    al->addStretch(1);
    m_pages->addTab(authorPage, QStringLiteral("Author Information"));

    // e-mail Settings
    auto* mailPage = new QWidget;
    auto* mailGroup = new QGroupBox(QStringLiteral("E-Mail settings"), mailPage);
    auto* mf = new QFormLayout(mailGroup);
    m_smtpServer = addLine(mf, QStringLiteral("SMTP server:"), "smtpServer");
    m_port = new QSpinBox(mailGroup);
    m_port->setObjectName(QStringLiteral("smtpPort"));
    // fill clamps the stored port into this same range.
    m_port->setRange(1, 10000);
    mf->addRow(QStringLiteral("SMTP Port (default is 25):"), m_port);
    m_tls = new QComboBox(mailGroup);
    m_tls->setObjectName(QStringLiteral("smtpEncryption"));
    // Each item carries its TTlsMode as int data; tlsMode and setTlsMode convert through it.
    m_tls->addItem(QStringLiteral("STARTTLS required"), static_cast<int>(TTlsMode::StartTls));
    m_tls->addItem(QStringLiteral("SSL/TLS"), static_cast<int>(TTlsMode::Ssl));
    m_tls->addItem(QStringLiteral("None (password and mails travel unencrypted)"),
                   static_cast<int>(TTlsMode::None));
    mf->addRow(QStringLiteral("Encryption:"), m_tls);
    // Port 465 speaks TLS from the first byte; the other usual ports start
    // plain and switch with STARTTLS. Only a change of port follows it, so
    // what was stored or chosen stays.
    connect(m_port, &QSpinBox::valueChanged, this, [this](int port) {
        if (port == 465)
            setTlsMode(TTlsMode::Ssl);
        else if (tlsMode() == TTlsMode::Ssl && IsUsualSmtpPort(port))
            setTlsMode(TTlsMode::StartTls);
    });
    m_login = addLine(mf, QStringLiteral("Your login:"), "smtpLogin");
    m_password = new QLineEdit(mailGroup);
    m_password->setObjectName(QStringLiteral("smtpPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    m_passwordNote = new QLabel(mailGroup);
    m_passwordNote->setObjectName(QStringLiteral("passwordNote"));
    m_passwordNote->setWordWrap(true);
    // The note is chosen once, at construction, from m_keyring.
    m_passwordNote->setText(
        m_keyring
            ? QStringLiteral("Kept in the desktop keyring, not in the database file.")
            : QStringLiteral("No desktop keyring is available: the password is kept in the database file "
                             "as plain text."));
    auto* pw = new QWidget(mailGroup);
    auto* pwl = new QVBoxLayout(pw);
    pwl->setContentsMargins(0, 0, 0, 0);
    pwl->addWidget(m_password);
    pwl->addWidget(m_passwordNote);
    mf->addRow(QStringLiteral("Password (if needed)"), pw);
    m_sendAutomatically = new QCheckBox(
        QStringLiteral("Send queued automatically whenever the mail server can be connected"), mailGroup);
    m_sendAutomatically->setObjectName(QStringLiteral("sendAutomatically"));
    mf->addRow(m_sendAutomatically);
    m_signature = new QPlainTextEdit(mailGroup);
    m_signature->setObjectName(QStringLiteral("signature"));
    mf->addRow(QStringLiteral("Signature:"), m_signature);
    auto* ml = new QVBoxLayout(mailPage);
    ml->addWidget(mailGroup);
    m_pages->addTab(mailPage, QStringLiteral("e-mail Settings"));
    trimOnLeave(m_smtpServer);
    trimOnLeave(m_login);
    trimWhileEditing(m_email);
    // The password is trimmed as it is typed; store trims it once more.
    trimWhileEditing(m_password);

    // Currency Settings
    auto* currencyPage = new QWidget;
    auto* cl = new QVBoxLayout(currencyPage);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel(QStringLiteral("Use "), currencyPage));
    m_currency = new QComboBox(currencyPage);
    m_currency->setObjectName(QStringLiteral("defaultCurrency"));
    // fill and store treat row 1 as "Euro" and any other row as "$".
    for (const std::string& c : CurrencyNames())
        m_currency->addItem(q(c));
    row1->addWidget(m_currency);
    row1->addWidget(new QLabel(QStringLiteral("by default"), currencyPage));
    row1->addStretch(1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(QStringLiteral("1 US$ equals "), currencyPage));
    m_euro = new QSpinBox(currencyPage);
    m_euro->setObjectName(QStringLiteral("rateEuro"));
    // The rate is entered as whole euros (0–100) plus cents (0–99) and stored as cents per dollar.
    m_euro->setRange(0, 100);
    row2->addWidget(m_euro);
    row2->addWidget(new QLabel(QStringLiteral("Euro and "), currencyPage));
    m_cent = new QSpinBox(currencyPage);
    m_cent->setObjectName(QStringLiteral("rateCent"));
    m_cent->setRange(0, 99);
    row2->addWidget(m_cent);
    row2->addWidget(new QLabel(QStringLiteral("Cent."), currencyPage));
    row2->addStretch(1);
    cl->addLayout(row1);
    cl->addLayout(row2);
    cl->addStretch(1);
    m_pages->addTab(currencyPage, QStringLiteral("Currency Settings"));

    // Payment Reminder
    auto* reminderPage = new QWidget;
    auto* rl = new QVBoxLayout(reminderPage);
    m_showUnpaid =
        new QCheckBox(QStringLiteral("Show the list of unpaid licenses at startup "), reminderPage);
    m_showUnpaid->setObjectName(QStringLiteral("showUnpaid"));
    rl->addWidget(m_showUnpaid);
    auto* row3 = new QHBoxLayout;
    row3->addWidget(
        new QLabel(QStringLiteral("Default time until an unpaid license must be paid:"), reminderPage));
    m_days = new QSpinBox(reminderPage);
    m_days->setObjectName(QStringLiteral("daysToPay"));
    m_days->setRange(0, 9999);
    row3->addWidget(m_days);
    row3->addWidget(new QLabel(QStringLiteral("Days"), reminderPage));
    row3->addStretch(1);
    rl->addLayout(row3);
    rl->addStretch(1);
    m_pages->addTab(reminderPage, QStringLiteral("Payment Reminder"));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_pages);
    layout->addWidget(buttons);
    resize(560, 520);
    // Runs last, once every widget and connection exists.
    fill();
}

// The edit's parent is the form's widget, and its object name makes it findable by name.
QLineEdit* TOptionsForm::addLine(QFormLayout* form, const QString& label, const char* name)
{
    auto* edit = new QLineEdit(form->parentWidget());
    edit->setObjectName(QString::fromLatin1(name));
    form->addRow(label, edit);
    return edit;
}

TTlsMode TOptionsForm::tlsMode() const
{
    return static_cast<TTlsMode>(m_tls->currentData().toInt());
}

void TOptionsForm::setTlsMode(TTlsMode mode)
{
    // A mode not among the items gives findData -1, which leaves the combo with no current item.
    m_tls->setCurrentIndex(m_tls->findData(static_cast<int>(mode)));
}

void TOptionsForm::setPage(Page page)
{
    // The Page value is used as the tab index, so it follows the order in which the constructor
    // adds the tabs.
    m_pages->setCurrentIndex(page);
}

void TOptionsForm::fill()
{
    const TAuthorDetails& a = m_list.Author();
    m_firstName->setText(q(a.FirstName()));
    m_lastName->setText(q(a.LastName()));
    m_company->setText(q(a.CompanyName()));
    m_email->setText(q(a.EMail()));
    m_website->setText(q(a.Website()));
    m_address->setText(q(a.Address()));
    m_city->setText(q(a.City()));
    m_zip->setText(q(a.Zip()));
    m_state->setText(q(a.State()));
    // Exact, case-sensitive match; an unknown or empty country shows the blank item 0.
    const int country = m_country->findText(q(a.Country()), Qt::MatchFixedString | Qt::MatchCaseSensitive);
    m_country->setCurrentIndex(country < 0 ? 0 : country);
    m_phone->setText(q(a.Phone()));
    m_fax->setText(q(a.Fax()));
    m_smtpServer->setText(q(a.SmtpServer()));
    // A stored port outside 1–10000 is clamped, so 0 shows as 1. This setValue also runs the port
    // handler.
    m_port->setValue(std::clamp(a.Port(), 1, 10000));
    // Set after the port so that the stored mode replaces whatever the port handler chose.
    setTlsMode(TlsModeFromSetting(m_list.Setting(kSetSmtpTlsMode), a.Port()));
    m_login->setText(q(a.SmtpLogin()));
    QString password = q(a.SmtpPassword());
    // A password found in the keyring replaces the one from the database; otherwise the database
    // text stays.
    if (m_keyring) {
        if (const auto stored = m_passwords->read(smtpPasswordKey()))
            password = *stored;
    }
    m_password->setText(password);
    m_signature->setPlainText(fromRecord(a.Signature()));
    const auto flag = [this](int index) {
        // Any non-empty value except "0" counts as on, for example "1".
        return m_list.Setting(index) != "0" && !m_list.Setting(index).empty();
    };
    m_sendAutomatically->setChecked(flag(kSetSendAutomatically));
    m_showUnpaid->setChecked(flag(kSetShowUnpaidAtStart));
    // Text that is not a number gives 0.
    m_days->setValue(QString::fromStdString(m_list.Setting(kSetDefaultDaysToPay)).toInt());
    m_currency->setCurrentIndex(a.DefaultCurrency() == "Euro" ? 1 : 0);
    // For example, "135" gives 1 euro and 35 cents. Zero, negative or unreadable values give 0 and
    // 0, and a euro part above 100 is held to 100 by the spin box.
    const int rate = QString::fromStdString(a.EuroCentsPerDollar()).toInt();
    m_euro->setValue(rate > 0 ? rate / 100 : 0);
    m_cent->setValue(rate > 0 ? rate % 100 : 0);
}

// A Yes answer sets the port to 25 before storing; No keeps the unusual port.
void TOptionsForm::done(int result)
{
    // Only what is kept is questioned: Cancel throws the port away anyway.
    if (result == QDialog::Accepted && !IsUsualSmtpPort(m_port->value()) &&
        m_ui.ask(
            "Warning!",
            "Setting the SMTP port to anything else but 25, 465 or 587 does most likely not make any sense "
            "and you will "
            "probably not be able to send any more e-mails with Tallyvane. You should not change this unless "
            "you *really* know what you are doing. Would you like to reset it to the default value?",
            TIcon::Warning, kButtonYes | kButtonNo) == TAnswer::Yes)
        m_port->setValue(25);
    // Values are written before the dialog closes. Any result other than Accepted writes nothing.
    if (result == QDialog::Accepted)
        store();
    QDialog::done(result);
}

void TOptionsForm::store()
{
    TAuthorDetails& a = m_list.Author();
    a.SetFirstName(b(m_firstName->text()));
    a.SetLastName(b(m_lastName->text()));
    a.SetCompanyName(b(m_company->text()));
    a.SetEMail(b(m_email->text().trimmed()));
    a.SetWebsite(b(m_website->text()));
    a.SetAddress(b(m_address->text()));
    a.SetCity(b(m_city->text()));
    a.SetZip(b(m_zip->text()));
    a.SetState(b(m_state->text()));
    // The blank item stores an empty country.
    a.SetCountry(b(m_country->currentText()));
    a.SetPhone(b(m_phone->text()));
    a.SetFax(b(m_fax->text()));
    a.SetSmtpServer(b(m_smtpServer->text().trimmed()));
    // The port is kept as decimal text.
    a.SetSmtpPort(std::to_string(m_port->value()));
    a.SetSmtpLogin(b(m_login->text().trimmed()));
    m_list.SetSetting(kSetSmtpTlsMode, TlsModeSettingText(tlsMode()));
    const QString password = m_password->text().trimmed();
    // The database file keeps the password only where no keyring can.
    if (m_keyring && m_passwords->write(smtpPasswordKey(), password))
        a.SetSmtpPassword(std::string());
    else
        a.SetSmtpPassword(b(password));
    a.SetSignature(toRecord(m_signature->toPlainText()));
    a.SetDefaultCurrency(m_currency->currentIndex() == 1 ? "Euro" : "$");
    // For example, 1 euro and 35 cents is stored as "135", which fill splits back the same way.
    a.SetEuroCentsPerDollar(std::to_string(m_euro->value() * 100 + m_cent->value()));
    m_list.SetSetting(kSetDefaultDaysToPay, std::to_string(m_days->value()));
    // The flags are written as "1" or "0", which fill's flag test reads back.
    m_list.SetSetting(kSetShowUnpaidAtStart, m_showUnpaid->isChecked() ? "1" : "0");
    m_list.SetSetting(kSetSendAutomatically, m_sendAutomatically->isChecked() ? "1" : "0");
}

} // namespace tv::gui
