/*
 * Runs "restore": parses the JSON text first, then makes a fresh list for DB, fills it from the
 * JSON and saves it. A parse error or a content error throws before saveNormalized, so DB is
 * written only from a JSON that filled the list.
 */
#include "cli/RestoreCommand.h"

#include "cli/CliUserInterface.h"
#include "cli/JsonCodec.h"

namespace tv::cli {

namespace {

std::string shownName(const std::string& jsonPath)
{
    return jsonPath == "-" ? "standard input" : jsonPath;
}

// nlohmann's messages start with "[json.exception.parse_error.101] ".
std::string withoutExceptionTag(const std::string& what)
{
    // Drops a leading "[...] " tag, so "[json.exception.parse_error.101] parse error" becomes
    // "parse error". A text without a closing "] " stays whole.
    if (!what.empty() && what.front() == '[') {
        const auto end = what.find("] ");
        if (end != std::string::npos)
            return what.substr(end + 2);
    }
    return what;
}

} // namespace

int TRestoreCommand::run(const std::string& jsonPath, const std::string& dbPath)
{
    return runGuarded(m_ctx, [&] {
        const std::string text = readInput(m_ctx, jsonPath);
        TJson json;
        try {
            json = TJson::parse(text);
        } catch (const TJson::exception& e) {
            throw TCliError(shownName(jsonPath) + ": invalid JSON: " + withoutExceptionTag(e.what()));
        }

        TCliUserInterface ui(m_ctx.err);
        const auto list = makeList(m_ctx, dbPath, ui);
        try {
            databaseFromJson(json, *list);
        } catch (const TJsonError& e) {
            throw TCliError(shownName(jsonPath) + ": " + e.what());
        }
        saveNormalized(*list, dbPath);
        return 0;
    });
}

} // namespace tv::cli
