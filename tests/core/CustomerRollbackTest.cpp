// Undoing a command on customers by changing those customers alone: the
// database must come back byte for byte, the untouched records keep their
// identity, and anything else that changed sends the undo to the full read.
#include "core/CustomerRollback.h"

#include "TestSupport.h"
#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tv;
using tvtest::serialize;

namespace {

// One scenario: a name for the trace, a change made after the snapshot, and whether Plan is
// expected to accept undoing it by customers alone.
struct TCase
{
    const char* name;
    std::function<void(TApplicationList&)> change;
    bool customersOnly;
};

TSharewareApp* pro(TApplicationList& list)
{
    // Most scenarios work on the first application.
    return list.GetApplication(0);
}

std::vector<TCase> cases()
{
    return {
        {"delete one in the middle", [](TApplicationList& l) { pro(l)->DeleteCustomerAt(1); }, true},
        {"delete first and last, add two",
         [](TApplicationList& l) {
             pro(l)->DeleteCustomerAt(pro(l)->CustomerCount() - 1);
             pro(l)->DeleteCustomerAt(0);
             // Adds one customer to each of two applications, so the undo has to remove records
             // from more than one of them.
             tvtest::addCustomer(pro(l), "New", "One", "new1@example.com", "121326-71");
             tvtest::addCustomer(l.GetApplication(1), "New", "Two", "new2@example.com", "121326-72");
         },
         true},
        {"edit an indexed text and a number",
         [](TApplicationList& l) {
             pro(l)->GetCustomer(2)->SetEMail("changed@example.com");
             // A negative licence count checks that the restored number comes back exactly, not
             // merely as some other valid value.
             pro(l)->GetCustomer(2)->SetLicenses(-7);
         },
         true},
        {"two swapped",
         [](TApplicationList& l) {
             std::vector<TKunde*> order = pro(l)->CustomerList();
             // The copy is made before the delete because order[0] points to the record that
             // DeleteCustomerAt(0) then removes.
             auto a = std::make_unique<TKunde>(*order[0], pro(l));
             pro(l)->DeleteCustomerAt(0);
             pro(l)->AddCustomer(std::move(a));
         },
         true},
        {"deleted, and a new one perhaps in its memory",
         [](TApplicationList& l) {
             pro(l)->DeleteCustomerAt(0);
             // The new record may be given the deleted one's freed address, so telling records
             // apart by pointer alone would mistake it for the old customer.
             tvtest::addCustomer(pro(l), "Re", "Used", "re@example.com", "121326-73");
         },
         true},
        {"the author changed too",
         [](TApplicationList& l) {
             pro(l)->DeleteCustomerAt(0);
             // The author is not a customer, so Plan must decline this one.
             l.Author().SetCompanyName("changed");
         },
         false},
        {"an application removed", [](TApplicationList& l) { l.RemoveApplication(l.GetApplication(1)); },
         false},
        {"too many deleted to put back one by one",
         [](TApplicationList& l) {
             // Deleting at index 5 until ten remain removes close to three hundred records.
             while (pro(l)->CustomerCount() > 10)
                 pro(l)->DeleteCustomerAt(5);
         },
         false},
    };
}

} // namespace

TEST(CustomerRollback, ReturnsToTheSnapshotOrDeclines)
{
    for (const TCase& c : cases()) {
        SCOPED_TRACE(c.name);
        QTemporaryDir dir;
        tv::test::TScriptedUserInterface ui;
        auto list = tvtest::makeList(dir.path(), &ui);
        tvtest::fillSample(*list);
        // Three hundred extra customers, numbered 121326-100 to 121326-399, give the middle record
        // and the mass deletion something to work on.
        for (int i = 0; i < 300; ++i)
            tvtest::addCustomer(pro(*list), "Many", std::to_string(i),
                                "many" + std::to_string(i) + "@example.com",
                                "121326-" + std::to_string(100 + i));
        // Plan and Apply both measure the list against this snapshot.
        list->WriteSnapshot("Command");
        const std::string before = serialize(*list);
        // Rollback should restore only the records that changed, so this record's address must
        // still be in the middle after Apply.
        const TKunde* untouched = pro(*list)->GetCustomer(pro(*list)->CustomerCount() / 2);
        const std::string untouchedMail = untouched->EMail();

        c.change(*list);
        // Guards against a scenario that changes nothing, which would prove nothing.
        ASSERT_NE(serialize(*list), before);
        TCustomerRollback rollback;
        ASSERT_EQ(rollback.Plan(*list), c.customersOnly);
        if (!c.customersOnly)
            continue;
        ASSERT_TRUE(rollback.Apply(*list));
        EXPECT_EQ(serialize(*list), before);
        EXPECT_EQ(pro(*list)->GetCustomer(pro(*list)->CustomerCount() / 2), untouched);
        EXPECT_EQ(untouched->EMail(), untouchedMail);
        // The search indexes follow: every customer is found by its own
        // address and number, in its own application and in all of them.
        std::size_t all = 0;
        for (const auto& app : list->Applications()) {
            all += app->CustomerCount();
            for (std::size_t i = 0; i < app->CustomerCount(); ++i) {
                const TKunde* k = app->GetCustomer(i);
                // The customer is looked up by e-mail and number only, and must be found at its
                // own position, so the index agrees with the restored order.
                EXPECT_EQ(app->FindCustomer({}, {}, {}, k->EMail(), k->CustomerNumber()),
                          static_cast<long>(i));
                EXPECT_GE(list->FindInAllCustomers({}, {}, {}, k->EMail(), k->CustomerNumber()), 0);
            }
        }
        EXPECT_EQ(list->AllCustomers().size(), all);
        // The old entry for the edited address must be gone from the index.
        EXPECT_EQ(pro(*list)->FindCustomer({}, {}, {}, "changed@example.com", {}), -1);
    }
}
