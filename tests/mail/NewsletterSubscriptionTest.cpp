/*
 * Tests two steps: splitting pasted text into newsletter entries, and using those entries to
 * switch the newsletter flag of one application's customers. ApplyNewsletterSubscription calls the
 * callback once with a label before changing anything. It then matches each entry against that
 * application's customer addresses and counts changed customers, already-set customers and
 * unmatched entries. The message functions turn those counts into the texts shown to the user.
 */
#include "mail/NewsletterSubscription.h"
#include "CommonTestSupport.h"
#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

using namespace tv;

namespace {

using Entries = std::vector<std::string>;

struct EntriesCase
{
    const char* name;
    const char* pasted;
    Entries entries;
};

void PrintTo(const EntriesCase& c, std::ostream* os)
{
    *os << c.name;
}

class NewsletterEntriesTest : public ::testing::TestWithParam<EntriesCase>
{
};

TEST_P(NewsletterEntriesTest, SplitsAsThePastedTextMeans)
{
    ASSERT_EQ(NewsletterEntries(GetParam().pasted), GetParam().entries);
}

// A word before the first address is dropped, while a word between two addresses stays as its own
// entry. Blank and empty lines disappear, and text made only of blanks gives no entries.
INSTANTIATE_TEST_SUITE_P(
    Cases, NewsletterEntriesTest,
    ::testing::Values(
        EntriesCase{"OnePerLine", "a@x.com\r\nb@x.com\r\n", {"a@x.com", "b@x.com"}},
        EntriesCase{"CommaSeparated", "a@x.com,b@x.com", {"a@x.com", "b@x.com"}},
        EntriesCase{"NameBeforeTheFirstAddressIsDropped", "John Smith a@x.com", {"a@x.com"}},
        EntriesCase{"NameBetweenAddressesIsAnEntry", "a@x.com Jane b@x.com", {"a@x.com", "Jane", "b@x.com"}},
        // A head spans lines up to the first blank.
        EntriesCase{"LinesBeforeTheFirstBlank",
                    "John\r\nsmith\r\na@x.com b@x.com",
                    {"John", "smith", "a@x.com", "b@x.com"}},
        EntriesCase{"EmptyLinesLeftOut", "\r\n a@x.com\r\n\r\n\r\nb@x.com \r\n", {"a@x.com", "b@x.com"}},
        EntriesCase{"Empty", "  \r\n ", {}}, EntriesCase{"NoAddressAtAll", "hello there world", {"world"}}),
    [](const ::testing::TestParamInfo<EntriesCase>& i) { return std::string(i.param.name); });

class NewsletterApplyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        app = list.AddApplication("Writer's Tool");
        other = list.AddApplication("Other");
        add(app, "a@x.com", true);
        add(app, "a@x.com", true); // the same buyer, a second purchase
        add(app, "b@x.com", false);
        add(app, "", true);
        add(other, "c@x.com", true);
    }

    TKunde* add(TSharewareApp* to, const std::string& email, bool subscribed)
    {
        auto c = std::make_unique<TKunde>(to);
        c->SetEMail(email);
        c->SetNewsletter(subscribed);
        return to->AddCustomer(std::move(c));
    }

    // Returns the newsletter flags in customer-list order, so tests can compare them to one
    // expected vector.
    std::vector<bool> flags(TSharewareApp* a) const
    {
        std::vector<bool> f;
        for (const TKunde* c : a->CustomerList())
            f.push_back(c->Newsletter());
        return f;
    }

    TApplicationList list;
    TSharewareApp* app = nullptr;
    TSharewareApp* other = nullptr;
};

TEST_F(NewsletterApplyTest, UnsubscribeChangesEveryEntryOfTheAddress)
{
    std::vector<std::string> snapshots;
    const TNewsletterResult r = ApplyNewsletterSubscription(
        *app, {"a@x.com", "b@x.com", "A@X.COM", "c@x.com"}, TNewsletterMode::Unsubscribe,
        [&](const std::string& label) { snapshots.push_back(label); });

    ASSERT_EQ(snapshots, std::vector<std::string>{"Subscribe / Unsubscribe Customers"});
    ASSERT_EQ(r.changed, 2);
    ASSERT_EQ(r.already, 1);
    // Case matters, and other applications are not looked at.
    ASSERT_EQ(r.notFound, (Entries{"A@X.COM", "c@x.com"}));
    // The last customer has no address and keeps its flag.
    ASSERT_EQ(flags(app), (std::vector<bool>{false, false, false, true}));
    ASSERT_EQ(flags(other), std::vector<bool>{true});
    ASSERT_EQ(
        NewsletterResultMessage(r, TNewsletterMode::Unsubscribe, app->Name()),
        "2 customers have been successfully removed from the Writer's Tool newsletter. 1 customers were "
        "already unsubscribed.");
}

TEST_F(NewsletterApplyTest, SubscribeCountsTheAlreadySubscribed)
{
    const TNewsletterResult r = ApplyNewsletterSubscription(
        *app, NewsletterEntries("a@x.com, b@x.com, b@x.com"), TNewsletterMode::Subscribe, {});
    // The later line switches the flag, the earlier one finds it switched.
    ASSERT_EQ(r.changed, 1);
    ASSERT_EQ(r.already, 3);
    ASSERT_TRUE(r.notFound.empty());
    ASSERT_EQ(flags(app), (std::vector<bool>{true, true, true, true}));
    ASSERT_EQ(NewsletterResultMessage(r, TNewsletterMode::Subscribe, app->Name()),
              "1 customers have been successfully added to the Writer's Tool newsletter. 3 customers were "
              "already included in the newsletter, so that no action has been performed in these cases.");
    ASSERT_EQ(
        NewsletterNotFoundText(app->Name()),
        "The remaining e-mail addresses have not been found in the customer database for Writer's Tool. "
        "Please check the spelling and try again.");
}

// Text without entries still triggers the callback once.
TEST_F(NewsletterApplyTest, EmptyTextChangesNothingButStillTakesTheSnapshot)
{
    int snapshots = 0;
    const TNewsletterResult r =
        ApplyNewsletterSubscription(*app, NewsletterEntries("  "), TNewsletterMode::Unsubscribe,
                                    [&](const std::string&) { ++snapshots; });
    ASSERT_EQ(snapshots, 1);
    ASSERT_EQ(r.changed, 0);
    ASSERT_EQ(r.already, 0);
    // The customer without an address is untouched.
    ASSERT_EQ(flags(app), (std::vector<bool>{true, true, false, true}));
}

} // namespace
