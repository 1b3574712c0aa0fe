// The initial database delivered with the program, built from
// data/Default.json exactly as the build does it.

#include "CliTestSupport.h"

#include "core/Stream.h"

#include <QFile>

#include <regex>
#include <set>

using namespace clitest;

namespace {

// Each test builds Default.zov afresh from data/Default.json with restore, which must exit with 0
// and print nothing on standard error, then reads it with ReadDatabase. An ASSERT failure in SetUp
// skips the test body.
class DefaultDatabase : public CliTest
{
protected:
    void SetUp() override
    {
        const TRun r = run({"restore", TALLYVANE_SOURCE_DATA_DIR "/Default.json", path("Default.zov")});
        ASSERT_EQ(r.rc, 0) << r.err;
        ASSERT_EQ(r.err, "");
        list = makeList();
        QFile f(qpath("Default.zov"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        tv::TStreamReader in(f);
        ASSERT_TRUE(list->ReadDatabase(in, true, false));
    }

    // A missing name is recorded as a failure and answered with a static default stationery, so
    // the calling test goes on instead of dereferencing null.
    const tv::TStationery& stationery(const std::string& name) const
    {
        const tv::TStationery* s = list->Stationeries().Find(name);
        EXPECT_NE(s, nullptr) << name;
        static const tv::TStationery none;
        return s ? *s : none;
    }

    std::unique_ptr<tv::TApplicationList> list;
};

// The macros a mail may use (the stationery editor's palette).
const std::set<std::string>& knownMacros()
{
    // Built once on first use and shared by every test.
    static const std::set<std::string> macros = {
        "<FIRSTNAME>", "<LASTNAME>",  "<COMPNAME>", "<COMPURL>", "<SIGNATURE>", "<STREET>",  "<CITY>",
        "<ZIP>",       "<STATE>",     "<COUNTRY>",  "<EMAIL>",   "<PHONE>",     "<FAX>",     "<APP>",
        "<DESCRIP>",   "<SHDESCRIP>", "<VER>",      "<SYSREQ>",  "<DOWN>",      "<HOME>",    "<REGINFO>",
        "<RES>",       "<SCREEN>",    "<PADURL>",   "<REMAIL>",  "<RFNAME>",    "<RID>",     "<RLNAME>",
        "<RCOMP>",     "<RSTREET>",   "<RZIP>",     "<RPRICE>",  "<RCITY>",     "<RSTATE>",  "<RCOUNTRY>",
        "<RPHONE>",    "<RFAX>",      "<ROID>",     "<RMISC>",   "<RODATE>",    "<RPPDATE>", "<LICENSES>",
        "<DATE>",      "<DATE+7>",    "<DATE+14>",  "<DATE+21>", "<REGCODE>"};
    return macros;
}

std::vector<std::string> macrosIn(const std::string& text)
{
    std::vector<std::string> found;
    // Matches angle brackets around capitals, digits and "+", so "<DATE+7>" counts as one macro,
    // while lowercase tags such as "<b>" are not checked.
    const std::regex macro("<[A-Z+0-9]+>");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), macro); it != std::sregex_iterator(); ++it)
        found.push_back(it->str());
    return found;
}

} // namespace

// The shipped database holds one current sample application with prices, version "1.0", no
// customers and an empty outbox, and check accepts the file.
TEST_F(DefaultDatabase, HoldsOneSampleApplicationMarkedCurrent)
{
    ASSERT_EQ(list->Count(), 1u);
    const tv::TSharewareApp* app = list->GetApplication(0);
    EXPECT_EQ(list->CurrentApplication(), app);
    EXPECT_EQ(app->Name(), "My First Application");
    EXPECT_FALSE(app->Details().ShortDescription().empty());
    EXPECT_EQ(app->Details().PriceUSCents(), "1995");
    EXPECT_EQ(app->Details().PriceEuroCents(), "1995");
    EXPECT_EQ(app->CustomerCount(), 0u);
    EXPECT_EQ(app->CurrentVersion(), "1.0");
    EXPECT_EQ(list->OutBox().Count(), 0u);
    EXPECT_EQ(run({"check", path("Default.zov")}).out, "ok\n");
}

