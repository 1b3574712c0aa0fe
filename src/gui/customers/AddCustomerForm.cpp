/*
 * Builds and drives the customer dialog used both to add a customer and to edit one. prepareAdd or
 * prepareEdit fills the widgets under a TFillingGuard so the change handlers stay quiet, then
 * run() executes the dialog modally and reports which of OK, Apply, Send or Print closed it, or
 * Cancelled. Changes to status, licence count, currency and application reprice through
 * ComputePrice and may call the keyGenerator callback, whose codes go into the keys memo; edits to
 * the names, company, custom data and purchase date call it directly. formData() reads every
 * widget back into a trimmed TCustomerFormData, which closeWith validates before accepting.
 */
#include "gui/customers/AddCustomerForm.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Kunde.h"
#include "core/Money.h"
#include "core/ReferenceLists.h"
#include "core/Settings.h"
#include "gui/common/GuiText.h"
#include "gui/common/Help.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace tv::gui {

namespace {

// Upper limits a user can type into the price units and licence spin boxes; fill and
// setShownPriceCents widen the ranges for stored values beyond them.
constexpr int kMaxUnits = 1000000;
constexpr int kMaxLicenses = 100000;
// Offered in the editable card type box; any other text may still be typed.
constexpr const char* kCardTypes[] = {"Visa",     "Mastercard", "American Express",
                                      "Eurocard", "Discover",   "Novus"};

// Stops the dialog's change handlers for a scope and restores the previous state.
class TFillingGuard
{
public:
    // Saves the flag's previous value so a nested guard restores the outer state instead of
    // clearing it: computePrice's guard inside prepareAdd's guard leaves m_filling true on exit.
    explicit TFillingGuard(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~TFillingGuard() { m_flag = m_was; }
    TFillingGuard(const TFillingGuard&) = delete;
    TFillingGuard& operator=(const TFillingGuard&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

// A width of zero leaves the minimum width unset.
QLineEdit* makeLine(QWidget* parent, const char* name, int width = 0)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    if (width > 0)
        edit->setMinimumWidth(width);
    return edit;
}

QComboBox* makeCombo(QWidget* parent, const char* name, bool editable)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setEditable(editable);
    // Enter in an editable box must reach the default button, not grow the list.
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

QDateEdit* makeDate(QWidget* parent, const char* name)
{
    auto* date = new QDateEdit(parent);
    date->setObjectName(QLatin1String(name));
    date->setCalendarPopup(true);
    date->setDisplayFormat(shortDateFormat());
    // Lowers the earliest allowed date well below the widget's default, so a stored date far in
    // the past is shown as is rather than clamped.
    date->setMinimumDate(QDate(100, 1, 1));
    return date;
}

QSpinBox* makeSpin(QWidget* parent, const char* name, int maximum)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(QLatin1String(name));
    spin->setRange(0, maximum);
    return spin;
}

QPushButton* makeButton(QWidget* parent, const QString& text, const char* name)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    // Not auto-default, so only the button explicitly made default (Apply when adding, OK when
    // editing) reacts to Enter.
    button->setAutoDefault(false);
    return button;
}

// An exact, case-sensitive match selects the entry; otherwise an editable box shows the text as
// typed, and a non-editable one keeps its current selection.
void selectText(QComboBox* combo, const QString& text)
{
    const int i = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (i >= 0)
        combo->setCurrentIndex(i);
    else if (combo->isEditable())
        combo->setEditText(text);
}

// Both overloads convert the visible text to the records' string form through toRecord.
std::string record(const QLineEdit* edit)
{
    return toRecord(edit->text());
}

std::string record(const QComboBox* combo)
{
    return toRecord(combo->currentText());
}

} // namespace

