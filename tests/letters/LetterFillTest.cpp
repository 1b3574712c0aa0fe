// Filling a template for one customer: the checks in their order, the values
// in place as plain text, the registration code, and a template that never
// changes.

#include "LettersTestSupport.h"

#include "CommonTestSupport.h"
#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "letters/LetterFill.h"
#include "letters/LetterRecords.h"
#include "letters/Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>
#include <set>
#include <string>

using namespace lettertest;
using tv::TLetterValues;

namespace {

// A full set of values: every macro has one, named after it ("<RFNAME>" -> "vRFNAME").
std::map<std::string, std::string> fullValues()
{
    std::map<std::string, std::string> v;
    for (const char* m : tv::letterMacroOrder()) {
        const std::string name(m);
        // Drops the angle brackets: "<RFNAME>" has size 8, substr(1, 6) is "RFNAME", giving
        // "vRFNAME".
        v[name] = "v" + name.substr(1, name.size() - 2);
    }
    return v;
}

TLetterValues tableValues(std::map<std::string, std::string> table, std::string storedCode = "STORED")
{
    // The table is shared, so every copy of the lookup function reads the same map and keeps it
    // alive.
    auto shared = std::make_shared<std::map<std::string, std::string>>(std::move(table));
    TLetterValues v;
    v.value = [shared](std::string_view macro) -> std::optional<std::string> {
        const auto it = shared->find(std::string(macro));
        // A macro absent from the table has no value at all, which differs from an empty one.
        if (it == shared->end())
            return std::nullopt;
        return it->second;
    };
    // The code already saved for the customer, used when no key generator supplies one.
    v.storedCode = std::move(storedCode);
    return v;
}

std::unique_ptr<QTextDocument> plainTemplate(const QString& text)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setPlainText(text);
    return doc;
}

// Every macro once, each in a paragraph of its own.
QString everyMacro()
{
    QStringList lines;
    for (const char* m : tv::letterMacroOrder())
        lines << QString::fromLatin1(m);
    // Each macro name appears once, so block i of the template holds exactly one macro.
    lines.removeDuplicates();
    return lines.join(u'\n');
}

struct CheckCase
{
    const char* name;
    std::set<std::string> emptied; // macros whose value is empty
    bool hasCustomer;
    bool hasKeyGenerator;
    std::string storedCode;
    // The expected message start ("" for none), title and settings page.
    std::string message;
    std::string title;
    tv::TSettingsPage page;
};

void PrintTo(const CheckCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string checkName(const ::testing::TestParamInfo<CheckCase>& info)
{
    return info.param.name;
}

class LetterChecks : public ::testing::TestWithParam<CheckCase>
{
};

} // namespace

TEST_P(LetterChecks, TheFirstFailingCheckStopsTheFill)
{
    const CheckCase& c = GetParam();
    auto table = fullValues();
    // Emptied macros keep their entry with an empty value rather than being removed from the
    // table.
    for (const std::string& m : c.emptied)
        table[m].clear();
    TLetterValues values = tableValues(table, c.storedCode);
    values.hasCustomer = c.hasCustomer;
    int generated = 0;
    // Without a key generator `generateCode` stays unset; the lambda counts how often it runs.
    if (c.hasKeyGenerator)
        values.generateCode = [&generated]() -> std::optional<std::string> {
            ++generated;
            return "GENERATED";
        };
    // The template names every macro, so every check applies at once and only their order picks
    // the message.
    const auto tmpl = plainTemplate(everyMacro());
    const tv::TFilledLetter letter = tv::FillLetter(*tmpl, values);
    if (c.message.empty()) {
        // The streamed text is evaluated only when the assertion fails, which is when a problem
        // exists.
        ASSERT_FALSE(letter.problem) << letter.problem->text;
        ASSERT_TRUE(letter.document);
        return;
    }
    ASSERT_TRUE(letter.problem);
    EXPECT_FALSE(letter.document);
    // Only the start of the message is compared, so cases may give a prefix of a longer text.
    EXPECT_EQ(letter.problem->text.substr(0, c.message.size()), c.message) << letter.problem->text;
    EXPECT_EQ(letter.problem->title, c.title);
    EXPECT_EQ(letter.problem->icon, tv::TIcon::Error);
    EXPECT_EQ(letter.problem->settingsPage, c.page);
    // Checks run before any code is produced, so a stopped fill calls the generator zero times.
    EXPECT_EQ(generated, 0) << "no code is generated for a letter that is not filled";
}

