/*
 * Shared helpers of the CLI subcommands: turning arguments into file paths and application
 * lookups, reading inputs, and building, loading and saving a TApplicationList whose data folder
 * lies next to the database file. runGuarded wraps a subcommand's body so that any exception ends
 * as one message on ctx.err and exit code 1, which is why the other helpers report failures by
 * throwing TCliError.
 */
#include "cli/CliSupport.h"

#include "cli/CliUserInterface.h"
#include "core/Cp1252.h"
#include "core/Stream.h"
#include "mail/SendJournal.h"

#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <istream>
#include <iterator>
#include <ostream>

namespace tv::cli {

QString filePath(const std::string& argument)
{
    return QFile::decodeName(QByteArray(argument.data(), static_cast<qsizetype>(argument.size())));
}

std::string_view trimBlanks(std::string_view text)
{
    return TrimView(text);
}

std::string quotedText(std::string_view utf8)
{
    // dump(-1, ' ', false, replace) gives one line without indentation, keeps non-ASCII characters
    // as they are and replaces invalid UTF-8 with U+FFFD instead of throwing.
    return nlohmann::json(std::string(utf8)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

TSharewareApp* findApplication(const TApplicationList& list, const std::string& name)
{
    bool ok = true;
    // Names in the database are Windows-1252; a name with characters that encoding lacks sets ok
    // to false and is reported like any unknown name, quoted in the user's UTF-8.
    const std::string cp1252(trimBlanks(utf8ToCp1252(name, &ok)));
    TSharewareApp* app = ok ? list.FindByName(cp1252) : nullptr;
    if (!app)
        throw TCliError("the database has no application named " + quotedText(name));
    return app;
}

std::string readInput(const TCliContext& ctx, const std::string& argument)
{
    if (argument == "-")
        return std::string(std::istreambuf_iterator<char>(ctx.in), std::istreambuf_iterator<char>());
    const QString path = filePath(argument);
    // Checking existence before open gives a missing file a plain "no such file" rather than the
    // open error text.
    if (!QFileInfo::exists(path))
        throw TCliError(argument + ": no such file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TCliError(argument + ": " + file.errorString().toStdString());
    const QByteArray bytes = file.readAll();
    // A read error during readAll shows only through error(), so it is checked here to keep
    // partial bytes from being passed on.
    if (file.error() != QFileDevice::NoError)
        throw TCliError(argument + ": " + file.errorString().toStdString());
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

std::unique_ptr<TApplicationList> makeList(const TCliContext& ctx, const std::string& dbPath,
                                           IUserInterface& ui)
{
    TApplicationList::Options o;
    o.paths.shareDir = ctx.shareDir;
    o.paths.dataDir = QFileInfo(filePath(dbPath)).absolutePath();
    o.ui = &ui;
    return std::make_unique<TApplicationList>(std::move(o));
}

void saveNormalized(TApplicationList& list, const std::string& dbPath)
{
    // A few values are adjusted by the readers (an empty currency reads as "$",
    // an empty Euro price as "0", stationeries come back sorted); taking the
    // data through write and read once settles them before the file is made.
    std::string bytes;
    {
        TStreamWriter out(bytes);
        list.WriteDatabase(out, false);
        out.flush();
    }
    TStreamReader in(bytes.data(), bytes.size());
    // The true argument makes this a live read, loading what was just written back into list, the
    // same call loadDatabase makes.
    if (!list.ReadDatabase(in, true, false))
        throw TCliError("the database could not be read back before saving");

    std::string error;
    if (!list.SaveToFile(filePath(dbPath), &error))
        throw TCliError("cannot write " + dbPath + ": " + error);
}

void flushOutput(const TCliContext& ctx)
{
    ctx.out.flush();
    if (!ctx.out)
        throw TCliError("cannot write the output");
}

int runGuarded(const TCliContext& ctx, const std::function<int()>& body)
{
    try {
        // A normal return passes the body's own exit code through; only an exception leads to 1.
        return body();
    } catch (const TFileFormatError& e) {
        ctx.err << "tallyvane-cli: " << e.describe() << '\n';
    } catch (const nlohmann::json::exception& e) {
        ctx.err << "tallyvane-cli: " << e.what() << '\n';
    } catch (const std::exception& e) {
        ctx.err << "tallyvane-cli: " << e.what() << '\n';
    } catch (...) {
        ctx.err << "tallyvane-cli: unexpected error\n";
    }
    return 1;
}

std::unique_ptr<TApplicationList> loadDatabase(const TCliContext& ctx, const std::string& dbPath,
                                               IUserInterface& ui)
{
    const QString path = filePath(dbPath);
    if (!QFileInfo::exists(path))
        throw TCliError(dbPath + ": no such file");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw TCliError(dbPath + ": " + file.errorString().toStdString());
    auto list = makeList(ctx, dbPath, ui);
    try {
        TStreamReader in(file);
        if (!list->ReadDatabase(in, true, false))
            throw TCliError(dbPath + ": not a database file, or one written by a newer version");
    } catch (const TFileFormatError& e) {
        throw TCliError(dbPath + ": " + e.describe());
    }
    // The send journal is replayed only after a successful read, onto the loaded list, using the
    // database's path.
    ReplaySendJournal(*list, path);
    return list;
}

} // namespace tv::cli
