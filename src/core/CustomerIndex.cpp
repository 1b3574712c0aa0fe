#include "CustomerIndex.h"

#include "Kunde.h"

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

void TCustomerIndex::build(const std::vector<TKunde*>& inOrder)
{
    m_buckets.clear();
    m_buckets.reserve(inOrder.size());
    for (TKunde* c : inOrder)
        m_buckets[keyOf(*c, m_key)].push_back(c);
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
    auto& bucket = m_buckets[keyOf(*c, m_key)];
    const std::uint64_t seq = m_seqOf(c);
    if (bucket.empty() || m_seqOf(bucket.back()) < seq) {
        bucket.push_back(c);
        return;
    }
    const auto at = std::lower_bound(bucket.begin(), bucket.end(), seq,
                                     [this](const TKunde* k, std::uint64_t s) { return m_seqOf(k) < s; });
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
    const auto pos = std::find(bucket.begin(), bucket.end(), c);
    if (pos != bucket.end())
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

}  // namespace tv
