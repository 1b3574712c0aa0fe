/*
 * Turns RTF bytes into a QTextDocument in one pass. Reader keeps a stack of State, one per open
 * group, holding where the group's text goes and its character and paragraph properties; each
 * control word is looked up in keywords() and carried out by apply(). Characters gather in a run
 * while their properties stay equal and are inserted with a cached format when they change or a
 * group or paragraph ends. A paragraph is formatted when its end mark is read, and the next block
 * opens only when more content comes. readRtf clears the document, runs the reader with undo off
 * and returns the page layout.
 */
#include "letters/Rtf.h"

#include "core/Cp1252.h"

#include <QAtomicInteger>
#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {

namespace {

// Where the text of a group goes.
enum class Dest : std::uint8_t
{
    // The letter's body; every other destination keeps its characters out of the document and,
    // except Skip, collects them into a table, a picture, a list level or a field instruction.
    Text,
    Skip,
    FontTable,
    ColorTable,
    Pict,
    FieldInst,
    ListTable,
    LevelText,
    ListOverrides,
    // Old-style paragraph numbering; its words set m_pnStyle and m_pnLevel, which reach the
    // enclosing paragraph when the group closes.
    Pn
};

// What a control word does once keywords() has looked it up; apply() carries out each, and
// isDestination() picks out those that give a group its destination.
enum class Kw : std::uint8_t
{
    // destinations
    SkipDest,
    // Groups whose content is text again, but only when the enclosing group is text (see apply).
    TextDest,
    FontTable,
    ColorTable,
    Pict,
    Field,
    FldInst,
    FldRslt,
    ListTable,
    List,
    ListLevel,
    LevelText,
    ListOverrideTable,
    Pn,
    // document
    Deff,
    PaperW,
    PaperH,
    MargL,
    MargR,
    MargT,
    MargB,
    Landscape,
    Red,
    Green,
    Blue,
    // character
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineDotted,
    UnderlineDash,
    UnderlineDashDot,
    UnderlineDashDotDot,
    UnderlineWave,
    UnderlineNone,
    Strike,
    Font,
    FontSize,
    Foreground,
    Background,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Down,
    Hidden,
    Uc,
    U,
    // paragraph
    Pard,
    AlignLeft,
    AlignCenter,
    AlignRight,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
    TabPos,
    TabRight,
    TabCenter,
    TabDecimal,
    PageBreakBefore,
    ListOverride,
    ListLevelNumber,
    // characters and breaks
    Par,
    Line,
    Tab,
    Page,
    Cell,
    EmDash,
    EnDash,
    Bullet,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
    EmSpace,
    EnSpace,
    // pictures
    PngBlip,
    JpegBlip,
    OtherBlip,
    PicW,
    PicH,
    PicWGoal,
    PicHGoal,
    PicScaleX,
    PicScaleY,
    Bin,
    // lists
    ListId,
    LevelNfc,
    LevelStartAt,
    PnBullet,
    PnBody,
    PnLevel,
    PnDecimal,
    PnUpperLetter,
    PnLowerLetter,
    PnUpperRoman,
    PnLowerRoman
};

const std::unordered_map<std::string_view, Kw>& keywords()
{
    static const std::unordered_map<std::string_view, Kw> table = {
        // Destinations whose content is not part of the letter's text.
        {"info", Kw::SkipDest},
        {"stylesheet", Kw::SkipDest},
        {"header", Kw::SkipDest},
        {"headerl", Kw::SkipDest},
        {"headerr", Kw::SkipDest},
        {"headerf", Kw::SkipDest},
        {"footer", Kw::SkipDest},
        {"footerl", Kw::SkipDest},
        {"footerr", Kw::SkipDest},
        {"footerf", Kw::SkipDest},
        {"footnote", Kw::SkipDest},
        {"annotation", Kw::SkipDest},
        {"pntext", Kw::SkipDest},
        {"pntxta", Kw::SkipDest},
        {"pntxtb", Kw::SkipDest},
        {"listtext", Kw::SkipDest},
        {"levelnumbers", Kw::SkipDest},
        {"listname", Kw::SkipDest},
        {"nonshppict", Kw::SkipDest},
        {"objdata", Kw::SkipDest},
        {"objclass", Kw::SkipDest},
        {"xe", Kw::SkipDest},
        {"tc", Kw::SkipDest},
        {"template", Kw::SkipDest},
        {"filetbl", Kw::SkipDest},
        {"revtbl", Kw::SkipDest},
        {"rsidtbl", Kw::SkipDest},
        {"ftnsep", Kw::SkipDest},
        {"ftnsepc", Kw::SkipDest},
        {"aftnsep", Kw::SkipDest},
        {"aftnsepc", Kw::SkipDest},
        {"bkmkstart", Kw::SkipDest},
        {"bkmkend", Kw::SkipDest},
        {"shppict", Kw::TextDest},
        {"shprslt", Kw::TextDest},
        {"result", Kw::TextDest},
        {"fonttbl", Kw::FontTable},
        {"colortbl", Kw::ColorTable},
        {"pict", Kw::Pict},
        {"field", Kw::Field},
        {"fldinst", Kw::FldInst},
        {"fldrslt", Kw::FldRslt},
        {"listtable", Kw::ListTable},
        {"list", Kw::List},
        {"listlevel", Kw::ListLevel},
        {"leveltext", Kw::LevelText},
        {"listoverridetable", Kw::ListOverrideTable},
        {"pn", Kw::Pn},
        {"deff", Kw::Deff},
        {"paperw", Kw::PaperW},
        {"paperh", Kw::PaperH},
        {"margl", Kw::MargL},
        {"margr", Kw::MargR},
        {"margt", Kw::MargT},
        {"margb", Kw::MargB},
        {"landscape", Kw::Landscape},
        {"red", Kw::Red},
        {"green", Kw::Green},
        {"blue", Kw::Blue},
        {"plain", Kw::Plain},
        {"b", Kw::Bold},
        {"i", Kw::Italic},
        {"ul", Kw::Underline},
        {"ulw", Kw::Underline},
        {"uldb", Kw::Underline},
        {"ulth", Kw::Underline},
        {"uld", Kw::UnderlineDotted},
        {"uldash", Kw::UnderlineDash},
        {"uldashd", Kw::UnderlineDashDot},
        {"uldashdd", Kw::UnderlineDashDotDot},
        {"ulwave", Kw::UnderlineWave},
        {"ulnone", Kw::UnderlineNone},
        {"strike", Kw::Strike},
        {"striked", Kw::Strike},
        {"f", Kw::Font},
        {"fs", Kw::FontSize},
        {"cf", Kw::Foreground},
        {"cb", Kw::Background},
        {"chcbpat", Kw::Background},
        {"highlight", Kw::Background},
        {"super", Kw::Super},
        {"sub", Kw::Sub},
        {"nosupersub", Kw::NoSuperSub},
        {"up", Kw::Up},
        {"dn", Kw::Down},
        {"v", Kw::Hidden},
        {"uc", Kw::Uc},
        {"u", Kw::U},
        {"pard", Kw::Pard},
        {"ql", Kw::AlignLeft},
        {"qc", Kw::AlignCenter},
        {"qr", Kw::AlignRight},
        {"qj", Kw::AlignJustify},
        {"li", Kw::LeftIndent},
        {"lin", Kw::LeftIndent},
        {"ri", Kw::RightIndent},
        {"rin", Kw::RightIndent},
        {"fi", Kw::FirstIndent},
        {"sb", Kw::SpaceBefore},
        {"sa", Kw::SpaceAfter},
        {"sl", Kw::LineSpacing},
        {"slmult", Kw::LineMultiple},
        {"tx", Kw::TabPos},
        {"tqr", Kw::TabRight},
        {"tqc", Kw::TabCenter},
        {"tqdec", Kw::TabDecimal},
        {"pagebb", Kw::PageBreakBefore},
        {"ls", Kw::ListOverride},
        {"ilvl", Kw::ListLevelNumber},
        {"par", Kw::Par},
        {"sect", Kw::Par},
        {"row", Kw::Par},
        {"nestrow", Kw::Par},
        {"line", Kw::Line},
        {"tab", Kw::Tab},
        {"page", Kw::Page},
        {"cell", Kw::Cell},
        {"nestcell", Kw::Cell},
        {"emdash", Kw::EmDash},
        {"endash", Kw::EnDash},
        {"bullet", Kw::Bullet},
        {"lquote", Kw::LQuote},
        {"rquote", Kw::RQuote},
        {"ldblquote", Kw::LDblQuote},
        {"rdblquote", Kw::RDblQuote},
        {"emspace", Kw::EmSpace},
        {"enspace", Kw::EnSpace},
        {"pngblip", Kw::PngBlip},
        {"jpegblip", Kw::JpegBlip},
        {"emfblip", Kw::OtherBlip},
        {"wmetafile", Kw::OtherBlip},
        {"dibitmap", Kw::OtherBlip},
        {"wbitmap", Kw::OtherBlip},
        {"macpict", Kw::OtherBlip},
        {"pmmetafile", Kw::OtherBlip},
        {"picw", Kw::PicW},
        {"pich", Kw::PicH},
        {"picwgoal", Kw::PicWGoal},
        {"pichgoal", Kw::PicHGoal},
        {"picscalex", Kw::PicScaleX},
        {"picscaley", Kw::PicScaleY},
        {"bin", Kw::Bin},
        {"listid", Kw::ListId},
        {"levelnfc", Kw::LevelNfc},
        {"levelnfcn", Kw::LevelNfc},
        {"levelstartat", Kw::LevelStartAt},
        {"pnlvlblt", Kw::PnBullet},
        {"pnlvlbody", Kw::PnBody},
        {"pnlvl", Kw::PnLevel},
        {"pndec", Kw::PnDecimal},
        {"pnucltr", Kw::PnUpperLetter},
        {"pnlcltr", Kw::PnLowerLetter},
        {"pnucrm", Kw::PnUpperRoman},
        {"pnlcrm", Kw::PnLowerRoman},
    };
    return table;
}

// Limits that keep hostile numbers from reaching the layout.
constexpr int kMaxTwips = 31680; // 22 inches, the largest page RTF describes
// Upper bound for \fs: 3276 half points is 1638 points.
constexpr int kMaxHalfPoints = 3276;
// Groups nested deeper than this only count up m_overflow instead of getting a State, so a file of
// endless "{" cannot grow the stack.
constexpr int kMaxGroupDepth = 512;
// Further \tx stops of one paragraph are dropped.
constexpr int kMaxTabStops = 64;

// Indents and line spacing may be negative in RTF (a hanging first line, an exact line height), so
// they are clamped on both sides: -40000 becomes -31680.
int clampTwips(int v)
{
    return std::clamp(v, -kMaxTwips, kMaxTwips);
}

// The character formatting of a group as plain values, so that equal runs can be compared and
// their QTextCharFormat cached by value.
struct CharProps
{
    int font = -1;      // index into the font table; none: the document's font
    int halfPoints = 0; // 0: the document's size
    int foreground = 0; // colour table index; 0 is "auto"
    int background = 0;
    // -1 outside links; set from the result of a HYPERLINK field.
    int link = -1; // index into m_links
    // Underline and vertical alignment hold QTextCharFormat enum values narrowed to a byte;
    // charFormat() casts them back.
    std::uint8_t underline = QTextCharFormat::NoUnderline;
    std::uint8_t vertical = QTextCharFormat::AlignNormal;
    bool bold = false;
    bool italic = false;
    bool strike = false;
    // \v: hidden text and hidden pictures are left out of the document.
    bool hidden = false;
    // Defaulted equality compares every field, so any difference starts a new run in character().
    bool operator==(const CharProps&) const = default;
};

// Mixes in every field that operator== compares, so equal properties hash alike, as unordered_map
// requires.
struct CharPropsHash
{
    std::size_t operator()(const CharProps& p) const
    {
        std::size_t h = 0;
        const auto mix = [&h](std::size_t v) { h ^= v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2); };
        mix(static_cast<std::size_t>(p.font));
        mix(static_cast<std::size_t>(p.halfPoints));
        mix(static_cast<std::size_t>(p.foreground));
        mix(static_cast<std::size_t>(p.background));
        mix(static_cast<std::size_t>(p.link));
        // The small fields share one word: underline in the low byte, vertical alignment in the
        // next, then one bit per flag.
        mix(static_cast<std::size_t>(p.underline) | static_cast<std::size_t>(p.vertical) << 8 |
            static_cast<std::size_t>(p.bold) << 16 | static_cast<std::size_t>(p.italic) << 17 |
            static_cast<std::size_t>(p.strike) << 18 | static_cast<std::size_t>(p.hidden) << 19);
        return h;
    }
};

