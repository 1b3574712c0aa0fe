// Times the customer exports on 200,000 customers: the delimited file and the
// mailing list, each from one application and from all applications (with the
// address de-duplication), written to disk; then the delimited import of that
// export into an empty database. Prints the times with their targets.

#include "BenchSupport.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/DayNumber.h"
#include "core/Kunde.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"
#include "exchange/CustomerExport.h"
#include "exchange/ExchangeOptions.h"
#include "import/ImportDriver.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

namespace {

// The population that all four exports and the import work on; fill puts most of it in the first
// application.
constexpr int kCustomers = 200000;
constexpr int kApplications = 4;
// Targets in milliseconds, one for each export run and one for the import; report prints each
// measured time against its target.
constexpr double kExportTargetMs = 1000.0;
constexpr double kImportTargetMs = 10000.0;

using bench::Clock;
using bench::msSince;
using bench::reportTime;
using bench::Rng;

// Prints the reason on standard error and ends the process with exit code 2, so a setup or export
// failure can be told apart from missed targets, which give exit code 1.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "exchange_bench: %s\n", why.c_str());
    std::exit(2);
}

// Name pools that fill picks from at random; some entries carry bytes above 0x7F, so the writers
// also meet non-ASCII text.
constexpr std::array<const char*, 16> kFirstNames = {
    "James", "Mary", "John",   "Patricia", "Robert",  "Linda",  "Hans",      "Ingrid",
    "Lars",  "Anja", "Pierre", "Chiara",   "Hiroshi", "Zo\xEB", "J\xFCrgen", "Thomas"};
constexpr std::array<const char*, 16> kLastNames = {"Smith",
                                                    "Johnson",
                                                    "Williams",
                                                    "Brown",
                                                    "M\xFCller",
                                                    "Weber",
                                                    "Dubois",
                                                    "Rossi",
                                                    "Tanaka",
                                                    "Ivanov",
                                                    "Jensen",
                                                    "Nielsen",
                                                    "Kowalski",
                                                    "Sanchez",
                                                    "O'Neil",
                                                    "Garc\xED"
                                                    "a"};
constexpr std::array<const char*, 8> kCountries = {"United States", "Germany", "France",  "Italy",
                                                   "Japan",         "Sweden",  "Denmark", "Switzerland"};

// Builds a database whose shared data comes from the data folder named by a build-time macro and
// whose own files go to dataDir; main makes two of these, the source and the import target, on the
// same temporary folder.
std::unique_ptr<tv::TApplicationList> makeList(const QString& dataDir)
{
    tv::TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    o.paths.dataDir = dataDir;
    return std::make_unique<tv::TApplicationList>(std::move(o));
}