// Builds every widget once; each use then configures the dialog through prepareAdd or prepareEdit.
TAddCustomerForm::TAddCustomerForm(TApplicationList& list, QWidget* parent) : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("AddCustomerForm"));
    setWindowTitle(QStringLiteral("Adding a new customer..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // Widgets are created in reading order, which gives the tab order.

    // "General"
    auto* general = new QGroupBox(QStringLiteral("General"), this);
    auto* gf = new QFormLayout(general);
    m_firstName = makeLine(general, "firstNameEdit", 180);
    gf->addRow(QStringLiteral("&First Name:"), m_firstName);
    m_middleName = makeLine(general, "middleNameEdit");
    gf->addRow(QStringLiteral("&Middle Name:"), m_middleName);
    m_lastName = makeLine(general, "lastNameEdit");
    gf->addRow(QStringLiteral("&Last Name:"), m_lastName);
    m_company = makeLine(general, "companyEdit");
    gf->addRow(QStringLiteral("&Company:"), m_company);
    m_customerNumber = makeLine(general, "customerNumberEdit");
    // The customer number comes from the caller and can be selected but not typed; ClickFocus also
    // keeps it out of the Tab order.
    m_customerNumber->setReadOnly(true);
    m_customerNumber->setFocusPolicy(Qt::ClickFocus);
    gf->addRow(QStringLiteral("Customer ID:"), m_customerNumber);
    m_newsletter = new QCheckBox(QStringLiteral("Ne&wsletter subscription"), general);
    m_newsletter->setObjectName(QStringLiteral("newsletterBox"));
    m_newsletter->setChecked(true);
    gf->addRow(m_newsletter);

    // "Contact Information"
    auto* contact = new QGroupBox(QStringLiteral("Contact Information"), this);
    auto* cf = new QFormLayout(contact);
    m_email = makeLine(contact, "emailEdit", 180);
    cf->addRow(QStringLiteral("&E-mail:"), m_email);
    m_address = makeLine(contact, "addressEdit");
    cf->addRow(QStringLiteral("Add&ress:"), m_address);
    m_city = makeLine(contact, "cityEdit");
    cf->addRow(QStringLiteral("C&ity:"), m_city);
    m_state = makeLine(contact, "stateEdit");
    cf->addRow(QStringLiteral("S&tate:"), m_state);
    m_zip = makeLine(contact, "zipEdit");
    m_zip->setMaximumWidth(120);
    cf->addRow(QStringLiteral("&ZIP:"), m_zip);
    // Editable so that a country not in the list can be typed.
    m_country = makeCombo(contact, "countryCombo", true);
    for (const std::string& name : CountrySelectionList(TCountryArrangement::FavouritesA))
        m_country->addItem(fromRecord(name));
    // A line between the favourites and the full list, where they repeat.
    m_country->insertSeparator(m_country->count() - static_cast<int>(CountryNames().size()));
    m_country->setMaxVisibleItems(20);
    cf->addRow(QStringLiteral("Countr&y"), m_country);
    m_phone = makeLine(contact, "phoneEdit");
    cf->addRow(QStringLiteral("P&hone:"), m_phone);
    m_fax = makeLine(contact, "faxEdit");
    cf->addRow(QStringLiteral("Fa&x:"), m_fax);

    // "Purchase Information"
    auto* purchase = new QGroupBox(QStringLiteral("Purchase Information"), this);
    auto* pf = new QFormLayout(purchase);
    // Adding chooses the application, editing only shows it: the two share a row.
    auto* applicationRow = new QWidget(purchase);
    auto* ar = new QHBoxLayout(applicationRow);
    ar->setContentsMargins(0, 0, 0, 0);
    // Not editable: when adding, only the listed applications can be chosen.
    m_applicationCombo = makeCombo(applicationRow, "applicationCombo", false);
    m_applicationEdit = makeLine(applicationRow, "applicationEdit");
    m_applicationEdit->setReadOnly(true);
    m_applicationEdit->hide();
    ar->addWidget(m_applicationCombo, 1);
    ar->addWidget(m_applicationEdit, 1);
    m_applicationLabel = new QLabel(QStringLiteral("&Application:"), purchase);
    // The buddy follows whichever of the two widgets is visible; setApplicationChoosable switches
    // it.
    m_applicationLabel->setBuddy(m_applicationCombo);
    pf->addRow(m_applicationLabel, applicationRow);
    m_status = makeCombo(purchase, "statusCombo", false);
    // Item indices are status numbers: fill selects the index equal to the stored status and
    // currentStatus reads the index back, so this order must match them.
    for (const char* entry : StatusDialogEntries())
        m_status->addItem(QLatin1String(entry));
    pf->addRow(QStringLiteral("Stat&us:"), m_status);
    m_orderId = makeLine(purchase, "orderIdEdit");
    pf->addRow(QStringLiteral("&Order ID:"), m_orderId);
    m_method = makeCombo(purchase, "methodCombo", true);
    for (const std::string& name : RegistrationMethodNames())
        m_method->addItem(fromRecord(name));
    // Shown before any preparation; clearForAdd resets the box to its first entry, while
    // prepareAdd leaves it as it is.
    m_method->setEditText(QStringLiteral("Cash"));
    m_method->setMaxVisibleItems(20);
    pf->addRow(QStringLiteral("Re&gistration Method:"), m_method);
    m_promised = makeDate(purchase, "promisedDateEdit");
    m_promisedLabel = new QLabel(QStringLiteral("Promised to pay until:"), purchase);
    m_promisedLabel->setBuddy(m_promised);
    pf->addRow(m_promisedLabel, m_promised);
    m_purchase = makeDate(purchase, "purchaseDateEdit");
    pf->addRow(QStringLiteral("&Date of Purchase:"), m_purchase);
    m_licenses = makeSpin(purchase, "licensesEdit", kMaxLicenses);
    pf->addRow(QStringLiteral("&No of licensed copies:"), m_licenses);
    m_customData = makeLine(purchase, "customDataEdit");
    m_customData->setToolTip(QStringLiteral(
        "This field can be used if you need to pass any additional information to your keygenerator dll"));
    pf->addRow(QStringLiteral("Miscellaneous Information:"), m_customData);
    m_keys = new QPlainTextEdit(purchase);
    m_keys->setObjectName(QStringLiteral("registrationKeysMemo"));
    m_keys->setTabChangesFocus(true);
    // Four text lines plus 12 pixels of room for frame and margins.
    m_keys->setFixedHeight(m_keys->fontMetrics().lineSpacing() * 4 + 12);
    pf->addRow(QStringLiteral("Registration &Key(s):"), m_keys);
    auto* priceRow = new QWidget(purchase);
    auto* prl = new QHBoxLayout(priceRow);
    prl->setContentsMargins(0, 0, 0, 0);
    m_units = makeSpin(priceRow, "priceUnitsEdit", kMaxUnits);
    m_units->setGroupSeparatorShown(true);
    auto* centLabel = new QLabel(QStringLiteral("Cent:"), priceRow);
    // Cents run 0 to 99; the sign of a negative price is carried by the units box.
    m_cents = makeSpin(priceRow, "priceCentEdit", 99);
    centLabel->setBuddy(m_cents);
    m_currency = makeCombo(priceRow, "currencyCombo", false);
    for (const std::string& name : CurrencyNames())
        m_currency->addItem(fromRecord(name));
    prl->addWidget(m_units, 1);
    prl->addWidget(centLabel);
    prl->addWidget(m_cents);
    prl->addWidget(m_currency);
    auto* priceLabel = new QLabel(QStringLiteral("Total Price:"), purchase);
    priceLabel->setBuddy(m_units);
    pf->addRow(priceLabel, priceRow);

    const auto labelOf = [pf](QWidget* field) { return pf->labelForField(field); };
    // Every widget that updateEnabling switches with the purchase state; the labels are included
    // so they grey out with their fields.
    m_purchaseWidgets = {m_method,   labelOf(m_method),   m_purchase, labelOf(m_purchase),
                         m_licenses, labelOf(m_licenses), m_units,    centLabel,
                         m_cents,    m_currency,          priceLabel};

    // "Credit card information (if applicable)"
    auto* card = new QGroupBox(QStringLiteral("Credit card information (if applicable)"), this);
    auto* kf = new QFormLayout(card);
    m_cardType = makeCombo(card, "cardTypeCombo", true);
    for (const char* type : kCardTypes)
        m_cardType->addItem(QLatin1String(type));
    // Starts blank even though items exist, so no card type is implied.
    m_cardType->setEditText(QString());
    kf->addRow(QStringLiteral("Card Type:"), m_cardType);
    m_cardNumber = makeLine(card, "cardNumberEdit");
    kf->addRow(QStringLiteral("Card Nr:"), m_cardNumber);
    m_nameOnCard = makeLine(card, "nameOnCardEdit");
    kf->addRow(QStringLiteral("Name on Card:"), m_nameOnCard);
    m_validThru = makeLine(card, "validThruEdit");
    m_validThru->setMaximumWidth(120);
    kf->addRow(QStringLiteral("&Valid Thru:"), m_validThru);

    m_comments = new QPlainTextEdit(this);
    m_comments->setObjectName(QStringLiteral("commentsMemo"));
    m_comments->setTabChangesFocus(true);
    m_comments->setFixedHeight(m_comments->fontMetrics().lineSpacing() * 4 + 12);
    auto* commentsLabel = new QLabel(QStringLiteral("Comments from or a&bout Customer:"), this);
    commentsLabel->setBuddy(m_comments);

    m_ok = makeButton(this, QStringLiteral("OK"), "okButton");
    m_apply = makeButton(this, QStringLiteral("Apply"), "applyButton");
    m_send = makeButton(this, QStringLiteral("Apply and &Send EMail"), "sendButton");
    m_send->setToolTip(QStringLiteral("Send EMail to selected Customer"));
    // Enabled only once e-mail sending is available and the address is valid; see
    // setEMailSendAvailable.
    m_send->setEnabled(false);
    m_print = makeButton(this, QStringLiteral("Apply and &Print Letter"), "printButton");
    m_print->setToolTip(QStringLiteral("Print Letter for Selected Customer"));
    m_cancel = makeButton(this, QStringLiteral("Cancel"), "cancelButton");
    m_help = makeButton(this, QStringLiteral("Help"), "helpButton");

    auto* left = new QVBoxLayout;
    left->addWidget(general);
    left->addWidget(contact);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addWidget(purchase);
    right->addWidget(card);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left, 1);
    columns->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_help);
    buttons->addStretch(1);
    for (QPushButton* b : {m_ok, m_apply, m_send, m_print, m_cancel})
        buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(commentsLabel);
    layout->addWidget(m_comments);
    layout->addLayout(buttons);

    // OK, Apply, Send and Print all go through closeWith and close only when validation passes;
    // Cancel rejects without validation, so run() returns Cancelled.
    connect(m_ok, &QPushButton::clicked, this, [this] { closeWith(Ok); });
    connect(m_apply, &QPushButton::clicked, this, [this] { closeWith(Apply); });
    connect(m_send, &QPushButton::clicked, this, [this] { closeWith(Send); });
    connect(m_print, &QPushButton::clicked, this, [this] { closeWith(Print); });
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_help, &QPushButton::clicked, this,
            [] { THelp::showTopic(QStringLiteral("IDH_Adding_a_Customer_Tutorial")); });

    // Only these four edits and the purchase date regenerate codes on change; the middle name and
    // contact fields do not.
    for (QLineEdit* e : {m_firstName, m_lastName, m_company, m_customData})
        connect(e, &QLineEdit::textChanged, this, &TAddCustomerForm::fieldChanged);
    connect(m_purchase, &QDateEdit::dateChanged, this, &TAddCustomerForm::fieldChanged);
    connect(m_status, &QComboBox::currentIndexChanged, this, &TAddCustomerForm::statusChanged);
    connect(m_licenses, &QSpinBox::valueChanged, this, &TAddCustomerForm::licensesChanged);
    connect(m_currency, &QComboBox::currentIndexChanged, this, &TAddCustomerForm::currencyChanged);
    connect(m_applicationCombo, &QComboBox::currentIndexChanged, this, &TAddCustomerForm::applicationChanged);
    // Send follows the address as typed: it is enabled only while mail is available and the
    // trimmed text passes IsValidEmailAddress.
    connect(m_email, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_send->setEnabled(m_mailAvailable && IsValidEmailAddress(toRecord(text.trimmed())));
    });

    // Ctrl+Q means Quit on this desktop; a paste of something special is Ctrl+Shift+V.
    auto* paste = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_V), this);
    paste->setObjectName(QStringLiteral("pasteAddressShortcut"));
    connect(paste, &QShortcut::activated, this, &TAddCustomerForm::pasteAddress);

    // The initial dates and licence count are set under the guard so that no handler fires before
    // the dialog is prepared.
    const TFillingGuard guard(m_filling);
    m_purchase->setDate(qdateFromDay(TClock::today()));
    m_promised->setDate(qdateFromDay(TClock::today()));
    m_licenses->setValue(1);
    updateEnabling();
}

