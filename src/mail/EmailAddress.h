#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

namespace tv {

// The bare address of a line such as "John Doe <john@example.com>" or
// "mail to: john@example.com": words in front are dropped, angle brackets
// taken off. A text without "@" gives the empty text.
std::string ExtractEmailAddress(std::string_view text);

// Whether a mail can be addressed to `address` as it stands: it passes the
// program's loose IsValidEmailAddress, holds exactly one "@" with text on
// both sides, no blank, control character or any of <>()[],;:"\, is at most
// 254 bytes long, and its domain converts to ASCII (IDNA).
bool IsRecipientAddress(std::string_view address);

// `text` with every control character (line ends, tabs, the bytes Windows-1252
// leaves undefined) turned into a blank: for the one-line values of a stored
// mail, whose lines a value must never shift.
std::string OneLine(std::string_view text);

// A set of addresses compared whole and without regard to letter case; an
// entry "@example.com" stands for every address of that domain. Used for the
// exclusion list and for the addresses already taken by a mailing.
class TAddressSet
{
public:
    // Empty entries are ignored.
    void Add(std::string_view entry);
    bool Contains(std::string_view address) const;
    bool Empty() const { return m_addresses.empty() && m_domains.empty(); }

private:
    std::unordered_set<std::string> m_addresses;
    std::unordered_set<std::string> m_domains; // without the "@"
};

} // namespace tv
