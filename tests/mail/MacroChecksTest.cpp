// The per-customer macro check with its remembered choices, and the checks
// made before anything is queued or sent.

#include "MailTestSupport.h"

#include "mail/MacroChecks.h"

#include <gmock/gmock.h>

#include <functional>
#include <ostream>

namespace {

using namespace tv;
using ::testing::ElementsAre;

// One row per customer check. It holds the stationery text whose macros are checked, the change
// that takes the needed data away, the question expected, and whether that question offers a blank
// as an answer.
struct RowCase
{
    std::string name;
    std::string text;
    std::function<void(TKunde&)> lackData;
    std::string message;
    bool blankOffered;
};

// Lets gtest print the case name for a parameter rather than the bytes of the struct.
void PrintTo(const RowCase& c, std::ostream* os)
{
    *os << c.name;
}

// The fixture supplies app, skips, ui, list and settingsOpened. skips records each question asked
// and hands out the answers queued in skips.answers, one per question in order.
class CustomerCheckRows : public mailtest::MailFixture, public ::testing::WithParamInterface<RowCase>
{
};

// A complete customer passes; taking away the row's data asks the row's question.
TEST_P(CustomerCheckRows, AskWhenTheDataIsMissing)
{
    const RowCase& c = GetParam();
    TKunde* bob = addCustomer(app, "Bob", "Baker", "bob@example.com");
    // Every listed text field gets "x" and the price gets a non-zero value, so the first check
    // below finds nothing missing and asks nothing.
    for (TKunde::Text t :
         {TKunde::kCompany, TKunde::kAddress, TKunde::kCity, TKunde::kZip, TKunde::kState, TKunde::kPhone,
          TKunde::kFax, TKunde::kOrderID, TKunde::kCustomData, TKunde::kRegistrationKeys})
        bob->setText(t, "x");
    bob->SetPriceCents(1905);
    TMacroChoices choices;
    const TMacroSet used = MacrosIn(c.text);
    // The third argument says whether a key generator is available. It is false here, so a missing
    // <REGCODE> cannot be made and must be asked about.
    ASSERT_EQ(CheckCustomerMacros(*bob, used, false, choices, skips), TCheckResult::GoOn);
    ASSERT_TRUE(skips.questions.empty());

    c.lackData(*bob);
    // One queued answer serves the one question the missing field should raise, and SkipCustomer
    // turns the result into Skip.
    skips.answers = {TSkipAnswer::SkipCustomer};
    EXPECT_EQ(CheckCustomerMacros(*bob, used, false, choices, skips), TCheckResult::Skip);
    ASSERT_EQ(skips.questions.size(), 1u);
    EXPECT_EQ(skips.questions[0].message, c.message);
    EXPECT_EQ(skips.questions[0].blankOffered, c.blankOffered);
}

// Builds the expected question text. The name is the first and last name joined by a blank even
// when one is empty, so a customer without a first name appears as " Baker".
std::string missing(const std::string& what, const std::string& macro, const std::string& name = "Bob Baker")
{
    return "You did not enter " + what + " for " + name + ". The " + macro +
           " macro can therefore not be replaced. How would you like to proceed?";
}

// A text row uses the macro itself as the whole text, and its question always offers a blank.
RowCase textRow(const char* name, const char* macro, const char* what, std::function<void(TKunde&)> lack,
                const char* customerName = "Bob Baker")
{
    return {name, macro, std::move(lack), missing(what, macro, customerName), true};
}

// The <REGCODE> and address rows offer no blank. The address rows use an empty text, so the
// address is checked even when no macro is used. "bob@example" fails for lack of a dot, and the
// second address contains CR and LF, which the question quotes unchanged.
std::vector<RowCase> rowCases()
{
    return {
        textRow(
            "FirstName", "<RFNAME>", "a First Name", [](TKunde& c) { c.SetFirstName(""); }, " Baker"),
        textRow(
            "LastName", "<RLNAME>", "a Last Name", [](TKunde& c) { c.SetLastName(""); }, "Bob "),
        textRow("Company", "<RCOMP>", "a Company Name", [](TKunde& c) { c.SetCompany(""); }),
        textRow("Street", "<RSTREET>", "a Street", [](TKunde& c) { c.SetAddress(""); }),
        textRow("City", "<RCITY>", "a City", [](TKunde& c) { c.SetCity(""); }),
        textRow("Zip", "<RZIP>", "a ZIP code", [](TKunde& c) { c.SetZip(""); }),
        textRow("Price", "<RPRICE>", "a registration fee", [](TKunde& c) { c.SetPriceCents(0); }),
        textRow("State", "<RSTATE>", "a State", [](TKunde& c) { c.SetState(""); }),
        textRow("Country", "<RCOUNTRY>", "a Country", [](TKunde& c) { c.SetCountry(""); }),
        textRow("Phone", "<RPHONE>", "a Phone number", [](TKunde& c) { c.SetPhone(""); }),
        textRow("Fax", "<RFAX>", "a Fax number", [](TKunde& c) { c.SetFax(""); }),
        textRow("OrderId", "<ROID>", "an order ID", [](TKunde& c) { c.SetOrderID(""); }),
        textRow("Misc", "<RMISC>", "any miscellaneous information", [](TKunde& c) { c.SetCustomData(""); }),
        {"RegCode", "<REGCODE>", [](TKunde& c) { c.SetRegistrationKeys(""); },
         "You did not enter a registration code for Bob Baker and you have not specified any key generator "
         "DLL "
         "either. The <REGCODE> macro can therefore not be replaced. How would you like to proceed?",
         false},
        {"InvalidAddress", "", [](TKunde& c) { c.SetEMail("bob@example"); },
         "The e-mail address of Bob Baker specified as \"bob@example\" does not seem to be valid. This "
         "customer "
         "cannot be e-mailed. How would you like to proceed?",
         false},
        {"AddressThatCannotBeMailed", "",
         [](TKunde& c) { c.SetEMail("bob@example.com\r\nBcc: eve@example.com"); },
         "The e-mail address of Bob Baker specified as \"bob@example.com\r\nBcc: eve@example.com\" does not "
         "seem "
         "to be valid. This customer cannot be e-mailed. How would you like to proceed?",
         false},
    };
}

// Test names come from the name field, which is alphanumeric as gtest requires.
INSTANTIATE_TEST_SUITE_P(MacroChecks, CustomerCheckRows, ::testing::ValuesIn(rowCases()),
                         [](const auto& testCase) { return testCase.param.name; });

class CustomerCheck : public mailtest::MailFixture
{
};

// Both customers lack a first name and an order ID, so the first call asks two questions. BlankAll
// is remembered for the first name, but Blank holds for this customer only. So b is asked about
// the order ID again and answers SkipAll, and that choice then skips a without any question.
TEST_F(CustomerCheck, RemembersTheChoicesForAllCustomers)
{
    TKunde* a = addCustomer(app, "", "Able", "a@example.com");
    TKunde* b = addCustomer(app, "", "Baker", "b@example.com");
    const TMacroSet used = MacrosIn("<RFNAME> <ROID>");
    TMacroChoices choices;

    // Blank for all first names; the order ID is asked per customer.
    skips.answers = {TSkipAnswer::BlankAll, TSkipAnswer::Blank};
    EXPECT_EQ(CheckCustomerMacros(*a, used, false, choices, skips), TCheckResult::GoOn);
    ASSERT_EQ(skips.questions.size(), 2u);
    EXPECT_EQ(skips.questions[0].message, missing("a First Name", "<RFNAME>", " Able"));
    skips.answers = {TSkipAnswer::SkipAll};
    EXPECT_EQ(CheckCustomerMacros(*b, used, false, choices, skips), TCheckResult::Skip);
    EXPECT_EQ(skips.questions.size(), 3u); // only the order ID was asked
    EXPECT_EQ(CheckCustomerMacros(*a, used, false, choices, skips), TCheckResult::Skip);
    EXPECT_EQ(skips.questions.size(), 3u); // skipped without asking

    // A blank for one customer only is asked again in the body pass.
    TMacroChoices fresh;
    skips.questions.clear();
    skips.answers = {TSkipAnswer::Blank, TSkipAnswer::Blank};
    const TMacroSet onlyFirst = MacrosIn("<RFNAME>");
    EXPECT_EQ(CheckCustomerMacros(*a, onlyFirst, false, fresh, skips), TCheckResult::GoOn);
    EXPECT_EQ(CheckCustomerMacros(*a, onlyFirst, false, fresh, skips), TCheckResult::GoOn);
    EXPECT_EQ(skips.questions.size(), 2u);

    // Abort is passed straight back as the result of the check.
    skips.answers = {TSkipAnswer::Abort};
    EXPECT_EQ(CheckCustomerMacros(*a, onlyFirst, false, fresh, skips), TCheckResult::Abort);
}

TEST_F(CustomerCheck, OffersNoBlankForAddressOrCode)
{
    // Bob has a first name, so the invalid address raises the only question. The BlankAll answer
    // is not accepted, and the customer is skipped.
    TKunde* c = addCustomer(app, "Bob", "Baker", "not an address");
    TMacroChoices choices;
    skips.answers = {TSkipAnswer::BlankAll};
    EXPECT_EQ(CheckCustomerMacros(*c, MacrosIn("<RFNAME>"), false, choices, skips), TCheckResult::Skip);
    EXPECT_FALSE(skips.questions.back().blankOffered);
    EXPECT_EQ(choices[TCustomerCheck::Address], TMacroChoice::Ask); // a refused blank is remembered nowhere

    // With a key generator a missing code is made, not asked for.
    c->SetEMail("bob@example.com");
    // Cleared so that the empty check below covers only this call.
    skips.questions.clear();
    EXPECT_EQ(CheckCustomerMacros(*c, MacrosIn("<REGCODE>"), true, choices, skips), TCheckResult::GoOn);
    EXPECT_TRUE(skips.questions.empty());
}

// One account or field check. It holds the change made to the author or application, the subject
// and body texts, the expected error text (null when everything passes) and the settings page
// expected to open, if any.
struct PrerequisiteCase
{
    const char* name;
    std::function<void(TAuthorDetails&, TSharewareApp&)> change;
    const char* subject;
    const char* body;
    const char* message;
    std::optional<TSettingsPage> page;
};

void PrintTo(const PrerequisiteCase& c, std::ostream* os)
{
    *os << c.name;
}

class Prerequisites : public mailtest::MailFixture, public ::testing::WithParamInterface<PrerequisiteCase>
{
};

// TPrerequisites holds pointers, so subject and body must stay alive until the check returns.
// openSettings records each page the check asks to open.
TEST_P(Prerequisites, TheFirstFailureIsShownAndEndsTheCheck)
{
    const PrerequisiteCase& c = GetParam();
    c.change(list->Author(), *app);
    const std::string subject = c.subject, body = c.body;
    TPrerequisites what;
    what.author = &list->Author();
    what.application = app;
    what.subject = &subject;
    what.body = &body;
    what.openSettings = [this](TSettingsPage p) { settingsOpened.push_back(p); };
    const bool ok = CheckSendPrerequisites(what, ui);
    if (!c.message) {
        EXPECT_TRUE(ok);
        EXPECT_TRUE(ui.messages.empty());
        return;
    }
    EXPECT_FALSE(ok);
    // Exactly one message: the first failure ends the check, so later failures are never shown.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Tallyvane");
    EXPECT_EQ(ui.messages[0].text, c.message);
    EXPECT_EQ(ui.messages[0].icon, TIcon::Error);
    // Only account failures open a settings page. A missing subject or missing application value
    // shows its message alone.
    if (c.page)
        EXPECT_THAT(settingsOpened, ElementsAre(*c.page));
    else
        EXPECT_TRUE(settingsOpened.empty());
}

const auto kNoChange = [](TAuthorDetails&, TSharewareApp&) {};

// NoServer shows that blanks alone count as no server. NoAddress also has an empty subject yet
// reports the address, so the account is checked before the subject. In AuthorFieldInBody, <PHONE>
// comes first in the body but <LASTNAME> is reported, so the checks do not follow the order of the
// text. A fax of one blank is accepted, unlike the server. VersionNeedsHistory fails without any
// change, because the fixture's application as set up yields no version number.
INSTANTIATE_TEST_SUITE_P(
    MacroChecks, Prerequisites,
    ::testing::Values(
        PrerequisiteCase{
            "AllThere", kNoChange, "Hi <LASTNAME>", "<DESCRIP> <HOME> <APP> <DATE>", nullptr, {}},
        PrerequisiteCase{"NoServer", [](TAuthorDetails& a, TSharewareApp&) { a.SetSmtpServer("  "); }, "Hi",
                         "", "You must enter a valid SMTP server in order to send e-mails.",
                         TSettingsPage::EMailSettings},
        PrerequisiteCase{"NoLogin", [](TAuthorDetails& a, TSharewareApp&) { a.SetSmtpLogin(""); }, "Hi", "",
                         "You must enter your SMTP server login in order to send e-mails.",
                         TSettingsPage::EMailSettings},
        PrerequisiteCase{"NoAddress", [](TAuthorDetails& a, TSharewareApp&) { a.SetEMail(""); }, "", "",
                         "You must enter your e-mail address in order to send e-mails.",
                         TSettingsPage::AuthorInformation},
        PrerequisiteCase{
            "NoSubject",
            kNoChange,
            "",
            "Body",
            "You must enter a subject for the current stationery in order to send it as an e-mail.",
            {}},
        PrerequisiteCase{"AuthorFieldInBody",
                         [](TAuthorDetails& a, TSharewareApp&) {
                             a.SetLastName("");
                             a.SetPhone("");
                         },
                         "Hi", "<PHONE> <LASTNAME>",
                         "You must enter your last name in order to use the <LASTNAME> macro.",
                         TSettingsPage::AuthorInformation},
        PrerequisiteCase{"AuthorValueIsNotTrimmed",
                         [](TAuthorDetails& a, TSharewareApp&) { a.SetFax(" "); },
                         "<FAX>",
                         "",
                         nullptr,
                         {}},
        PrerequisiteCase{
            "ApplicationFieldInSubject",
            [](TAuthorDetails&, TSharewareApp& a) { a.Details().SetHomepageURL(""); },
            "<HOME>",
            "",
            "You must enter a homepage URL for the currently active application on the Application "
            "Info tabsheet in order to use the <HOME> macro.",
            {}},
        PrerequisiteCase{"VersionNeedsHistory",
                         kNoChange,
                         "<VER>",
                         "",
                         "You must enter a version number for the currently active application on the "
                         "Application Info tabsheet in order to use the <VER> macro.",
                         {}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Only the author is given. With no application, subject or body, the check covers the account
// alone, and without openSettings no page opens when it fails.
TEST_F(CustomerCheck, AccountChecksAloneBeforeSending)
{
    TPrerequisites what;
    what.author = &list->Author();
    EXPECT_TRUE(CheckSendPrerequisites(what, ui));
    list->Author().SetEMail("");
    EXPECT_FALSE(CheckSendPrerequisites(what, ui));
    EXPECT_TRUE(settingsOpened.empty()); // no dialog to open given
}

} // namespace
