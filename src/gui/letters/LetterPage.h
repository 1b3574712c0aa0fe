#pragma once

#include "gui/app/Page.h"
#include "letters/LetterTemplates.h"

#include <QPageLayout>

#include <memory>
#include <optional>

class QAction;
class QComboBox;
class QFontComboBox;
class QLabel;
class QListWidget;
class QPrinter;
class QToolBar;
class QTextCharFormat;
class QTextDocument;
class QTextEdit;

namespace tv {
class TSharewareApp;
} // namespace tv

namespace tv::gui {

// The "Letter Templates" tab: the rich-text editor of the current
// application's letter template, its macro list, and filling the template for
// the selected customer to preview, print or save it as PDF. Filling works on
// a copy; the template in the editor and on disk never changes by it.
class TLetterPage : public TPage
{
    Q_OBJECT
public:
    explicit TLetterPage(TMainWindow& window);
    ~TLetterPage() override;

    QString caption() const override;
    void refresh(TChange change) override;
    void releaseRecords() override;
    bool confirmLeave() override;

    QTextEdit* editor() const { return m_editor; }
    QLabel* fileLabel() const { return m_fileLabel; }
    QListWidget* macroList() const { return m_macros; }
    QAction* formatAction(const QString& name) const;
    // The file shown in the editor; empty for a new letter.
    const QString& loadedPath() const { return m_loadedPath; }
    bool isModified() const;
    // The letter last filled for a customer (shown in the preview, printed or
    // saved as PDF); none before the first fill.
    const QTextDocument* filledLetter() const { return m_filled.get(); }

    // The commands' states.
    bool canSave() const;
    bool canSendLetter() const { return m_sendEnabled; }

    // The commands.
    void NewLetterExecute();
    void LoadLetterExecute();
    void SaveLetterExecute();
    void SaveLetterAsExecute();
    void PrintLetterExecute();
    void PrintPreviewExecute();
    void SaveLetterPdfExecute();
    void PageSetupExecute();
    void ChooseFontExecute();
    void LetterSendExecute();

    // Inserts an entry of the macro list at the caret.
    void insertMacro(const QString& entry);

private:
    QToolBar* createFormatBar();
    void updateFormatActions();
    void mergeFormat(const QTextCharFormat& format);
    void documentModified(bool modified);
    void pageLayoutChanged();

    // The save steps for the letter in the editor; see SaveLetter().
    TLetterSave offerSave(bool byCommand, bool askForName);
    // Shows the current application's letter when it is not the one in the editor.
    void followCurrentApplication();
    void showApplicationLetter(TSharewareApp* app);
    void setLoaded(const QString& path, const QString& label, const std::optional<QPageLayout>& page);
    void setLetterFile(TSharewareApp& app, const QString& path);
    // The template filled for the selected customer, kept as filledLetter();
    // false (after saying why) when a check failed.
    bool fillForSelectedCustomer();
    QString dataDir() const;

    QTextEdit* m_editor;
    QLabel* m_fileLabel;
    QListWidget* m_macros;
    QFontComboBox* m_fontBox = nullptr;
    QComboBox* m_sizeBox = nullptr;
    std::unique_ptr<QPrinter> m_printer;
    TTemplateLoader m_loader;
    // The application whose letter the editor shows; null after its records
    // were replaced.
    TSharewareApp* m_app = nullptr;
    bool m_released = false;
    QString m_loadedPath;
    std::optional<QPageLayout> m_page;
    std::unique_ptr<QTextDocument> m_filled;
    bool m_sendEnabled = false;
};

} // namespace tv::gui
