/*
 * Checks the mail encoders against small, strict decoders written here. The encoders cover
 * quoted-printable bodies, encoded header words, mailbox names, dates, Message-IDs and whole built
 * messages. The helper lines splits text at CRLF, so tests can check line lengths and where header
 * lines start. decodeQuotedPrintable and decodeEncodedWords reverse only the forms the encoders
 * are expected to write, so a test fails both on wrong text and on an unexpected form.
 * Parameterized cases fix exact encodings, and the loop tests feed every byte value and long runs
 * to check round trips and length limits.
 */
#include "mail/MimeMessage.h"

#include <QByteArray>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

using namespace tv;

namespace {

// Splits at each CRLF and always keeps the last piece. For example, "a\r\nb" gives {"a","b"}, text
// ending in CRLF gives a trailing empty string, and text without CRLF gives one element. When find
// returns npos, substr takes the rest of the text.
std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find("\r\n", start);
        out.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return out;
        start = end + 2;
    }
}

// Maps only digits and uppercase A to F, the form the encoder must write. Lowercase hex digits
// decode to a wrong value and make the round trip fail.
int hexValue(char c)
{
    return c <= '9' ? c - '0' : c - 'A' + 10;
}

// A strict decoder: only what the encoder may write is accepted.
std::string decodeQuotedPrintable(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A soft line break "=" CRLF adds nothing to the output; the i += 2 plus the loop's ++i
        // steps over all three characters.
        if (text.compare(i, 3, "=\r\n") == 0) {
            i += 2;
        } else if (text[i] == '=') {
            // Any other "=" starts a two-digit escape. For example, "=3D" gives 3*16+13 = 61,
            // which is the equals sign.
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Joins the decoded payloads of every base64 UTF-8 encoded word and drops all text outside them,
// such as folding blanks. The offset 10 is the length of the "=?UTF-8?B?" prefix.
std::string decodeEncodedWords(const std::string& header)
{
    std::string out;
    std::size_t pos = 0;
    while ((pos = header.find("=?UTF-8?B?", pos)) != std::string::npos) {
        const std::size_t end = header.find("?=", pos + 10);
        const QByteArray word =
            QByteArray::fromBase64(QByteArray::fromStdString(header.substr(pos + 10, end - pos - 10)));
        // Every word holds whole characters.
        EXPECT_TRUE(QString::fromUtf8(word).toUtf8() == word) << header;
        out += word.toStdString();
        // Continues searching right after the closing "?=".
        pos = end + 2;
    }
    return out;
}

struct QpCase
{
    const char* name;
    std::string input;
    std::string encoded;
};

// Lets gtest name a failing case by its name instead of dumping its raw bytes.
void PrintTo(const QpCase& c, std::ostream* os)
{
    *os << c.name;
}

class QuotedPrintableTest : public ::testing::TestWithParam<QpCase>
{
};

TEST_P(QuotedPrintableTest, EncodesAsMailReadersExpect)
{
    ASSERT_EQ(EncodeQuotedPrintable(GetParam().input), GetParam().encoded);
}

// The name generator uses each case's name, so names must be unique identifiers. In SoftBreakAt76,
// 75 characters plus the "=" fill the 76-character limit. In EscapeAtTheBreak, "=3D" after 74
// characters would need 77, so the break comes first.
INSTANTIATE_TEST_SUITE_P(
    Cases, QuotedPrintableTest,
    ::testing::Values(
        QpCase{"PlainLines", "Hello\r\nWorld\r\n", "Hello\r\nWorld\r\n"},
        QpCase{"EqualsSign", "a=b", "a=3Db"}, QpCase{"BlanksAtLineEnds", "a \r\nb\t", "a=20\r\nb=09"},
        QpCase{"Utf8", "caf\xC3\xA9", "caf=C3=A9"},
        QpCase{"LoneLineFeedAndCarriageReturn", "a\nb\rc", "a=0Ab=0Dc"}, QpCase{"DotLine", ".\r\n", ".\r\n"},
        QpCase{"SoftBreakAt76", std::string(80, 'x'), std::string(75, 'x') + "=\r\n" + std::string(5, 'x')},
        // An escape is never cut by a soft break.
        QpCase{"EscapeAtTheBreak", std::string(74, 'x') + "==", std::string(74, 'x') + "=\r\n=3D=3D"}),
    [](const ::testing::TestParamInfo<QpCase>& i) { return std::string(i.param.name); });

TEST(QuotedPrintable, EveryByteComesBackAndNoLineIsLongerThan76)
{
    std::string all;
    for (int round = 0; round < 3; ++round)
        for (int b = 0; b < 256; ++b) {
            all += static_cast<char>(b);
            if (b % 37 == 0)
                all += "\r\n";
        }
    // The 300 blanks test trailing-blank escaping across breaks. The 200 equals signs each grow to
    // three characters and force many breaks between escapes. The final blank ends the text
    // without a CRLF.
    all += std::string(300, ' ') + "\r\n" + std::string(200, '=') + " ";
    const std::string encoded = EncodeQuotedPrintable(all);
    for (const std::string& line : lines(encoded))
        ASSERT_LE(line.size(), 76u) << line;
    ASSERT_EQ(decodeQuotedPrintable(encoded), all);
}

TEST(HeaderText, NonAsciiBecomesShortEncodedWordsOfWholeCharacters)
{
    std::string subject;
    for (int i = 0; i < 40; ++i)
        subject += "\xC3\xA9\xE2\x82\xAC a ";
    // The second argument counts the characters already on the first header line. The assertion
    // below checks that this line plus 9 stays within 78.
    const std::string encoded = EncodeHeaderText(subject, 9);
    const std::vector<std::string> folded = lines(encoded);
    ASSERT_GT(folded.size(), 1u);
    ASSERT_LE(folded[0].size() + 9, 78u);
    for (std::size_t i = 1; i < folded.size(); ++i) {
        // Each continuation line starts with a blank, as header folding requires.
        ASSERT_EQ(folded[i][0], ' ');
        ASSERT_LE(folded[i].size(), 78u);
    }
    ASSERT_EQ(decodeEncodedWords(encoded), subject);
}

TEST(HeaderText, AsciiIsFoldedAtBlanksOnly)
{
    std::string subject;
    for (int i = 0; i < 30; ++i)
        subject += "word" + std::to_string(i) + " ";
    subject += "end";
    const std::string encoded = EncodeHeaderText(subject, 9);
    // Pure ASCII text never becomes an encoded word.
    ASSERT_EQ(encoded.find("=?"), std::string::npos);
    for (const std::string& line : lines(encoded))
        ASSERT_LE(line.size(), 78u);
    // Folding only inserts a CRLF before an existing blank, so removing every CRLF must give back
    // the original subject.
    std::string unfolded = encoded;
    for (std::size_t p; (p = unfolded.find("\r\n")) != std::string::npos;)
        unfolded.erase(p, 2);
    ASSERT_EQ(unfolded, subject);
    // Text that looks like an encoded word is encoded, so nobody decodes it.
    ASSERT_EQ(decodeEncodedWords(EncodeHeaderText("=?UTF-8?B?QQ==?=", 9)), "=?UTF-8?B?QQ==?=");
}

TEST(Mailbox, NamesAreAtomsQuotedStringsOrEncodedWords)
{
    struct Case
    {
        const char* name;
        const char* expected;
    };
    // Blank names give just the angle address. A comma forces a quoted string, with quotes and
    // backslashes escaped inside it. Non-ASCII names become an encoded word. The last argument
    // plays the part of the 9 used above.
    const Case cases[] = {
        {"", "<a@example.com>"},
        {"  ", "<a@example.com>"},
        {"John Smith", "John Smith <a@example.com>"},
        {"Smith, John", "\"Smith, John\" <a@example.com>"},
        {"Say \"Hi\" \\o/", "\"Say \\\"Hi\\\" \\\\o/\" <a@example.com>"},
        {"Ren\xC3\xA9", "=?UTF-8?B?UmVuw6k=?= <a@example.com>"},
    };
    for (const Case& c : cases)
        ASSERT_EQ(EncodeMailbox(c.name, "a@example.com", 4), c.expected) << c.name;
}

TEST(MailDate, EnglishWithTheZoneOffset)
{
    const QDateTime summer(QDate(2024, 6, 4), QTime(10, 5, 9), QTimeZone(2 * 3600));
    ASSERT_EQ(FormatMailDate(summer), "Tue, 04 Jun 2024 10:05:09 +0200");
    const QDateTime west(QDate(2023, 12, 31), QTime(23, 59, 0), QTimeZone(-(3 * 3600 + 30 * 60)));
    // A negative offset of 3.5 hours is written as -0330, with the minutes after the hours.
    ASSERT_EQ(FormatMailDate(west), "Sun, 31 Dec 2023 23:59:00 -0330");
}

TEST(MessageId, RandomWithTheSendersDomain)
{
    const std::string a = NewMessageId("me@example.com");
    const std::string b = NewMessageId("me@example.com");
    ASSERT_NE(a, b);
    // The local part is 32 characters, so substr(33) skips the "<" and those characters to reach
    // the domain.
    ASSERT_EQ(a.size(), std::string("<@example.com>").size() + 32);
    ASSERT_EQ(a.substr(33), "@example.com>");
    // An address that cannot be used gives a fixed fallback domain instead of its own.
    ASSERT_EQ(NewMessageId("not an address\r\n").substr(33), "@tallyvane.invalid>");
}

TEST(MimeMessage, ControlCharactersNeverStartAHeaderLine)
{
    TMimeMail m;
    m.messageId = "<id@example.com>";
    m.fromAddress = "me@example.com";
    m.fromName = "Me\r\nBcc: a@evil.test";
    m.toAddress = "you@example.com";
    m.toName = "You\nX-A: 1";
    m.subject = "Hi\r\n\r\nBody?";
    m.body = "Text\r\n";
    m.attachments = {QStringLiteral("/nonexistent/file.txt")};
    const std::string message =
        BuildMimeMessage(m, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5), QTimeZone(0)));
    const std::string head = message.substr(0, message.find("\r\n\r\n"));
    std::vector<std::string> names;
    // Collects the names of header lines that do not start with a blank. Any line injected through
    // a CR or LF would show up here as an extra name.
    for (const std::string& line : lines(head))
        if (line[0] != ' ')
            names.push_back(line.substr(0, line.find(':')));
    ASSERT_EQ(names, (std::vector<std::string>{"Date", "From", "To", "Subject", "Message-ID", "MIME-Version",
                                               "Content-Type", "Content-Transfer-Encoding"}));
    // Each of the four control characters in the subject becomes one blank.
    ASSERT_NE(head.find("Subject: Hi    Body?"), std::string::npos);
    // A missing attachment leaves a plain text message.
    ASSERT_NE(head.find("Content-Type: text/plain; charset=UTF-8"), std::string::npos);
    // lines splits only at CRLF, so any CR or LF left inside a line means a bare one reached the
    // message.
    for (const std::string& line : lines(message))
        ASSERT_EQ(line.find_first_of("\r\n"), std::string::npos);
}

} // namespace
