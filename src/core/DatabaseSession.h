#pragma once

#include <QDateTime>
#include <QString>

namespace tv {

class TApplicationList;

// The database file the program works on ("AutoSave.zov" in the working
// folder), and loading another file in its place without losing it.
class TDatabaseSession
{
public:
    struct TStartLoad
    {
        enum class Kind
        {
            Loaded,     // the working file (or its backup) was read
            FirstStart, // no working file: the sample database, less its application
            Unreadable, // neither the working file nor its backup could be read
            Stopped     // a file the program needs is missing: it must end
        };
        Kind kind = Kind::Loaded;
        // Unreadable: where the unreadable file was kept; "" when it could not be.
        QString keptAs;
    };

    explicit TDatabaseSession(TApplicationList& list);

    QString WorkingFile() const;

    // Loads the working file at start-up. Without one, the sample database that
    // ships with the program is loaded and its own application removed: it is
    // not the user's, who names his first one next. A working file that cannot
    // be read is copied aside before anything can replace it, since the next
    // save would; `now` names the copy.
    TStartLoad LoadAtStartUp(const QDateTime& now);

    // Loads `path` in place of the database in memory. A file that does not
    // load, or holds no application, leaves the database as it was: an empty
    // one would empty the working file at the next save. True when loaded.
    bool LoadInPlace(const QString& path);

    // "AutoSave-unreadable-20240501-093000.zov": the name an unreadable
    // working file is kept under.
    static QString UnreadableCopyName(const QDateTime& now);

private:
    TApplicationList& m_list;
};

} // namespace tv
