/*
 * Lets the user enter a customer's first and last name, company, number of copies, purchase date
 * and free text, and shows the registration code and key file path that the session produces for
 * them. Every edit reaches fieldChanged. It passes all current field values to the session's
 * Regenerate and, on success, copies the session's code lines and key file path into the read-only
 * fields. The first generation happens when the dialog is shown, not in the constructor.
 */
#include "gui/keygen/GenerateRegistrationKeyForm.h"

#include "core/Clock.h"
#include "core/DayNumber.h"
#include "gui/common/GuiText.h"
#include "gui/common/Help.h"

#include <QDateEdit>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace tv::gui {

TGenerateRegistrationKeyForm::TGenerateRegistrationKeyForm(TKeyGenerators& generators, TSharewareApp& app,
                                                           QWidget* parent)
    : QDialog(parent), m_session(generators, app)
{
    setObjectName(QStringLiteral("TGenerateRegistrationKeyForm"));
    setWindowTitle(QStringLiteral("Generate Registration Key"));
    setHelpContextOf(this, THelpContext::KeyGenerator);
    THelp::installF1(this);

    const auto line = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        return e;
    };
    m_firstName = line("firstNameEdit");
    m_lastName = line("lastNameEdit");
    m_company = line("companyEdit");
    m_copies = new QSpinBox(this);
    m_copies->setObjectName(QStringLiteral("copiesEdit"));
    // The spin box offers only the copy counts from the session's range and starts at the
    // smallest.
    m_copies->setRange(TGenerateKeySession::kMinCopies, TGenerateKeySession::kMaxCopies);
    m_copies->setValue(TGenerateKeySession::kMinCopies);
    m_date = new QDateEdit(this);
    m_date->setObjectName(QStringLiteral("purchaseDateEdit"));
    m_date->setCalendarPopup(true);
    m_date->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    m_date->setDisplayFormat(shortDateFormat());
    // Keys are mostly made for an order of today.
    m_date->setDate(qdateFromDay(TClock::today()));
    m_customData = line("customDataEdit");
    m_codeLabel = new QLabel(QStringLiteral("Registration Key(s):"), this);
    m_codeLabel->setObjectName(QStringLiteral("codeLabel"));
    m_code = new QPlainTextEdit(this);
    m_code->setObjectName(QStringLiteral("codeMemo"));
    m_code->setReadOnly(true);
    m_code->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_code->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_keyFile = line("keyFileEdit");
    m_keyFile->setReadOnly(true);
    m_ok = new QPushButton(QStringLiteral("OK"), this);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("First Name:"), m_firstName);
    form->addRow(QStringLiteral("Last Name:"), m_lastName);
    form->addRow(QStringLiteral("Company Name:"), m_company);
    form->addRow(QStringLiteral("Nr. of licensed copies:"), m_copies);
    form->addRow(QStringLiteral("Date of Purchase:"), m_date);
    form->addRow(QStringLiteral("Miscellaneous Information:"), m_customData);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_codeLabel);
    layout->addWidget(m_code);
    auto* keyFileRow = new QFormLayout;
    keyFileRow->addRow(QStringLiteral("Location of Key File:"), m_keyFile);
    layout->addLayout(keyFileRow);
    layout->addLayout(buttons);
    m_code->setMinimumSize(420, 110);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The signals are connected last, so the setValue and setDate calls above do not reach the
    // library while the dialog is still being built.
    for (QLineEdit* e : {m_firstName, m_lastName, m_company, m_customData})
        connect(e, &QLineEdit::textChanged, this, &TGenerateRegistrationKeyForm::fieldChanged);
    connect(m_copies, &QSpinBox::valueChanged, this, &TGenerateRegistrationKeyForm::fieldChanged);
    connect(m_date, &QDateEdit::dateChanged, this, &TGenerateRegistrationKeyForm::fieldChanged);
}

void TGenerateRegistrationKeyForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized dialog is
    // restored. Only the dialog's own show sets the label and makes the code, so restoring it does
    // not regenerate anything.
    if (event->spontaneous())
        return;
    m_codeLabel->setText(fromRecord(m_session.Label()));
    fieldChanged();
}

void TGenerateRegistrationKeyForm::fieldChanged()
{
    // When Regenerate returns false, the text box and key file field keep what the last successful
    // call put there.
    if (!m_session.Regenerate(toRecord(m_firstName->text()), toRecord(m_lastName->text()),
                              toRecord(m_company->text()), m_date->date(), m_copies->value(),
                              toRecord(m_customData->text())))
        return;
    QStringList lines;
    for (const std::string& l : m_session.CodeLines())
        lines << fromRecord(l);
    m_code->setPlainText(lines.join(QLatin1Char('\n')));
    // The library writes the path in the system's file name encoding.
    const QString keyFile = QFile::decodeName(QByteArray::fromStdString(m_session.KeyFileText()));
    m_keyFile->setText(keyFile);
    // Wide enough for the whole text where the screen allows, and its start in sight.
    m_keyFile->setMinimumWidth(std::min(560, m_keyFile->fontMetrics().horizontalAdvance(keyFile) + 24));
    // The caret goes to the start so the path's beginning is in view, and the tooltip carries the
    // full path where the field cuts it off.
    m_keyFile->setCursorPosition(0);
    m_keyFile->setToolTip(keyFile);
}

} // namespace tv::gui
