/*
 * Holds the program's fixed reference lists (countries, registration methods, currencies) as
 * function-local statics built on first call, and derives the country selection and statistics
 * lists from them by putting a block of favourites in front. Country codes resolve by scanning
 * caller-supplied "XX Name" lines with an ASCII-only upper-case fold. The method-group tests and
 * the e-mail test are stateless lookups or position checks. The returned lists are never changed
 * after they are built, so references to them stay valid until the program ends.
 */
#include "core/ReferenceLists.h"

#include "core/Money.h"
#include "core/SharewareApp.h"

#include <algorithm>
#include <array>

namespace tv {

namespace {

// Favourites block A: 13 names, each spelled exactly as in CountryNames(), which lets
// CountriesForStatistics drop them from the alphabetical part without leaving duplicates.
constexpr std::array<std::string_view, 13> kFavouritesA = {
    "United States", "Canada", "United Kingdom", "Germany", "Sweden",    "Switzerland", "Austria",
    "France",        "Italy",  "Spain",          "Denmark", "Australia", "Brazil",
};

// Twelve names that follow "None" in the FavouritesB arrangement, in an order of their own;
// compared with block A, Switzerland and Austria are absent and Netherlands is added.
constexpr std::array<std::string_view, 12> kFavouritesB = {
    "United States", "Canada", "United Kingdom", "Germany", "France",  "Spain",
    "Brazil",        "Italy",  "Australia",      "Sweden",  "Denmark", "Netherlands",
};

// Compared by exact text in IsInMethodGroupOne.
constexpr std::array<std::string_view, 2> kMethodGroupOne = {"GetSoftware", "Software Library"};

// Compared by exact text in IsInMethodGroupTwo.
constexpr std::array<std::string_view, 9> kMethodGroupTwo = {
    "ShareIt", "PSL", "Netsales", "Qwerks", "ClickBank", "ESellerate", "PrismComm", "Ziegler", "PayPal",
};

// Linear search, which is enough for lists of at most 13 entries; string_view equality makes case
// and trailing blanks count.
template <std::size_t N> bool contains(const std::array<std::string_view, N>& list, std::string_view text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

// Locale-independent ASCII upper case: only 'a' to 'z' change, and every other byte, including
// Windows-1252 letters, passes unchanged.
char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

} // namespace

// Built once on the first call; later calls return the same object.
const std::vector<std::string>& CountryNames()
{
    static const std::vector<std::string> names = {
        "Afghanistan",
        "Albania",
        "Algeria",
        "American Samoa",
        "Andorra",
        "Angola",
        "Anguilla",
        "Antarctica",
        "Antigua And Barbuda",
        "Argentina",
        "Armenia",
        "Aruba",
        "Australia",
        "Austria",
        "Azerbaijan",
        "Bahamas",
        "Bahrain",
        "Bangladesh",
        "Barbados",
        "Belarus",
        "Belgium",
        "Belize",
        "Benin",
        "Bermuda",
        "Bhutan",
        "Bolivia",
        "Bosnia And Herzegowina",
        "Botswana",
        "Bouvet Island",
        "Brazil",
        "British Indian Ocean Territory",
        "Brunei Darussalam",
        "Bulgaria",
        "Burkina Faso",
        "Burundi",
        "Cambodia",
        "Cameroon",
        "Canada",
        "Cape Verde",
        "Cayman Islands",
        "Central African Republic",
        "Chad",
        "Chile",
        "China",
        "Christmas Island",
        "Cocos (Keeling) Islands",
        "Colombia",
        "Comoros",
        "Congo",
        "Cook Islands",
        "Costa Rica",
        "Cote D'ivoire",
        "Croatia",
        "Cuba",
        "Cyprus",
        "Czech Republic",
        "Denmark",
        "Djibouti",
        "Dominica",
        "Dominican Republic",
        "East Timor",
        "Ecuador",
        "Egypt",
        "El Salvador",
        "Equatorial Guinea",
        "Eritrea",
        "Estonia",
        "Ethiopia",
        "Falkland Islands",
        "Faroe Islands",
        "Fiji",
        "Finland",
        "France",
        "French Guiana",
        "French Polynesia",
        "French Southern Territories",
        "Gabon",
        "Gambia",
        "Georgia",
        "Germany",
        "Ghana",
        "Gibraltar",
        "Greece",
        "Greenland",
        "Grenada",
        "Guadeloupe",
        "Guam",
        "Guatemala",
        "Guinea",
        "Guinea-Bissau",
        "Guyana",
        "Haiti",
        "Heard And Mc Donald Islands",
        "Honduras",
        "Hong Kong",
        "Hungary",
        "Iceland",
        "India",
        "Indonesia",
        "Iran ",
        "Iraq",
        "Ireland",
        "Israel",
        "Italy",
        "Jamaica",
        "Japan",
        "Jordan",
        "Kazakhstan",
        "Kenya",
        "Kiribati",
        "Korea, North",
        "Korea, South",
        "Kuwait",
        "Kyrgyzstan",
        "Lao ",
        "Latvia",
        "Lebanon",
        "Lesotho",
        "Liberia",
        "Libyan Arab Jamahiriya",
        "Liechtenstein",
        "Lithuania",
        "Luxembourg",
        "Macau",
        "Macedonia",
        "Madagascar",
        "Malawi",
        "Malaysia",
        "Maldives",
        "Mali",
        "Malta",
        "Marshall Islands",
        "Martinique",
        "Mauritania",
        "Mauritius",
        "Mayotte",
        "Mexico",
        "Micronesia",
        "Moldova, Republic Of",
        "Monaco",
        "Mongolia",
        "Montserrat",
        "Morocco",
        "Mozambique",
        "Myanmar",
        "Namibia",
        "Nauru",
        "Nepal",
        "Netherlands",
        "Netherlands Antilles",
        "New Caledonia",
        "New Zealand",
        "Nicaragua",
        "Niger",
        "Nigeria",
        "Niue",
        "Norfolk Island",
        "Northern Mariana Islands",
        "Norway",
        "Oman",
        "Pakistan",
        "Palau",
        "Panama",
        "Papua New Guinea",
        "Paraguay",
        "Peru",
        "Philippines",
        "Pitcairn",
        "Poland",
        "Portugal",
        "Puerto Rico",
        "Qatar",
        "Reunion",
        "Romania",
        "Russian Federation",
        "Rwanda",
        "Saint Kitts And Nevis",
        "Saint Lucia",
        "Saint Vincent And The Grenadines",
        "Samoa",
        "San Marino",
        "Sao Tome And Principe",
        "Saudi Arabia",
        "Senegal",
        "Seychelles",
        "Sierra Leone",
        "Singapore",
        "Slovakia",
        "Slovenia",
        "Solomon Islands",
        "Somalia",
        "South Africa",
        "South Georgia ",
        "Spain",
        "Sri Lanka",
        "St. Helena",
        "St. Pierre And Miquelon",
        "Sudan",
        "Suriname",
        "Svalbard And Jan Mayen Islands",
        "Swaziland",
        "Sweden",
        "Switzerland",
        "Syrian Arab Republic",
        "Taiwan",
        "Tajikistan",
        "Tanzania",
        "Thailand",
        "Togo",
        "Tokelau",
        "Tonga",
        "Trinidad And Tobago",
        "Tunisia",
        "Turkey",
        "Turkmenistan",
        "Turks And Caicos Islands",
        "Tuvalu",
        "Uganda",
        "Ukraine",
        "United Arab Emirates",
        "United Kingdom",
        "United States",
        "United States Minor Outlying Islands",
        "Uruguay",
        "Uzbekistan",
        "Vanuatu",
        "Vatican ",
        "Venezuela",
        "Viet Nam",
        "Virgin Islands (British)",
        "Virgin Islands (U.S.)",
        "Wallis And Futuna Islands",
        "Western Sahara",
        "Yemen",
        "Yugoslavia",
        "Zambia",
        "Zimbabwe",
    };
    return names;
}

// Either arrangement puts 13 entries in front of the full alphabetical list: FavouritesA gives its
// 13 favourites, FavouritesB gives "None" plus 12 favourites, so in FavouritesB the first
// favourite sits at index 1.
std::vector<std::string> CountrySelectionList(TCountryArrangement arrangement)
{
    const std::vector<std::string>& all = CountryNames();
    std::vector<std::string> list;
    // The 14 extra slots cover the largest prefix (13 entries) with one to spare, so neither
    // branch reallocates while the list is filled.
    list.reserve(all.size() + 14);
    if (arrangement == TCountryArrangement::FavouritesA) {
        list.assign(kFavouritesA.begin(), kFavouritesA.end());
    } else {
        list.emplace_back("None");
        list.insert(list.end(), kFavouritesB.begin(), kFavouritesB.end());
    }
    // Every name follows the prefix, so each favourite appears a second time at its alphabetical
    // place.
    list.insert(list.end(), all.begin(), all.end());
    return list;
}

// Each country appears exactly once: block A first in its own order, then every other name in
// alphabetical order.
std::vector<std::string> CountriesForStatistics()
{
    std::vector<std::string> list(kFavouritesA.begin(), kFavouritesA.end());
    // Exact comparison, so only names spelled as in block A are skipped.
    for (const std::string& name : CountryNames())
        if (!contains(kFavouritesA, name))
            list.push_back(name);
    return list;
}

std::optional<std::string> CountryNameForCode(const std::vector<std::string>& countryCodeLines,
                                              std::string_view code)
{
    // Only a code of exactly two characters is looked up; "", "U" or "USA" return nullopt without
    // scanning.
    if (code.size() != 2)
        return std::nullopt;
    for (const std::string& line : countryCodeLines) {
        // A line needs at least the two code characters and the separator; a line of exactly 3
        // characters that matches yields an empty name.
        if (line.size() < 3)
            continue;
        // Both sides are folded to upper case, so code "de" matches the line "DE Germany";
        // substr(3) skips the separator whatever character it is and returns "Germany".
        if (upper(line[0]) == upper(code[0]) && upper(line[1]) == upper(code[1]))
            return line.substr(3);
    }
    return std::nullopt;
}

std::optional<std::string> CountryNameForCode(const TSharewareApp& application, std::string_view code)
{
    // Uses the code lines the application holds.
    return CountryNameForCode(application.CountryCodes(), code);
}

const std::vector<std::string>& RegistrationMethodNames()
{
    // Order matters to the dialogs that offer these texts: index 20, the 21st entry, is
    // kWebAddressRegistrationService.
    static const std::vector<std::string> names = {
        "Credit Card",
        "Snail Mail - Cash",
        "Snail Mail - Check",
        "Purchase Order",
        "WireTransfer",
        "Register Now",
        "ShareIt",
        "RegNet",
        "RegSoft",
        "DigiBuy",
        "Kagi",
        "PayPal",
        "Netsales",
        "PSL",
        "Qwerks",
        "Shopthings",
        "NorthStar Solutions",
        "SWReg",
        "GetSoftware",
        "Yaskifo",
        kWebAddressRegistrationService,
        "Software Library",
        "Celexis",
        "PocketGear",
        "ClickBank",
        "Handango",
        "BernardDG",
        "Mystik Media",
        "PrismComm",
        "Ziegler",
        "Custom System",
        "Other",
    };
    return names;
}

bool IsInMethodGroupOne(std::string_view method)
{
    return contains(kMethodGroupOne, method);
}

bool IsInMethodGroupTwo(std::string_view method)
{
    return contains(kMethodGroupTwo, method);
}

const std::vector<std::string>& CurrencyNames()
{
    // Both texts come from the Money.h constants, so this list matches the stored currency texts
    // exactly.
    static const std::vector<std::string> names = {kCurrencyDollar, kCurrencyEuro};
    return names;
}

bool IsValidEmailAddress(std::string_view text)
{
    const auto at = text.find('@');
    // npos is tested first, so at < 1 rejects only an '@' in first position.
    if (at == std::string_view::npos || at < 1)
        return false;
    if (text.size() < 6)
        return false;
    const auto dot = text.find('.');
    return dot != std::string_view::npos && dot != text.size() - 1;
}

} // namespace tv
