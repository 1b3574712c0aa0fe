// The editor's paragraph commands: "Bullet" steps through the numbering
// styles, "Indent Paragraph" and "Outdent Paragraph" move the first line.

#include "LettersTestSupport.h"

#include "letters/LetterEditing.h"
#include "letters/Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <gtest/gtest.h>

#include <vector>

using namespace lettertest;

namespace {

// Blocks outside any list report ListStyleUndefined, so "no list" compares like any other style.
QTextListFormat::Style styleOf(const QTextBlock& block)
{
    return block.textList() ? block.textList()->format().style() : QTextListFormat::ListStyleUndefined;
}

} // namespace

TEST(LetterEditing, BulletStepsThroughTheStylesAndBackToNone)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("first\nsecond\nthird"));
    // The cursor sits in the second block only, so its neighbours must stay out of every list.
    QTextCursor c(doc.findBlockByNumber(1));
    const std::vector<QTextListFormat::Style> expected = {
        QTextListFormat::ListDisc,          QTextListFormat::ListDecimal,    QTextListFormat::ListLowerAlpha,
        QTextListFormat::ListUpperAlpha,    QTextListFormat::ListLowerRoman, QTextListFormat::ListUpperRoman,
        QTextListFormat::ListStyleUndefined};
    // Six styles in turn, then the seventh press takes the block out of the list again.
    for (const QTextListFormat::Style style : expected) {
        tv::stepListStyle(c);
        EXPECT_EQ(styleOf(doc.findBlockByNumber(1)), style);
        EXPECT_EQ(styleOf(doc.findBlockByNumber(0)), QTextListFormat::ListStyleUndefined);
        EXPECT_EQ(styleOf(doc.findBlockByNumber(2)), QTextListFormat::ListStyleUndefined);
    }
    // Seven presses: no numbering and no indent left over.
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().indent(), 0);
    EXPECT_EQ(doc.findBlockByNumber(1).blockFormat().leftMargin(), 0);
    // A style outside the cycle, such as circle, steps to no list.
    EXPECT_EQ(tv::nextListStyle(QTextListFormat::ListCircle), QTextListFormat::ListStyleUndefined);
}

TEST(LetterEditing, SelectedParagraphsBecomeOneListCountingFromOne)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("a\nb\nc"));
    QTextCursor c(&doc);
    // The selection covers all three blocks, so one press puts them into a single list.
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tv::stepListStyle(c); // bullets
    tv::stepListStyle(c); // 1 2 3
    QTextList* list = doc.begin().textList();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->count(), 3);
    // Numbering starts at 1 for the first selected block and ends at 3 for the last.
    EXPECT_EQ(list->itemText(doc.begin()), QStringLiteral("1."));
    EXPECT_EQ(list->itemText(doc.lastBlock()), QStringLiteral("3."));

    // Lists made in the editor survive saving as RTF.
    EXPECT_EQ(describe(*readRtfBytes(tv::writeRtf(doc))), describe(doc));
}

TEST(LetterEditing, IndentMovesTheFirstLineByHalfAnInchNeverBelowZero)
{
    QTextDocument doc;
    doc.setPlainText(QStringLiteral("one\ntwo"));
    QTextCursor c(&doc);
    c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    tv::indentParagraphs(c, tv::kIndentStepTwips);
    tv::indentParagraphs(c, tv::kIndentStepTwips);
    // Two steps of half an inch give 96, so each step adds 48 to the first-line indent.
    EXPECT_EQ(doc.begin().blockFormat().textIndent(), 96.0);
    EXPECT_EQ(doc.lastBlock().blockFormat().textIndent(), 96.0);
    const std::string twice = describe(doc);

    QTextCursor second(doc.lastBlock());
    // Three outdents from 96 go to 48, then 0, then stay at 0 instead of going negative.
    for (int i = 0; i < 3; ++i)
        tv::indentParagraphs(second, -tv::kIndentStepTwips);
    EXPECT_EQ(doc.lastBlock().blockFormat().textIndent(), 0.0);
    // Only the cursor's block is outdented; the first block keeps its indent.
    EXPECT_EQ(doc.begin().blockFormat().textIndent(), 96.0);

    // One undo step per command.
    doc.undo();
    // Three undos reach the state after both indents, so the third outdent, clamped at zero, still
    // made one undo step of its own.
    doc.undo();
    doc.undo();
    EXPECT_EQ(describe(doc), twice);
}
