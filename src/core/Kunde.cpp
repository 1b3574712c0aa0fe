/*
 * Implements the customer record, whose texts live back to back in one string, m_texts, with
 * m_ends holding where each ends, so text and setText slice and splice that buffer. While
 * attached, setText tells the owning application before and after an indexed key changes (e-mail,
 * customer number, first or last name), and a new customer number refreshes the entry date.
 * WriteBlock and ReadBlock carry the file layout: texts, newsletter flag, licences, two dates, a
 * status word and the price, with empty currency and short card data defaulted identically on both
 * sides so written files read back unchanged.
 */
#include "core/Kunde.h"

#include "core/CustomerNumber.h"
#include "core/Money.h"
#include "core/SharewareApp.h"
#include "core/Stream.h"

#include <cstring>

namespace tv {

namespace {
// Indexed by status code; StatusName gives an empty text outside 0..kStatusCount-1.
constexpr std::array<const char*, kStatusCount> kStatusNames = {
    "Registered", "Unregistered", "Promised to pay", "Betatester",         "Translator",
    "Freebie",    "Fraud Order",  "Pirate User",     "Paid Not Delivered", "Press",
    "VIP",        "Other",        "Refunded",        "Chargeback"};

constexpr std::array<const char*, kStatusCount> kDialogEntries = {
    "Registered",  "Unregistered", "Promised to Pay",        "Betatester", "Translator",          "Freebie",
    "Fraud Order", "Pirate User",  "Paid But Not Delivered", "Press",      "Very Important User", "Other",
    "Refunded",    "Chargeback"};

// Only the first twelve statuses, up to "Other", have a mail filter entry; Refunded and Chargeback
// have none.
constexpr std::array<const char*, 12> kMailFilterEntries = {
    "Registered Users", "Unregistered Users",   "Promised to Pay Users",
    "Betatesters",      "Translators",          "Freebies",
    "Fraud Orders",     "Pirate Users",         "Paid But Not Delivered Users",
    "Press Users",      "Very Important Users", "Other Users"};

// Indexed by the Text value, so this order follows that enumeration.
constexpr std::array<const char*, TKunde::kTextCount> kTextNames = {"Address",
                                                                    "City",
                                                                    "Company",
                                                                    "Country",
                                                                    "EMail",
                                                                    "Fax",
                                                                    "FirstName",
                                                                    "LastName",
                                                                    "MiddleName",
                                                                    "Phone",
                                                                    "RegistrationKeys",
                                                                    "State",
                                                                    "Zip",
                                                                    "Comments",
                                                                    "RegistrationMethod",
                                                                    "CustomerNumber",
                                                                    "CustomData",
                                                                    "Currency",
                                                                    "OrderID",
                                                                    "CreditCardData",
                                                                    "Reserved1",
                                                                    "Reserved2"};

// The texts the owning application keys customers by; only changes to these are announced to it.
bool isIndexedText(TKunde::Text t)
{
    return t == TKunde::kEMail || t == TKunde::kCustomerNumber || t == TKunde::kFirstName ||
           t == TKunde::kLastName;
}
} // namespace

std::string StatusName(int status)
{
    if (status < 0 || status >= kStatusCount)
        return {};
    return kStatusNames[static_cast<std::size_t>(status)];
}

const std::array<const char*, kStatusCount>& StatusDialogEntries()
{
    return kDialogEntries;
}

const std::array<const char*, 12>& StatusMailFilterEntries()
{
    return kMailFilterEntries;
}

const char* TKunde::textName(Text t)
{
    return kTextNames[static_cast<std::size_t>(t)];
}

TKunde::TKunde(TSharewareApp* owner) : m_owner(owner)
{
    // Four backslashes: four empty card fields, the form setCardField writes.
    setText(kCreditCardData, "\\\\\\\\");
}

// The attachment flag is not copied along with the data.
TKunde::TKunde(const TKunde& other, TSharewareApp* newOwner)
    : m_owner(newOwner), m_texts(other.m_texts), m_ends(other.m_ends), m_licenses(other.m_licenses),
      m_priceCents(other.m_priceCents), m_registrationDate(other.m_registrationDate),
      m_promisedToPayDate(other.m_promisedToPayDate), m_dateEntered(other.m_dateEntered),
      m_status(other.m_status), m_newsletter(other.m_newsletter)
{
}

std::string_view TKunde::text(Text t) const
{
    const std::size_t i = static_cast<std::size_t>(t);
    // Text i runs from the end of text i-1 (0 for the first) to m_ends[i]: with ends 5 and 9, the
    // second text is bytes 5 to 8.
    const std::uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
    return std::string_view(m_texts).substr(begin, m_ends[i] - begin);
}

void TKunde::setText(Text t, std::string_view value)
{
    const std::size_t i = static_cast<std::size_t>(t);
    const std::uint32_t begin = i == 0 ? 0 : m_ends[i - 1];
    const std::uint32_t oldLength = m_ends[i] - begin;
    // An unchanged value returns before any notification or date update.
    if (std::string_view(m_texts).substr(begin, oldLength) == value)
        return;
    const bool indexed = m_attached && m_owner && isIndexedText(t);
    if (indexed)
        m_owner->customerKeyChanging(this);
    // A zero byte never enters a text: the file format cannot hold one.
    if (const auto z = value.find('\0'); z != std::string_view::npos)
        value = value.substr(0, z);
    m_texts.replace(begin, oldLength, value);
    const auto delta = static_cast<std::int64_t>(value.size()) - static_cast<std::int64_t>(oldLength);
    // This end and every later one shift by the change in length: replacing 3 bytes with 5 adds 2
    // to each.
    for (std::size_t j = i; j < kTextCount; ++j)
        m_ends[j] = static_cast<std::uint32_t>(static_cast<std::int64_t>(m_ends[j]) + delta);
    if (t == kCustomerNumber)
        updateDateEntered();
    if (indexed)
        m_owner->customerKeyChanged(this);
}

void TKunde::updateDateEntered()
{
    // A number this program did not make leaves the date as it was.
    if (const auto day = CustomerNumberDate(text(kCustomerNumber)))
        m_dateEntered = *day;
}

// The currency text directly followed by the formatted cents, with no space between.
std::string TKunde::PriceText() const
{
    return std::string(text(kCurrency)) + FormatCents(m_priceCents);
}

std::string TKunde::StatusName() const
{
    return tv::StatusName(m_status);
}

// Always ends in ") ", trailing space included; empty names still leave the space between them.
std::string TKunde::DisplayName() const
{
    std::string s(text(kFirstName));
    s += ' ';
    s += text(kLastName);
    s += " (e-mail: ";
    s += text(kEMail);
    s += ") ";
    return s;
}

// Each backslash ends a field, and a final one adds no empty field: "a\b\" gives "a" and "b", four
// backslashes give four empty fields, empty data gives none.
std::vector<std::string> splitCreditCardData(std::string_view data)
{
    std::vector<std::string> fields;
    while (!data.empty()) {
        const auto bs = data.find('\\');
        if (bs == std::string_view::npos) {
            fields.emplace_back(data);
            break;
        }
        fields.emplace_back(data.substr(0, bs));
        data.remove_prefix(bs + 1);
    }
    return fields;
}

std::string TKunde::cardField(std::size_t index) const
{
    const auto fields = splitCreditCardData(text(kCreditCardData));
    // An index past the last field gives an empty text.
    return index < fields.size() ? fields[index] : std::string();
}

void TKunde::setCardField(std::size_t index, std::string_view value)
{
    auto fields = splitCreditCardData(text(kCreditCardData));
    // Pads short data to four fields, so that indices 0 to 3 always have a slot.
    if (fields.size() < 4)
        fields.resize(4);
    fields[index] = std::string(value);
    std::string joined;
    for (auto& f : fields) {
        // A backslash inside a value becomes a space so it cannot split the field; every field,
        // the last included, ends with a backslash.
        for (char& c : f)
            if (c == '\\')
                c = ' ';
        joined += f;
        joined += '\\';
    }
    setText(kCreditCardData, joined);
}

namespace {

// Four bytes, lowest first; returns the position just after them.
char* put32(char* p, std::int32_t value)
{
    const auto u = static_cast<std::uint32_t>(value);
    for (int k = 0; k < 4; ++k)
        *p++ = static_cast<char>((u >> (8 * k)) & 0xff);
    return p;
}

} // namespace

void TKunde::WriteBlock(TStreamWriter& out) const
{
    // Values a reader would replace are written as it would read them, so that
    // every file this program writes reads back to the same bytes.
    std::array<std::string_view, kTextCount> texts;
    // Texts, then the flag, four numbers and the status word.
    std::size_t size = 1 + 4 * 4 + 4;
    for (int t = 0; t < kTextCount; ++t) {
        auto v = text(static_cast<Text>(t));
        // These mirror ReadBlock, which sets an empty currency to kCurrencyDollar and short card
        // data to four backslashes.
        if (t == kCurrency && v.empty())
            v = kCurrencyDollar;
        else if (t == kCreditCardData && v.size() < 4)
            v = "\\\\\\\\";
        // Cut as TStreamWriter::writeString cuts.
        if (v.size() >= static_cast<std::size_t>(kRecordStringLimit))
            v = v.substr(0, static_cast<std::size_t>(kRecordStringLimit) - 1);
        texts[static_cast<std::size_t>(t)] = v;
        size += 4 + v.size();
    }
    const auto licenceByte = static_cast<std::uint8_t>(static_cast<std::uint32_t>(m_licenses) & 0xff);
    // The block goes out in one piece: a write call per field made a large
    // database slow to save.
    char* p = out.extend(size);
    for (const std::string_view v : texts) {
        p = put32(p, static_cast<std::int32_t>(v.size()));
        if (!v.empty())
            std::memcpy(p, v.data(), v.size());
        p += v.size();
    }
    *p++ = m_newsletter ? 1 : 0;
    p = put32(p, m_licenses);
    p = put32(p, m_promisedToPayDate);
    p = put32(p, m_registrationDate);
    // Status code, two zero bytes, then the lowest byte of the licence count.
    *p++ = static_cast<char>(m_status);
    *p++ = 0;
    *p++ = 0;
    *p++ = static_cast<char>(licenceByte);
    // Price comes last, after the status word.
    put32(p, m_priceCents);
}

void TKunde::ReadBlock(TStreamReader& in)
{
    // Texts are read straight into the shared buffer, without index updates:
    // a customer is read before it is added to its application.
    // One scratch buffer for every customer read, so that the texts cost one
    // allocation of their exact size rather than one per doubling.
    thread_local std::string texts;
    texts.clear();
    std::array<std::uint32_t, kTextCount> ends{};
    for (int t = 0; t < kTextCount; ++t) {
        in.appendString(texts);
        ends[static_cast<std::size_t>(t)] = static_cast<std::uint32_t>(texts.size());
    }
    // Same order as WriteBlock: flag, licences, promised date, registration date, status word,
    // price.
    const bool newsletter = in.readFlag();
    const std::int32_t licenses = in.readInt32();
    const TDay promised = in.readInt32();
    const TDay registered = in.readInt32();
    const std::int32_t statusField = in.readInt32();
    const std::int32_t price = in.readInt32();

    // Detached during the defaulting setText calls below, so they announce nothing to the owner;
    // the previous state returns at the end.
    const bool wasAttached = m_attached;
    m_attached = false;
    m_texts.assign(texts);
    // Drops capacity left over from an earlier, longer set of texts.
    m_texts.shrink_to_fit();
    m_ends = ends;
    m_newsletter = newsletter;
    m_licenses = licenses;
    m_promisedToPayDate = promised;
    m_registrationDate = registered;
    // Only the low byte of the status word becomes the status.
    m_status = static_cast<std::uint8_t>(static_cast<std::uint32_t>(statusField) & 0xff);
    m_priceCents = price;
    // The entry date follows the customer number just read, when the program made that number;
    // otherwise it keeps its earlier value.
    updateDateEntered();
    if (text(kCurrency).empty())
        setText(kCurrency, kCurrencyDollar);
    if (text(kCreditCardData).size() < 4)
        setText(kCreditCardData, "\\\\\\\\");
    m_attached = wasAttached;
}

void TKunde::RestoreBlock(TStreamReader& in)
{
    // Unlike setText, any attached owned customer is announced, since a restored block may change
    // every keyed text at once.
    const bool indexed = m_attached && m_owner;
    if (indexed)
        m_owner->customerKeyChanging(this);
    ReadBlock(in);
    if (indexed)
        m_owner->customerKeyChanged(this);
}

} // namespace tv
