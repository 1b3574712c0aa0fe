/*
 * Names a notification's sender by testing only its first line against the recognition phrases,
 * taken in ascending place order, so the earliest matching place wins.
 */
#include "import/Recognition.h"

#include "import/ServiceRegistry.h"
#include "import/TextUtil.h"

namespace tv {

TService RecognizeServiceByFirstLine(std::string_view firstLine)
{
    using importtext::Contains;
    for (const importrules::TPlacedPhrase& p : importrules::RecognitionPhrases()) {
        const importrules::TSignaturePhrase& phrase = *p.phrase;
        // A line holding "Date/Time:" also holds "Time:", but Celexis at place 180 is tested
        // before Ziegler at 250.
        if (Contains(firstLine, phrase.text) &&
            (phrase.alsoOnLine.empty() || Contains(firstLine, phrase.alsoOnLine)))
            return p.service;
    }
    return TService::Unrecognised;
}

TService RecognizeService(const TNotification& notification)
{
    if (notification.lines.empty())
        return TService::Unrecognised;
    return RecognizeServiceByFirstLine(notification.lines.front());
}

} // namespace tv
