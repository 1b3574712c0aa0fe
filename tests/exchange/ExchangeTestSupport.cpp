/*
 * Helpers for the exchange tests. They build a list, add customers with the fields the selection
 * reads, and read files and fixtures as raw bytes. They also split written output into CR LF lines
 * and separator columns, so tests can compare exactly what an export produced.
 */
#include "ExchangeTestSupport.h"

#include "core/SharewareApp.h"

#include <QFile>

#include <gtest/gtest.h>

namespace exchangetest {

std::unique_ptr<tv::TApplicationList> makeList(const QString& dataDir)
{
    tv::TApplicationList::Options o;
    // The share folder is the source tree's data, so the import finds the country table.
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    o.paths.dataDir = dataDir;
    return std::make_unique<tv::TApplicationList>(std::move(o));
}

tv::TKunde* addCustomer(tv::TSharewareApp* app, const std::string& first, const std::string& last,
                        const std::string& email, int status, bool newsletter)
{
    auto c = std::make_unique<tv::TKunde>(app);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMail(email);
    c->SetStatus(status);
    c->SetNewsletter(newsletter);
    return app->AddCustomer(std::move(c));
}

std::vector<std::string> columnsOf(const std::string& line, const std::string& separator)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    // Every occurrence splits the line, so n separators give n + 1 columns. For example, "a;;b"
    // gives "a", "" and "b", and an empty line gives one empty column.
    for (std::size_t at = line.find(separator); at != std::string::npos; at = line.find(separator, from)) {
        out.push_back(line.substr(from, at - from));
        from = at + separator.size();
    }
    out.push_back(line.substr(from));
    return out;
}

std::vector<std::string> crLfLines(const std::string& bytes)
{
    std::vector<std::string> out;
    std::size_t from = 0;
    // Only CR LF ends a line here. A lone CR or LF stays inside the line, and empty input gives no
    // lines.
    for (std::size_t at = bytes.find("\r\n"); at != std::string::npos; at = bytes.find("\r\n", from)) {
        out.push_back(bytes.substr(from, at - from));
        from = at + 2;
    }
    // Any bytes after the last CR LF leave `from` short of the size and fail here.
    EXPECT_EQ(from, bytes.size()) << "the last line has no CR LF";
    return out;
}

std::string readFile(const QString& path)
{
    QFile f(path);
    // A missing file reads as "<missing>", so a comparison fails with a visible value instead of
    // matching an empty expectation.
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

std::string fixture(const std::string& name)
{
    // The fixture folder macro is a string literal joined with "/" at compile time.
    return readFile(QStringLiteral(TALLYVANE_EXCHANGE_FIXTURE_DIR "/") + QString::fromStdString(name));
}

} // namespace exchangetest
