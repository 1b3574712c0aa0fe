#include "history/HistoryDocument.h"

#include "core/Cp1252.h"
#include "core/History.h"
#include "core/SharewareApp.h"
#include "core/TextList.h"
#include "history/HistoryLists.h"

#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>
#include <array>
#include <unordered_map>

namespace tv {

namespace {

constexpr std::size_t kWrapColumn = 60;

// How each Windows-1252 byte is written in HTML: markup characters as named
// references, everything outside ASCII as a numeric one.
const std::array<std::string, 256>& htmlBytes()
{
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            const char c = static_cast<char>(b);
            if (b >= 0x80)
                t[b] = "&#" + std::to_string(cp1252ToQString(std::string_view(&c, 1)).at(0).unicode()) + ";";
            else
                t[b] = std::string(1, c);
        }
        t['&'] = "&amp;";
        t['<'] = "&lt;";
        t['>'] = "&gt;";
        t['"'] = "&quot;";
        t['\''] = "&#39;";
        return t;
    }();
    return table;
}

// Calls f with each part of a line broken after the first space past column 60.
template <typename F> void forEachWrappedPart(std::string_view line, F f)
{
    for (;;) {
        const std::size_t space =
            line.size() > kWrapColumn ? line.find(' ', kWrapColumn) : std::string_view::npos;
        // A space that ends the line breaks nothing off.
        if (space == std::string_view::npos || space + 1 == line.size())
            break;
        f(line.substr(0, space + 1));
        line.remove_prefix(space + 1);
    }
    f(line);
}

// The document as it grows: each line is put together, then wrapped into the
// text.
class TDocument
{
public:
    explicit TDocument(bool html) : m_html(html) {}

    bool html() const { return m_html; }
    void put(std::string_view part) { m_line += part; }
    // A text of the user as it stands in the document.
    void putText(std::string_view t)
    {
        if (!m_html) {
            m_line += t;
            return;
        }
        const auto& table = htmlBytes();
        for (char c : t) {
            const std::string& written = table[static_cast<unsigned char>(c)];
            if (written.size() == 1)
                m_line.push_back(c);
            else
                m_line += written;
        }
    }
    // A text of several lines on one HTML line, its line breaks written as `br`.
    void putJoined(std::string_view t, std::string_view br)
    {
        bool first = true;
        forEachTextLine(t, [&](std::string_view line) {
            if (!first)
                m_line += br;
            putText(line);
            first = false;
        });
    }
    void endLine()
    {
        forEachWrappedPart(m_line, [this](std::string_view part) {
            m_out += part;
            m_out += "\r\n";
        });
        m_line.clear();
    }
    void add(std::string_view line)
    {
        put(line);
        endLine();
    }
    // Markup, added only to HTML documents.
    void markup(std::string_view line)
    {
        if (m_html)
            add(line);
    }
    // Text lines of the user, each a line of the document, the first after `prefix`.
    void addLines(std::string_view prefix, std::string_view t)
    {
        put(prefix);
        if (t.empty()) {
            endLine();
            return;
        }
        forEachTextLine(t, [this](std::string_view line) {
            put(line);
            endLine();
        });
    }

    std::string finish() { return std::move(m_out); }

private:
    bool m_html;
    std::string m_line;
    std::string m_out;
};

// A heading and its entries, one item each ("-" and the description, or an
// HTML list item); nothing when there are none.
void addEntries(TDocument& doc, const std::vector<const TBug*>& entries, const char* heading,
                bool closeWithEmptyLine)
{
    if (entries.empty())
        return;
    doc.markup("<P><h4>");
    doc.add(heading);
    doc.markup("</h4><P><UL>");
    for (const TBug* b : entries) {
        doc.add({});
        if (doc.html()) {
            doc.put("<LI>");
            doc.putJoined(b->Description(), "<BR>");
            doc.add("</LI>");
        } else {
            doc.addLines("-", b->Description());
        }
    }
    doc.markup("</UL>");
    if (closeWithEmptyLine)
        doc.add({});
}

// The entries the document may list, most important first; equal importance
// keeps the stored order.
std::vector<const TBug*> entriesByImportance(const TSharewareApp& app, bool ignoreImportanceZero)
{
    std::vector<std::pair<int, const TBug*>> keyed;
    keyed.reserve(app.BugList().size());
    for (const auto& b : app.BugList()) {
        const int importance = b->Importance();
        if (!ignoreImportanceZero || importance > 0)
            keyed.emplace_back(importance, b.get());
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    std::vector<const TBug*> out;
    out.reserve(keyed.size());
    for (const auto& k : keyed)
        out.push_back(k.second);
    return out;
}

// Done entries grouped by the version that fixed them, each group in document order.
struct TFixedIn
{
    std::vector<const TBug*> features;
    std::vector<const TBug*> bugs;
};

} // namespace

