// Mail at volume: MIME for 10,000 mails, a send run of 2,000 mails to a local
// SMTP server over STARTTLS (tests/mail/smtp_test_server.py on aiosmtpd, with
// a certificate made by openssl), and 50,000 pasted addresses unsubscribed
// against 200,000 customers. Prints each figure with its target.

#include "BenchSupport.h"
#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/OutBox.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"
#include "mail/MimeMessage.h"
#include "mail/NewsletterSubscription.h"
#include "mail/SmtpSendRun.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

constexpr int kMimeMails = 10000;
// The MIME target covers building all kMimeMails messages.
constexpr double kMimeTargetMs = 2000.0;
constexpr int kSentMails = 2000;
// At least 100 mails per second must be sent.
constexpr double kSendTargetPerSecond = 100.0;
constexpr int kCustomers = 200000;
constexpr int kPasted = 50000;
constexpr double kNewsletterTargetMs = 1000.0;

// Exits with 1, the same code main returns for a missed target.
[[noreturn]] void die(const std::string& why)
{
    std::fprintf(stderr, "smtp_bench: %s\n", why.c_str());
    std::exit(1);
}

// A mail of the size a license or newsletter mail has: a few dozen lines,
// some of them long, with a few characters beyond ASCII.
std::string body(bench::Rng& rng)
{
    // The string literal is split after \xDF so that the following e is not read as a further hex
    // digit of that escape.
    static const std::array<const char*, 6> words = {"license",
                                                     "Gr\xFC\xDF"
                                                     "e",
                                                     "update",
                                                     "version",
                                                     "price 10 \x80",
                                                     "download"};
    std::string text;
    const int lines = rng.between(20, 60);
    for (int l = 0; l < lines; ++l) {
        // When rng.chance(10) holds a line may have up to 40 words, otherwise up to 12, so most
        // lines are short and a few are long.
        const int n = rng.between(0, rng.chance(10) ? 40 : 12);
        for (int w = 0; w < n; ++w) {
            text += rng.pick(words);
            text += ' ';
        }
        text += "\r\n";
    }
    return text;
}

void benchMime(const QString& attachment)
{
    bench::Rng rng(13);
    // All mails are filled in before the clock starts, so only BuildMimeMessage is timed.
    std::vector<tv::TMimeMail> mails(kMimeMails);
    for (int i = 0; i < kMimeMails; ++i) {
        tv::TMimeMail& m = mails[static_cast<std::size_t>(i)];
        m.messageId = tv::NewMessageId("author@example.com");
        m.fromAddress = "author@example.com";
        m.fromName = "Ren\xE9 Author";
        m.toAddress = "customer" + std::to_string(i) + "@example.org";
        m.toName = "J\xFCrgen Customer " + std::to_string(i);
        m.subject = "Your license for Writer's Tool \x96 version " + std::to_string(i % 9);
        m.body = body(rng);
        // Mails 0, 10, 20 and so on, 1,000 in all, carry the attachment.
        if (i % 10 == 0)
            m.attachments.push_back(attachment);
    }
    // One timestamp serves every message, so reading the clock is not part of the measured work.
    const QDateTime now = QDateTime::currentDateTime();
    std::size_t bytes = 0;
    const auto start = bench::Clock::now();
    for (const tv::TMimeMail& m : mails)
        bytes += tv::BuildMimeMessage(m, now).size();
    const double ms = bench::msSince(start);
    std::printf("MIME: %d mails (one in ten with a 20 KB attachment), %.1f MB\n", kMimeMails,
                static_cast<double>(bytes) / 1e6);
    bench::reportTime("building every message", ms, kMimeTargetMs);
}

