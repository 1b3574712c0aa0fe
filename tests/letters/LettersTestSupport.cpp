/*
 * Helpers for the letter tests: finding and reading fixture files, parsing RTF into a
 * QTextDocument, and turning a document into plain text that a test can compare with an expected
 * string. describe walks every block and fragment and calls runDescription for each character.
 * Neighbouring characters with the same description are merged into one bracketed run. File,
 * process and PDF helpers report failure with empty values or -1 instead of throwing.
 */
#include "LettersTestSupport.h"

#include "letters/Rtf.h"

#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <map>
#include <sstream>

namespace lettertest {

QString fixturePath(const char* name)
{
    // The fixture folder macro is a string literal joined to "/" at compile time.
    return QStringLiteral(TALLYVANE_LETTER_FIXTURE_DIR "/") + QString::fromUtf8(name);
}

QByteArray fixture(const char* name)
{
    QFile f(fixturePath(name));
    // An unreadable fixture gives an empty array, so the test fails later on its comparison.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

std::unique_ptr<QTextDocument> readRtfBytes(const QByteArray& rtf)
{
    auto doc = std::make_unique<QTextDocument>();
    tv::readRtf(rtf, *doc);
    return doc;
}

namespace {

// Uses default stream formatting (six significant digits, no trailing zeros): 12.0 prints "12" and
// 0.5 prints "0.5".
std::string number(double v)
{
    std::ostringstream s;
    s << v;
    return s.str();
}

std::string runDescription(const QTextDocument& doc, const QTextCharFormat& f)
{
    // resolve fills in whatever the run leaves unset from the document's default font, so a run
    // without its own size still shows a size.
    const QFont font = f.font().resolve(doc.defaultFont());
    std::ostringstream s;
    s << (font.families().isEmpty() ? font.family() : font.families().front()).toStdString() << ' '
      << number(font.pointSizeF());
    // DemiBold and heavier weights all count as bold.
    if (font.weight() >= QFont::DemiBold)
        s << " bold";
    if (font.italic())
        s << " italic";
    int underline = f.underlineStyle();
    // An underline set only on the font is reported as SingleUnderline, so both ways of
    // underlining describe the same.
    if (underline == QTextCharFormat::NoUnderline && font.underline())
        underline = QTextCharFormat::SingleUnderline;
    if (underline != QTextCharFormat::NoUnderline)
        s << " underline" << underline;
    if (font.strikeOut())
        s << " strike";
    // Only colours the run sets itself are listed, as #rrggbb.
    if (f.hasProperty(QTextFormat::ForegroundBrush))
        s << " fg" << f.foreground().color().name().toStdString();
    if (f.hasProperty(QTextFormat::BackgroundBrush))
        s << " bg" << f.background().color().name().toStdString();
    if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
        s << " super";
    if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
        s << " sub";
    if (f.isAnchor())
        s << " link=" << f.anchorHref().toStdString();
    if (f.isImageFormat()) {
        const QTextImageFormat image = f.toImageFormat();
        // A picture is described by its layout size, its pixel size and the first 8 hex digits of
        // the SHA-1 of its bytes, which tells pictures apart without printing their data.
        const QVariant data = doc.resource(QTextDocument::ImageResource, QUrl(image.name()));
        QImage picture;
        picture.loadFromData(data.toByteArray());
        s << " picture " << number(image.width()) << 'x' << number(image.height()) << " of "
          << picture.width() << 'x' << picture.height() << ' '
          << QCryptographicHash::hash(data.toByteArray(), QCryptographicHash::Sha1)
                 .toHex()
                 .left(8)
                 .toStdString();
    }
    return s.str();
}

// Makes line separators, tabs and object replacement characters visible, so each paragraph stays
// on one output line.
std::string escaped(QString text)
{
    text.replace(QChar::LineSeparator, QLatin1String("\\n"));
    text.replace(u'\t', QLatin1String("\\t"));
    text.replace(QChar::ObjectReplacementCharacter, QLatin1String("\\obj"));
    return text.toStdString();
}

} // namespace

// One line per paragraph. For example, a centred paragraph "Hi" in bold Arial 12 becomes "P align4
// | [Arial 12 bold] Hi".
std::string describe(const QTextDocument& doc)
{
    std::ostringstream s;
    // Numbers lists by first appearance, so output does not depend on pointer values.
    std::map<const QTextList*, int> lists;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        const QTextBlockFormat f = block.blockFormat();
        s << "P";
        // Both no alignment and left alignment are left out.
        if (const int a = static_cast<int>(f.alignment() & Qt::AlignHorizontal_Mask); a && a != Qt::AlignLeft)
            s << " align" << a;
        if (f.leftMargin() != 0)
            s << " left" << number(f.leftMargin());
        if (f.rightMargin() != 0)
            s << " right" << number(f.rightMargin());
        if (f.textIndent() != 0)
            s << " first" << number(f.textIndent());
        if (f.topMargin() != 0)
            s << " before" << number(f.topMargin());
        if (f.bottomMargin() != 0)
            s << " after" << number(f.bottomMargin());
        if (f.lineHeightType() != QTextBlockFormat::SingleHeight)
            s << " line" << f.lineHeightType() << ':' << number(f.lineHeight());
        for (const QTextOption::Tab& t : f.tabPositions())
            s << " tab" << t.type << ':' << number(t.position);
        if (f.pageBreakPolicy() != QTextFormat::PageBreak_Auto)
            s << " break" << f.pageBreakPolicy();
        if (const QTextList* list = block.textList()) {
            // emplace leaves an existing entry alone and returns it, so a list seen again keeps
            // its first id.
            const int id = lists.emplace(list, static_cast<int>(lists.size()) + 1).first->second;
            s << " list" << id << " style" << list->format().style() << " indent" << list->format().indent();
        }
        s << " |";
        std::string current;
        QString text;
        const auto flush = [&] {
            if (!text.isEmpty())
                s << " [" << current << "] " << escaped(text);
            text.clear();
        };
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat cf = fragment.charFormat();
            // Pictures are one run each: two pictures side by side are two things.
            for (const QChar c : fragment.text()) {
                const std::string d = runDescription(doc, cf);
                // Every picture character starts a new run even when its description matches the
                // previous one.
                if (d != current || cf.isImageFormat()) {
                    flush();
                    current = d;
                }
                text += c;
            }
        }
        flush();
        s << '\n';
    }
    return s.str();
}

std::string paragraph(const QTextDocument& document, int i)
{
    QString text = document.findBlockByNumber(i).text();
    // Line separators become real newlines here, unlike in describe.
    text.replace(QChar::LineSeparator, u'\n');
    return text.toStdString();
}

std::string readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll().toStdString();
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // A file that cannot be opened is skipped without any report.
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

std::string pdfText(const QString& path)
{
    QProcess p;
    // "-" sends the text to standard output. A missing tool, a wait of more than 30 seconds or a
    // nonzero exit all give an empty string.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-enc"), QStringLiteral("UTF-8"), path, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    return p.readAllStandardOutput().toStdString();
}

int pdfPages(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {path});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return -1;
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(QString::fromUtf8(p.readAllStandardOutput()));
    // -1 when pdfinfo fails or prints no "Pages:" line.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

} // namespace lettertest
