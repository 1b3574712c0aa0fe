// libFuzzer target: feeds arbitrary bytes to the RTF reader of letter
// templates, lays the document out on pages, writes it and reads it again. No
// input may crash or hang the reader or the layout, and what was read must
// survive writing: the same text, and a written form that a second round
// reproduces byte for byte.

#include "letters/LetterDocument.h"
#include "letters/Rtf.h"

#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void fault(const char* what, const QByteArray& detail)
{
    std::fprintf(stderr, "read_rtf_fuzz: %s\n%s\n", what, detail.constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    tv::ensureGuiApplication();
    // The font database fills its caches once; let that happen before the
    // first input, so it does not count as that input's leak.
    QTextDocument warmUp;
    warmUp.setPlainText(QStringLiteral("warm up"));
    warmUp.setPageSize(QSizeF(600, 800));
    (void)warmUp.pageCount();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QTextDocument first;
    std::optional<QPageLayout> page;
    if (!tv::readRtf(input, first, &page)) {
        if (!first.isEmpty())
            fault("refused input left text behind", input);
        return 0;
    }
    // What printing does: pages of a letter.
    first.setPageSize(QSizeF(600, 800));
    (void)first.pageCount();

    const QByteArray written = tv::writeRtf(first, page);
    QTextDocument second;
    std::optional<QPageLayout> secondPage;
    if (!tv::readRtf(written, second, &secondPage))
        fault("the written RTF is not read as RTF", written);
    if (second.toRawText() != first.toRawText())
        fault("the text changed in writing and reading", written);
    if (tv::writeRtf(second, secondPage) != written)
        fault("a second round writes other bytes",
              written + "\n--- second round:\n" + tv::writeRtf(second, secondPage));
    return 0;
}
