/*
 * Tests TAutosaveCounter, whose Tick(busy) advances a counter and returns true on the tick that
 * brings it to 62000. A busy tick leaves the counter unchanged and returns false, and a tick taken
 * above 63000 resets the counter to 0. The sequence test follows from this: after a save the
 * counter needs 1001 ticks to reach 63001, one more to reset and 62000 more to save again, so
 * later saves come every 63002 ticks.
 */
#include "core/AutosaveCounter.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tv;

namespace {

struct TickCase
{
    const char* name;
    int before;
    bool busy;
    int after;
    bool saves;
};

void PrintTo(const TickCase& c, std::ostream* os)
{
    *os << c.name;
}

class AutosaveTick : public ::testing::TestWithParam<TickCase>
{
};

TEST_P(AutosaveTick, CountsAndSaysWhenToSave)
{
    const TickCase& c = GetParam();
    TAutosaveCounter counter;
    counter.SetTicks(c.before);
    EXPECT_EQ(counter.Tick(c.busy), c.saves);
    EXPECT_EQ(counter.Ticks(), c.after);
}

INSTANTIATE_TEST_SUITE_P(AutosaveCounter, AutosaveTick,
                         ::testing::Values(TickCase{"FirstTick", 0, false, 1, false},
                                           TickCase{"TickReaching62000Saves", 61999, false, 62000, true},
                                           TickCase{"TickAfterTheSave", 62000, false, 62001, false},
                                           TickCase{"63000StillCounts", 63000, false, 63001, false},
                                           TickCase{"Above63000StartsOver", 63001, false, 0, false},
                                           TickCase{"BusyHoldsTheCounter", 61999, true, 61999, false}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(AutosaveCounter, SavesOnceAfter62000TicksThenEvery63002)
{
    TAutosaveCounter counter;
    std::vector<int> saves;
    // The loop runs exactly to the third save, so a wrong period shows up as a missing or shifted
    // entry.
    for (int tick = 1; tick <= 62000 + 2 * 63002; ++tick)
        if (counter.Tick(false))
            saves.push_back(tick);
    EXPECT_EQ(saves, (std::vector<int>{62000, 62000 + 63002, 62000 + 2 * 63002}));
}

} // namespace
