// Times the order notification import on the size the driver accepts at most:
// a file of close to 50,000,000 characters with about 200,000 notifications
// mixed over the services, imported into a database that already holds
// 100,000 customers. Prints the time and the peak memory with their targets.
//
//   import_bench [FIXTURE_DIR]   the hand-made notifications the file is built
//                                from (default: the source tree's)

#include "BenchSupport.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Kunde.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"
#include "import/FieldRules.h"
#include "import/ImportDriver.h"
#include "import/Notification.h"
#include "import/Recognition.h"
#include "import/Services.h"
#include "import/TextUtil.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The database already holds this many customers, spread over kApplications applications, before
// the import starts, so the import's checks run against a full customer set.
constexpr int kExistingCustomers = 100000;
constexpr int kApplications = 4;
// The generated file stops growing once it reaches this many characters; makeNotifications lets it
// pass this figure by at most 1000.
constexpr std::size_t kTextTarget = 49'500'000; // just under the 50,000,000-character limit
// Both targets are checked with a strict less-than in main.
constexpr double kTimeTargetMs = 10000.0;
constexpr double kMemoryTargetMiB = 1024.0;

using bench::Clock;
using bench::msSince;
using bench::statusKb;

// Resets VmHWM to the current resident size, so that a phase's peak can be read alone.
bool resetPeak()
{
    // Returns false if the file cannot be opened or written; main then notes that the peak it
    // reports includes the preparation.
    std::ofstream f("/proc/self/clear_refs");
    f << "5";
    f.flush();
    return static_cast<bool>(f);
}

// Prints the reason on standard error and exits with code 2, apart from the code 1 that missed
// targets give.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "import_bench: %s\n", why.c_str());
    std::exit(2);
}

using bench::Rng;

// Name pools used both for the existing customers and for the new buyers; emailOf builds the
// addresses from them.
constexpr std::array<const char*, 24> kFirstNames = {
    "James",   "Mary",      "John",    "Patricia", "Robert", "Jennifer", "Michael", "Linda",
    "William", "Elizabeth", "David",   "Susan",    "Hans",   "Ingrid",   "Lars",    "Anja",
    "Pierre",  "Chiara",    "Hiroshi", "Yuki",     "Olga",   "Pedro",    "Karen",   "Thomas"};
constexpr std::array<const char*, 24> kLastNames = {
    "Smith",  "Johnson",  "Williams", "Brown",  "Jones",   "Garcia",  "Miller",   "Davis",
    "Wilson", "Anderson", "Taylor",   "Moore",  "Jackson", "Martin",  "Schmidt",  "Weber",
    "Dubois", "Rossi",    "Tanaka",   "Ivanov", "Jensen",  "Nielsen", "Kowalski", "Sanchez"};

// Lowers only the ASCII letters A to Z; every other byte passes through unchanged.
std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The running number n keeps addresses unique even when names repeat. Existing customers use n
// below kExistingCustomers and new buyers use numbers from kExistingCustomers upward, so customer
// 5 named James Smith gets james.smith5 before the domain.
std::string emailOf(const std::string& first, const std::string& last, long n)
{
    return lower(first) + "." + lower(last) + std::to_string(n) + "@example.com";
}

// A fixture with its buyer's name, address and order number replaced by
// markers, so that every copy can name another buyer.
struct Template
{
    // name is the fixture's file name; text is its content with markers in place of the buyer's
    // fields.
    std::string name;
    std::string text;
};

// Replaces every case-insensitive match of what with by. The search resumes after the inserted
// text, so a replacement that contains what is not matched again. An empty what leaves text
// unchanged.
void replaceAllNoCase(std::string& text, const std::string& what, const std::string& by)
{
    if (what.empty())
        return;
    std::size_t at = 0;
    while ((at = tv::importtext::FindNoCase(text, what, at)) != std::string::npos) {
        text.replace(at, what.size(), by);
        at += by.size();
    }
}

