/*
 * Provides the mail test fixture. SetUp creates a temporary data folder with a "keys" subfolder
 * and points the fake key generator at it through environment variables. It then builds the
 * application list around the scripted UI, the key generators, the author details and "Tally Pro"
 * as the current application. Tests add applications and customers, build stationery with every
 * group checked, and call queue. Each call bundles the fixture's UI, skip dialog, progress
 * recorder and settings recorder into a fresh environment for one TMailQueue run.
 */
#include "MailTestSupport.h"

#include <QDir>
#include <QFile>

namespace mailtest {

std::vector<std::string> ScriptedUi::texts() const
{
    std::vector<std::string> t;
    for (const auto& m : messages)
        t.push_back(m.text);
    return t;
}

std::string fakeLibrary(bool withKeyFile)
{
    return withKeyFile ? TV_FAKE_KEYFILE : TV_FAKE_FULL;
}

void MailFixture::SetUp()
{
    ASSERT_TRUE(m_temp.isValid());
    QDir(m_temp.path()).mkpath(QStringLiteral("keys"));
    qputenv("TALLYVANE_KEYGEN_HOST", TV_KEYGEN_HOST);
    qputenv("TV_FAKE_KEYFILE_DIR", QFile::encodeName(keyDir()));
    tv::TApplicationList::Options o;
    o.paths.shareDir = QStringLiteral(TALLYVANE_SOURCE_DATA_DIR);
    o.paths.dataDir = m_temp.filePath(QStringLiteral("data"));
    o.ui = &ui;
    list = std::make_unique<tv::TApplicationList>(std::move(o));
    // The key generators take the list by reference, so they are created after it and reset before
    // it in TearDown.
    keygen = std::make_unique<tv::TKeyGenerators>(*list, QString());

    tv::TAuthorDetails& a = list->Author();
    a.SetFirstName("Ann");
    a.SetLastName("Author");
    a.SetEMail("ann@pellmoor.example");
    a.SetSmtpServer("smtp.pellmoor.example");
    a.SetSmtpLogin("ann");
    a.SetSignature("Ann, <COMPNAME>");
    a.SetCompanyName("Pellmoor Soft");
    app = addApplication("Tally Pro");
    list->SetCurrentApplication(app);
}

void MailFixture::TearDown()
{
    keygen.reset();
    list.reset();
    qunsetenv("TV_FAKE_KEYFILE_DIR");
}

tv::TSharewareApp* MailFixture::addApplication(const std::string& name)
{
    tv::TSharewareApp* a = list->AddApplication(name);
    a->Details().SetLongDescription("Counts things");
    a->Details().SetHomepageURL("https://tally.example");
    return a;
}

tv::TKunde* MailFixture::addCustomer(tv::TSharewareApp* a, const std::string& first, const std::string& last,
                                     const std::string& email, bool newsletter)
{
    auto c = std::make_unique<tv::TKunde>(a);
    c->SetFirstName(first);
    c->SetLastName(last);
    c->SetEMail(email);
    c->SetNewsletter(newsletter);
    c->SetCountry("Germany");
    c->SetRegistrationDate(45000);
    // The number counts the customers already present, so an application's first customer gets
    // "061124-1".
    c->SetCustomerNumber("061124-" + std::to_string(a->CustomerCount() + 1));
    return a->AddCustomer(std::move(c));
}

tv::TStationery MailFixture::stationery(const std::string& subject, const std::string& body, int scope)
{
    tv::TStationery s;
    s.SetName("News");
    s.SetSubject(subject);
    s.SetBody(body);
    // Twelve set flags check every customer group.
    s.SetCustomerGroups("111111111111");
    s.SetRecipientScope(scope);
    return s;
}

tv::TMailEnvironment MailFixture::environment()
{
    tv::TMailEnvironment env;
    env.list = list.get();
    env.ui = &ui;
    env.skipDialog = &skips;
    env.progress = &progress;
    env.keyGenerators = keygen.get();
    // Records each requested settings page so tests can assert which page a failed check would
    // open.
    env.openSettings = [this](tv::TSettingsPage p) { settingsOpened.push_back(p); };
    env.dateFormat = QStringLiteral("yyyy-MM-dd");
    return env;
}

tv::TQueueResult MailFixture::queue(const tv::TStationery& values, tv::TKunde* selected)
{
    tv::TQueueRequest request;
    request.values = values;
    request.application = app;
    request.selectedCustomer = selected;
    return tv::TMailQueue(environment()).QueueStationery(request);
}

void MailFixture::useKeyGenerator(bool withKeyFile)
{
    const std::string lib = fakeLibrary(withKeyFile);
    // A fatal assertion here returns only from this helper, so the calling test continues after a
    // failed load.
    ASSERT_TRUE(keygen->LoadKeyGenerator(*app, lib, true, false)) << lib;
}

} // namespace mailtest
