// Which customers the two exports take, and the mailing list line.

#include "ExchangeTestSupport.h"

#include "core/SharewareApp.h"
#include "exchange/CustomerExport.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace exchangetest;
using tv::TExportOptions;
using tv::TExportScope;

namespace {

// Returns the last names in the order the selection gives them, so each comparison checks both
// which customers were taken and their order.
std::vector<std::string> lastNames(const std::vector<const tv::TKunde*>& customers)
{
    std::vector<std::string> out;
    for (const tv::TKunde* c : customers)
        out.push_back(c->LastName());
    return out;
}

// Checks exactly the listed group indices and leaves every other group as TExportOptions sets it;
// each index must be a valid position in o.groups.
TExportOptions groups(std::initializer_list<int> checked, bool subscribersOnly)
{
    TExportOptions o;
    for (int g : checked)
        o.groups[static_cast<std::size_t>(g)] = true;
    o.subscribersOnly = subscribersOnly;
    return o;
}

// Statuses 0 to 13 plus code 200 for the last customer; even statuses subscribe. With all twelve
// groups checked, codes 12, 13 and 200 still fall out. With subscribers only, just the even codes
// 0 to 10 remain, and group 3 on its own gives nothing because customer 3 does not subscribe.
TEST(Selection, GroupsAndSubscribers)
{
    auto list = makeList();
    tv::TSharewareApp* app = list->AddApplication("A");
    // One customer per status code 0..13 and one beyond; every second one subscribes.
    for (int status = 0; status <= 14; ++status)
        addCustomer(app, "x", std::to_string(status), "c" + std::to_string(status) + "@example.com",
                    status == 14 ? 200 : status, status % 2 == 0);

    const std::vector<std::string> groupsOnly = {"0", "1", "2", "3", "4",  "5",
                                                 "6", "7", "8", "9", "10", "11"};
    EXPECT_EQ(lastNames(tv::SelectExportCustomers(*list, app,
                                                  groups({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, false))),
              groupsOnly)
        << "codes 12, 13 and 200 have no group";
    EXPECT_EQ(lastNames(tv::SelectExportCustomers(*list, app,
                                                  groups({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, true))),
              (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
    EXPECT_EQ(lastNames(tv::SelectExportCustomers(*list, app, groups({3, 6}, false))),
              (std::vector<std::string>{"3", "6"}));
    EXPECT_EQ(lastNames(tv::SelectExportCustomers(*list, app, groups({3}, true))),
              std::vector<std::string>{});
    // The dialog's defaults: every group unchecked.
    EXPECT_TRUE(tv::SelectExportCustomers(*list, app, TExportOptions{}).empty());
}

// Within one application nothing is merged: both customers with ann's address are kept, in
// insertion order. A null application selects nothing.
TEST(Selection, OneApplicationKeepsRepeatedAddresses)
{
    auto list = makeList();
    tv::TSharewareApp* a = list->AddApplication("A");
    tv::TSharewareApp* b = list->AddApplication("B");
    addCustomer(a, "x", "first", "ann@example.com");
    addCustomer(b, "x", "elsewhere", "bob@example.com");
    addCustomer(a, "x", "second", "ann@example.com");
    const TExportOptions o = groups({0}, false);
    EXPECT_EQ(lastNames(tv::SelectExportCustomers(*list, a, o)),
              (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(lastNames(tv::SelectExportCustomers(*list, b, o)), std::vector<std::string>{"elsewhere"});
    EXPECT_TRUE(tv::SelectExportCustomers(*list, nullptr, o).empty());
}

// Across all applications, customers come application by application in insertion order. An
// address counts as repeated only when it matches an earlier one in full, ignoring blanks around
// it and letter case, so "ann again" is dropped while "ann", a mere ending of "bann", and "ex"
// stay. Blank addresses are never merged. Because the fraud-order customer is not selected, the
// later "eve" becomes the first with that address.
TEST(Selection, AllApplicationsTakeEachWholeAddressOnce)
{
    auto list = makeList();
    tv::TSharewareApp* a = list->AddApplication("A");
    tv::TSharewareApp* b = list->AddApplication("B");
    addCustomer(a, "x", "bann", "bann@example.com");
    addCustomer(a, "x", "ann", "ann@example.com"); // the end of the address before: still its own
    addCustomer(a, "x", "no address", "");
    addCustomer(a, "x", "not taken", "eve@example.com", tv::kStatusFraudOrder);
    addCustomer(b, "x", "ann again", " ANN@Example.COM ");
    addCustomer(b, "x", "no address again", "  ");
    addCustomer(b, "x", "eve", "eve@example.com"); // the first taken with this address
    addCustomer(b, "x", "ex", "example.com");

    TExportOptions o = groups({0}, false);
    o.scope = TExportScope::AllApplications;
    // The current application does not narrow the scope.
    EXPECT_EQ(lastNames(tv::SelectExportCustomers(*list, b, o)),
              (std::vector<std::string>{"bann", "ann", "no address", "no address again", "eve", "ex"}));
}

// --- the mailing list line ------------------------------------------------------------

struct LineCase
{
    // Shown as the test's name through PrintTo and CaseName.
    const char* name;
    std::string first, last, email;
    std::string line;
};

void PrintTo(const LineCase& c, std::ostream* os)
{
    *os << c.name;
}

class MailingListLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(MailingListLine, QuotesTheNameSafely)
{
    const LineCase& c = GetParam();
    auto list = makeList();
    const tv::TKunde* customer = addCustomer(list->AddApplication("A"), c.first, c.last, c.email);
    EXPECT_EQ(tv::MailingListLine(*customer), c.line);
}

// Quotes and backslashes inside the quoted name are escaped with a backslash. Each CR and LF
// becomes a blank, so "Ann\r\n" plus the separating blank gives three blanks before "Lee", and the
// injected Bcc header stays on the one line. Bytes above 0x7F pass unchanged, and an empty first
// name still leaves the blank in front of the last name.
INSTANTIATE_TEST_SUITE_P(
    Selection, MailingListLine,
    ::testing::Values(LineCase{"Plain", "Ann", "Lee", "ann@example.com", "\"Ann Lee\" <ann@example.com>"},
                      LineCase{"NoFirstName", "", "Lee", "lee@example.com", "\" Lee\" <lee@example.com>"},
                      LineCase{"NoAddress", "Ann", "Lee", "", "\"Ann Lee\" <>"},
                      LineCase{"Quotes", "Ann \"The Hammer\"", "Lee", "a@example.com",
                               "\"Ann \\\"The Hammer\\\" Lee\" <a@example.com>"},
                      LineCase{"TrailingBackslash", "Ann", "Lee\\", "a@example.com",
                               "\"Ann Lee\\\\\" <a@example.com>"},
                      LineCase{"LineBreaks", "Ann\r\n", "Lee", "a@example.com\r\nBcc: x@example.com",
                               "\"Ann   Lee\" <a@example.com  Bcc: x@example.com>"},
                      LineCase{"Windows1252", "Zo\xEB", "M\xFCller", "zoe@example.de",
                               "\"Zo\xEB M\xFCller\" <zoe@example.de>"}),
    CaseName());

} // namespace
