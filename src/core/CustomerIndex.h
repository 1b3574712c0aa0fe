#pragma once

#include <cstdint>
#include <string>
#include <string_view>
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
    // Valid until the next call.
    const std::vector<TKunde*>& find(const std::string& key) const;

private:
    // One customer: the hash of its key and the customer. Sixteen bytes a
    // customer, where a map of key copies cost ten times as much on a large
    // database; a lookup compares the few customers that share the hash.
    struct TEntry
    {
        std::uint64_t hash;
        std::uint64_t seq;
        TKunde* customer;
        bool operator<(const TEntry& o) const { return hash != o.hash ? hash < o.hash : seq < o.seq; }
    };
    static std::uint64_t hashOf(std::string_view key);
    std::uint64_t hashOf(const TKunde& c) const;
    bool hasKey(const TKunde& c) const;
    bool matches(const TKunde& c, std::string_view key) const;

    TCustomerKey m_key;
    SeqOf m_seqOf;
    bool m_built = false;
    std::vector<TEntry> m_entries; // sorted by hash, then container order
    mutable std::vector<TKunde*> m_found;
};

} // namespace tv
