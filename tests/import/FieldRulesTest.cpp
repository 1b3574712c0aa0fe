/*
 * Checks tv::ExtractField, which reads one field kind out of a notification by the rules of a
 * given service and reports whether it found it. Most tests hand a table of cases to runCases,
 * which turns each text into a notification through notificationOf, extracts with the small
 * country table and a ';' separator, and compares both the value and the found flag. The cases
 * cover label search, markup and name clean-up, address splitting, country and price
 * normalisation, and delimited columns. The last test shows that reading a field can rewrite the
 * notification's lines, and that the rewritten lines stay in it afterwards.
 */
#include "import/FieldRules.h"
#include "ImportTestSupport.h"

#include <gtest/gtest.h>

using importtest::notificationOf;
using importtest::smallCountryTable;
using tv::TService;
using K = tv::TFieldKind;
using S = tv::TService;

namespace {

// The value and the found flag of one extraction, kept together so that a case can check both.
struct Read
{
    std::string value;
    bool found;
};

Read read(TService service, const std::string& text, tv::TFieldKind kind,
          const std::vector<std::string>& countries = smallCountryTable(), char separator = ';')
{
    tv::TNotification n = notificationOf(text);
    // The value starts as "stale", so a case that expects "" proves ExtractField overwrote it,
    // even when it reports not found.
    Read r{"stale", false};
    r.found = tv::ExtractField(countries, n, service, kind, separator, r.value);
    return r;
}

// found defaults to true, so only the cases that expect a miss need to state false.
struct Case
{
    const char* what;
    TService service;
    std::string text;
    tv::TFieldKind kind;
    std::string value;
    bool found = true;
};

void runCases(const std::vector<Case>& cases)
{
    for (const Case& c : cases) {
        // runCases always uses the default table and the ';' separator; tests that need another
        // table or separator call read directly.
        const Read r = read(c.service, c.text, c.kind);
        // c.what names the failing case, since every case of a test shares one test name.
        EXPECT_EQ(r.value, c.value) << c.what;
        EXPECT_EQ(r.found, c.found) << c.what;
    }
}

} // namespace

TEST(ImportFieldRules, LabelSearch)
{
    // found is false when the label is missing or sits only on excluded lines, when the rule
    // always misses, or when the service has no rules (Unrecognised, Ziegler, a code cast from
    // 40). A kind the service does not list, a fixed value and an absent label the service may
    // lack all report found, with "" or the fixed value.
    runCases({
        {"label missing from the text", S::SWReg, "First: Ann\r\n", K::LastName, "", false},
        {"label only on excluded lines", S::RegisterNow, "SubTotal: $5.00\r\n", K::Price, "", false},
        {"excluded line passed over", S::RegisterNow, "SubTotal: $5.00\r\nTotal: $6.00\r\n", K::Price,
         "$6.00"},
        {"first line with either label decides", S::PSL, "DayPh: 111\r\nPhone: 222\r\n", K::Phone, "111"},
        {"primary label wins on a line with both", S::PSL, "DayPh: 1 Phone: 2\r\n", K::Phone, "2"},
        {"value after the first occurrence", S::SWReg, "Keycode: A Keycode: B\r\n", K::RegistrationCode,
         "A Keycode: B"},
        {"labels are case-sensitive", S::SWReg, "keycode: A\r\n", K::RegistrationCode, "", false},
        {"empty value is found", S::SWReg, "Comments:\r\n", K::Comments, ""},
        {"kind the service does not list", S::RegisterNow, "Fax: 123\r\n", K::Fax, ""},
        {"fixed value", S::PSL, "", K::Quantity, "1"},
        {"fixed empty", S::PSL, "Comments: x\r\n", K::Comments, ""},
        {"always missing", S::Kagi, "Price: $5\r\n", K::Price, "", false},
        {"label absent but the service may lack it", S::ShareItEnglish, "City                = X\r\n",
         K::ZipCode, ""},
        {"unrecognised reads nothing", S::Unrecognised, "Name: Ann\r\n", K::FirstName, "", false},
        {"unrecognised kind without rule too", S::Unrecognised, "", K::Fax, "", false},
        {"Ziegler has no rules", S::Ziegler, "Name: Ann\r\n", K::Quantity, "", false},
        {"code outside the table", static_cast<TService>(40), "Name: Ann\r\n", K::FirstName, "", false},
        {"home phone used when it has a value", S::GetSoftware, "HOME_PHONE: 1\r\nWORK_PHONE: 2\r\n",
         K::Phone, "1"},
        {"work phone when the home phone line is empty", S::GetSoftware, "HOME_PHONE:\r\nWORK_PHONE: 2\r\n",
         K::Phone, "2"},
        {"a continuation line is needed", S::Netsales, "Name: A B\r\nAddress: 1 Main St\r\n", K::Address1, "",
         false},
    });
}

