#include "DumpCommand.h"

#include "CliUserInterface.h"
#include "JsonCodec.h"
#include "Stream.h"

#include <QFile>
#include <QFileInfo>

#include <ostream>

namespace tv::cli {

int TDumpCommand::run(const std::string& dbPath)
{
    return runGuarded(m_ctx, [&] {
        const QString path = filePath(dbPath);
        if (!QFileInfo::exists(path))
            throw TCliError(dbPath + ": no such file");
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw TCliError(dbPath + ": " + file.errorString().toStdString());

        TCliUserInterface ui(m_ctx.err);
        const auto list = makeList(m_ctx, dbPath, ui);
        try {
            TStreamReader in(file);
            if (!list->ReadDatabase(in, true, false))
                throw TCliError(dbPath + ": not a database file, or one written by a newer version");
        } catch (const TFileFormatError& e) {
            throw TCliError(dbPath + ": " + e.describe());
        }
        m_ctx.out << databaseToJson(*list).dump(2) << '\n';
        m_ctx.out.flush();
        if (!m_ctx.out)
            throw TCliError("cannot write the output");
        return 0;
    });
}

} // namespace tv::cli
