/*
 * Runs the import readers over one hand-made notification file per service. Each ServiceCase names
 * the file, the service it must be recognised as, and the values and found flags ExtractField must
 * give for selected field kinds. A value-parameterised suite splits, recognises and extracts each
 * file, checks the date ReadOrderDate returns, and replays the file cut short at many points to
 * check that no reader breaks on truncated text. Two plain tests keep the case table in step with
 * the fixture directory, and check that all fixtures joined into one mail split back into their
 * services in table order. loadNotification puts the web domain name into a fixture's "@DOMAIN@"
 * placeholder before any test reads it.
 */
#include "ImportTestSupport.h"
#include "import/FieldRules.h"
#include "import/OrderDate.h"
#include "import/Recognition.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

using tv::TFieldKind;
using tv::TService;
using K = tv::TFieldKind;

namespace {

// Expected outcome of one ExtractField call: value is what must land in the out parameter and
// found is the expected return. found defaults to true, so only the rows reported missing spell it
// out; an empty value with found true means the field was located but empty.
struct Field
{
    TFieldKind kind;
    std::string value;
    bool found = true;
};

// file is a name inside the notifications fixture directory. fields lists only the kinds worth
// checking for that service, not every kind.
struct ServiceCase
{
    const char* file;
    TService service;
    std::vector<Field> fields;
};
// gtest calls this PrintTo when a parameterised test fails, so the failure names the fixture file
// instead of printing the struct as raw bytes.
void PrintTo(const ServiceCase& c, std::ostream* os)
{
    *os << c.file;
}

// One hand-made notification per service (tests/fixtures/import/notifications)
// and what it must yield. Values are what the import stores, after every
// normalisation step.
const std::vector<ServiceCase>& serviceCases()
{
    // A function-local static builds the table once, on first use. The suite instantiation and
    // both plain tests read the same vector. AFileOfManyNotificationsSplitsBackIntoTheServices
    // concatenates the files in this order and expects the services back in it.
    // EveryFixtureFileHasItsCase sorts a copy, so for that test the order is free.
    static const std::vector<ServiceCase> cases = {
        {"00-psl.txt",
         TService::PSL,
         {{K::FirstName, "John"}, // split from "Name:" and capitalised
          {K::LastName, "Smith"},
          {K::Phone, "555-0100"}, // the alternative label
          {K::EMail, "john.smith@example.com"},
          {K::Address1, "12 Main Street"},
          {K::Address2, "Suite 4"},
          {K::Country, "United States"},
          {K::ZipCode, "62701"},
          {K::Price, "$29.95"},
          {K::Quantity, "1"},
          {K::Company, "Smith Consulting"},
          {K::ApplicationName, "PocketTally"},
          {K::OrderId, "PSL-99812"},
          {K::RegistrationCode, ""},
          {K::Fax, ""}}},
        {"01-register-now.txt",
         TService::RegisterNow,
         {{K::FirstName, "Mary"},
          {K::LastName, "O'Neil"}, // mixed case stays
          {K::Price, "$41.90"},    // not from the "SubTotal:" line above it
          {K::Quantity, "2"},
          {K::Country, "United Kingdom"},
          {K::State, ""},
          {K::ZipCode, "SW1A 1AA"},
          {K::RegistrationCode, "PT-1234-5678"},
          {K::Comments, "a friend"},
          {K::ApplicationName, "PocketTally"},
          {K::MiscInformation, "SN-42"},
          {K::OrderId, "RN-100234"},
          {K::NameOnCard, "MARY O NEIL"}}},
        {"02-netsales.txt",
         TService::Netsales,
         {{K::FirstName, "Peter"},
          {K::LastName, "Miller"},
          {K::EMail, "peter@example.de"},
          {K::Address1, "Hauptstrasse 5 10115 Berlin DE"},
          {K::Country, "Germany"},
          {K::City, ""},
          {K::State, ""},
          {K::ZipCode, ""},
          {K::Price, "$19.95"},
          {K::Company, "Miller GmbH"},
          {K::Comments, "please invoice"},
          {K::OrderId, "NS-5521"}}},
        {"03-digibuy.txt",
         TService::DigiBuy,
         {{K::FirstName, "Anna"},
          {K::LastName, "Berg"},
          {K::City, "Springfield"},
          {K::ZipCode, "62701"},
          {K::State, "IL"},
          {K::Country, "United States"},
          {K::Price, "$24.95"},
          {K::RegistrationCode, "PT-9999"},
          {K::ApplicationName, "PocketTally"},
          {K::OrderId, "DB-7781"}}},
        {"04-uksharereg.txt",
         TService::UKShareReg,
         {{K::FirstName, "Oliver"},
          {K::LastName, "Twist"},
          {K::City, "London"},
          {K::State, "Greater London"},
          {K::ZipCode, "NW1 6XE"},
          {K::Country, "United Kingdom"},
          {K::Price, "$16.4"}, // GBP 10.00 at 1.64
          {K::Company, ""},
          {K::Phone, ""},
          {K::OrderId, "UK-3001"}}},
        {"05-shareit-german.txt",
         TService::ShareItGerman,
         {{K::FirstName, "Klaus"},
          {K::LastName, "M\xFCller"},
          {K::City, "M\xFCnchen"},
          {K::ZipCode, ""}, // no PLZ line: empty, yet found
          {K::State, ""},
          {K::Country, "Germany"},
          {K::Price, "Euro12,50"},
          {K::Quantity, "3"},
          {K::Comments, "none"},
          {K::MiscInformation, "Firma Beispiel"},
          {K::OrderId, "123456"}}},
        {"06-regsoft-first.txt",
         TService::RegSoftFirst,
         {{K::FirstName, "Li"},
          {K::LastName, "Wei"},
          {K::Address1, "5 Long Road"},
          {K::Country, "United States"},
          {K::Price, "$19.95"},
          {K::RegistrationCode, "SER-77"},
          {K::Comments, "search engine"},
          {K::ApplicationName, "PocketTally"},
          {K::OrderId, "RS-1001"}}},
        {"07-yaskifo.txt",
         TService::Yaskifo,
         {{K::FirstName, "Jean"},
          {K::LastName, "Dupont"},
          {K::Country, "France"},
          {K::ZipCode, "75002"},
          {K::Price, "Euro15"}, // 100 francs at 0.15
          {K::Comments, "merci"},
          {K::OrderId, "Y-889"}}},
        {"08-shareit-english.txt",
         TService::ShareItEnglish,
         {{K::FirstName, "Sue"},
          {K::LastName, "Brown"},
          {K::State, "IL"},
          {K::ZipCode, "62701"},
          {K::Country, "United States"},
          {K::Price, "$39.90"},
          {K::Quantity, "2"},
          {K::MiscInformation, "Acme Inc."},
          {K::OrderId, "654321"}}},
        {"09-software-library.txt",
         TService::SoftwareLibrary,
         {{K::FirstName, "Ken"},
          {K::LastName, "Adams"},
          {K::Country, "United States"},
          {K::ZipCode, "62701"},
          {K::Price, "$19.95"},
          {K::Quantity, "1"},
          {K::OrderId, "T-555"}}},
        {"10-qwerks.txt",
         TService::Qwerks,
         {{K::FirstName, "Tom"}, // not from "Company Name:"
          {K::LastName, "Hanks"},
          {K::Company, "Hanks Ltd"},
          {K::Address1, "12 Main St\r\nSpringfield IL 62701 "},
          {K::Country, "United States"},
          {K::City, ""},
          {K::Price, "$14.95"},
          {K::RegistrationCode, "QW-1"},
          {K::OrderId, "Q-42"}}},
        {"11-northstar.txt",
         TService::NorthStar,
         {{K::FirstName, "Alice"}, // not from "PRODUCT NAME:"
          {K::LastName, "Cooper"},
          {K::Address1, "1 Rock Road\r\nApt 3"}, // not the "IP ADDRESS" line
          {K::City, "Detroit"},
          {K::Country, "United States"},
          {K::Comments, "Please send the key."},
          {K::ApplicationName, "PocketTally"},
          {K::Price, "$19.95"},
          {K::OrderId, "NS-900"}}},
        {"12-regnet.txt",
         TService::RegNet,
         {{K::FirstName, "Bob"},
          {K::LastName, "Dylan"},
          {K::City, "Duluth"},
          {K::State, "MN"},
          {K::ZipCode, "55802"},
          {K::Country, "United States"},
          {K::Price, "$17.50"},
          {K::Comments, "great tool"},
          {K::ApplicationName, "PocketTally"},
          {K::OrderId, "RN-77"}}},
        {"14-kagi.txt",
         TService::Kagi,
         {{K::FirstName, "Eve"},
          {K::LastName, "Online"},
          {K::Address1, "8 Harbour Rd"},
          {K::City, "Unparseable"},
          {K::State, "Unparseable"},
          {K::Country, "Unparseable"},
          {K::ZipCode, "Unparseable"},
          {K::Price, "", false},
          {K::Quantity, "1"},
          {K::OrderId, "KG-31337"}}},
        {"16-swreg.txt",
         TService::SWReg,
         {{K::FirstName, "Dan"},
          {K::LastName, "Brown"},
          {K::ZipCode, "02101"},
          {K::Country, "United States"},
          {K::Price, "$19.95"},
          {K::RegistrationCode, "KEY-1"},
          {K::ApplicationName, "PocketTally"},
          {K::OrderId, "SW-1"}}},
        {"17-getsoftware.txt",
         TService::GetSoftware,
         {{K::FirstName, "Carol"},
          {K::Phone, "555-0188"}, // the home phone line is empty
          {K::City, "Brooklyn"},
          {K::Country, "United States"},
          {K::Price, ""},
          {K::Quantity, "1"},
          {K::OrderId, "GS-12"}}},
        {"18-regsoft-second.txt",
         TService::RegSoftSecond,
         {{K::FirstName, "Ian Curtis"}, // this form's name is not split
          {K::Address1, "1 Joy Road"},
          {K::Country, "United Kingdom"},
          {K::Price, "$19.95"},
          {K::RegistrationCode, "SER-88"},
          {K::Comments, "radio"},
          {K::ApplicationName, "PocketTally"}}},
        {"19-celexis.txt",
         TService::Celexis,
         {{K::FirstName, "Grace"},
          {K::LastName, "Hopper"},
          {K::Quantity, "2"},
          {K::Country, "United States"},
          {K::Price, "$39.90"},
          {K::RegistrationCode, "UNL-5"},
          {K::MiscInformation, "REG-5"},
          {K::OrderId, "CX-5"}}},
        {"20-bernarddg.txt",
         TService::BernardDG,
         {{K::FirstName, "Hans"},
          {K::ZipCode, "12345", false}, // read, but always reported missing
          {K::City, "Berlin"},
          {K::Country, "Germany"},
          {K::Price, "Euro24.95"},
          {K::MiscInformation, "2.1"},
          {K::CardNumber, "XXXX-1111"},
          {K::NameOnCard, "HANS MEIER"},
          {K::CardType, "VISA"},
          {K::CardValidThru, "12/04"},
          {K::RegistrationCode, "BDG-1"}}},
        {"21-web-domain.txt",
         TService::WebDomain,
         {{K::FirstName, "Henry"},
          {K::LastName, "Ford"},
          {K::ApplicationName, "PocketTally 2.0"},
          {K::Country, "United States"},
          {K::Price, "$19.95"},
          {K::Quantity, "1"},
          {K::RegistrationCode, "KEY-21"},
          {K::Comments, "newspaper"},
          {K::OrderId, "BN-1"}}},
        {"22-esellerate.txt",
         TService::ESellerate,
         {{K::FirstName, "Ivy"},
          {K::LastName, "Lee"},
          {K::EMail, "ivy@example.com"},
          {K::Address2, "Unit 5\r\nSpringfield"},
          {K::Country, "United States"},
          {K::Price, "$19.95"},
          {K::RegistrationCode, "ES-KEY"},
          {K::Comments, "web"},
          {K::City, ""}}},
        {"23-mystik-media.txt",
         TService::MystikMedia,
         {{K::FirstName, "Jack"},
          {K::LastName, "White"},
          {K::ZipCode, "48201"},
          {K::Price, "$19.95"},
          {K::CardType, "VISA"},
          {K::CardValidThru, "01/05"},
          {K::RegistrationCode, "MM-KEY"},
          {K::OrderId, "MM-1"}}},
        {"24-clickbank.txt",
         TService::ClickBank,
         {{K::FirstName, "Jane"}, // "Last, First" in capitals
          {K::LastName, "Smith"},
          {K::EMail, "jane@example.com"},
          {K::Country, "United States"},
          {K::Price, "$19.95"},
          {K::ApplicationName, "PocketTally"},
          {K::OrderId, "CB-1"},
          {K::Phone, ""}}},
        {"25-prismcomm.txt",
         TService::PrismComm,
         {{K::FirstName, "Kim"},
          {K::LastName, "Deal"},
          {K::Fax, "555-0223"},
          {K::City, "Dayton"},
          {K::Comments, "pcs: 2\r\nedition: pro\r\n"},
          {K::Price, ""},
          {K::Quantity, ""}}},
        {"26-ziegler.txt",
         TService::Ziegler,
         {{K::FirstName, "", false}, {K::EMail, "", false}, {K::Fax, "", false}}},
        {"27-pocketgear.txt",
         TService::PocketGear,
         {{K::FirstName, "Liz"},
          {K::LastName, "Phair"},
          {K::EMail, "liz@example.com"},
          {K::Address1, "  Liz Phair  1 Guyville Rd  Chicago, IL 60601  USA  "},
          {K::Country, "United States"},
          {K::Price, "$19.95"},
          {K::OrderId, "PG-1"}}},
        {"28-handango.txt",
         TService::Handango,
         {{K::FirstName, "Liam"},
          {K::LastName, "Gallagher"},
          {K::Address1, "Friedrichstr. 1, 10115 Berlin Germany"},
          {K::Country, "Germany"},
          {K::Price, "$9.95"},
          {K::MiscInformation, "Palm OS"},
          {K::OrderId, "HG-1"}}},
        {"29-shopthings.txt",
         TService::Shopthings,
         {{K::FirstName, "Noel"}, // the billing name when there is no delivery name
          {K::LastName, "Gallagher"},
          {K::Quantity, "1"},
          {K::Price, "$19.95"},
          {K::Country, "United Kingdom"},
          {K::ApplicationName, "PocketTally"},
          {K::OrderId, "ST-1"}}},
        {"30-paypal.txt",
         TService::PayPal,
         {{K::FirstName, "Thom"},
          {K::LastName, "Yorke"},
          {K::EMail, "thom@example.com"}, // bare address out of "(...)"
          {K::Address1, "Thom Yorke  1 Creep Lane  Oxford OX1 1AA  United Kingdom  "},
          {K::Country, "United Kingdom"},
          {K::Price, "$19.95 USD"},
          {K::ApplicationName, "PocketTally"},
          {K::OrderId, "", false}}},
        {"31-custom-system.txt",
         TService::CustomSystem,
         {{K::FirstName, "Kate"},
          {K::LastName, "Bush"},
          {K::Price, "19.95 "}, // no currency sign, nothing trimmed
          {K::Country, "United Kingdom"},
          {K::RegistrationCode, "CS-KEY"},
          {K::Comments, "radio"},
          {K::NameOnCard, "KATE BUSH"}}},
    };
    return cases;
}

// Only the first "@DOMAIN@" is replaced. A file without the placeholder is returned exactly as
// read.
std::string loadNotification(const char* file)
{
    std::string text = importtest::fixture(std::string("notifications/") + file);
    const std::string placeholder = "@DOMAIN@";
    if (const auto p = text.find(placeholder); p != std::string::npos)
        text.replace(p, placeholder.size(), tv::WebDomainServiceName());
    return text;
}

// One case per fixture file, named after it ("00-psl.txt" -> "00_psl").
class ServiceFixture : public ::testing::TestWithParam<ServiceCase>
{
};

// gtest parameter names may hold only letters, digits and underscores, so the extension is cut at
// the last '.' and each '-' becomes '_'. For example, "16-swreg.txt" gives "16_swreg".
std::string caseName(const ::testing::TestParamInfo<ServiceCase>& info)
{
    std::string name = info.param.file;
    name.erase(name.rfind('.'));
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

} // namespace

TEST_P(ServiceFixture, YieldsItsFields)
{
    const ServiceCase& c = GetParam();
    const std::string text = loadNotification(c.file);
    // SplitLastNotification takes the last notification off the source and leaves the rest. A
    // non-empty source afterwards means a line inside the fixture was taken for a start line.
    tv::TNotificationSource source(text);
    tv::TNotification n;
    tv::SplitLastNotification(source, n);
    EXPECT_TRUE(source.Empty()) << "the notification was cut in two";
    // ASSERT rather than EXPECT: with the wrong service, every field check below would fail for an
    // unrelated reason.
    ASSERT_EQ(tv::RecognizeService(n), c.service);
    for (const Field& f : c.fields) {
        // Seeding the value with "stale" shows that ExtractField writes the out value even when it
        // reports the field missing.
        std::string value = "stale";
        const bool found =
            tv::ExtractField(importtest::smallCountryTable(), n, c.service, f.kind, ';', value);
        // The kind is printed both by name and by number, because some kinds have an empty name.
        EXPECT_EQ(value, f.value) << tv::FieldKindName(f.kind) << " (kind " << static_cast<int>(f.kind)
                                  << ")";
        EXPECT_EQ(found, f.found) << tv::FieldKindName(f.kind) << " (kind " << static_cast<int>(f.kind)
                                  << ")";
    }
}

TEST(ImportServices, EveryFixtureFileHasItsCase)
{
    // The directory comes from a build-time macro joined to "/notifications" by string-literal
    // concatenation, so the macro must expand to a string literal.
    const QDir dir(QStringLiteral(TALLYVANE_IMPORT_FIXTURE_DIR "/notifications"));
    std::vector<std::string> files;
    // entryList returns the names sorted, and the table's names are sorted before the comparison.
    // A file without a case, or a case without a file, therefore fails, whatever order the table
    // uses.
    for (const QString& f : dir.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name))
        files.push_back(f.toStdString());
    std::vector<std::string> covered;
    for (const ServiceCase& c : serviceCases())
        covered.emplace_back(c.file);
    std::sort(covered.begin(), covered.end());
    EXPECT_EQ(files, covered);
}

