/*
 * Builds and runs the newsletter subscription dialog for one application: the user pastes e-mail
 * addresses, picks subscribe or unsubscribe, and OK runs apply() instead of closing the dialog.
 * apply() normalises the pasted text with NewsletterEntries, writes the parsed entries back into
 * the memo, and hands them to ApplyNewsletterSubscription with a callback that takes undo
 * snapshots through the main window. It then refreshes the pages if any customer changed and shows
 * the result message. If every address matched a customer the dialog is accepted; otherwise it
 * stays open with only the unmatched addresses and a new explanation. ManageMailingListExecute
 * switches to the customer page first and opens the dialog only when there is a current
 * application.
 */
#include "gui/mail/CustomerUnsubscribeForm.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "core/SharewareApp.h"
#include "gui/MainWindow.h"
#include "gui/common/Help.h"
#include "gui/customers/CustomerPage.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace tv::gui {

namespace {

const char* const kHelpTopic = "IDH_Delete_customers_from_the_mailing_list";

// Converts each CP-1252 entry and joins them one per line; an empty vector gives an empty text.
QString lines(const std::vector<std::string>& entries)
{
    QStringList l;
    for (const std::string& e : entries)
        l << cp1252ToQString(e);
    return l.join(QLatin1Char('\n'));
}

} // namespace

TCustomerUnsubscribeForm::TCustomerUnsubscribeForm(TMainWindow& window, TSharewareApp& app)
    : QDialog(&window), m_window(window), m_app(app)
{
    setObjectName(QStringLiteral("TCustomerUnsubscribeForm"));
    setWindowTitle(QStringLiteral("Newsletter Management"));
    THelp::installF1(this);

    m_text =
        new QLabel(QStringLiteral("You can use this form to quickly unsubscribe/subscribe customers from/to "
                                  "the ") +
                       cp1252ToQString(app.Name()) +
                       QStringLiteral(" newsletter. Just enter their e-mail addresses (one for each "
                                      "line) below."),
                   this);
    m_text->setObjectName(QStringLiteral("explanation"));
    m_text->setWordWrap(true);
    m_unsubscribe = new QRadioButton(QStringLiteral("&Unsubscribe Customers"), this);
    m_unsubscribe->setObjectName(QStringLiteral("unsubscribeMode"));
    m_subscribe = new QRadioButton(QStringLiteral("&Subscribe Customers"), this);
    m_subscribe->setObjectName(QStringLiteral("subscribeMode"));
    auto* modes = new QButtonGroup(this);
    modes->addButton(m_unsubscribe);
    modes->addButton(m_subscribe);
    // This runs before the toggled connection below, so no signal fires here; the constructor
    // calls modeChanged() by hand at the end.
    m_unsubscribe->setChecked(true);
    m_memo = new QPlainTextEdit(this);
    m_memo->setObjectName(QStringLiteral("addresses"));
    m_memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_memo->setTabChangesFocus(true);

    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setObjectName(QStringLiteral("okButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("cancelButton"));
    // OK acts and may leave the dialog open, so it is not the box's accept.
    connect(m_ok, &QPushButton::clicked, this, &TCustomerUnsubscribeForm::apply);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(buttons, &QDialogButtonBox::helpRequested, this,
            [] { THelp::showTopic(QString::fromLatin1(kHelpTopic)); });
    // Only Unsubscribe's toggled is watched: in the exclusive two-button group, checking either
    // button toggles this one.
    connect(m_unsubscribe, &QRadioButton::toggled, this, &TCustomerUnsubscribeForm::modeChanged);

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(m_unsubscribe);
    modeRow->addWidget(m_subscribe);
    modeRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_text);
    layout->addLayout(modeRow);
    layout->addWidget(m_memo, 1);
    layout->addWidget(buttons);
    // Gives OK its "Unsubscribe" caption now, since the initial check sent no toggled signal to a
    // connected slot.
    modeChanged();
    m_memo->setFocus();
    resize(480, 400);
}

TNewsletterMode TCustomerUnsubscribeForm::mode() const
{
    return m_subscribe->isChecked() ? TNewsletterMode::Subscribe : TNewsletterMode::Unsubscribe;
}

void TCustomerUnsubscribeForm::setMode(TNewsletterMode mode)
{
    (mode == TNewsletterMode::Subscribe ? m_subscribe : m_unsubscribe)->setChecked(true);
}

void TCustomerUnsubscribeForm::modeChanged()
{
    m_ok->setText(mode() == TNewsletterMode::Subscribe ? QStringLiteral("Subscribe")
                                                       : QStringLiteral("Unsubscribe"));
}

void TCustomerUnsubscribeForm::apply()
{
    // The memo text is converted to CP-1252 before parsing, and the memo is then replaced by the
    // parsed entries, so the user sees exactly what was processed.
    const std::vector<std::string> entries = NewsletterEntries(qStringToCp1252(m_memo->toPlainText()));
    m_memo->setPlainText(lines(entries));
    const TNewsletterResult result = ApplyNewsletterSubscription(
        m_app, entries, mode(), [this](const std::string& label) { m_window.TakeUndoSnapshot(label); });
    // Pages are refreshed only when at least one customer record actually changed.
    if (result.changed > 0)
        m_window.refreshPages(TChange::CurrentApplication);
    // The result message is shown on every confirmation, with a warning icon.
    m_window.ui().showMessage("", NewsletterResultMessage(result, mode(), m_app.Name()), TIcon::Warning);
    if (result.notFound.empty()) {
        accept();
        return;
    }
    // Only the unmatched addresses stay in the memo so they can be corrected and sent with OK
    // again.
    m_memo->setPlainText(lines(result.notFound));
    m_text->setText(QString::fromStdString(NewsletterNotFoundText(m_app.Name())));
    m_memo->setFocus();
}

void ManageMailingListExecute(TMainWindow& window)
{
    TSharewareApp* app = window.list().CurrentApplication();
    // The customer page is shown even when no application is current; in that case no dialog
    // opens.
    window.showPage(window.customerPage());
    if (!app)
        return;
    TCustomerUnsubscribeForm form(window, *app);
    form.exec();
}

} // namespace tv::gui
