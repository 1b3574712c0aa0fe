#pragma once

#include <QString>

#include <string>
#include <string_view>

namespace tv {

// Texts are kept as the Windows-1252 bytes the database file stores; these
// convert at the edges (GUI, JSON). The five bytes Windows-1252 leaves undefined
// map to the C1 controls of the same value, so every byte string survives a
// round trip.
std::string cp1252ToUtf8(std::string_view bytes);
QString cp1252ToQString(std::string_view bytes);

// Characters with no Windows-1252 byte become '?' unless `ok` is given, in
// which case it is set to false and conversion goes on.
std::string utf8ToCp1252(std::string_view utf8, bool* ok = nullptr);
std::string qStringToCp1252(const QString& text, bool* ok = nullptr);

// Removes bytes up to and including the space (blanks and control characters) at both ends.
std::string Trim(std::string_view text);
std::string_view TrimView(std::string_view text);

// Windows-1252 aware case mapping (ASCII plus the accented letters of the code page).
char UpperChar(char c);
char LowerChar(char c);
std::string UpperCase(std::string_view text);
std::string LowerCase(std::string_view text);

} // namespace tv
