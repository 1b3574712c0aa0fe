#pragma once

// Building customer data for the statistics tests.

#include "core/ApplicationList.h"
#include "core/DayNumber.h"
#include "core/Kunde.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

namespace statstest {

inline tv::TDay day(int y, int m, int d)
{
    return static_cast<tv::TDay>(tv::dayFromYmd(y, m, d));
}

// One customer entry; the defaults make a plain registered sale.
struct TSale
{
    explicit TSale(tv::TDay day = 0, std::int32_t price = 1000, std::string currencyText = "$")
        : date(day), cents(price), currency(std::move(currencyText))
    {
    }
    TSale& withCountry(std::string text)
    {
        country = std::move(text);
        return *this;
    }
    TSale& withMethod(std::string text)
    {
        method = std::move(text);
        return *this;
    }
    TSale& withStatus(int code)
    {
        status = code;
        return *this;
    }
    TSale& withLicenses(std::int32_t n)
    {
        licenses = n;
        return *this;
    }
    TSale& withNumber(std::string text)
    {
        number = std::move(text);
        return *this;
    }

    tv::TDay date;
    std::int32_t cents;
    std::string currency;
    std::string country = "United States";
    std::string method = "Kagi";
    int status = tv::kStatusRegistered;
    std::int32_t licenses = 1;
    std::string number;
};

tv::TKunde* addSale(tv::TSharewareApp* app, const TSale& sale);

// A database of `customers` entries spread over three applications
// ("Alpha", "Beta", "Gamma") and the years 2021 to 2023, with every kind of
// entry the statistics must tell apart: other statuses, foreign and empty
// currencies, country texts that only contain a list name or name none,
// methods outside the list and in the excluded groups, shared and empty
// customer numbers, dates on month boundaries and outside the years.
std::unique_ptr<tv::TApplicationList> randomDatabase(int customers, std::uint64_t seed);

} // namespace statstest
