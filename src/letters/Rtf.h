#pragma once

#include <QByteArray>
#include <QPageLayout>

#include <optional>

class QTextDocument;

namespace tv {

// Letter templates are RTF files. The reader understands what word processors
// write for letters (character and paragraph formatting, lists, tabs, page
// breaks, fields by their result, PNG and JPEG pictures) and skips everything
// else; the writer writes what the reader reads, so reading, writing and
// reading again keeps text and formatting.

// Replaces the document's content. False (and the document left empty) when
// `rtf` does not start like an RTF file; damaged RTF is read as far as it
// makes sense, never refused. `page` receives the paper size and margins when
// the file names them.
bool readRtf(const QByteArray& rtf, QTextDocument& document, std::optional<QPageLayout>* page = nullptr);

// The document as RTF, with `page` as the file's paper size and margins.
QByteArray writeRtf(const QTextDocument& document, const std::optional<QPageLayout>& page = std::nullopt);

// Whether `bytes` start like an RTF file (after blanks).
bool looksLikeRtf(const QByteArray& bytes);

// Lengths in formats are device-independent pixels at 96 per inch; RTF counts twips.
inline constexpr double kTwipsPerPixel = 15.0;

} // namespace tv
