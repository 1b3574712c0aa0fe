#include "mail/NewsletterSubscription.h"

#include "core/Cp1252.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"

#include <algorithm>
#include <unordered_map>

namespace tv {

namespace {

bool isSpace(char c)
{
    return static_cast<unsigned char>(c) <= ' ';
}

std::string_view trimLeft(std::string_view s)
{
    while (!s.empty() && isSpace(s.front()))
        s.remove_prefix(1);
    return s;
}

} // namespace

std::vector<std::string> NewsletterEntries(std::string_view pasted)
{
    std::string text = Trim(pasted);
    std::replace(text.begin(), text.end(), ',', ' ');

    // Cutting at each blank: before the first head with "@" the head is
    // dropped; from then on every blank becomes a line break. One pass, as the
    // pasted text may hold tens of thousands of addresses.
    std::string joined;
    std::string_view rest = text;
    bool seenAddress = false;
    for (;;) {
        const std::size_t blank = rest.find(' ');
        if (blank == std::string_view::npos)
            break;
        const std::string_view head = rest.substr(0, blank);
        if (!seenAddress && head.find('@') != std::string_view::npos) {
            seenAddress = true;
        }
        if (seenAddress) {
            joined.append(head);
            joined += '\n';
        }
        rest = trimLeft(rest.substr(blank + 1));
    }
    joined.append(rest);

    std::vector<std::string> entries;
    std::size_t start = 0;
    while (start <= joined.size()) {
        std::size_t end = joined.find_first_of("\r\n", start);
        if (end == std::string::npos)
            end = joined.size();
        // An empty entry would match every customer without an address.
        if (end > start)
            entries.emplace_back(joined, start, end - start);
        start = end + 1;
    }
    return entries;
}

TNewsletterResult ApplyNewsletterSubscription(TSharewareApp& app, const std::vector<std::string>& entries,
                                              TNewsletterMode mode,
                                              const std::function<void(const std::string&)>& takeUndoSnapshot)
{
    if (takeUndoSnapshot)
        takeUndoSnapshot(kNewsletterUndoLabel);

    // The pasted entries are looked up, not the customers: a table of 50,000
    // entries is built much faster than one of 200,000 customers.
    struct TEntry
    {
        int lines = 0; // an address may be pasted more than once
        bool found = false;
    };
    std::unordered_map<std::string_view, TEntry> pasted;
    pasted.reserve(entries.size());
    for (const std::string& e : entries)
        ++pasted[e].lines;

    const bool subscribe = mode == TNewsletterMode::Subscribe;
    TNewsletterResult result;
    // Every customer entry with a pasted address changes: one person may have
    // bought more than once. Of the lines of an address pasted twice, the last
    // does the change and the others find it done, as when the lines are
    // visited from the last to the first.
    for (TKunde* c : app.CustomerList()) {
        const std::string_view address = c->text(TKunde::kEMail);
        if (address.empty())
            continue;
        const auto it = pasted.find(address);
        if (it == pasted.end())
            continue;
        it->second.found = true;
        if (c->Newsletter() == subscribe) {
            result.already += it->second.lines;
        } else {
            c->SetNewsletter(subscribe);
            ++result.changed;
            result.already += it->second.lines - 1;
        }
    }
    for (const std::string& e : entries)
        if (!pasted[e].found)
            result.notFound.push_back(e);
    return result;
}

std::string NewsletterResultMessage(const TNewsletterResult& result, TNewsletterMode mode,
                                    const std::string& appName)
{
    const std::string name = cp1252ToUtf8(appName);
    if (mode == TNewsletterMode::Unsubscribe)
        return std::to_string(result.changed) + " customers have been successfully removed from the " + name +
               " newsletter. " + std::to_string(result.already) + " customers were already unsubscribed.";
    return std::to_string(result.changed) + " customers have been successfully added to the " + name +
           " newsletter. " + std::to_string(result.already) +
           " customers were already included in the newsletter, so that no action has been performed in "
           "these "
           "cases.";
}

std::string NewsletterNotFoundText(const std::string& appName)
{
    return "The remaining e-mail addresses have not been found in the customer database for " +
           cp1252ToUtf8(appName) + ". Please check the spelling and try again.";
}

} // namespace tv
