#include "core/OutBox.h"

#include "core/Cp1252.h"
#include "core/Stream.h"
#include "core/TextList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace tv {

namespace {
void writeTextList(TStreamWriter& out, const std::vector<std::string>& lines)
{
    // A list text must stay below the readers' limit; whole lines past it are
    // left out rather than cutting a line in two.
    std::string text;
    for (const auto& l : lines) {
        if (text.size() + l.size() + 2 >= static_cast<std::size_t>(kRecordStringLimit))
            break;
        text += l;
        text += "\r\n";
    }
    out.writeString(text);
}

std::vector<std::string> readTextList(TStreamReader& in)
{
    return splitTextLines(in.readString());
}

QString copyTarget(const QString& folder, const QString& fileName, int counter)
{
    const int dot = fileName.indexOf(QLatin1Char('.'));
    const QString n = QString::number(counter);
    if (dot < 0)
        return QDir(folder).filePath(fileName + n);
    return QDir(folder).filePath(fileName.left(dot) + n + fileName.mid(dot));
}
} // namespace

TSingleMail::TSingleMail(TOutgoingMessage* owner) : m_owner(owner), m_fields(10) {}

void TSingleMail::setLine(std::size_t i, const std::string& v)
{
    if (m_fields.size() <= i)
        m_fields.resize(i + 1);
    m_fields[i] = v;
}

std::string TSingleMail::SenderAddress(const std::string& authorEMail) const
{
    if (m_fields.size() > 3 && !m_fields[3].empty())
        return m_fields[3];
    return authorEMail;
}

std::string TSingleMail::BodyText() const
{
    return joinTextLines(m_body);
}

void TSingleMail::SetBodyText(const std::string& text)
{
    m_body = splitTextLines(text);
}

std::string TSingleMail::AttachmentText() const
{
    return joinTextLines(m_attachments);
}

void TSingleMail::DeleteAttachmentCopies()
{
    std::vector<std::string> kept;
    for (const auto& path : m_attachments) {
        const QString p = cp1252ToQString(path);
        if (QFile::exists(p) && QFile::remove(p))
            continue;
        kept.push_back(path);
    }
    m_attachments = std::move(kept);
}

void TSingleMail::SetState(std::int32_t state)
{
    m_state = state;
    if (state == kMailSent)
        DeleteAttachmentCopies();
}

void TSingleMail::WriteTo(TStreamWriter& out) const
{
    writeTextList(out, m_body);
    writeTextList(out, m_fields);
    out.writeInt32(m_state);
    writeTextList(out, m_attachments);
}

void TSingleMail::ReadFrom(TStreamReader& in)
{
    m_body = readTextList(in);
    m_fields = readTextList(in);
    m_state = in.readInt32();
    m_attachments = readTextList(in);
}

TOutgoingMessage::TOutgoingMessage(TOutBox* outbox) : m_outbox(outbox), m_info(10) {}

void TOutgoingMessage::SetSubject(const std::string& s)
{
    if (m_info.empty())
        m_info.resize(1);
    m_info[0] = s;
}

void TOutgoingMessage::SetRecipientDescription(const std::string& s)
{
    if (m_info.size() < 2)
        m_info.resize(2);
    m_info[1] = s;
}

TSingleMail* TOutgoingMessage::AppendMail()
{
    m_mails.push_back(std::make_unique<TSingleMail>(this));
    return m_mails.back().get();
}

TSingleMail* TOutgoingMessage::AddRecipient(const std::string& subject, const std::string& body,
                                            const std::string& name, const std::string& address,
                                            const std::vector<QString>& attachmentPaths,
                                            const QString& attachmentFolder, const std::string& senderAddress)
{
    auto mail = std::make_unique<TSingleMail>(this);
    mail->SetBodyText(body);
    mail->SetSubject(subject);
    mail->SetName(name);
    mail->SetAddress(address);
    mail->SetSenderAddress(senderAddress);
    if (!attachmentPaths.empty())
        QDir().mkpath(attachmentFolder);
    for (const QString& path : attachmentPaths) {
        const QFileInfo info(path);
        if (!info.isFile())
            continue;
        int counter = 0;
        QString target = copyTarget(attachmentFolder, info.fileName(), counter);
        while (QFileInfo::exists(target))
            target = copyTarget(attachmentFolder, info.fileName(), ++counter);
        if (QFile::copy(path, target))
            mail->Attachments().push_back(qStringToCp1252(target));
    }
    mail->SetStateRaw(kMailQueued);
    m_mails.push_back(std::move(mail));
    return m_mails.back().get();
}

