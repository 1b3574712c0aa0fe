#pragma once

#include <QString>

#include <deque>

class QWidget;

namespace tv::gui {

// Open and save dialogs for database files, key generator libraries and
// exported text files, pictures, stationeries and letters.
// Tests queue the file names the user would pick ("" for Cancel) and no
// dialog shows.
class TFileDialogs
{
public:
    static QString openDatabase(QWidget* parent, const QString& folder);
    static QString saveDatabase(QWidget* parent, const QString& folder);
    static QString openKeyGenerator(QWidget* parent, const QString& folder);
    // A text file to write (the exports); asks before replacing one.
    static QString saveTextFile(QWidget* parent, const QString& folder);
    static QString saveHistoryText(QWidget* parent);
    static QString savePicture(QWidget* parent, const QString& folder);
    // Stationery files (.sta) and any file to attach to a mail.
    static QString openStationery(QWidget* parent);
    static QString saveStationery(QWidget* parent);
    static QString openAttachment(QWidget* parent, const QString& current);
    // A letter template, RTF or text.
    static QString openLetter(QWidget* parent, const QString& folder);
    // Where to save a letter template; ".rtf" unless the text filter is chosen.
    static QString saveLetter(QWidget* parent, const QString& folder);
    static QString saveLetterPdf(QWidget* parent, const QString& folder);
    static void setNextFileName(const QString& name);
    static void clear();

private:
    static bool takeScripted(QString& name);
    static QString saveFileName(QWidget* parent, const QString& folder, const QString& filter,
                                const QString& objectName, const QString& suffix);
    static std::deque<QString> s_next;
};

} // namespace tv::gui