// --- filling -------------------------------------------------------------------------

void TAddCustomerForm::clearForAdd()
{
    const TFillingGuard guard(m_filling);
    for (QLineEdit* e :
         {m_firstName, m_middleName, m_lastName, m_company, m_customerNumber, m_email, m_address, m_city,
          m_state, m_zip, m_phone, m_fax, m_orderId, m_customData, m_cardNumber, m_nameOnCard, m_validThru})
        e->clear();
    m_keys->clear();
    m_comments->clear();
    // Index -1 plus an empty edit text clears both the selection and what the editable box shows.
    m_cardType->setCurrentIndex(-1);
    m_cardType->setEditText(QString());
    setShownPriceCents(0);
    m_licenses->setValue(1);
    m_purchase->setDate(qdateFromDay(TClock::today()));
    m_newsletter->setChecked(true);
    m_country->setCurrentIndex(0);
    // Any unlisted status kept from an earlier edit is dropped before the status is reset.
    m_unlistedStatus = -1;
    m_status->setCurrentIndex(kStatusRegistered);
    m_method->setCurrentIndex(0);
    // setCurrency selects the second entry only for euro; any other currency shows the first.
    setCurrency(m_list.Author().DefaultCurrency());
    updateEnabling();
}

void TAddCustomerForm::prepareAdd(const std::string& applicationName, const std::string& customerNumber)
{
    {
        const TFillingGuard guard(m_filling);
        setWindowTitle(QStringLiteral("Adding a new customer..."));
        m_editMode = false;
        m_initialEmail.clear();
        // Enter applies when adding; prepareEdit makes OK the default instead.
        m_ok->setDefault(false);
        m_apply->setEnabled(true);
        m_apply->setDefault(true);
        m_unlistedStatus = -1;
        m_status->setCurrentIndex(kStatusRegistered);

        // The applications by name, the records' spelling kept beside each entry.
        m_applicationNames.clear();
        for (const auto& app : m_list.Applications())
            m_applicationNames.push_back(app->Name());
        // A stable, case-insensitive sort on the displayed form; m_applicationNames keeps the
        // record strings in the combo's order, so a combo index maps back to the exact record
        // spelling.
        std::stable_sort(m_applicationNames.begin(), m_applicationNames.end(),
                         [](const std::string& a, const std::string& b) {
                             return fromRecord(a).compare(fromRecord(b), Qt::CaseInsensitive) < 0;
                         });
        m_applicationCombo->clear();
        for (const std::string& name : m_applicationNames)
            m_applicationCombo->addItem(fromRecord(name));
        // An unknown or empty application name falls back to the first entry.
        const auto current = std::find(m_applicationNames.begin(), m_applicationNames.end(), applicationName);
        m_applicationCombo->setCurrentIndex(
            current == m_applicationNames.end() ? 0 : static_cast<int>(current - m_applicationNames.begin()));
        setApplicationChoosable(true);

        // Any default currency other than euro becomes dollar, both for the box and for the list
        // price lookup.
        const std::string currency =
            m_list.Author().DefaultCurrency() == kCurrencyEuro ? kCurrencyEuro : kCurrencyDollar;
        setCurrency(currency);
        const TSharewareApp* app = m_list.FindByName(currentApplication());
        // With no matching application, such as an empty list, the price shown is 0.
        setShownPriceCents(app ? ListPriceCents(*app, currency) : 0);
        setPromisedPreset();
        m_customerNumber->setText(fromRecord(customerNumber));

        // The customer number is left out here because it was just set.
        for (QLineEdit* e :
             {m_firstName, m_middleName, m_lastName, m_company, m_email, m_address, m_city, m_state, m_zip,
              m_phone, m_fax, m_customData, m_orderId, m_cardNumber, m_nameOnCard, m_validThru})
            e->clear();
        m_keys->clear();
        m_comments->clear();
        m_cardType->setCurrentIndex(-1);
        m_cardType->setEditText(QString());
        m_licenses->setValue(1);
        // The personal fields are empty: there is nothing to generate a code for yet.
        computePrice(false);
    }
    // Runs once after every field is set, so enabling follows the final status.
    updateEnabling();
    m_firstName->setFocus();
}

