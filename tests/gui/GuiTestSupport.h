#pragma once

#include "ScriptedUserInterface.h"
#include "core/Settings.h"
#include "core/UserInterface.h"
#include "gui/MainWindow.h"
#include "gui/app/CommandTable.h"
#include "gui/applications/ApplicationPage.h"
#include "gui/common/NewStationery.h"
#include "gui/customers/CustomerPage.h"
#include "gui/notes/NotesPage.h"
#include "gui/settings/PasswordStore.h"

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace tv::gui::test {

using TScriptedUserInterface = tv::test::TScriptedUserInterface;

// A working folder of its own, scripted message boxes and a keyring in memory.
class TGuiFixture
{
public:
    TGuiFixture() { TNewStationery::clearAnswers(); }

    std::unique_ptr<TMainWindow> makeWindow()
    {
        TMainWindow::Options o;
        o.paths.shareDir = QStringLiteral(TALLYVANE_BUILD_DATA_DIR);
        o.paths.dataDir = dir.path();
        o.ui = &ui;
        o.passwords = &passwords;
        o.settings = std::make_unique<TSettings>(dir.filePath(QStringLiteral("settings.ini")),
                                                 TSettings::ApplicationDefaults());
        return std::make_unique<TMainWindow>(std::move(o));
    }

    // A started window whose first application is named `name`.
    std::unique_ptr<TMainWindow> startWithApplication(const QString& name)
    {
        TNewStationery::setNextAnswer(name);
        auto w = makeWindow();
        w->startUp();
        return w;
    }

    QTemporaryDir dir;
    TScriptedUserInterface ui;
    TMemoryPasswordStore passwords;
};

} // namespace tv::gui::test

// QTEST_MAIN with the program's own set-up: test-mode paths, the settings
// cipher, the offscreen platform.
#define TV_GUI_TEST_MAIN(TestClass)                                                                          \
    int main(int argc, char** argv)                                                                          \
    {                                                                                                        \
        QStandardPaths::setTestModeEnabled(true);                                                            \
        QApplication app(argc, argv);                                                                        \
        tv::TGlobalBlowFish::Create();                                                                       \
        tv::gui::TNewStationery::setScriptedOnly(true);                                                      \
        int rc = 0;                                                                                          \
        {                                                                                                    \
            TestClass t;                                                                                     \
            rc = QTest::qExec(&t, argc, argv);                                                               \
        }                                                                                                    \
        tv::TGlobalBlowFish::Destroy();                                                                      \
        return rc;                                                                                           \
    }
