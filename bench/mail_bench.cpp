// Times queueing a newsletter to 150,000 of 200,000 customers (15 macros, a
// 2 KB body), the same with a 1 MB attachment, what the outbox view needs
// to show the mailing, and deleting it and saving the database; measures the
// memory the queued mails take. Every figure is printed with its target.

#include "BenchSupport.h"

#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/OutBox.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"
#include "core/Stationery.h"
#include "mail/MailQueue.h"
#include "mail/OutboxSummary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

namespace {

constexpr int kCustomers = 200000;
// 200,000 customers minus the 50,000 whose index is a multiple of four gives 150,000.
constexpr int kSubscribers = 150000; // every fourth customer is not subscribed
// The newsletter body is built up to just under this size before macros are expanded.
constexpr std::size_t kBodyBytes = 2048;
constexpr qint64 kAttachmentBytes = 1024 * 1024;

constexpr double kQueueTargetMs = 5000.0;
constexpr double kAttachmentExtraTargetMs = 10000.0;
constexpr double kDeleteAndSaveTargetMs = 3000.0;
constexpr double kViewTargetMs = 1000.0;
constexpr double kMemoryTargetMiB = 1024.0;

using bench::Clock;
using bench::msSince;

// Exits with 2, unlike the 1 that main returns for missed targets, so a failed run can be told
// from a slow one.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "mail_bench: %s\n", why.c_str());
    std::exit(2);
}

// Prints a figure with no target, so it never counts as a miss.
void reportInfo(const char* what, double value, const char* unit)
{
    std::printf("  %-46s %9.1f %s\n", what, value, unit);
}

// The target is strict: a peak equal to the target counts as missed.
void reportMemory(const char* what, double mib, double targetMiB)
{
    const bool ok = mib < targetMiB;
    if (!ok)
        ++bench::missedTargets();
    std::printf("  %-46s %9.1f MiB   target < %6.1f MiB  %s\n", what, mib, targetMiB, ok ? "OK" : "MISSED");
}

// Processor time of this process: the machine may be busy with other work,
// which stretches the wall-clock figures but not these.
double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Wall-clock time against its target, with the processor time beside it.
class TTimer
{
public:
    // Wall-clock and processor time both start when the timer is made, so it is declared
    // immediately before the work it measures.
    TTimer() : m_start(Clock::now()), m_cpu(cpuMs()) {}
    double wallMs() const { return msSince(m_start); }
    double cpuMsUsed() const { return cpuMs() - m_cpu; }
    void report(const char* what, double targetMs) const
    {
        bench::reportTime(what, wallMs(), targetMs);
        std::printf("  %-46s %9.1f ms\n", "  processor time", cpuMsUsed());
    }

private:
    Clock::time_point m_start;
    double m_cpu;
};

// VmHWM is the kernel's peak resident memory of the process in kB; dividing by 1024 gives MiB. As
// a high-water mark it never falls, so differences between two readings show growth only.
double vmHwmMiB()
{
    return static_cast<double>(bench::statusKb("VmHWM")) / 1024.0;
}

// Swallows messages, skips customers who lack data (none should).
class TQuietUi : public tv::IUserInterface, public tv::IMacroSkipDialog
{
public:
    std::string lastMessage;
    // The text is kept so that die can add the last message to its reason.
    void showMessage(const std::string&, const std::string& text, tv::TIcon) override { lastMessage = text; }
    tv::TAnswer ask(const std::string&, const std::string&, tv::TIcon, unsigned) override
    {
        // Every yes/no question is answered No.
        return tv::TAnswer::No;
    }
    // A customer lacking data for a macro is skipped, along with every later one.
    tv::TSkipAnswer ask(const std::string&, bool) override { return tv::TSkipAnswer::SkipAll; }
};

