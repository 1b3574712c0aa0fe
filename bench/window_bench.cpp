// Times what the user waits for in the real main window (offscreen) on a
// database of 200,000 customers in 4 applications: every single-customer
// command from the press of OK to the window being ready again, undo, a
// 2-customer import, the autosave's share of the window's time, sorting all
// rows by every column, the "Show:" switch, closing, and the memory after a
// delete, undo and import against the memory after start-up.

#include "BenchSupport.h"
#include "CustomerGenerator.h"

#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/Settings.h"
#include "core/ShareDir.h"
#include "core/SharewareApp.h"
#include "gui/MainWindow.h"
#include "gui/customers/AddCustomerForm.h"
#include "gui/customers/CopyCustomerForm.h"
#include "gui/customers/CustomerPage.h"
#include "gui/customers/CustomerTree.h"
#include "gui/import/ImportFileForm.h"
#include "gui/import/ParsingResults.h"
#include "gui/settings/PasswordStore.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

constexpr int kApplications = 4;
constexpr int kCustomers = 200000;
constexpr double kCommandTargetMs = 300.0;
constexpr double kSortTargetMs = 500.0;
// The resident memory after the edits, divided by that after start-up, must stay strictly below
// this. With 400 MB at start-up, 590 MB gives 1.475 and is met, while 600 MB gives exactly 1.5 and
// is missed.
constexpr double kMemoryTargetRatio = 1.5;

using bench::Clock;
using bench::msSince;

// Confirms every question, as the user who asked for the command does.
class TConfirmingUserInterface : public tv::IUserInterface
{
public:
    void showMessage(const std::string& title, const std::string& text, tv::TIcon) override
    {
        // Any message is printed so it shows in the output instead of waiting for a click.
        std::printf("  (message: %s: %s)\n", title.c_str(), text.c_str());
    }
    tv::TAnswer ask(const std::string&, const std::string&, tv::TIcon, unsigned) override
    {
        // Every question gets Yes, whatever its buttons.
        return tv::TAnswer::Yes;
    }
};

// Runs `act` on the next modal window of type T as soon as it is up.
template <typename T> void whenModal(std::function<void(T*)> act)
{
    // A timer fires only while an event loop runs, here the loop of the dialog the command opens.
    // The watcher must therefore be set before the command is triggered. Until a modal widget of
    // type T is active, it reschedules itself every millisecond with the same act, with no limit
    // on retries.
    QTimer::singleShot(1, [act = std::move(act)]() mutable {
        if (auto* w = qobject_cast<T*>(QApplication::activeModalWidget()))
            act(w);
        else
            whenModal<T>(std::move(act));
    });
}

// Two orders as a payment service mails them.
QByteArray twoOrders()
{
    // The two orders differ only in first name and mail address. Lines end in CR LF, and a blank
    // line ends each order.
    QByteArray all;
    for (const char* who : {"anna", "bert"}) {
        all +=
            "*** Transaction Identification ***\r\nRegNow OrderID: RN-1\r\nDate: Tue Mar 05 10:11:12 2002\r\n"
            "Product Name: Product 1\r\nQuantity: 1\r\nSubTotal: $19.95\r\nTotal: $19.95\r\nRegcode: R-1\r\n"
            "*** Customer Information ***\r\nFirst Name: ";
        all += who;
        all += "\r\nLast Name: Imported\r\nAddress1: 1 High Street\r\nAddress2: \r\nCity: London\r\n"
               "State/Province: \r\nZip/Postal Code: SW1A 1AA\r\nCountry: UK\r\nPhone: +44 20 7946 0000\r\n"
               "Email Address: ";
        all += who;
        all += "@example.com\r\nHeard About: a friend\r\n\r\n";
    }
    return all;
}

class TWindowBench
{
public:
    // Keeps a reference to the window's customer tree, so the window must outlive this object.
    TWindowBench(tv::gui::TMainWindow& w) : m_w(w), m_tree(*w.customerPage().customerTree()) {}

    void settle()
    {
        QApplication::processEvents();
        // Paints the tree at once between two event rounds, so every timing includes drawing the
        // rows.
        m_tree.viewport()->repaint();
        QApplication::processEvents();
    }

    void select(const tv::TKunde* c)
    {
        // Selecting is settled outside any clock, so a following command is timed on its own.
        m_tree.SelectCustomer(c);
        settle();
    }

    // Triggers the command and times it to the window being ready again;
    // with a dialog, from the press of its OK on.
    double command(tv::gui::TCommand::Id id, Clock::time_point* okPressed = nullptr)
    {
        const auto start = Clock::now();
        m_w.action(id)->trigger();
        settle();
        // When a dialog handler has recorded when OK was pressed, the time counts from then and
        // filling in the dialog is left out. A default time_point means no OK was recorded, and
        // the time runs from the trigger.
        return msSince(okPressed && *okPressed != Clock::time_point() ? *okPressed : start);
    }

