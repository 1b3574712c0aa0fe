/*
 * Converts between Windows-1252 bytes and Unicode text, either a QString or UTF-8, and supplies
 * trimming and case mapping on those bytes. Decoding maps each byte to one code point through
 * decodeByte and cannot fail; encoding goes back through encodeCodePoint and puts '?' for any
 * character without a byte, clearing the caller's flag if one is given. The case functions move
 * bytes between two fixed ranges plus four listed pairs and leave every other byte as it is.
 */
#include "core/Cp1252.h"

#include <QList>

namespace tv {

namespace {

// Code points of the bytes 0x80 to 0x9F; the undefined ones keep their value.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char16_t decodeByte(unsigned char b)
{
    if (b >= 0x80 && b < 0xA0)
        return kHigh[b - 0x80];
    return b;
}

int encodeCodePoint(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    // Searches the 32 entries, so the values the table keeps unchanged encode back to their own
    // byte, and any other code point with no entry gives -1.
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp)
            return 0x80 + i;
    return -1;
}

} // namespace

QString cp1252ToQString(std::string_view bytes)
{
    QString out;
    // One QChar per byte is enough: every decoded value lies below 0x10000, so no surrogate pairs
    // arise.
    out.resize(static_cast<qsizetype>(bytes.size()));
    QChar* d = out.data();
    for (std::size_t i = 0; i < bytes.size(); ++i)
        d[i] = QChar(decodeByte(static_cast<unsigned char>(bytes[i])));
    return out;
}

std::string cp1252ToUtf8(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) {
        const char16_t cp = decodeByte(static_cast<unsigned char>(c));
        // Each decoded value fits in 16 bits, so at most three UTF-8 bytes are needed and the
        // four-byte form never arises.
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

// ok is only ever cleared, never set true, so the caller must set it beforehand; a null ok skips
// the report.
std::string qStringToCp1252(const QString& text, bool* ok)
{
    std::string out;
    out.reserve(static_cast<std::size_t>(text.size()));
    // Walked as UCS-4, so a character beyond 16 bits is one unencodable code point that gives one
    // '?' rather than two.
    const auto ucs4 = text.toUcs4();
    for (char32_t cp : ucs4) {
        const int b = encodeCodePoint(cp);
        if (b < 0) {
            if (ok)
                *ok = false;
            out.push_back('?');
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
    return out;
}

std::string utf8ToCp1252(std::string_view utf8, bool* ok)
{
    const QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    // Malformed input decodes to U+FFFD. That character has no byte, so qStringToCp1252 writes '?'
    // for it and clears the flag either way.
    if (ok && s.contains(QChar::ReplacementCharacter) &&
        std::string_view(utf8).find("\xEF\xBF\xBD") == std::string_view::npos)
        *ok = false; // invalid UTF-8
    return qStringToCp1252(s, ok);
}

std::string_view TrimView(std::string_view text)
{
    // Blank means any byte up to 32, so tabs, CR and LF are trimmed along with spaces.
    const auto blank = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && blank(text[b]))
        ++b;
    while (e > b && blank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string Trim(std::string_view text)
{
    return std::string(TrimView(text));
}

char UpperChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z')
        return static_cast<char>(u - 32);
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7)
        return static_cast<char>(u - 32);
    switch (u) {
    case 0x9A:
        return static_cast<char>(0x8A); // š
    case 0x9C:
        return static_cast<char>(0x8C); // œ
    case 0x9E:
        return static_cast<char>(0x8E); // ž
    case 0xFF:
        return static_cast<char>(0x9F); // ÿ
    default:
        return c;
    }
}

char LowerChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z')
        return static_cast<char>(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7)
        return static_cast<char>(u + 32);
    switch (u) {
    case 0x8A:
        return static_cast<char>(0x9A);
    case 0x8C:
        return static_cast<char>(0x9C);
    case 0x8E:
        return static_cast<char>(0x9E);
    case 0x9F:
        return static_cast<char>(0xFF);
    default:
        return c;
    }
}

std::string UpperCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = UpperChar(c);
    return out;
}

std::string LowerCase(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        c = LowerChar(c);
    return out;
}

} // namespace tv