TEST(ImportFieldRules, MarkupEmailAndNameNormalisation)
{
    // Names are re-cased only when they are wholly upper or wholly lower case, accented capitals
    // included; mixed case stays as it is. The PSL rules split a Name: value into its first and
    // last word, but only when no First: or Last: label gives the part whole.
    runCases({
        {"markup removed in any case", S::RegisterNow, "First Name: <br>Ann<P>\r\n", K::FirstName, "Ann"},
        {"TAB and high byte in an address", S::RegisterNow, "Email Address: \tann@example.com\xA0\r\n",
         K::EMail, "ann@example.com"},
        {"control inside an address", S::RegisterNow, "Email Address: ann\x01x@example.com\r\n", K::EMail,
         "ann x@example.com"},
        {"all capitals", S::RegisterNow, "First Name: JOHN\r\n", K::FirstName, "John"},
        {"all small letters", S::RegisterNow, "Last Name: smith\r\n", K::LastName, "Smith"},
        {"mixed case kept", S::RegisterNow, "Last Name: McDonald\r\n", K::LastName, "McDonald"},
        {"accented capitals", S::RegisterNow, "Last Name: \xC9TIENNE\r\n", K::LastName, "\xC9tienne"},
        {"PSL splits Name: without First:", S::PSL, "Name: Mary Ann Jones\r\n", K::FirstName, "Mary"},
        {"PSL splits Name: without Last:", S::PSL, "Name: Mary Ann Jones\r\n", K::LastName, "Jones"},
        {"PSL keeps a First: value whole", S::PSL, "First: Mary Ann\r\nLast: De La Cruz\r\n", K::FirstName,
         "Mary Ann"},
        {"PSL keeps a Last: value whole", S::PSL, "First: Mary Ann\r\nLast: De La Cruz\r\n", K::LastName,
         "De La Cruz"},
        {"single word last name", S::Celexis, "Name: Cher\r\n", K::LastName, "Cher"},
        {"single word first name", S::Celexis, "Name: Cher\r\n", K::FirstName, "Cher"},
        {"ClickBank name without comma", S::ClickBank, "Customer name: Prince\r\n", K::FirstName, "Prince"},
    });
}

TEST(ImportFieldRules, AddressNormalisation)
{
    // One location line serves four cases: the city is the text before the comma, the state comes
    // after it, the ZIP is the first word made only of digits, and the country is the last word,
    // resolved through the table.
    const std::string regNet = "Customer Location: Springfield, IL 62701 US\r\n";
    // The ZIP word here holds a letter and a dash, so the ZIP read misses while the city is still
    // the rest of the line after it.
    const std::string bernard = "Zip+City   : D-12345 Berlin\r\n";
    runCases({
        {"RegNet city before the comma", S::RegNet, regNet, K::City, "Springfield"},
        {"RegNet state after the comma", S::RegNet, regNet, K::State, "IL"},
        {"RegNet ZIP is the first all-digit word", S::RegNet, regNet, K::ZipCode, "62701"},
        {"RegNet country is the last word", S::RegNet, regNet, K::Country, "United States"},
        {"RegNet city needs a comma", S::RegNet, "Customer Location: Springfield IL\r\n", K::City, ""},
        {"RegNet country of one word", S::RegNet, "Customer Location: Austria\r\n", K::Country, "Austria"},
        {"DigiBuy city before the comma", S::DigiBuy, "City: Springfield, IL 62701\r\n", K::City,
         "Springfield"},
        {"DigiBuy city without a comma", S::DigiBuy, "City: Springfield\r\n", K::City, "Springfield"},
        {"DigiBuy ZIP after the last space", S::DigiBuy, "City: Springfield, IL 62701\r\n", K::ZipCode,
         "62701"},
        {"DigiBuy ZIP alone", S::DigiBuy, "City: 62701\r\n", K::ZipCode, "62701"},
        {"DigiBuy state is the second word", S::DigiBuy, "State: Illinois IL USA\r\n", K::State, "IL"},
        {"DigiBuy state of one word", S::DigiBuy, "State: IL\r\n", K::State, "IL"},
        {"BernardDG ZIP not all digits", S::BernardDG, bernard, K::ZipCode, "", false},
        {"BernardDG city is the rest of the line", S::BernardDG, bernard, K::City, "Berlin"},
        {"BernardDG city without ZIP", S::BernardDG, "Zip+City   : Berlin\r\n", K::City, ""},
        {"Netsales country from the next line", S::Netsales, "Address: 1 Rue X\r\n75002 Paris FR\r\n",
         K::Country, "France"},
        {"Netsales country code unknown", S::Netsales, "Address: 1 Rue X\r\nParis XY\r\n", K::Country, "XY"},
        {"Celexis quantity before @", S::Celexis, "Qty: 3 @ $9.95\r\n", K::Quantity, "3"},
        {"Celexis quantity without @", S::Celexis, "Qty: 3\r\n", K::Quantity, "3"},
        {"Shopthings quantity before the point", S::Shopthings, "Quantity   : 12.00\r\n", K::Quantity, "12"},
        {"Shopthings whole quantity", S::Shopthings, "Quantity   : 12\r\n", K::Quantity, "12"},
    });
}

