/*
 * Asks, in a modal dialog, what to do when a macro cannot be replaced for a customer, and returns
 * the answer. The four radio buttons map by position to the answers in kAnswers, and closing or
 * aborting gives Abort. The same form answers every question of a run, so it keeps the last
 * choice, and each question can hide the two blank answers.
 */
#include "gui/mail/MakroSkipForm.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tv::gui {

namespace {

// The order matches the captions and m_choices, so index i of each refers to the same answer.
constexpr std::array<TSkipAnswer, 4> kAnswers = {TSkipAnswer::SkipCustomer, TSkipAnswer::SkipAll,
                                                 TSkipAnswer::Blank, TSkipAnswer::BlankAll};

} // namespace

TMakroSkipForm::TMakroSkipForm(QWidget* parent)
    : QDialog(parent), m_message(new QLabel(this)), m_ok(new QPushButton(QStringLiteral("OK"), this)),
      m_abort(new QPushButton(QStringLiteral("Abort Mailing"), this))
{
    setObjectName(QStringLiteral("makroSkipForm"));
    setWindowTitle(QStringLiteral("Error while replacing macros..."));
    m_message->setObjectName(QStringLiteral("skipMessage"));
    m_message->setWordWrap(true);
    m_message->setMinimumWidth(460);
    auto* group = new QGroupBox(QStringLiteral("Would you like to..."), this);
    auto* groupLayout = new QVBoxLayout(group);
    const std::array<QString, 4> captions = {
        QStringLiteral("Skip this customer"),
        QStringLiteral("Skip all customers where this macro cannot be replaced"),
        QStringLiteral("Replace this macro for this customer with blank"),
        QStringLiteral(
            "Replace this macro with blank for ALL customers who do not have any appropriate data")};
    for (std::size_t i = 0; i < m_choices.size(); ++i) {
        m_choices[i] = new QRadioButton(captions[i], group);
        m_choices[i]->setObjectName(QStringLiteral("skipChoice%1").arg(i));
        groupLayout->addWidget(m_choices[i]);
    }
    // Only the first question starts at "Skip this customer"; later questions start from the
    // previous choice.
    m_choices[0]->setChecked(true);
    m_ok->setObjectName(QStringLiteral("okButton"));
    m_ok->setDefault(true);
    m_abort->setObjectName(QStringLiteral("abortButton"));
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_abort, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_abort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_message);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

TSkipAnswer TMakroSkipForm::ask(const std::string& message, bool blankOffered)
{
    m_message->setText(QString::fromStdString(message));
    // An address that cannot be mailed or a code that cannot be made leaves
    // only the skip answers.
    m_choices[2]->setVisible(blankOffered);
    m_choices[3]->setVisible(blankOffered);
    // A hidden blank answer that was checked would otherwise still be returned, so the choice
    // moves to "Skip this customer".
    if (!blankOffered && (m_choices[2]->isChecked() || m_choices[3]->isChecked()))
        m_choices[0]->setChecked(true);
    // Lets the dialog shrink after the blank answers are hidden.
    adjustSize();
    const int result = exec();
    // Both blank answers are made visible again, so the next question starts from the full set.
    m_choices[2]->setVisible(true);
    m_choices[3]->setVisible(true);
    // Both "Abort Mailing" and closing the dialog reject it, and either gives Abort.
    if (result != QDialog::Accepted)
        return TSkipAnswer::Abort;
    for (std::size_t i = 0; i < m_choices.size(); ++i)
        if (m_choices[i]->isChecked())
            return kAnswers[i];
    // Reached only if no button is checked.
    return TSkipAnswer::SkipCustomer;
}

} // namespace tv::gui
