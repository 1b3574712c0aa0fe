/*
 * Validates the export separator and writes delimited customer lines with it. SeparatorProblem and
 * ExportSeparator turn the text the user entered into the separator that is written.
 * TDelimitedWriter precomputes two byte sets from that separator: m_marks holds its non-blank
 * characters, m_special everything a value cannot carry unchanged. appendValue uses these sets to
 * choose, per value, between a straight copy and a cleaning pass. HeaderLine and appendLine both
 * join values through appendValue, so column names and data are cleaned alike, and fee reshapes
 * the amount so that its own marks do not clash with the separator.
 */
#include "exchange/DelimitedWriter.h"

#include "core/Cp1252.h"
#include "core/DayNumber.h"
#include "core/Kunde.h"
#include "core/Money.h"
#include "import/DelimitedFormat.h"

#include <QString>

#include <algorithm>
#include <cstdio>

namespace tv {

namespace {

// Matched as the exact text, so "space" is not this entry and is refused by the letter check.
constexpr std::string_view kSpaceEntry = "Space";

// MMDDYYYY
std::string dateColumn(TDay day)
{
    const TYmd d = ymdFromDay(day);
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d%02d%04lld", d.month, d.day, static_cast<long long>(d.year));
    return buffer;
}

} // namespace

// The checks run in order and the first one that hits wins: "Space" passes before anything else,
// then empty, line break, any letter or digit, and last a lone blank. Letters and digits are
// judged by Qt on the text decoded from Windows-1252, so accented letters count too. "  ", "# "
// and ";" all pass.
std::optional<std::string> SeparatorProblem(std::string_view text)
{
    if (text == kSpaceEntry)
        return std::nullopt;
    if (text.empty())
        return "Please enter a separation sign.";
    if (text.find_first_of("\r\n") != std::string_view::npos)
        return "The separation sign must not contain a line break.";
    for (const QChar c : cp1252ToQString(text))
        if (c.isLetterOrNumber())
            return "The separation sign must not contain letters or digits (enter \"Space\" for two blanks).";
    if (text == " ")
        return "A single blank cannot separate the columns, as names and addresses contain blanks. Please "
               "enter \"Space\" for two blanks.";
    return std::nullopt;
}

std::string ExportSeparator(std::string_view text)
{
    return text == kSpaceEntry ? std::string("  ") : std::string(text);
}

// Blanks never enter m_marks, so "# " gives the single mark '#', and a separator of blanks only
// gives none, which sets m_blanksOnly. CR and LF are always special; the blank is special only
// when the separator is all blanks, since only then could a blank inside a value be read as a
// column break.
TDelimitedWriter::TDelimitedWriter(std::string separator) : m_separator(std::move(separator))
{
    for (char c : m_separator)
        if (c != ' ')
            m_marks.set(static_cast<unsigned char>(c));
    m_blanksOnly = m_marks.none();
    m_special = m_marks;
    m_special.set('\r');
    m_special.set('\n');
    if (m_blanksOnly)
        m_special.set(' ');
}

// True when any byte of `text` is a non-blank separator character; fee uses it to see whether the
// formatted amount would split its column.
bool TDelimitedWriter::holdsMark(std::string_view text) const
{
    return std::any_of(text.begin(), text.end(),
                       [this](char c) { return m_marks[static_cast<unsigned char>(c)]; });
}

// A value may break neither its line nor its column: line breaks become
// blanks, then the separator text becomes one blank (so that with "# " the
// text "a# b" reads "a b"), then any of its other characters a blank, since
// a reader may split at one of them alone. Between columns of blanks only,
// a value cannot keep a run of blanks or a blank at either end.
void TDelimitedWriter::appendValue(std::string& line, std::string_view value) const
{
    // Fast path: a value with no special byte that does not look like a formula is copied as it
    // is; anything else goes through every step below.
    const bool plain = std::none_of(value.begin(), value.end(),
                                    [this](char c) { return m_special[static_cast<unsigned char>(c)]; }) &&
                       !NeedsFormulaGuard(value);
    if (plain) {
        line += value;
        return;
    }
    std::string v(value);
    std::replace_if(
        v.begin(), v.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
    if (!m_separator.empty()) {
        std::string replaced;
        replaced.reserve(v.size());
        std::size_t from = 0;
        // Replaces each whole occurrence of the separator, left to right and without overlap, by
        // one blank. With "# ", "a# b# c" becomes "a b c".
        for (std::size_t at = v.find(m_separator); at != std::string::npos; at = v.find(m_separator, from)) {
            replaced.append(v, from, at - from);
            replaced += ' ';
            from = at + m_separator.size();
        }
        replaced.append(v, from, std::string::npos);
        v.swap(replaced);
    }
    // Collapses runs of blanks and drops blanks at either end. Example: "  a   b " becomes "a b",
    // whose single inner blank the two-blank separator cannot be confused with.
    if (m_blanksOnly) {
        std::string collapsed;
        for (char c : v)
            if (c != ' ' || (!collapsed.empty() && collapsed.back() != ' '))
                collapsed += c;
        if (!collapsed.empty() && collapsed.back() == ' ')
            collapsed.pop_back();
        v.swap(collapsed);
    }
    // Checked again on the cleaned text, whose start can differ from the original value's.
    if (NeedsFormulaGuard(v))
        v.insert(v.begin(), '\'');
    // Last, any single mark character still left becomes a blank: with "# ", "a#b" holds no full
    // separator and comes out as "a b". With a blanks-only separator m_marks is empty and nothing
    // changes here.
    std::replace_if(
        v.begin(), v.end(), [this](char c) { return m_marks[static_cast<unsigned char>(c)]; }, ' ');
    line += v;
}

// The fee in the locale's number format. A separator that holds one of its
// marks would split it, so the grouping goes, and then the decimal mark
// becomes the other one; the import reads either.
std::string TDelimitedWriter::fee(const TKunde& customer) const
{
    // Example: with separator "." and the amount formatted "1,234.50", the grouping comma goes,
    // giving "1234.50". That text still holds the mark '.', so the decimal point becomes ',' and
    // the result is "1234,50". With separator "," the first step alone gives "1234.50".
    std::string text = FormatCents(customer.PriceCents());
    if (!holdsMark(text))
        return text;
    const TNumberFormat& format = numberFormat();
    std::erase(text, format.thousandsSeparator);
    if (holdsMark(text))
        std::replace(text.begin(), text.end(), format.decimalSeparator,
                     format.decimalSeparator == '.' ? ',' : '.');
    return text;
}

// Column names go through appendValue too, so a name holding a separator character is cleaned like
// any value.
std::string TDelimitedWriter::HeaderLine() const
{
    std::string line;
    for (std::size_t i = 0; i < kDelimitedHeader.size(); ++i) {
        if (i)
            line += m_separator;
        appendValue(line, kDelimitedHeader[i]);
    }
    return line;
}

std::string TDelimitedWriter::WriteDelimitedLine(const TKunde& customer,
                                                 std::string_view applicationName) const
{
    std::string line;
    appendLine(line, customer, applicationName);
    return line;
}

void TDelimitedWriter::appendLine(std::string& out, const TKunde& c, std::string_view applicationName) const
{
    using K = TKunde;
    // Derived values are held in named locals because the string_view array below points into
    // them; views of temporaries would dangle.
    const std::string date = dateColumn(c.RegistrationDate());
    const std::string licences = std::to_string(c.Licenses());
    const std::string price = fee(c);
    const std::string status = c.StatusName();
    const std::string_view values[] = {
        c.text(K::kFirstName),
        c.text(K::kLastName),
        c.text(K::kCompany),
        c.text(K::kEMail),
        c.text(K::kAddress),
        c.text(K::kCity),
        c.text(K::kZip),
        c.text(K::kState),
        c.text(K::kCountry),
        c.text(K::kPhone),
        date,
        c.text(K::kRegistrationKeys),
        licences,
        c.text(K::kComments),
        price,
        applicationName,
        c.text(K::kMiddleName),
        c.Newsletter() ? "mailing list subscribed" : "mailing list not subscribed",
        c.text(K::kFax),
        status,
        c.text(K::kOrderID),
    };
    // Stops the build if a column is added here without the header list changing with it.
    static_assert(std::size(values) == kDelimitedHeader.size());
    for (std::size_t i = 0; i < std::size(values); ++i) {
        if (i)
            out += m_separator;
        appendValue(out, values[i]);
    }
}

} // namespace tv