void TAddCustomerForm::prepareEdit(const TKunde& customer)
{
    {
        const TFillingGuard guard(m_filling);
        setWindowTitle(QStringLiteral("Editing..."));
        m_editMode = true;
        // Passed to ValidateCustomerForm on close, together with the edit mode.
        m_initialEmail = customer.EMail();
        m_apply->setDefault(false);
        m_apply->setEnabled(false);
        m_ok->setDefault(true);
        // fill runs under the guard, so none of its setters reprices or regenerates codes.
        fill(FormFromCustomer(customer, TClock::today()));
        // Editing shows the application read-only; currentApplication then returns
        // m_editApplication.
        setApplicationChoosable(false);
    }
    updateEnabling();
    m_firstName->setFocus();
}

void TAddCustomerForm::fill(const TCustomerFormData& f)
{
    m_firstName->setText(fromRecord(f.firstName));
    m_middleName->setText(fromRecord(f.middleName));
    m_lastName->setText(fromRecord(f.lastName));
    m_company->setText(fromRecord(f.company));
    m_customerNumber->setText(fromRecord(f.customerNumber));
    m_newsletter->setChecked(f.newsletter);
    m_email->setText(fromRecord(f.email));
    m_address->setText(fromRecord(f.address));
    m_city->setText(fromRecord(f.city));
    m_state->setText(fromRecord(f.state));
    m_zip->setText(fromRecord(f.zip));
    selectText(m_country, fromRecord(f.country));
    m_phone->setText(fromRecord(f.phone));
    m_fax->setText(fromRecord(f.fax));
    m_editApplication = f.application;
    m_applicationEdit->setText(fromRecord(f.application));
    // A status outside the combo's range is kept in m_unlistedStatus and the combo shows no
    // selection. A stored kStatusCount + 2 therefore shows blank and still reads back as
    // kStatusCount + 2.
    if (f.status >= 0 && f.status < kStatusCount) {
        m_unlistedStatus = -1;
        m_status->setCurrentIndex(f.status);
    } else {
        m_unlistedStatus = f.status;
        m_status->setCurrentIndex(-1);
    }
    m_orderId->setText(fromRecord(f.orderId));
    selectText(m_method, fromRecord(f.registrationMethod));
    // Only a promised-to-pay status shows its stored deadline; any other status shows the preset
    // taken from the default days-to-pay setting.
    if (f.status == kStatusPromisedToPay)
        m_promised->setDate(qdateFromDay(f.promisedToPayDate));
    else
        setPromisedPreset();
    m_purchase->setDate(qdateFromDay(f.purchaseDate));
    // A stored count beyond what can be typed (licences added by later
    // orders, or taken back) must survive an edit of something else.
    m_licenses->setRange(std::min(0, f.licenses), std::max(kMaxLicenses, f.licenses));
    m_licenses->setValue(f.licenses);
    m_customData->setText(fromRecord(f.customData));
    m_keys->setPlainText(fromRecord(f.registrationKeys));
    setCurrency(f.currency);
    setShownPriceCents(f.priceCents);
    // Cleared first so that an unknown card type, which selectText shows only as edit text, leaves
    // no earlier selection behind.
    m_cardType->setCurrentIndex(-1);
    selectText(m_cardType, fromRecord(f.cardType));
    m_cardNumber->setText(fromRecord(f.cardNumber));
    m_nameOnCard->setText(fromRecord(f.nameOnCard));
    m_validThru->setText(fromRecord(f.validThru));
    m_comments->setPlainText(fromRecord(f.comments));
}

