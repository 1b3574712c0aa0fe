#pragma once

#include "core/ApplicationList.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace clitest {

struct TRun
{
    int rc = -1;
    std::string out;
    std::string err;
};

// Runs the tool in-process with captured streams; `input` is what "-" reads.
TRun run(const std::vector<std::string>& args, const std::string& input = {});

// A list wired to the source tree's data folder and a silent user interface.
std::unique_ptr<tv::TApplicationList> makeList();

// Reads a file the way the program does, without the fall-backs of loading.
std::unique_ptr<tv::TApplicationList> readBack(const QString& path);

// Fixes the program's clock at noon of a day for the life of a test.
class FixedToday
{
public:
    FixedToday(int y, int m, int d);
    ~FixedToday();
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

// A bit of everything the file holds: three applications, customers with
// bytes above 0x7F ("é", "€", the undefined 0x81), dates before 1900 and after
// 9999, history, bugs, stationeries, an outbox with mails. All values are as
// the file's readers give them back, so the saved file is what the program
// itself writes.
void fillRichSample(tv::TApplicationList& list);

std::string readFile(const QString& path);
void writeFile(const QString& path, const std::string& bytes);

// A temporary folder per test, with paths as the tool takes them.
class CliTest : public ::testing::Test
{
protected:
    std::string path(const std::string& name) const
    {
        return m_dir.filePath(QString::fromStdString(name)).toStdString();
    }
    QString qpath(const std::string& name) const { return m_dir.filePath(QString::fromStdString(name)); }
    // Saves the rich sample and returns its path.
    std::string saveRichSample(const std::string& name = "rich.zov") const;

private:
    QTemporaryDir m_dir;
};

} // namespace clitest
