/*
 * Makes up the main window's letter tab: a rich-text editor for a letter template, a list that
 * inserts placeholder macros, a formatting toolbar, and the file, print and PDF commands. The page
 * follows the current application by loading its assigned template file into the editor, and
 * saving records the file with that application. m_app, m_released, m_loadedPath and m_page track
 * which application and file the editor holds and the paper layout saved with it. Printing never
 * uses the editor's document. fillForSelectedCustomer fills the macros for the selected customer
 * into m_filled, which preview, print and PDF then render through m_printer.
 */
#include "gui/letters/LetterPage.h"

#include "core/ApplicationList.h"
#include "core/Cp1252.h"
#include "gui/MainWindow.h"
#include "gui/app/GeneralCommands.h"
#include "gui/common/FileDialogs.h"
#include "gui/customers/CustomerPage.h"
#include "gui/customers/CustomerTree.h"
#include "keygen/KeyGenerators.h"
#include "letters/LetterDocument.h"
#include "letters/LetterEditing.h"
#include "letters/LetterFill.h"
#include "letters/LetterRecords.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFontComboBox>
#include <QFontDatabase>
#include <QFontDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSplitter>
#include <QTextEdit>
#include <QTextList>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <utility>

namespace tv::gui {

namespace {

// The macro list beside the editor; an entry with "<" inserts its macro.
const char* const kMacroEntries[] = {
    "Customer Macros:",
    "<RFNAME> = Recipient's first name",
    "<RLNAME> = Recipient's last name",
    "<REMAIL> = Recipient's e-mail address",
    "<RID> = Recipient's customer ID",
    "<RCOMP> = Recipient's company",
    "<RSTREET> = Recipient's street",
    "<RCITY> = Recipient's city",
    "<RZIP> = Recipient's zip code",
    "<RSTATE> = Recipient's state",
    "<RCOUNTRY> = Recipient's country",
    "<LICENSES> = Number of licensed copies ",
    "<REGCODE> = Recipient's registration code",
    "<RPRICE> = Recipient's registration fee for the",
    "currently selected application.",
    "",
    "",
    "Currently selected Application Macros:",
    "<APP> = Application name",
    "<DESCRIP> = Description of the application",
    "<SHDESCRIP> = Short description ",
    "<VER> = Latest version of the application",
    "<SYSREQ> = System requirements ",
    "<DOWN> = Download URL for application",
    "<HOME> = Homepage for the application",
    "<REGINFO> = Registration info for the application",
    "<RES> = Restrictions in the shareware version ",
    "<SCREEN> = Screenshot URL ",
    "",
    "Author Macros:",
    "<LASTNAME> = Your last name",
    "<FIRSTNAME> = Your first name",
    "<COMPNAME> = Name of your company",
    "<COMPURL> = Your company website URL",
    "<SIGNATURE> = E-mail signature",
    "<STREET> = Your street",
    "<CITY> = Your city",
    "<ZIP> = Your zip",
    "<STATE> = Your state",
    "<COUNTRY> = Your country",
    "<EMAIL> = Your e-mail address",
    "<PHONE> = Your phone number",
    "<FAX> = Your fax number",
    "",
    "",
    "General Macros:",
    "<DATE> = current date",
    "<DATE+7> = current date plus 7 days",
    "<DATE+14> = current date plus 14 days",
    "<DATE+21> = current date plus 21 days",
    "",
};

// Label texts: kNoFile when no application is current, kNewFile when the application has no letter
// or a new one was started.
const QString kNoFile = QStringLiteral("Current File: None");
const QString kNewFile = QStringLiteral("New File");

QString currentFileText(const QString& path)
{
    return QStringLiteral("Current File: ") + path;
}

// Creates a toolbar action whose object name is what formatAction searches for later, so each name
// passed here must be unique among the page's children.
QAction* makeFormatAction(QToolBar* bar, const char* name, const QString& text, const QIcon& icon,
                          const QKeySequence& shortcut = {})
{
    auto* action = new QAction(icon, text, bar);
    action->setObjectName(QString::fromLatin1(name));
    action->setToolTip(text);
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        // Only while the letter page has the focus: elsewhere the keys are the other pages'.
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    }
    bar->addAction(action);
    return action;
}

// The letter's paper and margins where a file names none: letter paper of the
// user's locale, or what the printer offers as its smallest margins when they
// are larger.
QPageLayout defaultLayoutFor(const QPrinter& printer)
{
    // Each side takes the larger of the default margin and the printer's minimum. For example, a
    // default left margin of 20 against a minimum of 5 stays 20, while a default top of 10 against
    // a minimum of 15 becomes 15.
    QPageLayout layout = defaultLetterPageLayout();
    const QMarginsF minimum = printer.pageLayout().minimumMargins();
    const QMarginsF margins = layout.margins();
    layout.setMargins(
        QMarginsF(std::max(margins.left(), minimum.left()), std::max(margins.top(), minimum.top()),
                  std::max(margins.right(), minimum.right()), std::max(margins.bottom(), minimum.bottom())));
    return layout;
}

} // namespace

