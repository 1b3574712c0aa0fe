/*
 * TApplicationList owns the applications and, beside them, the author profile, stationeries,
 * outbox, general notes, settings and a stored snapshot of the whole database. Customers of all
 * applications are also kept in one index, m_allCustomers. Deletion, sorting, search and customer
 * numbering work on that index, and the removal paths here keep it in step with the applications.
 * Reading and writing files goes through TDatabaseFile, which hands a read database back through
 * adopt. Messages go to a user interface that falls back to a silent one.
 */
#include "core/ApplicationList.h"

#include "core/Clock.h"
#include "core/CustomerNumber.h"
#include "core/DatabaseFile.h"
#include "core/Money.h"
#include "core/Settings.h"
#include "core/Stream.h"

#include <QDir>
#include <QFile>

#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace tv {

namespace {

// The shared fallback for a missing interface, used by both the constructor and SetUserInterface,
// so that m_ui is not left null by either.
TSilentUserInterface& silentUi()
{
    static TSilentUserInterface ui;
    return ui;
}

} // namespace

QString TPaths::shareFile(const QString& name) const
{
    return QDir(shareDir).filePath(name);
}

QString TPaths::dataFile(const QString& name) const
{
    return QDir(dataDir).filePath(name);
}

QString TPaths::attachmentFolder() const
{
    return QDir(dataDir).filePath(QStringLiteral("attachments"));
}

TApplicationList::TApplicationList() : TApplicationList(Options{}) {}

TApplicationList::TApplicationList(Options options)
    : m_paths(std::move(options.paths)), m_ui(options.ui ? options.ui : &silentUi()),
      m_progress(options.progress), m_settings(std::move(options.settings))
{
    // Without given settings, a TSettings with an empty path and the application defaults is made,
    // so m_settings is set from here on.
    if (!m_settings)
        m_settings = std::make_unique<TSettings>(QString(), TSettings::ApplicationDefaults());
    // A settings file that cannot be written costs the layout and options of
    // this run, not the run: say so once and go on.
    m_settings->WriteFailed = [this](const std::string& reason) {
        // exchange sets the flag and returns its old value, so only the first failure shows a
        // message.
        if (std::exchange(m_settingsFailureShown, true))
            return;
        m_ui->showMessage("Tallyvane",
                          reason +
                              ". Changed settings are kept until Tallyvane ends, but they will be lost then.",
                          TIcon::Warning);
    };
    // Without a data folder there is no attachment folder either: a relative
    // one would follow the working directory.
    if (!m_paths.dataDir.isEmpty())
        m_outbox.SetAttachmentFolder(m_paths.attachmentFolder());
}

TApplicationList::~TApplicationList()
{
    m_destroying = true;
    Clear();
}

void TApplicationList::SetUserInterface(IUserInterface* ui)
{
    m_ui = ui ? ui : &silentUi();
}

std::shared_ptr<const std::vector<std::string>> TApplicationList::countryCodes()
{
    // Only a successful read is cached. After a failure the next call tries the file again, but
    // the message shows only once because m_shutdownRequested stays set.
    if (m_countryCodes)
        return m_countryCodes;
    auto lines = std::make_shared<std::vector<std::string>>();
    QFile f(m_paths.shareFile(QStringLiteral("Country Codes.txt")));
    if (m_paths.shareDir.isEmpty() || !f.open(QIODevice::ReadOnly)) {
        if (!m_shutdownRequested)
            m_ui->showMessage("Tallyvane- Fatal error",
                              "File Country Codes.txt is missing. Please re-install Tallyvane and try again",
                              TIcon::Error);
        m_shutdownRequested = true;
        return nullptr;
    }
    const QByteArray all = f.readAll();
    std::string_view rest(all.constData(), static_cast<std::size_t>(all.size()));
    // Splits on LF and strips one CR before it. "US\r\nDE\n" gives {"US", "DE"}, with no empty
    // entry after the last line end. A last line without LF is kept, and an empty line inside
    // gives an empty entry.
    while (!rest.empty()) {
        auto nl = rest.find('\n');
        std::string_view line = rest.substr(0, nl);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines->emplace_back(line);
        if (nl == std::string_view::npos)
            break;
        rest.remove_prefix(nl + 1);
    }
    m_countryCodes = std::move(lines);
    return m_countryCodes;
}

TSharewareApp* TApplicationList::GetApplication(std::size_t index) const
{
    // Unlike IndexOf and FindByName, a bad index throws instead of giving a "not found" result.
    if (index >= m_apps.size())
        throw std::out_of_range("Application List Index out of bounds");
    return m_apps[index].get();
}

long TApplicationList::IndexOf(const TSharewareApp* app) const
{
    for (std::size_t i = 0; i < m_apps.size(); ++i)
        if (m_apps[i].get() == app)
            return static_cast<long>(i);
    return -1;
}

// Returns the first application whose name matches byte for byte, or null.
TSharewareApp* TApplicationList::FindByName(const std::string& name) const
{
    for (const auto& a : m_apps)
        if (a->Name() == name)
            return a.get();
    return nullptr;
}

