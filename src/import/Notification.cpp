#include "import/Notification.h"

#include "import/Services.h"
#include "import/TextUtil.h"

#include <algorithm>
#include <utility>

namespace tv {

using importtext::Contains;

namespace {

enum class TMarkerCondition
{
    None,
    FollowingHasAddr1, // only GetSoftware's "ORDERID:" with an address below
    LineHasCongratulations,
};

struct TStartMarker
{
    std::string text;
    TMarkerCondition condition = TMarkerCondition::None;
};

// Tested in this order; the first hit decides.
const std::vector<TStartMarker>& startMarkers()
{
    static const std::vector<TStartMarker> markers = {
        {"A customer has just made a purchase of your product."},
        {"The order, (see below) has been received"},
        {"If a Ref.# is missing"},
        {"*** Transaction Identification"},
        {"This order has been successfully processed by DigiBuy:"},
        {"Programm            ="},
        {"Programm          ="},
        {"Order ID             :"},
        {"Product Name      :"},
        {"PURCHASE #        :"},
        {"S.O. #:"},
        {"Program             ="},
        {"Program              ="},
        {"Qwerks"},
        {"NorthStar Solutions Order Notification:"},
        {"Program: #"},
        {"This notification was sent using RegNet's automated on-line system."},
        {"This notification was sent using Reg.Net's automated on-line system."},
        {"Payment fee received:"},
        {"This order has been successfully processed by Soft Shop:"},
        {"This order has been successfully processed by SWREG:"},
        {"ORDERID:", TMarkerCondition::FollowingHasAddr1},
        {"Date/Time:"},
        {"Date       :"},
        {"MERCHANT:"},
        {"ClickBank Client "},
        {"ESELLERATE ORDER NOTICE"},
        {"from " + std::string(WebDomainServiceName())},
        {"prismcomm order notification"},
        {"Time:"},
        {"This email confirms that you have received a Payment"},
        {"Sales Order:"},
        {"maker of", TMarkerCondition::LineHasCongratulations},
        {"*** Custom Transaction Identification ***"},
    };
    return markers;
}

constexpr std::string_view kAddr1 = "ADDR1:";

bool isStart(std::string_view line, bool followingHasAddr1)
{
    for (const TStartMarker& m : startMarkers()) {
        if (!Contains(line, m.text))
            continue;
        switch (m.condition) {
        case TMarkerCondition::None:
            return true;
        case TMarkerCondition::FollowingHasAddr1:
            if (followingHasAddr1)
                return true;
            break;
        case TMarkerCondition::LineHasCongratulations:
            if (Contains(line, "Congratulations"))
                return true;
            break;
        }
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
        if (!line.empty() && isStart(line, followingHasAddr1)) {
            reversed.push_back(std::move(line));
            break;
        }
        followingHasAddr1 = followingHasAddr1 || Contains(line, kAddr1);
        reversed.push_back(std::move(line));
        if (++moved % 500 == 0 && keepGoing && !keepGoing()) {
            completed = false;
            break;
        }
    }
    out.lines.assign(std::make_move_iterator(reversed.rbegin()), std::make_move_iterator(reversed.rend()));
    return completed;
}

struct TBufferSource
{
    TNotificationSource& s;
    bool empty() const { return s.Empty(); }
    std::string take()
    {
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
    m_hasLines = !m_text.empty();
    // A final line end does not start another (empty) line.
    if (m_end > 0 && (m_text[m_end - 1] == '\n' || m_text[m_end - 1] == '\r')) {
        if (m_text[m_end - 1] == '\n' && m_end > 1 && m_text[m_end - 2] == '\r')
            m_end -= 2;
        else
            m_end -= 1;
    }
    findBack();
}

void TNotificationSource::findBack()
{
    std::size_t i = m_end;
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
    if (m_lineStart == 0) {
        m_hasLines = false;
        m_end = 0;
        return;
    }
    // Step over the line end before this line; CR LF counts as one.
    std::size_t end = m_lineStart - 1;
    if (m_text[end] == '\n' && end > 0 && m_text[end - 1] == '\r')
        --end;
    m_end = end;
    findBack();
}

bool IsNotificationStart(std::string_view line, std::string_view followingText)
{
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
