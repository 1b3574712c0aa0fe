/*
 * Checks the tv::importtext helpers the import code reads fields with: trimming, taking a word or
 * digit run at a 1-based position in trimmed text, cutting text between markers, finding the word
 * with an @, whitespace flattening, column splitting and case mapping.
 */
#include "import/TextUtil.h"

#include <gtest/gtest.h>

using namespace tv::importtext;

TEST(ImportTextUtil, TrimRemovesSpacesAndControlsButKeepsHighBytes)
{
    // Trim drops spaces and control bytes such as \x01 at both ends.
    EXPECT_EQ(Trim(" \t\r\n abc \x01"), "abc");
    EXPECT_EQ(Trim("\xA0x\xE9"), "\xA0x\xE9"); // no-break space and é are text
    EXPECT_EQ(Trim("   "), "");
}

TEST(ImportTextUtil, WordAtSkipsSeparatorsFromThePosition)
{
    struct Case
    {
        const char* text;
        long long pos;
        const char* word;
    } cases[] = {
        {"  Springfield, IL 62701 ", 1, "Springfield"}, // position counts in the trimmed text
        {"Springfield, IL 62701", 12, "IL"},            // from the comma on
        {"Springfield, IL 62701", 14, "IL"},
        {"Springfield, IL 62701", 15, "L"},
        {"a,,, ,b", 2, "b"},
        {"one\ntwo", 4, "two"},
        {"abc", 9, ""},
        {"", 1, ""},
    };
    // Positions are 1-based in the trimmed text. In "Springfield, IL 62701", position 12 is the
    // comma, and separators are skipped to "IL". Position 15 falls inside the word, so only the
    // rest, "L", comes back. A position past the end gives an empty word.
    for (const Case& c : cases)
        EXPECT_EQ(WordAt(c.text, c.pos), c.word) << c.text << " @" << c.pos;
}

TEST(ImportTextUtil, DigitsAndDigitRuns)
{
    EXPECT_TRUE(IsAllDigits("0123456789"));
    EXPECT_FALSE(IsAllDigits(""));
    EXPECT_FALSE(IsAllDigits("12a"));
    EXPECT_FALSE(IsAllDigits(" 12"));
    EXPECT_EQ(DigitsAt(" Mar 05, 2002", 5), "05"); // trimmed first
    EXPECT_EQ(DigitsAt("Mar 5, 2002", 8), "2002");
    // Unlike WordAt, DigitsAt skips nothing, so the "M" at position 1 gives an empty run.
    EXPECT_EQ(DigitsAt("Mar 5, 2002", 1), "");
}

TEST(ImportTextUtil, BetweenIgnoresCaseAndNeedsBothMarkers)
{
    // The text between the first start marker and the next end marker comes back untrimmed, so the
    // space before "(us)" and the \r before "\n" stay.
    EXPECT_EQ(Between("Total: $19.95 (us) incl.", "$", "(US)"), "19.95 ");
    EXPECT_EQ(Between("x MAILTO:a@b.com\r\ny", "mailto:", "\n"), "a@b.com\r");
    EXPECT_EQ(Between("no start here", "[", "]"), "");
    EXPECT_EQ(Between("[open only", "[", "]"), "");
    // The end marker is looked for after the start marker only.
    EXPECT_EQ(Between("] first [then] ", "[", "]"), "then");
}

TEST(ImportTextUtil, EmailWordFindsTheWordWithTheAt)
{
    // The whole word around the @ comes back, brackets included, and runs of spaces only separate
    // words.
    EXPECT_EQ(EmailWord("John Smith (john@example.com) paid"), "(john@example.com)");
    EXPECT_EQ(EmailWord("john@example.com"), "john@example.com");
    EXPECT_EQ(EmailWord("Customer John  Smith  john@example.com  Ship"), "john@example.com");
    EXPECT_EQ(EmailWord("no address here"), "");
}

TEST(ImportTextUtil, FlattenStripAndReplace)
{
    // FlattenWhitespace makes each \r, \n and \t one space, while StripLineBreaks drops all three
    // and keeps spaces.
    EXPECT_EQ(FlattenWhitespace("a\r\nb\tc"), "a  b c");
    EXPECT_EQ(StripLineBreaks("a\r\nb\tc d"), "abc d");
    EXPECT_EQ(ReplaceChar("(x)", '(', ' '), " x)");
    EXPECT_EQ(ReplaceAll("IP ADDRESS: 1 / IP ADDRESS", "IP ADDRESS", "IP"), "IP: 1 / IP");
    EXPECT_EQ(RemoveAllNoCase("a<br>b<BR>c<p>", "<BR>"), "abc<p>");
}

TEST(ImportTextUtil, SplitColumnsDropsOnlyAnEmptyLastPiece)
{
    using V = std::vector<std::string>;
    EXPECT_EQ(SplitColumns("a;b;;d", ';'), (V{"a", "b", "", "d"}));
    // Empty pieces at the start or in the middle are kept; only an empty last piece is dropped, so
    // empty text gives no columns.
    EXPECT_EQ(SplitColumns("a;b;", ';'), (V{"a", "b"}));
    EXPECT_EQ(SplitColumns(";a", ';'), (V{"", "a"}));
    EXPECT_EQ(SplitColumns("", ';'), V{});
    EXPECT_EQ(SplitColumns("whole", ';'), V{"whole"});
}

TEST(ImportTextUtil, CaseMappingCoversWindows1252Letters)
{
    EXPECT_EQ(UpperCase("j\xF6rg \x9A\xFF"), "J\xD6RG \x8A\x9F");
    EXPECT_EQ(LowerCase("J\xD6RG \xD7\xDF"), "j\xF6rg \xD7\xDF"); // × and ß have no other case
    // FindNoCase returns a 0-based offset, unlike the 1-based positions of WordAt and DigitsAt.
    EXPECT_EQ(FindNoCase("Billing INFORMATION", "information"), 8u);
}
