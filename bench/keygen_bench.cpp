// Times UpdateRegistrationCodes with all = true over 100,000 customers, every
// call going through tallyvane-keygen-host to the sample library, and prints
// the calls per second with its target.
//
//   keygen_bench [library]     the sample library unless another is named

#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"
#include "keygen/KeyGenerators.h"

#include <QString>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kCustomers = 100000;
constexpr double kTargetPerSecond = 20000.0;

[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "keygen_bench: %s\n", why.c_str());
    std::exit(1);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string library = argc > 1 ? argv[1] : TV_SAMPLE_KEYGEN;

    tv::TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    tv::TApplicationList list(std::move(o));
    tv::TKeyGenerators keygen(list, QString());
    tv::TSharewareApp* app = list.AddApplication("Bench App");

    for (int i = 0; i < kCustomers; ++i) {
        auto c = std::make_unique<tv::TKunde>(app);
        c->SetFirstName("First" + std::to_string(i));
        c->SetLastName("Last" + std::to_string(i % 977));
        c->SetCompany(i % 3 == 0 ? "Company " + std::to_string(i % 101) : std::string());
        c->SetCustomData(i % 5 == 0 ? "seat " + std::to_string(i % 7) : std::string());
        c->SetLicenses(1 + i % 10);
        c->SetRegistrationDate(36000 + i % 9000);
        c->SetRegistrationKeys("OLD");
        app->AddCustomer(std::move(c));
    }

    // Every customer has a code, so loading (which fills only missing ones)
    // makes just the test call.
    if (!keygen.LoadKeyGenerator(*app, library, true, false))
        die("cannot load " + library + " (is tallyvane-keygen-host built?)");

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    const tv::TUpdateResult r = keygen.UpdateRegistrationCodes(*app, false, true);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    if (r.failed || r.calls != static_cast<std::size_t>(kCustomers))
        die("the update failed after " + std::to_string(r.calls) + " calls");
    const double perSecond = static_cast<double>(r.calls) / seconds;
    std::printf("Key generator: UpdateRegistrationCodes(all) over %d customers through the helper\n",
                kCustomers);
    std::printf("  %-44s %9.3f s\n", "time", seconds);
    std::printf("  %-44s %9.0f /s   target >= %6.0f /s   %s\n", "calls", perSecond, kTargetPerSecond,
                perSecond >= kTargetPerSecond ? "OK" : "MISSED");
    std::printf("  %-44s %9zu\n", "codes changed", r.changed);
    return 0;
}
