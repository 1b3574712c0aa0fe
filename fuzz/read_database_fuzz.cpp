// libFuzzer target: feeds arbitrary bytes to the database reader, as a scratch
// read (the integrity check's) and as a live read (loading a file). A damaged
// file may only raise std::exception; anything else, a sanitizer report or a
// file that reads but does not write back to itself, is a fault.
//
// Started with --write-seeds=DIR, it writes the seed corpus instead of fuzzing
// (libFuzzer itself ignores flags that start with "--").

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Kunde.h"
#include "core/OutBox.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"
#include "core/Stationery.h"
#include "core/Stream.h"

#include <QDateTime>
#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

std::unique_ptr<tv::TApplicationList> makeList()
{
    tv::TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    // Nothing the reader does may touch the user's folder; an empty one makes
    // any such attempt fail instead of writing somewhere.
    o.paths.dataDir = QString();
    return std::make_unique<tv::TApplicationList>(std::move(o));
}

std::string serialize(const tv::TApplicationList& list)
{
    std::string bytes;
    tv::TStreamWriter out(bytes);
    list.WriteDatabase(out, false);
    return bytes;
}

[[noreturn]] void fault(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "read_database_fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

// What a live read accepted must survive a save and a load unchanged: the
// reader's normalisations (currency, card data, cut-off texts) happen on the
// first read, so the second generation must equal the first.
void checkRoundTrip(const tv::TApplicationList& list)
{
    const std::string first = serialize(list);
    auto again = makeList();
    try {
        tv::TStreamReader in(first.data(), first.size());
        if (!again->ReadDatabase(in, true, false))
            fault("a written database is not accepted", std::to_string(first.size()) + " bytes");
    } catch (const tv::TFileFormatError& e) {
        fault("a written database does not read back", e.describe());
    }
    if (serialize(*again) != first)
        fault("a written database reads back different", std::to_string(first.size()) + " bytes");
    if (again->AllCustomers().size() != list.AllCustomers().size())
        fault("customer count changed on the round trip", std::to_string(list.AllCustomers().size()));
}

// --- seed corpus --------------------------------------------------------------

// A seed that does not load would only teach the fuzzer the error paths.
void writeFile(const QString& dir, const char* name, const std::string& bytes)
{
    try {
        auto list = makeList();
        tv::TStreamReader in(bytes.data(), bytes.size());
        if (!list->ReadDatabase(in, true, false))
            throw std::runtime_error("not accepted");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "seed %s does not load: %s\n", name, e.what());
        std::exit(1);
    }
    QFile f(QDir(dir).filePath(QString::fromLatin1(name)));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        f.write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size())) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(f.fileName()));
        std::exit(1);
    }
    std::printf("%s: %zu bytes\n", qPrintable(f.fileName()), bytes.size());
}

tv::TKunde* addCustomer(tv::TSharewareApp* app, const char* first, const char* last, const char* email,
                        const char* number)
{
    auto c = std::make_unique<tv::TKunde>(app);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMail(email);
    c->SetCustomerNumber(number);
    c->SetRegistrationKeys("ABCDE-FGHJK-LMNPQ-RSTUV-WXYZ2");
    c->SetCountry("Germany");
    c->SetLicenses(2);
    c->SetPriceCents(5990);
    c->SetRegistrationDate(45000);
    return app->AddCustomer(std::move(c));
}

void writeSeeds(const QString& dir)
{
    QDir().mkpath(dir);

    // One application with a customer, a bug and a version.
    {
        auto list = makeList();
        tv::TSharewareApp* app = list->AddApplication("Tool");
        addCustomer(app, "Ann", "M\xfcller", "ann@example.com", "061124-0");
        auto h = std::make_unique<tv::THistoryItem>();
        h->SetVersion("1.0");
        h->SetReleaseDate(45000);
        h->SetNotes("First release");
        app->AddHistoryItem(std::move(h));
        app->AddBug("1.0", tv::kNoneYet, "bob@example.com", "Crash on start", 0, 1, 2);
        list->SetCurrentApplication(app);
        writeFile(dir, "one-application.zov", serialize(*list));
    }

    // Two applications, author, notes, a stationery and a queued mailing.
    std::string full;
    {
        auto list = makeList();
        list->Author().SetFirstName("Alex");
        list->Author().SetEMail("alex@example.com");
        list->Author().SetDefaultCurrency("Euro");
        list->SetGeneralNotes("Notes\r\nline two");
        tv::TStationery s;
        s.SetName("Thanks");
        s.SetSubject("Thank you");
        s.SetBody("Dear %FIRSTNAME%,\r\nthanks.");
        s.SetOrderDateFilter(true);
        list->Stationeries().AddCopy(s);
        list->SetSelectedStationery(0);
        tv::TSharewareApp* a = list->AddApplication("Alpha");
        tv::TSharewareApp* b = list->AddApplication("Beta");
        addCustomer(a, "Ann", "Lee", "ann@example.com", "061124-0");
        tv::TKunde* c = addCustomer(b, "Bo", "Ito", "bo@example.com", "061124-1");
        c->SetCurrency("Euro");
        c->SetComments("Paid by bank transfer");
        c->SetCardType("Visa");
        c->SetStatus(tv::kStatusPromisedToPay);
        auto msg = std::make_unique<tv::TOutgoingMessage>(&list->OutBox());
        msg->SetSubject("News");
        msg->TemplateBody().push_back("Hello %FIRSTNAME%");
        tv::TSingleMail* mail = msg->AppendMail();
        mail->SetName("Ann Lee");
        mail->SetAddress("ann@example.com");
        mail->SetSubject("News");
        mail->SetBodyText("Hello Ann\r\n");
        list->OutBox().Add(std::move(msg));
        list->SetCurrentApplication(b);
        full = serialize(*list);
        writeFile(dir, "two-applications.zov", full);
    }

    // The oldest format: "ZOVFILE1.0" and no outbox block.
    {
        auto list = makeList();
        tv::TSharewareApp* app = list->AddApplication("Old");
        addCustomer(app, "Cy", "Roe", "cy@example.com", "010203-4");
        list->SetCurrentApplication(app);
        std::string bytes = serialize(*list);
        bytes.replace(0, 13, "ZOVFILE1.0");
        bytes.resize(bytes.size() - 4); // the empty outbox's message count
        writeFile(dir, "old-format.zov", bytes);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    tv::TGlobalBlowFish::Create();
    // Application details carry today's date; keep every run the same.
    tv::TClock::setFixed(QDateTime(QDate(2024, 6, 11), QTime(12, 0)));
    for (int i = 1; i < *argc; ++i) {
        const char* arg = (*argv)[i];
        if (std::strncmp(arg, "--write-seeds=", 14) == 0) {
            writeSeeds(QFile::decodeName(arg + 14));
            std::exit(0);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    auto list = makeList();
    try {
        tv::TStreamReader in(bytes, size);
        list->ReadDatabase(in, false, false);
    } catch (const std::exception&) {
    }
    if (!list->Empty() || !list->AllCustomers().empty())
        fault("a scratch read changed the list", std::to_string(list->Count()) + " applications");

    bool loaded = false;
    try {
        tv::TStreamReader in(bytes, size);
        loaded = list->ReadDatabase(in, true, false);
    } catch (const std::exception&) {
        loaded = false;
        // A failed live read leaves an empty list, never half a database.
        if (!list->Empty() || !list->AllCustomers().empty())
            fault("a failed read left data behind", std::to_string(list->Count()) + " applications");
    }
    if (loaded)
        checkRoundTrip(*list);
    return 0;
}