// The editor, label, macro list, printer and template loader exist before the body runs, and the
// loader works from the data folder of the application list.
TLetterPage::TLetterPage(TMainWindow& window)
    : TPage(window, "letterPage", THelpContext::None, THelpContext::None), m_editor(new QTextEdit(this)),
      m_fileLabel(new QLabel(kNoFile, this)), m_macros(new QListWidget(this)),
      m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution)), m_loader(window.list().Paths().dataDir)
{
    m_editor->setObjectName(QStringLiteral("letterEditor"));
    m_editor->setAcceptRichText(true);
    // Because Tab does not move the focus, the key types a tab into the letter.
    m_editor->setTabChangesFocus(false);
    m_editor->document()->setUndoRedoEnabled(true);
    setHelpContextOf(m_editor, THelpContext::LetterTab);
    m_fileLabel->setObjectName(QStringLiteral("letterFileLabel"));
    m_fileLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_macros->setObjectName(QStringLiteral("letterMacroList"));
    // Every entry becomes an item, headings and blank lines included. Clicking those does nothing,
    // because insertMacro needs a "<".
    for (const char* entry : kMacroEntries)
        m_macros->addItem(QString::fromLatin1(entry));
    m_macros->setToolTip(QStringLiteral("Click a macro to insert it at the caret"));
    // Wide enough for the entries, so that their explanations can be read.
    int widest = 0;
    for (const char* entry : kMacroEntries)
        widest = std::max(widest, m_macros->fontMetrics().horizontalAdvance(QString::fromLatin1(entry)));
    // For example, with the widest entry at 300 pixels the list gets 332. At 400 it is capped at
    // 360, so the editor keeps most of the room.
    m_macros->setMinimumWidth(std::min(widest + 32, 360));
    // A click and an activation (Enter on the current item, for example) both insert the entry's
    // macro.
    connect(m_macros, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { insertMacro(item->text()); });
    connect(m_macros, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { insertMacro(item->text()); });

    // The printer starts at kLetterResolution, the value that preview and print set again. Its
    // paper and margins come from defaultLayoutFor until a loaded file brings its own.
    m_printer->setResolution(kLetterResolution);
    m_printer->setPageLayout(defaultLayoutFor(*m_printer));

    auto* commandBar = new QToolBar(this);
    commandBar->setObjectName(QStringLiteral("letterToolBar"));
    commandBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    window.commands().addTo(commandBar, {TCommand::NewLetter, TCommand::LoadLetter, TCommand::SaveLetter,
                                         TCommand::SaveLetterAs, kSeparator, TCommand::PrintPreview,
                                         TCommand::PrintLetter, TCommand::SaveLetterPdf, TCommand::PageSetup,
                                         kSeparator, TCommand::ChooseFont});

    // Every change between modified and unmodified, including this page's own setModified calls,
    // reaches documentModified and so refreshes the command states.
    connect(m_editor->document(), &QTextDocument::modificationChanged, this, &TLetterPage::documentModified);
    // Both signals refresh the toolbar, so its checks and boxes follow the caret.
    connect(m_editor, &QTextEdit::currentCharFormatChanged, this, &TLetterPage::updateFormatActions);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &TLetterPage::updateFormatActions);

    auto* editorSide = new QWidget(this);
    auto* editorLayout = new QVBoxLayout(editorSide);
    editorLayout->setContentsMargins(0, 0, 0, 0);
    editorLayout->addWidget(m_fileLabel);
    editorLayout->addWidget(m_editor, 1);
    auto* macroSide = new QWidget(this);
    auto* macroLayout = new QVBoxLayout(macroSide);
    macroLayout->setContentsMargins(0, 0, 0, 0);
    auto* macroCaption = new QLabel(QStringLiteral("&Macros (click to insert):"), macroSide);
    macroCaption->setBuddy(m_macros);
    macroLayout->addWidget(macroCaption);
    macroLayout->addWidget(m_macros, 1);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("letterSplitter"));
    split->addWidget(editorSide);
    split->addWidget(macroSide);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 1);
    // Neither side can be dragged shut, and the editor gets three parts of any extra width for
    // each part the macro list gets.
    split->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(commandBar);
    layout->addWidget(createFormatBar());
    layout->addWidget(split, 1);
    // This runs after createFormatBar, because it looks the actions up by name and they exist only
    // once the bar is built.
    updateFormatActions();
}

