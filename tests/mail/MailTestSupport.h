#pragma once

#include "CommonTestSupport.h"
#include "core/ApplicationList.h"
#include "core/Kunde.h"
#include "core/SharewareApp.h"
#include "core/UserInterface.h"
#include "keygen/KeyGenerators.h"
#include "mail/MacroChecks.h"
#include "mail/MailQueue.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace mailtest {

// Records messages and answers questions from a script (No when it runs out).
class ScriptedUi : public tv::IUserInterface
{
public:
    struct Message
    {
        std::string title, text;
        tv::TIcon icon;
        bool question;
    };
    std::vector<Message> messages;
    std::deque<tv::TAnswer> answers;

    void showMessage(const std::string& title, const std::string& text, tv::TIcon icon) override
    {
        messages.push_back({title, text, icon, false});
    }
    tv::TAnswer ask(const std::string& title, const std::string& text, tv::TIcon icon, unsigned) override
    {
        messages.push_back({title, text, icon, true});
        if (answers.empty())
            return tv::TAnswer::No;
        const tv::TAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
    std::vector<std::string> texts() const;
};

// Answers the macro question from a script, then with `fallback`.
class ScriptedSkipDialog : public tv::IMacroSkipDialog
{
public:
    struct Question
    {
        std::string message;
        bool blankOffered;
    };
    std::vector<Question> questions;
    std::deque<tv::TSkipAnswer> answers;
    tv::TSkipAnswer fallback = tv::TSkipAnswer::SkipCustomer;

    tv::TSkipAnswer ask(const std::string& message, bool blankOffered) override
    {
        questions.push_back({message, blankOffered});
        if (answers.empty())
            return fallback;
        const tv::TSkipAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Cancels once `cancelAfter` customers were looked at (the gauge's position).
class CancellingProgress : public tv::IProgress
{
public:
    long long cancelAfter = -1;
    long long position = 0;
    std::vector<std::string> statusTexts;
    std::vector<std::string> labels;
    bool begun = false, ended = false;

    void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void begin(bool) override { begun = true; }
    void setLabel(const std::string& text) override { labels.push_back(text); }
    void setGauge(long long pos, long long) override { position = pos; }
    bool cancelled() const override { return cancelAfter >= 0 && position >= cancelAfter; }
    void end() override { ended = true; }
};

// Paths of the fake key generator libraries and the helper.
std::string fakeLibrary(bool withKeyFile);

// A database in a temporary data folder: an author whose mail account is set
// up, the application "Tally Pro" (current) with its details, and helpers for
// customers, the queue and the key generator.
class MailFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    tv::TKunde* addCustomer(tv::TSharewareApp* a, const std::string& first, const std::string& last,
                            const std::string& email, bool newsletter = true);
    tv::TSharewareApp* addApplication(const std::string& name);

    // A stationery of scope 1 to every group with this subject and body.
    static tv::TStationery stationery(const std::string& subject, const std::string& body, int scope = 1);
    tv::TQueueResult queue(const tv::TStationery& values, tv::TKunde* selected = nullptr);
    tv::TMailEnvironment environment();

    // Loads a fake library into `app`; key files go into keyDir().
    void useKeyGenerator(bool withKeyFile);
    QString keyDir() const { return m_temp.filePath(QStringLiteral("keys")); }
    QString tempPath(const QString& name) const { return m_temp.filePath(name); }
    QString attachmentFolder() const { return list->Paths().attachmentFolder(); }

    QTemporaryDir m_temp;
    ScriptedUi ui;
    ScriptedSkipDialog skips;
    CancellingProgress progress;
    std::unique_ptr<tv::TApplicationList> list;
    std::unique_ptr<tv::TKeyGenerators> keygen;
    tv::TSharewareApp* app = nullptr;
    std::vector<tv::TSettingsPage> settingsOpened;
    tvtest::FixedClock clock{2024, 6, 11};
};

} // namespace mailtest
