#include "import/ImportDriver.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/CustomerNumber.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "import/DelimitedFormat.h"
#include "import/FieldRules.h"
#include "import/ImportLogs.h"
#include "import/NotificationFields.h"
#include "import/NumberPlanner.h"
#include "import/Recognition.h"
#include "import/SingleNameIndex.h"
#include "import/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <utility>
#include <vector>

namespace tv {

namespace {

constexpr const char* kTitle = "Tallyvane";
constexpr const char* kWorkFileName = "toimport.txt";

// The search start after `number`: its counter plus one; raises when it has no counter.
long searchStartAfter(const std::string& number)
{
    const auto counter = CustomerNumberCounter(number);
    if (!counter)
        throw std::runtime_error("customer number without a counter: " + number);
    return std::max<long>(0, static_cast<long>(*counter) + 1);
}

class TImportRun
{
public:
    TImportRun(TApplicationList& list, const TImportRequest& request)
        : m_list(list), m_request(request),
          m_logs(request.logDir.isEmpty() ? list.Paths().dataDir : request.logDir, request.fallbackOrderDate)
    {
    }

    TImportResult run(std::string text);

private:
    IUserInterface& ui() const { return m_list.UI(); }
    IProgress* progress() const { return m_list.Progress(); }
    bool cancelled() const
    {
        IProgress* p = progress();
        if (!p)
            return false;
        p->processEvents();
        return p->cancelled();
    }

    void importOne(TNotification& notification, TService service);
    void resolveDuplicates(std::unique_ptr<TKunde> customer, const TNotification& notification);

