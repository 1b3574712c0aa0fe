#pragma once

#include "core/DayNumber.h"

#include <string>
#include <unordered_map>

namespace tv {

class TApplicationList;

// Finds the number NewCustomerNumber(start) would give, without trying every
// taken number from `start` up: after a number borrowed from an earlier
// purchase the search start falls back to that number's small counter, and a
// large import would otherwise walk over all numbers it has handed out today
// again and again. Numbers of today only become taken during a run (a replaced
// entry hands its number to its successor), so runs of taken counters can be
// skipped for good.
class TNumberPlanner
{
public:
    explicit TNumberPlanner(const TApplicationList& list) : m_list(list) {}

    std::string next(long start);

    // A customer with this number has entered the database.
    void taken(const std::string& number);

private:
    void prepare();

    const TApplicationList& m_list;
    bool m_built = false;
    TDay m_day = 0;
    std::string m_prefix;
    std::unordered_map<long, long> m_skip; // taken counter -> a higher counter; all between are taken
};

} // namespace tv