// A tab stop in twips with its QTextOption::TabType narrowed to a byte.
struct TabStop
{
    int twips = 0;
    std::uint8_t type = QTextOption::LeftTab;
};

// Paragraph formatting in twips as read; applyParagraph() converts it when the paragraph ends, and
// \pard resets all of it.
struct ParaProps
{
    int align = 0; // 0 left, 1 centre, 2 right, 3 justified
    int left = 0;
    int right = 0;
    int first = 0;
    int before = 0;
    int after = 0;
    // \sl: a positive value is a minimum height, a negative one an exact height; with lineMultiple
    // it counts 240ths of single spacing.
    int lineSpacing = 0;
    bool lineMultiple = false;
    bool pageBreakBefore = false;
    // The type from \tqr, \tqc or \tqdec waits here for the \tx that follows it, then goes back to
    // left.
    std::uint8_t pendingTabType = QTextOption::LeftTab;
    std::vector<TabStop> tabs;
    int listOverride = 0; // \ls; 0: none
    int listLevel = 0;    // \ilvl
    int pnStyle = 0;      // old-style numbering (a QTextListFormat::Style); 0: none
    int pnLevel = 0;
};

// One group's state; openGroup() copies the enclosing one, so formatting is inherited and a
// group's changes end with it.
struct State
{
    Dest dest = Dest::Text;
    CharProps chr;
    ParaProps para;
    int uc = 1;
    bool starred = false; // the group began with \*
};

// A level of a list-table list: its \levelnfc number format and its \leveltext, whose second
// character is the glyph of a bullet.
struct ListLevel
{
    int nfc = 0;
    QString text;
};

// A list of the list table, found through the override table by its \listid.
struct ListDefinition
{
    int id = 0;
    std::vector<ListLevel> levels;
};

// The \pict being read; hex digits arrive one at a time, so a half byte waits in nibble until its
// partner comes.
struct Picture
{
    QByteArray data;
    int kind = 0; // 1 PNG, 2 JPEG, -1 another format
    // Goal size in twips, scaled by the percentages in scaleX and scaleY; 0 leaves the image at
    // its own size.
    int goalWidth = 0;
    int goalHeight = 0;
    int scaleX = 100;
    int scaleY = 100;
    bool pendingNibble = false;
    char nibble = 0;
};

