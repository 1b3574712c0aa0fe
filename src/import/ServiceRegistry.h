#pragma once

// The per-service knowledge the readers run on: display name, the phrases that
// recognise its notifications and mark where they start, field rules, the
// service's own normalisation steps and its order date reader. Adding a
// service means its code in Services.h and one definition in the registry in
// ServiceRegistry.cpp.

#include "import/Notification.h"
#include "import/Services.h"

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tv::importrules {

// A service-specific computation over the notification (its lines and its joined text).
using TSpecialFn = std::string (*)(const TNotification& notification, const std::string& text);

enum class TRuleKind
{
    Label,         // search the labels; normalise what follows
    Fixed,         // this value, found
    AlwaysMissing, // not found
    Direct,        // special computation, final and found
    Preset,        // special computation, then normalised
};

struct TFieldRule
{
    TRuleKind kind = TRuleKind::Fixed;
    std::string label;       // what precedes the value
    std::string alternative; // the label of lines without `label`
    std::string exclusion;   // lines holding this are passed over
    // When the text holds `probe`, `probeLabel` replaces `label` (GetSoftware's empty home phone).
    std::string probe;
    std::string probeLabel;
    // A label that the text may lack altogether; then the field is empty but found.
    bool emptyWhenAbsent = false;
    std::string value; // Fixed
    TSpecialFn special = nullptr;
};

inline TFieldRule Label(std::string label, std::string alternative = {})
{
    TFieldRule r;
    r.kind = TRuleKind::Label;
    r.label = std::move(label);
    r.alternative = std::move(alternative);
    return r;
}
inline TFieldRule LabelNotOn(std::string label, std::string exclusion)
{
    TFieldRule r = Label(std::move(label));
    r.exclusion = std::move(exclusion);
    return r;
}
inline TFieldRule LabelIfPresent(std::string label)
{
    TFieldRule r = Label(std::move(label));
    r.emptyWhenAbsent = true;
    return r;
}
inline TFieldRule LabelByProbe(std::string probe, std::string labelWhenProbed, std::string otherwise)
{
    TFieldRule r = Label(std::move(otherwise));
    r.probe = std::move(probe);
    r.probeLabel = std::move(labelWhenProbed);
    return r;
}
inline TFieldRule Fixed(std::string value)
{
    TFieldRule r;
    r.kind = TRuleKind::Fixed;
    r.value = std::move(value);
    return r;
}
inline TFieldRule FixedEmpty()
{
    return Fixed({});
}
inline TFieldRule AlwaysMissing()
{
    TFieldRule r;
    r.kind = TRuleKind::AlwaysMissing;
    return r;
}
inline TFieldRule Direct(TSpecialFn fn)
{
    TFieldRule r;
    r.kind = TRuleKind::Direct;
    r.special = fn;
    return r;
}
inline TFieldRule Preset(TSpecialFn fn)
{
    TFieldRule r;
    r.kind = TRuleKind::Preset;
    r.special = fn;
    return r;
}

// Normalisation steps that only some services use. The common steps (markup
// removal, e-mail cleaning, country codes, "USA"/"UK", name capitals and the
// plain "$" price) run for every service; the order of all steps is fixed by
// the normalisation pipeline, not by the order listed here.
enum class TStep
{
    LocationLine,      // RegNet: city, state, ZIP and country out of one line
    QuantityBeforeAt,  // "3 @ 19.95" -> "3"
    ClearCityStateZip, // Netsales has no separate fields for these
    CityBeforeComma,
    ZipAfterLastSpace,
    QuantityBeforePoint,
    StateSecondWord,
    ZipFirstWordAlwaysMissing, // BernardDG's "Zip+City" line
    CityAfterFirstWord,
    AppendNextLine,          // Address1 and Country continue on the next line
    CountryLastTwo,          // country is the code at the end of the value
    SplitName,               // first word is the first name, last word the last name
    SplitNameUnlessLabelled, // as SplitName, unless "First:" / "Last:" lines exist
    PriceEuroOrPound,
    PriceEurOrUsd,
    PriceUsMarker,
    PriceGbp,
    PriceFrf,
    CountryByName, // find a country name inside free text
};

enum class TDateReaderKind
{
    None,          // the fallback date passed in
    TextDate,      // "Date:" line in one of the layouts A to E
    FreeMonth,     // month name anywhere, day and year at fixed places
    FixedPosition, // nn?nn?yyyy after the label
    Slash,         // m/d/y after the label
    Dotted,        // d.m.y before "at"
    Dash,          // y-m-d
    TimeStamp,     // "Transaction Time Stamp:" mm?dd?yyyy
    PurchaseLine,  // "On m/d/y ... purchased"
    Column,        // column 10 of a delimited line, MMDDYYYY
};

enum class TSlashYear
{
    Whole,
    TwoChars,  // a time follows the two-digit year
    UpToSpace, // a time follows after a space
};

struct TDateReaderRule
{
    TDateReaderKind kind = TDateReaderKind::None;
    std::string label;
    char layout = 0;       // TextDate: 'A' to 'E'
    bool dayFirst = false; // FixedPosition: day before month
    TSlashYear slashYear = TSlashYear::Whole;
    bool failsToToday = false; // else a failing reader gives the current date and time
};

// A phrase that tells a notification of this service by one of its lines.
// Both tests run over all services' phrases in one order, and the first hit
// decides: services share words ("Time:" lies inside "Date/Time:"), so each
// phrase names its place. The places go in steps of ten, which leaves room
// for a new service between two.
struct TSignaturePhrase
{
    std::string text;
    // Its place among the phrases recognition looks for in a notification's
    // first line; 0: recognition does not look for it.
    int recognizedAt = 0;
    // Its place among the start markers, the lines a notification begins
    // with when a file is cut apart; 0: no start marker.
    int startsAt = 0;
    // Both tests also need this on the same line.
    std::string alsoOnLine{};
    // As a start marker only when the text below the line holds "ADDR1:".
    bool startsOnlyAboveAddress = false;
};

struct TServiceDefinition
{
    TService service = TService::Unrecognised;
    std::string displayName{};
    std::vector<TSignaturePhrase> phrases{};
    bool ownOrderDate = false;
    // Without rules every field is reported missing.
    bool hasRules = true;
    // Runs on the notification before any field is read.
    void (*prepare)(TNotification&) = nullptr;
    std::vector<std::pair<TFieldKind, TFieldRule>> rules{};
    std::set<TStep> steps{};
    TDateReaderRule dateReader{};

    const TFieldRule* RuleFor(TFieldKind kind) const;
    bool Uses(TStep step) const { return steps.count(step) != 0; }
};

// The definition of a service code; codes outside the table give the unrecognised service.
const TServiceDefinition& ServiceDefinition(TService service);

// Every service, indexed by code.
const std::vector<TServiceDefinition>& ServiceRegistry();

struct TPlacedPhrase
{
    const TSignaturePhrase* phrase;
    TService service;
};

// The phrases recognition tests, in their order.
const std::vector<TPlacedPhrase>& RecognitionPhrases();

// The start markers, in their order.
const std::vector<TPlacedPhrase>& StartMarkers();

} // namespace tv::importrules
