/*
 * Keeps the choices of the export and delimited-import dialogs in the settings as single texts,
 * and lists the separator entries the dialogs offer. Each kept text starts with the format field
 * and is cut at '|' by fields; the last field takes the rest, so a separator holding '|' survives.
 * The Read functions fall back to the defaults when any field does not parse, and the Write
 * functions produce exactly the layout they expect. The mailing list and the customer export keep
 * their choices under separate settings, chosen by settingOf.
 */
#include "exchange/ExchangeOptions.h"

#include "core/Settings.h"

#include <optional>

namespace tv {

namespace {

// A kept value is "1|" followed by its fields, separated by "|"; the last field
// (the separator, which may hold a "|") takes the rest of the text.
constexpr std::string_view kFormat = "1";

// Cuts `count - 1` fields, each at the next '|', and leaves the remainder as the last. Fewer bars,
// or a first field other than kFormat, gives nothing. Example: "1|0|110000000000|1|0|# |" with
// count 6 gives "1", "0", the twelve group digits, "1", "0" and "# |".
std::optional<std::vector<std::string_view>> fields(std::string_view text, std::size_t count)
{
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i + 1 < count; ++i) {
        const std::size_t bar = text.find('|');
        if (bar == std::string_view::npos)
            return std::nullopt;
        out.push_back(text.substr(0, bar));
        text.remove_prefix(bar + 1);
    }
    out.push_back(text);
    if (out.front() != kFormat)
        return std::nullopt;
    return out;
}

// Only the exact texts "0" and "1" are read; anything else, the empty field included, is
// unreadable.
std::optional<bool> flag(std::string_view text)
{
    if (text == "0" || text == "1")
        return text == "1";
    return std::nullopt;
}

int settingOf(TExportKind kind)
{
    return kind == TExportKind::MailingList ? kSetMailingListExport : kSetCustomerExport;
}

} // namespace

const std::vector<std::string>& ExportSeparatorEntries()
{
    static const std::vector<std::string> entries = {";",  "# ", "~", "/", "\\", ">", ">",
                                                     "| ", ".",  ";", ":", "*",  "+"};
    return entries;
}

const std::vector<std::string>& ImportSeparatorEntries()
{
    static const std::vector<std::string> entries = {"; ", "Space", "# ", "~  ", "/ ", "\\  ", "> ",
                                                     "> ", "| ",    ". ", "; ",  ": ", "* ",   "+ "};
    return entries;
}

// Only the first byte counts, so "; " gives ';' and "~  " gives '~'.
char ImportSeparatorChar(std::string_view text)
{
    if (text == "Space")
        return ' ';
    return text.empty() ? '\0' : text.front();
}

// One unreadable part discards the whole kept value, not just that field. With 11 group digits, or
// a "2" among the 12, every option is the default. `read` is returned only after every field has
// parsed; `o` stays the defaults.
TExportOptions ReadExportOptions(const TSettings& settings, TExportKind kind)
{
    const std::string kept = settings.Get(settingOf(kind));
    const auto f = fields(kept, 6);
    TExportOptions o;
    if (!f)
        return o;
    const auto scope = flag((*f)[1]);
    const auto subscribers = flag((*f)[3]);
    const auto header = flag((*f)[4]);
    const std::string_view groups = (*f)[2];
    if (!scope || !subscribers || !header || groups.size() != kExportGroupCount)
        return o;
    TExportOptions read;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const auto checked = flag(groups.substr(i, 1));
        if (!checked)
            return o;
        read.groups[i] = *checked;
    }
    read.scope = *scope ? TExportScope::AllApplications : TExportScope::CurrentApplication;
    read.subscribersOnly = *subscribers;
    read.header = *header;
    // Taken as kept, without SeparatorProblem; BuildExport checks the separator again when the
    // export runs.
    read.separator = std::string((*f)[5]);
    return read;
}

// The groups are written as twelve digits in status-code order with no bar between them, which is
// why ReadExportOptions checks their count and reads them one by one.
void WriteExportOptions(TSettings& settings, TExportKind kind, const TExportOptions& options)
{
    std::string text(kFormat);
    text += options.scope == TExportScope::AllApplications ? "|1|" : "|0|";
    for (bool checked : options.groups)
        text += checked ? '1' : '0';
    text += options.subscribersOnly ? "|1" : "|0";
    text += options.header ? "|1|" : "|0|";
    text += options.separator;
    settings.Set(text, settingOf(kind));
}

// Cut into three fields, the last being the separator as entered. A bad flag leaves both options
// at their defaults.
TDelimitedImportOptions ReadDelimitedImportOptions(const TSettings& settings)
{
    const std::string kept = settings.Get(kSetCustomerImport);
    const auto f = fields(kept, 3);
    TDelimitedImportOptions o;
    if (!f)
        return o;
    const auto mailingList = flag((*f)[1]);
    if (!mailingList)
        return o;
    o.addToMailingList = *mailingList;
    o.separator = std::string((*f)[2]);
    return o;
}

void WriteDelimitedImportOptions(TSettings& settings, const TDelimitedImportOptions& options)
{
    std::string text(kFormat);
    text += options.addToMailingList ? "|1|" : "|0|";
    text += options.separator;
    settings.Set(text, kSetCustomerImport);
}

} // namespace tv
