#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

class TKunde;

// What a customer index is keyed by.
enum class TCustomerKey
{
    EMail,
    CustomerNumber,
    Name
};

// Finds the customers of one container (an application's customer list, or
// all customers) by one key, in container order. The program's searches take
// "the first customer in list order" with a key; each bucket therefore stays
// sorted by the container's sequence number, and its front is that customer.
class TCustomerIndex
{
public:
    using SeqOf = std::uint64_t (*)(const TKunde*);

    TCustomerIndex(TCustomerKey key, SeqOf seqOf) : m_key(key), m_seqOf(seqOf) {}

    static std::string keyOf(const TKunde& c, TCustomerKey key);
    static std::string nameKey(std::string_view first, std::string_view last);

    bool built() const { return m_built; }
    void build(const std::vector<TKunde*>& inOrder);
    void drop();

    void add(TKunde* c);
    void remove(TKunde* c);

    // Customers with exactly this key, in container order; empty when none.
    const std::vector<TKunde*>& find(const std::string& key) const;

private:
    bool isEmptyKey(const std::string& key) const;

    TCustomerKey m_key;
    SeqOf m_seqOf;
    bool m_built = false;
    std::unordered_map<std::string, std::vector<TKunde*>> m_buckets;
};

} // namespace tv
