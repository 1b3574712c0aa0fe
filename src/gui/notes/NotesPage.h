#pragma once

#include "gui/app/Page.h"

#include <QString>

class QPlainTextEdit;

namespace tv::gui {

// The "General Notes" tab: one free text for the whole database, not one per
// application.
class TNotesPage : public TPage
{
    Q_OBJECT
public:
    explicit TNotesPage(TMainWindow& window);

    QString caption() const override;
    void refresh(TChange change) override;
    void storeEdits() override;

    QPlainTextEdit* notesMemo() const { return m_notes; }

private:
    // Text that would not fit the database is taken back with a message.
    void checkLength();

    QPlainTextEdit* m_notes;
    // The memo's text as last filled or stored.
    QString m_shown;
    bool m_refusing = false;
};

} // namespace tv::gui