// Each case empties several macros and expects the message of the one checked first: the fax
// before the company URL, description and customer name, the last name before the first,
// restrictions before the customer, e-mail before last name, fee before state. Author and
// application problems are titled "Tallyvane", customer ones "Error", and only author problems
// point to a settings page. An empty stored code passes only when a key generator exists, and
// empty values of unchecked macros such as <APP> or <DATE> never stop the fill.
INSTANTIATE_TEST_SUITE_P(
    Letters, LetterChecks,
    ::testing::Values(
        CheckCase{"all_there", {}, true, false, "CODE", "", "", tv::TSettingsPage::None},
        CheckCase{"author_before_application_and_customer",
                  {"<COMPURL>", "<FAX>", "<DESCRIP>", "<RFNAME>"},
                  true,
                  false,
                  "CODE",
                  "You must enter your fax number in order to use the <FAX> macro.",
                  "Tallyvane",
                  tv::TSettingsPage::AuthorInformation},
        CheckCase{"author_last_name_first",
                  {"<LASTNAME>", "<FIRSTNAME>"},
                  true,
                  false,
                  "CODE",
                  "You must enter your last name in order to use the <LASTNAME> macro.",
                  "Tallyvane",
                  tv::TSettingsPage::AuthorInformation},
        CheckCase{"application_before_customer",
                  {"<RES>", "<SCREEN>", "<RLNAME>"},
                  true,
                  false,
                  "CODE",
                  "You must enter the restrictions in the evaluation version",
                  "Tallyvane",
                  tv::TSettingsPage::None},
        CheckCase{"pad_url_has_its_own_message",
                  {"<PADURL>"},
                  true,
                  false,
                  "CODE",
                  "You must enter the PAD-file URL for the currently active application",
                  "Tallyvane",
                  tv::TSettingsPage::None},
        CheckCase{"no_customer",
                  {"<RFNAME>"},
                  false,
                  false,
                  "CODE",
                  "There is either no customer",
                  "Tallyvane",
                  tv::TSettingsPage::None},
        CheckCase{"customer_first_name_before_email",
                  {"<REMAIL>", "<RFNAME>"},
                  true,
                  false,
                  "CODE",
                  "You did not enter a First Name for the selected customer.",
                  "Error",
                  tv::TSettingsPage::None},
        CheckCase{"email_before_last_name",
                  {"<RLNAME>", "<REMAIL>"},
                  true,
                  false,
                  "CODE",
                  "You did not enter an e-mail address for the selected customer.",
                  "Error",
                  tv::TSettingsPage::None},
        CheckCase{"fee_before_state",
                  {"<RSTATE>", "<RPRICE>"},
                  true,
                  false,
                  "CODE",
                  "You did not enter a correct registration fee",
                  "Error",
                  tv::TSettingsPage::None},
        CheckCase{
            "miscellaneous_last_of_the_fields",
            {"<RMISC>"},
            true,
            false,
            "CODE",
            "You did not enter any miscellaneous information for at least one of the selected customers. "
            "The <RMISC> macro cannot be replaced correctly.",
            "Error",
            tv::TSettingsPage::None},
        CheckCase{"no_code_and_no_key_generator",
                  {},
                  true,
                  false,
                  "",
                  "You did not enter a Registration Code for this customer and you are not using a DLL",
                  "Error",
                  tv::TSettingsPage::None},
        CheckCase{"no_code_but_a_key_generator", {}, true, true, "", "", "", tv::TSettingsPage::None},
        CheckCase{"empty_values_of_unchecked_macros",
                  {"<APP>", "<RID>", "<LICENSES>", "<DATE>"},
                  true,
                  false,
                  "CODE",
                  "",
                  "",
                  tv::TSettingsPage::None}),
    checkName);

TEST(LetterFill, AMissingValueMattersOnlyWhenTheTemplateUsesIt)
{
    auto table = fullValues();
    // These macros are emptied but not in the template, so none of their checks applies.
    for (const char* m : {"<LASTNAME>", "<DESCRIP>", "<RFNAME>", "<RPRICE>"})
        table[m].clear();
    // <RLNAME> is filled and <REGCODE> falls back to the default stored code "STORED" since no
    // generator is set.
    const auto tmpl = plainTemplate(QStringLiteral("Dear <RLNAME>, your code is <REGCODE>. <rfname> <FOO>"));
    const tv::TFilledLetter letter = tv::FillLetter(*tmpl, tableValues(table));
    ASSERT_FALSE(letter.problem) << letter.problem->text;
    // Lower-case and unknown names are no macros and stay as they are.
    EXPECT_EQ(paragraph(*letter.document, 0), "Dear vRLNAME, your code is STORED. <rfname> <FOO>");
}

