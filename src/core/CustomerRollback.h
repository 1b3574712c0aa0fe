#pragma once

#include "core/StoredImage.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class TApplicationList;
class TKunde;
class TSharewareApp;

// Returns the database to its undo snapshot by changing customers alone, when
// the snapshot differs from the records in nothing else. A command on a few
// customers of a large database then undoes in a moment, and every other
// record keeps its identity, so the views need not be built again.
class TCustomerRollback
{
public:
    // Compares the records with the snapshot. False when anything besides
    // customers differs, or when too many customers would have to be put back
    // one by one: the whole snapshot must then be read instead.
    bool Plan(const TApplicationList& list);
    // Customers the snapshot does not hold: whoever points at them lets go
    // before Apply.
    const std::vector<TKunde*>& Doomed() const { return m_doomed; }
    // Customers in both whose data changed since.
    std::vector<TKunde*> Changed() const;
    // Makes the planned changes. False when a restored customer does not write
    // back to the snapshot's bytes; the whole snapshot must then be read.
    bool Apply(TApplicationList& list);
    // After Apply: the customers put back or changed back.
    const std::vector<TKunde*>& Restored() const { return m_restored; }

private:
    struct TBlock
    {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    struct TRevert
    {
        TKunde* customer;
        TBlock block;
    };
    struct TRecreate
    {
        TSharewareApp* app;
        TBlock block;
        const TKunde* before; // the kept customer it goes in front of; null: at the end
    };

    bool writesBack(const TKunde& customer, TBlock block) const;

    std::shared_ptr<const TStoredImage::TView> m_snapshot;
    std::vector<TKunde*> m_doomed;
    std::vector<TRevert> m_reverts;
    std::vector<TRecreate> m_recreates;
    std::vector<TKunde*> m_restored;
};

} // namespace tv
