// The pages on small fixtures: the rules that differ from a plain reading
// (whole country names, the whole period, the regular customers' grouping,
// cents throughout), the boundaries of the steps, and the texts.

#include "stats/SalesStatistics.h"

#include "StatsTestSupport.h"

#include "core/ApplicationList.h"
#include "core/SharewareApp.h"

#include <gtest/gtest.h>

#include <limits>
#include <utility>
#include <vector>

using namespace tv;
using statstest::addSale;
using statstest::day;
using statstest::TSale;

namespace {

// January to March 2024, written as start month, start year, end month, end year.
const TStatsPeriod kFirstQuarter{1, 2024, 3, 2024};

std::vector<std::pair<std::string, std::int64_t>> slices(const TPieResult& pie)
{
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const TPieSlice& s : pie.slices)
        out.emplace_back(s.label.toStdString(), s.cents);
    return out;
}

// Dates become ISO day strings, so a failed comparison shows readable days.
std::vector<std::pair<std::string, std::int64_t>> points(const TOverTimeSeries& series)
{
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const TOverTimePoint& p : series.points)
        out.emplace_back(formatIsoDay(p.date), p.value);
    return out;
}

std::vector<std::pair<std::string, std::int64_t>> bars(const TBarResult& result)
{
    std::vector<std::pair<std::string, std::int64_t>> out;
    for (const TBar& b : result.bars)
        out.emplace_back(b.label.toStdString(), b.count);
    return out;
}

// Only series 0 is shown; the other series keep their defaults.
TOverTimeRequest overTime(const TStatsPeriod& period, TOverTimeStep step, std::string country = {})
{
    TOverTimeRequest r;
    r.period = period;
    r.step = step;
    r.series[0].show = true;
    r.series[0].country = std::move(country);
    return r;
}

TPieRequest pie(const TStatsPeriod& period, int cutBelow = kDefaultCutBelow)
{
    TPieRequest r;
    r.period = period;
    r.cutBelowPercent = cutBelow;
    return r;
}

TReportRequest report(const TStatsPeriod& period, std::string country = {})
{
    TReportRequest r;
    r.period = period;
    r.filter.country = std::move(country);
    return r;
}

// "Nigeria" once counted for "Niger" too, so the pie showed more sales than
// there were.
TEST(SalesPages, ASaleCountsForOneCountryByItsWholeName)
{
    TApplicationList list;
    TSharewareApp* app = list.AddApplication("A");
    const TDay d = day(2024, 2, 10);
    // The amounts double each time, so every sum shows which sales counted. Niger is 10000 +
    // 40000, Nigeria is 20000 + 80000. "USA" names no list country, so it is in no slice but is
    // still in the all-countries total of 310000.
    addSale(app, TSale(d, 10000).withCountry("Niger"));
    addSale(app, TSale(d, 20000).withCountry("Nigeria"));
    addSale(app, TSale(d, 40000).withCountry("Republic of Niger"));
    addSale(app, TSale(d, 80000).withCountry("Lagos, Nigeria"));
    addSale(app, TSale(d, 160000).withCountry("USA")); // names no country of the list
    TSalesStatistics stats(list, QLocale::c());

    const TPieResult byCountry = stats.ByCountry(pie(kFirstQuarter));
    EXPECT_EQ(slices(byCountry), (decltype(slices(byCountry)){{"Niger", 50000}, {"Nigeria", 100000}}));
    EXPECT_EQ(byCountry.label, QStringLiteral("There are sales from 2 Countries!"));

    EXPECT_EQ(stats.Report(report(kFirstQuarter, "Niger")).totalCents, 50000);
    EXPECT_EQ(stats.Report(report(kFirstQuarter, "Nigeria")).totalCents, 100000);
    EXPECT_EQ(stats.Report(report(kFirstQuarter)).totalCents, 310000);
    // The February sales fall in the bucket that ends before 1 March, so the point dated 1 March
    // shows 50000 cents as 500.
    const TOverTimeResult niger = stats.OverTime(overTime(kFirstQuarter, {1, TStepUnit::Months}, "Niger"));
    EXPECT_EQ(points(niger.series[0]),
              (decltype(points(niger.series[0])){{"2024-02-01", 0}, {"2024-03-01", 500}, {"2024-03-31", 0}}));
    TPieRequest byMethod = pie(kFirstQuarter);
    byMethod.filter.country = "Nigeria";
    // The default sale's method is Kagi, so both Nigeria sales form one slice.
    EXPECT_EQ(slices(stats.ByMethod(byMethod)), (decltype(slices(byCountry)){{"Kagi", 100000}}));
}

