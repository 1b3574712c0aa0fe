// Letter files on disk: RTF and text templates, saving through a temporary
// file, and PDF (checked with poppler's pdftotext and pdfinfo).

#include "LettersTestSupport.h"

#include "letters/LetterDocument.h"
#include "letters/Rtf.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace lettertest;

namespace {

// Each test gets its own temporary directory, removed with the fixture; `path` builds file names
// inside it.
class LetterFiles : public ::testing::Test
{
protected:
    QString path(const char* name) const { return m_dir.filePath(QString::fromUtf8(name)); }

private:
    QTemporaryDir m_dir;
};

struct TextCase
{
    const char* name;
    QByteArray bytes;
    // Expected block texts of the loaded document, for comparison with `paragraphs`.
    std::string paragraphs; // joined with "|"
};

// Lets gtest print a case by its name instead of dumping the raw bytes.
void PrintTo(const TextCase& c, std::ostream* os)
{
    *os << c.name;
}

// Instantiated test names come from the case names, which is why those use underscores only.
std::string textName(const ::testing::TestParamInfo<TextCase>& info)
{
    return info.param.name;
}

class LetterTextFiles : public ::testing::TestWithParam<TextCase>
{
};

// Joins the text of every block with "|", so "a\rb\r\rc" read as text gives "a|b||c", the empty
// third block showing as nothing between bars.
std::string paragraphs(const QTextDocument& doc)
{
    std::string out;
    for (int i = 0; i < doc.blockCount(); ++i)
        out += (i ? "|" : "") + paragraph(doc, i);
    return out;
}

} // namespace

TEST_P(LetterTextFiles, AreReadInTheirEncoding)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("letter.txt"));
    writeFile(file, GetParam().bytes);
    QTextDocument doc;
    std::string error;
    // No page layout is asked for; a text file carries none.
    ASSERT_TRUE(tv::loadLetterFile(file, doc, nullptr, &error)) << error;
    EXPECT_EQ(paragraphs(doc), GetParam().paragraphs);
    // Loading is not an edit: the document is neither modified nor has anything to undo.
    EXPECT_FALSE(doc.isModified());
    EXPECT_FALSE(doc.isUndoAvailable());
}

// Bytes that are not UTF-8 are read as Windows-1252, where 0x80 is the euro sign; a ".txt" file
// holding RTF text is still read as plain text.
INSTANTIATE_TEST_SUITE_P(
    Letters, LetterTextFiles,
    ::testing::Values(TextCase{"utf8", "Zo\xc3\xab\nDear <RFNAME>", "Zo\xc3\xab|Dear <RFNAME>"},
                      TextCase{"utf8_with_byte_order_mark", "\xef\xbb\xbfZo\xc3\xab", "Zo\xc3\xab"},
                      TextCase{"windows_1252", "Zo\xeb \x80 5\r\nnext", "Zo\xc3\xab \xe2\x82\xac 5|next"},
                      TextCase{"old_mac_line_ends", "a\rb\r\rc", "a|b||c"},
                      TextCase{"rtf_text_in_a_txt_file", "{\\rtf1 stays}", "{\\rtf1 stays}"}),
    textName);

TEST_F(LetterFiles, TextIsWrittenAsUtf8Lines)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral(u"Zo\u00eb"));
    // A line separator inside a block is written as a plain "\n", the same as the break between
    // blocks.
    c.insertText(QString(QChar::LineSeparator));
    c.insertText(QStringLiteral(u"line \u20ac"));
    c.insertBlock();
    c.insertText(QStringLiteral("last"));
    std::string error;
    // The upper-case extension still selects plain text; the expected bytes show UTF-8 with no
    // byte order mark and no newline after the last line.
    ASSERT_TRUE(tv::saveLetterFile(doc, path("out.TXT"), std::nullopt, &error)) << error;
    EXPECT_EQ(readFile(path("out.TXT")), "Zo\xc3\xab\nline \xe2\x82\xac\nlast");
}

