/*
 * Builds one outgoing message from a stationery without putting it into the outbox.
 * QueueStationery creates a Run whose execute calls prepare, which checks the request and builds
 * the subject and body templates once. It then either queues the selected customer or walks the
 * subscribers of the current application or of every application through the address, group,
 * country and order-date filters and the macro checks, adding one mail per recipient. Messages
 * shown through tell or CheckSendPrerequisites pass a TRecordingUi, so the first one becomes the
 * result's failure text. A cancelled run deletes the attachment copies and returns a result
 * without a message; otherwise the result holds the message and the first mail's preview until
 * Accept or Discard.
 */
#include "mail/MailQueue.h"

#include "core/ApplicationList.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "core/Stream.h"
#include "core/TextList.h"
#include "core/UserInterface.h"
#include "mail/EmailAddress.h"
#include "mail/Macros.h"

#include <QFileInfo>

#include <optional>
#include <unordered_set>

namespace tv {

namespace {

constexpr const char* kTitle = "Tallyvane";
// Only the first twelve characters of the stationery's group string and the first twelve group
// names are read. A status of twelve or more, or a negative one that the conversion to size_t
// makes huge, never passes groupChecked.
constexpr std::size_t kGroupCount = 12;
// The progress window is updated every so many customers; Cancel is looked
// at for every one.
constexpr std::size_t kGaugeStep = 64;

// The macros that name the current application's data or its key generator:
// wrong for customers of other applications.
constexpr TMacro kApplicationSpecific[] = {
    TMacro::App,    TMacro::Descrip, TMacro::ShDescrip, TMacro::Ver, TMacro::SysReq,  TMacro::Down,
    TMacro::Screen, TMacro::PadUrl,  TMacro::Home,      TMacro::Res, TMacro::RegInfo, TMacro::RegCode};

// The size must be strictly below the limit, so a text of exactly kRecordStringLimit octets is
// refused.
bool fitsStoredList(std::size_t size)
{
    return size < static_cast<std::size_t>(kRecordStringLimit);
}

// A message's info: the subject, the recipient description and eight empty lines.
std::size_t infoSize(const std::string& subject, const std::string& description)
{
    // Example: a 30-octet subject and an empty description give 50. The recipient list's stored
    // info is checked with this sum.
    return subject.size() + description.size() + 10 * 2;
}

// With both names empty the result is a single blank.
std::string fullName(const TKunde& c)
{
    return c.FirstName() + " " + c.LastName();
}

// An empty path is refused without asking the file system. Other paths are Windows-1252 and are
// converted before the check, so a directory of that name does not count.
bool isFile(const std::string& path)
{
    return !path.empty() && QFileInfo(cp1252ToQString(path)).isFile();
}

// Passes messages on and remembers the first one, which is what ended a run.
class TRecordingUi : public IUserInterface
{
public:
    // m_first refers to the run's result.failure, so the recorded text lands in the returned
    // result.
    explicit TRecordingUi(IUserInterface& ui, std::string& first) : m_ui(ui), m_first(first) {}
    void showMessage(const std::string& title, const std::string& text, TIcon icon) override
    {
        // Later messages, such as the closing "No Mail has been queued", are still shown but do
        // not replace the first text.
        if (m_first.empty())
            m_first = text;
        m_ui.showMessage(title, text, icon);
    }
    // Questions are passed on unrecorded. After a No answer the failure stays empty until the
    // run's closing message fills it.
    TAnswer ask(const std::string& title, const std::string& text, TIcon icon, unsigned buttons) override
    {
        return m_ui.ask(title, text, icon, buttons);
    }

private:
    IUserInterface& m_ui;
    std::string& m_first;
};

// The six country choices as one filter: whole names, letter case ignored.
class TCountryFilter
{
public:
    // Names are trimmed and upper-cased once here. Empty entries and "none" in any letter case are
    // dropped, so they match no customer.
    explicit TCountryFilter(const TStationery& s) : m_include(s.IncludeCountries())
    {
        for (int i = 0; i < TStationery::kCountryCount; ++i) {
            std::string name = UpperCase(Trim(s.Country(i)));
            if (!name.empty() && name != "NONE")
                m_names.insert(std::move(name));
        }
    }
    bool Passes(const TKunde& c) const
    {
        const std::string country = UpperCase(Trim(c.text(TKunde::kCountry)));
        // An empty customer country never counts as found: it fails in include mode and passes in
        // exclude mode.
        const bool found = !country.empty() && m_names.count(country) != 0;
        return m_include ? found : !found;
    }

private:
    bool m_include;
    std::unordered_set<std::string> m_names;
};

} // namespace

// --- the result -------------------------------------------------------------------

TQueueResult::~TQueueResult()
{
    // A result destroyed while it still owns a message removes that message's attachment copies.
    Discard();
}

// The moved-from result's pointer is null afterwards, so its destructor discards nothing.
TQueueResult::TQueueResult(TQueueResult&& other) noexcept = default;

TQueueResult& TQueueResult::operator=(TQueueResult&& other) noexcept
{
    if (this != &other) {
        // The message this result held is discarded first; otherwise overwriting the pointer would
        // leave its attachment copies behind.
        Discard();
        headline = std::move(other.headline);
        previewSubject = std::move(other.previewSubject);
        previewAttachments = std::move(other.previewAttachments);
        previewBody = std::move(other.previewBody);
        keyFileNotice = other.keyFileNotice;
        cleanedExcludedAddresses = std::move(other.cleanedExcludedAddresses);
        skipped = other.skipped;
        failure = std::move(other.failure);
        m_message = std::move(other.m_message);
    }
    return *this;
}

TOutgoingMessage* TQueueResult::Accept(TOutBox& outbox)
{
    // Returns null when the run produced no message or it was already accepted. After a successful
    // call the result no longer owns the message, so Discard and the destructor leave it alone.
    if (!m_message)
        return nullptr;
    return outbox.Add(std::move(m_message));
}

void TQueueResult::Discard()
{
    if (!m_message)
        return;
    // The copies are deleted before the message itself is released.
    m_message->DeleteAttachmentCopies();
    m_message.reset();
}

// --- one run ------------------------------------------------------------------------

struct TMailQueue::Run
{
    // values is a copy of the request's stationery. ui can bind to result.failure here because
    // result is declared before ui and so is constructed first.
    Run(TMailEnvironment& e, const TQueueRequest& r)
        : env(e), values(r.values), app(r.application), selected(r.selectedCustomer),
          ui(*e.ui, result.failure)
    {
    }