// The last day of the end month once fell out of three pages, and the whole
// end month out of Regular Customers.
TEST(SalesPages, EveryPageCountsTheWholePeriod)
{
    TApplicationList list;
    TSharewareApp* app = list.AddApplication("A");
    // Each sale has its own number, so each is a buyer of its own. Only 200 + 400 + 800 = 1400
    // cents fall within the first quarter.
    addSale(app, TSale(day(2023, 12, 31), 100).withNumber("1"));
    addSale(app, TSale(day(2024, 1, 1), 200).withNumber("2"));
    addSale(app, TSale(day(2024, 3, 30), 400).withNumber("3"));
    addSale(app, TSale(day(2024, 3, 31), 800).withNumber("4"));
    addSale(app, TSale(day(2024, 4, 1), 1600).withNumber("5"));
    TSalesStatistics stats(list, QLocale::c());

    const TOverTimeResult months = stats.OverTime(overTime(kFirstQuarter, {1, TStepUnit::Months}));
    // The 200 cents of 1 Jan show as 2 at the point ending January. The 400 + 800 of 30 and 31
    // March show as 12 at the clamped last point.
    EXPECT_EQ(points(months.series[0]),
              (decltype(points(months.series[0])){{"2024-02-01", 2}, {"2024-03-01", 0}, {"2024-03-31", 12}}));
    EXPECT_EQ(stats.ByCountry(pie(kFirstQuarter)).totalCents, 1400);
    EXPECT_EQ(stats.ByMethod(pie(kFirstQuarter)).totalCents, 1400);
    EXPECT_EQ(stats.Report(report(kFirstQuarter)).totalCents, 1400);
    // Only the three sales of the period, the two in March among them.
    EXPECT_EQ(bars(stats.RegularCustomers({kFirstQuarter, nullptr, false})),
              (decltype(bars({})){{"Only 1 Application", 3}}));
}

TEST(SalesPages, DayStepsEndAtThePeriodsLastDay)
{
    TApplicationList list;
    TSharewareApp* app = list.AddApplication("A");
    // Each sale's cents are 100 times its day, so each point equals the sum of its days.
    for (int d : {1, 7, 8, 28, 29, 30, 31})
        addSale(app, TSale(day(2024, 1, d), 100 * d));
    TSalesStatistics stats(list, QLocale::c());
    // January alone, as a period check never leaves it: December to January.
    const TOverTimeResult r = stats.OverTime(overTime({12, 2023, 1, 2024}, {7, TStepUnit::Days}));
    // 29 Dec – 4 Jan holds the 1st, giving 1. 5–11 Jan holds the 7th and 8th, giving 15. The
    // clamped bucket 26–31 Jan holds the 28th to the 31st.
    EXPECT_EQ(points(r.series[0]), (decltype(points(r.series[0])){{"2023-12-08", 0},
                                                                  {"2023-12-15", 0},
                                                                  {"2023-12-22", 0},
                                                                  {"2023-12-29", 0},
                                                                  {"2024-01-05", 1},
                                                                  {"2024-01-12", 15},
                                                                  {"2024-01-19", 0},
                                                                  {"2024-01-26", 0},
                                                                  {"2024-01-31", 28 + 29 + 30 + 31}}));
    ASSERT_FALSE(r.series[0].points.empty());
    // A point's label is its day in the C locale's day, short month, year form.
    EXPECT_EQ(r.series[0].points.front().label, QStringLiteral("8 Dec 2023"));

    // A period of one month by itself: the points end on the 8th, 15th, 22nd,
    // 29th and 31st, and the last one takes the 29th to the 31st.
    const TOverTimeResult jan = stats.OverTime(overTime({1, 2024, 1, 2024}, {7, TStepUnit::Days}));
    EXPECT_EQ(points(jan.series[0]), (decltype(points(jan.series[0])){{"2024-01-08", 1 + 7},
                                                                      {"2024-01-15", 8},
                                                                      {"2024-01-22", 0},
                                                                      {"2024-01-29", 28},
                                                                      {"2024-01-31", 29 + 30 + 31}}));
}

