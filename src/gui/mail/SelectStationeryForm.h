#pragma once

#include <QDialog>

class QLabel;
class QListWidget;

namespace tv::gui {

// "Select a stationery...": which stationery goes to one customer.
class TSelectStationeryForm : public QDialog
{
    Q_OBJECT
public:
    TSelectStationeryForm(const QString& prompt, const QStringList& names, int selected,
                          QWidget* parent = nullptr);

    // The chosen row, -1 for none.
    int chosen() const;
    QLabel* prompt() const { return m_prompt; }
    QListWidget* names() const { return m_names; }

private:
    QLabel* m_prompt;
    QListWidget* m_names;
};

} // namespace tv::gui
