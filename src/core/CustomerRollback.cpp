/*
 * Undoes a command by changing customers alone. Plan splits the snapshot and an outline write of
 * the current list into runs of customer blocks, one run per application. It requires every byte
 * outside those runs to match, then pairs customers by record pointer into three lists: current
 * customers to delete, kept customers to restore, and snapshot blocks to recreate. Apply reads the
 * stored snapshot, so it needs a Plan that returned true.
 */
#include "core/CustomerRollback.h"

#include "core/ApplicationList.h"
#include "core/DatabaseFile.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "core/Stream.h"

#include <string_view>
#include <unordered_map>

namespace tv {

namespace {

// Beyond this many customers to put back, reading the whole snapshot is cheaper
// than inserting them one by one.
constexpr std::size_t kMostRecreated = 256;

// One application's customers in a written image: the application record, the byte range of its
// customers, and each customer's record with the offset where its block starts; a block ends where
// the next one begins, or at end.
struct TCustomerRun
{
    const void* app = nullptr;
    std::size_t begin = 0; // just after the customer count
    std::size_t end = 0;
    std::vector<std::pair<const void*, std::size_t>> customers; // record, where its block begins
};

// The runs of customers the marks describe; false for marks that do not pair up.
bool runsOf(const std::vector<TWriteMark>& marks, std::vector<TCustomerRun>& runs)
{
    // Marks come as an application mark, one mark per customer, then a null-record mark closing
    // the run; e.g. (app,10),(A,10),(B,40),(null,70) gives a run 10..70 with A at 10 and B at 40.
    for (std::size_t i = 0; i < marks.size();) {
        TCustomerRun run;
        run.app = marks[i].record;
        run.begin = marks[i].offset;
        if (!run.app)
            return false;
        for (++i; i < marks.size() && marks[i].record; ++i)
            run.customers.emplace_back(marks[i].record, marks[i].offset);
        if (i == marks.size())
            return false;
        run.end = marks[i++].offset;
        runs.push_back(std::move(run));
    }
    return true;
}

std::string_view bytes(std::string_view image, std::size_t begin, std::size_t end)
{
    return image.substr(begin, end - begin);
}

} // namespace

bool TCustomerRollback::Plan(const TApplicationList& list)
{
    *this = TCustomerRollback();
    m_snapshot = list.Snapshot();
    if (!m_snapshot)
        return false;
    const std::string_view was = m_snapshot->bytes();
    std::vector<TCustomerRun> wasRuns;
    if (!runsOf(list.SnapshotMarks(), wasRuns))
        return false;
    // The records now, customers left out: each is compared on its own below,
    // so a large database needs no second image in memory.
    std::vector<TWriteMark> marks;
    std::string now;
    {
        TStreamWriter out(now);
        out.setMarks(&marks);
        out.setOutline(true);
        TDatabaseFile::Write(list, out, false);
    }
    std::vector<TCustomerRun> nowRuns;
    if (!runsOf(marks, nowRuns) || nowRuns.size() != wasRuns.size())
        return false;

    // Everything outside the customers must be as it was; the customer count
    // (the four bytes before each run) follows from the customers.
    constexpr std::size_t kCount = 4;
    std::size_t wasAt = 0;
    std::size_t nowAt = 0;
    for (std::size_t r = 0; r < wasRuns.size(); ++r) {
        const TCustomerRun& w = wasRuns[r];
        const TCustomerRun& n = nowRuns[r];
        // A run beginning less than four bytes past the previous one leaves no room for its count
        // and would make the gap range run backwards, so the plan fails.
        if (w.app != n.app || w.begin < wasAt + kCount || n.begin < nowAt + kCount ||
            bytes(was, wasAt, w.begin - kCount) != bytes(now, nowAt, n.begin - kCount))
            return false;
        wasAt = w.end;
        nowAt = n.end;
    }
    if (bytes(was, wasAt, was.size()) != bytes(now, nowAt, now.size()))
        return false;

    for (std::size_t r = 0; r < wasRuns.size(); ++r) {
        const TCustomerRun& w = wasRuns[r];
        const TCustomerRun& n = nowRuns[r];
        auto* app = static_cast<TSharewareApp*>(const_cast<void*>(w.app));
        const auto wasBlock = [&w](std::size_t i) {
            return TBlock{w.customers[i].second,
                          i + 1 < w.customers.size() ? w.customers[i + 1].second : w.end};
        };
        const auto nowCustomer = [&n](std::size_t j) {
            return static_cast<TKunde*>(const_cast<void*>(n.customers[j].first));
        };
        // Customers kept in both keep their order; of the rest, the current
        // ones go and the snapshot's are read back in front of the next kept one.
        std::unordered_map<const void*, std::size_t> nowIndex;
        std::string scratch;
        // Recreations from index waiting on were queued in this run and still lack the kept
        // customer they go in front of; any still waiting when the run ends keep null and go at
        // the end.
        std::size_t waiting = m_recreates.size();
        std::size_t i = 0;
        std::size_t j = 0;
        const std::size_t m = w.customers.size();
        const std::size_t k = n.customers.size();
        while (i < m || j < k) {
            // Example: snapshot [A,B,C] and now [A,C,D]. A is kept. B against C: C is B's
            // successor, so B is queued for recreation. C is kept and becomes B's before. With the
            // snapshot exhausted, D is doomed.
            if (i < m && j < k && w.customers[i].first == n.customers[j].first) {
                TKunde* kept = nowCustomer(j);
                const TBlock b = wasBlock(i);
                scratch.clear();
                TStreamWriter out(scratch);
                kept->WriteBlock(out);
                // Rewriting the kept customer and comparing bytes detects any change; equal bytes
                // need no revert.
                if (bytes(was, b.begin, b.end) != scratch)
                    m_reverts.push_back({kept, b});
                for (; waiting < m_recreates.size(); ++waiting)
                    m_recreates[waiting].before = kept;
                ++i;
                ++j;
                continue;
            }
            bool dropCurrent = i == m;
            if (i < m && j < k) {
                // A one-step lookahead settles a single insertion or deletion; otherwise current
                // positions are indexed once per run. The current customer is dropped only when
                // the snapshot's customer still appears later in the current list.
                if (j + 1 < k && n.customers[j + 1].first == w.customers[i].first)
                    dropCurrent = true;
                else if (i + 1 < m && w.customers[i + 1].first == n.customers[j].first)
                    dropCurrent = false;
                else {
                    if (nowIndex.empty())
                        for (std::size_t x = 0; x < k; ++x)
                            nowIndex.emplace(n.customers[x].first, x);
                    const auto it = nowIndex.find(w.customers[i].first);
                    dropCurrent = it != nowIndex.end() && it->second > j;
                }
            }
            if (dropCurrent) {
                m_doomed.push_back(nowCustomer(j++));
            } else {
                m_recreates.push_back({app, wasBlock(i++), nullptr});
                // m_recreates is never reset between runs, so the limit counts recreations across
                // all applications.
                if (m_recreates.size() > kMostRecreated)
                    return false;
            }
        }
    }
    return true;
}

std::vector<TKunde*> TCustomerRollback::Changed() const
{
    std::vector<TKunde*> changed;
    changed.reserve(m_reverts.size());
    for (const TRevert& r : m_reverts)
        changed.push_back(r.customer);
    return changed;
}

bool TCustomerRollback::Apply(TApplicationList& list)
{
    m_restored.clear();
    const std::string_view was = m_snapshot->bytes();
    const auto reader = [&was](TBlock b) { return TStreamReader(was.data() + b.begin, b.end - b.begin); };
    try {
        // Deletions come first, then restores in place, then insertions in front of surviving
        // customers. m_restored is filled in that order, which is what lets the check below pair
        // entry x with a revert or, past them, a recreation.
        list.DeleteCustomers(m_doomed);
        m_doomed.clear();
        for (const TRevert& r : m_reverts) {
            TStreamReader in = reader(r.block);
            r.customer->RestoreBlock(in);
            m_restored.push_back(r.customer);
        }
        for (const TRecreate& r : m_recreates) {
            auto customer = std::make_unique<TKunde>(r.app);
            TStreamReader in = reader(r.block);
            customer->ReadBlock(in);
            m_restored.push_back(r.app->InsertCustomer(std::move(customer), r.before));
        }
    } catch (const std::exception&) {
        // An exception here leaves whatever was already deleted, restored or inserted in place.
        return false;
    }
    const std::size_t reverted = m_reverts.size();
    for (std::size_t x = 0; x < m_restored.size(); ++x)
        if (!writesBack(*m_restored[x], x < reverted ? m_reverts[x].block : m_recreates[x - reverted].block))
            return false;
    return true;
}

// Writes the customer afresh and compares with its snapshot block.
bool TCustomerRollback::writesBack(const TKunde& customer, TBlock block) const
{
    std::string written;
    TStreamWriter out(written);
    customer.WriteBlock(out);
    out.flush();
    return written == bytes(m_snapshot->bytes(), block.begin, block.end);
}

} // namespace tv
