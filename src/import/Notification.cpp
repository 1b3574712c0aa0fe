/*
 * Splits an imported text into order notifications from the bottom up. TNotificationSource walks
 * one buffer backwards a line at a time. splitLast takes lines off a source until a line counts as
 * a notification start, then reverses what it gathered. A start is recognised by the import rules'
 * start-marker phrases, and some of them count only when a line below, in the same notification,
 * holds "ADDR1:". The buffer and a plain vector of lines share that template through small
 * adapters.
 */
#include "import/Notification.h"

#include "import/ServiceRegistry.h"
#include "import/TextUtil.h"

#include <algorithm>
#include <utility>

namespace tv {

using importtext::Contains;

namespace {

constexpr std::string_view kAddr1 = "ADDR1:";

// The first marker that passes every check decides. A marker with startsOnlyAboveAddress also
// needs an "ADDR1:" line already seen below it. One with alsoOnLine also needs that second phrase
// on the same line.
bool isStart(std::string_view line, bool followingHasAddr1)
{
    for (const importrules::TPlacedPhrase& marker : importrules::StartMarkers()) {
        const importrules::TSignaturePhrase& phrase = *marker.phrase;
        if (!Contains(line, phrase.text))
            continue;
        if (phrase.startsOnlyAboveAddress && !followingHasAddr1)
            continue;
        if (!phrase.alsoOnLine.empty() && !Contains(line, phrase.alsoOnLine))
            continue;
        return true;
    }
    return false;
}

// Lines are gathered bottom-up and reversed once at the end, so a
// notification of n lines costs O(n) rather than O(n^2) front insertions.
template <typename Source> bool splitLast(Source& source, TNotification& out, const TKeepGoing& keepGoing)
{
    out.lines.clear();
    std::vector<std::string> reversed;
    bool followingHasAddr1 = false;
    std::size_t moved = 0;
    bool completed = true;
    while (!source.empty()) {
        std::string line = source.take();
        // Empty lines never start a notification. The start line is kept in the notification and
        // ends the scan. followingHasAddr1 is updated only after this test, so a start line
        // holding "ADDR1:" itself does not satisfy its own marker.
        if (!line.empty() && isStart(line, followingHasAddr1)) {
            reversed.push_back(std::move(line));
            break;
        }
        followingHasAddr1 = followingHasAddr1 || Contains(line, kAddr1);
        reversed.push_back(std::move(line));
        // Checked only on every 500th line moved. On cancel, the lines taken so far are already
        // gone from the source and still land in `out`.
        if (++moved % 500 == 0 && keepGoing && !keepGoing()) {
            completed = false;
            break;
        }
    }
    // If the source runs dry without a start line, everything that was left becomes this
    // notification.
    out.lines.assign(std::make_move_iterator(reversed.rbegin()), std::make_move_iterator(reversed.rend()));
    return completed;
}

struct TBufferSource
{
    TNotificationSource& s;
    bool empty() const { return s.Empty(); }
    std::string take()
    {
        // Back() views the source's buffer, so the line is copied into an owned string before it
        // is taken away.
        std::string line(s.Back());
        s.PopBack();
        return line;
    }
};

struct TListSource
{
    std::vector<std::string>& lines;
    bool empty() const { return lines.empty(); }
    std::string take()
    {
        std::string line = std::move(lines.back());
        lines.pop_back();
        return line;
    }
};

} // namespace

std::string TNotification::Text() const
{
    return importtext::JoinLines(lines);
}

TNotificationSource::TNotificationSource(std::string text) : m_text(std::move(text))
{
    m_end = m_text.size();
    // An empty text has no lines. A text of just "\n" has one empty line: m_end drops to 0 while
    // m_hasLines stays true.
    m_hasLines = !m_text.empty();
    // A final line end does not start another (empty) line.
    if (m_end > 0 && (m_text[m_end - 1] == '\n' || m_text[m_end - 1] == '\r')) {
        if (m_text[m_end - 1] == '\n' && m_end > 1 && m_text[m_end - 2] == '\r')
            m_end -= 2;
        else
            m_end -= 1;
    }
    // Example: "a\r\nb\r\n" (6 bytes) trims to m_end 4, and findBack puts m_lineStart at 3, so
    // Back() is "b".
    findBack();
}

void TNotificationSource::findBack()
{
    std::size_t i = m_end;
    // A lone CR ends a line just as LF or CR LF does.
    while (i > 0 && m_text[i - 1] != '\n' && m_text[i - 1] != '\r')
        --i;
    m_lineStart = i;
}

std::string_view TNotificationSource::Back() const
{
    return std::string_view(m_text).substr(m_lineStart, m_end - m_lineStart);
}

void TNotificationSource::PopBack()
{
    if (!m_hasLines)
        return;
    // A line starting at 0 was the text's first, so nothing is left.
    if (m_lineStart == 0) {
        m_hasLines = false;
        m_end = 0;
        return;
    }
    // Step over the line end before this line; CR LF counts as one.
    std::size_t end = m_lineStart - 1;
    // Example: "a\r\nb" with m_lineStart 3 gives end 2 (the LF), steps back over the CR to 1, and
    // the next Back() is "a".
    if (m_text[end] == '\n' && end > 0 && m_text[end - 1] == '\r')
        --end;
    m_end = end;
    findBack();
}

bool IsNotificationStart(std::string_view line, std::string_view followingText)
{
    // The whole following text is searched for "ADDR1:", not just the lines up to the next start.
    return isStart(line, Contains(followingText, kAddr1));
}

bool SplitLastNotification(TNotificationSource& source, TNotification& out, const TKeepGoing& keepGoing)
{
    TBufferSource s{source};
    return splitLast(s, out, keepGoing);
}

bool SplitLastNotification(std::vector<std::string>& lines, TNotification& out, const TKeepGoing& keepGoing)
{
    TListSource s{lines};
    return splitLast(s, out, keepGoing);
}

} // namespace tv