// The 256 characters `\'hh` stands for.
const std::array<QChar, 256>& byteChars()
{
    // Each byte goes through the Windows-1252 conversion once; a byte that gives no character
    // becomes '?'.
    static const std::array<QChar, 256> table = [] {
        std::array<QChar, 256> t{};
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            const QString s = cp1252ToQString(std::string_view(&c, 1));
            t[static_cast<std::size_t>(b)] = s.isEmpty() ? QChar(u'?') : s.front();
        }
        return t;
    }();
    return table;
}

// -1 for anything but a hex digit; callers skip such characters.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// ASCII letters only, so a byte above 0x7F ends a control word.
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A list level's number format as the list style that shows it; 0 for none.
int styleForLevel(const ListLevel& level)
{
    // \levelnfc values: 1 to 4 are roman and alphabetic, 23 a bullet, 255 no number, and 0 like
    // any other value decimal.
    switch (level.nfc) {
    case 1:
        return QTextListFormat::ListUpperRoman;
    case 2:
        return QTextListFormat::ListLowerRoman;
    case 3:
        return QTextListFormat::ListUpperAlpha;
    case 4:
        return QTextListFormat::ListLowerAlpha;
    case 23: {
        // The bullet's glyph: Word writes "o" for circles and a Wingdings square.
        const QString& t = level.text;
        // t.at(0) is the length character, so the glyph is the second; a shorter text gives the
        // plain disc.
        const QChar c = t.size() > 1 ? t.at(1) : QChar();
        if (c == u'o' || c == QChar(0x25CB) || c == QChar(0x25E6))
            return QTextListFormat::ListCircle;
        if (c == QChar(0xF0A7) || c == QChar(0x25AA) || c == QChar(0x25A0) || c == QChar(0xA7))
            return QTextListFormat::ListSquare;
        return QTextListFormat::ListDisc;
    }
    case 255:
        return 0;
    default:
        return QTextListFormat::ListDecimal;
    }
}

// Counts pictures across all readers and threads, so every image resource name in a process is
// new.
QAtomicInteger<quint64> g_pictureSerial;

// Reads one RTF file into one document: run() reads the whole input, pageLayout() then reports the
// page it described.
class Reader
{
public:
    // m_in views rtf's bytes without copying them, so rtf must outlive the reader; the cursor
    // starts at the start of the document.
    Reader(const QByteArray& rtf, QTextDocument& document)
        : m_in(rtf.constData(), static_cast<std::size_t>(rtf.size())), m_doc(document), m_cursor(&document)
    {
    }

    void run()
    {
        // The first State is the document level: text destination and default formatting; it is
        // never popped.
        m_states.reserve(64);
        m_states.push_back(State{});
        // Every insertion of the read is grouped into one edit block.
        m_cursor.beginEditBlock();
        // Bytes are dispatched by kind: groups, control words and symbols; bare line ends are
        // layout of the file, not text.
        while (m_pos < m_in.size()) {
            const char c = m_in[m_pos++];
            if (c == '{')
                openGroup();
            else if (c == '}')
                closeGroup();
            else if (c == '\\')
                controlWord();
            else if (c == '\r' || c == '\n')
                continue;
            else
                plainByte(c);
        }
        // A truncated file leaves groups open; closing them here runs the same close-time work
        // (font names, pictures) as a real "}".
        while (m_states.size() > 1)
            closeGroup();
        // finish() runs inside the edit block, since it still inserts the last run and formats the
        // last paragraph.
        finish();
        m_cursor.endEditBlock();
    }

    std::optional<QPageLayout> pageLayout() const
    {
        // Without any page control word there is no layout, and readRtf reports none.
        if (!m_pageGiven)
            return std::nullopt;
        // RTF's own defaults for what the file leaves out: US Letter, 1.25" and 1" margins.
        double w = (m_paperWidth > 0 ? m_paperWidth : 12240) / 20.0;
        double h = (m_paperHeight > 0 ? m_paperHeight : 15840) / 20.0;
        // A page wider than tall counts as landscape even without \landscape; e.g.
        // \paperw15840\paperh12240 gives 792 by 612, stored as 612 by 792 with landscape
        // orientation.
        const bool landscape = m_landscape || w > h;
        if (w > h)
            std::swap(w, h);
        // FuzzyMatch lets a size close to a standard paper become that paper.
        const QPageSize size(QSizeF(w, h), QPageSize::Point, QString(), QPageSize::FuzzyMatch);
        const auto margin = [](int twips, int fallback) { return (twips >= 0 ? twips : fallback) / 20.0; };
        // m_margins is left, right, top, bottom while QMarginsF takes left, top, right, bottom,
        // hence indices 0, 2, 1, 3.
        const QMarginsF margins(margin(m_margins[0], 1800), margin(m_margins[2], 1440),
                                margin(m_margins[1], 1800), margin(m_margins[3], 1440));
        return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margins,
                           QPageLayout::Point);
    }

