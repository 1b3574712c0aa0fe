/*
 * Runs "stats": checks that the given options fit the chosen page, turns --from and --to into a
 * period, loads the database and builds one sales filter. It then asks TSalesStatistics for the
 * page. Each page has a printer that writes either aligned text rows, built by table, or one JSON
 * object. Options are checked before the database is read, so a misplaced or malformed option
 * fails without opening the file.
 */
#include "cli/StatsCommand.h"

#include "cli/CliUserInterface.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Money.h"
#include "stats/SalesStatistics.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

namespace tv::cli {

namespace {

// The values --page accepts. runStats sends every page other than over-time, regular and report,
// that is country and method, to printPie.
const std::vector<std::string> kPages = {"over-time", "country", "method", "regular", "report"};

// Optional fields stay empty unless the option was given. checkApplicable and the defaults of
// period, step and filter rely on telling a given option from an absent one.
struct TStatsOptions
{
    std::string dbPath;
    std::string page;
    std::optional<std::string> from, to;
    std::optional<std::string> application, country, method, currency;
    bool excludeUndated = false;
    bool includeUnparseable = false;
    std::optional<int> step;
    std::optional<std::string> unit;
    std::optional<int> cutBelow;
    bool json = false;
};

// Options that only some pages have; giving one to another page is a mistake
// worth telling rather than ignoring.
void checkApplicable(const TStatsOptions& o)
{
    // Throws when the option was given and the page is not in its list. For example, --step with
    // --page country gives "--step does not apply to --page country".
    const auto refuse = [&](bool given, const char* option, std::initializer_list<const char*> pages) {
        if (given && std::find(pages.begin(), pages.end(), o.page) == pages.end())
            throw TCliError(std::string(option) + " does not apply to --page " + o.page);
    };
    refuse(o.country.has_value(), "--country", {"over-time", "method", "report"});
    refuse(o.method.has_value(), "--method", {"over-time", "country", "report"});
    refuse(o.currency.has_value(), "--currency", {"over-time", "country", "method", "report"});
    refuse(o.includeUnparseable, "--include-unparseable", {"report"});
    refuse(o.step.has_value(), "--step", {"over-time"});
    refuse(o.unit.has_value(), "--unit", {"over-time"});
    refuse(o.cutBelow.has_value(), "--cut-below", {"country", "method"});
}

// "YYYY-MM" within the years the statistics offer.
void parseMonth(const std::string& option, const std::string& text, int& month, int& year)
{
    // True when count characters starting at position from exist and are all ASCII digits.
    const auto digits = [&](std::size_t from, std::size_t count) {
        return text.size() >= from + count &&
               std::all_of(text.begin() + static_cast<std::ptrdiff_t>(from),
                           text.begin() + static_cast<std::ptrdiff_t>(from + count),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    // Only exactly seven characters can pass: "2024-03" does, while "2024-3" and "2024-03-01" do
    // not. "2024-13" passes the form and fails the month check below.
    const bool form = text.size() == 7 && digits(0, 4) && text[4] == '-' && digits(5, 2);
    // stoi runs only on text already checked as digits.
    const int y = form ? std::stoi(text.substr(0, 4)) : 0;
    const int m = form ? std::stoi(text.substr(5, 2)) : 0;
    if (!form || m < 1 || m > 12 || y < kStatsFirstYear || y > kStatsLastYear)
        throw TCliError(option + " " + quotedText(text) +
                        ": expected a month YYYY-MM from 1970-01 to 2050-12");
    month = m;
    year = y;
}

TStatsPeriod period(const TStatsOptions& o)
{
    // Starts from the default period for today. --from replaces only the start and --to only the
    // end, so either can be given alone.
    TStatsPeriod p = DefaultStatsPeriod(TClock::today());
    if (o.from)
        parseMonth("--from", *o.from, p.startMonth, p.startYear);
    if (o.to)
        parseMonth("--to", *o.to, p.endMonth, p.endYear);
    // A MonthCount of 0 is taken to mean an end before the start.
    if (p.MonthCount() == 0)
        throw TCliError("the period ends before it starts (--from after --to)");
    return p;
}

TOverTimeStep step(const TStatsOptions& o)
{
    TOverTimeStep s;
    // The unit is settled before the step is checked, because the step's upper bound depends on
    // it: kMaxMonthStep for months, kMaxDayStep for days.
    if (o.unit)
        s.unit = *o.unit == "days" ? TStepUnit::Days : TStepUnit::Months;
    if (o.step)
        s.step = *o.step;
    const int most = s.unit == TStepUnit::Months ? kMaxMonthStep : kMaxDayStep;
    if (s.step < 1 || s.step > most)
        throw TCliError("--step " + std::to_string(s.step) + ": from 1 to " + std::to_string(most) + " " +
                        (s.unit == TStepUnit::Months ? "months" : "days"));
    return s;
}

std::string cp1252Argument(const std::string& option, const std::string& utf8)
{
    bool ok = true;
    // utf8ToCp1252 reports through ok whether the text fit Windows-1252, and a text that did not
    // fit is refused here.
    std::string text = utf8ToCp1252(utf8, &ok);
    if (!ok)
        throw TCliError(option + " " + quotedText(utf8) + ": not a Windows-1252 text");
    return text;
}

TSalesFilter filter(const TStatsOptions& o, const TApplicationList& list)
{
    TSalesFilter f;
    if (o.application)
        f.application = findApplication(list, *o.application);
    if (o.country) {
        const std::string country = cp1252Argument("--country", *o.country);
        // A name that stands for all countries leaves the filter without a country. Any other name
        // must be one the resolver knows, and the filter takes the resolver's own entry from
        // Names().
        if (!IsAllCountries(country)) {
            const TCountryResolver countries;
            const int index = countries.IndexOfName(country);
            if (index < 0)
                throw TCliError("--country " + quotedText(*o.country) + ": no country of the list");
            f.country = countries.Names()[static_cast<std::size_t>(index)];
        }
    }
    if (o.method)
        f.method = cp1252Argument("--method", *o.method);
    f.currency = o.currency ? *o.currency : list.Author().DefaultCurrency();
    f.excludeUndated = o.excludeUndated;
    // Only the report has this box, and it starts ticked.
    f.excludeUnparseable = o.page == "report" && !o.includeUnparseable;
    return f;
}

std::string utf8(const QString& text)
{
    return text.toStdString();
}

// Rows of left-aligned and right-aligned columns, two blanks apart.
std::string table(const std::vector<std::vector<QString>>& rows, const std::vector<bool>& rightAligned)
{
    // Each column's width comes from its widest cell, and rows must not have more cells than
    // rightAligned has entries. For rows {"DE","12"} and {"France","3"} the widths are 6 and 2,
    // giving "DE      12" and "France   3".
    std::vector<qsizetype> widths(rightAligned.size(), 0);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], row[i].size());
    std::string out;
    for (const auto& row : rows) {
        QString line;
        for (std::size_t i = 0; i < row.size(); ++i) {
            if (i > 0)
                line += QStringLiteral("  ");
            line += rightAligned[i] ? row[i].rightJustified(widths[i]) : row[i].leftJustified(widths[i]);
        }
        // trimmed removes the padding at both ends, such as the trailing blanks of a left-aligned
        // last column.
        out += utf8(line.trimmed()) + "\n";
    }
    return out;
}

std::string header(const QString& title, const QString& label)
{
    // An empty label adds no line, so the table follows the title directly.
    return utf8(title) + "\n" + (label.isEmpty() ? std::string() : utf8(label) + "\n");
}

int printOverTime(const TCliContext& ctx, TSalesStatistics& stats, const TStatsOptions& o,
                  const TSalesFilter& f, const TStatsPeriod& p)
{
    TOverTimeRequest request;
    request.period = p;
    request.step = step(o);
    request.currency = f.currency;
    request.excludeUndated = f.excludeUndated;
    // Only series 0 is filled, switched on with the filter's application, country and method. Its
    // result is the one printed.
    request.series[0] = {true, f.application, f.country, f.method};
    const TOverTimeSeries series = stats.OverTime(request).series[0];
    if (o.json) {
        ctx.out << "{\"title\": " << quotedText(utf8(series.title))
                << ", \"label\": " << quotedText(utf8(series.legend)) << ", \"points\": [";
        // Points are printed in the order the statistics return them, each day in ISO form with
        // its raw value.
        for (std::size_t i = 0; i < series.points.size(); ++i)
            ctx.out << (i ? ", " : "") << "{\"date\": \"" << formatIsoDay(series.points[i].date)
                    << "\", \"value\": " << series.points[i].value << '}';
        ctx.out << "]}\n";
        return 0;
    }
    std::vector<std::vector<QString>> rows;
    for (const TOverTimePoint& point : series.points)
        rows.push_back({QString::fromStdString(formatIsoDay(point.date)), stats.Format().Whole(point.value)});
    ctx.out << header(series.title, series.legend) << table(rows, {false, true});
    return 0;
}

int printPie(const TCliContext& ctx, TSalesStatistics& stats, const TStatsOptions& o, const TSalesFilter& f,
             const TStatsPeriod& p)
{
    TPieRequest request;
    request.period = p;
    request.filter = f;
    // Without --cut-below the default applies. The range is checked here rather than by the
    // parser, so the check also covers the default.
    request.cutBelowPercent = o.cutBelow.value_or(kDefaultCutBelow);
    if (request.cutBelowPercent < kMinCutBelow || request.cutBelowPercent > kMaxCutBelow)
        throw TCliError("--cut-below " + std::to_string(request.cutBelowPercent) + ": from 1 to 30 percent");
    // Only the country and method pages reach this function, so any page other than country means
    // method.
    const TPieResult pie = o.page == "country" ? stats.ByCountry(request) : stats.ByMethod(request);
    if (o.json) {
        ctx.out << "{\"title\": " << quotedText(utf8(pie.title))
                << ", \"label\": " << quotedText(utf8(pie.label)) << ", \"slices\": [";
        for (std::size_t i = 0; i < pie.slices.size(); ++i)
            ctx.out << (i ? ", " : "") << "{\"label\": " << quotedText(utf8(pie.slices[i].label))
                    << ", \"value\": " << PlainHundredths(pie.slices[i].cents) << '}';
        // The JSON always carries the other amount, even when it is 0, while the table adds its
        // row only when it is not 0. JSON amounts use PlainHundredths rather than the table's
        // locale format.
        ctx.out << "], \"other\": " << PlainHundredths(pie.other.cents) << "}\n";
        return 0;
    }
    const TStatsFormat& format = stats.Format();
    const QString currency = cp1252ToQString(f.currency);
    std::vector<std::vector<QString>> rows;
    // Each row holds the label, the amount with the currency in front, and the percentage with a %
    // sign.
    const auto row = [&](const TPieSlice& s) {
        rows.push_back(
            {s.label, currency + format.Hundredths(s.cents), format.Percent(s.percent) + QLatin1Char('%')});
    };
    for (const TPieSlice& s : pie.slices)
        row(s);
    if (pie.other.cents != 0)
        row(pie.other);
    ctx.out << header(pie.title, pie.label) << table(rows, {false, true, true});
    return 0;
}

int printRegular(const TCliContext& ctx, TSalesStatistics& stats, const TStatsOptions& o,
                 const TSalesFilter& f, const TStatsPeriod& p)
{
    // The regular-customers page uses only the period, plus the application and excludeUndated
    // from the filter.
    const TBarResult result = stats.RegularCustomers({p, f.application, f.excludeUndated});
    if (o.json) {
        ctx.out << "{\"title\": " << quotedText(utf8(result.title)) << ", \"bars\": [";
        for (std::size_t i = 0; i < result.bars.size(); ++i)
            ctx.out << (i ? ", " : "") << "{\"label\": " << quotedText(utf8(result.bars[i].label))
                    << ", \"count\": " << result.bars[i].count << '}';
        ctx.out << "]}\n";
        return 0;
    }
    std::vector<std::vector<QString>> rows;
    for (const TBar& bar : result.bars)
        rows.push_back({bar.label, stats.Format().Whole(bar.count)});
    ctx.out << header(result.title, {}) << table(rows, {false, true});
    return 0;
}

int printReport(const TCliContext& ctx, TSalesStatistics& stats, const TStatsOptions& o,
                const TSalesFilter& f, const TStatsPeriod& p)
{
    // The report text is printed as it comes; the plain mode adds one line end after it.
    const std::string text = utf8(stats.Report({p, f}).text);
    if (o.json)
        ctx.out << "{\"text\": " << quotedText(text) << "}\n";
    else
        ctx.out << text << '\n';
    return 0;
}

int runStats(const TCliContext& ctx, const TStatsOptions& o)
{
    return runGuarded(ctx, [&] {
        // Order matters: option and period errors are raised before loadDatabase, and filter needs
        // the loaded list to resolve --app.
        checkApplicable(o);
        const TStatsPeriod p = period(o);
        TCliUserInterface ui(ctx.err);
        const auto list = loadDatabase(ctx, o.dbPath, ui);
        const TSalesFilter f = filter(o, *list);
        // Numbers in the tables are formatted for the system locale.
        TSalesStatistics stats(*list, QLocale::system());
        if (o.page == "over-time")
            return printOverTime(ctx, stats, o, f, p);
        if (o.page == "regular")
            return printRegular(ctx, stats, o, f, p);
        if (o.page == "report")
            return printReport(ctx, stats, o, f, p);
        return printPie(ctx, stats, o, f, p);
    });
}

} // namespace

void registerStatsCommands(CLI::App& app, const TCliContext& ctx, TSubcommands& out)
{
    auto o = std::make_shared<TStatsOptions>();
    CLI::App* stats = app.add_subcommand(
        "stats",
        "Print the figures of a sales statistics page: a table, the report's text, or with --json one "
        "object. The period runs from the first day of --from to the last day of --to (default: from "
        "the month 90 days ago to this month).");
    stats->add_option("DB", o->dbPath, "the database file")->required();
    stats->add_option("--page", o->page, "over-time, country, method, regular or report")
        ->required()
        ->check(CLI::IsMember(kPages));
    stats->add_option("--from", o->from, "YYYY-MM: the first month");
    stats->add_option("--to", o->to, "YYYY-MM: the last month");
    stats->add_option("--app", o->application, "only this application (default: all)");
    stats->add_option("--country", o->country,
                      "only sales from this country of the list (not --page country)");
    stats->add_option("--method", o->method, "only sales by this registration method (not --page method)");
    // --currency accepts only the two currency constants. Without it, filter falls back to the
    // author's currency.
    stats->add_option("--currency", o->currency, "$ or Euro (default: the author's currency)")
        ->check(CLI::IsMember({std::string(kCurrencyDollar), std::string(kCurrencyEuro)}));
    stats->add_flag("--exclude-undated", o->excludeUndated,
                    "leave out orders of services whose notifications carry no order date");
    stats->add_flag("--include-unparseable", o->includeUnparseable,
                    "report: keep orders of services whose price or quantity cannot be read");
    stats->add_option("--step", o->step, "over-time: days or months per point (default 3)");
    stats->add_option("--unit", o->unit, "over-time: days or months (default months)")
        ->check(CLI::IsMember({"days", "months"}));
    stats->add_option("--cut-below", o->cutBelow,
                      "country, method: percentage below which slices go to Other "
                      "(1 to 30, default 3)");
    stats->add_flag("--json", o->json, "print one JSON object");
    out.push_back({stats, [&ctx, o] { return runStats(ctx, *o); }});
}

} // namespace tv::cli
