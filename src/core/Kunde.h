#pragma once

#include "core/DayNumber.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TSharewareApp;
class TStreamReader;
class TStreamWriter;

// Customer status codes as stored in the database file.
enum TStatus : std::uint8_t
{
    kStatusRegistered = 0,
    kStatusUnregistered = 1,
    kStatusPromisedToPay = 2,
    kStatusBetatester = 3,
    kStatusTranslator = 4,
    kStatusFreebie = 5,
    kStatusFraudOrder = 6,
    kStatusPirateUser = 7,
    kStatusPaidNotDelivered = 8,
    kStatusPress = 9,
    kStatusVip = 10,
    kStatusOther = 11,
    kStatusRefunded = 12,
    kStatusChargeback = 13,
};
inline constexpr int kStatusCount = 14;

// "Registered" ... "Chargeback"; empty for codes outside 0..13.
std::string StatusName(int status);
// The entries of the customer dialog's status list, in code order.
const std::array<const char*, kStatusCount>& StatusDialogEntries();
// The stationery group filter's entries (codes 0..11).
const std::array<const char*, 12>& StatusMailFilterEntries();

// One customer of one application. The 22 stored texts live in one buffer, so
// that a database of 200,000 customers costs one allocation per customer.
class TKunde
{
public:
    // The stored texts, in the order of the customer block.
    enum Text : int
    {
        kAddress,
        kCity,
        kCompany,
        kCountry,
        kEMail,
        kFax,
        kFirstName,
        kLastName,
        kMiddleName,
        kPhone,
        kRegistrationKeys,
        kState,
        kZip,
        kComments,
        kRegistrationMethod,
        kCustomerNumber,
        kCustomData,
        kCurrency,
        kOrderID,
        kCreditCardData,
        kReserved1,
        kReserved2,
        kTextCount
    };
    static const char* textName(Text t);

    explicit TKunde(TSharewareApp* owner);
    // A copy for another application: every stored value and DateEntered; the
    // customer number is kept.
    TKunde(const TKunde& other, TSharewareApp* newOwner);
    TKunde(const TKunde&) = delete;
    TKunde& operator=(const TKunde&) = delete;

    TSharewareApp* Application() const { return m_owner; }

    std::string_view text(Text t) const;
    void setText(Text t, std::string_view value);

#define TV_KUNDE_TEXT(Name)                                                                                  \
    std::string Name() const                                                                                 \
    {                                                                                                        \
        return std::string(text(k##Name));                                                                   \
    }                                                                                                        \
    void Set##Name(std::string_view v)                                                                       \
    {                                                                                                        \
        setText(k##Name, v);                                                                                 \
    }
    TV_KUNDE_TEXT(Address)
    TV_KUNDE_TEXT(City)
    TV_KUNDE_TEXT(Company)
    TV_KUNDE_TEXT(Country)
    TV_KUNDE_TEXT(EMail)
    TV_KUNDE_TEXT(Fax)
    TV_KUNDE_TEXT(FirstName)
    TV_KUNDE_TEXT(LastName)
    TV_KUNDE_TEXT(MiddleName)
    TV_KUNDE_TEXT(Phone)
    TV_KUNDE_TEXT(RegistrationKeys)
    TV_KUNDE_TEXT(State)
    TV_KUNDE_TEXT(Zip)
    TV_KUNDE_TEXT(Comments)
    TV_KUNDE_TEXT(RegistrationMethod)
    TV_KUNDE_TEXT(CustomerNumber)
    TV_KUNDE_TEXT(CustomData)
    TV_KUNDE_TEXT(Currency)
    TV_KUNDE_TEXT(OrderID)
    TV_KUNDE_TEXT(CreditCardData)
    TV_KUNDE_TEXT(Reserved1)
    TV_KUNDE_TEXT(Reserved2)
#undef TV_KUNDE_TEXT

    bool Newsletter() const
    {
        return m_newsletter;
    }
    void SetNewsletter(bool v)
    {
        m_newsletter = v;
    }
    // The stored status byte; codes outside 0..13 are kept as read.
    int Status() const
    {
        return m_status;
    }
    void SetStatus(int v)
    {
        m_status = static_cast<std::uint8_t>(v);
    }
    std::int32_t Licenses() const
    {
        return m_licenses;
    }
    void SetLicenses(std::int32_t v)
    {
        m_licenses = v;
    }
    std::int32_t PriceCents() const
    {
        return m_priceCents;
    }
    void SetPriceCents(std::int32_t v)
    {
        m_priceCents = v;
    }
    TDay RegistrationDate() const
    {
        return m_registrationDate;
    }
    void SetRegistrationDate(TDay v)
    {
        m_registrationDate = v;
    }
    TDay PromisedToPayDate() const
    {
        return m_promisedToPayDate;
    }
    void SetPromisedToPayDate(TDay v)
    {
        m_promisedToPayDate = v;
    }
    // The date encoded in the customer number ("mmddyy-n").
    TDay DateEntered() const
    {
        return m_dateEntered;
    }

    // Currency followed by the fee: "$1,995.00".
    std::string PriceText() const;
    std::string StatusName() const;
    // "First Last (e-mail: a@b.c) "
    std::string DisplayName() const;

    // Sub-fields of CreditCardData.
    std::string CardNumber() const
    {
        return cardField(0);
    }
    std::string CardType() const
    {
        return cardField(1);
    }
    std::string NameOnCard() const
    {
        return cardField(2);
    }
    std::string ValidThru() const
    {
        return cardField(3);
    }
    void SetCardNumber(std::string_view v)
    {
        setCardField(0, v);
    }
    void SetCardType(std::string_view v)
    {
        setCardField(1, v);
    }
    void SetNameOnCard(std::string_view v)
    {
        setCardField(2, v);
    }
    void SetValidThru(std::string_view v)
    {
        setCardField(3, v);
    }

    void WriteBlock(TStreamWriter& out) const;
    void ReadBlock(TStreamReader& in);
    // ReadBlock for a customer in its lists: their indexes follow the new texts.
    void RestoreBlock(TStreamReader& in);

    // Bookkeeping of the containers that index this customer.
    std::uint64_t appSeq() const
    {
        return m_appSeq;
    }
    std::uint64_t allSeq() const
    {
        return m_allSeq;
    }
    void setAppSeq(std::uint64_t s)
    {
        m_appSeq = s;
    }
    void setAllSeq(std::uint64_t s)
    {
        m_allSeq = s;
    }
    bool attached() const
    {
        return m_attached;
    }
    void setAttached(bool a)
    {
        m_attached = a;
    }

private:
    std::string cardField(std::size_t index) const;
    void setCardField(std::size_t index, std::string_view value);
    void updateDateEntered();

    TSharewareApp* m_owner;
    std::string m_texts;                            // all stored texts, back to back
    std::array<std::uint32_t, kTextCount> m_ends{}; // end offset of each text in m_texts
    std::uint64_t m_appSeq = 0;
    std::uint64_t m_allSeq = 0;
    std::int32_t m_licenses = 0;
    std::int32_t m_priceCents = 0;
    TDay m_registrationDate = 0;
    TDay m_promisedToPayDate = 0;
    TDay m_dateEntered = 0;
    std::uint8_t m_status = 0;
    bool m_newsletter = false;
    bool m_attached = false;
};

// Splits a CreditCardData text into its sub-fields.
std::vector<std::string> splitCreditCardData(std::string_view data);

} // namespace tv
