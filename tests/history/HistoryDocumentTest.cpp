// The version history document: golden text and HTML documents of a small
// history for each filter, line wrapping at its boundary, equal dates, hostile
// texts in HTML, and that generating changes no stored data.

#include "HistoryTestSupport.h"

#include "CommonTestSupport.h"
#include "history/HistoryDocument.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>

using namespace historytest;
using namespace tv;

namespace {

// One parameterised golden case: the test name, the options handed to BuildHistoryDocument, and
// the expected document as lines without line ends, which crlfLines turns into the CR LF text
// before comparing.
struct GoldenCase
{
    const char* name;
    THistoryDocumentOptions options;
    std::vector<std::string> lines;
};

// gtest prints a parameter through this overload, so a failing case is reported by its name
// instead of a dump of the struct's bytes.
void PrintTo(const GoldenCase& c, std::ostream* os)
{
    *os << c.name;
}

// Flags are positional in the order features, fixed bugs, known bugs, ignore importance zero,
// html; every other field, such as formatDate, keeps the default of THistoryDocumentOptions.
THistoryDocumentOptions options(bool features, bool fixed, bool known, bool ignoreZero, bool html = false)
{
    THistoryDocumentOptions o;
    o.includeFeatures = features;
    o.includeFixedBugs = fixed;
    o.includeKnownBugs = known;
    o.ignoreImportanceZero = ignoreZero;
    o.html = html;
    return o;
}

using Lines = std::vector<std::string>;

// Appends the sections in the order given, so each golden case reads as the list of blocks it
// contains; one section constant can serve several cases.
Lines concat(std::initializer_list<Lines> sections)
{
    Lines out;
    for (const Lines& s : sections)
        out.insert(out.end(), s.begin(), s.end());
    return out;
}

// The sections of the small history's text documents.
const Lines kTitle = {"PocketTally Version History"};
// Each version block opens with two lines holding a single space, then the release line; notes
// follow under their header, one document line per stored line, closed by an empty line.
const Lines kVersion12 = {
    " ", " ", "Release Date:2002-06-30 Version 1.2", "General Notes:", "", "Faster start.", "New icons.", ""};
const Lines kFeatures12 = {"New Features and Changes:", "", "-Tool tips", ""}; // importance 0
const Lines kBugfixes12 = {"Bugfixes:", "", "-Memory leak", ""};
// A version without notes gets no "General Notes:" header at all, only its release line and one
// empty line.
const Lines kVersion11 = {" ", " ", "Release Date:2002-01-15 Version 1.1", ""}; // no notes
const Lines kFeatures11 = {"New Features and Changes:", "", "-Export to CSV", "with headers", ""};
// Most important first, equal importance in stored order.
const Lines kBugfixes11 = {"Bugfixes:", "", "-Lost settings", "", "-Crash on start", ""};
// Kept importance-zero entries sort after the others, so the typo follows both fixes of 1.1.
const Lines kBugfixes11WithZero = {"Bugfixes:",       "", "-Lost settings",         "",
                                   "-Crash on start", "", "-Typo in the about box", ""};
const Lines kVersion10 = {
    " ", " ", "Release Date:2001-05-01 Version 1.0", "General Notes:", "", "First release.", ""};
// No trailing empty line; the open change request and the entry fixed in a
// version no item has appear nowhere.
const Lines kKnown = {"These are the known issues that have not been fixed yet:", "", "-Slow when printing"};
const Lines kKnownWithZero = {"These are the known issues that have not been fixed yet:", "",
                              "-Slow when printing", "", "-Wrong colour"};

// The Defaults case shows that default options include features, fixed and known bugs but drop
// importance-zero entries: kFeatures12 is missing and the plain kBugfixes11 and kKnown are used.
// The Html case has the same content; in it note lines join with <br>, entry lines with <BR>
// inside <LI>, a version without notes leaves a bare "<P>", and the known-issues list has no empty
// line before </UL>.
const GoldenCase kGoldenCases[] = {
    {"Defaults", THistoryDocumentOptions{},
     concat({kTitle, kVersion12, kBugfixes12, kVersion11, kFeatures11, kBugfixes11, kVersion10, kKnown})},
    {"KeepImportanceZero", options(true, true, true, false),
     concat({kTitle, kVersion12, kFeatures12, kBugfixes12, kVersion11, kFeatures11, kBugfixes11WithZero,
             kVersion10, kKnownWithZero})},
    {"FixedBugsOnly", options(false, true, false, true),
     concat({kTitle, kVersion12, kBugfixes12, kVersion11, kBugfixes11, kVersion10})},
    {"FeaturesAndKnownBugs", options(true, false, true, false),
     concat({kTitle, kVersion12, kFeatures12, kVersion11, kFeatures11, kVersion10, kKnownWithZero})},
    {"VersionsOnly", options(false, false, false, true),
     concat({kTitle, kVersion12, kVersion11, kVersion10})},
    {"Html",
     options(true, true, true, true, true),
     {"<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0 Transitional//EN\"><html><head>\t<title>Version ",
      "History</title></head><body>",
      "<h3>",
      "PocketTally Version History",
      "</h3>",
      " ",
      " ",
      "<P><h4>",
      "Release Date:2002-06-30 Version 1.2",
      "</h4>",
      "<P><h4>",
      "General Notes:",
      "</h4><P>",
      "",
      "Faster start.<br>New icons.",
      "",
      "<P><h4>",
      "Bugfixes:",
      "</h4><P><UL>",
      "",
      "<LI>Memory leak</LI>",
      "</UL>",
      "",
      " ",
      " ",
      "<P><h4>",
      "Release Date:2002-01-15 Version 1.1",
      "</h4>",
      "<P>",
      "",
      "<P><h4>",
      "New Features and Changes:",
      "</h4><P><UL>",
      "",
      "<LI>Export to CSV<BR>with headers</LI>",
      "</UL>",
      "",
      "<P><h4>",
      "Bugfixes:",
      "</h4><P><UL>",
      "",
      "<LI>Lost settings</LI>",
      "",
      "<LI>Crash on start</LI>",
      "</UL>",
      "",
      " ",
      " ",
      "<P><h4>",
      "Release Date:2001-05-01 Version 1.0",
      "</h4>",
      "<P><h4>",
      "General Notes:",
      "</h4><P>",
      "",
      "First release.",
      "",
      "<P><h4>",
      "These are the known issues that have not been fixed yet:",
      "</h4><P><UL>",
      "",
      "<LI>Slow when printing</LI>",
      "</UL>",
      "</body></html>"}},
};

// An empty fixture is enough; TEST_P only needs a suite type that carries the parameter.
class HistoryDocumentGolden : public ::testing::TestWithParam<GoldenCase>
{
};

TEST_P(HistoryDocumentGolden, MatchesTheGoldenDocument)
{
    // Each case builds its own list, so no case sees changes made by another.
    const auto list = makeList();
    const TSharewareApp& app = addSmallHistory(*list);
    EXPECT_EQ(BuildHistoryDocument(app, GetParam().options), crlfLines(GetParam().lines));
}

INSTANTIATE_TEST_SUITE_P(SmallHistory, HistoryDocumentGolden, ::testing::ValuesIn(kGoldenCases), CaseName());

TEST(HistoryDocument, WithoutItemsHoldsTheTitleAndTheKnownBugs)
{
    const auto list = makeList();
    TSharewareApp& app = *list->AddApplication("Empty");
    // With no items and no entries only the title line is written, still ended by CR LF.
    EXPECT_EQ(BuildHistoryDocument(app, {}), "Empty Version History\r\n");
    addEntry(app, TBug::kBug, kNoneYet, 1, "Open");
    // Only the open bug is listed under known issues; the open change request does not appear.
    addEntry(app, TBug::kChangeRequest, kNoneYet, 1, "Wish");
    EXPECT_EQ(BuildHistoryDocument(app, {}),
              crlfLines({"Empty Version History",
                         "These are the known issues that have not been fixed yet:", "", "-Open"}));
}

// 2.0a and 2.0b share a release date, and the current version of the two is listed first, followed
// by the other and then the older 2.0.
TEST(HistoryDocument, EqualDatesListTheCurrentVersionFirst)
{
    const auto list = makeList();
    TSharewareApp& app = *list->AddApplication("Twins");
    addItem(app, "2.0", 2003, 3, 3);
    addItem(app, "2.0a", 2004, 4, 4);
    addItem(app, "2.0b", 2004, 4, 4);
    // Equal importance keeps the order of entry.
    addEntry(app, TBug::kBug, "2.0b", 2, "first entered");
    // Both entries have importance 2, so their order in the output can only come from the order in
    // which they were entered.
    addEntry(app, TBug::kBug, "2.0b", 2, "second entered");
    // This guards the premise: if the current version were 2.0b, the expected order would no
    // longer test how equal dates are ordered.
    ASSERT_EQ(app.CurrentVersion(), "2.0a");
    EXPECT_EQ(BuildHistoryDocument(app, options(false, true, false, true)),
              crlfLines({"Twins Version History", " ", " ", "Release Date:2004-04-04 Version 2.0a", "", " ",
                         " ", "Release Date:2004-04-04 Version 2.0b", "", "Bugfixes:", "", "-first entered",
                         "", "-second entered", "", " ", " ", "Release Date:2003-03-03 Version 2.0", ""}));
}

// A lone LF, a lone CR and a CR LF each end exactly one line, in notes and in entries alike.
TEST(HistoryDocument, LoneLineFeedsAndCarriageReturnsBreakLines)
{
    const auto list = makeList();
    TSharewareApp& app = *list->AddApplication("Breaks");
    addItem(app, "1.0", 2001, 1, 1, "unix\nmac\rwindows\r\nend");
    addEntry(app, TBug::kBug, "1.0", 1, "one\ntwo\rthree");
    EXPECT_EQ(BuildHistoryDocument(app, options(true, true, false, true)),
              crlfLines({"Breaks Version History", " ", " ", "Release Date:2001-01-01 Version 1.0",
                         "General Notes:", "", "unix", "mac", "windows", "end", "", "Bugfixes:", "", "-one",
                         "two", "three", ""}));
    const std::string html = BuildHistoryDocument(app, options(true, true, false, true, true));
    // In HTML the same breaks become <br> between note lines and <BR> inside an entry's <LI>.
    EXPECT_NE(html.find("\r\nunix<br>mac<br>windows<br>end\r\n"), std::string::npos) << html;
    EXPECT_NE(html.find("\r\n<LI>one<BR>two<BR>three</LI>\r\n"), std::string::npos) << html;
}

// Escaping covers the application name, the version, the notes and the entry text. & < > " '
// become entities, and bytes above 0x7F become numeric references: \xe9 gives &#233;, \x80 gives
// &#8364;, and \x93 and \x94 give &#8220; and &#8221;.
TEST(HistoryDocument, HtmlEscapesEveryTextOfTheUserAndWritesOnlyAscii)
{
    const auto list = makeList();
    TSharewareApp& app = *list->AddApplication("A&B <Tools>");
    addItem(app, "1.0\"beta'", 2001, 1, 1, "<script>\"x\"</script>\r\nCaf\xe9 \x80");
    // The entry text tries to close the <LI> early; escaped, it stays inside the one list item.
    addEntry(app, TBug::kChangeRequest, "1.0\"beta'", 1, "</LI><b>bold</b> & \x93quoted\x94");
    const std::string html = BuildHistoryDocument(app, options(true, true, true, true, true));
    EXPECT_NE(html.find("\r\nA&amp;B &lt;Tools&gt; Version History\r\n"), std::string::npos) << html;
    EXPECT_NE(html.find("\r\nRelease Date:2001-01-01 Version 1.0&quot;beta&#39;\r\n"), std::string::npos)
        << html;
    EXPECT_NE(html.find("\r\n&lt;script&gt;&quot;x&quot;&lt;/script&gt;<br>Caf&#233; &#8364;\r\n"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("\r\n<LI>&lt;/LI&gt;&lt;b&gt;bold&lt;/b&gt; &amp; &#8220;quoted&#8221;</LI>\r\n"),
              std::string::npos)
        << html;
    EXPECT_EQ(html.find("<script"), std::string::npos);
    // Every byte must be below 0x80, so the HTML is readable whatever charset a reader assumes.
    for (char c : html)
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << html;
    // Plain text keeps the bytes as they are.
    const std::string text = BuildHistoryDocument(app, {});
    // The plain-text document writes no escapes and converts no bytes.
    EXPECT_NE(text.find("\r\n<script>\"x\"</script>\r\nCaf\xe9 \x80\r\n"), std::string::npos) << text;
}

// A worked case: spaces fall at indexes 9, 19, … 59, 69. The space at index 59 is the 60th
// character and does not break, so the first break comes after index 69, giving 70 characters. The
// remaining 60 characters end in a space that is exactly the 60th, so they stay whole.
TEST(HistoryDocument, LongLinesBreakAfterTheFirstSpacePastColumn60)
{
    const auto list = makeList();
    TSharewareApp& app = *list->AddApplication("Wrap");
    // 130 characters: words of nine letters and a space.
    std::string notes;
    while (notes.size() < 130)
        notes += "abcdefghi ";
    // Thirteen ten-character words fill exactly 130 characters, so the text ends in a space.
    notes.resize(130);
    addItem(app, "1.0", 2001, 1, 1, notes);
    const std::string expected =
        crlfLines({"Wrap Version History", " ", " ", "Release Date:2001-01-01 Version 1.0",
                   "General Notes:", "", notes.substr(0, 70), notes.substr(70, 60), ""});
    EXPECT_EQ(BuildHistoryDocument(app, {}), expected);
}

TEST(HistoryDocument, GeneratingChangesNoStoredData)
{
    const auto list = makeList();
    addSmallHistory(*list);
    // Serialising the whole list before and after catches any change that generating might make,
    // in any record.
    const std::string before = tvtest::serialize(*list);
    const TSharewareApp& app = *list->GetApplication(0);
    BuildHistoryDocument(app, {});
    BuildHistoryDocument(app, options(true, true, true, false, true));
    EXPECT_EQ(tvtest::serialize(*list), before);
    // Building the document must also leave the current version as it was.
    EXPECT_EQ(app.CurrentVersion(), "1.2");
}

// Whatever formatDate returns is escaped in HTML like user text: < > and \xe9 become entities.
TEST(HistoryDocument, ReleaseDatesInTheCallersFormat)
{
    const auto list = makeList();
    TSharewareApp& app = *list->AddApplication("Dates");
    addItem(app, "1.0", 2001, 5, 1);
    THistoryDocumentOptions o = options(false, false, false, true, true);
    // The callback gets the raw day value; for 2001-05-01 the expected text shows 37012.
    o.formatDate = [](TDay d) { return "<" + std::to_string(d) + "\xe9>"; };
    EXPECT_NE(BuildHistoryDocument(app, o).find("Release Date:&lt;37012&#233;&gt; Version 1.0"),
              std::string::npos);
}

struct WrapCase
{
    const char* name;
    std::string line;
    std::vector<std::string> parts;
};

void PrintTo(const WrapCase& c, std::ostream* os)
{
    *os << c.name;
}

// Runs of 59 and 60 letters put a space at exactly the 60th or the 61st character.
const std::string k59(59, 'a');
const std::string k60(60, 'a');

// The rule: break after the first space that is the 61st character or later, keeping the space on
// the first part. Spaces before that never break, and a line with no such space stays whole. A
// trailing space yields no empty part, and the rest is wrapped again by the same rule. In
// RestIsWrappedAgain the spaces are 62nd in each piece, so three parts result. In TagsCount, 4 tag
// characters plus 56 letters put the space 61st.
const WrapCase kWrapCases[] = {
    {"ShortLine", "a b c", {"a b c"}},
    {"SpaceIsThe60thCharacter", k59 + " bbb", {k59 + " bbb"}},
    {"SpaceIsThe61stCharacter", k60 + " bbb", {k60 + " ", "bbb"}},
    {"SpacesOnlyBefore61", "a " + k60, {"a " + k60}},
    {"NoSpaceAtAll", k60 + k60, {k60 + k60}},
    {"TrailingSpaceBreaksNothingOff", k60 + " ", {k60 + " "}},
    {"RestIsWrappedAgain", k60 + "x " + k60 + "y z", {k60 + "x ", k60 + "y ", "z"}},
    // Without its tag the space would stand at column 57.
    {"TagsCount",
     "<LI>" + std::string(56, 'a') + " b c</LI>",
     {"<LI>" + std::string(56, 'a') + " ", "b c</LI>"}},
};

class HistoryLineWrap : public ::testing::TestWithParam<WrapCase>
{
};

TEST_P(HistoryLineWrap, BreaksAfterTheFirstSpacePastColumn60)
{
    // The parts are copied into a vector, so the test only relies on the result being iterable.
    const auto parts = WrapHistoryLine(GetParam().line);
    EXPECT_EQ(std::vector<std::string>(parts.begin(), parts.end()), GetParam().parts);
}

INSTANTIATE_TEST_SUITE_P(Lines, HistoryLineWrap, ::testing::ValuesIn(kWrapCases), CaseName());

} // namespace
