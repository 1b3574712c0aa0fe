#pragma once

#include <string>
#include <string_view>

namespace tv {

// The registration services an order notification can come from. The code is
// only used while reading; customers store the display name.
enum class TService : int
{
    PSL = 0,
    RegisterNow = 1,
    Netsales = 2,
    DigiBuy = 3,
    UKShareReg = 4,
    ShareItGerman = 5,
    RegSoftFirst = 6,
    Yaskifo = 7,
    ShareItEnglish = 8,
    SoftwareLibrary = 9,
    Qwerks = 10,
    NorthStar = 11,
    RegNet = 12,
    Delimited = 13,
    Kagi = 14,
    Unrecognised = 15,
    SWReg = 16,
    GetSoftware = 17,
    RegSoftSecond = 18,
    Celexis = 19,
    BernardDG = 20,
    WebDomain = 21,
    ESellerate = 22,
    MystikMedia = 23,
    ClickBank = 24,
    PrismComm = 25,
    Ziegler = 26,
    PocketGear = 27,
    Handango = 28,
    Shopthings = 29,
    PayPal = 30,
    CustomSystem = 31,
};
inline constexpr int kServiceCount = 32;

// The customer fields a notification can supply.
enum class TFieldKind : int
{
    FirstName = 0,
    LastName = 1,
    Phone = 2,
    EMail = 3,
    Fax = 4,
    Address1 = 5,
    Address2 = 6,
    City = 7,
    State = 8,
    Country = 9,
    ZipCode = 10,
    Price = 11,
    Quantity = 12,
    Company = 13,
    OrderDate = 14,
    RegistrationCode = 15,
    Comments = 16,
    ApplicationName = 17,
    MiscInformation = 18, // custom data for the key generator
    OrderId = 19,
    CardNumber = 20,
    NameOnCard = 21,
    CardType = 22,
    CardValidThru = 23,
};
inline constexpr int kFieldKindCount = 24;

// Service 21 is known only by its web domain, which is also its display name.
std::string_view WebDomainServiceName();

// Display name of a service code; "Unknown" for codes outside the table.
std::string ServiceName(TService service);
std::string ServiceName(int code);

// Display name of a field kind as failure reports list it; empty for kinds 18-23 and unknown kinds.
std::string FieldKindName(TFieldKind kind);
std::string FieldKindName(int kind);

// True when the service with this stored display name states its own order date.
bool HasOwnOrderDate(std::string_view displayName);

} // namespace tv
