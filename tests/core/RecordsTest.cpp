// Customer, application, history and bug records and the customer searches.
#include "TestSupport.h"
#include "core/ApplicationList.h"
#include "core/Stream.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

using namespace tv;

namespace {
// Each test gets its own temporary folder and a list built in it. `add` creates a customer in an
// application with an optional customer number.
class Records : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    std::unique_ptr<TApplicationList> list = tvtest::makeList(dir.path());

    static TKunde* add(TSharewareApp* app, const std::string& first, const std::string& last,
                       const std::string& email, const std::string& number = "")
    {
        return tvtest::addCustomer(app, first, last, email, number);
    }
};
} // namespace

TEST_F(Records, NewCustomerDefaultsAndBlock)
{
    TSharewareApp* app = list->AddApplication("A");
    TKunde c(app);
    // Four empty card sub-fields, each ended by a backslash.
    EXPECT_EQ(c.CreditCardData(), "\\\\\\\\");
    EXPECT_EQ(c.Status(), 0);
    EXPECT_EQ(c.PriceText(), "0.00"); // no currency until read or set
    c.SetLicenses(300);
    c.SetStatus(kStatusPromisedToPay);

    std::string bytes;
    TStreamWriter w(bytes);
    c.WriteBlock(w);
    // Status field: code, 0, 0, low byte of the licences (300 = 0x12C).
    const std::string status = bytes.substr(bytes.size() - 8, 4);
    EXPECT_EQ(status, std::string("\x02\x00\x00\x2C", 4));

    TKunde back(app);
    TStreamReader r(bytes.data(), bytes.size());
    back.ReadBlock(r);
    // Reading a block without a currency sets "$", which then shows in the price text.
    EXPECT_EQ(back.Currency(), "$");
    EXPECT_EQ(back.PriceText(), "$0.00");
    EXPECT_EQ(back.Licenses(), 300);
    EXPECT_EQ(back.StatusName(), "Promised to pay");
}

TEST_F(Records, StatusNames)
{
    EXPECT_EQ(StatusName(0), "Registered");
    EXPECT_EQ(StatusName(10), "VIP");
    EXPECT_EQ(StatusName(13), "Chargeback");
    EXPECT_EQ(StatusName(14), "");
    TKunde c(nullptr);
    // Out-of-range codes are accepted and kept; only 0 to 13 have names.
    c.SetStatus(200); // kept as stored
    EXPECT_EQ(c.Status(), 200);
    EXPECT_EQ(c.StatusName(), "");
}

TEST_F(Records, CreditCardSubFields)
{
    TKunde c(nullptr);
    c.SetCardType("Visa");
    // Sub-fields run in the order number, type, name on card, valid thru, each ended by a
    // backslash.
    EXPECT_EQ(c.CreditCardData(), "\\Visa\\\\\\");
    c.SetNameOnCard("A\\B"); // a backslash inside a sub-field becomes a blank
    EXPECT_EQ(c.NameOnCard(), "A B");
    c.SetValidThru("12/09");
    c.SetCardNumber("4111");
    EXPECT_EQ(c.CreditCardData(), "4111\\Visa\\A B\\12/09\\");
    EXPECT_EQ(c.CardType(), "Visa");
    EXPECT_EQ(c.ValidThru(), "12/09");

    c.SetCreditCardData("only"); // fewer than four sub-fields: missing ones read empty
    EXPECT_EQ(c.CardNumber(), "only");
    EXPECT_EQ(c.CardType(), "");
    c.SetValidThru("x");
    // Setting one sub-field writes all four back, the missing ones as empty.
    EXPECT_EQ(c.CreditCardData(), "only\\\\\\x\\");
}

