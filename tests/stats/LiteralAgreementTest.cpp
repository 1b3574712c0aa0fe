// The engine against the rules written out the plain way, on 2,000 random
// customers: every figure here is a walk over all customers of an application
// per bucket, slice or month, as the rules read. The literal version follows
// the whole-name country rule and counts the whole period like the engine;
// those rules have tests of their own.

#include "stats/SalesStatistics.h"

#include "StatsTestSupport.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/ReferenceLists.h"
#include "core/SharewareApp.h"

#include <QDate>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

using namespace tv;

namespace {

namespace literal {

// The trimmed list name a customer's country text means, "" for none.
const std::string& countryOf(std::string_view text)
{
    // The cache is keyed by the untrimmed text, and std::less<> lets find take the string_view
    // without building a string. The returned reference stays valid because a std::map never moves
    // its elements when others are inserted.
    static std::map<std::string, std::string, std::less<>> cache;
    if (const auto it = cache.find(text); it != cache.end())
        return it->second;
    const std::string t = Trim(text);
    // A whole trimmed name wins first. Only when none equals the text does the longest contained
    // name win: "Lagos, Nigeria" contains both "Niger" (5 letters) and "Nigeria" (7) and gives
    // "Nigeria". Text that holds no list name caches "".
    std::string found;
    for (const std::string& name : CountriesForStatistics())
        if (Trim(name) == t)
            found = Trim(name);
    if (found.empty())
        for (const std::string& name : CountriesForStatistics())
            if (t.find(Trim(name)) != std::string::npos && Trim(name).size() > found.size())
                found = Trim(name);
    return cache[std::string(text)] = found;
}

// Mirrors the engine's sales filter. A null app means every application, an empty country or
// method means no restriction, and currency names the currency the sums are converted into.
struct Filter
{
    const TSharewareApp* app = nullptr;
    std::string country;
    std::string method;
    // When set, these drop sales whose registration method is on the matching list in matches.
    bool undated = false;
    bool unparseable = false;
    std::string currency = "$";
};

// A sale counts only when its status is registered and it is dated from first to last, both days
// included. The method filter lets everything through when it is empty or contains "All Methods";
// otherwise the method must equal it letter for letter.
bool matches(const TKunde& c, TDay first, TDay last, const Filter& f)
{
    // The methods dropped when undated is set. They are compared exactly, so a method spelt in
    // another letter case is kept.
    static const std::vector<std::string_view> undated = {
        "ShareIt", "PSL", "Netsales", "Qwerks", "ClickBank", "ESellerate", "PrismComm", "Ziegler", "PayPal"};
    // The methods dropped when unparseable is set, also compared exactly.
    static const std::vector<std::string_view> unparseable = {"GetSoftware", "Software Library"};
    const auto in = [](const std::vector<std::string_view>& v, std::string_view s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    if (c.Status() != kStatusRegistered || c.RegistrationDate() < first || c.RegistrationDate() > last)
        return false;
    const std::string_view method = c.text(TKunde::kRegistrationMethod);
    if (!f.method.empty() && f.method.find("All Methods") == std::string::npos && method != f.method)
        return false;
    if (f.undated && in(undated, method))
        return false;
    if (f.unparseable && in(unparseable, method))
        return false;
    // The filter's country is trimmed by salesAmount.
    return f.country.empty() || f.country == "All Countries" ||
           countryOf(c.text(TKunde::kCountry)) == f.country;
}

// Converts at the author's rate, given as Euro cents per dollar, with integer division toward
// zero. At 110, 1995 dollar cents give 219450 / 100 = 2194 Euro cents, and 1995 Euro cents give
// 199500 / 110 = 1813 dollar cents. Any other pair of currencies counts 0.
std::int64_t convert(const TKunde& c, const std::string& target, std::int64_t rate)
{
    if (c.Currency() == target)
        return c.PriceCents();
    if (c.Currency() == "$" && target == "Euro")
        return std::int64_t{c.PriceCents()} * rate / 100;
    if (c.Currency() == "Euro" && target == "$")
        return rate == 0 ? 0 : std::int64_t{c.PriceCents()} * 100 / rate;
    return 0;
}

// Either the filter's one application or every application of the list, in list order.
std::vector<const TSharewareApp*> apps(const TApplicationList& list, const Filter& f)
{
    if (f.app)
        return {f.app};
    std::vector<const TSharewareApp*> all;
    for (const auto& a : list.Applications())
        all.push_back(a.get());
    return all;
}

std::int64_t salesAmount(const TApplicationList& list, const TSharewareApp* app, TDay first, TDay last,
                         Filter f)
{
    // The rate text is parsed on each call. The country is trimmed once here so that matches
    // compares it with the trimmed names countryOf returns.
    const std::int64_t rate = std::stoll(list.Author().EuroCentsPerDollar());
    f.country = Trim(f.country);
    std::int64_t sum = 0;
    for (const TKunde* c : app->CustomerList())
        if (matches(*c, first, last, f))
            sum += convert(*c, f.currency, rate);
    return sum;
}

// Walks the sales the same way as salesAmount but sums licenses instead of converted cents, so it
// needs no rate.
std::int64_t salesQuantity(const TSharewareApp* app, TDay first, TDay last, Filter f)
{
    f.country = Trim(f.country);
    std::int64_t sum = 0;
    for (const TKunde* c : app->CustomerList())
        if (matches(*c, first, last, f))
            sum += c->Licenses();
    return sum;
}

QDate firstOf(int year, int month)
{
    return QDate(year, month, 1);
}

QDate lastOf(int year, int month)
{
    // For February 2024: 1 Feb plus one month is 1 Mar, and one day less is 29 Feb.
    return QDate(year, month, 1).addMonths(1).addDays(-1);
}

std::vector<std::pair<TDay, std::int64_t>> overTime(const TApplicationList& list, const TStatsPeriod& p,
                                                    TOverTimeStep step, const Filter& f)
{
    // Buckets run from the first day of the start month to the last day of the end month. Each
    // point is dated at its step's end and holds the days from the previous point up to the day
    // before it. The last step is clamped to e and includes it. For January 2024 in 7-day steps,
    // points on 8, 15, 22 and 29 Jan cover 1–7, 8–14, 15–21 and 22–28, and the clamped point on 31
    // Jan covers 29–31.
    const QDate s = firstOf(p.startYear, p.startMonth), e = lastOf(p.endYear, p.endMonth);
    std::vector<std::pair<TDay, std::int64_t>> points;
    QDate cur = s;
    while (cur < e) {
        const QDate prev = cur;
        cur = step.unit == TStepUnit::Days ? cur.addDays(step.step) : cur.addMonths(step.step);
        if (cur > e)
            cur = e;
        const TDay first = dayFromQDate(prev);
        const TDay last = cur < e ? dayFromQDate(cur) - 1 : dayFromQDate(e);
        std::int64_t value = 0;
        for (const TSharewareApp* app : apps(list, f))
            value = (value * 100 + salesAmount(list, app, first, last, f)) / 100;
        points.emplace_back(dayFromQDate(cur), value);
    }
    // A single point draws no line, so a step as long as the period yields an empty series.
    if (points.size() < 2)
        points.clear();
    return points;
}

using Slices = std::vector<std::pair<std::string, std::int64_t>>;

// The slices at or above the cut, and the cents of those below.
std::pair<Slices, std::int64_t> pie(const TApplicationList& list, const TStatsPeriod& p, Filter f,
                                    bool byCountry, int cutBelow)
{
    // Every list name becomes the filter's country or method in turn, keeping whatever narrowing
    // the caller set on the other field. Names with zero sales get no slice, and the kept slices
    // stay in list order.
    const TDay first = dayFromQDate(firstOf(p.startYear, p.startMonth));
    const TDay last = dayFromQDate(lastOf(p.endYear, p.endMonth));
    Slices all;
    for (const std::string& name : byCountry ? CountriesForStatistics() : RegistrationMethodNames()) {
        (byCountry ? f.country : f.method) = name;
        std::int64_t amount = 0;
        for (const TSharewareApp* app : apps(list, f))
            amount += salesAmount(list, app, first, last, f);
        if (amount != 0)
            all.emplace_back(cp1252ToUtf8(name), amount);
    }
    std::int64_t total = 0;
    for (const auto& s : all)
        total += s.second;
    Slices kept;
    std::int64_t other = 0;
    // Slices below cutBelow percent of the total go to other. With 9000, 700, 200 and 100 cents
    // and a cut of 5, the 200 (2%) and the 100 (1%) make 300. With no slices this loop never runs,
    // so a zero total is never divided by.
    for (const auto& s : all) {
        if (100.0 * static_cast<double>(s.second) / static_cast<double>(total) < cutBelow)
            other += s.second;
        else
            kept.push_back(s);
    }
    return {kept, other};
}

// Buyers are grouped by customer number across all applications. A group counts once, keyed by its
// number of entries, if any of its entries belongs to app (any application when app is null),
// falls in the period and is not dropped for an undated method. Status is not checked, so a
// promise to pay still makes a buyer.
std::map<std::int64_t, std::int64_t> regular(const TApplicationList& list, const TStatsPeriod& p,
                                             const TSharewareApp* app, bool undated)
{
    const TDay first = dayFromQDate(firstOf(p.startYear, p.startMonth));
    const TDay last = dayFromQDate(lastOf(p.endYear, p.endMonth));
    // Sorting a copy leaves the list's own order untouched, which the test checks afterwards. The
    // stable sort keeps entries with equal numbers in list order.
    std::vector<TKunde*> sorted = list.AllCustomers();
    std::stable_sort(sorted.begin(), sorted.end(), [](const TKunde* a, const TKunde* b) {
        return a->CustomerNumber() < b->CustomerNumber();
    });
    std::map<std::int64_t, std::int64_t> counts;
    for (std::size_t i = 0; i < sorted.size();) {
        std::size_t j = i + 1;
        // An entry with an empty number never joins others: j stays at i + 1, so each such entry
        // is a buyer of its own.
        if (!sorted[i]->CustomerNumber().empty())
            while (j < sorted.size() && sorted[j]->CustomerNumber() == sorted[i]->CustomerNumber())
                ++j;
        bool qualifies = false;
        for (std::size_t k = i; k < j; ++k) {
            const TKunde* c = sorted[k];
            if ((!app || c->Application() == app) && c->RegistrationDate() >= first &&
                c->RegistrationDate() <= last && !(undated && IsInMethodGroupTwo(c->RegistrationMethod())))
                qualifies = true;
        }
        if (qualifies)
            ++counts[static_cast<std::int64_t>(j - i)];
        i = j;
    }
    return counts;
}

// Compared whole by the defaulted ==, so EXPECT_EQ can compare vectors of months.
struct Month
{
    int year;
    int month;
    std::int64_t cents;
    std::int64_t quantity;
    bool operator==(const Month&) const = default;
};

std::vector<Month> report(const TApplicationList& list, const TStatsPeriod& p, const Filter& f)
{
    std::vector<Month> months;
    // Every month of the period is listed, months without sales included. Each runs from its first
    // to its last day and sums cents and licenses over the chosen applications.
    for (QDate m = firstOf(p.startYear, p.startMonth); m <= firstOf(p.endYear, p.endMonth);
         m = m.addMonths(1)) {
        const TDay first = dayFromQDate(m), last = dayFromQDate(m.addMonths(1).addDays(-1));
        Month out{m.year(), m.month(), 0, 0};
        for (const TSharewareApp* app : apps(list, f)) {
            out.cents += salesAmount(list, app, first, last, f);
            out.quantity += salesQuantity(app, first, last, f);
        }
        months.push_back(out);
    }
    return months;
}

// gtest finds this PrintTo by argument-dependent lookup in the same namespace, so a failed
// comparison prints the months in readable form.
void PrintTo(const Month& m, std::ostream* os)
{
    *os << m.year << '-' << m.month << ": " << m.cents << " cents, " << m.quantity;
}

} // namespace literal

class LiteralAgreement : public ::testing::Test
{
protected:
    // One database of random customers is built once for the whole suite from a fixed seed, so
    // every test and every run sees the same data. The fixture owns it through the raw pointer
    // until TearDownTestSuite deletes it.
    static void SetUpTestSuite() { s_list = statstest::randomDatabase(2000, 20240611).release(); }
    static void TearDownTestSuite()
    {
        delete s_list;
        s_list = nullptr;
    }

