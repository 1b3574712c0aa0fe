#pragma once

#include "core/CustomerEditing.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;
class QSpinBox;

namespace tv {
class TApplicationList;
}

namespace tv::gui {

// The customer dialog, for adding (application choosable, "Apply" default,
// the name duplicate question) and for editing (application fixed). The
// window creates it once and reuses it; the commands' loops are the window's.
class TAddCustomerForm : public QDialog
{
    Q_OBJECT
public:
    // How the dialog was closed: Cancel or one of the four validating buttons.
    enum Result
    {
        Cancelled,
        Ok,
        Apply,
        Send,
        Print
    };

    TAddCustomerForm(TApplicationList& list, QWidget* parent = nullptr);

    // Calls the key generator of the named application for the form's data;
    // the code text on success. Not set, or nothing returned: the codes stay.
    std::function<std::optional<std::string>(const std::string& application, const TCustomerFormData& form)>
        keyGenerator;

    // Adding: the first clearing of a run of adds (all fields, licences 1,
    // purchase date today, newsletter ticked, first country, "Registered",
    // first method, the author's default currency).
    void clearForAdd();
    // Adding: the start of each round of the loop: title, default button,
    // the current application's list price, the promised date preset, the next
    // free customer ID and the application list; personal fields cleared.
    void prepareAdd(const std::string& currentApplication, const std::string& customerNumber);
    // Editing: the dialog filled from the customer, the application read-only.
    void prepareEdit(const TKunde& customer);

    // Shows the dialog modally; the button that closed it.
    Result run();

    // The fields as the user left them, trimmed as they are stored.
    TCustomerFormData formData() const;
    bool editMode() const { return m_editMode; }
    // "Apply and &Print Letter" follows the window's LetterSend command.
    void setLetterSendEnabled(bool enabled);
    // "Apply and &Send EMail" needs the window's EMailSend command as well as
    // a plausible address.
    void setEMailSendAvailable(bool available);

    // For tests and the window's helpers.
    QLineEdit* firstNameEdit() const { return m_firstName; }
    QLineEdit* lastNameEdit() const { return m_lastName; }
    QLineEdit* emailEdit() const { return m_email; }
    QLineEdit* addressEdit() const { return m_address; }
    QLineEdit* zipEdit() const { return m_zip; }
    QLineEdit* cityEdit() const { return m_city; }
    QComboBox* countryCombo() const { return m_country; }
    QComboBox* applicationCombo() const { return m_applicationCombo; }
    QLineEdit* applicationEdit() const { return m_applicationEdit; }
    QComboBox* statusCombo() const { return m_status; }
    QComboBox* methodCombo() const { return m_method; }
    QDateEdit* promisedDateEdit() const { return m_promised; }
    QDateEdit* purchaseDateEdit() const { return m_purchase; }
    QSpinBox* licensesEdit() const { return m_licenses; }
    QSpinBox* priceUnitsEdit() const { return m_units; }
    QSpinBox* priceCentEdit() const { return m_cents; }
    QComboBox* currencyCombo() const { return m_currency; }
    QLineEdit* customDataEdit() const { return m_customData; }
    QPlainTextEdit* registrationKeysMemo() const { return m_keys; }
    QCheckBox* newsletterBox() const { return m_newsletter; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* applyButton() const { return m_apply; }
    QPushButton* sendButton() const { return m_send; }
    QPushButton* printButton() const { return m_print; }

private:
    TApplicationList& m_list;
    bool m_editMode = false;
    bool m_mailAvailable = true;
    std::string m_initialEmail;
    Result m_result = Cancelled;
    QLineEdit* m_firstName = nullptr;
    QLineEdit* m_lastName = nullptr;
    QLineEdit* m_email = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_zip = nullptr;
    QLineEdit* m_city = nullptr;
    QComboBox* m_country = nullptr;
    QComboBox* m_applicationCombo = nullptr;
    QLineEdit* m_applicationEdit = nullptr;
    QComboBox* m_status = nullptr;
    QComboBox* m_method = nullptr;
    QDateEdit* m_promised = nullptr;
    QDateEdit* m_purchase = nullptr;
    QSpinBox* m_licenses = nullptr;
    QSpinBox* m_units = nullptr;
    QSpinBox* m_cents = nullptr;
    QComboBox* m_currency = nullptr;
    QLineEdit* m_customData = nullptr;
    QPlainTextEdit* m_keys = nullptr;
    QCheckBox* m_newsletter = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_apply = nullptr;
    QPushButton* m_send = nullptr;
    QPushButton* m_print = nullptr;
    // The implementation adds the remaining fields and its slots here.
    QLineEdit* m_middleName = nullptr;
    QLineEdit* m_company = nullptr;
    QLineEdit* m_customerNumber = nullptr;
    QLineEdit* m_state = nullptr;
    QLineEdit* m_phone = nullptr;
    QLineEdit* m_fax = nullptr;
    QLineEdit* m_orderId = nullptr;
    QComboBox* m_cardType = nullptr;
    QLineEdit* m_cardNumber = nullptr;
    QLineEdit* m_nameOnCard = nullptr;
    QLineEdit* m_validThru = nullptr;
    QPlainTextEdit* m_comments = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_help = nullptr;
    // The labels that are enabled and disabled with their fields.
    QLabel* m_promisedLabel = nullptr;
    QLabel* m_applicationLabel = nullptr;
    std::vector<QWidget*> m_purchaseWidgets;
    // The application names as the records spell them, in the order of the list.
    std::vector<std::string> m_applicationNames;
    std::string m_editApplication;
    // A status code the list has no entry for, kept unless the user chooses one.
    int m_unlistedStatus = -1;
    // A negative price (a refund) as filled in: the spin boxes cannot show
    // the sign of one under a whole unit, so it is kept while they are untouched.
    std::optional<std::int64_t> m_negativePrice;
    // Set while the dialog is filled: the change handlers do nothing then.
    bool m_filling = false;

    void showEvent(QShowEvent* event) override;
    std::string currentApplication() const;
    int currentStatus() const;
    std::int64_t shownPriceCents() const;
    void setShownPriceCents(std::int64_t cents);
    void setCurrency(const std::string& currency);
    void setPromisedPreset();
    void updateEnabling();
    void computePrice(bool generateCodes);
    void generateCodes();
    void fieldChanged();
    void statusChanged();
    void licensesChanged();
    void currencyChanged();
    void applicationChanged();
    void pasteAddress();
    void closeWith(Result result);
    void setApplicationChoosable(bool choosable);
    void fill(const TCustomerFormData& form);
};

} // namespace tv::gui
