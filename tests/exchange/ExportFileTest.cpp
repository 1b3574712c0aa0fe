// The two export files byte for byte, and what no value may do to a line.

#include "ExchangeTestSupport.h"

#include "core/DayNumber.h"
#include "core/Money.h"
#include "core/SharewareApp.h"
#include "exchange/CustomerExport.h"
#include "exchange/DelimitedWriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace exchangetest;
using tv::TExportKind;
using tv::TExportOptions;
using tv::TExportScope;

namespace {

// Customers whose values try everything a value can do to a line: separators,
// quotes, line breaks, formulas, Windows-1252 letters, repeated addresses and
// status codes without a group.
void fillHostileSample(tv::TApplicationList& list)
{
    tv::TSharewareApp* pocket = list.AddApplication("PocketTally");
    // The name holds the semicolon separator, so the application column is tested too.
    tv::TSharewareApp* desk = list.AddApplication("Desk;Tally");
    list.SetCurrentApplication(pocket);

    // Across both applications nine customers are added; the two fixture tests expect five of them
    // exported.
    tv::TKunde* ann = addCustomer(pocket, "Ann", "Lee", "ann@example.com", tv::kStatusRegistered, true);
    ann->SetMiddleName("Q.");
    ann->SetCompany("Acme; Inc.");
    ann->SetAddress("Main St 1\r\nBack door");
    ann->SetCity("Z\xFCrich");
    ann->SetZip("8001");
    ann->SetState("ZH");
    ann->SetCountry("Switzerland");
    ann->SetPhone("+41 44 123 45 67");
    ann->SetFax("@fax");
    ann->SetRegistrationKeys("KEY-1\r\nKEY-2");
    ann->SetComments("=HYPERLINK(\"http://evil.example\";\"click\")");
    ann->SetLicenses(2);
    ann->SetPriceCents(123450);
    ann->SetCurrency("Euro");
    ann->SetRegistrationDate(tv::dayFromQDate(QDate(2024, 3, 5)));
    ann->SetOrderID("ORD;7\r\n");

    tv::TKunde* bob =
        addCustomer(pocket, "Bob", "O'Neil \"Bobby\" \\o/", "BOB@example.com ", tv::kStatusVip, false);
    bob->SetCompany("@Home");
    bob->SetComments("line one\nline two\rline three");
    bob->SetPhone("-5");
    bob->SetState("+x");
    bob->SetPriceCents(995);

    addCustomer(pocket, "Rita", "Refund", "rita@example.com", tv::kStatusRefunded);
    addCustomer(pocket, "Carl", "Chargeback", "carl@example.com", tv::kStatusChargeback);
    addCustomer(pocket, "Una", "Unknown", "una@example.com", 200);

    tv::TKunde* zoe = addCustomer(desk, "Zo\xEB", "M\xFCller", "zoe@example.de", tv::kStatusOther, true);
    zoe->SetCompany("\x80 Euro GmbH");
    // A negative fee and licence count, with a registration date in the future.
    zoe->SetPriceCents(-1250);
    zoe->SetLicenses(-1);
    zoe->SetRegistrationDate(tv::dayFromQDate(QDate(2030, 12, 31)));
    // The same address as Ann's, apart from case and a leading blank.
    addCustomer(desk, "Ann", "Again", " ANN@Example.com", tv::kStatusRegistered, true);
    addCustomer(desk, "", "Nobody", "", tv::kStatusPromisedToPay, true);
    addCustomer(desk, "", "Nobody Else", "", tv::kStatusPromisedToPay, true);
}

// Checks every group and turns off the subscriber filter, so only the scope and BuildExport's own
// rules narrow the selection.
TExportOptions everyone(TExportScope scope)
{
    TExportOptions o;
    o.scope = scope;
    o.groups.fill(true);
    o.subscribersOnly = false;
    return o;
}

TEST(ExportFile, DelimitedCustomersWithHeaderMatchTheExpectedFile)
{
    auto list = makeList();
    fillHostileSample(*list);
    TExportOptions o = everyone(TExportScope::AllApplications);
    o.header = true;
    // No application is passed, since the scope covers all of them.
    const tv::TExportContent content = tv::BuildExport(TExportKind::Customers, *list, nullptr, o);
    // The streamed text is evaluated only when the assertion fails, that is, when a refusal is
    // present.
    ASSERT_FALSE(content.refusal) << content.refusal->text;
    EXPECT_EQ(content.customers, 5);
    EXPECT_EQ(content.bytes, fixture("customers-semicolon.txt"));
    // Every line, the header included, must split into exactly 21 columns, so no value added or
    // removed a separator.
    for (const std::string& line : crLfLines(content.bytes))
        EXPECT_EQ(columnsOf(line, ";").size(), 21u) << line;
}

TEST(ExportFile, MailingListMatchesTheExpectedFile)
{
    auto list = makeList();
    fillHostileSample(*list);
    TExportOptions o = everyone(TExportScope::AllApplications);
    o.header = true; // no header line in a mailing list
    const tv::TExportContent content = tv::BuildExport(TExportKind::MailingList, *list, nullptr, o);
    ASSERT_FALSE(content.refusal) << content.refusal->text;
    EXPECT_EQ(content.customers, 5);
    EXPECT_EQ(content.bytes, fixture("mailing-list.txt"));
}

// --- one value in every text column --------------------------------------------------

struct HostileCase
{
    const char* name;
    // Converted by ExportSeparator before use, so "Space" stands for two blanks.
    std::string separator; // as entered
    std::string value;
    std::string written;
};

// Lets gtest print the case name instead of the struct's bytes.
void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

class HostileValue : public ::testing::TestWithParam<HostileCase>
{
};

TEST_P(HostileValue, StaysInItsColumn)
{
    const HostileCase& c = GetParam();
    auto list = makeList();
    // The same value fills the application name, first name, last name, address and every text
    // field, so each text column carries it.
    tv::TSharewareApp* app = list->AddApplication(c.value);
    tv::TKunde* customer = addCustomer(app, c.value, c.value, c.value);
    for (tv::TKunde::Text t :
         {tv::TKunde::kMiddleName, tv::TKunde::kCompany, tv::TKunde::kAddress, tv::TKunde::kCity,
          tv::TKunde::kZip, tv::TKunde::kState, tv::TKunde::kCountry, tv::TKunde::kPhone, tv::TKunde::kFax,
          tv::TKunde::kRegistrationKeys, tv::TKunde::kComments, tv::TKunde::kOrderID})
        customer->setText(t, c.value);

    const std::string separator = tv::ExportSeparator(c.separator);
    ASSERT_FALSE(tv::SeparatorProblem(c.separator));
    const tv::TDelimitedWriter writer(separator);
    const std::vector<std::string> columns =
        columnsOf(writer.WriteDelimitedLine(*customer, app->Name()), separator);
    ASSERT_EQ(columns.size(), 21u);
    // The skipped indices hold columns not filled from c.value; column 14, for example, is the fee
    // that the Fee suite checks.
    for (std::size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 13, 15, 16, 18, 20})
        EXPECT_EQ(columns[i], c.written) << "column " << i;
    // The cleaning is applied only to the written line.
    EXPECT_EQ(customer->Comments(), c.value) << "the stored customer is not changed";
}

