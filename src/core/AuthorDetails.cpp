/*
 * Names the author block's fields and turns the port and rate texts into numbers. Reading and
 * writing the block both keep the currency at one of two known values and the rate non-empty, so
 * fields that were never normalised still write the bytes a reader would produce.
 */
#include "core/AuthorDetails.h"

#include "core/Money.h"
#include "core/Stream.h"

namespace tv {

namespace {
constexpr std::array<const char*, TAuthorDetails::kFieldCount> kNames = {
    "CompanyName",  "FirstName", "LastName", "EMail",    "Address",         "City",
    "Zip",          "Country",   "Phone",    "Fax",      "SmtpServer",      "ReplyTo",
    "Signature",    "SmtpLogin", "State",    "SmtpPort", "DefaultCurrency", "EuroCentsPerDollar",
    "SmtpPassword", "Reserved",  "Website"};
}

const char* TAuthorDetails::fieldName(Field f)
{
    return kNames[static_cast<std::size_t>(f)];
}

int TAuthorDetails::Port() const
{
    // An empty port gives 25 at once; otherwise 25 also serves as the value for text that does not
    // parse.
    if (SmtpPort().empty())
        return 25;
    return static_cast<int>(parseIntegerText(SmtpPort(), 25));
}

double TAuthorDetails::ConversionRate() const
{
    // A rate text of "95" gives 0.95; text that does not parse gives 0.
    return static_cast<double>(parseIntegerText(EuroCentsPerDollar(), 0)) * 0.01;
}

void TAuthorDetails::WriteBlock(TStreamWriter& out) const
{
    // Written as a reader normalises them, so a file reads back to the same bytes.
    for (int i = 0; i < kFieldCount; ++i) {
        const std::string& f = m_fields[static_cast<std::size_t>(i)];
        if (i == kDefaultCurrency)
            out.writeString(f == kCurrencyEuro || f == "\x80" ? kCurrencyEuro : kCurrencyDollar,
                            kAuthorStringLimit);
        else if (i == kEuroCentsPerDollar && f.empty())
            out.writeString("100", kAuthorStringLimit);
        else
            out.writeString(f, kAuthorStringLimit);
    }
}

void TAuthorDetails::ReadBlock(TStreamReader& in)
{
    in.setBlock("author");
    // Reads into a local array first, so if a read raises, the previous fields stay as they were.
    std::array<std::string, kFieldCount> read;
    for (auto& f : read)
        f = in.readString(kAuthorStringLimit);
    m_fields = std::move(read);
    const std::string& c = DefaultCurrency();
    if (c == kCurrencyDollar)
        ;
    else if (c == kCurrencyEuro || c == "\x80")
        SetDefaultCurrency(kCurrencyEuro);
    else
        SetDefaultCurrency(kCurrencyDollar);
    if (EuroCentsPerDollar().empty())
        SetEuroCentsPerDollar("100");
}

} // namespace tv
