#pragma once

#include "core/CustomerSet.h"
#include "core/DayNumber.h"
#include "core/History.h"
#include "core/Kunde.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

namespace tv {

class TApplicationList;
class TStreamReader;
class TStreamWriter;

// The descriptive data of one application.
class TApplicationDetails
{
public:
    TApplicationDetails();

#define TV_DETAILS_TEXT(Name)                                                                                \
    const std::string& Name() const                                                                          \
    {                                                                                                        \
        return m_##Name;                                                                                     \
    }                                                                                                        \
    void Set##Name(std::string v)                                                                            \
    {                                                                                                        \
        m_##Name = std::move(v);                                                                             \
    }
    TV_DETAILS_TEXT(Name)
    TV_DETAILS_TEXT(LongDescription)
    TV_DETAILS_TEXT(ShortDescription)
    TV_DETAILS_TEXT(Status)
    TV_DETAILS_TEXT(Platforms)
    TV_DETAILS_TEXT(HomepageURL)
    TV_DETAILS_TEXT(DownloadLinks)
    TV_DETAILS_TEXT(PadFileURL)
    TV_DETAILS_TEXT(ScreenshotURL)
    TV_DETAILS_TEXT(IconURL)
    TV_DETAILS_TEXT(SupportEmail)
    TV_DETAILS_TEXT(SystemRequirements)
    TV_DETAILS_TEXT(EvaluationPeriod)
    TV_DETAILS_TEXT(PriceUSCents)
    TV_DETAILS_TEXT(PriceEuroCents)
    TV_DETAILS_TEXT(Restrictions)
    TV_DETAILS_TEXT(RegistrationInfo)
    TV_DETAILS_TEXT(KeyGeneratorLibrary)
    TV_DETAILS_TEXT(LetterTemplateFile)
#undef TV_DETAILS_TEXT

    TDay ReleaseDate() const
    {
        return m_ReleaseDate;
    }
    void SetReleaseDate(TDay d)
    {
        m_ReleaseDate = d;
    }
    TDay ExpirationDate() const
    {
        return m_ExpirationDate;
    }
    void SetExpirationDate(TDay d)
    {
        m_ExpirationDate = d;
    }
    std::int32_t DownloadSizeKB() const
    {
        return m_DownloadSizeKB;
    }
    void SetDownloadSizeKB(std::int32_t v)
    {
        m_DownloadSizeKB = v;
    }
    std::int32_t InstalledSizeKB() const
    {
        return m_InstalledSizeKB;
    }
    void SetInstalledSizeKB(std::int32_t v)
    {
        m_InstalledSizeKB = v;
    }

    // Reserved texts 1 to 6: never used, written back as read.
    const std::string& Reserved(int i) const
    {
        return m_reserved[static_cast<std::size_t>(i - 1)];
    }
    void SetReserved(int i, std::string v)
    {
        m_reserved[static_cast<std::size_t>(i - 1)] = std::move(v);
    }

    void WriteBlock(TStreamWriter& out) const;
    void ReadBlock(TStreamReader& in);

private:
    std::string m_Name, m_LongDescription, m_ShortDescription, m_Status, m_Platforms, m_HomepageURL,
        m_DownloadLinks, m_PadFileURL, m_ScreenshotURL, m_IconURL, m_SupportEmail, m_SystemRequirements,
        m_EvaluationPeriod, m_PriceUSCents, m_PriceEuroCents, m_Restrictions, m_RegistrationInfo,
        m_KeyGeneratorLibrary, m_LetterTemplateFile;
    std::array<std::string, 6> m_reserved;
    TDay m_ReleaseDate = 0;
    TDay m_ExpirationDate = 0;
    std::int32_t m_DownloadSizeKB = 0;
    std::int32_t m_InstalledSizeKB = 0;
};

// One product of the author: its details, customers, version history and bugs.
class TSharewareApp
{
public:
    // Created only by its application list, which it reports its customers to.
    explicit TSharewareApp(TApplicationList* list);
    ~TSharewareApp();
    TSharewareApp(const TSharewareApp&) = delete;
    TSharewareApp& operator=(const TSharewareApp&) = delete;

