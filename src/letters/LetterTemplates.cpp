/*
 * Maps a template path between its stored form in the database and this computer's file system,
 * loads the application's template into the editor, and runs the ask, choose and write steps of
 * saving a letter. resolveTemplatePath and templatePathToStore are the two directions of one rule:
 * paths inside the data folder are kept relative to it. TTemplateLoader remembers, for its own
 * lifetime, which missing templates it has already reported.
 */
#include "letters/LetterTemplates.h"

#include "core/Cp1252.h"
#include "core/SharewareApp.h"
#include "letters/LetterDocument.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextDocument>

namespace tv {

namespace {

// Called after backslashes became slashes; matches "C:/..." and "//server/..." forms, which QDir
// does not treat as absolute on every platform.
bool isWindowsAbsolute(const QString& path)
{
    static const QRegularExpression drive(QStringLiteral("^[A-Za-z]:/"));
    return drive.match(path).hasMatch() || path.startsWith(QLatin1String("//"));
}

// With dir /data, /data/letters/a.rtf gives "letters/a.rtf" and is inside; /other/a.rtf gives
// "../other/a.rtf" and is outside. An absolute result, as for another drive, is outside too.
bool isInside(const QString& path, const QString& dir)
{
    const QString relative = QDir(dir).relativeFilePath(path);
    return !relative.isEmpty() && !QDir::isAbsolutePath(relative) && relative != QLatin1String("..") &&
           !relative.startsWith(QLatin1String("../"));
}

QString cleanAbsolute(const QString& path)
{
    // A relative path resolves against the current working directory.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

} // namespace

QString lettersFolder(const QString& dataDir)
{
    return QDir(dataDir).filePath(QStringLiteral("letters"));
}

TTemplateLocation resolveTemplatePath(const std::string& stored, const QString& dataDir)
{
    // Trimmed, so blanks around a stored path cannot make it miss; an empty path means no
    // template.
    QString path = cp1252ToQString(stored).trimmed();
    if (path.isEmpty())
        return {};
    path.replace(u'\\', u'/');
    QStringList candidates;
    // A Windows absolute path is never tried as it stands, only by its file name in the letters
    // folder: "C:\Data\letters\Order.rtf" is looked for as <dataDir>/letters/Order.rtf.
    if (isWindowsAbsolute(path) || QDir::isAbsolutePath(path)) {
        if (!isWindowsAbsolute(path))
            candidates << path;
        const QString name = path.section(u'/', -1);
        if (!name.isEmpty())
            candidates << QDir(lettersFolder(dataDir)).filePath(name);
    } else {
        // A relative path is tried against the data folder first, then against its letters folder.
        candidates << QDir(dataDir).filePath(path) << QDir(lettersFolder(dataDir)).filePath(path);
    }
    for (const QString& c : candidates)
        if (QFileInfo(c).isFile())
            return {cleanAbsolute(c), true};
    // candidates is empty only for a Windows absolute path ending in a slash; that path is then
    // returned as given.
    return {candidates.isEmpty() ? path : cleanAbsolute(candidates.front()), false};
}

std::optional<std::string> templatePathToStore(const QString& path, const QString& dataDir)
{
    const QString absolute = cleanAbsolute(path);
    QString stored = absolute;
    if (!dataDir.isEmpty()) {
        // Compare real paths, so that a data folder reached through a link still counts.
        const QString dir = QFileInfo(dataDir).canonicalFilePath();
        const QFileInfo file(absolute);
        // canonicalFilePath is empty for a file that does not exist yet, so a new file is placed
        // in the real path of its folder instead.
        const QString real =
            file.exists() ? file.canonicalFilePath()
                          : QDir(file.absolutePath()).canonicalPath() + QLatin1Char('/') + file.fileName();
        if (!dir.isEmpty() && isInside(real, dir))
            stored = QDir(dir).relativeFilePath(real);
        else if (isInside(absolute, cleanAbsolute(dataDir)))
            stored = QDir(cleanAbsolute(dataDir)).relativeFilePath(absolute);
    }
    bool ok = true;
    std::string bytes = qStringToCp1252(stored, &ok);
    // A character Windows-1252 has no byte for makes the path unstorable.
    if (!ok)
        return std::nullopt;
    return bytes;
}

QString templateDisplayPath(const QString& path, const QString& dataDir)
{
    const QString absolute = cleanAbsolute(path);
    // Compares cleaned paths only, without following links, unlike templatePathToStore.
    if (!dataDir.isEmpty() && isInside(absolute, cleanAbsolute(dataDir)))
        return QDir(cleanAbsolute(dataDir)).relativeFilePath(absolute);
    return absolute;
}

TTemplateLoad TTemplateLoader::load(const TSharewareApp& app, QTextDocument& editor)
{
    TTemplateLoad result;
    const std::string& stored = app.Details().LetterTemplateFile();
    const TTemplateLocation where = resolveTemplatePath(stored, m_dataDir);
    // No template is assigned: the editor is emptied and the result stays None.
    if (where.path.isEmpty()) {
        editor.clear();
        return result;
    }
    result.path = where.path;
    if (!where.exists) {
        editor.clear();
        result.kind = TTemplateLoad::Missing;
        const QString shown = cp1252ToQString(stored);
        // Keyed by the stored text, so each stored path is reported once for the life of this
        // loader, however often its application is selected again.
        if (!m_reported.contains(shown)) {
            m_reported.insert(shown);
            result.message =
                QStringLiteral("The letter template %1 of %2 does not exist on this computer. It stays "
                               "assigned to the application; load it again from where it is now.")
                    .arg(shown, cp1252ToQString(app.Name()))
                    .toStdString();
        }
        return result;
    }
    std::string error;
    // result.page is handed over to receive the template's page layout.
    if (!loadLetterFile(where.path, editor, &result.page, &error)) {
        editor.clear();
        result.kind = TTemplateLoad::Unreadable;
        result.message = error;
        return result;
    }
    result.kind = TTemplateLoad::Loaded;
    return result;
}

TLetterSave SaveLetter(bool modified, bool byCommand, bool askForName, const QString& letterFile,
                       IUserInterface& ui, ILetterSaveTarget& target)
{
    // An unmodified letter needs nothing unless a command asked for the save.
    if (!modified && !byCommand)
        return {};
    if (!byCommand) {
        switch (ui.ask("Tallyvane", "Would you like to save the changes to the currently selected letter?",
                       TIcon::Question, kButtonYes | kButtonNo | kButtonCancel)) {
        case TAnswer::Yes:
            break;
        case TAnswer::No:
            return {TLetterSave::Discarded, {}};
        // Cancel and every other answer cancel, so closing the question loses no changes.
        default:
            return {TLetterSave::Cancelled, {}};
        }
    }
    QString path = letterFile;
    // The file name is asked for only after the question, so No or Cancel never opens the save
    // dialog.
    if (askForName || path.isEmpty()) {
        const std::optional<QString> chosen = target.chooseFileName();
        if (!chosen || chosen->isEmpty())
            return {TLetterSave::Cancelled, {}};
        path = *chosen;
    }
    std::string error;
    // On failure the message is shown here and path stays empty; mayProceed() is then false.
    if (!target.write(path, &error)) {
        ui.showMessage("Tallyvane", error, TIcon::Error);
        return {TLetterSave::Failed, {}};
    }
    return {TLetterSave::Saved, path};
}

} // namespace tv
