/*
 * Drives the main window's customer commands the way a user does: adding, editing, copying,
 * deleting, setting to registered, undoing, importing from a file, the clipboard or a drop, and
 * the unpaid review at start-up. Each test builds a TGuiFixture, starts a window on one
 * application, puts customers straight into it with addCustomer and rebuilds the customer list so
 * the tree shows them. Before triggering a command it queues a whenModal handler, because the
 * command's dialog is modal and only that handler fills it in and closes it. Questions are
 * answered from f.ui.answers, and messages are collected in f.ui.messages for the checks.
 */
#include "GuiTestSupport.h"

#include "core/Clock.h"
#include "core/DatabaseFile.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "gui/common/ProgressForm.h"
#include "gui/customers/AddCustomerForm.h"
#include "gui/customers/CopyCustomerForm.h"
#include "gui/customers/CustomerTree.h"
#include "gui/import/ImportFileForm.h"
#include "gui/import/ParsingResults.h"
#include "gui/import/SingleNotificationForm.h"
#include "gui/tools/PromisedToPayForm.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QDropEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <functional>

using namespace tv;
using namespace tv::gui;
using namespace tv::gui::test;

namespace {

// Reads a sample order from the import fixtures folder; it gives an empty array when the file
// cannot be opened, so a caller that checks isEmpty stops on a missing fixture instead of
// importing nothing.
QByteArray fixture(const char* name)
{
    QFile f(QStringLiteral(TALLYVANE_IMPORT_FIXTURES "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Builds a customer with one licence at 1995 cents, hands ownership to the application and returns
// the pointer AddCustomer gives back. This goes past the window's commands, so callers rebuild the
// customer list before the tree shows the new entry.
TKunde* addCustomer(TSharewareApp* app, const char* first, const char* last, const char* email,
                    const char* number)
{
    auto c = std::make_unique<TKunde>(app);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMail(email);
    c->SetCustomerNumber(number);
    c->SetLicenses(1);
    c->SetPriceCents(1995);
    return app->AddCustomer(std::move(c));
}

} // namespace

class GuiCustomerCommandsTest : public QObject
{
    Q_OBJECT

private slots:
    // Every test sees the same today, 13 Dec 2026 at 10:00; the unpaid review test depends on it
    // to treat 12 Dec as overdue and 13 Dec as due but not yet overdue.
    void init() { TClock::setFixed(QDateTime(QDate(2026, 12, 13), QTime(10, 0))); }
    // Passes an empty QDateTime after each test, so the fixed time set in init does not carry over
    // unchanged into code that runs outside these tests.
    void cleanup() { TClock::setFixed(QDateTime()); }

    // Undo puts back the very bytes the database had before the command,
    // whether it was saved before the command or changed since the last save,
    // and the list shows the customers as they are again.
    void undoRestoresTheDatabaseAsItWas_data()
    {
        // Five commands times two states give ten rows, each named like "delete, changed", so a
        // failure names the command and whether the database was saved first.
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("saved");
        for (const char* command : {"add", "edit", "delete", "copy", "import"})
            for (const bool saved : {true, false})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(
                    QLatin1String(command), saved ? QStringLiteral("saved") : QStringLiteral("changed"))))
                    << QString::fromLatin1(command) << saved;
    }

    void undoRestoresTheDatabaseAsItWas()
    {
        QFETCH(QString, command);
        QFETCH(bool, saved);
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("PocketTally"));
        // Hour-long intervals keep the autosave from writing on its own; in the saved case only
        // the explicit saveNow writes.
        w->autosave().setIntervals(3600000, 3600000);
        // A second application is needed so that the copy command has somewhere to copy to, since
        // its dialog offers every application but the customer's own.
        w->list().AddApplication("Other");
        // Refreshed after AddApplication so the window's selectors include the new application.
        w->refreshSelectors();
        TSharewareApp* app = w->list().CurrentApplication();
        addCustomer(app, "Ann", "Lee", "ann@example.com", "121326-1");
        TKunde* bob = addCustomer(app, "Bob", "Ray", "bob@example.com", "121326-2");
        addCustomer(app, "Cy", "Orr", "cy@example.com", "121326-3");
        w->customerPage().RebuildCustomerList();
        // Saved: write and wait so nothing is pending. Changed: mark the database changed without
        // writing. Undo must give back the same bytes in both cases.
        if (saved) {
            w->saveNow();
            w->autosave().waitForWrite();
            QVERIFY(!w->autosave().dirty());
        } else {
            w->changed();
            QVERIFY(w->autosave().dirty());
        }
        // The snapshot of the whole database taken after the setup and before the command; undo is
        // checked against it byte for byte.
        const std::string before = TDatabaseFile::Image(w->list(), false);
        // Bob is selected so that edit, delete and copy act on him; add and import do not depend
        // on the selection.
        w->customerPage().customerTree()->SelectCustomer(bob);

        if (command == QLatin1String("add")) {
            whenModal<TAddCustomerForm>([](TAddCustomerForm* form) {
                form->lastNameEdit()->setText(QStringLiteral("New"));
                form->newsletterBox()->setChecked(false);
                form->okButton()->click();
            });
            w->action(QStringLiteral("AddCustomer"))->trigger();
        } else if (command == QLatin1String("edit")) {
            whenModal<TAddCustomerForm>([](TAddCustomerForm* form) {
                form->firstNameEdit()->setText(QStringLiteral("Robert"));
                form->okButton()->click();
            });
            w->action(QStringLiteral("EditCustomer"))->trigger();
        } else if (command == QLatin1String("delete")) {
            // The delete command asks first; this queued Yes lets it go ahead.
            f.ui.answers.push_back(TAnswer::Yes);
            w->action(QStringLiteral("DeleteSelectedCustomers"))->trigger();
        } else if (command == QLatin1String("copy")) {
            whenModal<TCopyCustomerForm>(
                [](TCopyCustomerForm* form) { static_cast<QDialog*>(form)->accept(); });
            w->action(QStringLiteral("CopyCustomer"))->trigger();
        } else {
            // The same order twice, the second with a different buyer's address, so the file holds
            // two orders that differ only in the e-mail.
            QByteArray orders = fixture("01-register-now.txt");
            // The copy of orders is made before replace, so the first order keeps its address and
            // only the appended one changes.
            orders += "\r\n" + QByteArray(orders).replace("mary@example.co.uk", "second@example.com");
            const QString path = f.dir.filePath(QStringLiteral("orders.txt"));
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(orders);
            file.close();
            whenModal<TImportFileForm>([path](TImportFileForm* dlg) {
                dlg->fileEdit()->setText(path);
                dlg->okButton()->click();
            });
            // Queued after the file dialog's handler: the import first asks for the file, then
            // shows its results, and each dialog needs its own handler.
            whenModal<TParsingResults>([](TParsingResults* dlg) { dlg->accept(); });
            w->action(QStringLiteral("ImportFromFile"))->trigger();
        }
        // The command must have changed the database, otherwise the undo check below would pass
        // without proving anything.
        QVERIFY(TDatabaseFile::Image(w->list(), false) != before);
        QVERIFY(w->action(QStringLiteral("Undo"))->isEnabled());
        w->action(QStringLiteral("Undo"))->trigger();
        QVERIFY(TDatabaseFile::Image(w->list(), false) == before);
        // The rows show the customers as they are again, whichever way the undo went.
        QAbstractItemModel* rows = w->customerPage().customerTree()->model();
        // Reads the first-name column of each row and sorts it, so the check does not depend on
        // the order the tree lists the customers in.
        QStringList shown;
        for (int row = 0; row < rows->rowCount(); ++row)
            shown << rows->index(row, kColFirstName).data().toString();
        shown.sort();
        QCOMPARE(shown, (QStringList{QStringLiteral("Ann"), QStringLiteral("Bob"), QStringLiteral("Cy")}));
    }

