/*
 * Tests the unpaid-orders tool. UnpaidCustomers lists the overdue promises to pay across every
 * application, AmountDueText formats a customer's price, and ShowUnpaidAtStartup reads and writes
 * the startup setting. Customers are made by a local helper that sets only the name, status,
 * promise date and price, and the name serves as the key in expectations. The parameterised suites
 * supply PrintTo overloads and name generators so each case is readable in gtest output.
 */
#include "tools/UnpaidOrders.h"

#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace tv;

// Today is passed explicitly, so results do not depend on the real date.
constexpr TDay kToday = 46000;

// The application takes ownership; the returned pointer stays usable for further setters.
TKunde* addCustomer(TSharewareApp* app, const char* name, int status, TDay promised, std::int32_t cents = 0)
{
    auto c = std::make_unique<TKunde>(app);
    c->SetFirstName(name);
    c->SetStatus(status);
    c->SetPromisedToPayDate(promised);
    c->SetPriceCents(cents);
    return app->AddCustomer(std::move(c));
}

std::vector<std::string> names(const std::vector<TKunde*>& customers)
{
    std::vector<std::string> out;
    for (const TKunde* c : customers)
        out.push_back(c->FirstName());
    return out;
}

// Only promised-to-pay entries count. A promise before today, or none at all (0), is overdue;
// today and later are not. The list runs by application order and then by order of adding.
TEST(UnpaidCustomers, OverduePromisesOfEveryApplicationInDatabaseOrder)
{
    TApplicationList list;
    TSharewareApp* alpha = list.AddApplication("Alpha");
    TSharewareApp* beta = list.AddApplication("Beta");
    // The current application must not narrow the review.
    list.SetCurrentApplication(alpha);
    addCustomer(beta, "beta-long-ago", kStatusPromisedToPay, kToday - 400);
    addCustomer(alpha, "due-today", kStatusPromisedToPay, kToday);
    addCustomer(alpha, "yesterday", kStatusPromisedToPay, kToday - 1);
    addCustomer(alpha, "tomorrow", kStatusPromisedToPay, kToday + 1);
    addCustomer(alpha, "never-set", kStatusPromisedToPay, 0);
    addCustomer(alpha, "registered", kStatusRegistered, kToday - 10);
    addCustomer(alpha, "unregistered", kStatusUnregistered, kToday - 10);
    addCustomer(beta, "beta-yesterday", kStatusPromisedToPay, kToday - 1);

    // beta-long-ago was added first but comes after every Alpha entry, and selecting Alpha as
    // current does not drop Beta.
    EXPECT_EQ(names(UnpaidCustomers(list, kToday)),
              (std::vector<std::string>{"yesterday", "never-set", "beta-long-ago", "beta-yesterday"}));
    // The day after, the promise made for today has passed as well.
    EXPECT_EQ(
        names(UnpaidCustomers(list, kToday + 1)),
        (std::vector<std::string>{"due-today", "yesterday", "never-set", "beta-long-ago", "beta-yesterday"}));
}

TEST(UnpaidCustomers, EmptyDatabaseListsNobody)
{
    TApplicationList list;
    EXPECT_TRUE(UnpaidCustomers(list, kToday).empty());
}

struct AmountCase
{
    std::int32_t cents;
    const char* text;
};
void PrintTo(const AmountCase& c, std::ostream* os)
{
    *os << c.cents << " cents";
}

class AmountDue : public ::testing::TestWithParam<AmountCase>
{
};

// The currency is set to "Euro" to show it never appears in the text: commas group thousands and
// there are always two decimals, so 5 cents reads "0.05".
TEST_P(AmountDue, HasSeparatorsTwoDecimalsAndNoCurrency)
{
    TApplicationList list;
    TSharewareApp* app = list.AddApplication("Alpha");
    TKunde* c = addCustomer(app, "x", kStatusPromisedToPay, 0, GetParam().cents);
    c->SetCurrency("Euro");
    EXPECT_EQ(AmountDueText(*c), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cents, AmountDue,
                         ::testing::Values(AmountCase{1999, "19.99"}, AmountCase{0, "0.00"},
                                           AmountCase{5, "0.05"}, AmountCase{100000, "1,000.00"},
                                           AmountCase{123456789, "1,234,567.89"}),
                         [](const auto& testCase) { return "Cents" + std::to_string(testCase.param.cents); });

struct StartupCase
{
    const char* name;
    const char* stored;
    bool show;
};
void PrintTo(const StartupCase& c, std::ostream* os)
{
    *os << '"' << c.stored << '"';
}

class StartupChoice : public ::testing::TestWithParam<StartupCase>
{
};

// The stored text must be a whole integer: any non-zero value, including -1, shows the list, while
// empty text, letters or trailing characters such as "1x" do not.
TEST_P(StartupChoice, NonZeroIntegerMeansShow)
{
    TApplicationList list;
    list.SetSetting(kSetShowUnpaidAtStart, GetParam().stored);
    EXPECT_EQ(ShowUnpaidAtStartup(list), GetParam().show) << "stored: \"" << GetParam().stored << '"';
}

INSTANTIATE_TEST_SUITE_P(Values, StartupChoice,
                         ::testing::Values(StartupCase{"Zero", "0", false}, StartupCase{"One", "1", true},
                                           StartupCase{"Two", "2", true}, StartupCase{"MinusOne", "-1", true},
                                           StartupCase{"Empty", "", false}, StartupCase{"Letter", "x", false},
                                           StartupCase{"DigitThenLetter", "1x", false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// With nothing stored the list is shown; setting the choice writes "0" or "1" and reads back the
// same way.
TEST(StartupChoiceStore, DefaultsToShownAndWritesOneOrZero)
{
    TApplicationList list;
    EXPECT_TRUE(ShowUnpaidAtStartup(list));
    SetShowUnpaidAtStartup(list, false);
    EXPECT_EQ(list.Setting(kSetShowUnpaidAtStart), "0");
    EXPECT_FALSE(ShowUnpaidAtStartup(list));
    SetShowUnpaidAtStartup(list, true);
    EXPECT_EQ(list.Setting(kSetShowUnpaidAtStart), "1");
    EXPECT_TRUE(ShowUnpaidAtStartup(list));
}

} // namespace
