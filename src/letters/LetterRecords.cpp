/*
 * Turns the author, application and customer records into the macro values a letter is filled
 * with, and wraps the application's key generator as the letter's source of codes.
 * letterValuesFromRecords builds one map from macro to Windows-1252 text and hands it to both
 * TLetterValues lookups; letterFeeText formats the <RPRICE> amount for that map.
 */
#include "letters/LetterRecords.h"

#include "core/AuthorDetails.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "keygen/KeyGeneratorModule.h"
#include "keygen/KeyGenerators.h"

#include <cstdlib>
#include <map>

namespace tv {

std::string letterFeeText(std::int64_t cents)
{
    // Only 0 comes out without cents; any other amount shows two digits, e.g. -7 gives "-0,07".
    if (cents == 0)
        return "0";
    // The sign is written once and the digits come from the magnitude, so the remainder below is
    // never negative.
    const std::int64_t magnitude = cents < 0 ? -cents : cents;
    std::string text = cents < 0 ? "-" : "";
    text += std::to_string(magnitude / 100) + ',';
    const int rest = static_cast<int>(magnitude % 100);
    text += static_cast<char>('0' + rest / 10);
    text += static_cast<char>('0' + rest % 10);
    return text;
}

TLetterValues letterValuesFromRecords(const TAuthorDetails& author, const TSharewareApp& app,
                                      const TKunde* customer, const QLocale& locale)
{
    // Dates go through QLocale's short format and then to Windows-1252, like every other value in
    // the map.
    const auto date = [&locale](TDay day) {
        return qStringToCp1252(locale.toString(qdateFromDay(day), QLocale::ShortFormat));
    };
    const TApplicationDetails& d = app.Details();
    // Both lambdas below share this map, so it lives as long as any copy of the returned
    // TLetterValues; std::less<> lets find() take a string_view without building a string.
    auto values = std::make_shared<std::map<std::string, std::string, std::less<>>>(
        std::map<std::string, std::string, std::less<>>{
            {"<FIRSTNAME>", author.FirstName()},
            {"<LASTNAME>", author.LastName()},
            {"<EMAIL>", author.EMail()},
            {"<PHONE>", author.Phone()},
            {"<FAX>", author.Fax()},
            {"<SIGNATURE>", author.Signature()},
            {"<COMPNAME>", author.CompanyName()},
            {"<STREET>", author.Address()},
            {"<ZIP>", author.Zip()},
            {"<CITY>", author.City()},
            {"<STATE>", author.State()},
            {"<COUNTRY>", author.Country()},
            {"<COMPURL>", author.Website()},
            {"<APP>", d.Name()},
            {"<DESCRIP>", d.LongDescription()},
            {"<SHDESCRIP>", d.ShortDescription()},
            {"<VER>", app.CurrentVersion()},
            {"<SYSREQ>", d.SystemRequirements()},
            {"<DOWN>", d.DownloadLinks()},
            {"<HOME>", d.HomepageURL()},
            {"<REGINFO>", d.RegistrationInfo()},
            {"<RES>", d.Restrictions()},
            {"<SCREEN>", d.ScreenshotURL()},
            {"<PADURL>", d.PadFileURL()},
        });
    // Today is read once, so the four dates stay exactly 7, 14 and 21 days apart even if midnight
    // passes while they are built.
    const TDay today = TClock::today();
    (*values)["<DATE>"] = date(today);
    (*values)["<DATE+7>"] = date(today + 7);
    (*values)["<DATE+14>"] = date(today + 14);
    (*values)["<DATE+21>"] = date(today + 21);
    // Without a customer the fee stays 0, so <RPRICE> then counts as missing.
    std::int64_t fee = 0;
    if (customer) {
        const TKunde& c = *customer;
        fee = c.PriceCents();
        // None of these keys occurs in the map above, so insert adds every one of them.
        values->insert({{"<REMAIL>", c.EMail()},
                        {"<RID>", c.CustomerNumber()},
                        {"<RFNAME>", c.FirstName()},
                        {"<RLNAME>", c.LastName()},
                        {"<RPHONE>", c.Phone()},
                        {"<RFAX>", c.Fax()},
                        {"<ROID>", c.OrderID()},
                        {"<RMISC>", c.CustomData()},
                        {"<RODATE>", date(c.RegistrationDate())},
                        {"<RPPDATE>", date(c.PromisedToPayDate())},
                        {"<RCOMP>", c.Company()},
                        {"<LICENSES>", std::to_string(c.Licenses())},
                        {"<RSTREET>", c.Address()},
                        {"<RZIP>", c.Zip()},
                        {"<RPRICE>", letterFeeText(fee)},
                        {"<RCITY>", c.City()},
                        {"<RSTATE>", c.State()},
                        {"<RCOUNTRY>", c.Country()}});
    }

    TLetterValues v;
    // An unknown macro gives none, which leaves it standing in the letter.
    v.value = [values](std::string_view macro) -> std::optional<std::string> {
        const auto it = values->find(macro);
        if (it == values->end())
            return std::nullopt;
        return it->second;
    };
    v.missing = [values, fee](std::string_view macro) {
        // <RPRICE> is never empty text ("0" for no fee), so its missing test looks at the amount
        // instead.
        if (macro == "<RPRICE>")
            return fee == 0;
        const auto it = values->find(macro);
        return it == values->end() || it->second.empty();
    };
    v.hasCustomer = customer != nullptr;
    // Without a customer storedCode stays empty and hasCustomer is false.
    if (customer)
        v.storedCode = customer->RegistrationKeys();
    return v;
}

std::function<std::optional<std::string>()> letterCodeGenerator(TKeyGenerators& generators,
                                                                TSharewareApp& app, const TKunde& customer)
{
    // An empty library name leaves generateCode unset, so the letter uses the stored code.
    if (app.Details().KeyGeneratorLibrary().empty())
        return {};
    // The function holds references to generators, app and customer; all three must outlive every
    // call of it.
    return [&generators, &app, &customer]() -> std::optional<std::string> {
        const TKeyGenResult r =
            generators.CallKeyGenerator(app, customer.FirstName(), customer.LastName(), customer.Company(),
                                        SystemTimeFromDay(customer.RegistrationDate()), customer.Licenses(),
                                        nullptr, true, customer.CustomData());
        // A failed call gives none, and the fill then falls back to the stored code.
        if (!r.ok)
            return std::nullopt;
        return r.code;
    };
}

} // namespace tv