    // The application has a price of 1995 cents, yet an unregistered customer stores 0 cents and
    // no keys, still gets a customer number, and ends up selected with Undo and Edit enabled.
    void addingAnUnregisteredCustomerStoresNoPriceAndSelectsHim()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* app = w->list().CurrentApplication();
        app->Details().SetPriceUSCents("1995");
        bool disabled = false;
        whenModal<TAddCustomerForm>([&](TAddCustomerForm* form) {
            form->firstNameEdit()->setText(QStringLiteral("Ann"));
            form->lastNameEdit()->setText(QStringLiteral("Lee"));
            form->newsletterBox()->setChecked(false);
            form->statusCombo()->setCurrentIndex(kStatusUnregistered);
            // Read while the dialog is still open: choosing the unregistered status must already
            // have disabled both the licences and the price fields before OK is clicked.
            disabled = !form->licensesEdit()->isEnabled() && !form->priceUnitsEdit()->isEnabled();
            form->okButton()->click();
        });
        w->action(QStringLiteral("AddCustomer"))->trigger();
        QVERIFY(disabled);
        QCOMPARE(app->CustomerCount(), std::size_t{1});
        const TKunde* c = app->GetCustomer(0);
        QCOMPARE(c->FirstName(), std::string("Ann"));
        QCOMPARE(c->Status(), int(kStatusUnregistered));
        QCOMPARE(c->PriceCents(), 0);
        QCOMPARE(c->RegistrationKeys(), std::string());
        QVERIFY(!c->CustomerNumber().empty());
        QCOMPARE(w->customerPage().customerTree()->selectedCustomer(), c);
        QVERIFY(w->action(QStringLiteral("Undo"))->isEnabled());
        QVERIFY(w->action(QStringLiteral("EditCustomer"))->isEnabled());
    }

    // Apply adds the customer and opens the dialog again for the next one; the second handler is
    // queued before Apply is clicked, and its reject ends the loop, so exactly one customer is
    // stored.
    void applyAddsAndOpensTheDialogAgain()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        whenModal<TAddCustomerForm>([&](TAddCustomerForm* form) {
            form->lastNameEdit()->setText(QStringLiteral("First"));
            form->newsletterBox()->setChecked(false);
            form->applyButton()->click();
            whenModal<TAddCustomerForm>([](TAddCustomerForm* again) {
                // The personal fields start empty for the next customer.
                QVERIFY(again->lastNameEdit()->text().isEmpty());
                again->reject();
            });
        });
        w->action(QStringLiteral("AddCustomer"))->trigger();
        QCOMPARE(w->list().CurrentApplication()->CustomerCount(), std::size_t{1});
    }

    // The same person (same names, e-mail and number) is in Alpha and in Beta. Editing the Alpha
    // entry changes the e-mail in both entries but the price only in Alpha: 25 units and 0 cents
    // give 2500 cents, while Beta keeps 1995.
    void editingChangesPersonalDataInEveryEntryAndPriceInOne()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        TSharewareApp* beta = w->list().AddApplication("Beta");
        TKunde* a = addCustomer(alpha, "Eve", "Ray", "eve@example.com", "121326-1");
        TKunde* b = addCustomer(beta, "Eve", "Ray", "eve@example.com", "121326-1");
        addCustomer(beta, "Other", "Person", "other@example.com", "121326-2");
        w->customerPage().RebuildCustomerList();
        w->customerPage().customerTree()->SelectCustomer(a);
        whenModal<TAddCustomerForm>([](TAddCustomerForm* form) {
            // Apply is disabled when the dialog edits an existing customer, since it only serves
            // adding one after another.
            QVERIFY(!form->applyButton()->isEnabled());
            form->emailEdit()->setText(QStringLiteral("eve@new.example.com"));
            form->priceUnitsEdit()->setValue(25);
            form->priceCentEdit()->setValue(0);
            form->okButton()->click();
        });
        w->action(QStringLiteral("EditCustomer"))->trigger();
        QCOMPARE(a->EMail(), std::string("eve@new.example.com"));
        QCOMPARE(b->EMail(), std::string("eve@new.example.com"));
        QCOMPARE(a->PriceCents(), 2500);
        QCOMPARE(b->PriceCents(), 1995);
        QCOMPARE(w->customerPage().customerTree()->selectedCustomer(), a);
        QVERIFY(f.ui.messages.empty());
    }

    // Beta costs 1000 cents, so copying with two licences gives 2 × 1000 = 2000 cents, registered,
    // with the original's customer number. A second copy to Beta is refused with a message and the
    // dialog comes back.
    void copyingTwiceToTheSameApplicationIsRefusedTheSecondTime()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        TSharewareApp* beta = w->list().AddApplication("Beta");
        beta->Details().SetPriceUSCents("1000");
        TKunde* c = addCustomer(alpha, "Sam", "Hill", "sam@example.com", "121326-1");
        w->customerPage().RebuildCustomerList();

        // Selects the customer again each time, since the command works on the current selection.
        const auto copyOnce = [&](bool expectRefusal) {
            w->customerPage().customerTree()->SelectCustomer(c);
            whenModal<TCopyCustomerForm>([&, expectRefusal](TCopyCustomerForm* dlg) {
                QCOMPARE(dlg->applicationCombo()->count(), 1); // every application but the customer's own
                dlg->licensesEdit()->setText(QStringLiteral("2"));
                static_cast<QDialog*>(dlg)->accept();
                // After a refusal the copy dialog opens again; rejecting it ends the command so
                // trigger can return.
                if (expectRefusal)
                    whenModal<TCopyCustomerForm>(
                        [](TCopyCustomerForm* again) { static_cast<QDialog*>(again)->reject(); });
            });
            w->action(QStringLiteral("CopyCustomer"))->trigger();
        };
        copyOnce(false);
        QCOMPARE(beta->CustomerCount(), std::size_t{1});
        const TKunde* copy = beta->GetCustomer(0);
        QCOMPARE(copy->CustomerNumber(), c->CustomerNumber());
        QCOMPARE(copy->Licenses(), 2);
        QCOMPARE(copy->PriceCents(), 2000);
        QCOMPARE(copy->Status(), int(kStatusRegistered));
        QVERIFY(f.ui.messages.empty());

        copyOnce(true);
        QCOMPARE(beta->CustomerCount(), std::size_t{1});
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        QVERIFY(QString::fromStdString(f.ui.messages[0].text)
                    .startsWith(QStringLiteral("This customer is already entered as a customer for Beta.")));
    }

    // Five customers with last names "0" to "4" and numbers 121326-1 to 121326-5, all selected.
    // The first try ends without deleting; the question must name the count.
    void deletingAsksFirstAndRemovesEverySelectedEntry()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        for (int i = 0; i < 5; ++i)
            addCustomer(alpha, "N", std::to_string(i).c_str(), "",
                        ("121326-" + std::to_string(i + 1)).c_str());
        w->customerPage().RebuildCustomerList();
        w->customerPage().customerTree()->selectAll();
        QCOMPARE(w->customerPage().customerTree()->selectedCount(), 5);

        w->action(QStringLiteral("DeleteSelectedCustomers"))->trigger(); // answered No
        QCOMPARE(alpha->CustomerCount(), std::size_t{5});
        QCOMPARE(
            f.ui.questions.back().text,
            std::string("You are about to delete 5 customer entries from the database. Do you really want to "
                        "proceed?"));

        // Only with a Yes queued does the second try delete all five and empty the tree.
        f.ui.answers.push_back(TAnswer::Yes);
        w->action(QStringLiteral("DeleteSelectedCustomers"))->trigger();
        QCOMPARE(alpha->CustomerCount(), std::size_t{0});
        QCOMPARE(w->customerPage().customerTree()->model()->rowCount(), 0);
        // With every entry gone nothing is selected, so editing is no longer offered.
        QVERIFY(!w->action(QStringLiteral("EditCustomer"))->isEnabled());

        // Undo must bring the five back both in the application and as rows in the tree.
        w->action(QStringLiteral("Undo"))->trigger();
        QCOMPARE(w->list().CurrentApplication()->CustomerCount(), std::size_t{5});
        QCOMPARE(w->customerPage().customerTree()->model()->rowCount(), 5);
    }

    // Only the selected customer, who had promised to pay, becomes registered; the unselected
    // unregistered one keeps his status.
    void settingToRegisteredChangesOnlyTheSelected()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        TSharewareApp* alpha = w->list().CurrentApplication();
        TKunde* a = addCustomer(alpha, "A", "A", "", "121326-1");
        TKunde* b = addCustomer(alpha, "B", "B", "", "121326-2");
        a->SetStatus(kStatusPromisedToPay);
        b->SetStatus(kStatusUnregistered);
        w->customerPage().RebuildCustomerList();
        w->customerPage().customerTree()->SelectCustomer(a);
        w->action(QStringLiteral("SetToRegistered"))->trigger();
        QCOMPARE(a->Status(), int(kStatusRegistered));
        QCOMPARE(b->Status(), int(kStatusUnregistered));

        // It can be undone.
        QAction* undo = w->action(QStringLiteral("Undo"));
        QVERIFY(undo->isEnabled());
        // The undo action names the command it would undo.
        QCOMPARE(undo->text(), QStringLiteral("Undo - Set To Registered"));
        undo->trigger();
        // After the undo the customer is read again through the list and by index, not through the
        // pointer a.
        alpha = w->list().CurrentApplication();
        QCOMPARE(alpha->GetCustomer(0)->Status(), int(kStatusPromisedToPay));
    }

    // A file of which nothing could be read gets the clipboard import's
    // diagnosis; the log that stayed empty is not written.
    void aFileThatGivesNoCustomerIsDiagnosed()
    {
        // A plain letter with no order in it: the import must add no one and show the diagnosis
        // instead.
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("PocketTally"));
        const QString path = f.dir.filePath(QStringLiteral("letter.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Dear Sir,\r\nthank you for your letter of last week.\r\nRegards\r\n");
        file.close();

        whenModal<TImportFileForm>([&](TImportFileForm* dlg) {
            dlg->fileEdit()->setText(path);
            dlg->okButton()->click();
        });
        QString diagnosisIntro;
        QString diagnosisText;
        // The diagnosis form is queued from inside the results handler, before the results dialog
        // is accepted, because it opens after that dialog closes.
        whenModal<TParsingResults>([&](TParsingResults* dlg) {
            whenModal<TPromisedToPayForm>([&](TPromisedToPayForm* form) {
                diagnosisIntro = form->introLabel()->text();
                diagnosisText = form->memo()->toPlainText();
                form->accept();
            });
            dlg->accept();
        });
        w->action(QStringLiteral("ImportFromFile"))->trigger();
        QCOMPARE(w->list().CurrentApplication()->CustomerCount(), std::size_t{0});
        QVERIFY2(diagnosisIntro.startsWith(QStringLiteral("Customer import from file failed.")),
                 qPrintable(diagnosisIntro));
        QVERIFY2(diagnosisText.contains(QStringLiteral("thank you for your letter")),
                 qPrintable(diagnosisText));
        // The import writes no log of this name here.
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("mentioned twice.txt"))));
    }

    // Forty orders, each with its own buyer address, next to one customer already there: a
    // cancelled import must leave only that customer, and a full one must give 40 + 1 = 41.
    void importingFromAFileCanBeCancelledAndThenRunsThrough()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("PocketTally"));
        TSharewareApp* app = w->list().CurrentApplication();
        addCustomer(app, "Kept", "Customer", "kept@example.com", "121326-1");
        w->customerPage().RebuildCustomerList();

        // Forty orders of different people.
        const QByteArray one = fixture("01-register-now.txt");
        QVERIFY(!one.isEmpty());
        QByteArray all;
        for (int i = 0; i < 40; ++i) {
            QByteArray n = one;
            n.replace("mary@example.co.uk", QByteArray("buyer") + QByteArray::number(i) + "@example.com");
            all += n + "\r\n";
        }
        const QString path = f.dir.filePath(QStringLiteral("orders.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(all);
        file.close();

        // Queues the file dialog's handler; used once before each of the two imports, since every
        // run of the command asks for the file again.
        const auto chooseFile = [&] {
            whenModal<TImportFileForm>([&](TImportFileForm* dlg) {
                dlg->fileEdit()->setText(path);
                QVERIFY(dlg->okButton()->isEnabled());
                dlg->okButton()->click();
            });
        };

        // Cancel as soon as the progress window is up.
        chooseFile();
        // A std::function, not a plain lambda, so that it can schedule itself again: it checks
        // every millisecond until the progress window is running and only then clicks Cancel.
        std::function<void()> pressCancel = [&] {
            if (w->progressForm()->running())
                w->progressForm()->cancelButton()->click();
            else
                QTimer::singleShot(1, pressCancel);
        };
        QTimer::singleShot(1, pressCancel);
        w->action(QStringLiteral("ImportFromFile"))->trigger();
        // After the cancel the application is fetched again from the list; it must still hold only
        // the kept customer, offer no Undo, and the window must be enabled again.
        app = w->list().CurrentApplication();
        QCOMPARE(app->CustomerCount(), std::size_t{1});
        QCOMPARE(w->customerPage().customerTree()->model()->rowCount(), 1);
        QVERIFY(!w->action(QStringLiteral("Undo"))->isEnabled());
        QVERIFY(w->isEnabled());

        // And through to the end, with the results.
        chooseFile();
        QString resultText;
        // The results dialog shows the count of parsed customers; its text is kept here and
        // checked after the command returns.
        whenModal<TParsingResults>([&](TParsingResults* dlg) {
            resultText = dlg->importedLabel()->text();
            dlg->accept();
        });
        w->action(QStringLiteral("ImportFromFile"))->trigger();
        app = w->list().CurrentApplication();
        QCOMPARE(app->CustomerCount(), std::size_t{41});
        QCOMPARE(w->customerPage().customerTree()->model()->rowCount(), 41);
        QVERIFY2(resultText.startsWith(QStringLiteral("40 customers have been successfully parsed")),
                 qPrintable(resultText));
        QVERIFY(w->action(QStringLiteral("Undo"))->isEnabled());
        // Nothing failed: no log of failures.
        QVERIFY(!QFile::exists(f.dir.filePath(QStringLiteral("missing customers.txt"))));

        // And they are there again after a restart.
        QVERIFY(w->close());
        // The first window is closed and destroyed before a second one starts on the same folder,
        // so the count after the restart comes from what was written to the folder.
        w.reset();
        auto again = f.makeWindow();
        QVERIFY(again->startUp());
        QCOMPARE(again->list().CurrentApplication()->CustomerCount(), std::size_t{41});
        QCOMPARE(again->customerPage().customerTree()->model()->rowCount(), 41);
    }

    // The window starts on "Other" while the sample order is added to PocketTally; the list first
    // shows only the current application's customers.
    void aClipboardNotificationForAKnownApplicationIsAddedWithoutADialog()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Other"));
        TSharewareApp* pocket = w->list().AddApplication("PocketTally");
        w->list().SetCurrentApplication(w->list().FindByName("Other"));
        w->customerPage().RebuildCustomerList();
        QVERIFY(w->customerPage().onlyCurrentSwitch()->isChecked());

        // The clipboard holds one sample order.
        QApplication::clipboard()->setText(QString::fromLatin1(fixture("01-register-now.txt")));
        bool dialogShown = false;
        // A confirmation would block the command: the watcher only lets it go.
        whenModal<TSingleNotificationForm>(
            [&](TSingleNotificationForm* d) {
                dialogShown = true;
                d->reject();
            },
            nullptr, 20);
        w->action(QStringLiteral("ImportFromClipBoard"))->trigger();
        // Gives queued timers 150 ms to run before checking that no dialog was seen.
        QTest::qWait(150);
        QVERIFY(!dialogShown);
        QCOMPARE(pocket->CustomerCount(), std::size_t{1});
        const TKunde* c = pocket->GetCustomer(0);
        QCOMPARE(c->EMail(), std::string("mary@example.co.uk"));
        QVERIFY(!c->CustomerNumber().empty());
        // The customer went to another application: the list shows all.
        QVERIFY(w->customerPage().allCustomersSwitch()->isChecked());
        QCOMPARE(w->customerPage().customerTree()->selectedCustomer(), c);
        QVERIFY(f.ui.messages.empty());
        QCOMPARE(w->action(QStringLiteral("Undo"))->text(), QStringLiteral("Undo - Import Notification"));
    }

    // With the clipboard cleared, the command reports exactly one message and imports nothing.
    void anEmptyClipboardIsReported()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        QApplication::clipboard()->clear();
        w->action(QStringLiteral("ImportFromClipBoard"))->trigger();
        QCOMPARE(f.ui.messages.size(), std::size_t{1});
        QCOMPARE(
            f.ui.messages[0].text,
            std::string(
                "Customer import from clipboard failed as the clipboard does not seem to contain a text"));
    }

    // Dropped text that is no order opens the diagnosis form, with its customer list and start-up
    // box hidden.
    void droppedUnreadableTextShowsTheDiagnosis()
    {
        TGuiFixture f;
        auto w = f.startWithApplication(QStringLiteral("Alpha"));
        QString caption;
        QString label;
        QString report;
        bool listHidden = false;
        whenModal<TPromisedToPayForm>([&](TPromisedToPayForm* dlg) {
            caption = dlg->windowTitle();
            label = dlg->introLabel()->text();
            report = dlg->memo()->toPlainText();
            listHidden = dlg->tree()->isHidden() && dlg->startupBox()->isHidden();
            dlg->accept();
        });
        QMimeData mime;
        mime.setText(QStringLiteral("Hello,\nthis is\nno order\nat all\nreally\n"));
        QWidget* viewport = w->customerPage().customerTree()->viewport();
        // The drag-enter is sent before the drop, in the order a real drag sends them to the
        // tree's viewport.
        QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &enter);
        QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &drop);
        // Waits until the form has been read; if it never is, the failure shows the UI messages
        // joined by '|'.
        QTRY_VERIFY2(!report.isEmpty(), qPrintable(f.ui.messageTexts().join(QLatin1Char('|'))));
        QCOMPARE(caption, QStringLiteral("Unparseable Order Notifications..."));
        QVERIFY(label.startsWith(QStringLiteral("Customer import from dragged text failed.")));
        QVERIFY(report.contains(QStringLiteral("-----Unknown mail type-------")));
        QVERIFY(listHidden);
        QCOMPARE(w->list().CurrentApplication()->CustomerCount(), std::size_t{0});
        // The diagnosis leaves the start-up choice alone.
        QCOMPARE(w->list().Setting(kSetShowUnpaidAtStart), std::string("1"));
    }

    // Two customers promised to pay: one by 12 Dec, a day before the fixed today, and one by
    // today. Only the first is overdue, so the review opens at start-up with one row; unchecking
    // its box stores "0" as the start-up setting.
    void theUnpaidReviewOpensAtStartupOnlyWhenSomebodyIsOverdue()
    {
        TGuiFixture f;
        {
            // In its own block so that this window is closed and destroyed before the next one
            // starts on the same data.
            auto w = f.startWithApplication(QStringLiteral("Alpha"));
            TSharewareApp* app = w->list().CurrentApplication();
            TKunde* late = addCustomer(app, "Late", "Payer", "late@example.com", "121326-1");
            late->SetStatus(kStatusPromisedToPay);
            late->SetPromisedToPayDate(dayFromQDate(QDate(2026, 12, 12)));
            TKunde* due = addCustomer(app, "Due", "Today", "due@example.com", "121326-2");
            due->SetStatus(kStatusPromisedToPay);
            due->SetPromisedToPayDate(dayFromQDate(QDate(2026, 12, 13)));
            w->close();
        }
        // -1 stays if the review never opens, which the check below would then show.
        int rows = -1;
        // Queued before startUp, which is what opens the review.
        whenModal<TPromisedToPayForm>([&](TPromisedToPayForm* dlg) {
            rows = dlg->tree()->topLevelItemCount();
            dlg->startupBox()->setChecked(false);
            dlg->accept();
        });
        auto w = f.makeWindow();
        QVERIFY(w->startUp());
        // QTRY_COMPARE keeps waiting, since the review may open only after startUp has returned.
        QTRY_COMPARE(rows, 1);
        QCOMPARE(w->list().Setting(kSetShowUnpaidAtStart), std::string("0"));
    }
};

TV_GUI_TEST_MAIN(GuiCustomerCommandsTest)
#include "GuiCustomerCommandsTest.moc"
