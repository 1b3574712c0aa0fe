/*
 * Turns a QTextDocument into an RTF byte stream, with optional page size and margins. Writer walks
 * the blocks and fragments once into a body buffer. While it does so, it fills font, colour and
 * list tables through the *Index methods, which hand out numbers on first sight. run then writes
 * those tables as the RTF header in front of the body, so the body must be written before the
 * header. writeRtf builds a new Writer for each call.
 */
#include "letters/Rtf.h"

#include "core/Cp1252.h"

#include <QBuffer>
#include <QColor>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

#include <array>
#include <cmath>
#include <vector>

namespace tv {

namespace {

// Scales document pixels by kTwipsPerPixel and rounds to the nearest twip, so margins, indents and
// tab stops all share one conversion.
int twips(double pixels)
{
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

// The Windows-1252 byte of each UTF-16 unit that has one (0: none).
const std::array<unsigned char, 0x10000>& cp1252Bytes()
{
    // Built once, on the first call. 0xA0–0xFF map to themselves because Windows-1252 and Latin-1
    // agree there. 0x80–0x9F are taken from the converter and kept only when they land above
    // U+00FF. Entries below 0x80 stay zero because appendText writes ASCII directly.
    static const std::array<unsigned char, 0x10000> table = [] {
        std::array<unsigned char, 0x10000> t{};
        for (int b = 0xA0; b < 0x100; ++b)
            t[static_cast<std::size_t>(b)] = static_cast<unsigned char>(b);
        for (int b = 0x80; b < 0xA0; ++b) {
            const char c = static_cast<char>(b);
            const QString s = cp1252ToQString(std::string_view(&c, 1));
            // The five bytes the code page leaves undefined stand for C1 controls: not text.
            if (s.size() == 1 && s.front().unicode() >= 0x100)
                t[s.front().unicode()] = static_cast<unsigned char>(b);
        }
        return t;
    }();
    return table;
}

void appendNumber(QByteArray& out, const char* word, long long n)
{
    out += word;
    out += QByteArray::number(n);
}

// Text as RTF: ASCII as it is, Windows-1252 as \'hh, the rest as \uN with "?"
// for readers without Unicode.
void appendText(QByteArray& out, QStringView text)
{
    static const char hex[] = "0123456789abcdef";
    const auto& bytes = cp1252Bytes();
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        // Braces and backslashes are RTF syntax and must be escaped. Tab, line separator, no-break
        // space, soft hyphen and non-breaking hyphen map to their RTF control symbols.
        switch (u) {
        case u'\\':
            out += "\\\\";
            continue;
        case u'{':
            out += "\\{";
            continue;
        case u'}':
            out += "\\}";
            continue;
        case u'\t':
            out += "\\tab ";
            continue;
        case QChar::LineSeparator:
            out += "\\line ";
            continue;
        case 0x00A0:
            out += "\\~";
            continue;
        case 0x00AD:
            out += "\\-";
            continue;
        case 0x2011:
            out += "\\_";
            continue;
        // Images are written from the fragment's image format instead. Paragraph ends come from
        // the block loop, so neither character emits text.
        case QChar::ObjectReplacementCharacter:
        case QChar::ParagraphSeparator:
            continue;
        default:
            break;
        }
        // Any other C0 control is dropped because RTF has no text form for it.
        if (u < 0x20)
            continue;
        if (u < 0x80) {
            out += static_cast<char>(u);
        } else if (const unsigned char b = bytes[u]) {
            out += "\\'";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            appendNumber(out, "\\u", static_cast<std::int16_t>(u));
            out += '?';
        }
    }
}

// Gathers the font, colour and list tables while writing paragraphs. Each index method returns the
// existing number for a repeated key, so every table entry is unique.
class Writer
{
public:
    explicit Writer(const QTextDocument& document) : m_doc(document)
    {
        m_defaultFont = document.defaultFont();
        // Registering the default family first gives it index 0, which the header's \deff0 points
        // to.
        fontIndex(familyOf(m_defaultFont));
    }

