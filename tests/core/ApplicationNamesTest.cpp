/*
 * Checks CheckApplicationName against a list that already holds Alpha and Beta. Each parameter
 * case gives the typed text, whether Alpha is being renamed or a new application added, and the
 * stored name and problem expected. The name is trimmed of blanks at its ends before it is judged
 * and returned, and letter case counts when names are compared. An application being renamed may
 * keep its own name. A separate test pins the length limit.
 */
#include "TestSupport.h"

#include "core/ApplicationNames.h"
#include "core/Stream.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace tv;

namespace {

struct NameCase
{
    const char* name;
    std::string typed;
    bool renamingAlpha; // else adding
    const char* stored;
    TApplicationNameProblem problem;
};

void PrintTo(const NameCase& c, std::ostream* os)
{
    *os << c.name;
}

class ApplicationName : public ::testing::TestWithParam<NameCase>
{
};

TEST_P(ApplicationName, FollowsTheOneRule)
{
    const NameCase& c = GetParam();
    TApplicationList list;
    TSharewareApp* alpha = list.AddApplication("Alpha");
    list.AddApplication("Beta");
    // Passing Alpha as the third argument keeps Alpha's own name from counting as taken; nullptr
    // stands for a new application, so every existing name counts.
    const TApplicationNameCheck check =
        CheckApplicationName(list, c.typed, c.renamingAlpha ? alpha : nullptr);
    EXPECT_EQ(check.problem, c.problem);
    // ok() must be true exactly when no problem is reported.
    EXPECT_EQ(check.ok(), c.problem == TApplicationNameProblem::None);
    EXPECT_EQ(check.name, c.stored);
}

INSTANTIATE_TEST_SUITE_P(
    ApplicationNames, ApplicationName,
    ::testing::Values(
        NameCase{"NewName", "Gamma", false, "Gamma", TApplicationNameProblem::None},
        NameCase{"BlanksAroundGo", " \tGamma  ", false, "Gamma", TApplicationNameProblem::None},
        NameCase{"BlanksInsideStay", "Tally  Pro", false, "Tally  Pro", TApplicationNameProblem::None},
        NameCase{"Empty", "", false, "", TApplicationNameProblem::Blank},
        NameCase{"OnlyBlanks", "  \r\n ", false, "", TApplicationNameProblem::Blank},
        NameCase{"TakenName", "Beta", false, "Beta", TApplicationNameProblem::Taken},
        NameCase{"TakenAfterTrimming", "  Beta ", false, "Beta", TApplicationNameProblem::Taken},
        NameCase{"OtherLetterCaseIsAnotherName", "beta", false, "beta", TApplicationNameProblem::None},
        NameCase{"AccentedName", "Caf\xE9", false, "Caf\xE9", TApplicationNameProblem::None},
        NameCase{"RenamingKeepsItsOwnName", "Alpha", true, "Alpha", TApplicationNameProblem::None},
        NameCase{"RenamingToAnothersName", "Beta", true, "Beta", TApplicationNameProblem::Taken},
        NameCase{"AddingTheRenamedOnesName", "Alpha", false, "Alpha", TApplicationNameProblem::Taken}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(ApplicationNames, ANameMustFitTheFilesTextLimit)
{
    TApplicationList list;
    // The longest accepted name is one character short of kRecordStringLimit; one more character
    // makes the check report TooLong.
    const std::string longest(static_cast<std::size_t>(kRecordStringLimit) - 1, 'x');
    EXPECT_TRUE(CheckApplicationName(list, longest).ok());
    EXPECT_EQ(CheckApplicationName(list, longest + "x").problem, TApplicationNameProblem::TooLong);
}

} // namespace
