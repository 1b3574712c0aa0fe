// Addresses: taking the bare address out of a line, the check a recipient's
// address must pass, and whole-address sets.

#include "mail/EmailAddress.h"

#include <gtest/gtest.h>

#include <ostream>

namespace {

using namespace tv;

// One row of the extraction table: the gtest name, the raw input line, and the address
// ExtractEmailAddress must return, which is empty when the line holds none.
struct ExtractCase
{
    const char* name;
    const char* line;
    const char* address;
};

// gtest finds this overload by argument-dependent lookup, so failure output shows only the case
// name instead of the raw bytes of the struct.
void PrintTo(const ExtractCase& c, std::ostream* os)
{
    *os << c.name;
}

class Extract : public ::testing::TestWithParam<ExtractCase>
{
};

TEST_P(Extract, GivesTheBareAddress)
{
    EXPECT_EQ(ExtractEmailAddress(GetParam().line), GetParam().address);
}

// Blanks around the address, a display name, words before or after it and enclosing brackets are
// all stripped. A line without "@" gives "", while "@example.com" and a line with an unclosed "<"
// come back unchanged.
INSTANTIATE_TEST_SUITE_P(
    EmailAddress, Extract,
    ::testing::Values(ExtractCase{"Plain", "bob@example.com", "bob@example.com"},
                      ExtractCase{"Blanks", "  bob@example.com \r", "bob@example.com"},
                      ExtractCase{"DisplayName", "Bob Baker <bob@example.com>", "bob@example.com"},
                      ExtractCase{"WordsInFront", "mail to: bob@example.com", "bob@example.com"},
                      ExtractCase{"WordsAfter", "bob@example.com (home)", "bob@example.com"},
                      ExtractCase{"BracketsOnly", "<bob@example.com>", "bob@example.com"},
                      ExtractCase{"NoAt", "Bob Baker", ""},
                      ExtractCase{"Domain", "@example.com", "@example.com"},
                      ExtractCase{"UnclosedBracket", "<bob@example.com", "<bob@example.com"},
                      ExtractCase{"Empty", "", ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// An address of `size` bytes whose domain labels are all short enough.
std::string longAddress(std::size_t size)
{
    // The prefix is 64 + 1 + 3 × 61 = 248 characters, and no label is over 63. The rest is filled
    // with "w" before ".com", so size 254 adds 2 and size 255 adds 3. A size below 252 would wrap
    // the unsigned subtraction.
    std::string a = std::string(64, 'b') + "@" + std::string(60, 'x') + "." + std::string(60, 'y') + "." +
                    std::string(60, 'z') + ".";
    return a + std::string(size - a.size() - 4, 'w') + ".com";
}

TEST(EmailAddress, RecipientAddressesMustBeStrict)
{
    // The "\xFC" literal is split because a following "c" would otherwise be read as another hex
    // digit of the escape. The last two rows differ only in total length, which puts the limit at
    // 254 bytes.
    const std::pair<std::string, bool> cases[] = {
        {"bob@example.com", true},
        {"b@x.de", true},
        {"bob.baker+news@mail.example.co.uk", true},
        {"bob@b\xFC"
         "cher.example",
         true},                 // the domain converts to ASCII
        {"bob@example", false}, // no "." (the program's loose rule)
        {"@example.com", false},
        {"bob@", false},
        {"bob@@example.com", false},
        {"bob@x@example.com", false},
        {"bob baker@example.com", false},
        {"bob@example.com\r\nBcc: all@example.com", false},
        {"bob\t@example.com", false},
        {"<bob@example.com>", false},
        {"bob@example.com,eve@example.com", false},
        {"bob;eve@example.com", false},
        {"\"bob\"@example.com", false},
        {"bob\\@example.com", false},
        {"bob@[192.0.2.1]", false},
        {"bob@exa\x81mple.com", false},
        {"bob@example..com", false},
        {longAddress(254), true},
        {longAddress(255), false},
    };
    for (const auto& [address, ok] : cases)
        EXPECT_EQ(IsRecipientAddress(address), ok) << address;
}

TEST(EmailAddress, OneLineTurnsControlsIntoBlanks)
{
    // CR, LF, tab, DEL and the byte 0x81 each become one blank, so "\r\n" gives two blanks and
    // "\t\x7F\x81" gives three. The byte 0xE9 is kept as it is.
    EXPECT_EQ(OneLine("Hello\r\nBcc: x\t\x7F\x81y \xE9"), "Hello  Bcc: x   y \xE9");
}

TEST(EmailAddress, SetsCompareWholeAddressesAndDomains)
{
    // "@Spam.Example" lists a whole domain. The empty and "@" entries are added to show that they
    // do not make the empty string a member.
    TAddressSet set;
    set.Add("bob@example.com");
    set.Add("@Spam.Example");
    set.Add("");
    set.Add("@");
    EXPECT_TRUE(set.Contains("bob@example.com"));
    EXPECT_TRUE(set.Contains("BOB@Example.COM"));
    EXPECT_FALSE(set.Contains("ob@example.com")); // a part of a listed address is not listed
    // Matching ignores case but is otherwise exact. A listed domain matches no longer domain, and
    // a listed address matches no address that merely contains or extends it.
    EXPECT_FALSE(set.Contains("bob@example.com.au"));
    EXPECT_TRUE(set.Contains("anyone@spam.example"));
    EXPECT_FALSE(set.Contains("anyone@notspam.example"));
    EXPECT_FALSE(set.Contains(""));
    EXPECT_FALSE(TAddressSet().Contains("bob@example.com"));
}

} // namespace
