// Times the letter work and prints each figure with its target: reading and
// writing a 1 MB RTF file of the kind word processors write, filling a
// three-page letter for a customer, and writing that letter as PDF.
//
//   letters_bench [file.rtf]     a generated file unless another is named

#include "BenchSupport.h"

#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "letters/LetterDocument.h"
#include "letters/LetterFill.h"
#include "letters/LetterRecords.h"
#include "letters/Rtf.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <time.h>

namespace {

constexpr int kRuns = 5;
// Set by medianMs to the median processor time of its runs and read by report, so each report call
// must come straight after the medianMs call whose processor time it prints.
double g_lastCpuMs = 0;

// Exits with 1, the same code main returns when a target is missed, so the exit code alone does
// not tell a failure from a slow run.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "letters_bench: %s\n", why.c_str());
    std::exit(1);
}

// Processor time of the whole process in milliseconds, from the POSIX per-process CPU clock, so
// time spent in every thread counts.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// The median of a few runs, steady against the other work on the machine;
// the processor time it took is printed beside it, since a busy machine
// stretches the wall-clock figure.
template <typename F> double medianMs(F&& work)
{
    std::vector<double> times;
    std::vector<double> cpu;
    for (int i = 0; i < kRuns; ++i) {
        const double cpuStart = cpuMs();
        const auto start = bench::Clock::now();
        work();
        times.push_back(bench::msSince(start));
        cpu.push_back(cpuMs() - cpuStart);
    }
    // Wall and processor times are sorted separately, so the two medians may come from different
    // runs.
    std::sort(times.begin(), times.end());
    std::sort(cpu.begin(), cpu.end());
    // With kRuns = 5 the index is 5 / 2 = 2, the third of the five sorted values.
    g_lastCpuMs = cpu[cpu.size() / 2];
    return times[times.size() / 2];
}

// Prints the wall-clock line through bench::reportTime, which checks it against the target, then a
// second line with the processor time of the last medianMs call.
void report(const char* what, double ms, double targetMs)
{
    bench::reportTime(what, ms, targetMs);
    std::printf("  %-46s %9.1f ms of processor time\n", "", g_lastCpuMs);
}

// About 1 MB of RTF as word processors write it: a font and colour table, a
// list table, and paragraphs with runs of changing formatting, accented
// characters, Unicode, tabs, lists and now and then a page break.
QByteArray generatedRtf()
{
    // A fixed seed makes the generated file the same on every run, so figures from different runs
    // can be compared.
    bench::Rng rng(14);
    static const std::array<const char*, 8> words = {
        "order", "licence", "r\\'e9sum\\'e9", "update", "Gr\\'fc\\'dfe", "key", "\\u8364?", "download"};
    // The empty entry gives an unformatted run; the others switch on formatting that the group's
    // closing brace ends again, so it never carries into the next run.
    static const std::array<const char*, 6> runs = {"", "\\b ", "\\i ", "\\ul ", "\\cf2 ", "\\f1\\fs28 "};
    // The list table and override table define \ls1 and \ls2, which the paragraphs below refer to;
    // \cf2 and \f1 refer to the colour and font tables here.
    QByteArray rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fswiss "
        "Arial;}}{\\colortbl;\\red0\\green0\\blue0;\\red200\\green0\\blue0;}"
        "{\\*\\listtable{\\list{\\listlevel\\levelnfc0{\\leveltext\\'02\\'00.;}}\\listid1}"
        "{\\list{\\listlevel\\levelnfc23{\\leveltext\\'01\\u8226 ?;}}\\listid2}}"
        "{\\*\\listoverridetable{\\listoverride\\listid1\\ls1}{\\listoverride\\listid2\\ls2}}\n";
    int paragraph = 0;
    // Stops once the file has reached 1 << 20 = 1,048,576 bytes; the last paragraph can carry it a
    // little past that.
    while (rtf.size() < (1 << 20)) {
        ++paragraph;
        rtf += "\\pard";
        // Every seventh paragraph becomes a list item with a hanging indent, alternating lists:
        // paragraph 7 gets \ls2, paragraph 14 gets \ls1.
        if (paragraph % 7 == 0)
            rtf += "\\fi-360\\li720\\ls" + QByteArray::number(1 + paragraph % 2);
        // Paragraphs that are multiples of both 5 and 7, such as 35, are justified list items.
        if (paragraph % 5 == 0)
            rtf += "\\qj\\sb120\\sa120";
        if (paragraph % 97 == 0)
            rtf += "\\page";
        rtf += ' ';
        const int count = rng.between(20, 60);
        for (int i = 0; i < count; ++i) {
            rtf += '{';
            rtf += rng.pick(runs);
            rtf += rng.pick(words);
            // Runs i = 8, 17, 26 and so on end in a tab inside their group; all others end in a
            // space.
            rtf += i % 9 == 8 ? "\\tab}" : " }";
        }
        rtf += "\\par\n";
    }
    // Closes the group opened by {\rtf1 at the start.
    rtf += '}';
    return rtf;
}

