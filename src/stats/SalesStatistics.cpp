/*
 * Computes the statistics pages from the customer entries of an application list: sales-over-time
 * series, pie slices by country or by registration method, how many entries each customer number
 * has, and a monthly sales report as text. Each page turns its period into a first and last day
 * and walks the customers of the applications it covers. It skips entries outside the period, and
 * on every page but the regular-customers one also entries that are not registered. Converted
 * amounts are summed in 64-bit cents with saturating additions, into a bucket found by index,
 * binary search or hash lookup. Formatting through the held TStatsFormat comes only after summing.
 * Apart from the country resolver, the only state the calls share is the method-name index built
 * by the constructor.
 */
#include "stats/SalesStatistics.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/ReferenceLists.h"
#include "core/SharewareApp.h"

#include <QStringList>

#include <algorithm>
#include <map>
#include <optional>

namespace tv {

namespace {

QString text(std::string_view cp1252)
{
    return cp1252ToQString(cp1252);
}

// The day `step` units after `day`; a month step keeps the day of the month
// where the target month has it.
TDay advance(TDay day, TOverTimeStep step)
{
    // Day steps are plain day arithmetic; month steps count months from year 0. For example, 31
    // January 2024 plus one month gives month index 2024*12+1, that is February 2024, whose length
    // of 29 days cuts the day to 29 February.
    if (step.unit == TStepUnit::Days)
        return day + step.step;
    const TYmd ymd = ymdFromDay(day);
    const std::int64_t months = ymd.year * 12 + (ymd.month - 1) + step.step;
    const std::int64_t year = months / 12;
    const int month = static_cast<int>(months % 12) + 1;
    // The next month's first day minus this month's first day is the month's length; for December
    // the next first day is January of the following year.
    const int monthLength = static_cast<int>(dayFromYmd(month == 12 ? year + 1 : year, month % 12 + 1, 1) -
                                             dayFromYmd(year, month, 1));
    return static_cast<TDay>(dayFromYmd(year, month, std::min(ymd.day, monthLength)));
}

// a / b rounded half away from zero; b > 0.
std::int64_t roundedDivision(std::int64_t a, std::int64_t b)
{
    // This relies on C++ division truncating toward zero, so r has the sign of a. For example 7/2
    // gives q=3, r=1, and 2*1 >= 2 rounds up to 4; -7/2 gives q=-3, r=-1 and rounds to -4; 5/3
    // gives q=1, r=2, and 4 >= 3 gives 2.
    const std::int64_t q = a / b, r = a % b;
    if (2 * (r < 0 ? -r : r) >= b)
        return a < 0 ? q - 1 : q + 1;
    return q;
}

double percentOf(std::int64_t part, std::int64_t whole)
{
    // A zero whole gives 0 rather than a division by zero, so an empty page shows no NaN
    // percentages.
    return whole == 0 ? 0.0 : 100.0 * static_cast<double>(part) / static_cast<double>(whole);
}

// One series during the pass: the cents of the application being walked per
// bucket, and the whole units of the applications walked before.
struct TSeriesState
{
    // The filter is filled for every series because the titles use it; the matcher, cents and
    // units are only set up for a shown series, and an absent matcher is what marks a series as
    // skipped.
    TSalesFilter filter;
    std::optional<TSaleMatcher> matcher;
    std::vector<std::int64_t> cents;
    std::vector<std::int64_t> units;

