#pragma once

#include "core/DayNumber.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

class TApplicationList;
class TKunde;
class TSharewareApp;

// The texts the statistics filters show for "no restriction".
inline constexpr const char* kAllApplications = "All Applications";
inline constexpr const char* kAllCountries = "All Countries";
inline constexpr const char* kAllMethods = "All Methods";

// A country filter of "All Countries" (any letter case, blanks around) or
// nothing restricts nothing.
bool IsAllCountries(std::string_view filter);
// A method filter that is empty or holds "All Methods" (any letter case).
bool IsAllMethods(std::string_view filter);

// Which country of the statistics list a customer's country text names. The
// trimmed text equal to a (trimmed) list name is that country; otherwise the
// longest list name it contains, so "Nigeria" is always Nigeria and never
// Niger, and "Republic of Niger" is Niger. A sale thus belongs to one country
// at most. The answers are kept per text: a database holds few distinct ones.
class TCountryResolver
{
public:
    TCountryResolver();

    // The position in Names(), or -1 when the text names no country.
    int IndexOf(std::string_view countryText);
    // The statistics order: the favourites first, then the rest alphabetically.
    const std::vector<std::string>& Names() const { return m_names; }
    // The position of the list name a filter text means (trimmed, any letter
    // case), or -1.
    int IndexOfName(std::string_view name) const;

private:
    struct Hash
    {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    int resolve(std::string_view trimmed) const;

    std::vector<std::string> m_names;
    std::vector<std::string> m_trimmed;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_exact;
    std::unordered_map<std::string, int, Hash, std::equal_to<>> m_known;
};

// What a page or a series selects. Texts are Windows-1252 as stored.
struct TSalesFilter
{
    const TSharewareApp* application = nullptr; // none: all applications
    std::string country;                        // a list name; empty or "All Countries": any
    std::string method;                         // compared exactly; empty or "All Methods": any
    bool excludeUndated = false;     // leave out the services whose notifications carry no order date
    bool excludeUnparseable = false; // leave out the services whose price or quantity cannot be read
    std::string currency = "$";      // "$" or "Euro": the currency amounts are given in
};

// The text a chart or report shows for the filter's choices.
std::string ApplicationText(const TSalesFilter& filter);
std::string CountryText(const TSalesFilter& filter);
std::string MethodText(const TSalesFilter& filter);

// Decides whether a customer entry is a sale the filter selects, apart from
// its application and date.
class TSaleMatcher
{
public:
    // Ignores the filter's country when `useCountry` is false (the country
    // pie goes through the countries itself), and so for the method.
    TSaleMatcher(const TSalesFilter& filter, const TCountryResolver& resolver, bool useCountry = true,
                 bool useMethod = true);

    // `countryIndex` is the entry's country as TCountryResolver resolves it;
    // it is only read when the filter names a country.
    bool Matches(const TKunde& entry, int countryIndex) const;
    bool NeedsCountry() const { return m_country != kAny; }

private:
    static constexpr int kAny = -2;
    int m_country = kAny; // -1: a name outside the list, which no entry resolves to
    std::string m_method;
    bool m_anyMethod = true;
    bool m_excludeUndated;
    bool m_excludeUnparseable;
};

// Amounts in the target currency, in cents. A rate text of any size is taken
// as it is; results beyond the 64-bit range stop at its ends instead of
// wrapping round.
class TCurrencyConverter
{
public:
    TCurrencyConverter(std::string_view targetCurrency, std::string_view euroCentsPerDollar);
    std::int64_t Convert(const TKunde& entry) const;

private:
    std::int64_t m_rate;
    bool m_toEuro;
};

// Additions that stop at the ends of the 64-bit range.
std::int64_t AddSaturated(std::int64_t a, std::int64_t b);
std::int64_t MultiplySaturated(std::int64_t a, std::int64_t b);

// The matching sales from `first` to `last` (both inclusive), in cents of the
// filter's currency, at the author's conversion rate.
std::int64_t SalesAmount(const TApplicationList& list, const TSalesFilter& filter, TDay first, TDay last);
// The licences those sales sold.
std::int64_t SalesQuantity(const TApplicationList& list, const TSalesFilter& filter, TDay first, TDay last);

// The applications a filter covers, in database order.
std::vector<const TSharewareApp*> FilterApplications(const TApplicationList& list,
                                                     const TSalesFilter& filter);

} // namespace tv
