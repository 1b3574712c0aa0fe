/*
 * Reads, writes, prints and exports letters held in a QTextDocument, with the file extension
 * choosing RTF or text. Loading tries RTF and falls back to text. Both save functions write
 * through QSaveFile, so `path` is replaced only on a successful commit. Printing and PDF export
 * share printLetter, which paginates a clone of the document at kLetterResolution.
 */
#include "letters/LetterDocument.h"

#include "core/Cp1252.h"
#include "letters/Rtf.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocument>

#include <memory>

namespace tv {

namespace {

void setError(std::string* error, const QString& text)
{
    if (error)
        *error = text.toStdString();
}

// Moves the temporary file over `path`; a failed commit leaves the old file in place and reports
// Qt's reason.
bool commitFile(QSaveFile& file, const QString& path, std::string* error)
{
    if (file.commit())
        return true;
    setError(error, QStringLiteral("The letter %1 could not be saved: %2.").arg(path, file.errorString()));
    return false;
}

} // namespace

TLetterFileType letterFileType(const QString& path)
{
    // Only a suffix of "txt", in any case, means text: "a.TXT" is text, while "a.txt.bak" (suffix
    // "bak") and a name without a suffix count as RTF.
    return QFileInfo(path).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0
               ? TLetterFileType::Text
               : TLetterFileType::Rtf;
}

QString decodeLetterText(const QByteArray& bytes)
{
    QByteArrayView data(bytes);
    // The byte order mark is removed before either decoding, so the Windows-1252 fallback does not
    // read it as three characters.
    if (data.startsWith("\xEF\xBB\xBF"))
        data = data.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    // One invalid sequence anywhere sends the whole file to Windows-1252, so a text never mixes
    // the two decodings.
    if (utf8.hasError())
        text = cp1252ToQString(std::string_view(data.data(), static_cast<std::size_t>(data.size())));
    // CRLF is handled first; replacing lone CRs before it would turn each CRLF into two line ends.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

QByteArray encodeLetterText(const QTextDocument& document)
{
    QString text;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        if (block != document.begin())
            text += u'\n';
        text += block.text();
    }
    // Soft breaks inside a paragraph become line ends. Placeholders of embedded objects such as
    // images have no text and are dropped.
    text.replace(QChar::LineSeparator, u'\n');
    text.remove(QChar::ObjectReplacementCharacter);
    return text.toUtf8();
}

bool loadLetterFile(const QString& path, QTextDocument& document, std::optional<QPageLayout>* page,
                    std::string* error)
{
    // Cleared first, so after a failure or a text load the caller sees no page layout.
    if (page)
        page->reset();
    QFile file(path);
    if (QFileInfo(path).isDir() || !file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("The RTF Document %1 could not be opened.").arg(path));
        return false;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        setError(error, QStringLiteral("The RTF Document %1 could not be opened.").arg(path));
        return false;
    }
    // A file with an RTF extension that readRtf rejects is not an error: it falls through and is
    // loaded as text.
    if (letterFileType(path) == TLetterFileType::Rtf && readRtf(bytes, document, page))
        return true;
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.setPlainText(decodeLetterText(bytes));
    document.setUndoRedoEnabled(undo);
    document.setModified(false);
    return true;
}

bool saveLetterFile(const QTextDocument& document, const QString& path,
                    const std::optional<QPageLayout>& page, std::string* error)
{
    const QByteArray bytes =
        letterFileType(path) == TLetterFileType::Text ? encodeLetterText(document) : writeRtf(document, page);
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error,
                 QStringLiteral("The letter %1 could not be saved: %2.").arg(path, file.errorString()));
        return false;
    }
    // A short write discards the temporary file, and the previous letter at `path` stays as it
    // was.
    if (file.write(bytes) != bytes.size()) {
        setError(error,
                 QStringLiteral("The letter %1 could not be saved: %2.").arg(path, file.errorString()));
        file.cancelWriting();
        return false;
    }
    return commitFile(file, path, error);
}

bool printLetter(const QTextDocument& document, QPagedPaintDevice& device)
{
    // A copy: the layout is bound to the device's pages, the caller's document is not touched.
    const std::unique_ptr<QTextDocument> copy(document.clone());
    // A zero document margin puts the text at the edge of the paint rectangle, which already lies
    // inside the page margins. Design metrics keep font measurements free of the device's hinting.
    copy->setUndoRedoEnabled(false);
    copy->setUseDesignMetrics(true);
    copy->setDocumentMargin(0);
    copy->documentLayout()->setPaintDevice(&device);
    // The body is the printable area of one page in 96-per-inch pixels. Giving it as the page size
    // makes pageCount and the page breaks follow it.
    const QRectF body(QPointF(0, 0), device.pageLayout().paintRectPixels(kLetterResolution).size());
    copy->setPageSize(body.size());

    QPainter painter;
    if (!painter.begin(&device))
        return false;
    const int pages = copy->pageCount();
    // Each page paints the whole layout, shifted up by the height of the pages before it and
    // clipped to the body.
    for (int i = 0; i < pages; ++i) {
        if (i > 0 && !device.newPage())
            return false;
        painter.save();
        painter.setClipRect(body);
        painter.translate(0, -i * body.height());
        QAbstractTextDocumentLayout::PaintContext context;
        // Lines that only touch a page's edge belong to the neighbouring page.
        context.clip = body.translated(0, i * body.height()).adjusted(0, 0.01, 0, -0.01);
        context.palette.setColor(QPalette::Text, Qt::black);
        copy->documentLayout()->draw(&painter, context);
        painter.restore();
    }
    return painter.end();
}

bool writeLetterPdf(const QTextDocument& document, const QString& path, const QPageLayout& page,
                    std::string* error)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error,
                 QStringLiteral("The letter %1 could not be saved: %2.").arg(path, file.errorString()));
        return false;
    }
    {
        // The writer lives only in this block, so it is destroyed and has finished with the file
        // before the commit.
        QPdfWriter pdf(&file);
        pdf.setResolution(kLetterResolution);
        pdf.setPageLayout(page);
        pdf.setCreator(QStringLiteral("Tallyvane"));
        pdf.setTitle(QFileInfo(path).completeBaseName());

        if (!printLetter(document, pdf)) {
            setError(
                error,
                QStringLiteral("The letter %1 could not be saved: the PDF could not be started.").arg(path));
            file.cancelWriting();
            return false;
        }
    }
    return commitFile(file, path, error);
}

bool ensureGuiApplication()
{
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return true;
    if (QCoreApplication::instance())
        return false;
    // QGuiApplication keeps references to argc and argv, so they are static and outlive it.
    // "-platform offscreen" takes precedence over QT_QPA_PLATFORM.
    static int argc = 3;
    static char name[] = "tallyvane";
    static char option[] = "-platform";
    static char platform[] = "offscreen";
    static char* argv[] = {name, option, platform, nullptr};
    new QGuiApplication(argc, argv);
    return true;
}

QPageLayout defaultLetterPageLayout()
{
    const bool us = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(us ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(72, 72, 72, 72), QPageLayout::Point);
}

} // namespace tv
