/*
 * Declares the release history entry and the bug record with their accessors, block read and
 * write, and comparators for sorting. TBug keeps kind, priority and importance as the texts the
 * file stores and parses integer views from them on each call; setting an integer stores its
 * decimal text. A bug counts as open only while its fixed-in version is exactly kNoneYet.
 */
#pragma once

#include "core/DayNumber.h"

#include <string>

namespace tv {

class TStreamReader;
class TStreamWriter;

// One released version of an application.
class THistoryItem
{
public:
    const std::string& Version() const { return m_version; }
    void SetVersion(std::string v) { m_version = std::move(v); }
    TDay ReleaseDate() const { return m_releaseDate; }
    void SetReleaseDate(TDay d) { m_releaseDate = d; }
    const std::string& Notes() const { return m_notes; }
    void SetNotes(std::string v) { m_notes = std::move(v); }

    void WriteBlock(TStreamWriter& out) const;
    void ReadBlock(TStreamReader& in);

    // A three-way comparator: negative, zero or positive as the first entry is released earlier,
    // on the same day, or later.
    static int CompareByReleaseDate(const THistoryItem& a, const THistoryItem& b);

private:
    std::string m_version;
    // Day 0 is the file's epoch day, 30 December 1899.
    TDay m_releaseDate = 0;
    std::string m_notes;
};

// The fixed-in text of a bug not yet fixed; IsOpen compares with it exactly, so any other
// spelling, or an empty text, counts as fixed.
inline constexpr const char* kNoneYet = "None yet";

// A bug or a program feature change request.
class TBug
{
public:
    enum Kind
    {
        kBug = 0,
        kChangeRequest = 1
    };

    // The three number fields as stored (texts) and as integers.
    const std::string& KindText() const { return m_kind; }
    void SetKindText(std::string v) { m_kind = std::move(v); }
    const std::string& PriorityText() const { return m_priority; }
    void SetPriorityText(std::string v) { m_priority = std::move(v); }
    const std::string& ImportanceText() const { return m_importance; }
    void SetImportanceText(std::string v) { m_importance = std::move(v); }

    // An empty Kind or Priority reads 0, an empty Importance 1; a text that
    // is not a number reads the same as an empty one.
    int Kind() const;
    // Stores decimal text: SetKind(1) makes the text "1", and Kind() reads 1 back.
    void SetKind(int v) { m_kind = std::to_string(v); }
    int Priority() const;
    void SetPriority(int v) { m_priority = std::to_string(v); }
    int Importance() const;
    void SetImportance(int v) { m_importance = std::to_string(v); }

    const std::string& Description() const { return m_description; }
    void SetDescription(std::string v) { m_description = std::move(v); }
    const std::string& ReportedBy() const { return m_reportedBy; }
    void SetReportedBy(std::string v) { m_reportedBy = std::move(v); }
    const std::string& ReportedForVersion() const { return m_reportedForVersion; }
    void SetReportedForVersion(std::string v) { m_reportedForVersion = std::move(v); }
    const std::string& FixedInVersion() const { return m_fixedInVersion; }
    void SetFixedInVersion(std::string v) { m_fixedInVersion = std::move(v); }
    const std::string& Reserved1() const { return m_reserved1; }
    void SetReserved1(std::string v) { m_reserved1 = std::move(v); }
    const std::string& Reserved2() const { return m_reserved2; }
    void SetReserved2(std::string v) { m_reserved2 = std::move(v); }

    bool IsOpen() const { return m_fixedInVersion == kNoneYet; }

    void WriteBlock(TStreamWriter& out) const;
    void ReadBlock(TStreamReader& in);

    // Orders by the integer Importance(), lower first.
    static int CompareByImportance(const TBug& a, const TBug& b);

private:
    std::string m_description;
    std::string m_reportedBy;
    std::string m_fixedInVersion;
    std::string m_reportedForVersion;
    // These defaults are what Kind and Priority read from empty text anyway; importance starts
    // empty, which reads as 1.
    std::string m_kind = "0";
    std::string m_priority = "0";
    std::string m_importance;
    std::string m_reserved1;
    std::string m_reserved2;
};

} // namespace tv
