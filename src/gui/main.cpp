/*
 * Starts the program. It parses the command line and settles the working folder, and it lets only
 * one instance run per folder. It then sets up shared resources, builds the main window with a
 * password store and settings, and runs the event loop. TGlobalBlowFish is created before the
 * window and destroyed only after the inner scope has destroyed the window and its helpers.
 */
#include "core/Money.h"
#include "core/Settings.h"
#include "core/ShareDir.h"
#include "gui/MainWindow.h"
#include "gui/app/ScreenshotHarness.h"
#include "gui/app/SingleInstance.h"
#include "gui/common/GuiText.h"
#include "gui/common/Help.h"
#include "gui/common/MessageBoxes.h"
#include "gui/settings/PasswordStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLocale>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tallyvane"));
    QApplication::setApplicationVersion(QStringLiteral(TALLYVANE_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("tallyvane"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Tallyvane: your applications, customers and orders."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption dataDirOption(
        QStringLiteral("data-dir"),
        QStringLiteral(
            "Working folder for the database and the settings (default: the per-user data folder)."),
        QStringLiteral("DIR"));
    parser.addOption(dataDirOption);
    // The harness registers its own options on the parser, so it must be created before process()
    // runs.
    tv::gui::TScreenshotHarness screenshots(parser);
    parser.process(app);

    // Priority: the --data-dir option, then the TALLYVANE_DATA_DIR variable, then the per-user
    // AppDataLocation.
    QString dataDir = parser.value(dataDirOption);
    if (dataDir.isEmpty())
        dataDir = QFile::decodeName(qgetenv("TALLYVANE_DATA_DIR"));
    // A chosen working folder keeps its settings with it (portable use, tests).
    const bool ownFolder = !dataDir.isEmpty();
    if (!ownFolder)
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Made absolute so that a relative folder is handed to TSingleInstance and the settings path
    // in one fixed form.
    dataDir = QFileInfo(dataDir).absoluteFilePath();
    // Message boxes for startup errors shown before any main window exists.
    tv::gui::TMessageBoxes startUi;
    if (!QDir().mkpath(dataDir)) {
        startUi.showMessage("Tallyvane Initialization error",
                            "The folder " + dataDir.toStdString() + " cannot be created.", tv::TIcon::Error);
        return 1;
    }

    tv::gui::TSingleInstance single(dataDir);
    // HandedOver ends with code 0 and NoAnswer ends with code 1. Only First goes on to open the
    // window.
    switch (single.start()) {
    case tv::gui::TSingleInstance::Result::HandedOver:
        return 0;
    case tv::gui::TSingleInstance::Result::NoAnswer:
        startUi.showMessage(
            "Tallyvane Initialization error",
            "There is another instance of the Tallyvane opened. Please use that instead of starting "
            "a new instance.",
            tv::TIcon::Error);
        return 1;
    case tv::gui::TSingleInstance::Result::First:
        break;
    }

    const QString shareDir = tv::findShareDir();
    QApplication::setWindowIcon(QIcon(QDir(shareDir).filePath(QStringLiteral("tallyvane.svg"))));
    tv::gui::THelp::setHelpFolder(QDir(shareDir).filePath(QStringLiteral("help")));
    tv::TGlobalBlowFish::Create();
    tv::setNumberFormat(tv::gui::numberFormatOf(QLocale()));

    // The inner scope ends the window, ui and password store before TGlobalBlowFish::Destroy runs.
    int rc = 0;
    {
        tv::gui::TMessageBoxes ui;
        std::unique_ptr<tv::gui::IPasswordStore> passwords;
        // Setting the variable picks an in-memory store in place of the desktop keyring.
        if (qEnvironmentVariableIsSet("TALLYVANE_NO_KEYRING"))
            passwords = std::make_unique<tv::gui::TMemoryPasswordStore>(false);
        else
            passwords = std::make_unique<tv::gui::TKeyringPasswordStore>();

        tv::gui::TMainWindow::Options o;
        o.paths.shareDir = shareDir;
        o.paths.dataDir = dataDir;
        o.ui = &ui;
        o.passwords = passwords.get();
        // Only a chosen folder gets its own settings.ini; otherwise the default ini path is used.
        o.settings =
            std::make_unique<tv::TSettings>(ownFolder ? QDir(dataDir).filePath(QStringLiteral("settings.ini"))
                                                      : tv::TSettings::DefaultIniPath(),
                                            tv::TSettings::ApplicationDefaults());
        tv::gui::TMainWindow window(std::move(o));
        // The message boxes take the window as parent once the window exists.
        ui.setParent(&window);
        QObject::connect(&single, &tv::gui::TSingleInstance::raiseRequested, &window,
                         &tv::gui::TMainWindow::bringToFront);
        // The help window must not keep the program alive.
        QObject::connect(&window, &tv::gui::TMainWindow::closed, &app, [] {
            tv::gui::THelp::closeWindow();
            QApplication::quit();
        });

        screenshots.shootScreenSoon();
        // When startUp fails, the program ends with code 1 and no event loop runs.
        if (window.startUp()) {
            screenshots.shoot(window, ui, passwords.get());
            rc = QApplication::exec();
        } else {
            rc = 1;
        }
    }
    tv::TGlobalBlowFish::Destroy();
    return rc;
}