    // Over all applications each one's amount is added to the running value,
    // which is cut to whole units each time; so all applications together
    // show the sum of the single ones.
    void addApplication()
    {
        for (std::size_t b = 0; b < cents.size(); ++b) {
            // For example, units 5 and cents 250 give (500+250)/100 = 7; a next application with
            // 199 cents gives (700+199)/100 = 8, so each application's leftover cents are dropped
            // on their own. The cents are then zeroed for the next application.
            units[b] = AddSaturated(MultiplySaturated(units[b], 100), cents[b]) / 100;
            cents[b] = 0;
        }
    }
};

} // namespace

TSalesStatistics::TSalesStatistics(const TApplicationList& list, const QLocale& locale)
    : m_list(list), m_format(locale)
{
    // Maps each registration method name to its position for the method pie; emplace keeps the
    // first position if a name repeats.
    const std::vector<std::string>& methods = RegistrationMethodNames();
    for (std::size_t i = 0; i < methods.size(); ++i)
        m_methods.emplace(methods[i], static_cast<int>(i));
}

TOverTimeResult TSalesStatistics::OverTime(const TOverTimeRequest& request)
{
    // Clamping keeps the step at least 1, so each advance moves forward and the bucket loop ends.
    const TOverTimeStep step = ClampStep(request.step);
    const TDay first = request.period.FirstDay();
    const TDay last = request.period.LastDay();

    // Bucket i runs from starts[i] to the day before ends[i]; the last one also
    // takes the period's last day, which the point date cannot go beyond.
    std::vector<TDay> starts, ends;
    // For example, 1 January to 31 March 2024 with a step of one month gives starts 1 Jan, 1 Feb,
    // 1 Mar and ends 1 Feb, 1 Mar, 31 Mar, the last end being cut to the period's last day.
    for (TDay cur = first; cur < last;) {
        starts.push_back(cur);
        cur = std::min(advance(cur, step), last);
        ends.push_back(cur);
    }
    const std::size_t buckets = starts.size();

    const auto& apps = m_list.Applications();
    std::array<TSeriesState, kSeriesCount> states;
    // The country of an entry is looked up only when some shown series' matcher needs it.
    bool anyCountry = false;
    // An application that no shown series covers is never walked.
    std::vector<bool> appNeeded(apps.size(), false);
    for (std::size_t s = 0; s < kSeriesCount; ++s) {
        const TSeriesChoice& choice = request.series[s];
        TSeriesState& st = states[s];
        st.filter.application = choice.application;
        st.filter.country = choice.country;
        st.filter.method = choice.method;
        st.filter.currency = request.currency;
        if (!choice.show)
            continue;
        // The exclusion is the page's, tested once per entry below.
        st.matcher.emplace(st.filter, m_countries);
        anyCountry = anyCountry || st.matcher->NeedsCountry();
        st.cents.assign(buckets, 0);
        st.units.assign(buckets, 0);
        // A series without an application covers every application.
        for (std::size_t a = 0; a < apps.size(); ++a)
            if (!choice.application || apps[a].get() == choice.application)
                appNeeded[a] = true;
    }

    // One converter turns each entry's amount into cents of the requested currency, using the
    // author's euro-cents-per-dollar rate.
    const TCurrencyConverter convert(request.currency, m_list.Author().EuroCentsPerDollar());
    for (std::size_t a = 0; a < apps.size(); ++a) {
        if (!appNeeded[a])
            continue;
        const TSharewareApp* app = apps[a].get();
        for (const TKunde* c : app->CustomerList()) {
            const TDay d = c->RegistrationDate();
            // Unregistered entries and entries outside the period are skipped. With
            // excludeUndated, so are entries whose registration method falls in method group two.
            if (c->Status() != kStatusRegistered || d < first || d > last ||
                (request.excludeUndated && IsInMethodGroupTwo(c->text(TKunde::kRegistrationMethod))))
                continue;
            // upper_bound finds the first start after d, and the bucket before it is the one whose
            // start is not after d. For example, with starts 1 Jan, 1 Feb, 1 Mar, 15 Feb gives
            // index 2 and bucket 1, and 31 Mar gives bucket 2. Since d is not before starts[0],
            // the result is never below 0 when there are buckets.
            const std::size_t bucket =
                static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), d) - starts.begin()) -
                1;
            const int country = anyCountry ? m_countries.IndexOf(c->text(TKunde::kCountry)) : -1;
            // The amount is converted at most once per entry, and only when some series matches,
            // then shared by all series it matches.
            std::optional<std::int64_t> cents;
            for (TSeriesState& st : states) {
                if (!st.matcher || (st.filter.application && st.filter.application != app) ||
                    !st.matcher->Matches(*c, country))
                    continue;
                if (!cents)
                    cents = convert.Convert(*c);
                st.cents[bucket] = AddSaturated(st.cents[bucket], *cents);
            }
        }
        // Once an application is walked, its cents are folded into whole units for each series
        // covering it.
        for (TSeriesState& st : states)
            if (st.matcher && (!st.filter.application || st.filter.application == app))
                st.addApplication();
    }

    // One label per point, shared by the series.
    std::vector<QString> labels;
    TOverTimeResult result;
    for (std::size_t s = 0; s < kSeriesCount; ++s) {
        const TSeriesState& st = states[s];
        TOverTimeSeries& series = result.series[s];
        series.shown = request.series[s].show;
        series.colour = kSeriesColours[s];
        // Every series gets a title, even a hidden one.
        const QString appAndCountry =
            text(ApplicationText(st.filter)) + QLatin1Char(' ') + text(CountryText(st.filter));
        series.title = appAndCountry;
        if (!series.shown)
            continue;
        series.legend = appAndCountry + QLatin1Char(' ') + text(MethodText(st.filter));
        // With fewer than two buckets a shown series keeps its legend but gets no points.
        if (buckets < 2)
            continue;
        series.points.reserve(buckets);
        if (labels.empty())
            for (const TDay end : ends)
                labels.push_back(m_format.ShortDate(end));
        for (std::size_t b = 0; b < buckets; ++b)
            series.points.push_back({ends[b], st.units[b], labels[b]});
    }
    return result;
}

