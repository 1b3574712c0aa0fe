#pragma once

#include "import/Notification.h"
#include "import/Services.h"

#include <QDateTime>
#include <QSaveFile>
#include <QString>

#include <string>
#include <string_view>
#include <vector>

namespace tv {

class IUserInterface;

// The two logs of a file import, in the data folder unless the run names another.
inline constexpr const char* kFailureLogName = "missing customers.txt";
inline constexpr const char* kDuplicateLogName = "mentioned twice.txt";

// One log file. Lines go to a temporary file as they come, so that a file of a
// million tiny fragments does not pile its log up in memory; the log replaces
// the previous run's only when the run completes.
class TLog
{
public:
    explicit TLog(const QString& path) : m_file(path) {}

    // Owner only: the logs hold customers' mail text.
    void open()
    {
        m_opened = m_file.open(QIODevice::WriteOnly) &&
                   m_file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    bool empty() const { return !m_any; }
    void line(std::string_view text);
    void lines(const std::vector<std::string>& texts);
    // Replaces the previous log, or removes it when this one has no line;
    // false with `error` set when it cannot.
    bool commit(std::string& error);
    QString path() const { return m_file.fileName(); }

private:
    void flush();

    QSaveFile m_file;
    bool m_opened = false;
    bool m_any = false;
    std::string m_buffer;
};

// The two logs of a file import: the notifications that did not become
// customers ("missing customers.txt") and those whose customers were already
// there ("mentioned twice.txt").
class TImportLogs
{
public:
    // `runDate` is the date the failure log names in its header.
    TImportLogs(const QString& folder, const QDateTime& runDate);

    void open();
    // Fields missing or the service unknown.
    void failure(const TNotification& notification, TService service, const std::string& reason);
    // The customer could not be built from fields that were there.
    void buildFailure(const TNotification& notification);
    void duplicate(const TNotification& notification);
    // Replaces the previous run's logs; a log that cannot be written is
    // reported to `ui` (the customers are in, only the report is lost).
    void commit(IUserInterface& ui);

private:
    QDateTime m_runDate;
    TLog m_failures;
    TLog m_duplicates;
};

// The diagnosis of one notification that could not be read, as the single
// import shows it.
std::string SingleParseReport(const TNotification& notification, TService service, const std::string& reason);

} // namespace tv
