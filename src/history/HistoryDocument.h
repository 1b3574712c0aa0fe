#pragma once

#include "core/DayNumber.h"

#include <QString>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TSharewareApp;

// The five boxes of the history text dialog, with their defaults.
struct THistoryDocumentOptions
{
    bool includeFeatures = true;      // "Include new Features and Changes"
    bool includeFixedBugs = true;     // "Include fixed Bugs"
    bool includeKnownBugs = true;     // "Include known Bugs"
    bool ignoreImportanceZero = true; // "Ignore Bugs and Features with an Importance of 0"
    bool html = false;                // "HTML Formatting"
    // Writes a release date (Windows-1252); "YYYY-MM-DD" when not given.
    std::function<std::string(TDay)> formatDate;
};

// The version history document of `app`: the latest version first, each with
// its notes, implemented change requests and fixed bugs (most important
// first), then the known bugs. Windows-1252 lines, each ended by CR LF, no line
// broken before its 61st character. HTML output escapes every text of the
// user and writes characters outside ASCII as character references, so it
// reads the same in any encoding. The application is not changed: the lists
// are sorted as copies.
std::string BuildHistoryDocument(const TSharewareApp& app, const THistoryDocumentOptions& options);

// Breaks a line after the first space that stands after its 60th character,
// and the rest the same way; a line with no such space stays whole.
std::vector<std::string_view> WrapHistoryLine(std::string_view line);

// Saves a history document as the dialog shows it (the user may have edited
// it): lines ended by CR LF; Windows-1252 when every character has a byte
// there, UTF-8 otherwise; an HTML document that is not plain ASCII is given a
// charset declaration unless it has one. An existing file is replaced only
// once the new one is complete. On failure `error` says why.
bool SaveHistoryDocument(const QString& path, const QString& text, bool html, std::string* error = nullptr);

} // namespace tv
