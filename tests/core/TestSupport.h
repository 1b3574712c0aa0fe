#pragma once

#include "CommonTestSupport.h"
#include "core/ApplicationList.h"

#include <QDateTime>
#include <QString>
#include <QTemporaryDir>

#include <string>
#include <utility>
#include <vector>

namespace tvtest {

// Records messages and answers questions from a script.
class ScriptedUi : public tv::IUserInterface
{
public:
    struct Message
    {
        std::string title, text;
        tv::TIcon icon;
    };
    std::vector<Message> messages;
    std::vector<tv::TAnswer> answers; // consumed front to back; No when empty

    void showMessage(const std::string& title, const std::string& text, tv::TIcon icon) override
    {
        messages.push_back({title, text, icon});
    }
    tv::TAnswer ask(const std::string& title, const std::string& text, tv::TIcon icon, unsigned) override
    {
        messages.push_back({title, text, icon});
        if (answers.empty())
            return tv::TAnswer::No;
        const tv::TAnswer a = answers.front();
        answers.erase(answers.begin());
        return a;
    }
};

// Paths with the source tree's data folder and a temporary working folder.
tv::TPaths testPaths(const QString& dataDir);

// A list wired to the test data and a scripted UI.
std::unique_ptr<tv::TApplicationList> makeList(const QString& dataDir, tv::IUserInterface* ui = nullptr);

// Fills a list with a bit of everything the file holds, with texts that use
// bytes above 0x7F.
void fillSample(tv::TApplicationList& list);

// A customer with the fields the searches look at, added to `app`.
tv::TKunde* addCustomer(tv::TSharewareApp* app, const std::string& first, const std::string& last,
                        const std::string& email, const std::string& number);

} // namespace tvtest
