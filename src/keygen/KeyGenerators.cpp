/*
 * Connects key generator modules to the application list. On each application read, the
 * application's library is loaded, except when the file exists but this user has not approved it;
 * then loading waits until a command needs the module and the user agrees. Each application's
 * module lives in a Slot held in the application's own module handle, together with the path
 * already asked about, so the question comes only once. A load first runs a test call with fixed
 * test data, then keeps a module and fills in registration codes in groups of ten through
 * CallMany, with a progress window that opens only after a short delay. TGenerateKeySession calls
 * the generator for the dialog, splits the code into lines and deletes the key file it produced
 * when the session ends.
 */
#include "keygen/KeyGenerators.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"

#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

namespace tv {

namespace {

// Title of every failure message shown here.
constexpr const char* kSorry = "Sorry...";

// The library writes the key file path as bytes of the system's file names.
bool isExistingFile(const std::string& path)
{
    struct stat st
    {
    };
    // Only regular files count: an empty path, a directory or a missing file gives false.
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void removeFile(const std::string& path)
{
    // Only a regular file is deleted, so a key file path naming a folder or nothing is left alone.
    if (isExistingFile(path))
        ::unlink(path.c_str());
}

// Clears an application's loading flag however the load ends.
class TLoadingFlag
{
public:
    // While set, moduleForCall starts no load or approval question of its own for this
    // application.
    explicit TLoadingFlag(TSharewareApp& app) : m_app(app) { m_app.LoadingKeyGenerator = true; }
    ~TLoadingFlag() { m_app.LoadingKeyGenerator = false; }
    TLoadingFlag(const TLoadingFlag&) = delete;
    TLoadingFlag& operator=(const TLoadingFlag&) = delete;

private:
    TSharewareApp& m_app;
};

// The progress of a code update. Asked for, it is the caller's window;
// otherwise a run that goes on longer than a moment opens the window itself,
// with Cancel, and closes it again at the end.
class TUpdateProgress
{
public:
    static constexpr std::chrono::milliseconds kQuietDelay{400};

    // m_shown stays false when no window was given, even if showing was requested.
    TUpdateProgress(IProgress* window, bool shown, std::string label)
        : m_window(window), m_shown(shown && window), m_label(std::move(label)),
          m_started(std::chrono::steady_clock::now())
    {
    }
    // Only a window this object opened is ended; a caller's window is left to the caller.
    ~TUpdateProgress()
    {
        if (m_opened)
            m_window->end();
    }
    TUpdateProgress(const TUpdateProgress&) = delete;
    TUpdateProgress& operator=(const TUpdateProgress&) = delete;

    // At customer i of n: shows where the run is every tenth customer; true
    // when the user cancelled.
    bool step(std::size_t i, std::size_t n)
    {
        m_position = static_cast<long long>(i);
        m_maximum = static_cast<long long>(n);
        // Every call stores the position, so a window that opens later starts at the right place;
        // only every tenth customer redraws. Example: i = 23 just stores 23.
        if (!visible() || i % 10 != 0)
            return cancelled();
        m_window->setLabel(m_label);
        m_window->setGauge(m_position, m_maximum);
        m_window->processEvents();
        return cancelled();
    }
    // While a group of calls is waited for; true when the user cancelled.
    bool poll()
    {
        if (!visible())
            return false;
        m_window->processEvents();
        return cancelled();
    }
    // Cancel is seen only once a window is shown; before the quiet delay has passed there is
    // nothing the user could press.
    bool cancelled() const { return m_shown && m_window->cancelled(); }

private:
    bool visible()
    {
        // Opens the window at most once, at the first step or poll after 400 ms, showing the label
        // and the last stored position.
        if (!m_shown && !m_opened && m_window &&
            std::chrono::steady_clock::now() - m_started >= kQuietDelay) {
            m_window->begin(true);
            m_window->setLabel(m_label);
            m_window->setGauge(m_position, m_maximum);
            m_opened = m_shown = true;
        }
        return m_shown;
    }

    IProgress* m_window;
    bool m_shown;
    bool m_opened = false;
    std::string m_label;
    std::chrono::steady_clock::time_point m_started;
    long long m_position = 0;
    long long m_maximum = 0;
};

} // namespace

struct TKeyGenerators::Slot
{
    // Null until a load succeeds; a Slot may exist only to hold askedPath.
    std::unique_ptr<TKeyGeneratorModule> module;
    // The library path the user was asked to trust; not asked again.
    std::string askedPath;
};

TKeyGenerators::TKeyGenerators(TApplicationList& list, QString trustIniPath)
    : m_list(list), m_trust(std::move(trustIniPath)), m_previousHook(list.ApplicationRead)
{
    // The previous handler runs first, then this object's load for the application that was read.
    m_list.ApplicationRead = [this](TSharewareApp& app, bool showProgress) {
        if (m_previousHook)
            m_previousHook(app, showProgress);
        ApplicationRead(app, showProgress);
    };
}

TKeyGenerators::~TKeyGenerators()
{
    // Restoring the previous hook means the list no longer calls into this destroyed object
    // through the lambda that captured it.
    m_list.ApplicationRead = m_previousHook;
}

TKeyGenerators::Slot* TKeyGenerators::slot(const TSharewareApp& app) const
{
    // Only this class puts anything into the application's module handle.
    return static_cast<Slot*>(app.KeyGeneratorModule.get());
}

// Created empty on first need and kept in the application's shared handle from then on.
TKeyGenerators::Slot& TKeyGenerators::ensureSlot(TSharewareApp& app)
{
    if (!app.KeyGeneratorModule)
        app.KeyGeneratorModule = std::make_shared<Slot>();
    return *slot(app);
}

TKeyGeneratorModule* TKeyGenerators::Module(const TSharewareApp& app) const
{
    const Slot* s = slot(app);
    return s ? s->module.get() : nullptr;
}

bool TKeyGenerators::AwaitingApproval(const TSharewareApp& app) const
{
    const std::string& path = app.Details().KeyGeneratorLibrary();
    // A loaded module counts as not awaiting, even if the file has changed since it was loaded.
    return !path.empty() && !Module(app) && !m_trust.IsApproved(cp1252ToQString(path));
}

void TKeyGenerators::refresh(TSharewareApp& app)
{
    if (RefreshViews)
        RefreshViews(app);
}

void TKeyGenerators::message(const std::string& title, const std::string& text, TIcon icon)
{
    m_list.UI().showMessage(title, text, icon);
}

TKeyGeneratorModule* TKeyGenerators::moduleForCall(TSharewareApp& app, bool quiet)
{
    if (TKeyGeneratorModule* m = Module(app))
        return m;
    const std::string path = app.Details().KeyGeneratorLibrary();
    if (path.empty() || app.LoadingKeyGenerator)
        return nullptr;
    Slot& s = ensureSlot(app);
    // A path is asked about at most once per slot, whatever the answer or the load's outcome; a
    // different library path asks again.
    if (s.askedPath == path)
        return nullptr;
    s.askedPath = path;
    const QString qpath = cp1252ToQString(path);
    if (!m_trust.IsApproved(qpath)) {
        const std::string text =
            "The database names the keygenerator dll " + cp1252ToUtf8(path) + " for " +
            cp1252ToUtf8(app.Name()) +
            ", but you have not approved this file on this computer, or it has changed since. A keygenerator "
            "dll "
            "runs program code of its own. Do you trust this file and want Tallyvane to use it?";
        if (m_list.UI().ask("Tallyvane", text, TIcon::Question, kButtonYes | kButtonNo) != TAnswer::Yes)
            return nullptr;
        // Yes records the file's present hash as approved before it is loaded.
        m_trust.Approve(qpath);
    }
    // LoadKeyGenerator also runs the test call and fills in missing codes before the module is
    // returned.
    if (!LoadKeyGenerator(app, path, quiet, false))
        return nullptr;
    return Module(app);
}

TKeyGenResult TKeyGenerators::CallKeyGenerator(TSharewareApp& app, const std::string& firstName,
                                               const std::string& lastName, const std::string& company,
                                               const TvSystemTime& orderDate, std::int32_t copies,
                                               TKeyGeneratorModule* module, bool quiet,
                                               const std::string& customData)
{
    TKeyGenResult result;
    // With no module given, the application's own is used, loaded and approved on demand.
    if (!module)
        module = moduleForCall(app, quiet);
    if (!module) {
        if (!quiet)
            message(kSorry, "The keygenerator dll could not be loaded", TIcon::Warning);
        return result;
    }
    const int symbol = module->Symbol();
    // A negative symbol means none of the known export names was found.
    if (symbol < 0) {
        if (!quiet &&
            m_list.UI().ask(
                kSorry,
                "The DLL could be loaded, but the keygenerating function could not be found. Would you "
                "like to learn more about this problem?",
                TIcon::Error, kButtonYes | kButtonNo) == TAnswer::Yes &&
            ShowHelp)
            ShowHelp("IDH_Keygenerator_DLL");
        return result;
    }

    TKeyGenInput in;
    in.firstName = firstName;
    in.lastName = lastName;
    in.company = company;
    in.customData = customData;
    in.copies = copies;
    in.orderDate = orderDate;
    TKeyGenOutput out;
    if (!module->Call(symbol, in, out)) {
        if (!quiet)
            message(kSorry,
                    "An exception occurred when calling your Keygenerating DLL. Please fix it and try again.",
                    TIcon::Error);
        return result;
    }
    // A key file path is passed on only when it names an existing regular file; the code is kept
    // either way, even when empty.
    if (isExistingFile(out.keyFile))
        result.keyFile = std::move(out.keyFile);
    result.code = std::move(out.code);
    result.ok = true;
    return result;
}

bool TKeyGenerators::LoadKeyGenerator(TSharewareApp& app, const std::string& path, bool quiet,
                                      bool showProgress)
{
    return loadKeyGenerator(app, path, quiet, showProgress, true);
}

bool TKeyGenerators::loadKeyGenerator(TSharewareApp& app, const std::string& path, bool quiet,
                                      bool showProgress, bool update)
{
    const QString qpath = cp1252ToQString(path);
    // The test uses a module of its own, so a failing library never replaces the application's
    // current one.
    std::unique_ptr<TKeyGeneratorModule> test = TKeyGeneratorModule::Load(qpath);
    if (!test) {
        if (!quiet)
            message(kSorry, "The keygenerator dll " + cp1252ToUtf8(path) + " could not be loaded",
                    TIcon::Warning);
        // After a failed load the library is removed from the details, so the next read of the
        // application does not try it again.
        app.Details().SetKeyGeneratorLibrary(std::string());
        refresh(app);
        return false;
    }

    const TKeyGenResult r =
        CallKeyGenerator(app, "TESTFNAME", "TESTLNAME", "TESTCOMPANY", SystemTimeFromDateTime(TClock::now()),
                         1, test.get(), quiet, "TESTCUSTOMDATA");
    // A failed test leaves the details and the slot as they were.
    if (!r.ok)
        return false;
    // The test's key file was made from test data and is deleted.
    removeFile(r.keyFile);

    Slot& s = ensureSlot(app);
    // The old module is released before the new load starts.
    s.module.reset();
    // A second, fresh load is kept as the module; the tested one is moved in only when that second
    // load fails.
    s.module = TKeyGeneratorModule::Load(qpath);
    if (!s.module)
        s.module = std::move(test); // it passed the test: better than none
    app.Details().SetKeyGeneratorLibrary(path);

    if (update)
        UpdateRegistrationCodes(app, showProgress, false);

    // Drops the test module if it was not moved into the slot.
    test.reset();
    if (ShowDetails)
        ShowDetails(app);
    return true;
}

TUpdateResult TKeyGenerators::UpdateRegistrationCodes(TSharewareApp& app, bool showProgress, bool all)
{
    TUpdateResult result;
    if (app.Details().KeyGeneratorLibrary().empty())
        return result;
    const std::string label = app.Name() + ": Updating Registration Codes";
    TUpdateProgress progress(m_list.Progress(), showProgress, label);
    // Customers go to the helper in groups, which saves a round trip per
    // customer; a group ends where the user may cancel, so no call is made
    // after Cancel, and a call in flight is given up at Cancel.
    constexpr std::size_t group = 10;
    // Passed to CallMany, so pressing Cancel while a group is waited for abandons that group.
    const auto keepWaiting = [&progress] { return !progress.poll(); };

    std::vector<TKunde*> batch;
    std::vector<TKeyGenInput> inputs;
    std::vector<TKeyGenOutput> outputs;
    std::size_t i = 0;
    while (i < app.CustomerCount()) {
        // Checked before each group, so no group is sent after Cancel.
        if (progress.step(i, app.CustomerCount())) {
            result.cancelled = true;
            break;
        }
        // Groups end at multiples of ten: with 25 customers they cover 0 to 9, 10 to 19 and 20 to
        // 24.
        const std::size_t end = std::min(app.CustomerCount(), (i / group + 1) * group);
        batch.clear();
        inputs.clear();
        for (; i < end; ++i) {
            TKunde* c = app.GetCustomer(i);
            // Without `all`, customers that already have a code are skipped; a group in which
            // everyone is skipped sends nothing.
            if (!c || (!all && !c->text(TKunde::kRegistrationKeys).empty()))
                continue;
            batch.push_back(c);
            TKeyGenInput& in = inputs.emplace_back();
            in.firstName = c->text(TKunde::kFirstName);
            in.lastName = c->text(TKunde::kLastName);
            in.company = c->text(TKunde::kCompany);
            in.customData = c->text(TKunde::kCustomData);
            in.copies = c->Licenses();
            in.orderDate = SystemTimeFromDay(c->RegistrationDate());
        }
        if (batch.empty())
            continue;

        // As CallKeyGenerator, quiet, with the application's own library.
        outputs.clear();
        // With no module or no usable export, outputs stay empty and the whole group counts as
        // failed below.
        if (TKeyGeneratorModule* module = moduleForCall(app, true); module && module->Symbol() >= 0)
            module->CallMany(module->Symbol(), inputs, outputs, keepWaiting);
        for (std::size_t k = 0; k < outputs.size(); ++k) {
            TKeyGenOutput& out = outputs[k];
            TKunde* c = batch[k];
            ++result.calls;
            // Only codes that differ from the stored ones are written and counted as changed.
            if (out.code != c->text(TKunde::kRegistrationKeys)) {
                // A result that is only a key file stores kKeyfileOnly, so the customer's code
                // field is not left empty.
                if (out.code.empty() && isExistingFile(out.keyFile))
                    out.code = kKeyfileOnly;
                c->SetRegistrationKeys(out.code);
                ++result.changed;
            }
        }
        // Fewer outputs than customers means Cancel or a failure. A failure counts the failing
        // call, sets `failed`, refreshes the views and stops the run; codes already written stay.
        if (outputs.size() < batch.size()) {
            if (progress.cancelled()) {
                result.cancelled = true;
                break;
            }
            ++result.calls;
            result.failed = true;
            refresh(app);
            return result;
        }
    }
    // The views are refreshed only when some code changed.
    if (result.changed > 0)
        refresh(app);
    return result;
}

bool TKeyGenerators::ChooseKeyGenerator(TSharewareApp& app, const std::string& path)
{
    // The snapshot is taken before anything about the application changes.
    m_list.WriteSnapshot("Add New Application");
    try {
        // The codes are brought up to date once, after the question below.
        if (!loadKeyGenerator(app, path, false, false, false))
            return false;
        // The user picked this very file: it counts as approved.
        m_trust.Approve(cp1252ToQString(path));
        // Approval is recorded only after the load and its test call have succeeded.
        const std::string text = "The keygenerator DLL has been loaded successfully. Would you like to "
                                 "generate new registration keys "
                                 "for all customers of " +
                                 cp1252ToUtf8(app.Name()) +
                                 "? If you choose No, then Tallyvane will only generate registration codes "
                                 "for those customers who do "
                                 "not have any code yet.";
        const bool all = m_list.UI().ask("", text, TIcon::Question, kButtonYes | kButtonNo) == TAnswer::Yes;
        // No window is asked for; TUpdateProgress opens its own when the run takes longer than the
        // quiet delay.
        UpdateRegistrationCodes(app, false, all);
        return true;
    } catch (...) {
        // The command ends without a word, as on any fault after loading.
        return Module(app) != nullptr;
    }
}

bool TKeyGenerators::AskToChooseKeyGenerator()
{
    // True only when the user answers OK.
    return m_list.UI().ask(
               "",
               "In order to generate registration keys with the Tallyvane, you have to specify the location "
               "of a "
               "suitable keygenerator DLL. Creating such a DLL is mostly quite easy and there is a detailed "
               "description about this process in the help file. If you have already created such a dll, "
               "please "
               "click OK to specify it's location. For further help about this topic, please read the help "
               "section "
               "about keygenerator dlls.",
               TIcon::Warning, kButtonOk | kButtonCancel) == TAnswer::Ok;
}

void TKeyGenerators::ApplicationRead(TSharewareApp& app, bool showProgress)
{
    const std::string path = app.Details().KeyGeneratorLibrary();
    if (path.empty())
        return;
    const QString qpath = cp1252ToQString(path);
    // A file that is gone is dropped, as any library that cannot be loaded;
    // one that exists but was not approved by this user is kept unloaded
    // until a command needs it and the user agrees.
    if (QFileInfo(qpath).isFile() && !m_trust.IsApproved(qpath)) {
        // An empty slot is made, with no module and no path asked about yet.
        ensureSlot(app);
        return;
    }
    // The flag is held through the whole load, test call and code update.
    const TLoadingFlag flag(app);
    // Quiet, so a library that fails to load is dropped from the details without a message.
    LoadKeyGenerator(app, path, true, showProgress);
}

// --- the Generate Registration Key dialog --------------------------------------

TGenerateKeySession::TGenerateKeySession(TKeyGenerators& generators, TSharewareApp& app)
    : m_generators(generators), m_app(app)
{
}

TGenerateKeySession::~TGenerateKeySession()
{
    // Deletes the key file of the last successful call; nothing is deleted when no key file was
    // produced.
    if (m_keyFileText != kNoKeyFileRemark)
        removeFile(m_keyFileText);
}

std::string TGenerateKeySession::Label() const
{
    return m_app.Name() + " Registration Key";
}

bool TGenerateKeySession::Regenerate(const std::string& firstName, const std::string& lastName,
                                     const std::string& company, const QDate& date, int copies,
                                     const std::string& customData)
{
    if (m_app.Details().KeyGeneratorLibrary().empty())
        return false;
    const TKeyGenResult r = m_generators.CallKeyGenerator(
        m_app, firstName, lastName, company, SystemTimeFromDay(dayFromQDate(date)),
        std::clamp(copies, kMinCopies, kMaxCopies), nullptr, false, customData);
    if (!r.ok)
        return false;
    m_codeLines.clear();
    std::size_t start = 0;
    // Splits on CR LF, a lone CR or a lone LF; an empty line between two breaks is kept, and a
    // trailing break adds no line. Example: "A\r\nB\n" gives "A" and "B"; "A\n\nB" gives "A", ""
    // and "B".
    while (start <= r.code.size()) {
        std::size_t end = r.code.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            if (start < r.code.size())
                m_codeLines.push_back(r.code.substr(start));
            break;
        }
        m_codeLines.push_back(r.code.substr(start, end - start));
        start = end + ((r.code[end] == '\r' && end + 1 < r.code.size() && r.code[end + 1] == '\n') ? 2 : 1);
    }
    // Without a key file the remark is shown, and the destructor then deletes nothing.
    m_keyFileText = r.keyFile.empty() ? std::string(kNoKeyFileRemark) : r.keyFile;
    return true;
}

} // namespace tv
