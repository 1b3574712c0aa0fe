// Where the program and the command-line tool find their read-only data.
#include "core/ShareDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tv;

// chooseShareDir takes the first candidate that qualifies. In these cases a chosen folder wins
// even when it does not exist. The build folder and the folder beside the program count only when
// they hold Default.zov. The source folder counts when it exists, since it has no database in case
// four. The installed folder is taken when nothing before it qualifies.
TEST(ShareDir, FirstPlaceThatQualifiesWins)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Creates the folder and, when asked, an empty Default.zov, which is closed when `f` goes out
    // of scope.
    const auto folder = [&root](const char* name, bool withDatabase) {
        const QString path = root.filePath(QString::fromLatin1(name));
        QDir().mkpath(path);
        if (withDatabase) {
            QFile f(QDir(path).filePath(QStringLiteral("Default.zov")));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        }
        return path;
    };
    const QString built = folder("build/data", true);
    const QString bareBuild = folder("bare-build/data", false);
    const QString program = folder("prefix/bin", false);
    const QString beside = folder("prefix/share/tallyvane", true);
    const QString source = folder("source/data", false);
    const QString missing = root.filePath(QStringLiteral("nowhere"));
    const QString installed = QStringLiteral("/usr/share/tallyvane");
    // Written with "..", yet the third case expects `beside`, so the chosen path comes back
    // resolved.
    const QString besideProgram = program + QStringLiteral("/../share/tallyvane");

    const struct
    {
        const char* what;
        // An empty QString in the first slot means no folder was chosen.
        TShareDirCandidates candidates;
        QString expected;
    } cases[] = {
        {"a chosen folder, even one that does not exist",
         {missing, built, besideProgram, source, installed},
         missing},
        {"the build tree with its database", {{}, built, besideProgram, source, installed}, built},
        {"beside the program when the build tree has no database",
         {{}, bareBuild, besideProgram, source, installed},
         beside},
        {"the source tree when nothing holds a database",
         {{}, bareBuild, program, source, installed},
         source},
        {"the installed folder last", {{}, missing, {}, missing, installed}, installed},
    };
    for (const auto& c : cases)
        EXPECT_EQ(chooseShareDir(c.candidates), c.expected) << c.what;
}

TEST(ShareDir, TheEnvironmentVariableChooses)
{
    // Saved so the variable can be put back afterwards when it held a value.
    const QByteArray old = qgetenv("TALLYVANE_SHARE_DIR");
    qputenv("TALLYVANE_SHARE_DIR", "/somewhere/else");
    EXPECT_EQ(findShareDir(), QStringLiteral("/somewhere/else"));
    qunsetenv("TALLYVANE_SHARE_DIR");
    // Without the variable, findShareDir falls back to the candidates and still yields a path.
    EXPECT_FALSE(findShareDir().isEmpty());
    // Known without an application object: the test program's own folder.
    EXPECT_TRUE(QFileInfo::exists(QDir(programFolder()).filePath(QStringLiteral("core_tests"))));
    if (!old.isEmpty())
        qputenv("TALLYVANE_SHARE_DIR", old);
}