TEST(LetterFill, EveryMacroIsReplaced)
{
    const auto tmpl = plainTemplate(everyMacro());
    const tv::TFilledLetter letter = tv::FillLetter(*tmpl, tableValues(fullValues(), "CODE-1"));
    ASSERT_TRUE(letter.document);
    const QTextDocument& doc = *letter.document;
    // Filling keeps one paragraph per macro, so block i of the result still belongs to macro i of
    // the template.
    ASSERT_EQ(doc.blockCount(), tmpl->blockCount());
    for (int i = 0; i < doc.blockCount(); ++i) {
        const std::string macro = tmpl->findBlockByNumber(i).text().toStdString();
        // <REGCODE> takes the stored code "CODE-1"; every other macro takes its table value.
        const std::string expected =
            macro == "<REGCODE>" ? "CODE-1" : "v" + macro.substr(1, macro.size() - 2);
        EXPECT_EQ(paragraph(doc, i), expected) << macro;
    }
}

// Customer values and dates are inserted as they are; the author's and the
// application's may name further macros (a signature naming <APP>).
TEST(LetterFill, ValuesAreInsertedAsPlainText)
{
    auto table = fullValues();
    // The signature's <APP> is expanded, and its <RFNAME> becomes the customer's value, which
    // itself stays literal.
    table["<SIGNATURE>"] = "Regards\r\nthe <APP> team, for <RFNAME>";
    table["<APP>"] = "PocketTally";
    // A customer value that looks like a macro, such as "<DOWN>", is inserted as it stands.
    table["<RFNAME>"] = "<DOWN>";
    // RTF control text in a value is kept as characters and must not reach the RTF writer as
    // markup.
    table["<RLNAME>"] = "}{\\par <REGCODE>";
    table["<RMISC>"] = "<DATE>";
    // "\n", "\r" and tab are kept as breaks and a tab; the control byte 0x01 is dropped.
    table["<RCOMP>"] = "Line one\nline two\rline three\ttabbed\x01";
    const auto tmpl = plainTemplate(QStringLiteral("<RFNAME> <RLNAME> <RMISC>\n<RCOMP>\n<SIGNATURE>"));
    const tv::TFilledLetter letter = tv::FillLetter(*tmpl, tableValues(table, "K-9"));
    ASSERT_TRUE(letter.document);
    const QTextDocument& doc = *letter.document;
    EXPECT_EQ(paragraph(doc, 0), "<DOWN> }{\\par <REGCODE> <DATE>");
    // Line ends become line breaks inside the paragraph, never new paragraphs.
    EXPECT_EQ(doc.blockCount(), 3);
    // Each line end in the company value is a break inside block 1, so the document keeps its
    // three blocks.
    EXPECT_EQ(paragraph(doc, 1), "Line one\nline two\nline three\ttabbed");
    EXPECT_EQ(paragraph(doc, 2), "Regards\nthe PocketTally team, for <DOWN>");

    // Written as RTF, the values stay text.
    const auto back = readRtfBytes(tv::writeRtf(doc));
    // Braces, backslashes and line breaks survive writing and reading RTF unchanged.
    EXPECT_EQ(back->toRawText(), doc.toRawText());
}

TEST(LetterFill, ValuesTakeTheFormatOfTheMacrosFirstCharacter)
{
    // "<RF" plain and "NAME>" bold: one macro in two formats is still found.
    const auto tmpl = readRtfBytes("{\\rtf1{\\fonttbl{\\f0 Arial;}}Dear <RF{\\b NAME>}, your key: {\\i\\ul "
                                   "<REGCODE>} of <APP{\\i >}.\\par}");
    const tv::TFilledLetter letter = tv::FillLetter(*tmpl, tableValues(fullValues(), "KEY"));
    ASSERT_TRUE(letter.document);
    EXPECT_EQ(paragraph(*letter.document, 0), "Dear vRFNAME, your key: KEY of vAPP.");
    // Each value takes the format of its macro's first character: vRFNAME and vAPP plain Arial,
    // KEY italic and underlined.
    EXPECT_EQ(describe(*letter.document),
              "P | [Arial 12] Dear vRFNAME, your key:  [Arial 12 italic underline1] KEY [Arial 12]  of "
              "vAPP.\n");
}