    TQueueResult execute();

    // Shows a message that ends the run (the first one is the failure).
    void tell(const std::string& title, const std::string& text, TIcon icon)
    {
        ui.showMessage(title, text, icon);
    }
    // Only sets the flag; each loop and execute check it afterwards.
    void cancel() { cancelled = true; }
    void status(const char* text)
    {
        // Without a progress interface, status texts are dropped.
        if (env.progress)
            env.progress->setStatusText(text);
    }

    bool prepare();
    void queueSelectedCustomer();
    void queueSubscribers(bool allApplications);
    bool checkMacros(const TKunde& c);
    bool addRecipient(const TKunde& c);
    bool groupChecked(const TKunde& c) const;
    bool orderDatePasses(const TKunde& c) const;
    std::string noCustomerText() const
    {
        return "There is no customer for " + cp1252ToUtf8(app->Name()) +
               " yet. Please enter or import a customer first";
    }

    TMailEnvironment& env;
    TStationery values;
    TSharewareApp* app;
    TKunde* selected;
    TQueueResult result;
    TRecordingUi ui;

    // Set by prepare from the stationery. When true, each body expansion is asked for a key file,
    // and that file becomes the first attachment.
    bool keyFileWanted = false;
    // True only when the environment has key generator operations and the application names a
    // library; it is passed to every macro check.
    bool hasGenerator = false;
    // The templates keep a reference to this member, which lives as long as the run.
    TMacroContext ctx;
    std::optional<TMacroTemplate> subject;
    std::optional<TMacroTemplate> body;
    // One set of choices is shared by every CheckCustomerMacros call of the run.
    TMacroChoices choices;
    TAddressSet excluded;
    std::unique_ptr<TOutgoingMessage> message;
    std::string firstRecipient; // name and address, for the headline
    bool cancelled = false;
};

bool TMailQueue::Run::prepare()
{
    // Only the three scopes 0 to 2 are accepted.
    const std::int32_t scope = values.RecipientScope();
    if (scope < kScopeSelectedCustomer || scope > kScopeAllSubscribers) {
        tell("", "Please choose the recipients of this stationery.", TIcon::Error);
        return false;
    }
    if (scope == kScopeSelectedCustomer && !selected) {
        tell("", "Please select a customer in the customer database tabsheet that should receive the e-mail.",
             TIcon::Error);
        return false;
    }
    keyFileWanted = values.AttachKeyFile();
    hasGenerator = env.keyGenerators && !app->Details().KeyGeneratorLibrary().empty();
    // Only the library name is checked here; a missing generator interface does not stop the run
    // at this point.
    if (keyFileWanted && app->Details().KeyGeneratorLibrary().empty()) {
        tell("",
             "You must specify a keygenerator dll in order to have registration key files attached "
             "automatically.",
             TIcon::Error);
        return false;
    }
    status("Looking for customers that should receive this e-mail...");

    // Each excluded line is reduced to its address before it enters the set. The cleaned list goes
    // into the result before any later check, so the panel gets it even when prepare fails
    // afterwards.
    std::vector<std::string> cleaned;
    for (const std::string& line : splitTextLines(values.ExcludedAddresses())) {
        cleaned.push_back(ExtractEmailAddress(line));
        excluded.Add(cleaned.back());
    }
    result.cleanedExcludedAddresses = joinTextLines(cleaned);

    // An empty attachment path means no attachment; a named one must be an existing file.
    if (!values.Attachment().empty() && !isFile(values.Attachment())) {
        status("Idle");
        tell("", "The selected Attachment " + cp1252ToUtf8(values.Attachment()) + " could not be found",
             TIcon::Error);
        return false;
    }
    TPrerequisites pre;
    pre.author = &env.list->Author();
    pre.application = app;
    pre.subject = &values.Subject();
    pre.body = &values.Body();
    pre.openSettings = env.openSettings;
    // CheckSendPrerequisites reports through the recording interface, so its message becomes the
    // failure text.
    if (!CheckSendPrerequisites(pre, ui)) {
        status("Idle");
        return false;
    }
    // The message keeps the template; it must fit the file as it is.
    if (!fitsStoredList(normalizeTextLines(values.Body()).size()) ||
        !fitsStoredList(infoSize(values.Subject(), {}))) {
        status("Idle");
        tell(kTitle,
             "The subject or the body of this stationery is too long to be stored with the queued mail. "
             "Please "
             "shorten it.",
             TIcon::Error);
        return false;
    }

    // The context must be complete before the templates are built, because construction already
    // puts in the author's, application's and date values. today is read once, so every recipient
    // gets the same dates.
    ctx.author = &env.list->Author();
    ctx.application = app;
    ctx.keyGenerators = env.keyGenerators;
    ctx.today = TClock::today();
    ctx.dateFormat = env.dateFormat;
    subject.emplace(values.Subject(), ctx);
    body.emplace(values.Body(), ctx);

    // The message starts with the unexpanded subject and body lines as its template; recipients
    // are added to it later.
    message = std::make_unique<TOutgoingMessage>(&env.list->OutBox());
    message->SetSubject(OneLine(values.Subject()));
    message->TemplateBody() = splitTextLines(values.Body());
    message->SetCreated(TClock::today());
    return true;
}

bool TMailQueue::Run::checkMacros(const TKunde& c)
{
    // The subject's macros are checked before the body's. A Skip on the subject counts the
    // customer once and leaves the body unchecked. Both Skip and Abort return false, and callers
    // tell them apart by cancelled.
    for (const TMacroSet* text : {&subject->Macros(), &body->Macros()}) {
        const TCheckResult r = CheckCustomerMacros(c, *text, hasGenerator, choices, *env.skipDialog);
        if (r == TCheckResult::Abort) {
            cancel();
            return false;
        }
        if (r == TCheckResult::Skip) {
            ++result.skipped;
            return false;
        }
    }
    return true;
}

bool TMailQueue::Run::addRecipient(const TKunde& c)
{
    // Only the body's expansion is asked for a key file, so b.keyFile is the file that gets
    // attached.
    const TExpansion s = subject->Expand(c, false);
    TExpansion b = body->Expand(c, keyFileWanted);
    // A missing key file ends the whole run, not just this customer.
    if (keyFileWanted && !isFile(b.keyFile)) {
        tell("",
             "The keygenerator dll " + cp1252ToUtf8(app->Details().KeyGeneratorLibrary()) +
                 " did not return a valid key file name. Please fix the dll or uncheck the \"attach "
                 "registration key file\" checkbox.",
             TIcon::Error);
        cancel();
        return false;
    }
    const std::string name = OneLine(fullName(c));
    const std::string address = OneLine(ExtractEmailAddress(c.text(TKunde::kEMail)));
    const std::string subjectLine = OneLine(s.text);
    const std::string sender = OneLine(values.FromAddress());
    // The four one-line fields get the same allowance of twenty that infoSize uses. Both this sum
    // and the normalized body must stay under the stored limit.
    const std::size_t fields = name.size() + address.size() + subjectLine.size() + sender.size() + 10 * 2;
    std::string bodyText = normalizeTextLines(std::move(b.text));
    if (!fitsStoredList(bodyText.size()) || !fitsStoredList(fields)) {
        tell(kTitle,
             "The e-mail for " + cp1252ToUtf8(name) +
                 " would be too long to be stored (a subject or body of at most 999,999 bytes). Please "
                 "shorten "
                 "the stationery or the data its macros insert.",
             TIcon::Error);
        cancel();
        return false;
    }
    // The key file comes first and the stationery's attachment second; the two entries carry
    // different flags.
    std::vector<TAttachmentSource> attachments;
    if (keyFileWanted)
        attachments.push_back({cp1252ToQString(b.keyFile), false});
    if (!values.Attachment().empty())
        attachments.push_back({cp1252ToQString(values.Attachment()), true});
    message->AddRecipient(subjectLine, std::move(bodyText), name, address, attachments, sender);
    // Only the first recipient added is named in the headline's example.
    if (firstRecipient.empty())
        firstRecipient = name + " " + address;
    return true;
}

void TMailQueue::Run::queueSelectedCustomer()
{
    // The check covers every customer of the list, not only those of the current application.
    if (env.list->AllCustomers().empty()) {
        tell("Sorry...", noCustomerText(), TIcon::Warning);
        cancel();
        return;
    }
    // prepare has made sure that a customer is selected for this scope.
    TKunde& c = *selected;
    const bool sendsCode = keyFileWanted || Contains(subject->Macros(), TMacro::RegCode) ||
                           Contains(body->Macros(), TMacro::RegCode);
    const std::string number = c.CustomerNumber();
    // A customer counts as one of this application when he is linked to it, or when his non-empty
    // customer number is found among its customers.
    const bool ofThisApplication =
        c.Application() == app || (!number.empty() && app->FindCustomer({}, {}, {}, {}, number) >= 0);
    if (sendsCode && !ofThisApplication) {
        const std::string other = c.Application() ? c.Application()->Name() : std::string();
        const std::string text = "You are about to send a customer of " + cp1252ToUtf8(other) +
                                 " a registration key or file for " + cp1252ToUtf8(app->Name()) +
                                 ". Do you really want to proceed?";
        // Any answer but Yes cancels; the question itself records no failure text.
        if (ui.ask("Warning!", text, TIcon::Warning, kButtonYes | kButtonNo) != TAnswer::Yes) {
            cancel();
            return;
        }
    }
    // An Abort has already cancelled the run. A Skip also ends it, since there is no other
    // recipient.
    if (!checkMacros(c)) {
        cancel(); // a single customer who is skipped gets nothing
        return;
    }
    // addRecipient cancels the run on its own failures.
    if (!addRecipient(c))
        return;
    // Exactly one mail exists here, added just above. Its address is the cleaned one, while the
    // headline shows the customer's stored EMail.
    const TSingleMail* mail = message->Mail(0);
    message->SetRecipientDescription(OneLine("\"" + fullName(c) + "\" <" + mail->Address() + ">"));
    result.headline = "The following e-mail will be sent to " + fullName(c) + " (e-mail: " + c.EMail() + ") ";
}

bool TMailQueue::Run::groupChecked(const TKunde& c) const
{
    // Codes 12 and 13 have no entry in the group list: never checked.
    const auto status = static_cast<std::size_t>(c.Status());
    const std::string& groups = values.CustomerGroups();
    // Example: the group string "0100" lets status 1 pass and status 0 fail. A group string
    // shorter than or equal to the status leaves the customer out.
    return status < kGroupCount && status < groups.size() && groups[status] == '1';
}

bool TMailQueue::Run::orderDatePasses(const TKunde& c) const
{
    if (!values.OrderDateFilter())
        return true;
    // The chosen day counts from a little past midnight: an order on that day
    // is before it.
    const TDay day = values.OrderDate();
    // Example: with the chosen day 100, a registration on day 100 fails the "after" choice and
    // passes the other, while day 101 passes only "after".
    return values.OrderDateAfter() ? c.RegistrationDate() > day : c.RegistrationDate() <= day;
}

void TMailQueue::Run::queueSubscribers(bool allApplications)
{
    // When every application is the source, macros and key files that belong to the current
    // application alone are refused before any customer is visited.
    if (allApplications) {
        std::string found;
        const TMacroSet used = subject->Macros() | body->Macros();
        // Each name is followed by a blank, which the message text below relies on before "or".
        for (TMacro m : kApplicationSpecific)
            if (Contains(used, m))
                found += std::string(MacroInfo(m).name) + " ";
        if (!found.empty()) {
            tell("",
                 "You cannot send a mail which contains application-specific macros to customers of more "
                 "than one "
                 "application. Please remove the macros " +
                     found +
                     "or select customers on the mailing list for only one application as recipients.",
                 TIcon::Error);
            cancel();
            return;
        }
        if (keyFileWanted) {
            tell(
                "",
                "You cannot send a mail which contains a registration key file to customers of more than one "
                "application. Please uncheck the \"Attach registration key file\" checkbox or select "
                "customers "
                "on the mailing list for only one application as recipients.",
                TIcon::Error);
            cancel();
            return;
        }
    }

    std::vector<const TSharewareApp*> apps;
    if (allApplications) {
        for (const auto& a : env.list->Applications())
            apps.push_back(a.get());
    } else {
        apps.push_back(app);
    }
    // The total counts all customers, subscribed or not, and drives both the gauge and the empty
    // check.
    std::size_t total = 0;
    for (const TSharewareApp* a : apps)
        total += a->CustomerCount();
    if (total == 0) {
        tell("Sorry...", noCustomerText(), TIcon::Warning);
        cancel();
        return;
    }

    IProgress* progress = env.progress;
    if (progress) {
        progress->begin(true);
        progress->setLabel("Building Recipient List...");
        progress->setGauge(0, static_cast<long long>(total));
    }
    const TCountryFilter countries(values);
    // Filled only when every application is the source. The first customer with an address who
    // passes the filters claims it, even if his macro check later skips him. Within one
    // application, the same address can receive several mails.
    TAddressSet taken;
    bool anySubscriber = false;
    std::size_t visited = 0;
    for (const TSharewareApp* a : apps) {
        for (TKunde* c : a->CustomerList()) {
            // With kGaugeStep 64 the gauge moves at visits 0, 64, 128 and so on. processEvents
            // there lets a click on Cancel arrive, while cancelled() itself is read for every
            // customer.
            if (progress && visited % kGaugeStep == 0) {
                progress->setGauge(static_cast<long long>(visited), static_cast<long long>(total));
                progress->processEvents();
            }
            ++visited;
            if (progress && progress->cancelled())
                cancel();
            if (cancelled)
                break;
            // anySubscriber only notes that someone subscribed, so the code below can choose
            // between its two messages.
            if (!c->Newsletter())
                continue;
            anySubscriber = true;
            const std::string address = ExtractEmailAddress(c->text(TKunde::kEMail));
            // An address that is already taken is skipped before the exclusion and filter tests
            // run.
            if (allApplications && taken.Contains(address))
                continue;
            if (excluded.Contains(address) || !groupChecked(*c) || !countries.Passes(*c) ||
                !orderDatePasses(*c))
                continue;
            if (allApplications)
                taken.Add(address);
            // After an Abort the loops end; after a Skip the walk moves on to the next customer.
            if (!checkMacros(*c)) {
                if (cancelled)
                    break;
                continue;
            }
            // addRecipient fails only after cancelling, so the loop ends.
            if (!addRecipient(*c))
                break;
        }
        if (cancelled)
            break;
    }
    // The gauge is closed even after a cancel, showing how far the walk came.
    if (progress) {
        progress->setGauge(static_cast<long long>(visited), static_cast<long long>(total));
        progress->end();
    }
    if (cancelled)
        return;

    // Having no recipient after a complete walk also ends the run as cancelled.
    if (message->TotalRecipients() == 0) {
        if (!anySubscriber)
            tell("No customers found.",
                 "None of the customers for " + cp1252ToUtf8(app->Name()) + " is on the mailing list.",
                 TIcon::Information);
        else
            tell("Error while building customer list...",
                 "None of the customers on the mailing list for " + cp1252ToUtf8(app->Name()) +
                     " passed the Customer group, country code filters and e-mail address exclusion filters. "
                     "Please edit the filter settings and try again.",
                 TIcon::Error);
        cancel();
        return;
    }

    // Example: with the first and third groups checked and one country included, the text becomes
    // "All", then both group names after commas, then the scope, then " including " and that
    // country as typed.
    std::string description = "All";
    const auto& groupNames = StatusMailFilterEntries();
    for (std::size_t i = 0; i < kGroupCount; ++i)
        if (i < values.CustomerGroups().size() && values.CustomerGroups()[i] == '1')
            description += std::string(", ") + groupNames[i];
    description += " on mailing list of " + (allApplications ? std::string("all applications") : app->Name());
    for (int i = 0; i < TStationery::kCountryCount; ++i) {
        const std::string& country = values.Country(i);
        if (!country.empty() && country != "None")
            description += (values.IncludeCountries() ? " including " : " excluding ") + country;
    }
    // The description is stored in the message info together with the subject, so its size is
    // checked the same way as in prepare.
    if (!fitsStoredList(infoSize(values.Subject(), description))) {
        tell(kTitle,
             "The description of the recipients is too long to be stored. Please choose fewer filters.",
             TIcon::Error);
        cancel();
        return;
    }
    message->SetRecipientDescription(OneLine(description));
    // The count is the number of mails added, and firstRecipient names the customer whose mail the
    // preview shows.
    result.headline = "The following message will be sent to " + std::to_string(message->TotalRecipients()) +
                      " Customers. The example below has been completed as it will be seen by " +
                      firstRecipient;
}

TQueueResult TMailQueue::Run::execute()
{
    if (!app) {
        tell("", "Please choose an application first.", TIcon::Error);
        // result is a member, so it is moved out explicitly. Returning here, before prepare,
        // leaves no message to discard.
        return std::move(result);
    }
    if (!prepare())
        return std::move(result);
    if (values.RecipientScope() == kScopeSelectedCustomer)
        queueSelectedCustomer();
    else
        queueSubscribers(values.RecipientScope() == kScopeAllSubscribers);
    status("Idle");
    // The closing message becomes the failure only when nothing was shown before, as after a No
    // answer or a Cancel click. prepare has succeeded, so the message exists and its attachment
    // copies are removed here.
    if (cancelled) {
        tell(kTitle, "No Mail has been queued", TIcon::Warning);
        message->DeleteAttachmentCopies();
        return std::move(result);
    }
    // A run that was not cancelled has added at least one mail, so the first one exists for the
    // preview.
    const TSingleMail* first = message->Mail(0);
    result.previewSubject = first->Subject();
    result.previewAttachments = first->AttachmentText();
    result.previewBody = first->BodyText();
    result.keyFileNotice = keyFileWanted;
    result.m_message = std::move(message);
    return std::move(result);
}

// --- the command ------------------------------------------------------------------

TMailQueue::TMailQueue(TMailEnvironment env) : m_env(std::move(env)) {}

TQueueResult TMailQueue::QueueStationery(const TQueueRequest& request)
{
    // Every call builds a fresh run, so nothing but the environment is shared between calls.
    Run run(m_env, request);
    return run.execute();
}

std::string SelectedCustomerScopeText(const TKunde* customer)
{
    // Without a selected customer, only the plain label is shown.
    if (!customer)
        return "Currently selected Customer";
    return "Currently selected Customer (" + fullName(*customer) + " " + customer->EMail() + ")";
}

} // namespace tv
