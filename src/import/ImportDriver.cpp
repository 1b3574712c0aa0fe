#include "import/ImportDriver.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/Money.h"
#include "core/ReferenceLists.h"
#include "core/SharewareApp.h"
#include "import/DelimitedFormat.h"
#include "import/FieldRules.h"
#include "import/OrderDate.h"
#include "import/Recognition.h"
#include "import/TextUtil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tv {

namespace {

using K = TFieldKind;

constexpr const char* kTitle = "Tallyvane";
constexpr const char* kFailureLogName = "missing customers.txt";
constexpr const char* kDuplicateLogName = "mentioned twice.txt";
constexpr const char* kWorkFileName = "toimport.txt";
constexpr int kFailScore = 10;

// A missing field adds its weight to the notification's score; at 10 the
// notification is not trusted enough to become a customer.
struct TFieldWeight
{
    TFieldKind kind;
    int weight;
};

// The file import reads in this order.
constexpr std::array<TFieldWeight, 22> kFileWeights = {{
    {K::FirstName, 5},
    {K::LastName, 5},
    {K::Address1, 3},
    {K::MiscInformation, 0},
    {K::Address2, 1},
    {K::Comments, 0},
    {K::RegistrationCode, 0},
    {K::Phone, 3},
    {K::Fax, 0},
    {K::EMail, 5},
    {K::City, 3},
    {K::State, 3},
    {K::Country, 3},
    {K::ZipCode, 3},
    {K::OrderId, 3},
    {K::CardNumber, 3},
    {K::NameOnCard, 3},
    {K::CardType, 3},
    {K::CardValidThru, 3},
    {K::Price, 2},
    {K::Company, 3},
    {K::Quantity, 3},
}};

// A single pasted notification is judged a little more leniently on the address.
constexpr std::array<TFieldWeight, 22> kSingleWeights = {{
    {K::FirstName, 5},
    {K::LastName, 5},
    {K::Address1, 3},
    {K::Address2, 1},
    {K::MiscInformation, 0},
    {K::Comments, 0},
    {K::RegistrationCode, 0},
    {K::Phone, 3},
    {K::Fax, 0},
    {K::EMail, 5},
    {K::City, 2},
    {K::State, 1},
    {K::Country, 3},
    {K::ZipCode, 2},
    {K::OrderId, 3},
    {K::CardNumber, 3},
    {K::NameOnCard, 3},
    {K::CardType, 3},
    {K::CardValidThru, 3},
    {K::Price, 2},
    {K::Company, 2},
    {K::Quantity, 2},
}};

struct TReadFields
{
    std::array<std::string, kFieldKindCount> value;
    int score = 0;
    std::string reason;
    QDateTime orderDate;

