#pragma once

#include "core/ApplicationList.h"
#include "core/SharewareApp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace historytest {

// Names each case of a parameterised suite after its `name`.
struct CaseName
{
    template <typename P> std::string operator()(const ::testing::TestParamInfo<P>& p) const
    {
        return p.param.name;
    }
};

// A list wired to the source tree's data folder, silent.
std::unique_ptr<tv::TApplicationList> makeList();

tv::THistoryItem* addItem(tv::TSharewareApp& app, const std::string& version, int y, int m, int d,
                          const std::string& notes = {});
tv::TBug* addEntry(tv::TSharewareApp& app, int kind, const std::string& fixedIn, int importance,
                   const std::string& description);

// The lines, each followed by CR LF.
std::string crlfLines(const std::vector<std::string>& lines);

// A small history: versions 1.0 (2001-05-01, notes), 1.1 (2002-01-15, no notes)
// and 1.2 (2002-06-30, two lines of notes), stored out of date order; fixed
// bugs and features of several importances, known bugs (one of importance 0,
// one with an empty fixed-in version), an open change request and an entry
// fixed in a version that no item has.
tv::TSharewareApp& addSmallHistory(tv::TApplicationList& list, const std::string& name = "PocketTally");

} // namespace historytest
