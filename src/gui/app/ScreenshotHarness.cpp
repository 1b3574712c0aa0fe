/*
 * Adds the four screenshot options to the command line and, when --screenshot is given, pictures
 * the window or a named dialog after start-up and then ends. The constructor must run before the
 * parser processes the arguments. For the name "screen", shootScreenSoon() grabs the whole primary
 * screen after 1.5 s and exits the process at once. Otherwise shoot() applies the optional size
 * and tab, gets the widget from dialogToShoot(), shows it, and after 800 ms saves a picture of
 * that widget alone and closes the window. shoot() returns false when no file was asked for, so
 * the caller can run normally.
 */
#include "gui/app/ScreenshotHarness.h"

#include "core/Cp1252.h"
#include "gui/MainWindow.h"
#include "gui/common/NewStationery.h"
#include "gui/common/ProgressForm.h"
#include "gui/customers/AddCustomerForm.h"
#include "gui/customers/CustomerFindForm.h"
#include "gui/customers/CustomerPage.h"
#include "gui/exchange/ImportCustomersFromDatabaseForm.h"
#include "gui/exchange/MailingListExportForm.h"
#include "gui/import/ImportFileForm.h"
#include "gui/import/ParsingResults.h"
#include "gui/mail/CustomerUnsubscribeForm.h"
#include "gui/settings/OptionsForm.h"
#include "gui/tools/DownloadTimeForm.h"
#include "gui/tools/PromisedToPayForm.h"

#include <QComboBox>
#include <QCommandLineParser>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTimer>

#include <cstdlib>

namespace tv::gui {

namespace {

// The dialog --screenshot-dialog names, made over the started window.
QWidget* dialogToShoot(const QString& name, TMainWindow& window, IUserInterface& ui,
                       IPasswordStore* passwords)
{
    // A name that needs a current application or a customer when none exists, an unknown name and
    // "screen" all fall through to the window itself.
    TApplicationList& list = window.list();
    if (name == QLatin1String("settings"))
        return new TOptionsForm(list, ui, passwords, &window);
    if (name == QLatin1String("mail-settings")) {
        auto* form = new TOptionsForm(list, ui, passwords, &window);
        form->setPage(TOptionsForm::kMailPage);
        return form;
    }
    if (name == QLatin1String("newsletter") && list.CurrentApplication())
        return new TCustomerUnsubscribeForm(window, *list.CurrentApplication());
    if (name == QLatin1String("sending")) {
        // Fixed sample values picture the form in the middle of a run: gauge 2 of 5 with the
        // cancel button visible.
        TProgressForm* progress = window.progressForm();
        progress->setCaption("Sending Mail");
        progress->setLabel("Sending mail 2 of 5");
        progress->setGauge(2, 5);
        progress->cancelButton()->show();
        return progress;
    }
    if (name == QLatin1String("download-time"))
        return new TCalculateDownloadTimeForm(list, ui, {window.applicationSelector()->currentText()}, 0,
                                              &window);
    if (name == QLatin1String("name"))
        return new TNewStationery(&window);
    if (name == QLatin1String("customer") && !list.AllCustomers().empty()) {
        // The form belongs to the customer page and is returned, not made; here it is filled with
        // the first customer.
        TAddCustomerForm& form = window.customerPage().customerForm();
        form.prepareEdit(*list.AllCustomers().front());
        return &form;
    }
    if (name == QLatin1String("new-customer") && list.CurrentApplication()) {
        TAddCustomerForm& form = window.customerPage().customerForm();
        form.clearForAdd();
        form.prepareAdd(list.CurrentApplication()->Name(), list.NewCustomerNumber(0));
        return &form;
    }
    if (name == QLatin1String("import") && list.CurrentApplication())
        return new TImportFileForm(cp1252ToQString(list.CurrentApplication()->Name()), &window);
    if (name == QLatin1String("import-delimited") && list.CurrentApplication())
        return new TImportCustomersFromDatabaseForm(cp1252ToQString(list.CurrentApplication()->Name()),
                                                    &window);
    if (name == QLatin1String("export-customers"))
        return new TMailingListExportForm(TExportKind::Customers, &window);
    if (name == QLatin1String("mailing-list"))
        return new TMailingListExportForm(TExportKind::MailingList, &window);
    // The three counts are fixed sample values for the picture.
    if (name == QLatin1String("results"))
        return new TParsingResults(120, 3, 2, list.Paths().dataDir, &window);
    if (name == QLatin1String("unpaid")) {
        auto* form = new TPromisedToPayForm(list, &window);
        form->fillList();
        return form;
    }
    if (name == QLatin1String("find")) {
        // Runs the find command itself, then pictures the form it uses.
        window.customerPage().FindCustomerExecute();
        return window.customerPage().findForm();
    }
    return &window;
}

} // namespace

TScreenshotHarness::TScreenshotHarness(QCommandLineParser& parser)
    : m_parser(parser),
      m_file(QStringLiteral("screenshot"),
             QStringLiteral("Save a picture of the window to FILE after start-up and quit."),
             QStringLiteral("FILE")),
      m_size(QStringLiteral("window-size"), QStringLiteral("Window size WIDTHxHEIGHT for --screenshot."),
             QStringLiteral("SIZE")),
      m_tab(QStringLiteral("screenshot-tab"), QStringLiteral("Tab to show for --screenshot (0 to 7)."),
            QStringLiteral("N")),
      m_dialog(QStringLiteral("screenshot-dialog"),
               QStringLiteral(
                   "Dialog to picture for --screenshot: settings, download-time, name, customer, "
                   "new-customer, import, import-delimited, export-customers, mailing-list, results, unpaid, "
                   "find, mail-settings, newsletter, sending or screen."),
               QStringLiteral("NAME"))
{
    parser.addOptions({m_file, m_size, m_tab, m_dialog});
}

void TScreenshotHarness::shootScreenSoon()
{
    // Does nothing unless a file is given and the dialog name is "screen".
    if (!m_parser.isSet(m_file) || m_parser.value(m_dialog) != QLatin1String("screen"))
        return;
    QTimer::singleShot(1500, [file = m_parser.value(m_file)] {
        // A window id of 0 makes grabWindow() take the whole screen.
        QGuiApplication::primaryScreen()->grabWindow(0).save(file);
        // Ends the process at once with status 0; the normal shutdown does not run.
        std::quick_exit(0);
    });
}

bool TScreenshotHarness::shoot(TMainWindow& window, IUserInterface& ui, IPasswordStore* passwords)
{
    if (!m_parser.isSet(m_file))
        return false;
    // "1024x768" splits into two parts and resizes to 1024 by 768; any other number of parts keeps
    // the size, and a non-number part becomes 0.
    const QStringList size = m_parser.value(m_size).split(QLatin1Char('x'));
    if (size.size() == 2)
        window.resize(size[0].toInt(), size[1].toInt());
    if (m_parser.isSet(m_tab))
        window.pageControl()->setCurrentIndex(m_parser.value(m_tab).toInt());
    QWidget* shown = dialogToShoot(m_parser.value(m_dialog), window, ui, passwords);
    shown->show();
    // The delay gives the window and the dialog time to lay out and paint; the timer belongs to
    // the window, so it does not fire once the window is gone.
    QTimer::singleShot(800, &window, [&window, shown, file = m_parser.value(m_file)] {
        shown->grab().save(file);
        window.close();
    });
    return true;
}

} // namespace tv::gui
