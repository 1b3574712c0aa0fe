#pragma once

#include "stats/SalesMatching.h"
#include "stats/StatsPeriod.h"

#include <QString>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tv {

class TSharewareApp;

// What each statistics page asks for and what it gets back: plain data that
// a chart or a text view draws as it is.

inline constexpr int kSeriesCount = 5;
// The series colours as 0xRRGGBB: red, blue, yellow, green, maroon.
inline constexpr std::array<std::uint32_t, kSeriesCount> kSeriesColours = {0xFF0000, 0x0000FF, 0xFFFF00,
                                                                           0x008000, 0x800000};

inline constexpr const char* kSalesByCountryTitle = "Sales by country";
inline constexpr const char* kSalesByMethodTitle = "Sales by Registration Method";
inline constexpr const char* kNoSalesTitle = "There are no sales for the specified parameters";
inline constexpr const char* kOtherSliceLabel = "Other";
inline constexpr const char* kRegularCustomersTitle = "Regular Customers";
inline constexpr const char* kNoSalesRecordsTitle = "There are no sales records for the specified parameters";
inline constexpr const char* kRegularCustomersLegend =
    "Legend: How many of your applications have been bought by the customers who ordered the Application "
    "selected above during the selected time period?";
inline constexpr const char* kNoSalesInPeriod = "There were no sales within the specified time period.";

// The "Cut below" percentage of the pies: 1 to 30, 3 at first.
inline constexpr int kMinCutBelow = 1;
inline constexpr int kMaxCutBelow = 30;
inline constexpr int kDefaultCutBelow = 3;

// --- Sales Over Time ------------------------------------------------------------

struct TSeriesChoice
{
    bool show = false;
    const TSharewareApp* application = nullptr; // none: all applications
    std::string country;                        // as TSalesFilter
    std::string method;
};

struct TOverTimeRequest
{
    TStatsPeriod period;
    TOverTimeStep step;
    std::array<TSeriesChoice, kSeriesCount> series;
    std::string currency = "$";
    bool excludeUndated = false;
};

struct TOverTimePoint
{
    TDay date = 0;          // the day after the bucket, or the period's last day for the last bucket
    std::int64_t value = 0; // whole currency units
    QString label;          // the date in the locale's short form
};

struct TOverTimeSeries
{
    bool shown = false;
    std::uint32_t colour = 0;
    QString title;  // application and country
    QString legend; // application, country and method; empty when the series is not shown
    // Empty for a hidden series and for one that would have fewer than two points.
    std::vector<TOverTimePoint> points;
};

struct TOverTimeResult
{
    std::array<TOverTimeSeries, kSeriesCount> series;
};

// --- Sales by Country and by Registration Method ----------------------------------

struct TPieRequest
{
    TStatsPeriod period;
    // The country page ignores the country, the method page the method.
    TSalesFilter filter;
    int cutBelowPercent = kDefaultCutBelow;
};

struct TPieSlice
{
    QString label;
    std::int64_t cents = 0;
    double percent = 0; // of all slices, "Other" included
};

struct TPieResult
{
    QString title;
    QString label; // the country page's count line; empty on the method page
    // The slices at or above the cut, in list order.
    std::vector<TPieSlice> slices;
    // "Other": every slice below the cut; zero cents when there is none.
    TPieSlice other;
    std::int64_t totalCents = 0;
};

// --- Regular Customers ---------------------------------------------------------

struct TRegularRequest
{
    TStatsPeriod period;
    const TSharewareApp* application = nullptr; // none: all applications
    bool excludeUndated = false;
};

struct TBar
{
    int applications = 0; // how many entries the customer has
    QString label;        // "Only 1 Application", "3 Applications"
    std::int64_t count = 0;
    double percent = 0; // of all customers counted
};

struct TBarResult
{
    QString title;
    std::vector<TBar> bars; // in order of `applications`
};

// --- Total and average sales ------------------------------------------------------

struct TReportRequest
{
    TStatsPeriod period;
    TSalesFilter filter;
};

struct TReportMonth
{
    int year = 0;
    int month = 0;
    std::int64_t cents = 0;
    std::int64_t quantity = 0;
};

struct TReportResult
{
    std::vector<TReportMonth> months; // every month of the period
    std::int64_t totalCents = 0;
    std::int64_t totalQuantity = 0;
    int monthsWithSales = 0;
    QString text; // lines separated by "\n"
};

} // namespace tv
