#include "cli/CliSupport.h"

#include "cli/CliUserInterface.h"
#include "core/Cp1252.h"
#include "core/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <ostream>

namespace tv::cli {

QString findShareDir()
{
    const QByteArray env = qgetenv("TALLYVANE_SHARE_DIR");
    if (!env.isEmpty())
        return QFile::decodeName(env);
    const QString source = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    if (QDir(source).exists())
        return source;
    return QStringLiteral(TALLYVANE_INSTALL_DATA_DIR);
}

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
    return nlohmann::json(std::string(utf8)).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
    if (!list.ReadDatabase(in, true, false))
        throw TCliError("the database could not be read back before saving");

    std::string error;
    if (!list.SaveToFile(filePath(dbPath), &error))
        throw TCliError("cannot write " + dbPath + ": " + error);
}

TSharewareApp* findApplication(const TApplicationList& list, const std::string& name)
{
    bool ok = true;
    const std::string cp1252(trimBlanks(utf8ToCp1252(name, &ok)));
    TSharewareApp* app = ok ? list.FindByName(cp1252) : nullptr;
    if (!app)
        throw TCliError(fmt::format("the database has no application named {}", quotedText(name)));
    return app;
}

int runGuarded(const TCliContext& ctx, const std::function<int()>& body)
{
    try {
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
    return list;
}

} // namespace tv::cli
