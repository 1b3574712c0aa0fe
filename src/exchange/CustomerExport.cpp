#include "exchange/CustomerExport.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "exchange/DelimitedWriter.h"

#include <QSaveFile>

#include <unordered_set>

namespace tv {

namespace {

std::string addressKey(std::string_view address)
{
    std::string key = Trim(address);
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return key;
}

bool taken(const TKunde& c, const TExportOptions& options)
{
    const int status = c.Status();
    // Codes without an entry in the group list (12, 13 and unknown ones) are never checked.
    if (status < 0 || status >= kExportGroupCount || !options.groups[static_cast<std::size_t>(status)])
        return false;
    return !options.subscribersOnly || c.Newsletter();
}

void appendNameText(std::string& line, std::string_view name)
{
    for (char c : name) {
        if (c == '"' || c == '\\')
            line += '\\';
        line += (c == '\r' || c == '\n') ? ' ' : c;
    }
}

} // namespace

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
    std::unordered_set<std::string> addresses;
    for (const auto& app : list.Applications())
        for (const TKunde* c : app->CustomerList()) {
            if (!taken(*c, options))
                continue;
            std::string key = addressKey(c->text(TKunde::kEMail));
            if (!key.empty() && !addresses.insert(std::move(key)).second)
                continue;
            out.push_back(c);
        }
    return out;
}

std::string MailingListLine(const TKunde& customer)
{
    std::string line = "\"";
    appendNameText(line, customer.text(TKunde::kFirstName));
    line += ' ';
    appendNameText(line, customer.text(TKunde::kLastName));
    line += "\" <";
    for (char c : customer.text(TKunde::kEMail))
        line += (c == '\r' || c == '\n') ? ' ' : c;
    line += '>';
    return line;
}

TExportContent BuildExport(TExportKind kind, const TApplicationList& list, const TSharewareApp* current,
                           const TExportOptions& options)
{
    TExportContent content;
    std::optional<TDelimitedWriter> writer;
    if (kind == TExportKind::Customers) {
        if (auto problem = SeparatorProblem(options.separator)) {
            content.refusal = TExportMessage{"Sorry...", std::move(*problem), TIcon::Error};
            return content;
        }
        writer.emplace(ExportSeparator(options.separator));
    }
    const std::vector<const TKunde*> customers = SelectExportCustomers(list, current, options);
    if (customers.empty()) {
        content.refusal = TExportMessage{kExportTitle, kNoExportCustomersText, TIcon::Error};
        return content;
    }
    std::string& bytes = content.bytes;
    bytes.reserve(customers.size() * (writer ? 200 : 60));
    if (writer && options.header) {
        bytes += writer->HeaderLine();
        bytes += "\r\n";
    }
    for (const TKunde* c : customers) {
        bytes += writer ? writer->WriteDelimitedLine(*c, c->Application()->Name()) : MailingListLine(*c);
        bytes += "\r\n";
    }
    content.customers = static_cast<long>(customers.size());
    return content;
}

std::optional<TExportMessage> WriteExportFile(const QString& path, std::string_view bytes)
{
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) &&
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) == static_cast<qint64>(bytes.size()) &&
        file.commit())
        return std::nullopt;
    const std::string reason = file.errorString().toStdString();
    file.cancelWriting();
    return TExportMessage{kExportTitle,
                          "The file \"" + path.toStdString() + "\" could not be written: " + reason + ".",
                          TIcon::Error};
}

} // namespace tv
