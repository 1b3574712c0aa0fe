/*
 * Pulls an e-mail address out of display text, checks whether a string is acceptable as a
 * recipient address, and flattens control bytes to spaces. TAddressSet matches addresses against
 * stored whole addresses and "@domain" entries. Add and Contains both normalise with the same key
 * function, so entries and lookups compare in the same form.
 */
#include "mail/EmailAddress.h"

#include "core/Cp1252.h"
#include "core/ReferenceLists.h"

#include <QUrl>

#include <algorithm>

namespace tv {

namespace {

// Addresses longer than this are refused by IsRecipientAddress.
constexpr std::size_t kMaxAddressLength = 254;

bool isControl(unsigned char c)
{
    // 0x81, 0x8D, 0x8F, 0x90 and 0x9D are no characters in Windows-1252; they
    // convert to C1 controls.
    return c < 0x20 || c == 0x7F || c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// Keys pass through Trim and then LowerCase. An entry that trims to nothing yields an empty key,
// which both Add and Contains ignore.
std::string key(std::string_view address)
{
    return LowerCase(Trim(address));
}

} // namespace

std::string ExtractEmailAddress(std::string_view text)
{
    if (text.find('@') == std::string_view::npos)
        return {};
    std::string t = Trim(text);
    // Each pass looks at the first blank. It keeps the word before it if that word has an '@',
    // otherwise it drops that word. "Team A <x@y>" becomes "A <x@y>" and then "<x@y>".
    for (std::size_t blank = t.find(' '); blank != std::string::npos; blank = t.find(' ')) {
        const std::string_view first = std::string_view(t).substr(0, blank);
        if (first.find('@') != std::string_view::npos)
            t = Trim(first);
        else
            t = Trim(std::string_view(t).substr(blank + 1));
    }
    t = Trim(t);
    // Takes the text after the first '<' up to the next '>', or to the end when no '>' follows.
    if (t.find('<') != std::string::npos && t.find('>') != std::string::npos) {
        const std::size_t open = t.find('<');
        const std::size_t close = t.find('>', open + 1);
        t = t.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
    }
    return Trim(t);
}

bool IsRecipientAddress(std::string_view address)
{
    if (!IsValidEmailAddress(address) || address.size() > kMaxAddressLength)
        return false;
    const std::size_t at = address.find('@');
    // Exactly one '@', with at least one character on each side.
    if (at == 0 || at + 1 >= address.size() || address.find('@', at + 1) != std::string_view::npos)
        return false;
    static constexpr std::string_view kForbidden = "<>()[],;:\"\\ ";
    const bool clean = std::none_of(address.begin(), address.end(), [](char ch) {
        return isControl(static_cast<unsigned char>(ch)) || kForbidden.find(ch) != std::string_view::npos;
    });
    if (!clean)
        return false;
    const QString domain = cp1252ToQString(address.substr(at + 1));
    // QUrl::toAce returns an empty array for a domain it cannot convert. The dot checks reject
    // empty labels at either end or in the middle.
    const QByteArray ace = QUrl::toAce(domain);
    return !ace.isEmpty() && !ace.startsWith('.') && !ace.endsWith('.') && !ace.contains("..");
}

std::string OneLine(std::string_view text)
{
    // Control bytes, including the Windows-1252 bytes that become C1 controls, are replaced one
    // for one, so the length stays the same.
    std::string out(text);
    for (char& c : out)
        if (isControl(static_cast<unsigned char>(c)))
            c = ' ';
    return out;
}

void TAddressSet::Add(std::string_view entry)
{
    std::string k = key(entry);
    if (k.empty())
        return;
    // An entry starting with '@' names a whole domain. A lone "@" adds nothing.
    if (k.front() == '@') {
        if (k.size() > 1)
            m_domains.insert(k.substr(1));
        return;
    }
    m_addresses.insert(std::move(k));
}

bool TAddressSet::Contains(std::string_view address) const
{
    const std::string k = key(address);
    if (k.empty())
        return false;
    if (m_addresses.count(k))
        return true;
    if (m_domains.empty())
        return false;
    // The domain is whatever follows the last '@' in the key.
    const std::size_t at = k.rfind('@');
    return at != std::string::npos && m_domains.count(k.substr(at + 1)) != 0;
}

} // namespace tv