std::vector<Template> loadTemplates(const QString& dir)
{
    // The smaller notifications (which average about 250 bytes, as real ones
    // do once mail headers are gone). UKShareReg is left out: its first line
    // is no start line, so in a file it joins the notification above it.
    const char* files[] = {"00-psl.txt",       "02-netsales.txt",   "09-software-library.txt",
                           "10-qwerks.txt",    "14-kagi.txt",       "17-getsoftware.txt",
                           "19-celexis.txt",   "22-esellerate.txt", "24-clickbank.txt",
                           "25-prismcomm.txt", "27-pocketgear.txt", "28-handango.txt",
                           "30-paypal.txt",    "26-ziegler.txt"};
    // Every ExtractField call below gets this empty country list.
    static const std::vector<std::string> noCountries;
    std::vector<Template> all;
    for (const char* name : files) {
        QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
        if (!f.open(QIODevice::ReadOnly))
            die("cannot read the fixture " + f.fileName().toStdString());
        const QByteArray bytes = f.readAll();
        Template t{name, std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()))};
        // Each template ends in CR LF, so copies placed one after another in the file each start
        // on a line of their own.
        if (t.text.size() < 2 || t.text.compare(t.text.size() - 2, 2, "\r\n") != 0)
            t.text += "\r\n";
        tv::TNotification n;
        tv::TNotificationSource source(t.text);
        // The fixture is parsed as a notification and its service is recognized, so the import's
        // own field rules can read its e-mail, first name, last name and order number.
        tv::SplitLastNotification(source, n);
        const tv::TService service = tv::RecognizeService(n);
        std::string email, first, last, order;
        tv::ExtractField(noCountries, n, service, tv::TFieldKind::EMail, ';', email);
        tv::ExtractField(noCountries, n, service, tv::TFieldKind::FirstName, ';', first);
        tv::ExtractField(noCountries, n, service, tv::TFieldKind::LastName, ';', last);
        tv::ExtractField(noCountries, n, service, tv::TFieldKind::OrderId, ';', order);
        // The e-mail address is replaced first because it may contain the first or last name;
        // replacing the names first would change the address before it could be matched. Each
        // marker is the byte 0x01 followed by a letter that instantiate looks for.
        replaceAllNoCase(t.text, email,
                         "\x01"
                         "E");
        replaceAllNoCase(t.text, order,
                         "\x01"
                         "O");
        replaceAllNoCase(t.text, first,
                         "\x01"
                         "F");
        replaceAllNoCase(t.text, last,
                         "\x01"
                         "L");
        all.push_back(std::move(t));
    }
    return all;
}

void instantiate(const std::string& pattern, const std::string& first, const std::string& last,
                 const std::string& email, const std::string& order, std::string& out)
{
    // Copies pattern into out and swaps each marker (0x01 plus a letter) for its value: with first
    // set to Ann, the pattern Dear followed by 0x01 F becomes Dear Ann. A 0x01 that is the last
    // byte is copied as it is, and a marker with an unknown letter drops both of its bytes.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] != '\x01' || i + 1 == pattern.size()) {
            out += pattern[i];
            continue;
        }
        switch (pattern[++i]) {
        case 'E':
            out += email;
            break;
        case 'O':
            out += order;
            break;
        case 'F':
            out += first;
            break;
        case 'L':
            out += last;
            break;
        default:
            break;
        }
    }
}

struct Database
{
    // list owns the database. target is its first application, which the import adds to. emails
    // holds every existing customer's address in creation order, and makeNotifications picks
    // returning buyers from it.
    std::unique_ptr<tv::TApplicationList> list;
    tv::TSharewareApp* target = nullptr;
    std::vector<std::string> emails; // of the existing customers, in order
};

