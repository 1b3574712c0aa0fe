/*
 * Shows the stationery names in a list with one row preselected; the caller reads the row via
 * chosen() once exec() returns.
 */
#include "gui/mail/SelectStationeryForm.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv::gui {

TSelectStationeryForm::TSelectStationeryForm(const QString& prompt, const QStringList& names, int selected,
                                             QWidget* parent)
    : QDialog(parent), m_prompt(new QLabel(prompt, this)), m_names(new QListWidget(this))
{
    setObjectName(QStringLiteral("selectStationeryForm"));
    setWindowTitle(QStringLiteral("Select a stationery..."));
    m_prompt->setWordWrap(true);
    m_prompt->setObjectName(QStringLiteral("selectPrompt"));
    m_names->setObjectName(QStringLiteral("stationeryNames"));
    m_names->addItems(names);
    // A selection out of range falls back to the first row; for example, 5 with three names starts
    // on row 0. With no names there is no row 0, and chosen() stays -1.
    m_names->setCurrentRow(selected >= 0 && selected < names.size() ? selected : 0);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A double-click has already made its row current, so accepting at once returns that row.
    connect(m_names, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addWidget(m_names, 1);
    layout->addWidget(buttons);
    resize(420, 360);
}

int TSelectStationeryForm::chosen() const
{
    return m_names->currentRow();
}

} // namespace tv::gui
