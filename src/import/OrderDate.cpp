/*
 * Reads a notification's order date with the date reader its service's rule names. runReader
 * dispatches on the rule's kind to one reader per layout. Each reader locates a labelled line,
 * cuts out day, month and year by position or by separator, and leaves validation to formDate.
 * ReadOrderDate returns the fallback for services without a reader and the read date at midnight
 * when a reader succeeds. When a reader fails, it returns either today at midnight or the current
 * moment, as the rule says. The text-date reader rewrites its line inside the notification, which
 * is why the notification is passed non-const.
 */
#include "import/OrderDate.h"

#include "import/ServiceRegistry.h"
#include "import/TextUtil.h"

#include "core/Clock.h"
#include "core/DayNumber.h"
#include "core/Money.h"

#include <array>
#include <limits>
#include <optional>

namespace tv {

using namespace importtext;
using importrules::TDateReaderKind;
using importrules::TDateReaderRule;
using importrules::TSlashYear;

namespace {

using TOptDate = std::optional<QDate>;

constexpr std::string_view kDateLabel = "Date:";

// Surrounding blanks are trimmed first. Values outside int range count as unreadable, so formDate
// sees a missing part.
std::optional<long long> readInt(std::string_view text)
{
    bool ok = false;
    const std::int64_t v = parseIntegerText(Trim(text), 0, &ok);
    if (!ok || v > std::numeric_limits<int>::max() || v < std::numeric_limits<int>::min())
        return std::nullopt;
    return v;
}

// Only an exact, case-sensitive English three-letter abbreviation matches: "Mar" is 3, while
// "March" or "mar" give nothing.
std::optional<int> monthFromName(std::string_view name)
{
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string trimmed = Trim(name);
    for (std::size_t i = 0; i < kMonths.size(); ++i)
        if (trimmed == kMonths[i])
            return static_cast<int>(i) + 1;
    return std::nullopt;
}

// Any missing part fails the date. The range checks run before QDate so huge values never reach
// its int constructor. QDate then rejects impossible days such as 31 April.
TOptDate formDate(std::optional<long long> year, std::optional<long long> month, std::optional<long long> day,
                  bool correctYear)
{
    if (!year || !month || !day)
        return std::nullopt;
    const long long y = correctYear ? CorrectTwoDigitYear(*year) : *year;
    if (y < 1 || y > 9999 || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    const QDate date(static_cast<int>(y), static_cast<int>(*month), static_cast<int>(*day));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

// The label may appear anywhere in the line, and the first line holding it is used.
std::optional<std::size_t> lineWith(const TNotification& n, std::string_view label)
{
    for (std::size_t i = 0; i < n.lines.size(); ++i)
        if (Contains(n.lines[i], label))
            return i;
    return std::nullopt;
}

// The line's characters after the label's length, trimmed (the label starts the line).
std::optional<std::string> textAfterLabel(const TNotification& n, const std::string& label)
{
    const auto i = lineWith(n, label);
    if (!i)
        return std::nullopt;
    // Positions here and in Copy/CopyFrom count from 1, so starting at label size + 1 skips
    // exactly the label's characters.
    return Trim(CopyFrom(n.lines[*i], static_cast<long long>(label.size()) + 1));
}

// "Date:" lines in five layouts. The shortened line is stored back, so the
// import logs show the date as it was read.
TOptDate readTextDate(TNotification& n, const TDateReaderRule& rule)
{
    const auto i = lineWith(n, rule.label);
    if (!i)
        return std::nullopt;
    std::string& line = n.lines[*i];
    // Every layout counts from "Date:", also where the line was found by a
    // longer label ("Trans Date:"), so layout E skips "Date:" and five more.
    line.erase(0, line.find(kDateLabel));
    std::string day, month, year;
    switch (rule.layout) {
    case 'A':
        // Layout A: the "Date:" prefix is cut and the rest trimmed. Then the day is 3 characters
        // from position 9, the month 4 from 5 and the year 4 from 21. Blanks are trimmed away by
        // readInt and monthFromName.
        line = Trim(Copy(line, 6, static_cast<long long>(line.size()) - 6));
        day = Copy(line, 9, 3);
        month = Copy(line, 5, 4);
        year = Copy(line, 21, 4);
        break;
    case 'B':
        // Layout B reads the untrimmed line: day at 12–13, month 15–18, year 19–22.
        day = Copy(line, 12, 2);
        month = Copy(line, 15, 4);
        year = Copy(line, 19, 4);
        break;
    case 'C': {
        line = Trim(CopyFrom(line, 6));
        // Layout C: month name first, day digits from position 5, year digits from two characters
        // past the comma. A line without a comma gives no date.
        day = DigitsAt(line, 5);
        month = Copy(line, 1, 3);
        const std::size_t comma = line.find(',');
        if (comma == std::string::npos)
            return std::nullopt;
        year = DigitsAt(line, static_cast<long long>(comma) + 3);
        break;
    }
    case 'D':
        line = Trim(CopyFrom(line, 6));
        // Layout D: day at 6–7, month 8–11, year 12–16.
        day = Copy(line, 6, 2);
        month = Copy(line, 8, 4);
        year = Copy(line, 12, 5);
        break;
    case 'E':
        line = Trim(CopyFrom(line, 12));
        // Layout E is year first: year 1–4, month 6–8, day 10–11.
        day = Copy(line, 10, 2);
        month = Copy(line, 6, 3);
        year = Copy(line, 1, 4);
        break;
    default:
        return std::nullopt;
    }
    const auto m = monthFromName(month);
    // Every text layout corrects two-digit years.
    return formDate(readInt(year), m ? std::optional<long long>(*m) : std::nullopt, readInt(day), true);
}

TOptDate readFreeMonth(const TNotification& n, const TDateReaderRule& rule)
{
    const auto i = lineWith(n, rule.label);
    if (!i)
        return std::nullopt;
    const std::string& line = n.lines[*i];
    // The text starts right after the label, wherever it sits in the line.
    const std::string t = Trim(line.substr(line.find(rule.label) + rule.label.size()));
    static constexpr std::array<std::string_view, 12> kMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::optional<long long> month;
    for (std::size_t m = 0; m < kMonths.size(); ++m)
        if (Contains(t, kMonths[m]))
            month = static_cast<long long>(m) + 1;
    // Day from positions 9–10 and year from 21–24, with no two-digit correction.
    return formDate(readInt(Copy(t, 21, 4)), month, readInt(Copy(t, 9, 2)), false);
}

TOptDate readFixedPosition(const TNotification& n, const TDateReaderRule& rule)
{
    const auto t = textAfterLabel(n, rule.label);
    if (!t)
        return std::nullopt;
    // Fixed "nn?nn?yyyy" positions. The separator characters at 3 and 6 are not checked, and
    // dayFirst decides which pair is the day.
    const auto first = readInt(Copy(*t, 1, 2));
    const auto second = readInt(Copy(*t, 4, 2));
    const auto year = readInt(Copy(*t, 7, 4));
    return rule.dayFirst ? formDate(year, second, first, false) : formDate(year, first, second, false);
}

// "m/d/y": month and day end at a slash, the year is what remains.
TOptDate readSlashed(std::string t, TSlashYear yearForm)
{
    const std::size_t s1 = t.find('/');
    if (s1 == std::string::npos)
        return std::nullopt;
    const auto month = readInt(t.substr(0, s1));
    t.erase(0, s1 + 1);
    const std::size_t s2 = t.find('/');
    if (s2 == std::string::npos)
        return std::nullopt;
    const auto day = readInt(t.substr(0, s2));
    t.erase(0, s2 + 1);
    std::string year = t;
    // TwoChars takes "24" from "24 10:00". UpToSpace takes everything before the first space and
    // fails without one. Whole needs the rest to be just a number.
    if (yearForm == TSlashYear::TwoChars) {
        year = t.substr(0, 2);
    } else if (yearForm == TSlashYear::UpToSpace) {
        const std::size_t space = t.find(' ');
        if (space == std::string::npos)
            return std::nullopt;
        year = Trim(t.substr(0, space + 1));
    }
    // Example: "3/14/24 10:00" with UpToSpace gives month 3, day 14 and year 24, corrected as a
    // two-digit year.
    return formDate(readInt(year), month, day, true);
}

TOptDate readSlash(const TNotification& n, const TDateReaderRule& rule)
{
    const auto t = textAfterLabel(n, rule.label);
    if (!t)
        return std::nullopt;
    return readSlashed(*t, rule.slashYear);
}

TOptDate readDotted(const TNotification& n, const TDateReaderRule& rule)
{
    const auto after = textAfterLabel(n, rule.label);
    if (!after)
        return std::nullopt;
    // The first "at" anywhere ends the date: "14.03.2024 at 10:00" gives day 14, month 3, year
    // 2024.
    const std::size_t at = after->find("at");
    if (at == std::string::npos)
        return std::nullopt;
    std::string t = Trim(after->substr(0, at));
    const std::size_t p1 = t.find('.');
    if (p1 == std::string::npos)
        return std::nullopt;
    const auto day = readInt(t.substr(0, p1));
    t.erase(0, p1 + 1);
    const std::size_t p2 = t.find('.');
    if (p2 == std::string::npos)
        return std::nullopt;
    const auto month = readInt(t.substr(0, p2));
    t.erase(0, p2 + 1);
    return formDate(readInt(t), month, day, true);
}

TOptDate readDash(const TNotification& n, const TDateReaderRule& rule)
{
    auto t = textAfterLabel(n, rule.label);
    if (!t)
        return std::nullopt;
    const std::size_t d1 = t->find('-');
    if (d1 == std::string::npos)
        return std::nullopt;
    // Year first: "2024-03-14" reads as year 2024, month 3, day 14.
    const auto year = readInt(t->substr(0, d1));
    t->erase(0, d1 + 1);
    const std::size_t d2 = t->find('-');
    if (d2 == std::string::npos)
        return std::nullopt;
    const auto month = readInt(t->substr(0, d2));
    t->erase(0, d2 + 1);
    // A time after the day makes the remainder no number, and the reader fails.
    return formDate(year, month, readInt(*t), true);
}

TOptDate readTimeStamp(const TNotification& n, const TDateReaderRule& rule)
{
    const auto i = lineWith(n, rule.label);
    if (!i)
        return std::nullopt;
    // The trimmed line loses its first 23 characters, and the next 10 are read as month 1–2, day
    // 4–5 and year 7–10.
    const std::string t = Copy(Trim(CopyFrom(Trim(n.lines[*i]), 24)), 1, 10);
    return formDate(readInt(Copy(t, 7, 4)), readInt(Copy(t, 1, 2)), readInt(Copy(t, 4, 2)), false);
}

TOptDate readPurchaseLine(const TNotification& n)
{
    // Only the first line containing both words, case-sensitively, is tried. If it fails, no later
    // line is read.
    for (const std::string& line : n.lines)
        if (Contains(line, "On") && Contains(line, "purchased"))
            return readSlashed(Trim(Copy(line, 3, 11)), TSlashYear::Whole);
    return std::nullopt;
}

TOptDate readColumn(const TNotification& n, char separator)
{
    if (n.lines.empty())
        return std::nullopt;
    const auto columns = SplitColumns(n.lines.front(), separator);
    // Needs an 11th column, which is index 10.
    if (columns.size() <= 10)
        return std::nullopt;
    const std::string t = Trim(columns[10]);
    // Eight digits in "mmddyyyy" order: "03142024" gives 14 March 2024.
    return formDate(readInt(Copy(t, 5, 4)), readInt(Copy(t, 1, 2)), readInt(Copy(t, 3, 2)), false);
}

TOptDate runReader(TNotification& n, const TDateReaderRule& rule, char separator)
{
    switch (rule.kind) {
    case TDateReaderKind::None:
        return std::nullopt;
    case TDateReaderKind::TextDate:
        return readTextDate(n, rule);
    case TDateReaderKind::FreeMonth:
        return readFreeMonth(n, rule);
    case TDateReaderKind::FixedPosition:
        return readFixedPosition(n, rule);
    case TDateReaderKind::Slash:
        return readSlash(n, rule);
    case TDateReaderKind::Dotted:
        return readDotted(n, rule);
    case TDateReaderKind::Dash:
        return readDash(n, rule);
    case TDateReaderKind::TimeStamp:
        return readTimeStamp(n, rule);
    case TDateReaderKind::PurchaseLine:
        return readPurchaseLine(n);
    case TDateReaderKind::Column:
        return readColumn(n, separator);
    }
    // Reached only by a kind value outside the enumerators above.
    return std::nullopt;
}

} // namespace

long long CorrectTwoDigitYear(long long year)
{
    // A year below the pivot becomes 20xx. A year from the pivot up to 99 fails this test and
    // gains 1900 below. Years already at 1900 + pivot or later pass through unchanged.
    if (year < kTwoDigitYearPivot)
        year += 2000;
    if (year < 1900 + kTwoDigitYearPivot)
        year += 1900;
    return year;
}

QDateTime ReadOrderDate(TNotification& notification, TService service, const QDateTime& fallback,
                        char separator)
{
    const TDateReaderRule& rule = importrules::ServiceDefinition(service).dateReader;
    if (rule.kind == TDateReaderKind::None)
        return fallback;
    if (const TOptDate date = runReader(notification, rule, separator))
        return QDateTime(*date, QTime(0, 0));
    const QDateTime now = TClock::now();
    // The current moment is returned with its time; FillCustomer keeps only the date.
    return rule.failsToToday ? QDateTime(now.date(), QTime(0, 0)) : now;
}

} // namespace tv
