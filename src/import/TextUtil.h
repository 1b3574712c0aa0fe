#pragma once

#include "core/Cp1252.h" // the case mapping

#include <string>
#include <string_view>
#include <vector>

// Small text helpers shared by the notification readers. Texts are
// Windows-1252 bytes; positions given as "pos1" count from 1 like the
// notification layouts they describe.
namespace tv::importtext {

using tv::LowerCase;
using tv::LowerChar;
using tv::Trim;
using tv::UpperCase;
using tv::UpperChar;

// Byte offset of `needle` in `text` ignoring letter case, or npos.
std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from = 0);

bool Contains(std::string_view text, std::string_view needle);

// The characters from 1-based `pos1`, at most `count` of them; out-of-range parts are clipped.
std::string Copy(std::string_view text, long long pos1, long long count);

// Everything from 1-based `pos1` to the end (clipped).
std::string CopyFrom(std::string_view text, long long pos1);

// The word at 1-based `pos1` of the trimmed text; words end at space, comma, LF or NUL.
std::string WordAt(std::string_view text, long long pos1);

// True when the text is not empty and holds digits only.
bool IsAllDigits(std::string_view text);

// The digits of the trimmed text from 1-based `pos1` on, up to the first non-digit.
std::string DigitsAt(std::string_view text, long long pos1);

// The text between the first `startMarker` and the next `endMarker` (both ignoring case); empty if either is
// missing.
std::string Between(std::string_view text, std::string_view startMarker, std::string_view endMarker);

// The word that holds the first "@" (leading words before it dropped); empty without "@".
std::string EmailWord(std::string_view text);

// Every CR, LF and TAB becomes a space.
std::string FlattenWhitespace(std::string_view text);

// Removes every LF, TAB and CR.
std::string StripLineBreaks(std::string_view text);

// Every `from` becomes `to`.
std::string ReplaceChar(std::string_view text, char from, char to);

// Replaces every occurrence of `from` in one left-to-right pass (replacements are not rescanned).
std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to);

// Removes every occurrence of `what`, ignoring letter case.
std::string RemoveAllNoCase(std::string_view text, std::string_view what);

// Removes the first occurrence of `what` (case-sensitive), if any.
std::string RemoveFirst(std::string_view text, std::string_view what);

// Pieces between separators; the piece after the last separator only when not empty.
std::vector<std::string> SplitColumns(std::string_view text, char separator);

// Each line followed by CR LF, as a notification's text is built.
std::string JoinLines(const std::vector<std::string>& lines);

} // namespace tv::importtext
