// libFuzzer target: feeds arbitrary bytes to the order notification import,
// as a file of notifications or (by the first byte) as a delimited file, and
// to the single-notification parser. No input may crash the import, make it
// raise, or leave a database behind that does not save and load back to the
// same bytes.

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Kunde.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"
#include "core/Stream.h"
#include "import/ImportDriver.h"

#include <QDateTime>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

namespace {

QTemporaryDir* g_work = nullptr;

std::unique_ptr<tv::TApplicationList> makeList()
{
    tv::TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    // The logs and the work file go to a scratch folder, never the user's.
    o.paths.dataDir = g_work->path();
    auto list = std::make_unique<tv::TApplicationList>(std::move(o));
    tv::TSharewareApp* app = list->AddApplication("PocketTally");
    app->Details().SetPriceUSCents("1995");
    tv::TSharewareApp* other = list->AddApplication("Other");
    // Customers the notifications can meet again, by address or by name.
    const char* people[][4] = {{"John", "Smith", "john.smith@example.com", "061124-0"},
                               {"Sue", "Brown", "sue@example.com", "010203-7"},
                               {"Ann", "Lee", "", "LEGACY"}};
    int i = 0;
    for (const auto& p : people) {
        auto c = std::make_unique<tv::TKunde>(i % 2 ? other : app);
        c->SetFirstName(p[0]);
        c->SetLastName(p[1]);
        c->SetEMail(p[2]);
        c->SetCustomerNumber(p[3]);
        c->SetOrderID("X-" + std::to_string(i));
        c->SetStatus(i == 1 ? tv::kStatusUnregistered : tv::kStatusRegistered);
        (i % 2 ? other : app)->AddCustomer(std::move(c));
        ++i;
    }
    list->SetCurrentApplication(app);
    return list;
}

std::string serialize(const tv::TApplicationList& list)
{
    std::string bytes;
    tv::TStreamWriter out(bytes);
    list.WriteDatabase(out, false);
    out.flush();
    return bytes;
}

[[noreturn]] void fault(const char* what, const std::string& detail)
{
    std::fprintf(stderr, "import_notifications_fuzz: %s: %s\n", what, detail.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tv::TGlobalBlowFish::Create();
    // Customer numbers and fallback dates carry today; keep every run the same.
    tv::TClock::setFixed(QDateTime(QDate(2024, 6, 11), QTime(12, 0)));
    g_work = new QTemporaryDir();
    if (!g_work->isValid())
        fault("no scratch folder", g_work->errorString().toStdString());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const bool delimited = size > 1 && (data[0] & 1);
    const char separator = size > 1 ? static_cast<char>(data[1]) : ';';

    auto list = makeList();
    tv::TSilentUserInterface ui;
    list->SetUserInterface(&ui);
    const std::size_t before = list->AllCustomers().size();

    tv::TImportRequest request;
    request.application = list->GetApplication(0);
    request.fallbackOrderDate = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
    request.delimited = delimited;
    request.separator = separator;
    tv::TImportResult result;
    try {
        result = tv::ImportNotificationText(*list, request, bytes);
    } catch (const std::exception& e) {
        fault("the import raised", e.what());
    }

    std::size_t counted = 0;
    for (const auto& app : list->Applications())
        counted += app->CustomerCount();
    if (counted != list->AllCustomers().size())
        fault("AllCustomers out of step",
              std::to_string(counted) + " vs " + std::to_string(list->AllCustomers().size()));
    if (list->AllCustomers().size() > before + static_cast<std::size_t>(result.imported))
        fault("more customers than imported", std::to_string(result.imported));
    if (!result.completed && list->AllCustomers().size() != before)
        fault("an incomplete run changed the database", std::to_string(list->AllCustomers().size()));

    // Whatever came in must survive a save and a load unchanged.
    const std::string first = serialize(*list);
    try {
        tv::TStreamReader in(first.data(), first.size());
        if (!list->ReadDatabase(in, true, false))
            fault("the database is not accepted after the import", std::to_string(first.size()));
    } catch (const tv::TFileFormatError& e) {
        fault("the database does not read back after the import", e.describe());
    }
    if (serialize(*list) != first)
        fault("the database reads back different after the import", std::to_string(first.size()));

    tv::TKunde single(list->GetApplication(0));
    try {
        tv::ParseSingleNotification(*list->GetApplication(0), bytes, single);
    } catch (const std::exception& e) {
        fault("the single-notification parser raised", e.what());
    }
    return 0;
}
