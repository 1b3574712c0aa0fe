/*
 * Builds the customer database used by the window benchmarks, always from the same seed.
 * fillCustomers creates the requested number of applications, assigns each customer to one of them
 * at random, and fills every field. Some fields are cycled by index (every third customer has a
 * company, every fifth has comments) instead of drawn at random. When it finishes, the first
 * application becomes current.
 */
#pragma once

// The customers the window benchmarks run on: the same database on every run.

#include "BenchSupport.h"

#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace bench {

// Writes v as exactly two digits, so 7 gives "07" and 12 gives "12". It only holds for 0 to 99.
inline std::string twoDigits(int v)
{
    return std::string(1, static_cast<char>('0' + v / 10)) + static_cast<char>('0' + v % 10);
}

// Adds `applications` applications ("Product 1", ...) and `customers`
// customers spread over them; the first application becomes current.
inline void fillCustomers(tv::TApplicationList& list, int applications, int customers)
{
    static constexpr std::array<const char*, 12> kFirst = {"James", "Mary",   "John",        "Patricia",
                                                           "Hans",  "Ingrid", "Fran\xe7ois", "Ren\xe9",
                                                           "Yuki",  "Olga",   "Pedro",       "Am\xe9lie"};
    static constexpr std::array<const char*, 12> kLast = {"Smith",   "Brown", "M\xfcller", "Schmidt",
                                                          "Dubois",  "Rossi", "Lee",       "Tanaka",
                                                          "Ivanova", "Silva", "Garcia",    "Weber"};
    static constexpr std::array<const char*, 8> kCountries = {
        "USA", "Germany", "France", "Japan", "Brazil", "Italy", "Spain", "United Kingdom"};
    Rng rng(20261213);
    std::vector<tv::TSharewareApp*> apps;
    for (int a = 0; a < applications; ++a)
        apps.push_back(list.AddApplication("Product " + std::to_string(a + 1)));
    for (int i = 0; i < customers; ++i) {
        tv::TSharewareApp* app = apps[static_cast<std::size_t>(rng.below(applications))];
        auto c = std::make_unique<tv::TKunde>(app);
        const std::string n = std::to_string(i);
        c->SetFirstName(rng.pick(kFirst));
        // Appending the customer index makes every last name distinct, even though only 12 stems
        // are used.
        c->SetLastName(std::string(rng.pick(kLast)) + n);
        // Customers with an index divisible by 3 get a company; all others get an empty one.
        c->SetCompany(i % 3 ? "" : "Company " + std::to_string(rng.below(5000)));
        c->SetEMail("customer" + n + "@example.com");
        c->SetCity("City " + std::to_string(rng.below(900)));
        c->SetZip(std::to_string(10000 + rng.below(89999)));
        c->SetCountry(rng.pick(kCountries));
        c->SetRegistrationKeys("KEY-" + std::to_string(rng.next() % 100000000));
        c->SetRegistrationMethod(i % 2 ? "Card" : "PayPal");
        c->SetComments(i % 5 ? "" : "Asked for an invoice.\r\nSent.");
        c->SetOrderID("ORD" + std::to_string(rng.next() % 10000000));
        c->SetCurrency("$");
        c->SetPriceCents(1995 * (1 + rng.below(5)));
        c->SetLicenses(1 + rng.below(50));
        c->SetStatus(rng.below(14));
        c->SetNewsletter(rng.below(2) == 0);
        c->SetRegistrationDate(36000 + rng.below(9000));
        // The number is three two-digit groups (01 to 12, 01 to 28, 00 to 99), a hyphen, then 0 to
        // 99,999. It is random, so duplicates can occur.
        c->SetCustomerNumber(twoDigits(1 + rng.below(12)) + twoDigits(1 + rng.below(28)) +
                             twoDigits(rng.below(100)) + "-" + std::to_string(rng.below(100000)));
        app->AddCustomer(std::move(c));
    }
    // Called last, once every customer has been added.
    list.SetCurrentApplication(apps.front());
}

} // namespace bench
