#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tv {

class TSharewareApp;

enum class TNewsletterMode
{
    Unsubscribe, // the dialog's default
    Subscribe
};

// The entries of pasted text (Windows-1252): commas count as blanks; words in
// front of the first word with "@" are dropped; from there on every
// blank-separated word is an entry of its own. Empty lines are left out.
std::vector<std::string> NewsletterEntries(std::string_view text);

struct TNewsletterResult
{
    int changed = 0; // customers whose flag was switched
    int already = 0; // customers found that were in the target state already
    // Entries no customer of the application has, in their pasted order.
    std::vector<std::string> notFound;
};

// Sets or clears the newsletter flag of every customer of `app` whose stored
// address equals an entry exactly (case-sensitive, as stored). `takeUndoSnapshot`
// is called once, with the command's label, before anything changes.
TNewsletterResult
ApplyNewsletterSubscription(TSharewareApp& app, const std::vector<std::string>& entries, TNewsletterMode mode,
                            const std::function<void(const std::string&)>& takeUndoSnapshot);

inline constexpr const char* kNewsletterUndoLabel = "Subscribe / Unsubscribe Customers";

// The messages after a run (UTF-8): the counts, and the dialog's text when
// addresses were not found. `appName` is Windows-1252.
std::string NewsletterResultMessage(const TNewsletterResult& result, TNewsletterMode mode,
                                    const std::string& appName);
std::string NewsletterNotFoundText(const std::string& appName);

} // namespace tv
