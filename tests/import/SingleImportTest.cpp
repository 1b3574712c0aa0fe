#include "import/SingleImport.h"
#include "ImportTestSupport.h"
#include "ScriptedUserInterface.h"

#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using importtest::addCustomer;
using importtest::fixture;

namespace {

// Records what the dialog was asked to show and answers from a script:
// Cancel, or OK with an application index and (when set) a date.
class ScriptedDialog : public tv::ISingleImportDialog
{
public:
    struct Answer
    {
        bool ok = true;
        int selected = -1; // -1: leave the preselection
        QDate date;        // invalid: leave the preset date
    };

    std::vector<Request> shown;
    std::deque<Answer> answers;
    std::vector<std::string> diagnoses;

    bool confirm(Request& request) override
    {
        shown.push_back(request);
        if (answers.empty()) {
            ADD_FAILURE() << "unexpected dialog: " << request.label;
            return false;
        }
        const Answer a = answers.front();
        answers.pop_front();
        if (a.selected >= 0)
            request.selected = a.selected;
        if (a.date.isValid())
            request.date = a.date;
        return a.ok;
    }
    void showDiagnosis(const std::string& report) override { diagnoses.push_back(report); }
    void changing() override
    {
        if (onChanging)
            onChanging();
    }
    std::function<void()> onChanging;
    // Whom views were told to let go of, and whether he was still listed then.
    void removingCustomer(const tv::TKunde& c) override
    {
        removed.push_back({c.OrderID(), c.Application()->IndexOfCustomer(&c) >= 0});
    }
    std::vector<std::pair<std::string, bool>> removed;
};

std::string replaceLine(std::string text, const std::string& from, const std::string& to)
{
    const std::size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos)
        text.replace(at, from.size(), to);
    return text;
}

constexpr const char* kPsl = "notifications/00-psl.txt";     // no order date of its own
constexpr const char* kSwreg = "notifications/16-swreg.txt"; // dated 5 March 2002

class SingleImport : public ::testing::Test
{
protected:
    SingleImport() : m_clock(QDateTime(QDate(2024, 6, 11), QTime(9, 30))) { reset(); }
    void TearDown() override { EXPECT_TRUE(ui.questions.empty()) << "the single import asks nothing"; }

    // A fresh database: PocketTally and DeskTally, the latter current.
    void reset()
    {
        ui.clear();
        dialog = ScriptedDialog();
        codesFor.clear();
        list.reset();
        tv::TApplicationList::Options o;
        o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
        o.paths.dataDir = m_dir.path();
        o.ui = &ui;
        list = std::make_unique<tv::TApplicationList>(std::move(o));
        pocket = list->AddApplication("PocketTally");
        pocket->Details().SetPriceUSCents("1000");
        desk = list->AddApplication("DeskTally");
        list->SetCurrentApplication(desk);
        list->Author().SetDefaultCurrency("$");
    }

    tv::TSingleImportResult import(const std::string& text)
    {
        return tv::ImportSingleNotification(*list, text, dialog,
                                            [this](tv::TSharewareApp& a) { codesFor.push_back(a.Name()); });
    }

    tv::test::TScriptedUserInterface ui;
    ScriptedDialog dialog;
    std::vector<std::string> codesFor;
    std::unique_ptr<tv::TApplicationList> list;
    tv::TSharewareApp* pocket = nullptr;
    tv::TSharewareApp* desk = nullptr;

private:
    importtest::FixedClock m_clock;
    QTemporaryDir m_dir;
};

} // namespace