    double addCustomer(const QString& lastName)
    {
        Clock::time_point ok;
        // The handler sets ok by reference while command() is still running inside the dialog's
        // loop, so ok is filled before command() reads it.
        whenModal<tv::gui::TAddCustomerForm>([&](tv::gui::TAddCustomerForm* form) {
            form->lastNameEdit()->setText(lastName);
            form->newsletterBox()->setChecked(false);
            ok = Clock::now();
            form->okButton()->click();
        });
        return command(tv::gui::TCommand::AddCustomer, &ok);
    }

    double editCustomer(const QString& firstName)
    {
        Clock::time_point ok;
        whenModal<tv::gui::TAddCustomerForm>([&](tv::gui::TAddCustomerForm* form) {
            form->firstNameEdit()->setText(firstName);
            ok = Clock::now();
            form->okButton()->click();
        });
        return command(tv::gui::TCommand::EditCustomer, &ok);
    }

    double copyCustomer()
    {
        Clock::time_point ok;
        whenModal<tv::gui::TCopyCustomerForm>([&](tv::gui::TCopyCustomerForm* form) {
            ok = Clock::now();
            static_cast<QDialog*>(form)->accept();
        });
        return command(tv::gui::TCommand::CopyCustomer, &ok);
    }

    // Returns the time from pressing OK on the import form to the results dialog being up. The
    // command's own figure is discarded.
    double importFile(const QString& path)
    {
        Clock::time_point ok;
        Clock::time_point shown;
        // Both watchers are set before the command runs. Each polls for its own dialog type, so
        // the second waits until the results dialog appears.
        whenModal<tv::gui::TImportFileForm>([&](tv::gui::TImportFileForm* form) {
            form->fileEdit()->setText(path);
            ok = Clock::now();
            form->okButton()->click();
        });
        whenModal<tv::gui::TParsingResults>([&](tv::gui::TParsingResults* results) {
            shown = Clock::now();
            results->accept();
        });
        command(tv::gui::TCommand::ImportFromFile);
        return std::chrono::duration<double, std::milli>(shown - ok).count();
    }

private:
    tv::gui::TMainWindow& m_w;
    tv::gui::TCustomerTree& m_tree;
};

const tv::TKunde* findByLastName(const tv::TApplicationList& list, const std::string& name)
{
    // A linear search over every customer that returns the first match, or nullptr when none has
    // the name.
    for (const tv::TKunde* c : list.AllCustomers())
        if (c->LastName() == name)
            return c;
    return nullptr;
}