TEST(LetterFill, TheTemplateNeverChanges)
{
    const auto tmpl = readRtfBytes(fixture("formatting.rtf"));
    // The template is edited and marked modified first, so the checks below see that state and
    // undo count kept, not reset.
    QTextCursor(tmpl.get()).insertText(QStringLiteral("<RFNAME> <REGCODE> "));
    tmpl->setModified(true);
    const std::string before = describe(*tmpl);
    const int undoSteps = tmpl->availableUndoSteps();

    const tv::TFilledLetter letter = tv::FillLetter(*tmpl, tableValues(fullValues()));
    ASSERT_TRUE(letter.document);
    EXPECT_EQ(describe(*tmpl), before);
    EXPECT_TRUE(tmpl->isModified());
    EXPECT_EQ(tmpl->availableUndoSteps(), undoSteps);
    // The filled copy starts unmodified even though its template was modified.
    EXPECT_FALSE(letter.document->isModified());
    // The copy keeps the template's formatting around the values.
    EXPECT_EQ(describe(*letter.document).substr(describe(*letter.document).find('\n')),
              before.substr(before.find('\n')));

    // And its pictures.
    const auto pictures = readRtfBytes(fixture("picture.rtf"));
    const tv::TFilledLetter withPictures = tv::FillLetter(*pictures, tableValues(fullValues()));
    ASSERT_TRUE(withPictures.document);
    // The picture fixture comes out with the same description, pictures included.
    EXPECT_EQ(describe(*withPictures.document), describe(*pictures));
}

