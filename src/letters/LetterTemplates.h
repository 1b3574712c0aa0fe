#pragma once

#include "core/UserInterface.h"

#include <QPageLayout>
#include <QSet>
#include <QString>

#include <optional>
#include <string>

class QTextDocument;

namespace tv {

class TSharewareApp;

// Templates live in the folder "letters" of the data folder; a database keeps
// each application's template path relative to the data folder when the file
// lies inside it, so that the data folder can move to another computer.
QString lettersFolder(const QString& dataDir);

// Where a stored template path (Windows-1252, "\" or "/") points on this
// computer: a relative path against the data folder, then its "letters"
// folder; an absolute path as it is, and when it is missing (a database from
// another computer), its file name in the "letters" folder. `exists` is false
// when none of them is a file; `path` is then the first place looked at.
struct TTemplateLocation
{
    QString path;
    bool exists = false;
};
TTemplateLocation resolveTemplatePath(const std::string& stored, const QString& dataDir);

// The path to store for a template file: relative to the data folder when it
// lies inside, else absolute. None when the database cannot hold its characters.
std::optional<std::string> templatePathToStore(const QString& path, const QString& dataDir);

// The path the editor's label shows after a file was chosen or saved: relative
// to the data folder when inside it.
QString templateDisplayPath(const QString& path, const QString& dataDir);

// The editor's template when the current application changes or a database
// was read. A template that is missing on this computer is reported once per
// path and run, and stays assigned; the caller decides about an unreadable one.
struct TTemplateLoad
{
    enum Kind
    {
        None,      // the application has no template: the editor is empty
        Loaded,    // `path` is in the editor
        Missing,   // `path` does not exist; the editor is empty
        Unreadable // `path` could not be read; the editor is empty
    };
    Kind kind = None;
    QString path;
    std::string message; // to show (UTF-8); empty when there is nothing to say
    std::optional<QPageLayout> page;
};

class TTemplateLoader
{
public:
    explicit TTemplateLoader(QString dataDir) : m_dataDir(std::move(dataDir)) {}

    TTemplateLoad load(const TSharewareApp& app, QTextDocument& editor);

private:
    QString m_dataDir;
    QSet<QString> m_reported;
};

// Saving the editor's letter, with what the window provides for it.
class ILetterSaveTarget
{
public:
    virtual ~ILetterSaveTarget() = default;
    // The save dialog for a letter file (the "Letter Templates" tab in front);
    // none when the user cancelled it.
    virtual std::optional<QString> chooseFileName() = 0;
    // Writes the editor's document to `path`; false with `error` (UTF-8) on failure.
    virtual bool write(const QString& path, std::string* error) = 0;
};

struct TLetterSave
{
    enum Outcome
    {
        NothingToSave, // not modified and not asked for
        Saved,         // written to `path`, which becomes the application's letter file
        Discarded,     // the user chose not to save
        Cancelled,     // the user cancelled: what asked for the save must not go on
        Failed         // writing failed (the message was shown): the changes are still unsaved
    };
    Outcome outcome = NothingToSave;
    QString path;

    // Whether New, Load, a change of application or closing may go on.
    bool mayProceed() const { return outcome == NothingToSave || outcome == Saved || outcome == Discarded; }
};

// The save steps. `byCommand`: "Save Letter" or "Save Letter As" asked for it,
// so nothing is asked first; otherwise a modified letter brings the question
// "Would you like to save the changes to the currently selected letter?"
// (Yes, No, Cancel). A name is asked for when `askForName` or there is no
// letter file yet. Cancelling the save dialog cancels, like Cancel in the
// question, so that no changes are lost unasked.
TLetterSave SaveLetter(bool modified, bool byCommand, bool askForName, const QString& letterFile,
                       IUserInterface& ui, ILetterSaveTarget& target);

} // namespace tv
