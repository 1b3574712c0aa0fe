#include "core/DatabaseFile.h"

#include "core/ApplicationList.h"
#include "core/Money.h"
#include "core/Stream.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace tv {

namespace {

constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// Opens a new temporary file beside `target`, private to the user; its name
// matches RemoveStaleTemporaryFiles. -1 with the reason when none can be made.
int createTemporary(const QString& target, QString* tmpPath, std::string* error)
{
    const QFileInfo info(target);
    const QString dir = info.absolutePath();
    for (int attempt = 0; attempt < 100; ++attempt) {
        *tmpPath =
            QDir(dir).filePath(QStringLiteral(".%1.%2.tmp")
                                   .arg(info.fileName())
                                   .arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(*tmpPath).constData(),
                              O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0)
            return fd;
        if (errno == EEXIST)
            continue;
        if (error)
            *error = "Cannot create a file in " + dir.toStdString() + ": " + std::strerror(errno);
        return -1;
    }
    if (error)
        *error = "Cannot create a temporary file in " + dir.toStdString();
    return -1;
}

// Flushes the temporary file `fd` to disk and renames it over `target`;
// `beforeReplace` runs just before that rename. The temporary file is gone
// afterwards either way, and the previous `target` stays as it was when
// anything fails.
bool commitTemporary(int fd, const QString& tmpPath, const QString& target, std::string* error,
                     const std::function<void()>& beforeReplace)
{
    try {
        if (::fsync(fd) != 0)
            throw std::runtime_error(std::string("Write error: ") + std::strerror(errno));
        if (::close(std::exchange(fd, -1)) != 0)
            throw std::runtime_error(std::string("Write error: ") + std::strerror(errno));
        if (beforeReplace)
            beforeReplace();
        if (::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(target).constData()) != 0)
            throw std::runtime_error("Cannot replace " + target.toStdString() + ": " + std::strerror(errno));
    } catch (const std::exception& e) {
        if (fd >= 0)
            ::close(fd);
        ::unlink(QFile::encodeName(tmpPath).constData());
        if (error)
            *error = e.what();
        return false;
    }
    // Make the rename itself durable.
    const int dfd =
        ::open(QFile::encodeName(QFileInfo(target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

// Writes `write` into a new temporary file beside `target` and renames it over
// `target` once everything is written and flushed to disk.
bool writeFileAtomically(const QString& target, const std::function<void(int fd)>& write, std::string* error)
{
    QString tmpPath;
    const int fd = createTemporary(target, &tmpPath, error);
    if (fd < 0)
        return false;
    try {
        write(fd);
    } catch (const std::exception& e) {
        ::close(fd);
        ::unlink(QFile::encodeName(tmpPath).constData());
        if (error)
            *error = e.what();
        return false;
    }
    return commitTemporary(fd, tmpPath, target, error, {});
}

// Copies `from` over `to` through a temporary file, so that a failed copy
// never destroys the existing `to`.
bool copyFileAtomically(const QString& from, const QString& to)
{
    QFile src(from);
    if (!src.open(QIODevice::ReadOnly))
        return false;
    return writeFileAtomically(
        to,
        [&src](int fd) {
            TStreamWriter out = TStreamWriter::ToDescriptor(fd);
            char buf[1 << 16];
            for (;;) {
                const qint64 n = src.read(buf, sizeof buf);
                if (n < 0)
                    throw std::runtime_error("Read error: " + src.errorString().toStdString());
                if (n == 0)
                    break;
                out.writeBytes(std::string_view(buf, static_cast<std::size_t>(n)));
            }
            out.flush();
        },
        nullptr);
}

// The hard link keepAsBackup makes before renaming it over the backup.
QString backupLinkPath(const QString& backup)
{
    const QFileInfo info(backup);
    return QDir(info.absolutePath()).filePath(QStringLiteral(".%1.link").arg(info.fileName()));
}

// Makes `to` hold the content of `from`. A hard link costs nothing whatever
// the size of the file (a database with a large mailing in its outbox runs to
// hundreds of megabytes); it is made under a temporary name and renamed, so an
// existing `to` is replaced in one step. Without hard links, a copy.
bool keepAsBackup(const QString& from, const QString& to)
{
    const QByteArray link = QFile::encodeName(backupLinkPath(to));
    ::unlink(link.constData());
    if (::link(QFile::encodeName(from).constData(), link.constData()) == 0) {
        if (::rename(link.constData(), QFile::encodeName(to).constData()) == 0)
            return true;
        ::unlink(link.constData());
    }
    return copyFileAtomically(from, to);
}

// Shows the progress window for the length of a scope.
class TProgressScope
{
public:
    explicit TProgressScope(IProgress* p) : m_p(p)
    {
        if (m_p)
            m_p->begin(false);
    }
    ~TProgressScope()
    {
        if (m_p)
            m_p->end();
    }
    TProgressScope(const TProgressScope&) = delete;
    TProgressScope& operator=(const TProgressScope&) = delete;

private:
    IProgress* m_p;
};

} // namespace

void TDatabaseFile::Write(const TApplicationList& list, TStreamWriter& out, bool showProgress)
{
    if (list.Empty())
        return;
    out.writeBytes("NEWZOVFILE1.2");
    // A file whose current application lies outside the list never loads again;
    // with no current application the first one is stored instead.
    const long current = list.CurrentApplication() ? list.IndexOf(list.CurrentApplication()) : -1;
    out.writeInt32(current >= 0 ? static_cast<std::int32_t>(current) : 0);
    out.writeInt32(list.SelectedStationery());
    list.Author().WriteBlock(out);
    list.Stationeries().WriteTo(out);
    list.Author().WriteBlock(out);
    out.writeInt32(static_cast<std::int32_t>(list.GeneralNotes().size()));
    out.writeBytes(list.GeneralNotes());
    out.writeInt32(static_cast<std::int32_t>(list.Count()));
    for (const auto& app : list.Applications())
        app->WriteBlock(out, showProgress);
    list.OutBox().WriteTo(out);
}

bool TDatabaseFile::Read(TStreamReader& in, bool live, bool showProgress)
{
    in.setBlock("header");
    in.guard();
    TDatabaseContents file;
    std::string tag;
    // Read the tag byte by byte: a file shorter than the tag is not a database.
    for (int i = 0; i < 10 && !in.atEnd(); ++i)
        tag.push_back(static_cast<char>(in.readByte()));
    if (tag == "NEWZOVFILE") {
        file.family = "NEWZOVFILE";
        file.version = in.readBytes(3);
        if (ParseDecimal(file.version, 2) > 1.21f) {
            m_list.UI().showMessage(
                "",
                std::string("This version of Tallyvane is too old for your customer database. "
                            "Please upgrade to the latest version which is freely available at ") +
                    kDownloadAddress,
                TIcon::Warning);
            return false;
        }
    } else if (tag.size() == 10 && tag.compare(0, 7, "ZOVFILE") == 0) {
        file.family = "ZOVFILE";
        file.version = tag.substr(7);
    } else {
        return false;
    }

    // Everything is read into fresh objects and only taken over once the whole
    // file has been read, so a damaged file never leaves half a profile behind.
    if (live)
        m_list.Clear();

    in.setBlock("header");
    in.guard();
    file.currentIndex = in.readInt32();
    file.selectedStationery = in.readInt32();
    file.author.ReadBlock(in);
    file.stationeries.ReadFrom(in);
    file.stationeries.Sort();
    file.author.ReadBlock(in);

    in.setBlock("general notes");
    const std::int32_t notesLength = in.readInt32();
    if (notesLength < 0 || notesLength >= kNotesLimit)
        in.fail("Invalid General Notes length " + std::to_string(notesLength));
    file.generalNotes = in.readBytes(notesLength);

    in.setBlock("header");
    const std::int32_t appCount = in.readInt32();
    if (appCount < 0)
        in.fail("Invalid application count " + std::to_string(appCount));
    try {
        for (std::int32_t i = 0; i < appCount; ++i) {
            in.setBlock("application");
            in.guard();
            auto app = m_list.CreateApplication();
            app->ReadBlock(in, live, showProgress);
            file.apps.push_back(std::move(app));
        }
        if (!(file.family == "ZOVFILE" && file.version == "1.0"))
            file.outbox.ReadFrom(in);
        if (file.currentIndex < 0 || file.currentIndex >= appCount)
            throw TFileFormatError("Current application index " + std::to_string(file.currentIndex) +
                                       " is outside the application list",
                                   "header", 13);
    } catch (...) {
        for (auto& a : file.apps)
            a.reset();
        throw;
    }

    m_list.m_loadedFamily = file.family;
    m_list.m_loadedVersion = file.version;
    if (live)
        m_list.adopt(std::move(file), showProgress);
    return true; // after a check, the scratch objects go with this scope
}

QString TDatabaseFile::BackupPath(const QString& path)
{
    const QFileInfo info(path);
    const QString name = info.fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    const QString base = dot < 0 ? name : name.left(dot);
    return QDir(info.path()).filePath(base + QStringLiteral(".~ov"));
}

bool TDatabaseFile::CheckIntegrity(const TPaths& paths, const QString& path, std::string* reason)
{
    QFile f(path);
    if (!f.exists() || !f.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = f.exists() ? f.errorString().toStdString() : "File not found";
        return false;
    }
    TApplicationList::Options o;
    o.paths = paths;
    TSilentUserInterface silent;
    o.ui = &silent;
    TApplicationList scratch(std::move(o));
    scratch.m_shutdownRequested = true; // a scratch read never reports missing country codes
    try {
        TStreamReader in(f);
        if (!TDatabaseFile(scratch).Read(in, false, false)) {
            if (reason)
                *reason = "invalid zov file";
            return false;
        }
    } catch (const TFileFormatError& e) {
        if (reason)
            *reason = e.describe();
        return false;
    } catch (const std::exception& e) {
        if (reason)
            *reason = e.what();
        return false;
    }
    return true;
}

std::string TDatabaseFile::Image(const TApplicationList& list, bool showProgress)
{
    std::string image;
    ImageInto(image, list, showProgress);
    return image;
}

void TDatabaseFile::ImageInto(std::string& image, const TApplicationList& list, bool showProgress,
                              std::vector<TWriteMark>* marks)
{
    // The next image is about as big as the last: growing the string step by
    // step would copy a large database several times over.
    static std::atomic<std::size_t> lastSize{0};
    image.clear();
    const std::size_t hint = lastSize.load();
    image.reserve(hint + hint / 16 + 4096);
    TStreamWriter out(image);
    out.setMarks(marks);
    Write(list, out, showProgress);
    out.flush();
    lastSize.store(image.size());
}

TPreparedSave::~TPreparedSave()
{
    if (m_fd >= 0)
        ::close(m_fd);
    if (!m_temporary.isEmpty())
        ::unlink(QFile::encodeName(m_temporary).constData());
}

std::unique_ptr<TPreparedSave> TDatabaseFile::PrepareSave(const TApplicationList& list, const QString& path,
                                                          bool showProgress, std::string* error)
{
    std::unique_ptr<TPreparedSave> save(new TPreparedSave);
    save->m_target = path;
    save->m_fd = createTemporary(path, &save->m_temporary, error);
    if (save->m_fd < 0) {
        save->m_temporary.clear();
        return nullptr;
    }
    try {
        TStreamWriter out = TStreamWriter::ToDescriptor(save->m_fd);
        Write(list, out, showProgress);
        out.flush();
        save->m_size = out.position();
        save->m_digest = out.digest();
    } catch (const std::exception& e) {
        if (error)
            *error = e.what();
        return nullptr;
    }
    return save;
}

bool TDatabaseFile::CompleteSave(const TPaths& paths, TPreparedSave& save, std::string* error)
{
    if (save.m_fd < 0) {
        if (error)
            *error = "The save was completed before.";
        return false;
    }
    const QString& path = save.m_target;
    // A damaged or missing previous file leaves the older backup alone.
    const bool previousSound = CheckIntegrity(paths, path, nullptr);
    // The previous file becomes the backup once the new one is complete, so a
    // failed save leaves both as they were.
    const QString backup = BackupPath(path);
    const bool ok = commitTemporary(std::exchange(save.m_fd, -1), save.m_temporary, path, error, [&] {
        if (previousSound && keepAsBackup(path, backup))
            QFile::setPermissions(backup, kOwnerOnly);
    });
    save.m_temporary.clear();
    return ok;
}

void TDatabaseFile::RemoveStaleTemporaryFiles(const QString& path)
{
    // Only the names this file's own saves use: a killed save leaves them.
    const QFileInfo info(path);
    const QDir dir = info.absoluteDir();
    const QString backupName = QFileInfo(BackupPath(path)).fileName();
    for (const QString& name : {info.fileName(), backupName}) {
        const QString pattern =
            QRegularExpression::escape(QLatin1Char('.') + name) + QStringLiteral("\\.[0-9a-f]{8}\\.tmp");
        const QRegularExpression re(QRegularExpression::anchoredPattern(pattern));
        for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System))
            if (re.match(entry).hasMatch())
                QFile::remove(dir.filePath(entry));
    }
    QFile::remove(backupLinkPath(BackupPath(path)));
}

bool TDatabaseFile::Save(const QString& path, std::string* error)
{
    IProgress* progress = m_list.Progress();
    if (progress) {
        progress->setStatusText("Saving database to disk...");
        progress->processEvents();
    }
    bool ok = false;
    {
        TProgressScope scope(progress);
        if (progress) {
            progress->setGaugeVisible(false);
            progress->setLabel("Checking integrity of previous database file... This can take some time if "
                               "the file is big...");
            progress->processEvents();
        }
        if (m_list.BeforeSave)
            m_list.BeforeSave();
        if (progress)
            progress->setGaugeVisible(true);
        const auto save = PrepareSave(m_list, path, true, error);
        ok = save && CompleteSave(m_list.Paths(), *save, error);
    }
    if (progress) {
        progress->setStatusText("Idle");
        progress->processEvents();
    }
    return ok;
}

bool TDatabaseFile::Load(const QString& path)
{
    IProgress* progress = m_list.Progress();
    if (progress) {
        progress->setStatusText("Loading database from disk...");
        progress->processEvents();
    }
    if (QFileInfo::exists(path)) {
        bool loaded = false;
        {
            TProgressScope scope(progress);
            QFile f(path);
            try {
                if (!f.open(QIODevice::ReadOnly))
                    throw std::runtime_error("bad file");
                TStreamReader in(f);
                loaded = Read(in, true, true);
            } catch (const std::exception&) {
                loaded = false;
            }
        }
        if (progress)
            progress->setStatusText("Idle");
        if (!loaded) {
            m_list.Clear();
            const QString backup = BackupPath(path);
            if (QFileInfo(path).suffix() == QLatin1String("zov") && path.endsWith(QLatin1String(".zov")) &&
                QFileInfo::exists(backup) && Load(backup)) {
                m_list.UI().showMessage("Sorry...",
                                        "The file " + path.toStdString() +
                                            " was corrupt or missing. The last automatically saved backup "
                                            "file has been loaded instead.",
                                        TIcon::Warning);
                return true;
            }
            return false;
        }
    }
    m_list.AssignMissingCustomerNumbers();
    return true;
}

} // namespace tv