std::vector<std::string_view> WrapHistoryLine(std::string_view line)
{
    std::vector<std::string_view> parts;
    forEachWrappedPart(line, [&](std::string_view part) { parts.push_back(part); });
    return parts;
}

std::string BuildHistoryDocument(const TSharewareApp& app, const THistoryDocumentOptions& options)
{
    TDocument doc(options.html);
    if (options.html) {
        doc.add("<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"><html><head>\t"
                "<title>Version History</title></head><body>");
        doc.add("<h3>");
    }
    doc.putText(app.Name());
    doc.add(" Version History");
    doc.markup("</h3>");

    // Latest first; of equal dates the first stored comes first, as it is the
    // current version. Sorted as a copy: generating changes nothing stored.
    std::vector<const THistoryItem*> items;
    items.reserve(app.HistoryCount());
    for (const auto& h : app.HistoryList())
        items.push_back(h.get());
    std::stable_sort(items.begin(), items.end(), [](const THistoryItem* a, const THistoryItem* b) {
        return THistoryItem::CompareByReleaseDate(*a, *b) > 0;
    });

    std::unordered_map<std::string_view, TFixedIn> fixedIn;
    std::vector<const TBug*> known;
    for (const TBug* b : entriesByImportance(app, options.ignoreImportanceZero)) {
        const std::string& version = b->FixedInVersion();
        if (version == kNoneYet || version.empty()) {
            if (!IsChangeRequest(*b))
                known.push_back(b);
        } else if (IsChangeRequest(*b)) {
            fixedIn[version].features.push_back(b);
        } else {
            fixedIn[version].bugs.push_back(b);
        }
    }

    static const std::vector<const TBug*> kNone;
    for (const THistoryItem* item : items) {
        doc.add(" ");
        doc.add(" ");
        doc.markup("<P><h4>");
        const TDay date = item->ReleaseDate();
        const std::string dateText = options.formatDate ? options.formatDate(date) : formatIsoDay(date);
        doc.put("Release Date:");
        doc.putText(dateText);
        doc.put(" Version ");
        doc.putText(item->Version());
        doc.endLine();
        doc.markup("</h4>");
        if (!item->Notes().empty()) {
            doc.markup("<P><h4>");
            doc.add("General Notes:");
            doc.markup("</h4><P>");
            doc.add({});
            if (options.html) {
                doc.putJoined(item->Notes(), "<br>");
                doc.endLine();
            } else {
                doc.addLines({}, item->Notes());
            }
            doc.add({});
        } else {
            doc.markup("<P>");
            doc.add({});
        }
        const auto group = fixedIn.find(item->Version());
        const bool any = group != fixedIn.end();
        if (options.includeFeatures)
            addEntries(doc, any ? group->second.features : kNone, "New Features and Changes:", true);
        if (options.includeFixedBugs)
            addEntries(doc, any ? group->second.bugs : kNone, "Bugfixes:", true);
    }
    if (options.includeKnownBugs)
        addEntries(doc, known, "These are the known issues that have not been fixed yet:", false);
    doc.markup("</body></html>");
    return doc.finish();
}

namespace {

bool isAscii(const QString& text)
{
    return std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x80; });
}

// Declares the charset right after <head>, or at the very start when the user
// removed the head.
QString withCharset(const QString& html, const char* charset)
{
    static const QRegularExpression declared(QStringLiteral("<meta[^>]*charset"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (html.contains(declared))
        return html;
    const QString meta = QStringLiteral("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=") +
                         QLatin1String(charset) + QStringLiteral("\">");
    QString out = html;
    const qsizetype head = out.indexOf(QStringLiteral("<head>"), 0, Qt::CaseInsensitive);
    out.insert(head < 0 ? 0 : head + 6, meta);
    return out;
}

} // namespace

bool SaveHistoryDocument(const QString& path, const QString& text, bool html, std::string* error)
{
    QString body = text;
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));

    bool fits = true;
    QByteArray bytes;
    const std::string cp1252 = qStringToCp1252(body, &fits);
    if (fits) {
        if (html && !isAscii(body)) {
            const std::string declared = qStringToCp1252(withCharset(body, "windows-1252"));
            bytes = QByteArray(declared.data(), static_cast<qsizetype>(declared.size()));
        } else {
            bytes = QByteArray(cp1252.data(), static_cast<qsizetype>(cp1252.size()));
        }
    } else {
        bytes = (html ? withCharset(body, "utf-8") : body).toUtf8();
    }

    QSaveFile file(path);
    const auto fail = [&] {
        if (error)
            *error = file.errorString().toStdString();
        file.cancelWriting();
        return false;
    };
    if (!file.open(QIODevice::WriteOnly))
        return fail();
    if (file.write(bytes) != bytes.size())
        return fail();
    if (!file.commit()) {
        if (error)
            *error = file.errorString().toStdString();
        return false;
    }
    return true;
}

} // namespace tv
