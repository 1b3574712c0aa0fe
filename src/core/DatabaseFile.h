#pragma once

#include "core/AuthorDetails.h"
#include "core/OutBox.h"
#include "core/SharewareApp.h"
#include "core/Stationery.h"
#include "core/Stream.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class TApplicationList;
class TStreamReader;
class TStreamWriter;
struct TPaths;

// What one read of a database file yields, before it replaces the list's data.
struct TDatabaseContents
{
    std::string family;  // "NEWZOVFILE" or "ZOVFILE"
    std::string version; // "1.2", "1.1", "1.0"
    std::int32_t currentIndex = 0;
    std::int32_t selectedStationery = -1;
    TAuthorDetails author;
    TStationeryList stationeries;
    std::string generalNotes;
    std::vector<std::unique_ptr<TSharewareApp>> apps;
    TOutBox outbox;
};

// A save whose bytes wait in a temporary file beside the database file,
// until TDatabaseFile::CompleteSave puts it in the file's place. The
// temporary file goes with the object unless the save was completed.
class TPreparedSave
{
public:
    ~TPreparedSave();
    TPreparedSave(const TPreparedSave&) = delete;
    TPreparedSave& operator=(const TPreparedSave&) = delete;

    const QString& target() const { return m_target; }
    std::size_t size() const { return m_size; }
    // Equal for equal bytes: an unchanged database need not be saved again.
    std::uint64_t digest() const { return m_digest; }

private:
    friend class TDatabaseFile;
    TPreparedSave() = default;

    QString m_target;
    QString m_temporary;
    int m_fd = -1;
    std::size_t m_size = 0;
    std::uint64_t m_digest = 0;
};

// The database file of a list: the container around the records' blocks,
// reading into fresh objects that replace the list's data only once the
// whole file has been read, saving through a temporary file with a rolling
// backup, and the integrity check that decides whether the previous file may
// become that backup. TApplicationList offers these as its own operations.
class TDatabaseFile
{
public:
    explicit TDatabaseFile(TApplicationList& list) : m_list(list) {}

    // Writes `list`; nothing for a list without applications.
    static void Write(const TApplicationList& list, TStreamWriter& out, bool showProgress);
    // Raises TFileFormatError on damage; false when the data is no database or
    // was written by a newer version (after telling the user). A live read
    // empties the list first and replaces its data; any other read only checks.
    bool Read(TStreamReader& in, bool live, bool showProgress);
    // Checks the previous file, keeps it as the backup when it is sound, and
    // writes through a temporary file that replaces `path` only when complete.
    // On failure the previous file is untouched and `error` says why.
    bool Save(const QString& path, std::string* error);
    // The bytes Write produces: a consistent picture of the list.
    static std::string Image(const TApplicationList& list, bool showProgress);
    // Image into `image`, whose memory is reused: a large buffer already in
    // use costs no fresh pages. With `marks`, notes where each application's
    // customers and each customer begin.
    static void ImageInto(std::string& image, const TApplicationList& list, bool showProgress,
                          std::vector<TWriteMark>* marks = nullptr);
    // The first half of a save: writes the list into a temporary file beside
    // `path`, through the page cache, without waiting for the disk. Null with
    // the system's reason when it cannot.
    static std::unique_ptr<TPreparedSave> PrepareSave(const TApplicationList& list, const QString& path,
                                                      bool showProgress, std::string* error);
    // The rest of it: checks the previous file, keeps it as the backup when
    // sound, flushes the new one to disk and renames it into place. Touches no
    // list, so it may run on any thread.
    static bool CompleteSave(const TPaths& paths, TPreparedSave& save, std::string* error);
    // Removes the temporary files a save of `path` killed half-way leaves.
    static void RemoveStaleTemporaryFiles(const QString& path);
    // Reads `path` (a missing file leaves the list as it is); a damaged
    // "*.zov" gives way to its backup, after telling the user. Completes the
    // customer numbers.
    bool Load(const QString& path);
    // Reads `path` into scratch objects of a silent list with `paths`; false
    // with the reason on any fault.
    static bool CheckIntegrity(const TPaths& paths, const QString& path, std::string* reason);

    // "name.~ov" beside "name.zov".
    static QString BackupPath(const QString& path);

private:
    TApplicationList& m_list;
};

} // namespace tv
