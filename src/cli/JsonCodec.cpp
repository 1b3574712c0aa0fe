/*
 * Converts a whole application database to a JSON tree and back. Writing walks the list's author,
 * stationeries, applications with their customers, history and bugs, and the outbox, turning each
 * stored Windows-1252 text into UTF-8. Reading goes the other way through TObjectReader, which
 * hands out members by key and refuses any key nobody took. Converters check each value's type,
 * encoding, length and range and throw TJsonError with the path of the bad value, such as
 * applications[0].customers[3].Status. databaseFromJson needs an empty list and checks names, the
 * stationery selection and the current application after filling it.
 */
#include "cli/JsonCodec.h"

#include "cli/CliSupport.h"
#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/DayNumber.h"
#include "core/Stream.h"

#include <fmt/format.h>

#include <QString>

#include <algorithm>
#include <array>
#include <limits>
#include <set>
#include <string_view>

namespace tv::cli {

// The message puts the path before the reason, e.g. "author.SmtpPort: unknown key"; an empty path,
// as for the top object, gives the bare reason. The path is also kept separately.
TJsonError::TJsonError(std::string path, const std::string& reason)
    : std::runtime_error(path.empty() ? reason : path + ": " + reason), m_path(std::move(path))
{
}

namespace {

// --- field tables ---------------------------------------------------------------

struct TDetailsText
{
    // The JSON key, then the getter and setter as member pointers, then the byte limit that
    // toCp1252 enforces when the text is read.
    const char* key;
    const std::string& (TApplicationDetails::*get)() const;
    void (TApplicationDetails::*set)(std::string);
    std::int32_t limit;
};

// Stringizes the field name into the key and pastes Set before it for the setter: TV_DETAILS(Name,
// L) gives {"Name", &TApplicationDetails::Name, &TApplicationDetails::SetName, L}.
#define TV_DETAILS(Name, Limit)                                                                              \
    {                                                                                                        \
#Name, &TApplicationDetails::Name, &TApplicationDetails::Set##Name, Limit                            \
    }
// Texts before ReleaseDate, in the order of the application tab.
constexpr std::array<TDetailsText, 11> kDetailsTextsHead = {{
    TV_DETAILS(Name, kRecordStringLimit),
    TV_DETAILS(LongDescription, kRecordStringLimit),
    TV_DETAILS(ShortDescription, kRecordStringLimit),
    TV_DETAILS(Status, kRecordStringLimit),
    TV_DETAILS(Platforms, kRecordStringLimit),
    TV_DETAILS(HomepageURL, kRecordStringLimit),
    TV_DETAILS(DownloadLinks, kRecordStringLimit),
    TV_DETAILS(PadFileURL, kRecordStringLimit),
    TV_DETAILS(ScreenshotURL, kRecordStringLimit),
    TV_DETAILS(IconURL, kRecordStringLimit),
    TV_DETAILS(SupportEmail, kRecordStringLimit),
}};
// The texts are split into three tables so detailsToJson can insert ReleaseDate, the two sizes and
// ExpirationDate between the groups.
constexpr std::array<TDetailsText, 1> kDetailsTextsMiddle = {{
    TV_DETAILS(SystemRequirements, kRecordStringLimit),
}};
// KeyGeneratorLibrary is the only details text limited by kAuthorStringLimit instead of
// kRecordStringLimit.
constexpr std::array<TDetailsText, 7> kDetailsTextsTail = {{
    TV_DETAILS(EvaluationPeriod, kRecordStringLimit),
    TV_DETAILS(PriceUSCents, kRecordStringLimit),
    TV_DETAILS(PriceEuroCents, kRecordStringLimit),
    TV_DETAILS(Restrictions, kRecordStringLimit),
    TV_DETAILS(RegistrationInfo, kRecordStringLimit),
    TV_DETAILS(KeyGeneratorLibrary, kAuthorStringLimit),
    TV_DETAILS(LetterTemplateFile, kRecordStringLimit),
}};
#undef TV_DETAILS

// Same scheme as TDetailsText but without a limit; readStationery reads every one of these texts
// with kRecordStringLimit.
struct TStationeryText
{
    const char* key;
    const std::string& (TStationery::*get)() const;
    void (TStationery::*set)(std::string);
};

// Keys and accessor names need not match: AttachKeyFile, OrderDate, OrderDateAfter and
// OrderDateFilter map to the ...Text accessors.
constexpr std::array<TStationeryText, 11> kStationeryTexts = {{
    {"Name", &TStationery::Name, &TStationery::SetName},
    {"Subject", &TStationery::Subject, &TStationery::SetSubject},
    {"Body", &TStationery::Body, &TStationery::SetBody},
    {"ExcludedAddresses", &TStationery::ExcludedAddresses, &TStationery::SetExcludedAddresses},
    {"Attachment", &TStationery::Attachment, &TStationery::SetAttachment},
    {"CustomerGroups", &TStationery::CustomerGroups, &TStationery::SetCustomerGroups},
    {"AttachKeyFile", &TStationery::AttachKeyFileText, &TStationery::SetAttachKeyFileText},
    {"OrderDate", &TStationery::OrderDateText, &TStationery::SetOrderDateText},
    {"OrderDateAfter", &TStationery::OrderDateAfterText, &TStationery::SetOrderDateAfterText},
    {"OrderDateFilter", &TStationery::OrderDateFilterText, &TStationery::SetOrderDateFilterText},
    {"FromAddress", &TStationery::FromAddress, &TStationery::SetFromAddress},
}};

struct TBugText
{
    const char* key;
    const std::string& (TBug::*get)() const;
    void (TBug::*set)(std::string);
};

// Kind, Priority and Importance are held as texts, so they travel as JSON strings; bugToJson
// writes exactly these nine keys, and readApplication accepts no others for a bug.
constexpr std::array<TBugText, 9> kBugTexts = {{
    {"Description", &TBug::Description, &TBug::SetDescription},
    {"ReportedBy", &TBug::ReportedBy, &TBug::SetReportedBy},
    {"FixedInVersion", &TBug::FixedInVersion, &TBug::SetFixedInVersion},
    {"ReportedForVersion", &TBug::ReportedForVersion, &TBug::SetReportedForVersion},
    {"Kind", &TBug::KindText, &TBug::SetKindText},
    {"Priority", &TBug::PriorityText, &TBug::SetPriorityText},
    {"Importance", &TBug::ImportanceText, &TBug::SetImportanceText},
    {"Reserved1", &TBug::Reserved1, &TBug::SetReserved1},
    {"Reserved2", &TBug::Reserved2, &TBug::SetReserved2},
}};

// The profile's one reserved text is numbered like the reserved texts of the
// other records.
std::string authorKey(TAuthorDetails::Field f)
{
    const std::string name = TAuthorDetails::fieldName(f);
    return name == "Reserved" ? "Reserved1" : name;
}

// reservedKey(3) gives "Reserved3"; the details use 1 to 6.
std::string reservedKey(int i)
{
    return "Reserved" + std::to_string(i);
}

// --- database -> JSON -----------------------------------------------------------

TJson text(std::string_view bytes)
{
    // Stored texts are Windows-1252 bytes while JSON strings are UTF-8, so each text is converted
    // on the way out.
    return cp1252ToUtf8(bytes);
}

// One array element per line, the shape toLines reads back.
TJson lines(const std::vector<std::string>& list)
{
    TJson a = TJson::array();
    for (const auto& l : list)
        a.push_back(text(l));
    return a;
}

// Dates go out as YYYY-MM-DD through formatIsoDay, the only form toDay accepts when reading back.
TJson detailsToJson(const TApplicationDetails& d)
{
    TJson j = TJson::object();
    for (const auto& f : kDetailsTextsHead)
        j[f.key] = text((d.*f.get)());
    j["ReleaseDate"] = formatIsoDay(d.ReleaseDate());
    for (const auto& f : kDetailsTextsMiddle)
        j[f.key] = text((d.*f.get)());
    j["DownloadSizeKB"] = d.DownloadSizeKB();
    j["InstalledSizeKB"] = d.InstalledSizeKB();
    j["ExpirationDate"] = formatIsoDay(d.ExpirationDate());
    for (const auto& f : kDetailsTextsTail)
        j[f.key] = text((d.*f.get)());
    for (int i = 1; i <= 6; ++i)
        j[reservedKey(i)] = text(d.Reserved(i));
    return j;
}

// Each of the kTextCount texts is written under its textName, the same key readCustomer looks up;
// Status is written as the number stored.
TJson customerToJson(const TKunde& c)
{
    TJson j = TJson::object();
    for (int t = 0; t < TKunde::kTextCount; ++t) {
        const auto which = static_cast<TKunde::Text>(t);
        j[TKunde::textName(which)] = text(c.text(which));
    }
    j["Newsletter"] = c.Newsletter();
    j["Status"] = c.Status();
    j["Licenses"] = c.Licenses();
    j["PriceCents"] = c.PriceCents();
    j["RegistrationDate"] = formatIsoDay(c.RegistrationDate());
    j["PromisedToPayDate"] = formatIsoDay(c.PromisedToPayDate());
    return j;
}

// The details sit at the top of the object next to the arrays customers, history and bugs, all in
// stored order; readApplication expects this same shape.
TJson applicationToJson(const TSharewareApp& app)
{
    TJson j = detailsToJson(app.Details());
    TJson customers = TJson::array();
    for (const TKunde* c : app.CustomerList())
        customers.push_back(customerToJson(*c));
    j["customers"] = std::move(customers);
    TJson history = TJson::array();
    for (const auto& h : app.HistoryList()) {
        TJson item = TJson::object();
        item["Version"] = text(h->Version());
        item["ReleaseDate"] = formatIsoDay(h->ReleaseDate());
        item["Notes"] = text(h->Notes());
        history.push_back(std::move(item));
    }
    j["history"] = std::move(history);
    TJson bugs = TJson::array();
    for (const auto& b : app.BugList())
        bugs.push_back(bugToJson(*b));
    j["bugs"] = std::move(bugs);
    return j;
}

// Countries always has kCountryCount entries, one per slot.
TJson stationeryToJson(const TStationery& s)
{
    TJson j = TJson::object();
    for (const auto& f : kStationeryTexts)
        j[f.key] = text((s.*f.get)());
    j["IncludeCountries"] = s.IncludeCountries();
    j["RecipientScope"] = s.RecipientScope();
    TJson countries = TJson::array();
    for (int i = 0; i < TStationery::kCountryCount; ++i)
        countries.push_back(text(s.Country(i)));
    j["Countries"] = std::move(countries);
    return j;
}

// Returns a bare array rather than an object: each message with its creation day, template body
// and info lines, then its mails with fields, body, numeric State and attachments.
TJson outboxToJson(const TOutBox& outbox)
{
    TJson messages = TJson::array();
    for (const auto& m : outbox.Messages()) {
        TJson msg = TJson::object();
        msg["Created"] = formatIsoDay(m->Created());
        msg["TemplateBody"] = lines(m->TemplateBody());
        msg["Info"] = lines(m->Info());
        TJson mails = TJson::array();
        for (const auto& mail : m->Mails()) {
            TJson one = TJson::object();
            one["Fields"] = lines(mail->Fields());
            one["Body"] = lines(mail->Body());
            one["State"] = mail->State();
            one["Attachments"] = lines(mail->Attachments());
            mails.push_back(std::move(one));
        }
        msg["mails"] = std::move(mails);
        messages.push_back(std::move(msg));
    }
    return messages;
}

// --- JSON -> database -----------------------------------------------------------

// "author.SmtpPort"; a key that is no plain word is quoted: author["Smtp Port"].
std::string member(const std::string& path, std::string_view key)
{
    // Example: path "author" and key "SmtpPort" give "author.SmtpPort"; the key "Smtp Port" is not
    // a plain word and gives author["Smtp Port"]; an empty path gives the bare key, as for
    // top-level keys.
    const bool word = !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!word)
        return path + "[" + quotedText(key) + "]";
    return path.empty() ? std::string(key) : path + "." + std::string(key);
}

std::string element(const std::string& path, std::size_t index)
{
    // element("bugs", 2) gives "bugs[2]".
    return path + "[" + std::to_string(index) + "]";
}

// "an array", "a string", or the value itself when it is short.
std::string found(const TJson& j)
{
    if (j.is_object())
        return "an object";
    if (j.is_array())
        return "an array";
    if (j.is_null())
        return "null";
    // A dump longer than 40 characters is replaced by its kind, so a message never quotes a long
    // value: 12 shows as 12, a long string as "a string"; booleans are always short.
    std::string shown = j.dump();
    if (shown.size() > 40)
        shown = j.is_string() ? "a string" : "a number";
    return shown;
}

// Always throws, so callers can use the value right after the type check without an else branch.
[[noreturn]] void wrongType(const TJson& j, const std::string& path, const char* expected)
{
    throw TJsonError(path, fmt::format("expected {}, found {}", expected, found(j)));
}

// One JSON object being read: hands out its members and, at the end, refuses
// the keys nobody asked for.
class TObjectReader
{
public:
    // A non-object is refused at once; an empty path marks the top of the document and gets its
    // own wording.
    TObjectReader(const TJson& j, std::string path) : m_json(j), m_path(std::move(path))
    {
        if (!j.is_object())
            wrongType(j, m_path, m_path.empty() ? "a JSON object at the top" : "an object");
    }

