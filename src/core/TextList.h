#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tv {

// A list of text lines stored as one text: every line followed by CR LF.
// Splitting accepts CR LF, a lone CR or a lone LF as a line end; a final line
// end does not start another (empty) line.
std::vector<std::string> splitTextLines(std::string_view text);
std::string joinTextLines(const std::vector<std::string>& lines);
// joinTextLines(splitTextLines(text)) in one pass; a text already in that form
// comes back as it is.
std::string normalizeTextLines(std::string text);

} // namespace tv
