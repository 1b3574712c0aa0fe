#pragma once

#include <QDateTime>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// One mail as it goes on the wire. Texts are Windows-1252 as the outbox keeps
// them; they are converted to UTF-8 here.
struct TMimeMail
{
    std::string messageId; // "<...@...>"
    std::string fromAddress;
    std::string fromName;
    std::string toAddress;
    std::string toName;
    std::string subject;
    std::string body;                 // lines ended by CR LF
    std::vector<QString> attachments; // files that are missing or unreadable are left out
};

// The whole message: headers, a UTF-8 quoted-printable text part and, with
// attachments, multipart/mixed with base64 parts. CR LF throughout, no line
// longer than 998 octets. Addresses must have passed IsSendableAddress; names
// and subject are cut to 255 characters, and control characters in them
// become blanks, so nothing can add a header line.
std::string BuildMimeMessage(const TMimeMail& mail, const QDateTime& date);

// The parts, for the tests and the benchmark.

// An unstructured header value (UTF-8) after "Name: " of `used` octets:
// printable ASCII as it is, folded at blanks; anything else as UTF-8 encoded
// words of at most 75 octets, one per line.
std::string EncodeHeaderText(std::string_view utf8, std::size_t used);
// A display name and address: `name <address>`, the name as an atom, a
// quoted string or encoded words as it needs.
std::string EncodeMailbox(std::string_view utf8Name, std::string_view address, std::size_t used);
// Quoted-printable with CR LF line ends kept as hard breaks and soft breaks
// keeping every line at 76 octets or less.
std::string EncodeQuotedPrintable(std::string_view bytes);
// Base64 in lines of 76 characters, each ended by CR LF.
std::string EncodeBase64Lines(std::string_view bytes);
// "Tue, 04 Jun 2024 10:00:00 +0200", in English whatever the locale.
std::string FormatMailDate(const QDateTime& date);
// A new, random "<...@domain>", the domain taken from the sender address.
std::string NewMessageId(std::string_view senderAddress);

} // namespace tv