void fillCustomers(tv::TSharewareApp* app)
{
    // A fixed seed keeps the customers the same from run to run.
    bench::Rng rng(12);
    static constexpr std::array<const char*, 6> kCountries = {"Germany",        "United States", "France",
                                                              "United Kingdom", "Japan",         "Brazil"};
    for (int i = 0; i < kCustomers; ++i) {
        auto c = std::make_unique<tv::TKunde>(app);
        const std::string n = std::to_string(i);
        c->SetFirstName("First" + n);
        c->SetLastName("Last" + std::to_string(i % 9973));
        c->SetEMail("customer" + n + "@example.com");
        c->SetCompany("Company " + std::to_string(i % 501));
        c->SetCity("City " + std::to_string(i % 307));
        c->SetCountry(rng.pick(kCountries));
        c->SetOrderID("ORD-" + n);
        c->SetCustomerNumber("061124-" + n);
        c->SetRegistrationKeys("KEY-" + std::to_string(rng.next() % 1000000007));
        c->SetPriceCents(rng.between(500, 9900));
        c->SetLicenses(rng.between(1, 5));
        c->SetRegistrationDate(44000 + rng.below(2000));
        // Customers 0, 4, 8 and so on are not subscribed, which leaves kSubscribers subscribers.
        c->SetNewsletter(i % 4 != 0);
        app->AddCustomer(std::move(c));
    }
}

tv::TStationery newsletter()
{
    tv::TStationery s;
    s.SetName("Newsletter");
    s.SetRecipientScope(tv::kScopeApplicationSubscribers);
    s.SetCustomerGroups("111111111111");
    s.SetSubject("News for <RFNAME> <RLNAME> from <APP>");
    std::string body = "Dear <RFNAME> <RLNAME> (<REMAIL>, customer <RID>),\r\n"
                       "thank you for order <ROID> of <RODATE> for <RCOMP> in <RCITY>, <RCOUNTRY>:\r\n"
                       "<LICENSES> licences for <RPRICE>, code <REGCODE>. Offer valid until <DATE+14>.\r\n";
    const std::string filler = "The new version counts faster, prints nicer reports and imports more files. ";
    // Each pass adds the filler and two bytes of CRLF, and stops while the body is still 16 bytes
    // short of kBodyBytes, leaving room for the signature macro.
    while (body.size() + filler.size() + 2 < kBodyBytes - 16)
        body += filler + "\r\n";
    body += "<SIGNATURE>\r\n";
    s.SetBody(body);
    return s;
}

} // namespace

