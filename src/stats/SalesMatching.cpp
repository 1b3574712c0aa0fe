/*
 * Selects customer entries as sales through a filter and sums either their amounts or their
 * licence counts. sumMatching walks the filter's applications and their customer lists, keeps
 * entries registered inside the day range, resolves the entry's country text only when the matcher
 * names a country, and adds each value with saturation. TCountryResolver maps free country text to
 * a position in the statistics country list and caches the answer per text. TCurrencyConverter
 * turns each price into cents of the target currency at the author's rate.
 */
#include "stats/SalesMatching.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/Money.h"
#include "core/ReferenceLists.h"
#include "core/SharewareApp.h"

#include <limits>

namespace tv {

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// A fresh resolver per call, so its cache lasts for one sum; -1 is passed when the matcher would
// not read the country.
template <typename F>
std::int64_t sumMatching(const TApplicationList& list, const TSalesFilter& filter, TDay first, TDay last,
                         F value)
{
    TCountryResolver resolver;
    const TSaleMatcher matcher(filter, resolver);
    std::int64_t sum = 0;
    for (const TSharewareApp* app : FilterApplications(list, filter))
        for (const TKunde* c : app->CustomerList()) {
            const TDay d = c->RegistrationDate();
            // Both ends of the range are inclusive.
            if (d < first || d > last)
                continue;
            const int country = matcher.NeedsCountry() ? resolver.IndexOf(c->text(TKunde::kCountry)) : -1;
            if (matcher.Matches(*c, country))
                sum = AddSaturated(sum, value(*c));
        }
    return sum;
}

} // namespace

bool IsAllCountries(std::string_view filter)
{
    const std::string_view t = TrimView(filter);
    // Trimmed and case-blind: "  all countries " restricts nothing.
    return t.empty() || LowerCase(t) == LowerCase(kAllCountries);
}

bool IsAllMethods(std::string_view filter)
{
    // Unlike the country test, this looks for the phrase anywhere in the untrimmed text, so "All
    // Methods (3)" also means any method.
    return TrimView(filter).empty() || LowerCase(filter).find(LowerCase(kAllMethods)) != std::string::npos;
}

TCountryResolver::TCountryResolver() : m_names(CountriesForStatistics())
{
    m_trimmed.reserve(m_names.size());
    for (std::size_t i = 0; i < m_names.size(); ++i) {
        m_trimmed.emplace_back(TrimView(m_names[i]));
        // emplace keeps the first index when two names trim to the same text.
        m_exact.emplace(m_trimmed.back(), static_cast<int>(i));
    }
}

// An exact trimmed match wins; otherwise the longest contained list name, with ties going to the
// earlier position because of the strict comparison.
int TCountryResolver::resolve(std::string_view trimmed) const
{
    if (const auto it = m_exact.find(trimmed); it != m_exact.end())
        return it->second;
    int best = -1;
    for (std::size_t i = 0; i < m_trimmed.size(); ++i) {
        const std::string& name = m_trimmed[i];
        if (trimmed.find(name) != std::string_view::npos &&
            (best < 0 || name.size() > m_trimmed[static_cast<std::size_t>(best)].size()))
            best = static_cast<int>(i);
    }
    return best;
}

// Caches by the raw, untrimmed text, including -1 answers, so each distinct text is resolved once;
// this cache is why the method is not const.
int TCountryResolver::IndexOf(std::string_view countryText)
{
    if (const auto it = m_known.find(countryText); it != m_known.end())
        return it->second;
    const int index = resolve(TrimView(countryText));
    m_known.emplace(std::string(countryText), index);
    return index;
}

// Whole-name match only, no containment, unlike resolve().
int TCountryResolver::IndexOfName(std::string_view name) const
{
    const std::string wanted = LowerCase(TrimView(name));
    for (std::size_t i = 0; i < m_trimmed.size(); ++i)
        if (LowerCase(m_trimmed[i]) == wanted)
            return static_cast<int>(i);
    return -1;
}

std::string ApplicationText(const TSalesFilter& filter)
{
    return filter.application ? filter.application->Name() : kAllApplications;
}

