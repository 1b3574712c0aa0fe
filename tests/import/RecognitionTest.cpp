/*
 * Checks how a notification's service is recognised from its first line. One table pairs first
 * lines with the TService each must yield. A second table fixes which service wins when a line
 * holds two signatures. Further tests show that RecognizeService looks only at a notification's
 * first line, and they pin the display names, which of those names carry their own order date, and
 * the field kind names.
 */
#include "import/Recognition.h"
#include "ImportTestSupport.h"

#include "core/ReferenceLists.h"

#include <gtest/gtest.h>

using tv::TService;

// Each row is checked on its own, and the streamed firstLine names any row that fails. Rows that
// differ only in spacing or spelling show that each of those forms is accepted. The last three
// rows show that a near miss lacking its opening word, and the empty line, both yield
// Unrecognised.
TEST(ImportRecognition, FirstLineOfEachService)
{
    // The web domain service's signature contains its name, so that row is built at run time
    // rather than written as a literal. That is why firstLine is a std::string here, while the
    // second test's table can use const char*.
    const std::string domain(tv::WebDomainServiceName());
    struct Case
    {
        std::string firstLine;
        TService service;
    } cases[] = {
        {"Program: #4711 PocketTally", TService::PSL},
        {"If a Ref.# is missing, contact PSL", TService::PSL},
        {"A customer has just made a purchase of your product.", TService::Netsales},
        {"*** Transaction Identification ***", TService::RegisterNow},
        {"This order has been successfully processed by DigiBuy:", TService::DigiBuy},
        {"An order has been received for your software as follows:-", TService::UKShareReg},
        {"Programm          = PocketTally", TService::ShareItGerman},
        {"Programm            = PocketTally", TService::ShareItGerman},
        {"PURCHASE #        : 889", TService::Yaskifo},
        {"Order ID             : 5521", TService::RegSoftFirst},
        {"Program             = PocketTally", TService::ShareItEnglish},
        {"Program              = PocketTally", TService::ShareItEnglish},
        {"S.O. #: 1234", TService::SoftwareLibrary},
        {"Qwerks order report", TService::Qwerks},
        {"NorthStar Solutions Order Notification:", TService::NorthStar},
        {"This notification was sent using RegNet's automated on-line system.", TService::RegNet},
        {"This notification was sent using Reg.Net's automated on-line system.", TService::RegNet},
        {"Payment fee received: $2.50", TService::Kagi},
        {"This order has been successfully processed by Soft Shop:", TService::SWReg},
        {"This order has been successfully processed by SWREG:", TService::SWReg},
        {"ORDERID: 99", TService::GetSoftware},
        {"Product Name      : PocketTally", TService::RegSoftSecond},
        {"Date/Time: 03/05/02 10:11:12", TService::Celexis},
        {"Date       : 05.03.2002 at 10:11", TService::BernardDG},
        {"A customer has ordered PocketTally from " + domain, TService::WebDomain},
        {"ClickBank Client Notification", TService::ClickBank},
        {"Your ClickBank sale", TService::ClickBank},
        {"ESELLERATE ORDER NOTICE", TService::ESellerate},
        {"MERCHANT: PocketTally Software", TService::MystikMedia},
        {"prismcomm order notification", TService::PrismComm},
        {"Time: 10:11", TService::Ziegler},
        {"Congratulations, maker of PocketTally!", TService::Handango},
        {"The order, (see below) has been received", TService::PocketGear},
        {"Sales Order: 7001", TService::Shopthings},
        {"This email confirms that you have received a Payment", TService::PayPal},
        {"*** Custom Transaction Identification ***", TService::CustomSystem},
        {"Dear author,", TService::Unrecognised},
        {"maker of PocketTally", TService::Unrecognised}, // without "Congratulations"
        {"", TService::Unrecognised},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tv::RecognizeServiceByFirstLine(c.firstLine), c.service) << c.firstLine;
}

// Each line holds the signatures of two services, and the expected service is always the one whose
// row comes earlier in the first table. So recognition is order-sensitive: reordering the checks
// in the recognizer would change these results.
TEST(ImportRecognition, EarlierRowWinsWhenTheFirstLineHoldsTwoSignatures)
{
    struct Case
    {
        const char* firstLine;
        TService service;
    } cases[] = {
        {"Program: # ClickBank", TService::PSL},
        {"PURCHASE #        : 1 Order ID             : 2", TService::Yaskifo},
        {"Date/Time: 10:11", TService::Celexis}, // also holds "Time:"
        {"ORDERID: 5 Sales Order: 6", TService::GetSoftware},
        {"Qwerks via ClickBank", TService::Qwerks},
        {"ESELLERATE ORDER NOTICE MERCHANT:", TService::ESellerate},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tv::RecognizeServiceByFirstLine(c.firstLine), c.service) << c.firstLine;
}