TEST(SalesPages, SeriesShowTheirFiltersAndNeedTwoPoints)
{
    TApplicationList list;
    TSharewareApp* alpha = list.AddApplication("Alpha");
    list.AddApplication("Beta");
    addSale(alpha, TSale(day(2024, 2, 5), 5000).withCountry("Germany"));
    TSalesStatistics stats(list, QLocale::c());

    TOverTimeRequest r = overTime(kFirstQuarter, {1, TStepUnit::Months});
    r.series[1] = {true, alpha, "Canada", "PayPal"}; // no sales: drawn at zero
    r.series[2] = {false, alpha, "Germany", ""};
    const TOverTimeResult result = stats.OverTime(r);
    // A series title names its application and country, and the legend adds the method. The hidden
    // series 2 keeps its title but has an empty legend and no points.
    EXPECT_EQ(result.series[0].title, QStringLiteral("All Applications All Countries"));
    EXPECT_EQ(result.series[0].legend, QStringLiteral("All Applications All Countries All Methods"));
    // Each series gets its colour by its index.
    EXPECT_EQ(result.series[0].colour, 0xFF0000u);
    EXPECT_EQ(points(result.series[0]),
              (decltype(points(result.series[0])){{"2024-02-01", 0}, {"2024-03-01", 50}, {"2024-03-31", 0}}));
    EXPECT_EQ(result.series[1].legend, QStringLiteral("Alpha Canada PayPal"));
    EXPECT_EQ(points(result.series[1]),
              (decltype(points(result.series[1])){{"2024-02-01", 0}, {"2024-03-01", 0}, {"2024-03-31", 0}}));
    EXPECT_EQ(result.series[2].title, QStringLiteral("Alpha Germany"));
    EXPECT_EQ(result.series[2].legend, QString());
    EXPECT_TRUE(result.series[2].points.empty());
    EXPECT_EQ(result.series[4].colour, 0x800000u);

    // A step as long as the period leaves one point: the series is not drawn.
    r.step = {12, TStepUnit::Months};
    EXPECT_TRUE(stats.OverTime(r).series[0].points.empty());
}

TEST(SalesPages, OverTimeValuesAreWholeUnitsOfExactCents)
{
    TApplicationList list;
    TSharewareApp* alpha = list.AddApplication("Alpha");
    TSharewareApp* beta = list.AddApplication("Beta");
    // Ten sales of ten cents make one dollar, which a sum of 0.1s in
    // floating point would miss.
    for (int i = 0; i < 10; ++i)
        addSale(alpha, TSale(day(2024, 1, 10), 10));
    addSale(alpha, TSale(day(2024, 2, 10), 150));
    addSale(beta, TSale(day(2024, 2, 11), 160));
    TSalesStatistics stats(list, QLocale::c());

    TOverTimeRequest r = overTime(kFirstQuarter, {1, TStepUnit::Months});
    r.series[1] = {true, alpha, "", ""};
    r.series[2] = {true, beta, "", ""};
    const TOverTimeResult result = stats.OverTime(r);
    // Ten 10-cent sales in January give exactly 100 cents, so the first point shows 1.
    EXPECT_EQ(result.series[0].points[0].value, 1);
    // Each application's 1.50 and 1.60 count as whole dollars, so all
    // applications together are the sum of the single ones.
    EXPECT_EQ(result.series[1].points[1].value, 1);
    EXPECT_EQ(result.series[2].points[1].value, 1);
    // 1 + 1 from the two applications, not 310 / 100 = 3.
    EXPECT_EQ(result.series[0].points[1].value, 2);
}