// The cases show the rules. Each separator occurrence, and each character of a multi-character
// separator, becomes one blank. CR and LF each become one blank. A leading =, @ or + gets an
// apostrophe, as does a leading minus that is not followed by a plain number. Phone numbers and
// amounts stay as they are. Because replacement runs first, "\n=cmd" starts with a blank and is
// not guarded. With the "Space" separator, the value is trimmed and its runs of blanks shrink to
// one blank before the guard is added.
INSTANTIATE_TEST_SUITE_P(
    ExportFile, HostileValue,
    ::testing::Values(HostileCase{"SeparatorInside", ";", "a;b", "a b"},
                      HostileCase{"SeparatorThenBlank", ";", "a; b", "a  b"},
                      HostileCase{"WholeSeparatorIsOneBlank", "# ", "a# b", "a b"},
                      HostileCase{"LoneSeparatorCharacter", "# ", "a#b", "a b"},
                      HostileCase{"LineBreaks", ";", "one\r\ntwo\nthree\rfour", "one  two three four"},
                      HostileCase{"Tab", "\t", "a\tb", "a b"},
                      HostileCase{"EqualsFormula", ";", "=cmd|' /C calc'!A0", "'=cmd|' /C calc'!A0"},
                      HostileCase{"AtFormula", ";", "@SUM(A1)", "'@SUM(A1)"},
                      HostileCase{"PlusFormula", ";", "+cmd", "'+cmd"},
                      HostileCase{"MinusNumberThenFormula", ";", "-2+3+cmd", "'-2+3+cmd"},
                      HostileCase{"NegativeAmount", ";", "-1,234.50", "-1,234.50"},
                      HostileCase{"MinusWord", ";", "-cmd", "'-cmd"},
                      HostileCase{"PhoneNumber", ";", "+49 30 1234", "+49 30 1234"},
                      HostileCase{"PhoneNumberWithMarks", ";", "+49 (30) 1234-5", "+49 (30) 1234-5"},
                      HostileCase{"LoneMinus", ";", "-", "-"},
                      HostileCase{"FormulaAfterBreak", ";", "\n=cmd", " =cmd"},
                      HostileCase{"SeparatorIsTheFormulaSign", "=", "=cmd", " cmd"},
                      HostileCase{"SeparatorIsTheApostrophe", "'", "=cmd", " =cmd"},
                      HostileCase{"ApostropheBeforeFormula", ";", "'=x", "''=x"},
                      HostileCase{"ApostropheBeforeText", ";", "'quoted'", "'quoted'"},
                      HostileCase{"QuotesStay", "|", "say \"hi\"", "say \"hi\""},
                      HostileCase{"Windows1252", ";", "Z\xFCrich \x80", "Z\xFCrich \x80"},
                      HostileCase{"TwoBlanksSeparator", "Space", " a  b   c ", "a b c"},
                      HostileCase{"TwoBlanksTrimBeforeTheGuard", "Space", " =cmd", "'=cmd"},
                      HostileCase{"Empty", ";", "", ""}),
    CaseName());

