/*
 * Checks how the import code cuts a text into notifications from its end backwards.
 * TNotificationSource gives up lines last first through Back and PopBack. SplitLastNotification
 * takes the last notification off a source or a line list into a TNotification, whose lines Text()
 * joins again. The tests cover agreement with the forward line split, which lines start a
 * notification and when, the cancel callback, and how time grows on large inputs.
 */
#include "ImportTestSupport.h"
#include "import/Notification.h"
#include "import/Recognition.h"

#include "core/TextList.h"

#include <gtest/gtest.h>

#include <chrono>

using tv::TNotification;
using tv::TNotificationSource;

namespace {

// Every notification of a text, first one first.
std::vector<TNotification> splitAll(const std::string& text)
{
    TNotificationSource source(text);
    std::vector<TNotification> all;
    while (!source.Empty()) {
        TNotification n;
        EXPECT_TRUE(tv::SplitLastNotification(source, n));
        // Each split removes the last notification, so inserting at the front puts them back in
        // text order.
        all.insert(all.begin(), std::move(n));
    }
    return all;
}

} // namespace

TEST(ImportSplit, LinesComeBackAsTheStringListSplitsThem)
{
    // The backward scan must agree with the forward split on every kind of line end.
    const std::string texts[] = {
        "a\r\nb\r\n", "a\nb",     "a\rb\r", "a\r\r\nb", "a\n\rb",    "\n",
        "\r\n\r\n",   "x\n\n\ny", "\r",     "abc",      "a\r\n\r\n", "\n\nz",
    };
    for (const std::string& text : texts) {
        TNotificationSource source(text);
        std::vector<std::string> backwards;
        while (!source.Empty()) {
            // Back() is the last unread line and PopBack() drops it, so inserting at the front
            // rebuilds forward order for the comparison with splitTextLines.
            backwards.insert(backwards.begin(), std::string(source.Back()));
            source.PopBack();
        }
        EXPECT_EQ(backwards, tv::splitTextLines(text)) << testing::PrintToString(text);
    }
}

TEST(ImportSplit, CutsAtStartLinesAndKeepsTheHeaderAsItsOwnNotification)
{
    // The header has no start line and stays a notification of its own. The asterisk line and the
    // "successfully processed" line each start one.
    const std::string text = "From: orders@regnow.example\r\n"
                             "Subject: new order\r\n"
                             "\r\n"
                             "*** Transaction Identification ***\r\n"
                             "First Name: Ann\r\n"
                             "\r\n"
                             "This order has been successfully processed by SWREG:\r\n"
                             "First: Bob\r\n";
    const auto all = splitAll(text);
    ASSERT_EQ(all.size(), 3u);
    // The blank line before a start line stays with the notification above it, while the final
    // CRLF of the text adds no empty last line.
    EXPECT_EQ(all[0].lines,
              (std::vector<std::string>{"From: orders@regnow.example", "Subject: new order", ""}));
    EXPECT_EQ(tv::RecognizeService(all[0]), tv::TService::Unrecognised);
    EXPECT_EQ(all[1].lines.front(), "*** Transaction Identification ***");
    EXPECT_EQ(all[1].lines.back(), "");
    EXPECT_EQ(tv::RecognizeService(all[1]), tv::TService::RegisterNow);
    EXPECT_EQ(all[2].lines, (std::vector<std::string>{"This order has been successfully processed by SWREG:",
                                                      "First: Bob"}));
}

TEST(ImportSplit, MarkerLinesAndTheirConditions)
{
    struct Case
    {
        const char* name;
        std::string text;
        std::size_t notifications;
    } cases[] = {
        // Both "Date/Time:" and "Time:" on one line start one notification only.
        {"date and time on one line", "Date/Time: 03/05/02 10:11\r\nName: Ann\r\n", 1},
        {"two markers cut in two", "Date/Time: 03/05/02\r\nName: Ann\r\nTime: 10:11\r\nName: Bob\r\n", 2},
        // "ORDERID:" starts a notification only with an address below it.
        {"ORDERID with ADDR1 below", "intro\r\nORDERID: 1\r\nADDR1: Main St\r\n", 2},
        {"ORDERID without ADDR1", "intro\r\nORDERID: 1\r\nCITY: X\r\n", 1},
        {"ADDR1 above does not count", "ADDR1: Main St\r\nORDERID: 1\r\n", 1},
        // "maker of" needs "Congratulations" on the same line.
        {"maker of with congratulations", "intro\r\nCongratulations, maker of Tally!\r\n", 2},
        {"maker of alone", "intro\r\nthe maker of Tally\r\n", 1},
        {"service 21 marker",
         "intro\r\nA customer has ordered X from " + std::string(tv::WebDomainServiceName()) + "\r\n", 2},
        {"ClickBank marker needs the trailing space", "intro\r\nClickBank Client\r\n", 1},
        {"Reg.Net spelling", "x\r\nThis notification was sent using Reg.Net's automated on-line system.\r\n",
         2},
    };
    // Text above a working marker, such as "intro", is its own notification, so a marker that cuts
    // gives 2 and one that does not gives 1.
    for (const Case& c : cases)
        EXPECT_EQ(splitAll(c.text).size(), c.notifications) << c.name;
}