TLetterPage::~TLetterPage() = default;

QString TLetterPage::caption() const
{
    return QStringLiteral("Letter Templates");
}

QToolBar* TLetterPage::createFormatBar()
{
    auto* bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("letterFormatBar"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_fontBox = new QFontComboBox(bar);
    m_fontBox->setObjectName(QStringLiteral("letterFontBox"));
    m_fontBox->setToolTip(QStringLiteral("Font"));
    bar->addWidget(m_fontBox);
    // textActivated fires only for a user's choice, so the refresh in updateFormatActions does not
    // reformat the text.
    connect(m_fontBox, &QFontComboBox::textActivated, this, [this](const QString& family) {
        QTextCharFormat f;
        f.setFontFamilies({family});
        mergeFormat(f);
    });
    m_sizeBox = new QComboBox(bar);
    m_sizeBox->setObjectName(QStringLiteral("letterSizeBox"));
    m_sizeBox->setToolTip(QStringLiteral("Font size"));
    m_sizeBox->setEditable(true);
    for (int size : QFontDatabase::standardSizes())
        m_sizeBox->addItem(QString::number(size));
    bar->addWidget(m_sizeBox);
    connect(m_sizeBox, &QComboBox::textActivated, this, [this](const QString& text) {
        bool ok = false;
        const double size = text.toDouble(&ok);
        // Only numbers above 0 and up to 1638 points are applied. For example, "abc" and "0" are
        // ignored, while "12.5" is applied.
        if (!ok || size <= 0 || size > 1638)
            return;
        QTextCharFormat f;
        f.setFontPointSize(size);
        mergeFormat(f);
    });
    bar->addSeparator();

    // The character attributes, each switched on or off for the selection.
    const struct
    {
        const char* name;
        const char* icon;
        QKeySequence::StandardKey key;
        void (*apply)(QTextCharFormat&, bool);
    } attributes[] = {
        {"Bold", "format-text-bold", QKeySequence::Bold,
         [](QTextCharFormat& f, bool on) { f.setFontWeight(on ? QFont::Bold : QFont::Normal); }},
        {"Italic", "format-text-italic", QKeySequence::Italic,
         [](QTextCharFormat& f, bool on) { f.setFontItalic(on); }},
        {"Underline", "format-text-underline", QKeySequence::Underline,
         [](QTextCharFormat& f, bool on) { f.setFontUnderline(on); }}};
    // Each entry gives a checkable action with the standard key for its attribute, and apply
    // writes that attribute into a format, switched on or off.
    for (const auto& a : attributes) {
        QAction* action = makeFormatAction(bar, a.name, QString::fromLatin1(a.name),
                                           QIcon::fromTheme(QString::fromLatin1(a.icon)), a.key);
        action->setCheckable(true);
        // The toolbar shows the attribute's letter in its own style, as word processors do.
        action->setIconText(QString::fromLatin1(a.name).left(1));
        // The button's font comes from applying the attribute to an empty format, so only Bold
        // looks bold, only Italic looks italic and only Underline looks underlined. The minimum
        // width equals the button's height.
        if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action))) {
            QTextCharFormat look;
            a.apply(look, true);
            QFont font = button->font();
            font.setBold(look.fontWeight() == QFont::Bold);
            font.setItalic(look.fontItalic());
            font.setUnderline(look.fontUnderline());
            button->setFont(font);
            button->setMinimumWidth(button->sizeHint().height());
        }
        // triggered passes the new checked state, so one action switches the attribute both on and
        // off. The function pointer is copied into the lambda because the table is local.
        connect(action, &QAction::triggered, this, [this, apply = a.apply](bool on) {
            QTextCharFormat f;
            apply(f, on);
            mergeFormat(f);
        });
    }
    bar->addSeparator();

    auto* alignments = new QActionGroup(bar);
    const struct
    {
        const char* name;
        const char* text;
        const char* icon;
        Qt::Alignment alignment;
    } aligns[] = {{"AlignLeft", "Align Left", "format-justify-left", Qt::AlignLeft | Qt::AlignAbsolute},
                  {"AlignMiddle", "Align Middle", "format-justify-center", Qt::AlignHCenter},
                  {"AlignRight", "Align Right", "format-justify-right", Qt::AlignRight | Qt::AlignAbsolute}};
    // Left and right carry AlignAbsolute, so they mean the page's left and right even in
    // right-to-left text. Middle needs no such flag.
    for (const auto& a : aligns) {
        QAction* action = makeFormatAction(bar, a.name, QString::fromLatin1(a.text),
                                           QIcon::fromTheme(QString::fromLatin1(a.icon)));
        action->setCheckable(true);
        // "Left", "Middle", "Right" on the toolbar, which is short of room.
        action->setIconText(QString::fromLatin1(a.text).mid(6));
        // The group is exclusive, so checking one alignment unchecks the others.
        alignments->addAction(action);
        const Qt::Alignment alignment = a.alignment;
        // The alignment is copied out of the local table for the lambda. It applies to the
        // paragraphs under the caret or selection, and the focus then returns to the editor.
        connect(action, &QAction::triggered, this, [this, alignment] {
            m_editor->setAlignment(alignment);
            m_editor->setFocus();
        });
    }
    bar->addSeparator();

    QAction* bullet = makeFormatAction(bar, "Bullet", QStringLiteral("Bullet"),
                                       QIcon::fromTheme(QStringLiteral("format-list-unordered")));
    bullet->setToolTip(QStringLiteral("Add Bullets To Paragraphs"));
    bullet->setIconText(QStringLiteral("Bullets"));
    connect(bullet, &QAction::triggered, this, [this] {
        QTextCursor cursor = m_editor->textCursor();
        stepListStyle(cursor);
        m_editor->setFocus();
    });
    QAction* indent = makeFormatAction(bar, "IndentParagraph", QStringLiteral("Indent Paragraph"),
                                       QIcon::fromTheme(QStringLiteral("format-indent-more")));
    connect(indent, &QAction::triggered, this, [this] {
        QTextCursor cursor = m_editor->textCursor();
        // Each click indents by one step of kIndentStepTwips, and the outdent action passes the
        // same step negated.
        indentParagraphs(cursor, kIndentStepTwips);
        m_editor->setFocus();
    });
    indent->setIconText(QStringLiteral("Indent"));
    QAction* outdent = makeFormatAction(bar, "OutdentParagraph", QStringLiteral("Outdent Paragraph"),
                                        QIcon::fromTheme(QStringLiteral("format-indent-less")));
    connect(outdent, &QAction::triggered, this, [this] {
        QTextCursor cursor = m_editor->textCursor();
        indentParagraphs(cursor, -kIndentStepTwips);
        m_editor->setFocus();
    });
    outdent->setIconText(QStringLiteral("Outdent"));
    return bar;
}

