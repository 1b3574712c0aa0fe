// Queueing a stationery: the recipients of each scope, each filter on its own,
// duplicates, the macro questions, Cancel, the messages that end a run, the
// attachments and what the outbox receives.

#include "MailTestSupport.h"

#include "core/Stream.h"
#include "mail/OutboxSummary.h"

#include <QDir>
#include <QFile>

#include <gmock/gmock.h>

#include <functional>
#include <ostream>

namespace {

using namespace tv;
using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class Queue : public mailtest::MailFixture
{
protected:
    // Collects each mail's address in the order the message holds its mails. A result that is not
    // ready gives an empty list, so a failed run shows up in ElementsAre as an empty list instead
    // of a dereferenced missing message.
    static std::vector<std::string> addresses(const TQueueResult& r)
    {
        std::vector<std::string> a;
        if (r.Ready())
            for (const auto& m : r.Message()->Mails())
                a.push_back(m->Address());
        return a;
    }
    // The files below the attachment folder.
    QStringList copies() const
    {
        // Walks only one level: each direct subfolder of the attachment folder is listed with its
        // files as "sub/file", for example "mailing0/price list.txt". Files lying directly in the
        // attachment folder are not counted.
        QStringList files;
        const QDir dir(attachmentFolder());
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            for (const QString& f : QDir(dir.filePath(sub)).entryList(QDir::Files))
                files << sub + "/" + f;
        return files;
    }
    bool endedWithNoMail() const
    {
        // Only the last message counts. An earlier explanation, such as the macro refusal, can
        // come before the closing "No Mail has been queued", and the check still holds.
        return !ui.messages.empty() && ui.messages.back().text == "No Mail has been queued";
    }
};

TEST_F(Queue, SubscribersOfTheApplicationGetTheExpandedMail)
{
    // Carl is added with the newsletter off, so only Bob and Dora are expected, in the order they
    // were added.
    addCustomer(app, "Bob", "Baker", "Bob Baker <bob@example.com>");
    addCustomer(app, "Carl", "Cook", "carl@example.com", false);
    addCustomer(app, "Dora", "Diaz", "dora@example.com");
    // <SIGNATURE> expands to the author's signature from the fixture, whose own <COMPNAME> becomes
    // "Pellmoor Soft". The body is kept as template lines split at CR LF, and each mail's text
    // ends every line, the last one included, with CR LF.
    TStationery s = stationery("News for <RFNAME>", "Dear <RFNAME> <RLNAME>,\r\n<APP> 2\r\n<SIGNATURE>");
    s.SetFromAddress("sales@pellmoor.example");
    // With include-countries off, a named country is excluded. The description therefore ends
    // "excluding France", while Bob and Dora, both in Germany, still pass.
    s.SetCountry(2, "France");

    TQueueResult r = queue(s);
    ASSERT_TRUE(r.Ready()) << ::testing::PrintToString(ui.texts());
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_THAT(addresses(r), ElementsAre("bob@example.com", "dora@example.com"));
    const TSingleMail* bob = r.Message()->Mail(0);
    EXPECT_EQ(bob->Name(), "Bob Baker");
    EXPECT_EQ(bob->Subject(), "News for Bob");
    EXPECT_EQ(bob->BodyText(), "Dear Bob Baker,\r\nTally Pro 2\r\nAnn, Pellmoor Soft\r\n");
    EXPECT_EQ(bob->SenderAddress("author"), "sales@pellmoor.example");
    EXPECT_EQ(bob->State(), kMailQueued);
    // The message keeps the unexpanded subject and body; only the single mails carry expanded
    // text.
    EXPECT_EQ(r.Message()->Subject(), "News for <RFNAME>");
    EXPECT_EQ(r.Message()->TemplateBody(),
              (std::vector<std::string>{"Dear <RFNAME> <RLNAME>,", "<APP> 2", "<SIGNATURE>"}));
    EXPECT_EQ(r.Message()->Created(), TClock::today());
    EXPECT_EQ(
        r.Message()->RecipientDescription(),
        "All, Registered Users, Unregistered Users, Promised to Pay Users, Betatesters, Translators, "
        "Freebies, Fraud Orders, Pirate Users, Paid But Not Delivered Users, Press Users, Very Important "
        "Users, Other Users on mailing list of Tally Pro excluding France");
    // The headline counts the mails (2) and names the first recipient, whose mail is also the
    // preview subject and body.
    EXPECT_EQ(r.headline, "The following message will be sent to 2 Customers. The example below has been "
                          "completed as it will be seen by Bob Baker bob@example.com");
    EXPECT_EQ(r.previewSubject, "News for Bob");
    EXPECT_EQ(r.previewBody, bob->BodyText());
    EXPECT_FALSE(r.keyFileNotice);
    EXPECT_THAT(progress.statusTexts,
                ElementsAre("Looking for customers that should receive this e-mail...", "Idle"));
    EXPECT_THAT(progress.labels, ElementsAre("Building Recipient List..."));
    EXPECT_TRUE(progress.begun && progress.ended);

    EXPECT_EQ(list->OutBox().Count(), 0u); // only the preview's "Queue Mail" hands it over
    // Accepting hands the message to the given outbox. Afterwards the result is no longer ready,
    // and the message points back to that outbox.
    TOutgoingMessage* accepted = r.Accept(list->OutBox());
    ASSERT_NE(accepted, nullptr);
    EXPECT_FALSE(r.Ready());
    EXPECT_EQ(list->OutBox().Count(), 1u);
    EXPECT_EQ(accepted->OutBox(), &list->OutBox());
}

// One row of the filter table: a change applied to Bob, a change applied to the stationery, and
// whether Bob must then be queued.
struct FilterCase
{
    const char* name;
    std::function<void(TKunde&)> customer;
    std::function<void(TStationery&)> stationery;
    bool queued;
};

// Gives gtest the case name to print instead of the struct's raw bytes.
void PrintTo(const FilterCase& c, std::ostream* os)
{
    *os << c.name;
}

class QueueFilter : public Queue, public ::testing::WithParamInterface<FilterCase>
{
};

// Bob: subscribed, registered, from Germany, ordered on day 45000.
TEST_P(QueueFilter, EachCheckOnItsOwn)
{
    const FilterCase& c = GetParam();
    TKunde* bob = addCustomer(app, "Bob", "Baker", "bob@example.com");
    // The customer change runs after addCustomer's defaults, so it overrides them, for example the
    // country or the newsletter flag.
    c.customer(*bob);
    TStationery s = stationery("Hi", "Body");
    c.stationery(s);
    const TQueueResult r = queue(s);
    EXPECT_EQ(r.Ready(), c.queued) << ::testing::PrintToString(ui.texts());
    if (!c.queued) {
        // Every filtered-out run must still close with the no-mail message.
        EXPECT_TRUE(endedWithNoMail());
    }
}

// The generic parameter lets one do-nothing lambda fill both the TKunde& and the TStationery&
// member of a case.
const auto kAsIs = [](auto&) {};

// Excluded-address text holds one entry per CR LF line. The cases show that addresses match
// without regard to case, and that the address part of "Name <addr>" is used on both sides.
// "@example.com" excludes the whole domain. "xbob@" and "ob@" are different addresses, not partial
// matches. A line without @ excludes nobody.
TStationery& exclude(TStationery& s, const char* lines)
{
    s.SetExcludedAddresses(lines);
    return s;
}

// The group mask holds one flag per position: a cleared first flag drops Bob, and a mask too short
// for the VIP position also drops him. A refunded customer is not mailed even with all flags set.
// With include-countries on and no country listed, nobody is mailed. An empty country fails an
// include list but passes an exclude list. An address carrying CR LF and a header cannot be
// mailed.
INSTANTIATE_TEST_SUITE_P(
    Queue, QueueFilter,
    ::testing::Values(
        FilterCase{"Subscribed", kAsIs, kAsIs, true},
        FilterCase{"NotSubscribed", [](TKunde& c) { c.SetNewsletter(false); }, kAsIs, false},
        FilterCase{"ExcludedAddress", kAsIs,
                   [](TStationery& s) { exclude(s, "x@y.zz\r\nBob <bob@example.com>"); }, false},
        FilterCase{"ExcludedInOtherCase", kAsIs, [](TStationery& s) { exclude(s, "BOB@Example.com"); },
                   false},
        FilterCase{"ExcludedDomain", kAsIs, [](TStationery& s) { exclude(s, "@example.com"); }, false},
        FilterCase{"LongerExcludedAddressIsAnother", kAsIs,
                   [](TStationery& s) { exclude(s, "xbob@example.com\r\nob@example.com"); }, true},
        FilterCase{"ExcludedLineWithoutAt", kAsIs, [](TStationery& s) { exclude(s, "Bob"); }, true},
        FilterCase{"StoredWithDisplayName", [](TKunde& c) { c.SetEMail("Bob B. <bob@example.com>"); },
                   [](TStationery& s) { exclude(s, "bob@example.com"); }, false},
        FilterCase{"GroupUnchecked", kAsIs, [](TStationery& s) { s.SetCustomerGroups("011111111111"); },
                   false},
        FilterCase{"GroupTextTooShort", [](TKunde& c) { c.SetStatus(kStatusVip); },
                   [](TStationery& s) { s.SetCustomerGroups("1111"); }, false},
        FilterCase{"RefundedHasNoGroup", [](TKunde& c) { c.SetStatus(kStatusRefunded); }, kAsIs, false},
        FilterCase{"IncludedCountry", kAsIs,
                   [](TStationery& s) {
                       // In include mode only listed countries pass; Bob's Germany sits in slot 3
                       // and is mailed.
                       s.SetIncludeCountries(true);
                       s.SetCountry(3, "Germany");
                   },
                   true},
        FilterCase{"IncludedCountryWholeNameOnly", [](TKunde& c) { c.SetCountry("Romania"); },
                   [](TStationery& s) {
                       // "Oman" occurs inside "Romania" but does not match: countries compare as
                       // whole names, in include and in exclude mode.
                       s.SetIncludeCountries(true);
                       s.SetCountry(0, "Oman");
                   },
                   false},
        FilterCase{"ExcludedCountryWholeNameOnly", [](TKunde& c) { c.SetCountry("Romania"); },
                   [](TStationery& s) { s.SetCountry(0, "Oman"); }, true},
        FilterCase{"ExcludedCountry", kAsIs, [](TStationery& s) { s.SetCountry(5, "Germany"); }, false},
        FilterCase{"CountryCaseAndBlanks", [](TKunde& c) { c.SetCountry(" GERMANY "); },
                   [](TStationery& s) {
                       // " GERMANY " matches "Germany", so case and surrounding blanks are
                       // ignored.
                       s.SetIncludeCountries(true);
                       s.SetCountry(0, "Germany");
                   },
                   true},
        FilterCase{"IncludeWithAllNone", kAsIs, [](TStationery& s) { s.SetIncludeCountries(true); }, false},
        FilterCase{"EmptyCountryIncluded", [](TKunde& c) { c.SetCountry(""); },
                   [](TStationery& s) { s.SetIncludeCountries(true); }, false},
        FilterCase{"EmptyCountryNotExcluded", [](TKunde& c) { c.SetCountry(""); }, kAsIs, true},
        FilterCase{"OrderedOnTheDayCountsAsBefore", kAsIs,
                   [](TStationery& s) {
                       // Bob's day is 45000. With "before" and the same day he is queued, so the
                       // before filter includes its own day.
                       s.SetOrderDateFilter(true);
                       s.SetOrderDateAfter(false);
                       s.SetOrderDate(45000);
                   },
                   true},
        FilterCase{"OrderedOnTheDayIsNotAfter", kAsIs,
                   [](TStationery& s) {
                       // With "after" and the same day 45000 he is not queued, so "after" is
                       // strict.
                       s.SetOrderDateFilter(true);
                       s.SetOrderDateAfter(true);
                       s.SetOrderDate(45000);
                   },
                   false},
        FilterCase{"OrderedAfter", kAsIs,
                   [](TStationery& s) {
                       // "After 44999" takes day 45000.
                       s.SetOrderDateFilter(true);
                       s.SetOrderDateAfter(true);
                       s.SetOrderDate(44999);
                   },
                   true},
        FilterCase{"NotOrderedBefore", kAsIs,
                   [](TStationery& s) {
                       // "Before 44999" leaves out day 45000.
                       s.SetOrderDateFilter(true);
                       s.SetOrderDateAfter(false);
                       s.SetOrderDate(44999);
                   },
                   false},
        FilterCase{"AddressThatCannotBeMailed",
                   [](TKunde& c) { c.SetEMail("bob@example.com\r\nBcc: x@y.zz"); }, kAsIs, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// One mail per address over all applications, from the first application in
// list order; an address counts as taken once it passed the filters, even
// when the macro check then skips its customer.
TEST_F(Queue, AllApplicationsMailEveryAddressOnce)
{
    // Tally Lite is added after Tally Pro, so Pro comes first in list order and supplies Bob's
    // mail.
    TSharewareApp* lite = addApplication("Tally Lite");
    // This customer lacks a first name for <RFNAME> and is skipped at the one macro question. The
    // address still counts as taken, so Lite's "Skip Again" is never reached and no second
    // question is asked.
    addCustomer(app, "", "Skipped", "skip@example.com");
    addCustomer(app, "Bob", "Pro", "bob@example.com");
    addCustomer(lite, "Bob", "Lite", "BOB@example.com");
    addCustomer(lite, "Skip", "Again", "skip@example.com");
    addCustomer(lite, "Eve", "Excluded", "eve@example.com");
    addCustomer(lite, "Eve", "Again", "eve@example.com");
    TStationery s = stationery("Hi <RFNAME>", "Body", kScopeAllSubscribers);
    s.SetExcludedAddresses("eve@example.com");
    const TQueueResult r = queue(s);
    ASSERT_TRUE(r.Ready()) << ::testing::PrintToString(ui.texts());
    ASSERT_THAT(addresses(r), ElementsAre("bob@example.com"));
    EXPECT_EQ(r.Message()->Mail(0)->Name(), "Bob Pro");
    EXPECT_EQ(skips.questions.size(), 1u);
    EXPECT_EQ(r.skipped, 1u);
    EXPECT_THAT(r.Message()->RecipientDescription(), HasSubstr(" on mailing list of all applications"));
}

TEST_F(Queue, AllApplicationsRefuseApplicationMacrosAndKeyFiles)
{
    addCustomer(app, "Bob", "Baker", "bob@example.com");
    // Tally Pro has download links set, so the refusal below comes from the scope, not from a
    // macro that has no value.
    app->Details().SetDownloadLinks("https://dl.example");
    TStationery s = stationery("About <APP>", "<DOWN> <HOME>", kScopeAllSubscribers);
    EXPECT_FALSE(queue(s).Ready());
    EXPECT_EQ(
        ui.messages.front().text,
        "You cannot send a mail which contains application-specific macros to customers of more than one "
        "application. Please remove the macros <APP> <DOWN> <HOME> or select customers on the mailing "
        "list for only one application as recipients.");
    EXPECT_TRUE(endedWithNoMail());

    ui.messages.clear();
    // A key-file-capable generator is loaded, so the refusal concerns the all-applications scope
    // and not the missing generator tested separately.
    useKeyGenerator(true);
    s = stationery("Hi", "Body", kScopeAllSubscribers);
    s.SetAttachKeyFile(true);
    EXPECT_FALSE(queue(s).Ready());
    EXPECT_THAT(ui.messages.front().text,
                HasSubstr("You cannot send a mail which contains a registration key file"));
}

// One answer pattern for the macro question, with the expected number of questions, of mails and
// of skipped customers.
struct SkipCase
{
    const char* name;
    TSkipAnswer answer;
    std::size_t questions;
    std::size_t mails;
    std::size_t skipped;
};

void PrintTo(const SkipCase& c, std::ostream* os)
{
    *os << c.name;
}

class QueueSkipAnswers : public Queue, public ::testing::WithParamInterface<SkipCase>
{
};

// Two customers without a first name before a complete one; the subject and
// the body both use <RFNAME>.
TEST_P(QueueSkipAnswers, TheAnswersDecideWhoIsQueued)
{
    const SkipCase& c = GetParam();
    addCustomer(app, "", "Able", "able@example.com");
    addCustomer(app, "", "Baker", "baker@example.com");
    addCustomer(app, "Cleo", "Cook", "cleo@example.com");
    // The fallback answer is given to every question the run asks.
    skips.fallback = c.answer;
    const TQueueResult r = queue(stationery("Hi <RFNAME>", "Dear <RFNAME>"));
    EXPECT_EQ(skips.questions.size(), c.questions);
    // A failed result has no message, so it counts as zero mails. TotalRecipients returns int,
    // hence the cast.
    EXPECT_EQ(r.Ready() ? r.Message()->TotalRecipients() : 0, static_cast<int>(c.mails));
    EXPECT_EQ(r.skipped, c.skipped);
    if (c.mails == 3) {
        // Blanking replaces <RFNAME> with nothing, so Able's subject becomes "Hi " with its
        // trailing blank.
        EXPECT_EQ(r.Message()->Mail(0)->Subject(), "Hi ");
    }
    if (c.mails == 0) {
        EXPECT_TRUE(endedWithNoMail());
    }
}

// SkipEach asks once per incomplete customer (2). The "All" answers ask once and apply to the
// rest. Blank asks separately for subject and body: 2 customers × 2 = 4 questions. Abort stops at
// the first question, queues nothing and reports no skips.
INSTANTIATE_TEST_SUITE_P(Queue, QueueSkipAnswers,
                         ::testing::Values(SkipCase{"SkipEach", TSkipAnswer::SkipCustomer, 2, 1, 2},
                                           SkipCase{"SkipAll", TSkipAnswer::SkipAll, 1, 1, 2},
                                           SkipCase{"BlankEachAskedForSubjectAndBody", TSkipAnswer::Blank, 4,
                                                    3, 0},
                                           SkipCase{"BlankAll", TSkipAnswer::BlankAll, 1, 3, 0},
                                           SkipCase{"Abort", TSkipAnswer::Abort, 1, 0, 0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(Queue, CancelBeforeTheFirstRecipientQueuesNothing)
{
    addCustomer(app, "Bob", "Baker", "bob@example.com");
    // Zero makes the first progress check report Cancel, before any recipient is taken.
    progress.cancelAfter = 0;
    const TQueueResult r = queue(stationery("Hi", "Body"));
    EXPECT_FALSE(r.Ready());
    // The no-mail text is the only message shown and also becomes the result's failure text. The
    // run still ends its progress display.
    EXPECT_THAT(ui.texts(), ElementsAre("No Mail has been queued"));
    EXPECT_EQ(r.failure, "No Mail has been queued");
    EXPECT_TRUE(r.headline.empty());
    EXPECT_TRUE(progress.ended);
}

TEST_F(Queue, CancelLaterDeletesTheCopiesAlreadyMade)
{
    const QString file = tempPath("price list.txt");
    tvtest::writeAll(file, "prices");
    for (int i = 0; i < 100; ++i)
        addCustomer(app, "C" + std::to_string(i), "X", "c" + std::to_string(i) + "@example.com");
    // Cancel arrives at the first gauge step, after 64 customers, when the attachment copy already
    // exists. The run must remove that copy, leave the source file alone, and end with the no-mail
    // message.
    progress.cancelAfter = 64; // the gauge moves every 64 customers
    TStationery s = stationery("Hi", "Body");
    s.SetAttachment(file.toStdString());
    const TQueueResult r = queue(s);
    EXPECT_FALSE(r.Ready());
    EXPECT_TRUE(endedWithNoMail());
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(Queue, MessagesWhenNobodyIsFound)
{
    // Three empty runs give three different titles: no customer at all, none on the mailing list,
    // and subscribed customers all filtered out. Only the last is followed by the no-mail message
    // checked here.
    const TStationery s = stationery("Hi", "Body");
    EXPECT_FALSE(queue(s).Ready());
    EXPECT_EQ(ui.messages.front().title, "Sorry...");
    EXPECT_EQ(ui.messages.front().text,
              "There is no customer for Tally Pro yet. Please enter or import a customer first");

    ui.messages.clear();
    addCustomer(app, "Bob", "Baker", "bob@example.com", false);
    EXPECT_FALSE(queue(s).Ready());
    EXPECT_EQ(ui.messages.front().title, "No customers found.");
    EXPECT_EQ(ui.messages.front().text, "None of the customers for Tally Pro is on the mailing list.");

    ui.messages.clear();
    addCustomer(app, "Eve", "Excluded", "eve@example.com");
    // The copy leaves s unchanged for later use, while the excluded address removes Eve, the only
    // subscribed customer.
    TStationery excluding = s;
    excluding.SetExcludedAddresses("eve@example.com");
    EXPECT_FALSE(queue(excluding).Ready());
    EXPECT_EQ(ui.messages.front().title, "Error while building customer list...");
    EXPECT_TRUE(endedWithNoMail());
}

TEST_F(Queue, ChecksBeforeTheRunStopIt)
{
    addCustomer(app, "Bob", "Baker", "bob@example.com");
    TStationery s = stationery("Hi", "Body");
    s.SetAttachment(tempPath("gone.txt").toStdString());
    TQueueResult r = queue(s);
    EXPECT_FALSE(r.Ready());
    // Each check before the run shows only its own message; no no-mail message follows, as
    // ElementsAre with one entry shows.
    EXPECT_THAT(ui.texts(), ElementsAre("The selected Attachment " + tempPath("gone.txt").toStdString() +
                                        " could not be found"));
    // The result's failure text is the shown message itself.
    EXPECT_EQ(r.failure, ui.texts().front());

    ui.messages.clear();
    s = stationery("Hi", "Body");
    s.SetAttachKeyFile(true);
    EXPECT_FALSE(queue(s).Ready());
    EXPECT_THAT(ui.texts(),
                ElementsAre("You must specify a keygenerator dll in order to have registration key "
                            "files attached automatically."));

    ui.messages.clear();
    // An empty SMTP server also opens the e-mail settings page through the environment's
    // openSettings.
    list->Author().SetSmtpServer("");
    EXPECT_FALSE(queue(stationery("Hi", "Body")).Ready());
    EXPECT_THAT(ui.texts(), ElementsAre("You must enter a valid SMTP server in order to send e-mails."));
    EXPECT_THAT(settingsOpened, ElementsAre(TSettingsPage::EMailSettings));

    ui.messages.clear();
    // A selected-customer scope without a selected customer is refused before anything is built.
    TStationery scopeZero = stationery("Hi", "Body", kScopeSelectedCustomer);
    EXPECT_FALSE(queue(scopeZero).Ready());
    EXPECT_THAT(ui.texts(),
                ElementsAre("Please select a customer in the customer database tabsheet that should "
                            "receive the e-mail."));
}

TEST_F(Queue, SelectedCustomerIsMailedWhateverTheFilters)
{
    // Bob is off the mailing list and the mask clears every group. Both filters are ignored for a
    // selected customer.
    TKunde* bob = addCustomer(app, "Bob", "Baker", "Bob <bob@example.com>", false);
    TStationery s = stationery("Hi <RFNAME>", "Body", kScopeSelectedCustomer);
    s.SetCustomerGroups("000000000000");
    TQueueResult r = queue(s, bob);
    ASSERT_TRUE(r.Ready()) << ::testing::PrintToString(ui.texts());
    EXPECT_THAT(addresses(r), ElementsAre("bob@example.com"));
    // The description quotes the full name and adds the bare address. The headline shows the
    // e-mail exactly as stored.
    EXPECT_EQ(r.Message()->RecipientDescription(), "\"Bob Baker\" <bob@example.com>");
    EXPECT_EQ(r.headline, "The following e-mail will be sent to Bob Baker (e-mail: Bob <bob@example.com>) ");
    // A single selected customer runs without the progress display.
    EXPECT_FALSE(progress.begun);

    // A single customer who is skipped gets nothing, and the run says so.
    bob->SetFirstName("");
    EXPECT_FALSE(queue(s, bob).Ready());
    EXPECT_TRUE(endedWithNoMail());
}

TEST_F(Queue, CodeForACustomerOfAnotherApplicationNeedsConfirmation)
{
    TSharewareApp* lite = addApplication("Tally Lite");
    TKunde* bob = addCustomer(lite, "Bob", "Baker", "bob@example.com");
    bob->SetCustomerNumber("lite-only");
    bob->SetRegistrationKeys("LITE-KEY");
    const TStationery s = stationery("Your code", "<REGCODE>", kScopeSelectedCustomer);
    // No answer is scripted, so the warning question is declined and nothing is queued.
    EXPECT_FALSE(queue(s, bob).Ready());
    ASSERT_FALSE(ui.messages.empty());
    EXPECT_EQ(ui.messages.front().title, "Warning!");
    EXPECT_EQ(ui.messages.front().text,
              "You are about to send a customer of Tally Lite a registration key or "
              "file for Tally Pro. Do you really want to proceed?");
    EXPECT_TRUE(endedWithNoMail());

    ui.messages.clear();
    ui.answers = {TAnswer::Yes};
    const TQueueResult r = queue(s, bob);
    ASSERT_TRUE(r.Ready());
    // After Yes, the body carries the Lite customer's stored key followed by CR LF.
    EXPECT_EQ(r.previewBody, "LITE-KEY\r\n");

    // The same buyer (by customer number) in the current application: no question.
    ui.messages.clear();
    // A Tally Pro customer with the same customer number makes Bob a known buyer of Tally Pro, so
    // the warning no longer appears.
    addCustomer(app, "Bob", "Baker", "bob@example.com")->SetCustomerNumber("lite-only");
    EXPECT_TRUE(queue(s, bob).Ready());
    EXPECT_TRUE(ui.messages.empty());
}

// Names, subjects and addresses never bring line breaks into the stored lines
// of a mail; the body keeps its lines.
TEST_F(Queue, ValuesCannotShiftTheStoredLines)
{
    // The first name holds CR LF, and the last name ends in a tab.
    TKunde* bob = addCustomer(app, "Bob\r\nEve", "Baker\t", "bob@example.com");
    bob->SetCompany("Line one\r\nLine two");
    TStationery s =
        stationery("Hi <RFNAME>\r\nBcc: <RCOMP>", "Dear <RFNAME>,\r\n<RCOMP>", kScopeSelectedCustomer);
    // Each of CR and LF becomes one blank in the name, the subject and the sender. "Bob\r\nEve"
    // becomes "Bob  Eve", and the tab becomes a trailing blank.
    s.SetFromAddress("sales@pellmoor.example\r\nX: y");
    TQueueResult r = queue(s, bob);
    ASSERT_TRUE(r.Ready()) << ::testing::PrintToString(ui.texts());
    r.Accept(list->OutBox());

    // The message is written and read back so the checks apply to the stored lines, not to the
    // objects in memory.
    const std::string bytes = tvtest::serialize(*list);
    TStreamReader in(bytes.data(), bytes.size());
    ASSERT_TRUE(list->ReadDatabase(in, true, false));
    const TOutgoingMessage* msg = list->OutBox().Messages().at(0).get();
    const TSingleMail* mail = msg->Mail(0);
    // Still exactly ten fields, the same number as the message's Info lines, so injected breaks
    // added no extra stored lines.
    EXPECT_EQ(mail->Fields().size(), 10u);
    EXPECT_EQ(mail->Name(), "Bob  Eve Baker ");
    EXPECT_EQ(mail->Address(), "bob@example.com");
    EXPECT_EQ(mail->Subject(), "Hi Bob  Eve  Bcc: Line one  Line two");
    EXPECT_EQ(mail->SenderAddress(""), "sales@pellmoor.example  X: y");
    // Only the body splits at the line breaks coming from values: "Dear <RFNAME>," becomes two
    // lines, and so does the company.
    EXPECT_EQ(mail->Body(), (std::vector<std::string>{"Dear Bob", "Eve,", "Line one", "Line two"}));
    EXPECT_EQ(msg->Subject(), "Hi <RFNAME>  Bcc: <RCOMP>");
    EXPECT_EQ(msg->Info().size(), 10u);
}

TEST_F(Queue, TextsTooLongForTheFileAreRefused)
{
    TKunde* bob = addCustomer(app, "Bob", "Baker", "bob@example.com");
    // Neither text is too long alone; only the expanded mail, 600000 custom characters put into a
    // 500000-character body, is refused, with the customer's name in the message.
    bob->SetCustomData(std::string(600000, 'm'));
    const TStationery s = stationery("Hi", std::string(500000, 'b') + "<RMISC>", kScopeSelectedCustomer);
    EXPECT_FALSE(queue(s, bob).Ready());
    EXPECT_THAT(ui.messages.front().text,
                HasSubstr("The e-mail for Bob Baker would be too long to be stored"));
    EXPECT_TRUE(endedWithNoMail());

    ui.messages.clear();
    // A template body of 1000000 characters is refused with its own message, even before any
    // customer text is added.
    EXPECT_FALSE(queue(stationery("Hi", std::string(1000000, 'b'), kScopeSelectedCustomer), bob).Ready());
    EXPECT_THAT(ui.messages.front().text, HasSubstr("is too long to be stored with the queued mail"));
}

// The mailing's attachment is copied once and shared by its mails; a message
// the preview does not accept takes its copy with it.
TEST_F(Queue, AttachmentIsCopiedOncePerMessage)
{
    const QString file = tempPath("price list.txt");
    tvtest::writeAll(file, "prices");
    for (const char* name : {"a", "b", "c"})
        addCustomer(app, name, "X", std::string(name) + "@example.com");
    TStationery s = stationery("Hi", "Body");
    s.SetAttachment(file.toStdString());
    {
        // The result goes out of scope without Accept, and its destruction removes its attachment
        // copy.
        const TQueueResult dropped = queue(s);
        ASSERT_TRUE(dropped.Ready());
        EXPECT_THAT(copies(), ElementsAre("mailing0/price list.txt"));
    }
    EXPECT_TRUE(copies().isEmpty());

    TQueueResult r = queue(s);
    ASSERT_TRUE(r.Ready());
    // Every mail refers to the one copy below "mailing0", not to the source file.
    const std::string copy = QDir(attachmentFolder()).filePath("mailing0/price list.txt").toStdString();
    for (const auto& m : r.Message()->Mails())
        EXPECT_THAT(m->Attachments(), ElementsAre(copy));
    // The preview lists each attachment path followed by CR LF.
    EXPECT_EQ(r.previewAttachments, copy + "\r\n");
    TOutgoingMessage* msg = r.Accept(list->OutBox());
    // After Accept the outbox keeps the copy in place.
    EXPECT_THAT(copies(), ElementsAre("mailing0/price list.txt"));

    const std::vector<TOutboxRow> rows = OutboxRows(list->OutBox());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].status, "Queued");
    EXPECT_EQ(rows[0].totalRecipients, 3);
    // Attachments are counted per mail: three mails sharing one copy give 3.
    EXPECT_EQ(rows[0].queuedAttachments, 3);
    // One sent mail out of three moves the row from Queued to Incomplete.
    msg->Mail(0)->SetState(kMailSent);
    EXPECT_EQ(OutboxRow(*msg).status, "Incomplete");
    EXPECT_EQ(OutboxRow(*msg).sentMails, 1);
    EXPECT_THAT(RecipientEntries(*msg),
                ElementsAre("a X a@example.com", "b X b@example.com", "c X c@example.com"));
    EXPECT_EQ(DeleteMessagesQuestion(1), "Do you really want to delete the 1 selected Message(s)?");
    // Deleting the message removes its copy and leaves the source file untouched.
    DeleteMessages(list->OutBox(), {msg});
    EXPECT_EQ(list->OutBox().Count(), 0u);
    EXPECT_TRUE(copies().isEmpty());
    EXPECT_TRUE(QFile::exists(file));
}

TEST_F(Queue, KeyFilesAreMadeAndAttachedPerRecipient)
{
    useKeyGenerator(true);
    // A stored key takes precedence over the generator for <REGCODE>. Ben has none, so his code
    // comes from the generator.
    addCustomer(app, "Ann", "One", "ann@example.com")->SetRegistrationKeys("STORED");
    addCustomer(app, "Ben", "Two", "ben@example.com");
    TStationery s = stationery("Your key", "Code: <REGCODE>");
    s.SetAttachKeyFile(true);
    TQueueResult r = queue(s);
    ASSERT_TRUE(r.Ready()) << ::testing::PrintToString(ui.texts());
    EXPECT_TRUE(r.keyFileNotice);
    EXPECT_EQ(r.Message()->Mail(0)->BodyText(), "Code: STORED\r\n");
    EXPECT_THAT(r.Message()->Mail(1)->BodyText(), HasSubstr("Code: RegKeyGenerator1|Ben|Two|"));
    // Key files are named First_Last.key and sit in the same mailing folder.
    EXPECT_THAT(copies(), ElementsAre("mailing0/Ann_One.key", "mailing0/Ben_Two.key"));

    // With this customer added, the generator fails to name a key file, the whole run fails, and
    // every key file already made is removed.
    addCustomer(app, "MISSING", "Three", "three@example.com");
    r = queue(s);
    EXPECT_FALSE(r.Ready());
    EXPECT_THAT(ui.texts(), Contains(HasSubstr(" did not return a valid key file name.")));
    EXPECT_TRUE(copies().isEmpty());
}

TEST_F(Queue, ScopeChoiceTextNamesTheSelectedCustomer)
{
    EXPECT_EQ(SelectedCustomerScopeText(nullptr), "Currently selected Customer");
    const TKunde* bob = addCustomer(app, "Bob", "Baker", "bob@example.com");
    EXPECT_EQ(SelectedCustomerScopeText(bob), "Currently selected Customer (Bob Baker bob@example.com)");
}

} // namespace