// Builds one mail from a header followed by every fixture in table order. It then takes
// notifications off the end until the source is empty.
TEST(ImportServices, AFileOfManyNotificationsSplitsBackIntoTheServices)
{
    // The header lines come before the first start line, so they end up as a notification of their
    // own.
    std::string file = "From: orders@example.net\r\n\r\n";
    std::vector<TService> expected;
    for (const ServiceCase& c : serviceCases()) {
        file += loadNotification(c.file) + "\r\n";
        expected.push_back(c.service);
    }
    tv::TNotificationSource source(file);
    std::vector<TService> found;
    while (!source.Empty()) {
        tv::TNotification n;
        tv::SplitLastNotification(source, n);
        // Inserting at the front undoes the back-to-front order in which SplitLastNotification
        // hands the notifications out, so found ends in file order.
        found.insert(found.begin(), tv::RecognizeService(n));
    }
    // The mail header above the first start line is a notification of its own;
    // UKShareReg's first line is no start line, so it joins the notification above.
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front(), TService::Unrecognised);
    found.erase(found.begin());
    std::vector<TService> withoutUk;
    for (TService s : expected)
        if (s != TService::UKShareReg)
            withoutUk.push_back(s);
    EXPECT_EQ(found, withoutUk);
}

TEST_P(ServiceFixture, YieldsItsOrderDate)
{
    // Every hand-made notification was placed on 5 March 2002; services
    // without a date of their own keep the date the caller passes in.
    const ServiceCase& c = GetParam();
    // The clock is given a date unlike both 5 March 2002 and the fallback. A date taken from the
    // clock, rather than from the notification or the fallback, therefore cannot match.
    importtest::FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(15, 30)));
    const QDateTime fallback(QDate(2001, 1, 1), QTime(0, 0));
    // The notification is made with notificationOf rather than through the TNotificationSource
    // splitting used in YieldsItsFields.
    tv::TNotification n = importtest::notificationOf(loadNotification(c.file));
    // Whether a date is expected is decided through the display name, so this test depends on the
    // same name lists RecognitionTest pins.
    const bool ownDate = tv::HasOwnOrderDate(tv::ServiceName(c.service));
    // The expected time is midnight, so a date read from the notification must carry no time of
    // day.
    EXPECT_EQ(tv::ReadOrderDate(n, c.service, fallback, ';'),
              ownDate ? QDateTime(QDate(2002, 3, 5), QTime(0, 0)) : fallback);
}