Database makeDatabase(const QString& dataDir, Rng& rng)
{
    Database db;
    tv::TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    o.paths.dataDir = dataDir;
    db.list = std::make_unique<tv::TApplicationList>(std::move(o));
    std::vector<tv::TSharewareApp*> apps;
    for (int a = 0; a < kApplications; ++a) {
        tv::TSharewareApp* app = db.list->AddApplication("Product " + std::to_string(a + 1));
        // Each application gets its list prices, given as strings of cents.
        app->Details().SetPriceUSCents("2995");
        app->Details().SetPriceEuroCents("2795");
        apps.push_back(app);
    }
    db.target = apps.front();
    db.list->SetCurrentApplication(db.target);
    const tv::TDay first = static_cast<tv::TDay>(tv::dayFromYmd(2016, 1, 1));
    // A counter for each registration day, indexed by offset (below 3000, inside the 4000
    // entries). Customers on the same date get suffixes 0, 1, 2 and so on, so two customers at
    // offset 12 become date-0 and date-1 and their numbers stay unique.
    std::vector<int> perDay(4000, 0);
    for (long n = 0; n < kExistingCustomers; ++n) {
        tv::TSharewareApp* app = apps[static_cast<std::size_t>(rng.below(kApplications))];
        auto c = std::make_unique<tv::TKunde>(app);
        const std::string f = kFirstNames[static_cast<std::size_t>(rng.below(kFirstNames.size()))];
        const std::string l = kLastNames[static_cast<std::size_t>(rng.below(kLastNames.size()))];
        c->SetFirstName(f);
        c->SetLastName(l);
        c->SetEMail(emailOf(f, l, n));
        c->SetAddress(std::to_string(rng.below(9999) + 1) + " Main Street");
        c->SetCity("Springfield");
        c->SetCountry("United States");
        const int offset = rng.below(3000);
        c->SetRegistrationDate(first + offset);
        c->SetCustomerNumber(tv::formatMmddyy(first + offset) + "-" +
                             std::to_string(perDay[static_cast<std::size_t>(offset)]++));
        c->SetOrderID("OLD-" + std::to_string(n));
        c->SetStatus(rng.chance(90) ? tv::kStatusRegistered : tv::kStatusUnregistered);
        c->SetLicenses(1);
        c->SetPriceCents(2995);
        // The address is read back from the customer, so the list holds exactly what the database
        // stores.
        db.emails.push_back(c->EMail());
        app->AddCustomer(std::move(c));
    }
    return db;
}

