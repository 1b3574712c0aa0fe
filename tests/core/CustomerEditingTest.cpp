// The customer dialog's rules and the customer commands, without widgets.
#include "core/CustomerEditing.h"

#include "TestSupport.h"
#include "core/ApplicationList.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <limits>

using namespace tv;

namespace {

// Fixture giving each test a fresh application list stored in its own temporary directory, plus
// helpers that add applications and customers to it.
class CustomerEditing : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    // Declared after dir, so the directory exists when the list is built and is removed only after
    // the list has been destroyed.
    std::unique_ptr<TApplicationList> list = tvtest::makeList(dir.path());

    // Prices are given as strings of cents, the form ListPriceCents parses back into numbers for
    // each currency.
    TSharewareApp* addApp(const std::string& name, const std::string& usCents, const std::string& euroCents)
    {
        TSharewareApp* app = list->AddApplication(name);
        app->Details().SetPriceUSCents(usCents);
        app->Details().SetPriceEuroCents(euroCents);
        return app;
    }

    static TKunde* add(TSharewareApp* app, const std::string& first, const std::string& last,
                       const std::string& email, const std::string& number)
    {
        return tvtest::addCustomer(app, first, last, email, number);
    }

    // Enough customers that the list's searches go through their indexes.
    void addFillers(TSharewareApp* app, int count)
    {
        // Customer numbers run from 010126-100 upward, so no two fillers share a number.
        for (int i = 0; i < count; ++i)
            add(app, "Filler", std::to_string(i), "filler" + std::to_string(i) + "@example.com",
                "010126-" + std::to_string(100 + i));
    }
};

// --- price rule ----------------------------------------------------------------

struct PriceCase
{
    const char* name;
    std::int32_t listPrice;
    // The price now in the dialog; when it is zero or listPrice times some licence count it is
    // recomputed, otherwise it counts as typed by hand and is kept.
    std::int64_t shown;
    std::int32_t licenses;
    int status;
    std::int64_t expected;
    // Whether registration codes should be produced for this price and status.
    bool generateCodes;
};
void PrintTo(const PriceCase& c, std::ostream* os)
{
    *os << c.name;
}

class PriceRule : public ::testing::TestWithParam<PriceCase>
{
};

TEST_P(PriceRule, FollowsLicencesUnlessTypedOrWithoutPrice)
{
    const PriceCase& p = GetParam();
    // For OneToThreeLicences, 1995 * 3 = 5985; in ThreeBackToOne the shown 5985 is again such a
    // multiple, so one licence brings it back to 1995.
    const TPriceResult r = ComputePrice(p.listPrice, p.shown, p.licenses, p.status);
    EXPECT_EQ(r.priceCents, p.expected);
    EXPECT_EQ(r.generateCodes, p.generateCodes);
}