    TApplicationList* list() const { return m_list; }
    TApplicationDetails& Details() { return m_details; }
    const TApplicationDetails& Details() const { return m_details; }
    const std::string& Name() const { return m_details.Name(); }

    // Customers
    const std::vector<TKunde*>& CustomerList() const { return m_customers.items(); }
    std::size_t CustomerCount() const { return m_customers.size(); }
    TKunde* GetCustomer(std::size_t index) const { return m_customers.at(index); }
    long IndexOfCustomer(const TKunde* c) const { return m_customers.indexOf(c); }
    // Takes ownership; the customer also enters AllCustomers.
    TKunde* AddCustomer(std::unique_ptr<TKunde> customer);
    // Like AddCustomer, but in front of `before` (at the end when it is not here).
    TKunde* InsertCustomer(std::unique_ptr<TKunde> customer, const TKunde* before);
    bool DeleteCustomerAt(std::size_t index);
    void DeleteCustomer(TKunde* customer);
    long FindCustomer(const std::string& firstName, const std::string& lastName,
                      const std::string& registrationKeys, const std::string& email,
                      const std::string& customerNumber, long start = 0) const;

    // History and bugs
    const std::vector<std::unique_ptr<THistoryItem>>& HistoryList() const { return m_history; }
    std::vector<std::unique_ptr<THistoryItem>>& HistoryList() { return m_history; }
    const std::vector<std::unique_ptr<TBug>>& BugList() const { return m_bugs; }
    std::vector<std::unique_ptr<TBug>>& BugList() { return m_bugs; }
    std::size_t HistoryCount() const { return m_history.size(); }
    bool HasHistory() const { return !m_history.empty(); }
    THistoryItem* GetHistoryItem(std::size_t i) const
    {
        return i < m_history.size() ? m_history[i].get() : nullptr;
    }
    TBug* GetBug(std::size_t i) const { return i < m_bugs.size() ? m_bugs[i].get() : nullptr; }
    THistoryItem* AddHistoryItem(std::unique_ptr<THistoryItem> item);
    TBug* AddBug(const std::string& reportedForVersion, const std::string& fixedInVersion,
                 const std::string& reportedBy, const std::string& description, int kind, int priority,
                 int importance);
    void MarkFixed(TBug* bug);
    bool DeleteBug(TBug* bug);
    bool DeleteHistoryItem(THistoryItem* item);
    std::string CurrentVersion() const;
    bool VersionExists(const std::string& version) const;

    // Flags of the views (set while they rebuild) and the key generator loader.
    bool RebuildingBugView = false;
    bool RebuildingHistoryView = false;
    bool LoadingKeyGenerator = false;
    // The key generator library loaded for this application, owned by the key
    // generator code (opaque here) and released with the application.
    std::shared_ptr<void> KeyGeneratorModule;

    // Lines of "Country Codes.txt", shared by all applications.
    const std::vector<std::string>& CountryCodes() const;

    void WriteBlock(TStreamWriter& out, bool showProgress) const;
    void ReadBlock(TStreamReader& in, bool live, bool showProgress);

    // The list is about to drop every customer at once; skip the per-application pass.
    void detachFromList() { m_list = nullptr; }
    // Drops those of the customers in `doomed` that are this application's,
    // in one pass; the list takes them out of AllCustomers itself.
    void dropCustomers(const std::unordered_set<const TKunde*>& doomed);

    // Index bookkeeping, called by customers.
    void customerKeyChanging(TKunde* c);
    void customerKeyChanged(TKunde* c);

private:
    void progress(std::size_t position, std::size_t count, const char* what) const;

    TApplicationList* m_list;
    TApplicationDetails m_details;
    TCustomerSet m_customers{TCustomerSet::Kind::Application};
    std::vector<std::unique_ptr<TKunde>> m_owned; // parallel to m_customers.items()
    std::vector<std::unique_ptr<THistoryItem>> m_history;
    std::vector<std::unique_ptr<TBug>> m_bugs;
    std::shared_ptr<const std::vector<std::string>> m_countryCodes;
};

} // namespace tv