QAction* TLetterPage::formatAction(const QString& name) const
{
    // Searches all descendants of the page, the format bar's actions included, by object name.
    return findChild<QAction*>(name);
}

void TLetterPage::mergeFormat(const QTextCharFormat& format)
{
    // Without a selection the word under the caret is formatted. mergeCurrentCharFormat makes the
    // format apply to the text typed next as well.
    QTextCursor cursor = m_editor->textCursor();
    if (!cursor.hasSelection())
        cursor.select(QTextCursor::WordUnderCursor);
    cursor.mergeCharFormat(format);
    m_editor->mergeCurrentCharFormat(format);
    m_editor->setFocus();
}

void TLetterPage::updateFormatActions()
{
    const QTextCharFormat f = m_editor->currentCharFormat();
    const QFont font = f.font();
    formatAction(QStringLiteral("Bold"))->setChecked(font.bold());
    formatAction(QStringLiteral("Italic"))->setChecked(font.italic());
    formatAction(QStringLiteral("Underline"))->setChecked(font.underline());
    const Qt::Alignment a = m_editor->alignment();
    formatAction(QStringLiteral("AlignMiddle"))->setChecked(a.testFlag(Qt::AlignHCenter));
    formatAction(QStringLiteral("AlignRight"))->setChecked(a.testFlag(Qt::AlignRight));
    // Left is checked whenever neither middle nor right is set, for example for justified
    // paragraphs too.
    formatAction(QStringLiteral("AlignLeft"))->setChecked(!(a & (Qt::AlignHCenter | Qt::AlignRight)));
    // The blockers keep the font and size boxes from emitting signals while they are set to the
    // caret's font.
    const QSignalBlocker fontBlock(m_fontBox);
    const QSignalBlocker sizeBlock(m_sizeBox);
    m_fontBox->setCurrentFont(font);
    m_sizeBox->setEditText(QString::number(font.pointSizeF()));
}

