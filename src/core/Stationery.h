#pragma once

#include "core/DayNumber.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class TStreamReader;
class TStreamWriter;

// A named e-mail template with its recipient filters. Five values are kept as
// the texts the file stores; the typed accessors give their meaning.
class TStationery
{
public:
    static constexpr int kCountryCount = 6;

    TStationery();

    bool IncludeCountries() const { return m_includeCountries; }
    void SetIncludeCountries(bool v) { m_includeCountries = v; }
    std::int32_t RecipientScope() const { return m_recipientScope; }
    void SetRecipientScope(std::int32_t v) { m_recipientScope = v; }
    const std::string& Country(int i) const { return m_countries[static_cast<std::size_t>(i)]; }
    void SetCountry(int i, std::string v) { m_countries[static_cast<std::size_t>(i)] = std::move(v); }

#define TV_STATIONERY_TEXT(Name)                                                                             \
    const std::string& Name() const                                                                          \
    {                                                                                                        \
        return m_##Name;                                                                                     \
    }                                                                                                        \
    void Set##Name(std::string v)                                                                            \
    {                                                                                                        \
        m_##Name = std::move(v);                                                                             \
    }
    TV_STATIONERY_TEXT(Subject)
    TV_STATIONERY_TEXT(Name)
    TV_STATIONERY_TEXT(Body)
    TV_STATIONERY_TEXT(ExcludedAddresses)
    TV_STATIONERY_TEXT(Attachment)
    TV_STATIONERY_TEXT(CustomerGroups)
    TV_STATIONERY_TEXT(AttachKeyFileText)
    TV_STATIONERY_TEXT(OrderDateText)
    TV_STATIONERY_TEXT(OrderDateAfterText)
    TV_STATIONERY_TEXT(OrderDateFilterText)
    TV_STATIONERY_TEXT(FromAddress)
#undef TV_STATIONERY_TEXT

    // Typed accessors of the text-coded fields.
    bool AttachKeyFile() const;
    void SetAttachKeyFile(bool v)
    {
        m_AttachKeyFileText = v ? "1" : "0";
    }
    bool OrderDateFilter() const;
    void SetOrderDateFilter(bool v)
    {
        m_OrderDateFilterText = v ? "1" : "0";
    }
    bool OrderDateAfter() const;
    void SetOrderDateAfter(bool v)
    {
        m_OrderDateAfterText = v ? "1" : "0";
    }
    // The stored day, or today when the text holds none.
    TDay OrderDate() const;
    void SetOrderDate(TDay d)
    {
        m_OrderDateText = std::to_string(d);
    }

    // The reserved integer after IncludeCountries: written as 0, read and ignored.
    void WriteTo(TStreamWriter& out) const;
    void ReadFrom(TStreamReader& in);

private:
    bool m_includeCountries = false;
    std::int32_t m_recipientScope = 0;
    std::array<std::string, kCountryCount> m_countries;
    std::string m_Subject, m_Name, m_Body, m_ExcludedAddresses, m_Attachment, m_CustomerGroups,
        m_AttachKeyFileText = "0", m_OrderDateText, m_OrderDateAfterText, m_OrderDateFilterText,
        m_FromAddress;
};

// The author's stationeries, kept sorted by name (plain byte order).
class TStationeryList
{
public:
    std::size_t Count() const { return m_items.size(); }
    TStationery* At(std::size_t i) const { return i < m_items.size() ? m_items[i].get() : nullptr; }
    const std::vector<std::unique_ptr<TStationery>>& Items() const { return m_items; }

    TStationery* Find(const std::string& name) const;
    long IndexOf(const std::string& name) const;
    bool Remove(const std::string& name);
    // Appends a copy and sorts; returns the copy.
    TStationery* AddCopy(const TStationery& s);
    void Sort();
    void Clear() { m_items.clear(); }

    void WriteTo(TStreamWriter& out) const;
    // Appends the records of the block (the caller clears first when it replaces).
    void ReadFrom(TStreamReader& in);

private:
    std::vector<std::unique_ptr<TStationery>> m_items;
};

} // namespace tv
