#pragma once

#include "core/UserInterface.h"

class QWidget;

namespace tv::gui {

// The one way the program shows messages and asks questions: Qt message
// boxes over the main window. Tests put a scripted implementation in its place.
// Every box is titled "Tallyvane", and a question with the warning icon has No
// as its default answer: callers ask before anything destructive with TIcon::Warning.
class TMessageBoxes : public IUserInterface
{
public:
    explicit TMessageBoxes(QWidget* parent = nullptr) : m_parent(parent) {}
    void setParent(QWidget* parent) { m_parent = parent; }

    void showMessage(const std::string& title, const std::string& text, TIcon icon) override;
    TAnswer ask(const std::string& title, const std::string& text, TIcon icon, unsigned buttons) override;

private:
    QWidget* m_parent;
};

} // namespace tv::gui