// Customers as an import leaves them, with a few values that make the writer
// work: separators, line breaks and formulas in comments, repeated addresses.
void fill(tv::TApplicationList& list, Rng& rng)
{
    // Adds kApplications applications, Product 1 to Product 4, and makes the first one current,
    // because the current-application runs export whatever CurrentApplication returns.
    std::vector<tv::TSharewareApp*> apps;
    for (int a = 0; a < kApplications; ++a)
        apps.push_back(list.AddApplication("Product " + std::to_string(a + 1)));
    list.SetCurrentApplication(apps.front());
    const tv::TDay first = static_cast<tv::TDay>(tv::dayFromYmd(2016, 1, 1));
    for (long n = 0; n < kCustomers; ++n) {
        // Most customers in the first application, so that its export is the big one.
        tv::TSharewareApp* app =
            apps[rng.chance(85) ? 0 : static_cast<std::size_t>(rng.below(kApplications))];
        auto c = std::make_unique<tv::TKunde>(app);
        c->SetFirstName(rng.pick(kFirstNames));
        c->SetLastName(rng.pick(kLastNames));
        c->SetCompany(rng.chance(30) ? "Example Software Ltd." : "");
        // One in twenty bought before, under the same address.
        const long buyer = rng.chance(5) && n > 0 ? rng.below(static_cast<int>(n)) : n;
        c->SetEMail("buyer" + std::to_string(buyer) + "@example.com");
        c->SetAddress(std::to_string(rng.between(1, 9999)) + " Main Street");
        c->SetCity("Springfield");
        c->SetZip(std::to_string(rng.between(10000, 99999)));
        c->SetState("IL");
        c->SetCountry(rng.pick(kCountries));
        c->SetPhone("+1 555 " + std::to_string(rng.between(1000000, 9999999)));
        // Registration dates fall in the 3000 days that start at first, as drawn by below(3000).
        c->SetRegistrationDate(first + rng.below(3000));
        c->SetRegistrationKeys("KEY-" + std::to_string(rng.next() % 1000000000));
        c->SetLicenses(rng.chance(90) ? 1 : rng.between(2, 50));
        // Some comments hold a semicolon and a CR LF line break, a rarer kind starts with '=' like
        // a spreadsheet formula, and the rest are empty.
        c->SetComments(rng.chance(5)   ? "pays; by invoice\r\nsecond line"
                       : rng.chance(1) ? "=HYPERLINK(\"http://example.com\")"
                                       : "");
        c->SetPriceCents(rng.chance(90) ? 2995 : rng.between(100, 500000));
        c->SetCurrency(rng.chance(70) ? "$" : "Euro");
        c->SetOrderID("ORD-" + std::to_string(n));
        c->SetNewsletter(rng.chance(80));
        c->SetStatus(rng.chance(90) ? tv::kStatusRegistered : rng.below(tv::kStatusCount));
        // Every customer number has the same date prefix, formatMmddyy of first, so the suffix
        // buyer alone tells them apart, and a repeat buyer shares the number of the earlier
        // customer.
        c->SetCustomerNumber(tv::formatMmddyy(first) + "-" + std::to_string(buyer));
        app->AddCustomer(std::move(c));
    }
}

// CPU time of the process: on a machine busy with other work the wall clock
// also counts the time other programs had the processor.
double cpuMs()
{
    // Counts the CPU time of all threads in the process: tv_sec 2 with tv_nsec 500000000 gives
    // 2000 + 500 = 2500 ms.
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One measured run: wall time and CPU time in ms, the customers written or imported, and the file
// size in bytes. The size is 0 for the import, which writes no file.
struct Timed
{
    double ms = 0;
    double cpu = 0;
    long customers = 0;
    qint64 bytes = 0;
};

Timed exportTo(const QString& path, tv::TExportKind kind, const tv::TApplicationList& list,
               tv::TExportScope scope)
{
    tv::TExportOptions o;
    o.scope = scope;
    o.groups.fill(true);
    o.subscribersOnly = false;
    o.header = true;
    // Both clocks start before BuildExport and stop after WriteExportFile, so each figure covers
    // building the bytes in memory and writing them to disk.
    const auto start = Clock::now();
    const double cpuStart = cpuMs();
    const tv::TExportContent content = tv::BuildExport(kind, list, list.CurrentApplication(), o);
    // A refusal or a failed write ends the benchmark through die, instead of timing an export that
    // produced nothing.
    if (content.refusal)
        die(content.refusal->text);
    if (const auto failure = tv::WriteExportFile(path, content.bytes))
        die(failure->text);
    // A braced initializer evaluates its elements left to right, so both clocks are read before
    // QFileInfo asks the file system for the size of the written file.
    return {msSince(start), cpuMs() - cpuStart, content.customers, QFileInfo(path).size()};
}

// The time against its target, with the CPU time beside it: on a machine busy
// with other programs the wall clock also counts their turns, and the CPU time
// shows what the work itself took.
void report(const char* what, const Timed& t, double targetMs)
{
    reportTime(what, t.ms, targetMs);
    // Padding the empty label to 46 columns lines the CPU figure up after the label column of the
    // time line above it.
    std::printf("  %-46s %9.1f ms of CPU time\n", "", t.cpu);
}

std::string loadAverage()
{
    // Reads the first two fields of the Linux load file, the 1- and 5-minute load averages; if the
    // file cannot be read, both stay empty and a single space is returned.
    std::ifstream f("/proc/loadavg");
    std::string one, five;
    f >> one >> five;
    return one + " " + five;
}

} // namespace

