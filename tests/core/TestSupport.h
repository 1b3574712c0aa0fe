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

std::string readAll(const QString& path);
void writeAll(const QString& path, const std::string& bytes);

} // namespace tvtest