// The notification names its program and states its date: nothing to ask. It
// goes to the named application although another one is current.
TEST_F(SingleImport, KnownProgramAndOwnDateAddWithoutDialog)
{
    struct Case
    {
        const char* what;
        std::string earlierNumber; // a customer of DeskTally with the same address; "" for none
        std::string todaysTaken;   // a number of today already given; "" for none
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"fresh number", "", "", "061124-0"},
        {"fresh number after a taken one", "", "061124-0", "061124-1"},
        {"an earlier purchase lends its number", "030201-7", "", "030201-7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        if (!c.earlierNumber.empty())
            addCustomer(desk, "Dan", "Brown", "dan@example.com", c.earlierNumber);
        if (!c.todaysTaken.empty())
            addCustomer(desk, "Other", "Buyer", "other@example.com", c.todaysTaken);

        const auto r = import(fixture(kSwreg));
        EXPECT_TRUE(dialog.shown.empty());
        EXPECT_TRUE(ui.messages.empty());
        ASSERT_NE(r.added, nullptr);
        EXPECT_FALSE(r.replaced || r.cancelled || r.unreadable);
        EXPECT_EQ(r.added->Application(), pocket);
        ASSERT_EQ(pocket->CustomerCount(), 1u);
        EXPECT_EQ(pocket->GetCustomer(0), r.added);
        EXPECT_EQ(r.added->FirstName(), "Dan");
        EXPECT_EQ(r.added->Status(), tv::kStatusRegistered);
        EXPECT_EQ(r.added->RegistrationDate(), tv::dayFromQDate(QDate(2002, 3, 5)));
        EXPECT_EQ(r.added->CustomerNumber(), c.expected);
        // Found through the application's own index: it really belongs there.
        EXPECT_EQ(pocket->FindCustomer({}, {}, {}, {}, c.expected), 0);
        EXPECT_EQ(codesFor, std::vector<std::string>{"PocketTally"});
    }
}

// A PSL notification states no date: the dialog asks for it (today preset),
// with the named application fixed; Cancel adds nothing.
TEST_F(SingleImport, ServiceWithoutOwnDateAsksForTheDate)
{
    dialog.answers.push_back({true, -1, QDate(2024, 5, 2)});
    const auto r = import(fixture(kPsl));
    ASSERT_EQ(dialog.shown.size(), 1u);
    const auto& q = dialog.shown[0];
    EXPECT_TRUE(q.showDate);
    EXPECT_FALSE(q.showChooser);
    EXPECT_EQ(q.date, QDate(2024, 6, 11));
    EXPECT_EQ(q.label, "John Smith (e-mail: john.smith@example.com) has been successfully parsed and will be "
                       "added to the PocketTally Customer Database.");
    EXPECT_EQ(q.applications, (std::vector<std::string>{"PocketTally", "DeskTally"}));
    EXPECT_EQ(q.selected, 0);
    ASSERT_NE(r.added, nullptr);
    EXPECT_EQ(r.added->Application(), pocket);
    EXPECT_EQ(r.added->RegistrationDate(), tv::dayFromQDate(QDate(2024, 5, 2)));

    dialog.answers.push_back({false, -1, {}});
    const auto cancelled = import(fixture(kPsl));
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(cancelled.added, nullptr);
    EXPECT_EQ(list->AllCustomers().size(), 1u);
    EXPECT_EQ(codesFor.size(), 1u);
}

// A program no application is called: the chooser, with the current
// application preselected (the first when none is current); the customer goes
// where the author points, priced by the current application.
TEST_F(SingleImport, UnknownProgramLetsTheAuthorChoose)
{
    const std::string text =
        replaceLine(fixture(kSwreg), "Product Title: PocketTally", "Product Title: Tally 2000");
    for (tv::TSharewareApp* current : {desk, static_cast<tv::TSharewareApp*>(nullptr)}) {
        SCOPED_TRACE(current ? "DeskTally current" : "none current");
        dialog.shown.clear();
        list->SetCurrentApplication(current);
        dialog.answers.push_back({true, 0, {}});
        const auto r = import(text);
        ASSERT_EQ(dialog.shown.size(), 1u);
        EXPECT_TRUE(dialog.shown[0].showChooser);
        EXPECT_FALSE(dialog.shown[0].showDate);
        EXPECT_EQ(dialog.shown[0].selected, current ? 1 : 0);
        EXPECT_EQ(dialog.shown[0].label,
                  "Dan Brown (e-mail: dan@example.com) has been successfully parsed. Which "
                  "application should the customer be added to?");
        ASSERT_NE(r.added, nullptr);
        EXPECT_EQ(r.added->Application(), pocket);
        EXPECT_EQ(r.added->EMail(), "dan@example.com");
        pocket->DeleteCustomer(r.added);
    }

    // Nothing to add to: nothing happens.
    list->Clear();
    dialog.shown.clear();
    const auto none = import(text);
    EXPECT_EQ(none.added, nullptr);
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_TRUE(dialog.diagnoses.empty());
}

