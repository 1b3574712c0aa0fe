/*
 * Runs the general commands that belong to no tab, each given the main window through the command
 * table. Undo and opening a backup copy both replace records the pages point at, so they first ask
 * the pages to confirm leaving, have them store their edits or release their records, and
 * afterwards tell the window what changed. Saving a copy, the settings, the download-time
 * calculator, the help and the about box only ask or show a dialog.
 */
#include "gui/app/GeneralCommands.h"

#include "core/FreeMemory.h"
#include "gui/MainWindow.h"
#include "gui/applications/ApplicationPage.h"
#include "gui/common/BusyCursor.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/Help.h"
#include "gui/customers/CustomerPage.h"
#include "gui/settings/OptionsForm.h"
#include "gui/tools/DownloadTimeForm.h"
#include "mail/SendJournal.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace tv::gui {

void UndoExecute(TMainWindow& window)
{
    TApplicationList& list = window.list();
    // A refusal from the pages leaves the snapshot and the data untouched.
    if (list.HasSnapshot() && !window.confirmLeave())
        return;
    // The snapshot is checked again after withdrawUndo(); without one there is nothing to restore.
    window.withdrawUndo();
    if (!list.HasSnapshot())
        return;
    // The busy cursor is held until the function returns on any path.
    const TBusyCursor busy;
    // A command on customers alone is undone on those customers: the rest of
    // a large database stays as it is.
    if (window.customerPage().rollBackCustomers()) {
        window.changed();
        ReturnFreeMemory();
        return;
    }
    // The pages point at records the snapshot replaces; a read may paint.
    window.releaseRecords();
    list.RestoreSnapshot();
    // A failed read leaves whatever it got to; the window needs an application.
    while (list.Empty())
        window.applicationPage().AddApplicationByDialog();
    // The first application becomes current when the restore left none.
    if (!list.CurrentApplication())
        list.SetCurrentApplication(list.GetApplication(0));
    window.databaseReplaced();
    ReturnFreeMemory();
}

// --- backup copies ---------------------------------------------------------------------

void OpenDatabaseCopyExecute(TMainWindow& window)
{
    IUserInterface& ui = window.ui();
    // Any answer other than Yes leaves the database as it is.
    if (ui.ask("Tallyvane",
               "Warning - After opening the database backup copy, Tallyvane will save the database as "
               "AutoSave.zov, overwriting any data that might be included there. Are you sure that you want "
               "to proceed?",
               TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    const QString path = TFileDialogs::openDatabase(&window, window.list().Paths().dataDir);
    // An empty path means the file dialog was cancelled; the pages are asked to confirm leaving
    // only after a file is chosen.
    if (path.isEmpty() || !window.confirmLeave())
        return;
    // Edits are stored and pointers released before the load replaces the records in place.
    window.storeEdits();
    window.releaseRecords();
    const bool loaded = window.session().LoadInPlace(path);
    // The status goes back to Idle whether or not the load worked.
    window.setStatus(QStringLiteral("Idle"));
    if (loaded) {
        window.withdrawUndo();
        ReplaySendJournal(window.list(), path);
        // The copy replaces the working file at once, as the question said.
        window.changedInBulk();
    } else {
        // The pages released their records above, so their lists are built anew over the data the
        // failed load left.
        window.refreshPages(TChange::Records);
        ui.showMessage("Sorry...",
                       "The file " + path.toStdString() +
                           " could not be loaded. The database has been left as it was.",
                       TIcon::Error);
    }
}

void SaveDatabaseCopyExecute(TMainWindow& window)
{
    if (window.ui().ask(
            "This might not be necessary...",
            "Saving the database is only necessary for backup reasons. Tallyvane always saves the whole "
            "database automatically when it is closed and on a regular basis while it is running. Do you "
            "still "
            "want to proceed?",
            TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    const QString path = TFileDialogs::saveDatabase(&window, window.list().Paths().dataDir);
    // An empty path means the dialog was cancelled and nothing is written.
    if (!path.isEmpty())
        window.saveDatabase(path);
}

// --- tools and help ------------------------------------------------------------------------

void SettingsExecute(TMainWindow& window)
{
    TOptionsForm dlg(window.list(), window.ui(), window.passwords(), &window);
    dlg.setPage(TOptionsForm::kAuthorPage);
    dlg.exec();
}

void CalculateDownloadTimeExecute(TMainWindow& window)
{
    window.storeEdits();
    QComboBox* selector = window.applicationSelector();
    // The dialog gets the selector's names in the same order, with the selector's current index
    // chosen.
    QStringList names;
    for (int i = 0; i < selector->count(); ++i)
        names << selector->itemText(i);
    TCalculateDownloadTimeForm dlg(window.list(), window.ui(), names, selector->currentIndex(), &window);
    // The size field starts from the download size on the applications page.
    dlg.sizeEdit()->setText(window.applicationPage().downloadSizeEdit()->text());
    dlg.exec();
}

void ShowHelpExecute(TMainWindow&)
{
    THelp::showTopic(QStringLiteral("IDH_Tallyvane_Help_Topics"));
}

void AboutExecute(TMainWindow& window)
{
    // The data path goes into rich text, so it is HTML-escaped.
    QMessageBox box(QMessageBox::NoIcon, QStringLiteral("About Tallyvane"),
                    QStringLiteral("<h3>Tallyvane %1</h3>"
                                   "<p>Products, customers, registration codes, mailings, letters, version "
                                   "history, bugs and sales figures in one database.</p>"
                                   "<p>Built with Qt %2, which is used under the GNU Lesser General Public "
                                   "License version 3.</p>"
                                   "<p>Your data: %3</p>")
                        .arg(QStringLiteral(TALLYVANE_VERSION), QString::fromLatin1(qVersion()),
                             window.list().Paths().dataDir.toHtmlEscaped()),
                    QMessageBox::Ok, &window);
    box.setObjectName(QStringLiteral("aboutBox"));
    box.setIconPixmap(QApplication::windowIcon().pixmap(64, 64));
    QPushButton* aboutQt = box.addButton(QStringLiteral("About &Qt"), QMessageBox::HelpRole);
    QObject::connect(aboutQt, &QPushButton::clicked, &box, [&box] { QMessageBox::aboutQt(&box); });
    box.exec();
}

} // namespace tv::gui
