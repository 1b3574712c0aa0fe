// The macro table, expansion order and cascade, literal customer values, the
// fee format and where <REGCODE> comes from.

#include "MailTestSupport.h"

#include "core/DayNumber.h"
#include "core/History.h"
#include "mail/Macros.h"

#include <QFile>

#include <gmock/gmock.h>

#include <ostream>

namespace {

using namespace tv;

// Turns a calendar date into the program's TDay through dayFromQDate.
TDay day(int y, int m, int d)
{
    return dayFromQDate(QDate(y, m, d));
}

// Author, application and customer with a different value in every field.
class Macros : public mailtest::MailFixture
{
protected:
    void SetUp() override
    {
        MailFixture::SetUp();
        TAuthorDetails& a = list->Author();
        a.SetAddress("1 Mill Lane");
        a.SetZip("AB1 2CD");
        a.SetCity("Pellmoor");
        a.SetState("Wessex");
        a.SetCountry("United Kingdom");
        a.SetPhone("+44 1");
        a.SetFax("+44 2");
        a.SetSignature("Ann");
        a.SetWebsite("https://pellmoor.example");
        TApplicationDetails& d = app->Details();
        d.SetShortDescription("Counter");
        d.SetSystemRequirements("Any PC");
        d.SetDownloadLinks("https://dl.example/a\r\nhttps://dl.example/b");
        d.SetRegistrationInfo("Buy it");
        d.SetRestrictions("30 days");
        d.SetScreenshotURL("https://tally.example/shot.png");
        d.SetPadFileURL("https://tally.example/pad.xml");
        // Two history items are added, and the later one, "2.1", is what <VER> gives.
        for (const auto& [version, released] :
             {std::pair{"2.0", day(2024, 1, 1)}, {"2.1", day(2024, 5, 1)}}) {
            auto h = std::make_unique<THistoryItem>();
            h->SetVersion(version);
            h->SetReleaseDate(released);
            app->AddHistoryItem(std::move(h));
        }
        bob = addCustomer(app, "Bob", "Baker", "bob@example.com");
        bob->SetCompany("Bakery");
        bob->SetAddress("2 High St");
        bob->SetZip("12345");
        bob->SetPriceCents(1905);
        bob->SetCity("Springfield");
        bob->SetState("IL");
        bob->SetCountry("United States");
        bob->SetPhone("555-1");
        bob->SetFax("555-2");
        bob->SetOrderID("ORD-9");
        bob->SetCustomData("gift");
        bob->SetRegistrationDate(day(2024, 6, 1));
        bob->SetPromisedToPayDate(day(2024, 7, 1));
        bob->SetLicenses(3);
        bob->SetRegistrationKeys("KEY-123");
        // kValues expects 2024-06-11 for <DATE>, so within this fixture TClock::today() returns
        // that day. dateFormat shapes every date macro, as in "2024-06-01" for <RODATE>.
        ctx.author = &list->Author();
        ctx.application = app;
        ctx.keyGenerators = keygen.get();
        ctx.today = TClock::today();
        ctx.dateFormat = QStringLiteral("yyyy-MM-dd");
    }

    // The last argument of ExpandMacros asks for a key file. It is false here, and only the
    // expanded text is kept.
    std::string expand(const std::string& text) { return ExpandMacros(text, ctx, *bob, false).text; }

