/*
 * Looks up, by names and numbers given in UTF-8, the records the mail and stationery commands work
 * on, and lets a key generator library run when the caller allows it. Each input is converted to
 * Windows-1252 before the search, and a text that cannot be converted gets the same TCliError as a
 * record that does not exist.
 */
#include "cli/MailCliSupport.h"

#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "core/Stationery.h"
#include "keygen/KeyGenerators.h"

#include <fmt/format.h>

namespace tv::cli {

TStationery* findStationery(const TApplicationList& list, const std::string& name)
{
    bool ok = true;
    const std::string cp1252 = utf8ToCp1252(name, &ok);
    TStationery* s = ok ? list.Stationeries().Find(cp1252) : nullptr;
    if (!s)
        throw TCliError(fmt::format("the database has no stationery named {}", quotedText(name)));
    return s;
}

TKunde* findCustomer(const TSharewareApp& app, const std::string& number)
{
    bool ok = true;
    // Trimming happens after the conversion, so blanks around the number never stop a match.
    const std::string cp1252(trimBlanks(utf8ToCp1252(number, &ok)));
    // An empty number would match every customer.
    const long i = ok && !cp1252.empty() ? app.FindCustomer({}, {}, {}, {}, cp1252) : -1;
    if (i < 0)
        throw TCliError(fmt::format("{} has no customer with the number {}",
                                    quotedText(cp1252ToUtf8(app.Name())), quotedText(number)));
    return app.GetCustomer(static_cast<std::size_t>(i));
}

void allowKeyGenerator(TKeyGenerators& generators, const TSharewareApp& app, bool trusted)
{
    // Nothing is approved without `trusted` or when the application names no library, so the trust
    // list stays as loaded.
    const std::string& library = app.Details().KeyGeneratorLibrary();
    if (trusted && !library.empty())
        generators.Trust().Approve(cp1252ToQString(library));
}

} // namespace tv::cli