TPieResult TSalesStatistics::ByCountry(const TPieRequest& request)
{
    return pie(request, true);
}

TPieResult TSalesStatistics::ByMethod(const TPieRequest& request)
{
    return pie(request, false);
}

TPieResult TSalesStatistics::pie(const TPieRequest& request, bool byCountry)
{
    // The sums run parallel to these names, so a slice's index is its position in the country list
    // or the method list.
    const std::vector<std::string>& names = byCountry ? m_countries.Names() : RegistrationMethodNames();
    const TDay first = request.period.FirstDay();
    const TDay last = request.period.LastDay();
    const TSaleMatcher matcher(request.filter, m_countries, !byCountry, byCountry);
    const TCurrencyConverter convert(request.filter.currency, m_list.Author().EuroCentsPerDollar());

    std::vector<std::int64_t> sums(names.size(), 0);
    for (const TSharewareApp* app : FilterApplications(m_list, request.filter))
        for (const TKunde* c : app->CustomerList()) {
            const TDay d = c->RegistrationDate();
            if (c->Status() != kStatusRegistered || d < first || d > last)
                continue;
            // The slice by the entry's country or method; the method page may
            // still filter by country.
            int index = -1, country = -1;
            if (byCountry) {
                // On the country page the slice is the entry's country index, which is also what
                // the matcher is given.
                index = country = m_countries.IndexOf(c->text(TKunde::kCountry));
            } else {
                // A method name that is not in the list gives -1.
                const auto it = m_methods.find(c->text(TKunde::kRegistrationMethod));
                index = it == m_methods.end() ? -1 : it->second;
                if (matcher.NeedsCountry())
                    country = m_countries.IndexOf(c->text(TKunde::kCountry));
            }
            // An entry with no slice, such as an unknown country or method, is dropped rather than
            // added to Other.
            if (index < 0 || !matcher.Matches(*c, country))
                continue;
            std::int64_t& sum = sums[static_cast<std::size_t>(index)];
            sum = AddSaturated(sum, convert.Convert(*c));
        }

    TPieResult result;
    result.other.label = QString::fromLatin1(kOtherSliceLabel);
    int sliceCount = 0;
    // Only nonzero sums count toward the total and the slice count, and they are counted before
    // the cut.
    for (const std::int64_t sum : sums)
        if (sum != 0) {
            result.totalCents = AddSaturated(result.totalCents, sum);
            ++sliceCount;
        }
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (sums[i] == 0)
            continue;
        // Percentages are of the total, Other included. For example, sums 900, 50 and 50 give 90,
        // 5 and 5 percent; with a cut of 6, the 900 slice stays and Other gets 100 cents, that is
        // 10 percent.
        const TPieSlice slice{text(names[i]), sums[i], percentOf(sums[i], result.totalCents)};
        if (slice.percent < request.cutBelowPercent)
            result.other.cents = AddSaturated(result.other.cents, slice.cents);
        else
            result.slices.push_back(slice);
    }
    result.other.percent = percentOf(result.other.cents, result.totalCents);

    // With no nonzero sum the page gets the no-sales title. The country page's count line counts
    // every nonzero country, including those folded into Other.
    if (sliceCount == 0) {
        result.title = QString::fromLatin1(kNoSalesTitle);
    } else if (byCountry) {
        result.title = QString::fromLatin1(kSalesByCountryTitle);
        result.label = sliceCount == 1 ? QStringLiteral("There are sales from 1 Country!")
                                       : QStringLiteral("There are sales from %1 Countries!").arg(sliceCount);
    } else {
        result.title = QString::fromLatin1(kSalesByMethodTitle);
    }
    return result;
}