    const TApplicationList& list() const { return *s_list; }
    const TSharewareApp* app(const char* name) const { return s_list->FindByName(name); }

    // Each period reads start month, start year, end month, end year.
    static inline const TStatsPeriod kPeriods[] = {
        {1, 2021, 12, 2023}, // all the data
        {2, 2022, 3, 2022},  // the shortest period
        {6, 2021, 7, 2022},
        {11, 2020, 2, 2021}, // partly before the data
    };

private:
    static inline TApplicationList* s_list = nullptr;
};

// A compact text for a filter, used in SCOPED_TRACE to show which case failed.
std::string describe(const literal::Filter& f)
{
    return std::string(f.app ? f.app->Name() : "all") + "/" + f.country + "/" + f.method + "/" +
           (f.undated ? "undated" : "-") + "/" + (f.unparseable ? "unparseable" : "-") + "/" + f.currency;
}

TEST_F(LiteralAgreement, SalesOverTime)
{
    TSalesStatistics stats(list(), QLocale::c());
    // One filter per series of the request. The third is sent hidden below.
    const std::array<literal::Filter, kSeriesCount> series = {
        literal::Filter{},
        literal::Filter{app("Alpha"), "Germany", ""},
        literal::Filter{app("Beta"), "", "PayPal"},
        literal::Filter{nullptr, "Nigeria", "All Methods"},
        literal::Filter{app("Gamma"), "United States", "Kagi"},
    };
    struct Case
    {
        TStatsPeriod period;
        TOverTimeStep step;
    };
    // In the last case, November 2020 to February 2021 in 12-month steps, the first step passes 28
    // Feb 2021 and is clamped to it, which leaves one point.
    const Case cases[] = {
        {kPeriods[0], {1, TStepUnit::Months}},  {kPeriods[0], {3, TStepUnit::Months}},
        {kPeriods[0], {12, TStepUnit::Months}}, {kPeriods[0], {7, TStepUnit::Days}},
        {kPeriods[1], {1, TStepUnit::Days}},    {kPeriods[1], {31, TStepUnit::Days}},
        {kPeriods[2], {5, TStepUnit::Months}},  {kPeriods[3], {2, TStepUnit::Days}},
        {kPeriods[3], {12, TStepUnit::Months}}, // one point only: the series are cleared
    };
    for (const Case& c : cases)
        for (const char* currency : {"$", "Euro"})
            for (const bool undated : {false, true}) {
                TOverTimeRequest request;
                request.period = c.period;
                request.step = c.step;
                request.currency = currency;
                request.excludeUndated = undated;
                for (std::size_t s = 0; s < kSeriesCount; ++s)
                    request.series[s] = {s != 2, series[s].app, series[s].country, series[s].method};
                const TOverTimeResult result = stats.OverTime(request);
                for (std::size_t s = 0; s < kSeriesCount; ++s) {
                    literal::Filter f = series[s];
                    f.currency = currency;
                    f.undated = undated;
                    SCOPED_TRACE(testing::PrintToString(c.period.startYear) + "-" +
                                 std::to_string(c.period.startMonth) + " step " +
                                 std::to_string(c.step.step) +
                                 (c.step.unit == TStepUnit::Days ? "d " : "m ") + describe(f));
                    std::vector<std::pair<TDay, std::int64_t>> points;
                    for (const TOverTimePoint& p : result.series[s].points)
                        points.emplace_back(p.date, p.value);
                    const auto expected = s == 2 ? std::vector<std::pair<TDay, std::int64_t>>{}
                                                 : literal::overTime(list(), c.period, c.step, f);
                    EXPECT_EQ(points, expected);
                }
            }
}

TEST_F(LiteralAgreement, SalesByCountryAndByMethod)
{
    TSalesStatistics stats(list(), QLocale::c());
    int nonEmpty = 0;
    // 32 combinations are tested: pies by country narrowed to PayPal, and pies by method narrowed
    // to Niger. The cut also fixes currency and exclusions: a cut of 3 uses dollars and drops
    // unparseable methods, while a cut of 12 uses Euro and drops undated ones.
    for (const bool byCountry : {true, false})
        for (const TStatsPeriod& period : {kPeriods[0], kPeriods[3]})
            for (const TSharewareApp* application :
                 {static_cast<const TSharewareApp*>(nullptr), app("Alpha")})
                for (const char* narrow : {"", byCountry ? "PayPal" : "Niger"})
                    for (const int cut : {3, 12}) {
                        literal::Filter f;
                        f.app = application;
                        f.currency = cut == 3 ? "$" : "Euro";
                        f.undated = cut == 12;
                        f.unparseable = cut == 3; // has no effect on these pages in the GUI, but is honoured
                        (byCountry ? f.method : f.country) = narrow;
                        SCOPED_TRACE((byCountry ? "country " : "method ") + describe(f) + " cut " +
                                     std::to_string(cut));
                        TPieRequest request;
                        request.period = period;
                        request.filter = {f.app, f.country, f.method, f.undated, f.unparseable, f.currency};
                        request.cutBelowPercent = cut;
                        const TPieResult result =
                            byCountry ? stats.ByCountry(request) : stats.ByMethod(request);
                        literal::Slices slices;
                        for (const TPieSlice& s : result.slices)
                            slices.emplace_back(s.label.toStdString(), s.cents);
                        const auto expected = literal::pie(list(), period, f, byCountry, cut);
                        EXPECT_EQ(slices, expected.first);
                        EXPECT_EQ(result.other.cents, expected.second);
                        nonEmpty += slices.empty() ? 0 : 1;
                    }
    EXPECT_GT(nonEmpty, 20); // the cases select sales
}

TEST_F(LiteralAgreement, RegularCustomers)
{
    TSalesStatistics stats(list(), QLocale::c());
    // Taken before any call, so the end can check that computing the bars left AllCustomers in the
    // same order.
    const std::vector<TKunde*> before = list().AllCustomers();
    for (const TStatsPeriod& period : {kPeriods[0], kPeriods[1], kPeriods[2]})
        for (const char* name : {"", "Alpha", "Beta"})
            for (const bool undated : {false, true}) {
                const TSharewareApp* application = *name ? app(name) : nullptr;
                SCOPED_TRACE(std::string(name) + (undated ? " undated" : ""));
                const TBarResult result = stats.RegularCustomers({period, application, undated});
                std::map<std::int64_t, std::int64_t> counts;
                for (const TBar& bar : result.bars)
                    counts[bar.applications] = bar.count;
                EXPECT_EQ(counts, literal::regular(list(), period, application, undated));
            }
    EXPECT_EQ(list().AllCustomers(), before);
}

TEST_F(LiteralAgreement, TotalAndAverageSales)
{
    TSalesStatistics stats(list(), QLocale::c());
    for (const TStatsPeriod& period : {kPeriods[0], kPeriods[1], kPeriods[3]})
        for (const literal::Filter& base :
             {literal::Filter{}, literal::Filter{app("Alpha"), "Germany", ""},
              literal::Filter{nullptr, "", "Kagi"}, literal::Filter{app("Gamma"), "Niger", "All Methods"}})
            for (const int variant : {0, 1, 2}) {
                // Variant 0 drops unparseable methods and sums dollars. Variant 1 drops undated
                // and unparseable methods and sums dollars. Variant 2 drops nothing and sums Euro.
                literal::Filter f = base;
                f.undated = variant == 1;
                f.unparseable = variant != 2;
                f.currency = variant == 2 ? "Euro" : "$";
                SCOPED_TRACE(describe(f));
                const TReportResult result = stats.Report(
                    {period, {f.app, f.country, f.method, f.undated, f.unparseable, f.currency}});
                std::vector<literal::Month> months;
                for (const TReportMonth& m : result.months)
                    months.push_back({m.year, m.month, m.cents, m.quantity});
                const std::vector<literal::Month> expected = literal::report(list(), period, f);
                EXPECT_EQ(months, expected);
                // The expected totals and the count of months with sales come from the literal
                // months. A month with licenses but zero cents therefore adds to the quantity but
                // not to monthsWithSales.
                std::int64_t cents = 0, quantity = 0;
                int withSales = 0;
                for (const literal::Month& m : expected) {
                    cents += m.cents;
                    quantity += m.quantity;
                    withSales += m.cents != 0 ? 1 : 0;
                }
                EXPECT_EQ(result.totalCents, cents);
                EXPECT_EQ(result.totalQuantity, quantity);
                EXPECT_EQ(result.monthsWithSales, withSales);
            }
}

} // namespace