TEST_F(LetterFiles, RtfIsSavedAndLoadedWithItsPage)
{
    QTextDocument doc;
    std::optional<QPageLayout> page;
    ASSERT_TRUE(tv::readRtf(fixture("word-lists.rtf"), doc, &page));
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Landscape, QMarginsF(36, 48, 60, 72),
                             QPageLayout::Point);
    std::string error;
    ASSERT_TRUE(tv::saveLetterFile(doc, path("lists.rtf"), letter, &error)) << error;
    // A second save replaces the file whole.
    writeFile(path("lists.rtf"), QByteArray(100000, 'x'));
    ASSERT_TRUE(tv::saveLetterFile(doc, path("lists.rtf"), letter, &error)) << error;
    EXPECT_EQ(readFile(path("lists.rtf")).find('x' + std::string(50, 'x')), std::string::npos);

    QTextDocument back;
    ASSERT_TRUE(tv::loadLetterFile(path("lists.rtf"), back, &page, &error)) << error;
    // `describe` compares text and formatting, so the RTF round trip keeps the lists from the
    // fixture.
    EXPECT_EQ(describe(back), describe(doc));
    ASSERT_TRUE(page.has_value());
    // The page read back matches the saved Letter landscape layout with its four margins.
    EXPECT_TRUE(page->isEquivalentTo(letter));
    EXPECT_FALSE(back.isModified());
}

TEST_F(LetterFiles, FailuresSayWhat)
{
    QTextDocument doc;
    std::string error;
    EXPECT_FALSE(tv::loadLetterFile(path("missing.rtf"), doc, nullptr, &error));
    EXPECT_EQ(error, "The RTF Document " + path("missing.rtf").toStdString() + " could not be opened.");
    // A directory named like an RTF file fails to load with the same message as a missing file.
    QDir().mkpath(path("folder.rtf"));
    EXPECT_FALSE(tv::loadLetterFile(path("folder.rtf"), doc, nullptr, &error));
    EXPECT_EQ(error, "The RTF Document " + path("folder.rtf").toStdString() + " could not be opened.");

    const QString nowhere = path("no/such/folder/letter.rtf");
    EXPECT_FALSE(tv::saveLetterFile(doc, nowhere, std::nullopt, &error));
    // `rfind(..., 0) == 0` is a prefix test; the reason after the colon is left unchecked.
    EXPECT_EQ(error.rfind("The letter " + nowhere.toStdString() + " could not be saved: ", 0), 0u) << error;
    EXPECT_FALSE(tv::writeLetterPdf(doc, path("no/such/letter.pdf"), tv::defaultLetterPageLayout(), &error));
    // A failed PDF write leaves no file behind.
    EXPECT_FALSE(QFile::exists(path("no/such/letter.pdf")));
}

TEST_F(LetterFiles, PdfHasTheTextPagesAndPaper)
{
    QTextDocument doc;
    // The fixture's two page breaks give three pages.
    ASSERT_TRUE(tv::readRtf(fixture("fields-and-skipped.rtf") /* two page breaks */, doc));
    // Inserted at the start, the text runs into the fixture's first line, which is why the search
    // looks for one joined piece.
    QTextCursor(&doc).insertText(QStringLiteral(u"Zo\u00eb's letter "));
    const QPageLayout letter(QPageSize(QPageSize::Letter), QPageLayout::Portrait, QMarginsF(72, 72, 72, 72),
                             QPageLayout::Point);
    std::string error;
    ASSERT_TRUE(tv::writeLetterPdf(doc, path("letter.pdf"), letter, &error)) << error;
    EXPECT_EQ(pdfPages(path("letter.pdf")), 3);
    const std::string text = pdfText(path("letter.pdf"));
    for (const char* piece : {"Zo\xc3\xab's letter See our shop today.", "Second page", "Third page"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " not in:\n" << text;
    // Every page shows its own text only.
    EXPECT_EQ(text.find("Second page"), text.rfind("Second page"));
    EXPECT_EQ(doc.pageCount(), 1) << "the caller's document is not laid out for the PDF";

    // Pictures and lists print too.
    ASSERT_TRUE(tv::readRtf(fixture("picture.rtf"), doc));
    ASSERT_TRUE(tv::writeLetterPdf(doc, path("picture.pdf"), tv::defaultLetterPageLayout(), &error)) << error;
    EXPECT_NE(pdfText(path("picture.pdf")).find("Logo before text:"), std::string::npos);
}

TEST(LetterPage, DefaultPaperFollowsTheLocale)
{
    // The current default locale is kept and restored so the later tests in this program see it
    // unchanged.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(tv::defaultLetterPageLayout().pageSize().id(), QPageSize::Letter);
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(tv::defaultLetterPageLayout().pageSize().id(), QPageSize::A4);
    QLocale::setDefault(saved);
    // Margins are one inch on each side whatever the locale.
    EXPECT_EQ(tv::defaultLetterPageLayout().margins(QPageLayout::Inch), QMarginsF(1, 1, 1, 1));
}