TBarResult TSalesStatistics::RegularCustomers(const TRegularRequest& request)
{
    const TDay first = request.period.FirstDay();
    const TDay last = request.period.LastDay();

    // The entries of one buyer share his customer number; an entry without a
    // number is a buyer of its own. The groups live in one open-addressing
    // table rather than a node per buyer: this page walks every customer.
    struct TGroup
    {
        std::string_view number;
        std::int64_t size = 0;
        bool qualifies = false;
    };
    // Entries of all applications are walked, because a buyer's group size counts entries outside
    // the chosen application and period too.
    const std::vector<TKunde*>& all = m_list.AllCustomers();
    std::vector<TGroup> groups;
    // There are at most as many groups as customers, so reserving that many means the vector never
    // reallocates.
    groups.reserve(all.size());
    // The capacity is a power of two, at least 16 and at least twice the entries, so masking with
    // capacity-1 picks a slot and the table is never more than half full. That guarantees the
    // probe loop finds a free slot. For example, 100 customers give 256.
    std::size_t capacity = 16;
    while (capacity < all.size() * 2)
        capacity *= 2;
    std::vector<std::int32_t> table(capacity, -1);
    const std::hash<std::string_view> hash;
    // The map is ordered by size, which yields the bars in ascending order.
    std::map<std::int64_t, std::int64_t> countBySize;
    for (const TKunde* c : all) {
        const TDay d = c->RegistrationDate();
        // Any status counts here: the page is about who owns what.
        const bool qualifies =
            (!request.application || c->Application() == request.application) && d >= first && d <= last &&
            !(request.excludeUndated && IsInMethodGroupTwo(c->text(TKunde::kRegistrationMethod)));
        const std::string_view number = c->text(TKunde::kCustomerNumber);
        // An entry without a number is a group of one, counted only when it qualifies itself.
        if (number.empty()) {
            if (qualifies)
                ++countBySize[1];
            continue;
        }
        // This is linear probing: the search starts at the masked hash and moves one slot at a
        // time, wrapping around, until it reaches an empty slot or the same number.
        std::size_t slot = hash(number) & (capacity - 1);
        while (table[slot] >= 0 && groups[static_cast<std::size_t>(table[slot])].number != number)
            slot = (slot + 1) & (capacity - 1);
        if (table[slot] < 0) {
            table[slot] = static_cast<std::int32_t>(groups.size());
            groups.push_back({number});
        }
        TGroup& g = groups[static_cast<std::size_t>(table[slot])];
        // The size counts every entry of the number and the group qualifies if any entry does. So
        // a buyer of one application in the period who bought another one earlier counts under
        // size 2.
        ++g.size;
        g.qualifies = g.qualifies || qualifies;
    }
    for (const TGroup& group : groups)
        if (group.qualifies)
            ++countBySize[group.size];
    // The customers counted are the denominator of every bar's percentage.
    std::int64_t customers = 0;
    for (const auto& [size, count] : countBySize)
        customers += count;

    TBarResult result;
    // An empty map means no entry qualified.
    result.title = QString::fromLatin1(countBySize.empty() ? kNoSalesRecordsTitle : kRegularCustomersTitle);
    for (const auto& [size, count] : countBySize) {
        TBar bar;
        bar.applications = static_cast<int>(size);
        bar.label =
            size == 1 ? QStringLiteral("Only 1 Application") : QStringLiteral("%1 Applications").arg(size);
        bar.count = count;
        bar.percent = percentOf(count, customers);
        result.bars.push_back(bar);
    }
    return result;
}

