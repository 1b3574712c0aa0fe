#pragma once

#include "core/AuthorDetails.h"
#include "core/CustomerSet.h"
#include "core/OutBox.h"
#include "core/Settings.h"
#include "core/SharewareApp.h"
#include "core/Stationery.h"
#include "core/StoredImage.h"
#include "core/Stream.h"
#include "core/UserInterface.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QIODevice;

namespace tv {

class TSettings;
class TStreamReader;
class TStreamWriter;
struct TDatabaseContents;

// Where the program's files live: read-only data that ships with it
// ("Country Codes.txt", "Default.zov", help) and the user's working folder
// ("AutoSave.zov", logs, attachments).
struct TPaths
{
    QString shareDir;
    QString dataDir;

    QString shareFile(const QString& name) const;
    QString dataFile(const QString& name) const;
    QString attachmentFolder() const;
};

// The database in memory and its file.
class TApplicationList
{
public:
    struct Options
    {
        TPaths paths;
        IUserInterface* ui = nullptr;        // silent when none
        IProgress* progress = nullptr;       // none: no progress shown
        std::unique_ptr<TSettings> settings; // in-memory defaults when none
    };

    TApplicationList();
    explicit TApplicationList(Options options);
    ~TApplicationList();
    TApplicationList(const TApplicationList&) = delete;
    TApplicationList& operator=(const TApplicationList&) = delete;

    // --- applications -------------------------------------------------------
    std::size_t Count() const { return m_apps.size(); }
    bool Empty() const { return m_apps.empty(); }
    const std::vector<std::unique_ptr<TSharewareApp>>& Applications() const { return m_apps; }
    // Raises "Application List Index out of bounds" for an index not below the count.
    TSharewareApp* GetApplication(std::size_t index) const;
    long IndexOf(const TSharewareApp* app) const;
    TSharewareApp* FindByName(const std::string& name) const;
    // A new, empty application owned by this list but not yet in it.
    std::unique_ptr<TSharewareApp> CreateApplication();
    TSharewareApp* Append(std::unique_ptr<TSharewareApp> app);
    // Creates, names and appends an application (the dialog's part is the GUI's).
    TSharewareApp* AddApplication(const std::string& name);
    void RemoveApplication(TSharewareApp* app);
    // Takes the application out of the list without destroying it.
    std::unique_ptr<TSharewareApp> TakeApplication(TSharewareApp* app);
    void Clear();
    // Names in list order, each followed by CR LF.
    std::string ApplicationNames() const;

    // --- data the main window keeps and the file carries ---------------------
    TSharewareApp* CurrentApplication() const { return m_current; }
    void SetCurrentApplication(TSharewareApp* app) { m_current = app; }
    std::int32_t SelectedStationery() const { return m_selectedStationery; }
    void SetSelectedStationery(std::int32_t i) { m_selectedStationery = i; }
    const std::string& GeneralNotes() const { return m_generalNotes; }
    // Kept at most 99,999 bytes long, as the file allows.
    void SetGeneralNotes(std::string notes);
    TAuthorDetails& Author() { return m_author; }
    const TAuthorDetails& Author() const { return m_author; }
    TStationeryList& Stationeries() { return m_stationeries; }
    const TStationeryList& Stationeries() const { return m_stationeries; }
    TOutBox& OutBox() { return m_outbox; }
    const TOutBox& OutBox() const { return m_outbox; }
    TSettings& Settings() { return *m_settings; }
    const TPaths& Paths() const { return m_paths; }
    IUserInterface& UI() const { return *m_ui; }
    IProgress* Progress() const { return m_progress; }
    void SetUserInterface(IUserInterface* ui);
    void SetProgress(IProgress* progress) { m_progress = progress; }

    // Format of the last file read: "NEWZOVFILE" or "ZOVFILE" and its version.
    const std::string& LoadedFamily() const { return m_loadedFamily; }
    const std::string& LoadedVersion() const { return m_loadedVersion; }

    // --- all customers -------------------------------------------------------
    const std::vector<TKunde*>& AllCustomers() const { return m_allCustomers.items(); }
    TKunde* GetFromAllCustomers(std::size_t index) const { return m_allCustomers.at(index); }
    long FindInAllCustomers(const std::string& firstName, const std::string& lastName,
                            const std::string& registrationKeys, const std::string& email,
                            const std::string& customerNumber, long start = 0) const;
    void SortAllCustomersByNumber();
    // Removes and destroys the customers, whatever their applications; many at
    // once cost one pass over the lists instead of one each.
    void DeleteCustomers(const std::vector<TKunde*>& customers);
    std::string NewCustomerNumber(long start) const;
    void AssignCustomerNumbers(TSharewareApp* app);
    void AssignMissingCustomerNumbers();

