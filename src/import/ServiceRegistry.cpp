/*
 * Holds one definition per service: its display name, its first-line phrases with their places,
 * and the rules, steps and date reader that read its notifications. The definitions are built once
 * into a static vector indexed by service code. ServiceRegistry builds and checks that vector.
 * RecognitionPhrases and StartMarkers derive two place-ordered phrase lists from it, each built on
 * first use and kept for the program's life. ServiceDefinition and RuleFor look things up in it,
 * and the helpers at the top extract the fields that no single label delimits for the Direct and
 * Preset rules.
 */
#include "import/ServiceRegistry.h"

#include "import/TextUtil.h"

#include <algorithm>
#include <cstdlib>

namespace tv::importrules {

namespace {

using namespace tv::importtext;
using K = TFieldKind;
using S = TService;

// The text from `offset` characters after the start of the first `startMarker`
// to `endBack` characters before the first `endMarker`; empty when a marker is
// missing or the end lies before the start.
std::string slice(const std::string& text, std::string_view startMarker, std::size_t offset,
                  std::string_view endMarker, std::size_t endBack = 0)
{
    // Both markers are searched from the start of the text, each on its own, so an end marker that
    // also occurs before the start marker makes end <= begin and gives empty. Example: in "A:xyzB"
    // with start "A:", offset 2 and end "B", s is 0 and e is 5, so begin is 2, end is 5 and the
    // result is "xyz".
    const std::size_t s = text.find(startMarker);
    const std::size_t e = text.find(endMarker);
    // Testing e < endBack first keeps e - endBack from wrapping around as an unsigned value.
    if (s == std::string::npos || e == std::string::npos || e < endBack)
        return {};
    const std::size_t begin = s + offset;
    const std::size_t end = e - endBack;
    // The end never exceeds the text length, so passing this check also keeps begin inside the
    // text and substr cannot throw. An offset that reaches past the end marker gives empty.
    if (end <= begin)
        return {};
    return text.substr(begin, end - begin);
}

std::string dropLastTwo(std::string s)
{
    // Strings shorter than two become empty instead of underflowing the size. "12 Main St GB"
    // becomes "12 Main St ", and the inner space is kept.
    s.resize(s.size() >= 2 ? s.size() - 2 : 0);
    return s;
}

// --- Qwerks: address, country code and all run from "Address:" to "Phone:".
std::string qwerksAddressBlock(const TNotification&, const std::string& text)
{
    // Offset 10 starts the block two characters past the start of the eight-character label. The
    // result is trimmed at both ends before any caller cuts it further.
    return Trim(slice(text, "Address:", 10, "Phone:"));
}
std::string qwerksAddress(const TNotification& n, const std::string& text)
{
    // The trim happens inside qwerksAddressBlock before the cut, so the two characters removed are
    // the block's last visible ones rather than trailing blanks.
    return dropLastTwo(qwerksAddressBlock(n, text));
}

// --- NorthStar
void northStarPrepare(TNotification& n)
{
    // "IP ADDRESS" lines would otherwise be taken for the "ADDRESS:" label.
    for (std::string& line : n.lines)
        line = ReplaceAll(line, "IP ADDRESS", "IP");
}
std::string northStarAddress(const TNotification&, const std::string& text)
{
    // Offset 10 skips the eight-character "ADDRESS:" and two more characters. A "CITY:" that
    // occurs earlier in the text than "ADDRESS:" makes the result empty.
    return Trim(slice(text, "ADDRESS:", 10, "CITY:"));
}
std::string northStarNotes(const TNotification&, const std::string& text)
{
    // The notes run from two characters past the six-character "NOTES:" up to the first "###" in
    // the text.
    return Trim(slice(text, "NOTES:", 8, "###"));
}

// --- service 21
std::string webDomainProduct(const TNotification&, const std::string& text)
{
    // The end marker is built from WebDomainServiceName, the same name the service's phrases use,
    // so the product text stops where "from" and the sender's name begin.
    return Trim(Between(text, "A customer has ordered", "from " + std::string(WebDomainServiceName())));
}

// --- ESellerate
std::string eSellerateEmail(const TNotification&, const std::string& text)
{
    // Searching for "mailto:" only inside the billing block keeps a "mailto:" elsewhere in the
    // notice from being picked. The value ends at the first line break after it.
    const std::string billing = Trim(Between(text, "BILLING INFORMATION", "ORDER SUMMARY"));
    return Trim(Between(billing, "mailto:", "\n"));
}
std::string eSellerateAddress2(const TNotification&, const std::string& text)
{
    return Trim(Between(text, "Address 2:", "Country:"));
}

// --- ClickBank: "Customer name: Last, First"
std::string clickBankFirstName(const TNotification&, const std::string& text)
{
    const std::string name = Trim(Between(text, "Customer name:", "\n"));
    // Example: "Customer name: Smith, Jane" gives "Jane" here and "Smith" from clickBankLastName.
    // With no comma, the whole trimmed name is returned as the first name.
    const std::size_t comma = name.find(',');
    return Trim(comma == std::string::npos ? name : name.substr(comma + 1));
}
std::string clickBankLastName(const TNotification&, const std::string& text)
{
    return Trim(Between(text, "Customer name:", ","));
}

// --- PrismComm: the order form's free fields, kept as they are.
std::string prismCommComments(const TNotification&, const std::string& text)
{
    // Offset 0 keeps "pcs:" itself at the start of the comments, and no trimming is applied, so
    // line breaks and spacing inside the form survive.
    return slice(text, "pcs:", 0, "submit:");
}

// --- PocketGear: customer and shipping blocks.
std::string pocketGearEmail(const TNotification&, const std::string& text)
{
    // The whole customer block, the word "Customer" included, is flattened to one line and handed
    // to EmailWord to pick out the address.
    return EmailWord(FlattenWhitespace(slice(text, "Customer", 0, "Ship To")));
}
std::string pocketGearAddress(const TNotification&, const std::string& text)
{
    // Offset 7 is exactly the length of "Ship To", so only the label is skipped. The block is
    // flattened but not trimmed.
    return FlattenWhitespace(slice(text, "Ship To", 7, "Ship Via"));
}
std::string pocketGearCountry(const TNotification&, const std::string& text)
{
    // Unlike the address, this keeps "Ship To" and drops the two characters before "Ship Via"
    // through endBack 2. It feeds the Country preset, and the service's steps include
    // CountryByName.
    return Trim(FlattenWhitespace(slice(text, "Ship To", 0, "Ship Via", 2)));
}

// --- Handango: the billing block runs from "Billed to:" to "Phone:".
std::string handangoBilling(const std::string& text)
{
    // With offset 0 the block begins with "Billed to:" itself, so its first line is the label line
    // holding the name.
    return slice(text, "Billed to:", 0, "Phone:");
}
std::string handangoAddress(const TNotification&, const std::string& text)
{
    const std::string block = handangoBilling(text);
    // Everything up to the first line break is dropped, which removes the label line. A block with
    // no line break is used whole, and an empty block, from a missing marker, stays empty.
    const std::size_t lf = block.find('\n');
    return StripLineBreaks(lf == std::string::npos ? block : block.substr(lf + 1));
}
std::string handangoCountry(const TNotification&, const std::string& text)
{
    // Words are dropped from the front until one space-free piece is left.
    std::string value = handangoBilling(text);
    // Each pass erases at least one character, so the loop ends. The space is located in the
    // trimmed copy but erased from the untrimmed value. Example: "a b c" becomes "b c", then "c",
    // which has no space and stops the loop.
    for (;;) {
        const std::string trimmed = Trim(value);
        const std::size_t space = trimmed.find(' ');
        if (space == std::string::npos)
            break;
        value.erase(0, std::min(space + 1, value.size()));
    }
    // The piece left may still span line breaks, because only spaces split words here.
    // StripLineBreaks deals with those before the final trim.
    return Trim(StripLineBreaks(value));
}

// --- PayPal
std::string payPalEmail(const TNotification& n, const std::string&)
{
    // The e-mail is read from the notification's second line, not from the joined text. A
    // notification with fewer than two lines has no e-mail.
    if (n.lines.size() < 2)
        return {};
    // When the picked word is wrapped in parentheses, as in "(x@y)", both brackets turn into
    // spaces and the trim removes them, leaving "x@y".
    return Trim(ReplaceChar(ReplaceChar(EmailWord(n.lines[1]), '(', ' '), ')', ' '));
}
std::string payPalShipping(const TNotification&, const std::string& text)
{
    // Offset 20 skips the 17-character label and three more characters. The same flattened text
    // serves Address1 directly and Country as a preset.
    return FlattenWhitespace(slice(text, "Shipping Address:", 20, "Thank you for using PayPal"));
}

// --- Custom System: the amount without its currency sign.
std::string customSystemPrice(const TNotification&, const std::string& text)
{
    return Between(text, "$", "(US)");
}

// Builds a text-date reader. Layout 'E' reads after "Trans Date:" and every other layout reads
// after "Date:". It is the only builder here that sets failsToToday; the rules from the other
// builders keep that field's default.
TDateReaderRule textDate(char layout)
{
    TDateReaderRule r;
    r.kind = TDateReaderKind::TextDate;
    r.label = layout == 'E' ? "Trans Date:" : "Date:";
    r.layout = layout;
    r.failsToToday = true;
    return r;
}
// Sets only the kind and the label, and every other field keeps TDateReaderRule's default. The
// Delimited and Handango readers pass no label.
TDateReaderRule reader(TDateReaderKind kind, std::string label = {})
{
    TDateReaderRule r;
    r.kind = kind;
    r.label = std::move(label);
    return r;
}
// dayFirst is true only for Yaskifo, whose label spells out DD/MM/YYYY. RegSoft's first form and
// Shopthings pass false.
TDateReaderRule fixedPosition(std::string label, bool dayFirst)
{
    TDateReaderRule r = reader(TDateReaderKind::FixedPosition, std::move(label));
    r.dayFirst = dayFirst;
    return r;
}
// Whole is the default year handling. Celexis asks for TwoChars and PocketGear for UpToSpace, and
// every other slash reader keeps Whole.
TDateReaderRule slash(std::string label, TSlashYear year = TSlashYear::Whole)
{
    TDateReaderRule r = reader(TDateReaderKind::Slash, std::move(label));
    r.slashYear = year;
    return r;
}

// Pushes one definition per service in code order. ServiceRegistry aborts unless each entry's
// service equals its index, so PSL must be first (code 0), Unrecognised the sixteenth (code 15)
// and CustomSystem last (code 31). A new service goes at its code's position. Designated
// initializers must name the fields in their declaration order. The phrase places do not follow
// the push order; placedPhrases sorts them later.
std::vector<TServiceDefinition> buildRegistry()
{
    std::vector<TServiceDefinition> all;

    // Both phrases share recognition place 10. This is allowed because they belong to one service:
    // whichever occurs on the first line recognises PSL, and it is tested before any other
    // service. No dateReader is given.
    all.push_back({
        .service = S::PSL,
        .displayName = "PSL",
        .phrases =
            {
                {.text = "Program: #", .recognizedAt = 10, .startsAt = 160},
                {.text = "If a Ref.# is missing", .recognizedAt = 10, .startsAt = 30},
            },
        .rules =
            {
                {K::FirstName, Label("First:", "Name:")},
                {K::LastName, Label("Last:", "Name:")},
                {K::Phone, Label("Phone:", "DayPh:")},
                {K::EMail, Label("Email1:", "Email:")},
                {K::Address1, Label("Addr1:")},
                {K::Address2, Label("Addr2:")},
                {K::City, Label("City:")},
                {K::State, Label("State:")},
                {K::Country, Label("Cntry:")},
                {K::ZipCode, Label("Zip:")},
                {K::Price, Label("Product:", "Program")},
                {K::Quantity, Fixed("1")},
                {K::Company, Label("Comp:")},
                {K::ApplicationName, Label("Program:")},
                {K::OrderId, Label("Ref.#:")},
                {K::RegistrationCode, FixedEmpty()},
                {K::Comments, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::SplitNameUnlessLabelled},
    });

    // The "SubTotal:" argument matters because a "SubTotal:" line also contains "Total:".
    // textDate('A') reads the date after "Date:".
    all.push_back({
        .service = S::RegisterNow,
        .displayName = "Register Now",
        .phrases =
            {
                {.text = "*** Transaction Identification", .recognizedAt = 30, .startsAt = 40},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("First Name:")},
                {K::LastName, Label("Last Name:")},
                {K::Phone, Label("Phone:")},
                {K::EMail, Label("Email Address:")},
                {K::Address1, Label("Address1:")},
                {K::Address2, Label("Address2:")},
                {K::City, Label("City:")},
                {K::State, Label("State/Province:")},
                {K::Country, Label("Country:")},
                {K::ZipCode, Label("Zip/Postal Code:")},
                {K::Price, LabelNotOn("Total:", "SubTotal:")},
                {K::Quantity, Label("Quantity:")},
                {K::Company, Label("Company:")},
                {K::RegistrationCode, Label("Regcode:", "Registration Key:")},
                {K::Comments, Label("Heard About At:", "Heard About:")},
                {K::ApplicationName, Label("Product Name:")},
                {K::MiscInformation, Label("Serial Number:")},
                {K::OrderId, Label("RegNow OrderID:")},
                {K::NameOnCard, Label("Name On Card:")},
            },
        .dateReader = textDate('A'),
    });

    // The "E-Mail" argument matters because "E-Mail Address:" also contains "Address:". Several
    // kinds share one label here, "Name:" for both names and "Address:" for the four address
    // kinds, so their rules alone cannot tell those values apart.
    all.push_back({
        .service = S::Netsales,
        .displayName = "Netsales",
        .phrases =
            {
                {.text = "A customer has just made a purchase of your product.",
                 .recognizedAt = 20,
                 .startsAt = 10},
            },
        .rules =
            {
                {K::FirstName, Label("Name:")},
                {K::LastName, Label("Name:")},
                {K::Phone, Label("Daytime Phone:")},
                {K::EMail, Label("E-Mail Address:")},
                {K::Address1, LabelNotOn("Address:", "E-Mail")},
                {K::City, LabelNotOn("Address:", "E-Mail")},
                {K::State, LabelNotOn("Address:", "E-Mail")},
                {K::Country, LabelNotOn("Address:", "E-Mail")},
                {K::ZipCode, Label("Address:")},
                {K::Price, Label("Amount of Sale:")},
                {K::Quantity, Label("Quantity:")},
                {K::Company, Label("Organization:")},
                {K::Comments, Label("Custom:")},
                {K::ApplicationName, Label("Product:")},
                {K::OrderId, Label("Order #:")},
                {K::Address2, FixedEmpty()},
                {K::RegistrationCode, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::ClearCityStateZip, TStep::AppendNextLine, TStep::CountryLastTwo, TStep::SplitName},
    });

    // Only the short "DigiBuy:" phrase recognises the service, at place 40. The full processed-by
    // sentence is a start marker only, at 50. ZipCode reads the "City:" label, the same one City
    // reads.
    all.push_back({
        .service = S::DigiBuy,
        .displayName = "DigiBuy",
        .phrases =
            {
                {.text = "DigiBuy:", .recognizedAt = 40},
                {.text = "This order has been successfully processed by DigiBuy:", .startsAt = 50},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Customer Name:")},
                {K::LastName, Label("Customer Name:")},
                {K::Phone, Label("Phone:")},
                {K::EMail, Label("Email Address:")},
                {K::Address1, Label("Address1:")},
                {K::Address2, Label("Address2:")},
                {K::City, Label("City:")},
                {K::State, Label("State:")},
                {K::Country, Label("Country:")},
                {K::ZipCode, Label("City:")},
                {K::Price, Label("Total:", "Program")},
                {K::Quantity, Label("Quantity:")},
                {K::Company, Label("Company Name:")},
                {K::RegistrationCode, Label("[Registration Code:]", "Reg. Codes given:")},
                {K::Comments, Label("Comment:")},
                {K::ApplicationName, Label("Title:")},
                {K::OrderId, Label("Order Number:")},
            },
        .steps = {TStep::CityBeforeComma, TStep::ZipAfterLastSpace, TStep::StateSecondWord, TStep::SplitName},
        .dateReader = reader(TDateReaderKind::FreeMonth, "Date:"),
    });

    // The Address 2 and Address 3 lines fill City and State, while Address2 stays empty. Its
    // phrase gives no startsAt place, and no dateReader is given.
    all.push_back({
        .service = S::UKShareReg,
        .displayName = "UKShareReg",
        .phrases =
            {
                {.text = "An order has been received for your software as follows:-", .recognizedAt = 50},
            },
        .rules =
            {
                {K::FirstName, Label("Name:")},
                {K::LastName, Label("Name:")},
                {K::EMail, Label("Email address:")},
                {K::Address1, Label("Address 1:")},
                {K::City, Label("Address 2:")},
                {K::State, Label("Address 3:")},
                {K::Country, Label("Country:")},
                {K::ZipCode, Label("Postcode:")},
                {K::Price, Label("Sale Value:")},
                {K::Quantity, Label("Copies:")},
                {K::Company, Label("Company Name:")},
                {K::OrderId, Label("Order No:")},
                {K::Phone, FixedEmpty()},
                {K::Address2, FixedEmpty()},
                {K::RegistrationCode, FixedEmpty()},
                {K::Comments, FixedEmpty()},
                {K::ApplicationName, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::SplitName, TStep::PriceGbp},
    });

    // The two phrases differ only in the spacing before "=" and share recognition place 60, but
    // their start places differ (70 and 60). A "Programm" line never contains the English
    // "Program" phrase, because that phrase needs a space right after "Program".
    all.push_back({
        .service = S::ShareItGerman,
        .displayName = "ShareIt",
        .phrases =
            {
                {.text = "Programm          =", .recognizedAt = 60, .startsAt = 70},
                {.text = "Programm            =", .recognizedAt = 60, .startsAt = 60},
            },
        .rules =
            {
                {K::FirstName, Label("Vorname           =")},
                {K::LastName, Label("Nachname          =")},
                {K::Phone, Label("Telefon           =")},
                {K::EMail, Label("E-Mail            =")},
                {K::Address1, Label("Strasse           =")},
                {K::City, Label("Stadt             =")},
                {K::State, LabelIfPresent("Staat / Provinz   =")},
                {K::Country, Label("Land              =")},
                {K::ZipCode, LabelIfPresent("PLZ               =")},
                {K::Price, Label("Gesamtbetrag      =", "Gesamtbetrag            =")},
                {K::Quantity, Label("Anzahl Lizenzen   =")},
                {K::Company, Label("Firma             =")},
                {K::Comments, Label("Reseller            =")},
                {K::MiscInformation, Label("Registrierung auf =")},
                {K::OrderId, Label("ShareIt Ref. Nr.  =", "element 5 Ref.Nr.   =")},
                {K::Address2, FixedEmpty()},
                {K::RegistrationCode, FixedEmpty()},
            },
        .steps = {TStep::PriceEurOrUsd},
    });

    // Shares the display name "RegSoft" with RegSoftSecond (code 18), so only the service code
    // tells the two forms apart. The padding inside their labels differs.
    all.push_back({
        .service = S::RegSoftFirst,
        .displayName = "RegSoft",
        .phrases =
            {
                {.text = "Order ID             :", .recognizedAt = 80, .startsAt = 80},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Name                 :")},
                {K::LastName, Label("Name                 :")},
                {K::Phone, Label("Phone                :")},
                {K::EMail, Label("Email                :")},
                {K::Address1, Label("Address1             :", "Address2             :")},
                {K::Address2, Label("Address2             :")},
                {K::City, Label("City                 :")},
                {K::State, Label("State                :")},
                {K::Country, Label("Country Code         :")},
                {K::ZipCode, Label("Zip                  :")},
                {K::Price, Label("Registration Total   :")},
                {K::Quantity, Label("Quantity             :")},
                {K::Company, Label("Company              :")},
                {K::RegistrationCode, Label("Serial Number :", "Serial Number\t\t\t\t:")},
                {K::Comments, Label("Learned about it from:")},
                {K::ApplicationName, Label("Product Name         :")},
                {K::OrderId, Label("Order ID             :")},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::SplitName},
        .dateReader = fixedPosition("Registration Date    :", false),
    });

    // "PURCHASE #        :" serves both as the recognition phrase, at 70, and as the OrderId
    // label. Price reads the unit price, and PriceFrf is the only step.
    all.push_back({
        .service = S::Yaskifo,
        .displayName = "Yaskifo",
        .phrases =
            {
                {.text = "PURCHASE #        :", .recognizedAt = 70, .startsAt = 100},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("FIRSTNAME         :")},
                {K::LastName, Label("LASTNAME          :")},
                {K::Phone, Label("PHONE             :")},
                {K::EMail, Label("CUSTOMER EMAIL    :")},
                {K::Address1, Label("ADDRESS 1         :")},
                {K::Address2, Label("ADDRESS 2         :")},
                {K::City, Label("CITY              :")},
                {K::State, Label("STATE/PROVINCE    :")},
                {K::Country, Label("COUNTRY           :")},
                {K::ZipCode, Label("POSTAL CODE       :")},
                {K::Price, Label("UNIT PRICE        :")},
                {K::Quantity, Label("QUANTITY          :")},
                {K::Company, Label("COMPANY           :")},
                {K::Comments, Label("MESSAGE FOR YOU   :")},
                {K::OrderId, Label("PURCHASE #        :")},
                {K::RegistrationCode, FixedEmpty()},
                {K::ApplicationName, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::PriceFrf},
        .dateReader = fixedPosition("DATE (DD/MM/YYYY) :", true),
    });

    // Same layout as ShareItGerman but with English labels. It has code 8 against the German
    // form's 5, and both display as "ShareIt".
    all.push_back({
        .service = S::ShareItEnglish,
        .displayName = "ShareIt",
        .phrases =
            {
                {.text = "Program             =", .recognizedAt = 90, .startsAt = 120},
                {.text = "Program              =", .recognizedAt = 90, .startsAt = 130},
            },
        .rules =
            {
                {K::FirstName, Label("First Name          =")},
                {K::LastName, Label("Last Name           =")},
                {K::Phone, Label("Phone               =")},
                {K::EMail, Label("E-Mail              =")},
                {K::Address1, Label("Street              =")},
                {K::City, Label("City                =")},
                {K::State, LabelIfPresent("State / Province    =")},
                {K::Country, Label("Country             =")},
                {K::ZipCode, LabelIfPresent("ZIP                 =")},
                {K::Price, Label("Total               =")},
                {K::Quantity, Label("Number of licenses  =")},
                {K::Company, Label("Company             =")},
                {K::MiscInformation, Label("Registration name   =")},
                {K::OrderId, Label("ShareIt Ref. No     =")},
                {K::Address2, FixedEmpty()},
                {K::RegistrationCode, FixedEmpty()},
                {K::Comments, FixedEmpty()},
                {K::ApplicationName, FixedEmpty()},
            },
        .steps = {TStep::PriceEurOrUsd},
    });

    // Price reads the bare "Total" label, which has no colon, and Quantity is always "1".
    all.push_back({
        .service = S::SoftwareLibrary,
        .displayName = "Software Library",
        .phrases =
            {
                {.text = "S.O. #:", .recognizedAt = 100, .startsAt = 110},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Name:")},
                {K::LastName, Label("Name:")},
                {K::Phone, Label("Phone Number:")},
                {K::EMail, Label("Full E-mail Address:")},
                {K::Address1, Label("Address:")},
                {K::City, Label("City:")},
                {K::State, Label("Province/State:")},
                {K::Country, Label("Country:")},
                {K::ZipCode, Label("Postal Code/Zip Code:")},
                {K::Price, Label("Total")},
                {K::Quantity, Fixed("1")},
                {K::Company, Label("Company:")},
                {K::OrderId, Label("IS Transaction Number:")},
                {K::Address2, FixedEmpty()},
                {K::RegistrationCode, FixedEmpty()},
                {K::Comments, FixedEmpty()},
                {K::ApplicationName, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::SplitName},
        .dateReader = reader(TDateReaderKind::TimeStamp, "Transaction Time Stamp:"),
    });

    // The "Company" argument matters because "Company Name:" also contains "Name:". Address1 and
    // Country both start from the same address block, Address1 without its last two characters and
    // Country from the whole block, while City, State and ZipCode are fixed empty.
    all.push_back({
        .service = S::Qwerks,
        .displayName = "Qwerks",
        .phrases =
            {
                {.text = "Qwerks", .recognizedAt = 110, .startsAt = 140},
            },
        .rules =
            {
                {K::FirstName, LabelNotOn("Name:", "Company")},
                {K::LastName, LabelNotOn("Name:", "Company")},
                {K::Phone, Label("Phone:")},
                {K::EMail, Label("Email:")},
                {K::Address1, Direct(qwerksAddress)},
                {K::Country, Preset(qwerksAddressBlock)},
                {K::Price, Label("Price:")},
                {K::Quantity, Fixed("1")},
                {K::Company, Label("Company Name:")},
                {K::RegistrationCode, Label("Serial Code:")},
                {K::Comments, Label("Comment:")},
                {K::OrderId, Label("ORDERID:")},
                {K::Address2, FixedEmpty()},
                {K::City, FixedEmpty()},
                {K::State, FixedEmpty()},
                {K::ZipCode, FixedEmpty()},
                {K::ApplicationName, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::CountryLastTwo, TStep::SplitName},
    });

    // The only entry with a prepare hook, and the hook edits the notification's lines in place.
    // The "PRODUCT" argument matters because "PRODUCT NAME:" also contains "NAME:".
    all.push_back({
        .service = S::NorthStar,
        .displayName = "NorthStar Solutions",
        .phrases =
            {
                {.text = "NorthStar Solutions Order Notification:", .recognizedAt = 120, .startsAt = 150},
            },
        .ownOrderDate = true,
        .prepare = northStarPrepare,
        .rules =
            {
                {K::FirstName, LabelNotOn("NAME:", "PRODUCT")},
                {K::LastName, LabelNotOn("NAME:", "PRODUCT")},
                {K::Phone, Label("PHONE:")},
                {K::EMail, Label("E-MAIL:")},
                {K::Address1, Direct(northStarAddress)},
                {K::City, Label("CITY:")},
                {K::State, Label("STATE/PROVINCE:")},
                {K::Country, Label("COUNTRY:")},
                {K::ZipCode, Label("ZIP/POST CODE:")},
                {K::Price, Label("CHARGED:")},
                {K::Quantity, Label("QUANTITY:")},
                {K::Company, Label("ORGANIZATION:")},
                {K::Comments, Direct(northStarNotes)},
                {K::ApplicationName, Label("PRODUCT NAME:")},
                {K::OrderId, Label("ORDERID:")},
                {K::Address2, FixedEmpty()},
                {K::RegistrationCode, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::SplitName},
        .dateReader = slash("DATE:"),
    });

    // Two spellings of the sender, one phrase each, share recognition place 130. All four location
    // kinds read "Customer Location:", and LocationLine is among the steps.
    all.push_back({
        .service = S::RegNet,
        .displayName = "RegNet",
        .phrases =
            {
                {.text = "This notification was sent using RegNet's automated on-line system.",
                 .recognizedAt = 130,
                 .startsAt = 170},
                {.text = "This notification was sent using Reg.Net's automated on-line system.",
                 .recognizedAt = 130,
                 .startsAt = 180},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Customer Name:")},
                {K::LastName, Label("Customer Name:")},
                {K::Phone, Label("Customer Phone:")},
                {K::EMail, Label("Customer e-mail:")},
                {K::Address1, Label("Customer Address1:")},
                {K::Address2, Label("Customer Address2:")},
                {K::City, Label("Customer Location:")},
                {K::State, Label("Customer Location:")},
                {K::Country, Label("Customer Location:")},
                {K::ZipCode, Label("Customer Location:")},
                {K::Price, Label("To Author:")},
                {K::Quantity, Label("Quantity:")},
                {K::Company, Label("Customer Company:")},
                {K::Comments, Label("Comments to Author:", "Comments for the author:")},
                {K::ApplicationName, Label("Program:")},
                {K::OrderId, Label("Transaction #:")},
                {K::RegistrationCode, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::LocationLine, TStep::SplitName},
        .dateReader = slash("Order Date:"),
    });

    // The delimited form is read by columns, not by rules.
    all.push_back({
        .service = S::Delimited,
        .displayName = "Unknown",
        .dateReader = reader(TDateReaderKind::Column),
    });

    // City, State, Country and ZipCode are always the fixed text "Unparseable", and Price uses
    // AlwaysMissing. The date comes from a Dash reader after "Date:".
    all.push_back({
        .service = S::Kagi,
        .displayName = "Kagi",
        .phrases =
            {
                {.text = "Payment fee received:", .recognizedAt = 140, .startsAt = 190},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Registered-To:")},
                {K::LastName, Label("Registered-To:")},
                {K::EMail, Label("Email:")},
                {K::Address1, Label("Postal:")},
                {K::City, Fixed("Unparseable")},
                {K::State, Fixed("Unparseable")},
                {K::Country, Fixed("Unparseable")},
                {K::ZipCode, Fixed("Unparseable")},
                {K::Price, AlwaysMissing()},
                {K::Quantity, Fixed("1")},
                {K::OrderId, Label("TransactionID:")},
                {K::Phone, FixedEmpty()},
                {K::Address2, FixedEmpty()},
                {K::Company, FixedEmpty()},
                {K::RegistrationCode, FixedEmpty()},
                {K::Comments, FixedEmpty()},
                {K::ApplicationName, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::SplitName},
        .dateReader = reader(TDateReaderKind::Dash, "Date:"),
    });

    // Code 15 has no phrases, so first-line recognition never yields it, and hasRules is false.
    // ServiceDefinition also returns this entry for any code out of range.
    all.push_back({
        .service = S::Unrecognised,
        .displayName = "Unknown",
        .hasRules = false,
    });

    // Two phrases for two sender names share recognition place 150. No steps are listed, so names
    // come from separate First and Last labels.
    all.push_back({
        .service = S::SWReg,
        .displayName = "SWReg",
        .phrases =
            {
                {.text = "This order has been successfully processed by Soft Shop:",
                 .recognizedAt = 150,
                 .startsAt = 200},
                {.text = "This order has been successfully processed by SWREG:",
                 .recognizedAt = 150,
                 .startsAt = 210},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("First:")},
                {K::LastName, Label("Last:")},
                {K::Phone, Label("Phone:")},
                {K::EMail, Label("Email Address:")},
                {K::Address1, Label("Address1:")},
                {K::Address2, Label("Address2:")},
                {K::City, Label("City:")},
                {K::State, Label("State/Province:")},
                {K::Country, Label("Country:")},
                {K::ZipCode, Label("Zip/Postal Code:")},
                {K::Price, Label("Total:")},
                {K::Quantity, Label("Quantity:")},
                {K::Company, Label("Company Name:")},
                {K::RegistrationCode, Label("Keycode:")},
                {K::Comments, Label("Comments:")},
                {K::ApplicationName, Label("Product Title:")},
                {K::OrderId, Label("Order Number:")},
                {K::MiscInformation, FixedEmpty()},
            },
        .dateReader = textDate('D'),
    });

    // startsOnlyAboveAddress is set on this phrase alone. Price is fixed empty, so no amount is
    // read for this service.
    all.push_back({
        .service = S::GetSoftware,
        .displayName = "GetSoftware",
        .phrases =
            {
                {.text = "ORDERID:", .recognizedAt = 160, .startsAt = 220, .startsOnlyAboveAddress = true},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("FIRST:")},
                {K::LastName, Label("LAST:")},
                // An empty home phone line means the work phone is the one to use.
                {K::Phone, LabelByProbe("HOME_PHONE:\r\n", "WORK_PHONE:", "HOME_PHONE:")},
                {K::EMail, Label("EMAIL:")},
                {K::Address1, Label("ADDR1:")},
                {K::Address2, Label("ADDR2:")},
                {K::City, Label("ADDR3:")},
                {K::State, Label("STATE:")},
                {K::Country, Label("COUNTRY:")},
                {K::ZipCode, Label("ZIP:")},
                {K::Quantity, Fixed("1")},
                {K::Company, Label("COMPANY:")},
                {K::OrderId, Label("ORDERID:")},
                {K::Price, FixedEmpty()},
                {K::RegistrationCode, FixedEmpty()},
                {K::Comments, FixedEmpty()},
                {K::ApplicationName, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .dateReader = slash("ORDER_DATE:"),
    });

    // It is recognised late, at 170, but its start place of 90 comes early. It has no OrderId
    // rule, so RuleFor returns nullptr for that kind, and no steps are listed.
    all.push_back({
        .service = S::RegSoftSecond,
        .displayName = "RegSoft",
        .phrases =
            {
                {.text = "Product Name      :", .recognizedAt = 170, .startsAt = 90},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Name              :")},
                {K::LastName, Label("Name              :")},
                {K::Phone, Label("Phone             :")},
                {K::EMail, Label("Email             :")},
                {K::Address1, Label("Address1          :", "Address2             :")},
                {K::Address2, Label("Address2          :")},
                {K::City, Label("City              :")},
                {K::State, Label("State             :")},
                {K::Country, Label("Country           :")},
                {K::ZipCode, Label("Zip               :")},
                {K::Price, Label("Registration Fee  :")},
                {K::Quantity, Label("Quantity          :")},
                {K::Company, Label("Company           :")},
                {K::RegistrationCode, Label("Serial Number     :", "Serial Number\t\t\t\t:")},
                {K::Comments, Label("Learned about it from :")},
                {K::ApplicationName, Label("Product Name      :")},
                {K::MiscInformation, FixedEmpty()},
            },
        .dateReader = slash("Registration Date :"),
    });

    // Its phrase "Date/Time:" is placed at 180, ahead of Ziegler's "Time:" at 250, which every
    // such line also contains. The date is read from the same label with TwoChars years.
    all.push_back({
        .service = S::Celexis,
        .displayName = "Celexis",
        .phrases =
            {
                {.text = "Date/Time:", .recognizedAt = 180, .startsAt = 230},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Name:")},
                {K::LastName, Label("Name:")},
                {K::Phone, Label("Telephone:")},
                {K::EMail, Label("Email:")},
                {K::Address1, Label("Address:")},
                {K::City, Label("City:")},
                {K::State, Label("State:")},
                {K::Country, Label("Country:")},
                {K::ZipCode, Label("Postal Code:")},
                {K::Price, Label("Sale amount:")},
                {K::Quantity, Label("Qty:")},
                {K::Company, Label("Company:")},
                {K::RegistrationCode, Label("Unlock code:")},
                {K::ApplicationName, Label("Product:")},
                {K::MiscInformation, Label("Registration Number:")},
                {K::OrderId, Label("Order No.:")},
                {K::Address2, FixedEmpty()},
                {K::Comments, FixedEmpty()},
            },
        .steps = {TStep::QuantityBeforeAt, TStep::SplitName},
        .dateReader = slash("Date/Time:", TSlashYear::TwoChars),
    });

    // City and ZipCode both read the combined "Zip+City   :" line. This is the only entry with
    // rules for all four card kinds.
    all.push_back({
        .service = S::BernardDG,
        .displayName = "BernardDG",
        .phrases =
            {
                {.text = "Date       :", .recognizedAt = 190, .startsAt = 240},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Firstname  :")},
                {K::LastName, Label("Lastname   :")},
                {K::EMail, Label("E-Mail     :")},
                {K::Address1, Label("Street     :")},
                {K::City, Label("Zip+City   :")},
                {K::State, Label("State      :")},
                {K::Country, Label("Country    :")},
                {K::ZipCode, Label("Zip+City   :")},
                {K::Price, Label("Price      :")},
                {K::Quantity, Label("Quantity   :")},
                {K::Company, Label("Company    :")},
                {K::RegistrationCode, Label("Regcode:", "Registration Key:")},
                {K::Comments, Label("Heard About At:", "Heard About:")},
                {K::MiscInformation, Label("Version    :")},
                {K::CardNumber, Label("Card Number:")},
                {K::NameOnCard, Label("Card Name  :")},
                {K::CardType, Label("Card Type  :")},
                {K::CardValidThru, Label("Card Date  :")},
            },
        .steps = {TStep::ZipFirstWordAlwaysMissing, TStep::CityAfterFirstWord, TStep::PriceEuroOrPound},
        .dateReader = reader(TDateReaderKind::Dotted, "Date       :"),
    });

    // The display name and both phrases come from WebDomainServiceName. The bare name recognises
    // at 200, so a first line that contains it and matches no earlier place is taken as this
    // service.
    all.push_back({
        .service = S::WebDomain,
        .displayName = std::string(WebDomainServiceName()),
        .phrases =
            {
                {.text = std::string(WebDomainServiceName()), .recognizedAt = 200},
                {.text = "from " + std::string(WebDomainServiceName()), .startsAt = 280},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Name:")},
                {K::LastName, Label("Name:")},
                {K::Phone, Label("Telephone:")},
                {K::EMail, Label("Email:")},
                {K::Address1, Label("Billing Address 1:")},
                {K::Address2, Label("Billing Address 2:")},
                {K::City, Label("City:")},
                {K::State, Label("State:")},
                {K::Country, Label("Country:")},
                {K::ZipCode, Label("Postal Code:")},
                {K::Price, Label("Order Amount:")},
                {K::Quantity, Label("Copies ordered:")},
                {K::Company, Label("Company:")},
                {K::RegistrationCode, Label("Delivery Data:")},
                {K::Comments, Label("Where heard:")},
                {K::ApplicationName, Direct(webDomainProduct)},
                {K::OrderId, Label("Order ID:")},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::SplitName},
        .dateReader = textDate('C'),
    });

    // The e-mail and Address 2 come from the helper functions, and no dateReader is given.
    all.push_back({
        .service = S::ESellerate,
        .displayName = "ESellerate",
        .phrases =
            {
                {.text = "ESELLERATE ORDER NOTICE", .recognizedAt = 220, .startsAt = 270},
            },
        .rules =
            {
                {K::FirstName, Label("Name:")},
                {K::LastName, Label("Name:")},
                {K::EMail, Direct(eSellerateEmail)},
                {K::Address1, Label("Address 1:")},
                {K::Address2, Direct(eSellerateAddress2)},
                {K::Country, Label("Country:")},
                {K::Price, Label("Grand Total:")},
                {K::Quantity, Fixed("1")},
                {K::RegistrationCode, Label("Regcode:", "Registration Key:")},
                {K::Comments, Label("Heard About At:", "Heard About:")},
                {K::ApplicationName, Label("Product Name:")},
                {K::OrderId, Label("Order Number:")},
                {K::Phone, FixedEmpty()},
                {K::City, FixedEmpty()},
                {K::State, FixedEmpty()},
                {K::ZipCode, FixedEmpty()},
                {K::Company, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::SplitName},
    });

    // textDate('E') reads the date after "Trans Date:" rather than "Date:". This entry lists no
    // Quantity rule.
    all.push_back({
        .service = S::MystikMedia,
        .displayName = "Mystik Media",
        .phrases =
            {
                {.text = "MERCHANT:", .recognizedAt = 230, .startsAt = 250},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Name:")},
                {K::LastName, Label("Name:")},
                {K::Phone, Label("Phone:")},
                {K::EMail, Label("E-mail:")},
                {K::Address1, Label("Address:")},
                {K::City, Label("City:")},
                {K::State, Label("State:")},
                {K::Country, Label("Country:")},
                {K::ZipCode, Label("Zip Code:")},
                {K::Price, Label("Amount:")},
                {K::RegistrationCode, Label("Regcode:", "Registration Key:")},
                {K::OrderId, Label("Trans Code:")},
                {K::CardNumber, Label("Card Number:")},
                {K::CardType, Label("Type of Card:")},
                {K::CardValidThru, Label("Exp Date:")},
            },
        .steps = {TStep::SplitName},
        .dateReader = textDate('E'),
    });

    // Both name parts come from the one "Customer name: Last, First" line through presets. Phone,
    // address and Quantity rules are absent, so RuleFor returns nullptr for them.
    all.push_back({
        .service = S::ClickBank,
        .displayName = "ClickBank",
        .phrases =
            {
                {.text = "ClickBank", .recognizedAt = 210},
                {.text = "ClickBank Client ", .startsAt = 260},
            },
        .rules =
            {
                {K::FirstName, Preset(clickBankFirstName)},
                {K::LastName, Preset(clickBankLastName)},
                {K::EMail, Label("Customer email:")},
                {K::Country, Label("Country:")},
                {K::ZipCode, Label("Postal Code:")},
                {K::Price, Label("Link price:")},
                {K::ApplicationName, Label("Link Title:")},
                {K::OrderId, Label("Ticket number:")},
                {K::MiscInformation, FixedEmpty()},
            },
    });

    // The only entry with a Fax rule. The comments are the raw order-form stretch that
    // prismCommComments returns.
    all.push_back({
        .service = S::PrismComm,
        .displayName = "PrismComm",
        .phrases =
            {
                {.text = "prismcomm order notification", .recognizedAt = 240, .startsAt = 290},
            },
        .rules =
            {
                {K::FirstName, Label("Name:")},
                {K::LastName, Label("Name:")},
                {K::Phone, Label("phone:")},
                {K::EMail, Label("email:")},
                {K::Fax, Label("fax:")},
                {K::Address1, Label("Address1:")},
                {K::Address2, Label("Address2:")},
                {K::City, Label("city:")},
                {K::State, Label("state:")},
                {K::Country, Label("country:")},
                {K::ZipCode, Label("ZIP:")},
                {K::Company, Label("Company:")},
                {K::Comments, Direct(prismCommComments)},
            },
        .steps = {TStep::SplitName},
    });

    // Recognised, but nothing of its notifications can be read.
    all.push_back({
        .service = S::Ziegler,
        .displayName = "Ziegler",
        .phrases =
            {
                {.text = "Time:", .recognizedAt = 250, .startsAt = 300},
            },
        .hasRules = false,
    });

    // It is recognised late, at 270, but its start place of 20 is second only to Netsales.
    all.push_back({
        .service = S::PocketGear,
        .displayName = "PocketGear",
        .phrases =
            {
                {.text = "The order, (see below) has been received", .recognizedAt = 270, .startsAt = 20},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Customer")},
                {K::LastName, Label("Customer")},
                {K::EMail, Direct(pocketGearEmail)},
                {K::Address1, Direct(pocketGearAddress)},
                {K::Country, Preset(pocketGearCountry)},
                {K::Price, Label("Subtotal:")},
                {K::OrderId, Label("Order/Part #")},
            },
        .steps = {TStep::SplitName, TStep::CountryByName},
        .dateReader = slash("Date\t\t\t\t\t", TSlashYear::UpToSpace),
    });

    // "maker of" alone is not enough, so the first line must also contain "Congratulations". The
    // date comes from a PurchaseLine reader with no label.
    all.push_back({
        .service = S::Handango,
        .displayName = "Handango",
        .phrases =
            {
                {.text = "maker of", .recognizedAt = 260, .startsAt = 330, .alsoOnLine = "Congratulations"},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Billed to:")},
                {K::LastName, Label("Billed to:")},
                {K::Phone, Label("Phone:")},
                {K::EMail, Label("Email:")},
                {K::Address1, Direct(handangoAddress)},
                {K::Country, Preset(handangoCountry)},
                {K::Price, Label("Price:")},
                {K::RegistrationCode, Label("Registration Key:")},
                {K::MiscInformation, Label("Device Type:")},
                {K::OrderId, Label("Transaction:")},
            },
        .steps = {TStep::SplitName},
        .dateReader = reader(TDateReaderKind::PurchaseLine),
    });

    // The date label is the whole greeting line, and it names the mm-dd-yyyy order, which matches
    // dayFirst false.
    all.push_back({
        .service = S::Shopthings,
        .displayName = "Shopthings",
        .phrases =
            {
                {.text = "Sales Order:", .recognizedAt = 280, .startsAt = 320},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("Delivery Name:", "Bill Name:")},
                {K::LastName, Label("Delivery Name:", "Bill Name:")},
                {K::Phone, Label("Delivery Phone:", "Bill Phone:")},
                {K::EMail, Label("Bill Email:")},
                {K::Address1, Label("Delivery Address:", "Bill Address:")},
                {K::City, Label("Delivery City:", "Bill City:")},
                {K::Country, Label("Delivery Country:", "Bill Country:")},
                {K::ZipCode, Label("Delivery ZIP:", "Bill ZIP:")},
                {K::Price, Label("Total Price: USD")},
                {K::Quantity, Label("Quantity   :")},
                {K::ApplicationName, Label("Name       :")},
                {K::OrderId, Label("Sales Order:")},
                {K::Address2, FixedEmpty()},
                {K::State, FixedEmpty()},
                {K::Company, FixedEmpty()},
                {K::RegistrationCode, FixedEmpty()},
                {K::Comments, FixedEmpty()},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::QuantityBeforePoint, TStep::SplitName},
        .dateReader = fixedPosition("We have an order for you! Transaction date (mm-dd-yyyy):", false),
    });

    // No dateReader is given, and the e-mail comes from the notification's second line rather than
    // from a label.
    all.push_back({
        .service = S::PayPal,
        .displayName = "PayPal",
        .phrases =
            {
                {.text = "This email confirms that you have received a Payment",
                 .recognizedAt = 290,
                 .startsAt = 310},
            },
        .rules =
            {
                {K::FirstName, Label("Buyer:")},
                {K::LastName, Label("Buyer:")},
                {K::EMail, Direct(payPalEmail)},
                {K::Address1, Direct(payPalShipping)},
                {K::Country, Preset(payPalShipping)},
                {K::Price, Label("Amount:")},
                {K::ApplicationName, Label("Item/Product Name:")},
                {K::OrderId, Label("Sales Order:")},
            },
        .steps = {TStep::SplitName, TStep::CountryByName},
    });

    // The last entry, code 31. Its price comes from customSystemPrice, with PriceUsMarker as the
    // only step.
    all.push_back({
        .service = S::CustomSystem,
        .displayName = "Custom System",
        .phrases =
            {
                {.text = "*** Custom Transaction Identification ***", .recognizedAt = 300, .startsAt = 340},
            },
        .ownOrderDate = true,
        .rules =
            {
                {K::FirstName, Label("First Name:")},
                {K::LastName, Label("Last Name:")},
                {K::Phone, Label("Phone:")},
                {K::EMail, Label("Email Address:")},
                {K::Address1, Label("Address1:")},
                {K::City, Label("City:")},
                {K::State, Label("State/Province:")},
                {K::Country, Label("Country:")},
                {K::ZipCode, Label("Zip/Postal Code:")},
                {K::Price, Direct(customSystemPrice)},
                {K::Quantity, Label("Quantity:")},
                {K::RegistrationCode, Label("Regcode:", "Registration Key:")},
                {K::Comments, Label("Heard About At:", "Heard About:")},
                {K::ApplicationName, Label("Product Name:")},
                {K::NameOnCard, Label("Name On Card:")},
                {K::MiscInformation, FixedEmpty()},
            },
        .steps = {TStep::PriceUsMarker},
        .dateReader = textDate('B'),
    });

    // 32 entries, and ServiceRegistry checks this count against kServiceCount.
    return all;
}

} // namespace

// A linear scan returns the first rule for the kind, so a duplicate kind later in the list is
// never seen. A kind with no rule gives nullptr, which callers must handle. The pointer stays
// valid for the program's life because the definitions live in the static registry.
const TFieldRule* TServiceDefinition::RuleFor(TFieldKind kind) const
{
    for (const auto& [k, rule] : rules)
        if (k == kind)
            return &rule;
    return nullptr;
}

const std::vector<TServiceDefinition>& ServiceRegistry()
{
    // Built on the first call, and C++ initialises this static exactly once even with concurrent
    // callers. A misplaced entry or a wrong count aborts at that moment, before any lookup can
    // index the vector.
    static const std::vector<TServiceDefinition> registry = [] {
        std::vector<TServiceDefinition> all = buildRegistry();
        // Indexed by code: a definition out of place is a programming error.
        for (std::size_t i = 0; i < all.size(); ++i)
            if (static_cast<std::size_t>(all[i].service) != i)
                std::abort();
        // With every index matched, this requires kServiceCount to equal the 32 entries pushed, so
        // each code below kServiceCount has its own definition.
        if (all.size() != static_cast<std::size_t>(kServiceCount))
            std::abort();
        return all;
    }();
    return registry;
}

namespace {

// The phrases with a place given by `place`, in the order of their places.
// Phrases of one service may share a place (either one recognises it); two
// services at one place would leave the order to chance, a programming error.
std::vector<TPlacedPhrase> placedPhrases(int TSignaturePhrase::*place)
{
    // Pairs each phrase's place with a pointer to the phrase. The pointers point into the static
    // registry and so never dangle. A place of zero or less leaves the phrase out of the list.
    std::vector<std::pair<int, TPlacedPhrase>> placed;
    for (const TServiceDefinition& def : ServiceRegistry())
        for (const TSignaturePhrase& phrase : def.phrases)
            if (phrase.*place > 0)
                placed.push_back({phrase.*place, {&phrase, def.service}});
    // stable_sort keeps the registry's order among equal places, so two phrases of one service at
    // one place stay in the order they are listed.
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<TPlacedPhrase> ordered;
    for (std::size_t i = 0; i < placed.size(); ++i) {
        // After sorting, equal places sit next to each other, so comparing neighbours finds every
        // clash. Example: PSL's two phrases, both at 10, pass, while a phrase of a second service
        // at 10 would abort.
        if (i > 0 && placed[i].first == placed[i - 1].first &&
            placed[i].second.service != placed[i - 1].second.service)
            std::abort();
        ordered.push_back(placed[i].second);
    }
    return ordered;
}

} // namespace

const std::vector<TPlacedPhrase>& RecognitionPhrases()
{
    // Built once from recognizedAt. The first call also triggers ServiceRegistry's checks.
    static const std::vector<TPlacedPhrase> phrases = placedPhrases(&TSignaturePhrase::recognizedAt);
    return phrases;
}

const std::vector<TPlacedPhrase>& StartMarkers()
{
    // Built the same way from startsAt. The two orders are independent: PocketGear is 27th in
    // recognition order but second among the start markers.
    static const std::vector<TPlacedPhrase> markers = placedPhrases(&TSignaturePhrase::startsAt);
    return markers;
}

const TServiceDefinition& ServiceDefinition(TService service)
{
    const auto& all = ServiceRegistry();
    // Codes outside 0 to 31 fall back to the Unrecognised entry at index 15, so a caller always
    // gets a definition. Example: code 40 yields Unrecognised.
    const int code = static_cast<int>(service);
    if (code < 0 || code >= static_cast<int>(all.size()))
        return all[static_cast<std::size_t>(TService::Unrecognised)];
    return all[static_cast<std::size_t>(code)];
}

} // namespace tv::importrules
