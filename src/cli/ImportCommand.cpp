/*
 * Implements the two import subcommands. Each run method builds a TImportRequest and validates its
 * own option, either the fallback order date or the separator. It then hands the request to
 * importAndSave, which loads the database and fills in the application, path, mailing-list flag
 * and log folder. importAndSave checks the source path, runs the notification or delimited import,
 * saves only when the import completed and prints the counts. Every failure is a TCliError raised
 * inside runGuarded.
 */
#include "cli/ImportCommand.h"

#include "cli/CliUserInterface.h"
#include "core/Clock.h"
#include "core/Cp1252.h"
#include "core/DayNumber.h"
#include "core/Stream.h"
#include "exchange/ExchangeOptions.h"
#include "import/ImportDriver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fmt/format.h>

#include <ostream>

namespace tv::cli {

namespace {

// Loads the database, runs the import the request describes on it and saves it.
int importAndSave(const TCliContext& ctx, const TImportOptions& options, TImportRequest request,
                  bool folderAllowed)
{
    TCliUserInterface ui(ctx.err);
    auto list = loadDatabase(ctx, options.dbPath, ui);
    // The remaining request fields come from the shared options; the caller has set only the date,
    // kind, separator and undo label.
    request.application = findApplication(*list, options.application);
    request.path = filePath(options.path);
    request.addToMailingList = !options.noMailingList;
    // An empty logDir leaves request.logDir unset. Otherwise mkpath creates the folder with any
    // missing parents and fails only when it cannot.
    if (!options.logDir.empty()) {
        request.logDir = filePath(options.logDir);
        if (!QDir().mkpath(request.logDir))
            throw TCliError(options.logDir + ": the log folder cannot be created");
    }
    const QFileInfo source(request.path);
    if (!source.exists())
        throw TCliError(options.path + ": no such file or folder");
    // folderAllowed is true only for the notification import, so the delimited import refuses a
    // folder here.
    if (source.isDir() && !folderAllowed)
        throw TCliError(options.path + ": a folder; give the delimited file itself");

    const TImportResult result =
        folderAllowed ? ImportCustomersFromPath(*list, request) : ImportNotifications(*list, request);
    // An import that did not complete throws before saveNormalized, so the file on disk is left as
    // it was.
    if (!result.completed)
        throw TCliError("nothing was imported; the database is unchanged");
    saveNormalized(*list, options.dbPath);
    ctx.out << "imported: " << result.imported << " duplicates: " << result.duplicates
            << " failed: " << result.failed << '\n';
    ctx.out.flush();
    if (!ctx.out)
        throw TCliError("cannot write the output");
    return 0;
}

} // namespace

int TImportCommand::run(const TImportOptions& options, const std::optional<std::string>& orderDate)
{
    return runGuarded(m_ctx, [&] {
        TImportRequest request;
        // Orders whose notification states no date get the current time unless --order-date
        // replaces it.
        request.fallbackOrderDate = TClock::now();
        if (orderDate) {
            const std::optional<TDay> day = parseIsoDay(*orderDate);
            // Both checks are needed: parseIsoDay must accept the text, and the day must also map
            // to a valid QDate.
            if (!day || !qdateFromDay(*day).isValid())
                throw TCliError(fmt::format("--order-date {}: not a date of the form YYYY-MM-DD",
                                            quotedText(*orderDate)));
            // A given date is taken at midnight, for example "2024-02-05" becomes 00:00 of that
            // day.
            request.fallbackOrderDate = QDateTime(qdateFromDay(*day), QTime(0, 0));
        }
        return importAndSave(m_ctx, options, std::move(request), true);
    });
}

int TImportDelimitedCommand::run(const TImportOptions& options, const std::string& separator)
{
    return runGuarded(m_ctx, [&] {
        TImportRequest request;
        request.fallbackOrderDate = TClock::now();
        // The delimited flag and the undo label tell the import which reader to use and how to
        // name the step.
        request.delimited = true;
        request.undoLabel = "Import Customers";
        // As the import dialog takes it: the first character, "Space" for the
        // blank, nothing at all for one single column.
        bool ok = true;
        const std::string cp1252 = utf8ToCp1252(separator, &ok);
        if (!ok)
            throw TCliError(
                fmt::format("--separator {}: not a Windows-1252 character", quotedText(separator)));
        // ImportSeparatorChar reduces the converted text to the one character used, as the comment
        // above describes.
        request.separator = ImportSeparatorChar(cp1252);
        return importAndSave(m_ctx, options, std::move(request), false);
    });
}

} // namespace tv::cli
