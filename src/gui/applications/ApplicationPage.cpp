/*
 * Shows the current application's details on a tab, lets the user edit them, and runs the
 * application commands: add, rename, delete, choose a key generator and generate a registration
 * key. The constructor builds two form columns inside a scroll area under a bar that holds the
 * command toolbar and the application's name. `refresh(TChange::CurrentApplication)` loads a
 * record into the widgets through `fill`, and `storeEdits` writes them back through `store`. The
 * commands call `mainWindow().storeEdits()` before they change the list or open a dialog, and most
 * of them take an undo snapshot first. Name, version and key generator are never written by
 * `store`: they change only through their own commands.
 */
#include "gui/applications/ApplicationPage.h"

#include "core/ApplicationNames.h"
#include "core/DayNumber.h"
#include "core/SharewareApp.h"
#include "core/UserInterface.h"
#include "gui/MainWindow.h"
#include "gui/common/FileDialogs.h"
#include "gui/common/GuiText.h"
#include "gui/common/NewStationery.h"
#include "gui/keygen/GenerateRegistrationKeyForm.h"
#include "keygen/KeyGenerators.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace tv::gui {

namespace {

// Splits a stored price ("1995" cents) into units and cents; empty is 0 and 0.
std::pair<int, int> splitCents(const std::string& text)
{
    bool ok = false;
    const qlonglong cents = QString::fromStdString(text).trimmed().toLongLong(&ok);
    // Text that does not parse, zero and negative amounts all give 0 and 0. For example, "1995"
    // gives 19 units and 95 cents.
    if (!ok || cents <= 0)
        return {0, 0};
    // Units are capped at 1000000, the same maximum as the price spin boxes, so the value is never
    // cut off by the spin box's range.
    return {static_cast<int>(std::min<qlonglong>(cents / 100, 1000000)), static_cast<int>(cents % 100)};
}

QSpinBox* spin(QWidget* parent, const char* name, int maximum)
{
    auto* s = new QSpinBox(parent);
    s->setObjectName(QString::fromLatin1(name));
    s->setRange(0, maximum);
    // A wider box for the unit fields leaves room for seven digits; cents fit in the narrow one.
    s->setMinimumWidth(maximum > 99 ? 110 : 56);
    setHelpContextOf(s, THelpContext::ApplicationTab);
    return s;
}

QDateEdit* dateEdit(QWidget* parent, const char* name)
{
    auto* d = new QDateEdit(parent);
    d->setObjectName(QString::fromLatin1(name));
    d->setCalendarPopup(true);
    // The range stays inside four-digit years, so any day the record converts to can be shown and
    // typed.
    d->setDateRange(QDate(100, 1, 1), QDate(9999, 12, 31));
    d->setDisplayFormat(shortDateFormat());
    setHelpContextOf(d, THelpContext::ApplicationTab);
    return d;
}

} // namespace

