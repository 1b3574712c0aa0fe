// The customer commands of the main window: the dialogs collect, the
// libraries change the records, and the list shows the result.

#include "gui/MainWindow.h"

#include "core/Clock.h"
#include "core/CustomerEditing.h"
#include "core/ReferenceLists.h"
#include "gui/AddCustomerForm.h"
#include "gui/CopyCustomerForm.h"
#include "gui/CustomerFindForm.h"
#include "gui/CustomerTree.h"
#include "gui/GuiText.h"
#include "gui/import/CustomerImportForm.h"
#include "gui/import/ImportCustomerForm.h"
#include "gui/import/ParsingResults.h"
#include "gui/tools/PromisedToPayForm.h"
#include "import/ImportDriver.h"
#include "import/SingleImport.h"
#include "keygen/KeyGenerators.h"
#include "tools/UnpaidOrders.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QLabel>
#include <QMimeData>
#include <QRadioButton>
#include <QTabWidget>

namespace tv::gui {

namespace {

// The window's single-import dialogs; the list lets go of its rows before the
// import removes a replaced entry.
class TWindowSingleImport : public TSingleImportDialogs
{
public:
    TWindowSingleImport(TApplicationList& list, QWidget* parent, bool fromClipboard, TCustomerTree& tree)
        : TSingleImportDialogs(list, parent, fromClipboard), m_tree(tree)
    {
    }
    void removingCustomer(const TKunde&) override { m_tree.clearRows(); }

private:
    TCustomerTree& m_tree;
};

} // namespace

TAddCustomerForm& TForm1::customerForm()
{
    if (!m_customerForm) {
        m_customerForm = new TAddCustomerForm(*m_list, this);
        m_customerForm->setObjectName(QStringLiteral("AddCustomerForm"));
        m_customerForm->keyGenerator = [this](const std::string& application,
                                              const TCustomerFormData& form) -> std::optional<std::string> {
            TSharewareApp* app = m_list->FindByName(application);
            if (!app || app->Details().KeyGeneratorLibrary().empty())
                return std::nullopt;
            const TKeyGenResult r = m_keyGenerators->CallKeyGenerator(
                *app, form.firstName, form.lastName, form.company, SystemTimeFromDay(form.purchaseDate),
                form.licenses, nullptr, true, form.customData);
            if (!r.ok)
                return std::nullopt;
            return r.code;
        };
    }
    QAction* letter = action(QStringLiteral("LetterSend"));
    m_customerForm->setLetterSendEnabled(letter && letter->isEnabled());
    QAction* mail = action(QStringLiteral("EMailSend"));
    m_customerForm->setEMailSendAvailable(mail && mail->isEnabled());
    return *m_customerForm;
}

void TForm1::refreshCustomerCommands()
{
    const TKunde* selected = m_customerTree ? m_customerTree->selectedCustomer() : nullptr;
    const bool any = selected != nullptr;
    action(QStringLiteral("EditCustomer"))->setEnabled(any);
    action(QStringLiteral("DeleteSelectedCustomers"))->setEnabled(any);
    action(QStringLiteral("CopyCustomer"))->setEnabled(any && m_list->Count() > 1);
    // Mail and letters come with their own commands; until then they stay off.
}

void TForm1::customerAdded(TKunde* customer)
{
    m_customerTree->RefreshCustomerRow(customer);
    updateCounts();
    // Selecting refreshes the commands through the selection's signals.
    m_customerTree->SelectCustomer(customer);
}

void TForm1::followCustomerForm(int result)
{
    // "Apply and Send EMail" / "Apply and Print Letter": the window's command
    // for the customer just stored.
    const char* follow = result == TAddCustomerForm::Send    ? "EMailSend"
                         : result == TAddCustomerForm::Print ? "LetterSend"
                                                             : nullptr;
    QAction* a = follow ? action(QString::fromLatin1(follow)) : nullptr;
    if (a && a->isEnabled())
        a->trigger();
}

void TForm1::AddCustomerExecute()
{
    TSharewareApp* current = m_list->CurrentApplication();
    if (!current)
        return;
    m_pages->setCurrentIndex(kCustomersTab);
    TAddCustomerForm& form = customerForm();
    form.clearForAdd();
    for (;;) {
        current = m_list->CurrentApplication();
        form.prepareAdd(current->Name(), m_list->NewCustomerNumber(0));
        const TAddCustomerForm::Result result = form.run();
        if (result == TAddCustomerForm::Cancelled)
            return;
        const TCustomerFormData entered = form.formData();
        TakeUndoSnapshot("Add New Customer");
        TSharewareApp* app = m_list->FindByName(entered.application);
        if (!app)
            app = current;
        TKunde* added = app->AddCustomer(CreateCustomerFromForm(*app, entered));
        if (app != current) {
            makeCurrent(app);
            refreshSelectors();
        }
        customerAdded(added);
        followCustomerForm(result);
        m_pages->setCurrentIndex(kCustomersTab);
        if (result == TAddCustomerForm::Ok)
            return;
    }
}

void TForm1::EditCustomerExecute()
{
    TKunde* customer = m_customerTree->selectedCustomer();
    if (!customer)
        return;
    const TSharewareApp* current = m_list->CurrentApplication();
    if (m_onlyCurrent->isChecked() && current && current->CustomerCount() == 0)
        return;
    m_pages->setCurrentIndex(kCustomersTab);
    TAddCustomerForm& form = customerForm();
    form.prepareEdit(*customer);
    const TAddCustomerForm::Result result = form.run();
    if (result == TAddCustomerForm::Cancelled)
        return;
    TakeUndoSnapshot("Edit Customer");
    // Every entry of the same person, the edited one included.
    m_customerTree->RefreshCustomerRows(StoreEditedCustomer(*m_list, *customer, form.formData()));
    m_customerTree->SelectCustomer(customer);
    followCustomerForm(result);
}

void TForm1::DeleteSelectedCustomersExecute()
{
    m_pages->setCurrentIndex(kCustomersTab);
    const std::vector<TKunde*> selected = m_customerTree->selectedCustomers();
    if (selected.empty())
        return;
    if (m_ui->ask("WARNING!",
                  "You are about to delete " + std::to_string(selected.size()) +
                      " Customer entries from the database. Do you really want to proceed?",
                  TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    TakeUndoSnapshot("Delete Customers");
    // The rows point at the records about to go.
    m_customerTree->clearRows();
    DeleteCustomers(*m_list, selected);
    RebuildCustomerList();
}

void TForm1::CopyCustomerExecute()
{
    m_pages->setCurrentIndex(kCustomersTab);
    TKunde* customer = m_customerTree->selectedCustomer();
    if (!customer)
        return;
    if (m_list->Count() < 2) {
        m_ui->showMessage("This function is currently unavailable.",
                          "There must be at least 2 applications in the database for this function to work.",
                          TIcon::Error);
        return;
    }
    std::vector<std::string> names;
    for (const auto& app : m_list->Applications())
        if (app.get() != customer->Application())
            names.push_back(app->Name());
    const std::string text = "You are about to copy " + customer->FirstName() + " " + customer->LastName() +
                             " (e-mail address: " + customer->EMail() + ") to another application.";
    TCopyCustomerForm1 dlg(text, names, this);
    dlg.setUserInterface(m_ui);
    for (;;) {
        if (dlg.exec() != QDialog::Accepted)
            return;
        TSharewareApp* target = m_list->FindByName(dlg.chosenApplication());
        if (!target)
            return;
        TakeUndoSnapshot("Copy Customer");
        TKunde* copy = CopyCustomerTo(*m_list, *customer, *target, dlg.licenses(), TClock::today());
        if (!copy) {
            m_ui->showMessage(
                "Tallyvane Error",
                "This customer is already entered as a customer for " + cp1252ToUtf8(target->Name()) +
                    ". No action has been performed. Please choose another application or another "
                    "customer to copy or press Cancel.",
                TIcon::Error);
            continue;
        }
        m_keyGenerators->UpdateRegistrationCodes(*target, false, false);
        m_customerTree->RefreshCustomerRow(copy);
        updateCounts();
        if (m_allCustomers->isChecked())
            m_customerTree->SelectCustomer(copy);
        return;
    }
}

void TForm1::SetToRegisteredExecute()
{
    m_pages->setCurrentIndex(kCustomersTab);
    if (!m_customerTree->selectedCustomer())
        return;
    const TSharewareApp* current = m_list->CurrentApplication();
    if (m_onlyCurrent->isChecked() && current && current->CustomerCount() == 0)
        return;
    m_customerTree->RefreshCustomerRows(SetToRegistered(m_customerTree->selectedCustomers()));
}

void TForm1::FindCustomerExecute()
{
    m_pages->setCurrentIndex(kCustomersTab);
    if (!m_findForm) {
        m_findForm = new TCustomerFindForm(*m_customerTree, this);
        m_findForm->setUserInterface(m_ui);
        connect(m_findForm, &TCustomerFindForm::filterChosen, this, [this](bool onlyCurrent) {
            (onlyCurrent ? m_onlyCurrent : m_allCustomers)->setChecked(true);
        });
        connect(m_findForm, &TCustomerFindForm::customerFound, this,
                [this] { m_pages->setCurrentIndex(kCustomersTab); });
    }
    const TSharewareApp* app = m_list->CurrentApplication();
    m_findForm->open(app ? fromRecord(app->Name()) : QString(), m_onlyCurrent->isChecked());
}

// --- imports ------------------------------------------------------------------------------

void TForm1::ImportFromFileExecute()
{
    TSharewareApp* app = m_list->CurrentApplication();
    if (!app)
        return;
    m_pages->setCurrentIndex(kCustomersTab);
    TCustomerImportForm dlg(fromRecord(app->Name()), this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    storeEdits();
    TImportRequest request;
    request.application = app;
    request.path = dlg.path();
    request.fallbackOrderDate = QDateTime(dlg.orderDate(), TClock::now().time());
    request.addToMailingList = dlg.addToMailingList();
    request.undoLabel = "Import From File";
    request.updateRegistrationCodes = [this](TSharewareApp& target) {
        m_keyGenerators->UpdateRegistrationCodes(target, false, false);
    };
    // The run adds, replaces and may restore the whole database: the rows let
    // go of the records first and are built again afterwards.
    m_customerTree->clearRows();
    const TImportResult result = ImportCustomersFromPath(*m_list, request);
    if (!result.completed) {
        withdrawUndo();
        RebuildCustomerList();
        return;
    }
    offerUndo(request.undoLabel);
    RebuildCustomerList();
    TParsingResults results(result.imported, result.duplicates, result.failed, m_list->Paths().dataDir, this);
    results.exec();
}

void TForm1::ImportFromClipBoardExecute()
{
    m_pages->setCurrentIndex(kCustomersTab);
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    if (!clip || !clip->hasText() || clip->text().isEmpty()) {
        m_ui->showMessage(
            "Tallyvane Error",
            "Customer import from clipboard failed as the clipboard does not seem to contain a text",
            TIcon::Error);
        return;
    }
    ImportSingleNotification(clip->text(), true);
}

void TForm1::ImportSingleNotification(const QString& text, bool fromClipboard)
{
    if (!m_list->CurrentApplication())
        return;
    storeEdits();
    TWindowSingleImport dialogs(*m_list, this, fromClipboard, *m_customerTree);
    const TSingleImportResult result =
        tv::ImportSingleNotification(*m_list, toRecord(text), dialogs, [this](TSharewareApp& app) {
            m_keyGenerators->UpdateRegistrationCodes(app, false, false);
        });
    if (result.replaced)
        RebuildCustomerList();
    if (result.licencesAddedTo)
        m_customerTree->RefreshCustomerRow(result.licencesAddedTo);
    if (TKunde* added = result.added) {
        if (m_onlyCurrent->isChecked() && added->Application() != m_list->CurrentApplication())
            m_allCustomers->setChecked(true);
        customerAdded(added);
    }
}

// --- unpaid orders --------------------------------------------------------------------------

void TForm1::editFromReview(TKunde* customer)
{
    m_allCustomers->setChecked(true);
    applyCustomerFilter();
    m_customerTree->SelectCustomer(customer);
    EditCustomerExecute();
}

void TForm1::UnpaidLicensesExecute()
{
    TPromisedToPayForm dlg(*m_list, this);
    dlg.editCustomer = [this](TKunde* c) { editFromReview(c); };
    dlg.runList();
}

void TForm1::showUnpaidAtStartup()
{
    if (!ShowUnpaidAtStartup(*m_list))
        return;
    TPromisedToPayForm dlg(*m_list, this);
    dlg.editCustomer = [this](TKunde* c) { editFromReview(c); };
    if (dlg.fillList() == 0)
        return;
    dlg.runList();
}

} // namespace tv::gui