// The notification file: mostly new buyers, some who bought before (in this
// or another application) and some mails that occur twice.
std::string makeNotifications(const std::vector<Template>& templates, const Database& db, Rng& rng,
                              long& notifications)
{
    std::string text;
    // Reserving beyond the target keeps the nearly 50 MB string from being reallocated as it
    // grows.
    text.reserve(kTextTarget + 4096);
    // recent holds up to 1000 addresses already used in this file. Once it is full, a random slot
    // is overwritten, so repeated mails keep coming from a sample of earlier notifications.
    std::vector<std::string> recent;
    notifications = 0;
    while (text.size() < kTextTarget) {
        const Template& t =
            templates[static_cast<std::size_t>(rng.below(static_cast<int>(templates.size())))];
        std::string first = kFirstNames[static_cast<std::size_t>(rng.below(kFirstNames.size()))];
        std::string last = kLastNames[static_cast<std::size_t>(rng.below(kLastNames.size()))];
        std::string email;
        // kind picks the buyer. Below 10 it is an existing customer's address; from 10 to 12 it is
        // an address from recent, if recent has any; otherwise it is a new address numbered
        // kExistingCustomers + notifications, which no existing customer has. After 5
        // notifications, a new buyer gets number 100005.
        const int kind = rng.below(100);
        if (kind < 10)
            email = db.emails[static_cast<std::size_t>(rng.below(static_cast<int>(db.emails.size())))];
        else if (kind < 13 && !recent.empty())
            email = recent[static_cast<std::size_t>(rng.below(static_cast<int>(recent.size())))];
        else
            email = emailOf(first, last, kExistingCustomers + notifications);
        if (recent.size() < 1000)
            recent.push_back(email);
        else
            recent[static_cast<std::size_t>(rng.below(1000))] = email;
        const std::string order = "N" + std::to_string(7000000 + notifications);
        const std::size_t before = text.size();
        instantiate(t.text, first, last, email, order, text);
        // Keep under the limit once joined with CR LF (the file uses CR LF already).
        if (text.size() > kTextTarget + 1000) {
            // The notification that crossed the margin is cut off again and generation stops.
            // Because the loop ran only while the text was below kTextTarget, the file ends on a
            // whole notification and is at most kTextTarget + 1000 characters long.
            text.resize(before);
            break;
        }
        // Counts only the notifications that stay in the text.
        ++notifications;
    }
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    tv::TGlobalBlowFish::Create();
    tv::TClock::setFixed(QDateTime(QDate(2024, 6, 11), QTime(12, 0)));
    // The fixture folder is the first argument if one is given; otherwise it is the tests'
    // notification fixtures, found relative to the source data folder.
    const QString fixtures =
        argc > 1 ? QFile::decodeName(argv[1])
                 : QStringLiteral(TALLYVANE_SOURCE_DATA_DIR "/../tests/fixtures/import/notifications");
    QTemporaryDir work;
    if (!work.isValid())
        die("cannot create a temporary folder");

    Rng rng(20240611);
    std::printf("Import benchmark: about 200,000 notifications (just under 50,000,000 characters) into a "
                "database of %d customers in %d applications\n\n",
                kExistingCustomers, kApplications);

    auto start = Clock::now();
    // The database, the templates and the text all draw from the one seeded rng in this order,
    // which keeps the generated data the same from run to run.
    Database db = makeDatabase(work.path(), rng);
    const std::vector<Template> templates = loadTemplates(fixtures);
    long notifications = 0;
    std::string text = makeNotifications(templates, db, rng, notifications);
    const QString file = QDir(work.path()).filePath(QStringLiteral("orders.txt"));
    {
        // The text is written in one call, and a short write counts as a failure.
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) ||
            out.write(text.data(), static_cast<qint64>(text.size())) != static_cast<qint64>(text.size()))
            die("cannot write " + file.toStdString());
    }
    std::printf("Prepared in %.0f ms: %ld notifications from %zu services, %.1f MB of text\n", msSince(start),
                notifications, templates.size(), static_cast<double>(text.size()) / 1e6);
    // Swapping with an empty string frees the buffer, which clear would keep, so the roughly 50 MB
    // of generated text is no longer resident while the import is measured.
    std::string().swap(text); // the import reads the file itself
    const std::size_t customersBefore = db.list->AllCustomers().size();

    tv::TSilentUserInterface ui;
    db.list->SetUserInterface(&ui);
    tv::TImportRequest request;
    request.application = db.target;
    request.path = file;
    request.fallbackOrderDate = QDateTime(QDate(2024, 6, 1), QTime(0, 0));

    // The resident size is read before the peak is reset, so it shows what the process holds going
    // in; VmHWM, read right after the import, then gives the import's own peak.
    const long rssBeforeKb = statusKb("VmRSS");
    const bool peakReset = resetPeak();
    start = Clock::now();
    const tv::TImportResult r = tv::ImportNotifications(*db.list, request);
    const double ms = msSince(start);
    const long peakKb = statusKb("VmHWM");

    // An incomplete import ends the run with exit code 2 before either target is judged.
    if (!r.completed)
        die("the import did not complete");
    std::printf("Result: imported %ld, duplicates %ld, failed %ld; customers %zu -> %zu\n\n", r.imported,
                r.duplicates, r.failed, customersBefore, db.list->AllCustomers().size());

    // Missed targets are counted here, one for each; any miss makes the exit code 1.
    int missed = 0;
    const bool timeOk = ms < kTimeTargetMs;
    missed += timeOk ? 0 : 1;
    std::printf("  %-44s %9.1f ms    target < %6.0f ms   %s\n", "import (read, split, parse, add, logs)", ms,
                kTimeTargetMs, timeOk ? "OK" : "MISSED");
    // VmHWM is given in KiB, so 1048576 KiB becomes 1024.0 MiB, which already misses the strict
    // target.
    const double peakMiB = static_cast<double>(peakKb) / 1024.0;
    const bool memOk = peakMiB < kMemoryTargetMiB;
    missed += memOk ? 0 : 1;
    std::printf("  %-44s %9.1f MiB   target < %6.0f MiB  %s%s\n", "peak memory of the process (VmHWM)",
                peakMiB, kMemoryTargetMiB, memOk ? "OK" : "MISSED",
                peakReset ? "" : "  (peak not reset: includes the preparation)");
    std::printf("  %-44s %9.1f MiB\n", "resident before the import (database, text)",
                static_cast<double>(rssBeforeKb) / 1024.0);
    std::printf("\n%s\n", missed ? "Some targets were MISSED." : "All targets met.");
    tv::TGlobalBlowFish::Destroy();
    return missed ? 1 : 0;
}
