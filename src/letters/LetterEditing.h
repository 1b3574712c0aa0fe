#pragma once

#include <QTextListFormat>

#include <array>

class QTextCursor;

namespace tv {

// The paragraph numbering styles "Bullet" steps through, in order, starting
// and ending with none (ListStyleUndefined).
const std::array<QTextListFormat::Style, 7>& letterListStyles();
QTextListFormat::Style nextListStyle(QTextListFormat::Style current);

// "Bullet": gives the paragraphs of the cursor (its selection) the next style
// after the one of its current paragraph, as a new list that counts from 1;
// after the last style they leave the list and keep their own indent.
void stepListStyle(QTextCursor& cursor);

// "Indent Paragraph" and "Outdent Paragraph": the first-line indent of the
// cursor's paragraphs by half an inch more or less, never below 0.
inline constexpr int kIndentStepTwips = 720;
void indentParagraphs(QTextCursor& cursor, int twips);

} // namespace tv
