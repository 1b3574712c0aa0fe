/*
 * Reads one customer field out of an order notification and normalises it. ExtractField sends
 * delimited files to readDelimited, which takes a fixed column of the first line. For every other
 * service it looks up the definition and its rule for the field, runs the service's prepare step
 * on the notification, and calls readByRule. readByRule takes a fixed, missing or computed value,
 * or finds the label line, and then passes the value through kPipeline. Each pipeline step acts
 * only for its field kind and the steps the service uses, and the run ends once a step sets done.
 */
#include "import/FieldRules.h"

#include "import/DelimitedFormat.h"
#include "import/ServiceRegistry.h"
#include "import/TextUtil.h"

#include "core/Money.h"
#include "core/SharewareApp.h"

#include <charconv>
#include <optional>
#include <stdexcept>

namespace tv {

using namespace importtext;
using importrules::TFieldRule;
using importrules::TRuleKind;
using importrules::TServiceDefinition;
using importrules::TStep;

namespace {

using K = TFieldKind;

// Holds one field's value on its way through the pipeline. Its references point at readByRule's
// locals and the caller's data, so it lives only inside readByRule. found becomes readByRule's
// result.
struct TNormalising
{
    const TServiceDefinition& service;
    TFieldKind kind;
    const TNotification& notification;
    const std::string& text;
    std::optional<std::size_t> labelLine; // where a label search found the value
    const std::vector<std::string>& countryCodes;
    std::string value;
    bool found = true;
    bool done = false; // a step has settled the field

    bool is(TFieldKind k) const { return kind == k; }
    bool uses(TStep s) const { return service.Uses(s); }
};

// A converted amount in its shortest general form. Seven significant digits
// are what the single-precision amount carries, so 9.95 * 1.64 reads "16.318"
// rather than "16.3179996871948".
// Written without the C locale's help, so a decimal comma never creeps in.
std::string shortestNumber(double v)
{
    char buf[64];
    // General format with seven significant digits. An exponent form, as for 1e12 or 1e-9, or a
    // failure falls back to two fixed decimals; if that fails too, the result is "0".
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 7);
    if (r.ec != std::errc() ||
        std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)).find('e') != std::string_view::npos)
        r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0");
}

// The amount that starts three characters after the start of `mark`, converted at `rate`.
std::string convertedFrom(const std::string& value, std::size_t mark, double rate)
{
    // The amount is parsed as a float and only then multiplied in double.
    const float amount = ParseDecimal(CopyFrom(value, static_cast<long long>(mark) + 1 + 3), 2);
    return shortestNumber(static_cast<double>(amount) * rate);
}

std::string beforeFirst(const std::string& s, char c)
{
    const std::size_t p = s.find(c);
    // Without the character the whole string is returned.
    return p == std::string::npos ? s : s.substr(0, p);
}

// ---- Normalisation steps, run in the order of the table below.

void removeMarkup(TNormalising& n)
{
    // Every "<BR>" and "<P>" goes in any case, then the ends are trimmed. This is the first step,
    // so all later steps see the value without this markup.
    n.value = Trim(RemoveAllNoCase(RemoveAllNoCase(n.value, "<BR>"), "<P>"));
}

// RegNet's "Customer Location:" line holds city, state, ZIP and country.
void locationState(TNormalising& n)
{
    if (!n.uses(TStep::LocationLine) || !n.is(K::State))
        return;
    const std::size_t comma = n.value.find(',');
    // Reads the word past the comma when there is one, otherwise the first word.
    n.value = WordAt(n.value, comma == std::string::npos ? 1 : static_cast<long long>(comma) + 2);
}

void locationCity(TNormalising& n)
{
    if (!n.uses(TStep::LocationLine) || !n.is(K::City))
        return;
    const std::size_t comma = n.value.find(',');
    // Keeps the text before the first comma; a line without a comma yields an empty city.
    n.value = comma == std::string::npos ? std::string() : n.value.substr(0, comma);
}

