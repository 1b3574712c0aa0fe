// How long the program waits for a library, and what it leaves behind: one
// deadline for a group of calls, each customer called once when a library is
// chosen, Cancel on long quiet runs, and no process the library forked
// outliving its helper or the program.

#include "KeygenTestSupport.h"

#include "core/Kunde.h"

#include <QFile>

#include <gmock/gmock.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

using namespace std::chrono_literals;
using kgtest::fakeLib;
using Clock = std::chrono::steady_clock;

// Gone, or a zombie that nobody will run again.
bool gone(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return true;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && line.mid(close + 2, 1) == "Z";
}

bool goneWithin(pid_t pid, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    while (!gone(pid)) {
        if (Clock::now() > until)
            return false;
        std::this_thread::sleep_for(20ms);
    }
    return true;
}

// Opens itself as soon as it is begun, and then cancels.
class CancellingProgress : public kgtest::RecordingProgress
{
public:
    int begun = 0, ended = 0;
    bool cancellable = false;
    void begin(bool c) override
    {
        ++begun;
        cancellable = c;
    }
    void end() override { ++ended; }
    bool cancelled() const override { return begun > 0; }
};

class KeygenBounds : public kgtest::KeygenFixture
{
};

TEST_F(KeygenBounds, ASlowLibraryHoldsAGroupOfCallsNoLongerThanTheTimeOut)
{
    const kgtest::ScopedTimeout timeout(1s);
    loadLibrary(fakeLib("full"));
    for (int i = 0; i < 30; ++i)
        addCustomer("SLOW", "X" + std::to_string(i));

    const auto started = Clock::now();
    const tv::TUpdateResult r = keygen->UpdateRegistrationCodes(*app, false, true);
    const auto took = Clock::now() - started;
    EXPECT_TRUE(r.failed);
    // One 0.9 s answer fits the deadline, a second does not; waiting on after
    // every answer took 27 s here.
    EXPECT_EQ(r.changed, 1u);
    EXPECT_LT(took, 5s);
}

TEST_F(KeygenBounds, ChoosingALibraryCallsItOncePerCustomer)
{
    for (const tv::TAnswer answer : {tv::TAnswer::Yes, tv::TAnswer::No}) {
        SCOPED_TRACE(answer == tv::TAnswer::Yes ? "all" : "missing only");
        while (app->CustomerCount() > 0)
            app->DeleteCustomerAt(0);
        app->Details().SetKeyGeneratorLibrary("");
        addCustomer("Ann", "A");
        addCustomer("Bob", "B");
        clearCalls();
        ui.answers = {answer};

        ASSERT_TRUE(keygen->ChooseKeyGenerator(*app, fakeLib("full")));
        // The test call, then each customer once.
        ASSERT_EQ(calls().size(), 3u);
        EXPECT_THAT(calls()[0], ::testing::HasSubstr("|TESTFNAME|"));
        EXPECT_THAT(calls()[1], ::testing::HasSubstr("|Ann|"));
        EXPECT_THAT(calls()[2], ::testing::HasSubstr("|Bob|"));
    }
}

TEST_F(KeygenBounds, ALongQuietUpdateShowsProgressThatCancelsTheCallInFlight)
{
    loadLibrary(fakeLib("full"));
    for (int i = 0; i < 10; ++i)
        addCustomer("SLOW", "X" + std::to_string(i));
    CancellingProgress progress;
    list->SetProgress(&progress);

    const auto started = Clock::now();
    const tv::TUpdateResult r = keygen->UpdateRegistrationCodes(*app, false, true);
    const auto took = Clock::now() - started;
    list->SetProgress(nullptr);

    EXPECT_TRUE(r.cancelled);
    EXPECT_FALSE(r.failed);
    EXPECT_EQ(progress.begun, 1);
    EXPECT_TRUE(progress.cancellable);
    EXPECT_EQ(progress.ended, 1);
    ASSERT_FALSE(progress.labels.empty());
    EXPECT_EQ(progress.labels[0], "Tally Pro: Updating Registration Codes");
    EXPECT_EQ(r.changed, 0u);
    EXPECT_LT(took, 3s); // not the group's 9 s

    // The helper given up at Cancel is replaced at the next call.
    EXPECT_THAT(
        keygen->CallKeyGenerator(*app, "Ann", "A", "", tv::SystemTimeFromDay(36391), 1, nullptr, true, "")
            .code,
        ::testing::HasSubstr("|Ann|"));
}

TEST_F(KeygenBounds, WhatTheLibraryForksEndsWithItsHelper)
{
    // The helper ends as usual (the application goes), or is killed after a
    // hang.
    for (const bool hang : {false, true}) {
        SCOPED_TRACE(hang ? "killed" : "stopped");
        const kgtest::ScopedTimeout timeout(1s);
        loadLibrary(fakeLib("full"));
        const tv::TKeyGenResult r = keygen->CallKeyGenerator(
            *app, "FORK", "X", "", tv::SystemTimeFromDay(36391), 1, nullptr, true, "");
        ASSERT_TRUE(r.ok);
        const pid_t child = static_cast<pid_t>(std::atoi(r.code.c_str()));
        ASSERT_GT(child, 0);
        ASSERT_FALSE(gone(child));
        if (hang) {
            EXPECT_FALSE(keygen
                             ->CallKeyGenerator(*app, "HANG", "X", "", tv::SystemTimeFromDay(36391), 1,
                                                nullptr, true, "")
                             .ok);
        } else {
            list->RemoveApplication(app);
            app = list->AddApplication("Tally Pro");
        }
        EXPECT_TRUE(goneWithin(child, 3s));
    }
}

TEST_F(KeygenBounds, WhatTheLibraryForksEndsWhenTheProgramIsKilled)
{
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t program = ::fork();
    ASSERT_GE(program, 0);
    if (program == 0) {
        // The "program": loads the library, lets it fork, reports and waits.
        ::close(pipe[0]);
        std::string error;
        auto module = tv::TKeyGeneratorModule::Load(QString::fromStdString(fakeLib("full")), &error);
        tv::TKeyGenInput in;
        in.firstName = "FORK";
        tv::TKeyGenOutput out;
        if (!module || !module->Call(module->Symbol(), in, out))
            ::_exit(1);
        const std::string line = std::to_string(module->HelperPid()) + " " + out.code + "\n";
        if (::write(pipe[1], line.data(), line.size()) < 0)
            ::_exit(1);
        for (;;)
            ::pause();
    }
    ::close(pipe[1]);
    char buf[64] = {};
    const ssize_t n = ::read(pipe[0], buf, sizeof buf - 1);
    ::close(pipe[0]);
    ::kill(program, SIGKILL);
    ::waitpid(program, nullptr, 0);
    ASSERT_GT(n, 0);
    int helper = 0, child = 0;
    ASSERT_EQ(std::sscanf(buf, "%d %d", &helper, &child), 2);
    EXPECT_TRUE(goneWithin(helper, 3s));
    EXPECT_TRUE(goneWithin(child, 3s));
}

} // namespace
