/*
 * Drives the add and edit customer dialog against a fresh two-application list that init builds
 * before every test and cleanup drops after it; both applications and the customer Anna are owned
 * by m_list. The scripted user interface records each message and question and replays queued
 * answers, so validation refusals and warnings can be checked without a real message box. Most
 * tests fill the form with clearForAdd then prepareAdd, or with prepareEdit, change widgets, and
 * read the result back through formData(). The modal tests queue a zero-delay timer before run(),
 * so the timer's checks execute inside the dialog's own event loop.
 */
#include "GuiTestSupport.h"

#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/customers/AddCustomerForm.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// Joins the units and cents spin boxes as "units.cc", with cents padded to two digits: 19 and 5
// give "19.05", 0 and 0 give "0.00".
QString priceOf(const TAddCustomerForm& form)
{
    return QStringLiteral("%1.%2")
        .arg(form.priceUnitsEdit()->value())
        .arg(form.priceCentEdit()->value(), 2, 10, QLatin1Char('0'));
}

// Closes the modal dialog when a check inside its timer fails, so the test ends.
struct TCloseAtEnd
{
    // Held by reference, so the helper must not outlive the dialog it closes.
    QDialog& dialog;
    // A failed QCOMPARE or QVERIFY returns from the timer lambda early; this destructor still runs
    // then and rejects the dialog so run() returns. It does nothing if a key or click already
    // closed it.
    ~TCloseAtEnd()
    {
        if (dialog.isVisible())
            dialog.reject();
    }
};

} // namespace

class GuiAddCustomerFormTest : public QObject
{
    Q_OBJECT

    TScriptedUserInterface m_ui;
    // Owns both applications and every customer in them; rebuilt in init so no test sees another's
    // changes.
    std::unique_ptr<TApplicationList> m_list;
    // Non-owning pointer into the "Tally Pro" customers; valid only while m_list lives.
    TKunde* m_anna = nullptr;

private slots:
    // "Tally Pro" lists 19.95 in dollars and 21.95 in euros, while "Another" has only a 10.00
    // dollar price; the price tests below rely on these numbers.
    void init()
    {
        m_ui.clear();
        TApplicationList::Options o;
        o.paths.shareDir = QStringLiteral(TALLYVANE_BUILD_DATA_DIR);
        o.ui = &m_ui;
        m_list = std::make_unique<TApplicationList>(std::move(o));
        TSharewareApp* pro = m_list->AddApplication("Tally Pro");
        pro->Details().SetPriceUSCents("1995");
        pro->Details().SetPriceEuroCents("2195");
        TSharewareApp* lite = m_list->AddApplication("Another");
        lite->Details().SetPriceUSCents("1000");
        // "Tally Pro" becomes the current application; aStatusChangeWithoutAListPriceKeepsThePrice
        // later clears its dollar price through CurrentApplication().
        m_list->SetCurrentApplication(pro);
        auto anna = std::make_unique<TKunde>(pro);
        anna->SetFirstName("Anna");
        anna->SetLastName("Schmidt");
        anna->SetEMail("anna@example.com");
        anna->SetCustomerNumber("121326-0");
        anna->SetLicenses(2);
        anna->SetCurrency("$");
        anna->SetPriceCents(0); // deliberately not 2 x 19.95: filling must not recompute it
        anna->SetNewsletter(true);
        // The application takes ownership of the customer and returns a raw pointer to it.
        m_anna = pro->AddCustomer(std::move(anna));
    }

    // The pointer is cleared before the list is destroyed, so no test is left holding a pointer to
    // a freed customer.
    void cleanup()
    {
        m_anna = nullptr;
        m_list.reset();
    }