// Statuses without a price give 0 and no codes whatever was shown. A zero list price leaves the
// shown price alone but also turns code generation off. The last case, INT32_MAX * 100000, fits
// only in the 64-bit result.
INSTANTIATE_TEST_SUITE_P(
    CustomerEditing, PriceRule,
    ::testing::Values(
        PriceCase{"OneToThreeLicences", 1995, 1995, 3, kStatusRegistered, 5985, true},
        PriceCase{"ZeroShownIsAMultiple", 1995, 0, 3, kStatusRegistered, 5985, true},
        PriceCase{"ThreeBackToOne", 1995, 5985, 1, kStatusRegistered, 1995, true},
        PriceCase{"TypedPriceKept", 1995, 5000, 3, kStatusRegistered, 5000, true},
        PriceCase{"ZeroLicences", 1995, 1995, 0, kStatusRegistered, 0, true},
        PriceCase{"PromisedToPayHasAPrice", 1995, 0, 2, kStatusPromisedToPay, 3990, true},
        PriceCase{"BetatesterHasAPrice", 1995, 0, 1, kStatusBetatester, 1995, true},
        PriceCase{"Unregistered", 1995, 5000, 3, kStatusUnregistered, 0, false},
        PriceCase{"Freebie", 1995, 1995, 1, kStatusFreebie, 0, false},
        PriceCase{"FraudOrder", 1995, 1995, 1, kStatusFraudOrder, 0, false},
        PriceCase{"PirateUser", 1995, 1995, 1, kStatusPirateUser, 0, false},
        PriceCase{"ZeroListPriceKeepsTheShownPrice", 0, 5000, 3, kStatusRegistered, 5000, false},
        PriceCase{"ZeroListPriceAndNoPriceStatus", 0, 5000, 3, kStatusUnregistered, 0, false},
        PriceCase{"NoInt32Overflow", std::numeric_limits<std::int32_t>::max(), 0, 100000, kStatusRegistered,
                  std::int64_t{std::numeric_limits<std::int32_t>::max()} * 100000, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(CustomerEditing, ListPriceIsTheCurrencysPriceOrZeroWhenUnusable)
{
    // The US price is 1995 and the Euro price 2195, so the currency text decides which one is
    // read.
    TSharewareApp* app = addApp("A", "1995", "2195");
    EXPECT_EQ(ListPriceCents(*app, "$"), 1995);
    EXPECT_EQ(ListPriceCents(*app, "Euro"), 2195);
    // Anything other than a plain, non-negative whole number of cents that fits an int32 reads as
    // 0; 99999999999 is above 2147483647.
    for (const char* bad : {"", "abc", "19.95", "-100", "99999999999"}) {
        app->Details().SetPriceUSCents(bad);
        EXPECT_EQ(ListPriceCents(*app, "$"), 0) << bad;
    }
}

TEST(CustomerEditingStatus, PurchaseDisabledAndNoPriceSets)
{
    // Three statuses disable purchase. StatusHasNoPrice holds for those three and for Freebie,
    // which matches the zero prices in the price cases.
    for (int s = 0; s < kStatusCount; ++s) {
        const bool disables = s == kStatusUnregistered || s == kStatusFraudOrder || s == kStatusPirateUser;
        EXPECT_EQ(StatusDisablesPurchase(s), disables) << s;
        EXPECT_EQ(StatusHasNoPrice(s), disables || s == kStatusFreebie) << s;
    }
}

// --- pasting an address -----------------------------------------------------------

struct PasteCase
{
    const char* name;
    const char* text;
    const char* first;
    const char* last;
    // Lines the pasted text lacks are expected as nullopt, not as empty strings.
    std::optional<std::string> address, zip, city;
};
void PrintTo(const PasteCase& c, std::ostream* os)
{
    *os << c.name;
}

class PasteAddress : public ::testing::TestWithParam<PasteCase>
{
};

TEST_P(PasteAddress, SplitsNameAddressZipAndCity)
{
    const PasteCase& p = GetParam();
    // The first word of the first line becomes the first name and the rest the last name. The
    // second line is the address, and the third line is a zip followed by the city. Runs of blanks
    // are squeezed, and both line-end styles are accepted.
    const auto r = ParsePastedAddress(p.text);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(r->firstName, p.first);
    EXPECT_EQ(r->lastName, p.last);
    EXPECT_EQ(r->address, p.address);
    EXPECT_EQ(r->zip, p.zip);
    EXPECT_EQ(r->city, p.city);
    // The country is Germany in every case, even when no zip or city was found.
    EXPECT_EQ(r->country, "Germany");
}

INSTANTIATE_TEST_SUITE_P(
    CustomerEditing, PasteAddress,
    ::testing::Values(
        PasteCase{"ThreeLines", "Anna Maria Schmidt\r\nHauptstr. 1\r\n10115 Berlin", "Anna", "Maria Schmidt",
                  "Hauptstr. 1", "10115", "Berlin"},
        PasteCase{"UnixLineEndsAndBlanks", "  Anna   Schmidt \n  Hauptstr. 1 \n 10115   Bad Berlin \n",
                  "Anna", "Schmidt", "Hauptstr. 1", "10115", "Bad Berlin"},
        PasteCase{"OneWord", "Schmidt", "", "Schmidt", std::nullopt, std::nullopt, std::nullopt},
        PasteCase{"TwoLines", "Anna Schmidt\r\nHauptstr. 1", "Anna", "Schmidt", "Hauptstr. 1", std::nullopt,
                  std::nullopt},
        PasteCase{"ZipWithoutCity", "Anna Schmidt\r\nHauptstr. 1\r\n10115", "Anna", "Schmidt", "Hauptstr. 1",
                  "10115", std::nullopt}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(CustomerEditingPaste, BlankTextGivesNothing)
{
    // Empty or blank text gives no result at all rather than a result with empty fields.
    EXPECT_FALSE(ParsePastedAddress("").has_value());
    EXPECT_FALSE(ParsePastedAddress(" \r\n ").has_value());
}

// --- validation -------------------------------------------------------------------

struct ValidationCase
{
    const char* name;
    const char* first;
    const char* last;
    const char* email;
    bool newsletter;
    bool editMode;
    const char* initialEmail;
    // Copied into the scripted UI's queue and used one per question, in order.
    std::vector<TAnswer> answers;
    bool valid;
    // The one message or question shown; none when empty.
    const char* title;
    const char* text;
    TIcon icon;
};
void PrintTo(const ValidationCase& c, std::ostream* os)
{
    *os << c.name;
}

class Validation : public ::testing::TestWithParam<ValidationCase>
{
};

TEST_P(Validation, ChecksInOrderAndShowsTheFirstFailure)
{
    const ValidationCase& p = GetParam();
    // The list shares the scripted UI, so every dialog the validation raises is recorded there.
    QTemporaryDir dir;
    tv::test::TScriptedUserInterface ui;
    auto list = tvtest::makeList(dir.path(), &ui);
    TSharewareApp* app = list->AddApplication("A");
    auto c = std::make_unique<TKunde>(app);
    c->SetFirstName("Anna");
    c->SetLastName("Schmidt");
    c->SetEMail("anna@example.com");
    app->AddCustomer(std::move(c));

    TCustomerFormData form;
    form.firstName = p.first;
    form.lastName = p.last;
    form.email = p.email;
    form.newsletter = p.newsletter;
    ui.answers.assign(p.answers.begin(), p.answers.end());

    // initialEmail is the address the customer had when editing began; in edit mode, keeping that
    // address is not reported as taken.
    EXPECT_EQ(ValidateCustomerForm(*list, form, p.editMode, p.initialEmail, ui), p.valid);
    // An empty title marks a case in which no dialog may appear at all.
    if (*p.title == '\0') {
        EXPECT_TRUE(ui.texts().empty());
        return;
    }
    // Exactly one dialog is expected, because validation stops at the first failure.
    ASSERT_EQ(ui.texts().size(), 1u);
    // A warning asks; every other failure is told.
    const auto& shown = p.icon == TIcon::Warning ? ui.questions : ui.messages;
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, p.title);
    EXPECT_EQ(shown[0].text, p.text);
    EXPECT_EQ(shown[0].icon, p.icon);
    if (p.icon == TIcon::Warning) {
        // Yes lets a duplicate name through and No refuses it; with no answer queued, the scripted
        // UI falls back to No because No is offered.
        EXPECT_EQ(shown[0].buttons, unsigned{kButtonYes | kButtonNo});
    }
}

// Texts are compared whole, so any change to the dialog wording must be repeated here.
const char* const kNewsletterText =
    "You must enter a valid e-mail address for this customer, because you subscribed him to the newsletter";
const char* const kEmailTakenText = "There is already a customer with that e-mail Address in the Database.";
const char* const kNoNameText = "You must enter a first or a last name for this customer.";
const char* const kSameNameText = "There is already a customer with the same first and last name in the "
                                  "Database. If you are trying to enter "
                                  "the same customer for another application, it is recommended to use the "
                                  "copy customer function rather than "
                                  "entering the customer manually. Do you still want to proceed?";

// Together the cases fix the order of the checks: the newsletter address first, then an address
// already taken, then a missing name, and last the same-name question, which is asked only when
// adding. An empty last name counts as matching any last name.
INSTANTIATE_TEST_SUITE_P(
    CustomerEditing, Validation,
    ::testing::Values(
        ValidationCase{"NewCustomerPasses",
                       "Bob",
                       "Baker",
                       "bob@example.com",
                       true,
                       false,
                       "",
                       {},
                       true,
                       "",
                       "",
                       TIcon::None},
        ValidationCase{
            "NoEmailWithoutNewsletter", "Bob", "", "", false, false, "", {}, true, "", "", TIcon::None},
        ValidationCase{"NewsletterNeedsEmail",
                       "Bob",
                       "Baker",
                       "bob",
                       true,
                       false,
                       "",
                       {},
                       false,
                       "Sorry",
                       kNewsletterText,
                       TIcon::Error},
        // Blanks around the address are not counted: the stored address is trimmed.
        ValidationCase{"NewsletterEmailJudgedTrimmed",
                       "Bob",
                       "Baker",
                       " a@b.c ",
                       true,
                       false,
                       "",
                       {},
                       false,
                       "Sorry",
                       kNewsletterText,
                       TIcon::Error},
        ValidationCase{"NewsletterCheckComesFirst",
                       "",
                       "",
                       "bob",
                       true,
                       false,
                       "",
                       {},
                       false,
                       "Sorry",
                       kNewsletterText,
                       TIcon::Error},
        ValidationCase{"EmailTaken",
                       "Bob",
                       "Baker",
                       " anna@example.com ",
                       true,
                       false,
                       "",
                       {},
                       false,
                       "Sorry...",
                       kEmailTakenText,
                       TIcon::Error},
        ValidationCase{"EmailTakenBeforeNoName",
                       "",
                       "",
                       "anna@example.com",
                       false,
                       false,
                       "",
                       {},
                       false,
                       "Sorry...",
                       kEmailTakenText,
                       TIcon::Error},
        ValidationCase{"SameEmailAsInitialPasses",
                       "Anna",
                       "Schmidt",
                       "anna@example.com",
                       true,
                       true,
                       "anna@example.com",
                       {},
                       true,
                       "",
                       "",
                       TIcon::None},
        ValidationCase{"EditToAnothersEmail",
                       "Bob",
                       "Baker",
                       "anna@example.com",
                       true,
                       true,
                       "bob@example.com",
                       {},
                       false,
                       "Sorry...",
                       kEmailTakenText,
                       TIcon::Error},
        ValidationCase{
            "NoName", " ", "  ", "", false, false, "", {}, false, "Sorry...", kNoNameText, TIcon::Error},
        ValidationCase{"NoNameWhenEditing",
                       "",
                       "",
                       "",
                       false,
                       true,
                       "",
                       {},
                       false,
                       "Sorry...",
                       kNoNameText,
                       TIcon::Error},
        ValidationCase{"SameNameNo",
                       "Anna",
                       "Schmidt",
                       "",
                       false,
                       false,
                       "",
                       {TAnswer::No},
                       false,
                       "Warning...",
                       kSameNameText,
                       TIcon::Warning},
        ValidationCase{"SameNameYes",
                       "Anna",
                       "Schmidt",
                       "",
                       false,
                       false,
                       "",
                       {TAnswer::Yes},
                       true,
                       "Warning...",
                       kSameNameText,
                       TIcon::Warning},
        ValidationCase{"EmptyLastNameMatchesAny",
                       "Anna",
                       "",
                       "",
                       false,
                       false,
                       "",
                       {TAnswer::No},
                       false,
                       "Warning...",
                       kSameNameText,
                       TIcon::Warning},
        ValidationCase{"SameNameAcceptedWhenEditing",
                       "Anna",
                       "Schmidt",
                       "",
                       false,
                       true,
                       "",
                       {},
                       true,
                       "",
                       "",
                       TIcon::None}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// --- the dialog's fields and the record ------------------------------------------------

TEST_F(CustomerEditing, FormRoundTripTrimsAllButCountryAndAdditionalInformation)
{
    // TrimmedForm strips blanks and line breaks at both ends of most fields. Country and custom
    // data keep theirs, and the registration keys lose only the outer line breaks.
    TSharewareApp* app = addApp("A", "1995", "2195");
    TCustomerFormData f;
    f.firstName = " Anna ";
    f.middleName = " M ";
    f.lastName = " Schmidt\r\n";
    f.company = " Co ";
    f.customerNumber = "121326-4";
    f.newsletter = false;
    f.email = " anna@example.com ";
    f.address = " Street ";
    f.city = " City ";
    f.state = " ST ";
    f.zip = " 12345 ";
    f.country = "Iran ";
    f.phone = " 1 ";
    f.fax = " 2 ";
    f.status = kStatusPromisedToPay;
    f.orderId = " O-1 ";
    f.registrationMethod = " Cash ";
    f.promisedToPayDate = 46000;
    f.purchaseDate = 45990;
    f.licenses = 3;
    f.customData = "  extra  ";
    f.registrationKeys = "\r\nKEY-1\r\nKEY-2\r\n";
    f.priceCents = 5985;
    f.currency = "Euro";
    f.cardType = " Visa ";
    f.cardNumber = " 4111 ";
    f.nameOnCard = " A S ";
    f.validThru = " 12/30 ";
    f.comments = " Nice\r\n";

    // The trimmed form is what gets stored, so reading the record back must give the trimmed form
    // field by field.
    TKunde* c = app->AddCustomer(CreateCustomerFromForm(*app, TrimmedForm(f)));
    EXPECT_EQ(c->FirstName(), "Anna");
    EXPECT_EQ(c->LastName(), "Schmidt");
    EXPECT_EQ(c->Country(), "Iran ");
    EXPECT_EQ(c->CustomData(), "  extra  ");
    EXPECT_EQ(c->RegistrationKeys(), "KEY-1\r\nKEY-2");
    EXPECT_EQ(c->CardType(), "Visa");
    // PriceText joins the currency and the cents as an amount with two decimals: 5985 becomes
    // Euro59.85.
    EXPECT_EQ(c->PriceText(), "Euro59.85");
    EXPECT_EQ(c->PromisedToPayDate(), 46000);
    EXPECT_EQ(c->DateEntered(), dayFromQDate(QDate(2026, 12, 13)));

    // 47000 is the day shown for a zero purchase date; here the stored 45990 wins.
    const TCustomerFormData back = FormFromCustomer(*c, 47000);
    const TCustomerFormData expected = TrimmedForm(f);
    EXPECT_EQ(back.application, "A");
    // The strings are copied into pairs so that one loop can compare every text field; the numeric
    // fields follow separately.
    for (auto [got, want] : std::vector<std::pair<std::string, std::string>>{
             {back.firstName, expected.firstName},
             {back.middleName, expected.middleName},
             {back.lastName, expected.lastName},
             {back.company, expected.company},
             {back.customerNumber, expected.customerNumber},
             {back.email, expected.email},
             {back.address, expected.address},
             {back.city, expected.city},
             {back.state, expected.state},
             {back.zip, expected.zip},
             {back.country, expected.country},
             {back.phone, expected.phone},
             {back.fax, expected.fax},
             {back.orderId, expected.orderId},
             {back.registrationMethod, expected.registrationMethod},
             {back.customData, expected.customData},
             {back.registrationKeys, expected.registrationKeys},
             {back.currency, expected.currency},
             {back.cardType, expected.cardType},
             {back.cardNumber, expected.cardNumber},
             {back.nameOnCard, expected.nameOnCard},
             {back.validThru, expected.validThru},
             {back.comments, expected.comments}})
        EXPECT_EQ(got, want);
    EXPECT_EQ(back.newsletter, false);
    EXPECT_EQ(back.status, kStatusPromisedToPay);
    EXPECT_EQ(back.promisedToPayDate, 46000);
    EXPECT_EQ(back.purchaseDate, 45990);
    EXPECT_EQ(back.licenses, 3);
    EXPECT_EQ(back.priceCents, 5985);
}

TEST_F(CustomerEditing, PromisedDateOnlyForStatusTwoAndPurchaseDayZeroShowsToday)
{
    TSharewareApp* app = addApp("A", "1995", "2195");
    TCustomerFormData f;
    f.lastName = "Schmidt";
    f.status = kStatusRegistered;
    f.promisedToPayDate = 46000;
    // CreateCustomerFromForm drops the promised-to-pay day unless the status is PromisedToPay.
    TKunde* c = app->AddCustomer(CreateCustomerFromForm(*app, f));
    EXPECT_EQ(c->PromisedToPayDate(), 0);

    c->SetPromisedToPayDate(46000);
    // Even a day stored directly is hidden by FormFromCustomer when the status is something else.
    const TCustomerFormData back = FormFromCustomer(*c, 47000);
    EXPECT_EQ(back.promisedToPayDate, 0);
    // A purchase day of 0 is shown as the day passed in, 47000.
    EXPECT_EQ(back.purchaseDate, 47000);
}

// --- storing an edit ------------------------------------------------------------------

TEST_F(CustomerEditing, EditChangesPersonalDataInEveryEntryOfThePersonAndPurchaseDataInTheEditedOne)
{
    TSharewareApp* a = addApp("A", "1995", "2195");
    TSharewareApp* b = addApp("B", "1000", "1200");
    // Forty fillers in each application make the list search through its indexes, so the update of
    // those indexes after the edit is tested as well.
    addFillers(a, 40);
    TKunde* inA = add(a, "Anna", "Schmidt", "anna@example.com", "121326-0");
    addFillers(b, 40);
    // inB has inA's customer number, which marks it as the same person in another application.
    TKunde* inB = add(b, "Anna", "Schmidt", "anna@example.com", "121326-0");
    inB->SetPriceCents(1000);
    // Same name but another number, so this customer must stay untouched.
    TKunde* other = add(b, "Anna", "Schmidt", "anna2@example.com", "121326-1");

    TCustomerFormData f = FormFromCustomer(*inA, 47000);
    f.email = "anna.new@example.com";
    f.lastName = "Schmidt-Lenz";
    f.newsletter = false;
    f.priceCents = 5000;
    f.status = kStatusPress;
    // The result lists every record the edit changed, here inA and inB.
    const std::vector<TKunde*> changed = StoreEditedCustomer(*list, *inA, f);

    EXPECT_EQ(changed.size(), 2u);
    for (TKunde* c : {inA, inB}) {
        EXPECT_EQ(c->EMail(), "anna.new@example.com");
        EXPECT_EQ(c->LastName(), "Schmidt-Lenz");
        EXPECT_FALSE(c->Newsletter());
    }
    // Price and status are purchase data and stay with the edited record, while inB keeps its 1000
    // and Registered.
    EXPECT_EQ(inA->PriceCents(), 5000);
    EXPECT_EQ(inA->Status(), kStatusPress);
    EXPECT_EQ(inB->PriceCents(), 1000);
    EXPECT_EQ(inB->Status(), kStatusRegistered);
    EXPECT_EQ(other->EMail(), "anna2@example.com");
    // The indexes follow the new texts.
    EXPECT_EQ(list->FindInAllCustomers({}, {}, {}, "anna@example.com", {}), -1);
    const long found = list->FindInAllCustomers({}, "Schmidt-Lenz", {}, "anna.new@example.com", {});
    ASSERT_GE(found, 0);
    // Of the two entries that now match, the search is expected to return inA.
    EXPECT_EQ(list->GetFromAllCustomers(static_cast<std::size_t>(found)), inA);
}

TEST_F(CustomerEditing, EditOfACustomerWithoutNumberTouchesNoOtherCustomer)
{
    TSharewareApp* a = addApp("A", "1995", "2195");
    addFillers(a, 70);
    // An empty customer number does not tie Anna to Bob, who has none either.
    TKunde* edited = add(a, "Anna", "Schmidt", "anna@example.com", "");
    TKunde* unnumbered = add(a, "Bob", "Baker", "bob@example.com", "");

    TCustomerFormData f = FormFromCustomer(*edited, 47000);
    f.email = "anna.new@example.com";
    // Only the edited record comes back and is changed.
    EXPECT_EQ(StoreEditedCustomer(*list, *edited, f), std::vector<TKunde*>{edited});
    EXPECT_EQ(edited->EMail(), "anna.new@example.com");
    EXPECT_EQ(unnumbered->EMail(), "bob@example.com");
    // The fillers, 70 of them so that searches use indexes, keep their data.
    EXPECT_EQ(a->GetCustomer(0)->EMail(), "filler0@example.com");
}

// --- deleting, copying, status ------------------------------------------------------------

TEST_F(CustomerEditing, DeleteRemovesFromEveryApplicationAndToleratesRepeats)
{
    TSharewareApp* a = addApp("A", "1995", "2195");
    TSharewareApp* b = addApp("B", "1000", "1200");
    TKunde* a1 = add(a, "A", "One", "", "1");
    TKunde* keep = add(a, "A", "Two", "", "2");
    TKunde* b1 = add(b, "B", "One", "", "3");

    // a1 is listed twice; the second entry must be passed over without harm.
    DeleteCustomers(*list, {a1, b1, a1});
    EXPECT_EQ(a->CustomerList(), std::vector<TKunde*>{keep});
    EXPECT_EQ(b->CustomerCount(), 0u);
    // The combined list of all customers loses the deleted ones as well.
    EXPECT_EQ(list->AllCustomers(), std::vector<TKunde*>{keep});
}

// Many at once take the one-pass path; what is left and every search over it
// must be as if they had gone one by one.
TEST_F(CustomerEditing, DeletingManyLeavesTheRestSearchable)
{
    TSharewareApp* a = addApp("A", "1995", "2195");
    TSharewareApp* b = addApp("B", "1000", "1200");
    std::vector<TKunde*> doomed;
    std::vector<TKunde*> kept;
    for (int i = 0; i < 300; ++i) {
        const std::string n = std::to_string(i);
        // Odd i go to A and even i to B. Every third customer, starting with i = 0, is deleted, so
        // c3 goes while c4 and First5 stay.
        TKunde* c = add(i % 2 ? a : b, "First" + n, "Last" + n, "c" + n + "@example.com", "010203-" + n);
        (i % 3 ? kept : doomed).push_back(c);
    }
    // Searches built their indexes before the delete.
    ASSERT_GE(list->FindInAllCustomers("", "", "", "c3@example.com", ""), 0);
    // A repeated entry inside the large batch must be tolerated too.
    doomed.push_back(doomed.front());

    DeleteCustomers(*list, doomed);
    // The survivors keep the order in which they were added.
    EXPECT_EQ(list->AllCustomers(), kept);
    EXPECT_EQ(a->CustomerCount() + b->CustomerCount(), kept.size());
    // No survivor may end up attached to the wrong application.
    for (const TKunde* c : a->CustomerList())
        EXPECT_EQ(c->Application(), a);
    EXPECT_EQ(list->FindInAllCustomers("", "", "", "c3@example.com", ""), -1);
    const long found = list->FindInAllCustomers("", "", "", "c4@example.com", "");
    ASSERT_GE(found, 0);
    EXPECT_EQ(list->GetFromAllCustomers(static_cast<std::size_t>(found))->FirstName(), "First4");
    // First5 has an odd i, so it lives in A and must still be found there.
    EXPECT_GE(a->FindCustomer("First5", "Last5", "", "", ""), 0);
    // After the batch removal the list can still hand out a new customer number.
    EXPECT_EQ(list->NewCustomerNumber(0).empty(), false);
}

TEST_F(CustomerEditing, CopyTakesListPriceInDefaultCurrencyAndRefusesASecondCopy)
{
    tvtest::FixedClock clock(2026, 12, 13);
    list->Author().SetDefaultCurrency("Euro");
    TSharewareApp* a = addApp("A", "1995", "2195");
    TSharewareApp* b = addApp("B", "1000", "1200");
    add(b, "Someone", "Else", "else@example.com", "121326-9");
    TKunde* source = add(a, "Anna", "Schmidt", "anna@example.com", "010126-3");
    source->SetStatus(kStatusPromisedToPay);
    source->SetRegistrationKeys("OLD-KEY");
    source->SetComments("Likes tea");
    source->SetCurrency("$");
    source->SetPriceCents(1995);

    const TDay today = dayFromQDate(QDate(2026, 12, 13));
    // 3 is the licence count for the copy, and today becomes its registration day.
    TKunde* copy = CopyCustomerTo(*list, *source, *b, 3, today);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Application(), b);
    EXPECT_EQ(copy->CustomerNumber(), "010126-3");
    // Customer number, entry date and comments travel with the person, while status, keys and
    // price are set afresh for the new purchase.
    EXPECT_EQ(copy->DateEntered(), source->DateEntered());
    EXPECT_EQ(copy->Comments(), "Likes tea");
    EXPECT_EQ(copy->Licenses(), 3);
    // The price is B's list price in the author's default currency, Euro: 1200 cents times 3
    // licences is 3600, shown as Euro36.00, although the source paid in dollars.
    EXPECT_EQ(copy->PriceText(), "Euro36.00");
    EXPECT_EQ(copy->Status(), kStatusRegistered);
    EXPECT_EQ(copy->RegistrationDate(), today);
    EXPECT_EQ(copy->RegistrationKeys(), "");
    // The source keeps its keys; only the copy starts without any.
    EXPECT_EQ(source->RegistrationKeys(), "OLD-KEY");
    EXPECT_EQ(FindByCustomerNumber(*b, "010126-3"), copy);

    // B now holds number 010126-3, so a second copy is refused and nothing is added; the count of
    // 2 is Someone Else plus the first copy.
    EXPECT_EQ(CopyCustomerTo(*list, *source, *b, 1, today), nullptr);
    EXPECT_EQ(b->CustomerCount(), 2u);
}

TEST_F(CustomerEditing, CopyPriceClampsAndAnUnnumberedCustomerIsNotTakenForAnother)
{
    list->Author().SetDefaultCurrency("$");
    TSharewareApp* a = addApp("A", "1995", "2195");
    // B's US price of 2000000000 cents times 3 licences is 6000000000, above the int32 maximum, so
    // the copy's price is clamped to that maximum.
    TSharewareApp* b = addApp("B", "2000000000", "0");
    add(b, "Someone", "Else", "else@example.com", "");
    TKunde* source = add(a, "Anna", "Schmidt", "anna@example.com", "");

    // An empty number finds nobody, even though Someone Else has an empty one, so the copy of the
    // unnumbered Anna below is not refused.
    EXPECT_EQ(FindByCustomerNumber(*b, ""), nullptr);
    TKunde* copy = CopyCustomerTo(*list, *source, *b, 3, 46000);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->PriceCents(), std::numeric_limits<std::int32_t>::max());
    // With the default currency set to $, the US price is the one used.
    EXPECT_EQ(copy->Currency(), "$");
}

TEST_F(CustomerEditing, SetToRegisteredReturnsOnlyTheChanged)
{
    TSharewareApp* a = addApp("A", "1995", "2195");
    TKunde* registered = add(a, "A", "One", "", "1");
    TKunde* promised = add(a, "A", "Two", "", "2");
    promised->SetStatus(kStatusPromisedToPay);
    TKunde* fraud = add(a, "A", "Three", "", "3");
    fraud->SetStatus(kStatusFraudOrder);

    // Customers already registered are left out of the result; the others come back in input
    // order.
    EXPECT_EQ(SetToRegistered({registered, promised, fraud}), (std::vector<TKunde*>{promised, fraud}));
    for (TKunde* c : {registered, promised, fraud})
        EXPECT_EQ(c->Status(), kStatusRegistered);
}

// --- find matching ---------------------------------------------------------------------

struct MatchCase
{
    const char* name;
    TFindCriteria criteria;
    bool matches;
};
void PrintTo(const MatchCase& c, std::ostream* os)
{
    *os << c.name;
}

class FindMatching : public ::testing::TestWithParam<MatchCase>
{
};

TEST_P(FindMatching, EveryFilledFieldIsASubstring)
{
    // A customer with no application, since CustomerMatches is given only the record and the
    // criteria.
    TKunde c(nullptr);
    c.SetFirstName("J\xFCrgen"); // Jürgen
    c.SetLastName("M\xFCller");
    c.SetRegistrationKeys("ABC-123\r\nDEF-456");
    c.SetEMail("juergen@example.com");
    c.SetCustomerNumber("121326-7");
    c.SetOrderID("SWR-998877");
    EXPECT_EQ(CustomerMatches(c, GetParam().criteria), GetParam().matches);
}

// Criteria with only the two name fields filled.
TFindCriteria names(std::string first, std::string last, bool caseSensitive = false)
{
    TFindCriteria c;
    c.firstName = std::move(first);
    c.lastName = std::move(last);
    c.caseSensitive = caseSensitive;
    return c;
}

// Fills the one string field chosen by a pointer to member, so each case can target a different
// criterion with one helper.
TFindCriteria other(std::string TFindCriteria::*field, std::string value, bool caseSensitive = false)
{
    TFindCriteria c;
    c.*field = std::move(value);
    c.caseSensitive = caseSensitive;
    return c;
}

// Empty criteria match everything. Each filled field must be contained in the customer's value,
// ignoring case unless caseSensitive is set, and this holds for the non-ASCII letters here too. A
// single failing field fails the whole match. Registration codes are searched across all their
// lines, so def-4 finds DEF-456 on the second line.
INSTANTIATE_TEST_SUITE_P(
    CustomerEditing, FindMatching,
    ::testing::Values(MatchCase{"EmptyMatchesAll", TFindCriteria{}, true},
                      MatchCase{"SubstringIgnoringCase", names("RG", "m\xFC"), true},
                      MatchCase{"AccentedUpperCase", names("J\xDCRGEN", "M\xDC"), true},
                      MatchCase{"AccentedUpperCaseCaseSensitive", names("J\xDCRGEN", "", true), false},
                      MatchCase{"CaseSensitiveExact", names("\xFCrg", "ller", true), true},
                      MatchCase{"OneFieldFailsAll", names("J\xFC", "Schmidt"), false},
                      MatchCase{"RegistrationCodeAcrossLines",
                                other(&TFindCriteria::registrationCode, "def-4"), true},
                      MatchCase{"Email", other(&TFindCriteria::email, "@EXAMPLE"), true},
                      MatchCase{"EmailCaseSensitive", other(&TFindCriteria::email, "@EXAMPLE", true), false},
                      MatchCase{"CustomerId", other(&TFindCriteria::customerId, "326-7"), true},
                      MatchCase{"OrderId", other(&TFindCriteria::orderId, "swr-99"), true},
                      MatchCase{"OrderIdMissing", other(&TFindCriteria::orderId, "SWR-1"), false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
