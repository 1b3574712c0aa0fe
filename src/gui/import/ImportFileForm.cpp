/*
 * A customer import dialog that asks for either one file or a whole directory, an order date to
 * use when notifications carry none, and whether to add the customers to the mailing list. Two
 * radio buttons pick the mode and enable only that mode's read-only edit and browse button. Paths
 * are therefore set through the file and folder choosers. updateOk runs on every mode switch and
 * path change. It enables OK only when the path is not empty and names an existing file or
 * directory that matches the mode.
 */
#include "gui/import/ImportFileForm.h"

#include "core/Clock.h"
#include "gui/common/Help.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

#include <functional>
#include <utility>

namespace tv::gui {

namespace {

// Opens the file chooser when the read-only file edit is clicked, as its
// browse button does.
class TClickFilter : public QObject
{
public:
    // The parent owns the filter; the form passes the watched edit, so the filter goes away with
    // it.
    TClickFilter(QObject* parent, std::function<void()> onClick)
        : QObject(parent), m_onClick(std::move(onClick))
    {
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Reacts to the mouse button's release, as a click does, and only while the edit is
        // enabled, that is, in single-file mode.
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* edit = qobject_cast<QLineEdit*>(watched);
            if (edit && edit->isEnabled())
                m_onClick();
        }
        // The event is never consumed: the base filter returns false, so the edit still handles
        // the release.
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_onClick;
};

} // namespace

TImportFileForm::TImportFileForm(const QString& applicationName, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ImportFileForm"));
    setWindowTitle(applicationName + QStringLiteral(" customer import..."));
    setHelpContextOf(this, THelpContext::CustomerImport);
    THelp::installF1(this);

    auto* intro = new QLabel(
        QStringLiteral("All customers mentioned in the file or directory below will be imported as "
                       "registered Customers for ") +
            applicationName + QStringLiteral("."),
        this);
    intro->setObjectName(QStringLiteral("introLabel"));
    intro->setWordWrap(true);

    m_fileSwitch = new QRadioButton(QStringLiteral("Import the following single file:"), this);
    m_fileSwitch->setObjectName(QStringLiteral("fileSwitch"));
    m_fileEdit = new QLineEdit(this);
    m_fileEdit->setObjectName(QStringLiteral("fileEdit"));
    // Read-only, so a path comes from the chooser rather than typing.
    m_fileEdit->setReadOnly(true);
    m_fileButton = new QToolButton(this);
    m_fileButton->setObjectName(QStringLiteral("chooseFileButton"));
    m_fileButton->setText(QStringLiteral("..."));

    m_folderSwitch =
        new QRadioButton(QStringLiteral("Import all files located in the following directory:"), this);
    m_folderSwitch->setObjectName(QStringLiteral("folderSwitch"));
    m_folderEdit = new QLineEdit(this);
    m_folderEdit->setObjectName(QStringLiteral("folderEdit"));
    m_folderEdit->setReadOnly(true);
    m_folderButton = new QToolButton(this);
    m_folderButton->setObjectName(QStringLiteral("chooseFolderButton"));
    m_folderButton->setText(QStringLiteral("..."));

    auto* dateLabel = new QLabel(QStringLiteral("Order Date:"), this);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("orderDateEdit"));
    m_date->setCalendarPopup(true);
    // Defaults to today's day number from the clock, converted to a QDate.
    m_date->setDate(qdateFromDay(TClock::today()));
    dateLabel->setBuddy(m_date);
    auto* dateNote =
        new QLabel(QStringLiteral("Some registration services do not include a date in their order "
                                  "notifications. Please enter a date that should be used as order "
                                  "date instead."),
                   this);
    dateNote->setWordWrap(true);

    m_mailingList = new QCheckBox(QStringLiteral("Add imported customers to mailing list"), this);
    m_mailingList->setObjectName(QStringLiteral("mailingListBox"));
    m_mailingList->setChecked(true);

