#pragma once

#include <QAbstractTableModel>
#include <QSortFilterProxyModel>

#include <string_view>
#include <unordered_map>
#include <vector>

namespace tv {
class TApplicationList;
class TKunde;
class TSharewareApp;
} // namespace tv

namespace tv::gui {

// The fixed column indices of the customer list; reordering on screen never
// changes them.
enum TCustomerColumn : int
{
    kColNone,
    kColFirstName,
    kColLastName,
    kColCompany,
    kColEMail,
    kColApplication,
    kColStatus,
    kColCustomerId,
    kColRegCode,
    kColCustomData,
    kColLicenses,
    kColRegistrationDate,
    kColRegistrationMethod,
    kColZip,
    kColCity,
    kColState,
    kColCountry,
    kColPhone,
    kColFax,
    kColNewsletter,
    kColComments,
    kColFee,
    kColDateEntered,
    kColOrderId,
    kCustomerColumnCount
};

QString customerColumnCaption(int column);

// Orders two "mmddyy-n" customer IDs by year, month, day, then number (<0, 0,
// >0). IDs not of that form come after all readable ones, in text order.
int compareCustomerIds(std::string_view a, std::string_view b);

// One column's place in the layout text: "i<index>:w<width>:v<t|f>,".
struct TColumnLayoutEntry
{
    int index;
    int width;
    bool visible;
    bool operator==(const TColumnLayoutEntry&) const = default;
};
// Every column exactly once, in screen order. Columns the text does not name
// (or names badly) follow at the right end, 120 pixels wide and visible.
std::vector<TColumnLayoutEntry> parseColumnLayout(std::string_view text);
std::string formatColumnLayout(const std::vector<TColumnLayoutEntry>& layout);

// One row per entry of the database's list of all customers, in its order.
// The texts are made when asked for, so that a rebuild costs no conversion.
class TCustomerListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TCustomerListModel(TApplicationList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Takes all rows anew from the list of all customers.
    void rebuild();
    // Refills the customer's row, or appends one at the end for a new customer.
    // True when a row was appended.
    bool refreshCustomer(TKunde* customer);
    // The same for many customers at once; the number of rows appended.
    int refreshCustomers(const std::vector<TKunde*>& customers);
    // Lets go of every row, before the records behind them go away.
    void clear();
    // Takes the customers' rows out, before the records go away; the other
    // rows keep their order, their computed sort ranks and their place in
    // the view. False, changing nothing, when the rows lie scattered so
    // widely that a rebuild is cheaper.
    bool removeCustomers(const std::vector<TKunde*>& customers);

    TKunde* customerAt(int row) const { return m_rows[static_cast<std::size_t>(row)]; }
    int rowOf(const TKunde* customer) const;
    QString text(int row, int column) const;

    // The row's rank in the column's sort order: rows of equal rank compare
    // equal. Computed once per column and kept until the rows change.
    const std::vector<int>& sortRanks(int column) const;

private:
    void forgetRanks();
    // Three-way comparison of two rows by the column's kind.
    int compareRows(int column, int a, int b) const;
    // Whether the column's sort order is computed and kept up to date.
    bool ranksKept(int column) const;
    // Puts a row into, or takes it out of, the column's kept order, giving it
    // a rank between its neighbours'.
    void placeRow(int column, int row) const;
    void unplaceRow(int column, int row) const;

    TApplicationList& m_list;
    std::vector<TKunde*> m_rows;
    // Row of each customer; empty until a lookup needs it.
    mutable std::unordered_map<const TKunde*, int> m_rowIndex;
    mutable std::vector<std::vector<int>> m_ranks;
    // Per column with ranks: the rows in sort order.
    mutable std::vector<std::vector<int>> m_order;
};

// The "Show:" filter and the sort: hides the rows of other applications and
// orders the rows by the sorted column's kind.
class TCustomerFilterModel : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    explicit TCustomerFilterModel(TCustomerListModel& source, QObject* parent = nullptr);

    // nullptr shows every customer.
    void setOnlyApplication(const TSharewareApp* app);
    const TSharewareApp* onlyApplication() const { return m_only; }
    TKunde* customerAt(int row) const;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    TCustomerListModel& m_source;
    const TSharewareApp* m_only = nullptr;
};

} // namespace tv::gui
