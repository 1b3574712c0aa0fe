/*
 * Serialises history entries and bug records field by field, in a fixed order that each ReadBlock
 * mirrors exactly, and turns a bug's stored number texts into integers for sorting.
 */
#include "core/History.h"

#include "core/Money.h"
#include "core/Stream.h"

namespace tv {

void THistoryItem::WriteBlock(TStreamWriter& out) const
{
    // Notes, version, then release date; ReadBlock reads in this same order, so the two change
    // together.
    out.writeString(m_notes);
    out.writeString(m_version);
    out.writeInt32(m_releaseDate);
}

void THistoryItem::ReadBlock(TStreamReader& in)
{
    m_notes = in.readString();
    m_version = in.readString();
    m_releaseDate = in.readInt32();
}

int THistoryItem::CompareByReleaseDate(const THistoryItem& a, const THistoryItem& b)
{
    // Returns -1, 0 or 1; a plain difference of two day numbers could overflow int.
    return a.m_releaseDate < b.m_releaseDate ? -1 : (a.m_releaseDate > b.m_releaseDate ? 1 : 0);
}

int TBug::Kind() const
{
    return static_cast<int>(parseIntegerText(m_kind, 0));
}

int TBug::Priority() const
{
    return static_cast<int>(parseIntegerText(m_priority, 0));
}

int TBug::Importance() const
{
    return static_cast<int>(parseIntegerText(m_importance, 1));
}

void TBug::WriteBlock(TStreamWriter& out) const
{
    // Nine texts in this order make the bug block; ReadBlock reads the same nine in the same
    // order.
    out.writeString(m_description);
    out.writeString(m_reportedBy);
    out.writeString(m_fixedInVersion);
    out.writeString(m_reportedForVersion);
    out.writeString(m_kind);
    out.writeString(m_priority);
    out.writeString(m_importance);
    out.writeString(m_reserved1);
    out.writeString(m_reserved2);
}

void TBug::ReadBlock(TStreamReader& in)
{
    m_description = in.readString();
    m_reportedBy = in.readString();
    m_fixedInVersion = in.readString();
    m_reportedForVersion = in.readString();
    m_kind = in.readString();
    m_priority = in.readString();
    m_importance = in.readString();
    m_reserved1 = in.readString();
    m_reserved2 = in.readString();
}

int TBug::CompareByImportance(const TBug& a, const TBug& b)
{
    // A difference of small integers used as a three-way result: importance 1 against 3 gives -2,
    // sorting the first ahead.
    return a.Importance() - b.Importance();
}

} // namespace tv