    QByteArray run(const std::optional<QPageLayout>& page)
    {
        QByteArray body;
        body.reserve(static_cast<qsizetype>(m_doc.characterCount()) * 2 + 256);
        // Blocks go to a separate buffer first because writing them is what fills m_fonts,
        // m_colors and m_lists.
        for (QTextBlock block = m_doc.begin(); block.isValid(); block = block.next())
            writeBlock(body, block);

        QByteArray out;
        out.reserve(body.size() + 1024);
        out += "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl";
        for (int i = 0; i < m_fonts.size(); ++i) {
            appendNumber(out, "{\\f", i);
            out += "\\fnil\\fcharset0 ";
            QString name = m_fonts[i];
            // A semicolon ends a font table entry, so one inside a family name would cut the entry
            // short.
            name.remove(u';');
            appendText(out, name);
            out += ";}";
        }
        // The empty entry before the first semicolon is colour 0, the reader's automatic colour.
        // This is why colorIndex counts from 1.
        out += "}\n{\\colortbl;";
        for (const QRgb c : m_colors) {
            appendNumber(out, "\\red", qRed(c));
            appendNumber(out, "\\green", qGreen(c));
            appendNumber(out, "\\blue", qBlue(c));
            out += ';';
        }
        out += "}\n";
        writeListTables(out);
        if (page)
            writePage(out, *page);
        out += body;
        out += "}\n";
        return out;
    }

private:
    // Uses the first family in the font's family list and falls back to family() when the list is
    // empty.
    static QString familyOf(const QFont& f)
    {
        const QStringList families = f.families();
        return families.isEmpty() ? f.family() : families.front();
    }

    int fontIndex(const QString& family)
    {
        const auto it = m_fontIndex.constFind(family);
        if (it != m_fontIndex.constEnd())
            return it.value();
        const int index = static_cast<int>(m_fonts.size());
        m_fonts.append(family);
        m_fontIndex.insert(family, index);
        return index;
    }

    int colorIndex(const QColor& color)
    {
        // Alpha is forced opaque, so colours that differ only in transparency share one table
        // entry.
        const QRgb rgb = color.rgb() | 0xFF000000u;
        const auto it = m_colorIndex.constFind(rgb);
        if (it != m_colorIndex.constEnd())
            return it.value();
        m_colors.append(rgb);
        const int index = static_cast<int>(m_colors.size()); // 0 is "auto"
        m_colorIndex.insert(rgb, index);
        return index;
    }

    int listIndex(QTextList* list)
    {
        // Keyed by list pointer. The list's format is copied when the list is first seen, and
        // writeListTables later emits that copy.
        const auto it = m_listIndex.constFind(list);
        if (it != m_listIndex.constEnd())
            return it.value();
        m_lists.append(list->format());
        const int index = static_cast<int>(m_lists.size()); // \ls counts from 1
        m_listIndex.insert(list, index);
        return index;
    }

    static int levelNfc(int style)
    {
        switch (style) {
        case QTextListFormat::ListDecimal:
            return 0;
        case QTextListFormat::ListUpperRoman:
            return 1;
        case QTextListFormat::ListLowerRoman:
            return 2;
        case QTextListFormat::ListUpperAlpha:
            return 3;
        case QTextListFormat::ListLowerAlpha:
            return 4;
        default:
            return 23;
        }
    }

    // Qt indents count from 1 and RTF list levels from 0. The clamp keeps the result within the
    // nine levels that writeListTables defines, e.g. indent 1 gives level 0 and indent 12 gives
    // level 8.
    static int listLevel(const QTextListFormat& f) { return std::clamp(f.indent() - 1, 0, 8); }