void reportMemory(const char* what, long kb)
{
    // Converts kB to MB: 524288 kB prints as 512.0 MB.
    std::printf("  %-46s %9.1f MB\n", what, static_cast<double>(kb) / 1024.0);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication qapp(argc, argv);
    // Figures appear as they are measured, also into a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // "--customers N": a smaller database, for a quick look in a debug build.
    int customers = kCustomers;
    const QStringList args = QApplication::arguments();
    // Index 0 is the program itself, so the option must come later and have a value after it.
    // toInt() gives 0 for a value that is not a number.
    if (const auto i = args.indexOf(QStringLiteral("--customers")); i > 0 && i + 1 < args.size())
        customers = args.at(i + 1).toInt();
    tv::TGlobalBlowFish::Create();
    QTemporaryDir dir;
    tv::TPaths paths;
    paths.shareDir = tv::findShareDir();
    paths.dataDir = dir.path();

    auto start = Clock::now();
    {
        tv::TApplicationList::Options o;
        o.paths = paths;
        tv::TApplicationList list(std::move(o));
        bench::fillCustomers(list, kApplications, customers);
        std::string error;
        if (!list.SaveToFile(paths.dataFile(QStringLiteral("AutoSave.zov")), &error)) {
            std::printf("The database could not be written: %s\n", error.c_str());
            return 2;
        }
    }
    std::printf("Main window: %d customers in %d applications (made and saved in %.0f ms)\n", customers,
                kApplications, msSince(start));

    TConfirmingUserInterface ui;
    tv::gui::TMemoryPasswordStore passwords(false);
    tv::gui::TMainWindow::Options o;
    o.paths = paths;
    o.ui = &ui;
    o.passwords = &passwords;
    o.settings = std::make_unique<tv::TSettings>(QDir(dir.path()).filePath(QStringLiteral("settings.ini")),
                                                 tv::TSettings::ApplicationDefaults());
    // A returning user: no tutorial, no review of unpaid orders in the way.
    o.settings->Set("1", tv::kSetStartCount);
    o.settings->Set("0", tv::kSetShowUnpaidAtStart);
    start = Clock::now();
    tv::gui::TMainWindow w(std::move(o));
    w.resize(1366, 768);
    if (!w.startUp())
        return 2;
    // The autosave's timers stay out of the other figures; its own is below.
    w.autosave().setIntervals(3600000, 3600000);
    TWindowBench b(w);
    b.settle();
    std::printf("  %-46s %9.1f ms\n", "start-up: load and show", msSince(start));
    // The baseline of the memory ratio, taken once start-up has settled.
    const long rssStart = bench::statusKb("VmRSS");

    tv::TApplicationList& list = w.list();
    tv::gui::TCustomerPage& page = w.customerPage();
    using C = tv::gui::TCommand;

    bench::reportTime("add a customer", b.addCustomer(QStringLiteral("Benchmark")), kCommandTargetMs);
    // The customer just added is found by name and selected, so the edit, copy and registration
    // below all act on it.
    const tv::TKunde* added = findByLastName(list, "Benchmark");
    b.select(added);
    bench::reportTime("edit a customer", b.editCustomer(QStringLiteral("Edited")), kCommandTargetMs);
    bench::reportTime("copy a customer", b.copyCustomer(), kCommandTargetMs);
    b.select(added);
    bench::reportTime("set a customer to registered", b.command(C::SetToRegistered), kCommandTargetMs);
    // A different customer is deleted; the undo that follows brings it back before memory is
    // measured.
    b.select(list.CurrentApplication()->GetCustomer(100));
    bench::reportTime("delete a customer", b.command(C::DeleteSelectedCustomers), kCommandTargetMs);
    bench::reportTime("undo the delete", b.command(C::Undo), kCommandTargetMs);

    const QString orders = dir.filePath(QStringLiteral("orders.txt"));
    {
        QFile f(orders);
        if (!f.open(QIODevice::WriteOnly) || f.write(twoOrders()) < 0)
            return 2;
    }
    bench::reportTime("import a file of 2 customers", b.importFile(orders), kCommandTargetMs);
    const long rssCycle = bench::statusKb("VmRSS");

    // The import's own save first; then one change, saved as the debounced
    // save would save it.
    w.autosave().waitForWrite();
    b.settle();
    b.select(list.CurrentApplication()->GetCustomer(200));
    b.editCustomer(QStringLiteral("Saved"));
    if (!w.autosave().dirty())
        std::printf("  (the change to save did not mark the database changed)\n");
    start = Clock::now();
    // Only the window's part of the save is on this clock; the worker's writing is timed
    // separately just below.
    w.saveNow();
    b.settle();
    bench::reportTime("save after a change: the window's part", msSince(start), kCommandTargetMs);
    start = Clock::now();
    w.autosave().waitForWrite();
    std::printf("  %-46s %9.1f ms    (on the worker)\n", "save: check, backup, flush, rename",
                msSince(start));

    // Sorting all rows: the "Show:" switch first.
    start = Clock::now();
    // Switching to all customers makes the sorts below cover the rows of all four applications.
    page.allCustomersSwitch()->click();
    b.settle();
    bench::reportTime("\"Show:\" all customers", msSince(start), kCommandTargetMs);
    QHeaderView* header = page.customerTree()->header();
    double worst = 0;
    int worstColumn = 0;
    // Column 0 is skipped and hidden columns are left out. The signal is emitted as a click on the
    // header would emit it, and the slowest column is remembered by its index.
    for (int column = 1; column < tv::gui::kCustomerColumnCount; ++column) {
        if (header->isSectionHidden(column))
            continue;
        start = Clock::now();
        emit header->sectionClicked(column);
        b.settle();
        const double ms = msSince(start);
        if (ms > worst) {
            worst = ms;
            worstColumn = column;
        }
    }
    const std::string what =
        "sort all rows, slowest column (" + tv::gui::customerColumnCaption(worstColumn).toStdString() + ")";
    bench::reportTime(what.c_str(), worst, kSortTargetMs);
    start = Clock::now();
    page.onlyCurrentSwitch()->click();
    b.settle();
    bench::reportTime("\"Show:\" only the current application", msSince(start), kCommandTargetMs);

    reportMemory("memory after start-up (RSS)", rssStart);
    reportMemory("memory after delete, undo, import (RSS)", rssCycle);
    const double ratio = static_cast<double>(rssCycle) / static_cast<double>(rssStart);
    const bool memoryOk = ratio < kMemoryTargetRatio;
    // The miss is added to the same count reportTime() keeps, so it also sets the exit code.
    if (!memoryOk)
        ++bench::missedTargets();
    std::printf("  %-46s %9.2f x     target < %6.2f x    %s\n", "memory growth", ratio, kMemoryTargetRatio,
                memoryOk ? "OK" : "MISSED");

    // Leaves an unsaved change, so closing has a change to deal with. Any question asked on close
    // is answered Yes by the confirming interface.
    b.addCustomer(QStringLiteral("Unsaved"));
    start = Clock::now();
    w.close();
    std::printf("  %-46s %9.1f ms\n", "close with a change unsaved", msSince(start));

    tv::TGlobalBlowFish::Destroy();
    std::printf("%s\n", bench::missedTargets() ? "Some targets MISSED." : "All targets met.");
    return bench::missedTargets() ? 1 : 0;
}
