#pragma once

#include "core/DayNumber.h"
#include "keygen/HostProcess.h"

#include <tallyvane/keygen.h>

#include <QDateTime>
#include <QString>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace tv {

// The export the program calls for a library exporting the names in `exports`
// (bit i for keygenhost::kSymbolNames[i]): the full form before the one
// without custom data before the short one, and of the two names of a form
// the underscore one. -1 when none is exported.
int PreferredSymbol(unsigned exports);

// The order date as the library receives it. A day number has no time of day;
// years outside the structure's range are clamped to it.
TvSystemTime SystemTimeFromDay(TDay day);
TvSystemTime SystemTimeFromDateTime(const QDateTime& when);

struct TKeyGenInput
{
    std::string firstName, lastName, company, customData; // Windows-1252 bytes
    std::int32_t copies = 1;
    TvSystemTime orderDate{};
};

struct TKeyGenOutput
{
    std::string code;    // as the library wrote it, bytes up to its NUL
    std::string keyFile; // the same; may name no file
};

// One author's library, loaded in its own tallyvane-keygen-host. The helper
// stays up between calls; after a call that crashed, hung or answered nonsense
// the next call starts a fresh helper and loads the library again.
class TKeyGeneratorModule
{
public:
    // Nullptr (with the reason) when no helper runs or the library cannot be
    // loaded. `path` is made absolute, so that the system's library search
    // path never picks another file of that name.
    static std::unique_ptr<TKeyGeneratorModule> Load(const QString& path, std::string* error = nullptr);

    ~TKeyGeneratorModule();
    TKeyGeneratorModule(const TKeyGeneratorModule&) = delete;
    TKeyGeneratorModule& operator=(const TKeyGeneratorModule&) = delete;

    const QString& Path() const { return m_path; }
    // Bit i set when keygenhost::kSymbolNames[i] was found.
    unsigned Exports() const { return m_exports; }
    int Symbol() const { return PreferredSymbol(m_exports); }

    // Calls export `symbol`. False when the library faulted, hung past the
    // time-out or its helper went wrong; `out` is then untouched.
    bool Call(int symbol, const TKeyGenInput& in, TKeyGenOutput& out);
    // The same for several inputs, sent to the helper together and called in
    // order; the time-out holds for the group as a whole. Returns how many
    // calls succeeded, their outputs in `out`; fewer than `in` holds means the
    // next one failed, was too slow or was cancelled through `keepWaiting`
    // (and nothing after it ran).
    std::size_t CallMany(int symbol, const std::vector<TKeyGenInput>& in, std::vector<TKeyGenOutput>& out,
                         const THostProcess::TKeepWaiting& keepWaiting = {});

    // Process id of the current helper (-1 when none runs); for tests.
    pid_t HelperPid() const { return m_host.pid(); }

    // How long one call, one group of calls and one load may take; 10 seconds
    // unless changed.
    static std::chrono::milliseconds Timeout();
    static void SetTimeout(std::chrono::milliseconds timeout);

private:
    explicit TKeyGeneratorModule(QString path) : m_path(std::move(path)) {}
    bool startAndLoad(std::string* error, THostProcess::TClock::time_point deadline);

    QString m_path;
    unsigned m_exports = 0;
    std::uint32_t m_nextId = 1;
    THostProcess m_host;
};

} // namespace tv
