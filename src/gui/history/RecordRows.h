#pragma once

#include <QHeaderView>
#include <QList>
#include <QTreeWidget>

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

namespace tv::gui {

// The rows of a list tab over a QTreeWidget: the record behind each row, the
// column last clicked and its direction, and the selection kept across
// rebuilds. The tab makes the rows; this keeps them and their order.
template <class Record, class Column> class TRecordRows
{
public:
    void attach(QTreeWidget* tree) { m_tree = tree; }

    // A click on a column's header sorts by it; a second click turns the
    // order round.
    void sortBy(Column column)
    {
        m_ascending = m_sortColumn == column ? !m_ascending : true;
        m_sortColumn = column;
    }
    const std::optional<Column>& sortColumn() const { return m_sortColumn; }
    bool ascending() const { return m_ascending; }

    // Shows `rows` in their order, each made into a tree row by `makeRow`,
    // with the sort indicator; `selected` stays selected when it is shown.
    template <class MakeRow> void show(std::vector<Record*> rows, const Record* selected, MakeRow makeRow)
    {
        m_tree->clear();
        m_rows = std::move(rows);
        QList<QTreeWidgetItem*> items;
        items.reserve(static_cast<qsizetype>(m_rows.size()));
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            auto* row = new QTreeWidgetItem;
            makeRow(*m_rows[i], *row);
            row->setData(0, kRowRole, static_cast<qulonglong>(i));
            items.append(row);
        }
        m_tree->addTopLevelItems(items);
        if (m_sortColumn)
            m_tree->header()->setSortIndicator(static_cast<int>(*m_sortColumn),
                                               m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
        m_tree->header()->setSortIndicatorShown(m_sortColumn.has_value());
        select(selected);
    }

    // Lets go of the records (they are about to be freed).
    void clear()
    {
        m_tree->clear();
        m_rows.clear();
    }

    Record* selected() const
    {
        const QList<QTreeWidgetItem*> items = m_tree->selectedItems();
        if (items.isEmpty())
            return nullptr;
        const auto i = static_cast<std::size_t>(items.first()->data(0, kRowRole).toULongLong());
        return i < m_rows.size() ? m_rows[i] : nullptr;
    }

    void select(const Record* record)
    {
        for (std::size_t i = 0; i < m_rows.size(); ++i)
            if (m_rows[i] == record) {
                QTreeWidgetItem* row = m_tree->topLevelItem(static_cast<int>(i));
                m_tree->setCurrentItem(row);
                m_tree->scrollToItem(row);
                return;
            }
    }

private:
    static constexpr int kRowRole = Qt::UserRole;

    QTreeWidget* m_tree = nullptr;
    std::vector<Record*> m_rows;
    std::optional<Column> m_sortColumn;
    bool m_ascending = true;
};

} // namespace tv::gui