    // The key is recorded even when it is absent, and absence returns null; every caller then
    // leaves the record's default value in place.
    const TJson* take(std::string_view key)
    {
        m_taken.emplace(key);
        const auto it = m_json.find(std::string(key));
        return it == m_json.end() ? nullptr : &*it;
    }

    std::string path(std::string_view key) const { return member(m_path, key); }

    // Call after all takes: the first member whose key was never taken is reported with its full
    // path.
    void finish() const
    {
        for (const auto& [key, value] : m_json.items())
            if (!m_taken.count(key))
                throw TJsonError(member(m_path, key), "unknown key");
    }

private:
    const TJson& m_json;
    std::string m_path;
    std::set<std::string, std::less<>> m_taken;
};

std::string toCp1252(const TJson& j, const std::string& path, std::int32_t limit)
{
    if (!j.is_string())
        wrongType(j, path, "a string");
    const std::string& utf8 = j.get_ref<const std::string&>();
    bool ok = true;
    std::string bytes = utf8ToCp1252(utf8, &ok);
    // When the whole text fails to convert, each code point is tried alone, and the first one
    // Windows-1252 cannot hold is named, e.g. U+4E2D; if every one converts alone, the input was
    // malformed UTF-8.
    if (!ok) {
        const QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        for (const char32_t cp : s.toUcs4()) {
            bool one = true;
            qStringToCp1252(QString::fromUcs4(&cp, 1), &one);
            if (!one)
                throw TJsonError(path,
                                 fmt::format("the character U+{:04X} cannot be stored: texts are kept in "
                                             "Windows-1252",
                                             static_cast<std::uint32_t>(cp)));
        }
        throw TJsonError(path, "the text is not valid UTF-8");
    }
    if (bytes.find('\0') != std::string::npos)
        throw TJsonError(path, "the text contains a zero character (U+0000), which the file cannot hold");
    // The limit counts one byte beyond the text: with a limit of 10, nine bytes fit and ten are
    // refused, as the message's "at most 9" says.
    if (bytes.size() >= static_cast<std::size_t>(limit))
        throw TJsonError(path,
                         fmt::format("the text is {} bytes long; at most {} fit", bytes.size(), limit - 1));
    return bytes;
}

// Only integer JSON numbers pass, so 1.0 is refused. Unsigned values are compared only with max,
// since every caller's min is at most 0. Example: Status 300 with 0 to 255 gives "300 is out of
// range (0 to 255)".
std::int32_t toInt32(const TJson& j, const std::string& path,
                     std::int64_t min = std::numeric_limits<std::int32_t>::min(),
                     std::int64_t max = std::numeric_limits<std::int32_t>::max())
{
    if (!j.is_number_integer())
        wrongType(j, path, "a whole number");
    const bool inRange = j.is_number_unsigned()
                             ? j.get<std::uint64_t>() <= static_cast<std::uint64_t>(max)
                             : j.get<std::int64_t>() >= min && j.get<std::int64_t>() <= max;
    if (!inRange)
        throw TJsonError(path, fmt::format("{} is out of range ({} to {})", j.dump(), min, max));
    // After the range check the 64-bit value fits in 32 bits.
    return static_cast<std::int32_t>(j.get<std::int64_t>());
}

bool toBool(const TJson& j, const std::string& path)
{
    if (!j.is_boolean())
        wrongType(j, path, "true or false");
    return j.get<bool>();
}

TDay toDay(const TJson& j, const std::string& path)
{
    if (!j.is_string())
        wrongType(j, path, "a date \"YYYY-MM-DD\"");
    const std::string& s = j.get_ref<const std::string&>();
    const auto day = parseIsoDay(s);
    // Only the form a dump writes: "2024-2-5" or " 2024-02-05" are refused too.
    if (!day || formatIsoDay(*day) != s)
        throw TJsonError(path, "bad date " + j.dump() + " (expected YYYY-MM-DD)");
    return *day;
}

std::vector<std::string> toLines(const TJson& j, const std::string& path)
{
    if (!j.is_array())
        wrongType(j, path, "an array of lines");
    std::vector<std::string> out;
    std::size_t total = 0;
    for (std::size_t i = 0; i < j.size(); ++i) {
        const std::string p = element(path, i);
        std::string line = toCp1252(j[i], p, kRecordStringLimit);
        // The file keeps the list as one text with CR LF after each line.
        if (line.find_first_of("\r\n") != std::string::npos)
            throw TJsonError(p, "a line must not contain a line break; make it two lines");
        // The 2 counts the CR LF stored after each line: lines "ab" and "c" take 4 + 3 = 7 bytes.
        total += line.size() + 2;
        out.push_back(std::move(line));
    }
    // Besides each line passing the per-line limit above, the joined text must fit the same limit
    // as one record string.
    if (total >= static_cast<std::size_t>(kRecordStringLimit))
        throw TJsonError(
            path, fmt::format("the lines take {} bytes; at most {} fit", total, kRecordStringLimit - 1));
    return out;
}

// Returns the same node, so callers can bind a reference after the check.
const TJson& asArray(const TJson& j, const std::string& path)
{
    if (!j.is_array())
        wrongType(j, path, "an array");
    return j;
}

// Sets each table field whose key is present through its setter, all with the one limit given;
// absent keys keep the record's value.
template <typename Record, typename Field>
void readTexts(TObjectReader& r, Record& record, const Field& fields, std::int32_t limit)
{
    for (const auto& f : fields)
        if (const TJson* v = r.take(f.key))
            (record.*f.set)(toCp1252(*v, r.path(f.key), limit));
}

// Like readTexts, but each field uses the limit from its own table entry.
template <std::size_t N>
void readDetailsTexts(TObjectReader& r, TApplicationDetails& d, const std::array<TDetailsText, N>& fields)
{
    for (const auto& f : fields)
        if (const TJson* v = r.take(f.key))
            (d.*f.set)(toCp1252(*v, r.path(f.key), f.limit));
}

// Fields are walked by index and keyed by authorKey, the same keys databaseToJson writes, so a
// dump reads back field for field.
void readAuthor(const TJson& j, const std::string& path, TAuthorDetails& author)
{
    TObjectReader r(j, path);
    for (int f = 0; f < TAuthorDetails::kFieldCount; ++f) {
        const auto field = static_cast<TAuthorDetails::Field>(f);
        const std::string key = authorKey(field);
        if (const TJson* v = r.take(key))
            author.setField(field, toCp1252(*v, r.path(key), kAuthorStringLimit));
    }
    r.finish();
}

TStationery readStationery(const TJson& j, const std::string& path)
{
    TObjectReader r(j, path);
    TStationery s;
    readTexts(r, s, kStationeryTexts, kRecordStringLimit);
    if (const TJson* v = r.take("IncludeCountries"))
        s.SetIncludeCountries(toBool(*v, r.path("IncludeCountries")));
    if (const TJson* v = r.take("RecipientScope"))
        s.SetRecipientScope(toInt32(*v, r.path("RecipientScope")));
    if (const TJson* v = r.take("Countries")) {
        const std::string p = r.path("Countries");
        const TJson& a = asArray(*v, p);
        // More entries than slots are refused; fewer are allowed.
        if (a.size() > static_cast<std::size_t>(TStationery::kCountryCount))
            throw TJsonError(p, fmt::format("a stationery has {} countries, not {}",
                                            TStationery::kCountryCount, a.size()));
        // Countries left out keep the default "None".
        for (std::size_t i = 0; i < a.size(); ++i)
            s.SetCountry(static_cast<int>(i), toCp1252(a[i], element(p, i), kRecordStringLimit));
    }
    r.finish();
    return s;
}

// The customer is created with the application passed in and added only after finish, so an object
// refused midway never reaches the customer list.
void readCustomer(const TJson& j, const std::string& path, TSharewareApp& app)
{
    TObjectReader r(j, path);
    auto c = std::make_unique<TKunde>(&app);
    for (int t = 0; t < TKunde::kTextCount; ++t) {
        const auto which = static_cast<TKunde::Text>(t);
        const char* key = TKunde::textName(which);
        if (const TJson* v = r.take(key))
            c->setText(which, toCp1252(*v, r.path(key), kRecordStringLimit));
    }
    if (const TJson* v = r.take("Newsletter"))
        c->SetNewsletter(toBool(*v, r.path("Newsletter")));
    // The file keeps the status in one byte.
    if (const TJson* v = r.take("Status"))
        c->SetStatus(toInt32(*v, r.path("Status"), 0, 255));
    if (const TJson* v = r.take("Licenses"))
        c->SetLicenses(toInt32(*v, r.path("Licenses")));
    if (const TJson* v = r.take("PriceCents"))
        c->SetPriceCents(toInt32(*v, r.path("PriceCents")));
    if (const TJson* v = r.take("RegistrationDate"))
        c->SetRegistrationDate(toDay(*v, r.path("RegistrationDate")));
    if (const TJson* v = r.take("PromisedToPayDate"))
        c->SetPromisedToPayDate(toDay(*v, r.path("PromisedToPayDate")));
    r.finish();
    app.AddCustomer(std::move(c));
}

void readApplication(const TJson& j, const std::string& path, TSharewareApp& app)
{
    TObjectReader r(j, path);
    TApplicationDetails& d = app.Details();
    readDetailsTexts(r, d, kDetailsTextsHead);
    readDetailsTexts(r, d, kDetailsTextsMiddle);
    readDetailsTexts(r, d, kDetailsTextsTail);
    if (const TJson* v = r.take("ReleaseDate"))
        d.SetReleaseDate(toDay(*v, r.path("ReleaseDate")));
    if (const TJson* v = r.take("ExpirationDate"))
        d.SetExpirationDate(toDay(*v, r.path("ExpirationDate")));
    if (const TJson* v = r.take("DownloadSizeKB"))
        d.SetDownloadSizeKB(toInt32(*v, r.path("DownloadSizeKB")));
    if (const TJson* v = r.take("InstalledSizeKB"))
        d.SetInstalledSizeKB(toInt32(*v, r.path("InstalledSizeKB")));
    // Reserved1 to Reserved6, matching what detailsToJson writes.
    for (int i = 1; i <= 6; ++i) {
        const std::string key = reservedKey(i);
        if (const TJson* v = r.take(key))
            d.SetReserved(i, toCp1252(*v, r.path(key), kRecordStringLimit));
    }
    // Customers, history items and bugs are appended in array order; each object is checked for
    // unknown keys before it is added.
    if (const TJson* v = r.take("customers")) {
        const std::string p = r.path("customers");
        const TJson& a = asArray(*v, p);
        for (std::size_t i = 0; i < a.size(); ++i)
            readCustomer(a[i], element(p, i), app);
    }
    if (const TJson* v = r.take("history")) {
        const std::string p = r.path("history");
        const TJson& a = asArray(*v, p);
        for (std::size_t i = 0; i < a.size(); ++i) {
            TObjectReader hr(a[i], element(p, i));
            auto item = std::make_unique<THistoryItem>();
            if (const TJson* h = hr.take("Version"))
                item->SetVersion(toCp1252(*h, hr.path("Version"), kRecordStringLimit));
            if (const TJson* h = hr.take("ReleaseDate"))
                item->SetReleaseDate(toDay(*h, hr.path("ReleaseDate")));
            if (const TJson* h = hr.take("Notes"))
                item->SetNotes(toCp1252(*h, hr.path("Notes"), kRecordStringLimit));
            hr.finish();
            app.AddHistoryItem(std::move(item));
        }
    }
    if (const TJson* v = r.take("bugs")) {
        const std::string p = r.path("bugs");
        const TJson& a = asArray(*v, p);
        for (std::size_t i = 0; i < a.size(); ++i) {
            TObjectReader br(a[i], element(p, i));
            auto bug = std::make_unique<TBug>();
            readTexts(br, *bug, kBugTexts, kRecordStringLimit);
            br.finish();
            app.BugList().push_back(std::move(bug));
        }
    }
    r.finish();
}

// Each message is checked completely, down to its mails, before outbox.Add receives it.
void readOutbox(const TJson& j, const std::string& path, TOutBox& outbox)
{
    const TJson& messages = asArray(j, path);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        TObjectReader r(messages[i], element(path, i));
        auto msg = std::make_unique<TOutgoingMessage>(&outbox);
        if (const TJson* v = r.take("Created"))
            msg->SetCreated(toDay(*v, r.path("Created")));
        if (const TJson* v = r.take("TemplateBody"))
            msg->TemplateBody() = toLines(*v, r.path("TemplateBody"));
        if (const TJson* v = r.take("Info"))
            msg->Info() = toLines(*v, r.path("Info"));
        if (const TJson* v = r.take("mails")) {
            const std::string p = r.path("mails");
            const TJson& a = asArray(*v, p);
            for (std::size_t m = 0; m < a.size(); ++m) {
                TObjectReader mr(a[m], element(p, m));
                TSingleMail* mail = msg->AppendMail();
                if (const TJson* f = mr.take("Fields"))
                    mail->Fields() = toLines(*f, mr.path("Fields"));
                if (const TJson* f = mr.take("Body"))
                    mail->SetBody(toLines(*f, mr.path("Body")));
                if (const TJson* f = mr.take("State"))
                    mail->SetStateRaw(toInt32(*f, mr.path("State")));
                if (const TJson* f = mr.take("Attachments"))
                    mail->Attachments() = toLines(*f, mr.path("Attachments"));
                mr.finish();
            }
        }
        r.finish();
        outbox.Add(std::move(msg));
    }
}

} // namespace

