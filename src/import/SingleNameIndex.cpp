/*
 * Answers lookups from two name buckets built from the application's customer list on the first
 * find; added and removed keep them current afterwards and do nothing before, since the later
 * build reads the list anyway.
 */
#include "import/SingleNameIndex.h"

#include "core/Kunde.h"
#include "core/SharewareApp.h"

namespace tv {

TKunde* TSingleNameIndex::find(const std::string& first, const std::string& last)
{
    if (!m_built) {
        for (TKunde* c : m_app->CustomerList())
            insert(c);
        m_built = true;
    }
    const auto& buckets = first.empty() ? m_byLast : m_byFirst;
    const auto it = buckets.find(first.empty() ? last : first);
    // begin() is the lowest appSeq; the empty() check covers buckets that removed() emptied or
    // created.
    return it == buckets.end() || it->second.empty() ? nullptr : it->second.begin()->second;
}

void TSingleNameIndex::added(TKunde* c)
{
    if (m_built)
        insert(c);
}

void TSingleNameIndex::removed(TKunde* c)
{
    if (!m_built)
        return;
    m_byFirst[c->FirstName()].erase(c->appSeq());
    m_byLast[c->LastName()].erase(c->appSeq());
}

void TSingleNameIndex::insert(TKunde* c)
{
    m_byFirst[c->FirstName()].emplace(c->appSeq(), c);
    m_byLast[c->LastName()].emplace(c->appSeq(), c);
}

} // namespace tv
