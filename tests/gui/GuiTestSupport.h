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
#include <QTimer>
#include <QtTest>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv::gui::test {

using TScriptedUserInterface = tv::test::TScriptedUserInterface;

// Runs `act` on the next modal window of type T as soon as it is up (the
// caller then starts what opens it); `seen`, if given, records that it came.
template <typename T> void whenModal(std::function<void(T*)> act, bool* seen = nullptr, int tries = 1000)
{
    QTimer::singleShot(5, [act = std::move(act), seen, tries]() mutable {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget())) {
            if (seen)
                *seen = true;
            act(w);
            return;
        }
        if (tries > 0)
            whenModal<T>(std::move(act), seen, tries - 1);
    });
}

// The same as an object: polling stops when it goes, so a dialog that never
// came cannot be answered by a later test.
template <class D> class TWhenShown
{
public:
    explicit TWhenShown(std::function<void(D&)> fn) : m_fn(std::move(fn)) { poll(); }
    bool shown() const { return m_shown; }

private:
    void poll()
    {
        QTimer::singleShot(10, &m_context, [this] {
            if (auto* d = qobject_cast<D*>(QApplication::activeModalWidget())) {
                m_shown = true;
                m_fn(*d);
            } else if (++m_tries < 300) {
                poll();
            }
        });
    }
    std::function<void(D&)> m_fn;
    bool m_shown = false;
    int m_tries = 0;
    QObject m_context;
};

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