// Writes exactly the nine keys of kBugTexts; the bugs subcommand prints this object one line per
// bug.
TJson bugToJson(const TBug& bug)
{
    TJson j = TJson::object();
    for (const auto& f : kBugTexts)
        j[f.key] = text((bug.*f.get)());
    return j;
}

TJson databaseToJson(const TApplicationList& list)
{
    TJson j = TJson::object();
    j["version"] = list.LoadedVersion();
    // currentApplication is the index of the current application, or -1 when there is none.
    j["currentApplication"] = list.CurrentApplication() ? list.IndexOf(list.CurrentApplication()) : -1;
    j["selectedStationery"] = list.SelectedStationery();
    TJson author = TJson::object();
    for (int f = 0; f < TAuthorDetails::kFieldCount; ++f) {
        const auto field = static_cast<TAuthorDetails::Field>(f);
        author[authorKey(field)] = text(list.Author().field(field));
    }
    j["author"] = std::move(author);
    j["generalNotes"] = text(list.GeneralNotes());
    TJson stationeries = TJson::array();
    for (const auto& s : list.Stationeries().Items())
        stationeries.push_back(stationeryToJson(*s));
    j["stationeries"] = std::move(stationeries);
    TJson apps = TJson::array();
    for (const auto& app : list.Applications())
        apps.push_back(applicationToJson(*app));
    j["applications"] = std::move(apps);
    j["outbox"] = outboxToJson(list.OutBox());
    return j;
}

