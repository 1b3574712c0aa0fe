#pragma once

// Queueing a stationery: the recipients its scope and filters select, the
// macro checks for each, one mail per recipient in a new outgoing message,
// and the preview's texts. The message goes into the outbox only when the
// caller accepts it (the preview's "Queue Mail").

#include "core/OutBox.h"
#include "core/Stationery.h"
#include "mail/MacroChecks.h"

#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace tv {

class IProgress;
class IUserInterface;
class TApplicationList;
class TKeyGenerators;
class TKunde;
class TSharewareApp;

enum TRecipientScope : std::int32_t
{
    kScopeSelectedCustomer = 0,
    kScopeApplicationSubscribers = 1,
    kScopeAllSubscribers = 2,
};

// Who the run talks to and what it works on.
struct TMailEnvironment
{
    TApplicationList* list = nullptr;
    IUserInterface* ui = nullptr;
    IMacroSkipDialog* skipDialog = nullptr;
    IProgress* progress = nullptr;           // status bar, "Building Recipient List..." and Cancel
    TKeyGenerators* keyGenerators = nullptr; // none: no codes or key files are generated
    std::function<void(TSettingsPage)> openSettings;
    QString dateFormat; // for the date macros; empty: the system's short date format
};

// The values a run uses: the editing panel's (which may differ from the
// stored stationery for this one use) with the stored stationery's sender
// address, the current application and the customer selected in the list.
// The caller stores the application tab's edits into the application first.
struct TQueueRequest
{
    TStationery values;
    TSharewareApp* application = nullptr;
    TKunde* selectedCustomer = nullptr;
};

// The outcome of a run. While Ready(), it holds the message for the preview;
// Accept() hands it to the outbox, and a message that is not accepted takes
// its attachment copies with it.
class TQueueResult
{
public:
    TQueueResult() = default;
    ~TQueueResult();
    TQueueResult(TQueueResult&&) noexcept;
    TQueueResult& operator=(TQueueResult&&) noexcept;
    TQueueResult(const TQueueResult&) = delete;
    TQueueResult& operator=(const TQueueResult&) = delete;

    bool Ready() const { return m_message != nullptr; }
    const TOutgoingMessage* Message() const { return m_message.get(); }
    // The preview: headline, the first recipient's subject, attachment list
    // and body (Windows-1252), and whether the key-file notice is shown.
    std::string headline;
    std::string previewSubject;
    std::string previewAttachments;
    std::string previewBody;
    bool keyFileNotice = false;

    // The excluded addresses as the run cleaned them (one address a line),
    // for the panel to show.
    std::string cleanedExcludedAddresses;
    // Customers left out because of their data (the "skip" answers).
    std::size_t skipped = 0;
    // What ended a run that queued nothing (UTF-8); also shown to the user.
    std::string failure;

    TOutgoingMessage* Accept(TOutBox& outbox);
    // Throws the message away with its attachment copies.
    void Discard();

private:
    friend class TMailQueue;
    std::unique_ptr<TOutgoingMessage> m_message;
};

// The queue command: runs on the environment's list.
class TMailQueue
{
public:
    explicit TMailQueue(TMailEnvironment env);
    TQueueResult QueueStationery(const TQueueRequest& request);

private:
    struct Run;
    TMailEnvironment m_env;
};

// The text of the scope choice's first entry for the selected customer.
std::string SelectedCustomerScopeText(const TKunde* customer);

} // namespace tv
