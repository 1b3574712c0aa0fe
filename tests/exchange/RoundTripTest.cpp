// Our own delimited export, read back by the delimited import.

#include "ExchangeTestSupport.h"

#include "core/Clock.h"
#include "core/DayNumber.h"
#include "core/SharewareApp.h"
#include "exchange/CustomerExport.h"
#include "exchange/DelimitedWriter.h"
#include "import/ImportDriver.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace exchangetest;

namespace {

// Everything the format carries, with values from outside ASCII, formulas and
// amounts with grouping; no value holds a separator character or a line break.
void fillCarriedValues(tv::TSharewareApp* app)
{
    tv::TKunde* ann = addCustomer(app, "Ann", "Lee", "ann@example.com");
    ann->SetCompany("Acme Inc.");
    ann->SetAddress("Main St 1");
    ann->SetCity("Berlin");
    ann->SetZip("10115");
    ann->SetState("BE");
    ann->SetCountry("Germany");
    ann->SetPhone("+49 30 1234");
    ann->SetRegistrationDate(tv::dayFromQDate(QDate(2024, 3, 5)));
    ann->SetRegistrationKeys("KEY-1 KEY-2");
    ann->SetLicenses(2);
    ann->SetComments("pays by invoice, every year");
    ann->SetPriceCents(123450);

    tv::TKunde* zoe = addCustomer(app, "Zo\xEB", "M\xFCller", "zoe@example.de");
    zoe->SetCompany("@Home");
    zoe->SetAddress("Rue de l'\xC9glise 3");
    zoe->SetCity("Gen\xE8ve");
    zoe->SetCountry("Switzerland");
    zoe->SetPhone("-");
    zoe->SetRegistrationDate(0);
    zoe->SetComments("=1+1");
    zoe->SetPriceCents(0);

    tv::TKunde* bob = addCustomer(app, "+Bob", "-cmd", "bob@example.com");
    bob->SetCompany("'=stays with its apostrophe");
    bob->SetRegistrationDate(tv::dayFromQDate(QDate(1999, 12, 31)));
    bob->SetLicenses(-1);
    bob->SetPriceCents(-1250);

    tv::TKunde* big = addCustomer(app, "Big", "Spender", "big@example.com");
    big->SetRegistrationDate(tv::dayFromQDate(QDate(2030, 1, 2)));
    big->SetLicenses(1000);
    big->SetPriceCents(13107199); // the largest fee the import's single-precision amounts hold to the cent

    addCustomer(app, "No", "Address", "")->SetRegistrationDate(tv::dayFromQDate(QDate(2020, 2, 29)));
    // The import gives a buyer it knows by address the number he has.
    app->list()->AssignCustomerNumbers(app);
}

// The values a line carries, as the import gives them back: its address
// gets the blank of the empty second address line.
std::vector<std::string> carried(const tv::TKunde& c, bool imported)
{
    return {c.FirstName(),
            c.LastName(),
            c.Company(),
            c.EMail(),
            imported ? c.Address() : c.Address() + " ",
            c.City(),
            c.Zip(),
            c.State(),
            c.Country(),
            c.Phone(),
            tv::formatIsoDay(c.RegistrationDate()),
            c.RegistrationKeys(),
            std::to_string(c.Licenses()),
            c.Comments(),
            std::to_string(c.PriceCents())};
}

struct RoundTripCase
{
    const char* name;
    std::string separator;
    bool header;
};

void PrintTo(const RoundTripCase& c, std::ostream* os)
{
    *os << c.name;
}

class RoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
protected:
    // Exports `from` and imports the file into `into`.
    tv::TImportResult exportAndImport(tv::TSharewareApp* from, tv::TSharewareApp* into,
                                      const std::string& separator, bool header)
    {
        tv::TExportOptions o;
        o.groups.fill(true);
        o.subscribersOnly = false;
        o.header = header;
        o.separator = separator;
        const tv::TExportContent content = tv::BuildExport(tv::TExportKind::Customers, *list, from, o);
        EXPECT_FALSE(content.refusal);
        const QString path = m_dir.filePath(QStringLiteral("customers.txt"));
        EXPECT_FALSE(tv::WriteExportFile(path, content.bytes));

        tv::TImportRequest r;
        r.application = into;
        r.path = path;
        r.fallbackOrderDate = tv::TClock::now();
        r.delimited = true;
        r.separator = tv::ImportSeparatorChar(separator);
        r.logDir = m_dir.path();
        return tv::ImportNotifications(*list, r);
    }

    FixedClock m_clock{2024, 6, 11};
    QTemporaryDir m_dir;
    std::unique_ptr<tv::TApplicationList> list = makeList(m_dir.path());
};

TEST_P(RoundTrip, TheImportGivesTheSameCustomers)
{
    const RoundTripCase& c = GetParam();
    list->Author().SetDefaultCurrency("$");
    tv::TSharewareApp* source = list->AddApplication("Source");
    tv::TSharewareApp* target = list->AddApplication("Target");
    fillCarriedValues(source);

    const tv::TImportResult result = exportAndImport(source, target, c.separator, c.header);
    ASSERT_TRUE(result.completed);
    EXPECT_EQ(result.failed, 0);
    EXPECT_EQ(result.duplicates, 0);
    ASSERT_EQ(target->CustomerCount(), source->CustomerCount()) << "the header line is no customer";
    const std::size_t n = source->CustomerCount();
    for (std::size_t i = 0; i < n; ++i) {
        // The import reads the file from its last line up.
        const tv::TKunde* imported = target->GetCustomer(n - 1 - i);
        EXPECT_EQ(carried(*imported, true), carried(*source->GetCustomer(i), false));
        EXPECT_EQ(imported->Currency(), "$");
        EXPECT_EQ(imported->Status(), tv::kStatusRegistered);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exchange, RoundTrip,
    ::testing::Values(RoundTripCase{"Semicolon", ";", false}, RoundTripCase{"SemicolonWithHeader", ";", true},
                      RoundTripCase{"HashAndBlank", "# ", true}, RoundTripCase{"Bar", "| ", false},
                      RoundTripCase{"Tab", "\t", true}, RoundTripCase{"Tilde", "~", false}),
    CaseName());

TEST_F(RoundTrip, FeesReadBackInTheAuthorsCurrency)
{
    list->Author().SetDefaultCurrency("Euro");
    tv::TSharewareApp* source = list->AddApplication("Source");
    tv::TSharewareApp* target = list->AddApplication("Target");
    tv::TKunde* dollars = addCustomer(source, "Ann", "Lee", "ann@example.com");
    dollars->SetCurrency("$");
    dollars->SetPriceCents(199500);

    // A separator that is the decimal point: the fee switches to a decimal comma.
    ASSERT_TRUE(exportAndImport(source, target, ".", false).completed);
    ASSERT_EQ(target->CustomerCount(), 1u);
    EXPECT_EQ(target->GetCustomer(0)->PriceCents(), 199500);
    EXPECT_EQ(target->GetCustomer(0)->Currency(), "Euro");
}

} // namespace
