/*
 * Holds the author's profile as 21 texts in one array indexed by the Field enum, whose order is
 * the order of the author block in the file. Each named getter and setter made by the macro
 * reaches its slot through field and setField, so the enum, the array and the block order must
 * stay in step. fieldName gives each field's text name from a table kept in the same order.
 */
#pragma once

#include <array>
#include <string>

namespace tv {

class TStreamReader;
class TStreamWriter;

// The author's profile, stored (twice) in the database file.
class TAuthorDetails
{
public:
    // The 21 texts in the order of the author block.
    enum Field : int
    {
        kCompanyName,
        kFirstName,
        kLastName,
        kEMail,
        kAddress,
        kCity,
        kZip,
        kCountry,
        kPhone,
        kFax,
        kSmtpServer,
        kReplyTo,
        kSignature,
        kSmtpLogin,
        kState,
        kSmtpPort,
        kDefaultCurrency,
        kEuroCentsPerDollar,
        kSmtpPassword,
        kReserved,
        kWebsite,
        // Not a field but the count, which sizes the array and the name table; a field added
        // before it also changes the block that WriteBlock writes.
        kFieldCount
    };
    static const char* fieldName(Field f);

    const std::string& field(Field f) const { return m_fields[static_cast<std::size_t>(f)]; }
    void setField(Field f, std::string v) { m_fields[static_cast<std::size_t>(f)] = std::move(v); }

// Expands to a getter and a setter, pasting k onto the name to find its enumerator, so each name
// must match an enumerator exactly.
#define TV_AUTHOR_TEXT(Name)                                                                                 \
    const std::string& Name() const                                                                          \
    {                                                                                                        \
        return field(k##Name);                                                                               \
    }                                                                                                        \
    void Set##Name(std::string v)                                                                            \
    {                                                                                                        \
        setField(k##Name, std::move(v));                                                                     \
    }
    TV_AUTHOR_TEXT(CompanyName)
    TV_AUTHOR_TEXT(FirstName)
    TV_AUTHOR_TEXT(LastName)
    TV_AUTHOR_TEXT(EMail)
    TV_AUTHOR_TEXT(Address)
    TV_AUTHOR_TEXT(City)
    TV_AUTHOR_TEXT(Zip)
    TV_AUTHOR_TEXT(Country)
    TV_AUTHOR_TEXT(Phone)
    TV_AUTHOR_TEXT(Fax)
    TV_AUTHOR_TEXT(SmtpServer)
    TV_AUTHOR_TEXT(ReplyTo)
    TV_AUTHOR_TEXT(Signature)
    TV_AUTHOR_TEXT(SmtpLogin)
    TV_AUTHOR_TEXT(State)
    TV_AUTHOR_TEXT(SmtpPort)
    TV_AUTHOR_TEXT(DefaultCurrency)
    TV_AUTHOR_TEXT(EuroCentsPerDollar)
    TV_AUTHOR_TEXT(SmtpPassword)
    TV_AUTHOR_TEXT(Reserved)
    TV_AUTHOR_TEXT(Website)
#undef TV_AUTHOR_TEXT

    // SmtpPort as a number; 25 when empty (or not a number).
    int Port() const;
    // EuroCentsPerDollar times 0.01.
    double ConversionRate() const;

    // Writes every field in enum order, each held to kAuthorStringLimit.
    void WriteBlock(TStreamWriter& out) const;
    // Reads the 21 texts, then normalises DefaultCurrency and an empty rate.
    void ReadBlock(TStreamReader& in);

private:
    std::array<std::string, kFieldCount> m_fields{};
};

} // namespace tv
