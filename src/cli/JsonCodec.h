#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace tv {
class TApplicationList;
class TBug;
} // namespace tv

namespace tv::cli {

// Keys keep the order in which they are written, so a dump reads like the
// records it comes from.
using TJson = nlohmann::ordered_json;

// A JSON value that does not describe a database. path() names the value
// ("applications[0].customers[3].RegistrationDate"; empty for the document).
class TJsonError : public std::runtime_error
{
public:
    TJsonError(std::string path, const std::string& reason);
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

// The whole database as JSON: texts in UTF-8, dates as "YYYY-MM-DD", the
// text-coded numbers and flags as the strings the file stores.
TJson databaseToJson(const TApplicationList& list);

// One bug or change request as the dump writes it: its nine stored texts.
TJson bugToJson(const TBug& bug);

// Fills `list`, which must be empty, from JSON of the form databaseToJson
// writes. A missing key leaves the record's default; an unknown key, a value
// of the wrong type, a bad date, a text Windows-1252 cannot hold or one too
// long for the file raises TJsonError. The result needs at least one
// application, with unique names that are not blank.
void databaseFromJson(const TJson& json, TApplicationList& list);

} // namespace tv::cli
