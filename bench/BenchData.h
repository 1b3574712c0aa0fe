/*
 * Builds two generated databases for the benchmarks, each from its own fixed seed, so every run
 * gets the same data. fillHistory adds one application holding kVersions version entries and kBugs
 * bug reports whose versions point into that same set. fillSales adds kSalesApplications
 * applications and spreads kSalesCustomers customers over them at random, with prices, countries,
 * statuses and dates drawn from the seeded Rng. Both take an existing TApplicationList and only
 * add to it.
 */
#pragma once

// The generated databases the benchmarks share, the same on every run.

#include "BenchSupport.h"

#include "core/ApplicationList.h"
#include "core/History.h"
#include "core/Kunde.h"
#include "core/ReferenceLists.h"
#include "core/SharewareApp.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// A large version history: kVersions versions with kBugs bugs and change
// requests, in one application named "Big History".
inline constexpr int kVersions = 1000;
// Bug versions are drawn from version(0) up to version(kVersions - 1), so every bug's version
// names an existing history entry.
inline constexpr int kBugs = 20000;

inline constexpr std::array<const char*, 8> kWords = {"crash",    "window", "printing", "caf\xe9",
                                                      "<import>", "export", "settings", "speed & size"};
// One entry is empty, so about one bug in five has no reporter name.
inline constexpr std::array<const char*, 5> kReporters = {"Ann", "bob", "Cy", "Dee \xc4gir", ""};

// Joins `words` random picks from kWords with single spaces, e.g. 3 words gives "export crash
// speed & size"; 0 words gives an empty string.
inline std::string sentence(bench::Rng& rng, int words)
{
    std::string s;
    for (int i = 0; i < words; ++i) {
        if (i > 0)
            s += ' ';
        s += rng.pick(kWords);
    }
    return s;
}

// Splits a number below 1000 into its three decimal digits: 347 gives "3.4.7" and 5 gives "0.0.5".
// This gives 1000 distinct strings for 0 to 999.
inline std::string version(int i)
{
    return std::to_string(i / 100) + "." + std::to_string(i / 10 % 10) + "." + std::to_string(i % 10);
}

// Returns the new application so the caller can time work on it. The seed is fixed, so the same
// versions, notes and bugs come back on every call.
inline tv::TSharewareApp& fillHistory(tv::TApplicationList& list)
{
    bench::Rng rng(20020115);
    tv::TSharewareApp& app = *list.AddApplication("Big History");
    for (int i = 0; i < kVersions; ++i) {
        auto h = std::make_unique<tv::THistoryItem>();
        h->SetVersion(version(i));
        // Stored out of date order, some on the same day.
        h->SetReleaseDate(36000 + rng.below(8000));
        // About 70% of versions get notes: two sentences joined by CRLF.
        if (rng.chance(70))
            h->SetNotes(sentence(rng, rng.between(3, 30)) + "\r\n" + sentence(rng, rng.between(1, 10)));
        app.AddHistoryItem(std::move(h));
    }
    for (int i = 0; i < kBugs; ++i) {
        // About 10% of bugs are still open (tv::kNoneYet); the others name a random existing
        // version as fixed-in.
        const std::string fixedIn =
            rng.chance(10) ? std::string(tv::kNoneYet) : version(rng.below(kVersions));
        std::string description = sentence(rng, rng.between(2, 25));
        if (rng.chance(20))
            description += "\r\n" + sentence(rng, rng.between(2, 10));
        app.AddBug(version(rng.below(kVersions)), fixedIn, rng.pick(kReporters), description, rng.below(2),
                   rng.between(0, 5), rng.between(0, 5));
    }
    return app;
}

// Sales over ten years: kSalesCustomers customers in kSalesApplications
// applications, 2015 to 2024, a third of the buyers owning two products.
inline constexpr int kSalesApplications = 3;
inline constexpr int kSalesCustomers = 200000;

inline constexpr std::array<const char*, 8> kFrequent = {
    "United States", "Germany", "United Kingdom", "Canada", "France", "Japan", "Australia", "USA"};

// Draws every value from one seeded Rng, so reordering the draws would change the whole database.
inline void fillSales(tv::TApplicationList& list)
{
    bench::Rng rng(20240611);
    // The exchange rate is passed as a decimal string of euro cents per dollar.
    list.Author().SetEuroCentsPerDollar("92");
    std::vector<tv::TSharewareApp*> apps;
    for (int a = 0; a < kSalesApplications; ++a)
        apps.push_back(list.AddApplication("Product " + std::to_string(a + 1)));
    // Holds the full country list, which is used for the 30% of customers not drawn from
    // kFrequent.
    const std::vector<std::string>& countries = tv::CountryNames();
    const std::vector<std::string>& methods = tv::RegistrationMethodNames();
    const tv::TDay first = static_cast<tv::TDay>(tv::dayFromYmd(2015, 1, 1));
    // Number of days in the range, so first + rng.below(days) always falls before the end date.
    const tv::TDay days = static_cast<tv::TDay>(tv::dayFromYmd(2025, 1, 1)) - first;
    for (int i = 0; i < kSalesCustomers; ++i) {
        tv::TSharewareApp* app = apps[static_cast<std::size_t>(rng.below(kSalesApplications))];
        auto c = std::make_unique<tv::TKunde>(app);
        c->SetFirstName("Customer");
        c->SetLastName(std::to_string(i));
        c->SetCountry(
            rng.chance(70)
                ? kFrequent[static_cast<std::size_t>(rng.below(8))]
                : countries[static_cast<std::size_t>(rng.below(static_cast<int>(countries.size())))]);
        c->SetRegistrationMethod(
            methods[static_cast<std::size_t>(rng.below(static_cast<int>(methods.size())))]);
        c->SetCurrency(rng.chance(70) ? "$" : "Euro");
        c->SetPriceCents(rng.between(500, 20000));
        c->SetLicenses(rng.between(1, 5));
        // About 85% are registered; the rest get a status from 1 to 13.
        c->SetStatus(rng.chance(85) ? tv::kStatusRegistered : rng.between(1, 13));
        c->SetRegistrationDate(first + rng.below(days));
        // About a third of the buyers own another product too.
        c->SetCustomerNumber("010115-" + std::to_string(rng.chance(35) ? rng.below(kSalesCustomers / 4)
                                                                       : i + kSalesCustomers));
        c->SetEMail("customer" + std::to_string(i) + "@example.com");
        app->AddCustomer(std::move(c));
    }
}

} // namespace bench
