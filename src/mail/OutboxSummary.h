#pragma once

// What the "Outgoing Box" shows of the outbox, worked out here so that the
// view only displays it.

#include "core/DayNumber.h"

#include <QString>

#include <string>
#include <vector>

namespace tv {

class TOutBox;
class TOutgoingMessage;

// One row of the message view.
struct TOutboxRow
{
    TOutgoingMessage* message = nullptr;
    std::string status;     // "Queued", "Incomplete", "Finished"
    TDay created = 0;       // the view sorts by it
    std::string subject;    // the unexpanded subject
    std::string recipients; // the recipient description
    int totalRecipients = 0;
    int queuedMails = 0;
    int sentMails = 0;
    int queuedAttachments = 0;
    int skipped = 0;
};

// One pass over the message's mails.
TOutboxRow OutboxRow(TOutgoingMessage& message);
std::vector<TOutboxRow> OutboxRows(const TOutBox& outbox);

// The "Date" column: the system's short date format unless a QDate format is given.
std::string OutboxDateText(TDay day, const QString& format = {});

// One entry per mail for "Recipients for this message:": name, a blank, address.
std::vector<std::string> RecipientEntries(const TOutgoingMessage& message);

inline constexpr const char* kSelectMessageAbove = "Select a message above";
inline constexpr const char* kSelectMessageAndRecipient =
    "Select a Message above and a recipient on the left";

// "Do you really want to delete the 2 selected Message(s)?"
std::string DeleteMessagesQuestion(std::size_t selectedRows);

// Deletes the messages with their attachment copies, the last one first.
void DeleteMessages(TOutBox& outbox, const std::vector<TOutgoingMessage*>& messages);

} // namespace tv