// Defaults are filled in ("$", "100", port "25"), while the author's name, e-mail and SMTP fields
// stay empty.
TEST_F(DefaultDatabase, LeavesTheAuthorProfileToTheAuthor)
{
    const tv::TAuthorDetails& a = list->Author();
    EXPECT_EQ(a.DefaultCurrency(), "$");
    EXPECT_EQ(a.EuroCentsPerDollar(), "100");
    EXPECT_EQ(a.SmtpPort(), "25");
    for (const auto f :
         {tv::TAuthorDetails::kFirstName, tv::TAuthorDetails::kLastName, tv::TAuthorDetails::kEMail,
          tv::TAuthorDetails::kSmtpServer, tv::TAuthorDetails::kSmtpLogin, tv::TAuthorDetails::kSmtpPassword})
        EXPECT_EQ(a.field(f), "") << tv::TAuthorDetails::fieldName(f);
}

TEST_F(DefaultDatabase, StationeriesUseOnlyKnownMacrosAndCrLfLines)
{
    // Exactly three stationeries. Subjects and bodies may use only palette macros, bodies only
    // CRLF line ends and subjects no line breaks; the groups are twelve 0/1 flags, with the date
    // filter and key file off.
    ASSERT_EQ(list->Stationeries().Count(), 3u);
    for (const auto& s : list->Stationeries().Items()) {
        SCOPED_TRACE(s->Name());
        EXPECT_FALSE(s->Subject().empty());
        for (const std::string* text : {&s->Subject(), &s->Body()})
            for (const std::string& m : macrosIn(*text))
                EXPECT_TRUE(knownMacros().count(m)) << m << " is no macro";
        const std::string& body = s->Body();
        // Each LF needs a CR just before it and each CR an LF just after it, so a lone CR at the
        // end of a body also fails.
        for (std::size_t i = 0; i < body.size(); ++i) {
            if (body[i] == '\n') {
                EXPECT_TRUE(i > 0 && body[i - 1] == '\r') << "bare LF at " << i;
            }
            if (body[i] == '\r') {
                EXPECT_TRUE(i + 1 < body.size() && body[i + 1] == '\n') << "bare CR at " << i;
            }
        }
        EXPECT_EQ(s->CustomerGroups().size(), 12u);
        EXPECT_EQ(s->CustomerGroups().find_first_not_of("01"), std::string::npos);
        EXPECT_EQ(s->Subject().find_first_of("\r\n"), std::string::npos);
        EXPECT_FALSE(s->OrderDateFilter());
        EXPECT_FALSE(s->AttachKeyFile());
    }
}

TEST_F(DefaultDatabase, OffersThanksRemindersAndAnnouncements)
{
    // The selected one delivers the registration code to one customer.
    ASSERT_GE(list->SelectedStationery(), 0);
    const tv::TStationery* selected =
        list->Stationeries().At(static_cast<std::size_t>(list->SelectedStationery()));
    ASSERT_NE(selected, nullptr);
    EXPECT_NE(selected->Body().find("<REGCODE>"), std::string::npos);
    EXPECT_EQ(selected->RecipientScope(), 0);

    // Group filters apply to the newsletter scopes only, so the reminder needs one.
    const tv::TStationery& reminder = stationery("Payment Reminder");
    // Of the reminder's group flags, only the third is set.
    EXPECT_EQ(reminder.CustomerGroups(), "001000000000");
    EXPECT_NE(reminder.RecipientScope(), 0);
    EXPECT_NE(reminder.Body().find("<RPPDATE>"), std::string::npos);

    const tv::TStationery& news = stationery("New Version Announcement");
    EXPECT_NE(news.RecipientScope(), 0);
    EXPECT_NE(news.Subject().find("<VER>"), std::string::npos);
    // Fraud orders and pirate users get no announcements.
    EXPECT_EQ(news.CustomerGroups().substr(6, 2), "00");
}