void TAddCustomerForm::setApplicationChoosable(bool choosable)
{
    m_applicationCombo->setVisible(choosable);
    m_applicationEdit->setVisible(!choosable);
    m_applicationLabel->setBuddy(choosable ? static_cast<QWidget*>(m_applicationCombo) : m_applicationEdit);
}

void TAddCustomerForm::setPromisedPreset()
{
    // The preset is today plus the default days-to-pay setting, read through parseIntegerText with
    // 14 as its second argument.
    const std::int64_t days = parseIntegerText(m_list.Setting(kSetDefaultDaysToPay), 14);
    m_promised->setDate(qdateFromDay(TClock::today()).addDays(days));
}

void TAddCustomerForm::setCurrency(const std::string& currency)
{
    // Euro selects index 1 and any other value index 0, so the order of CurrencyNames() decides
    // what these indices show.
    m_currency->setCurrentIndex(currency == kCurrencyEuro ? 1 : 0);
}

// --- reading back ------------------------------------------------------------------------

TCustomerFormData TAddCustomerForm::formData() const
{
    TCustomerFormData f;
    f.firstName = record(m_firstName);
    f.middleName = record(m_middleName);
    f.lastName = record(m_lastName);
    f.company = record(m_company);
    f.customerNumber = record(m_customerNumber);
    f.newsletter = m_newsletter->isChecked();
    f.email = record(m_email);
    f.address = record(m_address);
    f.city = record(m_city);
    f.state = record(m_state);
    f.zip = record(m_zip);
    f.country = record(m_country);
    f.phone = record(m_phone);
    f.fax = record(m_fax);
    f.application = currentApplication();
    f.status = currentStatus();
    f.orderId = record(m_orderId);
    f.registrationMethod = record(m_method);
    f.promisedToPayDate = dayFromQDate(m_promised->date());
    f.purchaseDate = dayFromQDate(m_purchase->date());
    f.licenses = m_licenses->value();
    f.customData = record(m_customData);
    f.registrationKeys = toRecord(m_keys->toPlainText());
    f.priceCents = shownPriceCents();
    f.currency = record(m_currency);
    f.cardType = record(m_cardType);
    f.cardNumber = record(m_cardNumber);
    f.nameOnCard = record(m_nameOnCard);
    f.validThru = record(m_validThru);
    f.comments = toRecord(m_comments->toPlainText());
    // TrimmedForm is applied to the whole form at once, so the individual reads above do not trim.
    return TrimmedForm(f);
}