void databaseFromJson(const TJson& json, TApplicationList& list)
{
    // Reading appends to the list, its stationeries and its outbox, so all three must start empty;
    // anything else is a logic_error, not a JSON error.
    if (!list.Empty() || list.Stationeries().Count() != 0 || list.OutBox().Count() != 0)
        throw std::logic_error("databaseFromJson needs an empty database");
    TObjectReader r(json, "");

    // Informative only: a file is always written in the current format.
    if (const TJson* v = r.take("version"); v && !v->is_string())
        wrongType(*v, "version", "a string");

    // currentApplication defaults to 0 and is checked only at the end, once the number of
    // applications is known.
    std::int32_t current = 0;
    if (const TJson* v = r.take("currentApplication"))
        current = toInt32(*v, "currentApplication");
    // -1, the default, stands for no selected stationery.
    std::int32_t selected = -1;
    if (const TJson* v = r.take("selectedStationery"))
        selected = toInt32(*v, "selectedStationery");
    if (const TJson* v = r.take("author"))
        readAuthor(*v, "author", list.Author());
    if (const TJson* v = r.take("generalNotes"))
        list.SetGeneralNotes(toCp1252(*v, "generalNotes", kNotesLimit));

    // The list keeps itself sorted by name; selectedStationery counts in the
    // order given here and follows its stationery to the sorted place.
    const TStationery* selectedRecord = nullptr;
    if (const TJson* v = r.take("stationeries")) {
        const TJson& a = asArray(*v, "stationeries");
        for (std::size_t i = 0; i < a.size(); ++i) {
            // The pointer AddCopy returns for the entry at the index selectedStationery names is
            // remembered, so that entry can be found again after sorting.
            const TStationery* added =
                list.Stationeries().AddCopy(readStationery(a[i], element("stationeries", i)));
            if (selected >= 0 && static_cast<std::size_t>(selected) == i)
                selectedRecord = added;
        }
    }
    // Example: with "Zeta" then "Alpha" given and selectedStationery 0, the sorted list holds Zeta
    // at 1, so 1 is stored.
    if (selectedRecord) {
        const auto& items = list.Stationeries().Items();
        const auto it = std::find_if(items.begin(), items.end(),
                                     [&](const auto& s) { return s.get() == selectedRecord; });
        selected = static_cast<std::int32_t>(it - items.begin());
    }
    list.SetSelectedStationery(selected);

    if (const TJson* v = r.take("applications")) {
        const TJson& a = asArray(*v, "applications");
        for (std::size_t i = 0; i < a.size(); ++i) {
            const std::string p = element("applications", i);
            // Each application is read fully, then its name is checked; a blank name or one
            // already in the list is refused with the path of its Name before Append.
            auto app = list.CreateApplication();
            readApplication(a[i], p, *app);
            const std::string& name = app->Name();
            if (trimBlanks(name).empty())
                throw TJsonError(member(p, "Name"), "an application needs a name that is not blank");
            // Example: a second application named "Tool" gives applications[1].Name: the name
            // "Tool" is already used by applications[0].
            if (const TSharewareApp* other = list.FindByName(name))
                throw TJsonError(member(p, "Name"),
                                 fmt::format("the name {} is already used by applications[{}]",
                                             quotedText(cp1252ToUtf8(name)), list.IndexOf(other)));
            list.Append(std::move(app));
        }
    }
    if (const TJson* v = r.take("outbox"))
        readOutbox(*v, "outbox", list.OutBox());
    // A misspelt key explains more than the checks below would.
    r.finish();

    // No application is written as an empty file, which no reader accepts.
    if (list.Empty())
        throw TJsonError("applications", "a database needs at least one application");
    // Example: with three applications, currentApplication must be 0 to 2; both 3 and -1 are
    // refused.
    if (current < 0 || static_cast<std::size_t>(current) >= list.Count())
        throw TJsonError("currentApplication", fmt::format("{} is not the index of an application (0 to {})",
                                                           current, list.Count() - 1));
    list.SetCurrentApplication(list.GetApplication(static_cast<std::size_t>(current)));
}

} // namespace tv::cli
