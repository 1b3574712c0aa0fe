/*
 * Picks the folder of the read-only program data. shareDirCandidates fills five candidate places
 * from an environment variable, from paths fixed when the program was built, and from the running
 * program's own file. chooseShareDir then returns the first candidate that passes its test, and
 * findShareDir just chains the two.
 */
#include "core/ShareDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace tv {

namespace {

bool holdsDefaultDatabase(const QString& dir)
{
    // An empty candidate is rejected before the test, because QDir with an empty path would point
    // at the current folder.
    return !dir.isEmpty() && QFileInfo::exists(QDir(dir).filePath(QStringLiteral("Default.zov")));
}

} // namespace

QString chooseShareDir(const TShareDirCandidates& c)
{
    if (!c.chosen.isEmpty())
        return c.chosen;
    if (holdsDefaultDatabase(c.buildTree))
        return c.buildTree;
    // Beside the program before the configured folder, so that an installed tree can be moved.
    if (holdsDefaultDatabase(c.besideProgram))
        return QDir::cleanPath(c.besideProgram);
    if (!c.sourceTree.isEmpty() && QDir(c.sourceTree).exists())
        return c.sourceTree;
    // The installed folder is the fallback and is returned without any check.
    return c.installed;
}

QString programFolder()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

TShareDirCandidates shareDirCandidates()
{
    TShareDirCandidates c;
    c.chosen = QFile::decodeName(qgetenv("TALLYVANE_SHARE_DIR"));
    c.buildTree = QStringLiteral(TALLYVANE_BUILD_DATA_DIR);
    c.besideProgram =
        QDir(programFolder()).filePath(QStringLiteral("../" TALLYVANE_INSTALL_DATADIR "/tallyvane"));
    c.sourceTree = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    c.installed = QStringLiteral(TALLYVANE_INSTALL_DATA_DIR);
    return c;
}

QString findShareDir()
{
    return chooseShareDir(shareDirCandidates());
}

} // namespace tv