std::string TAddCustomerForm::currentApplication() const
{
    // When editing, the combo is hidden and not filled for this customer; the stored name is
    // returned as is.
    if (m_editMode)
        return m_editApplication;
    const int i = m_applicationCombo->currentIndex();
    // An empty combo (index -1) yields an empty name.
    return i >= 0 && static_cast<std::size_t>(i) < m_applicationNames.size()
               ? m_applicationNames[static_cast<std::size_t>(i)]
               : std::string();
}

int TAddCustomerForm::currentStatus() const
{
    const int i = m_status->currentIndex();
    // No selection together with an unlisted status returns that status; no selection otherwise
    // reads as status 0.
    return i < 0 && m_unlistedStatus >= 0 ? m_unlistedStatus : std::max(i, 0);
}

std::int64_t TAddCustomerForm::shownPriceCents() const
{
    const std::int64_t units = m_units->value();
    const std::int64_t cents = m_cents->value();
    // A price between -1 and -99 cents has 0 units, so the boxes cannot carry its sign.
    // setShownPriceCents keeps it in m_negativePrice, and while the boxes still show it, it is
    // returned exactly: -50 shows as 0 units and 50 cents and reads back as -50.
    if (m_negativePrice && units == *m_negativePrice / 100 && cents == -(*m_negativePrice % 100))
        return *m_negativePrice;
    // The sign is the units'.
    return units < 0 ? units * 100 - cents : units * 100 + cents;
}