TEST_F(Records, PriceTextAndDateEntered)
{
    TKunde c(nullptr);
    c.SetCurrency("$");
    c.SetPriceCents(199500);
    EXPECT_EQ(c.PriceText(), "$1,995.00");
    c.SetCurrency("Euro");
    c.SetPriceCents(995);
    // The currency is put before the amount with no space.
    EXPECT_EQ(c.PriceText(), "Euro9.95");

    // The date comes from the first six characters as MMDDYY. Years 70 to 99 fall in the 1900s and
    // 00 to 69 in the 2000s, so "123169" gives 2069-12-31. The cases run in order: a number that
    // is too short or not a date leaves the previous row's date in place.
    const struct
    {
        const char* number;
        TDay expected;
    } cases[] = {
        {"030502-0", static_cast<TDay>(dayFromYmd(2002, 3, 5))},
        {"123199-12", static_cast<TDay>(dayFromYmd(1999, 12, 31))},
        {"010170-1", static_cast<TDay>(dayFromYmd(1970, 1, 1))},
        {"123169-1", static_cast<TDay>(dayFromYmd(2069, 12, 31))},
        {"12345", static_cast<TDay>(dayFromYmd(2069, 12, 31))},    // five characters: unchanged
        {"ab0502-1", static_cast<TDay>(dayFromYmd(2069, 12, 31))}, // not a date: unchanged
    };
    for (const auto& k : cases) {
        c.SetCustomerNumber(k.number);
        EXPECT_EQ(c.DateEntered(), k.expected) << k.number;
    }
    // The copy takes the entered date as it stands, not as derived from its number.
    TKunde copy(c, nullptr);
    EXPECT_EQ(copy.DateEntered(), c.DateEntered());
    EXPECT_EQ(copy.CustomerNumber(), "ab0502-1");
}

TEST_F(Records, NewCustomerNumberSkipsTakenNumbers)
{
    // The fixed day gives the "030502" prefix of new numbers.
    tvtest::FixedClock clock(2002, 3, 5);
    TSharewareApp* a = list->AddApplication("A");
    TSharewareApp* b = list->AddApplication("B");
    add(a, "x", "y", "x@y.zz", "030502-0");
    add(b, "x", "y", "x@y.zz", "030502-2");
    // Suffixes are unique across all applications. From 0, -0 is taken so -1 is given. From 2, -2
    // is taken by B so -3 is given.
    EXPECT_EQ(list->NewCustomerNumber(0), "030502-1");
    EXPECT_EQ(list->NewCustomerNumber(2), "030502-3");

    TKunde* c1 = add(a, "p", "q", "p@q.rr");
    TKunde* c2 = add(b, "p", "q", "p@q.rr");
    TKunde* c3 = add(b, "s", "t", "s@t.uu");
    // Customers without a number get suffixes in turn, skipping taken ones: -1, then -3 past B's
    // -2, then -4.
    list->AssignMissingCustomerNumbers();
    EXPECT_EQ(c1->CustomerNumber(), "030502-1");
    EXPECT_EQ(c2->CustomerNumber(), "030502-3");
    EXPECT_EQ(c3->CustomerNumber(), "030502-4");

    // A number freed by a deletion is taken again.
    a->DeleteCustomer(c1);
    EXPECT_EQ(list->NewCustomerNumber(0), "030502-1");
}

