#pragma once

#include "CommonTestSupport.h"
#include "core/ApplicationList.h"
#include "core/Kunde.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace exchangetest {

// A list wired to the source tree's data (the import needs the country table)
// with its logs in `dataDir`.
std::unique_ptr<tv::TApplicationList> makeList(const QString& dataDir = {});

// A customer added to `app` with the fields the selection looks at.
tv::TKunde* addCustomer(tv::TSharewareApp* app, const std::string& first, const std::string& last,
                        const std::string& email, int status = tv::kStatusRegistered, bool newsletter = true);

// The columns of a written line, split at every occurrence of `separator`.
std::vector<std::string> columnsOf(const std::string& line, const std::string& separator);

// The lines of a file's bytes, each of which must end with CR LF.
std::vector<std::string> crLfLines(const std::string& bytes);

std::string readFile(const QString& path);

// The bytes of a file under tests/fixtures/exchange.
std::string fixture(const std::string& name);

using tvtest::FixedClock;

// Names each case of a parameterised suite after its `name` member.
struct CaseName
{
    template <class T> std::string operator()(const ::testing::TestParamInfo<T>& info) const
    {
        return info.param.name;
    }
};

} // namespace exchangetest
