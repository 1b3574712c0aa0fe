// The dialogs' choices and how the settings store keeps them between runs.

#include "ExchangeTestSupport.h"

#include "core/Settings.h"
#include "exchange/DelimitedWriter.h"
#include "exchange/ExchangeOptions.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>

using tv::TDelimitedImportOptions;
using tv::TExportKind;
using tv::TExportOptions;
using tv::TExportScope;

namespace {

class Options : public ::testing::Test
{
protected:
    // Each test has its own temporary folder, so the file starts absent.
    QString path() const { return m_dir.filePath(QStringLiteral("voz.ini")); }
    std::unique_ptr<tv::TSettings> store() const
    {
        // Every call makes a new store that reads the file afresh, with the application's defaults
        // behind it.
        return std::make_unique<tv::TSettings>(path(), tv::TSettings::ApplicationDefaults());
    }

private:
    QTemporaryDir m_dir;
};

TEST_F(Options, FirstTimeTheDialogsOpenWithTheirDefaults)
{
    const auto settings = store();
    const TExportOptions exportDefaults = tv::ReadExportOptions(*settings, TExportKind::MailingList);
    EXPECT_EQ(exportDefaults.scope, TExportScope::CurrentApplication);
    for (bool checked : exportDefaults.groups)
        EXPECT_FALSE(checked);
    EXPECT_TRUE(exportDefaults.subscribersOnly);
    EXPECT_FALSE(exportDefaults.header);
    EXPECT_EQ(exportDefaults.separator, ";");
    // Both export kinds share the same defaults.
    EXPECT_EQ(tv::ReadExportOptions(*settings, TExportKind::Customers), exportDefaults);

    const TDelimitedImportOptions importDefaults = tv::ReadDelimitedImportOptions(*settings);
    EXPECT_EQ(importDefaults.separator, "; ");
    EXPECT_TRUE(importDefaults.addToMailingList);
}

TEST_F(Options, EachDialogGetsBackItsOwnChoicesInTheNextRun)
{
    TExportOptions customers;
    customers.scope = TExportScope::AllApplications;
    // Indices 0 and 11 are the first and last flags. The damaged-values test refuses eleven flags
    // where twelve are accepted.
    customers.groups[0] = customers.groups[11] = true;
    customers.subscribersOnly = false;
    customers.header = true;
    customers.separator = "| "; // the store's own field mark inside
    TExportOptions mailing;
    mailing.groups[3] = true;
    TDelimitedImportOptions import{"\xA7", false};
    {
        const auto settings = store();
        tv::WriteExportOptions(*settings, TExportKind::Customers, customers);
        tv::WriteExportOptions(*settings, TExportKind::MailingList, mailing);
        tv::WriteDelimitedImportOptions(*settings, import);
    }
    const auto next = store();
    EXPECT_EQ(tv::ReadExportOptions(*next, TExportKind::Customers), customers);
    EXPECT_EQ(tv::ReadExportOptions(*next, TExportKind::MailingList), mailing);
    EXPECT_EQ(tv::ReadDelimitedImportOptions(*next), import);
}

TEST_F(Options, DamagedValuesGiveTheDefaults)
{
    const auto settings = store();
    // Values are fields joined by '|'. Each of these gives the defaults: an empty value, a lone
    // field, a first field other than 1, eleven group flags instead of twelve, a non-digit flag,
    // or a missing separator field.
    for (const char* damaged : {"", "0", "2|1|111111111111|1|1|;", "1|1|11111111111|1|1|;",
                                "1|1|111111111111|x|1|;", "1|1|111111111111|1|1"}) {
        settings->Set(damaged, tv::kSetCustomerExport);
        EXPECT_EQ(tv::ReadExportOptions(*settings, TExportKind::Customers), TExportOptions{}) << damaged;
    }
    // The import value has three '|' fields; a first field other than 1, a non-digit flag, or no
    // '|' at all gives the defaults.
    for (const char* damaged : {"", "0", "2|0|;", "1|x|;", "1;"}) {
        settings->Set(damaged, tv::kSetCustomerImport);
        EXPECT_EQ(tv::ReadDelimitedImportOptions(*settings), TDelimitedImportOptions{}) << damaged;
    }
}

TEST(SeparatorEntries, TheExportAcceptsItsOwnEntries)
{
    // Every entry the export offers must pass SeparatorProblem.
    for (const std::string& entry : tv::ExportSeparatorEntries())
        EXPECT_FALSE(tv::SeparatorProblem(entry)) << entry;
}

TEST(SeparatorEntries, TheImportSplitsAtTheFirstCharacter)
{
    // Only the first character counts, except that "Space" gives a blank. An empty entry gives
    // '\0'.
    EXPECT_EQ(tv::ImportSeparatorChar("; "), ';');
    EXPECT_EQ(tv::ImportSeparatorChar("\\  "), '\\');
    EXPECT_EQ(tv::ImportSeparatorChar("Space"), ' ');
    EXPECT_EQ(tv::ImportSeparatorChar(""), '\0');
}

} // namespace
