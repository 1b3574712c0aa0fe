// The RTF reader and writer: hand-made files in the forms word processors
// write, read as expected and kept through writing and reading again; hostile
// input read without harm.

#include "LettersTestSupport.h"

#include "letters/Rtf.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace lettertest;

namespace {

struct FixtureCase
{
    const char* name; // tests/fixtures/letters/<name>.rtf, described in <name>.expected
};

void PrintTo(const FixtureCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string testName(const ::testing::TestParamInfo<FixtureCase>& info)
{
    std::string name = info.param.name;
    for (char& c : name)
        if (c == '-')
            c = '_';
    return name;
}

class RtfFixture : public ::testing::TestWithParam<FixtureCase>
{
protected:
    QByteArray rtf() const { return fixture((std::string(GetParam().name) + ".rtf").c_str()); }
    std::string expected() const
    {
        return readFile(fixturePath((std::string(GetParam().name) + ".expected").c_str()));
    }
};

} // namespace

// The .expected files list every paragraph with its formatting and every run
// of text with its font, attributes, list, link or picture.
TEST_P(RtfFixture, ReadsEveryFeature)
{
    ASSERT_FALSE(rtf().isEmpty());
    const auto doc = readRtfBytes(rtf());
    EXPECT_EQ(describe(*doc), expected());
}

TEST_P(RtfFixture, WritingAndReadingAgainKeepsTextAndFormatting)
{
    const auto first = readRtfBytes(rtf());
    const QByteArray written = tv::writeRtf(*first);
    const auto second = readRtfBytes(written);
    EXPECT_EQ(describe(*second), describe(*first)) << written.toStdString();
    // And the written form is settled: a second round writes the same bytes.
    EXPECT_EQ(tv::writeRtf(*second).toStdString(), written.toStdString());
}

INSTANTIATE_TEST_SUITE_P(Letters, RtfFixture,
                         ::testing::Values(FixtureCase{"formatting"}, FixtureCase{"word-lists"},
                                           FixtureCase{"wordpad-lists"}, FixtureCase{"picture"},
                                           FixtureCase{"fields-and-skipped"}),
                         testName);

TEST(Rtf, PaperAndMarginsAreReadAndWritten)
{
    QTextDocument doc;
    std::optional<QPageLayout> page;
    ASSERT_TRUE(tv::readRtf(fixture("formatting.rtf"), doc, &page));
    ASSERT_TRUE(page.has_value());
    EXPECT_EQ(page->pageSize().id(), QPageSize::A4);
    EXPECT_EQ(page->orientation(), QPageLayout::Portrait);
    EXPECT_EQ(page->margins(QPageLayout::Point), QMarginsF(56.7, 70.85, 56.7, 56.7));

    std::optional<QPageLayout> again;
    QTextDocument copy;
    ASSERT_TRUE(tv::readRtf(tv::writeRtf(doc, page), copy, &again));
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->isEquivalentTo(*page));

    // A file without page information leaves the choice to the caller.
    ASSERT_TRUE(tv::readRtf("{\\rtf1 text}", copy, &again));
    EXPECT_FALSE(again.has_value());
}

TEST(Rtf, WriterEscapesEveryKindOfCharacter)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral(u"Zo\u00eb \u20ac \U0001F60A {x} \\ a\tb\u00a0c"));
    c.insertText(QString(QChar::LineSeparator));
    c.insertText(QStringLiteral(u"\u0416 end"));
    const QByteArray rtf = tv::writeRtf(doc);
    const std::string text = rtf.toStdString();
    for (const char* piece : {"Zo\\'eb", "\\'80", "\\u-10179?\\u-8694?", "\\{x\\}", "\\\\", "a\\tab b\\~c",
                              "\\line ", "\\u1046?"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " missing in " << text;
    for (const unsigned char ch : text)
        EXPECT_LT(ch, 0x80) << "RTF is 7-bit";
    EXPECT_EQ(readRtfBytes(rtf)->toRawText(), doc.toRawText());
}

// Found by the fuzz target: an explicit font that is the default one made
// runs that read back as one, so the written form changed on a second round.
TEST(Rtf, RunsThatLookAlikeAreWrittenAsOne)
{
    const auto doc = readRtfBytes("{\\rtf1{\\fonttbl{\\f0 Arial;}}See {\\f0 *} today.\\par}");
    const QByteArray written = tv::writeRtf(*doc);
    EXPECT_TRUE(written.contains("{\\f0\\fs24 See * today.}")) << written.toStdString();
    EXPECT_EQ(tv::writeRtf(*readRtfBytes(written)), written);

    // The same for one link in two such runs: one field.
    const auto link = readRtfBytes(
        "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt A{\\f0 B}}}\\par}");
    const QByteArray linked = tv::writeRtf(*link);
    EXPECT_EQ(linked.count("HYPERLINK"), 1) << linked.toStdString();
    EXPECT_EQ(tv::writeRtf(*readRtfBytes(linked)), linked);
}

TEST(Rtf, PicturesOfTheEditorAreKept)
{
    QImage image(5, 7, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    QByteArray jpeg;
    {
        QBuffer buffer(&jpeg);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(image.save(&buffer, "JPEG"));
    }

    QTextDocument doc;
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("photo.jpg")), jpeg);
    doc.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("drawn")), image);
    QTextCursor c(&doc);
    QTextImageFormat photo;
    photo.setName(QStringLiteral("photo.jpg"));
    photo.setWidth(50);
    c.insertImage(photo);
    c.insertText(QStringLiteral(" and "));
    QTextImageFormat drawn;
    drawn.setName(QStringLiteral("drawn"));
    c.insertImage(drawn);

    const QByteArray rtf = tv::writeRtf(doc);
    EXPECT_TRUE(rtf.contains("\\jpegblip")) << "JPEG data stays JPEG";
    EXPECT_TRUE(rtf.contains("\\pngblip")) << "an image without file data is written as PNG";
    const auto back = readRtfBytes(rtf);
    const std::string d = describe(*back);
    EXPECT_NE(d.find("picture 50x0 of 5x7 " +
                     QCryptographicHash::hash(jpeg, QCryptographicHash::Sha1).toHex().left(8).toStdString()),
              std::string::npos)
        << d;
    EXPECT_NE(d.find("picture 0x0 of 5x7"), std::string::npos) << d;
}