TEST_P(ServiceFixture, CutOffAnywhereNeverBreaksTheReaders)
{
    // Mails arrive truncated; every reader must cope with a notification cut
    // anywhere (labels without values, markers without their end).
    const ServiceCase& c = GetParam();
    importtest::FixedClock clock(QDateTime(QDate(2026, 12, 13), QTime(15, 30)));
    const std::string text = loadNotification(c.file);
    // The cuts step by three bytes from 0 while cut is at most the size, so the empty text is
    // always tried. The full text is reached only when its length is a multiple of 3. For example,
    // a 10-byte text is cut at 0, 3, 6 and 9 only.
    for (std::size_t cut = 0; cut <= text.size(); cut += 3) {
        tv::TNotification n = importtest::notificationOf(text.substr(0, cut));
        // Every kind from 0 up to kFieldKindCount - 1 is tried, not only the ones the table lists,
        // so kinds a service never reads are covered too.
        for (int kind = 0; kind < tv::kFieldKindCount; ++kind) {
            std::string value = "stale";
            const bool found = tv::ExtractField(importtest::smallCountryTable(), n, c.service,
                                                static_cast<TFieldKind>(kind), ';', value);
            // BernardDG's ZIP is the one field reported missing with its value kept.
            const bool keepsValue =
                c.service == TService::BernardDG && static_cast<TFieldKind>(kind) == TFieldKind::ZipCode;
            // This is the rule being kept: a field reported missing leaves an empty value, with
            // the single exception above. The next check adds that the value is written on every
            // call, since "stale" must never survive.
            if (!found && !keepsValue) {
                ASSERT_EQ(value, "") << "cut at " << cut << " kind " << kind;
            }
            ASSERT_NE(value, "stale");
        }
        // With a valid fallback passed in, the date must stay valid however much of the date text
        // was cut off.
        const QDateTime date =
            tv::ReadOrderDate(n, c.service, QDateTime(QDate(2001, 1, 1), QTime(0, 0)), ';');
        ASSERT_TRUE(date.isValid()) << "cut at " << cut;
    }
}

// caseName gives each test its file-based suffix, so a run reports names such as
// ImportServices/ServiceFixture.YieldsItsFields/16_swreg.
INSTANTIATE_TEST_SUITE_P(ImportServices, ServiceFixture, ::testing::ValuesIn(serviceCases()), caseName);
