#pragma once

#include "gui/app/Page.h"
#include "gui/history/RecordRows.h"
#include "history/HistoryLists.h"

#include <optional>
#include <vector>

class QToolBar;
class QTreeWidget;

namespace tv {
class THistoryItem;
class TSharewareApp;
} // namespace tv

namespace tv::gui {

class TAddHistoryItemForm;

// The "Version History" tab: the released versions of the current
// application, the history item dialog and the history document.
class THistoryPage : public TPage
{
    Q_OBJECT
public:
    explicit THistoryPage(TMainWindow& window);

    QString caption() const override;
    void refresh(TChange change) override;
    void releaseRecords() override;
    void tabChanged(bool active) override;

    // Lists the current application's items anew, in stored order or sorted
    // by the column last clicked; keeps the selected item selected.
    void RebuildHistoryList();
    // Sorts by a column as a click on its header does (a second click turns
    // the order round).
    void sortByColumn(THistoryColumn column);

    QTreeWidget* historyTree() const { return m_tree; }
    QToolBar* toolBar() const { return m_toolBar; }
    THistoryItem* selectedItem() const;
    void selectItem(const THistoryItem* item);
    // The item dialog, created on first use (tests drive it).
    TAddHistoryItemForm& itemForm();

    // The commands' states.
    bool hasSelection() const;
    bool hasItems() const;

    void AddHistoryItemExecute();
    void EditItemExecute();
    void DeleteItemExecute();
    void GenerateHistoryExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSharewareApp* app() const;
    // Shows a refusal of the library; true when the change was made.
    // Every command ends here: the list, the commands' states and the
    // version shown on the application tab.
    void afterChange(const THistoryItem* select);

    QToolBar* m_toolBar;
    QTreeWidget* m_tree;
    TAddHistoryItemForm* m_form = nullptr;
    TRecordRows<THistoryItem, THistoryColumn> m_rows;
};

} // namespace tv::gui