std::string CountryText(const TSalesFilter& filter)
{
    return IsAllCountries(filter.country) ? kAllCountries : filter.country;
}

std::string MethodText(const TSalesFilter& filter)
{
    return IsAllMethods(filter.method) ? kAllMethods : filter.method;
}

TSaleMatcher::TSaleMatcher(const TSalesFilter& filter, const TCountryResolver& resolver, bool useCountry,
                           bool useMethod)
    : m_excludeUndated(filter.excludeUndated), m_excludeUnparseable(filter.excludeUnparseable)
{
    if (useCountry && !IsAllCountries(filter.country))
        m_country = resolver.IndexOfName(filter.country);
    if (useMethod && !IsAllMethods(filter.method)) {
        m_anyMethod = false;
        m_method = filter.method;
    }
}

bool TSaleMatcher::Matches(const TKunde& entry, int countryIndex) const
{
    // The checks run in order: registered status, exact method, the two method-group exclusions,
    // then country.
    if (entry.Status() != kStatusRegistered)
        return false;
    const std::string_view method = entry.text(TKunde::kRegistrationMethod);
    if (!m_anyMethod && method != m_method)
        return false;
    if (m_excludeUndated && IsInMethodGroupTwo(method))
        return false;
    if (m_excludeUnparseable && IsInMethodGroupOne(method))
        return false;
    return m_country == kAny || (m_country >= 0 && countryIndex == m_country);
}

// Any target other than the exact Euro text is treated as dollars.
TCurrencyConverter::TCurrencyConverter(std::string_view targetCurrency, std::string_view euroCentsPerDollar)
    : m_rate(parseIntegerText(euroCentsPerDollar, 0)), m_toEuro(targetCurrency == kCurrencyEuro)
{
}

// 1000 dollar cents at rate 90 give 900 Euro cents; 900 Euro cents give 900 * 100 / 90 = 1000
// dollar cents; a rate of 0 makes Euro prices 0.
std::int64_t TCurrencyConverter::Convert(const TKunde& entry) const
{
    const std::string_view from = entry.text(TKunde::kCurrency);
    const std::int64_t cents = entry.PriceCents();
    if (from == (m_toEuro ? kCurrencyEuro : kCurrencyDollar))
        return cents;
    if (from == kCurrencyDollar) // to Euro: cents times the rate in Euro cents per dollar
        return MultiplySaturated(cents, m_rate) / 100;
    if (from == kCurrencyEuro) // to dollars
        return m_rate == 0 ? 0 : cents * 100 / m_rate;
    return 0; // a currency the rate does not cover
}

std::int64_t AddSaturated(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    // Overflow needs both operands to have the same sign, so the sign of b tells which end to stop
    // at.
    if (__builtin_add_overflow(a, b, &r))
        return b > 0 ? kMax : kMin;
    return r;
}

std::int64_t MultiplySaturated(std::int64_t a, std::int64_t b)
{
    std::int64_t r = 0;
    // The product's sign follows the operands' signs, which picks the end.
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) == (b < 0) ? kMax : kMin;
    return r;
}

std::vector<const TSharewareApp*> FilterApplications(const TApplicationList& list, const TSalesFilter& filter)
{
    // A set application alone; otherwise every application in list order.
    if (filter.application)
        return {filter.application};
    std::vector<const TSharewareApp*> apps;
    for (const auto& app : list.Applications())
        apps.push_back(app.get());
    return apps;
}

std::int64_t SalesAmount(const TApplicationList& list, const TSalesFilter& filter, TDay first, TDay last)
{
    // Uses the filter's currency and the author's rate text.
    const TCurrencyConverter convert(filter.currency, list.Author().EuroCentsPerDollar());
    return sumMatching(list, filter, first, last, [&](const TKunde& c) { return convert.Convert(c); });
}

std::int64_t SalesQuantity(const TApplicationList& list, const TSalesFilter& filter, TDay first, TDay last)
{
    return sumMatching(list, filter, first, last,
                       [](const TKunde& c) -> std::int64_t { return c.Licenses(); });
}

} // namespace tv