// The buyer is already a registered customer of the application, known by
// address: another order (new ID, new date) adds its licences; the same order
// again is only reported. Either way nobody is added and nothing is asked again.
TEST_F(SingleImport, KnownBuyerGetsLicencesOrIsReported)
{
    struct Case
    {
        const char* what;
        std::string existingOrder;
        QDate existingDate;
        int expectedLicences;
        std::string expectedText;
    };
    const std::string known = "John Smith (e-mail: john.smith@example.com) ";
    const std::vector<Case> cases = {
        {"another order", "PSL-1", QDate(2024, 1, 15), 2,
         known + " has been found as an existing customer for PocketTally. However, since this seems to be a "
                 "different order for the same software, the customer entry has been added 1 additional "
                 "licenses."},
        {"the same order", "PSL-99812", QDate(2024, 1, 15), 1,
         known + " has not been added to the database as he/she is already entered as a customer for "
                 "PocketTally"},
        {"another ID on the same day", "PSL-1", QDate(2024, 5, 2), 1,
         known + " has not been added to the database as he/she is already entered as a customer for "
                 "PocketTally"},
    };
    const std::string text = fixture(kPsl);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        tv::TKunde* existing = addCustomer(pocket, "John", "Smith", "john.smith@example.com", "010101-1");
        existing->SetOrderID(c.existingOrder);
        existing->SetRegistrationDate(tv::dayFromQDate(c.existingDate));
        dialog.answers.push_back({true, -1, QDate(2024, 5, 2)});

        const auto r = import(text);
        EXPECT_EQ(dialog.shown.size(), 1u);
        EXPECT_EQ(r.added, nullptr);
        EXPECT_EQ(r.licencesAddedTo, c.expectedLicences > 1 ? existing : nullptr);
        EXPECT_EQ(existing->Licenses(), c.expectedLicences);
        EXPECT_EQ(list->AllCustomers().size(), 1u);
        EXPECT_TRUE(codesFor.empty());
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].title, "Tallyvane Error");
        EXPECT_EQ(ui.messages[0].text, c.expectedText);
        EXPECT_EQ(ui.messages[0].icon, tv::TIcon::Error);
    }
}

// Without an address only the name matched, which may be somebody else: the
// author is told and chooses again; another application takes the customer.
TEST_F(SingleImport, NameOnlyMatchBringsTheChooserBack)
{
    addCustomer(pocket, "John", "Smith", "", "010101-1");
    addCustomer(desk, "Ann", "Smith", "", "010101-2");
    const std::string text = replaceLine(fixture(kPsl), "Email: john.smith@example.com", "Email: none");
    dialog.answers.push_back({true, -1, QDate(2024, 5, 2)});
    dialog.answers.push_back({true, 1, {}});

    const auto r = import(text);
    ASSERT_EQ(dialog.shown.size(), 2u);
    EXPECT_FALSE(dialog.shown[0].showChooser);
    EXPECT_TRUE(dialog.shown[1].showChooser);
    EXPECT_TRUE(dialog.shown[1].showDate);
    EXPECT_EQ(dialog.shown[1].selected, 0);
    EXPECT_EQ(dialog.shown[1].date, QDate(2024, 5, 2));
    EXPECT_EQ(dialog.shown[1].label,
              "John Smith (e-mail: ) has been successfully parsed. Which application should "
              "the customer be added to?");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text,
              "John Smith (e-mail: )  has not been added to the database as he/she is already "
              "entered as a customer for PocketTally");

    ASSERT_NE(r.added, nullptr);
    EXPECT_EQ(r.added->Application(), desk);
    EXPECT_EQ(desk->CustomerCount(), 2u);
    EXPECT_EQ(pocket->CustomerCount(), 1u);
    // No address, no earlier purchase to borrow from: a number of its own.
    EXPECT_EQ(r.added->CustomerNumber(), "061124-0");
    EXPECT_EQ(r.added->RegistrationDate(), tv::dayFromQDate(QDate(2024, 5, 2)));
    EXPECT_EQ(codesFor, std::vector<std::string>{"DeskTally"});

    // Cancel after the report: nothing more is added.
    dialog = ScriptedDialog();
    dialog.answers.push_back({true, -1, {}});
    dialog.answers.push_back({false, -1, {}});
    const auto cancelled = import(text);
    EXPECT_TRUE(cancelled.cancelled);
    EXPECT_EQ(dialog.shown.size(), 2u);
    EXPECT_EQ(list->AllCustomers().size(), 3u);
}