void TAddCustomerForm::setShownPriceCents(std::int64_t cents)
{
    // Likewise a stored price beyond the typing limit, or below zero, is
    // shown, not cut.
    const std::int64_t shown = std::clamp<std::int64_t>(cents, std::numeric_limits<std::int32_t>::min(),
                                                        std::numeric_limits<std::int32_t>::max());
    const int units = static_cast<int>(shown / 100);
    m_units->setRange(std::min(0, units), std::max(kMaxUnits, units));
    m_units->setValue(units);
    // The cents box gets the size of the remainder without its sign: -1234 gives units -12 and
    // cents 34.
    m_cents->setValue(static_cast<int>(shown < 0 ? -(shown % 100) : shown % 100));
    // Recorded only for negative prices, so that shownPriceCents can restore an amount whose sign
    // the boxes cannot show.
    m_negativePrice = shown < 0 ? std::optional<std::int64_t>(shown) : std::nullopt;
}

void TAddCustomerForm::setLetterSendEnabled(bool enabled)
{
    m_print->setEnabled(enabled);
}

void TAddCustomerForm::setEMailSendAvailable(bool available)
{
    m_mailAvailable = available;
    // Same rule as the e-mail edit's handler, applied at once for the current text.
    m_send->setEnabled(available && IsValidEmailAddress(toRecord(m_email->text().trimmed())));
}

// --- behaviour ---------------------------------------------------------------------------

void TAddCustomerForm::updateEnabling()
{
    const int status = currentStatus();
    // Statuses for which StatusDisablesPurchase holds grey out every purchase widget gathered in
    // the constructor.
    const bool purchase = !StatusDisablesPurchase(status);
    for (QWidget* w : m_purchaseWidgets)
        w->setEnabled(purchase);
    // The promised date is matched by the status entry's text, not its index, and it also needs
    // the purchase fields to be enabled.
    const bool promised = purchase && m_status->currentText().contains(QStringLiteral("Promised to Pay"));
    m_promised->setEnabled(promised);
    m_promisedLabel->setEnabled(promised);
}

