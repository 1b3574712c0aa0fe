#pragma once

#include "core/DayNumber.h"

#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tv {

class TOutgoingMessage;
class TOutBox;
class TStreamReader;
class TStreamWriter;

enum TMailState : std::int32_t
{
    kMailSent = 0,
    kMailSkipped = 1,
    kMailQueued = 2
};

// "Finished" when no mail is queued, else "Incomplete" when one was sent or
// skipped, else "Queued".
const char* MailingStatusText(int queued, int sent, int skipped);

// One recipient's mail of a mailing.
class TSingleMail
{
public:
    explicit TSingleMail(TOutgoingMessage* owner);

    TOutgoingMessage* Owner() const { return m_owner; }

    std::string Name() const { return line(0); }
    void SetName(const std::string& v) { setLine(0, v); }
    std::string Address() const { return line(1); }
    void SetAddress(const std::string& v) { setLine(1, v); }
    std::string Subject() const { return line(2); }
    void SetSubject(const std::string& v) { setLine(2, v); }
    // Line 3, or the author's address when it is empty (given by the caller).
    std::string SenderAddress(const std::string& authorEMail) const;
    void SetSenderAddress(const std::string& v) { setLine(3, v); }
    // Line 4: the server's reply that made the mail skipped, kept for the user.
    std::string ServerReply() const { return line(4); }
    void SetServerReply(const std::string& v) { setLine(4, v); }
    // Line 5: the Message-ID, fixed and saved before the first attempt, so that
    // a retry carries the same one and the send journal can name the mail.
    std::string MessageId() const { return line(5); }
    void SetMessageId(const std::string& v) { setLine(5, v); }

    // The body as the file stores it, every line followed by CR LF. It is kept
    // as one text rather than a list of lines: a mailing to many recipients
    // then costs one allocation per body.
    const std::string& BodyText() const { return m_body; }
    // Line ends of any kind become CR LF.
    void SetBodyText(std::string text);
    std::vector<std::string> Body() const;
    void SetBody(const std::vector<std::string>& lines);
    // The attachment list as text (lines ended by CR LF).
    std::string AttachmentText() const;

    std::int32_t State() const { return m_state; }
    // Sent (0) lets go of this mail's attachment copies: a copy no other mail
    // of the message uses is deleted; lines whose file is gone, or that name a
    // file outside the outbox's attachment folder, stay.
    void SetState(std::int32_t state);

    std::vector<std::string>& Fields() { return m_fields; }
    const std::vector<std::string>& Fields() const { return m_fields; }
    std::vector<std::string>& Attachments() { return m_attachments; }
    const std::vector<std::string>& Attachments() const { return m_attachments; }
    void SetStateRaw(std::int32_t s) { m_state = s; }

    void WriteTo(TStreamWriter& out) const;
    void ReadFrom(TStreamReader& in);

private:
    std::string line(std::size_t i) const { return i < m_fields.size() ? m_fields[i] : std::string(); }
    void setLine(std::size_t i, const std::string& v);

    TOutgoingMessage* m_owner;
    std::vector<std::string> m_fields;
    std::string m_body;
    std::int32_t m_state = kMailQueued;
    std::vector<std::string> m_attachments;
};

// A file to attach to a queued mail. A shared file is copied once per message
// and every mail of the message names that copy (a mailing's attachment); an
// own file is copied for this mail alone (a key file made for the recipient).
struct TAttachmentSource
{
    QString path;
    bool shared = false;
};

// One mailing: the template it was made from and one mail per recipient.
class TOutgoingMessage
{
public:
    explicit TOutgoingMessage(TOutBox* outbox);

    TOutBox* OutBox() const { return m_outbox; }
    void SetOutBox(TOutBox* outbox) { m_outbox = outbox; }
    const std::vector<std::unique_ptr<TSingleMail>>& Mails() const { return m_mails; }
    TSingleMail* Mail(std::size_t i) const { return i < m_mails.size() ? m_mails[i].get() : nullptr; }

