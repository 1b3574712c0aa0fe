// Times saving, loading, checking and numbering a database of the size a busy
// author reaches (200,000 customers in 10 applications), and measures the
// memory a load needs. Every figure is printed with its target.
//
//   database_bench                 the whole run
//   database_bench --load-only F   loads F and prints its figures (used by the
//                                  whole run, so that the load's peak memory is
//                                  not mixed up with the rest of the run)

#include "BenchSupport.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/DayNumber.h"
#include "core/Kunde.h"
#include "core/Money.h"
#include "core/OutBox.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"
#include "core/Stationery.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace {

// The customers are split over these applications by the kShare table in buildDatabase.
constexpr int kApplications = 10;
constexpr int kCustomers = 200000;
// Also bounds the history index that bugs() draws, so each bug refers to an existing version.
constexpr int kHistoryPerApp = 50;
constexpr int kBugsPerApp = 100;
constexpr int kStationeries = 10;
constexpr int kMessages = 20;
// The outbox totals 20 × 50 = 1,000 single mails.
constexpr int kMailsPerMessage = 50;

// Each timed step counts as met only when it is strictly under one second.
constexpr double kTimeTargetMs = 1000.0;
// Peak memory must stay below this multiple of the saved file size; a 50 MiB file allows up to 200
// MiB.
constexpr double kMemoryFactor = 4.0;

// ---------------------------------------------------------------------------
// Measuring

using bench::Clock;
using bench::msSince;
using bench::statusKb;

// Converts bytes to MiB; 1,048,576 bytes gives 1.0.
double mib(double bytes)
{
    return bytes / (1024.0 * 1024.0);
}

using bench::reportTime;

// Prints a time without a target; it never counts toward missedTargets.
void reportInfo(const char* what, double ms)
{
    std::printf("  %-46s %9.1f ms\n", what, ms);
}

// The target scales with the file size. The last column shows the measured peak as a multiple of
// that size.
void reportMemory(const char* what, double bytes, double fileBytes)
{
    const double target = kMemoryFactor * fileBytes;
    const bool ok = bytes < target;
    if (!ok)
        ++bench::missedTargets();
    std::printf("  %-46s %9.1f MiB   target < %6.1f MiB  %s  (%.2f x file size)\n", what, mib(bytes),
                mib(target), ok ? "OK" : "MISSED", bytes / fileBytes);
}

// Exits with status 2, which the usage error also uses, so setup and check failures stand apart
// from a normal run. Being noreturn lets callers use it without an else branch.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "database_bench: %s\n", why.c_str());
    std::exit(2);
}

// ---------------------------------------------------------------------------
// Realistic texts, from a fixed seed so that every run writes the same file

using bench::Rng;

// Texts are stored in Windows-1252; a few names use its accented letters.
constexpr std::array<const char*, 40> kFirstNames = {"James",
                                                     "Mary",
                                                     "John",
                                                     "Patricia",
                                                     "Robert",
                                                     "Jennifer",
                                                     "Michael",
                                                     "Linda",
                                                     "William",
                                                     "Elizabeth",
                                                     "David",
                                                     "Barbara",
                                                     "Richard",
                                                     "Susan",
                                                     "Joseph",
                                                     "Jessica",
                                                     "Thomas",
                                                     "Sarah",
                                                     "Charles",
                                                     "Karen",
                                                     "Hans",
                                                     "Ingrid",
                                                     "Fran\xe7ois",
                                                     "Ren\xe9"
                                                     "e",
                                                     "Jos\xe9",
                                                     "Mar\xed"
                                                     "a",
                                                     "S\xf8ren",
                                                     "Bj\xf6rn",
                                                     "Lars",
                                                     "Anja",
                                                     "Giovanni",
                                                     "Chiara",
                                                     "Hiroshi",
                                                     "Yuki",
                                                     "Pierre",
                                                     "Am\xe9lie",
                                                     "Dmitri",
                                                     "Olga",
                                                     "Pedro",
                                                     "Luc\xed"
                                                     "a"};
