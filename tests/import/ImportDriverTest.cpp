/*
 * Drives the whole import path through tv::ImportNotifications, ImportNotificationText,
 * ImportCustomersFromPath and ParseSingleNotification against a real application list whose data
 * and log folder is a temporary directory. The fixture fixes the clock at one day, adds two
 * applications with list prices and makes the first current. Each test writes notification text to
 * a file, imports it, and checks the counts, the customers, the customer numbers and the two log
 * files. Helpers build PSL notifications and strip labelled lines, so a test can choose which
 * fields are missing. A scripted user interface records the messages shown.
 */
#include "import/ImportDriver.h"
#include "ImportTestSupport.h"
#include "ScriptedUserInterface.h"

#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "core/Stream.h"
#include "import/ImportLogs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

using importtest::addCustomer;
using importtest::fixture;
using tvtest::serialize;

namespace {

// Presses Cancel once it has been asked `after` times.
class CancellingProgress : public tv::IProgress
{
public:
    explicit CancellingProgress(long after) : m_after(after) {}
    // Every call is counted, so with after = 2 the first two calls return false and the third and
    // later calls return true; m_asked is mutable because the interface method is const.
    bool cancelled() const override { return ++m_asked > m_after; }

private:
    long m_after;
    mutable long m_asked = 0;
};

std::string readFile(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as "<missing>", which the tests compare against to show
    // that a log was not written.
    if (!f.open(QIODevice::ReadOnly))
        return "<missing>";
    const QByteArray b = f.readAll();
    return std::string(b.constData(), static_cast<std::size_t>(b.size()));
}

void writeFile(const QString& path, const std::string& bytes)
{
    QFile f(path);
    // An ASSERT in a void helper ends only this helper; the calling test goes on and fails at its
    // own checks.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

// A PSL notification (no own order date) with the fields the tests vary.
std::string psl(const std::string& first, const std::string& last, const std::string& email,
                const std::string& ref = "PSL-1", const std::string& extra = {})
{
    // The Name: line joins the first and last name with a space, so empty names still leave the
    // label with a space, and an empty email gives an empty Email: value. extra is appended after
    // the Email line.
    return "If a Ref.# is missing, please contact PSL support.\r\n"
           "Ref.#: " +
           ref +
           "\r\n"
           "Product: PocketTally Pro $29.95\r\n"
           "Program: PocketTally\r\n"
           "Name: " +
           first + " " + last +
           "\r\n"
           "Comp: Smith Consulting\r\n"
           "Addr1: 12 Main Street\r\n"
           "Addr2: Suite 4\r\n"
           "City: Springfield\r\n"
           "State: IL\r\n"
           "Zip: 62701\r\n"
           "Cntry: US\r\n"
           "DayPh: 555-0100\r\n"
           "Email: " +
           email + "\r\n" + extra;
}

std::string without(std::string text, const std::vector<std::string>& labels)
{
    for (const std::string& label : labels) {
        const std::size_t at = text.find(label);
        if (at == std::string::npos)
            continue;
        // Removes the whole line of the first occurrence of each label, its CR LF included, so
        // without(text, {"City:"}) drops "City: Springfield\r\n". A label that is not found is
        // skipped, and a label that matches several lines removes only the first.
        text.erase(at, text.find("\r\n", at) + 2 - at);
    }
    return text;
}

class ImportDriver : public ::testing::Test
{
protected:
    // The clock stays fixed for the fixture's lifetime, so the numbers drawn in a run all start
    // with 061124, and ParseSingleNotification takes this day as today.
    ImportDriver() : m_clock(QDateTime(QDate(2024, 6, 11), QTime(9, 30)))
    {
        tv::TApplicationList::Options o;
        o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
        // Logs and work files go to the temporary folder, which the tests read back through log()
        // and dir().
        o.paths.dataDir = m_dir.path();
        o.ui = &ui;
        list = std::make_unique<tv::TApplicationList>(std::move(o));
        app = list->AddApplication("PocketTally");
        // These list prices are used when a line states no price: 3 copies give 3000 US cents, and
        // 2 copies for a Euro author give 1800.
        app->Details().SetPriceUSCents("1000");
        app->Details().SetPriceEuroCents("900");
        // A second application, so that the tests can show numbers and addresses found across
        // applications, while names match only within the current one.
        other = list->AddApplication("DeskTally");
        list->SetCurrentApplication(app);
        // Bare amounts with no currency sign are read in this default currency.
        list->Author().SetDefaultCurrency("$");
    }

    tv::TImportRequest request(const std::string& text, const std::string& name = "orders.txt")
    {
        const QString path = m_dir.filePath(QString::fromStdString(name));
        writeFile(path, text);
        tv::TImportRequest r;
        r.application = app;
        r.path = path;
        r.fallbackOrderDate = QDateTime(QDate(2024, 5, 1), QTime(0, 0));
        return r;
    }

    tv::TImportResult import(const std::string& text)
    {
        return tv::ImportNotifications(*list, request(text));
    }

    std::string log(const char* name) const { return readFile(m_dir.filePath(QString::fromLatin1(name))); }
    QString dir() const { return m_dir.path(); }

    tv::test::TScriptedUserInterface ui;
    std::unique_ptr<tv::TApplicationList> list;
    tv::TSharewareApp* app = nullptr;
    tv::TSharewareApp* other = nullptr;

private:
    importtest::FixedClock m_clock;
    QTemporaryDir m_dir;
};

void expectCounts(const tv::TImportResult& r, long imported, long duplicates, long failed)
{
    // Every call also requires completed, so cancelled or refused runs are checked by hand
    // instead.
    EXPECT_TRUE(r.completed);
    EXPECT_EQ(r.imported, imported);
    EXPECT_EQ(r.duplicates, duplicates);
    EXPECT_EQ(r.failed, failed);
}

} // namespace

TEST_F(ImportDriver, OneNotificationBecomesARegisteredCustomer)
{
    const auto r = import(fixture("notifications/00-psl.txt"));
    expectCounts(r, 1, 0, 0);
    EXPECT_EQ(r.Value(), 1);
    ASSERT_EQ(app->CustomerCount(), 1u);
    const tv::TKunde* c = app->GetCustomer(0);
    EXPECT_EQ(c->FirstName(), "John");
    EXPECT_EQ(c->LastName(), "Smith");
    EXPECT_EQ(c->EMail(), "john.smith@example.com");
    EXPECT_EQ(c->Address(), "12 Main Street Suite 4");
    EXPECT_EQ(c->Country(), "United States");
    EXPECT_EQ(c->OrderID(), "PSL-99812");
    EXPECT_EQ(c->RegistrationMethod(), "PSL");
    EXPECT_EQ(c->Status(), tv::kStatusRegistered);
    EXPECT_EQ(c->Licenses(), 1);
    EXPECT_EQ(c->PriceCents(), 2995);
    EXPECT_EQ(c->Currency(), "$");
    EXPECT_TRUE(c->Newsletter());
    // PSL states no date: the fallback order date is used.
    EXPECT_EQ(c->RegistrationDate(), tv::dayFromQDate(QDate(2024, 5, 1)));
    // The first number drawn on the fixed day takes counter 0.
    EXPECT_EQ(c->CustomerNumber(), "061124-0");
    EXPECT_EQ(list->AllCustomers().size(), 1u);
    // Logs without a line are not written.
    EXPECT_FALSE(QFile::exists(QDir(dir()).filePath("missing customers.txt")));
    EXPECT_FALSE(QFile::exists(QDir(dir()).filePath("mentioned twice.txt")));
    // A clean import shows no message at all.
    EXPECT_TRUE(ui.texts().empty());
}

TEST_F(ImportDriver, NoMailingListWhenNotAsked)
{
    auto r = request(fixture("notifications/00-psl.txt"));
    r.addToMailingList = false;
    expectCounts(tv::ImportNotifications(*list, r), 1, 0, 0);
    EXPECT_FALSE(app->GetCustomer(0)->Newsletter());
}

TEST_F(ImportDriver, EveryServiceFixtureImportsAsItsService)
{
    // All hand-made notifications in one file: each is cut off and read by its own service.
    const char* files[] = {"00-psl.txt",     "01-register-now.txt",    "02-netsales.txt",
                           "03-digibuy.txt", "05-shareit-german.txt",  "06-regsoft-first.txt",
                           "07-yaskifo.txt", "08-shareit-english.txt", "12-regnet.txt",
                           "16-swreg.txt",   "22-esellerate.txt",      "30-paypal.txt"};
    std::string text;
    for (const char* f : files)
        text += "\r\n" + fixture(std::string("notifications/") + f);
    const auto r = import(text);
    // Each notification counts exactly once, as imported, duplicate or failed.
    EXPECT_EQ(r.imported + r.duplicates + r.failed, static_cast<long>(std::size(files)));
    EXPECT_EQ(r.failed, 0) << log("missing customers.txt");
    std::vector<std::string> methods;
    for (const tv::TKunde* c : app->CustomerList())
        methods.push_back(c->RegistrationMethod());
    // Lines are consumed from the end of the file.
    EXPECT_EQ(methods.front(), "PayPal");
    EXPECT_EQ(methods.back(), "PSL");
}

TEST_F(ImportDriver, StrayLinesAboveTheFirstNotification)
{
    // Three lines are dropped silently; four form a notification that fails as unknown.
    const std::string one = fixture("notifications/00-psl.txt");
    expectCounts(import("From: a\r\nTo: b\r\nSubject: c\r\n" + one), 1, 0, 0);
    EXPECT_EQ(log("missing customers.txt"), "<missing>"); // nothing failed: no log

    app->DeleteCustomerAt(0);
    // With a fourth stray line, the block above the PSL text is parsed as a notification of its
    // own and fails as an unknown type, while the PSL one still imports.
    const auto r = import("From: a\r\nTo: b\r\nSubject: c\r\nDate: d\r\n" + one);
    expectCounts(r, 1, 0, 1);
    const std::string failures = log("missing customers.txt");
    // rfind with position 0 checks that the failure log starts with the header that names the
    // program version.
    EXPECT_EQ(
        failures.rfind("************** Tallyvane version " + tv::ProgramVersionText() +
                           " parse error log*************\r\n\r\nThis file contains the text that could "
                           "not be parsed by Tallyvane \r\nduring the last parse from file operation.",
                       0),
        0u)
        << failures;
    EXPECT_NE(failures.find("\r\n\r\nFailed Mails from "), std::string::npos);
    const std::string entry = "\r\n\r\n\r\n************** Next Mail *************\r\n\r\n"
                              "-----Parsed Mail type: Unknown-----\r\n\r\n"
                              "-----Reason for parse fail:-------\r\n\r\n"
                              "-----Unknown mail type-------\r\n\r\n\r\n"
                              "Mail Text:\r\nFrom: a\r\nTo: b\r\nSubject: c\r\nDate: d";
    ASSERT_GE(failures.size(), entry.size());
    // The stray text is the last entry of the log, since notifications are read from the end of
    // the file and it comes first in the file.
    EXPECT_EQ(failures.substr(failures.size() - entry.size()), entry);
}

TEST_F(ImportDriver, MissingFieldsAddUpToAFailure)
{
    struct Case
    {
        const char* name;
        std::vector<std::string> dropped;
        bool imported;
        std::string reason; // the reason line of the failure log
    } cases[] = {
        {"phone, city and ZIP missing: 9 points", {"DayPh:", "City:", "Zip:"}, true, ""},
        {"also the state: 12 points",
         {"DayPh:", "City:", "Zip:", "State:"},
         false,
         "-----Invalid or missing , Phone, City, State, Zip Code-------"},
        {"both names: 10 points", {"Name:"}, false, "-----Invalid or missing  First Name, Last Name-------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the customers before each case keeps an earlier case's import from turning this
        // one into a duplicate.
        while (app->CustomerCount())
            app->DeleteCustomerAt(0);
        const auto r = import(without(psl("Ann", "Lee", "ann@example.com"), c.dropped));
        expectCounts(r, c.imported ? 1 : 0, 0, c.imported ? 0 : 1);
        if (!c.imported) {
            // The reason line lists the missing fields and is framed by CR LF in the log.
            EXPECT_NE(log("missing customers.txt").find("\r\n" + c.reason + "\r\n"), std::string::npos)
                << log("missing customers.txt");
        }
    }
}

TEST_F(ImportDriver, QuantityMissingOrInWords)
{
    // ShareIt states the number of licences; without it one copy (3 points),
    // in words one copy and 2 points.
    const std::string shareIt = fixture("notifications/08-shareit-english.txt");
    const std::string twoCopies = "Number of licenses  = 2";
    // The replacement below assumes this exact line is in the fixture, so a changed fixture stops
    // the test here.
    ASSERT_NE(shareIt.find(twoCopies), std::string::npos);
    // text is taken by value, so the fixture string is left untouched for the other cases.
    const auto inWords = [&](std::string text) {
        return text.replace(text.find(twoCopies), twoCopies.size(), "Number of licenses  = two");
    };
    struct Case
    {
        const char* name;
        std::string text;
        long imported;
        int licences;
        std::string reason;
    } cases[] = {
        {"as a number", shareIt, 1, 2, ""},
        {"missing", without(shareIt, {"Number of licenses"}), 1, 1, ""},
        {"in words", inWords(shareIt), 1, 1, ""},
        {"missing with phone, city and company",
         without(shareIt, {"Number of licenses", "Phone ", "City ", "Company "}), 0, 0,
         "-----Invalid or missing , Phone, City, Customer's Company, Quantity-------"},
        {"in words with phone, city and company", without(inWords(shareIt), {"Phone ", "City ", "Company "}),
         0, 0, "-----Invalid or missing , Phone, City, Customer's Company, Quantity-------"},
        {"phone, city and company alone", without(shareIt, {"Phone ", "City ", "Company "}), 1, 2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        while (app->CustomerCount())
            app->DeleteCustomerAt(0);
        const auto r = import(c.text);
        // Each case holds a single notification, so failed is 1 when it is not imported and 0 when
        // it is.
        expectCounts(r, c.imported, 0, 1 - c.imported);
        if (c.imported) {
            ASSERT_EQ(app->CustomerCount(), 1u);
            EXPECT_EQ(app->GetCustomer(0)->Licenses(), c.licences);
        } else {
            EXPECT_NE(log("missing customers.txt").find("\r\n" + c.reason + "\r\n"), std::string::npos)
                << log("missing customers.txt");
        }
    }
}

TEST_F(ImportDriver, InvalidEmailIsDroppedWithoutCountingAgainstTheNotification)
{
    // An invalid address is cleared, which also leaves the customer off the mailing list, while
    // the import itself still counts.
    expectCounts(import(psl("Ann", "Lee", "not-an-address")), 1, 0, 0);
    EXPECT_EQ(app->GetCustomer(0)->EMail(), "");
    EXPECT_FALSE(app->GetCustomer(0)->Newsletter());
}

// --- customer numbers and duplicates ---------------------------------------------

TEST_F(ImportDriver, NewNumbersContinueFromTheLastOneOfTheRun)
{
    // Counter 1 of today is already taken in the other application, so the run has to skip it.
    addCustomer(other, "Old", "Timer", "old@example.com", "061124-1");
    const auto r =
        import(psl("Ann", "Lee", "ann@example.com", "R1") + psl("Bob", "Ray", "bob@example.com", "R2") +
               psl("Cy", "Roe", "cy@example.com", "R3"));
    expectCounts(r, 3, 0, 0);
    // Read from the end: Cy first. 061124-1 is taken, so 0, 2, 3.
    EXPECT_EQ(app->GetCustomer(0)->FirstName(), "Cy");
    EXPECT_EQ(app->GetCustomer(0)->CustomerNumber(), "061124-0");
    EXPECT_EQ(app->GetCustomer(1)->CustomerNumber(), "061124-2");
    EXPECT_EQ(app->GetCustomer(2)->CustomerNumber(), "061124-3");
}

TEST_F(ImportDriver, AnEarlierBuyerInAnotherApplicationLendsHisNumber)
{
    // Same names but another address, so this customer lends nothing.
    addCustomer(other, "Ann", "Lee", "x@example.com", "010203-7");
    addCustomer(other, "Ann", "Lee", "ann@example.com", "010203-41");
    addCustomer(other, "Ann", "Lee", "ann@example.com", "010203-99");
    const auto r =
        import(psl("Bob", "Ray", "bob@example.com", "R2") + psl("Ann", "Lee", "ann@example.com", "R1"));
    expectCounts(r, 2, 0, 0);
    // The first customer in list order with that address; the run goes on after its counter.
    EXPECT_EQ(app->GetCustomer(0)->CustomerNumber(), "010203-41");
    // The run goes on after the borrowed counter: 41 + 1 gives 42, with today's prefix.
    EXPECT_EQ(app->GetCustomer(1)->CustomerNumber(), "061124-42");
}

TEST_F(ImportDriver, ABorrowedNumberMovesTheSearchStartBack)
{
    // Today's numbers 0 to 4 and 6 are taken; so are 010203-1 and the 061124-05 of another form.
    for (int n : {0, 1, 2, 3, 4, 6})
        addCustomer(other, "T", std::to_string(n), "t" + std::to_string(n) + "@example.com",
                    "061124-" + std::to_string(n));
    addCustomer(other, "Bob", "Ray", "bob@example.com", "010203-1");
    // Counter 05 has a leading zero; as the expectations below show, it does not hold counter 5.
    addCustomer(other, "Odd", "Form", "odd@example.com", "061124-05");
    const auto r =
        import(psl("Di", "Fox", "di@example.com", "R4") + psl("Cy", "Roe", "cy@example.com", "R3") +
               psl("Bob", "Ray", "bob@example.com", "R2") + psl("Ann", "Lee", "ann@example.com", "R1"));
    expectCounts(r, 4, 0, 0);
    // Ann: the first free from 0 is 5. Bob borrows 010203-1, so the search
    // starts at 2 again: Cy gets 7 (5 is Ann's now, 6 was taken), Di 8.
    EXPECT_EQ(app->GetCustomer(0)->CustomerNumber(), "061124-5");
    EXPECT_EQ(app->GetCustomer(1)->CustomerNumber(), "010203-1");
    EXPECT_EQ(app->GetCustomer(2)->CustomerNumber(), "061124-7");
    EXPECT_EQ(app->GetCustomer(3)->CustomerNumber(), "061124-8");
}

TEST_F(ImportDriver, ABorrowedNumberWithoutCounterFailsTheBuild)
{
    addCustomer(other, "Ann", "Lee", "ann@example.com", "LEGACY-ANN");
    const auto r = import(psl("Ann", "Lee", "ann@example.com"));
    // The borrowed number has no counter the run could continue from, so the customer fails rather
    // than being imported.
    expectCounts(r, 0, 0, 1);
    const std::string failures = log("missing customers.txt");
    // This failure log starts directly with the Failed Mails line, without the parse-error header,
    // and its entries use a shorter Next Mail marker than the unknown-type entries.
    EXPECT_EQ(failures.rfind("\r\n\r\nFailed Mails from ", 0), 0u) << failures;
    EXPECT_NE(failures.find("\r\n\r\n*******Next Mail*************\r\nMail Text:\r\nIf a Ref.# is missing"),
              std::string::npos)
        << failures;
    EXPECT_EQ(failures.find("parse error log"), std::string::npos);
}

TEST_F(ImportDriver, SecondOrderAddsLicencesAndIsBothImportedAndDuplicate)
{
    tv::TKunde* ann = addCustomer(app, "Ann", "Lee", "ann@example.com", "010203-4");
    ann->SetOrderID("PSL-1");
    ann->SetRegistrationDate(tv::dayFromQDate(QDate(2023, 1, 1)));
    ann->SetLicenses(2);

    const auto r = import(psl("Ann", "Lee", "ann@example.com", "PSL-2"));
    // A second order from a known customer adds to the stored entry; it counts as imported and as
    // a duplicate, and it is written to the duplicate log.
    expectCounts(r, 1, 1, 0);
    ASSERT_EQ(app->CustomerCount(), 1u);
    EXPECT_EQ(ann->Licenses(), 3); // PSL orders are for one copy
    const std::string twice = log("mentioned twice.txt");
    EXPECT_EQ(
        twice.rfind("These mails have been successfully parsed, but the customers contained within were "
                    "already entered into the database\r\n\r\n\r\n************** Next Mail *************\r\n"
                    "\r\nIf a Ref.# is missing",
                    0),
        0u)
        << twice;

    // The same order again (same order ID), or one on the same day: a plain duplicate.
    const auto again = import(psl("Ann", "Lee", "ann@example.com", "PSL-1"));
    expectCounts(again, 0, 1, 0);
    // With the registration date moved to the fallback order date, a new order ID on the same day
    // is still only a duplicate and adds no licences.
    ann->SetRegistrationDate(tv::dayFromQDate(QDate(2024, 5, 1)));
    expectCounts(import(psl("Ann", "Lee", "ann@example.com", "PSL-3")), 0, 1, 0);
    EXPECT_EQ(ann->Licenses(), 3);
}

TEST_F(ImportDriver, AnUnregisteredEntryIsReplacedAndKeepsItsNumber)
{
    addCustomer(app, "Zed", "First", "zed@example.com", "010203-1");
    addCustomer(app, "Ann", "Trial", "ann@example.com", "010203-2", tv::kStatusUnregistered);
    addCustomer(app, "Bob", "Promise", "bob@example.com", "010203-3", tv::kStatusPromisedToPay);
    const auto r =
        import(psl("Ann", "Lee", "ann@example.com", "R1") + psl("Bob", "Ray", "bob@example.com", "R2"));
    expectCounts(r, 2, 0, 0);
    // The unregistered and promised-to-pay entries are replaced rather than added to. Bob is read
    // first, so after both replacements the two replaced entries follow the untouched one in the
    // order they were read.
    ASSERT_EQ(app->CustomerCount(), 3u);
    EXPECT_EQ(list->AllCustomers().size(), 3u);
    const tv::TKunde* bob = app->GetCustomer(1);
    const tv::TKunde* ann = app->GetCustomer(2);
    EXPECT_EQ(ann->LastName(), "Lee");
    EXPECT_EQ(ann->Status(), tv::kStatusRegistered);
    EXPECT_EQ(ann->CustomerNumber(), "010203-2");
    EXPECT_EQ(bob->LastName(), "Ray");
    EXPECT_EQ(bob->CustomerNumber(), "010203-3");
    EXPECT_EQ(log("mentioned twice.txt"), "<missing>"); // no duplicate: no log
}

TEST_F(ImportDriver, WithoutEmailTheNamesDecide)
{
    // Names match only within the application, and an unregistered entry
    // matched by name is not replaced.
    addCustomer(other, "Ann", "Lee", "", "010203-1");
    addCustomer(app, "Bob", "Ray", "", "010203-2", tv::kStatusUnregistered);
    // Both notifications carry empty addresses, so only names can match.
    const auto r = import(psl("Ann", "Lee", "") + psl("Bob", "Ray", ""));
    // The other application's entry with the same names is not matched, so that notification
    // imports; the unregistered entry matched by name counts as a duplicate.
    expectCounts(r, 1, 1, 0);
    EXPECT_EQ(app->CustomerCount(), 2u);
    EXPECT_EQ(app->GetCustomer(1)->FirstName(), "Ann");
    // Without an address nothing is borrowed: a new number, after the one
    // Bob's duplicate drew (numbers are drawn before duplicates are looked for).
    EXPECT_EQ(app->GetCustomer(1)->CustomerNumber(), "061124-1");
}

TEST_F(ImportDriver, OneNameAloneMatchesTheFirstCustomerWithIt)
{
    // Enough customers for the application's indexes to be in use.
    for (int i = 0; i < 100; ++i)
        addCustomer(app, "P" + std::to_string(i), "Q" + std::to_string(i), "", "010101-" + std::to_string(i));
    addCustomer(app, "Xena", "Smith", "", "010203-1");
    addCustomer(app, "Bob", "Smith", "", "010203-2");
    addCustomer(app, "Bob", "Jones", "", "010203-3");
    auto r = request(";Smith\r\n"             // Xena Smith, the first Smith
                     "Bob;\r\n"               // Bob Smith, the first Bob
                     ";Miller\r\n"            // no Miller yet: imported
                     ";Miller\r\n"            // read first: the Miller above is now a duplicate
                     ";;;a@example.com\r\n"); // no names, an address: imported
    r.delimited = true;
    // Lines are read from the end: the address line and the lower Miller import, and the other
    // three lines match existing customers.
    expectCounts(tv::ImportNotifications(*list, r), 2, 3, 0);
    ASSERT_EQ(app->CustomerCount(), 105u);
    // 100 fillers plus 3 named customers put the two imports at indexes 103 and 104, in the order
    // they were read.
    EXPECT_EQ(app->GetCustomer(103)->EMail(), "a@example.com");
    EXPECT_EQ(app->GetCustomer(104)->LastName(), "Miller");

    // With neither names nor address the first customer of the application matches.
    auto blank = request(";;;;Main Street\r\n");
    blank.delimited = true;
    // A line with no names and no address matches the first customer of the application and counts
    // as a duplicate.
    expectCounts(tv::ImportNotifications(*list, blank), 0, 1, 0);
}

TEST_F(ImportDriver, DuplicatesInsideOneFile)
{
    // The later copy in the file is read first and imported; the earlier one is a duplicate.
    const auto r =
        import(psl("Ann", "Lee", "ann@example.com", "R1") + psl("Ann", "Lee", "ann@example.com", "R1"));
    // The same order ID twice in one file: the copy read second is a duplicate of the one imported
    // just before.
    expectCounts(r, 1, 1, 0);
}

// --- the delimited form ----------------------------------------------------------

TEST_F(ImportDriver, DelimitedLinesWithPricesAndCurrencies)
{
    struct Case
    {
        const char* line;
        int cents;
        const char* currency;
        int licences;
    } cases[] = {
        {"A;One;;a1@example.com;;;;;;;;;1;;$19.95", 1995, "$", 1},
        {"A;Two;;a2@example.com;;;;;;;;;1;;Euro 19,95", 1995, "Euro", 1},
        {"A;Three;;a3@example.com;;;;;;;;;3;;", 3000, "$", 3},  // the list price times the copies
        {"A;Four;;a4@example.com;;;;;;;;;two;;", 1000, "$", 1}, // not an integer: one copy
        {"A;Five;;a5@example.com;;;;;;;;;1;;$99999999999.00", 1000, "$", 1}, // out of range: the list price
        {"A;Six;;a6@example.com;;;;;;;;;1;;$EUR 12,50", 0, "$", 1},          // a number part that reads as 0
        // A bare amount, as the delimited export writes fees, is in the author's currency.
        {"A;Seven;;a7@example.com;;;;;;;;;1;;1,234.50", 123450, "$", 1},
        {"A;Eight;;a8@example.com;;;;;;;;;1;;1.234,50", 123450, "$", 1},
        {"A;Nine;;a9@example.com;;;;;;;;;1;;-12.50", -1250, "$", 1},
        {"A;Ten;;a10@example.com;;;;;;;;;1;;19.95 EUR", 1995, "$", 1},
        // Grouping marks are no decimal marks, whatever the currency.
        {"A;Eleven;;a11@example.com;;;;;;;;;1;;$1,234.50", 123450, "$", 1},
        {"A;Twelve;;a12@example.com;;;;;;;;;1;;Euro 1.234.567,00", 123456700, "Euro", 1},
        {"A;Thirteen;;a13@example.com;;;;;;;;;1;;$1,234,567", 123456700, "$", 1},
    };
    std::string text;
    for (const Case& c : cases)
        text = std::string(c.line) + "\r\n" + text; // read from the last line up
    auto r = request(text);
    r.delimited = true;
    r.separator = ';';
    // Every line imports, even those whose price falls back to the list price or reads as 0.
    expectCounts(tv::ImportNotifications(*list, r), static_cast<long>(std::size(cases)), 0, 0);
    ASSERT_EQ(app->CustomerCount(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].line);
        const tv::TKunde* c = app->GetCustomer(i);
        EXPECT_EQ(c->PriceCents(), cases[i].cents);
        EXPECT_EQ(c->Currency(), cases[i].currency);
        EXPECT_EQ(c->Licenses(), cases[i].licences);
        // Delimited lines name no service, so the registration method is "Unknown".
        EXPECT_EQ(c->RegistrationMethod(), "Unknown");
    }
}

TEST_F(ImportDriver, EuroAuthorsGetTheEuroListPriceAndBareAmountsInEuro)
{
    list->Author().SetDefaultCurrency("Euro");
    auto r = request("A;Lee;;a@example.com;;;;;;;;;2;;\r\n"
                     "B;Lee;;b@example.com;;;;;;;;;2;;1,995.00\r\n");
    r.delimited = true;
    expectCounts(tv::ImportNotifications(*list, r), 2, 0, 0);
    // Customer 1 is the line without a price, read second: the Euro list price of 900 cents times
    // 2 copies gives 1800.
    EXPECT_EQ(app->GetCustomer(1)->PriceCents(), 1800);
    EXPECT_EQ(app->GetCustomer(1)->Currency(), "Euro");
    // A bare amount is read in the author's currency, Euro here: 1,995.00 gives 199500 cents.
    EXPECT_EQ(app->GetCustomer(0)->PriceCents(), 199500);
    EXPECT_EQ(app->GetCustomer(0)->Currency(), "Euro");
}

TEST_F(ImportDriver, DelimitedHeaderLineAndFormulaGuardsOfTheExport)
{
    auto r = request("FirstName; LastName; Company; EMail; Address\r\n"
                     "'=Ann; '-cmd; '@Home; ann@example.com; ''=x; '+49 30 1234; ; ; ; ; ; ; ; 'plain\r\n");
    r.delimited = true;
    // The header line is not imported as a customer; only the data line counts.
    expectCounts(tv::ImportNotifications(*list, r), 1, 0, 0);
    ASSERT_EQ(app->CustomerCount(), 1u);
    const tv::TKunde* ann = app->GetCustomer(0);
    // One leading apostrophe before =, - or @ is removed, so "'=Ann" reads as "=Ann", and "''=x"
    // keeps one apostrophe.
    EXPECT_EQ(ann->FirstName(), "=Ann");
    EXPECT_EQ(ann->LastName(), "-cmd");
    EXPECT_EQ(ann->Company(), "@Home");
    EXPECT_EQ(ann->Address(), "'=x ");
    EXPECT_EQ(ann->City(), "'+49 30 1234")
        << "a number needs no guard, so this apostrophe is the value's own";
    EXPECT_EQ(ann->Comments(), "'plain");
}

TEST_F(ImportDriver, DelimitedFileReadsEveryLineFromTheEnd)
{
    auto r = request("Ann Lee  ann@example.com x 01022024\r\n"
                     "\r\n"
                     "   \r\n"
                     "Bob Ray\r\n");
    r.delimited = true;
    // With a space as the separator, the two spaces after Lee make an empty Company column.
    r.separator = ' ';
    // Blank lines are no customers; two blanks in a row make an empty column.
    expectCounts(tv::ImportNotifications(*list, r), 2, 0, 0);
    ASSERT_EQ(app->CustomerCount(), 2u);
    EXPECT_EQ(app->GetCustomer(0)->FirstName(), "Bob");
    const tv::TKunde* ann = app->GetCustomer(1);
    EXPECT_EQ(ann->Company(), "");
    EXPECT_EQ(ann->EMail(), "ann@example.com");
    EXPECT_EQ(ann->Address(), "x ");
    EXPECT_EQ(ann->Licenses(), 1);
}

// --- cancel, files and folders -----------------------------------------------------

TEST_F(ImportDriver, CancelLeavesTheDatabaseAsItWas)
{
    tv::TKunde* ann = addCustomer(app, "Ann", "Lee", "ann@example.com", "010203-4");
    ann->SetOrderID("PSL-1");
    addCustomer(app, "Bob", "Trial", "bob@example.com", "010203-5", tv::kStatusUnregistered);
    // A serialized snapshot of the whole list, compared after every cancelled run.
    const std::string before = serialize(*list);
    // A log from an earlier complete run, which a cancelled run must leave as it is.
    writeFile(QDir(dir()).filePath("missing customers.txt"), "the last complete run");

    // Every kind of change happens before the cancel: a new customer, a replaced one, extra licences.
    const std::string text =
        psl("Dee", "Dot", "dee@example.com", "R4") + psl("Ann", "Lee", "ann@example.com", "PSL-9") +
        psl("Bob", "Ray", "bob@example.com", "R2") + psl("Cy", "Roe", "cy@example.com", "R3");
    // A cancel after 0 to 3 progress checks, so it falls at a different point of the run each
    // time.
    for (long after : {0L, 1L, 2L, 3L}) {
        SCOPED_TRACE(after);
        CancellingProgress progress(after);
        list->SetProgress(&progress);
        const auto r = import(text);
        // The progress object is reset before it goes out of scope, so the list holds no pointer
        // to it afterwards.
        list->SetProgress(nullptr);
        EXPECT_FALSE(r.completed);
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(r.Value(), -1);
        // A cancelled run restores the list from its snapshot, so it serializes exactly as before.
        EXPECT_EQ(serialize(*list), before);
        app = list->GetApplication(0); // the list was read back from the snapshot
    }
    // The logs describe the last run that completed.
    EXPECT_EQ(log("missing customers.txt"), "the last complete run");
}

TEST_F(ImportDriver, LogsThatCannotBeWrittenDoNotUndoTheImport)
{
    auto r = request(psl("Ann", "Lee", "ann@example.com"));
    // A log folder that does not exist makes both log writes fail.
    r.logDir = QDir(dir()).filePath("no such folder");
    // The customer stays imported even though the logs cannot be written.
    expectCounts(tv::ImportNotifications(*list, r), 1, 0, 0);
    ASSERT_EQ(ui.texts().size(), 2u);
    EXPECT_NE(ui.texts()[0].find("missing customers.txt could not be written"), std::string::npos)
        << ui.texts()[0];
}

TEST_F(ImportDriver, TheDataFolderItselfCanBeImported)
{
    // The work file is made in the folder being read; it must not read itself.
    writeFile(QDir(dir()).filePath("a.txt"), psl("Ann", "Lee", "ann@example.com"));
    // request("") writes an empty orders.txt and the next line removes it, so the folder holds
    // only a.txt.
    tv::TImportRequest r = request("");
    QFile::remove(r.path);
    r.path = dir();
    expectCounts(tv::ImportCustomersFromPath(*list, r), 1, 0, 0);
    // No work file is left in the folder after the run.
    EXPECT_FALSE(QFile::exists(QDir(dir()).filePath("toimport.txt")));
}

TEST_F(ImportDriver, AFolderIsImportedThroughAWorkFileThatIsRemoved)
{
    QDir(dir()).mkdir("mails");
    const QString mails = QDir(dir()).filePath("mails");
    writeFile(QDir(mails).filePath("a.txt"), psl("Ann", "Lee", "ann@example.com", "R1"));
    // No line end at the end of the file: the next file still starts on a line of its own.
    std::string bob = psl("Bob", "Ray", "bob@example.com", "R2");
    // Drops the final CR LF so the file ends without a line end.
    bob.resize(bob.size() - 2);
    writeFile(QDir(mails).filePath("b.eml"), bob);
    QDir(mails).mkdir("sub");
    writeFile(QDir(mails).filePath("sub/c.txt"), psl("Cy", "Roe", "cy@example.com", "R3"));

    tv::TImportRequest r = request("");
    r.path = mails;
    int codeRuns = 0;
    // The callback receives the current application and, as the count below shows, runs once for a
    // completed run and not for an empty one.
    r.updateRegistrationCodes = [&](tv::TSharewareApp& a) {
        EXPECT_EQ(&a, app);
        ++codeRuns;
    };
    // Only two of the three files import: the notification in the subfolder is not read.
    expectCounts(tv::ImportCustomersFromPath(*list, r), 2, 0, 0);
    EXPECT_EQ(codeRuns, 1);
    // The file content is read from the end, so the notification of b.eml comes first.
    EXPECT_EQ(app->GetCustomer(0)->FirstName(), "Bob");
    EXPECT_EQ(app->GetCustomer(0)->EMail(), "bob@example.com");
    EXPECT_EQ(app->GetCustomer(1)->FirstName(), "Ann");
    EXPECT_FALSE(QFile::exists(QDir(dir()).filePath("toimport.txt")));

    // An empty folder: nothing to import, the work file is gone as well.
    QDir(dir()).mkdir("empty");
    r.path = QDir(dir()).filePath("empty");
    const auto empty = tv::ImportCustomersFromPath(*list, r);
    // An empty folder gives no completed run and two messages, and the callback does not run.
    EXPECT_FALSE(empty.completed);
    EXPECT_EQ(codeRuns, 1);
    EXPECT_FALSE(QFile::exists(QDir(dir()).filePath("toimport.txt")));
    ASSERT_EQ(ui.texts().size(), 2u);
    EXPECT_EQ(ui.texts()[0], "The specified file is empty");
    EXPECT_EQ(ui.texts()[1].rfind("Tallyvane could not open any of the specified files.", 0), 0u);
}

TEST_F(ImportDriver, AFileThatCannotBeReadChangesNothing)
{
    const std::string before = serialize(*list);
    tv::TImportRequest r = request("");
    r.path = QDir(dir()).filePath("no such file.txt");
    const auto result = tv::ImportCustomersFromPath(*list, r);
    EXPECT_FALSE(result.completed);
    EXPECT_FALSE(result.cancelled);
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_NE(ui.texts()[0].find("could not be opened"), std::string::npos);
    EXPECT_EQ(serialize(*list), before);
    // A file that cannot be opened leaves no snapshot behind.
    EXPECT_FALSE(list->HasSnapshot());
}

TEST_F(ImportDriver, AFolderWithAFileThatCannotBeReadNamesItAndChangesNothing)
{
    QDir(dir()).mkdir("mails");
    const QString mails = QDir(dir()).filePath("mails");
    writeFile(QDir(mails).filePath("a.txt"), psl("Ann", "Lee", "ann@example.com", "R1"));
    // Opens, but every read fails (for root too, unlike a file without rights).
    const QString broken = QDir(mails).filePath("b.txt");
    // A link to /proc/self/mem on Linux opens, but reading it from the start fails.
    ASSERT_TRUE(QFile::link(QStringLiteral("/proc/self/mem"), broken));
    const std::string before = serialize(*list);

    tv::TImportRequest r = request("");
    r.path = mails;
    const auto result = tv::ImportCustomersFromPath(*list, r);
    EXPECT_FALSE(result.completed);
    ASSERT_EQ(ui.texts().size(), 1u);
    // The message names the unreadable file; the readable a.txt is not imported either.
    EXPECT_EQ(ui.texts()[0].rfind("The file " + broken.toStdString() + " could not be read: ", 0), 0u)
        << ui.texts()[0];
    EXPECT_EQ(serialize(*list), before);
    EXPECT_FALSE(QFile::exists(QDir(dir()).filePath("toimport.txt")));
}

TEST_F(ImportDriver, LogsAreForTheOwnerOnly)
{
    // A log left readable by everyone by an earlier version is tightened too.
    const QString failures = QDir(dir()).filePath(QString::fromLatin1(tv::kFailureLogName));
    writeFile(failures, "old");
    ::chmod(QFile::encodeName(failures).constData(), 0644);
    // The second run finds Ann again and fails on the text again: both logs
    // get a line, so both are written.
    const std::string text =
        "From: a\r\nTo: b\r\nSubject: c\r\nDate: d\r\n" + psl("Ann", "Lee", "ann@example.com");
    import(text);
    import(text);
    for (const char* name : {tv::kFailureLogName, tv::kDuplicateLogName}) {
        SCOPED_TRACE(name);
        struct stat st
        {
        };
        ASSERT_EQ(::stat(QFile::encodeName(QDir(dir()).filePath(QString::fromLatin1(name))).constData(), &st),
                  0);
        // Only the owner's read and write bits may remain on either log.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
}

TEST_F(ImportDriver, NulBytesBecomeSpaces)
{
    std::string text = psl("Ann", "Lee", "ann@example.com");
    // The length argument keeps the zero byte inside the string: 12 bytes replace the 11 of
    // Springfield.
    text.replace(text.find("Springfield"), 11, std::string("Spring\0field", 12));
    expectCounts(import(text), 1, 0, 0);
    EXPECT_EQ(app->GetCustomer(0)->City(), "Spring field");
}

TEST_F(ImportDriver, TheSizeLimitCountsTheLinesJoinedByCrLf)
{
    // 50,000,000 characters are accepted, one more is refused; LF line ends
    // count as CR LF. One line of filler, then notification lines.
    const std::string tail = "\n" + without(psl("Ann", "Lee", "ann@example.com"), {});
    std::string lfTail = tail;
    // The CRs are removed to make LF line ends, which the limit counts as CR LF.
    lfTail.erase(std::remove(lfTail.begin(), lfTail.end(), '\r'), lfTail.end());
    lfTail.pop_back(); // no final line end
    const std::size_t lineBreaks = static_cast<std::size_t>(std::count(lfTail.begin(), lfTail.end(), '\n'));
    // Each LF counts as two characters, so fill + lfTail.size() + lineBreaks equals
    // kImportTextLimit exactly, and one more x goes over it.
    const std::size_t fill = tv::kImportTextLimit - (lfTail.size() + lineBreaks);

    expectCounts(tv::ImportNotificationText(*list, request(""), std::string(fill, 'x') + lfTail), 1, 0, 0);
    EXPECT_TRUE(ui.texts().empty());

    const auto refused = tv::ImportNotificationText(*list, request(""), std::string(fill + 1, 'x') + lfTail);
    EXPECT_FALSE(refused.completed);
    ASSERT_EQ(ui.texts().size(), 1u);
    EXPECT_EQ(ui.texts()[0].rfind("The file(s) that should be imported exceed a size of 50MB.", 0), 0u);

    // A file far over the limit is refused without being read whole.
    const auto big = tv::ImportNotifications(*list, request(std::string(tv::kImportTextLimit + 3, '\n')));
    EXPECT_FALSE(big.completed);
    EXPECT_EQ(ui.texts().size(), 2u);
}

TEST_F(ImportDriver, NoByteSequenceBreaksTheImport)
{
    // A fixed seed keeps the random inputs the same on every run.
    std::mt19937 rng(20240611);
    std::vector<std::string> inputs;
    for (int i = 0; i < 20; ++i) {
        std::string bytes(static_cast<std::size_t>(rng() % 20000), '\0');
        for (char& b : bytes)
            b = static_cast<char>(rng());
        inputs.push_back(std::move(bytes));
    }
    // Binary data salted with markers and labels of every service.
    std::string salted;
    for (const char* f :
         {"00-psl.txt", "11-northstar.txt", "12-regnet.txt", "20-bernarddg.txt", "31-custom-system.txt"}) {
        std::string n = fixture(std::string("notifications/") + f);
        // Bytes at random gaps of 1 to 40 are overwritten, so labels and markers survive only in
        // part.
        for (std::size_t at = 0; at < n.size(); at += 1 + rng() % 40)
            n[at] = static_cast<char>(rng());
        salted += n;
    }
    inputs.push_back(salted);
    inputs.push_back(std::string(5'000'000, 'A')); // one long line without breaks
    std::string markers;
    for (int i = 0; i < 20000; ++i)
        markers += i % 3 ? "Time:\r\n" : "Date/Time:\n";
    inputs.push_back(markers); // lines of only markers
    inputs.push_back(std::string(100000, '\r'));
    for (const std::string& input : inputs) {
        for (bool delimited : {false, true}) {
            auto r = request("");
            r.delimited = delimited;
            // Each input is tried in both the notification form and the delimited form.
            tv::ImportNotificationText(*list, r, input);
            // Whatever the input, the list's customers are exactly those of its two applications.
            EXPECT_EQ(list->AllCustomers().size(), app->CustomerCount() + other->CustomerCount());
        }
    }
    // Every customer that got in is one the file may hold: no zero bytes, a number of this run.
    for (const tv::TKunde* c : list->AllCustomers())
        EXPECT_EQ(c->FirstName().find('\0'), std::string::npos);
}

// --- one notification from the clipboard -------------------------------------------

TEST_F(ImportDriver, ParseSingleNotificationFillsTheCustomer)
{
    // A customer bound to the application but not added to it; the parse only fills it.
    tv::TKunde c(app);
    const auto r =
        tv::ParseSingleNotification(*app, "Hi,\r\nsee below\r\n" + fixture("notifications/00-psl.txt"), c);
    EXPECT_EQ(r.report, "");
    EXPECT_EQ(r.applicationName, "PocketTally");
    EXPECT_EQ(c.FirstName(), "John");
    EXPECT_EQ(c.Address(), "12 Main Street Suite 4");
    EXPECT_EQ(c.PriceCents(), 2995);
    // No number is drawn and the customer is not added, as the count below shows.
    EXPECT_EQ(c.CustomerNumber(), "");
    EXPECT_TRUE(c.Newsletter());
    // PSL states no date: today, for the caller to ask about.
    EXPECT_EQ(c.RegistrationDate(), tv::dayFromQDate(QDate(2024, 6, 11)));
    EXPECT_EQ(app->CustomerCount(), 0u);
}

TEST_F(ImportDriver, AListPriceThatDoesNotFitFailsTheCustomer)
{
    // No price in the line, and the list price times the copies exceeds what a price can hold.
    app->Details().SetPriceUSCents("99999999999");
    auto r = request("Ann;Lee;;ann@example.com;;;;;;;;;1;;\r\n");
    r.delimited = true;
    // The failure is logged with the line's text.
    expectCounts(tv::ImportNotifications(*list, r), 0, 0, 1);
    EXPECT_NE(log("missing customers.txt").find("*******Next Mail*************\r\nMail Text:\r\nAnn;Lee;"),
              std::string::npos);

    tv::TKunde c(app);
    const std::string withoutPrice = without(fixture("notifications/08-shareit-english.txt"), {"Total "});
    // Without a Total line the ShareIt price falls back to the list price, which does not fit, and
    // the parse reports this fixed error text.
    EXPECT_EQ(tv::ParseSingleNotification(*app, withoutPrice, c).report,
              "Fatal exception while parsing registration fee - Error#1");
}

TEST_F(ImportDriver, ParseSingleNotificationReportsWhatIsMissing)
{
    tv::TKunde c(app);
    const auto unknown = tv::ParseSingleNotification(*app, "Dear author,\r\nthanks for the program.\r\n", c);
    // The report is the whole error log for the text: header, reason, then the mail text without a
    // final line end.
    EXPECT_EQ(unknown.report,
              "************** Tallyvane version " + tv::ProgramVersionText() +
                  " error log*************\r\n************** Next Mail *************\r\n"
                  "-----Reason for parse fail:-------\r\n-----Unknown mail type-------\r\n\r\n"
                  "Mail Text:\r\nDear author,\r\nthanks for the program.");

    // Single imports weigh the city (2) and state (1) lighter: 3 + 2 + 1 + 2 = 8 still passes.
    tv::TKunde d(app);
    const auto lenient = tv::ParseSingleNotification(
        *app, without(psl("Ann", "Lee", "ann@example.com"), {"DayPh:", "City:", "State:", "Zip:"}), d);
    EXPECT_EQ(lenient.report, "");

    tv::TKunde e(app);
    const auto nameless =
        tv::ParseSingleNotification(*app, without(psl("Ann", "Lee", "a@example.com"), {"Name:"}), e);
    // Both names missing still fail a single import, and the report names the missing fields.
    EXPECT_NE(nameless.report.find("\r\n-----Invalid or missing  First Name, Last Name-------\r\n"),
              std::string::npos)
        << nameless.report;
}
