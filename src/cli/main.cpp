/*
 * Entry point: creates the TGlobalBlowFish instance and runs the command line with the process
 * streams and the share folder, destroying the instance after a normal return. Any exception that
 * escapes becomes a "tallyvane-cli:" message on standard error and exit code 1.
 */
#include "cli/CliApp.h"
#include "cli/CliSupport.h"
#include "core/Settings.h"
#include "core/ShareDir.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    try {
        tv::TGlobalBlowFish::Create();
        const tv::cli::TCliContext ctx{std::cout, std::cerr, std::cin, tv::findShareDir()};
        const int rc = tv::cli::runCli(std::vector<std::string>(argv + 1, argv + argc), ctx);
        tv::TGlobalBlowFish::Destroy();
        return rc;
    } catch (const std::exception& e) {
        std::cerr << "tallyvane-cli: " << e.what() << '\n';
    } catch (...) {
        std::cerr << "tallyvane-cli: unexpected error\n";
    }
    return 1;
}
