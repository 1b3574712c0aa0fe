/*
 * Describes the mail macros and replaces them in a text. kTable gives each TMacro its name, group
 * and palette hint and is indexed by the macro's enum value. FindMacros locates names in a text,
 * MacrosIn turns them into a bit set, and MacroValue reads a value from the author, application,
 * customer or today's date. TMacroTemplate prepares a text once: it substitutes author and
 * application macros in table order, fixes the dates, and keeps only customer macros as pieces.
 * Expand fills those pieces for each customer and calls the key generator at most once per
 * expansion.
 */
#include "mail/Macros.h"

#include "core/AuthorDetails.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "keygen/KeyGenerators.h"

#include <QLocale>

#include <unordered_map>

namespace tv {

namespace {

using G = TMacroGroup;
using M = TMacro;

// MacroInfo reads kTable[enum value], so every entry must sit at its macro's position. Date
// through Date21 must stay consecutive because MacroValue computes their day offset from Date. The
// order is also the order in which TMacroTemplate cascades author and application values.
constexpr std::array<TMacroInfo, kMacroCount> kTable = {{
    {M::LastName, "<LASTNAME>", G::Author, "Your last name"},
    {M::FirstName, "<FIRSTNAME>", G::Author, "Your first name"},
    {M::EMail, "<EMAIL>", G::Author, "Your default e-mail address"},
    {M::Street, "<STREET>", G::Author, "Your street"},
    {M::Zip, "<ZIP>", G::Author, "Your zip"},
    {M::City, "<CITY>", G::Author, "Your city"},
    {M::State, "<STATE>", G::Author, "Your state"},
    {M::Country, "<COUNTRY>", G::Author, "Your country"},
    {M::Phone, "<PHONE>", G::Author, "Your phone number"},
    {M::Fax, "<FAX>", G::Author, "Your Fax number"},
    {M::Signature, "<SIGNATURE>", G::Author, "E-mail signature"},
    {M::CompName, "<COMPNAME>", G::Author, "Name of your company"},
    {M::CompUrl, "<COMPURL>", G::Author, "Your company website URL"},
    {M::App, "<APP>", G::Application, "Application name"},
    {M::Descrip, "<DESCRIP>", G::Application, "Description of the application"},
    {M::ShDescrip, "<SHDESCRIP>", G::Application, "Short description"},
    {M::Ver, "<VER>", G::Application, "Latest version of the application"},
    {M::SysReq, "<SYSREQ>", G::Application, "System requirements"},
    {M::Down, "<DOWN>", G::Application, "Download URL for application"},
    {M::Home, "<HOME>", G::Application, "Homepage for the application"},
    {M::RegInfo, "<REGINFO>", G::Application, "Registration info for the application"},
    {M::Res, "<RES>", G::Application, "Restrictions in the shareware version"},
    {M::Screen, "<SCREEN>", G::Application, "Screenshot URL"},
    {M::PadUrl, "<PADURL>", G::Application, "PAD file URL"},
    {M::REMail, "<REMAIL>", G::Customer, "Recipient's e-mail address"},
    {M::RFName, "<RFNAME>", G::Customer, "Recipient's first name"},
    {M::RId, "<RID>", G::Customer, "Recipient's customer ID"},
    {M::RLName, "<RLNAME>", G::Customer, "Recipient's last name"},
    {M::RComp, "<RCOMP>", G::Customer, "Recipient's company"},
    {M::RStreet, "<RSTREET>", G::Customer, "Recipient's street"},
    {M::RZip, "<RZIP>", G::Customer, "Recipient's zip code"},
    {M::RPrice, "<RPRICE>", G::Customer, "Recipient's registration fee"},
    {M::RCity, "<RCITY>", G::Customer, "Recipient's city"},
    {M::RState, "<RSTATE>", G::Customer, "Recipient's state"},
    {M::RCountry, "<RCOUNTRY>", G::Customer, "Recipient's country"},
    {M::RPhone, "<RPHONE>", G::Customer, "Recipient's Phone Number"},
    {M::RFax, "<RFAX>", G::Customer, "Recipient's FAX Number"},
    {M::ROid, "<ROID>", G::Customer, "Order ID"},
    {M::RMisc, "<RMISC>", G::Customer, "Miscellaneous info about this order"},
    {M::RODate, "<RODATE>", G::Customer, "Order Date"},
    {M::RPPDate, "<RPPDATE>", G::Customer, "\"Promised to pay\" date"},
    {M::Licenses, "<LICENSES>", G::Customer, "Number of licensed copies"},
    {M::Date, "<DATE>", G::General, "current date"},
    {M::Date7, "<DATE+7>", G::General, "current date plus 7 days"},
    {M::Date14, "<DATE+14>", G::General, "current date plus 14 days"},
    {M::Date21, "<DATE+21>", G::General, "current date plus 21 days"},
    {M::RegCode, "<REGCODE>", G::Customer, "Recipient's registration code"},
}};

// The palette lists the groups in another order than the expansion, and
// within each group the order the author is used to.
constexpr M kPaletteCustomer[] = {M::RFName,   M::RLName,  M::REMail, M::RId,      M::ROid,
                                  M::RComp,    M::RStreet, M::RCity,  M::RZip,     M::RState,
                                  M::RCountry, M::RPhone,  M::RFax,   M::Licenses, M::RegCode,
                                  M::RPrice,   M::RMisc,   M::RODate, M::RPPDate};
constexpr M kPaletteApplication[] = {M::App,    M::Descrip, M::ShDescrip, M::Ver,     M::SysReq, M::Down,
                                     M::Screen, M::PadUrl,  M::Home,      M::RegInfo, M::Res};
constexpr M kPaletteAuthor[] = {M::LastName, M::FirstName, M::CompName, M::CompUrl, M::Signature,
                                M::Street,   M::City,      M::Zip,      M::State,   M::Country,
                                M::EMail,    M::Phone,     M::Fax};
constexpr M kPaletteGeneral[] = {M::Date, M::Date7, M::Date14, M::Date21};

// Length of the longest names in kTable, "<SIGNATURE>", "<SHDESCRIP>" and "<FIRSTNAME>".
// FindMacros never looks up a longer bracket span, so a longer new name would go unnoticed unless
// this is raised.
constexpr std::size_t kLongestName = 11; // "<SIGNATURE>", "<SHDESCRIP>"

// Built on first use. Its keys are views of kTable's string literals, which live for the whole
// program.
const std::unordered_map<std::string_view, TMacro>& byName()
{
    static const std::unordered_map<std::string_view, TMacro> map = [] {
        std::unordered_map<std::string_view, TMacro> m;
        for (const TMacroInfo& info : kTable)
            m.emplace(info.name, info.macro);
        return m;
    }();
    return map;
}

std::size_t index(TMacro m)
{
    return static_cast<std::size_t>(m);
}

// Replaces non-overlapping matches left to right and returns early without allocating when there
// is none. Replacement text is not searched again, so a value containing `what` cannot loop. For
// example, "<APP> <APP>" with "X" gives "X X".
void replaceAll(std::string& text, std::string_view what, std::string_view with)
{
    std::size_t pos = text.find(what);
    if (pos == std::string::npos)
        return;
    std::string out;
    out.reserve(text.size());
    std::size_t from = 0;
    while (pos != std::string::npos) {
        out.append(text, from, pos - from);
        out.append(with);
        from = pos + what.size();
        pos = text.find(what, from);
    }
    out.append(text, from, std::string::npos);
    text = std::move(out);
}

// Macros of other groups give the empty text.
std::string authorValue(TMacro m, const TAuthorDetails& a)
{
    switch (m) {
    case M::LastName:
        return a.LastName();
    case M::FirstName:
        return a.FirstName();
    case M::EMail:
        return a.EMail();
    case M::Street:
        return a.Address();
    case M::Zip:
        return a.Zip();
    case M::City:
        return a.City();
    case M::State:
        return a.State();
    case M::Country:
        return a.Country();
    case M::Phone:
        return a.Phone();
    case M::Fax:
        return a.Fax();
    case M::Signature:
        return a.Signature();
    case M::CompName:
        return a.CompanyName();
    case M::CompUrl:
        return a.Website();
    default:
        return {};
    }
}

std::string applicationValue(TMacro m, const TSharewareApp& app)
{
    const TApplicationDetails& d = app.Details();
    switch (m) {
    case M::App:
        return d.Name();
    case M::Descrip:
        return d.LongDescription();
    case M::ShDescrip:
        return d.ShortDescription();
    case M::Ver:
        return app.CurrentVersion();
    case M::SysReq:
        return d.SystemRequirements();
    case M::Down:
        return d.DownloadLinks();
    case M::Home:
        return d.HomepageURL();
    case M::RegInfo:
        return d.RegistrationInfo();
    case M::Res:
        return d.Restrictions();
    case M::Screen:
        return d.ScreenshotURL();
    case M::PadUrl:
        return d.PadFileURL();
    default:
        return {};
    }
}

// <REGCODE> is not handled here and gives the empty text. Its value comes from registrationCode.
std::string customerValue(TMacro m, const TMacroContext& ctx, const TKunde& c)
{
    switch (m) {
    case M::REMail:
        return c.EMail();
    case M::RFName:
        return c.FirstName();
    case M::RId:
        return c.CustomerNumber();
    case M::RLName:
        return c.LastName();
    case M::RComp:
        return c.Company();
    case M::RStreet:
        return c.Address();
    case M::RZip:
        return c.Zip();
    case M::RPrice:
        return FormatMacroPrice(c.PriceCents());
    case M::RCity:
        return c.City();
    case M::RState:
        return c.State();
    case M::RCountry:
        return c.Country();
    case M::RPhone:
        return c.Phone();
    case M::RFax:
        return c.Fax();
    case M::ROid:
        return c.OrderID();
    case M::RMisc:
        return c.CustomData();
    case M::RODate:
        return FormatMacroDate(c.RegistrationDate(), ctx.dateFormat);
    case M::RPPDate:
        return FormatMacroDate(c.PromisedToPayDate(), ctx.dateFormat);
    case M::Licenses:
        return std::to_string(c.Licenses());
    default:
        return {};
    }
}

// A generator is usable only with a generator collection, an application and a non-empty library
// name for that application.
bool hasGenerator(const TMacroContext& ctx)
{
    return ctx.keyGenerators && ctx.application && !ctx.application->Details().KeyGeneratorLibrary().empty();
}

// Callers check hasGenerator first: the collection and application are dereferenced directly.
TKeyGenResult callGenerator(const TMacroContext& ctx, const TKunde& c)
{
    return ctx.keyGenerators->CallKeyGenerator(*ctx.application, c.FirstName(), c.LastName(), c.Company(),
                                               SystemTimeFromDay(c.RegistrationDate()), c.Licenses(), nullptr,
                                               true, c.CustomData());
}

// The registration code; `called` tells whether the library was asked.
std::string registrationCode(const TMacroContext& ctx, const TKunde& c, std::string* keyFile, bool* called)
{
    // Stored keys take precedence. The library is only asked when none are stored and a generator
    // exists.
    std::string stored = c.RegistrationKeys();
    if (!stored.empty() || !hasGenerator(ctx))
        return stored;
    TKeyGenResult r = callGenerator(ctx, c);
    *called = true;
    if (keyFile)
        *keyFile = std::move(r.keyFile);
    return r.ok ? std::move(r.code) : std::string();
}

// The groups whose values do not depend on the customer and are substituted once when a template
// is built.
bool isCascading(TMacroGroup g)
{
    return g == G::Author || g == G::Application;
}

} // namespace

// The number of bytes the macro's name takes in the text, e.g. 6 for "<DATE>".
std::size_t TMacroOccurrence::length() const
{
    return std::char_traits<char>::length(MacroInfo(macro).name);
}

const std::array<TMacroInfo, kMacroCount>& MacroTable()
{
    return kTable;
}

const TMacroInfo& MacroInfo(TMacro macro)
{
    return kTable[index(macro)];
}

// Exact, case-sensitive match including the brackets, so "<app>" is not found.
std::optional<TMacro> FindMacro(std::string_view name)
{
    const auto& map = byName();
    const auto it = map.find(name);
    if (it == map.end())
        return std::nullopt;
    return it->second;
}

const std::vector<TMacroPaletteEntry>& MacroPalette()
{
    // Built once. Each group after the first is preceded by a default entry as separator, then a
    // heading with no insert text. Each macro line reads "<NAME> = hint" and inserts the name
    // followed by a blank, e.g. "<RFNAME> = Recipient's first name".
    static const std::vector<TMacroPaletteEntry> entries = [] {
        std::vector<TMacroPaletteEntry> e;
        const auto group = [&e](const char* heading, const auto& macros) {
            if (!e.empty())
                e.push_back({});
            e.push_back({heading, {}});
            for (TMacro m : macros) {
                const TMacroInfo& info = MacroInfo(m);
                e.push_back({std::string(info.name) + " = " + info.hint, std::string(info.name) + " "});
            }
        };
        group("Customer Macros:", kPaletteCustomer);
        group("Currently selected Application Macros:", kPaletteApplication);
        group("Author Macros:", kPaletteAuthor);
        group("General Macros:", kPaletteGeneral);
        return e;
    }();
    return entries;
}

// Returns occurrences in text order with their byte offsets. Bracketed text that names no macro,
// such as "<b>", is skipped.
std::vector<TMacroOccurrence> FindMacros(std::string_view text)
{
    std::vector<TMacroOccurrence> found;
    const auto& map = byName();
    std::size_t pos = text.find('<');
    while (pos != std::string_view::npos) {
        const std::size_t close = text.find('>', pos + 1);
        if (close == std::string_view::npos)
            break;
        // Only the last "<" before a ">" can open a macro: names hold no "<".
        const std::size_t open = text.rfind('<', close);
        // In "a<b<DATE>c" the first "<" is at 1 and the ">" at 8. rfind gives 3, so "<DATE>"
        // (length 6) is found at offset 3.
        const std::size_t len = close - open + 1;
        if (len <= kLongestName) {
            const auto it = map.find(text.substr(open, len));
            if (it != map.end())
                found.push_back({open, it->second});
        }
        // Scanning resumes after the ">", so in "<<DATE>>" the macro at 1 is found once and the
        // final ">" is ignored.
        pos = text.find('<', close + 1);
    }
    return found;
}

// Repeats set the same bit; the bit index is the macro's enum value.
TMacroSet MacrosIn(std::string_view text)
{
    TMacroSet set;
    for (const TMacroOccurrence& o : FindMacros(text))
        set.set(index(o.macro));
    return set;
}

// Always uses a comma, two decimals and no thousands separator, while zero gives a bare "0". For
// example, 123456 gives "1234,56" and -5 gives "-0,05".
std::string FormatMacroPrice(std::int64_t cents)
{
    if (cents == 0)
        return "0";
    const bool negative = cents < 0;
    // Negating in unsigned arithmetic yields the magnitude even for the most negative int64 value,
    // which signed negation cannot represent.
    const std::uint64_t v =
        negative ? 0 - static_cast<std::uint64_t>(cents) : static_cast<std::uint64_t>(cents);
    std::string s = negative ? "-" : "";
    s += std::to_string(v / 100);
    s += ',';
    const auto c = static_cast<unsigned>(v % 100);
    s += static_cast<char>('0' + c / 10);
    s += static_cast<char>('0' + c % 10);
    return s;
}

std::string FormatMacroDate(TDay day, const QString& format)
{
    const QDate date = qdateFromDay(day);
    // An empty format falls back to the default locale's short date. Otherwise the format is a
    // QDate pattern, and the result is converted to Windows-1252.
    const QString text =
        format.isEmpty() ? QLocale().toString(date, QLocale::ShortFormat) : date.toString(format);
    return qStringToCp1252(text);
}

// A missing author, application or customer gives the empty text.
std::string MacroValue(TMacro macro, const TMacroContext& ctx, const TKunde* customer, std::string* keyFile)
{
    const TMacroInfo& info = MacroInfo(macro);
    switch (info.group) {
    case G::Author:
        return ctx.author ? authorValue(macro, *ctx.author) : std::string();
    case G::Application:
        return ctx.application ? applicationValue(macro, *ctx.application) : std::string();
    case G::General: {
        static constexpr int kDays[] = {0, 7, 14, 21};
        // The offset comes from the distance to Date: Date14 is two entries after Date, so
        // kDays[2] adds 14 days.
        return FormatMacroDate(ctx.today + kDays[index(macro) - index(M::Date)], ctx.dateFormat);
    }
    case G::Customer:
        if (!customer)
            return {};
        if (macro == M::RegCode) {
            bool called = false;
            // The generator flag is not needed by callers of this function and is dropped.
            return registrationCode(ctx, *customer, keyFile, &called);
        }
        return customerValue(macro, ctx, *customer);
    }
    return {};
}

TMacroTemplate::TMacroTemplate(std::string_view text, const TMacroContext& ctx) : m_ctx(ctx)
{
    // m_macros records the macros of the text as given, before any value brought in others.
    m_macros = MacrosIn(text);

    // The author's and application's values, one macro after the other, so a
    // value may bring in a macro that comes later.
    std::string cascaded(text);
    // For example, a signature holding "<COMPNAME>" is expanded, because Signature comes before
    // CompName in kTable. A website holding "<SIGNATURE>" is not, because CompUrl comes after
    // Signature.
    for (const TMacroInfo& info : kTable) {
        if (!isCascading(info.group))
            continue;
        // Checking first avoids computing a value for a macro that is absent.
        if (cascaded.find(info.name) != std::string::npos)
            replaceAll(cascaded, info.name, MacroValue(info.macro, ctx, nullptr));
    }

    // The rest in one pass: what a value brings is never looked at again.
    std::size_t from = 0;
    std::string literal;
    for (const TMacroOccurrence& o : FindMacros(cascaded)) {
        literal.append(cascaded, from, o.position - from);
        from = o.position + o.length();
        const TMacroGroup group = MacroInfo(o.macro).group;
        if (isCascading(group)) {
            // Brought in by a value after its own turn: it stays as written.
            literal += MacroInfo(o.macro).name;
            continue;
        }
        // Dates are fixed once, from ctx.today, so every customer of the template gets the same
        // dates.
        if (group == G::General) {
            literal += MacroValue(o.macro, ctx, nullptr);
            continue;
        }
        // Each customer macro closes a piece made of the literal text before it. m_literalSize
        // sums those literals so that Expand can reserve the full size.
        m_literalSize += literal.size();
        m_pieces.push_back({std::move(literal), o.macro});
        literal.clear();
    }
    literal.append(cascaded, from, std::string::npos);
    m_literalSize += literal.size();
    // The trailing text forms a final piece without macro, so m_pieces is never empty. For
    // example, "Hi <RFNAME>!" gives {"Hi ", RFName} and {"!", none}.
    m_pieces.push_back({std::move(literal), std::nullopt});
}

TExpansion TMacroTemplate::Expand(const TKunde& customer, bool keyFileWanted) const
{
    TExpansion result;
    // The values first, so that the text is allocated once at its size: a
    // mailing keeps many of these texts.
    std::vector<std::string> values;
    values.reserve(m_pieces.size());
    std::size_t size = m_literalSize;
    std::optional<std::size_t> code; // one code for every <REGCODE> of the text
    for (const Piece& p : m_pieces) {
        if (!p.macro)
            continue;
        // Later <REGCODE>s copy the first value, so the generator runs at most once per text.
        if (*p.macro == M::RegCode && code) {
            values.push_back(values[*code]);
        } else if (*p.macro == M::RegCode) {
            code = values.size();
            // The key file and the generator flag go straight into the result.
            values.push_back(registrationCode(m_ctx, customer, &result.keyFile, &result.generatorCalled));
        } else {
            values.push_back(customerValue(*p.macro, m_ctx, customer));
        }
        size += values.back().size();
    }
    result.text.reserve(size);
    std::size_t next = 0;
    for (const Piece& p : m_pieces) {
        result.text += p.literal;
        if (p.macro)
            result.text += values[next++];
    }
    // When a key file is wanted and no <REGCODE> asked the library, it is called here for the key
    // file alone and its code is discarded. This also happens when <REGCODE> was filled from
    // stored keys.
    if (keyFileWanted && !result.generatorCalled && hasGenerator(m_ctx)) {
        result.keyFile = callGenerator(m_ctx, customer).keyFile;
        result.generatorCalled = true;
    }
    return result;
}

// Builds a template for one expansion, so each call repeats the author, application and date
// substitution.
TExpansion ExpandMacros(std::string_view text, const TMacroContext& ctx, const TKunde& customer,
                        bool keyFileWanted)
{
    return TMacroTemplate(text, ctx).Expand(customer, keyFileWanted);
}

} // namespace tv