namespace {

// How the test key generator answers: not set, a code, no result (nullopt), or an empty code.
enum class Generator
{
    None,
    Works,
    Fails,
    ReturnsNothing
};

struct CodeCase
{
    const char* name;
    Generator generator;
    std::string stored;
    std::string expected; // the code in the letter; "" when the fill stops
};

void PrintTo(const CodeCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string codeName(const ::testing::TestParamInfo<CodeCase>& info)
{
    return info.param.name;
}

class LetterRegCode : public ::testing::TestWithParam<CodeCase>
{
};

} // namespace

// A letter prefers a freshly generated code; a failed call falls back to the
// stored one; without any code the fill stops instead of printing the macro.
TEST_P(LetterRegCode, GeneratedBeforeStored)
{
    const CodeCase& c = GetParam();
    TLetterValues values = tableValues(fullValues(), c.stored);
    int calls = 0;
    if (c.generator != Generator::None)
        values.generateCode = [&calls, &c]() -> std::optional<std::string> {
            ++calls;
            if (c.generator == Generator::Works)
                return "NEW-CODE";
            if (c.generator == Generator::ReturnsNothing)
                return "";
            return std::nullopt;
        };
    // Two <REGCODE> macros in one template let the test see that both get the same code from one
    // call.
    const auto tmpl = plainTemplate(QStringLiteral("Code: <REGCODE>; again <REGCODE>"));
    const tv::TFilledLetter letter = tv::FillLetter(*tmpl, values);
    EXPECT_EQ(calls, c.generator == Generator::None ? 0 : 1) << "one call for every occurrence";
    if (c.expected.empty()) {
        ASSERT_TRUE(letter.problem);
        EXPECT_NE(letter.problem->text.find("The <REGCODE> macro cannot be replaced correctly."),
                  std::string::npos);
        EXPECT_FALSE(letter.document);
        return;
    }
    ASSERT_TRUE(letter.document) << letter.problem->text;
    EXPECT_EQ(paragraph(*letter.document, 0), "Code: " + c.expected + "; again " + c.expected);
}

// An empty generated code counts like a failed call and falls back to the stored one; with neither
// code the fill stops.
INSTANTIATE_TEST_SUITE_P(
    Letters, LetterRegCode,
    ::testing::Values(CodeCase{"stored_without_generator", Generator::None, "OLD", "OLD"},
                      CodeCase{"generated_over_stored", Generator::Works, "OLD", "NEW-CODE"},
                      CodeCase{"generated_without_stored", Generator::Works, "", "NEW-CODE"},
                      CodeCase{"failed_call_falls_back", Generator::Fails, "OLD", "OLD"},
                      CodeCase{"empty_code_falls_back", Generator::ReturnsNothing, "OLD", "OLD"},
                      CodeCase{"failed_call_without_stored", Generator::Fails, "", ""},
                      CodeCase{"nothing_at_all", Generator::None, "", ""}),
    codeName);

TEST(LetterFill, TheKeyGeneratorRunsOnlyForALetterWithACode)
{
    TLetterValues values = tableValues(fullValues());
    int calls = 0;
    values.generateCode = [&calls]() -> std::optional<std::string> {
        ++calls;
        return "X";
    };
    // The template has no <REGCODE>, so the generator is not called.
    const auto tmpl = plainTemplate(QStringLiteral("Dear <RFNAME>"));
    ASSERT_TRUE(tv::FillLetter(*tmpl, values).document);
    EXPECT_EQ(calls, 0);
}

// --- values from the records -----------------------------------------------------

TEST(LetterRecords, FeeIsWrittenWithCommaAndTwoDigits)
{
    // Cents become units with a comma and two digits, e.g. 1905 gives "19,05" and -150 gives
    // "-1,50"; zero is written as "0", not "0,00".
    const std::pair<std::int64_t, const char*> cases[] = {
        {1905, "19,05"}, {100, "1,00"}, {5, "0,05"}, {0, "0"}, {-150, "-1,50"}, {123456789, "1234567,89"}};
    for (const auto& [cents, text] : cases)
        EXPECT_EQ(tv::letterFeeText(cents), text) << cents;
}

TEST(LetterRecords, ValuesComeFromAuthorApplicationAndCustomer)
{
    // The fixed clock makes <DATE+7> 2024-03-08, seven days after 2024-03-01.
    tvtest::FixedClock clock(2024, 3, 1);
    tv::TApplicationList list;
    list.Author().SetFirstName("Anna");
    // The "\r\n" becomes a line break and <COMPNAME> is replaced, giving "Anna\nVane Soft".
    list.Author().SetSignature("Anna\r\n<COMPNAME>");
    list.Author().SetCompanyName("Vane Soft");
    tv::TSharewareApp* app = list.AddApplication("PocketTally");
    // Two download links on two lines come out as one value with a line break.
    app->Details().SetDownloadLinks("https://a.example\r\nhttps://b.example");
    auto history = std::make_unique<tv::THistoryItem>();
    history->SetVersion("2.1");
    history->SetReleaseDate(tv::dayFromQDate(QDate(2024, 1, 5)));
    app->AddHistoryItem(std::move(history));
    auto owned = std::make_unique<tv::TKunde>(app);
    tv::TKunde* customer = owned.get();
    // The single byte 0xEB is decoded as Windows-1252 and shows up as "ë" in the letter.
    customer->SetFirstName("Zo\xeb"); // Windows-1252
    customer->SetCustomerNumber("C-7");
    // Zero licenses is a value, "0", and not missing data, unlike a fee of zero.
    customer->SetLicenses(0);
    customer->SetPriceCents(0);
    customer->SetRegistrationDate(tv::dayFromQDate(QDate(2024, 2, 29)));
    customer->SetRegistrationKeys("KEY-7");
    app->AddCustomer(std::move(owned));

    // The C locale gives a fixed short date format, so the expected dates can be built with the
    // same call.
    const QLocale c = QLocale::c();
    TLetterValues values = tv::letterValuesFromRecords(list.Author(), *app, customer, c);
    const auto tmpl = plainTemplate(QStringLiteral(
        "<RFNAME>|<RID>|<LICENSES>|<RODATE>|<DATE+7>|<VER>|<DOWN>|<SIGNATURE>|<REGCODE>|<APP>"));
    const tv::TFilledLetter letter = tv::FillLetter(*tmpl, values);
    ASSERT_TRUE(letter.document) << letter.problem->text;
    EXPECT_EQ(
        paragraph(*letter.document, 0),
        QStringLiteral(u"Zo\u00eb|C-7|0|%1|%2|2.1|https://a.example\nhttps://b.example|Anna\nVane Soft|KEY-7|"
                       u"PocketTally")
            .arg(c.toString(QDate(2024, 2, 29), QLocale::ShortFormat),
                 c.toString(QDate(2024, 3, 8), QLocale::ShortFormat))
            .toStdString());

    // A fee of 0 is missing data for <RPRICE>, though its value is "0".
    EXPECT_TRUE(values.missing("<RPRICE>"));
    EXPECT_EQ(values.value("<RPRICE>"), "0");
    // No last name was set, so <RLNAME> is missing.
    EXPECT_TRUE(values.missing("<RLNAME>"));
    EXPECT_FALSE(values.missing("<LICENSES>"));

    // Without a customer nothing can be filled, whatever the template holds.
    TLetterValues none = tv::letterValuesFromRecords(list.Author(), *app, nullptr, c);
    EXPECT_FALSE(none.hasCustomer);
    const auto plain = plainTemplate(QStringLiteral("Hello"));
    // A template without any macro still fails, because a letter needs a customer.
    ASSERT_TRUE(tv::FillLetter(*plain, none).problem);
}
