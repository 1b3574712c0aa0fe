#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TSharewareApp;

// The fixed lists the dialogs offer and the filters compare against. Customers
// store the plain text, so every comparison with these lists is exact: letter
// case and trailing blanks count ("Iran" is not "Iran ").

// The 237 country names in alphabetical order. Four of them end in a blank
// ("Iran ", "Lao ", "South Georgia ", "Vatican "); databases already hold them
// that way, so the blank stays.
const std::vector<std::string>& CountryNames();

enum class TCountryArrangement
{
    // 13 frequent countries, then all names (so those 13 appear twice).
    FavouritesA,
    // "None", a different 13 frequent countries, then all names.
    FavouritesB,
};

// The entries of a country selection box. Callers add their own extra entries
// (an empty one, "All Countries").
std::vector<std::string> CountrySelectionList(TCountryArrangement arrangement);

// Every country once: the favourites A block, then the rest alphabetically.
std::vector<std::string> CountriesForStatistics();

// The country name for a two-letter code from the lines of "Country Codes.txt"
// ("XX Name": code in columns 1-2, one separator, name from column 4). The first
// line whose code matches wins. Both sides are compared in upper case, so a
// lower-case code found in a notification still resolves.
std::optional<std::string> CountryNameForCode(const std::vector<std::string>& countryCodeLines,
                                              std::string_view code);
std::optional<std::string> CountryNameForCode(const TSharewareApp& application, std::string_view code);

// The 21st registration method: a service known by its web address.
inline constexpr const char* kWebAddressRegistrationService = "BuyNow.example";

// The 32 registration method texts the dialogs offer, in their order.
const std::vector<std::string>& RegistrationMethodNames();

// The two method groups the statistics can leave out. Exact comparison.
bool IsInMethodGroupOne(std::string_view method);
bool IsInMethodGroupTwo(std::string_view method);

// "$", "Euro".
const std::vector<std::string>& CurrencyNames();

// The program's one plausibility test for e-mail addresses: the first "@" is
// not the first character, the text has at least 6 characters, and it holds a
// "." that is not the last character at its first occurrence. Deliberately
// loose: a "." before the "@" counts and blanks are allowed.
bool IsValidEmailAddress(std::string_view text);

} // namespace tv
