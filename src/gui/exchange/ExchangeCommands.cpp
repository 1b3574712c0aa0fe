/*
 * Runs the delimited customer import and the two exports from the main window. runExport shows its
 * options dialog again and again, saving the options each round, until the separator can be
 * encoded and BuildExport does not refuse; only then does it ask for a file and write the bytes.
 * The import stores pending edits and releases the records before ImportNotifications runs. After
 * that it takes one of three paths: a cancelled run withdraws the undo entry and reports the
 * database as replaced, a run that was refused only refreshes the pages, and a completed run
 * updates the registration codes, offers undo and shows the parsing results.
 */
#include "gui/exchange/ExchangeCommands.h"

#include "core/Clock.h"
#include "core/SharewareApp.h"
#include "exchange/CustomerExport.h"
#include "gui/MainWindow.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/GuiText.h"
#include "gui/exchange/ImportCustomersFromDatabaseForm.h"
#include "gui/exchange/MailingListExportForm.h"
#include "gui/import/ParsingResults.h"
#include "import/ImportDriver.h"
#include "keygen/KeyGenerators.h"

namespace tv::gui {

namespace {

void show(TMainWindow& window, const TExportMessage& message)
{
    window.ui().showMessage(message.title, message.text, message.icon);
}

void runExport(TMainWindow& window, TExportKind kind)
{
    // Pending edits in the pages are stored first, so the export sees them.
    window.storeEdits();
    TApplicationList& list = window.list();
    TMailingListExportForm dlg(kind, &window);
    dlg.setOptions(ReadExportOptions(list.Settings(), kind));
    TExportContent content;
    // An empty result offers the dialog again, with the choices just made.
    for (;;) {
        if (dlg.exec() != QDialog::Accepted)
            return;
        const TExportOptions options = dlg.options();
        // The options are saved each round, even when the export is then refused, so the dialog
        // opens next time with the last choices.
        WriteExportOptions(list.Settings(), kind, options);
        if (!dlg.separatorEncodable()) {
            show(window, {kExportTitle,
                          "The separation sign holds a character that cannot be written into the "
                          "file. Please choose another one.",
                          TIcon::Error});
            // The same dialog object runs again, so it reopens with the choices just made.
            continue;
        }
        content = BuildExport(kind, list, list.CurrentApplication(), options);
        if (!content.refusal)
            break;
        // The refusal is shown and the loop offers the dialog again.
        show(window, *content.refusal);
    }
    const QString path = TFileDialogs::saveTextFile(&window, list.Paths().dataDir);
    // Cancelling the file dialog drops the content already built.
    if (path.isEmpty())
        return;
    // WriteExportFile yields a message only on failure; with none, the status line reports how
    // many customers were exported.
    if (const auto failure = WriteExportFile(path, content.bytes))
        show(window, *failure);
    else
        window.setStatus(QStringLiteral("%1 exported to %2")
                             .arg(countOf(content.customers, "customer", "customers"), path));
}

} // namespace

void ImportFromOtherDatabaseExecute(TMainWindow& window)
{
    TApplicationList& list = window.list();
    TSharewareApp* app = list.CurrentApplication();
    // Without a current application there is nothing to import into, so nothing happens.
    if (!app)
        return;
    TImportCustomersFromDatabaseForm dlg(fromRecord(app->Name()), &window);
    dlg.setOptions(ReadDelimitedImportOptions(list.Settings()));
    if (dlg.exec() != QDialog::Accepted)
        return;
    const TDelimitedImportOptions options = dlg.options();
    // The options are saved as soon as OK is pressed, before the run, so they are kept whatever
    // the run's outcome.
    WriteDelimitedImportOptions(list.Settings(), options);

    // The snapshot the run takes holds what the pages show.
    window.storeEdits();
    TImportRequest request;
    request.application = app;
    request.path = dlg.path();
    // The current time serves as the fallback order date.
    request.fallbackOrderDate = TClock::now();
    request.addToMailingList = options.addToMailingList;
    request.delimited = true;
    request.separator = ImportSeparatorChar(options.separator);
    // The same label is passed to offerUndo later, so the undo entry carries this name.
    request.undoLabel = "Import Customers";
    // The run adds records and, after a cancel, replaces the whole database.
    window.releaseRecords();
    const TImportResult result = ImportNotifications(list, request);
    if (result.cancelled) {
        // The run has put the database back itself.
        window.withdrawUndo();
        window.databaseReplaced();
        return;
    }
    if (!result.completed) {
        // Refused before anything changed; the message was shown.
        window.refreshPages(TChange::Records);
        return;
    }
    window.keyGenerators().UpdateRegistrationCodes(*app, false, false);
    window.offerUndo(request.undoLabel);
    // Only a completed run reaches this point, after the registration codes of app were updated.
    window.changedInBulk();
    window.refreshPages(TChange::Records);
    TParsingResults results(result.imported, result.duplicates, result.failed, list.Paths().dataDir, &window);
    // The results dialog is modal and lists imported, duplicate and failed entries.
    results.exec();
}

void ExportCustomersExecute(TMainWindow& window)
{
    runExport(window, TExportKind::Customers);
}

void ExportMailingListExecute(TMainWindow& window)
{
    runExport(window, TExportKind::MailingList);
}

} // namespace tv::gui