TEST(SalesPages, RegularCustomersGroupBuyersByNumberWithoutReorderingTheList)
{
    TApplicationList list;
    TSharewareApp* alpha = list.AddApplication("Alpha");
    TSharewareApp* beta = list.AddApplication("Beta");
    TSharewareApp* gamma = list.AddApplication("Gamma");
    const TDay in = day(2024, 2, 1), out = day(2023, 6, 1);
    // Buyer 9 owns all three; his sale in the period is a promise to pay,
    // which still makes him a buyer of the period.
    addSale(gamma, TSale(out).withNumber("9"));
    addSale(alpha, TSale(in).withNumber("9").withStatus(kStatusPromisedToPay));
    addSale(beta, TSale(out).withNumber("9"));
    // Buyer 5 owns two, bought in the period through a service without order dates.
    addSale(beta, TSale(in).withNumber("5").withMethod("ShareIt"));
    addSale(gamma, TSale(out).withNumber("5"));
    // Entries without a number are buyers of their own.
    addSale(alpha, TSale(in));
    addSale(alpha, TSale(in));
    addSale(alpha, TSale(out).withNumber("7")); // outside the period
    // One buyer with 600 entries.
    for (int i = 0; i < 600; ++i)
        addSale(gamma, TSale(i == 0 ? in : out).withNumber("0"));
    const std::vector<TKunde*> order = list.AllCustomers();
    TSalesStatistics stats(list, QLocale::c());

    // Five groups qualify: buyer 9 with three entries, buyer 5 with two, the two unnumbered
    // entries with one each, and buyer 0 with 600. Buyer 7's one entry lies outside the period.
    const TBarResult all = stats.RegularCustomers({kFirstQuarter, nullptr, false});
    EXPECT_EQ(all.title, QStringLiteral("Regular Customers"));
    EXPECT_EQ(bars(all), (decltype(bars(all)){{"Only 1 Application", 2},
                                              {"2 Applications", 1},
                                              {"3 Applications", 1},
                                              {"600 Applications", 1}}));
    // Two of the five groups own a single entry: 40 percent.
    EXPECT_DOUBLE_EQ(all.bars[0].percent, 40.0);
    EXPECT_EQ(list.AllCustomers(), order);

    // Restricted to Beta, only buyer 5 has a Beta entry in the period, because buyer 9's is dated
    // 2023. The bar still shows the whole group's size of 2.
    EXPECT_EQ(bars(stats.RegularCustomers({kFirstQuarter, beta, false})),
              (decltype(bars(all)){{"2 Applications", 1}}));
    // The box leaves out entries of services without order dates.
    EXPECT_EQ(bars(stats.RegularCustomers({kFirstQuarter, beta, true})), (decltype(bars(all)){}));
    const TBarResult none = stats.RegularCustomers({{1, 2020, 2, 2020}, nullptr, false});
    EXPECT_TRUE(none.bars.empty());
    EXPECT_EQ(none.title, QStringLiteral("There are no sales records for the specified parameters"));
}

TEST(SalesPages, PiesCutSmallSlicesIntoOther)
{
    TApplicationList list;
    TSharewareApp* app = list.AddApplication("A");
    const TDay d = day(2024, 1, 15);
    addSale(app, TSale(d, 9000).withCountry("Germany").withMethod("Kagi"));
    addSale(app, TSale(d, 700).withCountry("France").withMethod("PayPal"));
    addSale(app, TSale(d, 200).withCountry("Spain").withMethod("Cash")); // no method of the list
    addSale(app, TSale(d, 100).withCountry("Italy").withMethod("ShareIt"));
    TSalesStatistics stats(list, QLocale::c());

    // At a cut of 5 percent of 10000 cents, Spain (2%) and Italy (1%) go to Other.
    const TPieResult byCountry = stats.ByCountry(pie(kFirstQuarter, 5));
    EXPECT_EQ(byCountry.title, QStringLiteral("Sales by country"));
    EXPECT_EQ(byCountry.label, QStringLiteral("There are sales from 4 Countries!"));
    EXPECT_EQ(slices(byCountry), (decltype(slices(byCountry)){{"Germany", 9000}, {"France", 700}}));
    EXPECT_EQ(byCountry.other.label, QStringLiteral("Other"));
    EXPECT_EQ(byCountry.other.cents, 300);
    EXPECT_DOUBLE_EQ(byCountry.slices[0].percent, 90.0);
    EXPECT_DOUBLE_EQ(byCountry.other.percent, 3.0);
    EXPECT_EQ(byCountry.totalCents, 10000);

    // Cash is no listed method, so it gets no slice. The slices follow the method list's order,
    // and ShareIt's 100 of the 9800 counted cents is just above 1 percent.
    const TPieResult byMethod = stats.ByMethod(pie(kFirstQuarter, 1));
    EXPECT_EQ(byMethod.title, QStringLiteral("Sales by Registration Method"));
    EXPECT_EQ(byMethod.label, QString());
    EXPECT_EQ(slices(byMethod),
              (decltype(slices(byMethod)){{"ShareIt", 100}, {"Kagi", 9000}, {"PayPal", 700}}));
    EXPECT_EQ(byMethod.other.cents, 0);

    TPieRequest one = pie(kFirstQuarter);
    one.filter.method = "PayPal";
    // Sales from a single country get the singular wording.
    EXPECT_EQ(stats.ByCountry(one).label, QStringLiteral("There are sales from 1 Country!"));
    const TPieResult none = stats.ByCountry(pie({1, 2020, 2, 2020}));
    EXPECT_EQ(none.title, QStringLiteral("There are no sales for the specified parameters"));
    EXPECT_EQ(none.label, QString());
    EXPECT_TRUE(none.slices.empty());
}

