/*
 * Implements the command-line user interface: messages and questions of the core are written as
 * one prefixed line on the error stream, and a question is answered at once without reading input.
 */
#include "cli/CliUserInterface.h"

#include <ostream>

namespace tv::cli {

namespace {
const char* iconWord(TIcon icon)
{
    switch (icon) {
    case TIcon::Warning:
        return "warning: ";
    case TIcon::Error:
        return "error: ";
    default:
        return "";
    }
}

void printLine(std::ostream& err, const std::string& title, const std::string& text, TIcon icon)
{
    // Example: title "Load", text "bad file" and TIcon::Warning give "tallyvane-cli: warning:
    // [Load] bad file"; any other icon adds no word, and an empty title drops the brackets.
    err << "tallyvane-cli: " << iconWord(icon);
    if (!title.empty())
        err << '[' << title << "] ";
    err << text << '\n';
}
} // namespace

void TCliUserInterface::showMessage(const std::string& title, const std::string& text, TIcon icon)
{
    printLine(m_err, title, text, icon);
}

TAnswer TCliUserInterface::ask(const std::string& title, const std::string& text, TIcon icon,
                               unsigned buttons)
{
    printLine(m_err, title, text, icon);
    const bool no = (buttons & kButtonNo) != 0;
    m_err << "tallyvane-cli: answered " << (no ? "No" : "Cancel") << '\n';
    return no ? TAnswer::No : TAnswer::Cancel;
}

} // namespace tv::cli
