#pragma once

#include "core/UserInterface.h"
#include "keygen/KeyGeneratorModule.h"
#include "keygen/KeyGeneratorTrust.h"

#include <QDate>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tv {

class TApplicationList;
class TSharewareApp;

// The text stored for a customer whose code is a key file.
inline constexpr const char* kKeyfileOnly = "Keyfile Only";

struct TKeyGenResult
{
    bool ok = false;
    std::string code;    // Windows-1252 bytes as the library wrote them
    std::string keyFile; // empty unless it names an existing file
};

struct TUpdateResult
{
    std::size_t calls = 0;   // customers passed to the library
    std::size_t changed = 0; // codes stored
    bool failed = false;     // a call failed and ended the run
    bool cancelled = false;  // the user pressed Cancel
};

// The key generator operations of one application list: loading and testing
// each application's library, calling it, bringing the customers' codes up to
// date, and choosing a library. Texts handed in and out are the records'
// Windows-1252 bytes; messages go to the list's user interface.
//
// Create one per list, before it reads a database: it chains itself into the
// list's ApplicationRead hook to load the libraries of a live read, and must
// not outlive the list.
class TKeyGenerators
{
public:
    // Approvals are kept in `trustIniPath` (memory only when empty); the
    // program passes TKeyGeneratorTrust::UserIniPath().
    TKeyGenerators(TApplicationList& list, QString trustIniPath);
    ~TKeyGenerators();
    TKeyGenerators(const TKeyGenerators&) = delete;
    TKeyGenerators& operator=(const TKeyGenerators&) = delete;

    // --- what the window provides ---------------------------------------------
    // Load the application into the tabs again when it is the current one, and
    // rebuild the customer list.
    std::function<void(TSharewareApp&)> RefreshViews;
    // Show the application's details on the applications tab again.
    std::function<void(TSharewareApp&)> ShowDetails;
    // Open a topic of the help file.
    std::function<void(const std::string& topic)> ShowHelp;

    // --- operations -------------------------------------------------------------
    // `module` none means the application's own library. An application whose
    // library was named by a database but not approved asks the user once
    // (even when quiet) whether to trust it.
    TKeyGenResult CallKeyGenerator(TSharewareApp& app, const std::string& firstName,
                                   const std::string& lastName, const std::string& company,
                                   const TvSystemTime& orderDate, std::int32_t copies,
                                   TKeyGeneratorModule* module, bool quiet, const std::string& customData);
    bool LoadKeyGenerator(TSharewareApp& app, const std::string& path, bool quiet, bool showProgress);
    // Stops at the first failed call, and at Cancel. Without showProgress a
    // run that lasts longer than a moment shows progress with Cancel anyway.
    TUpdateResult UpdateRegistrationCodes(TSharewareApp& app, bool showProgress, bool all);

    // The choose button after its file dialog and after the tab's edits were
    // stored: snapshot, load and test, approve, then the question about
    // regenerating every code. False when the library was not taken.
    bool ChooseKeyGenerator(TSharewareApp& app, const std::string& path);
    // The command's first step when the application has no library: true when
    // the user wants to choose one now.
    bool AskToChooseKeyGenerator();

    // Loads the library of an application that a live read has just filled.
    void ApplicationRead(TSharewareApp& app, bool showProgress);

    // --- state ------------------------------------------------------------------
    TKeyGeneratorModule* Module(const TSharewareApp& app) const;
    // The application names a library that this user has not approved yet.
    bool AwaitingApproval(const TSharewareApp& app) const;
    TKeyGeneratorTrust& Trust() { return m_trust; }
    TApplicationList& List() { return m_list; }

private:
    struct Slot;
    Slot* slot(const TSharewareApp& app) const;
    Slot& ensureSlot(TSharewareApp& app);
    TKeyGeneratorModule* moduleForCall(TSharewareApp& app, bool quiet);
    bool loadKeyGenerator(TSharewareApp& app, const std::string& path, bool quiet, bool showProgress,
                          bool update);
    void refresh(TSharewareApp& app);
    void message(const std::string& title, const std::string& text, TIcon icon);

    TApplicationList& m_list;
    TKeyGeneratorTrust m_trust;
    std::function<void(TSharewareApp&, bool)> m_previousHook;
};

// The non-window half of the Generate Registration Key dialog: a code for
// data typed in, stored nowhere. The key file shown last is deleted when the
// dialog goes (earlier ones stay where the library wrote them).
class TGenerateKeySession
{
public:
    static constexpr int kMinCopies = 1;
    static constexpr int kMaxCopies = 1000000;
    static QDate InitialDate() { return QDate(1999, 8, 19); }

    TGenerateKeySession(TKeyGenerators& generators, TSharewareApp& app);
    ~TGenerateKeySession();
    TGenerateKeySession(const TGenerateKeySession&) = delete;
    TGenerateKeySession& operator=(const TGenerateKeySession&) = delete;

    // Application name + " Registration Key" (Windows-1252).
    std::string Label() const;

    // Calls the library for the fields (not quiet). False when nothing was
    // called or the call failed; the shown code and key file then stay.
    bool Regenerate(const std::string& firstName, const std::string& lastName, const std::string& company,
                    const QDate& date, int copies, const std::string& customData);

    const std::vector<std::string>& CodeLines() const { return m_codeLines; }
    // The key file path, or the remark that none came back.
    const std::string& KeyFileText() const { return m_keyFileText; }

private:
    TKeyGenerators& m_generators;
    TSharewareApp& m_app;
    std::vector<std::string> m_codeLines;
    std::string m_keyFileText;
};

inline constexpr const char* kNoKeyFileRemark = "The DLL did not return any path to an attachment key file";

} // namespace tv
