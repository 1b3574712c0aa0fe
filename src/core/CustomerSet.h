#pragma once

#include "core/CustomerIndex.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tv {

class TKunde;

// An ordered list of customers (an application's CustomerList or the
// database's AllCustomers) with the searches the other parts run over it.
// The list does not own its customers. Indexes are built on first use and kept
// up to date afterwards, so a database that is only loaded and saved pays
// nothing for them.
class TCustomerSet
{
public:
    enum class Kind
    {
        Application,
        All
    };
    explicit TCustomerSet(Kind kind);
    TCustomerSet(const TCustomerSet&) = delete;
    TCustomerSet& operator=(const TCustomerSet&) = delete;

    const std::vector<TKunde*>& items() const { return m_items; }
    std::size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    TKunde* at(std::size_t i) const { return i < m_items.size() ? m_items[i] : nullptr; }

    void append(TKunde* c);
    // Puts `c` in front of `before`, or at the end when `before` is not here.
    void insertBefore(TKunde* c, const TKunde* before);
    // Position of `c`, or -1.
    long indexOf(const TKunde* c) const;
    bool remove(TKunde* c);
    void removeIf(const std::function<bool(const TKunde*)>& pred);
    void clear();
    // Takes a new order of the same customers (a sort).
    void reorder(std::vector<TKunde*> newOrder);

    // Called by a customer around a change of an indexed text.
    void keyChanging(TKunde* c);
    void keyChanged(TKunde* c);

    // The position of the first customer from `start` on whose fields equal every
    // non-empty argument, or -1.
    long find(const std::string& firstName, const std::string& lastName, const std::string& registrationKeys,
              const std::string& email, const std::string& customerNumber, long start = 0) const;

    bool hasCustomerNumber(const std::string& number) const;

private:
    std::uint64_t seqOf(const TKunde* c) const;
    void setSeq(TKunde* c, std::uint64_t s) const;
    TCustomerIndex& index(TCustomerKey key) const;
    bool useIndexes() const { return m_items.size() >= 64; }

    Kind m_kind;
    std::vector<TKunde*> m_items;
    // Sequence numbers leave room between neighbours for an insertion.
    static constexpr std::uint64_t kSeqGap = 1 << 16;
    std::uint64_t m_nextSeq = kSeqGap;
    mutable TCustomerIndex m_byEmail;
    mutable TCustomerIndex m_byNumber;
    mutable TCustomerIndex m_byName;
};

} // namespace tv