void locationZip(TNormalising& n)
{
    if (!n.uses(TStep::LocationLine) || !n.is(K::ZipCode))
        return;
    // Words are taken off the front until one of them is all digits.
    std::string word;
    std::string& v = n.value;
    // The loop stops at the first all-digit word, or once what is left is no longer than the last
    // word read; either way the value ends as that last word. An empty value stays empty.
    while (!v.empty() && v.size() > word.size() && !IsAllDigits(word)) {
        word = WordAt(v, 1);
        if (IsAllDigits(word))
            break;
        if (v.size() > word.size())
            v = Copy(v, static_cast<long long>(word.size()) + 1,
                     static_cast<long long>(v.size()) - static_cast<long long>(word.size()) - 1);
    }
    v = word;
}

void locationCountry(TNormalising& n)
{
    if (!n.uses(TStep::LocationLine) || !n.is(K::Country) || n.value.size() < 2)
        return;
    // Keeps the last word: everything up to the last inner space goes.
    const std::size_t space = n.value.rfind(' ', n.value.size() - 2);
    if (space != std::string::npos)
        n.value.erase(0, space + 1);
}

void quantityBeforeAt(TNormalising& n)
{
    if (n.uses(TStep::QuantityBeforeAt) && n.is(K::Quantity) && !n.value.empty())
        n.value = Trim(beforeFirst(n.value, '@'));
}

void clearCityStateZip(TNormalising& n)
{
    if (n.uses(TStep::ClearCityStateZip) && (n.is(K::City) || n.is(K::State) || n.is(K::ZipCode)))
        n.value.clear();
}

void cityBeforeComma(TNormalising& n)
{
    if (n.uses(TStep::CityBeforeComma) && n.is(K::City))
        n.value = beforeFirst(n.value, ',');
}

void cleanEmail(TNormalising& n)
{
    if (!n.is(K::EMail))
        return;
    // This step runs for every service. Each byte below 32 or above 127 becomes a space before
    // trimming, so such a byte inside the address remains as an inner space.
    for (char& c : n.value) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 32 || u > 127)
            c = ' ';
    }
    n.value = Trim(n.value);
}

void zipAfterLastSpace(TNormalising& n)
{
    if (!n.uses(TStep::ZipAfterLastSpace) || !n.is(K::ZipCode))
        return;
    // "Springfield 62701" gives "62701"; a value without a space is only trimmed.
    const std::size_t space = n.value.rfind(' ');
    if (space != std::string::npos)
        n.value.erase(0, space + 1);
    n.value = Trim(n.value);
}

void quantityBeforePoint(TNormalising& n)
{
    if (n.uses(TStep::QuantityBeforePoint) && n.is(K::Quantity) && Contains(n.value, "."))
        n.value = beforeFirst(Trim(n.value), '.');
}

void stateSecondWord(TNormalising& n)
{
    if (!n.uses(TStep::StateSecondWord) || !n.is(K::State))
        return;
    const std::size_t space = n.value.find(' ');
    // "Springfield IL 62701" gives "IL"; a value without a space is left as it is.
    if (space != std::string::npos)
        n.value = beforeFirst(Trim(n.value.substr(space + 1)), ' ');
}

void zipFirstWordAlwaysMissing(TNormalising& n)
{
    if (!n.uses(TStep::ZipFirstWordAlwaysMissing) || !n.is(K::ZipCode))
        return;
    // The ZIP shares its line with the city and is never trusted as complete.
    const std::string word = Trim(WordAt(n.value, 1));
    n.value = IsAllDigits(word) ? word : std::string();
    // found false with done true stops the pipeline and reports the field as missing even when a
    // ZIP was kept.
    n.found = false;
    n.done = true;
}

void cityAfterFirstWord(TNormalising& n)
{
    if (!n.uses(TStep::CityAfterFirstWord) || !n.is(K::City))
        return;
    const std::string word = WordAt(n.value, 1);
    // "62701 Springfield" gives "Springfield". find() looks for the first occurrence of the word,
    // which is the word itself at the front.
    const std::size_t at = word.empty() ? std::string::npos : n.value.find(word);
    n.value = at == std::string::npos ? std::string() : Trim(n.value.substr(at + word.size()));
}