void TLetterPage::insertMacro(const QString& entry)
{
    // For example, "<RFNAME> = Recipient's first name" has "<" at 0 and its first blank at 8, so
    // "<RFNAME> " is inserted. "currently selected application." has no "<" and inserts nothing.
    const qsizetype start = entry.indexOf(u'<');
    if (start < 0)
        return;
    // The macro and the blank after it; a selection stays as it is.
    const qsizetype blank = entry.indexOf(u' ', start);
    QTextCursor cursor = m_editor->textCursor();
    cursor.clearSelection();
    cursor.insertText(blank < 0 ? entry.mid(start) : entry.mid(start, blank - start + 1));
    // The cursor is handed back to the editor, so the caret sits after the inserted macro.
    m_editor->setTextCursor(cursor);
    m_editor->setFocus();
}

// --- the letter in the editor -----------------------------------------------------

QString TLetterPage::dataDir() const
{
    return list().Paths().dataDir;
}

bool TLetterPage::isModified() const
{
    return m_editor->document()->isModified();
}

bool TLetterPage::canSave() const
{
    // Save is offered only while the document has unsaved changes.
    return isModified();
}

// m_sendEnabled is raised here on the first change; the loading paths below lower or raise it
// themselves.
void TLetterPage::documentModified(bool modified)
{
    // The first change makes the letter printable.
    if (modified)
        m_sendEnabled = true;
    mainWindow().updateCommandStates();
}

void TLetterPage::setLoaded(const QString& path, const QString& label, const std::optional<QPageLayout>& page)
{
    // Records a letter as freshly loaded or cleared: its path and label, the stored page layout or
    // the default one, an empty undo history so that Undo cannot bring back the previous letter,
    // and no unsaved changes.
    m_loadedPath = path;
    m_fileLabel->setText(label);
    m_page = page;
    m_printer->setPageLayout(page.value_or(defaultLayoutFor(*m_printer)));
    QTextDocument* doc = m_editor->document();
    doc->clearUndoRedoStacks();
    // Clearing the modified flag also emits modificationChanged, which refreshes the command
    // states.
    doc->setModified(false);
    m_editor->moveCursor(QTextCursor::Start);
    updateFormatActions();
}

void TLetterPage::setLetterFile(TSharewareApp& app, const QString& path)
{
    // templatePathToStore gives no value when the path cannot be stored. The file stays saved, but
    // the application keeps its previous assignment.
    if (const std::optional<std::string> stored = templatePathToStore(path, dataDir())) {
        app.Details().SetLetterTemplateFile(*stored);
        return;
    }
    mainWindow().ui().showMessage(
        "Tallyvane",
        "The letter was saved, but its path " + path.toStdString() +
            " contains characters the database cannot store. Save it under a plainer name to keep it "
            "assigned to the application.",
        TIcon::Warning);
}

