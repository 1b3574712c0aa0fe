#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace tv {
class TQueueResult;
} // namespace tv

namespace tv::gui {

// "E-Mail Preview Form": the mailing as its first recipient will see it,
// before it goes into the outbox ("Queue Mail") or is thrown away.
class TEMailPreviewForm : public QDialog
{
    Q_OBJECT
public:
    TEMailPreviewForm(const TQueueResult& result, QWidget* parent = nullptr);

    QLabel* headline() const { return m_headline; }
    QLineEdit* subject() const { return m_subject; }
    QLineEdit* attachments() const { return m_attachments; }
    QLabel* keyFileNotice() const { return m_notice; }
    QPlainTextEdit* body() const { return m_body; }
    QPushButton* queueButton() const { return m_queue; }

private:
    QLabel* m_headline;
    QLineEdit* m_subject;
    QLineEdit* m_attachments;
    QLabel* m_notice;
    QPlainTextEdit* m_body;
    QPushButton* m_queue;
};

} // namespace tv::gui