void appendNextLine(TNormalising& n)
{
    // Acts only on a value read from a label line, so a preset value is never extended.
    if (!n.uses(TStep::AppendNextLine) || !(n.is(K::Address1) || n.is(K::Country)) || !n.labelLine)
        return;
    // A label on the last line has no continuation: at() throws and the field is missing.
    n.value = Trim(n.value + " " + Trim(n.notification.lines.at(*n.labelLine + 1)));
}

void countryLastTwo(TNormalising& n)
{
    if (n.uses(TStep::CountryLastTwo) && n.is(K::Country) && n.value.size() > 2)
        n.value.erase(0, n.value.size() - 2);
}

bool splitsName(const TNormalising& n, std::string_view ownLabel)
{
    // SplitName always splits. SplitNameUnlessLabelled splits only when the notification lacks the
    // field's own label, such as "First:".
    return n.uses(TStep::SplitName) ||
           (n.uses(TStep::SplitNameUnlessLabelled) && !Contains(n.text, ownLabel));
}

void firstNameFirstWord(TNormalising& n)
{
    if (n.is(K::FirstName) && splitsName(n, "First:") && !n.value.empty())
        n.value = beforeFirst(Trim(n.value), ' ');
}

void lastNameLastWord(TNormalising& n)
{
    if (!n.is(K::LastName) || !splitsName(n, "Last:") || !Contains(n.value, " "))
        return;
    const std::string t = Trim(n.value);
    const std::size_t space = t.rfind(' ');
    // "John Smith" gives "Smith"; a value without a space is left untouched.
    n.value = space == std::string::npos ? t : t.substr(space + 1);
}

void price(TNormalising& n)
{
    if (!n.is(K::Price))
        return;
    std::string& v = n.value;
    const auto markAt = [&](std::string_view mark) { return v.find(mark); };
    const auto prefixed = [&](std::string_view currency, std::string_view mark) {
        v = std::string(currency) + Trim(RemoveFirst(v, mark));
    };
    constexpr std::string_view pound = "\xA3";
    // The first matching branch wins, so the order sets which currency mark counts. The pound mark
    // and GBP are multiplied by 1.64 and written with the dollar prefix. FRF is multiplied by 0.15
    // and written with the euro prefix. The other marks are only replaced by a prefix.
    if (n.uses(TStep::PriceEuroOrPound) && Contains(v, "Eur"))
        prefixed(kCurrencyEuro, "Eur");
    else if (n.uses(TStep::PriceEuroOrPound) && Contains(v, pound))
        v = kCurrencyDollar + convertedFrom(v, markAt(pound), 1.64);
    else if (n.uses(TStep::PriceEurOrUsd) && Contains(v, "EUR"))
        prefixed(kCurrencyEuro, "EUR");
    else if (n.uses(TStep::PriceEurOrUsd) && Contains(v, "USD"))
        prefixed(kCurrencyDollar, "USD");
    else if (n.uses(TStep::PriceUsMarker) && Contains(v, "(US)"))
        prefixed(kCurrencyDollar, "(US)");
    else if (n.uses(TStep::PriceGbp) && Contains(v, "GBP"))
        v = kCurrencyDollar + convertedFrom(v, markAt("GBP"), 1.64);
    else if (n.uses(TStep::PriceFrf) && Contains(v, "FRF"))
        v = kCurrencyEuro +
            shortestNumber(static_cast<double>(ParseDecimal(Trim(RemoveFirst(v, "FRF")), 2)) * 0.15);
    else if (!v.empty()) {
        // Fallback: the text after the first '$', or the whole value, behind the dollar prefix; an
        // empty price stays empty.
        const std::size_t dollar = v.find('$');
        v = kCurrencyDollar + (dollar == std::string::npos ? v : v.substr(dollar + 1));
    }
}

void countryFromCode(TNormalising& n)
{
    std::string name;
    // Only a value of exactly two bytes is looked up, which is what countryLastTwo leaves.
    if (n.is(K::Country) && n.value.size() == 2 && CountryNameForExactCode(n.countryCodes, n.value, name))
        n.value = name;
}