constexpr std::array<const char*, 40> kLastNames = {
    "Smith",     "Johnson",  "Williams",   "Brown",   "Jones",     "Garcia",   "Miller",    "Davis",
    "Rodriguez", "Martinez", "Hernandez",  "Lopez",   "Wilson",    "Anderson", "Thomas",    "Taylor",
    "Moore",     "Jackson",  "Martin",     "Lee",     "M\xfcller", "Schmidt",  "Schneider", "Fischer",
    "Weber",     "Dubois",   "Lef\xe8vre", "Rossi",   "Russo",     "Ferrari",  "Nakamura",  "Tanaka",
    "Ivanov",    "Petrov",   "Jensen",     "Nielsen", "Johansson", "Kowalski", "Nov\xe1k",  "Sanchez"};
// A \x escape takes in every hex digit that follows it, so a trailing "e" is written as a separate
// literal. The compiler joins the two literals into one name.
constexpr std::array<const char*, 16> kStreets = {"Oak Street",
                                                  "Maple Avenue",
                                                  "Main Street",
                                                  "Park Road",
                                                  "Hauptstra\xdf"
                                                  "e",
                                                  "Rue de la Paix",
                                                  "Via Roma",
                                                  "High Street",
                                                  "Elm Drive",
                                                  "Cedar Lane",
                                                  "Bahnhofstra\xdf"
                                                  "e",
                                                  "Calle Mayor",
                                                  "Station Road",
                                                  "Church Lane",
                                                  "Lakeview Court",
                                                  "Sunset Boulevard"};
constexpr std::array<const char*, 20> kCities = {"Springfield", "Portland", "Austin", "Denver",    "Boston",
                                                 "M\xfcnchen",  "Hamburg",  "Paris",  "Lyon",      "Roma",
                                                 "Milano",      "Madrid",   "London", "Leeds",     "Toronto",
                                                 "Sydney",      "Osaka",    "Oslo",   "Z\xfcrich", "Wien"};
// Three of the twelve entries are empty, so about a quarter of US customers get no state.
constexpr std::array<const char*, 12> kStates = {"CA", "NY", "TX", "WA", "OR", "MA",
                                                 "IL", "FL", "CO", "",   "",   ""};
constexpr std::array<const char*, 10> kCompanies = {
    "Acme Widgets Inc.",       "Northwind Traders", "Blue Harbor Software",
    "Kessler & S\xf6hne GmbH", "Lumen Labs",        "Pine Valley Consulting",
    "Atelier Moreau SARL",     "Studio Verdi",      "Redwood Analytics LLC",
    "Polaris Systems"};
constexpr std::array<const char*, 12> kDomains = {"example.com",     "mail.example.net", "example.org",
                                                  "post.example.de", "example.fr",       "inbox.example.it",
                                                  "example.co.uk",   "example.jp",       "mailbox.example.ru",
                                                  "example.es",      "example.se",       "example.nl"};
constexpr std::array<const char*, 6> kMethods = {"Credit card",  "Bank transfer", "Cheque",
                                                 "Online order", "Reseller",      "Cash"};
constexpr std::array<const char*, 12> kSentences = {
    "Customer asked for an invoice with the company address.",
    "Upgraded from the previous major version at the discounted price.",
    "Lost the key after reinstalling Windows; sent it again.",
    "Site licence for the whole office, see the order for the list of seats.",
    "Reported a crash on start-up, fixed in the following release.",
    "Pays by purchase order; reminder sent twice.",
    "Wants to be told about the next beta.",
    "Reseller order, the key went to the end customer directly.",
    "Refund requested because of a duplicate order.",
    "Translated the user interface into Portuguese.",
    "Key generated for the new machine, old one deactivated.",
    "Asked about volume pricing for 25 or more licences."};

// Holds 32 characters. sizeof also counts the terminating NUL, which is why registrationKey
// subtracts 1 before drawing an index.
constexpr char kKeyAlphabet[] = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

// Each character is an independent uniform pick via rng.below(32), and hyphens separate the
// groups.
std::string registrationKey(Rng& rng)
{
    // Five groups of five: 29 characters.
    std::string k;
    for (int g = 0; g < 5; ++g) {
        if (g)
            k += '-';
        for (int i = 0; i < 5; ++i)
            k += kKeyAlphabet[rng.below(static_cast<int>(sizeof kKeyAlphabet) - 1)];
    }
    return k;
}