std::unique_ptr<TSharewareApp> TApplicationList::CreateApplication()
{
    return std::make_unique<TSharewareApp>(this);
}

TSharewareApp* TApplicationList::Append(std::unique_ptr<TSharewareApp> app)
{
    m_apps.push_back(std::move(app));
    return m_apps.back().get();
}

TSharewareApp* TApplicationList::AddApplication(const std::string& name)
{
    auto app = CreateApplication();
    app->Details().SetName(name);
    return Append(std::move(app));
}

// Ownership moves to the caller, and the current application is reset if it is the one taken. A
// pointer not in the list gives null and changes nothing.
std::unique_ptr<TSharewareApp> TApplicationList::TakeApplication(TSharewareApp* app)
{
    for (auto it = m_apps.begin(); it != m_apps.end(); ++it) {
        if (it->get() == app) {
            std::unique_ptr<TSharewareApp> taken = std::move(*it);
            m_apps.erase(it);
            if (m_current == app)
                m_current = nullptr;
            return taken;
        }
    }
    return nullptr;
}

void TApplicationList::RemoveApplication(TSharewareApp* app)
{
    // The taken application is destroyed at once; a null or unknown pointer does nothing.
    TakeApplication(app).reset();
}

void TApplicationList::clearApplications()
{
    // The index of all customers is emptied before the applications go. Each application is
    // detached from the list before the vector destroys it.
    m_current = nullptr;
    // Everything goes at once: one pass over AllCustomers instead of one per customer.
    m_allCustomers.clear();
    for (auto& a : m_apps)
        a->detachFromList();
    m_apps.clear();
}

void TApplicationList::Clear()
{
    clearApplications();
}

void TApplicationList::DeleteCustomers(const std::vector<TKunde*>& customers)
{
    // Null customers, customers without an application, and repeats are dropped. apps collects
    // each application that loses a customer.
    std::unordered_set<const TKunde*> doomed;
    std::unordered_set<TSharewareApp*> apps;
    for (TKunde* c : customers) {
        if (c && c->Application() && doomed.insert(c).second)
            apps.insert(c->Application());
    }
    // A few go one by one, which keeps the search indexes; many at once drop
    // the indexes, which the next search builds again.
    constexpr std::size_t kOneByOne = 64;
    // For example, 100 distinct customers exceed 64 and take the bulk path below, while 10 go
    // through DeleteCustomer, walking the given list backwards. Erasing from doomed makes a
    // repeated pointer delete only once.
    if (doomed.size() <= kOneByOne) {
        for (auto it = customers.rbegin(); it != customers.rend(); ++it) {
            if (*it && doomed.erase(*it))
                (*it)->Application()->DeleteCustomer(*it);
        }
        return;
    }
    // Bulk path: one filter over the whole index, then each touched application drops its own
    // entries.
    m_allCustomers.removeIf([&doomed](const TKunde* c) { return doomed.count(c) != 0; });
    for (const auto& app : m_apps)
        if (apps.count(app.get()))
            app->dropCustomers(doomed);
}

// Removes from the index every customer whose application is app.
void TApplicationList::customersRemoved(const TSharewareApp* app)
{
    m_allCustomers.removeIf([app](const TKunde* c) { return c->Application() == app; });
}

std::string TApplicationList::ApplicationNames() const
{
    std::string s;
    // Each name ends with CRLF, the last one too; no applications give an empty string.
    for (const auto& a : m_apps) {
        s += a->Name();
        s += "\r\n";
    }
    return s;
}

void TApplicationList::SetGeneralNotes(std::string notes)
{
    // The notes keep at most kNotesLimit - 1 bytes, so a text of exactly kNotesLimit bytes loses
    // its last byte.
    if (notes.size() >= static_cast<std::size_t>(kNotesLimit))
        notes.resize(static_cast<std::size_t>(kNotesLimit) - 1);
    m_generalNotes = std::move(notes);
}

long TApplicationList::FindInAllCustomers(const std::string& firstName, const std::string& lastName,
                                          const std::string& registrationKeys, const std::string& email,
                                          const std::string& customerNumber, long start) const
{
    return m_allCustomers.find(firstName, lastName, registrationKeys, email, customerNumber, start);
}

void TApplicationList::SortAllCustomersByNumber()
{
    std::vector<TKunde*> order = m_allCustomers.items();
    // The sort is stable, so customers with equal numbers, empty ones among them, keep their
    // order. Bytes compare unsigned, so characters above 127 sort after ASCII.
    std::stable_sort(order.begin(), order.end(), [](const TKunde* a, const TKunde* b) {
        const auto x = a->text(TKunde::kCustomerNumber), y = b->text(TKunde::kCustomerNumber);
        return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char p, char q) {
            return static_cast<unsigned char>(p) < static_cast<unsigned char>(q);
        });
    });
    m_allCustomers.reorder(std::move(order));
}

std::string TApplicationList::NewCustomerNumber(long start) const
{
    // New numbers are made from today's date, and a number counts as taken when any customer in
    // the index already has it.
    return NextCustomerNumber(TClock::today(), start,
                              [this](const std::string& n) { return m_allCustomers.hasCustomerNumber(n); });
}

