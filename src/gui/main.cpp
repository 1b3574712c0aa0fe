#include "core/Cp1252.h"
#include "core/Settings.h"
#include "core/ShareDir.h"
#include "gui/AddCustomerForm.h"
#include "gui/CustomerFindForm.h"
#include "gui/DownloadTimeForm.h"
#include "gui/Help.h"
#include "gui/MainWindow.h"
#include "gui/MessageBoxes.h"
#include "gui/NewStationery.h"
#include "gui/OptionsForm.h"
#include "gui/PasswordStore.h"
#include "gui/SingleInstance.h"
#include "gui/import/CustomerImportForm.h"
#include "gui/import/ParsingResults.h"
#include "gui/tools/PromisedToPayForm.h"

#include <QApplication>
#include <QComboBox>
#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QScreen>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>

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
    const QCommandLineOption screenshotOption(
        QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the window to FILE after start-up and quit."),
        QStringLiteral("FILE"));
    const QCommandLineOption sizeOption(QStringLiteral("window-size"),
                                        QStringLiteral("Window size WIDTHxHEIGHT for --screenshot."),
                                        QStringLiteral("SIZE"));
    const QCommandLineOption dialogOption(
        QStringLiteral("screenshot-dialog"),
        QStringLiteral(
            "Dialog to picture for --screenshot: settings, download-time, name, customer, new-customer, "
            "import, results, unpaid, find or screen."),
        QStringLiteral("NAME"));
    const QCommandLineOption tabOption(QStringLiteral("screenshot-tab"),
                                       QStringLiteral("Tab to show for --screenshot (0 to 7)."),
                                       QStringLiteral("N"));
    parser.addOptions({dataDirOption, screenshotOption, sizeOption, tabOption, dialogOption});
    parser.process(app);

    QString dataDir = parser.value(dataDirOption);
    if (dataDir.isEmpty())
        dataDir = QFile::decodeName(qgetenv("TALLYVANE_DATA_DIR"));
    // A chosen working folder keeps its settings with it (portable use, tests).
    const bool ownFolder = !dataDir.isEmpty();
    if (!ownFolder)
        dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    dataDir = QFileInfo(dataDir).absoluteFilePath();
    tv::gui::TMessageBoxes startUi;
    if (!QDir().mkpath(dataDir)) {
        startUi.showMessage("Tallyvane Initialization error",
                            "The folder " + dataDir.toStdString() + " cannot be created.", tv::TIcon::Error);
        return 1;
    }

    tv::gui::TSingleInstance single(dataDir);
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

    int rc = 0;
    {
        tv::gui::TMessageBoxes ui;
        std::unique_ptr<tv::gui::IPasswordStore> passwords;
        if (qEnvironmentVariableIsSet("TALLYVANE_NO_KEYRING"))
            passwords = std::make_unique<tv::gui::TMemoryPasswordStore>(false);
        else
            passwords = std::make_unique<tv::gui::TKeyringPasswordStore>();

        tv::gui::TForm1::Options o;
        o.paths.shareDir = shareDir;
        o.paths.dataDir = dataDir;
        o.ui = &ui;
        o.passwords = passwords.get();
        o.settings =
            std::make_unique<tv::TSettings>(ownFolder ? QDir(dataDir).filePath(QStringLiteral("settings.ini"))
                                                      : tv::TSettings::DefaultIniPath(),
                                            tv::TSettings::ApplicationDefaults());
        tv::gui::TForm1 window(std::move(o));
        ui.setParent(&window);
        QObject::connect(&single, &tv::gui::TSingleInstance::raiseRequested, &window,
                         &tv::gui::TForm1::bringToFront);
        // The help window must not keep the program alive.
        QObject::connect(&window, &tv::gui::TForm1::closed, &app, [] {
            tv::gui::THelp::closeWindow();
            QApplication::quit();
        });

        if (parser.isSet(screenshotOption) && parser.value(dialogOption) == QLatin1String("screen")) {
            // The whole screen a moment after start, whatever dialog is up
            // (a first start waits in its name dialog); then end at once.
            QTimer::singleShot(1500, [file = parser.value(screenshotOption)] {
                QGuiApplication::primaryScreen()->grabWindow(0).save(file);
                std::quick_exit(0);
            });
        }
        if (window.startUp()) {
            if (parser.isSet(screenshotOption)) {
                const QStringList size = parser.value(sizeOption).split(QLatin1Char('x'));
                if (size.size() == 2)
                    window.resize(size[0].toInt(), size[1].toInt());
                if (parser.isSet(tabOption))
                    window.pageControl()->setCurrentIndex(parser.value(tabOption).toInt());
                QWidget* shown = &window;
                const QString dialog = parser.value(dialogOption);
                if (dialog == QLatin1String("settings"))
                    shown = new tv::gui::TOptionsForm(window.list(), ui, passwords.get(), &window);
                else if (dialog == QLatin1String("download-time"))
                    shown = new tv::gui::TCalculateDownloadTimeForm(
                        window.list(), ui, {window.applicationSelector()->currentText()}, 0, &window);
                else if (dialog == QLatin1String("name"))
                    shown = new tv::gui::TNewStationery(&window);
                else if (dialog == QLatin1String("customer") && !window.list().AllCustomers().empty()) {
                    auto& form = window.customerForm();
                    form.prepareEdit(*window.list().AllCustomers().front());
                    shown = &form;
                } else if (dialog == QLatin1String("new-customer") && window.list().CurrentApplication()) {
                    auto& form = window.customerForm();
                    form.clearForAdd();
                    form.prepareAdd(window.list().CurrentApplication()->Name(),
                                    window.list().NewCustomerNumber(0));
                    shown = &form;
                } else if (dialog == QLatin1String("import") && window.list().CurrentApplication())
                    shown = new tv::gui::TCustomerImportForm(
                        tv::cp1252ToQString(window.list().CurrentApplication()->Name()), &window);
                else if (dialog == QLatin1String("results"))
                    shown = new tv::gui::TParsingResults(120, 3, 2, dataDir, &window);
                else if (dialog == QLatin1String("unpaid")) {
                    auto* form = new tv::gui::TPromisedToPayForm(window.list(), &window);
                    form->fillList();
                    shown = form;
                } else if (dialog == QLatin1String("find")) {
                    window.FindCustomerExecute();
                    shown = window.findForm();
                }
                shown->show();
                QTimer::singleShot(800, &window, [&window, shown, file = parser.value(screenshotOption)] {
                    shown->grab().save(file);
                    window.close();
                });
            }
            rc = QApplication::exec();
        } else {
            rc = 1;
        }
    }
    tv::TGlobalBlowFish::Destroy();
    return rc;
}
