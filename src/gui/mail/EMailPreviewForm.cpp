/*
 * Shows a read-only preview of a mailing built from a TQueueResult: the headline, subject,
 * attachment list and body are taken from the result's preview fields through fromRecord. "Queue
 * Mail" accepts and Cancel rejects, so the caller learns from exec()'s result whether to queue the
 * mail. The warning about a key-generator attachment is visible only when the result's
 * keyFileNotice flag is set.
 */
#include "gui/mail/EMailPreviewForm.h"

#include "gui/common/GuiText.h"
#include "mail/MailQueue.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv::gui {

TEMailPreviewForm::TEMailPreviewForm(const TQueueResult& result, QWidget* parent)
    : QDialog(parent), m_headline(new QLabel(fromRecord(result.headline), this)),
      m_subject(new QLineEdit(fromRecord(result.previewSubject), this)),
      m_attachments(new QLineEdit(fromRecord(result.previewAttachments), this)),
      m_notice(
          new QLabel(QStringLiteral("Attention: This e-mail will contain a registration key keygenerator "
                                    "attachment."),
                     this)),
      m_body(new QPlainTextEdit(fromRecord(result.previewBody), this)),
      m_queue(new QPushButton(QStringLiteral("&Queue Mail"), this))
{
    setObjectName(QStringLiteral("emailPreviewForm"));
    setWindowTitle(QStringLiteral("E-Mail Preview Form"));
    m_headline->setObjectName(QStringLiteral("previewHeadline"));
    m_headline->setWordWrap(true);
    m_subject->setObjectName(QStringLiteral("previewSubject"));
    // Read-only fields still let the user select and copy the text.
    m_subject->setReadOnly(true);
    m_attachments->setObjectName(QStringLiteral("previewAttachments"));
    m_attachments->setReadOnly(true);
    m_notice->setObjectName(QStringLiteral("keyFileNotice"));
    // Tied to the result's flag, so a mailing without that attachment shows no notice.
    m_notice->setVisible(result.keyFileNotice);
    m_body->setObjectName(QStringLiteral("previewBody"));
    m_body->setReadOnly(true);
    m_queue->setObjectName(QStringLiteral("queueButton"));
    // As the default button, Enter in the dialog queues the mail.
    m_queue->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    connect(m_queue, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Subject:"), m_subject);
    form->addRow(QStringLiteral("Attachments:"), m_attachments);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_queue);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_headline);
    layout->addLayout(form);
    layout->addWidget(m_notice);
    // Stretch factor 1 hands all extra height to the body when the dialog is resized.
    layout->addWidget(m_body, 1);
    layout->addLayout(buttons);
    resize(640, 520);
}

} // namespace tv::gui
