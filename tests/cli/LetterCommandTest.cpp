// "tallyvane-cli letter": a template filled for one customer, written as PDF,
// RTF or text, with the values in place and no macro names left.

#include "CliTestSupport.h"
#include "LettersTestSupport.h"

#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "letters/Rtf.h"

#include <QDir>
#include <QTextDocument>

using namespace clitest;

namespace {

// Fixture: one application, PocketTally, with two customers. C-1 has every value the template asks
// for, and C-2 has only a customer number.
class LetterCommand : public CliTest
{
protected:
    void SetUp() override
    {
        auto list = makeList();
        list->Author().SetFirstName("Anna");
        // The signature itself holds <APP>, and the expected text ends with "maker of
        // PocketTally", so macros inside the author's replaced values are expanded too.
        list->Author().SetSignature("Anna Author\r\nVane Soft, maker of <APP>");
        tv::TSharewareApp* app = list->AddApplication("PocketTally");
        // The CRLF between the two links comes out as a line break in the PDF and the text file.
        app->Details().SetDownloadLinks("https://example.com/a\r\nhttps://example.com/b");
        // The template is stored as a relative name with a backslash. It is found in the letters
        // folder made next to db.zov below, and the last test expects this exact text still in the
        // database.
        app->Details().SetLetterTemplateFile("letters\\thanks.rtf");
        auto c = std::make_unique<tv::TKunde>(app);
        c->SetFirstName("Zo\xeb"); // Windows-1252
        // The last name carries RTF control characters and a macro name. The expected output shows
        // them literally, so a replaced value is neither read as RTF nor expanded again.
        c->SetLastName("}{\\par <DOWN>");
        c->SetCustomerNumber("C-1");
        c->SetRegistrationKeys("KEY-4711");
        // 1905 cents are expected in the letter as "fee 19,05".
        c->SetPriceCents(1905);
        app->AddCustomer(std::move(c));
        auto nameless = std::make_unique<tv::TKunde>(app);
        nameless->SetCustomerNumber("C-2");
        app->AddCustomer(std::move(nameless));
        list->SetCurrentApplication(app);
        ASSERT_TRUE(list->SaveToFile(qpath("db.zov")));

        QDir(qpath("")).mkpath(QStringLiteral("letters"));
        // The template splits <REGCODE> across an italic group, so the macro must still be found
        // when its letters sit in different groups. It also breaks the page before the signature,
        // which gives the PDF its two pages.
        writeFile(qpath("letters/thanks.rtf"),
                  "{\\rtf1{\\fonttbl{\\f0 DejaVu Sans;}}\\f0 Dear <RFNAME> <RLNAME>,\\par thank you for {\\b "
                  "<APP>}. Your key: <REG{\\i CODE>}, fee <RPRICE>.\\par Download:\\line <DOWN>\\par\\page "
                  "<SIGNATURE>\\par}");
    }
};

} // namespace