// A letter of three pages with the macros a letter uses, some in formatting.
QByteArray letterTemplate()
{
    // The angle-bracket macros are what FillLetter replaces; some sit inside \b and \i groups, so
    // the fill must work across formatting runs.
    QByteArray rtf =
        "{\\rtf1\\ansi{\\fonttbl{\\f0 DejaVu Serif;}}\\f0\\fs24 <COMPNAME>\\line <STREET>\\line "
        "<ZIP> <CITY>\\par\\par <RFNAME> <RLNAME>\\line <RCOMP>\\line <RSTREET>\\line <RZIP> "
        "<RCITY>\\line <RCOUNTRY>\\par\\qr <DATE>\\par\\pard\\par Dear <RFNAME> <RLNAME>,\\par\n";
    // Each pass adds one long paragraph, and after passes 5, 11, 17 and 23 a hanging-indent
    // paragraph with <DOWN> as well.
    for (int i = 0; i < 26; ++i) {
        rtf +=
            "\\pard\\qj\\sa120 Thank you for ordering {\\b <APP>} (order <ROID>, customer <RID>) on "
            "<RODATE>. "
            "Your registration code is {\\i <REGCODE>}, valid for <LICENSES> copies; the fee of <RPRICE> was "
            "received. The latest version <VER> is waiting at <HOME>. Please pay by <DATE+14>.\\par\n";
        if (i % 6 == 5)
            rtf += "\\pard\\fi-360\\li720 <DOWN>\\par\n";
    }
    rtf += "\\pard\\par <SIGNATURE>\\par}";
    return rtf;
}

} // namespace