// Six months with sales in two: the months without sales are not listed and
// the average is over the two.
TEST(SalesPages, ReportListsMonthsWithSalesAndAveragesOverThem)
{
    TApplicationList list;
    list.Author().SetEuroCentsPerDollar("0");
    TSharewareApp* app = list.AddApplication("Tally");
    addSale(app, TSale(day(2024, 2, 3), 123450).withLicenses(3));
    addSale(app, TSale(day(2024, 2, 29), 50).withLicenses(0));
    addSale(app, TSale(day(2024, 5, 31), 99999).withLicenses(1));
    addSale(app, TSale(day(2024, 4, 1), 5000, "Euro").withLicenses(4)); // counts 0 at the rate 0
    addSale(app, TSale(day(2024, 7, 1), 777));
    const TStatsPeriod firstHalf{1, 2024, 6, 2024};

    const TReportResult all = TSalesStatistics(list, QLocale::c()).Report(report(firstHalf));
    // February holds 123450 + 50 = 123500 cents. April's Euro sale is 0 dollars, so April is left
    // out, yet its 4 licenses count in the total of 3 + 1 + 4 = 8. The total is 123500 + 99999 =
    // 223499, averaged over 2 months as 111749.5, shown as 1,117.50. Licenses average 8 / 2 =
    // 4.00, and the July sale lies outside the period.
    EXPECT_EQ(all.text.toStdString(),
              "Sales Report for all Applications, All Countries, All Methods:\n"
              "**************************************************************************\n"
              "\n"
              "February 2024:      $1,235.00 (3 sold licenses)\n"
              "May 2024:           $999.99 (1 sold license)\n"
              "*****************************************************************************\n"
              "\n"
              "Total Sales:        $2,234.99 (8 sold licenses)\n"
              "\n"
              "Average Sales per Month: $1,117.50 (4.00 sold licenses)");
    EXPECT_EQ(all.monthsWithSales, 2);

    TReportRequest oneApplication = report(firstHalf, "United States");
    oneApplication.filter.application = app;
    oneApplication.filter.method = "Kagi";
    oneApplication.filter.currency = "Euro";
    // At 200 Euro cents per dollar, each dollar sale doubles to 247000 and 199998, while April's
    // 5000 Euro cents stay as they are. The total 451998 over three months averages 150666, and 8
    // / 3 licenses show as 2,67. The German locale sets the month names and the separators.
    list.Author().SetEuroCentsPerDollar("200");
    EXPECT_EQ(TSalesStatistics(list, QLocale(QLocale::German, QLocale::Germany))
                  .Report(oneApplication)
                  .text.toStdString(),
              "Sales Report for Tally, United States, Kagi:\n"
              "**************************************************************************\n"
              "\n"
              "Februar 2024:       Euro2.470,00 (3 sold licenses)\n"
              "April 2024:         Euro50,00 (4 sold licenses)\n"
              "Mai 2024:           Euro1.999,98 (1 sold license)\n"
              "*****************************************************************************\n"
              "\n"
              "Total Sales:        Euro4.519,98 (8 sold licenses)\n"
              "\n"
              "Average Sales per Month: Euro1.506,66 (2,67 sold licenses)");

    // August and September 2024 hold no sales.
    const TReportResult none = TSalesStatistics(list, QLocale::c()).Report(report({8, 2024, 9, 2024}));
    EXPECT_EQ(none.text, QStringLiteral("There were no sales within the specified time period."));
}

// A rate text of any size must not make the sums overflow.
TEST(SalesPages, AnAbsurdRateSaturatesInsteadOfOverflowing)
{
    TApplicationList list;
    list.Author().SetEuroCentsPerDollar("922337203685477580");
    TSharewareApp* app = list.AddApplication("A");
    for (int i = 0; i < 150; ++i)
        addSale(app, TSale(day(2024, 1, 2), std::numeric_limits<std::int32_t>::max()));
    TSalesStatistics stats(list, QLocale::c());
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

    TReportRequest r = report(kFirstQuarter);
    r.filter.currency = "Euro";
    EXPECT_EQ(stats.Report(r).totalCents, kMax);
    TPieRequest p = pie(kFirstQuarter);
    p.filter.currency = "Euro";
    EXPECT_EQ(stats.ByCountry(p).totalCents, kMax);
    TOverTimeRequest o = overTime(kFirstQuarter, {1, TStepUnit::Months});
    o.currency = "Euro";
    EXPECT_EQ(stats.OverTime(o).series[0].points[0].value, kMax / 100);
}

} // namespace
