/*
 * Helpers shared by the command-line tests. run calls the tool's entry point in-process, with
 * string streams standing in for standard output, errors and input, so a test gets the exit code
 * and everything printed once the call returns. The other helpers build, fill, save and reload
 * application lists, and move raw bytes between files and strings. A typical test saves a list or
 * runs a command that writes a file, then compares bytes with readFile or inspects the content
 * with readBack. FixedToday pins the program's clock for as long as one object lives.
 */
#include "CliTestSupport.h"

#include "cli/CliApp.h"
#include "core/Clock.h"
#include "core/Stream.h"

#include <QDateTime>
#include <QFile>

#include <sstream>

namespace clitest {

TRun run(const std::vector<std::string>& args, const std::string& input)
{
    std::ostringstream out, err;
    std::istringstream in(input);
    // The data folder comes from a build-time definition, so the tool reads the data files the
    // source tree holds.
    const tv::cli::TCliContext ctx{out, err, in, QStringLiteral(TALLYVANE_SOURCE_DATA_DIR)};
    TRun r;
    r.rc = tv::cli::runCli(args, ctx);
    r.out = out.str();
    r.err = err.str();
    return r;
}

std::unique_ptr<tv::TApplicationList> makeList()
{
    tv::TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    return std::make_unique<tv::TApplicationList>(std::move(o));
}

namespace {

// Every value is derived from n, so customers differ. For n = 3: currency "Euro" (odd n),
// newsletter off, 303 licences, a price of 1995 × 4 = 7980 cents, customer number "030513-3" and
// registration day 37323.
void addCustomer(tv::TSharewareApp* app, int n, const std::string& first, int status)
{
    auto c = std::make_unique<tv::TKunde>(app);
    // Every text gets a value of its own, so a mix-up of two fields shows.
    for (int t = 0; t < tv::TKunde::kTextCount; ++t) {
        const auto which = static_cast<tv::TKunde::Text>(t);
        // Each text is its field name, the number n and two bytes above 0x7F, so a byte comparison
        // shows a value written to the wrong field or re-encoded on the way.
        c->setText(which, std::string(tv::TKunde::textName(which)) + " " + std::to_string(n) + " \xE9\x80");
    }
    c->SetFirstName(first);
    c->SetCurrency(n % 2 ? "Euro" : "$");
    c->SetCustomerNumber("0305" + std::to_string(10 + n) + "-" + std::to_string(n));
    // Four backslash-ended parts. The restore tests show that an empty value comes back as four
    // backslashes, so this value already has the shape the readers give back.
    c->SetCreditCardData("4111\\Visa\\Ren\xE9\\12/29\\");
    c->SetComments("first line\r\nsecond line \x81\r\n");
    c->SetNewsletter(n % 2 == 0);
    c->SetStatus(status);
    // Customer 2 gets a negative licence count so signed values are covered; the others get 300 +
    // n.
    c->SetLicenses(n == 2 ? -3 : 300 + n);
    c->SetPriceCents(1995 * (n + 1));
    c->SetRegistrationDate(37320 + n);
    c->SetPromisedToPayDate(n == 1 ? -700000 : 3000000 + n); // year -17 and year 10113
    app->AddCustomer(std::move(c));
}

} // namespace

void fillRichSample(tv::TApplicationList& list)
{
    for (int f = 0; f < tv::TAuthorDetails::kFieldCount; ++f) {
        const auto field = static_cast<tv::TAuthorDetails::Field>(f);
        list.Author().setField(field,
                               std::string("author ") + tv::TAuthorDetails::fieldName(field) + " \xE9");
    }
    list.Author().SetDefaultCurrency("Euro");
    list.Author().SetEuroCentsPerDollar("92");
    list.Author().SetSignature("Regards\r\nRen\xE9");
    list.SetGeneralNotes("Notes with \x80 and\r\nlines\ttabs and \"quotes\"");

    tv::TStationery thanks;
    thanks.SetName("Thank you");
    thanks.SetSubject("Your <APP> code \x80");
    thanks.SetBody("Dear <RFNAME>,\r\n<REGCODE>\r\n");
    thanks.SetCustomerGroups("111111111111");
    thanks.SetCountry(2, "Germany");
    thanks.SetIncludeCountries(true);
    thanks.SetRecipientScope(1);
    thanks.SetAttachKeyFile(true);
    thanks.SetFromAddress("sales@example.com");
    list.Stationeries().AddCopy(thanks);
    tv::TStationery reminder;
    reminder.SetName("Payment reminder");
    reminder.SetOrderDate(37320);
    reminder.SetOrderDateFilter(true);
    reminder.SetOrderDateAfter(false);
    reminder.SetExcludedAddresses("a@example.com\r\nb@example.com");
    reminder.SetAttachment("/home/me/terms.pdf");
    list.Stationeries().AddCopy(reminder);
    tv::TStationery odd; // text-coded fields holding what an old file may hold
    odd.SetName("Zebra");
    odd.SetAttachKeyFileText("");
    odd.SetOrderDateText("abc");
    odd.SetRecipientScope(-5);
    list.Stationeries().AddCopy(odd);
    // Index 2 lies within the three stationeries added above, so the selection is a valid one.
    list.SetSelectedStationery(2);

    // The third name differs from the first only in letter case, which the tool treats as a
    // different name.
    const char* names[] = {"Tally Pro", "Tally Lite \xE9", "tally pro"};
    int n = 0;
    // Applications 0 and 1 get three customers each, numbered 0 to 5 by n, which runs on across
    // them; application 2 keeps only its details.
    for (int a = 0; a < 3; ++a) {
        tv::TSharewareApp* app = list.AddApplication(names[a]);
        tv::TApplicationDetails& d = app->Details();
        d.SetLongDescription("A long\r\ndescription \x80");
        d.SetShortDescription("short");
        d.SetStatus("Shareware");
        d.SetPlatforms("Linux");
        d.SetHomepageURL("https://example.com/");
        d.SetDownloadLinks("https://example.com/a.zip\r\nhttps://example.com/b.zip");
        d.SetPadFileURL("https://example.com/pad.xml");
        d.SetScreenshotURL("https://example.com/s.png");
        d.SetIconURL("https://example.com/i.png");
        d.SetSupportEmail("support@example.com");
        d.SetSystemRequirements("4 GB");
        d.SetEvaluationPeriod("30 days");
        d.SetPriceUSCents("1995");
        // Only the first application has a Euro price. The others hold "0", the value an empty
        // Euro price reads back as.
        d.SetPriceEuroCents(a == 0 ? "2195" : "0");
        d.SetRestrictions("nag screen");
        d.SetRegistrationInfo("buy it");
        d.SetKeyGeneratorLibrary("/opt/keygen.so");
        d.SetLetterTemplateFile("/home/me/letter.rtf");
        d.SetReleaseDate(37000 + a);
        d.SetExpirationDate(38000);
        d.SetDownloadSizeKB(1234);
        d.SetInstalledSizeKB(-1);
        for (int r = 1; r <= 6; ++r)
            d.SetReserved(r, "reserved " + std::to_string(r));
        if (a == 2)
            continue; // an application without records
        for (int i = 0; i < 3; ++i, ++n)
            addCustomer(app, n, i == 0 ? "Ren\xE9" : "Zo\xEB", i == 2 ? 200 : 13 - i);
        auto h = std::make_unique<tv::THistoryItem>();
        h->SetVersion("1.2");
        h->SetReleaseDate(37300);
        h->SetNotes("First release\r\n- fixed \x80 sign");
        app->AddHistoryItem(std::move(h));
        auto h2 = std::make_unique<tv::THistoryItem>();
        h2->SetVersion("1.3");
        app->AddHistoryItem(std::move(h2));
        app->AddBug("1.2", tv::kNoneYet, "Anna", "Crash on start", 0, 5, 3);
        tv::TBug* b = app->AddBug("1.3", "1.4", "Ren\xE9", "Wish: \x80 key", 1, 0, 1);
        b->SetImportanceText("");
        b->SetReserved1("r1");
        b->SetReserved2("r2");
    }
    // Index 1 makes the second application current, so the stored current index is not 0.
    list.SetCurrentApplication(list.GetApplication(1));

    for (int m = 0; m < 2; ++m) {
        auto msg = std::make_unique<tv::TOutgoingMessage>(&list.OutBox());
        msg->SetSubject("Hello <RFNAME> \x80");
        msg->SetRecipientDescription("All Newsletter subscribers");
        msg->SetCreated(37321 + m);
        msg->TemplateBody() = {"Dear <RFNAME>,", "", "thanks"};
        for (int i = 0; i < 2; ++i) {
            tv::TSingleMail* mail = msg->AppendMail();
            mail->SetName("Ren\xE9 Dupont");
            mail->SetAddress("r" + std::to_string(i) + "@example.fr");
            mail->SetSubject("Hello Ren\xE9");
            mail->SetBodyText("Dear Ren\xE9,\r\n\r\nthanks\r\n");
            mail->Attachments() = {"/tmp/attachments/key" + std::to_string(i) + ".txt"};
            mail->SetStateRaw(i == 0 ? tv::kMailSent : tv::kMailQueued);
        }
        list.OutBox().Add(std::move(msg));
    }
    // A message without mails and with its template lists emptied.
    auto empty = std::make_unique<tv::TOutgoingMessage>(&list.OutBox());
    // Clearing Info leaves this message with no info lines at all, unlike the ten empty ones
    // restore gives a message by default.
    empty->Info().clear();
    list.OutBox().Add(std::move(empty));
}

// Returns an empty string when the file cannot be opened, so a missing file and an empty file read
// the same. Byte comparisons guard against that with a size check.
std::string readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QByteArray b = f.readAll();
    // The explicit length keeps embedded zero bytes.
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

void writeFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// Uses EXPECT rather than ASSERT, because googletest's ASSERT macros work only in functions
// returning void. A failed save is recorded and the path is still returned.
std::string CliTest::saveRichSample(const std::string& name) const
{
    auto list = makeList();
    fillRichSample(*list);
    std::string error;
    EXPECT_TRUE(list->SaveToFile(qpath(name), &error)) << error;
    return path(name);
}

std::unique_ptr<tv::TApplicationList> readBack(const QString& path)
{
    auto list = makeList();
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    tv::TStreamReader in(f);
    EXPECT_TRUE(list->ReadDatabase(in, true, false));
    return list;
}

FixedToday::FixedToday(int y, int m, int d)
{
    tv::TClock::setFixed(QDateTime(QDate(y, m, d), QTime(12, 0)));
}

// Runs when the object leaves scope, so the fixed day ends with the test. Copying is deleted in
// the header, so the reset happens once.
FixedToday::~FixedToday()
{
    tv::TClock::setFixed(QDateTime());
}

} // namespace clitest