namespace {

// Saving to the file dialog and disk, with the letter tab in front.
class TEditorSaveTarget : public ILetterSaveTarget
{
public:
    // Holds references to the page, the document and m_page, so it must not outlive offerSave,
    // which creates it. Reading m_page through the reference sees the layout as it is when the
    // file is written.
    TEditorSaveTarget(TLetterPage& page, const QTextDocument& document,
                      const std::optional<QPageLayout>& layout, QString folder,
                      std::function<void()> showPage)
        : m_page(page), m_document(document), m_layout(layout), m_folder(std::move(folder)),
          m_showPage(std::move(showPage))
    {
    }
    std::optional<QString> chooseFileName() override
    {
        // The letter tab comes to the front first, because a save may be offered while another tab
        // is in view, for example through confirmLeave.
        m_showPage();
        // The letters folder is created if needed, so the dialog can start in it.
        QDir().mkpath(m_folder);
        const QString name = TFileDialogs::saveLetter(&m_page, m_folder);
        // An empty name means the dialog was cancelled.
        if (name.isEmpty())
            return std::nullopt;
        return name;
    }
    bool write(const QString& path, std::string* error) override
    {
        return saveLetterFile(m_document, path, m_layout, error);
    }

private:
    TLetterPage& m_page;
    const QTextDocument& m_document;
    const std::optional<QPageLayout>& m_layout;
    QString m_folder;
    std::function<void()> m_showPage;
};

} // namespace

TLetterSave TLetterPage::offerSave(bool byCommand, bool askForName)
{
    // Released records: the letter's application is gone, so the file is
    // saved but recorded nowhere (the current one may be another application).
    TSharewareApp* app = m_app ? m_app : m_released ? nullptr : list().CurrentApplication();
    TEditorSaveTarget target(*this, *m_editor->document(), m_page, lettersFolder(dataDir()),
                             [this] { showPage(); });
    // SaveLetter uses the modified flag, the two switches and m_loadedPath to decide whether to
    // ask, whether to ask for a name, and where to write through the target.
    const TLetterSave result =
        SaveLetter(isModified(), byCommand, askForName, m_loadedPath, mainWindow().ui(), target);
    if (result.outcome == TLetterSave::Saved) {
        if (app)
            setLetterFile(*app, result.path);
        // The absolute path is kept so that followCurrentApplication can compare it with the
        // application's resolved template path.
        m_loadedPath = QFileInfo(result.path).absoluteFilePath();
        m_fileLabel->setText(currentFileText(templateDisplayPath(result.path, dataDir())));
    }
    // A discarded letter also counts as unmodified, so the same changes are not offered again.
    if (result.outcome == TLetterSave::Saved || result.outcome == TLetterSave::Discarded)
        m_editor->document()->setModified(false);
    mainWindow().updateCommandStates();
    return result;
}

bool TLetterPage::confirmLeave()
{
    // Leaving the page treats unsaved changes as a save without a name prompt, and mayProceed
    // tells the caller whether it may go on.
    return offerSave(false, false).mayProceed();
}

void TLetterPage::releaseRecords()
{
    // m_released is set only for a letter that belonged to an application, and m_app is dropped so
    // that no pointer into the old records remains.
    if (m_app)
        m_released = true;
    m_app = nullptr;
}

void TLetterPage::refresh(TChange change)
{
    // Only a change of current application or a replaced database can change which letter should
    // be shown.
    if (change == TChange::CurrentApplication || change == TChange::Database)
        followCurrentApplication();
}

void TLetterPage::followCurrentApplication()
{
    TSharewareApp* app = list().CurrentApplication();
    // Before the window has started, having no current application means there is nothing to do.
    // Afterwards the same case empties the editor through showApplicationLetter.
    if (!app && !mainWindow().started())
        return;
    if (app && app == m_app)
        return;
    // The records were replaced (undo, a backup copy): the editor keeps its
    // letter, edits included, when the application still names it.
    if (app && m_released &&
        resolveTemplatePath(app->Details().LetterTemplateFile(), dataDir()).path == m_loadedPath) {
        m_released = false;
        m_app = app;
        return;
    }
    // Another application became current without the selector, or the new
    // records name another letter: unsaved changes are offered for saving all
    // the same (the commands that can ask first do so; see confirmLeave).
    if (isModified())
        offerSave(false, false);
    m_released = false;
    showApplicationLetter(app);
}

