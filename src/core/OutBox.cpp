/*
 * Queues outgoing mailings and manages the copies of their attachments. A TOutBox owns
 * TOutgoingMessage objects, and each message owns one TSingleMail per recipient. When a recipient
 * is added, each attachment is copied into a folder of its own mailing under the outbox's
 * attachment folder, and the mail records the copy's path as CP1252 text. Per-copy use counts are
 * built lazily; when a mail turns sent its copies are released, and a file is deleted only once no
 * other mail lists it. Deleting a message removes all its copies. The box, its messages and their
 * mails are written and read as nested counted lists whose field order must match on both sides.
 */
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
// A list already joined (every line followed by CR LF), under the same limit:
// whole lines past it are left out.
void writeJoinedTextList(TStreamWriter& out, std::string_view text)
{
    // When the text reaches the limit, the search for the last CR LF starts at limit-3, so the
    // kept text ends in CR LF and stays at most limit-1 long. With no CR LF in range, an empty
    // text is written.
    const auto limit = static_cast<std::size_t>(kRecordStringLimit);
    if (text.size() >= limit) {
        const std::size_t end = text.rfind("\r\n", limit - 3);
        text = end == std::string_view::npos ? std::string_view() : text.substr(0, end + 2);
    }
    out.writeString(text);
}