    TKunde* bob = nullptr;
    TMacroContext ctx;
};

struct ValueCase
{
    const char* macro;
    const char* value;
};

void PrintTo(const ValueCase& c, std::ostream* os)
{
    *os << c.macro;
}

class MacroValues : public Macros, public ::testing::WithParamInterface<ValueCase>
{
};

// The macro appears twice between brackets to show that each occurrence is replaced and the text
// around it is kept. MacroValue must give the same value for the macro on its own.
TEST_P(MacroValues, EachMacroIsReplacedByItsValue)
{
    const ValueCase& c = GetParam();
    EXPECT_EQ(expand(std::string("[") + c.macro + "][" + c.macro + "]"),
              std::string("[") + c.value + "][" + c.value + "]");
    ASSERT_TRUE(FindMacro(c.macro).has_value());
    EXPECT_EQ(MacroValue(*FindMacro(c.macro), ctx, bob), c.value);
}

// The entries follow the table's expansion order, which
// TheTableHoldsEveryMacroOnceInExpansionOrder checks entry by entry. Values not set in SetUp, such
// as "Author" or "Tally Pro", come from MailFixture. 1905 cents give "19,05". <DATE+21> crosses
// the month end: 11 June plus 21 days is 2 July.
const ValueCase kValues[] = {
    {"<LASTNAME>", "Author"},
    {"<FIRSTNAME>", "Ann"},
    {"<EMAIL>", "ann@pellmoor.example"},
    {"<STREET>", "1 Mill Lane"},
    {"<ZIP>", "AB1 2CD"},
    {"<CITY>", "Pellmoor"},
    {"<STATE>", "Wessex"},
    {"<COUNTRY>", "United Kingdom"},
    {"<PHONE>", "+44 1"},
    {"<FAX>", "+44 2"},
    {"<SIGNATURE>", "Ann"},
    {"<COMPNAME>", "Pellmoor Soft"},
    {"<COMPURL>", "https://pellmoor.example"},
    {"<APP>", "Tally Pro"},
    {"<DESCRIP>", "Counts things"},
    {"<SHDESCRIP>", "Counter"},
    {"<VER>", "2.1"},
    {"<SYSREQ>", "Any PC"},
    {"<DOWN>", "https://dl.example/a\r\nhttps://dl.example/b"},
    {"<HOME>", "https://tally.example"},
    {"<REGINFO>", "Buy it"},
    {"<RES>", "30 days"},
    {"<SCREEN>", "https://tally.example/shot.png"},
    {"<PADURL>", "https://tally.example/pad.xml"},
    {"<REMAIL>", "bob@example.com"},
    {"<RFNAME>", "Bob"},
    {"<RID>", "061124-1"},
    {"<RLNAME>", "Baker"},
    {"<RCOMP>", "Bakery"},
    {"<RSTREET>", "2 High St"},
    {"<RZIP>", "12345"},
    {"<RPRICE>", "19,05"},
    {"<RCITY>", "Springfield"},
    {"<RSTATE>", "IL"},
    {"<RCOUNTRY>", "United States"},
    {"<RPHONE>", "555-1"},
    {"<RFAX>", "555-2"},
    {"<ROID>", "ORD-9"},
    {"<RMISC>", "gift"},
    {"<RODATE>", "2024-06-01"},
    {"<RPPDATE>", "2024-07-01"},
    {"<LICENSES>", "3"},
    {"<DATE>", "2024-06-11"},
    {"<DATE+7>", "2024-06-18"},
    {"<DATE+14>", "2024-06-25"},
    {"<DATE+21>", "2024-07-02"},
    {"<REGCODE>", "KEY-123"},
};

// gtest names allow only letters, digits and underscores, so other characters are dropped and "+"
// becomes "Plus". For example, "<DATE+7>" gives "DATEPlus7".
std::string caseName(const char* macro)
{
    std::string n;
    for (const char* p = macro; *p; ++p) {
        if (std::isalnum(static_cast<unsigned char>(*p)))
            n += *p;
        else if (*p == '+')
            n += "Plus";
    }
    return n;
}

INSTANTIATE_TEST_SUITE_P(Macros, MacroValues, ::testing::ValuesIn(kValues),
                         [](const auto& testCase) { return caseName(testCase.param.macro); });

TEST_F(Macros, TheTableHoldsEveryMacroOnceInExpansionOrder)
{
    // Equal counts, plus each entry's enum value matching its index, mean every macro appears
    // exactly once and in this order.
    ASSERT_EQ(std::size(kValues), kMacroCount);
    for (std::size_t i = 0; i < kMacroCount; ++i) {
        EXPECT_EQ(static_cast<std::size_t>(MacroTable()[i].macro), i);
        EXPECT_EQ(std::string(MacroTable()[i].name), kValues[i].macro);
    }
}

struct CascadeCase
{
    const char* name;
    const char* signature; // the author's signature
    const char* firstName; // the customer's first name
    const char* misc;      // the customer's miscellaneous information
    const char* text;
    const char* expected;
};

void PrintTo(const CascadeCase& c, std::ostream* os)
{
    *os << c.name;
}

class MacroCascade : public Macros, public ::testing::WithParamInterface<CascadeCase>
{
};

// An author value is expanded further by the macros that follow it in the table. A customer value
// is inserted as it is.
TEST_P(MacroCascade, AuthorValuesCascadeCustomerValuesStayLiteral)
{
    const CascadeCase& c = GetParam();
    list->Author().SetSignature(c.signature);
    bob->SetFirstName(c.firstName);
    bob->SetCustomData(c.misc);
    EXPECT_EQ(expand(c.text), c.expected);
}

// The signature's <APP> and <RFNAME> come after <SIGNATURE> in the table and are expanded, while
// <LASTNAME> comes before it and is left alone. A first name of "<REGCODE>" stays literal beside a
// real <REGCODE>. An empty first name joining "<" and "DATE>" yields a "<DATE>" that is not
// expanded. Macro names are upper case only, and in "<RFNAME <RFNAME>>" just the inner macro is
// replaced.
INSTANTIATE_TEST_SUITE_P(
    Macros, MacroCascade,
    ::testing::Values(
        CascadeCase{"SignatureNamesTheApplication", "Ann, <APP> team", "Bob", "", "<SIGNATURE>",
                    "Ann, Tally Pro team"},
        CascadeCase{"SignatureNamesTheRecipient", "Thanks, <RFNAME>!", "Bob", "", "<SIGNATURE>",
                    "Thanks, Bob!"},
        CascadeCase{"SignatureNamesAnEarlierMacro", "<LASTNAME>", "Bob", "", "<SIGNATURE>", "<LASTNAME>"},
        CascadeCase{"BuyerCalledRegcode", "Ann", "<REGCODE>", "", "Hi <RFNAME>, <REGCODE>",
                    "Hi <REGCODE>, KEY-123"},
        CascadeCase{"BuyerCalledDown", "Ann", "<DOWN>", "", "Hi <RFNAME>", "Hi <DOWN>"},
        CascadeCase{"MiscHoldsADate", "Ann", "Bob", "<DATE>", "<RMISC>", "<DATE>"},
        CascadeCase{"EmptyValueMakesNoNewMacro", "Ann", "", "", "<<RFNAME>DATE>", "<DATE>"},
        CascadeCase{"LowerCaseIsNoMacro", "Ann", "Bob", "", "<rfname> <Date>", "<rfname> <Date>"},
        CascadeCase{"UnknownAndBrokenNames", "Ann", "Bob", "", "<NAME> <RFNAME <RFNAME>>",
                    "<NAME> <RFNAME Bob>"}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Cents are split into whole units and two digits after a comma. Zero alone is "0" without
// decimals, and the sign is kept below one unit, so -5 gives "-0,05".
TEST(MacroPrice, WholeUnitsCommaAndTwoDigits)
{
    const std::pair<std::int64_t, const char*> cases[] = {{1905, "19,05"}, {100, "1,00"},     {0, "0"},
                                                          {7, "0,07"},     {-1905, "-19,05"}, {-5, "-0,05"}};
    for (const auto& [cents, text] : cases)
        EXPECT_EQ(FormatMacroPrice(cents), text) << cents;
}

// Headings have text but nothing to insert, macro entries insert the macro followed by a blank,
// and blank rows have neither.
TEST(MacroPalette, GroupsWithHeadingsAndInsertableEntries)
{
    const auto& p = MacroPalette();
    ASSERT_FALSE(p.empty());
    EXPECT_EQ(p.front().text, "Customer Macros:");
    EXPECT_TRUE(p.front().insertText.empty());
    EXPECT_EQ(p[1].text, "<RFNAME> = Recipient's first name");
    EXPECT_EQ(p[1].insertText, "<RFNAME> ");
    EXPECT_EQ(p.back().text, "<DATE+21> = current date plus 21 days");
    std::size_t macros = 0;
    std::vector<std::string> headings;
    for (std::size_t i = 0; i < p.size(); ++i) {
        if (!p[i].insertText.empty())
            ++macros;
        else if (!p[i].text.empty())
            headings.push_back(p[i].text);
        else
            EXPECT_TRUE(p[i + 1].insertText.empty()) << "a blank line comes before a heading";
    }
    // There is one insertable entry per macro.
    EXPECT_EQ(macros, kMacroCount);
    EXPECT_THAT(headings, ::testing::ElementsAre("Customer Macros:", "Currently selected Application Macros:",
                                                 "Author Macros:", "General Macros:"));
}

TEST(MacroSearch, FindsEachMacroWhereItStands)
{
    // The first "<", at index 3, is not part of the macro, so <RFNAME> is found at 4 and runs to
    // 11. After ", ", <DATE+7> starts at 14 and is eight characters long, and <DATE> follows at
    // 22. The lower-case "<rfname>" and the unclosed "<REGCODE" are not found.
    const auto found = FindMacros("Hi <<RFNAME>, <DATE+7><DATE> <rfname> <REGCODE");
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].position, 4u);
    EXPECT_EQ(found[0].macro, TMacro::RFName);
    EXPECT_EQ(found[1].position, 14u);
    EXPECT_EQ(found[1].macro, TMacro::Date7);
    EXPECT_EQ(found[1].length(), 8u);
    EXPECT_EQ(found[2].macro, TMacro::Date);
    EXPECT_TRUE(Contains(MacrosIn("x <RES> y"), TMacro::Res));
    EXPECT_FALSE(Contains(MacrosIn("x <RES y"), TMacro::Res));
}

// <REGCODE>: a stored code always; without a library the stored (empty) one;
// with a library a generated code that is not stored.
TEST_F(Macros, RegistrationCodeStoredOrGenerated)
{
    EXPECT_EQ(expand("<REGCODE>"), "KEY-123");
    bob->SetRegistrationKeys("");
    EXPECT_EQ(expand("<REGCODE>"), "");

    // From here the test key generator is in use, and the stored code is emptied so that the
    // library is asked for one.
    useKeyGenerator(false);
    bob->SetRegistrationKeys("");
    const TExpansion e = ExpandMacros("<REGCODE>|<REGCODE>", ctx, *bob, false);
    // The text is code + "|" + code, of length 2n + 1, so size / 2 is n and the first half is one
    // whole code.
    const std::string code = e.text.substr(0, e.text.size() / 2);
    EXPECT_THAT(code, ::testing::StartsWith("RegKeyGenerator1|Bob|Baker|3|2024-6-6-1"));
    EXPECT_EQ(e.text, code + "|" + code); // one call serves every <REGCODE> of a text
    EXPECT_TRUE(e.generatorCalled);
    // The generated code is not written back to the customer.
    EXPECT_EQ(bob->RegistrationKeys(), "");

    bob->SetRegistrationKeys("KEY-123"); // a stored code wins over the library
    EXPECT_EQ(expand("<REGCODE>"), "KEY-123");

    TMacroContext noGenerators = ctx; // letters without the key generator operations
    noGenerators.keyGenerators = nullptr;
    bob->SetRegistrationKeys("");
    EXPECT_EQ(ExpandMacros("[<REGCODE>]", noGenerators, *bob, false).text, "[]");
}

TEST_F(Macros, KeyFileComesFromTheCallThatMadeTheCode)
{
    useKeyGenerator(true);
    bob->SetRegistrationKeys("");
    // true asks for a key file, so the library makes the code and a file named after the customer
    // in keyDir().
    const TExpansion withCode = ExpandMacros("<REGCODE>", ctx, *bob, true);
    EXPECT_FALSE(withCode.text.empty());
    EXPECT_EQ(withCode.keyFile, QString(keyDir() + "/Bob_Baker.key").toStdString());
    EXPECT_TRUE(QFile::exists(QString::fromStdString(withCode.keyFile)));

    // A stored code: the library is called for the key file alone.
    bob->SetRegistrationKeys("KEY-123");
    // The file from the first call is removed, yet the second call must still report the same
    // path.
    QFile::remove(QString::fromStdString(withCode.keyFile));
    const TExpansion stored = ExpandMacros("<REGCODE>", ctx, *bob, true);
    EXPECT_EQ(stored.text, "KEY-123");
    EXPECT_EQ(stored.keyFile, withCode.keyFile);
    // When no key file is asked for, none is reported, even with a stored code.
    EXPECT_TRUE(ExpandMacros("<REGCODE>", ctx, *bob, false).keyFile.empty());
}

} // namespace
