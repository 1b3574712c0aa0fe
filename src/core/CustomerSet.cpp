/*
 * Keeps a non-owning list of customers in order and stores on each customer a sequence number, per
 * list kind, that rises along the list. indexOf binary-searches these numbers, and the three key
 * indexes receive the same numbers to order by. Insertions between neighbours therefore keep the
 * indexes; renumbering, filtering or clearing drops them for a lazy rebuild.
 */
#include "core/CustomerSet.h"

#include "core/Kunde.h"

#include <algorithm>

namespace tv {

namespace {
std::uint64_t appSeq(const TKunde* c)
{
    return c->appSeq();
}
std::uint64_t allSeq(const TKunde* c)
{
    return c->allSeq();
}
} // namespace

// An application list and AllCustomers thus keep separate numbers on the same customer.
TCustomerSet::TCustomerSet(Kind kind)
    : m_kind(kind), m_byEmail(TCustomerKey::EMail, kind == Kind::All ? allSeq : appSeq),
      m_byNumber(TCustomerKey::CustomerNumber, kind == Kind::All ? allSeq : appSeq),
      m_byName(TCustomerKey::Name, kind == Kind::All ? allSeq : appSeq)
{
}

std::uint64_t TCustomerSet::seqOf(const TKunde* c) const
{
    return m_kind == Kind::All ? c->allSeq() : c->appSeq();
}

void TCustomerSet::setSeq(TKunde* c, std::uint64_t s) const
{
    if (m_kind == Kind::All)
        c->setAllSeq(s);
    else
        c->setAppSeq(s);
}

// Builds on first use; the indexes are mutable so const searches can build them.
TCustomerIndex& TCustomerSet::index(TCustomerKey key) const
{
    TCustomerIndex& idx = key == TCustomerKey::EMail            ? m_byEmail
                          : key == TCustomerKey::CustomerNumber ? m_byNumber
                                                                : m_byName;
    if (!idx.built())
        idx.build(m_items);
    return idx;
}

void TCustomerSet::append(TKunde* c)
{
    // Numbers rise by 65536 and m_nextSeq never falls on removal, so an appended customer always
    // sorts last.
    setSeq(c, m_nextSeq);
    m_nextSeq += kSeqGap;
    m_items.push_back(c);
    m_byEmail.add(c);
    m_byNumber.add(c);
    m_byName.add(c);
}

void TCustomerSet::insertBefore(TKunde* c, const TKunde* before)
{
    // A null before, or one not in this list, gives -1 and appends.
    const long at = before ? indexOf(before) : -1;
    if (at < 0) {
        append(c);
        return;
    }
    // Between its neighbours' numbers while there is room, which keeps the
    // indexes; otherwise everything is numbered afresh.
    const std::uint64_t prev = at > 0 ? seqOf(m_items[static_cast<std::size_t>(at - 1)]) : 0;
    const std::uint64_t next = seqOf(before);
    m_items.insert(m_items.begin() + at, c);
    if (next - prev > 1) {
        setSeq(c, prev + (next - prev) / 2);
        m_byEmail.add(c);
        m_byNumber.add(c);
        m_byName.add(c);
        return;
    }
    reorder(std::move(m_items));
}

long TCustomerSet::indexOf(const TKunde* c) const
{
    const std::uint64_t s = seqOf(c);
    // Valid because m_items stays in rising sequence order; the pointer check rejects a customer
    // that is not in this list.
    const auto it = std::lower_bound(m_items.begin(), m_items.end(), s,
                                     [this](const TKunde* k, std::uint64_t v) { return seqOf(k) < v; });
    if (it == m_items.end() || *it != c)
        return -1;
    return static_cast<long>(it - m_items.begin());
}

bool TCustomerSet::remove(TKunde* c)
{
    const long i = indexOf(c);
    if (i < 0)
        return false;
    m_byEmail.remove(c);
    m_byNumber.remove(c);
    m_byName.remove(c);
    m_items.erase(m_items.begin() + i);
    return true;
}

void TCustomerSet::removeIf(const std::function<bool(const TKunde*)>& pred)
{
    // remove_if keeps the survivors' order, so no renumbering is needed.
    const auto newEnd = std::remove_if(m_items.begin(), m_items.end(), pred);
    if (newEnd == m_items.end())
        return;
    m_items.erase(newEnd, m_items.end());
    // Rebuilding lazily is cheaper than removing thousands of entries one by one.
    m_byEmail.drop();
    m_byNumber.drop();
    m_byName.drop();
}

void TCustomerSet::clear()
{
    m_items.clear();
    m_byEmail.drop();
    m_byNumber.drop();
    m_byName.drop();
}

void TCustomerSet::reorder(std::vector<TKunde*> newOrder)
{
    m_items = std::move(newOrder);
    m_nextSeq = kSeqGap;
    for (TKunde* c : m_items) {
        setSeq(c, m_nextSeq);
        m_nextSeq += kSeqGap;
    }
    m_byEmail.drop();
    m_byNumber.drop();
    m_byName.drop();
}

// Removes c while its old texts still locate its index entries; keyChanged adds it back under the
// new texts.
void TCustomerSet::keyChanging(TKunde* c)
{
    m_byEmail.remove(c);
    m_byNumber.remove(c);
    m_byName.remove(c);
}

void TCustomerSet::keyChanged(TKunde* c)
{
    m_byEmail.add(c);
    m_byNumber.add(c);
    m_byName.add(c);
}

long TCustomerSet::find(const std::string& firstName, const std::string& lastName,
                        const std::string& registrationKeys, const std::string& email,
                        const std::string& customerNumber, long start) const
{
    if (start < 0)
        start = 0;
    if (static_cast<std::size_t>(start) >= m_items.size())
        return -1;
    const auto matches = [&](const TKunde* c) {
        return (firstName.empty() || c->text(TKunde::kFirstName) == firstName) &&
               (lastName.empty() || c->text(TKunde::kLastName) == lastName) &&
               (registrationKeys.empty() || c->text(TKunde::kRegistrationKeys) == registrationKeys) &&
               (email.empty() || c->text(TKunde::kEMail) == email) &&
               (customerNumber.empty() || c->text(TKunde::kCustomerNumber) == customerNumber);
    };

    const std::vector<TKunde*>* candidates = nullptr;
    // Below 64 customers a linear scan is used. Otherwise the candidates come from the customer
    // number, else the email, else first and last name together; matches still checks every
    // argument.
    if (useIndexes()) {
        if (!customerNumber.empty())
            candidates = &index(TCustomerKey::CustomerNumber).find(customerNumber);
        else if (!email.empty())
            candidates = &index(TCustomerKey::EMail).find(email);
        else if (!firstName.empty() && !lastName.empty())
            candidates = &index(TCustomerKey::Name).find(TCustomerIndex::nameKey(firstName, lastName));
    }

    if (!candidates) {
        for (std::size_t i = static_cast<std::size_t>(start); i < m_items.size(); ++i)
            if (matches(m_items[i]))
                return static_cast<long>(i);
        return -1;
    }

    // Starts at the first candidate whose number is at least that of the customer at start, then
    // turns the first match back into a position.
    const std::uint64_t startSeq = seqOf(m_items[static_cast<std::size_t>(start)]);
    auto it = std::lower_bound(candidates->begin(), candidates->end(), startSeq,
                               [this](const TKunde* k, std::uint64_t v) { return seqOf(k) < v; });
    for (; it != candidates->end(); ++it)
        if (matches(*it))
            return indexOf(*it);
    return -1;
}

bool TCustomerSet::hasCustomerNumber(const std::string& number) const
{
    if (!useIndexes())
        return find({}, {}, {}, {}, number, 0) >= 0;
    return !index(TCustomerKey::CustomerNumber).find(number).empty();
}

} // namespace tv
