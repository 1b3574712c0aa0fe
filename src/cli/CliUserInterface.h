#pragma once

#include "core/UserInterface.h"

#include <iosfwd>

namespace tv::cli {

// Messages of the core go to stderr; questions are answered No (Cancel when
// No is not offered), since nobody is there to answer them.
class TCliUserInterface : public IUserInterface
{
public:
    explicit TCliUserInterface(std::ostream& err) : m_err(err) {}

    void showMessage(const std::string& title, const std::string& text, TIcon icon) override;
    TAnswer ask(const std::string& title, const std::string& text, TIcon icon, unsigned buttons) override;

private:
    std::ostream& m_err;
};

} // namespace tv::cli
