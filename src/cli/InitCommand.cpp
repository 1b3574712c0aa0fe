#include "cli/InitCommand.h"

#include "cli/CliUserInterface.h"
#include "core/Cp1252.h"
#include "core/Stream.h"

#include <QFileInfo>

#include <fmt/format.h>

#include <set>

namespace tv::cli {

int TInitCommand::run(const std::string& dbPath, const std::vector<std::string>& appNames)
{
    return runGuarded(m_ctx, [&] {
        if (appNames.empty())
            throw TCliError("init needs at least one application: --app NAME");
        const QFileInfo target(filePath(dbPath));
        if (target.exists() || target.isSymLink())
            throw TCliError(dbPath + ": the file exists already; init never replaces a database");

        std::vector<std::string> names;
        std::set<std::string> seen;
        for (const std::string& argument : appNames) {
            bool ok = true;
            const std::string name(trimBlanks(utf8ToCp1252(argument, &ok)));
            if (!ok)
                throw TCliError(
                    fmt::format("application name {}: it has characters that Windows-1252 cannot hold",
                                quotedText(argument)));
            if (name.empty())
                throw TCliError(
                    fmt::format("application name {}: a name must not be blank", quotedText(argument)));
            if (name.size() >= static_cast<std::size_t>(kRecordStringLimit))
                throw TCliError("an application name is too long");
            // Names are compared exactly: "Tally" and "tally" are two applications.
            if (!seen.insert(name).second)
                throw TCliError(
                    fmt::format("application name {} is given twice", quotedText(cp1252ToUtf8(name))));
            names.push_back(name);
        }

        TCliUserInterface ui(m_ctx.err);
        auto list = makeList(m_ctx, dbPath, ui);
        for (const std::string& name : names)
            list->AddApplication(name);
        list->SetCurrentApplication(list->GetApplication(0));
        saveNormalized(*list, dbPath);
        return 0;
    });
}

} // namespace tv::cli
