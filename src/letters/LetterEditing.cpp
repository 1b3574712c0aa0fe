/*
 * Paragraph commands of the letter editor. Each one acts on every paragraph the cursor's selection
 * touches and runs inside one edit block, so a single undo reverts it. The list command cycles
 * through the styles via nextListStyle, and the indent command shifts first-line indents.
 */
#include "letters/LetterEditing.h"

#include "letters/Rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <algorithm>
#include <vector>

namespace tv {

namespace {

// Runs from the paragraph holding the selection's start to the one holding its end, both included;
// without a selection, that is the cursor's own paragraph.
std::vector<QTextBlock> selectedBlocks(const QTextCursor& cursor)
{
    std::vector<QTextBlock> blocks;
    const QTextDocument* doc = cursor.document();
    QTextBlock block = doc->findBlock(cursor.selectionStart());
    const QTextBlock last = doc->findBlock(cursor.selectionEnd());
    while (block.isValid()) {
        blocks.push_back(block);
        if (block == last)
            break;
        block = block.next();
    }
    return blocks;
}

} // namespace

const std::array<QTextListFormat::Style, 7>& letterListStyles()
{
    static const std::array<QTextListFormat::Style, 7> styles = {
        QTextListFormat::ListStyleUndefined, QTextListFormat::ListDisc,       QTextListFormat::ListDecimal,
        QTextListFormat::ListLowerAlpha,     QTextListFormat::ListUpperAlpha, QTextListFormat::ListLowerRoman,
        QTextListFormat::ListUpperRoman};
    return styles;
}

QTextListFormat::Style nextListStyle(QTextListFormat::Style current)
{
    const auto& styles = letterListStyles();
    const auto it = std::find(styles.begin(), styles.end(), current);
    // A style the cycle does not have (circles from a pasted page) steps to none.
    if (it == styles.end() || it + 1 == styles.end())
        return styles.front();
    return *(it + 1);
}

void stepListStyle(QTextCursor& cursor)
{
    QTextList* current = cursor.currentList();
    const QTextListFormat::Style next =
        nextListStyle(current ? current->format().style() : QTextListFormat::ListStyleUndefined);
    cursor.beginEditBlock();
    // Undefined means leaving the list, so each selected paragraph that is in a list is removed
    // from it one by one.
    if (next == QTextListFormat::ListStyleUndefined) {
        for (const QTextBlock& block : selectedBlocks(cursor)) {
            QTextList* list = block.textList();
            if (!list)
                continue;
            // Leaving a list adds the list's indent to the paragraph's; it had none of its own.
            const int indent = block.blockFormat().indent();
            list->remove(block);
            QTextCursor c(block);
            QTextBlockFormat f = block.blockFormat();
            f.setIndent(indent);
            c.setBlockFormat(f);
        }
    } else {
        QTextListFormat f;
        f.setStyle(next);
        // The new list keeps the indent of the list being restyled, or takes one level when the
        // paragraph had none.
        f.setIndent(current ? current->format().indent() : 1);
        cursor.createList(f);
    }
    cursor.endEditBlock();
}

void indentParagraphs(QTextCursor& cursor, int twips)
{
    cursor.beginEditBlock();
    for (const QTextBlock& block : selectedBlocks(cursor)) {
        QTextBlockFormat f = block.blockFormat();
        // The step is given in twips while the indent is in pixels. An outdent larger than the
        // current indent stops at 0.
        f.setTextIndent(std::max(0.0, f.textIndent() + twips / kTwipsPerPixel));
        QTextCursor(block).setBlockFormat(f);
    }
    cursor.endEditBlock();
}

} // namespace tv