    const std::string& operator[](TFieldKind k) const { return value[static_cast<std::size_t>(k)]; }
    std::string& operator[](TFieldKind k) { return value[static_cast<std::size_t>(k)]; }
};

bool readInt32(const std::string& text, std::int32_t& out)
{
    bool ok = false;
    const std::int64_t v = parseIntegerText(text, 0, &ok);
    if (!ok || v < std::numeric_limits<std::int32_t>::min() || v > std::numeric_limits<std::int32_t>::max())
        return false;
    out = static_cast<std::int32_t>(v);
    return true;
}

template <std::size_t N>
TReadFields readFields(const std::vector<std::string>& countryCodes, TNotification& notification,
                       TService service, char separator, const std::array<TFieldWeight, N>& weights,
                       const QDateTime& fallbackDate)
{
    TReadFields f;
    for (const TFieldWeight& w : weights) {
        if (f.score >= kFailScore)
            break;
        std::string& v = f[w.kind];
        const bool found = ExtractField(countryCodes, notification, service, w.kind, separator, v);
        if (!found) {
            f.score += w.weight;
            f.reason += w.kind == K::FirstName ? " " : ", ";
            f.reason += FieldKindName(w.kind);
        }
        switch (w.kind) {
        case K::Address2:
            f[K::Address1] = f[K::Address1] + " " + v;
            break;
        case K::EMail:
            if (!IsValidEmailAddress(v))
                v.clear();
            break;
        case K::Quantity: {
            std::int32_t n = 0;
            if (!found) {
                v = "1";
            } else if (!readInt32(v, n)) {
                v = "1";
                f.score += 2;
                f.reason += ", ";
                f.reason += FieldKindName(K::Quantity);
            }
            break;
        }
        default:
            break;
        }
    }
    if (f.score < kFailScore)
        f.orderDate = ReadOrderDate(notification, service, fallbackDate, separator);
    return f;
}

// The amount with its grouping marks taken out, so that "1,234.50" and
// "1.234,50" read as 1234.50: the last "." or "," is the decimal mark, the
// other mark, and the decimal mark when it occurs more than once, group digits.
std::string withoutGrouping(std::string amount)
{
    const std::size_t last = amount.find_last_of(".,");
    if (last == std::string::npos)
        return amount;
    const char decimal = amount[last];
    const char other = decimal == '.' ? ',' : '.';
    const bool decimalGroups = amount.find(decimal) != last;
    std::string out;
    out.reserve(amount.size());
    for (char c : amount)
        if (c != other && !(decimalGroups && c == decimal))
            out.push_back(c);
    return out;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The price a notification states ("$19.95", "Euro12,50"); a bare amount
// ("1,234.50", as the delimited export writes fees) is in the author's
// currency. False when there is none or it cannot be read, so that the
// caller falls back to the list price.
bool statedPrice(const std::string& priceText, bool authorUsesDollars, std::int32_t& cents,
                 std::string& currency)
{
    if (priceText.empty())
        return false;
    std::string amount;
    if (priceText.front() == '$') {
        currency = kCurrencyDollar;
        amount = priceText.substr(1);
    } else if (isDigit(priceText.front()) ||
               (priceText.size() > 1 && priceText.front() == '-' && isDigit(priceText[1]))) {
        currency = authorUsesDollars ? kCurrencyDollar : kCurrencyEuro;
        amount = priceText;
    } else {
        currency = kCurrencyEuro;
        amount = importtext::CopyFrom(priceText, 5);
    }
    const double hundredths = static_cast<double>(ParseDecimal(withoutGrouping(amount), 2)) * 100.0;
    // Out of range for the stored cents: not a price this program can keep.
    if (!std::isfinite(hundredths) || std::fabs(hundredths) > 2.0e9)
        return false;
    // Written with two decimals and then rounded, so 19.95 in single
    // precision (1994.99998...) becomes 1995 cents.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", hundredths);
    const long long rounded = std::llround(std::strtod(buffer, nullptr));
    if (rounded < std::numeric_limits<std::int32_t>::min() ||
        rounded > std::numeric_limits<std::int32_t>::max())
        return false;
    cents = static_cast<std::int32_t>(rounded);
    return true;
}

void setPrice(TKunde& customer, const std::string& priceText, const TSharewareApp& app)
{
    const TApplicationList* list = app.list();
    const bool dollars = !list || list->Author().DefaultCurrency() == kCurrencyDollar;
    std::int32_t cents = 0;
    std::string currency;
    if (statedPrice(priceText, dollars, cents, currency)) {
        customer.SetPriceCents(cents);
        customer.SetCurrency(currency);
        return;
    }
    const std::int64_t unit =
        parseIntegerText(dollars ? app.Details().PriceUSCents() : app.Details().PriceEuroCents(), 0);
    if (unit < std::numeric_limits<std::int32_t>::min() || unit > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("list price out of range");
    const std::int64_t total = unit * static_cast<std::int64_t>(customer.Licenses());
    if (total < std::numeric_limits<std::int32_t>::min() || total > std::numeric_limits<std::int32_t>::max())
        throw std::runtime_error("list price times licences out of range");
    customer.SetPriceCents(static_cast<std::int32_t>(total));
    customer.SetCurrency(dollars ? kCurrencyDollar : kCurrencyEuro);
}

// Everything but the customer number.
void fillCustomer(TKunde& c, const TReadFields& f, TService service, bool addToMailingList,
                  const TSharewareApp& app)
{
    c.SetFirstName(f[K::FirstName]);
    c.SetLastName(f[K::LastName]);
    c.SetEMail(f[K::EMail]);
    c.SetAddress(f[K::Address1]);
    c.SetComments(f[K::Comments]);
    c.SetRegistrationKeys(f[K::RegistrationCode]);
    c.SetCity(f[K::City]);
    c.SetZip(f[K::ZipCode]);
    c.SetState(f[K::State]);
    c.SetCountry(f[K::Country]);
    c.SetCustomData(f[K::MiscInformation]);
    c.SetPhone(f[K::Phone]);
    c.SetFax(f[K::Fax]);
    c.SetCompany(f[K::Company]);
    c.SetOrderID(f[K::OrderId]);
    c.SetCardNumber(f[K::CardNumber]);
    c.SetNameOnCard(f[K::NameOnCard]);
    c.SetCardType(f[K::CardType]);
    c.SetValidThru(f[K::CardValidThru]);
    std::int32_t licences = 1;
    if (!readInt32(f[K::Quantity], licences))
        licences = 1;
    c.SetLicenses(licences);
    c.SetNewsletter(addToMailingList && IsValidEmailAddress(f[K::EMail]));
    c.SetStatus(kStatusRegistered);
    c.SetRegistrationDate(f.orderDate.isValid() ? dayFromQDate(f.orderDate.date()) : TClock::today());
    c.SetRegistrationMethod(ServiceName(service));
    setPrice(c, f[K::Price], app);
}

// The counter part of a customer number ("mmddyy-n"); raises when it is no integer.
long counterOf(const std::string& number)
{
    std::int32_t n = 0;
    if (number.size() <= 7 || !readInt32(number.substr(7), n))
        throw std::runtime_error("customer number without a counter: " + number);
    return std::max<long>(0, static_cast<long>(n) + 1);
}

// Finds the number NewCustomerNumber(start) would give, without trying every
// taken number from `start` up: after a number borrowed from an earlier
// purchase the search start falls back to that number's small counter, and a
// large import would otherwise walk over all numbers it has handed out today
// again and again. Numbers of today only become taken during a run (a replaced
// entry hands its number to its successor), so runs of taken counters can be
// skipped for good.
class TNumberPlanner
{
public:
    explicit TNumberPlanner(const TApplicationList& list) : m_list(list) {}

    std::string next(long start)
    {
        prepare();
        long n = std::max(0L, start);
        std::vector<long> path;
        for (auto it = m_skip.find(n); it != m_skip.end(); it = m_skip.find(n)) {
            path.push_back(n);
            n = it->second;
        }
        for (long p : path) // every counter passed on the way is taken up to n
            m_skip[p] = n;
        return m_prefix + std::to_string(n);
    }

    // A customer with this number has entered the database.
    void taken(const std::string& number)
    {
        prepare();
        if (const long n = todaysCounter(number); n >= 0 && !m_skip.count(n))
            m_skip.emplace(n, n + 1);
    }

private:
    void prepare()
    {
        const TDay today = TClock::today();
        if (m_built && today == m_day)
            return;
        m_day = today;
        m_prefix = formatMmddyy(today) + "-";
        m_skip.clear();
        for (const TKunde* c : m_list.AllCustomers())
            if (const long n = todaysCounter(std::string(c->text(TKunde::kCustomerNumber))); n >= 0)
                m_skip.emplace(n, n + 1);
        m_built = true;
    }

    // The counter of a number of today's form as NewCustomerNumber writes it
    // (no sign, no leading zeros); -1 for any other number.
    long todaysCounter(const std::string& number) const
    {
        if (number.size() <= m_prefix.size() || number.compare(0, m_prefix.size(), m_prefix) != 0)
            return -1;
        const std::string digits = number.substr(m_prefix.size());
        if (digits.size() > 18 || (digits.size() > 1 && digits.front() == '0') ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return -1;
        return std::stol(digits);
    }

    const TApplicationList& m_list;
    bool m_built = false;
    TDay m_day = 0;
    std::string m_prefix;
    std::unordered_map<long, long> m_skip; // taken counter -> a higher counter; all between are taken
};

// The first customer of an application, in list order, with a given first
// name or a given last name alone. The application's own search indexes names
// only as pairs and would scan the whole list for every customer without
// e-mail address and with one name missing (common in delimited files). Built
// on first use; the run reports its additions and removals.
class TSingleNameIndex
{
public:
    explicit TSingleNameIndex(const TSharewareApp* app) : m_app(app) {}

    TKunde* find(const std::string& first, const std::string& last)
    {
        if (!m_built) {
            for (TKunde* c : m_app->CustomerList())
                added(c, true);
            m_built = true;
        }
        const auto& buckets = first.empty() ? m_byLast : m_byFirst;
        const auto it = buckets.find(first.empty() ? last : first);
        return it == buckets.end() || it->second.empty() ? nullptr : it->second.begin()->second;
    }

    void added(TKunde* c, bool building = false)
    {
        if (!m_built && !building)
            return;
        m_byFirst[c->FirstName()].emplace(c->appSeq(), c);
        m_byLast[c->LastName()].emplace(c->appSeq(), c);
    }

    void removed(TKunde* c)
    {
        if (!m_built)
            return;
        m_byFirst[c->FirstName()].erase(c->appSeq());
        m_byLast[c->LastName()].erase(c->appSeq());
    }

private:
    const TSharewareApp* m_app;
    bool m_built = false;
    // By the application's sequence number, which follows the list order.
    std::unordered_map<std::string, std::map<std::uint64_t, TKunde*>> m_byFirst, m_byLast;
};

// One of the two logs of a run. Lines go to a temporary file as they come, so
// that a file of a million tiny fragments does not pile its log up in memory;
// the log replaces the previous run's only when the run completes.
class TLog
{
public:
    explicit TLog(const QString& path) : m_file(path) {}

    void open() { m_opened = m_file.open(QIODevice::WriteOnly); }
    bool empty() const { return !m_any; }
    void line(std::string_view text)
    {
        if (m_any)
            m_buffer += "\r\n";
        m_buffer += text;
        m_any = true;
        if (m_buffer.size() >= (1u << 20))
            flush();
    }
    void lines(const std::vector<std::string>& texts)
    {
        for (const std::string& t : texts)
            line(t);
    }
    // Replaces the previous log; false with `error` set when it cannot.
    bool commit(std::string& error)
    {
        flush();
        if (m_opened && m_file.commit())
            return true;
        error = m_file.errorString().toStdString();
        return false;
    }
    QString path() const { return m_file.fileName(); }

private:
    void flush()
    {
        if (m_opened && !m_buffer.empty())
            m_file.write(m_buffer.data(),
                         static_cast<qint64>(m_buffer.size())); // a failure shows in commit()
        m_buffer.clear();
    }

    QSaveFile m_file;
    bool m_opened = false;
    bool m_any = false;
    std::string m_buffer;
};

std::string joinCrLf(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    for (const std::string& l : lines)
        size += l.size() + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i)
            out += "\r\n";
        out += lines[i];
    }
    return out;
}

std::string failedMailsFrom(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    return "Failed Mails from " + qStringToCp1252(locale.toString(when.time(), QLocale::ShortFormat)) + " " +
           qStringToCp1252(locale.toString(when.date(), QLocale::ShortFormat));
}

class TImportRun
{
public:
    TImportRun(TApplicationList& list, const TImportRequest& request)
        : m_list(list), m_request(request), m_failureLog(logPath(list, request, kFailureLogName)),
          m_duplicateLog(logPath(list, request, kDuplicateLogName))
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
    void logFailure(const TNotification& notification, TService service, const std::string& reason);
    void logBuildFailure(const TNotification& notification);
    void logDuplicate(const TNotification& notification);
    static QString logPath(const TApplicationList& list, const TImportRequest& request, const char* name)
    {
        return QDir(request.logDir.isEmpty() ? list.Paths().dataDir : request.logDir)
            .filePath(QString::fromLatin1(name));
    }
    void writeLogs();
    void writeLog(TLog& log);

    TApplicationList& m_list;
    const TImportRequest& m_request;
    TImportResult m_result;
    long m_searchStart = 0;
    TNumberPlanner m_numbers{m_list};
    TSingleNameIndex m_singleNames{m_request.application};
    TLog m_failureLog;
    TLog m_duplicateLog;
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
            "already opened by anonther application.",
            TIcon::Error);
        return finish({});
    }

