#pragma once

#include "history/HistoryEditor.h"

#include <QDialog>

class QDateEdit;
class QLineEdit;
class QPlainTextEdit;

namespace tv::gui {

// The history item dialog: version number, release date and the general
// comments about the release. It only collects; the page checks and stores.
class TAddHistoryItemForm : public QDialog
{
    Q_OBJECT
public:
    explicit TAddHistoryItemForm(QWidget* parent = nullptr);

    void setFields(const THistoryItemFields& fields);
    THistoryItemFields fields() const;

    QLineEdit* versionEdit() const { return m_version; }
    QDateEdit* releaseDateEdit() const { return m_releaseDate; }
    QPlainTextEdit* notesMemo() const { return m_notes; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLineEdit* m_version;
    QDateEdit* m_releaseDate;
    QPlainTextEdit* m_notes;
};

} // namespace tv::gui