// Keeps ASCII letters (lowercased) and digits, replaces each byte at or above 0x80 with 'e', and
// drops everything else. For example "St. John" becomes "stjohn".
std::string lowerAscii(std::string s)
{
    std::string out;
    for (const char c : s) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 'A' && u <= 'Z')
            out += static_cast<char>(u - 'A' + 'a');
        else if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            out += c;
        else if (u >= 0x80)
            out += 'e'; // good enough for an address
    }
    return out;
}

// Joins `count` random picks from kSentences with single spaces; a count of 0 gives an empty
// string.
std::string sentences(Rng& rng, int count)
{
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i)
            s += ' ';
        s += rng.pick(kSentences);
    }
    return s;
}

// Reads one country name per line. It stops the run if the file cannot be opened or yields no
// names.
std::vector<std::string> readCountries(const QString& shareDir)
{
    QFile f(QDir(shareDir).filePath(QStringLiteral("Country Codes.txt")));
    if (!f.open(QIODevice::ReadOnly))
        die("cannot read Country Codes.txt in " + shareDir.toStdString());
    std::vector<std::string> names;
    // trimmed() also strips the carriage return of CRLF lines, so names come out clean either way.
    for (const QByteArray& raw : f.readAll().split('\n')) {
        const QByteArray line = raw.trimmed();
        // "US United States": the name follows the two-letter code
        if (line.size() > 3)
            names.emplace_back(line.mid(3).constData());
    }
    if (names.empty())
        die("Country Codes.txt is empty");
    return names;
}

// Keeps its random state, day counters and order sequence across calls. The output therefore
// depends on the exact order in which its methods are called.
struct Generator
{
    // The fixed seed plus a fixed call order is what makes each run write the same file.
    Rng rng{20240611};
    std::vector<std::string> countries;
    tv::TDay firstDay = static_cast<tv::TDay>(tv::dayFromYmd(2016, 1, 1));
    tv::TDay lastDay = static_cast<tv::TDay>(tv::dayFromYmd(2024, 6, 1));
    // Counts the numbers already handed out for each registration day, so the suffixes within a
    // day run 0, 1, 2 and so on.
    std::unordered_map<tv::TDay, int> perDay; // numbers handed out per day
    // Rises by one per customer, so order IDs are unique within one Generator.
    std::uint64_t orderSeq = 4100000;