TEST(ImportFieldRules, CountryNormalisation)
{
    // Codes are looked up only when the whole value matches in upper case, so lower-case and
    // unknown codes come back unchanged. A few spelled forms such as U.S.A. map to names only when
    // they are the whole value, and the state case shows the mapping applies to any kind, not only
    // Country.
    runCases({
        {"code upper-case", S::PSL, "Cntry: DE\r\n", K::Country, "Germany"},
        {"code lower-case stays", S::PSL, "Cntry: de\r\n", K::Country, "de"},
        {"unknown code stays", S::PSL, "Cntry: XY\r\n", K::Country, "XY"},
        {"USA", S::SWReg, "Country: USA\r\n", K::Country, "United States"},
        {"U.S.A.", S::SWReg, "Country: U.S.A.\r\n", K::Country, "United States"},
        {"U.S.", S::SWReg, "Country: U.S.\r\n", K::Country, "United States"},
        {"U.K.", S::SWReg, "Country: U.K.\r\n", K::Country, "United Kingdom"},
        {"USA inside a longer text stays", S::SWReg, "Country: USA East\r\n", K::Country, "USA East"},
        {"any kind: a state of US", S::SWReg, "State/Province: US\r\n", K::State, "United States"},
        {"PayPal country found by name", S::PayPal,
         "Shipping Address: \r\nA B\r\n1 Hauptstr\r\nBerlin\r\nGERMANY\r\nThank you for using PayPal",
         K::Country, "Germany"},
        {"PayPal USA in the address", S::PayPal,
         "Shipping Address: \r\nA B\r\nNew York, NY USA\r\nThank you for using PayPal", K::Country,
         "United States"},
        {"PayPal no known country", S::PayPal,
         "Shipping Address: \r\nA B\r\nAtlantis\r\nThank you for using PayPal", K::Country, "A B  Atlantis"},
        {"Qwerks country code at the end of the address", S::Qwerks,
         "Address:\r\n1 Ring Rd\r\nGraz AT\r\nPhone: 1\r\n", K::Country, "Austria"},
    });

    // The table's code is upper-cased for the comparison; the value is not.
    const std::vector<std::string> lowerCodes = {"de Germany", "at Austria"};
    // The value AT is compared with each table code upper-cased, so the entry written "at" matches
    // and its name is returned.
    EXPECT_EQ(read(S::PSL, "Cntry: AT\r\n", K::Country, lowerCodes).value, "Austria");
    // An empty table leaves codes alone.
    EXPECT_EQ(read(S::PSL, "Cntry: DE\r\n", K::Country, {}).value, "DE");
    // The last entry of the table is found too, and the shipped table resolves codes.
    std::string name;
    // DE is the last entry of this two-entry table, so the lookup has to reach the end of the
    // table.
    EXPECT_TRUE(tv::CountryNameForExactCode({"AT Austria", "DE Germany"}, "DE", name));
    EXPECT_EQ(name, "Germany");
    // The shipped table resolves both a code at the end of the alphabet and GB, which reads as
    // United Kingdom.
    EXPECT_EQ(read(S::PSL, "Cntry: ZW\r\n", K::Country, importtest::shippedCountryTable()).value, "Zimbabwe");
    EXPECT_EQ(read(S::PSL, "Cntry: GB\r\n", K::Country, importtest::shippedCountryTable()).value,
              "United Kingdom");
}

