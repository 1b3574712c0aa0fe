/*
 * Builds application lists for the core tests and fills them with sample content. testPaths points
 * the read-only share folder at the source tree's data and the writable folder at the caller's.
 * makeList wraps those paths and an optional UI into the list's options. fillSample adds author
 * details, two stationeries, two applications with three customers, a history item and a bug each,
 * and one outgoing message holding a sent mail. addCustomer adds a customer with only the fields
 * the searches use.
 */
#include "TestSupport.h"

#include "core/Stream.h"

#include <QFile>

namespace tvtest {

tv::TPaths testPaths(const QString& dataDir)
{
    tv::TPaths p;
    // TALLYVANE_SOURCE_DATA_DIR must expand to a string literal, because QStringLiteral only
    // accepts one.
    p.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    p.dataDir = dataDir;
    return p;
}

std::unique_ptr<tv::TApplicationList> makeList(const QString& dataDir, tv::IUserInterface* ui)
{
    tv::TApplicationList::Options o;
    o.paths = testPaths(dataDir);
    o.ui = ui;
    return std::make_unique<tv::TApplicationList>(std::move(o));
}

void fillSample(tv::TApplicationList& list)
{
    // The texts mix bytes above 0x7F with CR LF pairs, so saving and loading must keep both the
    // encoding and the line breaks intact.
    list.Author().SetFirstName("J\xFCrgen");
    list.Author().SetLastName("M\xFCller");
    list.Author().SetCompanyName("Pellmoor Soft");
    list.Author().SetEMail("author@example.com");
    list.Author().SetDefaultCurrency("Euro");
    list.Author().SetEuroCentsPerDollar("110");
    list.Author().SetSignature("Regards\r\nJ\xFCrgen");
    list.SetGeneralNotes("Notes with \x80 and\r\nlines");

    tv::TStationery thanks;
    thanks.SetName("Thank you");
    thanks.SetSubject("Your <APPNAME> code");
    thanks.SetBody("Dear <RFNAME>,\r\n<REGCODE>\r\n");
    thanks.SetCustomerGroups("111111111111");
    thanks.SetCountry(2, "Germany");
    thanks.SetIncludeCountries(true);
    thanks.SetRecipientScope(1);
    list.Stationeries().AddCopy(thanks);
    tv::TStationery reminder;
    reminder.SetName("Payment reminder");
    reminder.SetOrderDate(37320);
    reminder.SetOrderDateFilter(true);
    list.Stationeries().AddCopy(reminder);
    // Selects index 1 of the two stationeries added above.
    list.SetSelectedStationery(1);

    // The loop makes two applications; `a` picks the name and shifts the release date by one day.
    for (int a = 0; a < 2; ++a) {
        tv::TSharewareApp* app = list.AddApplication(a == 0 ? "Tally Pro" : "Tally Lite");
        app->Details().SetLongDescription("A long\r\ndescription");
        app->Details().SetPriceUSCents("1995");
        app->Details().SetPriceEuroCents("2195");
        app->Details().SetPadFileURL("https://example.com/pad.xml");
        app->Details().SetReleaseDate(37000 + a);
        app->Details().SetExpirationDate(38000);
        app->Details().SetDownloadSizeKB(1234);
        app->Details().SetInstalledSizeKB(5678);
        app->Details().SetReserved(3, "kept");
        for (int i = 0; i < 3; ++i) {
            // The customer is made with its application and then handed over through the
            // unique_ptr to AddCustomer.
            auto c = std::make_unique<tv::TKunde>(app);
            c->SetFirstName("Fran\xE7ois" + std::to_string(i));
            c->SetLastName("Dupont");
            c->SetEMail("f" + std::to_string(i) + "@example.fr");
            c->SetCountry("France");
            c->SetCurrency("Euro");
            // For i = 0, 1 and 2 this gives prices 1995, 3990 and 5985 and statuses 0, 1 and 2.
            // The newsletter is on for i = 0 and 2.
            c->SetPriceCents(1995 * (i + 1));
            c->SetLicenses(300);
            c->SetStatus(i);
            c->SetNewsletter(i % 2 == 0);
            c->SetRegistrationDate(37320 + i);
            c->SetCardType("Visa");
            // a * 3 + i keeps the numbers distinct across both applications: the suffixes 0 to 2
            // go to the first and 3 to 5 to the second.
            c->SetCustomerNumber("030502-" + std::to_string(a * 3 + i));
            c->SetReserved2("r2");
            app->AddCustomer(std::move(c));
        }
        auto h = std::make_unique<tv::THistoryItem>();
        h->SetVersion("1.2");
        h->SetReleaseDate(37300);
        h->SetNotes("First release");
        app->AddHistoryItem(std::move(h));
        app->AddBug("1.2", tv::kNoneYet, "Anna", "Crash on start", 0, 5, 3);
    }
    // Makes the application at index 1 current, so the sample's current application is not simply
    // the first one added.
    list.SetCurrentApplication(list.GetApplication(1));

    // The message gets its outbox at construction and is only added to it at the end, after its
    // mail is filled in.
    auto msg = std::make_unique<tv::TOutgoingMessage>(&list.OutBox());
    msg->SetSubject("Hello <RFNAME>");
    msg->SetRecipientDescription("All Newsletter subscribers");
    msg->SetCreated(37321);
    msg->TemplateBody() = {"Dear <RFNAME>,", "", "thanks"};
    tv::TSingleMail* m = msg->AppendMail();
    m->SetName("Fran\xE7ois0 Dupont");
    m->SetAddress("f0@example.fr");
    m->SetSubject("Hello Fran\xE7ois0");
    m->SetBodyText("Dear Fran\xE7ois0,\r\n\r\nthanks\r\n");
    // The state is set directly, without going through sending.
    m->SetStateRaw(tv::kMailSent);
    list.OutBox().Add(std::move(msg));
}

tv::TKunde* addCustomer(tv::TSharewareApp* app, const std::string& first, const std::string& last,
                        const std::string& email, const std::string& number)
{
    auto c = std::make_unique<tv::TKunde>(app);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMail(email);
    c->SetCustomerNumber(number);
    // Returns the pointer from AddCustomer, so callers can set further fields on the stored
    // customer.
    return app->AddCustomer(std::move(c));
}

} // namespace tvtest