    std::vector<std::string>& TemplateBody() { return m_templateBody; }
    const std::vector<std::string>& TemplateBody() const { return m_templateBody; }
    std::vector<std::string>& Info() { return m_info; }
    const std::vector<std::string>& Info() const { return m_info; }
    std::string Subject() const { return m_info.empty() ? std::string() : m_info[0]; }
    void SetSubject(const std::string& s);
    std::string RecipientDescription() const { return m_info.size() > 1 ? m_info[1] : std::string(); }
    void SetRecipientDescription(const std::string& s);
    TDay Created() const { return m_created; }
    void SetCreated(TDay d) { m_created = d; }

    // Copies the existing attachment files into a folder of this message inside
    // the outbox's attachment folder and appends a queued mail. The copies keep
    // their file names, so a recipient sees the name of the original; a file
    // that is missing or cannot be copied is left out without a word.
    TSingleMail* AddRecipient(const std::string& subject, std::string body, const std::string& name,
                              const std::string& address, const std::vector<TAttachmentSource>& attachments,
                              const std::string& senderAddress);
    TSingleMail* AppendMail();
    // The outbox's attachment folder; empty without an outbox.
    QString AttachmentFolder() const;

    int QueuedCount() const;
    int SentCount() const;
    int SkippedCount() const;
    int TotalRecipients() const { return static_cast<int>(m_mails.size()); }
    int QueuedAttachments() const;
    // "Finished", "Incomplete" or "Queued".
    std::string StatusText() const;
    std::string RecipientLines() const;
    const std::string& MailBody(std::size_t position) const;
    // Deletes every attachment copy of every mail and leaves the states alone.
    void DeleteAttachmentCopies();

    void WriteTo(TStreamWriter& out) const;
    void ReadFrom(TStreamReader& in);

    // Called by a mail that is marked sent.
    void releaseCopies(TSingleMail& mail);

private:
    QString copyFor(const TAttachmentSource& source);
    bool ensureCopyFolder();
    void countCopies();

    TOutBox* m_outbox;
    std::vector<std::unique_ptr<TSingleMail>> m_mails;
    std::vector<std::string> m_templateBody;
    std::vector<std::string> m_info;
    TDay m_created = 0;

    // Copies made in this run of the program; not stored.
    QString m_copyFolder;
    std::unordered_map<QString, QString> m_sharedCopies; // original path -> copy
    std::unordered_set<QString> m_usedNames;             // file names taken in m_copyFolder
    // How many mails name each attachment line, counted when a mail is first
    // marked sent, so that sending a whole mailing stays linear.
    std::optional<std::unordered_map<std::string, int>> m_copyUsers;
};

// Queued mailings, saved as the last block of the database file.
class TOutBox
{
public:
    TOutBox() = default;
    TOutBox(const TOutBox&) = delete;
    TOutBox& operator=(const TOutBox&) = delete;
    // Moving hands the messages over and points them at their new outbox.
    TOutBox(TOutBox&& other) noexcept;
    TOutBox& operator=(TOutBox&& other) noexcept;

    const std::vector<std::unique_ptr<TOutgoingMessage>>& Messages() const { return m_messages; }
    std::size_t Count() const { return m_messages.size(); }

    // Where the attachment copies live. The folder belongs to the outbox's
    // place (the database's data folder), not to its messages: moving messages
    // in keeps it. Empty: nothing is copied, read or deleted.
    const QString& AttachmentFolder() const { return m_attachmentFolder; }
    void SetAttachmentFolder(QString folder) { m_attachmentFolder = std::move(folder); }
    // True when `path` (Windows-1252) names an existing file inside the
    // attachment folder, symbolic links resolved. A database can name any
    // path; only these are ever attached or deleted.
    bool IsAttachmentCopy(const std::string& path) const;

    TOutgoingMessage* Add(std::unique_ptr<TOutgoingMessage> message);
    // Deletes the message's attachment copies, then the message.
    void Delete(TOutgoingMessage* message);
    void Clear() { m_messages.clear(); }
    TSingleMail* NextQueuedMail() const;
    int QueuedCount() const;

    bool Rebuilding = false;

    void WriteTo(TStreamWriter& out) const;
    // Deletes all messages first.
    void ReadFrom(TStreamReader& in);

private:
    std::vector<std::unique_ptr<TOutgoingMessage>> m_messages;
    QString m_attachmentFolder;
};

} // namespace tv