TEST(ImportFieldRules, PriceNormalisation)
{
    // A bare number gets the $ prefix, and any text before a $ is dropped. Services whose rules
    // know EUR write Euro before the amount, while the others keep the text behind a $. Other
    // currencies convert to the amounts fixed here. The Custom System rule keeps only what lies
    // between $ and (US), spaces included.
    runCases({
        {"plain number gets a dollar", S::SWReg, "Total: 19.95\r\n", K::Price, "$19.95"},
        {"text before the dollar dropped", S::SWReg, "Total: US$ 19.95\r\n", K::Price, "$ 19.95"},
        {"empty price stays empty", S::SWReg, "Total:\r\n", K::Price, ""},
        {"ShareIt euro", S::ShareItEnglish, "Total               = EUR 12,50\r\n", K::Price, "Euro12,50"},
        {"ShareIt dollar", S::ShareItEnglish, "Total               = USD 12.50\r\n", K::Price, "$12.50"},
        {"ShareIt German second label", S::ShareItGerman, "Gesamtbetrag            = EUR 5,00\r\n", K::Price,
         "Euro5,00"},
        {"RegNow knows no euro", S::RegisterNow, "Total: EUR 12,50\r\n", K::Price, "$EUR 12,50"},
        {"BernardDG euro", S::BernardDG, "Price      : Eur 9,95\r\n", K::Price, "Euro9,95"},
        {"BernardDG pound", S::BernardDG, "Price      : \xA3  9.95\r\n", K::Price, "$16.318"},
        {"UKShareReg pound", S::UKShareReg, "Sale Value: GBP 25.00\r\n", K::Price, "$41"},
        {"UKShareReg dollar", S::UKShareReg, "Sale Value: $12.00\r\n", K::Price, "$12.00"},
        {"Yaskifo francs", S::Yaskifo, "UNIT PRICE        : 33.00 FRF\r\n", K::Price, "Euro4.95"},
        {"Yaskifo other currency", S::Yaskifo, "UNIT PRICE        : USD 20\r\n", K::Price, "$USD 20"},
        {"Custom System amount between $ and (US)", S::CustomSystem, "Total: $ 7.50 (US)\r\n", K::Price,
         " 7.50 "},
    });
}

TEST(ImportFieldRules, DelimitedLinesAreReadByColumns)
{
    // Sixteen ';'-separated columns in a fixed order; the leading and trailing spaces around JOHN
    // test trimming.
    const std::string line =
        " JOHN ;Smith;Acme;john@example.com;1 Main St;Springfield;62701;IL;USA;555;03052002;"
        "KEY;2;note;19.95;PocketTally";
    struct Col
    {
        tv::TFieldKind kind;
        const char* value;
    } cols[] = {
        {K::FirstName, "JOHN"}, // trimmed, but not normalised
        {K::LastName, "Smith"},
        {K::Company, "Acme"},
        {K::EMail, "john@example.com"},
        {K::Address1, "1 Main St"},
        {K::City, "Springfield"},
        {K::ZipCode, "62701"},
        {K::State, "IL"},
        {K::Country, "USA"},
        {K::Phone, "555"},
        {K::OrderDate, "03052002"},
        {K::RegistrationCode, "KEY"},
        {K::Quantity, "2"},
        {K::Comments, "note"},
        {K::Price, "19.95"},
        {K::ApplicationName, "PocketTally"},
        {K::Fax, ""},
        {K::OrderId, ""},
    };
    // Each kind reads its column by position; Fax and OrderId take no column of this line and read
    // as empty, yet are still found.
    for (const Col& c : cols) {
        const Read r = read(S::Delimited, line, c.kind);
        EXPECT_EQ(r.value, c.value) << tv::FieldKindName(c.kind);
        EXPECT_TRUE(r.found) << tv::FieldKindName(c.kind);
    }
    // Short lines read the missing columns as empty; the separator is the caller's.
    EXPECT_EQ(read(S::Delimited, "Ann,Lee,Co", K::Company, smallCountryTable(), ',').value, "Co");
    // A column past the end of a short line reads as empty but still counts as found.
    const Read missing = read(S::Delimited, "Ann,Lee,Co", K::EMail, smallCountryTable(), ',');
    EXPECT_EQ(missing.value, "");
    EXPECT_TRUE(missing.found);
    // With ';' the whole comma-separated line is one column, so the third column is empty.
    EXPECT_EQ(read(S::Delimited, "Ann,Lee,Co", K::Company, smallCountryTable(), ';').value, "");
}

TEST(ImportFieldRules, NorthStarRewritesIpAddressLinesForGood)
{
    tv::TNotification n = notificationOf("NorthStar Solutions Order Notification:\r\nIP ADDRESS: 10.1.2.3\r\n"
                                         "ADDRESS:\r\n5 Main St\r\nCITY: Troy\r\n");
    std::string value;
    // The IP ADDRESS line also holds the ADDRESS: label; the read still takes the address from the
    // line after ADDRESS:, and n is changed in place, as checked next.
    EXPECT_TRUE(tv::ExtractField(smallCountryTable(), n, S::NorthStar, K::Address1, ';', value));
    EXPECT_EQ(value, "5 Main St");
    // The import logs show the notification as read.
    EXPECT_EQ(n.lines[1], "IP: 10.1.2.3");
}
