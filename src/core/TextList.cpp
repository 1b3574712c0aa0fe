#include "core/TextList.h"

namespace tv {

namespace {

// Calls `line` with each line of `text`, without its line end.
template <typename F> void forEachLine(std::string_view text, F line)
{
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t j = i;
        while (j < text.size() && text[j] != '\r' && text[j] != '\n')
            ++j;
        line(text.substr(i, j - i));
        if (j < text.size() && text[j] == '\r')
            ++j;
        if (j < text.size() && text[j] == '\n')
            ++j;
        i = j;
    }
}

} // namespace

std::vector<std::string> splitTextLines(std::string_view text)
{
    std::vector<std::string> lines;
    forEachLine(text, [&lines](std::string_view l) { lines.emplace_back(l); });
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
    for (std::size_t i = 0; normal && i < text.size(); ++i) {
        if (text[i] == '\n')
            normal = false;
        else if (text[i] == '\r' && (i + 1 == text.size() || text[++i] != '\n'))
            normal = false;
    }
    if (normal)
        return text;
    std::string out;
    out.reserve(text.size() + 2);
    forEachLine(text, [&out](std::string_view l) {
        out += l;
        out += "\r\n";
    });
    return out;
}

} // namespace tv
