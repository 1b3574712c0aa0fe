/*
 * Shows the program's open and save file dialogs, each set up with its own filter, object name,
 * accept mode and default suffix, and returns the path chosen or an empty string on Cancel. Every
 * dialog function first asks takeScripted for a queued name and returns it without showing
 * anything; only when the queue is empty does it build a modal QFileDialog and run it through
 * chosenFile. setNextFileName fills the shared queue and clear empties it, so names queued by
 * tests are used in the order the dialogs are asked for, whatever kind of dialog asks.
 */
#include "gui/common/FileDialogs.h"

#include <QFileDialog>

namespace tv::gui {

// One queue for all dialog kinds; it lives for the whole process until its names are taken or
// clear() runs.
std::deque<QString> TFileDialogs::s_next;

namespace {

// Only openDatabase uses this filter; saveDatabase spells out its own.
const QString kFilter = QStringLiteral("Tallyvane (*.zov)");

// The file the user chose; empty when he cancelled.
QString chosenFile(QFileDialog& dlg)
{
    // An accepted dialog with no selected file also yields "", so callers see it as Cancel; only
    // the first selected file is returned.
    return dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty() ? dlg.selectedFiles().first()
                                                                             : QString();
}

// A save dialog that adds `suffix` to a name without one. QFileDialog asks
// before overwriting and only offers existing folders.
void prepareSave(QFileDialog& dlg, const QString& objectName, const QString& suffix)
{
    dlg.setObjectName(objectName);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile lets a new name be typed; the default suffix then completes a bare name, e.g.
    // "customers" becomes "customers.zov".
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setDefaultSuffix(suffix);
}

// An open dialog for an existing file; `suffix`, if any, completes a typed name.
void prepareOpen(QFileDialog& dlg, const QString& objectName, const QString& suffix = QString())
{
    dlg.setObjectName(objectName);
    dlg.setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFile accepts only a file that exists.
    dlg.setFileMode(QFileDialog::ExistingFile);
    // An empty suffix leaves a typed name exactly as entered.
    if (!suffix.isEmpty())
        dlg.setDefaultSuffix(suffix);
}

} // namespace

// Takes the oldest queued name, e.g. with ["a.zov", ""] the first call returns "a.zov", the second
// "" (Cancel), and the third finds the queue empty and returns false, so the real dialog shows.
bool TFileDialogs::takeScripted(QString& name)
{
    if (s_next.empty())
        return false;
    name = s_next.front();
    s_next.pop_front();
    return true;
}

QString TFileDialogs::openDatabase(QWidget* parent, const QString& folder)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QString(), folder, kFilter);
    prepareOpen(dlg, QStringLiteral("openDatabaseDialog"), QStringLiteral("zov"));
    return chosenFile(dlg);
}

QString TFileDialogs::saveDatabase(QWidget* parent, const QString& folder)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QString(), folder, QStringLiteral("Tallyvane File (*.zov)"));
    prepareSave(dlg, QStringLiteral("saveDatabaseDialog"), QStringLiteral("zov"));
    return chosenFile(dlg);
}

QString TFileDialogs::openKeyGenerator(QWidget* parent, const QString& folder)
{
    if (QString name; takeScripted(name))
        return name;
    // "DLL" is what the program calls the author's library everywhere; here
    // it is a shared object.
    QFileDialog dlg(parent, QString(), folder, QStringLiteral("DLL (*.so);;All Files (*)"));
    // No default suffix here, so a name typed without ".so" is not completed; "All Files" also
    // allows other files.
    prepareOpen(dlg, QStringLiteral("openCustomerFileDialog"));
    return chosenFile(dlg);
}

QString TFileDialogs::openLetter(QWidget* parent, const QString& folder)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QStringLiteral("Load Letter"), folder,
                    QStringLiteral("Rich Text Format (*.rtf);;Text (*.txt)"));
    prepareOpen(dlg, QStringLiteral("OpenLetterDialog"));
    return chosenFile(dlg);
}

QString TFileDialogs::saveLetter(QWidget* parent, const QString& folder)
{
    if (QString name; takeScripted(name))
        return name;
    const QString text = QStringLiteral("Text file (*.txt)");
    QFileDialog dlg(parent, QStringLiteral("Save Letter"), folder,
                    QStringLiteral("Rich Text Format (*.rtf);;") + text);
    prepareSave(dlg, QStringLiteral("SaveLetterDialog"), QStringLiteral("rtf"));
    // A name without extension gets the one of the chosen type.
    QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg, [&dlg, text](const QString& filter) {
        dlg.setDefaultSuffix(filter == text ? QStringLiteral("txt") : QStringLiteral("rtf"));
    });
    return chosenFile(dlg);
}

QString TFileDialogs::saveLetterPdf(QWidget* parent, const QString& folder)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QStringLiteral("Save Letter as PDF"), folder, QStringLiteral("PDF (*.pdf)"));
    prepareSave(dlg, QStringLiteral("SavePdfDialog"), QStringLiteral("pdf"));
    return chosenFile(dlg);
}

QString TFileDialogs::saveTextFile(QWidget* parent, const QString& folder)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QString(), folder, QStringLiteral("Textfile (*.txt)"));
    prepareSave(dlg, QStringLiteral("SaveTextDialog"), QStringLiteral("txt"));
    return chosenFile(dlg);
}

QString TFileDialogs::saveHistoryText(QWidget* parent)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QString(), QString(), QStringLiteral("Textfile (*.txt);;All Files (*)"));
    prepareSave(dlg, QStringLiteral("saveHistoryDialog"), QStringLiteral("txt"));
    // No folder is passed, so only the preselected name "History.txt" is set and QFileDialog picks
    // the starting folder.
    dlg.selectFile(QStringLiteral("History.txt"));
    return chosenFile(dlg);
}

QString TFileDialogs::savePicture(QWidget* parent, const QString& folder)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QString(), folder, QStringLiteral("PNG Picture (*.png)"));
    prepareSave(dlg, QStringLiteral("SavePictureDialog"), QStringLiteral("png"));
    return chosenFile(dlg);
}

QString TFileDialogs::openStationery(QWidget* parent)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QString(), QString(), QStringLiteral("Stationery (*.sta)"));
    prepareOpen(dlg, QStringLiteral("OpenStationeryDialog"), QStringLiteral("sta"));
    return chosenFile(dlg);
}

QString TFileDialogs::saveStationery(QWidget* parent)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QString(), QString(), QStringLiteral("Stationery (*.sta)"));
    prepareSave(dlg, QStringLiteral("SaveStationeryDialog"), QStringLiteral("sta"));
    return chosenFile(dlg);
}

QString TFileDialogs::openAttachment(QWidget* parent, const QString& current)
{
    if (QString name; takeScripted(name))
        return name;
    QFileDialog dlg(parent, QString(), current, QStringLiteral("All Files (*)"));
    prepareOpen(dlg, QStringLiteral("AttachmentDialog"));
    return chosenFile(dlg);
}

void TFileDialogs::setNextFileName(const QString& name)
{
    // Names are appended, so they are used first in, first out.
    s_next.push_back(name);
}

void TFileDialogs::clear()
{
    // Drops names nobody took, so they cannot answer a later, unrelated dialog.
    s_next.clear();
}

} // namespace tv::gui
