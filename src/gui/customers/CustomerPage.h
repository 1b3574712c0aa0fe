#pragma once

#include "gui/app/Page.h"
#include "gui/customers/CustomerTree.h"

#include <optional>

class QLabel;
class QMenu;
class QRadioButton;

namespace tv {
class TKunde;
} // namespace tv

namespace tv::gui {

class TAddCustomerForm;
class TCustomerFindForm;

// The "Customer Database" tab: the customer toolbar, the "Show:" switch and
// the customer list, and the customer commands. The dialogs collect, the
// libraries change the records, and the list shows the result.
class TCustomerPage : public TPage
{
    Q_OBJECT
public:
    explicit TCustomerPage(TMainWindow& window);
    ~TCustomerPage() override;

    QString caption() const override;
    void applicationChanging() override;
    void refresh(TChange change) override;
    void releaseRecords() override;
    void readSettings() override;
    void writeSettings() override;

    TCustomerTree* customerTree() const { return m_tree; }
    QRadioButton* onlyCurrentSwitch() const { return m_onlyCurrent; }
    QRadioButton* allCustomersSwitch() const { return m_allCustomers; }
    QLabel* countLabel() const { return m_count; }

    // Builds every row of the customer list anew and applies the filter.
    void RebuildCustomerList();
    // Undoes the last command on the customers alone when it changed nothing
    // else; false when the whole snapshot must be read.
    bool rollBackCustomers();
    // The "Show:" switch's choice, applied to the list and the counts label.
    void applyCustomerFilter();

    // The commands' states.
    bool hasSelection() const;
    bool canCopy() const;

    // The customer commands.
    void AddCustomerExecute();
    void EditCustomerExecute();
    void DeleteSelectedCustomersExecute();
    void CopyCustomerExecute();
    void SetToRegisteredExecute();
    void FindCustomerExecute();
    void ChooseCustomerColumnsExecute();
    void ImportFromFileExecute();
    void ImportFromClipBoardExecute();
    // A notification from the clipboard or dropped on the customer list.
    void ImportSingleNotification(const QString& text, bool fromClipboard);
    void UnpaidLicensesExecute();
    // The unpaid orders review at start-up, when wished and not empty.
    void showUnpaidAtStartup();

    // The customer dialog, created once (tests drive it).
    TAddCustomerForm& customerForm();
    TCustomerFindForm* findForm() const { return m_findForm; }

private:
    void updateCounts();
    void keepView();
    // After a bulk change: the rows of the customers added or changed since the snapshot.
    void showChangesSinceSnapshot();
    void customerAdded(TKunde* customer);
    void followCustomerForm(int result);
    void editFromReview(TKunde* customer);

    QLabel* m_count;
    QRadioButton* m_onlyCurrent;
    QRadioButton* m_allCustomers;
    TCustomerTree* m_tree;
    QMenu* m_popup;
    TAddCustomerForm* m_customerForm = nullptr;
    TCustomerFindForm* m_findForm = nullptr;
    // Selected when another application was chosen: selected again if the
    // filter still shows it.
    const TKunde* m_reselect = nullptr;
    // The list as the user saw it before its records were replaced.
    std::optional<TCustomerTree::TViewState> m_keptView;
};

} // namespace tv::gui