// The indexed searches give exactly what a plain pass in list order gives,
// also after edits, deletions and a re-sort.
TEST_F(Records, IndexedSearchesMatchPlainScan)
{
    // A fixed seed makes every run draw the same customers and queries.
    std::mt19937 rng(7);
    TSharewareApp* apps[2] = {list->AddApplication("A"), list->AddApplication("B")};
    const auto pick = [&](int n) {
        return std::to_string(std::uniform_int_distribution<int>(0, n - 1)(rng));
    };
    // Small value ranges make many customers share names, so a search often has several hits and
    // must return the first.
    for (int i = 0; i < 400; ++i)
        add(apps[i % 2], "F" + pick(5), "L" + pick(5), "e" + pick(40) + "@x.com", "n" + pick(300));

    const auto plain = [](const std::vector<TKunde*>& cs, const std::string& f, const std::string& l,
                          const std::string& e, const std::string& n, long start) -> long {
        // A negative start is clamped to 0; an empty criterion matches any customer, and the first
        // match at or after start wins, else -1.
        for (std::size_t i = static_cast<std::size_t>(std::max(0L, start)); i < cs.size(); ++i) {
            const TKunde* c = cs[i];
            if ((f.empty() || c->FirstName() == f) && (l.empty() || c->LastName() == l) &&
                (e.empty() || c->EMail() == e) && (n.empty() || c->CustomerNumber() == n))
                return static_cast<long>(i);
        }
        return -1;
    };
    const auto check = [&](const char* when) {
        // The query mixes criteria by q: first names every third query, last names on two of
        // three, e-mails every fourth and numbers every fifth. The third search argument is always
        // empty.
        for (int q = 0; q < 300; ++q) {
            const std::string f = q % 3 == 0 ? "F" + pick(5) : "";
            const std::string l = q % 3 != 2 ? "L" + pick(5) : "";
            const std::string e = q % 4 == 1 ? "e" + pick(40) + "@x.com" : "";
            const std::string n = q % 5 == 2 ? "n" + pick(300) : "";
            const long start = std::stol(pick(250));
            ASSERT_EQ(list->FindInAllCustomers(f, l, "", e, n, start),
                      plain(list->AllCustomers(), f, l, e, n, start))
                << when << " query " << q;
            ASSERT_EQ(apps[1]->FindCustomer(f, l, "", e, n, start),
                      plain(apps[1]->CustomerList(), f, l, e, n, start))
                << when << " query " << q;
        }
    };
    check("fresh");
    for (int i = 0; i < 50; ++i) {
        // Edits go through the setters, so the indexes must follow changed e-mails and last names.
        apps[0]->GetCustomer(static_cast<std::size_t>(i * 3))->SetEMail("e" + pick(40) + "@x.com");
        apps[1]->GetCustomer(static_cast<std::size_t>(i * 2))->SetLastName("L" + pick(5));
    }
    check("after edits");
    for (int i = 0; i < 40; ++i)
        apps[i % 2]->DeleteCustomerAt(static_cast<std::size_t>(i * 2));
    check("after deletions");
    list->SortAllCustomersByNumber();
    check("after sorting");
    for (int i = 0; i < 30; ++i)
        add(apps[i % 2], "F" + pick(5), "L" + pick(5), "e" + pick(40) + "@x.com", "n" + pick(300));
    check("after adding");
    // With every criterion empty, the first customer from index 5 on is customer 5.
    EXPECT_EQ(list->FindInAllCustomers("", "", "", "", "", 5), 5);
    EXPECT_EQ(list->FindInAllCustomers("", "", "", "E1@X.COM", "", 0), -1); // case counts
}

TEST_F(Records, DeletingCustomersAndApplicationsKeepsAllCustomers)
{
    TSharewareApp* a = list->AddApplication("A");
    TSharewareApp* b = list->AddApplication("B");
    TKunde* a1 = add(a, "a", "1", "a1@x.com");
    add(b, "b", "1", "b1@x.com");
    add(a, "a", "2", "a2@x.com");
    // An index past the end is refused with false.
    EXPECT_FALSE(b->DeleteCustomerAt(5));
    a->DeleteCustomer(a1);
    EXPECT_EQ(a->CustomerCount(), 1u);
    EXPECT_EQ(list->AllCustomers().size(), 2u);
    EXPECT_EQ(list->FindInAllCustomers("", "", "", "a1@x.com", "", 0), -1);
    // Removing an application also removes its customers from the list of all customers.
    list->RemoveApplication(b);
    ASSERT_EQ(list->AllCustomers().size(), 1u);
    EXPECT_EQ(list->AllCustomers()[0]->EMail(), "a2@x.com");
    EXPECT_EQ(list->FindByName("B"), nullptr);
    EXPECT_THROW(list->GetApplication(1), std::out_of_range);
    // Names are each followed by CR LF.
    EXPECT_EQ(list->ApplicationNames(), "A\r\n");
}

