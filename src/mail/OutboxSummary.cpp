/*
 * Builds what the outbox view shows. OutboxRows visits each message once, and OutboxRow tallies
 * that message's mails by state, sums their attachments and turns the queued, sent and skipped
 * counts into the status text. RecipientEntries, OutboxDateText and DeleteMessagesQuestion supply
 * the view's other texts, and DeleteMessages removes the chosen messages through the outbox.
 */
#include "mail/OutboxSummary.h"

#include "core/OutBox.h"
#include "mail/Macros.h"

namespace tv {

TOutboxRow OutboxRow(TOutgoingMessage& message)
{
    TOutboxRow row;
    row.message = &message;
    row.created = message.Created();
    row.subject = message.Subject();
    row.recipients = message.RecipientDescription();
    for (const auto& mail : message.Mails()) {
        ++row.totalRecipients;
        // A mail in any state other than these three still counts in totalRecipients and in the
        // attachment sum.
        switch (mail->State()) {
        case kMailQueued:
            ++row.queuedMails;
            break;
        case kMailSent:
            ++row.sentMails;
            break;
        case kMailSkipped:
            ++row.skipped;
            break;
        default:
            break;
        }
        // Attachments are summed over every mail, whatever its state.
        row.queuedAttachments += static_cast<int>(mail->Attachments().size());
    }
    row.status = MailingStatusText(row.queuedMails, row.sentMails, row.skipped);
    return row;
}

std::vector<TOutboxRow> OutboxRows(const TOutBox& outbox)
{
    std::vector<TOutboxRow> rows;
    rows.reserve(outbox.Count());
    for (const auto& m : outbox.Messages())
        rows.push_back(OutboxRow(*m));
    return rows;
}

std::string OutboxDateText(TDay day, const QString& format)
{
    return FormatMacroDate(day, format);
}

std::vector<std::string> RecipientEntries(const TOutgoingMessage& message)
{
    std::vector<std::string> entries;
    entries.reserve(message.Mails().size());
    for (const auto& m : message.Mails())
        entries.push_back(m->Name() + " " + m->Address());
    return entries;
}

std::string DeleteMessagesQuestion(std::size_t selectedRows)
{
    return "Do you really want to delete the " + std::to_string(selectedRows) + " selected Message(s)?";
}

void DeleteMessages(TOutBox& outbox, const std::vector<TOutgoingMessage*>& messages)
{
    // The list is walked from its end to its start, so the last message given is deleted first.
    for (auto it = messages.rbegin(); it != messages.rend(); ++it)
        outbox.Delete(*it);
}

} // namespace tv
