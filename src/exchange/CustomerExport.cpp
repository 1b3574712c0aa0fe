/*
 * Builds the bytes of the mailing-list and delimited customer exports and writes them to disk.
 * SelectExportCustomers filters customers by status group and newsletter flag. Over all
 * applications it also drops repeated e-mail addresses, using the case-folding hash and equality
 * pair below. BuildExport checks the separator first (customer export only), then selects, then
 * appends one CR LF terminated line per customer, either through a TDelimitedWriter or as a
 * mailing-list line. WriteExportFile commits the finished bytes through QSaveFile.
 */
#include "exchange/CustomerExport.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "exchange/DelimitedWriter.h"

#include <QSaveFile>

#include <algorithm>
#include <unordered_set>

namespace tv {

namespace {

// Folds only A to Z and leaves every other byte unchanged, including bytes above 127. Hash and
// equality must fold the same way, or keys that compare equal could fall into different buckets.
char asciiLower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Addresses are compared without blanks and control characters at either end
// (TrimView), ASCII letters in either case alike.
struct TAddressHash
{
    std::size_t operator()(std::string_view key) const
    {
        std::size_t h = 14695981039346656037ull; // FNV-1a
        for (char c : key)
            h = (h ^ static_cast<unsigned char>(asciiLower(c))) * 1099511628211ull;
        return h;
    }
};

struct TAddressEqual
{
    bool operator()(std::string_view a, std::string_view b) const
    {
        // Sizes are compared first. Trimming happens before a key is inserted, not here, so this
        // compares exactly the bytes it is given.
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return asciiLower(x) == asciiLower(y);
               });
    }
};

// A customer enters the export only when its status indexes a checked entry of options.groups and,
// with subscribersOnly, it also has the newsletter flag. Example: status 3 with groups[3] false is
// dropped whatever its newsletter flag.
bool taken(const TKunde& c, const TExportOptions& options)
{
    const int status = c.Status();
    // Codes without an entry in the group list (12, 13 and unknown ones) are never checked.
    if (status < 0 || status >= kExportGroupCount || !options.groups[static_cast<std::size_t>(status)])
        return false;
    return !options.subscribersOnly || c.Newsletter();
}

// Backslash-escapes '"' and '\' and blanks CR and LF. Example: the name Ann "Jo" is written as Ann
// \"Jo\" inside the quotes.
void appendNameText(std::string& line, std::string_view name)
{
    for (char c : name) {
        if (c == '"' || c == '\\')
            line += '\\';
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
}

// The address is not escaped; only its line breaks are blanked. A customer with both names empty
// still gets `" " <address>`.
void appendMailingListLine(std::string& line, const TKunde& customer)
{
    line += '"';
    appendNameText(line, customer.text(TKunde::kFirstName));
    line += ' ';
    appendNameText(line, customer.text(TKunde::kLastName));
    line += "\" <";
    for (char c : customer.text(TKunde::kEMail))
        line += (c == '\r' || c == '\n') ? ' ' : c;
    line += '>';
}

} // namespace

// With CurrentApplication only `current` is scanned and no duplicate check is made. A null
// `current` gives an empty selection, which BuildExport turns into a refusal.
std::vector<const TKunde*> SelectExportCustomers(const TApplicationList& list, const TSharewareApp* current,
                                                 const TExportOptions& options)
{
    std::vector<const TKunde*> out;
    if (options.scope == TExportScope::CurrentApplication) {
        if (current)
            for (const TKunde* c : current->CustomerList())
                if (taken(*c, options))
                    out.push_back(c);
        return out;
    }
    // The keys are views into the customers' own texts, which stay put while the selection is used.
    std::unordered_set<std::string_view, TAddressHash, TAddressEqual> addresses;
    addresses.reserve(list.AllCustomers().size());
    for (const auto& app : list.Applications())
        for (const TKunde* c : app->CustomerList()) {
            if (!taken(*c, options))
                continue;
            const std::string_view key = TrimView(c->text(TKunde::kEMail));
            // An empty key never touches the set, so every customer without an address passes.
            // insert's second member is false when an equal key is already present.
            if (!key.empty() && !addresses.insert(key).second)
                continue;
            out.push_back(c);
        }
    return out;
}

std::string MailingListLine(const TKunde& customer)
{
    std::string line;
    appendMailingListLine(line, customer);
    return line;
}

// The separator is checked before customers are selected, so a bad separator is reported even when
// no customer would be chosen.
TExportContent BuildExport(TExportKind kind, const TApplicationList& list, const TSharewareApp* current,
                           const TExportOptions& options)
{
    TExportContent content;
    // Engaged only for TExportKind::Customers; whether it is engaged decides the line format
    // throughout the loop below.
    std::optional<TDelimitedWriter> writer;
    if (kind == TExportKind::Customers) {
        if (auto problem = SeparatorProblem(options.separator)) {
            content.refusal = TExportMessage{"Sorry...", std::move(*problem), TIcon::Error};
            return content;
        }
        // The writer gets the written form of the separator, so the entry "Space" arrives as two
        // blanks.
        writer.emplace(ExportSeparator(options.separator));
    }
    const std::vector<const TKunde*> customers = SelectExportCustomers(list, current, options);
    if (customers.empty()) {
        content.refusal = TExportMessage{kExportTitle, kNoExportCustomersText, TIcon::Error};
        return content;
    }
    std::string& bytes = content.bytes;
    // A per-customer size guess: 256 bytes for a delimited line, 64 for a mailing-list line. It is
    // only a reservation; lines may be longer.
    bytes.reserve(customers.size() * (writer ? 256 : 64));
    // The header line exists only for the customer export; options.header has no effect on the
    // mailing list.
    if (writer && options.header) {
        bytes += writer->HeaderLine();
        bytes += "\r\n";
    }
    for (const TKunde* c : customers) {
        if (writer)
            writer->appendLine(bytes, *c, c->Application()->Name());
        else
            appendMailingListLine(bytes, *c);
        bytes += "\r\n";
    }
    content.customers = static_cast<long>(customers.size());
    return content;
}

std::optional<TExportMessage> WriteExportFile(const QString& path, std::string_view bytes)
{
    // QSaveFile writes to a temporary file and replaces `path` only in commit(). The && chain
    // stops at the first step that fails.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) &&
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
        file.commit())
        return std::nullopt;
    // The error text is taken before cancelWriting discards the temporary file.
    const std::string reason = file.errorString().toStdString();
    file.cancelWriting();
    return TExportMessage{kExportTitle,
                          "The file \"" + path.toStdString() + "\" could not be written: " + reason + ".",
                          TIcon::Error};
}

} // namespace tv
