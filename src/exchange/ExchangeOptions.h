#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TSettings;

enum class TExportScope
{
    CurrentApplication = 0,
    AllApplications = 1,
};

// The group list has an entry for each status code from 0 to 11 (the names
// of StatusMailFilterEntries); customers of codes 12 and 13 are never exported.
inline constexpr int kExportGroupCount = 12;

// The two exports share one dialog and one customer selection; the customer
// export adds the separator and the header line.
enum class TExportKind
{
    MailingList,
    Customers,
};

// The choices of the export dialog, with the defaults it opens with.
struct TExportOptions
{
    TExportScope scope = TExportScope::CurrentApplication;
    std::array<bool, kExportGroupCount> groups{}; // by status code
    bool subscribersOnly = true;
    // The customer export only: the header line first, and the separator as
    // entered ("Space" stands for two blanks; see DelimitedWriter.h).
    bool header = false;
    std::string separator = ";";

    bool operator==(const TExportOptions&) const = default;
};

// The choices of the delimited import dialog.
struct TDelimitedImportOptions
{
    std::string separator = "; "; // as entered; only its first character counts
    bool addToMailingList = true;

    bool operator==(const TDelimitedImportOptions&) const = default;
};

// The separator entries the dialogs offer, in list order (the duplicates are
// the lists' own).
const std::vector<std::string>& ExportSeparatorEntries();
const std::vector<std::string>& ImportSeparatorEntries();

// The column separator character of an import separator text: its first
// character, a blank for "Space", and none ('\0', every line one column)
// for the empty text.
char ImportSeparatorChar(std::string_view text);

// The choices the dialogs showed last time; the defaults when none were kept
// or the kept value cannot be read.
TExportOptions ReadExportOptions(const TSettings& settings, TExportKind kind);
void WriteExportOptions(TSettings& settings, TExportKind kind, const TExportOptions& options);
TDelimitedImportOptions ReadDelimitedImportOptions(const TSettings& settings);
void WriteDelimitedImportOptions(TSettings& settings, const TDelimitedImportOptions& options);

} // namespace tv