TEST(ImportSplit, IsNotificationStartSeesTheFollowingText)
{
    // The second argument is the text below the candidate line, and ORDERID needs ADDR1 somewhere
    // in it, not only on the next line.
    EXPECT_TRUE(tv::IsNotificationStart("ORDERID: 7", "NAME: x\r\nADDR1: y\r\n"));
    EXPECT_FALSE(tv::IsNotificationStart("ORDERID: 7", "NAME: x\r\n"));
    EXPECT_TRUE(tv::IsNotificationStart("Sales Order: 12", ""));
    EXPECT_FALSE(tv::IsNotificationStart("", "ADDR1: y"));
}

TEST(ImportSplit, EmptyTextAndBlankLines)
{
    EXPECT_TRUE(splitAll("").empty());
    const auto blank = splitAll("\r\n\r\n");
    ASSERT_EQ(blank.size(), 1u);
    // Blank lines with no start line form one notification of two empty lines, and no third empty
    // line follows the last CRLF.
    EXPECT_EQ(blank[0].lines, (std::vector<std::string>{"", ""}));
}

TEST(ImportSplit, ListOverloadConsumesFromTheEnd)
{
    std::vector<std::string> lines = {"S.O. #: 1", "Name: Ann", "S.O. #: 2", "Name: Bob"};
    TNotification n;
    ASSERT_TRUE(tv::SplitLastNotification(lines, n));
    EXPECT_EQ(n.lines, (std::vector<std::string>{"S.O. #: 2", "Name: Bob"}));
    // The vector overload removes the taken lines from the end of the caller's list itself.
    EXPECT_EQ(lines, (std::vector<std::string>{"S.O. #: 1", "Name: Ann"}));
    // Text() puts CRLF after every line, the last one included.
    EXPECT_EQ(n.Text(), "S.O. #: 2\r\nName: Bob\r\n");
}

TEST(ImportSplit, CancelStopsAfterFiveHundredLinesWithWhatWasMoved)
{
    std::string text = "S.O. #: 1\r\n";
    for (int i = 0; i < 1200; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    TNotificationSource source(text);
    TNotification n;
    int calls = 0;
    EXPECT_FALSE(tv::SplitLastNotification(source, n, [&] { return ++calls < 2; }));
    EXPECT_EQ(calls, 2);
    ASSERT_EQ(n.lines.size(), 1000u);
    EXPECT_EQ(n.lines.front(), "line 200");
    EXPECT_EQ(n.lines.back(), "line 1199");
    // What was not moved is still there for the next call.
    EXPECT_EQ(source.Back(), "line 199");
    EXPECT_EQ(source.RemainingSize(), text.find("line 199") + std::string("line 199").size());
}

TEST(ImportSplit, LargeInputsStayLinear)
{
    // 20,000 notifications of 50 lines each, and one 8 MB line without breaks.
    std::string many;
    for (int i = 0; i < 20000; ++i) {
        many += "S.O. #: " + std::to_string(i) + "\r\n";
        for (int j = 0; j < 49; ++j)
            many += "Field " + std::to_string(j) + ": value\r\n";
    }
    std::string oneLine(8 * 1024 * 1024, 'x');
    // A line with no break, holding "S.O. #:" at offset 100, must come back whole as a one-line
    // notification.
    oneLine.replace(100, 7, "S.O. #:");

    const auto start = std::chrono::steady_clock::now();
    TNotificationSource source(many);
    std::size_t count = 0;
    TNotification n;
    while (!source.Empty()) {
        tv::SplitLastNotification(source, n);
        // Each split must take exactly one 50-line notification starting at its "S.O. #:" line,
        // whatever is left above it.
        ASSERT_EQ(n.lines.size(), 50u);
        ++count;
    }
    EXPECT_EQ(count, 20000u);
    EXPECT_EQ(source.RemainingSize(), 0u);
    // The last split takes the first notification of the text.
    EXPECT_EQ(n.lines.front(), "S.O. #: 0");

    TNotificationSource single(oneLine);
    tv::SplitLastNotification(single, n);
    EXPECT_TRUE(single.Empty());
    ASSERT_EQ(n.lines.size(), 1u);
    EXPECT_EQ(n.lines[0].size(), oneLine.size());
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Generous for sanitizer builds; quadratic re-scanning takes minutes here.
    EXPECT_LT(seconds, 20.0);
}