void TLetterPage::showApplicationLetter(TSharewareApp* app)
{
    m_app = app;
    QTextDocument* doc = m_editor->document();
    // With no application the editor is emptied and the label shows "Current File: None".
    if (!app) {
        doc->clear();
        m_sendEnabled = false;
        setLoaded(QString(), kNoFile, std::nullopt);
        return;
    }
    const TTemplateLoad load = m_loader.load(*app, *doc);
    switch (load.kind) {
    case TTemplateLoad::Loaded:
        m_sendEnabled = true;
        setLoaded(load.path, currentFileText(load.path), load.page);
        break;
    // A missing file keeps its assignment, and the label shows its path followed by "(not found)".
    case TTemplateLoad::Missing:
        if (!load.message.empty())
            mainWindow().ui().showMessage("Tallyvane", load.message, TIcon::Warning);
        m_sendEnabled = false;
        setLoaded(QString(), currentFileText(load.path) + QStringLiteral(" (not found)"), std::nullopt);
        break;
    // An unreadable file is also removed from the application's assignment, so it is not tried
    // again next time.
    case TTemplateLoad::Unreadable:
        mainWindow().ui().showMessage("", load.message, TIcon::Error);
        app->Details().SetLetterTemplateFile({});
        m_sendEnabled = false;
        setLoaded(QString(), kNewFile, std::nullopt);
        break;
    case TTemplateLoad::None:
        m_sendEnabled = false;
        setLoaded(QString(), kNewFile, std::nullopt);
        break;
    }
    mainWindow().updateCommandStates();
}

// --- the file commands ---------------------------------------------------------------

void TLetterPage::NewLetterExecute()
{
    showPage();
    if (!offerSave(false, false).mayProceed())
        return;
    // The undo snapshot is taken before the application's letter is unassigned, so Undo brings the
    // assignment back.
    mainWindow().TakeUndoSnapshot("New Letter");
    if (TSharewareApp* app = list().CurrentApplication())
        app->Details().SetLetterTemplateFile({});
    m_editor->document()->clear();
    // Resetting the typing format keeps the new letter from inheriting the previous one's format.
    m_editor->setCurrentCharFormat(QTextCharFormat());
    m_sendEnabled = false;
    setLoaded(QString(), kNewFile, std::nullopt);
    mainWindow().updateCommandStates();
}

void TLetterPage::LoadLetterExecute()
{
    showPage();
    // Unsaved changes are dealt with before the open dialog appears, and cancelling either one
    // leaves the editor as it is.
    if (!offerSave(false, false).mayProceed())
        return;
    const QString folder = lettersFolder(dataDir());
    QDir().mkpath(folder);
    const QString path = TFileDialogs::openLetter(this, folder);
    if (path.isEmpty())
        return;
    // The snapshot is taken before the load. A failed load shows its error and leaves the
    // assignment and label unchanged.
    mainWindow().TakeUndoSnapshot("Load Letter");
    std::optional<QPageLayout> page;
    std::string error;
    if (!loadLetterFile(path, *m_editor->document(), &page, &error)) {
        mainWindow().ui().showMessage("", error, TIcon::Error);
        return;
    }
    if (TSharewareApp* app = list().CurrentApplication())
        setLetterFile(*app, path);
    m_sendEnabled = true;
    setLoaded(QFileInfo(path).absoluteFilePath(), currentFileText(templateDisplayPath(path, dataDir())),
              page);
    mainWindow().updateCommandStates();
}

void TLetterPage::SaveLetterExecute()
{
    showPage();
    offerSave(true, false);
}

void TLetterPage::SaveLetterAsExecute()
{
    showPage();
    offerSave(true, true);
}

// --- filling, preview, printing ---------------------------------------------------------