    // Everything below may change the database; a cancel puts it back.
    m_list.WriteSnapshot(m_request.undoLabel);
    const auto cancel = [&] {
        m_list.RestoreSnapshot();
        TImportResult r;
        r.cancelled = true;
        return finish(r);
    };

    m_failureLog.open();
    m_duplicateLog.open();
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
        m_list.RestoreSnapshot();
        if (p)
            p->end();
        throw;
    }

    writeLogs();
    m_result.completed = true;
    return finish(m_result);
}

void TImportRun::importOne(TNotification& notification, TService service)
{
    TSharewareApp& app = *m_request.application;
    TReadFields f = readFields(app.CountryCodes(), notification, service, m_request.separator, kFileWeights,
                               m_request.fallbackOrderDate);
    if (f.score >= kFailScore) {
        ++m_result.failed;
        logFailure(notification, service, f.reason);
        return;
    }

    auto customer = std::make_unique<TKunde>(&app);
    try {
        fillCustomer(*customer, f, service, m_request.addToMailingList, app);
        const std::string& email = f[K::EMail];
        const long earlier = email.empty() ? -1 : m_list.FindInAllCustomers({}, {}, {}, email, {});
        std::string number =
            earlier >= 0 ? m_list.GetFromAllCustomers(static_cast<std::size_t>(earlier))->CustomerNumber()
                         : m_numbers.next(m_searchStart);
        m_searchStart = counterOf(number);
        customer->SetCustomerNumber(number);
    } catch (const std::exception&) {
        ++m_result.failed;
        logBuildFailure(notification);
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
    logDuplicate(notification);
}

void TImportRun::logFailure(const TNotification& notification, TService service, const std::string& reason)
{
    TLog& log = m_failureLog;
    if (log.empty()) {
        log.line("************** Tallyvane version " + ProgramVersionText() +
                 " parse error log*************");
        log.line({});
        log.line("This file contains the text that could not be parsed by Tallyvane ");
        log.line("during the last parse from file operation.");
        log.line("Where the reason reads \"Unknown mail type\", the mail probably comes from a registration");
        log.line("service that Tallyvane does not support yet; the help lists the supported services.");
        log.line("Other reasons name the fields that could not be found in the mail.");
        log.line("If you need an import filter for another service, write to support@tallyvane.org");
        log.line("and include one of the mails below.");
        log.line({});
        log.line(failedMailsFrom(m_request.fallbackOrderDate));
    }
    log.line({});
    log.line({});
    log.line("************** Next Mail *************");
    log.line({});
    log.line("-----Parsed Mail type: " + ServiceName(service) + "-----");
    log.line({});
    log.line("-----Reason for parse fail:-------");
    log.line({});
    if (service == TService::Unrecognised)
        log.line("-----Unknown mail type-------");
    else
        log.line("-----Invalid or missing " + reason + "-------");
    log.line({});
    log.line({});
    log.line("Mail Text:");
    log.lines(notification.lines);
}

void TImportRun::logBuildFailure(const TNotification& notification)
{
    TLog& log = m_failureLog;
    if (log.empty()) {
        log.line({});
        log.line({});
        log.line(failedMailsFrom(m_request.fallbackOrderDate));
    }
    log.line({});
    log.line("*******Next Mail*************");
    log.line("Mail Text:");
    log.lines(notification.lines);
}

void TImportRun::logDuplicate(const TNotification& notification)
{
    TLog& log = m_duplicateLog;
    if (log.empty())
        log.line("These mails have been successfully parsed, but the customers contained within were "
                 "already entered into the database");
    log.line({});
    log.line({});
    log.line("************** Next Mail *************");
    log.line({});
    log.lines(notification.lines);
}

void TImportRun::writeLogs()
{
    writeLog(m_failureLog);
    writeLog(m_duplicateLog);
}

void TImportRun::writeLog(TLog& log)
{
    std::string error;
    if (!log.commit(error)) {
        // The customers are in; only the report of the run is lost.
        ui().showMessage(kTitle,
                         "The import log " + QDir::toNativeSeparators(log.path()).toStdString() +
                             " could not be written: " + error,
                         TIcon::Warning);
    }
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
bool concatenateFolder(const QString& dir, QFile& out, IProgress* p, bool& cancelled)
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
        if (!in.open(QIODevice::ReadOnly))
            return false;
        while (written < cap) {
            const qint64 n = in.read(buffer.data(), static_cast<qint64>(buffer.size()));
            if (n < 0)
                return false;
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
        list.UI().showMessage(kTitle,
                              "The file " + QDir::toNativeSeparators(request.path).toStdString() +
                                  " could not be opened" +
                                  (info.exists() && !info.isFile() ? std::string(": it is not a file")
                                                                   : ": " + f.errorString().toStdString()) +
                                  ". Nothing has been imported.",
                              TIcon::Error);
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
        {
            if (p) {
                p->begin(true);
                p->setLabel("Preparing files for import...");
            }
            QFile out(work.path());
            prepared = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                       concatenateFolder(request.path, out, p, cancelled) && out.flush();
            out.close();
            if (p)
                p->end();
        }
        if (cancelled) {
            result.cancelled = true;
            return result;
        }
        if (!prepared) {
            list.UI().showMessage(kTitle, "An error occurred when writing to the temporary file toimport.txt",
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
        ExtractField(countryCodes, notification, service, K::ApplicationName, ';', result.applicationName);

        TReadFields f = readFields(countryCodes, notification, service, ';', kSingleWeights, TClock::now());
        if (f.score >= kFailScore) {
            std::vector<std::string> report;
            report.push_back("************** Tallyvane version " + ProgramVersionText() +
                             " error log*************");
            report.emplace_back("************** Next Mail *************");
            report.emplace_back("-----Reason for parse fail:-------");
            report.push_back(service == TService::Unrecognised
                                 ? std::string("-----Unknown mail type-------")
                                 : "-----Invalid or missing " + f.reason + "-------");
            report.emplace_back();
            report.emplace_back("Mail Text:");
            report.insert(report.end(), notification.lines.begin(), notification.lines.end());
            result.report = joinCrLf(report);
            return result;
        }
        try {
            fillCustomer(customer, f, service, true, application);
        } catch (const std::exception&) {
            result.report = "Fatal exception while parsing registration fee - Error#1";
        }
    } catch (const std::exception&) {
        result.report = "unknown fatal exception - Error#2";
    }
    return result;
}

} // namespace tv