    void writeListTables(QByteArray& out) const
    {
        if (m_lists.isEmpty())
            return;
        out += "{\\*\\listtable";
        for (int i = 0; i < m_lists.size(); ++i) {
            const QTextListFormat& f = m_lists[i];
            const int nfc = levelNfc(f.style());
            out += "\n{\\list\\listtemplateid";
            out += QByteArray::number(i + 1);
            // Every list gets nine levels, all in the same style, so any \ilvl from listLevel has
            // a definition.
            for (int level = 0; level < 9; ++level) {
                appendNumber(out, "{\\listlevel\\levelnfc", nfc);
                appendNumber(out, "\\levelnfcn", nfc);
                out += "\\leveljc0\\levelfollow0\\levelstartat1";
                if (nfc == 23) {
                    // Word's glyphs for the three bullets.
                    if (f.style() == QTextListFormat::ListCircle)
                        out += "{\\leveltext\\'01o;}{\\levelnumbers;}";
                    else if (f.style() == QTextListFormat::ListSquare)
                        out += "{\\leveltext\\'01\\u-3929 ?;}{\\levelnumbers;}";
                    else
                        out += "{\\leveltext\\'01\\u8226 ?;}{\\levelnumbers;}";
                } else {
                    // The level text has length 2: a placeholder for this level's number, then a
                    // dot. \levelnumbers marks position 1 as the number. Level 2, for example,
                    // yields \'02\'02.
                    out += "{\\leveltext\\'02\\'0";
                    out += static_cast<char>('0' + level);
                    out += ".;}{\\levelnumbers\\'01;}";
                }
                // Hanging indent of 360 twips, and a left indent of 720 per level (level 2 gives
                // \li2160). writeBlock adds the same amounts to each list paragraph.
                appendNumber(out, "\\fi", -360);
                appendNumber(out, "\\li", 720 * (level + 1));
                out += '}';
            }
            // \listid and the override's \ls both use i + 1, which is the number listIndex handed
            // to the paragraphs.
            appendNumber(out, "{\\listname ;}\\listid", i + 1);
            out += '}';
        }
        out += "}\n{\\*\\listoverridetable";
        for (int i = 0; i < m_lists.size(); ++i) {
            appendNumber(out, "{\\listoverride\\listid", i + 1);
            appendNumber(out, "\\listoverridecount0\\ls", i + 1);
            out += '}';
        }
        out += "}\n";
    }

    static void writePage(QByteArray& out, const QPageLayout& page)
    {
        const QRectF full = page.fullRect(QPageLayout::Point);
        const QMarginsF m = page.margins(QPageLayout::Point);
        // RTF page and margin sizes are in twips, 20 per point. For example, a 595.28 pt width
        // becomes \paperw11906.
        const auto tw = [](double points) { return static_cast<long long>(std::lround(points * 20.0)); };
        appendNumber(out, "\\paperw", tw(full.width()));
        appendNumber(out, "\\paperh", tw(full.height()));
        appendNumber(out, "\\margl", tw(m.left()));
        appendNumber(out, "\\margr", tw(m.right()));
        appendNumber(out, "\\margt", tw(m.top()));
        appendNumber(out, "\\margb", tw(m.bottom()));
        if (page.orientation() == QPageLayout::Landscape)
            out += "\\landscape";
        out += '\n';
    }

    void writeBlock(QByteArray& out, const QTextBlock& block)
    {
        const QTextBlockFormat f = block.blockFormat();
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            out += "\\page";
        // \pard resets paragraph properties, so nothing carries over from the previous block.
        out += "\\pard";
        switch (f.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter:
            out += "\\qc";
            break;
        case Qt::AlignRight:
            out += "\\qr";
            break;
        case Qt::AlignJustify:
            out += "\\qj";
            break;
        default:
            break;
        }
        QTextList* list = block.textList();
        const int level = list ? listLevel(list->format()) : 0;
        // The block's margin plus its indent steps, in pixels, is converted to twips. List items
        // then add 720 per level, so an unindented first-level item gets \li720\fi-360 and its
        // number hangs at 360 twips.
        const int left =
            twips(f.leftMargin() + f.indent() * m_doc.indentWidth()) + (list ? 720 * (level + 1) : 0);
        const int first = twips(f.textIndent()) + (list ? -360 : 0);
        if (left != 0)
            appendNumber(out, "\\li", left);
        if (first != 0)
            appendNumber(out, "\\fi", first);
        if (const int right = twips(f.rightMargin()))
            appendNumber(out, "\\ri", right);
        if (const int before = twips(f.topMargin()))
            appendNumber(out, "\\sb", before);
        if (const int after = twips(f.bottomMargin()))
            appendNumber(out, "\\sa", after);
        writeLineSpacing(out, f);
        // A left tab needs no type word, so only \tx is written for it. Positions go through the
        // same pixel-to-twip conversion as margins.
        for (const QTextOption::Tab& tab : f.tabPositions()) {
            switch (tab.type) {
            case QTextOption::RightTab:
                out += "\\tqr";
                break;
            case QTextOption::CenterTab:
                out += "\\tqc";
                break;
            case QTextOption::DelimiterTab:
                out += "\\tqdec";
                break;
            default:
                break;
            }
            appendNumber(out, "\\tx", twips(tab.position));
        }
        if (list) {
            appendNumber(out, "\\ls", listIndex(list));
            appendNumber(out, "\\ilvl", level);
            // What readers without lists show in place of the number.
            out += "{\\listtext ";
            // In Qt's enum, the numbered styles have values at or below ListDecimal and the bullet
            // styles have values above it. Numbered items therefore show their item text, and
            // bullets show a bullet character.
            const QString number = list->format().style() <= QTextListFormat::ListDecimal
                                       ? list->itemText(block)
                                       : QStringLiteral(u"\u2022");
            appendText(out, number);
            out += "\\tab}";
        }
        // Neighbours that differ only in what RTF does not carry share one run
        // (and one field, when they link to the same address).
        QByteArray run;
        QString runLink;
        // A plain run is one group and needs one brace. A linked run is also wrapped in \fldrslt
        // and \field groups, so it needs three.
        const auto closeRun = [&] {
            if (!run.isEmpty())
                out += runLink.isEmpty() ? "}" : "}}}";
            run.clear();
            runLink.clear();
        };
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            const QTextCharFormat format = fragment.charFormat();
            const QString link = format.isAnchor() ? format.anchorHref() : QString();
            QByteArray header;
            writeCharFormat(header, format);
            // Fragments are compared by the bytes of their formatting header and by link target.
            // Adjacent fragments matching on both stay inside the open group.
            if (header != run || link != runLink) {
                closeRun();
                if (!link.isEmpty()) {
                    out += "{\\field{\\*\\fldinst HYPERLINK \"";
                    // Double quotes delimit the HYPERLINK argument, so they are removed from the
                    // target.
                    appendText(out, QString(link).remove(u'"'));
                    out += "\"}{\\fldrslt ";
                }
                out += '{';
                out += header;
                run = header;
                runLink = link;
            }
            // A fragment can hold several adjacent object replacement characters with one image
            // format. Each character writes its own picture.
            if (format.isImageFormat()) {
                for (qsizetype i = 0; i < fragment.length(); ++i)
                    writePicture(out, format.toImageFormat());
            } else {
                appendText(out, fragment.text());
            }
        }
        closeRun();
        out += "\\par\n";
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysAfter)
            out += "\\page";
    }