private:
    // The innermost open group; m_states is never empty during run(), since closeGroup() keeps the
    // document level.
    State& state() { return m_states.back(); }

    // --- groups -------------------------------------------------------------

    void openGroup()
    {
        // Past the limit, groups only count up; their content is read under the deepest stored
        // group's state.
        if (m_overflow > 0 || m_states.size() >= kMaxGroupDepth) {
            ++m_overflow;
            return;
        }
        // Text gathered so far belongs to the outer formatting, so it is inserted before the state
        // can change.
        flushText();
        State next = state();
        // \* applies only to the group it stands in and is not inherited.
        next.starred = false;
        if (next.dest == Dest::Pict || next.dest == Dest::Pn || next.dest == Dest::LevelText)
            next.dest = Dest::Skip; // nothing inside these is ours
        m_states.push_back(std::move(next));
        m_skipChars = 0;
    }

    void closeGroup()
    {
        // Each "}" first closes the groups that were only counted.
        if (m_overflow > 0) {
            --m_overflow;
            return;
        }
        if (m_states.size() <= 1)
            return; // stray "}"
        // The group's pending run is inserted with the group's own formatting before it is popped.
        flushText();
        const State closed = std::move(m_states.back());
        m_states.pop_back();
        m_skipChars = 0;
        // Close-time work depends on the destination that just ended and looks at the state it
        // returns to.
        switch (closed.dest) {
        case Dest::FontTable:
            // The last font entry may end without ";".
            storeFontName();
            break;
        case Dest::Pict:
            // A picture inside a skipped group is dropped; m_picture is reset either way.
            if (state().dest == Dest::Text)
                insertPicture(closed.chr);
            m_picture = Picture{};
            break;
        case Dest::Pn:
            // The \pn settings gathered in the group pass to the paragraph properties of the group
            // around it.
            if (state().dest == Dest::Text) {
                state().para.pnStyle = m_pnStyle;
                state().para.pnLevel = m_pnLevel;
            }
            break;
        case Dest::LevelText:
            // The level text goes to the most recently opened level of the most recent list.
            if (!m_listDefinitions.empty() && !m_listDefinitions.back().levels.empty())
                m_listDefinitions.back().levels.back().text = m_levelText;
            break;
        default:
            break;
        }
    }

    // --- control words --------------------------------------------------------

    void controlWord()
    {
        // A lone "\" at the end of input is ignored.
        if (m_pos >= m_in.size())
            return;
        const char c = m_in[m_pos];
        // A non-letter after "\" makes a one-character control symbol.
        if (!isLetter(c)) {
            ++m_pos;
            controlSymbol(c);
            return;
        }
        const std::size_t start = m_pos;
        // Words are cut at 32 letters; any further letters are then read as text.
        while (m_pos < m_in.size() && isLetter(m_in[m_pos]) && m_pos - start < 32)
            ++m_pos;
        const std::string_view word(m_in.data() + start, m_pos - start);
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // A "-" counts as a sign only when a digit follows it.
        if (m_pos < m_in.size() && m_in[m_pos] == '-' && m_pos + 1 < m_in.size() &&
            isDigit(m_in[m_pos + 1])) {
            negative = true;
            ++m_pos;
        }
        int digits = 0;
        while (m_pos < m_in.size() && isDigit(m_in[m_pos])) {
            // Only the first ten digits count, so the value fits in long long; the rest are still
            // consumed. \fs99999999999 reads 9999999999 and is then clamped to 2147483647.
            if (digits++ < 10)
                param = param * 10 + (m_in[m_pos] - '0');
            ++m_pos;
            hasParam = true;
        }
        // One space after a control word is its delimiter, not text.
        if (m_pos < m_in.size() && m_in[m_pos] == ' ')
            ++m_pos;
        param = std::clamp(negative ? -param : param, -2147483647LL, 2147483647LL);
        const int value = static_cast<int>(param);

        const auto& table = keywords();
        const auto it = table.find(word);
        State& s = state();
        if (s.starred) {
            s.starred = false;
            // An optional destination this reader does not know: skip it whole.
            if (it == table.end() || !isDestination(it->second)) {
                s.dest = Dest::Skip;
                return;
            }
        }
        // Handled before the skip test so that binary data is stepped over even in skipped groups;
        // otherwise its bytes could be taken for braces and backslashes.
        if (word == "bin") {
            // Raw bytes follow; they are passed over wherever they stand.
            binary(hasParam ? value : 0);
            return;
        }
        if (s.dest == Dest::Skip)
            return;
        if (m_skipChars > 0 && word != "u") {
            // A control word stands in for a character of a \u fallback; another
            // \u never does (writers that leave out the fallback follow it with one).
            --m_skipChars;
            // A destination word takes effect even while fallback characters are pending.
            if (it == table.end() || !isDestination(it->second))
                return;
        }
        // Words not in the table, without \*, are ignored.
        if (it == table.end())
            return;
        apply(it->second, hasParam, value);
    }

    // The Kw values that set a group's destination; used for \* and for fallback skipping.
    static bool isDestination(Kw k)
    {
        switch (k) {
        case Kw::SkipDest:
        case Kw::TextDest:
        case Kw::FontTable:
        case Kw::ColorTable:
        case Kw::Pict:
        case Kw::Field:
        case Kw::FldInst:
        case Kw::FldRslt:
        case Kw::ListTable:
        case Kw::List:
        case Kw::ListLevel:
        case Kw::LevelText:
        case Kw::ListOverrideTable:
        case Kw::Pn:
            return true;
        default:
            return false;
        }
    }

    void controlSymbol(char c)
    {
        State& s = state();
        switch (c) {
        // Marks the group so that the next control word decides whether it is skipped.
        case '*':
            s.starred = true;
            return;
        case '\'': {
            // A \' cut off by the end of input ends reading.
            if (m_pos + 2 > m_in.size()) {
                m_pos = m_in.size();
                return;
            }
            const int hi = hexValue(m_in[m_pos]);
            const int lo = hexValue(m_in[m_pos + 1]);
            m_pos += 2;
            // A malformed hex pair is consumed and gives nothing.
            if (hi < 0 || lo < 0)
                return;
            // Tested only after both digits are consumed, so a skipped \'hh never leaves its
            // digits behind as text.
            if (m_skipChars > 0) {
                --m_skipChars;
                return;
            }
            // \'e9 gives index 14 * 16 + 9 = 233 in the byte table.
            character(byteChars()[static_cast<std::size_t>(hi * 16 + lo)]);
            return;
        }
        // A backslash before a line end is a paragraph mark in RTF.
        case '\r':
        case '\n':
            if (m_skipChars > 0) {
                --m_skipChars;
                return;
            }
            if (s.dest == Dest::Text)
                paragraphEnd();
            return;
        default:
            break;
        }
        // Every other symbol stands for one character, so it uses up a pending fallback character.
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        switch (c) {
        case '~':
            character(QChar(0x00A0));
            break;
        case '-':
            character(QChar(0x00AD));
            break;
        case '_':
            character(QChar(0x2011));
            break;
        case '\\':
        case '{':
        case '}':
            character(QLatin1Char(c));
            break;
        case '\t':
            character(QLatin1Char('\t'));
            break;
        default:
            break;
        }
    }

    // Carries out one looked-up control word on the innermost group; hasParam tells "\b" from
    // "\b0".
    void apply(Kw k, bool hasParam, int value)
    {
        State& s = state();
        CharProps& chr = s.chr;
        ParaProps& para = s.para;
        // Toggles are on without a number and off only for 0: \b and \b1 set bold, \b0 clears it.
        const bool on = !hasParam || value != 0;
        switch (k) {
        // destinations
        case Kw::SkipDest:
            s.dest = Dest::Skip;
            break;
        case Kw::TextDest:
        case Kw::FldRslt:
            // \fldrslt, \result and the like show only when the enclosing group is text; inside a
            // skipped group they stay skipped.
            s.dest = m_states.size() > 1 && m_states[m_states.size() - 2].dest == Dest::Text ? Dest::Text
                                                                                             : Dest::Skip;
            // The result of a HYPERLINK field carries a new link index; other fields keep the link
            // already in force.
            if (k == Kw::FldRslt && s.dest == Dest::Text)
                chr.link = linkOfField();
            break;
        case Kw::FontTable:
            s.dest = Dest::FontTable;
            break;
        case Kw::ColorTable:
            s.dest = Dest::ColorTable;
            // An entry closed by ";" before any component is then the invalid, auto colour.
            m_colorStarted = false;
            break;
        case Kw::Pict:
            s.dest = Dest::Pict;
            // A new picture starts with no data and a scale of 100 percent.
            m_picture = Picture{};
            break;
        case Kw::Field:
            // A \field resets the instruction, so an earlier field's text cannot make this one a
            // link.
            m_fieldInstruction.clear();
            break;
        case Kw::FldInst:
            s.dest = Dest::FieldInst;
            m_fieldInstruction.clear();
            break;
        case Kw::ListTable:
            s.dest = Dest::ListTable;
            break;
        case Kw::List:
            if (s.dest == Dest::ListTable)
                m_listDefinitions.push_back(ListDefinition{});
            break;
        case Kw::ListLevel:
            // At most nine levels per list are kept, matching \ilvl's range of 0 to 8.
            if (s.dest == Dest::ListTable && !m_listDefinitions.empty() &&
                m_listDefinitions.back().levels.size() < 9)
                m_listDefinitions.back().levels.push_back(ListLevel{});
            break;
        case Kw::LevelText:
            // \leveltext outside the list table is skipped.
            if (s.dest == Dest::ListTable) {
                s.dest = Dest::LevelText;
                m_levelText.clear();
            } else {
                s.dest = Dest::Skip;
            }
            break;
        case Kw::ListOverrideTable:
            s.dest = Dest::ListOverrides;
            break;
        case Kw::Pn:
            if (s.dest == Dest::Text) {
                s.dest = Dest::Pn;
                // A \pn group starts as decimal numbering at level 0 unless its words say
                // otherwise.
                m_pnStyle = QTextListFormat::ListDecimal;
                m_pnLevel = 0;
            } else {
                s.dest = Dest::Skip;
            }
            break;
        // document
        case Kw::Deff:
            m_defaultFont = value;
            break;
        case Kw::PaperW:
            // Any page word makes pageLayout() report a page, with RTF's defaults for what is left
            // out.
            m_paperWidth = std::clamp(value, 0, kMaxTwips);
            m_pageGiven = true;
            break;
        case Kw::PaperH:
            m_paperHeight = std::clamp(value, 0, kMaxTwips);
            m_pageGiven = true;
            break;
        case Kw::MargL:
        case Kw::MargR:
        case Kw::MargT:
        case Kw::MargB:
            // MargL to MargB follow the order of m_margins, so the offset from MargL is the index:
            // \margt is 2. Each margin is kept within half the largest page.
            m_margins[static_cast<std::size_t>(static_cast<int>(k) - static_cast<int>(Kw::MargL))] =
                std::clamp(value, 0, kMaxTwips / 2);
            m_pageGiven = true;
            break;
        case Kw::Landscape:
            m_landscape = true;
            m_pageGiven = true;
            break;
        case Kw::Red:
        case Kw::Green:
        case Kw::Blue:
            // Components count only in the colour table; they build m_color until the next ";".
            if (s.dest == Dest::ColorTable) {
                const int v = std::clamp(value, 0, 255);
                if (k == Kw::Red)
                    m_color.setRed(v);
                else if (k == Kw::Green)
                    m_color.setGreen(v);
                else
                    m_color.setBlue(v);
                m_colorStarted = true;
            }
            break;
        // lists
        case Kw::ListId:
            // \listid names the list being defined or, in the override table, the list the next
            // \ls maps to.
            if (s.dest == Dest::ListTable && !m_listDefinitions.empty())
                m_listDefinitions.back().id = value;
            else if (s.dest == Dest::ListOverrides)
                m_overrideListId = value;
            break;
        case Kw::ListOverride:
            // In the override table \ls registers its number for the last \listid; elsewhere it
            // puts the paragraph in that override's list, a negative number counting as none.
            if (s.dest == Dest::ListOverrides)
                m_overrides[value] = m_overrideListId;
            else
                para.listOverride = std::max(0, value);
            break;
        case Kw::LevelNfc:
            if (s.dest == Dest::ListTable && !m_listDefinitions.empty() &&
                !m_listDefinitions.back().levels.empty())
                m_listDefinitions.back().levels.back().nfc = value;
            break;
        case Kw::LevelStartAt:
            break;
        case Kw::PnBullet:
            m_pnStyle = QTextListFormat::ListDisc;
            break;
        case Kw::PnBody:
            // \pnlvlbody turns a bullet back into numbers; other styles stay.
            if (m_pnStyle == QTextListFormat::ListDisc)
                m_pnStyle = QTextListFormat::ListDecimal;
            break;
        case Kw::PnLevel:
            // \pnlvl counts from 1 and list levels from 0: \pnlvl3 gives level 2.
            m_pnLevel = std::clamp(value - 1, 0, 8);
            break;
        case Kw::PnDecimal:
            m_pnStyle = QTextListFormat::ListDecimal;
            break;
        case Kw::PnUpperLetter:
            m_pnStyle = QTextListFormat::ListUpperAlpha;
            break;
        case Kw::PnLowerLetter:
            m_pnStyle = QTextListFormat::ListLowerAlpha;
            break;
        case Kw::PnUpperRoman:
            m_pnStyle = QTextListFormat::ListUpperRoman;
            break;
        case Kw::PnLowerRoman:
            m_pnStyle = QTextListFormat::ListLowerRoman;
            break;
        // pictures
        case Kw::PngBlip:
            m_picture.kind = 1;
            break;
        case Kw::JpegBlip:
            m_picture.kind = 2;
            break;
        case Kw::OtherBlip:
            m_picture.kind = -1;
            break;
        case Kw::PicW:
        case Kw::PicH:
            break;
        case Kw::PicWGoal:
            // Goal sizes are in twips and kept within the largest page.
            m_picture.goalWidth = std::clamp(value, 0, kMaxTwips);
            break;
        case Kw::PicHGoal:
            m_picture.goalHeight = std::clamp(value, 0, kMaxTwips);
            break;
        case Kw::PicScaleX:
            m_picture.scaleX = std::clamp(value, 1, 1000);
            break;
        case Kw::PicScaleY:
            m_picture.scaleY = std::clamp(value, 1, 1000);
            break;
        case Kw::Bin:
            break;
        // character formatting
        case Kw::Plain: {
            const int link = chr.link; // a field's result stays a link
            chr = CharProps{};
            chr.link = link;
            break;
        }
        case Kw::Bold:
            chr.bold = on;
            break;
        case Kw::Italic:
            chr.italic = on;
            break;
        case Kw::Underline:
            chr.underline = on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline;
            break;
        case Kw::UnderlineDotted:
            chr.underline = on ? QTextCharFormat::DotLine : QTextCharFormat::NoUnderline;
            break;
        case Kw::UnderlineDash:
            chr.underline = on ? QTextCharFormat::DashUnderline : QTextCharFormat::NoUnderline;
            break;
        case Kw::UnderlineDashDot:
            chr.underline = on ? QTextCharFormat::DashDotLine : QTextCharFormat::NoUnderline;
            break;
        case Kw::UnderlineDashDotDot:
            chr.underline = on ? QTextCharFormat::DashDotDotLine : QTextCharFormat::NoUnderline;
            break;
        case Kw::UnderlineWave:
            chr.underline = on ? QTextCharFormat::WaveUnderline : QTextCharFormat::NoUnderline;
            break;
        case Kw::UnderlineNone:
            chr.underline = QTextCharFormat::NoUnderline;
            break;
        case Kw::Strike:
            chr.strike = on;
            break;
        case Kw::Font:
            if (s.dest == Dest::FontTable) {
                storeFontName();
                // In the font table \f starts an entry: the previous entry is stored first, then
                // the number waits for the name that follows.
                m_tableFont = value;
            } else {
                chr.font = value;
            }
            break;
        case Kw::FontSize:
            // A bare \fs gives 24 half points (12 pt); a number is kept between 1 pt and 1638 pt.
            chr.halfPoints = hasParam ? std::clamp(value, 2, kMaxHalfPoints) : 24;
            break;
        case Kw::Foreground:
            // A negative colour index counts as auto.
            chr.foreground = std::max(0, value);
            break;
        case Kw::Background:
            chr.background = std::max(0, value);
            break;
        case Kw::Super:
            chr.vertical = QTextCharFormat::AlignSuperScript;
            break;
        case Kw::Sub:
            chr.vertical = QTextCharFormat::AlignSubScript;
            break;
        case Kw::NoSuperSub:
            chr.vertical = QTextCharFormat::AlignNormal;
            break;
        case Kw::Up:
            chr.vertical =
                (!hasParam || value > 0) ? QTextCharFormat::AlignSuperScript : QTextCharFormat::AlignNormal;
            break;
        case Kw::Down:
            chr.vertical =
                (!hasParam || value > 0) ? QTextCharFormat::AlignSubScript : QTextCharFormat::AlignNormal;
            break;
        case Kw::Hidden:
            chr.hidden = on;
            break;
        case Kw::Uc:
            s.uc = std::clamp(value, 0, 10);
            break;
        case Kw::U:
            unicode(value);
            break;
        // paragraph formatting
        case Kw::Pard:
            // \pard resets alignment, indents, tabs and list membership, but not the character
            // formatting.
            para = ParaProps{};
            break;
        case Kw::AlignLeft:
            para.align = 0;
            break;
        case Kw::AlignCenter:
            para.align = 1;
            break;
        case Kw::AlignRight:
            para.align = 2;
            break;
        case Kw::AlignJustify:
            para.align = 3;
            break;
        case Kw::LeftIndent:
            para.left = clampTwips(value);
            break;
        case Kw::RightIndent:
            para.right = clampTwips(value);
            break;
        case Kw::FirstIndent:
            para.first = clampTwips(value);
            break;
        case Kw::SpaceBefore:
            para.before = std::clamp(value, 0, kMaxTwips);
            break;
        case Kw::SpaceAfter:
            para.after = std::clamp(value, 0, kMaxTwips);
            break;
        case Kw::LineSpacing:
            para.lineSpacing = clampTwips(value);
            break;
        case Kw::LineMultiple:
            para.lineMultiple = on;
            break;
        case Kw::TabRight:
            para.pendingTabType = QTextOption::RightTab;
            break;
        case Kw::TabCenter:
            para.pendingTabType = QTextOption::CenterTab;
            break;
        case Kw::TabDecimal:
            para.pendingTabType = QTextOption::DelimiterTab;
            break;
        case Kw::TabPos:
            // At most kMaxTabStops per paragraph; the pending type is used up either way.
            if (para.tabs.size() < kMaxTabStops)
                para.tabs.push_back(TabStop{std::clamp(value, 0, kMaxTwips), para.pendingTabType});
            para.pendingTabType = QTextOption::LeftTab;
            break;
        case Kw::PageBreakBefore:
            para.pageBreakBefore = on;
            break;
        case Kw::ListLevelNumber:
            para.listLevel = std::clamp(value, 0, 8);
            break;
        // characters and breaks
        case Kw::Par:
            // \par, \sect and table rows end a paragraph only in text; in a table destination they
            // do nothing.
            if (s.dest == Dest::Text)
                paragraphEnd();
            break;
        case Kw::Line:
            character(QChar(QChar::LineSeparator));
            break;
        case Kw::Tab:
        // Table cells become tabs, so each table row reads as one tab-separated paragraph.
        case Kw::Cell:
            character(QLatin1Char('\t'));
            break;
        case Kw::Page:
            if (s.dest == Dest::Text)
                pageBreak();
            break;
        case Kw::EmDash:
            character(QChar(0x2014));
            break;
        case Kw::EnDash:
            character(QChar(0x2013));
            break;
        case Kw::Bullet:
            character(QChar(0x2022));
            break;
        case Kw::LQuote:
            character(QChar(0x2018));
            break;
        case Kw::RQuote:
            character(QChar(0x2019));
            break;
        case Kw::LDblQuote:
            character(QChar(0x201C));
            break;
        case Kw::RDblQuote:
            character(QChar(0x201D));
            break;
        case Kw::EmSpace:
            character(QChar(0x2003));
            break;
        case Kw::EnSpace:
            character(QChar(0x2002));
            break;
        }
    }

    // --- characters -------------------------------------------------------------

    void plainByte(char c)
    {
        State& s = state();
        // Skipped groups drop their bytes before these could use up fallback characters.
        if (s.dest == Dest::Skip)
            return;
        if (m_skipChars > 0) {
            --m_skipChars;
            return;
        }
        // In a picture, hex digits are the data.
        if (s.dest == Dest::Pict) {
            pictureHex(c);
            return;
        }
        if (s.dest == Dest::ColorTable) {
            // Each ";" ends one entry: "{\colortbl;\red255\green0\blue0;}" gives entry 0 invalid
            // (auto) and entry 1 red, so \cf1 colours text red.
            if (c == ';') {
                m_colors.push_back(m_colorStarted ? m_color : QColor());
                // Components an entry does not name count as 0.
                m_color = QColor(0, 0, 0);
                m_colorStarted = false;
            }
            return;
        }
        if (c == '\t') {
            character(QLatin1Char('\t'));
            return;
        }
        // Other control bytes in the file are not text.
        if (static_cast<unsigned char>(c) < 0x20)
            return;
        // Plain bytes are Windows-1252 text and map through the same table as \'hh.
        character(byteChars()[static_cast<unsigned char>(c)]);
    }

    void unicode(int value)
    {
        // The fallback count is set before any early return, so the fallback is skipped even for a
        // value that gives nothing.
        m_skipChars = state().uc;
        if (value < 0)
            value += 65536;
        if (value < 0 || value > 0xFFFF)
            return;
        const QChar ch(static_cast<char16_t>(value));
        if (ch.isHighSurrogate()) {
            m_highSurrogate = ch;
            return;
        }
        if (ch.isLowSurrogate()) {
            if (!m_highSurrogate.isNull()) {
                const QChar high = m_highSurrogate;
                m_highSurrogate = QChar();
                character(high, true);
                character(ch, true);
            }
            return;
        }
        character(ch);
    }

    // Routes one decoded character to the current destination; in text it joins the current run,
    // or starts a new one when the formatting changed.
    void character(QChar ch, bool pairHalf = false)
    {
        if (!pairHalf)
            m_highSurrogate = QChar(); // a lone half of a pair is dropped
        State& s = state();
        // Controls, and the characters a document uses for its own structure,
        // are no text (nor part of a font's name); a list level's text starts
        // with its length as a control character.
        if (s.dest != Dest::LevelText &&
            ((ch.category() == QChar::Other_Control && ch != u'\t') ||
             ch == QChar::ObjectReplacementCharacter || ch == QChar::ParagraphSeparator ||
             ch == QChar(0xFDD0) || ch == QChar(0xFDD1)))
            return;
        switch (s.dest) {
        case Dest::Text:
            break;
        case Dest::FontTable:
            if (ch == u';')
                storeFontName();
            else
                m_fontName += ch;
            return;
        case Dest::FieldInst:
            if (m_fieldInstruction.size() < 4096)
                m_fieldInstruction += ch;
            return;
        case Dest::LevelText:
            if (m_levelText.size() < 64)
                m_levelText += ch;
            return;
        default:
            return;
        }
        // Hidden text is dropped only here, after the destination switch, so hidden characters
        // still count in tables and field instructions.
        if (s.chr.hidden)
            return;
        // A run holds characters of one CharProps; a change inserts the run under its old
        // properties first.
        if (m_text.isEmpty() || !(m_textProps == s.chr)) {
            flushText();
            m_textProps = s.chr;
        }
        // The block a paragraph mark left pending opens only now, so a file ending in \par gets no
        // empty last paragraph.
        ensureBlock();
        m_text += ch;
    }

    void binary(int count)
    {
        // The count is limited to what is left of the input; a negative count skips nothing.
        const std::size_t n = std::min(static_cast<std::size_t>(std::max(count, 0)), m_in.size() - m_pos);
        // Bytes are appended only in a picture and only while it holds less than 64 MiB; otherwise
        // they are just stepped over.
        if (state().dest == Dest::Pict && m_picture.data.size() < (64 << 20))
            m_picture.data.append(m_in.data() + m_pos, static_cast<qsizetype>(n));
        m_pos += n;
    }

    void pictureHex(char c)
    {
        // Any non-hex byte, such as a space, is ignored.
        const int v = hexValue(c);
        if (v < 0)
            return;
        if (!m_picture.pendingNibble) {
            m_picture.nibble = static_cast<char>(v);
            m_picture.pendingNibble = true;
            return;
        }
        m_picture.pendingNibble = false;
        // The first byte reserves room for the rest of the input, at most 1 MiB, to spare
        // reallocations.
        if (m_picture.data.isEmpty())
            m_picture.data.reserve(
                static_cast<qsizetype>(std::min<std::size_t>(m_in.size() - m_pos, 1 << 20)));
        // The digits "8" then "9" give the byte 0x89.
        m_picture.data.append(static_cast<char>((m_picture.nibble << 4) | v));
    }

    // --- tables -----------------------------------------------------------------

    void storeFontName()
    {
        // An entry without a number or name is dropped; at most 4096 fonts are kept, and a
        // repeated number keeps its first name.
        const QString name = m_fontName.trimmed();
        if (m_tableFont >= 0 && !name.isEmpty() && m_fonts.size() < 4096)
            m_fonts.emplace(m_tableFont, name);
        m_fontName.clear();
        // Reset, so later text cannot attach to the same number.
        m_tableFont = -1;
    }

    int linkOfField()
    {
        // HYPERLINK "address" [switches]; other fields count by their result only.
        const QString inst = m_fieldInstruction.trimmed();
        if (!inst.startsWith(QLatin1String("HYPERLINK"), Qt::CaseInsensitive))
            return state().chr.link;
        // The address is what stands in quotes; without a closing quote it is the first word after
        // the nine letters of HYPERLINK.
        const qsizetype open = inst.indexOf(u'"');
        const qsizetype close = open < 0 ? -1 : inst.indexOf(u'"', open + 1);
        QString href =
            close > open ? inst.mid(open + 1, close - open - 1) : inst.mid(9).trimmed().section(u' ', 0, 0);
        // An empty address keeps the link already in force instead of adding one.
        if (href.isEmpty())
            return state().chr.link;
        // Each link field adds its address once; CharProps carries only the index.
        m_links.push_back(href);
        return static_cast<int>(m_links.size()) - 1;
    }

    // --- the document -------------------------------------------------------------

    const QTextCharFormat& charFormat(const CharProps& p)
    {
        // A file has few formats, each used many times.
        const auto known = m_formats.find(p);
        if (known != m_formats.end())
            return known->second;
        // The cache is dropped whole past 4096 entries, so a file with ever new formats cannot
        // grow it without bound.
        if (m_formats.size() > 4096)
            m_formats.clear();
        QTextCharFormat f;
        if (p.bold)
            f.setFontWeight(QFont::Bold);
        if (p.italic)
            f.setFontItalic(true);
        if (p.underline != QTextCharFormat::NoUnderline)
            f.setUnderlineStyle(static_cast<QTextCharFormat::UnderlineStyle>(p.underline));
        if (p.strike)
            f.setFontStrikeOut(true);
        // A font number missing from the table leaves the family to the document default.
        if (p.font >= 0) {
            const auto it = m_fonts.find(p.font);
            if (it != m_fonts.end())
                f.setFontFamilies(QStringList{it->second});
        }
        // Half points to points: \fs24 gives 12 pt.
        if (p.halfPoints > 0)
            f.setFontPointSize(p.halfPoints / 2.0);
        // Index 0 and invalid (auto) entries leave the colour unset.
        if (p.foreground > 0 && p.foreground < static_cast<int>(m_colors.size()) &&
            m_colors[static_cast<std::size_t>(p.foreground)].isValid())
            f.setForeground(m_colors[static_cast<std::size_t>(p.foreground)]);
        if (p.background > 0 && p.background < static_cast<int>(m_colors.size()) &&
            m_colors[static_cast<std::size_t>(p.background)].isValid())
            f.setBackground(m_colors[static_cast<std::size_t>(p.background)]);
        if (p.vertical != QTextCharFormat::AlignNormal)
            f.setVerticalAlignment(static_cast<QTextCharFormat::VerticalAlignment>(p.vertical));
        if (p.link >= 0 && p.link < static_cast<int>(m_links.size())) {
            f.setAnchor(true);
            f.setAnchorHref(m_links[static_cast<std::size_t>(p.link)]);
        }
        // The returned reference stays valid until the cache is cleared, since unordered_map keeps
        // element references across rehashing.
        return m_formats.emplace(p, std::move(f)).first->second;
    }

    // Inserts the current run at the cursor with its cached format.
    void flushText()
    {
        if (m_text.isEmpty())
            return;
        m_cursor.insertText(m_text, charFormat(m_textProps));
        m_text.clear();
        // Recorded for pageBreak(), which ends only paragraphs that have content.
        m_blockHasContent = true;
    }

    // Opens the block a paragraph mark left pending, with empty formats; applyParagraph() formats
    // it when it ends.
    void ensureBlock()
    {
        if (!m_pendingBlock)
            return;
        m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
        m_pendingBlock = false;
        m_blockHasContent = false;
    }

    // Formats the block just ended with the current paragraph properties and leaves the next block
    // to be opened by the next content; ensureBlock() first means two marks in a row give an empty
    // paragraph between them.
    void paragraphEnd()
    {
        flushText();
        ensureBlock();
        applyParagraph();
        m_pendingBlock = true;
    }

    // A \page inside a paragraph with content ends it first, so the break falls before the next
    // paragraph.
    void pageBreak()
    {
        flushText();
        if (!m_pendingBlock && m_blockHasContent)
            paragraphEnd();
        m_pageBreakNext = true;
    }

    void finish()
    {
        flushText();
        // The last paragraph mark of a file ends its last paragraph; nothing follows it.
        if (!m_pendingBlock)
            applyParagraph();
        // The reader set the fonts of the text; the default is RTF's: the
        // file's default font at 12 points.
        QFont font = m_doc.defaultFont();
        // \deff names the font of the document default; m_defaultFont is 0 when the file has no
        // \deff.
        const auto it = m_fonts.find(m_defaultFont);
        if (it != m_fonts.end())
            font.setFamilies(QStringList{it->second});
        // 12 pt even when the file names no size, RTF's default of \fs24.
        font.setPointSizeF(12.0);
        m_doc.setDefaultFont(font);
    }

    // A list style (a QTextListFormat::Style value, 0 for no list) and a 0-based level.
    struct ListChoice
    {
        int style = 0;
        int level = 0;
    };

    ListChoice listChoice(const ParaProps& p) const
    {
        // \ls takes precedence over old-style \pn numbering.
        if (p.listOverride > 0) {
            const auto o = m_overrides.find(p.listOverride);
            // An \ls without an override entry maps to list id 0.
            const int listId = o != m_overrides.end() ? o->second : 0;
            const auto def = std::find_if(m_listDefinitions.begin(), m_listDefinitions.end(),
                                          [&](const ListDefinition& d) { return d.id == listId; });
            // A list that cannot be found still shows its items as bullets at their level.
            if (def == m_listDefinitions.end() || def->levels.empty())
                return {QTextListFormat::ListDisc, p.listLevel};
            // A level beyond the list's own levels uses its last one: \ilvl5 in a three-level list
            // reads level 2.
            const std::size_t level =
                std::min<std::size_t>(static_cast<std::size_t>(p.listLevel), def->levels.size() - 1);
            return {styleForLevel(def->levels[level]), p.listLevel};
        }
        if (p.pnStyle != 0)
            return {p.pnStyle, p.pnLevel};
        return {};
    }

    // Sets the block format of the paragraph just ended and adds it to a list when its properties
    // call for one.
    void applyParagraph()
    {
        const ParaProps& p = state().para;
        const ListChoice list = listChoice(p);
        QTextBlockFormat f;
        switch (p.align) {
        case 1:
            f.setAlignment(Qt::AlignHCenter);
            break;
        case 2:
            f.setAlignment(Qt::AlignRight);
            break;
        case 3:
            f.setAlignment(Qt::AlignJustify);
            break;
        default:
            break;
        }
        // In a list the list's indent takes the place of the paragraph's
        // hanging indent; what goes beyond it is kept.
        const int leftBase = list.style != 0 ? 720 * (list.level + 1) : 0;
        const int firstBase = -360;
        const int left = std::max(0, p.left - leftBase);
        // The editor never makes a list item's indent negative.
        const int first = list.style != 0 ? std::max(0, p.first - firstBase) : p.first;
        // Zero values stay unset, so the block keeps Qt's defaults.
        if (left != 0)
            f.setLeftMargin(left / kTwipsPerPixel);
        if (first != 0)
            f.setTextIndent(first / kTwipsPerPixel);
        if (p.right != 0)
            f.setRightMargin(p.right / kTwipsPerPixel);
        if (p.before != 0)
            f.setTopMargin(p.before / kTwipsPerPixel);
        if (p.after != 0)
            f.setBottomMargin(p.after / kTwipsPerPixel);
        if (p.lineSpacing != 0) {
            if (p.lineMultiple) {
                // 240 is single spacing, so only other values set a proportional height:
                // \sl360\slmult1 gives 150 percent.
                if (p.lineSpacing > 0 && p.lineSpacing != 240)
                    f.setLineHeight(p.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
            } else if (p.lineSpacing > 0) {
                // \sl without \slmult: positive is a minimum height, negative an exact one, e.g.
                // \sl-300 fixes lines at 20 px.
                f.setLineHeight(p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
            } else {
                f.setLineHeight(-p.lineSpacing / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
            }
        }
        if (!p.tabs.empty()) {
            QList<QTextOption::Tab> tabs;
            for (const TabStop& t : p.tabs) {
                QTextOption::Tab tab(t.twips / kTwipsPerPixel, static_cast<QTextOption::TabType>(t.type));
                if (t.type == QTextOption::DelimiterTab)
                    tab.delimiter = u'.';
                tabs.append(tab);
            }
            f.setTabPositions(tabs);
        }
        // Either \pagebb or a preceding \page puts a break before this block.
        if (p.pageBreakBefore || m_pageBreakNext)
            f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // Cleared by every paragraph, so a \page affects only the next one.
        m_pageBreakNext = false;
        m_cursor.setBlockFormat(f);

        if (list.style == 0) {
            // A paragraph outside lists also ends the run of old-style numbering, so the next
            // numbered paragraph starts a fresh list.
            m_pnList = nullptr;
            return;
        }
        QTextList** slot = nullptr;
        if (p.listOverride > 0) {
            // Each override number and level gets its own QTextList for the rest of the file,
            // keyed override << 8 | level, so items of one list separated by other paragraphs
            // continue its numbering.
            slot = &m_lists[(static_cast<long long>(p.listOverride) << 8) | list.level];
            m_pnList = nullptr;
        } else {
            // Old-style numbering has no list identity: neighbours of one kind form a list.
            const long long key = (static_cast<long long>(list.style) << 8) | list.level;
            // A different style or level starts a new old-style list.
            if (key != m_pnKey)
                m_pnList = nullptr;
            m_pnKey = key;
            slot = &m_pnList;
        }
        if (*slot) {
            (*slot)->add(m_cursor.block());
        } else {
            QTextListFormat lf;
            lf.setStyle(static_cast<QTextListFormat::Style>(list.style));
            // QTextListFormat indents count from 1, so level 0 is indent 1.
            lf.setIndent(list.level + 1);
            *slot = m_cursor.createList(lf);
        }
    }

    // Adds the finished picture as an image resource and inserts it at the cursor with the picture
    // group's character format.
    void insertPicture(const CharProps& chr)
    {
        const Picture& pic = m_picture;
        if (chr.hidden || pic.kind <= 0 || pic.data.isEmpty())
            return;
        // Only data that is what it claims to be reaches the image loaders.
        const bool png = pic.kind == 1 && pic.data.startsWith("\x89PNG\r\n\x1a\n");
        const bool jpeg = pic.kind == 2 && pic.data.startsWith("\xFF\xD8\xFF");
        // Other formats (metafiles, bitmaps) and data that does not match its claimed format are
        // dropped.
        if (!png && !jpeg)
            return;
        flushText();
        ensureBlock();
        // A name unique in the process keeps pictures of one document, or of several, from
        // replacing each other's resources.
        const QUrl name(QStringLiteral("rtf-picture:%1").arg(++g_pictureSerial));
        m_doc.addResource(QTextDocument::ImageResource, name, pic.data);
        QTextImageFormat f;
        f.merge(charFormat(chr));
        f.setName(name.toString());
        if (pic.goalWidth > 0)
            f.setWidth(pic.goalWidth * (pic.scaleX / 100.0) / kTwipsPerPixel);
        if (pic.goalHeight > 0)
            f.setHeight(pic.goalHeight * (pic.scaleY / 100.0) / kTwipsPerPixel);
        m_cursor.insertImage(f);
        m_blockHasContent = true;
    }

    // A view into the caller's bytes (see the constructor).
    std::string_view m_in;
    std::size_t m_pos = 0;
    QTextDocument& m_doc;
    QTextCursor m_cursor;
    std::vector<State> m_states;
    int m_overflow = 0;  // groups opened beyond the depth limit
    int m_skipChars = 0; // fallback characters after \u still to skip
    QChar m_highSurrogate;

    // The run not yet inserted, and the character properties it was gathered under.
    QString m_text;
    CharProps m_textProps;
    std::unordered_map<CharProps, QTextCharFormat, CharPropsHash> m_formats;
    // A paragraph mark ended the last block; the next content opens a new one.
    bool m_pendingBlock = false;
    // Whether the current block received text or a picture; decides whether \page must end it
    // first.
    bool m_blockHasContent = false;
    bool m_pageBreakNext = false;

    // Font table: number to family name.
    std::map<int, QString> m_fonts;
    QString m_fontName;
    int m_tableFont = -1;
    int m_defaultFont = 0;
    // Colour table in file order; invalid entries stand for auto.
    std::vector<QColor> m_colors;
    QColor m_color{0, 0, 0};
    bool m_colorStarted = false;
    std::vector<QString> m_links;
    QString m_fieldInstruction;

    std::vector<ListDefinition> m_listDefinitions;
    QString m_levelText;
    std::map<int, int> m_overrides; // \ls -> \listid
    int m_overrideListId = 0;
    // The QTextList of each override and level, keyed as in applyParagraph(); the lists themselves
    // belong to the document.
    std::map<long long, QTextList*> m_lists;
    // The list of the current run of old-style numbered paragraphs, and the style and level key of
    // that run.
    QTextList* m_pnList = nullptr;
    long long m_pnKey = 0;
    int m_pnStyle = 0;
    int m_pnLevel = 0;

    Picture m_picture;

    int m_paperWidth = 0;
    int m_paperHeight = 0;
    std::array<int, 4> m_margins{-1, -1, -1, -1}; // left, right, top, bottom
    bool m_landscape = false;
    // Set by any page word; without it pageLayout() returns none.
    bool m_pageGiven = false;
};

} // namespace

// Skips every byte up to and including space, tabs and line ends among them, then wants exactly
// "{\rtf"; what follows is not checked.
bool looksLikeRtf(const QByteArray& bytes)
{
    qsizetype i = 0;
    while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) <= ' ')
        ++i;
    return bytes.mid(i, 5) == "{\\rtf";
}

bool readRtf(const QByteArray& rtf, QTextDocument& document, std::optional<QPageLayout>* page)
{
    // Undo is off while reading, so the document cannot be undone back to its state before the
    // read; the caller's setting comes back afterwards.
    const bool undo = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(false);
    document.clear();
    // *page is reset before any check, so a refused input also reports no page.
    if (page)
        page->reset();
    // A non-RTF input leaves the document cleared and returns false.
    if (!looksLikeRtf(rtf)) {
        document.setUndoRedoEnabled(undo);
        return false;
    }
    Reader reader(rtf, document);
    reader.run();
    if (page)
        *page = reader.pageLayout();
    document.setUndoRedoEnabled(undo);
    // A freshly read document counts as unmodified.
    document.setModified(false);
    return true;
}

} // namespace tv