TReportResult TSalesStatistics::Report(const TReportRequest& request)
{
    const TStatsPeriod& period = request.period;
    const TDay first = period.FirstDay();
    const TDay last = period.LastDay();
    // Months are counted from year 0 so that month i of the report is firstMonth + i.
    const int firstMonth = period.startYear * 12 + (period.startMonth - 1);

    TReportResult result;
    result.months.resize(static_cast<std::size_t>(period.MonthCount()));
    // For example, a start of November 2023 gives firstMonth 24286, and i=2 gives 24288, that is
    // January 2024.
    for (std::size_t i = 0; i < result.months.size(); ++i) {
        const int m = firstMonth + static_cast<int>(i);
        result.months[i].year = m / 12;
        result.months[i].month = m % 12 + 1;
    }

    const TSaleMatcher matcher(request.filter, m_countries);
    const TCurrencyConverter convert(request.filter.currency, m_list.Author().EuroCentsPerDollar());
    for (const TSharewareApp* app : FilterApplications(m_list, request.filter))
        for (const TKunde* c : app->CustomerList()) {
            const TDay d = c->RegistrationDate();
            // Because entries outside the period are skipped, the month index below always lies
            // within the months vector.
            if (c->Status() != kStatusRegistered || d < first || d > last)
                continue;
            const int country = matcher.NeedsCountry() ? m_countries.IndexOf(c->text(TKunde::kCountry)) : -1;
            if (!matcher.Matches(*c, country))
                continue;
            const TYmd ymd = ymdFromDay(d);
            TReportMonth& month =
                result.months[static_cast<std::size_t>(ymd.year * 12 + (ymd.month - 1) - firstMonth)];
            month.cents = AddSaturated(month.cents, convert.Convert(*c));
            // Licenses are added even in a month whose cents stay zero.
            month.quantity += c->Licenses();
        }

    const QString currency = text(request.filter.currency);
    // The closing parenthesis matches the " (" the caller writes before the count; exactly 1 takes
    // the singular.
    const auto licenses = [&](std::int64_t quantity) {
        return m_format.Whole(quantity) +
               (quantity == 1 ? QStringLiteral(" sold license)") : QStringLiteral(" sold licenses)"));
    };
    // Month labels are padded to 20 characters so the amounts line up.
    const auto label = [](const QString& s) { return s.leftJustified(20); };

    QStringList lines;
    if (request.filter.application)
        lines << QStringLiteral("Sales Report for ") + text(ApplicationText(request.filter)) +
                     QStringLiteral(", ") + text(CountryText(request.filter)) + QStringLiteral(", ") +
                     text(MethodText(request.filter)) + QLatin1Char(':');
    else
        lines << QStringLiteral("Sales Report for all Applications, ") + text(CountryText(request.filter)) +
                     QStringLiteral(", ") + text(MethodText(request.filter)) + QLatin1Char(':');
    lines << QString(74, QLatin1Char('*')) << QString();
    for (const TReportMonth& month : result.months) {
        // A month without sales gets no line and does not count toward the average, but its
        // license quantity still goes into the total.
        if (month.cents != 0) {
            ++result.monthsWithSales;
            lines << label(m_format.MonthYear(month.year, month.month) + QLatin1Char(':')) + currency +
                         m_format.Hundredths(month.cents) + QStringLiteral(" (") + licenses(month.quantity);
        }
        result.totalCents = AddSaturated(result.totalCents, month.cents);
        result.totalQuantity += month.quantity;
    }
    lines << QString(77, QLatin1Char('*')) << QString();
    lines << label(QStringLiteral("Total Sales:")) + currency + m_format.Hundredths(result.totalCents) +
                 QStringLiteral(" (") + licenses(result.totalQuantity);
    // After a blank line the average follows. The licenses are multiplied by 100 before the
    // rounded division, so Hundredths shows two decimals: 7 licenses over 2 months give 350, shown
    // as "3.50".
    lines << QString();
    // The average is over the months that had sales, not over the whole period.
    if (result.monthsWithSales > 0)
        lines << QStringLiteral("Average Sales per Month: ") + currency +
                     m_format.Hundredths(roundedDivision(result.totalCents, result.monthsWithSales)) +
                     QStringLiteral(" (") +
                     m_format.Hundredths(
                         roundedDivision(result.totalQuantity * 100, result.monthsWithSales)) +
                     QStringLiteral(" sold licenses)");
    // A zero total replaces the whole text with the fixed message, although the months and totals
    // are still filled in.
    result.text =
        result.totalCents == 0 ? QString::fromLatin1(kNoSalesInPeriod) : lines.join(QLatin1Char('\n'));
    return result;
}

} // namespace tv
