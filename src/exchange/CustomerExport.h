#pragma once

#include "core/UserInterface.h"
#include "exchange/ExchangeOptions.h"

#include <QString>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TApplicationList;
class TKunde;
class TSharewareApp;

// A message for the user, as the GUI shows it in a box and the CLI prints it
// (UTF-8).
struct TExportMessage
{
    std::string title;
    std::string text;
    TIcon icon = TIcon::Error;
};

inline constexpr const char* kExportTitle = "Tallyvane";
inline constexpr const char* kNoExportCustomersText = "No customer fulfilled the selected export criteria.";

// The customers an export takes, in order: those of `current` in list order,
// or of every application in the list's order. A customer passes when its
// status has a checked group and, with subscribersOnly, it subscribes to the
// newsletter. Over all applications an address is exported once: a customer
// whose address (trimmed, ASCII case ignored) was taken before is left out;
// an empty address is no address and never holds anyone back.
std::vector<const TKunde*> SelectExportCustomers(const TApplicationList& list, const TSharewareApp* current,
                                                 const TExportOptions& options);

// `"First Last" <address>`, with quotes and backslashes in the name escaped
// and line breaks blanked, so that no name can end the quoting or the line.
std::string MailingListLine(const TKunde& customer);

// What an export writes: the file's bytes, every line ended by CR LF.
struct TExportContent
{
    std::string bytes;
    long customers = 0;
    // Set instead when there is nothing to write: a separator that cannot be
    // used, or no customer selected. The dialog is shown again then.
    std::optional<TExportMessage> refusal;
};

// The mailing list, or the delimited customer lines (with the header line
// first when asked for), of the customers SelectExportCustomers takes.
TExportContent BuildExport(TExportKind kind, const TApplicationList& list, const TSharewareApp* current,
                           const TExportOptions& options);

// Replaces the file at `path` with `bytes` only once they are all written; an
// existing file stays as it was when writing fails. The message says why.
std::optional<TExportMessage> WriteExportFile(const QString& path, std::string_view bytes);

} // namespace tv
