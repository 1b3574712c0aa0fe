#pragma once

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace tv {
class IUserInterface;
}

namespace tv::gui {

class TCustomerTree;

// "Find a customer": a window beside the main window that walks the customer
// list in its current order. Created once and reused.
class TCustomerFindForm : public QDialog
{
    Q_OBJECT
public:
    TCustomerFindForm(TCustomerTree& tree, QWidget* parent = nullptr);

    // Shows the window (not modal): the first switch's caption, the main
    // window's "Show:" choice, empty fields, focus on "First Name:".
    void open(const QString& applicationName, bool onlyCurrent);
    // The main window's switch changed, or the current application did.
    void setOnlyCurrent(bool onlyCurrent);
    void setApplicationName(const QString& name);

    void FindFirst();
    void FindNext();

    // Where "Search Failed" goes; message boxes over the window when none
    // is set.
    void setUserInterface(IUserInterface* ui);

    QLineEdit* firstNameEdit() const { return m_edits[0]; }
    QLineEdit* lastNameEdit() const { return m_edits[1]; }
    QLineEdit* registrationCodeEdit() const { return m_edits[2]; }
    QLineEdit* emailEdit() const { return m_edits[3]; }
    QLineEdit* customerIdEdit() const { return m_edits[4]; }
    QLineEdit* orderIdEdit() const { return m_edits[5]; }
    QCheckBox* caseSensitiveBox() const { return m_caseSensitive; }
    QRadioButton* onlyCurrentSwitch() const { return m_onlyCurrent; }
    QRadioButton* allCustomersSwitch() const { return m_all; }
    QPushButton* findFirstButton() const { return m_findFirst; }
    QPushButton* findNextButton() const { return m_findNext; }
    QPushButton* clearButton() const { return m_clear; }

signals:
    // One of the window's switches was chosen: the main window filters.
    void filterChosen(bool onlyCurrent);
    // A customer was found and selected: the main window shows its tabs.
    void customerFound();

private:
    // Walks the list's shown rows from `fromRow` and selects the first match.
    void search(int fromRow, bool first);
    // A click into "First Name:" starts a new search, as typing does.
    bool eventFilter(QObject* watched, QEvent* event) override;

    TCustomerTree& m_tree;
    IUserInterface* m_ui = nullptr;
    QLineEdit* m_edits[6] = {};
    QCheckBox* m_caseSensitive = nullptr;
    QRadioButton* m_onlyCurrent = nullptr;
    QRadioButton* m_all = nullptr;
    QPushButton* m_findFirst = nullptr;
    QPushButton* m_findNext = nullptr;
    QPushButton* m_clear = nullptr;
};

} // namespace tv::gui