void countryByName(TNormalising& n)
{
    if (!n.uses(TStep::CountryByName) || !n.is(K::Country))
        return;
    // "USA" anywhere in the value wins. Otherwise the first table name contained in the value,
    // compared in upper case, replaces it.
    if (Contains(n.value, "USA")) {
        n.value = "United States";
        return;
    }
    const std::string upper = UpperCase(n.value);
    for (const std::string& line : n.countryCodes) {
        const std::string name = Trim(CopyFrom(line, 4));
        // A blank line of the table would otherwise match every text.
        if (!name.empty() && Contains(upper, UpperCase(name))) {
            n.value = name;
            return;
        }
    }
}

void commonCountryNames(TNormalising& n)
{
    const std::string& v = n.value;
    // Exact matches only, and case counts, so "usa" is left as it is.
    if (v == "USA" || v == "US" || v == "U.S.A." || v == "U.S.")
        n.value = "United States";
    else if (v == "UK" || v == "U.K.")
        n.value = "United Kingdom";
}

void nameCapitals(TNormalising& n)
{
    if (!(n.is(K::FirstName) || n.is(K::LastName)) || n.value.empty())
        return;
    // Names typed all in capitals or all in small letters; mixed case (McDonald) is kept.
    const std::string lower = LowerCase(n.value);
    // "SMITH" and "smith" both give "Smith". Only the first byte is raised, so "MARY ANN" becomes
    // "Mary ann".
    if (n.value == lower || n.value == UpperCase(n.value)) {
        n.value = lower;
        n.value[0] = UpperChar(n.value[0]);
    }
}

using TStepFn = void (*)(TNormalising&);

// The normalisation order matters (e.g. the price is read after markup removal,
// country codes are resolved after the service's own cuts).
constexpr TStepFn kPipeline[] = {
    removeMarkup,              // 1
    locationState,             // 2
    locationCity,              // 3
    locationZip,               // 4
    locationCountry,           // 5
    quantityBeforeAt,          // 6
    clearCityStateZip,         // 7
    cityBeforeComma,           // 8
    cleanEmail,                // 9
    zipAfterLastSpace,         // 10
    quantityBeforePoint,       // 11
    stateSecondWord,           // 12
    zipFirstWordAlwaysMissing, // 13
    cityAfterFirstWord,        // 14
    appendNextLine,            // 15
    countryLastTwo,            // 16
    firstNameFirstWord,        // 17
    lastNameLastWord,          // 18
    price,                     // 19
    countryFromCode,           // 20
    countryByName,             // 21
    commonCountryNames,        // 22
    nameCapitals,              // 23
};

bool readDelimited(const TNotification& notification, TFieldKind kind, char separator, std::string& value)
{
    static constexpr std::pair<TFieldKind, std::size_t> kColumns[] = {
        {K::FirstName, 0}, {K::LastName, 1},  {K::Company, 2},    {K::EMail, 3},
        {K::Address1, 4},  {K::City, 5},      {K::ZipCode, 6},    {K::State, 7},
        {K::Country, 8},   {K::Phone, 9},     {K::OrderDate, 10}, {K::RegistrationCode, 11},
        {K::Quantity, 12}, {K::Comments, 13}, {K::Price, 14},     {K::ApplicationName, 15},
    };
    // A notification without lines reports the field as found and empty.
    if (notification.lines.empty())
        return true;
    // Kinds missing from the table, and columns past the end of the line, also report found with
    // an empty value.
    for (const auto& [k, column] : kColumns) {
        if (k != kind)
            continue;
        const std::vector<std::string> columns = SplitColumns(notification.lines.front(), separator);
        if (column < columns.size())
            value = std::string(WithoutFormulaGuard(Trim(columns[column])));
        break;
    }
    return true;
}