int TOutgoingMessage::QueuedCount() const
{
    return static_cast<int>(std::count_if(m_mails.begin(), m_mails.end(),
                                          [](const auto& m) { return m->State() == kMailQueued; }));
}

int TOutgoingMessage::SentCount() const
{
    return static_cast<int>(
        std::count_if(m_mails.begin(), m_mails.end(), [](const auto& m) { return m->State() == kMailSent; }));
}

int TOutgoingMessage::SkippedCount() const
{
    return static_cast<int>(std::count_if(m_mails.begin(), m_mails.end(),
                                          [](const auto& m) { return m->State() == kMailSkipped; }));
}

int TOutgoingMessage::QueuedAttachments() const
{
    int n = 0;
    for (const auto& m : m_mails)
        n += static_cast<int>(m->Attachments().size());
    return n;
}

std::string TOutgoingMessage::StatusText() const
{
    if (QueuedCount() == 0)
        return "Finished";
    if (SentCount() > 0 || SkippedCount() > 0)
        return "Incomplete";
    return "Queued";
}

std::string TOutgoingMessage::RecipientLines() const
{
    std::string s;
    for (const auto& m : m_mails) {
        s += m->Name();
        s += ' ';
        s += m->Address();
        s += '\r';
    }
    return s;
}

std::string TOutgoingMessage::MailBody(std::size_t position) const
{
    return position < m_mails.size() ? m_mails[position]->BodyText() : std::string();
}

void TOutgoingMessage::DeleteAttachmentCopies()
{
    for (auto& m : m_mails)
        m->DeleteAttachmentCopies();
}

void TOutgoingMessage::WriteTo(TStreamWriter& out) const
{
    out.writeInt32(static_cast<std::int32_t>(m_mails.size()));
    for (const auto& m : m_mails)
        m->WriteTo(out);
    writeTextList(out, m_templateBody);
    writeTextList(out, m_info);
    out.writeInt32(m_created);
}

void TOutgoingMessage::ReadFrom(TStreamReader& in)
{
    const std::int32_t count = in.readInt32();
    if (count < 0)
        in.fail("Invalid mail count " + std::to_string(count));
    m_mails.clear();
    for (std::int32_t i = 0; i < count; ++i) {
        in.guard();
        auto mail = std::make_unique<TSingleMail>(this);
        mail->ReadFrom(in);
        m_mails.push_back(std::move(mail));
    }
    m_templateBody = readTextList(in);
    m_info = readTextList(in);
    m_created = in.readInt32();
}

TOutBox::TOutBox(TOutBox&& other) noexcept : m_messages(std::move(other.m_messages))
{
    for (auto& m : m_messages)
        m->SetOutBox(this);
}

TOutBox& TOutBox::operator=(TOutBox&& other) noexcept
{
    m_messages = std::move(other.m_messages);
    for (auto& m : m_messages)
        m->SetOutBox(this);
    return *this;
}

TOutgoingMessage* TOutBox::Add(std::unique_ptr<TOutgoingMessage> message)
{
    message->SetOutBox(this);
    m_messages.push_back(std::move(message));
    return m_messages.back().get();
}

void TOutBox::Delete(TOutgoingMessage* message)
{
    const auto it = std::find_if(m_messages.begin(), m_messages.end(),
                                 [message](const auto& m) { return m.get() == message; });
    if (it == m_messages.end())
        return;
    (*it)->DeleteAttachmentCopies();
    m_messages.erase(it);
}

TSingleMail* TOutBox::NextQueuedMail() const
{
    for (const auto& msg : m_messages)
        for (const auto& mail : msg->Mails())
            if (mail->State() == kMailQueued)
                return mail.get();
    return nullptr;
}

int TOutBox::QueuedCount() const
{
    int n = 0;
    for (const auto& msg : m_messages)
        n += msg->QueuedCount();
    return n;
}

void TOutBox::WriteTo(TStreamWriter& out) const
{
    out.writeInt32(static_cast<std::int32_t>(m_messages.size()));
    for (const auto& m : m_messages)
        m->WriteTo(out);
}

void TOutBox::ReadFrom(TStreamReader& in)
{
    in.setBlock("outbox");
    m_messages.clear();
    const std::int32_t count = in.readInt32();
    if (count < 0)
        in.fail("Invalid message count " + std::to_string(count));
    for (std::int32_t i = 0; i < count; ++i) {
        auto msg = std::make_unique<TOutgoingMessage>(this);
        msg->ReadFrom(in);
        m_messages.push_back(std::move(msg));
    }
}

} // namespace tv
