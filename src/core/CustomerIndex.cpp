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

bool TCustomerIndex::isEmptyKey(const std::string& key) const
{
    // Searches never look up an empty number or address, and leaving them out
    // keeps thousands of unnumbered customers from sharing one huge bucket.
    return key.empty() || (m_key == TCustomerKey::Name && key.size() == 1);
}

void TCustomerIndex::build(const std::vector<TKunde*>& inOrder)
{
    m_buckets.clear();
    m_buckets.reserve(inOrder.size());
    for (TKunde* c : inOrder) {
        std::string k = keyOf(*c, m_key);
        if (!isEmptyKey(k))
            m_buckets[std::move(k)].push_back(c);
    }
    m_built = true;
}

void TCustomerIndex::drop()
{
    m_buckets = {};
    m_built = false;
}

void TCustomerIndex::add(TKunde* c)
{
    if (!m_built)
        return;
    std::string k = keyOf(*c, m_key);
    if (isEmptyKey(k))
        return;
    auto& bucket = m_buckets[std::move(k)];
    const std::uint64_t seq = m_seqOf(c);
    if (bucket.empty() || m_seqOf(bucket.back()) < seq) {
        bucket.push_back(c);
        return;
    }
    const auto at =
        std::lower_bound(bucket.begin(), bucket.end(), seq,
                         [this](const TKunde* entry, std::uint64_t s) { return m_seqOf(entry) < s; });
    bucket.insert(at, c);
}

void TCustomerIndex::remove(TKunde* c)
{
    if (!m_built)
        return;
    const auto it = m_buckets.find(keyOf(*c, m_key));
    if (it == m_buckets.end())
        return;
    auto& bucket = it->second;
    const auto pos = std::lower_bound(bucket.begin(), bucket.end(), m_seqOf(c),
                                      [this](const TKunde* k, std::uint64_t s) { return m_seqOf(k) < s; });
    if (pos != bucket.end() && *pos == c)
        bucket.erase(pos);
    if (bucket.empty())
        m_buckets.erase(it);
}

const std::vector<TKunde*>& TCustomerIndex::find(const std::string& key) const
{
    static const std::vector<TKunde*> none;
    const auto it = m_buckets.find(key);
    return it == m_buckets.end() ? none : it->second;
}

} // namespace tv