// A buyer who had only tried the program or promised to pay now paid: the new
// entry takes the old one's place and number, even when the old entry carries
// an order of its own (it would otherwise stay unpaid with more licences).
TEST_F(SingleImport, PaidOrderReplacesTrialOrPromiseAndKeepsTheNumber)
{
    for (const int status : {tv::kStatusUnregistered, tv::kStatusPromisedToPay}) {
        SCOPED_TRACE(status);
        reset();
        addCustomer(desk, "John", "Smith", "john.smith@example.com", "020202-4");
        tv::TKunde* old = addCustomer(pocket, "John", "Smith", "john.smith@example.com", "010203-5", status);
        old->SetOrderID("PSL-1");
        old->SetRegistrationDate(tv::dayFromQDate(QDate(2024, 1, 15)));
        dialog.answers.push_back({true, -1, {}});
        dialog.removed.clear();

        const auto r = import(fixture(kPsl));
        EXPECT_TRUE(ui.messages.empty());
        EXPECT_TRUE(r.replaced);
        EXPECT_EQ(dialog.removed, (std::vector<std::pair<std::string, bool>>{{"PSL-1", true}}));
        ASSERT_NE(r.added, nullptr);
        ASSERT_EQ(pocket->CustomerCount(), 1u);
        EXPECT_EQ(pocket->GetCustomer(0), r.added);
        EXPECT_EQ(r.added->Status(), tv::kStatusRegistered);
        EXPECT_EQ(r.added->OrderID(), "PSL-99812");
        EXPECT_EQ(r.added->CustomerNumber(), "010203-5");
        EXPECT_EQ(list->AllCustomers().size(), 2u);
        EXPECT_EQ(codesFor, std::vector<std::string>{"PocketTally"});
    }
}

// Text that is no notification: the diagnosis, nothing asked, nothing added.
TEST_F(SingleImport, UnreadableTextShowsTheDiagnosis)
{
    const auto r = import("Dear author,\r\nthanks for the program.\r\nIt works.\r\nBye\r\n");
    EXPECT_TRUE(r.unreadable);
    EXPECT_EQ(r.added, nullptr);
    EXPECT_TRUE(dialog.shown.empty());
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(dialog.diagnoses.size(), 1u);
    EXPECT_NE(dialog.diagnoses[0].find("\r\n-----Unknown mail type-------\r\n"), std::string::npos);
    EXPECT_NE(dialog.diagnoses[0].find("Mail Text:\r\nDear author,"), std::string::npos);
    EXPECT_TRUE(list->AllCustomers().empty());
}

// Every path that changes the database announces it once, before the change,
// so that the undo snapshot taken then restores the database as it was.
TEST_F(SingleImport, AChangeIsAnnouncedBeforeItIsMade)
{
    struct Case
    {
        const char* what;
        int existingStatus; // -1: no existing entry
        std::string existingOrder;
        bool changes;
    };
    const Case cases[] = {
        {"a new customer", -1, "", true},
        {"more licences", tv::kStatusRegistered, "PSL-1", true},
        {"a trial replaced", tv::kStatusUnregistered, "PSL-1", true},
        {"the same order reported", tv::kStatusRegistered, "PSL-99812", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        if (c.existingStatus >= 0) {
            tv::TKunde* old =
                addCustomer(pocket, "John", "Smith", "john.smith@example.com", "010203-5", c.existingStatus);
            old->SetOrderID(c.existingOrder);
            old->SetRegistrationDate(tv::dayFromQDate(QDate(2024, 1, 15)));
        }
        const std::string before = tvtest::serialize(*list);
        int announced = 0;
        dialog.onChanging = [&] {
            ++announced;
            EXPECT_EQ(tvtest::serialize(*list), before);
            list->WriteSnapshot("Import Notification");
        };
        dialog.answers.push_back({true, -1, QDate(2024, 5, 2)});
        import(fixture(kPsl));
        EXPECT_EQ(announced, c.changes ? 1 : 0);
        EXPECT_EQ(tvtest::serialize(*list) != before, c.changes);
        if (c.changes) {
            ASSERT_TRUE(list->RestoreSnapshot());
            EXPECT_EQ(tvtest::serialize(*list), before);
        }
        ui.clear();
    }
}