// --- the generated fee ------------------------------------------------------------------

struct FeeCase
{
    const char* name;
    tv::TNumberFormat format;
    std::string separator;
    std::int32_t cents;
    std::string written;
};

void PrintTo(const FeeCase& c, std::ostream* os)
{
    *os << c.name;
}

class Fee : public ::testing::TestWithParam<FeeCase>
{
protected:
    // Restores the default number format so a case's format does not leak into later tests.
    ~Fee() override { tv::setNumberFormat({}); }
};

TEST_P(Fee, NeverHoldsTheSeparator)
{
    const FeeCase& c = GetParam();
    tv::setNumberFormat(c.format);
    auto list = makeList();
    tv::TSharewareApp* app = list->AddApplication("A");
    tv::TKunde* customer = addCustomer(app, "Ann", "Lee", "ann@example.com");
    customer->SetPriceCents(c.cents);
    const std::vector<std::string> columns =
        columnsOf(tv::TDelimitedWriter(c.separator).WriteDelimitedLine(*customer, "A"), c.separator);
    ASSERT_EQ(columns.size(), 21u);
    // Column 14 holds the fee.
    EXPECT_EQ(columns[14], c.written);
}

// The first member is the grouping mark and the second the decimal mark: 123450 cents is written
// "1,234.50".
constexpr tv::TNumberFormat kEnglish{',', '.'};
constexpr tv::TNumberFormat kGerman{'.', ','};

// A separator equal to the grouping mark drops the grouping, for example "1234.50" with ",". A
// separator equal to the decimal mark switches the decimal to the other mark, so 99 cents with
// German marks and "," becomes "0.99". The largest int32 traces as 2147483647 to "21,474,836.47".
INSTANTIATE_TEST_SUITE_P(ExportFile, Fee,
                         ::testing::Values(FeeCase{"Grouped", kEnglish, ";", 123450, "1,234.50"},
                                           FeeCase{"GermanGrouped", kGerman, ";", 123450, "1.234,50"},
                                           FeeCase{"CommaSeparator", kEnglish, ",", 123450, "1234.50"},
                                           FeeCase{"PointSeparator", kEnglish, ".", 123450, "1234,50"},
                                           FeeCase{"GermanPointSeparator", kGerman, ".", 123450, "1234,50"},
                                           FeeCase{"GermanCommaSeparator", kGerman, ",", 99, "0.99"},
                                           FeeCase{"Negative", kEnglish, ";", -1250, "-12.50"},
                                           FeeCase{"Largest", kEnglish, ";", 2147483647, "21,474,836.47"}),
                         CaseName());

// --- separators -----------------------------------------------------------------------

struct SeparatorCase
{
    const char* name;
    std::string entered;
    bool accepted;
};

void PrintTo(const SeparatorCase& c, std::ostream* os)
{
    *os << c.name;
}

class Separator : public ::testing::TestWithParam<SeparatorCase>
{
};

