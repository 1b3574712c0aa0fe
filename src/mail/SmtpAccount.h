#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tv {

class TApplicationList;

// How the connection to the mail server is protected.
enum class TTlsMode
{
    StartTls, // plain connect, then STARTTLS; a server without it is an error
    Ssl,      // TLS from the first byte (port 465)
    None      // clear text, only when the user chose it
};

// The settings value's texts; empty means "by port": SSL/TLS on 465, STARTTLS
// anywhere else.
TTlsMode TlsModeFromSetting(std::string_view value, int port);
const char* TlsModeSettingText(TTlsMode mode);
// "starttls", "ssl" or "none" (the command line's words); nullopt otherwise.
std::optional<TTlsMode> ParseTlsMode(std::string_view word);

// Ports on which sending works as a matter of course (25 relay, 465 SSL/TLS,
// 587 submission); only other ports deserve the settings dialog's warning.
bool IsUsualSmtpPort(int port);

// Everything the client needs to reach and use the author's mail server. Texts
// are Windows-1252 as stored, except the password, which is sent as given.
struct TSmtpAccount
{
    std::string host;
    int port = 25;
    TTlsMode tls = TTlsMode::StartTls;
    std::string login;
    std::string password;
    std::string caFile;        // the certificates to trust (PEM); empty: the system's
    std::string senderAddress; // the author's address, for mails without their own
    std::string senderName;    // the author's first name
};

// The account of the author profile and the TLS settings value. Server name,
// sender address and sender name are cut to their first 255 characters.
TSmtpAccount AccountFromProfile(const TApplicationList& list);

// An address that can go into an SMTP command and a header as it is: one
// local part and one domain of printable ASCII without blanks, brackets,
// quotes or controls. The database may hold anything (it may come from
// elsewhere), so every address is checked again right before sending.
bool IsSendableAddress(std::string_view address);

// A host name or IPv4 address that can be put into a URL as it is.
bool IsValidSmtpHost(std::string_view host);

// Why the account cannot be used, as the message to show (title "Tallyvane");
// nullopt when it can.
std::optional<std::string> CheckAccount(const TSmtpAccount& account);

// The domain part of an address, or "localhost" when there is none.
std::string AddressDomain(std::string_view address);

} // namespace tv