// A recognisable later line does not help when the first line matches nothing. A
// default-constructed notification, which has no first line at all, also yields Unrecognised.
TEST(ImportRecognition, OnlyTheFirstLineCounts)
{
    EXPECT_EQ(tv::RecognizeService(importtest::notificationOf("Dear author,\r\nS.O. #: 1\r\n")),
              TService::Unrecognised);
    EXPECT_EQ(tv::RecognizeService(tv::TNotification{}), TService::Unrecognised);
}

// Several enumerators share one display name, so a name cannot be mapped back to a single
// enumerator, and HasOwnOrderDate works on these shared names.
TEST(ImportRecognition, DisplayNamesAndOwnOrderDates)
{
    EXPECT_EQ(tv::ServiceName(TService::ShareItGerman), "ShareIt");
    EXPECT_EQ(tv::ServiceName(TService::ShareItEnglish), "ShareIt");
    EXPECT_EQ(tv::ServiceName(TService::RegSoftSecond), "RegSoft");
    EXPECT_EQ(tv::ServiceName(TService::Delimited), "Unknown");
    EXPECT_EQ(tv::ServiceName(TService::Unrecognised), "Unknown");
    EXPECT_EQ(tv::ServiceName(TService::CustomSystem), "Custom System");
    // ServiceName also takes plain integers; 32 and -1 fall back to "Unknown", the same name
    // Delimited and Unrecognised get.
    EXPECT_EQ(tv::ServiceName(32), "Unknown");
    EXPECT_EQ(tv::ServiceName(-1), "Unknown");
    // Service 21 is stored under the same name the registration method list offers.
    EXPECT_EQ(tv::ServiceName(TService::WebDomain), tv::kWebAddressRegistrationService);

    // HasOwnOrderDate takes a display name, not an enumerator, so both of the ShareIt and RegSoft
    // variants are judged by one entry each.
    const char* withDate[] = {
        "Register Now", "DigiBuy",    "RegSoft",  "Yaskifo",     "Software Library", "NorthStar Solutions",
        "RegNet",       "Kagi",       "SWReg",    "GetSoftware", "Celexis",          "BernardDG",
        "Mystik Media", "PocketGear", "Handango", "Shopthings",  "Custom System"};
    for (const char* name : withDate)
        EXPECT_TRUE(tv::HasOwnOrderDate(name)) << name;
    // The web domain name is not a fixed literal, so it is checked apart from the list.
    EXPECT_TRUE(tv::HasOwnOrderDate(tv::WebDomainServiceName()));
    // The comparison is case-sensitive: "regnet" is refused although "RegNet" is accepted.
    // "Unknown" and the empty name also report no date.
    const char* withoutDate[] = {
        "PSL",       "Netsales",  "UKShareReg", "ShareIt", "Qwerks", "Unknown", "ESellerate",
        "ClickBank", "PrismComm", "Ziegler",    "PayPal",  "regnet", ""};
    for (const char* name : withoutDate)
        EXPECT_FALSE(tv::HasOwnOrderDate(name)) << name;
}

TEST(ImportRecognition, FieldKindNames)
{
    EXPECT_EQ(tv::FieldKindName(tv::TFieldKind::FirstName), "First Name");
    EXPECT_EQ(tv::FieldKindName(tv::TFieldKind::EMail), "EMail");
    EXPECT_EQ(tv::FieldKindName(tv::TFieldKind::ZipCode), "Zip Code");
    EXPECT_EQ(tv::FieldKindName(tv::TFieldKind::Company), "Customer's Company");
    EXPECT_EQ(tv::FieldKindName(tv::TFieldKind::OrderDate), "Orderdate");
    EXPECT_EQ(tv::FieldKindName(tv::TFieldKind::ApplicationName), "Application Name");
    // Kinds 18 to 24, and -1, have no name and yield the empty string rather than failing.
    for (int kind = 18; kind <= 24; ++kind)
        EXPECT_EQ(tv::FieldKindName(kind), "") << kind;
    EXPECT_EQ(tv::FieldKindName(-1), "");
}
