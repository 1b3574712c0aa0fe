#pragma once

#include "gui/app/Page.h"
#include "gui/history/RecordRows.h"
#include "history/HistoryEditor.h"
#include "history/HistoryLists.h"

#include <optional>
#include <vector>

class QCheckBox;
class QRadioButton;
class QToolBar;

namespace tv {
class TBug;
class TSharewareApp;
} // namespace tv

namespace tv::gui {

class TAddBugForm;
class TBugTree;

// The "Bugs and Change Requests" tab: the current application's bugs and
// change requests, filtered by kind and by whether they are done.
class TBugPage : public TPage
{
    Q_OBJECT
public:
    explicit TBugPage(TMainWindow& window);

    QString caption() const override;
    void refresh(TChange change) override;
    void releaseRecords() override;

    // Lists the entries that pass the filters anew, in stored order or
    // sorted by the column last clicked; keeps the selected entry selected.
    void RebuildBugList();
    // Sorts by a column as a click on its header does (a second click turns
    // the order round).
    void sortByColumn(TBugColumn column);
    TBugFilter filter() const { return m_filter; }

    TBugTree* bugTree() const { return m_tree; }
    QToolBar* toolBar() const { return m_toolBar; }
    QRadioButton* allEntriesSwitch() const { return m_all; }
    QRadioButton* bugsSwitch() const { return m_bugs; }
    QRadioButton* changeRequestsSwitch() const { return m_changeRequests; }
    QCheckBox* hideDoneBox() const { return m_hideDone; }
    TBug* selectedBug() const;
    void selectBug(const TBug* bug);
    // The bug dialog, created once and reused (tests drive it).
    TAddBugForm& bugForm();

    // The commands' states.
    bool hasSelection() const;
    bool canMarkFixed() const;

    void AddBugExecute();
    // The add dialog with `text` as the description (dropped text, or none).
    void AddBugWithText(const QString& text);
    void EditBugExecute();
    void DeleteBugExecute();
    void BugFixedExecute();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TSharewareApp* app() const;
    void filterChosen();
    void afterChange(const TBug* select);

    QToolBar* m_toolBar;
    QRadioButton* m_all;
    QRadioButton* m_bugs;
    QRadioButton* m_changeRequests;
    QCheckBox* m_hideDone;
    TBugTree* m_tree;
    TAddBugForm* m_form = nullptr;
    TRecordRows<TBug, TBugColumn> m_rows;
    TBugFilter m_filter;
    // Type, priority and importance of the dialog's previous use.
    TBugFields m_previousUse;
};

} // namespace tv::gui
