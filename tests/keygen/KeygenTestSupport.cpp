/*
 * Sets up the shared fixture for the key generator tests. SetUp creates a temporary folder and
 * points the helper executable, the fakes' call log and the key-file folder at it through
 * environment variables. It then builds an application list with the scripted UI, key generator
 * operations with a trust file in that folder, and one current application, "Tally Pro". Hooks
 * count refreshes and detail views and record help topics instead of showing them. loadLibrary
 * loads quietly and then clears the log, so calls() reports only what a test did afterwards.
 */
#include "KeygenTestSupport.h"

#include "core/Kunde.h"

#include <QDir>
#include <QFile>

namespace kgtest {

std::string fakeLib(const char* name)
{
    // For example, "full" becomes TV_FAKE_DIR + "/full.so".
    return std::string(TV_FAKE_DIR) + "/" + name + ".so";
}

std::string sampleLib()
{
    return TV_SAMPLE_KEYGEN;
}

void KeygenFixture::SetUp()
{
    ASSERT_TRUE(m_temp.isValid());
    QDir(m_temp.path()).mkpath(QStringLiteral("keys"));
    // These variables must be set before any helper starts, because the helper and the fakes read
    // them.
    qputenv("TALLYVANE_KEYGEN_HOST", TV_KEYGEN_HOST);
    qputenv("TV_FAKE_LOG", QFile::encodeName(tempPath(QStringLiteral("calls.log"))));
    qputenv("TV_FAKE_KEYFILE_DIR", QFile::encodeName(QString::fromStdString(keyFileDir())));
    list = newList();
    // The trust file lives in the temporary folder, so approvals never outlive one test.
    keygen = std::make_unique<tv::TKeyGenerators>(*list, tempPath(QStringLiteral("trust.ini")));
    keygen->RefreshViews = [this](tv::TSharewareApp&) { ++refreshes; };
    keygen->ShowDetails = [this](tv::TSharewareApp&) { ++detailsShown; };
    keygen->ShowHelp = [this](const std::string& topic) { helpTopics.push_back(topic); };
    app = list->AddApplication("Tally Pro");
    list->SetCurrentApplication(app);
}

void KeygenFixture::TearDown()
{
    // keygen was built with a reference to the list, so it is destroyed first.
    keygen.reset();
    list.reset();
    qunsetenv("TV_FAKE_LOG");
    qunsetenv("TV_FAKE_KEYFILE_DIR");
}

std::unique_ptr<tv::TApplicationList> KeygenFixture::newList()
{
    tv::TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    o.paths.dataDir = m_temp.path();
    o.ui = &ui;
    // Every list made here reports its messages to the same scripted ui, so ui.said() sees them
    // all.
    return std::make_unique<tv::TApplicationList>(std::move(o));
}

tv::TKunde* KeygenFixture::addCustomer(const std::string& first, const std::string& last,
                                       const std::string& code, const std::string& company,
                                       const std::string& custom)
{
    auto c = std::make_unique<tv::TKunde>(app);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetRegistrationKeys(code);
    c->SetCompany(company);
    c->SetCustomData(custom);
    // Two licenses become the copies field "2" in the echoed code.
    c->SetLicenses(2);
    c->SetRegistrationDate(36391); // 19 August 1999, a Thursday
    return app->AddCustomer(std::move(c));
}

std::vector<std::string> KeygenFixture::calls() const
{
    std::vector<std::string> lines;
    QFile f(tempPath(QStringLiteral("calls.log")));
    // A missing log, such as right after clearCalls, means no calls were made.
    if (!f.open(QIODevice::ReadOnly))
        return lines;
    const QByteArray all = f.readAll();
    // The log ends with a newline, which leaves an empty last piece, so empty pieces are skipped.
    for (const QByteArray& l : all.split('\n'))
        if (!l.isEmpty())
            lines.push_back(l.toStdString());
    return lines;
}

void KeygenFixture::clearCalls() const
{
    QFile::remove(tempPath(QStringLiteral("calls.log")));
}

void KeygenFixture::loadLibrary(const std::string& lib)
{
    // The load is quiet so it adds no messages. The log is cleared so that the test call and the
    // initial fill-in are not counted.
    ASSERT_TRUE(keygen->LoadKeyGenerator(*app, lib, true, false)) << lib;
    ASSERT_NE(keygen->Module(*app), nullptr);
    clearCalls();
}

// Splits at every bar and keeps empty pieces. For example, "a|b|" gives "a", "b" and "". Text with
// no bar, including an empty string, gives a single field.
std::vector<std::string> fields(const std::string& echo)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    for (;;) {
        const std::size_t bar = echo.find('|', start);
        out.push_back(echo.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return out;
}

} // namespace kgtest
