/*
 * Creates a new database file holding one empty application per --app name. It refuses an existing
 * target, converts each name to Windows-1252 and checks it with the same rule the name dialog uses
 * before adding it. It makes the first application current and saves. Errors are TCliError inside
 * runGuarded.
 */
#include "cli/InitCommand.h"

#include "cli/CliUserInterface.h"
#include "core/ApplicationNames.h"
#include "core/Cp1252.h"

#include <QFileInfo>

#include <fmt/format.h>

namespace tv::cli {

int TInitCommand::run(const std::string& dbPath, const std::vector<std::string>& appNames)
{
    return runGuarded(m_ctx, [&] {
        if (appNames.empty())
            throw TCliError("init needs at least one application: --app NAME");
        const QFileInfo target(filePath(dbPath));
        // A dangling symbolic link is not reported by exists(), so isSymLink is checked too;
        // neither kind of path is ever replaced.
        if (target.exists() || target.isSymLink())
            throw TCliError(dbPath + ": the file exists already; init never replaces a database");

        TCliUserInterface ui(m_ctx.err);
        auto list = makeList(m_ctx, dbPath, ui);
        for (const std::string& argument : appNames) {
            bool ok = true;
            // Names are stored in Windows-1252; a name with a character outside it is refused
            // before any check.
            const std::string typed = utf8ToCp1252(argument, &ok);
            if (!ok)
                throw TCliError(
                    fmt::format("application name {}: it has characters that Windows-1252 cannot hold",
                                quotedText(argument)));
            // The rule the window's name dialog follows; the list starts
            // empty, so a name that is taken was given twice.
            const TApplicationNameCheck check = CheckApplicationName(*list, typed);
            switch (check.problem) {
            case TApplicationNameProblem::None:
                break;
            case TApplicationNameProblem::Blank:
                throw TCliError(
                    fmt::format("application name {}: a name must not be blank", quotedText(argument)));
            case TApplicationNameProblem::TooLong:
                throw TCliError("an application name is too long");
            case TApplicationNameProblem::Taken:
                throw TCliError(
                    fmt::format("application name {} is given twice", quotedText(cp1252ToUtf8(check.name))));
            }
            // check.name is the name as the check returns it, which is also what the Taken message
            // quotes.
            list->AddApplication(check.name);
        }
        // The application at index 0 becomes current before saving; appNames is non-empty, so
        // index 0 exists.
        list->SetCurrentApplication(list->GetApplication(0));
        saveNormalized(*list, dbPath);
        return 0;
    });
}

} // namespace tv::cli