TEST_F(LetterCommand, WritesPdfRtfAndTextWithTheValues)
{
    // The .pdf ending of the output name chooses the PDF writer. No --template is given, so the
    // template stored with the application is used.
    const TRun pdf = run(
        {"letter", path("db.zov"), "--app", "PocketTally", "--customer", "C-1", "--output", path("out.pdf")});
    ASSERT_EQ(pdf.rc, 0) << pdf.err;
    EXPECT_EQ(pdf.out, "");
    const std::string text = lettertest::pdfText(qpath("out.pdf"));
    // The Windows-1252 byte of the first name is expected in its UTF-8 form.
    for (const char* piece :
         {"Dear Zo\xc3\xab }{\\par <DOWN>,", "thank you for PocketTally. Your key: KEY-4711, fee 19,05.",
          "https://example.com/a\nhttps://example.com/b", "Anna Author\nVane Soft, maker of PocketTally"})
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " not in:\n" << text;
    // No macro name may survive, not even the one split by the italic group.
    EXPECT_EQ(text.find("<RFNAME>"), std::string::npos);
    EXPECT_EQ(text.find("<REGCODE>"), std::string::npos);
    EXPECT_EQ(lettertest::pdfPages(qpath("out.pdf")), 2);

    // --template names the same file directly instead of relying on the stored setting.
    const TRun rtf = run({"letter", path("db.zov"), "--app", "PocketTally", "--customer", "C-1", "--template",
                          path("letters/thanks.rtf"), "--output", path("out.rtf")});
    ASSERT_EQ(rtf.rc, 0) << rtf.err;
    const auto doc = lettertest::readRtfBytes(QByteArray::fromStdString(readFile(qpath("out.rtf"))));
    EXPECT_EQ(lettertest::paragraph(*doc, 0), "Dear Zo\xc3\xab }{\\par <DOWN>,");
    EXPECT_EQ(lettertest::paragraph(*doc, 1), "thank you for PocketTally. Your key: KEY-4711, fee 19,05.");

    const TRun txt = run(
        {"letter", path("db.zov"), "--app", "PocketTally", "--customer", "C-1", "--output", path("out.txt")});
    ASSERT_EQ(txt.rc, 0) << txt.err;
    // The text output keeps the breaks from \par and \line, drops the page break and ends without
    // a newline.
    EXPECT_EQ(readFile(qpath("out.txt")),
              "Dear Zo\xc3\xab }{\\par <DOWN>,\nthank you for PocketTally. Your key: KEY-4711, fee 19,05.\n"
              "Download:\nhttps://example.com/a\nhttps://example.com/b\nAnna Author\nVane Soft, maker of "
              "PocketTally");
    // The template is only read.
    EXPECT_NE(readFile(qpath("letters/thanks.rtf")).find("<RFNAME>"), std::string::npos);
}

// Each failure must give exit code 1 and exactly one line on stderr, starting with the program
// name.
TEST_F(LetterCommand, FailuresExitWithOneLine)
{
    struct Case
    {
        std::vector<std::string> args;
        std::string error;
    };
    // The cases are: C-2 has no first name, C-9 does not exist, .doc is not one of the three
    // formats, and none.rtf is not there.
    const Case cases[] = {
        {{"--customer", "C-2", "--output", path("x.pdf")},
         "tallyvane-cli: You did not enter a First Name for the selected customer. The <RFNAME> macro cannot "
         "be "
         "replaced correctly.\n"},
        {{"--customer", "C-9", "--output", path("x.pdf")},
         "tallyvane-cli: the application \"PocketTally\" has no customer number \"C-9\"\n"},
        {{"--customer", "C-1", "--output", path("x.doc")},
         "tallyvane-cli: --output \"" + path("x.doc") + "\": the name must end in .pdf, .rtf or .txt\n"},
        {{"--customer", "C-1", "--template", path("none.rtf"), "--output", path("x.pdf")},
         "tallyvane-cli: The RTF Document " + path("none.rtf") + " could not be opened.\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"letter", path("db.zov"), "--app", "PocketTally"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const TRun r = run(args);
        EXPECT_EQ(r.rc, 1) << c.error;
        EXPECT_EQ(r.err, c.error);
        // No failing case may leave an output file behind.
        EXPECT_FALSE(QFile::exists(qpath("x.pdf")));
    }

    // A template that is not on this computer is named, and stays in the database.
    QFile::remove(qpath("letters/thanks.rtf"));
    const TRun r = run(
        {"letter", path("db.zov"), "--app", "PocketTally", "--customer", "C-1", "--output", path("x.pdf")});
    EXPECT_EQ(r.rc, 1);
    // The quoted name shows the backslash doubled; the expected C++ literal holds two backslashes
    // where the database holds one.
    EXPECT_EQ(
        r.err,
        "tallyvane-cli: the letter template \"letters\\\\thanks.rtf\" does not exist on this computer\n");
    EXPECT_EQ(readBack(qpath("db.zov"))->GetApplication(0)->Details().LetterTemplateFile(),
              "letters\\thanks.rtf");
}
