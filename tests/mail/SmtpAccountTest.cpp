/*
 * Tests the checks and conversions that turn the author's profile into an SMTP account. They cover
 * which recipient addresses and host names may be used, how the TLS mode follows from the setting
 * or the port, which ports count as usual, and how AccountFromProfile trims and limits the profile
 * fields.
 */
#include "mail/SmtpAccount.h"
#include "CommonTestSupport.h"
#include "core/ApplicationList.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace tv;

namespace {

struct AddressCase
{
    const char* name;
    std::string address;
    bool sendable;
};

void PrintTo(const AddressCase& c, std::ostream* os)
{
    *os << c.name;
}

class SendableAddressTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(SendableAddressTest, OnlyPlainAddressesReachACommand)
{
    ASSERT_EQ(IsSendableAddress(GetParam().address), GetParam().sendable) << GetParam().address;
}

// Rejected: blanks, CR or LF, angle brackets, two at signs, empty or misplaced dots, a hyphen at a
// label's end, 8-bit bytes, NUL bytes and overlong addresses. The TooLong case is 255 characters
// in all.
INSTANTIATE_TEST_SUITE_P(
    Cases, SendableAddressTest,
    ::testing::Values(AddressCase{"Plain", "john.smith@example.com", true},
                      AddressCase{"PlusAndDigits", "a+b-1@mail-2.example.org", true},
                      AddressCase{"SingleLabelDomain", "root@localhost", true},
                      AddressCase{"Blank", "john smith@example.com", false},
                      AddressCase{"CrLf", "a@example.com\r\nRCPT TO:<b@example.com>", false},
                      AddressCase{"AngleBracket", "a@example.com>", false},
                      AddressCase{"TwoAts", "a@b@example.com", false},
                      AddressCase{"NoLocalPart", "@example.com", false},
                      AddressCase{"DotAtStart", ".a@example.com", false},
                      AddressCase{"DoubleDot", "a..b@example.com", false},
                      AddressCase{"EmptyLabel", "a@example..com", false},
                      AddressCase{"HyphenAtLabelEnd", "a@example-.com", false},
                      AddressCase{"EightBit", "j\xFCrgen@example.com", false},
                      AddressCase{"NulByte", std::string("a@exa\0mple.com", 14), false},
                      AddressCase{"TooLong", std::string(250, 'a') + "@b.cd", false}),
    [](const ::testing::TestParamInfo<AddressCase>& i) { return std::string(i.param.name); });

TEST(SmtpHost, NamesAndAddressesButNothingThatChangesTheUrl)
{
    for (const char* ok : {"smtp.example.com", "127.0.0.1", "localhost", "::1", "2001:db8::25"})
        ASSERT_TRUE(IsValidSmtpHost(ok)) << ok;
    // Refused: a path, user info, a port, a blank, a line break, or an IPv6 address in brackets.
    // Bare IPv6 addresses are accepted.
    for (const char* bad : {"", "smtp.example.com/x", "user@smtp.example.com", "smtp.example.com:25",
                            "smtp example.com", "smtp.example.com\r\n", "[::1]"})
        ASSERT_FALSE(IsValidSmtpHost(bad)) << bad;
}

TEST(TlsMode, SettingValueOrTheDefaultOfThePort)
{
    struct Case
    {
        const char* value;
        int port;
        TTlsMode mode;
    };
    // An explicit setting wins over the port. An empty or unknown value falls back to the port:
    // 465 gives Ssl, and 25 and 587 give StartTls.
    const Case cases[] = {
        {"", 25, TTlsMode::StartTls},
        {"", 587, TTlsMode::StartTls},
        {"", 465, TTlsMode::Ssl},
        {"none", 25, TTlsMode::None},
        {"ssl", 587, TTlsMode::Ssl},
        {"starttls", 465, TTlsMode::StartTls},
        {"garbage", 25, TTlsMode::StartTls},
    };
    for (const Case& c : cases)
        ASSERT_EQ(TlsModeFromSetting(c.value, c.port), c.mode) << c.value << " " << c.port;
    // Each mode's setting text parses back to the same mode.
    for (TTlsMode m : {TTlsMode::StartTls, TTlsMode::Ssl, TTlsMode::None})
        ASSERT_EQ(ParseTlsMode(TlsModeSettingText(m)), m);
}

TEST(PortWarning, NotForTheThreeMailPorts)
{
    for (int port : {25, 465, 587})
        ASSERT_TRUE(IsUsualSmtpPort(port)) << port;
    for (int port : {1, 24, 26, 2525, 10000})
        ASSERT_FALSE(IsUsualSmtpPort(port)) << port;
}

TEST(Account, ComesFromTheProfileAndTheTlsSetting)
{
    TApplicationList list;
    TAuthorDetails& a = list.Author();
    a.SetSmtpServer("  " + std::string(300, 'h') + " ");
    a.SetSmtpPort("465");
    a.SetSmtpLogin(" login ");
    a.SetSmtpPassword(" pass word ");
    a.SetEMail(" me@example.com ");
    a.SetFirstName("Ann");

    // The host is trimmed and cut to 255 characters, and the login and address are trimmed. The
    // password is kept exactly as typed, blanks included. Port 465 yields Ssl because no TLS
    // setting is stored yet.
    TSmtpAccount account = AccountFromProfile(list);
    ASSERT_EQ(account.host, std::string(255, 'h'));
    ASSERT_EQ(account.port, 465);
    ASSERT_EQ(account.tls, TTlsMode::Ssl);
    ASSERT_EQ(account.login, "login");
    ASSERT_EQ(account.password, " pass word ");
    ASSERT_EQ(account.senderAddress, "me@example.com");
    ASSERT_EQ(account.senderName, "Ann");

    // A stored TLS setting then overrides the port's default.
    list.SetSetting(kSetSmtpTlsMode, "starttls");
    ASSERT_EQ(AccountFromProfile(list).tls, TTlsMode::StartTls);
}

} // namespace