    // Makes the same RNG draws whether or not withNumber is set. Two Generators fed the same calls
    // therefore produce the same customers, the second without numbers.
    std::unique_ptr<tv::TKunde> customer(tv::TSharewareApp* app, bool withNumber)
    {
        auto c = std::make_unique<tv::TKunde>(app);
        const std::string first = rng.pick(kFirstNames);
        const std::string last = rng.pick(kLastNames);
        // About 40% of customers are in the United States and get a state; the others get a
        // country from the list read from the share folder.
        const bool us = rng.chance(40);
        c->SetFirstName(first);
        c->SetLastName(last);
        if (rng.chance(8))
            c->SetMiddleName(std::string(1, static_cast<char>('A' + rng.below(26))) + ".");
        if (rng.chance(30))
            c->SetCompany(rng.pick(kCompanies));
        c->SetAddress(std::to_string(rng.between(1, 9999)) + " " + rng.pick(kStreets) +
                      (rng.chance(15) ? "\r\nApt. " + std::to_string(rng.between(1, 300)) : std::string()));
        c->SetCity(rng.pick(kCities));
        c->SetZip(std::to_string(rng.between(10000, 99999)));
        if (us) {
            c->SetState(rng.pick(kStates));
            c->SetCountry("United States");
        } else {
            c->SetCountry(countries[static_cast<std::size_t>(rng.below(static_cast<int>(countries.size())))]);
        }
        c->SetEMail(lowerAscii(first) + "." + lowerAscii(last) + std::to_string(rng.below(1000)) + "@" +
                    rng.pick(kDomains));
        c->SetPhone("+" + std::to_string(rng.between(1, 99)) + " " + std::to_string(rng.between(100, 999)) +
                    " " + std::to_string(rng.between(1000000, 9999999)));
        if (rng.chance(5))
            c->SetFax("+" + std::to_string(rng.between(1, 99)) + " " +
                      std::to_string(rng.between(1000000, 9999999)));
        c->SetRegistrationKeys(registrationKey(rng));
        if (rng.chance(12))
            c->SetComments(sentences(rng, rng.between(1, 3)));
        c->SetRegistrationMethod(rng.pick(kMethods));
        c->SetCurrency(rng.chance(70) ? tv::kCurrencyDollar : tv::kCurrencyEuro);
        c->SetOrderID("ORD-" + std::to_string(orderSeq++));
        if (rng.chance(3))
            c->SetCustomData("campaign=" + std::to_string(rng.between(1, 40)));

        // The range is half-open: lastDay itself is never drawn.
        const tv::TDay day = firstDay + rng.below(lastDay - firstDay);
        c->SetRegistrationDate(day);
        // Numbers are the formatted day, a hyphen and that day's counter. The third customer on a
        // day gets suffix 2.
        if (withNumber)
            c->SetCustomerNumber(tv::formatMmddyy(day) + "-" + std::to_string(perDay[day]++));
        // About 15% get a status drawn from 0 to kStatusCount - 1.
        const int status = rng.chance(85) ? tv::kStatusRegistered : rng.below(tv::kStatusCount);
        c->SetStatus(status);
        // Only customers who promised to pay get a due date, 30 days after registering.
        if (status == tv::kStatusPromisedToPay)
            c->SetPromisedToPayDate(day + 30);
        // About 90% buy one licence. Price is licences × unit price, so 3 licences at 2995 cents
        // cost 8985 cents.
        const int licences = rng.chance(90) ? 1 : rng.between(2, 25);
        c->SetLicenses(licences);
        c->SetPriceCents(licences * (rng.chance(50) ? 2995 : 4995));
        c->SetNewsletter(rng.chance(60));
        return c;
    }

    // n only varies the URLs; the texts are built from the application's name and random
    // sentences.
    void details(tv::TApplicationDetails& d, int n)
    {
        const std::string name = d.Name();
        d.SetShortDescription(name + " keeps your photo collection tidy.");
        d.SetLongDescription(name +
                             " finds duplicate pictures, sorts them into folders by date and place, and "
                             "keeps a searchable catalogue of all your albums. " +
                             sentences(rng, 4));
        d.SetStatus("Released");
        d.SetPlatforms("Windows 10, Windows 11");
        d.SetHomepageURL("https://www.example.com/product" + std::to_string(n));
        d.SetDownloadLinks("https://download.example.com/product" + std::to_string(n) + "/setup.exe");
        d.SetPadFileURL("https://www.example.com/pad/product" + std::to_string(n) + ".xml");
        d.SetScreenshotURL("https://www.example.com/img/product" + std::to_string(n) + ".png");
        d.SetIconURL("https://www.example.com/img/product" + std::to_string(n) + ".ico");
        d.SetSupportEmail("support@example.com");
        d.SetSystemRequirements("2 GB RAM, 50 MB disk space");
        d.SetEvaluationPeriod("30");
        d.SetPriceUSCents("2995");
        d.SetPriceEuroCents("2795");
        d.SetRestrictions("Nag screen, 30 day trial");
        d.SetRegistrationInfo("Register online; the key arrives by e-mail within minutes.");
        d.SetDownloadSizeKB(rng.between(2000, 30000));
        d.SetInstalledSizeKB(rng.between(5000, 90000));
    }

    // Versions run "1.0" to "5.9" for the 50 items. Each release is 20 to 60 days after the
    // previous one, so the dates strictly rise from firstDay.
    void history(tv::TSharewareApp& app)
    {
        tv::TDay day = firstDay;
        for (int i = 0; i < kHistoryPerApp; ++i) {
            auto h = std::make_unique<tv::THistoryItem>();
            h->SetVersion(std::to_string(1 + i / 10) + "." + std::to_string(i % 10));
            day += rng.between(20, 60);
            h->SetReleaseDate(day);
            h->SetNotes("- " + sentences(rng, 1) + "\r\n- " + sentences(rng, 1) + "\r\n- Fixed " +
                        std::to_string(rng.between(1, 12)) + " bugs reported by users.");
            app.AddHistoryItem(std::move(h));
        }
    }

