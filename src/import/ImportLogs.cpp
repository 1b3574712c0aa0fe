/*
 * Collects the two import logs, failed notifications and duplicates, as CR LF–joined text, with
 * each log's header written before its first entry. The logs are written to disk only through the
 * final commit. TLog keeps lines in a buffer and writes it out once it reaches 1 MiB, and again at
 * commit. Committing a log that got no lines removes the previous run's file. SingleParseReport
 * builds the same kind of failure block as a string instead of a file.
 */
#include "import/ImportLogs.h"

#include "core/Cp1252.h"
#include "core/UserInterface.h"
#include "import/ImportDriver.h"

#include <QDir>
#include <QLocale>

namespace tv {

namespace {

// The run's time and then its date, each in the system locale's short format and converted to
// CP1252.
std::string failedMailsFrom(const QDateTime& when)
{
    const QLocale locale = QLocale::system();
    return "Failed Mails from " + qStringToCp1252(locale.toString(when.time(), QLocale::ShortFormat)) + " " +
           qStringToCp1252(locale.toString(when.date(), QLocale::ShortFormat));
}

std::string joinCrLf(const std::vector<std::string>& lines)
{
    // Each line is counted with two bytes for CR LF, which reserves two bytes more than the n − 1
    // separators need.
    std::size_t size = 0;
    for (const std::string& l : lines)
        size += l.size() + 2;
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        // Line ends go only between lines, so {"a","b"} gives "a\r\nb" with no trailing line end.
        if (i)
            out += "\r\n";
        out += lines[i];
    }
    return out;
}

std::string reasonLine(TService service, const std::string& reason)
{
    // An unrecognised service ignores `reason`, since no field rules were applied to it.
    return service == TService::Unrecognised ? std::string("-----Unknown mail type-------")
                                             : "-----Invalid or missing " + reason + "-------";
}

} // namespace

void TLog::line(std::string_view text)
{
    // `m_any` remembers that a line was ever written, even after a flush empties the buffer. The
    // first line after a flush therefore still gets its leading CR LF.
    if (m_any)
        m_buffer += "\r\n";
    m_buffer += text;
    m_any = true;
    // 1u << 20 is 1,048,576 bytes; flushing at that size bounds the memory a large log holds.
    if (m_buffer.size() >= (1u << 20))
        flush();
}

void TLog::lines(const std::vector<std::string>& texts)
{
    for (const std::string& t : texts)
        line(t);
}

bool TLog::commit(std::string& error)
{
    // An opened log that received no line is not kept.
    if (m_opened && !m_any) {
        // Empty logs would only pile up in the data folder: the previous
        // run's log goes, and no new one comes.
        m_file.cancelWriting();
        m_file.commit();
        if (!QFile::exists(path()) || QFile::remove(path()))
            return true;
        error = "the previous log could not be removed";
        return false;
    }
    // The buffered tail must be written before the commit, or the last lines would be lost.
    flush();
    if (m_opened && m_file.commit())
        return true;
    error = m_file.errorString().toStdString();
    return false;
}

void TLog::flush()
{
    // The buffer is cleared even when the log was never opened, so its lines are then discarded.
    if (m_opened && !m_buffer.empty())
        m_file.write(m_buffer.data(),
                     static_cast<qint64>(m_buffer.size())); // a failure shows in commit()
    m_buffer.clear();
}

TImportLogs::TImportLogs(const QString& folder, const QDateTime& runDate)
    : m_runDate(runDate), m_failures(QDir(folder).filePath(QString::fromLatin1(kFailureLogName))),
      m_duplicates(QDir(folder).filePath(QString::fromLatin1(kDuplicateLogName)))
{
}

void TImportLogs::open()
{
    m_failures.open();
    m_duplicates.open();
}

void TImportLogs::failure(const TNotification& notification, TService service, const std::string& reason)
{
    TLog& log = m_failures;
    // Only the first failure entry of the run brings the header and the "Failed Mails from" line.
    if (log.empty()) {
        log.line("************** Tallyvane version " + ProgramVersionText() +
                 " parse error log*************");
        log.line({});
        log.line("This file contains the text that could not be parsed by Tallyvane ");
        log.line("during the last parse from file operation.");
        log.line("Where the reason reads \"Unknown mail type\", the mail probably comes from a registration");
        log.line("service that Tallyvane does not support yet; the help lists the supported services.");
        log.line("Other reasons name the fields that could not be found in the mail.");
        log.line("If you need an import filter for another service, write to support@tallyvane.org");
        log.line("and include one of the mails below.");
        log.line({});
        log.line(failedMailsFrom(m_runDate));
    }
    log.line({});
    log.line({});
    log.line("************** Next Mail *************");
    log.line({});
    log.line("-----Parsed Mail type: " + ServiceName(service) + "-----");
    log.line({});
    log.line("-----Reason for parse fail:-------");
    log.line({});
    log.line(reasonLine(service, reason));
    log.line({});
    log.line({});
    log.line("Mail Text:");
    log.lines(notification.lines);
}

// This covers notifications whose fields were read but from which no customer could be built. It
// writes a shorter block, with no service or reason.
void TImportLogs::buildFailure(const TNotification& notification)
{
    TLog& log = m_failures;
    if (log.empty()) {
        log.line({});
        log.line({});
        log.line(failedMailsFrom(m_runDate));
    }
    log.line({});
    log.line("*******Next Mail*************");
    log.line("Mail Text:");
    log.lines(notification.lines);
}

void TImportLogs::duplicate(const TNotification& notification)
{
    TLog& log = m_duplicates;
    // The explanatory sentence is written once, ahead of the first duplicate.
    if (log.empty())
        log.line("These mails have been successfully parsed, but the customers contained within were "
                 "already entered into the database");
    log.line({});
    log.line({});
    log.line("************** Next Mail *************");
    log.line({});
    log.lines(notification.lines);
}

void TImportLogs::commit(IUserInterface& ui)
{
    // Each log is committed on its own, so a failure of the first still lets the second be
    // written. Each failure shows its own warning.
    for (TLog* log : {&m_failures, &m_duplicates}) {
        std::string error;
        if (!log->commit(error))
            ui.showMessage("Tallyvane",
                           "The import log " + QDir::toNativeSeparators(log->path()).toStdString() +
                               " could not be written: " + error,
                           TIcon::Warning);
    }
}

// The same failure block as the file log, but returned as one CR LF–joined string rather than
// written to disk.
std::string SingleParseReport(const TNotification& notification, TService service, const std::string& reason)
{
    std::vector<std::string> report;
    report.push_back("************** Tallyvane version " + ProgramVersionText() + " error log*************");
    report.emplace_back("************** Next Mail *************");
    report.emplace_back("-----Reason for parse fail:-------");
    report.push_back(reasonLine(service, reason));
    report.emplace_back();
    report.emplace_back("Mail Text:");
    report.insert(report.end(), notification.lines.begin(), notification.lines.end());
    return joinCrLf(report);
}

} // namespace tv
