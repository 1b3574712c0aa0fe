#pragma once

#include "gui/app/Page.h"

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
    QPlainTextEdit* m_notes;
};

} // namespace tv::gui