    auto* buttons = new QDialogButtonBox(this);
    m_ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    QPushButton* help = buttons->addButton(QStringLiteral("Help"), QDialogButtonBox::HelpRole);
    help->setObjectName(QStringLiteral("helpButton"));
    // The Help button shows its own help context, while F1 on the form uses CustomerImport.
    setHelpContextOf(help, THelpContext::ImportFileHelpButton);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { THelp::showContext(THelpContext::ImportFileHelpButton); });

    auto* grid = new QGridLayout(this);
    grid->addWidget(intro, 0, 0, 1, 2);
    grid->addWidget(m_fileSwitch, 1, 0, 1, 2);
    grid->addWidget(m_fileEdit, 2, 0);
    grid->addWidget(m_fileButton, 2, 1);
    grid->addWidget(m_folderSwitch, 3, 0, 1, 2);
    grid->addWidget(m_folderEdit, 4, 0);
    grid->addWidget(m_folderButton, 4, 1);
    auto* dateRow = new QHBoxLayout;
    dateRow->addWidget(dateLabel);
    dateRow->addWidget(m_date);
    dateRow->addStretch(1);
    grid->addLayout(dateRow, 5, 0, 1, 2);
    grid->addWidget(dateNote, 6, 0, 1, 2);
    grid->addWidget(m_mailingList, 7, 0, 1, 2);
    grid->addWidget(buttons, 8, 0, 1, 2);
    setMinimumWidth(460);

    const auto chooseFile = [this] {
        // The chooser opens in the directory of the file currently shown.
        QFileDialog d(this, QStringLiteral("Open"), QFileInfo(m_fileEdit->text()).absolutePath());
        d.setFileMode(QFileDialog::ExistingFile);
        d.setDefaultSuffix(QStringLiteral("txt"));
        d.setNameFilters({QStringLiteral("Text files (*.txt)"), QStringLiteral("All files (*)")});
        // Only the first chosen file is taken; on Cancel the edit keeps its text.
        if (d.exec() == QDialog::Accepted && !d.selectedFiles().isEmpty())
            m_fileEdit->setText(d.selectedFiles().constFirst());
    };
    const auto chooseFolder = [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, QString(), m_folderEdit->text());
        // getExistingDirectory returns an empty string on Cancel, which leaves the old folder in
        // place.
        if (!dir.isEmpty())
            m_folderEdit->setText(dir);
    };
    connect(m_fileButton, &QToolButton::clicked, this, chooseFile);
    connect(m_folderButton, &QToolButton::clicked, this, chooseFolder);
    // A click on the file edit opens the same chooser as its button; the folder edit has no such
    // filter.
    m_fileEdit->installEventFilter(new TClickFilter(m_fileEdit, chooseFile));

    const auto switched = [this] {
        const bool file = m_fileSwitch->isChecked();
        m_fileEdit->setEnabled(file);
        m_fileButton->setEnabled(file);
        m_folderEdit->setEnabled(!file);
        m_folderButton->setEnabled(!file);
        updateOk();
    };
    // Only the file switch is connected: the two radio buttons share a parent and are
    // auto-exclusive, so checking either one toggles the file switch too.
    connect(m_fileSwitch, &QRadioButton::toggled, this, switched);
    connect(m_fileEdit, &QLineEdit::textChanged, this, &TImportFileForm::updateOk);
    connect(m_folderEdit, &QLineEdit::textChanged, this, &TImportFileForm::updateOk);
    m_fileSwitch->setChecked(true);
    // Called once more, so the enabled states and OK match the checked file switch even without a
    // toggled signal.
    switched();
}

bool TImportFileForm::singleFile() const
{
    return m_fileSwitch->isChecked();
}

QString TImportFileForm::path() const
{
    // The path of the mode in use; the other edit's text is ignored.
    return singleFile() ? m_fileEdit->text() : m_folderEdit->text();
}

QDate TImportFileForm::orderDate() const
{
    return m_date->date();
}

bool TImportFileForm::addToMailingList() const
{
    return m_mailingList->isChecked();
}

void TImportFileForm::updateOk()
{
    const QString p = path();
    const QFileInfo info(p);
    // For example, a directory path in single-file mode or a file path in folder mode leaves OK
    // disabled, as does an empty path.
    m_ok->setEnabled(!p.isEmpty() && (singleFile() ? info.isFile() : info.isDir()));
}

} // namespace tv::gui