    static void writeLineSpacing(QByteArray& out, const QTextBlockFormat& f)
    {
        int spacing = 0;
        bool multiple = false;
        switch (f.lineHeightType()) {
        // For example, a 150% line height gives 360, written as \sl360\slmult1.
        case QTextBlockFormat::ProportionalHeight:
            // RTF counts a multiple in 240ths of a single line.
            spacing = static_cast<int>(std::lround(f.lineHeight() * 2.4));
            multiple = true;
            // 240 is single spacing, which is RTF's default, so it is left unwritten.
            if (spacing == 240)
                spacing = 0;
            break;
        case QTextBlockFormat::MinimumHeight:
            spacing = std::max(0, twips(f.lineHeight()));
            break;
        case QTextBlockFormat::FixedHeight:
            spacing = -std::max(0, twips(f.lineHeight()));
            break;
        default:
            break;
        }
        // \sl with \slmult0 means "at least" when positive and "exactly" when negative, which is
        // why fixed heights are negated. A negative proportional value has no meaning and is
        // skipped.
        if (spacing == 0 || (multiple && spacing < 0))
            return;
        appendNumber(out, "\\sl", spacing);
        out += multiple ? "\\slmult1" : "\\slmult0";
    }

    void writeCharFormat(QByteArray& out, const QTextCharFormat& f)
    {
        // Properties unset in the character format are taken from the document's default font, so
        // every run names a font explicitly.
        QFont font = f.font().resolve(m_defaultFont);
        appendNumber(out, "\\f", fontIndex(familyOf(font)));
        double points = font.pointSizeF();
        // Pixel-sized fonts are converted at 96 pixels per inch, so 12 px becomes 9 pt and then
        // \fs18.
        if (points <= 0 && font.pixelSize() > 0)
            points = font.pixelSize() * 72.0 / 96.0;
        // \fs is in half-points, so 10.5 pt is written as \fs21.
        if (points > 0)
            appendNumber(out, "\\fs", std::lround(points * 2.0));
        if (font.weight() >= QFont::DemiBold)
            out += "\\b";
        if (font.italic())
            out += "\\i";
        QTextCharFormat::UnderlineStyle underline = f.underlineStyle();
        // The format's own underline style wins. The font's underline flag is used only when the
        // format sets no style.
        if (underline == QTextCharFormat::NoUnderline && font.underline())
            underline = QTextCharFormat::SingleUnderline;
        switch (underline) {
        case QTextCharFormat::NoUnderline:
            break;
        case QTextCharFormat::DashUnderline:
            out += "\\uldash";
            break;
        case QTextCharFormat::DotLine:
            out += "\\uld";
            break;
        case QTextCharFormat::DashDotLine:
            out += "\\uldashd";
            break;
        case QTextCharFormat::DashDotDotLine:
            out += "\\uldashdd";
            break;
        case QTextCharFormat::WaveUnderline:
            out += "\\ulwave";
            break;
        default:
            out += "\\ul";
            break;
        }
        if (font.strikeOut())
            out += "\\strike";
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
            appendNumber(out, "\\cf", colorIndex(f.foreground().color()));
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush) {
            const int bg = colorIndex(f.background().color());
            // Both highlight keywords are written with the same colour index.
            appendNumber(out, "\\chcbpat", bg);
            appendNumber(out, "\\cb", bg);
        }
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            out += "\\super";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            out += "\\sub";
        // The space ends the last control word, so the following text is not read as part of it.
        out += ' ';
    }

    void writePicture(QByteArray& out, const QTextImageFormat& f)
    {
        // The image name is looked up as a document resource. Only byte arrays, QImage and QPixmap
        // resources are used.
        const QVariant resource = m_doc.resource(QTextDocument::ImageResource, QUrl(f.name()));
        QByteArray data;
        if (resource.userType() == QMetaType::QByteArray)
            data = resource.toByteArray();
        // These are the standard PNG and JPEG file signatures. Files starting with them are
        // embedded byte for byte.
        const bool png = data.startsWith("\x89PNG\r\n\x1a\n");
        const bool jpeg = data.startsWith("\xFF\xD8\xFF");
        if (!png && !jpeg) {
            // Anything else is kept as PNG.
            QImage image;
            if (resource.userType() == QMetaType::QImage)
                image = resource.value<QImage>();
            else if (resource.userType() == QMetaType::QPixmap)
                image = resource.value<QPixmap>().toImage();
            else if (!data.isEmpty())
                image.loadFromData(data);
            // Nothing is written when the resource cannot be turned into an image or encoded, so
            // the picture is silently left out.
            if (image.isNull())
                return;
            data.clear();
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            if (!image.save(&buffer, "PNG"))
                return;
        }
        QBuffer source(&data);
        source.open(QIODevice::ReadOnly);
        // \picw and \pich come from the image's own pixel size. The goal sizes below come from the
        // format, in twips.
        const QSize size = QImageReader(&source).size();
        // Re-encoded data is always PNG and leaves both flags false, so it also gets \pngblip.
        out += png || !jpeg ? "{\\pict\\pngblip" : "{\\pict\\jpegblip";
        if (size.isValid()) {
            appendNumber(out, "\\picw", size.width());
            appendNumber(out, "\\pich", size.height());
        }
        if (f.width() > 0)
            appendNumber(out, "\\picwgoal", twips(f.width()));
        if (f.height() > 0)
            appendNumber(out, "\\pichgoal", twips(f.height()));
        out += '\n';
        static const char hex[] = "0123456789abcdef";
        const qsizetype start = out.size();
        // Room for two hex digits per byte, one newline per 64 bytes and one spare byte, trimmed
        // afterwards. For 130 bytes, 263 are reserved and 262 used: 260 digits and 2 newlines.
        out.resize(start + data.size() * 2 + data.size() / 64 + 1);
        char* p = out.data() + start;
        for (qsizetype i = 0; i < data.size(); ++i) {
            const auto b = static_cast<unsigned char>(data[i]);
            *p++ = hex[b >> 4];
            *p++ = hex[b & 15];
            if (i % 64 == 63)
                *p++ = '\n';
        }
        out.resize(p - out.data());
        out += '}';
    }

    const QTextDocument& m_doc;
    QFont m_defaultFont;
    QStringList m_fonts;
    QHash<QString, int> m_fontIndex;
    QList<QRgb> m_colors;
    QHash<QRgb, int> m_colorIndex;
    QList<QTextListFormat> m_lists;
    QHash<QTextList*, int> m_listIndex;
};

} // namespace

// Each call starts with empty font, colour and list tables.
QByteArray writeRtf(const QTextDocument& document, const std::optional<QPageLayout>& page)
{
    return Writer(document).run(page);
}

} // namespace tv
