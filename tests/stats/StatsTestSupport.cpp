/*
 * Builds customer data for the statistics tests. addSale copies every field of a TSale into a new
 * TKunde, hands ownership to the application through AddCustomer and returns the pointer it gives
 * back. randomDatabase draws entries from a seeded bench::Rng into three applications. It mixes
 * the library's own country and method lists with local tables of near-miss countries, odd methods
 * and currencies. It also adds boundary, zero and out-of-range dates, prices and statuses.
 */
#include "StatsTestSupport.h"

#include "BenchSupport.h"

#include "core/ReferenceLists.h"
#include "core/SharewareApp.h"

#include <array>
#include <vector>

namespace statstest {

namespace {

// The benchmarks' generator, so that both build their data the same way.
using bench::Rng;

// Draws one element by index from rng.below(size), which yields 0 to size-1; every table passed
// here is non-empty.
template <typename T> const T& pick(Rng& rng, const std::vector<T>& v)
{
    return v[static_cast<std::size_t>(rng.below(static_cast<int>(v.size())))];
}

// Near-miss texts: names contained in longer ones, stray spaces, other case and an empty name.
const std::vector<std::string> kTrickyCountries = {
    "Nigeria",
    "Niger",
    "Republic of Niger",
    " Germany ",
    "Germany (West)",
    "Iran",
    "Iran ",
    "Guinea",
    "Guinea-Bissau",
    "Dominica",
    "Dominican Republic",
    "USA",
    "",
    "germany",
    "Netherlands Antilles",
    "Netherlands",
    "Korea, South",
    "Sudan",
    "Papua New Guinea",
};

const std::vector<std::string> kFrequentCountries = {"United States", "Germany", "United Kingdom", "France",
                                                     "Canada"};

const std::vector<std::string> kOddMethods = {"Cash", "ESellerate", "paypal", "", "ShareIt ", "Other"};

// Repeats act as weights: "$" is drawn 4 times in 9 and "Euro" 3 times in 9.
const std::vector<std::string> kCurrencies = {"$", "$", "$", "$", "Euro", "Euro", "Euro", "DM", ""};

} // namespace

tv::TKunde* addSale(tv::TSharewareApp* app, const TSale& sale)
{
    auto c = std::make_unique<tv::TKunde>(app);
    c->SetRegistrationDate(sale.date);
    c->SetPriceCents(sale.cents);
    c->SetCurrency(sale.currency);
    c->SetCountry(sale.country);
    c->SetRegistrationMethod(sale.method);
    c->SetStatus(sale.status);
    c->SetLicenses(sale.licenses);
    c->SetCustomerNumber(sale.number);
    return app->AddCustomer(std::move(c));
}

std::unique_ptr<tv::TApplicationList> randomDatabase(int customers, std::uint64_t seed)
{
    Rng rng(seed);
    auto list = std::make_unique<tv::TApplicationList>();
    list->Author().SetEuroCentsPerDollar("110");
    const std::array<tv::TSharewareApp*, 3> apps = {
        list->AddApplication("Alpha"), list->AddApplication("Beta"), list->AddApplication("Gamma")};
    const std::vector<std::string>& countries = tv::CountryNames();
    const std::vector<std::string>& methods = tv::RegistrationMethodNames();
    const tv::TDay first = day(2021, 1, 1), last = day(2023, 12, 31);

    for (int i = 0; i < customers; ++i) {
        TSale s;
        // kind 0 to 7 gives a month boundary, 8 to 10 gives a date outside the years, and the rest
        // are spread evenly over 2021 to 2023.
        const int kind = rng.below(100);
        if (kind < 8) { // first or last day of a month
            const int y = 2021 + rng.below(3), m = 1 + rng.below(12);
            // The last day of a month is the first of the next month minus one, with December
            // rolling into January, e.g. day(2024, 1, 1) - 1 for December 2023.
            s.date = rng.chance(50) ? day(y, m, 1) : (m == 12 ? day(y + 1, 1, 1) : day(y, m + 1, 1)) - 1;
        } else if (kind < 11) {
            // Either day 0 or a day between 1 January 2019 and 699 days later, all before 2021.
            s.date = rng.chance(50) ? 0 : day(2019, 1, 1) + rng.below(700);
        } else {
            s.date = first + rng.below(last - first + 1);
        }
        // Besides ordinary prices of 0 to 19999 cents, some prices are zero and some are negative,
        // down to -4999 cents.
        s.cents = rng.chance(5) ? 0 : rng.chance(3) ? -rng.below(5000) : rng.below(20000);
        s.currency = pick(rng, kCurrencies);
        // Half the entries use frequent countries, a quarter the library list, and a quarter the
        // tricky texts.
        const int where = rng.below(100);
        s.country = where < 50   ? pick(rng, kFrequentCountries)
                    : where < 75 ? pick(rng, countries)
                                 : pick(rng, kTrickyCountries);
        s.method = rng.chance(15) ? pick(rng, kOddMethods) : pick(rng, methods);
        // Other statuses are drawn from 1 to 13.
        s.status = rng.chance(75) ? tv::kStatusRegistered : 1 + rng.below(13);
        s.licenses = rng.below(6);
        // About 1,200 buyers for 2,000 entries: many own more than one.
        if (!rng.chance(10))
            s.number = "010122-" + std::to_string(rng.below(customers * 3 / 5 + 1));
        addSale(apps[static_cast<std::size_t>(rng.below(3))], s);
    }
    return list;
}

} // namespace statstest