TApplicationPage::TApplicationPage(TMainWindow& window)
    : TPage(window, "applicationPage", THelpContext::ApplicationTab, THelpContext::ApplicationTab),
      m_ui(window.ui())
{
    m_toolBar = new QToolBar(this);
    m_toolBar->setObjectName(QStringLiteral("applicationToolBar"));
    m_toolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    setHelpContextOf(m_toolBar, THelpContext::ApplicationToolBar);
    // The toolbar runs the window's shared commands, so the buttons stay in step with the menu
    // entries for the same commands.
    window.commands().addTo(m_toolBar, {TCommand::AddApplication, TCommand::EditAppName,
                                        TCommand::DeleteApplication, TCommand::GenerateRegKey});
    // `eventFilter` emits this signal when the user tries to type into the read-only Version
    // field, and the signal sends them to adding a version history item instead.
    connect(this, &TApplicationPage::versionFieldEntered, this,
            [&window] { window.commands().run(TCommand::AddHistoryItem); });
    m_name = new QLabel(this);
    m_name->setObjectName(QStringLiteral("applicationName"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);

    auto* area = new QScrollArea(this);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(area);
    area->setWidget(content);

    m_version = line("versionEdit");
    m_version->setReadOnly(true);
    // The filter lets `eventFilter` see key presses on the Version field before the read-only
    // field ignores them.
    m_version->installEventFilter(this);
    m_keyGenerator = line("keyGeneratorEdit", THelpContext::KeyGenerator);
    m_keyGenerator->setReadOnly(true);
    m_chooseKeyGenerator = new QToolButton(content);
    m_chooseKeyGenerator->setObjectName(QStringLiteral("chooseKeyGenerator"));
    m_chooseKeyGenerator->setText(QStringLiteral("..."));
    m_chooseKeyGenerator->setToolTip(QStringLiteral("Select keygenerator dll location"));
    setHelpContextOf(m_chooseKeyGenerator, THelpContext::KeyGenerator);
    connect(m_chooseKeyGenerator, &QToolButton::clicked, this, &TApplicationPage::chooseKeyGenerator);
    m_status = new QComboBox(content);
    m_status->setObjectName(QStringLiteral("statusCombo"));
    m_status->setEditable(true);
    m_status->addItems({QStringLiteral("Beta"), QStringLiteral("Demo"), QStringLiteral("Freeware"),
                        QStringLiteral("Shareware"), QStringLiteral("Other")});
    setHelpContextOf(m_status, THelpContext::ApplicationTab);
    m_platforms = line("platformsEdit");
    m_shortDescription = line("shortDescriptionEdit");
    m_longDescription = memo("longDescriptionMemo");
    m_restrictions = memo("restrictionsMemo");
    m_homepage = line("homepageEdit");
    m_downloadLinks = memo("downloadLinksMemo");
    m_padFile = line("padFileEdit");
    m_screenshot = line("screenshotEdit");
    m_icon = line("iconEdit");
    m_supportEmail = line("supportEmailEdit");
    m_releaseDate = dateEdit(content, "releaseDateEdit");
    m_requirements = line("requirementsEdit");
    m_downloadSize = line("downloadSizeEdit");
    m_installedSize = line("installedSizeEdit");
    m_expirationDate = dateEdit(content, "expirationDateEdit");
    m_evaluationPeriod = line("evaluationPeriodEdit");
    // Units go up to 1000000 and cents up to 99, which is the range `splitCents` produces and
    // `store` writes back.
    m_usDollars = spin(content, "usDollarsEdit", 1000000);
    m_usCents = spin(content, "usCentsEdit", 99);
    m_euros = spin(content, "eurosEdit", 1000000);
    m_euroCents = spin(content, "euroCentsEdit", 99);
    m_registrationInfo = memo("registrationInfoMemo");
    // Download size is checked as a 64-bit number because `store` clamps it to 32 bits; the other
    // two are checked as plain `int`, which `store` also uses to read them back.
    integerField(m_downloadSize, "Download Size", true);
    integerField(m_installedSize, "Installed Size", false);
    integerField(m_evaluationPeriod, "Evaluation Period", false);
    // The text is trimmed again when the user leaves the field. The trimmed text then passes
    // through `integerField`'s check once more.
    connect(m_downloadSize, &QLineEdit::editingFinished, this,
            [this] { m_downloadSize->setText(m_downloadSize->text().trimmed()); });

    // Builds one price row: a currency label, the units box, "Cent:" and the cents box, with a
    // stretch that keeps the boxes from widening.
    auto price = [content](QSpinBox* units, QSpinBox* cents, const QString& unitLabel) {
        auto* w = new QWidget(content);
        auto* l = new QHBoxLayout(w);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(new QLabel(unitLabel, w));
        l->addWidget(units);
        l->addWidget(new QLabel(QStringLiteral("Cent:"), w));
        l->addWidget(cents);
        l->addStretch(1);
        return w;
    };
    auto* prices = new QWidget(content);
    auto* pl = new QVBoxLayout(prices);
    pl->setContentsMargins(0, 0, 0, 0);
    pl->addWidget(price(m_usDollars, m_usCents, QStringLiteral("US$:")));
    pl->addWidget(price(m_euros, m_euroCents, QStringLiteral("Euro:")));

    auto* left = new QFormLayout;
    left->addRow(QStringLiteral("Version:"), m_version);
    auto* keyGeneratorRow = new QHBoxLayout;
    keyGeneratorRow->setContentsMargins(0, 0, 0, 0);
    keyGeneratorRow->addWidget(m_keyGenerator, 1);
    keyGeneratorRow->addWidget(m_chooseKeyGenerator);
    left->addRow(QStringLiteral("Keygenerator DLL:"), keyGeneratorRow);
    left->addRow(QStringLiteral("Status:"), m_status);
    left->addRow(QStringLiteral("Platforms:"), m_platforms);
    left->addRow(QStringLiteral("Short Description:"), m_shortDescription);
    left->addRow(QStringLiteral("Long Description:"), m_longDescription);
    // On two lines, so the long label does not narrow the whole column.
    auto* restrictionsLabel = new QLabel(QStringLiteral("Restrictions in\nevaluation version:"), content);
    left->addRow(restrictionsLabel, m_restrictions);
    left->addRow(QStringLiteral("Registration Info: "), m_registrationInfo);
    auto* right = new QFormLayout;
    right->addRow(QStringLiteral("Homepage URL:"), m_homepage);
    right->addRow(QStringLiteral("Download Links:"), m_downloadLinks);
    right->addRow(QStringLiteral("PAD file URL:"), m_padFile);
    right->addRow(QStringLiteral("Screenshot URL:"), m_screenshot);
    right->addRow(QStringLiteral("Icon URL:"), m_icon);
    right->addRow(QStringLiteral("Support e-mail:"), m_supportEmail);
    right->addRow(QStringLiteral("Release Date:"), m_releaseDate);
    right->addRow(QStringLiteral("System Requirements:"), m_requirements);
    right->addRow(QStringLiteral("Download Size (kb):"), m_downloadSize);
    right->addRow(QStringLiteral("Installed Size (kb):"), m_installedSize);
    right->addRow(QStringLiteral("Expiration Date:"), m_expirationDate);
    right->addRow(QStringLiteral("Evaluation Period:"), m_evaluationPeriod);
    right->addRow(QStringLiteral("Price / License:"), prices);
    // Fields grow to the column's width, so both columns use the space the scroll area gives them.
    for (QFormLayout* f : {left, right})
        f->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);

    auto* columns = new QHBoxLayout(content);
    columns->addLayout(left, 1);
    columns->addSpacing(12);
    columns->addLayout(right, 1);

    auto* bar = new QHBoxLayout;
    // The commands come first; the name gets what room is left.
    m_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_name->setMinimumWidth(60);
    bar->addWidget(m_toolBar);
    bar->addSpacing(12);
    bar->addWidget(m_name, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addLayout(bar);
    layout->addWidget(area, 1);
    // The page starts disabled and empty until an application becomes current.
    fill(nullptr);
}

QLineEdit* TApplicationPage::line(const char* name, THelpContext help)
{
    auto* e = new QLineEdit(this);
    e->setObjectName(QString::fromLatin1(name));
    setHelpContextOf(e, help);
    return e;
}

QPlainTextEdit* TApplicationPage::memo(const char* name)
{
    auto* m = new QPlainTextEdit(this);
    m->setObjectName(QString::fromLatin1(name));
    // Tab moves on to the next field instead of typing a tab character into the text.
    m->setTabChangesFocus(true);
    m->setMinimumHeight(48);
    setHelpContextOf(m, THelpContext::ApplicationTab);
    return m;
}

void TApplicationPage::integerField(QLineEdit* edit, const char* field, bool wide)
{
    // For example, " 12" is set back as "12" and passes the check on the second call. "abc" shows
    // an error and leaves "0". An empty field is allowed. In the 64-bit case "3000000000" passes,
    // but in the `int` fields it fails `toInt` and is reset to "0".
    connect(edit, &QLineEdit::textChanged, this, [this, edit, field, wide](const QString& text) {
        const QString trimmed = text.trimmed();
        if (trimmed != text) {
            edit->setText(trimmed); // comes back here once with the trimmed text
            return;
        }
        if (trimmed.isEmpty())
            return;
        bool ok = false;
        if (wide)
            (void)trimmed.toLongLong(&ok);
        else
            (void)trimmed.toInt(&ok);
        if (!ok) {
            m_ui.showMessage("Tallyvane", std::string("You must enter a valid integer in \"") + field + "\".",
                             TIcon::Error);
            edit->setText(QStringLiteral("0"));
        }
    });
}

// The user is about to change the read-only Version field: typing, deleting,
// cutting or pasting. Tabbing through or clicking into it changes nothing.
static bool wouldEditVersion(const QEvent* event)
{
    // Only key presses count; focus changes and mouse clicks pass through.
    if (event->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut))
        return true;
    if (key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
        return true;
    const QString text = key->text();
    // A printable character counts with or without Shift, but not with Ctrl or Alt, so shortcuts
    // such as Ctrl+C do not start a history item.
    return !text.isEmpty() && text.at(0).isPrint() &&
           !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
}

bool TApplicationPage::eventFilter(QObject* watched, QEvent* event)
{
    // The page is disabled when no application is current, and then nothing is asked.
    if (watched == m_version && isEnabled() && m_version->isEnabled() && wouldEditVersion(event)) {
        // Leave the field first, so the focus coming back after the message
        // does not ask again.
        m_shortDescription->setFocus();
        // The message and the signal wait until the key event is finished, so the message box does
        // not open inside the filter that is handling the event.
        QTimer::singleShot(0, this, [this] {
            m_ui.showMessage(
                "",
                "For data integrity reasons, you cannot write the current version into this edit "
                "field. Instead, you have to add a new item to the version history. Fortunately this "
                "should take less than one minute. Please press OK to proceed.",
                TIcon::Warning);
            emit versionFieldEntered();
        });
    }
    // The event is not swallowed here; the read-only field simply ignores the edit.
    return QWidget::eventFilter(watched, event);
}

void TApplicationPage::fill(const TSharewareApp* app)
{
    setEnabled(app != nullptr);
    // The blockers keep `integerField`'s checks from running on text set from the record, so a
    // stored value cannot raise an error message while the page loads.
    const QSignalBlocker blockDownload(m_downloadSize);
    const QSignalBlocker blockInstalled(m_installedSize);
    const QSignalBlocker blockPeriod(m_evaluationPeriod);
    // With no application, the name and every line and text editor below the page are cleared; the
    // page stays disabled until `fill` is called with a record.
    if (!app) {
        m_name->clear();
        for (QLineEdit* e : findChildren<QLineEdit*>())
            e->clear();
        for (QPlainTextEdit* m : findChildren<QPlainTextEdit*>())
            m->clear();
        return;
    }
    const TApplicationDetails& d = app->Details();
    m_name->setText(fromRecord(d.Name()));
    m_version->setText(fromRecord(app->CurrentVersion()));
    m_keyGenerator->setText(fromRecord(d.KeyGeneratorLibrary()));
    m_status->setCurrentText(fromRecord(d.Status()));
    m_platforms->setText(fromRecord(d.Platforms()));
    m_shortDescription->setText(fromRecord(d.ShortDescription()));
    m_longDescription->setPlainText(fromRecord(d.LongDescription()));
    m_restrictions->setPlainText(fromRecord(d.Restrictions()));
    m_homepage->setText(fromRecord(d.HomepageURL()));
    m_downloadLinks->setPlainText(fromRecord(d.DownloadLinks()));
    m_padFile->setText(fromRecord(d.PadFileURL()));
    m_screenshot->setText(fromRecord(d.ScreenshotURL()));
    m_icon->setText(fromRecord(d.IconURL()));
    m_supportEmail->setText(fromRecord(d.SupportEmail()));
    m_releaseDate->setDate(qdateFromDay(d.ReleaseDate()));
    m_requirements->setText(fromRecord(d.SystemRequirements()));
    m_downloadSize->setText(QString::number(d.DownloadSizeKB()));
    m_installedSize->setText(QString::number(d.InstalledSizeKB()));
    m_expirationDate->setDate(qdateFromDay(d.ExpirationDate()));
    // A date set from the record is not a selection the user made.
    for (QDateEdit* e : {m_releaseDate, m_expirationDate})
        if (auto* text = e->findChild<QLineEdit*>())
            text->deselect();
    m_evaluationPeriod->setText(fromRecord(d.EvaluationPeriod()));
    // For example, a stored "1995" shows 19 dollars and 95 cents, and `store` writes the same two
    // values back as "1995".
    const auto [us, usCents] = splitCents(d.PriceUSCents());
    m_usDollars->setValue(us);
    m_usCents->setValue(usCents);
    const auto [eu, euCents] = splitCents(d.PriceEuroCents());
    m_euros->setValue(eu);
    m_euroCents->setValue(euCents);
    m_registrationInfo->setPlainText(fromRecord(d.RegistrationInfo()));
}

void TApplicationPage::store(TSharewareApp* app) const
{
    // With no current application there is nothing to write into.
    if (!app)
        return;
    TApplicationDetails& d = app->Details();
    d.SetStatus(toRecord(m_status->currentText()));
    d.SetPlatforms(toRecord(m_platforms->text()));
    d.SetShortDescription(toRecord(m_shortDescription->text()));
    d.SetLongDescription(toRecord(m_longDescription->toPlainText()));
    d.SetRestrictions(toRecord(m_restrictions->toPlainText()));
    d.SetHomepageURL(toRecord(m_homepage->text()));
    d.SetDownloadLinks(toRecord(m_downloadLinks->toPlainText()));
    d.SetPadFileURL(toRecord(m_padFile->text()));
    d.SetScreenshotURL(toRecord(m_screenshot->text()));
    d.SetIconURL(toRecord(m_icon->text()));
    d.SetSupportEmail(toRecord(m_supportEmail->text()));
    d.SetReleaseDate(dayFromQDate(m_releaseDate->date()));
    d.SetSystemRequirements(toRecord(m_requirements->text()));
    // The record holds 32 bits; a larger download size is kept at the largest
    // value instead of wrapping round.
    const qlonglong download = m_downloadSize->text().trimmed().toLongLong();
    // For example, 3000000000 is stored as 2147483647. Text that does not parse reads as 0.
    d.SetDownloadSizeKB(static_cast<std::int32_t>(std::clamp<qlonglong>(
        download, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
    // `toInt` gives 0 for text that is not a number or does not fit in an `int`.
    d.SetInstalledSizeKB(m_installedSize->text().trimmed().toInt());
    d.SetExpirationDate(dayFromQDate(m_expirationDate->date()));
    d.SetEvaluationPeriod(toRecord(m_evaluationPeriod->text()));
    // Units times 100 plus cents: 19 and 95 give "1995", the form `splitCents` reads back.
    d.SetPriceUSCents(
        std::to_string(static_cast<long long>(m_usDollars->value()) * 100 + m_usCents->value()));
    d.SetPriceEuroCents(
        std::to_string(static_cast<long long>(m_euros->value()) * 100 + m_euroCents->value()));
    d.SetRegistrationInfo(toRecord(m_registrationInfo->toPlainText()));
}

void TApplicationPage::prepareShow()
{
    // A record with no status opens with "Shareware" shown; the record itself takes the value the
    // next time `store` runs.
    if (m_status->currentText().isEmpty())
        m_status->setCurrentText(QStringLiteral("Shareware"));
    // Focus goes to Short Description only when there is an application to edit.
    if (isEnabled())
        m_shortDescription->setFocus();
}

QString TApplicationPage::caption() const
{
    return QStringLiteral("Application Info");
}

void TApplicationPage::refresh(TChange change)
{
    if (change == TChange::CurrentApplication)
        fill(list().CurrentApplication());
}

void TApplicationPage::storeEdits()
{
    if (TSharewareApp* app = list().CurrentApplication())
        store(app);
}

void TApplicationPage::tabChanged(bool active)
{
    if (active)
        prepareShow();
    // The version is refreshed both when the tab is shown and when it is left, because it changes
    // through the version history and not on this page.
    showCurrentVersion();
}

void TApplicationPage::showCurrentVersion()
{
    if (const TSharewareApp* app = list().CurrentApplication())
        m_version->setText(fromRecord(app->CurrentVersion()));
}

bool TApplicationPage::hasCurrentApplication() const
{
    return list().CurrentApplication() != nullptr;
}

// --- names ---------------------------------------------------------------------------

std::optional<std::string> TApplicationPage::askName(TNewStationery& dialog, const TSharewareApp* renamed)
{
    dialog.setHelpContext(THelpContext::ApplicationToolBar);
    THelp::installF1(&dialog);
    // The dialog is shown again after each rejected name, until a valid name comes back or the
    // user cancels, which gives no name.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        // `renamed` is the application being renamed and null when adding; it is handed to the
        // name check together with the typed text in the record's encoding.
        const TApplicationNameCheck check = CheckApplicationName(list(), toRecord(dialog.text()), renamed);
        switch (check.problem) {
        case TApplicationNameProblem::None:
            return check.name;
        case TApplicationNameProblem::Blank:
            m_ui.showMessage("Sorry...", "You must enter a valid application name", TIcon::Error);
            break;
        case TApplicationNameProblem::TooLong:
            m_ui.showMessage("Sorry...", "This name is too long. Please choose a shorter one.", TIcon::Error);
            break;
        case TApplicationNameProblem::Taken:
            m_ui.showMessage(
                "Sorry...",
                "This Application is already included in the database. Please choose something else.",
                TIcon::Error);
            break;
        }
    }
}

bool TApplicationPage::AddApplicationByDialog(bool cancelEndsProgram)
{
    // `pause` reports whether autosave was running, and `resume` takes that back. Autosave
    // therefore does not run while the dialog is open, and it ends in the same state it started
    // in.
    const bool autosaveWasRunning = mainWindow().autosave().pause();
    TNewStationery dlg(&mainWindow());
    dlg.setWindowTitle(QStringLiteral("Adding a new application..."));
    dlg.setPrompt(QStringLiteral("Please enter a name for your new Application"));
    // The window cannot go on without an application: Cancel is there only
    // where some remain, or where it ends the program.
    dlg.setCancelVisible(!list().Empty() || cancelEndsProgram);
    // Modal to the main window only: the tutorial that a first start opens
    // stays readable while the first name is asked for.
    dlg.setWindowModality(Qt::WindowModal);
    const std::optional<std::string> name = askName(dlg, nullptr);
    if (name) {
        // The shown application's edits are stored before the new one becomes current and its
        // empty fields replace them.
        if (list().CurrentApplication())
            mainWindow().storeEdits();
        TSharewareApp* added = list().AddApplication(*name);
        // Every new application starts with a status, not only the one shown at start.
        added->Details().SetStatus("Shareware");
        list().SetCurrentApplication(added);
        mainWindow().refreshSelectors();
        mainWindow().showCurrent();
    }
    mainWindow().autosave().resume(autosaveWasRunning);
    return name.has_value();
}

// --- application commands --------------------------------------------------------------

void TApplicationPage::AddApplicationExecute()
{
    // The new application becomes the current one.
    if (!mainWindow().confirmLeave())
        return;
    // The snapshot is taken before the dialog, so undo also covers the application the dialog
    // adds.
    mainWindow().TakeUndoSnapshot("Add New Application");
    showPage();
    AddApplicationByDialog();
}

void TApplicationPage::EditAppNameExecute()
{
    TSharewareApp* app = list().CurrentApplication();
    if (!app)
        return;
    showPage();
    // Edits are stored first, so `showCurrent` after the rename shows what the user had typed.
    mainWindow().storeEdits();
    TNewStationery dlg(&mainWindow());
    dlg.setWindowTitle(QStringLiteral("Editing application name..."));
    dlg.setPrompt(QStringLiteral("Please enter a new name for this application."));
    dlg.setText(fromRecord(app->Name()));
    if (const std::optional<std::string> name = askName(dlg, app)) {
        mainWindow().TakeUndoSnapshot("Edit Application Name");
        app->Details().SetName(*name);
        mainWindow().showCurrent();
        // The list's "Application" column shows the new name.
        mainWindow().refreshPages(TChange::Records);
    }
    // The selectors are refreshed whether or not the name changed.
    mainWindow().refreshSelectors();
}

void TApplicationPage::DeleteApplicationExecute()
{
    TSharewareApp* app = list().CurrentApplication();
    if (!app)
        return;
    showPage();
    // Say what goes with it: its customers are deleted too.
    const long long customers = app->CustomerCount();
    // For example, 3 customers gives "... and its 3 customers?", and none gives "...? It has no
    // customers."
    const std::string what =
        customers == 0 ? "? It has no customers."
                       : " and its " + countOf(customers, "customer", "customers").toStdString() + "?";
    if (m_ui.ask("WARNING!", "Do you really want to delete " + cp1252ToUtf8(app->Name()) + what,
                 TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes)
        return;
    // `confirmLeave` runs only after the user has said yes to the deletion.
    if (!mainWindow().confirmLeave())
        return;
    mainWindow().TakeUndoSnapshot("Delete Application");
    mainWindow().releaseRecords();
    list().RemoveApplication(app);
    list().SetCurrentApplication(nullptr);
    // When the last application is deleted, the name dialog is asked again until an application
    // exists, because the window cannot go on without one.
    while (list().Empty())
        AddApplicationByDialog();
    // The first application in the list becomes current.
    mainWindow().SelectApplicationByIndex(0);
    mainWindow().refreshPages(TChange::Records);
}

// --- key generator ------------------------------------------------------------------------

void TApplicationPage::chooseKeyGenerator()
{
    TSharewareApp* app = list().CurrentApplication();
    if (!app)
        return;
    const QString current = fromRecord(app->Details().KeyGeneratorLibrary());
    // The file dialog opens in the folder of the key generator already chosen, or in the data
    // folder when none is set.
    const QString folder = current.isEmpty() ? list().Paths().dataDir : QFileInfo(current).absolutePath();
    const QString path = TFileDialogs::openKeyGenerator(&mainWindow(), folder);
    if (path.isEmpty())
        return;
    // The database keeps the path in Windows-1252: a name outside it could
    // never be found again.
    bool representable = true;
    // `representable` turns false when the path has a character that Windows-1252 cannot hold.
    const std::string recordPath = qStringToCp1252(path, &representable);
    if (!representable) {
        m_ui.showMessage("Sorry...", "The keygenerator dll " + path.toStdString() + " could not be loaded",
                         TIcon::Warning);
        return;
    }
    // Edits are stored first, because the choice writes its own snapshot of the records.
    mainWindow().storeEdits();
    // The choice writes its own snapshot, whatever comes of it.
    mainWindow().keyGenerators().ChooseKeyGenerator(*app, recordPath);
    mainWindow().offerUndo("Add New Application");
}

void TApplicationPage::GenerateRegKeyExecute()
{
    TSharewareApp* app = list().CurrentApplication();
    if (!app)
        return;
    // With no key generator set, the user may choose one now, but no key is generated on this
    // call.
    if (m_keyGenerator->text().isEmpty()) {
        if (mainWindow().keyGenerators().AskToChooseKeyGenerator())
            chooseKeyGenerator();
        return;
    }
    // Loading a library the user still has to approve refreshes the tabs.
    mainWindow().storeEdits();
    TGenerateRegistrationKeyForm dlg(mainWindow().keyGenerators(), *app, &mainWindow());
    dlg.exec();
}

} // namespace tv::gui