bool TLetterPage::fillForSelectedCustomer()
{
    // The application takes over what its tab shows before its values are read.
    mainWindow().storeEdits();
    TSharewareApp* app = list().CurrentApplication();
    if (!app)
        return false;
    // The selected customer may be null, in which case the letter is filled without a code
    // generator.
    const TKunde* customer = mainWindow().customerPage().customerTree()->selectedCustomer();
    TLetterValues values = letterValuesFromRecords(list().Author(), *app, customer);
    if (customer)
        values.generateCode = letterCodeGenerator(mainWindow().keyGenerators(), *app, *customer);
    // FillLetter produces a separate document, so the editor keeps its macros while m_filled holds
    // the filled copy for preview, print and PDF.
    TFilledLetter letter = FillLetter(*m_editor->document(), values);
    if (letter.problem) {
        mainWindow().ui().showMessage(letter.problem->title, letter.problem->text, letter.problem->icon);
        // When the problem lies in the author's details, the settings dialog opens after the
        // message.
        if (letter.problem->settingsPage == TSettingsPage::AuthorInformation)
            SettingsExecute(mainWindow());
        return false;
    }
    m_filled = std::move(letter.document);
    return true;
}

void TLetterPage::PrintPreviewExecute()
{
    showPage();
    if (!fillForSelectedCustomer())
        return;
    QPrintPreviewDialog preview(m_printer.get(), this);
    preview.setObjectName(QStringLiteral("letterPreview"));
    preview.setWindowTitle(QStringLiteral("Print Preview"));
    // The raw pointer stays valid, because m_filled is not replaced while the preview runs.
    const QTextDocument* filled = m_filled.get();
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [filled](QPrinter* printer) {
        // The preview can request painting again, for example after its own page setup, and the
        // resolution is reset each time.
        printer->setResolution(kLetterResolution);
        printLetter(*filled, *printer);
    });
    const QPageLayout before = m_printer->pageLayout();
    preview.exec();
    // The preview's own page setup changes the letter's paper and margins.
    if (!m_printer->pageLayout().isEquivalentTo(before))
        pageLayoutChanged();
}

void TLetterPage::PrintLetterExecute()
{
    showPage();
    if (!fillForSelectedCustomer())
        return;
    QPrintDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("letterPrintDialog"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The resolution is set again after the dialog, so the letter is printed at kLetterResolution
    // like the preview.
    m_printer->setResolution(kLetterResolution);
    if (!printLetter(*m_filled, *m_printer))
        mainWindow().ui().showMessage("Tallyvane", "The letter could not be printed.", TIcon::Error);
}

void TLetterPage::SaveLetterPdfExecute()
{
    showPage();
    if (!fillForSelectedCustomer())
        return;
    const QString path = TFileDialogs::saveLetterPdf(this, dataDir());
    if (path.isEmpty())
        return;
    std::string error;
    // The PDF uses the printer's paper and margins, the same ones saved with the letter.
    if (!writeLetterPdf(*m_filled, path, m_printer->pageLayout(), &error))
        mainWindow().ui().showMessage("Tallyvane", error, TIcon::Error);
}

void TLetterPage::PageSetupExecute()
{
    showPage();
    QPageSetupDialog dialog(m_printer.get(), this);
    dialog.setObjectName(QStringLiteral("letterPageSetup"));
    if (dialog.exec() == QDialog::Accepted)
        pageLayoutChanged();
}

void TLetterPage::pageLayoutChanged()
{
    // Paper and margins are saved with the letter.
    m_page = m_printer->pageLayout();
    // Marking the document modified makes the save commands offer to save the new layout.
    m_editor->document()->setModified(true);
}

void TLetterPage::ChooseFontExecute()
{
    showPage();
    bool ok = false;
    const QFont font =
        QFontDialog::getFont(&ok, m_editor->currentFont(), this, QStringLiteral("Choose Font"));
    // Cancel leaves the text untouched. Otherwise the whole font goes through mergeFormat, as the
    // toolbar settings do.
    if (!ok)
        return;
    QTextCharFormat f;
    f.setFont(font);
    mergeFormat(f);
}

void TLetterPage::LetterSendExecute()
{
    TKunde* customer = mainWindow().customerPage().customerTree()->selectedCustomer();
    // A customer of another application leads to switching to that application first, since the
    // letter is filled with the current application's values. A refused switch stops here.
    if (customer && customer->Application() != list().CurrentApplication()) {
        if (!mainWindow().chooseApplication(customer->Application()))
            return;
        // The customer is selected again after the switch, so fillForSelectedCustomer finds it.
        mainWindow().customerPage().customerTree()->SelectCustomer(customer);
    }
    PrintPreviewExecute();
}

} // namespace tv::gui
