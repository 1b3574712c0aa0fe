/*
 * Turns the stored profile into an SMTP account and checks it before sending. AccountFromProfile
 * reads the author's settings, trims host, login and sender address, cuts host, sender address and
 * name to 255 bytes, and picks the TLS mode from the setting or the port. CheckAccount then tests
 * host, port, login and sender address in that order and returns the first problem as a message.
 * The address and host checks accept a narrow form: dot-atom local parts, domains of letter, digit
 * and hyphen labels, and unbracketed IPv6 hex literals.
 */
#include "mail/SmtpAccount.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/Settings.h"

#include <algorithm>
#include <cstring>

namespace tv {

namespace {

constexpr std::size_t kValueLimit = 255;

// The limit counts bytes, not characters.
std::string cut(std::string text)
{
    if (text.size() > kValueLimit)
        text.resize(kValueLimit);
    return text;
}

bool isAtext(char c)
{
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
        return true;
    // strchr would match the string's terminating NUL for '\0', hence the separate test.
    return c != '\0' && std::strchr("!#$%&'*+-/=?^_`{|}~", c) != nullptr;
}

bool isDomain(std::string_view domain)
{
    if (domain.empty() || domain.size() > 253)
        return false;
    std::size_t start = 0;
    // The `<=` lets the label after the last dot be checked too. For "a.b" the labels are "a"
    // (0–1) and "b" (2–3), then start becomes 4 and the loop ends; "a.b." leaves an empty last
    // label and is rejected.
    while (start <= domain.size()) {
        std::size_t end = domain.find('.', start);
        if (end == std::string_view::npos)
            end = domain.size();
        const std::string_view label = domain.substr(start, end - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-')
            return false;
        for (char c : label) {
            const bool ok =
                (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
            if (!ok)
                return false;
        }
        start = end + 1;
    }
    return true;
}

bool isIpv6Literal(std::string_view host)
{
    // At least one colon is needed, and only hex digits, colons and dots may occur; "fe80::1"
    // passes, while "[fe80::1]" does not.
    return host.find(':') != std::string_view::npos && std::all_of(host.begin(), host.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') ||
                      c == ':' || c == '.';
           });
}

} // namespace

TTlsMode TlsModeFromSetting(std::string_view value, int port)
{
    if (const auto mode = ParseTlsMode(value))
        return *mode;
    // With no recognised setting the port decides: 465 gives Ssl, so 587 or 25 gives StartTls.
    return port == 465 ? TTlsMode::Ssl : TTlsMode::StartTls;
}

const char* TlsModeSettingText(TTlsMode mode)
{
    switch (mode) {
    case TTlsMode::Ssl:
        return "ssl";
    case TTlsMode::None:
        return "none";
    case TTlsMode::StartTls:
        break;
    }
    // StartTls and any other value fall through to this return.
    return "starttls";
}

std::optional<TTlsMode> ParseTlsMode(std::string_view word)
{
    // The match is exact and case-sensitive, so "SSL" gives nullopt.
    for (TTlsMode mode : {TTlsMode::StartTls, TTlsMode::Ssl, TTlsMode::None})
        if (word == TlsModeSettingText(mode))
            return mode;
    return std::nullopt;
}

bool IsUsualSmtpPort(int port)
{
    return port == 25 || port == 465 || port == 587;
}

TSmtpAccount AccountFromProfile(const TApplicationList& list)
{
    const TAuthorDetails& a = list.Author();
    TSmtpAccount account;
    account.host = cut(Trim(a.SmtpServer()));
    account.port = a.Port();
    account.tls = TlsModeFromSetting(list.Setting(kSetSmtpTlsMode), account.port);
    account.login = Trim(a.SmtpLogin());
    // The password is kept exactly as stored, neither trimmed nor cut; the login is trimmed but
    // not cut.
    account.password = a.SmtpPassword();
    account.senderAddress = cut(Trim(a.EMail()));
    account.senderName = cut(a.FirstName());
    return account;
}

bool IsSendableAddress(std::string_view address)
{
    // "a@b" is the shortest form possible and 254 octets the longest accepted.
    if (address.size() < 3 || address.size() > 254)
        return false;
    const std::size_t at = address.find('@');
    // Exactly one '@' is allowed, and it must not be first, so the local part is never empty.
    if (at == std::string_view::npos || at == 0 || address.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view local = address.substr(0, at);
    // Dots may separate atoms but cannot start or end the local part or stand in pairs.
    if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos)
        return false;
    if (!std::all_of(local.begin(), local.end(), [](char c) { return c == '.' || isAtext(c); }))
        return false;
    return isDomain(address.substr(at + 1));
}

bool IsValidSmtpHost(std::string_view host)
{
    if (host.empty() || host.size() > kValueLimit)
        return false;
    return isDomain(host) || isIpv6Literal(host);
}

std::optional<std::string> CheckAccount(const TSmtpAccount& account)
{
    // The checks run in this order, so only the first failure is reported.
    if (!IsValidSmtpHost(account.host))
        return "You must enter a valid SMTP server in order to send e-mails.";
    if (account.port < 1 || account.port > 65535)
        return "The SMTP port must be a number from 1 to 65535.";
    if (account.login.empty())
        return "You must enter your SMTP server login in order to send e-mails.";
    if (account.senderAddress.empty())
        return "You must enter your e-mail address in order to send e-mails.";
    if (!IsSendableAddress(account.senderAddress))
        return "Your e-mail address \"" + cp1252ToUtf8(account.senderAddress) +
               "\" cannot be used to send e-mails. Please correct it in the settings.";
    return std::nullopt;
}

std::string AddressDomain(std::string_view address)
{
    // Without an '@', or with nothing after the last one, the result is "localhost".
    const std::size_t at = address.rfind('@');
    if (at == std::string_view::npos || at + 1 >= address.size())
        return "localhost";
    return std::string(address.substr(at + 1));
}

} // namespace tv