    // history() must have run for this app first, because GetHistoryItem is indexed from 0 to
    // kHistoryPerApp - 1. About 30% of bugs stay open; the others are marked fixed in the
    // application's current version.
    void bugs(tv::TSharewareApp& app)
    {
        for (int i = 0; i < kBugsPerApp; ++i) {
            const std::string version =
                app.GetHistoryItem(static_cast<std::size_t>(rng.below(kHistoryPerApp)))->Version();
            app.AddBug(version, rng.chance(30) ? tv::kNoneYet : app.CurrentVersion(),
                       lowerAscii(rng.pick(kFirstNames)) + "@" + rng.pick(kDomains),
                       "When the catalogue holds more than " + std::to_string(rng.between(1, 50)) +
                           " thousand pictures, " + sentences(rng, 1),
                       rng.below(2), rng.below(3), rng.between(1, 5));
        }
    }

    // Each body has a greeting, eight paragraphs of three sentences and a closing. The %...%
    // placeholders are left unexpanded.
    void stationeries(tv::TStationeryList& list)
    {
        for (int i = 0; i < kStationeries; ++i) {
            tv::TStationery s;
            s.SetName("Letter " + std::to_string(i + 1));
            s.SetSubject("Your registration of %APPNAME% (" + std::to_string(i) + ")");
            std::string body = "Dear %FIRSTNAME% %LASTNAME%,\r\n\r\n";
            for (int p = 0; p < 8; ++p)
                body += sentences(rng, 3) + "\r\n\r\n";
            body += "Your key: %REGKEY%\r\n\r\nBest regards,\r\nThe author";
            s.SetBody(body);
            s.SetCustomerGroups("0,1,2");
            s.SetFromAddress("sales@example.com");
            s.SetOrderDate(lastDay);
            list.AddCopy(s);
        }
    }

    // Message m is dated m days before lastDay, so the messages go back one day each.
    void outbox(tv::TOutBox& box)
    {
        for (int m = 0; m < kMessages; ++m) {
            auto msg = std::make_unique<tv::TOutgoingMessage>(&box);
            msg->SetSubject("New version " + std::to_string(m) + " is available");
            msg->SetRecipientDescription("Registered users of Product " +
                                         std::to_string(m % kApplications + 1));
            msg->SetCreated(lastDay - m);
            for (int l = 0; l < 12; ++l)
                msg->TemplateBody().push_back(sentences(rng, 2));
            for (int i = 0; i < kMailsPerMessage; ++i) {
                tv::TSingleMail* mail = msg->AppendMail();
                const std::string first = rng.pick(kFirstNames), last = rng.pick(kLastNames);
                mail->SetName(first + " " + last);
                mail->SetAddress(lowerAscii(first) + "." + lowerAscii(last) + "@" + rng.pick(kDomains));
                mail->SetSubject(msg->Subject());
                mail->SetSenderAddress("sales@example.com");
                std::vector<std::string> body = {"Dear " + first + " " + last + ",", ""};
                for (int l = 0; l < 12; ++l)
                    body.push_back(sentences(rng, 2));
                mail->SetBody(body);
                // Indices 0, 3, …, 48 are marked sent: 17 sent and 33 queued per message.
                mail->SetStateRaw(i % 3 == 0 ? tv::kMailSent : tv::kMailQueued);
            }
            box.Add(std::move(msg));
        }
    }

    // Fixed values; nothing here uses the RNG.
    void author(tv::TAuthorDetails& a)
    {
        a.SetCompanyName("Brightfield Software");
        a.SetFirstName("Alex");
        a.SetLastName("Morgan");
        a.SetEMail("alex@example.com");
        a.SetAddress("12 Harbour Road");
        a.SetCity("Portland");
        a.SetZip("97201");
        a.SetCountry("United States");
        a.SetSmtpServer("smtp.example.com");
        a.SetSmtpPort("587");
        a.SetDefaultCurrency(tv::kCurrencyDollar);
        a.SetEuroCentsPerDollar("92");
        a.SetSignature("Alex Morgan\r\nBrightfield Software\r\nhttps://www.example.com");
        a.SetWebsite("https://www.example.com");
    }
};

