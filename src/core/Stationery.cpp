/*
 * Gives a stationery record typed views of flags and a day that it stores as texts, writes and
 * reads the record as a fixed run of fields, and keeps a list that owns the records and sorts them
 * by name. A record is written as six country texts, the scope integer, eleven texts, the include
 * flag and a zero integer, and ReadFrom reads the same order back. The list writes a count
 * followed by the records; its ReadFrom appends records without sorting them, while AddCopy sorts
 * after every addition.
 */
#include "core/Stationery.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "core/Stream.h"

#include <algorithm>

namespace tv {

namespace {
bool allDigits(const std::string& s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True only for a non-empty all-digit text with at least one nonzero digit: "007" is true, while
// "000", "" and "1a" are false.
bool digitFlag(const std::string& s)
{
    if (!allDigits(s))
        return false;
    return s.find_first_not_of('0') != std::string::npos;
}
} // namespace

TStationery::TStationery()
{
    m_countries.fill("None");
}

bool TStationery::AttachKeyFile() const
{
    // This flag is parsed as an integer rather than through digitFlag, so the texts it accepts can
    // differ from those of the two order-date flags.
    return parseIntegerText(m_AttachKeyFileText, 0) != 0;
}

bool TStationery::OrderDateFilter() const
{
    return digitFlag(m_OrderDateFilterText);
}

bool TStationery::OrderDateAfter() const
{
    return digitFlag(m_OrderDateAfterText);
}

TDay TStationery::OrderDate() const
{
    // Only a text of plain digits is parsed, so a sign, a space or an empty text falls back to
    // today.
    if (allDigits(m_OrderDateText)) {
        bool ok = false;
        const std::int64_t v = parseIntegerText(m_OrderDateText, 0, &ok);
        // The parse must report success and the value must fit in 32 bits: "45000" gives day
        // 45000, and "3000000000" gives today.
        if (ok && v <= INT32_MAX)
            return static_cast<TDay>(v);
    }
    return TClock::today();
}

void TStationery::WriteTo(TStreamWriter& out) const
{
    // The field order here must match ReadFrom exactly.
    for (const auto& c : m_countries)
        out.writeString(c);
    out.writeInt32(m_recipientScope);
    for (const std::string* s : {&m_Name, &m_Subject, &m_Body, &m_ExcludedAddresses, &m_Attachment,
                                 &m_CustomerGroups, &m_AttachKeyFileText, &m_OrderDateText,
                                 &m_OrderDateAfterText, &m_OrderDateFilterText, &m_FromAddress})
        out.writeString(*s);
    out.writeFlag(m_includeCountries);
    out.writeInt32(0);
}

void TStationery::ReadFrom(TStreamReader& in)
{
    // The fields are read into a fresh record and moved in only once every read has succeeded, so
    // a read that raises leaves this record unchanged.
    TStationery r;
    for (auto& c : r.m_countries)
        c = in.readString();
    r.m_recipientScope = in.readInt32();
    for (std::string* s : {&r.m_Name, &r.m_Subject, &r.m_Body, &r.m_ExcludedAddresses, &r.m_Attachment,
                           &r.m_CustomerGroups, &r.m_AttachKeyFileText, &r.m_OrderDateText,
                           &r.m_OrderDateAfterText, &r.m_OrderDateFilterText, &r.m_FromAddress})
        *s = in.readString();
    r.m_includeCountries = in.readFlag();
    in.readInt32();
    *this = std::move(r);
}

TStationery* TStationeryList::Find(const std::string& name) const
{
    const long i = IndexOf(name);
    // The pointer stays owned by the list and becomes invalid after Remove or Clear.
    return i < 0 ? nullptr : m_items[static_cast<std::size_t>(i)].get();
}

// Linear, case-sensitive exact match; when names repeat, the first index is returned.
long TStationeryList::IndexOf(const std::string& name) const
{
    for (std::size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Name() == name)
            return static_cast<long>(i);
    return -1;
}

bool TStationeryList::Remove(const std::string& name)
{
    const long i = IndexOf(name);
    if (i < 0)
        return false;
    m_items.erase(m_items.begin() + i);
    return true;
}

TStationery* TStationeryList::AddCopy(const TStationery& s)
{
    // The returned pointer survives Sort, because sorting moves the unique_ptrs and not the
    // records.
    auto copy = std::make_unique<TStationery>(s);
    TStationery* raw = copy.get();
    m_items.push_back(std::move(copy));
    // The stable sort keeps equal names in insertion order, so a duplicate name lands after the
    // existing records with that name.
    Sort();
    return raw;
}

void TStationeryList::Sort()
{
    // Plain byte order: every upper-case letter before every lower-case one.
    std::stable_sort(m_items.begin(), m_items.end(), [](const auto& a, const auto& b) {
        // Bytes are compared as unsigned, so UTF-8 bytes above 127 sort after all ASCII.
        return std::lexicographical_compare(
            a->Name().begin(), a->Name().end(), b->Name().begin(), b->Name().end(),
            [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
    });
}

void TStationeryList::WriteTo(TStreamWriter& out) const
{
    out.writeInt32(static_cast<std::int32_t>(m_items.size()));
    for (const auto& s : m_items)
        s->WriteTo(out);
}

void TStationeryList::ReadFrom(TStreamReader& in)
{
    in.setBlock("stationery");
    const std::int32_t count = in.readInt32();
    // A count of zero reads nothing more.
    if (count < 0)
        in.fail("Invalid stationery count " + std::to_string(count));
    // Records are appended after any already held and are not sorted here; if a record fails
    // midway, the records read before it stay in the list.
    for (std::int32_t i = 0; i < count; ++i) {
        auto s = std::make_unique<TStationery>();
        s->ReadFrom(in);
        m_items.push_back(std::move(s));
    }
}

} // namespace tv
