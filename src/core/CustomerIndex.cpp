/*
 * Finds customers by one key through a vector of (hash, sequence, customer) entries sorted by
 * hash, then by container sequence. A lookup binary-searches the hash and walks its run, checking
 * each customer's real key. build fills the vector; add and remove keep it sorted and do nothing
 * before build or after drop. remove locates an entry by the customer's current key, so a customer
 * must be removed before its key texts change and added again afterwards.
 */
#include "core/CustomerIndex.h"

#include "core/Kunde.h"

#include <algorithm>

namespace tv {

std::string TCustomerIndex::nameKey(std::string_view first, std::string_view last)
{
    // Texts never hold a zero byte, so it separates the two names unambiguously.
    std::string k(first);
    k.push_back('\0');
    k.append(last);
    return k;
}

std::string TCustomerIndex::keyOf(const TKunde& c, TCustomerKey key)
{
    switch (key) {
    case TCustomerKey::EMail:
        return std::string(c.text(TKunde::kEMail));
    case TCustomerKey::CustomerNumber:
        return std::string(c.text(TKunde::kCustomerNumber));
    case TCustomerKey::Name:
        return nameKey(c.text(TKunde::kFirstName), c.text(TKunde::kLastName));
    }
    return {};
}

namespace {

// FNV-1a, continued over several pieces.
std::uint64_t fnv(std::uint64_t h, std::string_view bytes)
{
    for (const char ch : bytes) {
        h ^= static_cast<unsigned char>(ch);
        // The 64-bit FNV prime.
        h *= 1099511628211ULL;
    }
    return h;
}

// The 64-bit FNV offset basis.
constexpr std::uint64_t kFnvStart = 14695981039346656037ULL;

} // namespace

std::uint64_t TCustomerIndex::hashOf(std::string_view key)
{
    return fnv(kFnvStart, key);
}

std::uint64_t TCustomerIndex::hashOf(const TKunde& c) const
{
    // This must equal hashOf(keyOf(c, m_key)), or find would miss the entries made from customers.
    switch (m_key) {
    case TCustomerKey::EMail:
        return hashOf(c.text(TKunde::kEMail));
    case TCustomerKey::CustomerNumber:
        return hashOf(c.text(TKunde::kCustomerNumber));
    case TCustomerKey::Name:
        // As nameKey joins them, without making the string.
        return fnv(fnv(fnv(kFnvStart, c.text(TKunde::kFirstName)), std::string_view("\0", 1)),
                   c.text(TKunde::kLastName));
    }
    return 0;
}

bool TCustomerIndex::hasKey(const TKunde& c) const
{
    // Searches never look up an empty number or address, and leaving them out
    // keeps thousands of unnumbered customers from sharing one huge bucket.
    switch (m_key) {
    case TCustomerKey::EMail:
        return !c.text(TKunde::kEMail).empty();
    case TCustomerKey::CustomerNumber:
        return !c.text(TKunde::kCustomerNumber).empty();
    case TCustomerKey::Name:
        return !c.text(TKunde::kFirstName).empty() || !c.text(TKunde::kLastName).empty();
    }
    return false;
}

bool TCustomerIndex::matches(const TKunde& c, std::string_view key) const
{
    switch (m_key) {
    case TCustomerKey::EMail:
        return c.text(TKunde::kEMail) == key;
    case TCustomerKey::CustomerNumber:
        return c.text(TKunde::kCustomerNumber) == key;
    case TCustomerKey::Name: {
        const auto first = c.text(TKunde::kFirstName);
        // The length test comes first so the substr calls stay in range: for first name "Ann" and
        // last name "Lee" the key must be 3 + 1 + 3 = 7 bytes.
        return key.size() == first.size() + 1 + c.text(TKunde::kLastName).size() &&
               key.substr(0, first.size()) == first && key[first.size()] == '\0' &&
               key.substr(first.size() + 1) == c.text(TKunde::kLastName);
    }
    }
    return false;
}

void TCustomerIndex::build(const std::vector<TKunde*>& inOrder)
{
    m_entries.clear();
    m_entries.reserve(inOrder.size());
    for (TKunde* c : inOrder)
        if (hasKey(*c))
            m_entries.push_back({hashOf(*c), m_seqOf(c), c});
    std::sort(m_entries.begin(), m_entries.end());
    m_entries.shrink_to_fit();
    m_built = true;
}

void TCustomerIndex::drop()
{
    m_entries = {};
    m_found = {};
    m_built = false;
}

void TCustomerIndex::add(TKunde* c)
{
    // Before build nothing is kept; build picks the customer up later.
    if (!m_built || !hasKey(*c))
        return;
    const TEntry e{hashOf(*c), m_seqOf(c), c};
    // upper_bound on (hash, seq) puts the entry at its container position within its bucket.
    m_entries.insert(std::upper_bound(m_entries.begin(), m_entries.end(), e), e);
}

void TCustomerIndex::remove(TKunde* c)
{
    if (!m_built || !hasKey(*c))
        return;
    const TEntry e{hashOf(*c), m_seqOf(c), c};
    const auto it = std::lower_bound(m_entries.begin(), m_entries.end(), e);
    // Erasing only when the pointer matches leaves the index untouched for a customer that was
    // never added.
    if (it != m_entries.end() && it->customer == c)
        m_entries.erase(it);
}

const std::vector<TKunde*>& TCustomerIndex::find(const std::string& key) const
{
    m_found.clear();
    const std::uint64_t h = hashOf(key);
    // The search uses the hash alone and lands on the front of the run, which is the first
    // customer in container order.
    auto it = std::lower_bound(m_entries.begin(), m_entries.end(), h,
                               [](const TEntry& e, std::uint64_t v) { return e.hash < v; });
    for (; it != m_entries.end() && it->hash == h; ++it)
        if (matches(*it->customer, key))
            m_found.push_back(it->customer);
    // m_found is overwritten by the next find, even through a const index.
    return m_found;
}

} // namespace tv
