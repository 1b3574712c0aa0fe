#pragma once

#include "mail/NewsletterSubscription.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace tv {
class TSharewareApp;
} // namespace tv

namespace tv::gui {

class TMainWindow;

// "Newsletter Management": subscribes or unsubscribes the customers of one
// application by pasted e-mail addresses. It stays open with the addresses
// no customer has, so that they can be corrected and confirmed again.
class TCustomerUnsubscribeForm : public QDialog
{
    Q_OBJECT
public:
    TCustomerUnsubscribeForm(TMainWindow& window, TSharewareApp& app);

    TNewsletterMode mode() const;
    void setMode(TNewsletterMode mode);
    QPlainTextEdit* memo() const { return m_memo; }
    QLabel* text() const { return m_text; }
    QPushButton* okButton() const { return m_ok; }

    // One confirmation: what OK does.
    void apply();

private:
    void modeChanged();

    TMainWindow& m_window;
    TSharewareApp& m_app;
    QLabel* m_text;
    QRadioButton* m_unsubscribe;
    QRadioButton* m_subscribe;
    QPlainTextEdit* m_memo;
    QPushButton* m_ok;
};

// "Manage Newsletter Subscribers": the dialog for the current application.
void ManageMailingListExecute(TMainWindow& window);

} // namespace tv::gui