    // --- the file (TDatabaseFile) ------------------------------------------------
    void WriteDatabase(TStreamWriter& out, bool showProgress) const;
    // Raises TFileFormatError on damage; false when the data is no database or
    // was written by a newer version (after telling the user).
    bool ReadDatabase(TStreamReader& in, bool live, bool showProgress);
    // Saves with the integrity check and the rolling backup, writing through a
    // temporary file that replaces `path` only when complete. On failure the
    // previous file is untouched and `error` says why.
    bool SaveToFile(const QString& path, std::string* error = nullptr);
    bool LoadFromFile(const QString& path);
    bool CheckFileIntegrity(const QString& path, std::string* reason = nullptr) const;
    static QString BackupPath(const QString& path);

    // --- undo ----------------------------------------------------------------
    void WriteSnapshot(const std::string& label);
    bool RestoreSnapshot();
    // The snapshot's bytes and where its customers begin in them.
    // Null without one; nothing writes over the bytes while the view lives.
    std::shared_ptr<const TStoredImage::TView> Snapshot() const
    {
        return m_snapshot ? m_snapshot->View() : nullptr;
    }
    const std::vector<TWriteMark>& SnapshotMarks() const { return m_snapshotMarks; }
    bool HasSnapshot() const { return m_snapshot != nullptr; }
    // After a database from elsewhere replaced this one: the snapshot would
    // bring back an older state over it.
    void DiscardSnapshot()
    {
        m_snapshot.reset();
        m_snapshotMarks.clear();
        m_snapshotLabel.clear();
    }
    const std::string& SnapshotLabel() const { return m_snapshotLabel; }

    // --- settings shortcuts ----------------------------------------------------
    std::string Setting(int index) const;
    void SetSetting(int index, const std::string& value);

    // --- hooks for the window ---------------------------------------------------
    // Before a save: the window stores its pending edits into the records.
    std::function<void()> BeforeSave;
    // After each application block of a live read (the letter tab and the key
    // generator loader look at the application here).
    std::function<void(TSharewareApp&, bool showProgress)> ApplicationRead;
    // After a successful live read.
    std::function<void()> DatabaseReplaced;

    // Set when "Country Codes.txt" is missing: the program must shut down.
    bool ShutdownRequested() const { return m_shutdownRequested; }

    // --- bookkeeping, called by applications ------------------------------------
    void customerAdded(TKunde* c) { m_allCustomers.append(c); }
    void customerInserted(TKunde* c, const TKunde* before) { m_allCustomers.insertBefore(c, before); }
    void customerRemoved(TKunde* c) { m_allCustomers.remove(c); }
    void customersRemoved(const TSharewareApp* app);
    void customerKeyChanging(TKunde* c) { m_allCustomers.keyChanging(c); }
    void customerKeyChanged(TKunde* c) { m_allCustomers.keyChanged(c); }
    std::shared_ptr<const std::vector<std::string>> countryCodes();
    bool destroying() const { return m_destroying; }

private:
    friend class TDatabaseFile;
    // Takes over what a live read of the file produced.
    void adopt(TDatabaseContents&& file, bool showProgress);
    void clearApplications();
    void assignCustomerNumbers(TSharewareApp* app, long& next);

    TPaths m_paths;
    IUserInterface* m_ui;
    IProgress* m_progress;
    std::unique_ptr<TSettings> m_settings;
    std::vector<std::unique_ptr<TSharewareApp>> m_apps;
    TCustomerSet m_allCustomers{TCustomerSet::Kind::All};
    TSharewareApp* m_current = nullptr;
    std::int32_t m_selectedStationery = -1;
    std::string m_generalNotes;
    TAuthorDetails m_author;
    TStationeryList m_stationeries;
    TOutBox m_outbox;
    std::shared_ptr<TStoredImage> m_snapshot;
    std::vector<TWriteMark> m_snapshotMarks;
    std::string m_snapshotLabel;
    std::string m_loadedFamily;
    std::string m_loadedVersion;
    std::shared_ptr<const std::vector<std::string>> m_countryCodes;
    bool m_shutdownRequested = false;
    bool m_destroying = false;
    bool m_settingsFailureShown = false;
};

// The link text at the end of the "too old" message.
inline constexpr const char* kDownloadAddress = "https://www.tallyvane.org/download";

} // namespace tv