void TApplicationList::AssignCustomerNumbers(TSharewareApp* app)
{
    long next = 0;
    assignCustomerNumbers(app, next);
}

void TApplicationList::assignCustomerNumbers(TSharewareApp* app, long& next)
{
    // The status text is saved here and put back afterwards. Events are processed so the message
    // shows while the loop runs.
    const std::string remembered = m_progress ? m_progress->statusText() : std::string();
    if (m_progress) {
        m_progress->setStatusText("Assigning Customer Numbers - This can take a few seconds");
        m_progress->processEvents();
    }
    for (TKunde* c : app->CustomerList()) {
        if (!c->text(TKunde::kCustomerNumber).empty())
            continue;
        const std::string number = NewCustomerNumber(next);
        c->SetCustomerNumber(number);
        // The next search starts past the counter of the number just given. A number whose counter
        // cannot be read sets next to 1.
        next = static_cast<long>(CustomerNumberCounter(number).value_or(0)) + 1;
    }
    if (m_progress) {
        m_progress->setStatusText(remembered);
        m_progress->processEvents();
    }
}

void TApplicationList::AssignMissingCustomerNumbers()
{
    std::string status = "Assigning Customer Numbers - This can take a few seconds";
    // Every number below `next` is taken once an application is done, so the
    // next application may start there: the numbers are those a fresh start at
    // 0 would find, without trying every taken one again.
    long next = 0;
    TDay day = TClock::today();
    for (const auto& app : m_apps) {
        // Each application adds "..." to the status, so the line grows as the run goes on.
        status += "...";
        if (m_progress)
            m_progress->setStatusText(status);
        // New numbers are made from today's date, so a run that crosses midnight restarts the
        // count at 0 for the new day.
        if (TClock::today() != day) {
            day = TClock::today();
            next = 0;
        }
        assignCustomerNumbers(app.get(), next);
    }
}

void TApplicationList::WriteDatabase(TStreamWriter& out, bool showProgress) const
{
    TDatabaseFile::Write(*this, out, showProgress);
}

bool TApplicationList::ReadDatabase(TStreamReader& in, bool live, bool showProgress)
{
    return TDatabaseFile(*this).Read(in, live, showProgress);
}

bool TApplicationList::SaveToFile(const QString& path, std::string* error)
{
    return TDatabaseFile(*this).Save(path, error);
}

bool TApplicationList::LoadFromFile(const QString& path)
{
    return TDatabaseFile(*this).Load(path);
}

bool TApplicationList::CheckFileIntegrity(const QString& path, std::string* reason) const
{
    return TDatabaseFile::CheckIntegrity(m_paths, path, reason);
}

QString TApplicationList::BackupPath(const QString& path)
{
    return TDatabaseFile::BackupPath(path);
}

// Takes over a read database. The applications are appended to m_apps, and currentIndex must name
// one of them. ApplicationRead runs for each application before DatabaseReplaced runs once.
void TApplicationList::adopt(TDatabaseContents&& file, bool showProgress)
{
    m_author = std::move(file.author);
    m_stationeries = std::move(file.stationeries);
    m_outbox = std::move(file.outbox);
    // All N bytes, a zero byte among them: the notes are written back as read.
    m_generalNotes = std::move(file.generalNotes);
    m_selectedStationery = file.selectedStationery;
    for (auto& a : file.apps)
        m_apps.push_back(std::move(a));
    m_current = m_apps[static_cast<std::size_t>(file.currentIndex)].get();
    if (ApplicationRead)
        for (auto& a : m_apps)
            ApplicationRead(*a, showProgress);
    if (DatabaseReplaced)
        DatabaseReplaced();
}

void TApplicationList::WriteSnapshot(const std::string& label)
{
    m_snapshotLabel = label;
    // The marks are cleared first, and Write fills them for the new image.
    m_snapshotMarks.clear();
    // The old image's place takes the new one when nobody reads it: writing
    // over pages in use is much faster than into fresh ones.
    std::shared_ptr<TStoredImage> image = std::exchange(m_snapshot, nullptr);
    // A use_count of 1 means only this local copy holds the old image, after the exchange took it
    // out of m_snapshot. Any other count, or no image at all, gives a fresh one in the data
    // folder.
    if (!image || image.use_count() != 1)
        image = std::make_shared<TStoredImage>(m_paths.dataDir);
    image->Write(*this, &m_snapshotMarks);
    m_snapshot = std::move(image);
}

bool TApplicationList::RestoreSnapshot()
{
    // A missing snapshot gives false, as does any std::exception during the read. The read runs
    // live and without progress.
    try {
        // Held for the read: a snapshot taken meanwhile must not write over it.
        const auto snapshot = Snapshot();
        if (!snapshot)
            return false;
        TStreamReader in(snapshot->bytes().data(), snapshot->bytes().size());
        return ReadDatabase(in, true, false);
    } catch (const std::exception&) {
        return false;
    }
}

std::string TApplicationList::Setting(int index) const
{
    return m_settings->Get(index);
}

void TApplicationList::SetSetting(int index, const std::string& value)
{
    // TSettings::Set takes the value before the index.
    m_settings->Set(value, index);
}

} // namespace tv