// Finds the label line; nothing when every line holding a label also holds the exclusion.
std::optional<std::size_t> findLabelLine(const TNotification& notification, const std::string& label,
                                         const std::string& alternative, const std::string& exclusion,
                                         std::string& value)
{
    for (std::size_t i = 0; i < notification.lines.size(); ++i) {
        const std::string& line = notification.lines[i];
        // An empty label or alternative is never searched for.
        const std::size_t atLabel = label.empty() ? std::string::npos : line.find(label);
        const std::size_t atAlternative = alternative.empty() ? std::string::npos : line.find(alternative);
        if (atLabel == std::string::npos && atAlternative == std::string::npos)
            continue;
        if (!exclusion.empty() && Contains(line, exclusion))
            continue;
        // On a line holding both, the label is used. The value is the rest of the line after it,
        // and the first line that has either and lacks the exclusion wins.
        value = atLabel != std::string::npos ? line.substr(atLabel + label.size())
                                             : line.substr(atAlternative + alternative.size());
        return i;
    }
    return std::nullopt;
}

bool readByRule(const TServiceDefinition& def, const TFieldRule& rule,
                const std::vector<std::string>& countryCodes, const TNotification& notification,
                TFieldKind kind, std::string& value)
{
    // The joined text is built once and shared by the rule's callbacks and the label tests.
    const std::string text = notification.Text();
    std::optional<std::string> preset;
    switch (rule.kind) {
    case TRuleKind::Fixed:
        value = rule.value;
        return true;
    case TRuleKind::AlwaysMissing:
        return false;
    case TRuleKind::Direct:
        value = rule.special(notification, text);
        return true;
    case TRuleKind::Preset:
        // A preset value still goes through the pipeline, but without a label line.
        preset = rule.special(notification, text);
        break;
    case TRuleKind::Label:
        break;
    }

    TNormalising n{def, kind, notification, text, std::nullopt, countryCodes, {}, true, false};
    if (preset) {
        n.value = *preset;
    } else {
        // When the probe text occurs, the probe's label replaces the normal one.
        const std::string& label =
            !rule.probe.empty() && Contains(text, rule.probe) ? rule.probeLabel : rule.label;
        const bool present = (!label.empty() && Contains(text, label)) ||
                             (!rule.alternative.empty() && Contains(text, rule.alternative));
        // With neither label present, the rule's emptyWhenAbsent alone decides whether the empty
        // field counts as found.
        if (!present)
            return rule.emptyWhenAbsent;
        n.labelLine = findLabelLine(notification, label, rule.alternative, rule.exclusion, n.value);
        // Labels occurred only on lines with the exclusion, so the field is missing.
        if (!n.labelLine) {
            n.value.clear();
            return false;
        }
    }
    for (TStepFn step : kPipeline) {
        step(n);
        if (n.done)
            break;
    }
    value = n.value;
    return n.found;
}

} // namespace

bool CountryNameForExactCode(const std::vector<std::string>& countryCodes, std::string_view code,
                             std::string& name)
{
    if (code.size() != 2)
        return false;
    for (const std::string& line : countryCodes) {
        // Only the table's code is upper-cased: a lower-case "de" is no code.
        if (line.size() >= 2 && UpperChar(line[0]) == code[0] && UpperChar(line[1]) == code[1]) {
            name = CopyFrom(line, 4);
            return true;
        }
    }
    return false;
}

bool ExtractField(const std::vector<std::string>& countryCodes, TNotification& notification, TService service,
                  TFieldKind kind, char separator, std::string& value)
{
    // Cleared first, so each return that reads nothing leaves the field empty.
    value.clear();
    if (service == TService::Delimited)
        return readDelimited(notification, kind, separator, value);
    const TServiceDefinition& def = importrules::ServiceDefinition(service);
    if (!def.hasRules)
        return false;
    if (def.prepare)
        def.prepare(notification);
    const TFieldRule* rule = def.RuleFor(kind);
    // A service with rules but none for this kind reports the field as found and empty.
    if (!rule)
        return true;
    // The try covers only the rule reading; prepare runs before it.
    try {
        std::string read;
        const bool found = readByRule(def, *rule, countryCodes, notification, kind, read);
        value = std::move(read);
        return found;
    } catch (const std::exception&) {
        value.clear();
        return false;
    }
}

bool ExtractField(const TSharewareApp& application, TNotification& notification, TService service,
                  TFieldKind kind, char separator, std::string& value)
{
    // Uses the application's own country code table.
    return ExtractField(application.CountryCodes(), notification, service, kind, separator, value);
}

} // namespace tv
