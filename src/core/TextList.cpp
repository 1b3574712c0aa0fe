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

} // namespace tv