    TApplicationList& m_list;
    const TImportRequest& m_request;
    TImportResult m_result;
    long m_searchStart = 0;
    TNumberPlanner m_numbers{m_list};
    TSingleNameIndex m_singleNames{m_request.application};
    TImportLogs m_logs;
};

TImportResult TImportRun::run(std::string text)
{
    TSharewareApp* app = m_request.application;
    if (!app || app->list() != &m_list)
        throw std::invalid_argument("the import needs an application of the list it runs on");
    IProgress* p = progress();
    if (p) {
        p->begin(true);
        p->setLabel("Reading Files...");
    }
    const auto finish = [&](TImportResult r) {
        if (p)
            p->end();
        return r;
    };

    std::replace(text.begin(), text.end(), '\0', ' ');

    // The lines as the notification source will hand them out: one final line
    // end starts no further line. Their count bounds the loop below, and their
    // joined length is what the size limit is about.
    std::size_t lines = 0, joinedLength = 0;
    if (!text.empty()) {
        std::size_t end = text.size();
        if (text[end - 1] == '\n')
            end -= (end > 1 && text[end - 2] == '\r') ? 2 : 1;
        else if (text[end - 1] == '\r')
            end -= 1;
        lines = 1;
        std::size_t breakBytes = 0;
        for (std::size_t i = 0; i < end; ++i) {
            if (text[i] == '\r') {
                ++lines;
                ++breakBytes;
                if (i + 1 < end && text[i + 1] == '\n') {
                    ++i;
                    ++breakBytes;
                }
            } else if (text[i] == '\n') {
                ++lines;
                ++breakBytes;
            }
        }
        joinedLength = end - breakBytes + 2 * (lines - 1);
    }

    if (joinedLength > kImportTextLimit) {
        ui().showMessage(
            kTitle,
            "The file(s) that should be imported exceed a size of 50MB. This would be far more than "
            "200.000 customers. Please check if you really specified the correct file or directory. "
            "If you really have that many customers to import, please split the files into several "
            "directories.",
            TIcon::Error);
        return finish({});
    }
    if (joinedLength == 0) {
        ui().showMessage(
            kTitle,
            "Tallyvane could not open any of the specified files. Please make sure that you have not "
            "specified an empty import directory or a file that cannot be opened because it is "
            "already opened by another application.",
            TIcon::Error);
        return finish({});
    }

    // Everything below may change the database; a cancel puts it back.
    m_list.WriteSnapshot(m_request.undoLabel);
    const auto restore = [this] {
        if (m_request.restoreSnapshot)
            m_request.restoreSnapshot();
        else
            m_list.RestoreSnapshot();
    };
    const auto cancel = [&] {
        restore();
        TImportResult r;
        r.cancelled = true;
        return finish(r);
    };

    m_logs.open();
    if (p)
        p->setLabel("Importing customers...");
    const std::size_t total = lines;
    std::size_t remaining = lines;
    TNotificationSource source(std::move(text));
    const TKeepGoing keepGoing = [this] { return !cancelled(); };
    TNotification notification;

    // An error escaping the run (memory running out) must not leave half an import behind.
    try {
        while (m_request.delimited ? remaining > 0 : remaining > 3) {
            if (p)
                p->setGauge(static_cast<long long>((total - remaining) * 100 / total), 100);
            if (cancelled())
                return cancel();
            if (m_request.delimited) {
                notification.lines.assign(1, std::string(source.Back()));
                source.PopBack();
            } else if (!SplitLastNotification(source, notification, keepGoing)) {
                return cancel();
            }
            remaining -= std::min(remaining, notification.lines.size());
            if (notification.lines.empty()) // cannot happen while lines remain; never loop on it
                break;
            // A blank line of a delimited file is no customer; importing it would
            // add a nameless entry (or match the first customer by its empty name).
            if (m_request.delimited && importtext::Trim(notification.lines.front()).empty())
                continue;
            // Nor is the header line our own export may begin with.
            if (m_request.delimited && IsDelimitedHeader(notification.lines.front(), m_request.separator))
                continue;
            importOne(notification,
                      m_request.delimited ? TService::Delimited : RecognizeService(notification));
        }
    } catch (...) {
        restore();
        if (p)
            p->end();
        throw;
    }

    m_logs.commit(ui());
    m_result.completed = true;
    return finish(m_result);
}

void TImportRun::importOne(TNotification& notification, TService service)
{
    TSharewareApp& app = *m_request.application;
    TReadFields f = ReadNotificationFields(app.CountryCodes(), notification, service, m_request.separator,
                                           TFieldScoring::File, m_request.fallbackOrderDate);
    if (f.score >= kFailScore) {
        ++m_result.failed;
        m_logs.failure(notification, service, f.reason);
        return;
    }

    auto customer = std::make_unique<TKunde>(&app);
    try {
        FillCustomer(*customer, f, service, m_request.addToMailingList, app);
        const std::string& email = f[TFieldKind::EMail];
        const long earlier = email.empty() ? -1 : m_list.FindInAllCustomers({}, {}, {}, email, {});
        std::string number =
            earlier >= 0 ? m_list.GetFromAllCustomers(static_cast<std::size_t>(earlier))->CustomerNumber()
                         : m_numbers.next(m_searchStart);
        m_searchStart = searchStartAfter(number);
        customer->SetCustomerNumber(number);
    } catch (const std::exception&) {
        ++m_result.failed;
        m_logs.buildFailure(notification);
        return;
    }
    resolveDuplicates(std::move(customer), notification);
}

void TImportRun::resolveDuplicates(std::unique_ptr<TKunde> customer, const TNotification& notification)
{
    TSharewareApp& app = *m_request.application;
    const std::string email = customer->EMail();
    const bool byEmail = !email.empty();
    const std::string first = customer->FirstName(), last = customer->LastName();
    TKunde* match = nullptr;
    if (!byEmail && first.empty() != last.empty()) {
        match = m_singleNames.find(first, last);
    } else {
        // An empty name matches every name: with neither name nor address the
        // first customer of the application is the match.
        const long at =
            byEmail ? app.FindCustomer({}, {}, {}, email, {}) : app.FindCustomer(first, last, {}, {}, {});
        match = at < 0 ? nullptr : app.GetCustomer(static_cast<std::size_t>(at));
    }
    if (!match) {
        TKunde* added = app.AddCustomer(std::move(customer));
        m_numbers.taken(added->CustomerNumber());
        m_singleNames.added(added);
        ++m_result.imported;
        return;
    }

    // A buyer who had only tried the program (or promised to pay) now bought
    // it: the new entry takes the old one's place and number. The old entry's
    // licence count is not raised first: it goes away, and one order is
    // counted once.
    if (byEmail && (match->Status() == kStatusUnregistered || match->Status() == kStatusPromisedToPay)) {
        customer->SetCustomerNumber(match->CustomerNumber());
        m_singleNames.removed(match);
        app.DeleteCustomer(match);
        m_singleNames.added(app.AddCustomer(std::move(customer)));
        ++m_result.imported;
        return;
    }

    // Another order of the same buyer: it adds licences to the existing entry.
    const std::string matchOrder = match->OrderID(), newOrder = customer->OrderID();
    if (!matchOrder.empty() && !newOrder.empty() && matchOrder != newOrder &&
        match->RegistrationDate() != customer->RegistrationDate()) {
        const std::int64_t sum =
            static_cast<std::int64_t>(match->Licenses()) + static_cast<std::int64_t>(customer->Licenses());
        match->SetLicenses(static_cast<std::int32_t>(std::clamp<std::int64_t>(
            sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
        ++m_result.imported;
    }
    ++m_result.duplicates;
    m_logs.duplicate(notification);
}

// Removes the work file however the command ends.
class TWorkFile
{
public:
    explicit TWorkFile(QString path) : m_path(std::move(path)) { QFile::remove(m_path); }
    ~TWorkFile() { QFile::remove(m_path); }
    TWorkFile(const TWorkFile&) = delete;
    TWorkFile& operator=(const TWorkFile&) = delete;
    const QString& path() const { return m_path; }

private:
    QString m_path;
};

// Appends CR LF and then every file of `dir` to `out`. Stops copying once the
// text is certain to exceed the size limit (the reader refuses it anyway), so
// a folder of huge files does not fill the disk. False on a read or write
// error or on Cancel (`cancelled` tells which).
// "The file X could not be opened: reason. Nothing has been imported."
std::string cannotOpen(const QString& path, const QFile& file, const char* what = "opened")
{
    const QFileInfo info(path);
    return "The file " + QDir::toNativeSeparators(path).toStdString() + " could not be " + what +
           (info.exists() && !info.isFile() ? std::string(": it is not a file")
                                            : ": " + file.errorString().toStdString()) +
           ". Nothing has been imported.";
}

// Joins the folder's files into `out`; on a file that cannot be read, sets
// `unreadable` to the message that names it.
bool concatenateFolder(const QString& dir, QFile& out, IProgress* p, bool& cancelled, std::string& unreadable)
{
    // Sorted by name, so that a folder imports the same way on every machine.
    // Sockets, pipes and devices ("system" entries) and hidden files are
    // skipped, and so is the work file itself when the folder holds it.
    QFileInfoList files = QDir(dir).entryInfoList(QStringList{QStringLiteral("*")},
                                                  QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    const QFileInfo self(out.fileName());
    files.removeIf([&](const QFileInfo& f) { return f == self; });
    const qint64 cap = static_cast<qint64>(kImportTextLimit) + 3;
    qint64 written = 0;
    std::vector<char> buffer(1 << 20);
    for (qsizetype i = 0; i < files.size(); ++i) {
        if (p) {
            p->setGauge(static_cast<long long>(i) * 100 / files.size(), 100);
            p->processEvents();
            if (p->cancelled()) {
                cancelled = true;
                return false;
            }
        }
        if (written >= cap)
            continue;
        if (out.write("\r\n", 2) != 2)
            return false;
        written += 2;
        QFile in(files[i].absoluteFilePath());
        if (!in.open(QIODevice::ReadOnly)) {
            unreadable = cannotOpen(in.fileName(), in);
            return false;
        }
        while (written < cap) {
            const qint64 n = in.read(buffer.data(), static_cast<qint64>(buffer.size()));
            if (n < 0) {
                unreadable = cannotOpen(in.fileName(), in, "read");
                return false;
            }
            if (n == 0)
                break;
            if (out.write(buffer.data(), n) != n)
                return false;
            written += n;
        }
    }
    return true;
}

} // namespace

std::string ProgramVersionText()
{
    return TALLYVANE_VERSION_MAJOR_MINOR;
}

TImportResult ImportNotificationText(TApplicationList& list, const TImportRequest& request, std::string text)
{
    TImportRun run(list, request);
    return run.run(std::move(text));
}

TImportResult ImportNotifications(TApplicationList& list, const TImportRequest& request)
{
    const QFileInfo info(request.path);
    QFile f(request.path);
    if (!info.isFile() || !f.open(QIODevice::ReadOnly)) {
        list.UI().showMessage(kTitle, cannotOpen(request.path, f), TIcon::Error);
        return {};
    }
    // Three bytes over the limit are enough to know the text is too long
    // (a line end never shrinks when the lines are joined by CR LF).
    const QByteArray bytes = f.read(static_cast<qint64>(kImportTextLimit) + 3);
    if (bytes.isEmpty())
        list.UI().showMessage("Error while importing customers from file...", "The specified file is empty",
                              TIcon::Error);
    return ImportNotificationText(list, request,
                                  std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

TImportResult ImportCustomersFromPath(TApplicationList& list, const TImportRequest& request)
{
    TImportResult result;
    if (!QFileInfo(request.path).isDir()) {
        result = ImportNotifications(list, request);
    } else {
        IProgress* p = list.Progress();
        TWorkFile work(list.Paths().dataFile(QString::fromLatin1(kWorkFileName)));
        bool cancelled = false;
        bool prepared = false;
        std::string unreadable;
        {
            if (p) {
                p->begin(true);
                p->setLabel("Preparing files for import...");
            }
            QFile out(work.path());
            prepared = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       concatenateFolder(request.path, out, p, cancelled, unreadable) && out.flush();
            out.close();
            if (p)
                p->end();
        }
        if (cancelled) {
            result.cancelled = true;
            return result;
        }
        if (!prepared) {
            list.UI().showMessage(kTitle,
                                  !unreadable.empty()
                                      ? unreadable
                                      : "An error occurred when writing to the temporary file toimport.txt",
                                  TIcon::Error);
            return result;
        }
        TImportRequest fromWorkFile = request;
        fromWorkFile.path = work.path();
        result = ImportNotifications(list, fromWorkFile);
    }
    if (result.completed && request.updateRegistrationCodes && request.application)
        request.updateRegistrationCodes(*request.application);
    return result;
}

std::string DiagnoseImportFile(TSharewareApp& application, const QString& path)
{
    // The last notification is what the diagnosis reads; its tail is enough.
    constexpr qint64 kTail = 64 * 1024;
    QFile f(path);
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
        return {};
    if (f.size() > kTail)
        f.seek(f.size() - kTail);
    const QByteArray bytes = f.readAll();
    TKunde scratch(&application);
    return ParseSingleNotification(
               application, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), scratch)
        .report;
}

TSingleParse ParseSingleNotification(const TSharewareApp& application, const std::string& text,
                                     TKunde& customer)
{
    TSingleParse result;
    try {
        std::string clean = text;
        std::replace(clean.begin(), clean.end(), '\0', ' ');
        TNotificationSource source(std::move(clean));
        TNotification notification;
        SplitLastNotification(source, notification);
        const TService service = RecognizeService(notification);
        const std::vector<std::string>& countryCodes = application.CountryCodes();
        ExtractField(countryCodes, notification, service, TFieldKind::ApplicationName, ';',
                     result.applicationName);

        TReadFields f = ReadNotificationFields(countryCodes, notification, service, ';',
                                               TFieldScoring::Single, TClock::now());
        if (f.score >= kFailScore) {
            result.report = SingleParseReport(notification, service, f.reason);
            return result;
        }
        try {
            FillCustomer(customer, f, service, true, application);
        } catch (const std::exception&) {
            result.report = "Fatal exception while parsing registration fee - Error#1";
        }
    } catch (const std::exception&) {
        result.report = "unknown fatal exception - Error#2";
    }
    return result;
}

} // namespace tv