TEST_P(Separator, IsAcceptedOrRefusedWithAReason)
{
    const SeparatorCase& c = GetParam();
    const auto problem = tv::SeparatorProblem(c.entered);
    // value_or prints the reason when acceptance does not match.
    EXPECT_EQ(!problem.has_value(), c.accepted) << problem.value_or("");
    if (problem) {
        EXPECT_FALSE(problem->empty());
    }
}

// Two blanks are accepted but one is not, and "Space" is accepted only with that exact capital
// letter. Letters, digits and line breaks anywhere in the entry refuse it.
INSTANTIATE_TEST_SUITE_P(
    ExportFile, Separator,
    ::testing::Values(SeparatorCase{"Semicolon", ";", true}, SeparatorCase{"HashAndBlank", "# ", true},
                      SeparatorCase{"SpaceWord", "Space", true}, SeparatorCase{"TwoBlanks", "  ", true},
                      SeparatorCase{"Tab", "\t", true}, SeparatorCase{"SectionSign", "\xA7", true},
                      SeparatorCase{"Empty", "", false}, SeparatorCase{"Letters", "ab", false},
                      SeparatorCase{"Digit", ";1", false}, SeparatorCase{"AccentedLetter", "\xE9", false},
                      SeparatorCase{"SpaceInOtherCase", "space", false},
                      SeparatorCase{"LineBreak", ";\r\n", false}, SeparatorCase{"OneBlank", " ", false}),
    CaseName());

TEST(ExportFile, SpaceStandsForTwoBlanks)
{
    // Only the exact entry "Space" is converted; other entries are used as typed.
    EXPECT_EQ(tv::ExportSeparator("Space"), "  ");
    EXPECT_EQ(tv::ExportSeparator("# "), "# ");
}

// --- refusals and the file ----------------------------------------------------------------

TEST(ExportFile, RefusalsComeInsteadOfContent)
{
    auto list = makeList();
    tv::TSharewareApp* app = list->AddApplication("A");
    addCustomer(app, "Ann", "Lee", "ann@example.com");

    TExportOptions o = everyone(TExportScope::CurrentApplication);
    // A lone letter is refused, and the refusal's title is "Sorry...".
    o.separator = "x";
    tv::TExportContent refused = tv::BuildExport(TExportKind::Customers, *list, app, o);
    ASSERT_TRUE(refused.refusal);
    EXPECT_EQ(refused.refusal->title, "Sorry...");
    EXPECT_EQ(refused.bytes, "");
    // The mailing list has no separator to refuse.
    EXPECT_FALSE(tv::BuildExport(TExportKind::MailingList, *list, app, o).refusal);

    o.separator = ";";
    // With no group checked no customer is selected, and both kinds give the same error refusal
    // with no bytes.
    o.groups.fill(false);
    for (TExportKind kind : {TExportKind::Customers, TExportKind::MailingList}) {
        refused = tv::BuildExport(kind, *list, app, o);
        ASSERT_TRUE(refused.refusal);
        EXPECT_EQ(refused.refusal->title, "Tallyvane");
        EXPECT_EQ(refused.refusal->text, "No customer fulfilled the selected export criteria.");
        EXPECT_EQ(refused.refusal->icon, tv::TIcon::Error);
        EXPECT_EQ(refused.bytes, "");
        EXPECT_EQ(refused.customers, 0);
    }
}

TEST(ExportFile, WritingReplacesTheFileOnlyWhenComplete)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("out.txt"));
    // The result is an optional message that is empty on success; the second write replaces the
    // file's contents.
    ASSERT_FALSE(tv::WriteExportFile(path, "old\r\n"));
    ASSERT_FALSE(tv::WriteExportFile(path, "new\r\n"));
    EXPECT_EQ(readFile(path), "new\r\n");

    // A folder in the way, a folder that does not exist: a message, nothing written.
    const auto inTheWay = tv::WriteExportFile(dir.path(), "x");
    ASSERT_TRUE(inTheWay);
    // The message names the path that could not be written.
    EXPECT_NE(inTheWay->text.find(dir.path().toStdString()), std::string::npos) << inTheWay->text;
    const QString missing = dir.filePath(QStringLiteral("no/such/folder/out.txt"));
    ASSERT_TRUE(tv::WriteExportFile(missing, "x"));
    EXPECT_FALSE(QFile::exists(missing));
    // Only out.txt remains, so the failed writes left no partial or temporary files in the folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("out.txt")});
}

} // namespace
