/*
 * Loads the working database through a TApplicationList. LoadAtStartUp first clears leftover
 * temporaries, then loads the shipped sample less its current application when there is no working
 * file, loads the working file when there is one, or copies an unreadable one aside under a
 * time-stamped name; a shutdown request turns either way into Stopped. LoadInPlace writes the
 * current database into memory before loading another file, and reads that copy back when the new
 * file fails or holds nothing.
 */
#include "core/DatabaseSession.h"

#include "core/ApplicationList.h"
#include "core/DatabaseFile.h"
#include "core/Stream.h"

#include <QFile>
#include <QFileInfo>

namespace tv {

TDatabaseSession::TDatabaseSession(TApplicationList& list) : m_list(list) {}

QString TDatabaseSession::WorkingFile() const
{
    return m_list.Paths().dataFile(QStringLiteral("AutoSave.zov"));
}

QString TDatabaseSession::UnreadableCopyName(const QDateTime& now)
{
    return QStringLiteral("AutoSave-unreadable-%1.zov").arg(now.toString(QStringLiteral("yyyyMMdd-HHmmss")));
}

TDatabaseSession::TStartLoad TDatabaseSession::LoadAtStartUp(const QDateTime& now)
{
    using Kind = TStartLoad::Kind;
    const QString working = WorkingFile();
    TDatabaseFile::RemoveStaleTemporaryFiles(working);
    if (!QFileInfo::exists(working)) {
        // The sample comes from the share folder, not the data folder; only its current
        // application is removed below.
        m_list.LoadFromFile(m_list.Paths().shareFile(QStringLiteral("Default.zov")));
        if (TSharewareApp* sample = m_list.CurrentApplication())
            m_list.RemoveApplication(sample);
        m_list.SetCurrentApplication(nullptr);
        return {m_list.ShutdownRequested() ? Kind::Stopped : Kind::FirstStart, QString()};
    }
    if (m_list.LoadFromFile(working))
        return {Kind::Loaded, QString()};
    if (m_list.ShutdownRequested())
        return {Kind::Stopped, QString()};
    const QString kept = m_list.Paths().dataFile(UnreadableCopyName(now));
    // keptAs stays empty when the copy fails, for instance because a file of that name already
    // exists, since QFile::copy does not overwrite.
    return {Kind::Unreadable, QFile::copy(working, kept) ? kept : QString()};
}

bool TDatabaseSession::LoadInPlace(const QString& path)
{
    // Loading a file that is not there would keep the database and call it loaded.
    if (!QFileInfo::exists(path))
        return false;
    // The database as it stands, written without progress, to be read back if the new file is
    // refused.
    std::string before;
    {
        TStreamWriter out(before);
        m_list.WriteDatabase(out, false);
        out.flush();
    }
    if (m_list.LoadFromFile(path) && !m_list.Empty()) {
        m_list.DiscardSnapshot();
        return true;
    }
    try {
        TStreamReader in(before.data(), before.size());
        m_list.ReadDatabase(in, true, false);
    } catch (const std::exception&) {
        // What was written a moment ago reads back; if not, there is nothing
        // better to fall back on.
    }
    return false;
}

} // namespace tv