void TAddCustomerForm::computePrice(bool generate)
{
    const TSharewareApp* app = m_list.FindByName(currentApplication());
    // With no matching application the list price is 0.
    const std::int32_t listPrice = app ? ListPriceCents(*app, record(m_currency)) : 0;
    // The list price, the current shown price, the licence count and the status go in, and the
    // returned price replaces what the boxes show.
    const TPriceResult r = ComputePrice(listPrice, shownPriceCents(), m_licenses->value(), currentStatus());
    {
        const TFillingGuard guard(m_filling);
        setShownPriceCents(r.priceCents);
    }
    // Codes are generated only when ComputePrice asks for them and the caller allows it;
    // prepareAdd passes false.
    if (r.generateCodes && generate)
        generateCodes();
}

void TAddCustomerForm::generateCodes()
{
    // Does nothing while the dialog is being filled or when no keyGenerator callback is set.
    if (m_filling || !keyGenerator)
        return;
    const std::optional<std::string> codes = keyGenerator(currentApplication(), formData());
    // A nullopt result leaves the existing keys untouched.
    if (codes)
        m_keys->setPlainText(fromRecord(*codes));
}

void TAddCustomerForm::fieldChanged()
{
    if (!m_filling)
        generateCodes();
}

void TAddCustomerForm::statusChanged()
{
    if (m_filling)
        return;
    // Picking a status by hand drops any unlisted stored status.
    m_unlistedStatus = -1;
    computePrice(true);
    updateEnabling();
}

void TAddCustomerForm::licensesChanged()
{
    if (!m_filling)
        computePrice(true);
}

void TAddCustomerForm::currencyChanged()
{
    if (m_filling)
        return;
    // The shown price is zeroed first, so ComputePrice receives 0 as the current price rather than
    // the previous amount.
    setShownPriceCents(0);
    computePrice(true);
}

void TAddCustomerForm::applicationChanged()
{
    if (m_filling)
        return;
    setShownPriceCents(0);
    computePrice(true);
}

void TAddCustomerForm::pasteAddress()
{
    const QString text = QGuiApplication::clipboard()->text();
    // An empty clipboard changes nothing.
    if (text.isEmpty())
        return;
    const std::optional<TPastedAddress> pasted = ParsePastedAddress(toRecord(text));
    // Text that ParsePastedAddress cannot read leaves the form unchanged.
    if (!pasted)
        return;
    {
        // One key generator call for the whole address, not one per field.
        const TFillingGuard guard(m_filling);
        m_firstName->setText(fromRecord(pasted->firstName));
        m_lastName->setText(fromRecord(pasted->lastName));
        // Address, ZIP and city overwrite only when present; the names and the country are always
        // set.
        if (pasted->address)
            m_address->setText(fromRecord(*pasted->address));
        if (pasted->zip)
            m_zip->setText(fromRecord(*pasted->zip));
        if (pasted->city)
            m_city->setText(fromRecord(*pasted->city));
        selectText(m_country, fromRecord(pasted->country));
    }
    // Called after the guard has ended, so m_filling is false again and codes are generated once.
    generateCodes();
}

void TAddCustomerForm::closeWith(Result result)
{
    // A failed validation keeps the dialog open; ValidateCustomerForm also receives the list's UI.
    if (!ValidateCustomerForm(m_list, formData(), m_editMode, m_initialEmail, m_list.UI()))
        return;
    m_result = result;
    accept();
}

TAddCustomerForm::Result TAddCustomerForm::run()
{
    // Reset first, so that Cancel or closing the window reports Cancelled.
    m_result = Cancelled;
    exec();
    return m_result;
}

void TAddCustomerForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Enabling and Send are refreshed on every show.
    updateEnabling();
    m_send->setEnabled(m_mailAvailable && IsValidEmailAddress(toRecord(m_email->text().trimmed())));
    // Spontaneous shows, which come from the window system, skip repositioning; only a show
    // requested by the program moves the dialog.
    if (event->spontaneous())
        return;
    // Keep the whole dialog on the screen it opens on.
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!s)
        return;
    const QRect area = s->availableGeometry();
    const QRect frame = frameGeometry();
    QPoint p = frame.topLeft();
    // Clamped so the bottom edge stays inside the available area, with the top edge taking
    // priority when the frame is taller. With an area of top 0 and height 1000, a 700-high frame
    // at y 500 moves to y 300.
    p.setY(std::max(area.top(), std::min(p.y(), area.top() + area.height() - frame.height())));
    p.setX(std::max(area.left(), std::min(p.x(), area.left() + area.width() - frame.width())));
    if (p != frame.topLeft())
        move(p);
}

} // namespace tv::gui
