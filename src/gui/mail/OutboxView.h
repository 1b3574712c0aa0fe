#pragma once

#include <QWidget>

#include <vector>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTableWidget;

namespace tv {
class TOutBox;
class TOutgoingMessage;
} // namespace tv

namespace tv::gui {

// The "Outgoing Box": one row per queued mailing with its counts, the
// recipients of the selected one and the body of the selected recipient.
class TOutboxView : public QWidget
{
    Q_OBJECT
public:
    explicit TOutboxView(QWidget* parent = nullptr);

    // Rows anew for every message, sorted by date.
    void rebuild(const TOutBox& outbox);
    // Lets go of the messages (they are about to be freed).
    void clearRows();

    std::vector<TOutgoingMessage*> selectedMessages() const;
    bool hasSelection() const;

    QTableWidget* messages() const { return m_table; }
    QListWidget* recipients() const { return m_recipients; }
    QPlainTextEdit* body() const { return m_body; }

signals:
    void selectionChanged();

private:
    TOutgoingMessage* messageAt(int row) const;
    void showRecipients();
    void showBody();

    QTableWidget* m_table;
    QListWidget* m_recipients;
    QPlainTextEdit* m_body;
    bool m_rebuilding = false;
};

} // namespace tv::gui
