/*
 * A dialog that gathers the file, the separator and the mailing list choice for a delimited
 * customer import. OK is enabled only while the read-only path names an existing file, and accept
 * checks again, because the file may have been removed in between. options and setOptions convert
 * between the widgets and TDelimitedImportOptions, with the separator text converted by
 * qStringToCp1252 and read back through fromRecord. The constructor ends by applying default
 * options.
 */
#include "gui/exchange/ImportCustomersFromDatabaseForm.h"

#include "gui/common/GuiText.h"
#include "gui/common/Help.h"
#include "gui/exchange/ExchangeWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace tv::gui {

TImportCustomersFromDatabaseForm::TImportCustomersFromDatabaseForm(const QString& applicationName,
                                                                   QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportCustomersFromDatabaseForm"));
    setWindowTitle(QStringLiteral("Import customers from other databases"));
    setHelpContextOf(this, THelpContext::CustomerImport);
    THelp::installF1(this);

    m_intro =
        new QLabel(QStringLiteral("Please choose a file containing comma-delimited lines with the customer "
                                  "information that should be imported. All customers mentioned in the "
                                  "file below will be imported as registered Customers for ") +
                       applicationName,
                   this);
    m_intro->setObjectName(QStringLiteral("introLabel"));
    m_intro->setWordWrap(true);

    auto* fileLabel = new QLabel(QStringLiteral("&File Name:"), this);
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName(QStringLiteral("fileEdit"));
    // Read-only, so the path comes only from chooseFile; setText still emits textChanged, which
    // drives the OK button.
    m_fileEdit->setReadOnly(true);
    setHelpContextOf(m_fileEdit, THelpContext::CustomerImport);
    fileLabel->setBuddy(m_fileEdit);
    m_fileButton = new QToolButton(this);
    m_fileButton->setObjectName(QStringLiteral("chooseFileButton"));
    m_fileButton->setText(QStringLiteral("..."));
    m_fileButton->setToolTip(QStringLiteral("Choose the file to import"));

    auto* separatorLabel = new QLabel(QStringLiteral("&Separation Sign:"), this);
    m_separator = newSeparatorBox(this, ImportSeparatorEntries());
    m_separator->setToolTip(
        QStringLiteral("The columns are split at the first character; \"Space\" splits at "
                       "every blank"));
    separatorLabel->setBuddy(m_separator);

    m_mailingList = new QCheckBox(QStringLiteral("&Add all customers to mailing list"), this);
    m_mailingList->setObjectName(QStringLiteral("mailingListBox"));
    setHelpContextOf(m_mailingList, THelpContext::CustomerImport);

    // Only OK and Help are kept; Cancel needs nothing beyond the reject it is wired to.
    const TDialogButtons buttons =
        addOkCancelHelp(this, THelpContext::CustomerImport, QStringLiteral("hpad2072"));
    m_ok = buttons.ok;
    m_help = buttons.help;

    auto* grid = new QGridLayout(this);
    grid->addWidget(m_intro, 0, 0, 1, 3);
    grid->addWidget(fileLabel, 1, 0);
    grid->addWidget(m_fileEdit, 1, 1);
    grid->addWidget(m_fileButton, 1, 2);
    grid->addWidget(separatorLabel, 2, 0);
    grid->addWidget(m_separator, 2, 1, 1, 2);
    grid->addWidget(m_mailingList, 3, 0, 1, 3);
    grid->addWidget(buttons.box, 4, 0, 1, 3);
    grid->setColumnStretch(1, 1);
    setMinimumWidth(480);

    connect(m_fileButton, &QToolButton::clicked, this, &TImportCustomersFromDatabaseForm::chooseFile);
    // Each change of the path enables or disables OK at once by testing the file.
    connect(m_fileEdit, &QLineEdit::textChanged, this, [this] { m_ok->setEnabled(fileExists()); });
    // OK starts disabled, since no file has been chosen yet.
    m_ok->setEnabled(false);
    // Default-constructed options fill the separator box and the check box until the caller sets
    // its own.
    setOptions(TDelimitedImportOptions{});
}

QString TImportCustomersFromDatabaseForm::path() const
{
    return m_fileEdit->text();
}

TDelimitedImportOptions TImportCustomersFromDatabaseForm::options() const
{
    TDelimitedImportOptions o;
    // Whatever is typed or picked in the box is taken as the separator and converted with
    // qStringToCp1252.
    o.separator = qStringToCp1252(m_separator->currentText());
    o.addToMailingList = m_mailingList->isChecked();
    return o;
}

void TImportCustomersFromDatabaseForm::setOptions(const TDelimitedImportOptions& options)
{
    m_separator->setCurrentText(fromRecord(options.separator));
    m_mailingList->setChecked(options.addToMailingList);
}

void TImportCustomersFromDatabaseForm::accept()
{
    // The file may have gone since it was chosen.
    if (fileExists())
        QDialog::accept();
}

void TImportCustomersFromDatabaseForm::chooseFile()
{
    // The dialog opens in the folder of the current path.
    QFileDialog d(this, QStringLiteral("Open"), QFileInfo(m_fileEdit->text()).absolutePath());
    d.setObjectName(QStringLiteral("openCustomerFileDialog"));
    // ExistingFile allows picking only one file that already exists.
    d.setFileMode(QFileDialog::ExistingFile);
    d.setDefaultSuffix(QStringLiteral("txt"));
    d.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
    // A cancelled dialog leaves the path as it was.
    if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty())
        m_fileEdit->setText(d.selectedFiles().constFirst());
}

bool TImportCustomersFromDatabaseForm::fileExists() const
{
    // isFile is false for a folder as well as for a missing path, so neither enables OK.
    return !m_fileEdit->text().isEmpty() && QFileInfo(m_fileEdit->text()).isFile();
}

} // namespace tv::gui