namespace {

struct HostileCase
{
    const char* name;
    QByteArray rtf;
    std::string text; // the document's text afterwards
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string hostileName(const ::testing::TestParamInfo<HostileCase>& info)
{
    return info.param.name;
}

class RtfHostile : public ::testing::TestWithParam<HostileCase>
{
};

QByteArray repeated(const char* piece, int n)
{
    return QByteArray(piece).repeated(n);
}

} // namespace

// Damaged and hostile input is read as far as it makes sense, never crashes,
// and never takes long.
TEST_P(RtfHostile, IsReadWithoutHarm)
{
    QTextDocument doc;
    EXPECT_TRUE(tv::readRtf(GetParam().rtf, doc));
    EXPECT_EQ(doc.toRawText().replace(QChar::ParagraphSeparator, u'|').toStdString(), GetParam().text);
    // Whatever was read can be written and read again.
    EXPECT_EQ(readRtfBytes(tv::writeRtf(doc))->toRawText(), doc.toRawText());
}

INSTANTIATE_TEST_SUITE_P(
    Letters, RtfHostile,
    ::testing::Values(
        HostileCase{"unclosed_groups", "{\\rtf1 a{\\b b{\\i c", "abc"},
        HostileCase{"stray_closing_braces", "{\\rtf1 a}}}} b}", "a b"},
        HostileCase{"deep_nesting", "{\\rtf1 " + repeated("{", 100000) + "x" + repeated("}", 100000) + "}",
                    "x"},
        HostileCase{"binary_longer_than_the_file", "{\\rtf1 a{\\pict\\pngblip\\bin999999999 {}}b}", "a"},
        HostileCase{"binary_outside_a_picture", "{\\rtf1 a{\\*\\x\\bin3 }}{}b}", "ab"},
        HostileCase{"huge_numbers",
                    "{\\rtf1\\fs99999999999\\li-99999999999\\sb99999999999 x\\u99999999999?y}", "xy"},
        HostileCase{"bad_hex", "{\\rtf1 a\\'zzb\\'4", "ab"},
        HostileCase{"unicode_without_fallback", "{\\rtf1\\uc1 \\u1046\\u1047\\u8220\\ldblquote x}",
                    "\u0416\u0417\u201cx"},
        HostileCase{"lone_surrogates", "{\\rtf1 a\\u-10179?b\\u-8694?c}", "abc"},
        HostileCase{"skip_count_larger_than_the_rest", "{\\rtf1\\uc999999999 \\u65 bcd}", "A"},
        HostileCase{"control_characters",
                    QByteArray("{\\rtf1 a\x01\x02\x7f"
                               "b") +
                        QByteArray(1, '\0') + "c}",
                    "abc"},
        // Found by the fuzz target: a font name the writer cannot write.
        HostileCase{"control_character_as_font_name", "{\\rtf1{\\fonttbl{\\f0 Arial;}{\\f1\\'01;}}\\f1 x}",
                    "x"},
        HostileCase{"undefined_font_and_colour", "{\\rtf1\\f99\\cf99\\cb-5\\ls77\\ilvl99 x\\par}", "x"},
        HostileCase{"unknown_words_and_destinations", "{\\rtf1\\foo12 a{\\*\\bar b}{\\baz c}\\q}", "ac"},
        HostileCase{"only_the_header", "{\\rtf", ""}),
    hostileName);

TEST(Rtf, AFileThatIsNotRtfIsRefused)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("old content"));
    EXPECT_FALSE(tv::readRtf("Dear <RFNAME>", doc));
    EXPECT_TRUE(doc.isEmpty());
    EXPECT_TRUE(tv::looksLikeRtf("  \r\n{\\rtf1}"));
    EXPECT_FALSE(tv::looksLikeRtf("{\\rt"));
}
