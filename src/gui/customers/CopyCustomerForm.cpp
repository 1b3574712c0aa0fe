/*
 * Asks which application a customer is copied to and how many licences go with the copy. The combo
 * lists the given names, and the licences text field starts at "1". That field is checked in two
 * places: when the focus leaves it for another control (through the event filter), and when the
 * dialog is accepted. A failing check shows an error through the set IUserInterface, or a message
 * box over the dialog when none is set, then resets the field to "1" and keeps the dialog open.
 * chosenApplication reads the stored name by combo index, and licenses() falls back to 1 whenever
 * the text is not a valid integer.
 */
#include "gui/customers/CopyCustomerForm.h"

#include "core/Cp1252.h"
#include "core/Money.h"
#include "gui/common/Help.h"
#include "gui/common/MessageBoxes.h"

#include <QComboBox>
#include <QEvent>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace tv::gui {

namespace {

// True only when the text parses and the result fits in an int; `value` is written only then and
// may be null for a pure check. For example, "3000000000" may parse, but it exceeds the int
// maximum, so this returns false.
bool licensesText(const QString& text, int* value)
{
    bool ok = false;
    const std::int64_t v = parseIntegerText(text.toStdString(), 0, &ok);
    if (!ok || v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
        return false;
    if (value)
        *value = static_cast<int>(v);
    return true;
}

} // namespace

TCopyCustomerForm::TCopyCustomerForm(const std::string& text, const std::vector<std::string>& applications,
                                     QWidget* parent)
    : QDialog(parent), m_names(applications)
{
    setObjectName(QStringLiteral("CopyCustomerForm"));
    setWindowTitle(QStringLiteral("Copying customer to another application..."));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The customer line is Windows-1252, so it is converted before display.
    m_text = new QLabel(cp1252ToQString(text), this);
    m_text->setObjectName(QStringLiteral("customerText"));
    m_text->setWordWrap(true);

    m_applications = new QComboBox(this);
    m_applications->setObjectName(QStringLiteral("applicationCombo"));
    for (const std::string& name : applications)
        m_applications->addItem(cp1252ToQString(name));
    // With no applications the combo's index stays -1, and chosenApplication then returns an empty
    // string.
    if (!applications.empty())
        m_applications->setCurrentIndex(0);

    m_licenses = new QLineEdit(QStringLiteral("1"), this);
    m_licenses->setObjectName(QStringLiteral("licensesEdit"));
    // Routes the field's focus-out events to eventFilter, where the licences check runs.
    m_licenses->installEventFilter(this);

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("okButton"));
    // As the default button, Enter anywhere in the dialog reaches the overridden accept and its
    // check.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    // Cancel and Help take no Enter presses while they have focus, so Enter keeps going to OK.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("helpButton"));
    help->setAutoDefault(false);
    connect(help, &QPushButton::clicked, this, [] { THelp::showTopic(QStringLiteral("IDH_Copy_Customer")); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addSpacing(8);
    layout->addWidget(
        new QLabel(QStringLiteral("Which application should the customer be copied to?"), this));
    layout->addWidget(m_applications);
    layout->addSpacing(8);
    layout->addWidget(new QLabel(QStringLiteral("How many licenses did the customer purchase?"), this));
    layout->addWidget(m_licenses);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(420);
}

std::string TCopyCustomerForm::chosenApplication() const
{
    // The names as given, so that no byte is lost on the way through the combo.
    const int i = m_applications->currentIndex();
    // An index of -1 or one past the stored names yields an empty string rather than an
    // out-of-range read.
    return i >= 0 && static_cast<std::size_t>(i) < m_names.size() ? m_names[static_cast<std::size_t>(i)]
                                                                  : std::string();
}

int TCopyCustomerForm::licenses() const
{
    int value = 1;
    // Unparsable text gives 1. Because the checks reset the field to "1", this usually equals what
    // is shown.
    return licensesText(m_licenses->text(), &value) ? value : 1;
}

void TCopyCustomerForm::setUserInterface(IUserInterface* ui)
{
    m_ui = ui;
}

bool TCopyCustomerForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_licenses && event->type() == QEvent::FocusOut) {
        // Leaving the field for another control counts; the window losing
        // its activation (to the message box among others) does not.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            checkLicenses();
    }
    return QDialog::eventFilter(watched, event);
}

bool TCopyCustomerForm::checkLicenses()
{
    if (licensesText(m_licenses->text(), nullptr))
        return true;
    // The local TMessageBoxes is the fallback and only lives for this call.
    IUserInterface* ui = m_ui;
    TMessageBoxes boxes(this);
    if (!ui)
        ui = &boxes;
    ui->showMessage("Tallyvane Error", "You must enter a valid integer for the number of licenses.",
                    TIcon::Error);
    // The reset comes after the message, so the user sees the bad text while being told about it.
    m_licenses->setText(QStringLiteral("1"));
    return false;
}

void TCopyCustomerForm::accept()
{
    // Enter presses OK without leaving the field: check it here as well and
    // let the user see the corrected number before copying.
    if (!checkLicenses())
        return;
    QDialog::accept();
}

} // namespace tv::gui
