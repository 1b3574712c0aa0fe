/*
 * Converts between separate lines and the stored form in which each line is followed by CR LF,
 * using the header's forEachTextLine splitter.
 */
#include "core/TextList.h"

namespace tv {

std::vector<std::string> splitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    forEachTextLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

std::string joinTextLines(const std::vector<std::string>& lines)
{
    std::string out;
    for (const auto& l : lines) {
        out += l;
        out += "\r\n";
    }
    return out;
}

std::string normalizeTextLines(std::string text)
{
    // Already every line followed by CR LF: nothing to do (the usual case).
    bool normal = text.empty() || (text.size() >= 2 && text[text.size() - 2] == '\r' && text.back() == '\n');
    // A lone LF, or a CR not followed by LF, marks the text for rewriting; the ++i skips the LF of
    // each pair. "a\r\nb" fails the earlier end test and comes back as "a\r\nb\r\n".
    for (std::size_t i = 0; normal && i < text.size(); ++i) {
        if (text[i] == '\n')
            normal = false;
        else if (text[i] == '\r' && (i + 1 == text.size() || text[++i] != '\n'))
            normal = false;
    }
    if (normal)
        return text;
    std::string out;
    // The extra 2 bytes leave room for the CR LF added after an unterminated last line.
    out.reserve(text.size() + 2);
    forEachTextLine(text, [&out](std::string_view l) {
        out += l;
        out += "\r\n";
    });
    return out;
}

} // namespace tv