    // The add defaults are Registered with the 19.95 list price. Unregistered gives 0.00 and
    // disables every purchase widget and the promised date; Promised to Pay restores 19.95 and
    // enables them all. Freebie gives 0.00 but keeps the licence count editable.
    void unregisteredDisablesPurchaseFieldsAndGivesNoPrice()
    {
        TAddCustomerForm form(*m_list);
        form.clearForAdd();
        form.prepareAdd("Tally Pro", "121326-1");
        QCOMPARE(form.countryCombo()->currentText(), QStringLiteral("United States"));
        QCOMPARE(form.statusCombo()->currentText(), QStringLiteral("Registered"));
        QCOMPARE(priceOf(form), QStringLiteral("19.95"));
        const QList<QWidget*> purchase = {form.methodCombo(),   form.purchaseDateEdit(),
                                          form.licensesEdit(),  form.priceUnitsEdit(),
                                          form.priceCentEdit(), form.currencyCombo()};

        // The status combo's index is the status code itself, so a status constant can select its
        // row.
        form.statusCombo()->setCurrentIndex(kStatusUnregistered);
        QCOMPARE(priceOf(form), QStringLiteral("0.00"));
        for (QWidget* w : purchase)
            QVERIFY2(!w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(!form.promisedDateEdit()->isEnabled());

        form.statusCombo()->setCurrentIndex(kStatusPromisedToPay);
        QCOMPARE(priceOf(form), QStringLiteral("19.95"));
        for (QWidget* w : purchase)
            QVERIFY2(w->isEnabled(), qPrintable(w->objectName()));
        QVERIFY(form.promisedDateEdit()->isEnabled());

        form.statusCombo()->setCurrentIndex(kStatusFreebie);
        QCOMPARE(priceOf(form), QStringLiteral("0.00"));
        QVERIFY(form.licensesEdit()->isEnabled());
        QVERIFY(!form.promisedDateEdit()->isEnabled());
        QCOMPARE(form.formData().status, int(kStatusFreebie));
    }

    // These rows hold values the spin boxes would refuse if typed. The last row checks that a
    // price of -50 cents keeps its minus sign even though the units part is zero.
    void storedValuesBeyondTheTypingLimitsSurviveAnEdit_data()
    {
        QTest::addColumn<int>("licences");
        QTest::addColumn<int>("price");
        // Later orders can raise a count past what the dialog lets one type;
        // refunds leave counts and prices below zero.
        QTest::newRow("above the limits") << 250000 << 150000000;
        QTest::newRow("refunded") << -2 << -3990;
        QTest::newRow("refunded under one unit") << -1 << -50;
    }

    // Editing an unrelated field must not clamp or round the licences or price that prepareEdit
    // loaded.
    void storedValuesBeyondTheTypingLimitsSurviveAnEdit()
    {
        QFETCH(int, licences);
        QFETCH(int, price);
        m_anna->SetLicenses(licences);
        m_anna->SetPriceCents(price);
        TAddCustomerForm form(*m_list);
        form.prepareEdit(*m_anna);
        // Another field is edited, then OK.
        form.firstNameEdit()->setText(QStringLiteral("Anne"));
        QCOMPARE(form.formData().licenses, licences);
        QCOMPARE(form.formData().priceCents, std::int64_t{price});
    }

    // With the dollar list price emptied there is nothing to recompute, so a priced status keeps
    // the stored 45.00, while a status without a price still yields 0.
    void aStatusChangeWithoutAListPriceKeepsThePrice()
    {
        m_anna->SetPriceCents(4500);
        m_list->CurrentApplication()->Details().SetPriceUSCents("");
        TAddCustomerForm form(*m_list);
        form.prepareEdit(*m_anna);
        form.statusCombo()->setCurrentIndex(kStatusPromisedToPay);
        QCOMPARE(priceOf(form), QStringLiteral("45.00"));
        QCOMPARE(form.formData().priceCents, std::int64_t{4500});
        // A status without a price still has none.
        form.statusCombo()->setCurrentIndex(kStatusUnregistered);
        QCOMPARE(form.formData().priceCents, std::int64_t{0});
    }

    // The price is licences times list price until the user types one: 3 × 19.95 = 59.85. After
    // 50.00 is typed, changing the licences to 2 leaves it alone. Switching currency resets the
    // price to 0.00, so the list price applies again: 2 × 21.95 = 43.90 in euros. "Another" has no
    // euro price, so it gives 0.00, and then 2 × 10.00 = 20.00 in dollars.
    void priceFollowsLicencesUnlessTyped()
    {
        TAddCustomerForm form(*m_list);
        form.clearForAdd();
        form.prepareAdd("Tally Pro", "121326-1");
        form.licensesEdit()->setValue(3);
        QCOMPARE(priceOf(form), QStringLiteral("59.85"));

        form.priceUnitsEdit()->setValue(50);
        form.priceCentEdit()->setValue(0);
        form.licensesEdit()->setValue(2);
        QCOMPARE(priceOf(form), QStringLiteral("50.00"));
        QCOMPARE(form.formData().priceCents, std::int64_t{5000});

        // A new currency or application starts from 0.00, so the list price applies again.
        form.currencyCombo()->setCurrentText(QStringLiteral("Euro"));
        QCOMPARE(priceOf(form), QStringLiteral("43.90"));
        form.applicationCombo()->setCurrentText(QStringLiteral("Another"));
        QCOMPARE(form.formData().application, std::string("Another"));
        QCOMPARE(priceOf(form), QStringLiteral("0.00")); // no Euro price
        form.currencyCombo()->setCurrentText(QStringLiteral("$"));
        QCOMPARE(priceOf(form), QStringLiteral("20.00"));
    }

    // The form must be shown and active for the shortcut to arrive. Going by the expected fields,
    // the clipboard's first line is split into a first name and the rest as last name, the second
    // line is the address, and the third line gives zip and city; the country comes out as
    // Germany.
    void ctrlShiftVPastesAnAddress()
    {
        TAddCustomerForm form(*m_list);
        form.clearForAdd();
        form.prepareAdd("Tally Pro", "121326-1");
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QGuiApplication::clipboard()->setText(
            QStringLiteral("Anna Maria Schmidt\nHauptstr. 1\n10115 Berlin"));
        QTest::keyClick(form.emailEdit(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);

        const TCustomerFormData f = form.formData();
        QCOMPARE(f.firstName, std::string("Anna"));
        QCOMPARE(f.lastName, std::string("Maria Schmidt"));
        QCOMPARE(f.address, std::string("Hauptstr. 1"));
        QCOMPARE(f.zip, std::string("10115"));
        QCOMPARE(f.city, std::string("Berlin"));
        QCOMPARE(f.country, std::string("Germany"));
        form.hide();
    }

    // Return triggers the default button: Apply while adding, OK while editing.
    void enterClosesWithTheDefaultButton_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<int>("expected");
        QTest::newRow("adding: Apply") << false << int(TAddCustomerForm::Apply);
        QTest::newRow("editing: OK") << true << int(TAddCustomerForm::Ok);
    }

    // When editing, Apply is disabled and the application appears as a plain text edit in place of
    // the combo, so the customer cannot be moved to another application here.
    void enterClosesWithTheDefaultButton()
    {
        QFETCH(bool, edit);
        QFETCH(int, expected);
        TAddCustomerForm form(*m_list);
        if (edit) {
            form.prepareEdit(*m_anna);
            QVERIFY(!form.applyButton()->isEnabled());
            QVERIFY(form.applicationEdit()->isVisibleTo(&form));
            QVERIFY(!form.applicationCombo()->isVisibleTo(&form));
            QCOMPARE(form.applicationEdit()->text(), QStringLiteral("Tally Pro"));
            QCOMPARE(form.windowTitle(), QStringLiteral("Editing..."));
        } else {
            form.clearForAdd();
            form.prepareAdd("Tally Pro", "121326-1");
            QVERIFY(form.applyButton()->isEnabled());
            QVERIFY(form.applicationCombo()->isVisibleTo(&form));
            QCOMPARE(form.windowTitle(), QStringLiteral("Adding a new customer..."));
        }
        QCOMPARE(form.applyButton()->isDefault(), !edit);
        QCOMPARE(form.okButton()->isDefault(), edit);

        // The zero-delay timer fires only once run() has entered its modal loop, which is why the
        // form is the active modal widget at that point.
        bool seen = false;
        QTimer::singleShot(0, &form, [&] {
            const TCloseAtEnd closer{form};
            QCOMPARE(QApplication::activeModalWidget(), &form);
            seen = true;
            // An added customer needs a name and a valid address to pass validation; otherwise
            // Return would leave the dialog open.
            if (!edit) {
                form.firstNameEdit()->setText(QStringLiteral("Bob"));
                form.lastNameEdit()->setText(QStringLiteral("Baker"));
                form.emailEdit()->setText(QStringLiteral("bob@example.com"));
            }
            form.firstNameEdit()->setFocus();
            QTest::keyClick(form.firstNameEdit(), Qt::Key_Return);
        });
        // run() returns the button that closed the dialog; a clean close leaves no messages and no
        // questions.
        QCOMPARE(int(form.run()), expected);
        QVERIFY(seen);
        QVERIFY(m_ui.messages.empty());
        QVERIFY(m_ui.questions.empty());
    }

    // Each refused button leaves the dialog open. A malformed address disables Send, and OK then
    // shows a "Sorry" error. An address that Anna already uses is refused with a message. A new
    // address with Anna's full name only asks a question: the first answer, No, keeps the dialog
    // open and the second, Yes, lets Print close it.
    void validationFailureKeepsTheDialogOpen()
    {
        TAddCustomerForm form(*m_list);
        form.clearForAdd();
        form.prepareAdd("Tally Pro", "121326-1");
        bool seen = false;
        QTimer::singleShot(0, &form, [&] {
            const TCloseAtEnd closer{form};
            seen = true;
            form.firstNameEdit()->setText(QStringLiteral("Bob"));
            form.emailEdit()->setText(QStringLiteral("bob"));
            QVERIFY(!form.sendButton()->isEnabled());
            QTest::mouseClick(form.okButton(), Qt::LeftButton);
            QVERIFY(form.isVisible());
            QCOMPARE(m_ui.messages.size(), std::size_t{1});
            QCOMPARE(m_ui.messages[0].title, std::string("Sorry"));
            QCOMPARE(m_ui.messages[0].icon, TIcon::Error);

            // Anna's address is taken; then Anna's name is asked about and refused.
            form.emailEdit()->setText(QStringLiteral("anna@example.com"));
            QVERIFY(form.sendButton()->isEnabled());
            QTest::mouseClick(form.sendButton(), Qt::LeftButton);
            QVERIFY(form.isVisible());
            QCOMPARE(m_ui.messages.size(), std::size_t{2});
            QCOMPARE(m_ui.messages[1].text,
                     std::string("There is already a customer with that e-mail Address in "
                                 "the Database."));
            form.emailEdit()->setText(QStringLiteral("anna.2@example.com"));
            form.firstNameEdit()->setText(QStringLiteral("Anna"));
            form.lastNameEdit()->setText(QStringLiteral("Schmidt"));
            // The scripted answers are consumed in order, one for each question asked.
            m_ui.answers = {TAnswer::No, TAnswer::Yes};
            QTest::mouseClick(form.printButton(), Qt::LeftButton);
            QVERIFY(form.isVisible());
            QCOMPARE(m_ui.questions.size(), std::size_t{1});
            QCOMPARE(m_ui.questions[0].title, std::string("Warning..."));
            QTest::mouseClick(form.printButton(), Qt::LeftButton);
        });
        QCOMPARE(form.run(), TAddCustomerForm::Print);
        QVERIFY(seen);
        QCOMPARE(form.formData().email, std::string("anna.2@example.com"));
    }

    // The generator runs on each change of name, licences, custom data or purchase date, so the
    // count goes 1, 2, 3, 4. It is not called by clearForAdd, prepareAdd or prepareEdit, or while
    // the status has no price. When it returns nullopt, the keys it produced last, KEY-Bob-2, stay
    // in place.
    void keyGeneratorRunsOnChangesButNotWhileFilling()
    {
        TAddCustomerForm form(*m_list);
        int calls = 0;
        std::string lastApplication;
        bool answer = true;
        form.keyGenerator = [&](const std::string& application,
                                const TCustomerFormData& f) -> std::optional<std::string> {
            ++calls;
            lastApplication = application;
            if (!answer)
                return std::nullopt;
            return "KEY-" + f.firstName + "-" + std::to_string(f.licenses) + "\r\nSECOND";
        };
        form.clearForAdd();
        form.prepareAdd("Tally Pro", "121326-1");
        QCOMPARE(calls, 0);

        form.firstNameEdit()->setText(QStringLiteral("Bob"));
        QCOMPARE(calls, 1);
        QCOMPARE(lastApplication, std::string("Tally Pro"));
        // The memo displays the keys with plain line feeds, yet formData gives back the CR LF that
        // the generator returned.
        QCOMPARE(form.registrationKeysMemo()->toPlainText(), QStringLiteral("KEY-Bob-1\nSECOND"));
        QCOMPARE(form.formData().registrationKeys, std::string("KEY-Bob-1\r\nSECOND"));
        form.licensesEdit()->setValue(2);
        QCOMPARE(calls, 2);
        form.customDataEdit()->setText(QStringLiteral("x"));
        form.purchaseDateEdit()->setDate(form.purchaseDateEdit()->date().addDays(-1));
        QCOMPARE(calls, 4);

        // Without a price there is no code.
        form.statusCombo()->setCurrentIndex(kStatusUnregistered);
        form.licensesEdit()->setValue(3);
        QCOMPARE(calls, 4);

        // A failed call keeps the codes.
        answer = false;
        form.lastNameEdit()->setText(QStringLiteral("Baker"));
        QCOMPARE(calls, 5);
        QCOMPARE(form.registrationKeysMemo()->toPlainText(), QStringLiteral("KEY-Bob-2\nSECOND"));

        // Filling from a customer calls nothing and keeps its stored price.
        form.prepareEdit(*m_anna);
        QCOMPARE(calls, 5);
        QCOMPARE(priceOf(form), QStringLiteral("0.00"));
        QCOMPARE(form.licensesEdit()->value(), 2);
        QCOMPARE(form.formData().firstName, std::string("Anna"));
        QVERIFY(form.newsletterBox()->isChecked());
    }
};

TV_GUI_TEST_MAIN(GuiAddCustomerFormTest)
#include "GuiAddCustomerFormTest.moc"
