/*
 * Produces the text of one mail in MIME form. BuildMimeMessage writes the Date, From, To, Subject,
 * Message-ID and MIME-Version headers and converts the Windows-1252 body to UTF-8
 * quoted-printable. When at least one attachment file could be read, it wraps the text and the
 * base64 attachments in a multipart/mixed body with a random boundary. Header texts are cut to 255
 * characters and stripped of control characters. They are then written as folded plain ASCII,
 * quoted strings or UTF-8 encoded words, folded near 76 octets, with `used` giving the columns the
 * header name already takes. Attachments that cannot be read are left out without notice.
 */
#include "mail/MimeMessage.h"

#include "core/Cp1252.h"
#include "mail/SmtpAccount.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRandomGenerator>

#include <algorithm>
#include <array>
#include <cstdio>

namespace tv {

namespace {

// The limit counts Windows-1252 octets, one per character, before conversion, so the UTF-8 result
// may be longer.
constexpr std::size_t kTextLimit = 255;
constexpr std::size_t kFoldWidth = 76;
constexpr const char* kCrLf = "\r\n";
// Upper-case digits, used by quoted-printable and by the percent form of file names.
constexpr char kHex[] = "0123456789ABCDEF";

// Windows-1252 text cut to its first 255 characters, in UTF-8, with every
// control character (CR and LF above all) turned into a blank.
std::string headerText(std::string_view cp1252)
{
    std::string utf8 = cp1252ToUtf8(cp1252.substr(0, std::min(cp1252.size(), kTextLimit)));
    // Only octets below 0x20 and 0x7F change. UTF-8 multi-octet sequences use octets of 0x80 and
    // above, so they stay intact.
    for (char& c : utf8)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    return utf8;
}

bool isPrintableAscii(std::string_view s)
{
    // Any octet outside 0x20 to 0x7E makes the text non-ASCII, whether char is signed or not. This
    // includes every octet of a UTF-8 non-ASCII character.
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

bool isAtomText(std::string_view s)
{
    // A name made only of letters, digits, the atom symbols and the blank can stand unquoted in a
    // header, even with several words.
    return std::all_of(s.begin(), s.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
               std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
    });
}

std::string base64(std::string_view bytes)
{
    // fromRawData wraps the view without copying; the encoded result is copied into the returned
    // string.
    const QByteArray b =
        QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())).toBase64();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

// How many octets of `utf8` from `pos` fit into `limit` without cutting a
// character in two (at least one character, so the loop always moves on).
std::size_t utf8Chunk(std::string_view utf8, std::size_t pos, std::size_t limit)
{
    // Example: a two-octet "é" that straddles the limit is left for the next chunk, because end
    // moves back off its continuation octet (top bits 10).
    std::size_t end = std::min(utf8.size(), pos + limit);
    if (end < utf8.size())
        while (end > pos + 1 && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80)
            --end;
    return end - pos;
}

// Encoded words, each on its own line after the first.
std::string encodedWords(std::string_view utf8, std::size_t used)
{
    static constexpr std::string_view kOpen = "=?UTF-8?B?";
    static constexpr std::string_view kClose = "?=";
    std::string out;
    std::size_t pos = 0;
    std::size_t lineUsed = used;
    while (pos < utf8.size()) {
        // What fits on this line, as whole groups of 3 octets (4 characters).
        const std::size_t room = kFoldWidth > lineUsed + kOpen.size() + kClose.size() + 4
                                     ? kFoldWidth - lineUsed - kOpen.size() - kClose.size()
                                     : 4;
        const std::size_t n = utf8Chunk(utf8, pos, std::max<std::size_t>(3, room / 4 * 3));
        // Each word after the first starts a new line with a leading blank. Decoders drop the
        // whitespace between adjacent encoded words.
        if (!out.empty())
            out += "\r\n ";
        out += kOpen;
        out += base64(utf8.substr(pos, n));
        out += kClose;
        pos += n;
        lineUsed = 1;
    }
    return out;
}

// Printable ASCII folded before blanks so that lines stay near 76 octets;
// unfolding (removing the CR LF) gives the text back.
std::string foldedAscii(std::string_view text, std::size_t used)
{
    std::string out;
    std::size_t lineStart = 0; // in `out`
    std::size_t lineUsed = used;
    std::size_t pos = 0;
    while (pos < text.size()) {
        // The search starts one past pos, so each word after the first carries its leading blank.
        // A break is therefore only ever put before a blank, and unfolding gives the text back.
        std::size_t next = text.find(' ', pos + 1);
        if (next == std::string_view::npos)
            next = text.size();
        const std::string_view word = text.substr(pos, next - pos); // starts with its blank
        // A word is not moved while the current line is still empty, so a single word longer than
        // the line stays unbroken.
        if (lineUsed + (out.size() - lineStart) + word.size() > kFoldWidth && out.size() > lineStart &&
            word.front() == ' ') {
            out += kCrLf;
            lineStart = out.size();
            // The continuation line begins with the word's blank, and lineUsed restarts at 0.
            lineUsed = 0;
        }
        out += word;
        pos = next;
    }
    return out;
}

std::string quotedString(std::string_view ascii)
{
    std::string out = "\"";
    for (char c : ascii) {
        // Inside a quoted string, only the quote and the backslash need escaping.
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    out += '"';
    return out;
}

// A file name as a MIME parameter: quoted when it is plain ASCII, else in the
// RFC 2231 form that mail readers decode to the UTF-8 name.
std::string fileParameter(const char* key, std::string_view utf8Name)
{
    // Example: "a b.txt" becomes name="a b.txt". A name containing "ü" takes the name*=UTF-8''
    // form with %C3%BC, each octet outside the allowed set written as a percent sign and two hex
    // digits.
    if (isPrintableAscii(utf8Name) && utf8Name.find_first_of("\"\\") == std::string_view::npos)
        return std::string(key) + "=" + quotedString(utf8Name);
    std::string out = std::string(key) + "*=UTF-8''";
    for (char ch : utf8Name) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::string_view("!#$&+-.^_`|~").find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string randomHex(int words)
{
    std::string out;
    for (int i = 0; i < words; ++i) {
        char buf[9];
        // Each 32-bit value gives eight hex digits, so randomHex(4) yields 32.
        std::snprintf(buf, sizeof buf, "%08x", QRandomGenerator::system()->generate());
        out += buf;
    }
    return out;
}

struct TAttachmentPart
{
    std::string name;
    std::string type;
    std::string data;
};

std::vector<TAttachmentPart> readAttachments(const std::vector<QString>& paths)
{
    std::vector<TAttachmentPart> parts;
    if (paths.empty())
        return parts;
    // The type database is only set up when there is a path to look up.
    const QMimeDatabase types;
    for (const QString& path : paths) {
        QFile file(path);
        // Files that are not regular, cannot be opened or fail while reading are dropped without
        // notice, and the mail goes out without them.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
            continue;
        const QByteArray data = file.readAll();
        if (file.error() != QFileDevice::NoError)
            continue;
        TAttachmentPart part;
        // This is the bare file name in UTF-8. Control characters become underscores, so the name
        // cannot break a header line.
        std::string name = QFileInfo(path).fileName().toStdString();
        for (char& c : name)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                c = '_';
        part.name = std::move(name);
        part.type = types.mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toStdString();
        // The type is guessed from the extension alone. An empty type, or one with a blank, quote,
        // semicolon or line end that would break the Content-Type header, falls back to
        // application/octet-stream.
        if (part.type.empty() || part.type.find_first_of(" \";\r\n") != std::string::npos)
            part.type = "application/octet-stream";
        part.data.assign(data.constData(), static_cast<std::size_t>(data.size()));
        parts.push_back(std::move(part));
    }
    return parts;
}

void header(std::string& out, std::string_view name, std::string_view value)
{
    out += name;
    out += ": ";
    // The value goes in as given, so it must already hold its own folding.
    out += value;
    out += kCrLf;
}

} // namespace

std::string EncodeHeaderText(std::string_view utf8, std::size_t used)
{
    // Plain text that contains "=?" is encoded as well, so a reader cannot mistake it for an
    // encoded word.
    if (isPrintableAscii(utf8) && utf8.find("=?") == std::string_view::npos)
        return foldedAscii(utf8, used);
    return encodedWords(utf8, used);
}

std::string EncodeMailbox(std::string_view utf8Name, std::string_view address, std::size_t used)
{
    std::string_view name = utf8Name;
    // Only blanks are trimmed. An empty name leaves just the angle-bracketed address.
    while (!name.empty() && name.front() == ' ')
        name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ')
        name.remove_suffix(1);
    std::string angle = "<";
    angle += address;
    angle += '>';
    if (name.empty())
        return angle;
    std::string phrase;
    // The name is written bare when it is atom text, quoted when it is other printable ASCII, and
    // as encoded words otherwise. Any "=?" forces the encoded form.
    if (isAtomText(name) && name.find("=?") == std::string_view::npos)
        phrase = std::string(name);
    else if (isPrintableAscii(name) && name.find("=?") == std::string_view::npos)
        phrase = quotedString(name);
    else
        phrase = encodedWords(name, used);
    const std::size_t lastLine = phrase.rfind('\n');
    // tail is the length of the phrase's last line. A single-line phrase also counts the header
    // prefix given in used.
    const std::size_t tail = lastLine == std::string::npos ? used + phrase.size() : phrase.size() - lastLine;
    // Example: for To (used 4) and the name Ann, tail is 7. An angle-bracketed address of up to 68
    // characters stays on the same line; a longer one moves to a continuation line.
    return phrase + (tail + 1 + angle.size() > kFoldWidth ? "\r\n " : " ") + angle;
}

std::string EncodeQuotedPrintable(std::string_view bytes)
{
    // Printable ASCII but "=" stands for itself; blanks too, except at a line's end.
    static const std::array<bool, 256> plain = [] {
        std::array<bool, 256> t{};
        for (int c = 33; c <= 126; ++c)
            t[static_cast<std::size_t>(c)] = c != '=';
        t[' '] = t['\t'] = true;
        return t;
    }();
    // At most three characters a byte, and a soft break for every 72 or so.
    std::string out(bytes.size() * 3 + bytes.size() / 8 + 16, '\0');
    char* o = out.data();
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        // Only CR LF ends a line; a lone CR or LF is encoded like any other control octet.
        std::size_t end = bytes.find("\r\n", pos);
        const bool hardBreak = end != std::string_view::npos;
        if (!hardBreak)
            end = bytes.size();
        std::size_t lineLength = 0;
        for (std::size_t i = pos; i < end; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            const bool last = i + 1 == end;
            // A blank or tab at the end of a line is encoded, as quoted-printable requires,
            // because transports may drop trailing whitespace.
            const bool literal = plain[c] && !(last && (c == ' ' || c == '\t'));
            const std::size_t n = literal ? 1 : 3;
            // A soft break ("=") needs one column of the 76.
            if (lineLength + n > (last ? kFoldWidth : kFoldWidth - 1)) {
                *o++ = '=';
                *o++ = '\r';
                *o++ = '\n';
                lineLength = 0;
            }
            if (literal) {
                *o++ = static_cast<char>(c);
            } else {
                *o++ = '=';
                *o++ = kHex[c >> 4];
                *o++ = kHex[c & 15];
            }
            lineLength += n;
        }
        if (hardBreak) {
            *o++ = '\r';
            *o++ = '\n';
        }
        pos = hardBreak ? end + 2 : end;
    }
    // The buffer is cut to what was actually written.
    out.resize(static_cast<std::size_t>(o - out.data()));
    return out;
}

std::string EncodeBase64Lines(std::string_view bytes)
{
    const std::string b = base64(bytes);
    std::string out;
    out.reserve(b.size() + b.size() / kFoldWidth * 2 + 2);
    // Example: 100 input octets give 136 base64 characters, written as a 76-character line and a
    // 60-character line, each ended by CR LF. Empty input gives an empty string.
    for (std::size_t pos = 0; pos < b.size(); pos += kFoldWidth) {
        out.append(b, pos, kFoldWidth);
        out += kCrLf;
    }
    return out;
}

std::string FormatMailDate(const QDateTime& date)
{
    static constexpr std::array<const char*, 7> kDays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    static constexpr std::array<const char*, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const QDate d = date.date();
    const QTime t = date.time();
    // offsetFromUtc is in seconds and is converted to minutes here. An offset of -330 minutes is
    // written as -0530, and seconds below a minute are dropped.
    const int offset = date.offsetFromUtc() / 60;
    const int absOffset = offset < 0 ? -offset : offset;
    char buf[64];
    // Day and month names come from the fixed English tables, whatever the locale. Qt numbers
    // weekdays from 1 for Monday, hence the minus one.
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d %c%02d%02d",
                  kDays[static_cast<std::size_t>(d.dayOfWeek() - 1)], d.day(),
                  kMonths[static_cast<std::size_t>(d.month() - 1)], d.year(), t.hour(), t.minute(),
                  t.second(), offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
    return buf;
}

std::string NewMessageId(std::string_view senderAddress)
{
    // Without a sendable sender address, the id falls back to a fixed domain under the reserved
    // .invalid top-level domain.
    const std::string domain =
        IsSendableAddress(senderAddress) ? AddressDomain(senderAddress) : "tallyvane.invalid";
    std::string id = "<";
    id += randomHex(4);
    id += '@';
    id += domain;
    id += '>';
    return id;
}

std::string BuildMimeMessage(const TMimeMail& mail, const QDateTime& date)
{
    // Attachments are read first, so a mail whose files all failed to read goes out as a single
    // text part.
    const std::vector<TAttachmentPart> attachments = readAttachments(mail.attachments);

    std::string out;
    out.reserve(mail.body.size() + mail.body.size() / 8 + 1024);
    header(out, "Date", FormatMailDate(date));
    // The used values 6, 4 and 9 are the lengths of "From: ", "To: " and "Subject: ", so folding
    // accounts for the header name.
    header(out, "From", EncodeMailbox(headerText(mail.fromName), mail.fromAddress, 6));
    header(out, "To", EncodeMailbox(headerText(mail.toName), mail.toAddress, 4));
    header(out, "Subject", EncodeHeaderText(headerText(mail.subject), 9));
    // The id is taken as given; NewMessageId can supply one.
    header(out, "Message-ID", mail.messageId);
    header(out, "MIME-Version", "1.0");

    // The Windows-1252 body is converted to UTF-8 first. Hard line breaks in it are recognised
    // only as CR LF.
    const std::string text = EncodeQuotedPrintable(cp1252ToUtf8(mail.body));
    const auto textPart = [&](std::string& o) {
        header(o, "Content-Type", "text/plain; charset=UTF-8");
        header(o, "Content-Transfer-Encoding", "quoted-printable");
        o += kCrLf;
        o += text;
    };
    if (attachments.empty()) {
        textPart(out);
        return out;
    }

    // "=_" cannot occur in quoted-printable or base64 text, so the boundary
    // never appears inside a part.
    const std::string boundary = "=_tallyvane_" + randomHex(3);
    // The boundary parameter sits on a continuation line of the header.
    header(out, "Content-Type", "multipart/mixed;\r\n boundary=\"" + boundary + "\"");
    out += kCrLf;
    // This text is for readers that do not understand MIME; MIME readers skip it.
    out += "This is a multi-part message in MIME format.\r\n";
    out += "--" + boundary + kCrLf;
    textPart(out);
    // The line break before a boundary belongs to the boundary: without this
    // one the text would lose its last line end.
    out += kCrLf;
    for (const TAttachmentPart& a : attachments) {
        out += "--" + boundary + kCrLf;
        // Each attachment's type and name parameter go on continuation lines, and the file name is
        // repeated for the disposition.
        header(out, "Content-Type", a.type + ";\r\n " + fileParameter("name", a.name));
        header(out, "Content-Disposition", "attachment;\r\n " + fileParameter("filename", a.name));
        header(out, "Content-Transfer-Encoding", "base64");
        out += kCrLf;
        out += EncodeBase64Lines(a.data);
    }
    // The closing delimiter, with its trailing "--", ends the multipart body.
    out += "--" + boundary + "--" + kCrLf;
    return out;
}

} // namespace tv
