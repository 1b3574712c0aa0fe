#include "core/ApplicationList.h"

#include "core/Clock.h"
#include "core/Money.h"
#include "core/Settings.h"
#include "core/Stream.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <unistd.h>
#include <unordered_set>

namespace tv {

namespace {

TSilentUserInterface& silentUi()
{
    static TSilentUserInterface ui;
    return ui;
}

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Writes `write` into a new temporary file beside `target` and renames it over
// `target` once everything is written and flushed to disk; `beforeReplace`
// runs just before that rename. The previous file stays as it was when
// anything fails.
bool writeFileAtomically(const QString& target, const std::function<void(QIODevice&)>& write,
                         std::string* error, const std::function<void()>& beforeReplace = {})
{
    const QFileInfo info(target);
    const QString dir = info.absolutePath();
    QString tmpPath;
    QFile tmp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        tmpPath =
            QDir(dir).filePath(QStringLiteral(".%1.%2.tmp")
                                   .arg(info.fileName())
                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        tmp.setFileName(tmpPath);
        if (tmp.open(QIODevice::WriteOnly | QIODevice::NewOnly, kOwnerOnly))
            break;
        if (QFileInfo::exists(tmpPath))
            continue;
        if (error)
            *error = "Cannot create a file in " + dir.toStdString() + ": " + tmp.errorString().toStdString();
        return false;
    }
    if (!tmp.isOpen()) {
        if (error)
            *error = "Cannot create a temporary file in " + dir.toStdString();
        return false;
    }
    try {
        write(tmp);
        if (!tmp.flush())
            throw std::runtime_error("Write error: " + tmp.errorString().toStdString());
        if (::fsync(tmp.handle()) != 0)
            throw std::runtime_error(std::string("Write error: ") + std::strerror(errno));
        tmp.close();
        if (tmp.error() != QFileDevice::NoError)
            throw std::runtime_error("Write error: " + tmp.errorString().toStdString());
        if (beforeReplace)
            beforeReplace();
        if (::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(target).constData()) != 0)
            throw std::runtime_error("Cannot replace " + target.toStdString() + ": " + std::strerror(errno));
    } catch (const std::exception& e) {
        tmp.close();
        QFile::remove(tmpPath);
        if (error)
            *error = e.what();
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(QFile::encodeName(dir).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Copies `from` over `to` through a temporary file, so that a failed copy
// never destroys the existing `to`.
bool copyFileAtomically(const QString& from, const QString& to)
{
    QFile src(from);
    if (!src.open(QIODevice::ReadOnly))
        return false;
    return writeFileAtomically(
        to,
        [&src](QIODevice& out) {
            char buf[1 << 16];
            for (;;) {
                const qint64 n = src.read(buf, sizeof buf);
                if (n < 0)
                    throw std::runtime_error("Read error: " + src.errorString().toStdString());
                if (n == 0)
                    break;
                if (out.write(buf, n) != n)
                    throw std::runtime_error("Write error: " + out.errorString().toStdString());
            }
        },
        nullptr);
}

// Makes `to` hold the content of `from`. A hard link costs nothing whatever
// the size of the file (a database with a large mailing in its outbox runs to
// hundreds of megabytes); it is made under a temporary name and renamed, so an
// existing `to` is replaced in one step. Without hard links, a copy.
bool keepAsBackup(const QString& from, const QString& to)
{
    const QFileInfo info(to);
    const QByteArray link = QFile::encodeName(
        QDir(info.absolutePath()).filePath(QStringLiteral(".%1.link").arg(info.fileName())));
    ::unlink(link.constData());
    if (::link(QFile::encodeName(from).constData(), link.constData()) == 0) {
        if (::rename(link.constData(), QFile::encodeName(to).constData()) == 0)
            return true;
        ::unlink(link.constData());
    }
    return copyFileAtomically(from, to);
}

// Shows the progress window for the length of a scope.
class TProgressScope
{
public:
    explicit TProgressScope(IProgress* p) : m_p(p)
    {
        if (m_p)
            m_p->begin(false);
    }
    ~TProgressScope()
    {
        if (m_p)
            m_p->end();
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    IProgress* m_p;
};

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
    if (!m_settings)
        m_settings = std::make_unique<TSettings>(QString(), TSettings::ApplicationDefaults());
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
    TakeApplication(app).reset();
}

void TApplicationList::clearApplications()
{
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
    std::unordered_set<const TKunde*> doomed;
    std::unordered_set<TSharewareApp*> apps;
    for (TKunde* c : customers) {
        if (c && c->Application() && doomed.insert(c).second)
            apps.insert(c->Application());
    }
    // A few go one by one, which keeps the search indexes; many at once drop
    // the indexes, which the next search builds again.
    constexpr std::size_t kOneByOne = 64;
    if (doomed.size() <= kOneByOne) {
        for (auto it = customers.rbegin(); it != customers.rend(); ++it) {
            if (*it && doomed.erase(*it))
                (*it)->Application()->DeleteCustomer(*it);
        }
        return;
    }
    m_allCustomers.removeIf([&doomed](const TKunde* c) { return doomed.count(c) != 0; });
    for (const auto& app : m_apps)
        if (apps.count(app.get()))
            app->dropCustomers(doomed);
}

void TApplicationList::customersRemoved(const TSharewareApp* app)
{
    m_allCustomers.removeIf([app](const TKunde* c) { return c->Application() == app; });
}

std::string TApplicationList::ApplicationNames() const
{
    std::string s;
    for (const auto& a : m_apps) {
        s += a->Name();
        s += "\r\n";
    }
    return s;
}

void TApplicationList::SetGeneralNotes(std::string notes)
{
    if (notes.size() >= static_cast<std::size_t>(kNotesLimit))
        notes.resize(static_cast<std::size_t>(kNotesLimit) - 1);
    if (const auto z = notes.find('\0'); z != std::string::npos)
        notes.resize(z);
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
    const std::string prefix = formatMmddyy(TClock::today()) + "-";
    for (long n = start;; ++n) {
        std::string candidate = prefix + std::to_string(n);
        if (!m_allCustomers.hasCustomerNumber(candidate))
            return candidate;
    }
}

void TApplicationList::AssignCustomerNumbers(TSharewareApp* app)
{
    long next = 0;
    assignCustomerNumbers(app, next);
}

void TApplicationList::assignCustomerNumbers(TSharewareApp* app, long& next)
{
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
        next = static_cast<long>(parseIntegerText(std::string_view(number).substr(7), 0)) + 1;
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
        status += "...";
        if (m_progress)
            m_progress->setStatusText(status);
        if (TClock::today() != day) {
            day = TClock::today();
            next = 0;
        }
        assignCustomerNumbers(app.get(), next);
    }
}

void TApplicationList::WriteDatabase(TStreamWriter& out, bool showProgress) const
{
    if (m_apps.empty())
        return;
    out.writeBytes("NEWZOVFILE1.2");
    // A file whose current application lies outside the list never loads again;
    // with no current application the first one is stored instead.
    const long current = m_current ? IndexOf(m_current) : -1;
    out.writeInt32(current >= 0 ? static_cast<std::int32_t>(current) : 0);
    out.writeInt32(m_selectedStationery);
    m_author.WriteBlock(out);
    m_stationeries.WriteTo(out);
    m_author.WriteBlock(out);
    out.writeInt32(static_cast<std::int32_t>(m_generalNotes.size()));
    out.writeBytes(m_generalNotes);
    out.writeInt32(static_cast<std::int32_t>(m_apps.size()));
    for (const auto& app : m_apps)
        app->WriteBlock(out, showProgress);
    m_outbox.WriteTo(out);
}

bool TApplicationList::ReadDatabase(TStreamReader& in, bool live, bool showProgress)
{
    in.setBlock("header");
    in.guard();
    std::string tag;
    // Read the tag byte by byte: a file shorter than the tag is not a database.
    for (int i = 0; i < 10 && !in.atEnd(); ++i)
        tag.push_back(static_cast<char>(in.readByte()));
    std::string family, version;
    if (tag == "NEWZOVFILE") {
        family = "NEWZOVFILE";
        version = in.readBytes(3);
        if (ParseDecimal(version, 2) > 1.21f) {
            m_ui->showMessage(
                "",
                std::string("This version of Tallyvane is too old for your customer database. "
                            "Please upgrade to the latest version which is freely available at ") +
                    kDownloadAddress,
                TIcon::Warning);
            return false;
        }
    } else if (tag.size() == 10 && tag.compare(0, 7, "ZOVFILE") == 0) {
        family = "ZOVFILE";
        version = tag.substr(7);
    } else {
        return false;
    }

    // Everything is read into fresh objects and only taken over once the whole
    // file has been read, so a damaged file never leaves half a profile behind.
    if (live)
        Clear();
    TAuthorDetails author;
    TStationeryList stationeries;
    TOutBox outbox;
    std::vector<std::unique_ptr<TSharewareApp>> apps;

    in.setBlock("header");
    in.guard();
    const std::int32_t currentIndex = in.readInt32();
    const std::int32_t selectedStationery = in.readInt32();
    author.ReadBlock(in);
    stationeries.ReadFrom(in);
    stationeries.Sort();
    author.ReadBlock(in);

    in.setBlock("general notes");
    const std::int32_t notesLength = in.readInt32();
    if (notesLength < 0 || notesLength >= kNotesLimit)
        in.fail("Invalid General Notes length " + std::to_string(notesLength));
    std::string notes = in.readBytes(notesLength);

    in.setBlock("header");
    const std::int32_t appCount = in.readInt32();
    if (appCount < 0)
        in.fail("Invalid application count " + std::to_string(appCount));
    try {
        for (std::int32_t i = 0; i < appCount; ++i) {
            in.setBlock("application");
            in.guard();
            auto app = CreateApplication();
            app->ReadBlock(in, live, showProgress);
            apps.push_back(std::move(app));
        }
        if (!(family == "ZOVFILE" && version == "1.0"))
            outbox.ReadFrom(in);
        if (currentIndex < 0 || currentIndex >= appCount)
            throw TFileFormatError("Current application index " + std::to_string(currentIndex) +
                                       " is outside the application list",
                                   "header", 13);
    } catch (...) {
        for (auto& a : apps)
            a.reset();
        throw;
    }

    m_loadedFamily = family;
    m_loadedVersion = version;
    if (!live) {
        return true; // the scratch objects go with this scope
    }
    m_author = std::move(author);
    m_stationeries = std::move(stationeries);
    m_outbox = std::move(outbox);
    m_generalNotes = std::move(notes);
    if (const auto z = m_generalNotes.find('\0'); z != std::string::npos)
        m_generalNotes.resize(z);
    m_selectedStationery = selectedStationery;
    for (auto& a : apps)
        m_apps.push_back(std::move(a));
    m_current = m_apps[static_cast<std::size_t>(currentIndex)].get();
    if (ApplicationRead)
        for (auto& a : m_apps)
            ApplicationRead(*a, showProgress);
    if (DatabaseReplaced)
        DatabaseReplaced();
    return true;
}

QString TApplicationList::BackupPath(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    return QDir(info.path()).filePath(base + QStringLiteral(".~ov"));
}

bool TApplicationList::CheckFileIntegrity(const QString& path, std::string* reason) const
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = f.exists() ? f.errorString().toStdString() : "File not found";
        return false;
    }
    Options o;
    o.paths = m_paths;
    TSilentUserInterface silent;
    o.ui = &silent;
    TApplicationList scratch(std::move(o));
    scratch.m_shutdownRequested = true; // a scratch read never reports missing country codes
    try {
        TStreamReader in(f);
        if (!scratch.ReadDatabase(in, false, false)) {
            if (reason)
                *reason = "invalid zov file";
            return false;
        }
    } catch (const TFileFormatError& e) {
        if (reason)
            *reason = e.describe();
        return false;
    } catch (const std::exception& e) {
        if (reason)
            *reason = e.what();
        return false;
    }
    return true;
}

bool TApplicationList::SaveToFile(const QString& path, std::string* error)
{
    if (m_progress) {
        m_progress->setStatusText("Saving database to disk...");
        m_progress->processEvents();
    }
    bool ok = false;
    {
        TProgressScope scope(m_progress);
        if (m_progress) {
            m_progress->setGaugeVisible(false);
            m_progress->setLabel("Checking integrity of previous database file... This can take some time if "
                                 "the file is big...");
            m_progress->processEvents();
        }
        // A damaged or missing previous file leaves the older backup alone.
        const bool previousSound = CheckFileIntegrity(path);
        if (BeforeSave)
            BeforeSave();
        if (m_progress)
            m_progress->setGaugeVisible(true);
        // The previous file becomes the backup once the new one is complete,
        // so a failed save leaves both as they were.
        const QString backup = BackupPath(path);
        ok = writeFileAtomically(
            path,
            [this](QIODevice& dev) {
                TStreamWriter out(dev);
                WriteDatabase(out, true);
                out.flush();
            },
            error,
            [&] {
                if (previousSound && keepAsBackup(path, backup))
                    QFile::setPermissions(backup, kOwnerOnly);
            });
    }
    if (m_progress) {
        m_progress->setStatusText("Idle");
        m_progress->processEvents();
    }
    return ok;
}

bool TApplicationList::LoadFromFile(const QString& path)
{
    if (m_progress) {
        m_progress->setStatusText("Loading database from disk...");
        m_progress->processEvents();
    }
    if (QFileInfo::exists(path)) {
        bool loaded = false;
        {
            TProgressScope scope(m_progress);
            QFile f(path);
            try {
                if (!f.open(QIODevice::ReadOnly))
                    throw std::runtime_error("bad file");
                TStreamReader in(f);
                loaded = ReadDatabase(in, true, true);
            } catch (const std::exception&) {
                loaded = false;
            }
        }
        if (m_progress)
            m_progress->setStatusText("Idle");
        if (!loaded) {
            Clear();
            const QString backup = BackupPath(path);
            if (QFileInfo(path).suffix() == QLatin1String("zov") && path.endsWith(QLatin1String(".zov")) &&
                QFileInfo::exists(backup) && LoadFromFile(backup)) {
                m_ui->showMessage("Sorry...",
                                  "The file " + path.toStdString() +
                                      " was corrupt or missing. The last automatically saved backup file has "
                                      "been loaded instead.",
                                  TIcon::Warning);
                return true;
            }
            return false;
        }
    }
    AssignMissingCustomerNumbers();
    return true;
}

void TApplicationList::WriteSnapshot(const std::string& label)
{
    std::string data;
    TStreamWriter out(data);
    WriteDatabase(out, false);
    m_snapshot = std::move(data);
    m_snapshotLabel = label;
}

bool TApplicationList::RestoreSnapshot()
{
    if (!m_snapshot)
        return false;
    try {
        TStreamReader in(m_snapshot->data(), m_snapshot->size());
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
    m_settings->Set(value, index);
}

} // namespace tv
