#pragma once

#include "import/Notification.h"
#include "import/Services.h"

#include <QDateTime>
#include <QString>

#include <cstddef>
#include <functional>
#include <string>

namespace tv {

class TApplicationList;
class TKunde;
class TSharewareApp;

// Texts longer than this (the lines joined by CR LF) are refused as a whole.
inline constexpr std::size_t kImportTextLimit = 50'000'000;

// What one import run works on.
struct TImportRequest
{
    // Receives the customers; must belong to the list the run is given.
    TSharewareApp* application = nullptr;
    // A notification file, or (for ImportCustomersFromPath) a folder whose files are read one after the
    // other.
    QString path;
    // The order date of services whose notifications state none; also named in the failure log.
    QDateTime fallbackOrderDate;
    // Imported customers with a valid e-mail address subscribe to the newsletter.
    bool addToMailingList = true;
    // Every line is one customer in columns (the other-database exchange format).
    bool delimited = false;
    // The column separator of the delimited form; '\0' keeps every line one single column.
    char separator = ';';
    // Where "missing customers.txt" and "mentioned twice.txt" go; empty: the data folder.
    QString logDir;
    // The undo snapshot taken before anything changes; a cancelled run restores it.
    std::string undoLabel = "Import From File";
    // Restores the snapshot after a cancel or an error, for a caller that must
    // let go of the records first; by default the list restores it itself.
    std::function<void()> restoreSnapshot;
    // Runs after a completed import, to generate the codes of customers that have none. Nothing by default.
    std::function<void(TSharewareApp&)> updateRegistrationCodes;
};

// What a run did. `completed` is false when it was cancelled, or when the input
// could not be read, was too large or held no text (Value() gives -1 then). The
// database is then as it was before the run; after a cancel it has been
// restored from the undo snapshot, so pointers into the list taken before the
// run (the application included) are stale.
struct TImportResult
{
    bool completed = false;
    bool cancelled = false;
    long imported = 0;
    long duplicates = 0;
    long failed = 0;

    // The imported count, or -1 for a run that did not complete.
    long Value() const { return completed ? imported : -1; }
};

// Reads the file `request.path` and imports every notification (or delimited
// line) in it into `request.application`. Messages, progress and Cancel go
// through the list's user interface and progress; the two logs are written at
// the end of a completed run.
TImportResult ImportNotifications(TApplicationList& list, const TImportRequest& request);

// The same for text already in memory (NUL bytes are replaced as for a file).
TImportResult ImportNotificationText(TApplicationList& list, const TImportRequest& request, std::string text);

// The file command: a single file, or every file of a folder concatenated
// through "toimport.txt" in the data folder (removed afterwards, whatever
// happens); then the registration code hook when the run completed.
TImportResult ImportCustomersFromPath(TApplicationList& list, const TImportRequest& request);

// The result of reading one notification into a customer.
struct TSingleParse
{
    // Empty on success; otherwise the diagnostic text for the user.
    std::string report;
    // The Application Name field, naming the application the order is for.
    std::string applicationName;
};

// Reads the last notification of `text` into `customer` (which belongs to
// `application`, whose prices are the fallback price). The customer number is
// left to the caller, who knows where the customer goes.
TSingleParse ParseSingleNotification(const TSharewareApp& application, const std::string& text,
                                     TKunde& customer);

// Why a file import of `path` gave no customer: the single import's
// diagnosis of the file's last notification (empty when it can be read after
// all, or when `path` is not a readable file).
std::string DiagnoseImportFile(TSharewareApp& application, const QString& path);

// "major.minor" of this program, as the logs name it.
std::string ProgramVersionText();

} // namespace tv
