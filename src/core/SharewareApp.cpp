/*
 * Holds one application's data and moves it to and from the stream. TApplicationDetails writes a
 * fixed sequence of texts, then the key generator library text and four 32-bit numbers.
 * TSharewareApp writes the details, then the bugs, customers and history, each as a count followed
 * by its items, and ReadBlock reads them back in the same order. Customers are owned by m_owned
 * and listed in m_customers at the same index. Each add, insert, removal or key change is also
 * passed to the application list, so that its index of all customers keeps up.
 */
#include "core/SharewareApp.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Stream.h"

#include <algorithm>

namespace tv {

// Both dates start at today rather than day 0, so a new application shows a current release and
// expiration date until they are set.
TApplicationDetails::TApplicationDetails()
{
    const TDay today = TClock::today();
    m_ReleaseDate = today;
    m_ExpirationDate = today;
}

void TApplicationDetails::WriteBlock(TStreamWriter& out) const
{
    // The order of these pointers is the file layout, and it must match the list in ReadBlock
    // entry for entry; the reserved texts sit between the real fields and are written back as they
    // were read.
    for (const std::string* s : {&m_LongDescription,  &m_DownloadLinks,
                                 &m_EvaluationPeriod, &m_HomepageURL,
                                 &m_IconURL,          &m_Name,
                                 &m_Platforms,        &m_RegistrationInfo,
                                 &m_Restrictions,     &m_ScreenshotURL,
                                 &m_ShortDescription, &m_Status,
                                 &m_SupportEmail,     &m_SystemRequirements,
                                 &m_reserved[0],      &m_reserved[1],
                                 &m_PriceUSCents,     &m_LetterTemplateFile,
                                 &m_PadFileURL,       &m_PriceEuroCents,
                                 &m_reserved[2],      &m_reserved[3],
                                 &m_reserved[4],      &m_reserved[5],
                                 &m_PadFileURL})
        // An empty Euro price reads back as "0"; write it that way.
        out.writeString(s == &m_PriceEuroCents && s->empty() ? std::string_view("0") : std::string_view(*s));
    // The same kAuthorStringLimit is passed when ReadBlock reads this text back.
    out.writeString(m_KeyGeneratorLibrary, kAuthorStringLimit);
    out.writeInt32(m_ReleaseDate);
    out.writeInt32(m_ExpirationDate);
    out.writeInt32(m_DownloadSizeKB);
    out.writeInt32(m_InstalledSizeKB);
}

void TApplicationDetails::ReadBlock(TStreamReader& in)
{
    // Reading goes into a fresh object that replaces *this only at the end, so an exception part
    // way through leaves the current details untouched.
    TApplicationDetails d;
    for (std::string* s : {&d.m_LongDescription,  &d.m_DownloadLinks,
                           &d.m_EvaluationPeriod, &d.m_HomepageURL,
                           &d.m_IconURL,          &d.m_Name,
                           &d.m_Platforms,        &d.m_RegistrationInfo,
                           &d.m_Restrictions,     &d.m_ScreenshotURL,
                           &d.m_ShortDescription, &d.m_Status,
                           &d.m_SupportEmail,     &d.m_SystemRequirements,
                           &d.m_reserved[0],      &d.m_reserved[1],
                           &d.m_PriceUSCents,     &d.m_LetterTemplateFile,
                           &d.m_PadFileURL,       &d.m_PriceEuroCents,
                           &d.m_reserved[2],      &d.m_reserved[3],
                           &d.m_reserved[4],      &d.m_reserved[5],
                           &d.m_PadFileURL})
        *s = in.readDetailsString();
    d.m_KeyGeneratorLibrary = in.readDetailsString(kAuthorStringLimit);
    d.m_ReleaseDate = in.readInt32();
    d.m_ExpirationDate = in.readInt32();
    d.m_DownloadSizeKB = in.readInt32();
    d.m_InstalledSizeKB = in.readInt32();
    // An empty Euro price becomes "0", matching what WriteBlock writes for one.
    if (d.m_PriceEuroCents.empty())
        d.m_PriceEuroCents.push_back('0'); // not = "0": GCC 12 flags that with a false -Wrestrict
    *this = std::move(d);
}

TSharewareApp::TSharewareApp(TApplicationList* list) : m_list(list)
{
    // Shares the list's country code lines; without a list the pointer stays null and CountryCodes
    // gives an empty list.
    if (m_list)
        m_countryCodes = m_list->countryCodes();
}

TSharewareApp::~TSharewareApp()
{
    // Customers leave AllCustomers in one pass rather than one erase each.
    if (m_list && !m_customers.empty())
        m_list->customersRemoved(this);
}

const std::vector<std::string>& TSharewareApp::CountryCodes() const
{
    // A static empty vector lets the returned reference stay valid when there are no codes.
    static const std::vector<std::string> none;
    return m_countryCodes ? *m_countryCodes : none;
}

TKunde* TSharewareApp::AddCustomer(std::unique_ptr<TKunde> customer)
{
    // The raw pointer is taken before the move; both containers grow at the end, so index i names
    // the same customer in each.
    TKunde* c = customer.get();
    m_owned.push_back(std::move(customer));
    m_customers.append(c);
    c->setAttached(true);
    if (m_list)
        m_list->customerAdded(c);
    return c;
}

TKunde* TSharewareApp::InsertCustomer(std::unique_ptr<TKunde> customer, const TKunde* before)
{
    // A null or unknown `before` gives -1 and falls back to appending. Example: if `before` is at
    // index 2, the new customer takes index 2 in both m_owned and m_customers, and the rest shift
    // up by one.
    const long at = before ? m_customers.indexOf(before) : -1;
    if (at < 0)
        return AddCustomer(std::move(customer));
    TKunde* c = customer.get();
    m_owned.insert(m_owned.begin() + at, std::move(customer));
    m_customers.insertBefore(c, before);
    c->setAttached(true);
    if (m_list)
        m_list->customerInserted(c, before);
    return c;
}

bool TSharewareApp::DeleteCustomerAt(std::size_t index)
{
    if (index >= m_customers.size())
        return false;
    // The list is told while the customer is still in m_customers and still owned, so the pointer
    // it gets is live.
    TKunde* c = m_customers.at(index);
    if (m_list)
        m_list->customerRemoved(c);
    m_customers.remove(c);
    m_owned.erase(m_owned.begin() + static_cast<long>(index));
    return true;
}

void TSharewareApp::dropCustomers(const std::unordered_set<const TKunde*>& doomed)
{
    // Filtering both containers with the same predicate keeps them parallel; the list is not told
    // here.
    m_customers.removeIf([&doomed](const TKunde* c) { return doomed.count(c) != 0; });
    std::erase_if(m_owned,
                  [&doomed](const std::unique_ptr<TKunde>& c) { return doomed.count(c.get()) != 0; });
}

void TSharewareApp::DeleteCustomer(TKunde* customer)
{
    // A customer not held by this application is ignored.
    const long i = m_customers.indexOf(customer);
    if (i >= 0)
        DeleteCustomerAt(static_cast<std::size_t>(i));
}

long TSharewareApp::FindCustomer(const std::string& firstName, const std::string& lastName,
                                 const std::string& registrationKeys, const std::string& email,
                                 const std::string& customerNumber, long start) const
{
    return m_customers.find(firstName, lastName, registrationKeys, email, customerNumber, start);
}

void TSharewareApp::customerKeyChanging(TKunde* c)
{
    // Each call updates this application's set first and then the list's; the Changing and Changed
    // calls are used as a pair around one key change.
    m_customers.keyChanging(c);
    if (m_list)
        m_list->customerKeyChanging(c);
}

void TSharewareApp::customerKeyChanged(TKunde* c)
{
    m_customers.keyChanged(c);
    if (m_list)
        m_list->customerKeyChanged(c);
}

THistoryItem* TSharewareApp::AddHistoryItem(std::unique_ptr<THistoryItem> item)
{
    // Appended without sorting; CurrentVersion picks the latest by release date, not by position.
    m_history.push_back(std::move(item));
    return m_history.back().get();
}

TBug* TSharewareApp::AddBug(const std::string& reportedForVersion, const std::string& fixedInVersion,
                            const std::string& reportedBy, const std::string& description, int kind,
                            int priority, int importance)
{
    auto bug = std::make_unique<TBug>();
    bug->SetReportedForVersion(reportedForVersion);
    bug->SetFixedInVersion(fixedInVersion);
    bug->SetReportedBy(reportedBy);
    bug->SetDescription(description);
    bug->SetKind(kind);
    bug->SetPriority(priority);
    bug->SetImportance(importance);
    m_bugs.push_back(std::move(bug));
    return m_bugs.back().get();
}

void TSharewareApp::MarkFixed(TBug* bug)
{
    // A null bug is ignored; with no history the fixed version is set to the empty text.
    if (bug)
        bug->SetFixedInVersion(CurrentVersion());
}

bool TSharewareApp::DeleteBug(TBug* bug)
{
    // Refused while the bug view rebuilds, so an item it may still refer to is not freed; also
    // false when the bug is not in the list.
    if (RebuildingBugView)
        return false;
    const auto it =
        std::find_if(m_bugs.begin(), m_bugs.end(), [bug](const auto& b) { return b.get() == bug; });
    if (it == m_bugs.end())
        return false;
    m_bugs.erase(it);
    return true;
}

bool TSharewareApp::DeleteHistoryItem(THistoryItem* item)
{
    // Same rule as DeleteBug, guarded by the history view's flag.
    if (RebuildingHistoryView)
        return false;
    const auto it =
        std::find_if(m_history.begin(), m_history.end(), [item](const auto& h) { return h.get() == item; });
    if (it == m_history.end())
        return false;
    m_history.erase(it);
    return true;
}

std::string TSharewareApp::CurrentVersion() const
{
    // The latest release date wins, whatever it is (day 0 and earlier
    // included); of equal dates the first stored.
    const THistoryItem* current = nullptr;
    for (const auto& h : m_history) {
        if (!current || h->ReleaseDate() > current->ReleaseDate())
            current = h.get();
    }
    // With no history the result is the empty text.
    return current ? current->Version() : std::string();
}

bool TSharewareApp::VersionExists(const std::string& version) const
{
    return std::any_of(m_history.begin(), m_history.end(),
                       [&](const auto& h) { return h->Version() == version; });
}

void TSharewareApp::progress(std::size_t position, std::size_t count, const char* what) const
{
    // Nothing is shown without a list or a progress object; otherwise the label is the
    // application's name followed by `what`, for example the name then ": Saving Buglist".
    IProgress* p = m_list ? m_list->Progress() : nullptr;
    if (!p)
        return;
    p->setLabel(Name() + what);
    p->setGauge(static_cast<long long>(position), static_cast<long long>(count));
    p->processEvents();
}

void TSharewareApp::WriteBlock(TStreamWriter& out, bool showProgress) const
{
    m_details.WriteBlock(out);

    out.writeInt32(static_cast<std::int32_t>(m_bugs.size()));
    for (std::size_t i = 0; i < m_bugs.size(); ++i) {
        // Progress is reported on every tenth item, at 0, 10, 20 and so on, so 25 bugs report
        // three times.
        if (showProgress && i % 10 == 0)
            progress(i, m_bugs.size(), ": Saving Buglist");
        m_bugs[i]->WriteBlock(out);
    }

    const auto& customers = m_customers.items();
    out.writeInt32(static_cast<std::int32_t>(customers.size()));
    // The customers are bracketed by marks: this application first, then each customer before its
    // block, then null at the end. When out.outline() is set, the customer blocks are skipped and
    // only the count and marks reach the stream.
    out.mark(this);
    for (std::size_t i = 0; i < customers.size(); ++i) {
        if (showProgress && i % 10 == 0)
            progress(i, customers.size(), ": Saving Customers");
        out.mark(customers[i]);
        if (!out.outline())
            customers[i]->WriteBlock(out);
    }
    out.mark(nullptr);

    out.writeInt32(static_cast<std::int32_t>(m_history.size()));
    for (std::size_t i = 0; i < m_history.size(); ++i) {
        // In this loop progress is reported after the item is written, unlike the bug and customer
        // loops.
        m_history[i]->WriteBlock(out);
        if (showProgress && i % 10 == 0)
            progress(i, m_history.size(), ": Saving History");
    }
}

void TSharewareApp::ReadBlock(TStreamReader& in, bool /*live*/, bool showProgress)
{
    in.setBlock("application details");
    m_details.ReadBlock(in);

    // Items are appended to whatever is already held; nothing is cleared first.
    in.setBlock("bug");
    in.guard();
    const std::int32_t bugCount = in.readInt32();
    // A negative count is passed to in.fail before any item is made.
    if (bugCount < 0)
        in.fail("Invalid bug count " + std::to_string(bugCount));
    for (std::int32_t i = 0; i < bugCount; ++i) {
        if (showProgress && i % 10 == 0)
            progress(static_cast<std::size_t>(i), static_cast<std::size_t>(bugCount), ": Loading Bugs");
        auto bug = std::make_unique<TBug>();
        bug->ReadBlock(in);
        m_bugs.push_back(std::move(bug));
    }

    in.setBlock("customer");
    in.guard();
    const std::int32_t customerCount = in.readInt32();
    if (customerCount < 0)
        in.fail("Invalid customer count " + std::to_string(customerCount));
    for (std::int32_t i = 0; i < customerCount; ++i) {
        if (showProgress && i % 10 == 0)
            progress(static_cast<std::size_t>(i), static_cast<std::size_t>(customerCount),
                     ": Loading Customers");
        // Each customer is made with this application as its owner, read, then added through
        // AddCustomer, so it also enters the list's AllCustomers and is marked attached.
        auto c = std::make_unique<TKunde>(this);
        c->ReadBlock(in);
        AddCustomer(std::move(c));
    }

    in.setBlock("history");
    in.guard();
    const std::int32_t historyCount = in.readInt32();
    if (historyCount < 0)
        in.fail("Invalid history count " + std::to_string(historyCount));
    for (std::int32_t i = 0; i < historyCount; ++i) {
        if (showProgress && i % 10 == 0)
            progress(static_cast<std::size_t>(i), static_cast<std::size_t>(historyCount),
                     ": Loading History");
        // History items are appended in file order; CurrentVersion still picks the latest by date.
        auto item = std::make_unique<THistoryItem>();
        item->ReadBlock(in);
        m_history.push_back(std::move(item));
    }
}

} // namespace tv