TEST_F(Records, CurrentVersionAndBugs)
{
    TSharewareApp* app = list->AddApplication("A");
    EXPECT_EQ(app->CurrentVersion(), "");
    const struct
    {
        const char* version;
        TDay date;
    } items[] = {{"0.9", 0}, {"1.1", 500}, {"1.2", 900}, {"1.2b", 900}, {"1.0", 100}};
    for (const auto& i : items) {
        auto h = std::make_unique<THistoryItem>();
        h->SetVersion(i.version);
        h->SetReleaseDate(i.date);
        app->AddHistoryItem(std::move(h));
    }
    // The item with the latest release date wins, so "1.2" is chosen over "1.1", "1.0" and "0.9".
    EXPECT_EQ(app->CurrentVersion(), "1.2"); // ties keep the earlier item
    // Items dated on or before day 0 count like any other.
    TSharewareApp* old = list->AddApplication("Old");
    for (const auto& [version, date] : {std::pair{"0.1", -20}, std::pair{"0.2", 0}, std::pair{"0.3", -5}}) {
        auto h = std::make_unique<THistoryItem>();
        h->SetVersion(version);
        h->SetReleaseDate(date);
        old->AddHistoryItem(std::move(h));
    }
    EXPECT_EQ(old->CurrentVersion(), "0.2");
    // Moving "0.2" back to day -30 makes "0.3", at day -5, the latest.
    old->GetHistoryItem(1)->SetReleaseDate(-30);
    EXPECT_EQ(old->CurrentVersion(), "0.3");
    EXPECT_TRUE(app->VersionExists("1.2b"));
    // Version names are compared case by case.
    EXPECT_FALSE(app->VersionExists("1.2B"));

    TBug fresh;
    EXPECT_EQ(fresh.KindText(), "0");
    EXPECT_EQ(fresh.PriorityText(), "0");
    EXPECT_EQ(fresh.ImportanceText(), "");
    EXPECT_EQ(fresh.Importance(), 1);
    EXPECT_FALSE(fresh.IsOpen()); // an empty "fixed in" counts as done
    TBug* bug = app->AddBug("1.0", kNoneYet, "Ann", "Crash", TBug::kBug, 5, 4);
    EXPECT_TRUE(bug->IsOpen());
    // Marks the bug fixed in the current version, which is "1.2" from the history above.
    app->MarkFixed(bug);
    EXPECT_EQ(bug->FixedInVersion(), "1.2");
    // While the bug view is being rebuilt, deleting a bug is refused with false.
    app->RebuildingBugView = true;
    EXPECT_FALSE(app->DeleteBug(bug));
    app->RebuildingBugView = false;
    EXPECT_TRUE(app->DeleteBug(bug));
}

TEST_F(Records, NewApplicationDefaultsSurviveTheFile)
{
    tvtest::FixedClock clock(2002, 3, 5);
    TSharewareApp* app = list->AddApplication("A");
    // A new application takes today's date, from the fixed clock, as both its release and
    // expiration date.
    EXPECT_EQ(app->Details().ReleaseDate(), dayFromYmd(2002, 3, 5));
    EXPECT_EQ(app->Details().ExpirationDate(), dayFromYmd(2002, 3, 5));
    EXPECT_EQ(app->Details().PriceEuroCents(), "");
    EXPECT_FALSE(app->CountryCodes().empty());
    list->SetCurrentApplication(app);
    const std::string bytes = tvtest::serialize(*list);
    auto back = tvtest::makeList(dir.path());
    TStreamReader r(bytes.data(), bytes.size());
    ASSERT_TRUE(back->ReadDatabase(r, true, false));
    const TSharewareApp* b = back->GetApplication(0);
    // An empty euro price is read back as "0".
    EXPECT_EQ(b->Details().PriceEuroCents(), "0");
    EXPECT_EQ(b->CustomerCount(), 0u);
    EXPECT_EQ(b->HistoryCount(), 0u);
}

// AddApplication still returns an application when the country codes are missing. It asks for
// shutdown and shows exactly one fatal error message through the user interface.
TEST_F(Records, MissingCountryCodesAskForShutdown)
{
    tv::test::TScriptedUserInterface ui;
    TApplicationList::Options o;
    o.paths.shareDir = dir.path(); // holds no "Country Codes.txt"
    o.paths.dataDir = dir.path();
    o.ui = &ui;
    TApplicationList bare(std::move(o));
    TSharewareApp* app = bare.AddApplication("A");
    EXPECT_NE(app, nullptr);
    EXPECT_TRUE(bare.ShutdownRequested());
    ASSERT_EQ(ui.said().size(), 1u);
    EXPECT_EQ(ui.said()[0].title, "Tallyvane- Fatal error");
    EXPECT_EQ(ui.said()[0].text,
              "File Country Codes.txt is missing. Please re-install Tallyvane and try again");
}