int main()
{
    // Created before any database is built and destroyed just before main returns.
    tv::TGlobalBlowFish::Create();
    // A fixed clock keeps every date taken from TClock the same from run to run, including the
    // import's fallback order date.
    tv::TClock::setFixed(QDateTime(QDate(2024, 6, 11), QTime(12, 0)));
    QTemporaryDir work;
    if (!work.isValid())
        die("cannot create a temporary folder");
    const QDir dir(work.path());

    // A fixed seed makes the generated customers, and so the export sizes, the same on every run.
    Rng rng(20240611);
    std::printf("Exchange benchmark: %d customers in %d applications\n\n", kCustomers, kApplications);
    auto start = Clock::now();
    auto list = makeList(work.path());
    fill(*list, rng);
    std::printf("Prepared in %.0f ms; the first application holds %zu customers\n\n", msSince(start),
                list->CurrentApplication()->CustomerCount());

    // The order of these four runs matters further down: results[1] is the delimited export of all
    // applications, written to all.txt. The import reads that file and prints that run's customer
    // count beside its own.
    struct Run
    {
        const char* what;
        const char* file;
        tv::TExportKind kind;
        tv::TExportScope scope;
    } runs[] = {
        {"delimited export, current application", "current.txt", tv::TExportKind::Customers,
         tv::TExportScope::CurrentApplication},
        {"delimited export, all applications", "all.txt", tv::TExportKind::Customers,
         tv::TExportScope::AllApplications},
        {"mailing list, current application", "list-current.txt", tv::TExportKind::MailingList,
         tv::TExportScope::CurrentApplication},
        {"mailing list, all applications", "list-all.txt", tv::TExportKind::MailingList,
         tv::TExportScope::AllApplications},
    };
    // All exports run first and their times are reported afterwards, so the size lines come out
    // together ahead of the timing lines.
    std::vector<Timed> results;
    for (const Run& r : runs) {
        results.push_back(exportTo(dir.filePath(QString::fromLatin1(r.file)), r.kind, *list, r.scope));
        std::printf("  %-46s %ld customers, %.1f MB\n", r.what, results.back().customers,
                    static_cast<double>(results.back().bytes) / 1e6);
    }
    std::printf("\n");
    for (std::size_t i = 0; i < results.size(); ++i)
        report(runs[i].what, results[i], kExportTargetMs);

    // The delimited export of all applications read back into an empty database.
    auto target = makeList(work.path());
    // The silent interface keeps the import from waiting on a user. ui must outlive the
    // ImportNotifications call, and it does, as a local of main.
    tv::TSilentUserInterface ui;
    target->SetUserInterface(&ui);
    tv::TImportRequest request;
    request.application = target->AddApplication("Imported");
    request.path = dir.filePath(QStringLiteral("all.txt"));
    request.fallbackOrderDate = tv::TClock::now();
    request.delimited = true;
    request.separator = tv::ImportSeparatorChar(";");
    start = Clock::now();
    const double importCpuStart = cpuMs();
    // The wall and CPU clocks span only the import call; the customer figure is imported.imported.
    const tv::TImportResult imported = tv::ImportNotifications(*target, request);
    const Timed importTime{msSince(start), cpuMs() - importCpuStart, imported.imported, 0};
    // An incomplete import ends the run with exit code 2 before its time is reported.
    if (!imported.completed)
        die("the import did not complete");
    report("import of the delimited export (all applications)", importTime, kImportTargetMs);
    std::printf("\n  imported %ld of %ld, duplicates %ld, failed %ld\n", imported.imported,
                results[1].customers, imported.duplicates, imported.failed);
    std::printf("  load average while running: %s\n", loadAverage().c_str());

    // missedTargets from BenchSupport sets the exit code: 1 if any target was missed, else 0.
    const int missed = bench::missedTargets();
    std::printf("\n%s\n", missed ? "Some targets were MISSED." : "All targets met.");
    tv::TGlobalBlowFish::Destroy();
    return missed ? 1 : 0;
}
