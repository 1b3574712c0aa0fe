#pragma once

// The macros of stationeries and letters: `<RFNAME>`, `<DATE+7>`, ... Mails
// expand whole texts with ExpandMacros; letters, which put each value as plain
// text into a rich-text document, find the macros with FindMacros and ask for
// each value with MacroValue.
//
// Values and their order. The author's and the application's values come
// first, in the table's order, and a value may itself hold a macro that comes
// later in the order (a signature that names `<APP>` or `<RFNAME>`): that one
// is expanded too. The author writes those values, so this cascade is kept.
// Customer values, dates and `<REGCODE>` are inserted literally: a buyer who
// calls himself "<REGCODE>" or "<DOWN>" gets his name back, never a key or the
// download list.
//
// `<REGCODE>`: the customer's stored code when he has one, or when the
// application names no key generator library, or when the context has no key
// generator operations; otherwise TKeyGenerators::CallKeyGenerator is called
// quietly (no message on failure, an empty code then) with the customer's
// FirstName, LastName, Company, RegistrationDate, Licenses and CustomData.
// The generated code is not stored in the customer; the key file path the
// call returns (only when that file exists) is handed back. Every call of
// MacroValue for `<REGCODE>` may call the library again, so a caller that
// needs the code twice keeps the first value.

#include "core/DayNumber.h"

#include <QString>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TAuthorDetails;
class TKeyGenerators;
class TKunde;
class TSharewareApp;

enum class TMacroGroup
{
    Author,
    Application,
    Customer,
    General
};

// Every macro, in the order of expansion.
enum class TMacro : int
{
    LastName,
    FirstName,
    EMail,
    Street,
    Zip,
    City,
    State,
    Country,
    Phone,
    Fax,
    Signature,
    CompName,
    CompUrl,
    App,
    Descrip,
    ShDescrip,
    Ver,
    SysReq,
    Down,
    Home,
    RegInfo,
    Res,
    Screen,
    PadUrl,
    REMail,
    RFName,
    RId,
    RLName,
    RComp,
    RStreet,
    RZip,
    RPrice,
    RCity,
    RState,
    RCountry,
    RPhone,
    RFax,
    ROid,
    RMisc,
    RODate,
    RPPDate,
    Licenses,
    Date,
    Date7,
    Date14,
    Date21,
    RegCode,
};
inline constexpr std::size_t kMacroCount = static_cast<std::size_t>(TMacro::RegCode) + 1;

struct TMacroInfo
{
    TMacro macro;
    const char* name; // "<RFNAME>"
    TMacroGroup group;
    const char* hint; // "Recipient's first name", as the palette shows it
};

// The table in the order of expansion.
const std::array<TMacroInfo, kMacroCount>& MacroTable();
const TMacroInfo& MacroInfo(TMacro macro);
// The macro of exactly this name (case-sensitive), or none.
std::optional<TMacro> FindMacro(std::string_view name);

// One line of the macro palette: a heading, an empty separator line, or a
// macro with its hint. Clicking a macro line inserts `insertText`.
struct TMacroPaletteEntry
{
    std::string text;       // "<RFNAME> = Recipient's first name"
    std::string insertText; // "<RFNAME> "; empty for headings and separators
};
// Customer, application, author and general macros, each group headed.
const std::vector<TMacroPaletteEntry>& MacroPalette();

// Where the macros of a text stand, left to right, never overlapping.
struct TMacroOccurrence
{
    std::size_t position;
    TMacro macro;
    std::size_t length() const;
};
std::vector<TMacroOccurrence> FindMacros(std::string_view text);

using TMacroSet = std::bitset<kMacroCount>;
TMacroSet MacrosIn(std::string_view text);
inline bool Contains(const TMacroSet& set, TMacro m)
{
    return set.test(static_cast<std::size_t>(m));
}

// What the values come from. The application is the current one, whichever
// application the customer belongs to.
struct TMacroContext
{
    const TAuthorDetails* author = nullptr;
    TSharewareApp* application = nullptr;
    TKeyGenerators* keyGenerators = nullptr; // none: <REGCODE> is the stored code
    TDay today = 0;
    // A QDate format for the dates; empty: the system's short date format.
    QString dateFormat;
};

// "19,05" for 1905 cents, "1,00" for 100, "0" for 0, "-19,05" for -1905.
std::string FormatMacroPrice(std::int64_t cents);
std::string FormatMacroDate(TDay day, const QString& format);

// The value of one macro (Windows-1252). `customer` may be none for the
// author, application and general macros; a customer macro without one is
// empty. For <REGCODE>, `keyFile` receives the path of a generated key file.
std::string MacroValue(TMacro macro, const TMacroContext& ctx, const TKunde* customer,
                       std::string* keyFile = nullptr);

struct TExpansion
{
    std::string text;
    std::string keyFile; // a generated key file, or empty
    bool generatorCalled = false;
};

// A text prepared once for many customers: the author's, application's and
// date values are put in at construction, the customer's per Expand. The
// context must outlive the template.
class TMacroTemplate
{
public:
    TMacroTemplate(std::string_view text, const TMacroContext& ctx);

    // The text for one customer. With `keyFileWanted` and a library, the
    // library is called for a key file when <REGCODE> did not call it.
    TExpansion Expand(const TKunde& customer, bool keyFileWanted) const;

    // Macros of the original text.
    const TMacroSet& Macros() const { return m_macros; }

private:
    struct Piece
    {
        std::string literal;
        std::optional<TMacro> macro;
    };
    const TMacroContext& m_ctx;
    TMacroSet m_macros;
    std::vector<Piece> m_pieces;
    std::size_t m_literalSize = 0;
};

TExpansion ExpandMacros(std::string_view text, const TMacroContext& ctx, const TKunde& customer,
                        bool keyFileWanted);

} // namespace tv