int main()
{
    // Created before the list and destroyed only after it, at the end of main.
    tv::TGlobalBlowFish::Create();
    QTemporaryDir dir;
    if (!dir.isValid())
        die("no temporary folder");
    TQuietUi ui;
    tv::TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    // The database and its attachment folder go into the temporary folder, which is removed at the
    // end of main.
    o.paths.dataDir = dir.path();
    o.ui = &ui;
    tv::TApplicationList list(std::move(o));
    tv::TAuthorDetails& author = list.Author();
    author.SetFirstName("Ann");
    author.SetEMail("ann@pellmoor.example");
    author.SetSmtpServer("smtp.pellmoor.example");
    author.SetSmtpLogin("ann");
    author.SetSignature("Ann Author\r\nPellmoor Soft");
    tv::TSharewareApp* app = list.AddApplication("Tally Pro");
    list.SetCurrentApplication(app);
    fillCustomers(app);
    list.Stationeries().AddCopy(newsletter());
    // The database is saved once with only the customers, before the baseline memory is read.
    const QString dbPath = dir.filePath(QStringLiteral("AutoSave.zov"));
    std::string error;
    if (!list.SaveToFile(dbPath, &error))
        die("saving failed: " + error);

    std::printf("Mail queue: %d subscribers of %d customers, 15 macros, %zu byte body\n", kSubscribers,
                kCustomers, newsletter().Body().size());
    // The share of the queued mails is the difference between this high-water mark and the one
    // after queueing.
    const double baseMiB = vmHwmMiB();
    reportInfo("memory with the customers (VmHWM)", baseMiB, "MiB");

    tv::TMailEnvironment env;
    env.list = &list;
    env.ui = &ui;
    env.skipDialog = &ui;
    tv::TQueueRequest request;
    request.values = newsletter();
    request.application = app;

    // The time without an attachment is kept to work out how much the attachment adds.
    double plainMs = 0;
    {
        const TTimer timer;
        // This first result is never accepted into the outbox; only the run with the attachment
        // below is.
        tv::TQueueResult r = tv::TMailQueue(env).QueueStationery(request);
        plainMs = timer.wallMs();
        // A result that is not ready, or one with a different number of recipients than the
        // subscribers, ends the run with the last message shown.
        if (!r.Ready() || r.Message()->TotalRecipients() != kSubscribers)
            die("the queue run failed: " + ui.lastMessage);
        timer.report("queue 150,000 mails", kQueueTargetMs);
        reportMemory("peak memory (VmHWM, whole process)", vmHwmMiB(), kMemoryTargetMiB);
        reportInfo("of which the queued mails", vmHwmMiB() - baseMiB, "MiB");
    }

    const QString attachment = dir.filePath(QStringLiteral("brochure.pdf"));
    {
        QFile f(attachment);
        // The file is written with 1 MiB of one repeated byte and closed at the end of this block,
        // before the queue run reads it.
        if (!f.open(QIODevice::WriteOnly) || f.write(QByteArray(kAttachmentBytes, 'p')) != kAttachmentBytes)
            die("cannot write the attachment");
    }
    // The same request is queued again, now with the attachment.
    request.values.SetAttachment(attachment.toStdString());
    const TTimer withTimer;
    tv::TQueueResult r = tv::TMailQueue(env).QueueStationery(request);
    const double withMs = withTimer.wallMs();
    if (!r.Ready())
        die("the queue run with the attachment failed: " + ui.lastMessage);
    reportInfo("queue 150,000 mails with a 1 MB attachment", withMs, "ms");
    reportInfo("  processor time", withTimer.cpuMsUsed(), "ms");
    // Only the extra time over the run without the attachment is checked against its target.
    bench::reportTime("  more than without it", withMs - plainMs, kAttachmentExtraTargetMs);
    // Accept hands the mailing to the outbox and returns the pointer that is used later to delete
    // it.
    tv::TOutgoingMessage* message = r.Accept(list.OutBox());

    {
        const TTimer timer;
        const std::vector<tv::TOutboxRow> rows = tv::OutboxRows(list.OutBox());
        const std::vector<std::string> recipients = tv::RecipientEntries(*rows.at(0).message);
        const std::string body = rows.at(0).message->MailBody(0);
        // One queued attachment per recipient is expected, so both counts must equal kSubscribers.
        if (rows[0].queuedAttachments != kSubscribers || recipients.size() != kSubscribers || body.empty())
            die("the outbox view's figures are wrong");
        timer.report("outbox view: rows, recipients, first body", kViewTargetMs);
    }

    {
        const TTimer timer;
        if (!list.SaveToFile(dbPath, &error))
            die("saving failed: " + error);
        // This save has no target and is printed for information only.
        reportInfo("save with the mailing (informative)", timer.wallMs(), "ms");
        reportInfo("database file", static_cast<double>(QFileInfo(dbPath).size()) / (1024.0 * 1024.0), "MiB");
    }

    {
        const TTimer timer;
        // The timer covers the delete and the save together; the delete alone is printed first.
        tv::DeleteMessages(list.OutBox(), {message});
        reportInfo("delete the mailing", timer.wallMs(), "ms");
        if (!list.SaveToFile(dbPath, &error))
            die("saving failed: " + error);
        timer.report("delete the mailing and save", kDeleteAndSaveTargetMs);
        // The original attachment must still exist, while the attachment folder must be empty.
        if (QFileInfo::exists(attachment) == false || !QDir(list.Paths().attachmentFolder()).isEmpty())
            die("the attachment copies were not deleted");
    }

    tv::TGlobalBlowFish::Destroy();
    return bench::missedTargets() == 0 ? 0 : 1;
}
