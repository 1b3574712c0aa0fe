#pragma once

#include <QDialog>

#include <functional>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tv {
class TApplicationList;
class TKunde;
} // namespace tv

namespace tv::gui {

// "Unpaid Orders...": the customers whose promised date has passed. A
// double-click edits one through the window's command. The same window in
// text mode shows a notification the import could not read.
class TPromisedToPayForm : public QDialog
{
    Q_OBJECT
public:
    TPromisedToPayForm(TApplicationList& list, QWidget* parent = nullptr);

    // Selects the customer in the main window and runs its edit command;
    // the list is filled again afterwards.
    std::function<void(TKunde*)> editCustomer;

    // List mode: fills the list; the number of rows.
    int fillList();
    // Shows modally in list mode; writes settings value 2 when closed.
    void runList();
    // Text mode: list and check box hidden, the text shown read-only.
    void setTextMode(const QString& caption, const QString& intro, const QString& note, const QString& text);
    bool textMode() const { return m_textMode; }

    // The rows' customers, in row order.
    std::vector<TKunde*> listedCustomers() const;

    QTreeWidget* tree() const { return m_tree; }
    QPlainTextEdit* memo() const { return m_memo; }
    QCheckBox* startupBox() const { return m_startup; }
    QLabel* introLabel() const { return m_intro; }
    QLabel* noteLabel() const { return m_note; }

private:
    void reject() override;
    void applySort();
    void rowDoubleClicked(QTreeWidgetItem* item);

    TApplicationList& m_list;
    bool m_textMode = false;
    // -1 until a header is clicked: rows stay in database order.
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QPushButton* m_ok = nullptr;
    QTreeWidget* m_tree = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QCheckBox* m_startup = nullptr;
    QLabel* m_intro = nullptr;
    QLabel* m_note = nullptr;
};

} // namespace tv::gui
