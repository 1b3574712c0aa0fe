#include "mail/SendJournal.h"
#include "CommonTestSupport.h"
#include "SmtpTestSupport.h"
#include "core/ApplicationList.h"
#include "core/OutBox.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace tv;

namespace {

class SendJournalTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto m = std::make_unique<TOutgoingMessage>(&list.OutBox());
        for (int i = 0; i < 4; ++i) {
            TSingleMail* mail = m->AppendMail();
            mail->SetMessageId("<" + std::to_string(i) + "@example.com>");
            mail->SetStateRaw(kMailQueued);
        }
        list.OutBox().Add(std::move(m));
    }

    TSingleMail* mail(std::size_t i) const { return list.OutBox().Messages()[0]->Mail(i); }
    QString db() const { return dir.filePath(QStringLiteral("AutoSave.zov")); }

    QTemporaryDir dir;
    TApplicationList list;
};

TEST_F(SendJournalTest, LivesBesideTheDatabase)
{
    ASSERT_EQ(TSendJournal::PathFor(QStringLiteral("/data/AutoSave.zov")),
              QStringLiteral("/data/AutoSave.zov-sendjournal"));
}

TEST_F(SendJournalTest, ReplayMarksTheJournalledQueuedMailsSent)
{
    {
        TSendJournal journal;
        ASSERT_TRUE(journal.start(TSendJournal::PathFor(db())));
        TSendJournalWriter writer(journal);
        for (const char* id : {"<1@example.com>", "<3@example.com>", "<unknown@example.com>"})
            writer.add(id);
        ASSERT_TRUE(writer.finish());
    }
    // Mail 3 is journalled but no longer queued, so replay must leave it alone.
    mail(3)->SetStateRaw(kMailSkipped);

    // Only mail 1 is both journalled and still queued. The unknown ID matches nothing.
    ASSERT_EQ(ReplaySendJournal(list, db()), 1);
    ASSERT_EQ(mail(0)->State(), kMailQueued);
    ASSERT_EQ(mail(1)->State(), kMailSent);
    ASSERT_EQ(mail(2)->State(), kMailQueued);
    ASSERT_EQ(mail(3)->State(), kMailSkipped);
    // Replaying again changes nothing.
    ASSERT_EQ(ReplaySendJournal(list, db()), 0);
}

TEST_F(SendJournalTest, TornLastLineAndForeignLinesAreIgnored)
{
    smtptest::writeFile(TSendJournal::PathFor(db()),
                        "Tallyvane send journal 1\n<0@example.com>\ngarbage\n\n<2@exam");
    // Only complete lines that look like Message-IDs are kept: "garbage", the empty line and the
    // unterminated "<2@exam" are all dropped.
    ASSERT_EQ(TSendJournal::read(TSendJournal::PathFor(db())), std::vector<std::string>{"<0@example.com>"});
    ASSERT_EQ(ReplaySendJournal(list, db()), 1);
    ASSERT_EQ(mail(2)->State(), kMailQueued);
}

TEST_F(SendJournalTest, StartingEmptiesAnOldJournal)
{
    const QString path = TSendJournal::PathFor(db());
    smtptest::writeFile(path, "Tallyvane send journal 1\n<0@example.com>\n");
    TSendJournal journal;
    ASSERT_TRUE(journal.start(path));
    ASSERT_TRUE(TSendJournal::read(path).empty());
    ASSERT_EQ(ReplaySendJournal(list, db()), 0);
}

// A folder that does not exist makes start fail, with the path in the error. A writer on a journal
// that never started then fails at finish.
TEST_F(SendJournalTest, NoJournalNoChange)
{
    ASSERT_EQ(ReplaySendJournal(list, db()), 0);
    TSendJournal journal;
    std::string error;
    ASSERT_FALSE(journal.start(dir.filePath(QStringLiteral("missing/folder/x-sendjournal")), &error));
    ASSERT_NE(error.find("missing/folder"), std::string::npos);
    TSendJournalWriter writer(journal);
    writer.add("<0@example.com>");
    ASSERT_FALSE(writer.finish());
}

} // namespace
