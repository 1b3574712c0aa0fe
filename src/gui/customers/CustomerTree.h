#pragma once

#include "gui/customers/CustomerList.h"

#include <QDialog>
#include <QTreeView>

#include <array>
#include <string>
#include <vector>

class QListWidget;

namespace tv::gui {

// The customer list of the customer tab: every customer entry of the
// database, the "Show:" filter, sorting by the clicked column and the column
// layout that is kept between runs.
class TCustomerTree : public QTreeView
{
    Q_OBJECT
public:
    explicit TCustomerTree(TApplicationList& list, QWidget* parent = nullptr);

    TCustomerListModel& customerModel() { return m_model; }
    TCustomerFilterModel& filterModel() { return m_filter; }

    void RebuildCustomerList();
    void RefreshCustomerRow(TKunde* customer);
    void RefreshCustomerRows(const std::vector<TKunde*>& customers);
    void SelectCustomer(const TKunde* customer);
    // nullptr shows all customers.
    void SetCustomerFilter(const TSharewareApp* onlyApp);
    // What the user sees of the list, by customers rather than by records:
    // it survives the records being replaced (undo, a cancelled import).
    struct TViewState
    {
        std::vector<std::string> selected;
        std::string current;
        std::string top;
        int scroll = 0;
    };
    TViewState viewState() const;
    // Selects the customers of `state` that are still there and scrolls
    // its top row back to the top.
    void restoreViewState(const TViewState& state);
    // Empties the list while the records behind it are replaced.
    void clearRows();
    // Takes the customers' rows out before they are deleted; the rest keep
    // their sort and scroll position. False when the list must be rebuilt.
    bool removeCustomers(const std::vector<TKunde*>& customers);

    TKunde* selectedCustomer() const;
    // The topmost selected row on screen, -1 for none.
    int firstSelectedRow() const;
    // Selects the row on screen at `row`, or the last one above it.
    void selectRow(int row);
    int selectedCount() const;
    // The selected customers in list order.
    std::vector<TKunde*> selectedCustomers() const;

    // Sort column (-1 for none) and direction as the settings hold them:
    // 0 none, 1 ascending, 2 descending.
    void setSortState(int column, int direction);
    int sortColumn() const;
    int sortDirection() const;
    void setLayoutText(const std::string& text);
    std::string layoutText() const;
    std::array<bool, kCustomerColumnCount> columnsVisible() const;
    void setColumnsVisible(const std::array<bool, kCustomerColumnCount>& visible);

signals:
    void editRequested();
    void addRequested();
    void deleteRequested();
    // Text was dropped on the list (an order notification, perhaps).
    void textDropped(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void fitColumnsToContents();

    TCustomerListModel m_model;
    TCustomerFilterModel m_filter;
    // Widths of hidden columns: the header reports 0 for them.
    std::array<int, kCustomerColumnCount> m_widths{};
    // The layout is the default one: widths follow the first rows shown.
    bool m_fitPending = false;
};

// "Choose Visible Columns...": one check line per column 1 to 23, in index order.
class TChooseColumnsForm : public QDialog
{
    Q_OBJECT
public:
    TChooseColumnsForm(const std::array<bool, kCustomerColumnCount>& visible, QWidget* parent = nullptr);
    // Column 0 keeps the visibility it came with.
    std::array<bool, kCustomerColumnCount> chosen() const;
    QListWidget* checkList() const { return m_list; }

private:
    QListWidget* m_list;
    bool m_column0;
};

} // namespace tv::gui
