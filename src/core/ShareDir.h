#pragma once

#include <QString>

namespace tv {

// The places the read-only program data ("Country Codes.txt", "Default.zov",
// help, icon) may live, in the order they are tried.
struct TShareDirCandidates
{
    QString chosen;        // TALLYVANE_SHARE_DIR
    QString buildTree;     // the build tree's data folder, while developing
    QString besideProgram; // share/tallyvane beside the program's folder
    QString sourceTree;    // the source tree's data folder
    QString installed;     // the folder the build was configured to install to
};

// The chosen folder when there is one; else the build tree's folder or the one
// beside the program when it holds "Default.zov" (it is built, not copied);
// else the source tree's folder when it exists; else the installed folder.
QString chooseShareDir(const TShareDirCandidates& candidates);

// The folder of the running program's file; known without an application
// object (the command-line tool and the tests have none).
QString programFolder();

// This program's candidates and the choice among them, for the program and the
// command-line tool alike.
TShareDirCandidates shareDirCandidates();
QString findShareDir();

} // namespace tv