int main(int argc, char** argv)
{
    // QTextDocument layout and PDF output need a Qt GUI application, so it is set up before any
    // document is made.
    tv::ensureGuiApplication();

    QByteArray rtf;
    if (argc > 1) {
        QFile f(QString::fromLocal8Bit(argv[1]));
        if (!f.open(QIODevice::ReadOnly))
            die(std::string("cannot read ") + argv[1]);
        rtf = f.readAll();
    } else {
        rtf = generatedRtf();
    }

    std::printf("Letters: RTF of %.2f MB, a three-page letter filled and printed to PDF\n",
                static_cast<double>(rtf.size()) / (1 << 20));
    // The median is taken over five reads into the same document; writeRtf and the block count
    // below use whatever the reads left in it.
    QTextDocument doc;
    const double readMs = medianMs([&] {
        if (!tv::readRtf(rtf, doc))
            die("the RTF was not read");
    });
    report("read the RTF file", readMs, 200.0);
    QByteArray written;
    // written keeps the output of the last run for the size printed below.
    const double writeMs = medianMs([&] { written = tv::writeRtf(doc); });
    report("write it as RTF", writeMs, 200.0);
    std::printf("  %-46s %9d paragraphs, %.2f MB written\n", "document", doc.blockCount(),
                static_cast<double>(written.size()) / (1 << 20));

    // These author details are what the author macros of the template, such as <COMPNAME> and
    // <SIGNATURE>, are filled from.
    tv::TApplicationList list;
    list.Author().SetCompanyName("Vane Soft");
    list.Author().SetAddress("1 Main Street");
    list.Author().SetZip("12345");
    list.Author().SetCity("Springfield");
    list.Author().SetSignature("Anna Author\r\nVane Soft");
    tv::TSharewareApp* product = list.AddApplication("PocketTally");
    auto version = std::make_unique<tv::THistoryItem>();
    version->SetVersion("2.1");
    version->SetReleaseDate(45000);
    product->AddHistoryItem(std::move(version));
    product->Details().SetHomepageURL("https://example.com/pockettally");
    product->Details().SetDownloadLinks("https://example.com/a.zip\r\nhttps://example.com/b.zip");
    auto owned = std::make_unique<tv::TKunde>(product);
    tv::TKunde* customer = owned.get();
    // A table of pointers to the string setters, each taking a std::string_view, lets the string
    // fields be set in one loop.
    for (const auto& [set, value] :
         std::vector<std::pair<void (tv::TKunde::*)(std::string_view), const char*>>{
             {&tv::TKunde::SetFirstName, "Zoe"},
             {&tv::TKunde::SetLastName, "Brown"},
             {&tv::TKunde::SetCompany, "Brown & Daughters"},
             {&tv::TKunde::SetAddress, "2 High Street"},
             {&tv::TKunde::SetZip, "54321"},
             {&tv::TKunde::SetCity, "Shelbyville"},
             {&tv::TKunde::SetCountry, "USA"},
             {&tv::TKunde::SetOrderID, "ORD-77"},
             {&tv::TKunde::SetCustomerNumber, "061124-0"},
             {&tv::TKunde::SetRegistrationKeys, "KEY-4711-0815"}})
        (customer->*set)(value);
    customer->SetPriceCents(1995);
    customer->SetLicenses(3);
    // The raw pointer was taken before the move, because owned is empty once AddCustomer has it.
    product->AddCustomer(std::move(owned));

    QTextDocument letterTemplateDoc;
    // The template is parsed and the values are gathered once, outside the timing, so only
    // FillLetter is measured.
    tv::readRtf(letterTemplate(), letterTemplateDoc);
    const tv::TLetterValues values = tv::letterValuesFromRecords(list.Author(), *product, customer);
    tv::TFilledLetter letter;
    const double fillMs = medianMs([&] { letter = tv::FillLetter(letterTemplateDoc, values); });
    // problem is read only when no document came back.
    if (!letter.document)
        die("the letter was not filled: " + letter.problem->text);
    report("fill the letter", fillMs, 50.0);

    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("letter.pdf"));
    std::string error;
    // Every run writes to the same file in the temporary folder, which is removed when dir goes
    // out of scope.
    const double pdfMs = medianMs([&] {
        if (!tv::writeLetterPdf(*letter.document, pdf, tv::defaultLetterPageLayout(), &error))
            die(error);
    });
    report("write the letter as PDF", pdfMs, 1000.0);
    // The size is in whole kilobytes; the page count is taken from a clone laid out on the page's
    // paint rectangle at 96 dpi with no margin, so the letter itself is left unchanged.
    std::printf("  %-46s %9lld KB, about %d pages\n", "PDF", static_cast<long long>(QFile(pdf).size() / 1024),
                [&] {
                    std::unique_ptr<QTextDocument> copy(letter.document->clone());
                    copy->setDocumentMargin(0);
                    copy->setPageSize(tv::defaultLetterPageLayout().paintRectPixels(96).size());
                    return copy->pageCount();
                }());
    // Exits with 1 when any report counted a missed target.
    return bench::missedTargets() ? 1 : 0;
}
