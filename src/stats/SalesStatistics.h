#pragma once

#include "stats/SalesMatching.h"
#include "stats/StatsFormat.h"
#include "stats/StatsPages.h"

#include <string_view>
#include <unordered_map>

namespace tv {

class TApplicationList;

// Computes the statistics pages from the customers of a database. Each page
// walks the customers of the applications it covers once: every entry is
// tested once, its bucket (point, slice, month) found by index or binary
// search, and amounts are summed in 64-bit cents until they are formatted.
// Nothing is kept between calls apart from which country a country text names.
class TSalesStatistics
{
public:
    explicit TSalesStatistics(const TApplicationList& list, const QLocale& locale = QLocale());

    TOverTimeResult OverTime(const TOverTimeRequest& request);
    TPieResult ByCountry(const TPieRequest& request);
    TPieResult ByMethod(const TPieRequest& request);
    TBarResult RegularCustomers(const TRegularRequest& request);
    TReportResult Report(const TReportRequest& request);

    const TStatsFormat& Format() const { return m_format; }

private:
    TPieResult pie(const TPieRequest& request, bool byCountry);

    const TApplicationList& m_list;
    TStatsFormat m_format;
    TCountryResolver m_countries;
    std::unordered_map<std::string_view, int> m_methods;
};

} // namespace tv