void benchSend(const QString& work)
{
    const QString certFile = QDir(work).filePath(QStringLiteral("cert.pem"));
    const QString keyFile = QDir(work).filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
         QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
         QStringLiteral("-keyout"), keyFile, QStringLiteral("-out"), certFile, QStringLiteral("-days"),
         QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
         QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:localhost,IP:127.0.0.1")});
    // Waits up to 30 seconds for openssl and requires a zero exit code.
    if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
        die("openssl could not make a certificate");

    QProcess server;
    // The server's error output goes to this process's error output; its standard output is read
    // for the port.
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral(SMTP_TEST_SERVER), QStringLiteral("--mode"), QStringLiteral("starttls"),
                  QStringLiteral("--cert"), certFile, QStringLiteral("--key"), keyFile,
                  QStringLiteral("--auth"), QStringLiteral("user:password"), QStringLiteral("--outdir"),
                  QDir(work).filePath(QStringLiteral("server")), QStringLiteral("--discard")});
    int port = 0;
    // Reads output lines until one starts with PORT; "PORT 2525" gives port 2525. If no output
    // comes for 30 seconds, the port stays 0.
    while (port == 0 && server.waitForReadyRead(30000))
        while (server.canReadLine()) {
            const QByteArray line = server.readLine().trimmed();
            if (line.startsWith("PORT "))
                port = line.mid(5).toInt();
        }
    if (port == 0)
        die("the test SMTP server did not start (is python3-aiosmtpd installed?)");

    tv::TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    o.paths.dataDir = work;
    tv::TSilentUserInterface silent;
    o.ui = &silent;
    tv::TApplicationList list(std::move(o));
    list.SetCurrentApplication(list.AddApplication("Bench App"));
    tv::TAuthorDetails& a = list.Author();
    a.SetEMail("author@example.com");
    a.SetFirstName("Author");
    a.SetSmtpServer("127.0.0.1");
    a.SetSmtpLogin("user");
    bench::Rng rng(7);
    // One message with kSentMails recipients, each with its own subject, body and address.
    auto message = std::make_unique<tv::TOutgoingMessage>(&list.OutBox());
    for (int i = 0; i < kSentMails; ++i)
        message->AddRecipient("Newsletter " + std::to_string(i), body(rng), "Customer " + std::to_string(i),
                              "c" + std::to_string(i) + "@example.org", {}, {});
    list.OutBox().Add(std::move(message));

    const QString db = QDir(work).filePath(QStringLiteral("AutoSave.zov"));
    // The request comes from the list's settings and the database path; the port, password and CA
    // file are then set for the test server.
    tv::TSendRequest request = tv::SendRequestFor(list, db);
    request.account.port = port;
    request.account.password = "password";
    request.account.caFile = certFile.toStdString();

    const auto start = bench::Clock::now();
    // The measured time covers the whole run: save, connect, send and log out.
    const tv::TSendReport report = tv::SendQueuedMail(list.OutBox(), request, silent, nullptr);
    const double seconds = bench::msSince(start) / 1000.0;
    // The server is stopped before the result is checked, so it is also stopped when sending fell
    // short.
    server.kill();
    server.waitForFinished();
    if (report.sent != kSentMails)
        die("only " + std::to_string(report.sent) + " mails were sent: " + report.detail);

    // For example, 2,000 mails in 10 seconds give 200 per second, above the target of 100.
    const double perSecond = kSentMails / seconds;
    std::printf(
        "Sending: %d mails over STARTTLS with AUTH to the local server, one fsync'ed journal line each\n",
        kSentMails);
    std::printf("  %-46s %9.2f s\n", "whole run (save, connect, send, log out)", seconds);
    const bool ok = perSecond >= kSendTargetPerSecond;
    if (!ok)
        ++bench::missedTargets();
    std::printf("  %-46s %9.0f /s    target >= %5.0f /s   %s\n", "mails", perSecond, kSendTargetPerSecond,
                ok ? "OK" : "MISSED");
}

void benchNewsletter()
{
    // The customers have only an address and a subscription, which is all the unsubscribe run
    // needs.
    tv::TApplicationList list;
    tv::TSharewareApp* app = list.AddApplication("Bench App");
    for (int i = 0; i < kCustomers; ++i) {
        auto c = std::make_unique<tv::TKunde>(app);
        c->SetEMail("customer" + std::to_string(i) + "@example.org");
        c->SetNewsletter(true);
        app->AddCustomer(std::move(c));
    }
    // Every fourth customer, a few unknown addresses, commas and names mixed in.
    std::string pasted;
    for (int i = 0; i < kPasted; ++i) {
        // Addresses 0, 4, …, 199,996 all exist among the 200,000 customers, so each of the kPasted
        // addresses matches one customer.
        pasted += "customer" + std::to_string(i * 4) + "@example.org";
        // Every hundredth line also carries an unknown address after a comma; these 500 match
        // nobody, so exactly kPasted customers must change.
        pasted += i % 100 == 0 ? ", unknown" + std::to_string(i) + "@example.org\r\n" : "\r\n";
    }
    const auto start = bench::Clock::now();
    // The clock started before this call, so splitting the pasted text in NewsletterEntries is
    // timed along with the look-up and the change.
    const tv::TNewsletterResult r = tv::ApplyNewsletterSubscription(*app, tv::NewsletterEntries(pasted),
                                                                    tv::TNewsletterMode::Unsubscribe, {});
    const double ms = bench::msSince(start);
    if (r.changed != kPasted)
        die("the newsletter run changed " + std::to_string(r.changed) + " customers");
    std::printf("Newsletter: %d pasted addresses against %d customers\n", kPasted, kCustomers);
    bench::reportTime("unsubscribing (split, look-up, change)", ms, kNewsletterTargetMs);
}

} // namespace

int main()
{
    tv::TGlobalBlowFish::Create();
    QTemporaryDir work;
    if (!work.isValid())
        die("no temporary folder");
    const QString attachment = work.filePath(QStringLiteral("manual.pdf"));
    {
        QFile f(attachment);
        bench::Rng rng(3);
        // 20,000 bytes of seeded random data make the 20 KB attachment that benchMime attaches to
        // one mail in ten.
        std::string data(20000, '\0');
        for (char& c : data)
            c = static_cast<char>(rng.below(256));
        if (!f.open(QIODevice::WriteOnly) || f.write(data.data(), static_cast<qint64>(data.size())) < 0)
            die("cannot write the attachment");
    }
    // The three measurements run in turn; the send run also keeps its certificate and server
    // output in the work folder.
    benchMime(attachment);
    benchSend(work.path());
    benchNewsletter();
    tv::TGlobalBlowFish::Destroy();
    return bench::missedTargets() ? 1 : 0;
}