// ---------------------------------------------------------------------------

tv::TPaths benchPaths(const QString& dataDir)
{
    // The share folder is fixed when the program is compiled; the data folder is per run.
    tv::TPaths p;
    p.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    p.dataDir = dataDir;
    return p;
}

// Records what the library tells the user: a load that falls back to the
// backup says so, and must not here.
class CountingUi : public tv::IUserInterface
{
public:
    // A run is only accepted when this count is still 0 after a load.
    int messages = 0;
    std::string last;
    void showMessage(const std::string& title, const std::string& text, tv::TIcon) override
    {
        ++messages;
        last = title + ": " + text;
    }
    // Answers every question with No.
    tv::TAnswer ask(const std::string&, const std::string&, tv::TIcon, unsigned) override
    {
        return tv::TAnswer::No;
    }
};

// ui may be null, as the numbering block passes it.
std::unique_ptr<tv::TApplicationList> makeList(const QString& dataDir, tv::IUserInterface* ui)
{
    tv::TApplicationList::Options o;
    o.paths = benchPaths(dataDir);
    o.ui = ui;
    return std::make_unique<tv::TApplicationList>(std::move(o));
}

// Fills `list` with the whole benchmark database. Customers are spread over
// the applications unevenly, as real sales are.
void buildDatabase(tv::TApplicationList& list, Generator& gen, bool withNumbers)
{
    // The shares add up to 100. Of 200,000 customers, Product 1 gets 50,000, Product 2 gets
    // 36,000, and so on down to 6,000 each for Products 9 and 10.
    static constexpr std::array<int, kApplications> kShare = {25, 18, 14, 11, 9, 7, 6, 4, 3, 3}; // percent
    int left = kCustomers;
    for (int a = 0; a < kApplications; ++a) {
        tv::TSharewareApp* app = list.AddApplication("Product " + std::to_string(a + 1));
        gen.details(app->Details(), a + 1);
        gen.history(*app);
        gen.bugs(*app);
        // The last application takes whatever is left, so the total is exactly kCustomers even if
        // integer division truncates a share.
        const int count =
            a + 1 == kApplications ? left : kCustomers * kShare[static_cast<std::size_t>(a)] / 100;
        left -= count;
        for (int i = 0; i < count; ++i)
            app->AddCustomer(gen.customer(app, withNumbers));
    }
    // Called after every application is filled, so the first one is current.
    list.SetCurrentApplication(list.GetApplication(0));
}

std::int64_t fileSize(const QString& path)
{
    return QFileInfo(path).size();
}

// Loads `path` in this process and prints the figures for the parent to read.
int loadOnly(const QString& path)
{
    // VmHWM is the peak resident size so far, and it never falls. The reading taken after the load
    // therefore includes the load's peak even once the list is freed.
    const long baselineKb = statusKb("VmHWM");
    QTemporaryDir work;
    CountingUi ui;
    std::size_t customers = 0;
    double ms = 0;
    bool ok = false;
    {
        auto list = makeList(work.path(), &ui);
        const auto t = Clock::now();
        ok = list->LoadFromFile(path);
        ms = msSince(t);
        customers = list->AllCustomers().size();
    }
    // A single line of key=value pairs that field() reads in the parent; the key names must match
    // there.
    std::printf("ok=%d customers=%zu messages=%d load_ms=%.1f baseline_kb=%ld vmhwm_kb=%ld\n", ok ? 1 : 0,
                customers, ui.messages, ms, baselineKb, statusKb("VmHWM"));
    // A nonzero exit makes the parent stop the whole run.
    return ok ? 0 : 1;
}

