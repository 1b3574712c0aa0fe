#include "import/NumberPlanner.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/CustomerNumber.h"
#include "core/Kunde.h"

#include <algorithm>
#include <vector>

namespace tv {

std::string TNumberPlanner::next(long start)
{
    prepare();
    long n = std::max(0L, start);
    std::vector<long> path;
    for (auto it = m_skip.find(n); it != m_skip.end(); it = m_skip.find(n)) {
        path.push_back(n);
        n = it->second;
    }
    for (long p : path) // every counter passed on the way is taken up to n
        m_skip[p] = n;
    return m_prefix + std::to_string(n);
}

void TNumberPlanner::taken(const std::string& number)
{
    prepare();
    if (const auto n = CounterAfterPrefix(number, m_prefix); n && !m_skip.count(*n))
        m_skip.emplace(*n, *n + 1);
}

void TNumberPlanner::prepare()
{
    const TDay today = TClock::today();
    if (m_built && today == m_day)
        return;
    m_day = today;
    m_prefix = CustomerNumberPrefix(today);
    m_skip.clear();
    // Only numbers of today's form as the numbering writes them can be what
    // it would give out.
    for (const TKunde* c : m_list.AllCustomers())
        if (const auto n = CounterAfterPrefix(c->text(TKunde::kCustomerNumber), m_prefix))
            m_skip.emplace(*n, *n + 1);
    m_built = true;
}

} // namespace tv
