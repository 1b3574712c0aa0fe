/*
 * Previews an application's version history document, rebuilds it from the application whenever
 * one of five check boxes is toggled, and saves the preview's text to a file. The boxes start at
 * the defaults of THistoryDocumentOptions. options() reads them back for each rebuild, so a hand
 * edit in the preview is replaced on the next toggle but kept when saving.
 */
#include "gui/history/HistoryTextForm.h"

#include "core/UserInterface.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/GuiText.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tv::gui {

THistoryTextForm::THistoryTextForm(const TSharewareApp& app, IUserInterface& ui, QWidget* parent)
    : QDialog(parent), m_app(app), m_ui(ui)
{
    setObjectName(QStringLiteral("HistoryTextForm"));
    setWindowTitle(QStringLiteral("History Text"));
    m_preview = new QPlainTextEdit(this);
    m_preview->setObjectName(QStringLiteral("previewMemo"));
    // The document is wrapped for a fixed-width reader; show it that way.
    m_preview->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    // No wrapping, so lines keep the breaks the document already has.
    m_preview->setLineWrapMode(QPlainTextEdit::NoWrap);
    const THistoryDocumentOptions defaults;
    m_features =
        box(QStringLiteral("Include new &Features and Changes"), "featuresBox", defaults.includeFeatures);
    m_fixedBugs = box(QStringLiteral("Include fi&xed Bugs"), "fixedBugsBox", defaults.includeFixedBugs);
    m_knownBugs = box(QStringLiteral("Include &known Bugs"), "knownBugsBox", defaults.includeKnownBugs);
    m_ignoreZero = box(QStringLiteral("&Ignore Bugs and Features with an Importance of 0"),
                       "ignoreImportanceZeroBox", defaults.ignoreImportanceZero);
    m_html = box(QStringLiteral("&HTML Formatting"), "htmlBox", defaults.html);

    auto* buttons = new QDialogButtonBox(this);
    m_save = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setDefault(true);
    buttons->addButton(QDialogButtonBox::Cancel);
    // Save writes first and closes only when the file is written.
    connect(m_save, &QPushButton::clicked, this, &THistoryTextForm::save);
    // Only rejected is connected; the accepted signal of the AcceptRole Save button goes nowhere,
    // so the dialog closes only when save calls accept.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* boxes = new QGridLayout;
    boxes->addWidget(m_features, 0, 0);
    boxes->addWidget(m_fixedBugs, 1, 0);
    boxes->addWidget(m_knownBugs, 2, 0);
    boxes->addWidget(m_ignoreZero, 0, 1);
    boxes->addWidget(m_html, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_preview, 1);
    layout->addLayout(boxes);
    layout->addWidget(buttons);
    resize(720, 560);
    // The preview is built last, because options() reads every box.
    rebuild();
}

QCheckBox* THistoryTextForm::box(const QString& caption, const char* name, bool ticked)
{
    auto* b = new QCheckBox(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    b->setChecked(ticked);
    // Each toggle rebuilds the preview from the application, discarding hand edits.
    connect(b, &QCheckBox::toggled, this, &THistoryTextForm::rebuild);
    return b;
}

THistoryDocumentOptions THistoryTextForm::options() const
{
    THistoryDocumentOptions o;
    o.includeFeatures = m_features->isChecked();
    o.includeFixedBugs = m_fixedBugs->isChecked();
    o.includeKnownBugs = m_knownBugs->isChecked();
    o.ignoreImportanceZero = m_ignoreZero->isChecked();
    o.html = m_html->isChecked();
    return o;
}

void THistoryTextForm::rebuild()
{
    m_preview->setPlainText(fromRecord(BuildHistoryDocument(m_app, options())));
}

void THistoryTextForm::save()
{
    const QString path = TFileDialogs::saveHistoryText(this);
    // An empty path means no file was chosen; nothing is written and the dialog stays open.
    if (path.isEmpty())
        return;
    std::string error;
    // The preview's current text is what gets written, so hand edits made since the last rebuild
    // are kept; the HTML box's state is passed along with it.
    if (!SaveHistoryDocument(path, m_preview->toPlainText(), m_html->isChecked(), &error)) {
        // On failure, the reason is shown to the user and the dialog stays open for another try.
        m_ui.showMessage("Sorry...", "The file " + path.toStdString() + " could not be saved: " + error,
                         TIcon::Error);
        return;
    }
    accept();
}

} // namespace tv::gui