// Runs this program again with --load-only and returns its output line.
std::string runLoadOnlyChild(const QString& path)
{
    char exe[4096];
    // readlink does not write a terminating NUL, so one byte is kept free for it.
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        die("cannot find this program's path");
    exe[n] = '\0';
    int fds[2];
    if (::pipe(fds) != 0)
        die("pipe failed");
    const QByteArray file = QFile::encodeName(path);
    // Empties stdout's buffer before fork, so the child starts with none of the parent's pending
    // output.
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0)
        die("fork failed");
    // In the child, the pipe's write end becomes stdout and both original descriptors are closed.
    // If exec fails, _Exit(127) leaves without running exit handlers.
    if (pid == 0) {
        ::dup2(fds[1], STDOUT_FILENO);
        ::close(fds[0]);
        ::close(fds[1]);
        ::execl(exe, exe, "--load-only", file.constData(), static_cast<char*>(nullptr));
        std::_Exit(127);
    }
    ::close(fds[1]);
    std::string out;
    char buf[512];
    ssize_t got;
    while ((got = ::read(fds[0], buf, sizeof buf)) > 0)
        out.append(buf, static_cast<std::size_t>(got));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // Any abnormal or nonzero exit stops the run and shows whatever the child printed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        die("the load-only run failed: " + out);
    return out;
}

// Returns the number after "key=". For "ok=1 customers=200000", field(line, "customers") gives
// 200000. A missing key stops the run.
double field(const std::string& line, const char* key)
{
    const std::string k = std::string(key) + "=";
    const auto at = line.find(k);
    if (at == std::string::npos)
        die("no " + k + " in \"" + line + "\"");
    return std::strtod(line.c_str() + at + k.size(), nullptr);
}

void checkSaved(bool ok, const std::string& error)
{
    if (!ok)
        die("saving failed: " + error);
}

