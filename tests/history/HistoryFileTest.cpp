// Saving a history document as the dialog shows it: line ends, the encoding
// chosen by what the text holds, the charset of HTML, and errors.

#include "history/HistoryDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

using namespace tv;

namespace {

// Text as the dialog holds it, whether it is HTML, and the exact bytes expected in the file.
struct SaveCase
{
    const char* name;
    QString text;
    bool html;
    std::string bytes;
};

void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// kHead ends in LF while kHeadRest ends in CR LF, since saving converts line ends; the charset tag
// goes right after "<head>".
const QString kHead = QStringLiteral("<html><head><title>T</title></head><body>\n");
const std::string kHeadStart = "<html><head>";
const std::string kHeadRest = "<title>T</title></head><body>\r\n";

// Every line break becomes CR LF. Text that fits Windows-1252 is written in it (é as \xe9, € as
// \x80); anything else is written as UTF-8. ASCII HTML gets no charset tag, HTML without a head
// gets it at the very start, and HTML that already declares a charset, upper-case tags included,
// is left alone.
const SaveCase kSaveCases[] = {
    {"TextInWindows1252", QStringLiteral("Caf\u00e9 \u20ac\nnext\rlast\r\n"), false,
     "Caf\xe9 \x80\r\nnext\r\nlast\r\n"},
    {"TextBeyondWindows1252InUtf8", QStringLiteral("1 \u2192 2 \u00e9\n"), false,
     "1 \xe2\x86\x92 2 \xc3\xa9\r\n"},
    {"AsciiHtmlAsItIs", kHead + QStringLiteral("x</body>"), true, kHeadStart + kHeadRest + "x</body>"},
    {"HtmlInWindows1252Declared", kHead + QStringLiteral("\u00e9"), true,
     kHeadStart + "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1252\">" +
         kHeadRest + "\xe9"},
    {"HtmlBeyondWindows1252DeclaredUtf8", kHead + QStringLiteral("\u2192"), true,
     kHeadStart + "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">" + kHeadRest +
         "\xe2\x86\x92"},
    {"HtmlWithoutHeadDeclaredAtTheStart", QStringLiteral("\u2192"), true,
     "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\xe2\x86\x92"},
    {"HtmlThatDeclaresItsCharsetKeepsIt", QStringLiteral("<HEAD><META charset=\"utf-8\"></HEAD>\u2192"), true,
     "<HEAD><META charset=\"utf-8\"></HEAD>\xe2\x86\x92"},
};

class HistoryDocumentSave : public ::testing::TestWithParam<SaveCase>
{
};

TEST_P(HistoryDocumentSave, WritesCrLfInTheNarrowestEncoding)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("History.txt"));
    std::string error;
    ASSERT_TRUE(SaveHistoryDocument(path, GetParam().text, GetParam().html, &error)) << error;
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // Raw bytes are compared, so encoding and line ends are checked exactly.
    EXPECT_EQ(std::string(bytes.constData(), static_cast<std::size_t>(bytes.size())), GetParam().bytes);
}

INSTANTIATE_TEST_SUITE_P(Texts, HistoryDocumentSave, ::testing::ValuesIn(kSaveCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(HistoryDocumentSaveError, NamesTheReasonAndLeavesNoFile)
{
    QTemporaryDir dir;
    // The parent folder does not exist, so the save must fail.
    const QString path = dir.filePath(QStringLiteral("missing/History.txt"));
    std::string error;
    EXPECT_FALSE(SaveHistoryDocument(path, QStringLiteral("text"), false, &error));
    EXPECT_FALSE(error.empty());
    // A failed save leaves no partial file behind.
    EXPECT_FALSE(QFile::exists(path));
}

TEST(HistoryDocumentSaveError, ReplacesAnExistingFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("History.txt"));
    ASSERT_TRUE(SaveHistoryDocument(path, QStringLiteral("a much longer first version\n"), false));
    // The shorter second save must truncate the file, not leave the tail of the first.
    ASSERT_TRUE(SaveHistoryDocument(path, QStringLiteral("short\n"), false));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("short\r\n"));
}

} // namespace