void writeTextList(TStreamWriter& out, const std::vector<std::string>& lines)
{
    // A list text must stay below the readers' limit; whole lines past it are
    // left out rather than cutting a line in two.
    std::string text;
    for (const auto& l : lines) {
        // The loop breaks at the first line that would reach the limit, so every later line is
        // dropped too, even short ones.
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

// The canonical form of an existing folder, with a trailing separator; empty
// when the folder does not exist.
QString canonicalFolder(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    const QString c = QFileInfo(folder).canonicalFilePath();
    // The trailing '/' makes the prefix test in isInside match only real children: folder "att"
    // then no longer matches "att2/x".
    return c.isEmpty() ? c : c + QLatin1Char('/');
}

bool isInside(const QString& canonicalFolderPath, const QString& path)
{
    if (canonicalFolderPath.isEmpty())
        return false;
    const QFileInfo info(path);
    // Only existing regular files qualify. Their canonical path resolves links and "..", so a path
    // cannot seem inside by its spelling alone.
    if (!info.isFile())
        return false;
    return info.canonicalFilePath().startsWith(canonicalFolderPath);
}

// Removes the folders between a deleted copy and the attachment folder that
// are empty now (a mailing's folder once its last copy went).
void removeEmptyParents(const QString& deletedFile, const QString& canonicalFolderPath)
{
    QString dir = QFileInfo(deletedFile).absolutePath();
    for (;;) {
        const QString c = QFileInfo(dir).canonicalFilePath() + QLatin1Char('/');
        // The walk stops at the attachment folder itself or anywhere outside it, so those are
        // never removed.
        if (c.size() <= canonicalFolderPath.size() || !c.startsWith(canonicalFolderPath))
            return;
        // rmdir removes only an empty folder, so the first parent that still holds files ends the
        // walk.
        if (!QDir().rmdir(dir))
            return;
        dir = QFileInfo(dir).absolutePath();
    }
}
} // namespace

// Ten empty fields are made up front; setLine grows the list further when needed.
TSingleMail::TSingleMail(TOutgoingMessage* owner) : m_owner(owner), m_fields(10) {}

void TSingleMail::setLine(std::size_t i, const std::string& v)
{
    if (m_fields.size() <= i)
        m_fields.resize(i + 1);
    m_fields[i] = v;
}

std::string TSingleMail::SenderAddress(const std::string& authorEMail) const
{
    // Field 3 holds a per-mail sender; when it is empty the author's address is used.
    if (m_fields.size() > 3 && !m_fields[3].empty())
        return m_fields[3];
    return authorEMail;
}

void TSingleMail::SetBodyText(std::string text)
{
    m_body = normalizeTextLines(std::move(text));
}

std::vector<std::string> TSingleMail::Body() const
{
    return splitTextLines(m_body);
}

void TSingleMail::SetBody(const std::vector<std::string>& lines)
{
    m_body = joinTextLines(lines);
}

std::string TSingleMail::AttachmentText() const
{
    return joinTextLines(m_attachments);
}

void TSingleMail::SetState(std::int32_t state)
{
    // A sent mail gives up its attachment copies before its state changes. SetStateRaw changes the
    // state without this release.
    if (state == kMailSent && m_owner)
        m_owner->releaseCopies(*this);
    m_state = state;
}

void TSingleMail::WriteTo(TStreamWriter& out) const
{
    // The order written here (body, fields, state, attachments) is the order ReadFrom reads back.
    writeJoinedTextList(out, m_body);
    writeTextList(out, m_fields);
    out.writeInt32(m_state);
    writeTextList(out, m_attachments);
}

void TSingleMail::ReadFrom(TStreamReader& in)
{
    m_body = normalizeTextLines(in.readString());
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
    // A new mail's attachments are not in the use counts, so the counts are dropped and
    // countCopies rebuilds them on the next release.
    m_copyUsers.reset();
    m_mails.push_back(std::make_unique<TSingleMail>(this));
    return m_mails.back().get();
}

QString TOutgoingMessage::AttachmentFolder() const
{
    return m_outbox ? m_outbox->AttachmentFolder() : QString();
}

bool TOutgoingMessage::ensureCopyFolder()
{
    if (!m_copyFolder.isEmpty())
        return true;
    const QString folder = AttachmentFolder();
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    // One folder per mailing, found once: mkdir fails on a name that exists,
    // so two mailings never share one.
    const QDir dir(folder);
    for (int n = 0; n < 1000000; ++n) {
        const QString name = QStringLiteral("mailing") + QString::number(n);
        if (dir.exists(name))
            continue;
        if (dir.mkdir(name)) {
            m_copyFolder = dir.filePath(name);
            return true;
        }
    }
    return false;
}

QString TOutgoingMessage::copyFor(const TAttachmentSource& source)
{
    // A shared source is copied once per mailing, and every later mail gets that same copy.
    if (source.shared) {
        const auto it = m_sharedCopies.find(source.path);
        if (it != m_sharedCopies.end())
            return it->second;
    }
    const QFileInfo info(source.path);
    if (!info.isFile() || !ensureCopyFolder())
        return {};
    // The copy keeps the original's name; a second file of the same name in
    // this mailing (key files named alike) goes into a folder of its mail.
    QString target;
    const QString name = info.fileName();
    // A name already used in this mailing goes into a subfolder named by the current mail count.
    // Because AddRecipient appends only after copying, that count is the new mail's index: with
    // three mails already, the folder is "3".
    if (m_usedNames.insert(name).second) {
        target = QDir(m_copyFolder).filePath(name);
    } else {
        const QString sub = QDir(m_copyFolder).filePath(QString::number(m_mails.size()));
        if (!QDir().mkpath(sub))
            return {};
        target = QDir(sub).filePath(name);
    }
    // QFile::copy does not overwrite, so a target that already exists makes this attachment fail
    // and it is left out.
    if (!QFile::copy(source.path, target))
        return {};
    if (source.shared)
        m_sharedCopies.emplace(source.path, target);
    return target;
}

TSingleMail* TOutgoingMessage::AddRecipient(const std::string& subject, std::string body,
                                            const std::string& name, const std::string& address,
                                            const std::vector<TAttachmentSource>& attachments,
                                            const std::string& senderAddress)
{
    auto mail = std::make_unique<TSingleMail>(this);
    mail->SetBodyText(std::move(body));
    mail->SetSubject(subject);
    mail->SetName(name);
    mail->SetAddress(address);
    mail->SetSenderAddress(senderAddress);
    for (const TAttachmentSource& source : attachments) {
        // An attachment that could not be copied is skipped, and the mail is still queued without
        // it.
        const QString copy = copyFor(source);
        if (copy.isEmpty())
            continue;
        const std::string line = qStringToCp1252(copy);
        mail->Attachments().push_back(line);
        // Counts are raised only when they exist; otherwise countCopies will include this mail
        // when it rebuilds them.
        if (m_copyUsers)
            ++(*m_copyUsers)[line];
    }
    // The raw setter is used so that setting the first state does not trigger a release.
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

const char* MailingStatusText(int queued, int sent, int skipped)
{
    // Queued 0 means finished, even for an empty mailing. Example: (2, 1, 0) gives "Incomplete"
    // and (2, 0, 0) gives "Queued".
    if (queued == 0)
        return "Finished";
    if (sent > 0 || skipped > 0)
        return "Incomplete";
    return "Queued";
}

std::string TOutgoingMessage::StatusText() const
{
    return MailingStatusText(QueuedCount(), SentCount(), SkippedCount());
}

std::string TOutgoingMessage::RecipientLines() const
{
    std::string s;
    // Each recipient becomes "name address" ended by a lone CR.
    for (const auto& m : m_mails) {
        s += m->Name();
        s += ' ';
        s += m->Address();
        s += '\r';
    }
    return s;
}

const std::string& TOutgoingMessage::MailBody(std::size_t position) const
{
    // A static empty string keeps the returned reference valid for an out-of-range position.
    static const std::string none;
    return position < m_mails.size() ? m_mails[position]->BodyText() : none;
}

void TOutgoingMessage::countCopies()
{
    // Counts are keyed by the stored path line, so a shared copy listed by three mails counts 3.
    m_copyUsers.emplace();
    for (const auto& m : m_mails)
        for (const auto& line : m->Attachments())
            ++(*m_copyUsers)[line];
}

void TOutgoingMessage::releaseCopies(TSingleMail& mail)
{
    if (!m_copyUsers)
        countCopies();
    const QString folder = canonicalFolder(AttachmentFolder());
    std::vector<std::string> kept;
    for (const auto& line : mail.Attachments()) {
        const QString path = cp1252ToQString(line);
        if (!isInside(folder, path)) {
            kept.push_back(line); // gone already, or never ours to touch
            continue;
        }
        // A line missing from the counts is created at 0 here and treated as the last user, so its
        // file is removed.
        int& users = (*m_copyUsers)[line];
        if (users > 1) {
            // The line still leaves this mail's list, because only kept lines are stored back.
            --users; // another mail still sends this copy
            continue;
        }
        if (QFile::remove(path)) {
            m_copyUsers->erase(line);
            removeEmptyParents(path, folder);
            continue;
        }
        // A copy that could not be removed stays listed, so a later release or delete can retry
        // it.
        kept.push_back(line);
    }
    mail.Attachments() = std::move(kept);
}

void TOutgoingMessage::DeleteAttachmentCopies()
{
    const QString folder = canonicalFolder(AttachmentFolder());
    std::unordered_set<std::string> deleted;
    for (auto& m : m_mails) {
        std::vector<std::string> kept;
        for (const auto& line : m->Attachments()) {
            // A path already removed for an earlier mail is dropped from this mail without a
            // second attempt.
            if (deleted.count(line))
                continue;
            const QString path = cp1252ToQString(line);
            if (isInside(folder, path) && QFile::remove(path)) {
                deleted.insert(line);
                removeEmptyParents(path, folder);
                continue;
            }
            kept.push_back(line);
        }
        m->Attachments() = std::move(kept);
    }
    // Every counted copy is gone, so the counts are dropped with them.
    m_copyUsers.reset();
}

void TOutgoingMessage::WriteTo(TStreamWriter& out) const
{
    out.writeInt32(static_cast<std::int32_t>(m_mails.size()));
    for (const auto& m : m_mails)
        m->WriteTo(out);
    writeTextList(out, m_templateBody);
    writeTextList(out, m_info);
    // Field order matches ReadFrom: mail count, mails, template body, info, creation value.
    out.writeInt32(m_created);
}

void TOutgoingMessage::ReadFrom(TStreamReader& in)
{
    const std::int32_t count = in.readInt32();
    // fail is called on a negative count before any mail is read.
    if (count < 0)
        in.fail("Invalid mail count " + std::to_string(count));
    m_mails.clear();
    // Counts belong to the mails being replaced, so they are cleared before the new mails are
    // read.
    m_copyUsers.reset();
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

TOutBox::TOutBox(TOutBox&& other) noexcept
    : m_messages(std::move(other.m_messages)), m_attachmentFolder(other.m_attachmentFolder)
{
    // Moved messages still point at the old box, so each is repointed to this one.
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

bool TOutBox::IsAttachmentCopy(const std::string& path) const
{
    // True only for an existing file below this box's attachment folder.
    return isInside(canonicalFolder(m_attachmentFolder), cp1252ToQString(path));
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
    // A pointer not held by this box is ignored.
    if (it == m_messages.end())
        return;
    (*it)->DeleteAttachmentCopies();
    // Copies are deleted first, because erasing destroys the message and its list of copies.
    m_messages.erase(it);
}

TSingleMail* TOutBox::NextQueuedMail() const
{
    // Messages are searched in order, then mails within each, so the earliest queued mail goes
    // first.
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
        // Each message is built with this box as owner, so its attachment folder resolves through
        // this box.
        auto msg = std::make_unique<TOutgoingMessage>(this);
        msg->ReadFrom(in);
        m_messages.push_back(std::move(msg));
    }
}

} // namespace tv
