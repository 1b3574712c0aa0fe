#pragma once

#include <QPageLayout>
#include <QString>

#include <optional>
#include <string>

class QPagedPaintDevice;
class QTextDocument;

namespace tv {

// Letter files are RTF; plain text files (".txt") may be loaded and saved too.
enum class TLetterFileType
{
    Rtf,
    Text
};
TLetterFileType letterFileType(const QString& path);

// Loads a template into `document` (replacing its content, undo history
// cleared, not modified). An RTF file's paper size and margins go to `page`.
// A file with another extension that is not RTF inside is read as text.
// On failure `error` receives "The RTF Document <path> could not be opened."
bool loadLetterFile(const QString& path, QTextDocument& document, std::optional<QPageLayout>* page,
                    std::string* error);

// Writes the document as RTF or text (by the extension) through a temporary
// file that replaces `path` only when complete: on failure the previous file
// is untouched and `error` (UTF-8) says why.
bool saveLetterFile(const QTextDocument& document, const QString& path,
                    const std::optional<QPageLayout>& page, std::string* error);

// Letters are laid out in pixels of 96 per inch, as the formats count; a
// device that prints them must have this resolution (text and pictures stay
// vectors and full size).
inline constexpr int kLetterResolution = 96;

// Paints the document on the device's pages, in the device's page size and
// margins. False when the device could not be started or given a new page.
bool printLetter(const QTextDocument& document, QPagedPaintDevice& device);

// The document as a PDF file of pages in `page`'s size and margins, written
// like saveLetterFile. Needs a QGuiApplication (any platform, offscreen too).
bool writeLetterPdf(const QTextDocument& document, const QString& path, const QPageLayout& page,
                    std::string* error);

// Text layout and PDF need a QGuiApplication. Makes one that draws on no
// screen (Qt's offscreen platform, whatever QT_QPA_PLATFORM says) unless the
// process has one; it lives until the process ends. False when the process
// runs a QCoreApplication without GUI support.
bool ensureGuiApplication();

// Letter paper of the user's locale (US Letter or A4) with margins of one inch.
QPageLayout defaultLetterPageLayout();

// Text files: read as UTF-8 when they are valid UTF-8 (a byte order mark is
// dropped), else as Windows-1252, the encoding of older templates; written as
// UTF-8 with "\n" line ends. Line breaks inside a paragraph become line ends.
QString decodeLetterText(const QByteArray& bytes);
QByteArray encodeLetterText(const QTextDocument& document);

} // namespace tv
