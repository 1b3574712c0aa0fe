#pragma once

#include "core/UserInterface.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace tv::test {

// The user as the tests play him: every message and question is recorded,
// questions take their answers from a queue (No, else Cancel, when it runs out).
class TScriptedUserInterface : public IUserInterface
{
public:
    struct Message
    {
        std::string title;
        std::string text;
        TIcon icon = TIcon::None;
        unsigned buttons = 0; // 0 for a message, the offered buttons for a question
        std::size_t order = 0;
    };

    void showMessage(const std::string& title, const std::string& text, TIcon icon) override
    {
        messages.push_back({title, text, icon, 0, m_said++});
    }
    TAnswer ask(const std::string& title, const std::string& text, TIcon icon, unsigned buttons) override
    {
        questions.push_back({title, text, icon, buttons, m_said++});
        if (!answers.empty()) {
            const TAnswer a = answers.front();
            answers.pop_front();
            return a;
        }
        return (buttons & kButtonNo) ? TAnswer::No : TAnswer::Cancel;
    }

    // Messages and questions together, in the order they came.
    std::vector<Message> said() const
    {
        std::vector<Message> all(messages);
        all.insert(all.end(), questions.begin(), questions.end());
        std::sort(all.begin(), all.end(),
                  [](const Message& a, const Message& b) { return a.order < b.order; });
        return all;
    }
    // Their texts.
    std::vector<std::string> texts() const
    {
        std::vector<std::string> t;
        for (const Message& m : said())
            t.push_back(m.text);
        return t;
    }
    // The texts of the messages alone.
    QStringList messageTexts() const
    {
        QStringList l;
        for (const auto& m : messages)
            l << QString::fromStdString(m.text);
        return l;
    }
    void clear()
    {
        messages.clear();
        questions.clear();
        answers.clear();
    }

    std::vector<Message> messages;
    std::vector<Message> questions;
    std::deque<TAnswer> answers;

private:
    std::size_t m_said = 0;
};

} // namespace tv::test
