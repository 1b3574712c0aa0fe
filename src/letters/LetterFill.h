#pragma once

#include "core/UserInterface.h"
#include "letters/LetterValues.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QTextDocument;

namespace tv {

// The page of the settings dialog a message sends the user to.
enum class TSettingsPage
{
    None,
    AuthorInformation
};

// Why a letter could not be filled: the message to show (UTF-8) and where
// the user can mend it.
struct TLetterProblem
{
    std::string title;
    std::string text;
    TIcon icon = TIcon::Error;
    TSettingsPage settingsPage = TSettingsPage::None;
};

struct TFilledLetter
{
    std::unique_ptr<QTextDocument> document; // none when a check failed
    std::optional<TLetterProblem> problem;
};

// Fills a copy of the template for one customer; the template itself never
// changes. The checks run first, in their order, and the first that fails is
// the result. Values go in as plain text in the format of the macro's first
// character, line ends as line breaks; a customer's values and the dates are
// never read as macros again, while the author's and the application's are
// (a signature may name <APP>). The registration code is a newly generated
// one when the application has a key generator, else (and when the call
// fails) the stored one; without any code the fill stops.
TFilledLetter FillLetter(const QTextDocument& letterTemplate, const TLetterValues& values);

// The macros a letter replaces, in the order it replaces them.
const std::vector<const char*>& letterMacroOrder();

} // namespace tv
