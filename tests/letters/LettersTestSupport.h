#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <string>

class QTextDocument;

namespace lettertest {

// A file of tests/fixtures/letters.
QByteArray fixture(const char* name);
QString fixturePath(const char* name);

std::unique_ptr<QTextDocument> readRtfBytes(const QByteArray& rtf);

// Everything the letter shows, one line per paragraph and one bracketed run
// per stretch of equal formatting, in effective values (what is set
// explicitly and what comes from the document's defaults look the same).
// Lists are named by their order of appearance, pictures by their size and a
// digest of their data.
std::string describe(const QTextDocument& document);

// The text of paragraph `i`, line breaks as "\n".
std::string paragraph(const QTextDocument& document, int i);

std::string readFile(const QString& path);
void writeFile(const QString& path, const QByteArray& bytes);

// What pdftotext makes of a PDF file ("" when it failed).
std::string pdfText(const QString& path);
// The page count pdfinfo reports, or -1.
int pdfPages(const QString& path);

} // namespace lettertest
