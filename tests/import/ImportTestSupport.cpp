/*
 * Helpers shared by the import tests. They turn raw text into a notification split into lines, and
 * supply two country tables: a small inline one and the shipped data file, each built once into a
 * function-local static on first call. They also read fixture files as raw bytes and register a
 * customer with an app.
 */
#include "ImportTestSupport.h"

#include "core/SharewareApp.h"

#include "core/TextList.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace importtest {

tv::TNotification notificationOf(const std::string& text)
{
    tv::TNotification n;
    n.lines = tv::splitTextLines(text);
    return n;
}

const std::vector<std::string>& smallCountryTable()
{
    static const std::vector<std::string> table = {
        "AT Austria", "DE Germany", "FR France", "GB United Kingdom", "US United States", "ZA South Africa",
    };
    return table;
}

std::string fixture(const std::string& name)
{
    const std::string path = std::string(TALLYVANE_IMPORT_FIXTURE_DIR) + "/" + name;
    // Binary mode keeps CR LF pairs exactly as stored, so tests see the fixture's own line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("missing fixture " + path);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

const std::vector<std::string>& shippedCountryTable()
{
    static const std::vector<std::string> table = [] {
        std::ifstream in(std::string(TALLYVANE_SOURCE_DATA_DIR) + "/Country Codes.txt", std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return tv::splitTextLines(s.str());
    }();
    return table;
}

tv::TKunde* addCustomer(tv::TSharewareApp* app, const std::string& first, const std::string& last,
                        const std::string& email, const std::string& number, int status)
{
    // The unique_ptr is moved into AddCustomer, and the caller gets back whatever pointer
    // AddCustomer returns.
    auto c = std::make_unique<tv::TKunde>(app);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMail(email);
    c->SetCustomerNumber(number);
    c->SetStatus(status);
    c->SetLicenses(1);
    return app->AddCustomer(std::move(c));
}

} // namespace importtest
