#pragma once

#include <QDate>

#include <functional>
#include <string>
#include <vector>

namespace tv {

class TApplicationList;
class TKunde;
class TSharewareApp;

// The confirmation dialog of a single-notification import and the window
// that shows a notification that could not be read. The GUI shows Qt
// dialogs; tests script them.
class ISingleImportDialog
{
public:
    struct Request
    {
        // The message: who was read and where the customer goes.
        std::string label; // Windows-1252
        // The application names in list order; `selected` indexes them.
        std::vector<std::string> applications;
        int selected = 0;
        bool showChooser = false;
        // The service states no order date: ask for it.
        bool showDate = false;
        QDate date;
    };

    virtual ~ISingleImportDialog() = default;
    // Shows the dialog; false on Cancel. On OK `selected` and `date` hold the
    // user's choice.
    virtual bool confirm(Request& request) = 0;
    // The diagnosis of a text that could not be read (Windows-1252, CR LF).
    virtual void showDiagnosis(const std::string& report) = 0;
    // The database is about to change, for the first time in this import:
    // the moment for the undo snapshot.
    virtual void changing() {}
    // An entry is about to be removed (a replaced Unregistered entry): views
    // holding it must let go before it is deleted.
    virtual void removingCustomer(const TKunde& /*customer*/) {}
};

struct TSingleImportResult
{
    // The customer added, with its number, codes and application; none when
    // nothing was added.
    TKunde* added = nullptr;
    // Licences were added to an existing customer instead (which was reported).
    TKunde* licencesAddedTo = nullptr;
    // An Unregistered or Promised-to-pay entry was replaced: the customer
    // list must be rebuilt.
    bool replaced = false;
    // The text could not be read; the diagnosis was shown.
    bool unreadable = false;
    bool cancelled = false;
};

// Reads the last notification of `text` into a customer of the current
// application, lets the user confirm it (or choose the application, or the
// order date), resolves duplicates and adds it. Messages go through the
// list's user interface. `updateRegistrationCodes` runs for the receiving
// application after an add (codes for customers without one).
TSingleImportResult
ImportSingleNotification(TApplicationList& list, const std::string& text, ISingleImportDialog& dialog,
                         const std::function<void(TSharewareApp&)>& updateRegistrationCodes);

} // namespace tv
