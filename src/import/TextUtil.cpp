/*
 * Implements the byte-level helpers declared in the header: 1-based clipped extraction,
 * case-insensitive search through UpperChar, scanning of trimmed text, and replacing, removing,
 * splitting and joining. Each builds a new value; out-of-range positions clip instead of throwing.
 */
#include "import/TextUtil.h"

#include <algorithm>

namespace tv::importtext {

namespace {
bool isWordEnd(char c)
{
    return c == ' ' || c == ',' || c == '\n' || c == '\0';
}

std::size_t clipPos(std::string_view text, long long pos1)
{
    // Maps a 1-based position to a 0-based offset clamped to [0, size]: pos1 0 or -3 gives 0, and
    // pos1 10 on a 5-byte text gives 5, so the callers' substr never throws.
    if (pos1 < 1)
        return 0;
    return std::min<std::size_t>(static_cast<std::size_t>(pos1 - 1), text.size());
}
} // namespace

std::size_t FindNoCase(std::string_view text, std::string_view needle, std::size_t from)
{
    if (needle.size() > text.size())
        return std::string_view::npos;
    const auto eq = [](char a, char b) { return UpperChar(a) == UpperChar(b); };
    const auto it = std::search(text.begin() + static_cast<std::ptrdiff_t>(std::min(from, text.size())),
                                text.end(), needle.begin(), needle.end(), eq);
    // An empty needle matches at the clipped start, so it yields min(from, size), never npos.
    if (it == text.end() && !needle.empty())
        return std::string_view::npos;
    return static_cast<std::size_t>(it - text.begin());
}

bool Contains(std::string_view text, std::string_view needle)
{
    return text.find(needle) != std::string_view::npos;
}

std::string Copy(std::string_view text, long long pos1, long long count)
{
    if (count <= 0)
        return {};
    const std::size_t start = clipPos(text, pos1);
    // substr also clips the count: Copy("abcdef", 5, 10) starts at offset 4 and gives "ef".
    return std::string(text.substr(start, static_cast<std::size_t>(count)));
}

std::string CopyFrom(std::string_view text, long long pos1)
{
    return std::string(text.substr(clipPos(text, pos1)));
}

std::string WordAt(std::string_view text, long long pos1)
{
    const std::string t = Trim(text);
    std::size_t i = clipPos(t, pos1);
    // Delimiters at the position are skipped first, so in "ab, cd" pos1 3 lands on the comma and
    // the result is "cd".
    while (i < t.size() && isWordEnd(t[i]))
        ++i;
    std::size_t j = i;
    while (j < t.size() && !isWordEnd(t[j]))
        ++j;
    return t.substr(i, j - i);
}

bool IsAllDigits(std::string_view text)
{
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string DigitsAt(std::string_view text, long long pos1)
{
    const std::string t = Trim(text);
    const std::size_t i = clipPos(t, pos1);
    std::size_t j = i;
    // No skipping here: a position on a non-digit or past the end gives an empty string.
    while (j < t.size() && t[j] >= '0' && t[j] <= '9')
        ++j;
    return t.substr(i, j - i);
}

std::string Between(std::string_view text, std::string_view startMarker, std::string_view endMarker)
{
    const std::size_t s = FindNoCase(text, startMarker);
    if (s == std::string_view::npos)
        return {};
    const std::string_view rest = text.substr(s + startMarker.size());
    // The end marker is searched only after the start marker; an empty end marker matches at once
    // and gives an empty result.
    const std::size_t e = FindNoCase(rest, endMarker);
    if (e == std::string_view::npos)
        return {};
    return std::string(rest.substr(0, e));
}

std::string EmailWord(std::string_view text)
{
    std::size_t at = text.find('@');
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = text;
    for (std::size_t sp = rest.find(' '); sp != std::string_view::npos && sp < at; sp = rest.find(' ')) {
        rest.remove_prefix(sp + 1);
        at -= sp + 1;
    }
    return std::string(rest.substr(0, rest.find(' ')));
}

std::string FlattenWhitespace(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c == '\r' || c == '\n' || c == '\t')
            c = ' ';
    return out;
}

std::string StripLineBreaks(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != '\r' && c != '\n' && c != '\t')
            out += c;
    return out;
}

std::string ReplaceChar(std::string_view text, char from, char to)
{
    std::string out(text);
    std::replace(out.begin(), out.end(), from, to);
    return out;
}

std::string ReplaceAll(std::string_view text, std::string_view from, std::string_view to)
{
    // An empty `from` would match at every offset; the guard returns the text unchanged.
    if (from.empty())
        return std::string(text);
    std::string out;
    std::size_t i = 0;
    // Each search resumes after the last match, so overlaps count once: "aaa" with "aa" replaced
    // by "b" gives "ba".
    for (std::size_t p = text.find(from); p != std::string_view::npos; p = text.find(from, i)) {
        out.append(text.substr(i, p - i));
        out.append(to);
        i = p + from.size();
    }
    out.append(text.substr(i));
    return out;
}

std::string RemoveAllNoCase(std::string_view text, std::string_view what)
{
    if (what.empty())
        return std::string(text);
    std::string out;
    std::size_t i = 0;
    // Same resume rule as ReplaceAll, with case-insensitive matching.
    for (std::size_t p = FindNoCase(text, what); p != std::string_view::npos; p = FindNoCase(text, what, i)) {
        out.append(text.substr(i, p - i));
        i = p + what.size();
    }
    out.append(text.substr(i));
    return out;
}

std::string RemoveFirst(std::string_view text, std::string_view what)
{
    const std::size_t p = text.find(what);
    if (p == std::string_view::npos)
        return std::string(text);
    std::string out(text.substr(0, p));
    out.append(text.substr(p + what.size()));
    return out;
}

std::vector<std::string> SplitColumns(std::string_view text, char separator)
{
    std::vector<std::string> columns;
    std::size_t i = 0;
    for (std::size_t p = text.find(separator); p != std::string_view::npos; p = text.find(separator, i)) {
        columns.emplace_back(text.substr(i, p - i));
        i = p + 1;
    }
    // A trailing separator adds no column, but doubled ones do: "a,,b," gives {"a", "", "b"}; an
    // empty text gives none.
    if (i < text.size())
        columns.emplace_back(text.substr(i));
    return columns;
}

std::string JoinLines(const std::vector<std::string>& lines)
{
    std::size_t size = 0;
    // Reserves each line's length plus two bytes for its CR LF.
    for (const auto& l : lines)
        size += l.size() + 2;
    std::string out;
    out.reserve(size);
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

} // namespace tv::importtext
