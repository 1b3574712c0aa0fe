#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// A list of text lines stored as one text: every line followed by CR LF.
// Splitting accepts CR LF, a lone CR or a lone LF as a line end; a final line
// end does not start another (empty) line.
std::vector<std::string> splitTextLines(std::string_view text);
// Calls f with each line splitTextLines would give, without copying.
template <typename F> void forEachTextLine(std::string_view text, F f)
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n')
            ++j;
        f(text.substr(i, j - i));
        if (j < text.size() && text[j] == '\r')
            ++j;
        if (j < text.size() && text[j] == '\n')
            ++j;
        i = j;
    }
}
std::string joinTextLines(const std::vector<std::string>& lines);
// joinTextLines(splitTextLines(text)) in one pass; a text already in that form
// comes back as it is.
std::string normalizeTextLines(std::string text);

} // namespace tv
