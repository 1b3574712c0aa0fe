#pragma once

#include "history/HistoryDocument.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;

namespace tv {
class IUserInterface;
class TSharewareApp;
} // namespace tv

namespace tv::gui {

// The history text dialog: the version history document of an application,
// built again whenever one of its five boxes changes, editable before it is
// saved.
class THistoryTextForm : public QDialog
{
    Q_OBJECT
public:
    THistoryTextForm(const TSharewareApp& app, IUserInterface& ui, QWidget* parent = nullptr);

    THistoryDocumentOptions options() const;
    // Builds the document anew into the preview; manual edits are lost.
    void rebuild();
    // Asks for a file and writes the preview's text there; closes the dialog
    // once it is written.
    void save();

    QPlainTextEdit* preview() const { return m_preview; }
    QCheckBox* featuresBox() const { return m_features; }
    QCheckBox* fixedBugsBox() const { return m_fixedBugs; }
    QCheckBox* knownBugsBox() const { return m_knownBugs; }
    QCheckBox* ignoreImportanceZeroBox() const { return m_ignoreZero; }
    QCheckBox* htmlBox() const { return m_html; }
    QPushButton* saveButton() const { return m_save; }

private:
    QCheckBox* box(const QString& caption, const char* name, bool ticked);

    const TSharewareApp& m_app;
    IUserInterface& m_ui;
    QPlainTextEdit* m_preview;
    QCheckBox* m_features;
    QCheckBox* m_fixedBugs;
    QCheckBox* m_knownBugs;
    QCheckBox* m_ignoreZero;
    QCheckBox* m_html;
    QPushButton* m_save;
};

} // namespace tv::gui
