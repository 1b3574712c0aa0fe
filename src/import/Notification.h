#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

// One order notification: its lines without line ends. Some readers rewrite
// a line in place (the shortened date line, NorthStar's "IP ADDRESS"), and the
// import logs show the notification as it is afterwards.
struct TNotification
{
    std::vector<std::string> lines;

    // The lines joined, each followed by CR LF.
    std::string Text() const;
    bool Empty() const { return lines.empty(); }
};

// The lines of a whole imported text, handed out from the last one upwards.
// Lines are found by scanning backwards over the one buffer, so taking all
// notifications off a text costs time linear in its size.
class TNotificationSource
{
public:
    explicit TNotificationSource(std::string text);

    // True when every line has been taken.
    bool Empty() const { return !m_hasLines; }
    // The last line not yet taken (undefined when Empty()).
    std::string_view Back() const;
    // Takes the last line away.
    void PopBack();
    // Bytes of text not yet taken, for progress display.
    std::size_t RemainingSize() const { return m_hasLines ? m_end : 0; }

private:
    void findBack();

    std::string m_text;
    std::size_t m_end = 0;       // end of the untaken region
    std::size_t m_lineStart = 0; // start of its last line
    bool m_hasLines = false;
};

// True when `line` begins a notification; `followingText` is the text of its notification below it.
bool IsNotificationStart(std::string_view line, std::string_view followingText);

// Called every 500 moved lines while splitting; returning false cancels.
using TKeepGoing = std::function<bool()>;

// Moves the last notification of `source` into `out`; false when cancelled (`out` has what was moved).
bool SplitLastNotification(TNotificationSource& source, TNotification& out, const TKeepGoing& keepGoing = {});

// The same for a list of lines, consumed from its end.
bool SplitLastNotification(std::vector<std::string>& lines, TNotification& out,
                           const TKeepGoing& keepGoing = {});

} // namespace tv