// The steps depend on each other in order. The first save sets the file and size that both loads,
// the child run and the memory targets use.
int fullRun()
{
    QTemporaryDir tmp;
    if (!tmp.isValid())
        die("cannot create a temporary folder");
    // The temporary folder, and the file in it, is removed when fullRun returns.
    const QString path = QDir(tmp.path()).filePath(QStringLiteral("Bench.zov"));

    Generator gen;
    // Must happen before any customer is generated, because non-US countries are drawn from this
    // list.
    gen.countries = readCountries(QStringLiteral(TALLYVANE_SOURCE_DATA_DIR));

    std::printf("Database benchmark: %d customers in %d applications, %d history items and %d bugs per "
                "application,\n%d stationeries, an outbox of %d messages with %d mails each.\n\n",
                kCustomers, kApplications, kHistoryPerApp, kBugsPerApp, kStationeries, kMessages,
                kMailsPerMessage);

    // Declared outside the block because the memory report at the end still needs it.
    std::int64_t size = 0;
    {
        CountingUi ui;
        auto list = makeList(tmp.path(), &ui);
        auto t = Clock::now();
        buildDatabase(*list, gen, true);
        gen.author(list->Author());
        gen.stationeries(list->Stationeries());
        gen.outbox(list->OutBox());
        list->SetGeneralNotes("Tax return due in April.\r\nRenew the code signing certificate.");
        const double buildMs = msSince(t);

        std::string error;
        t = Clock::now();
        checkSaved(list->SaveToFile(path, &error), error);
        const double save1 = msSince(t);
        size = fileSize(path);
        std::printf("File: %.1f MiB (%" PRId64 " bytes), %.0f bytes per customer\n\n",
                    mib(static_cast<double>(size)), size, static_cast<double>(size) / kCustomers);

        t = Clock::now();
        // The second save writes over an existing file. It must leave a copy at BackupPath, or the
        // run stops.
        checkSaved(list->SaveToFile(path, &error), error);
        const double save2 = msSince(t);
        if (!QFileInfo::exists(tv::TApplicationList::BackupPath(path)))
            die("the second save made no backup copy");

        t = Clock::now();
        std::string reason;
        if (!list->CheckFileIntegrity(path, &reason))
            die("the saved file fails its check: " + reason);
        const double check = msSince(t);

        std::printf("Times:\n");
        reportInfo("build the database in memory", buildMs);
        reportTime("SaveToFile, new file", save1, kTimeTargetMs);
        reportTime("SaveToFile over it (check + backup + write)", save2, kTimeTargetMs);
        reportTime("CheckFileIntegrity", check, kTimeTargetMs);
    }

    {
        CountingUi ui;
        // A work folder of its own, so nothing from the first block's folder affects this load.
        QTemporaryDir work;
        auto list = makeList(work.path(), &ui);
        const auto t = Clock::now();
        const bool ok = list->LoadFromFile(path);
        const double load = msSince(t);
        if (!ok)
            die("LoadFromFile failed");
        if (ui.messages != 0)
            die("LoadFromFile fell back to the backup: " + ui.last);
        // Checks that the load restored both the customer count and the application count.
        if (list->AllCustomers().size() != static_cast<std::size_t>(kCustomers) ||
            list->Count() != static_cast<std::size_t>(kApplications))
            die("LoadFromFile read " + std::to_string(list->AllCustomers().size()) + " customers in " +
                std::to_string(list->Count()) + " applications");
        reportTime("LoadFromFile into a fresh list", load, kTimeTargetMs);
    }

    const std::string child = runLoadOnlyChild(path);
    // The child has to load cleanly too: ok, no messages and every customer.
    if (field(child, "ok") != 1 || field(child, "messages") != 0 || field(child, "customers") != kCustomers)
        die("the load-only run did not load the file cleanly: " + child);
    reportTime("LoadFromFile, separate process", field(child, "load_ms"), kTimeTargetMs);

    {
        // Every customer lacks a number; all get today's prefix.
        const QDate fixedDay(2024, 6, 11);
        // A fixed clock makes today's prefix predictable, so each number can be checked against
        // it.
        tv::TClock::setFixed(QDateTime(fixedDay, QTime(9, 30)));
        QTemporaryDir work;
        auto list = makeList(work.path(), nullptr);
        // Same seed and same call order as gen. The customers therefore match those saved before,
        // except that none has a number.
        Generator plain;
        plain.countries = gen.countries;
        buildDatabase(*list, plain, false);
        const auto t = Clock::now();
        list->AssignMissingCustomerNumbers();
        const double numbering = msSince(t);
        tv::TClock::setFixed(QDateTime());

        const std::string prefix = tv::formatMmddyy(tv::dayFromQDate(fixedDay)) + "-";
        // The string_views point into the customers' own texts and stay valid while list exists,
        // which covers this loop.
        std::unordered_set<std::string_view> seen;
        seen.reserve(kCustomers);
        for (const tv::TKunde* c : list->AllCustomers()) {
            const std::string_view n = c->text(tv::TKunde::kCustomerNumber);
            if (n.substr(0, prefix.size()) != prefix)
                die("customer number without today's prefix: " + std::string(n));
            // insert reports false for a value already seen, so any duplicate number stops the
            // run.
            if (!seen.insert(n).second)
                die("customer number given twice: " + std::string(n));
        }
        reportTime("AssignMissingCustomerNumbers, 200,000", numbering, kTimeTargetMs);
    }

    const double fileBytes = static_cast<double>(size);
    std::printf("\nPeak memory (VmHWM):\n");
    // The child's figures are in KiB and are converted to bytes.
    const double childPeak = field(child, "vmhwm_kb") * 1024.0;
    const double childBase = field(child, "baseline_kb") * 1024.0;
    reportMemory("load, separate process", childPeak, fileBytes);
    std::printf("  %-46s %9.1f MiB   (process before loading: %.1f MiB)\n", "load's own share",
                mib(childPeak - childBase), mib(childBase));
    // Covers only this process: building, saving, loading and numbering. The child's load is
    // counted separately.
    reportMemory("whole run", static_cast<double>(statusKb("VmHWM")) * 1024.0, fileBytes);

    const int missed = bench::missedTargets();
    std::printf("\n%s\n",
                missed == 0 ? "All targets met." : (std::to_string(missed) + " target(s) missed.").c_str());
    // Returns 0 even when targets are missed; only die produces a nonzero exit.
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Called before either mode starts, so both the child's load and the full run come after it.
    tv::TGlobalBlowFish::Create();
    if (argc == 3 && std::strcmp(argv[1], "--load-only") == 0)
        return loadOnly(QFile::decodeName(argv[2]));
    // Any other argument count prints the usage line and exits with 2.
    if (argc != 1) {
        std::fprintf(stderr, "usage: %s [--load-only FILE]\n", argv[0]);
        return 2;
    }
    return fullRun();
}
