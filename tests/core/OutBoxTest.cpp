// The outbox: derived counts, attachment copies, and the block.
#include "TestSupport.h"
#include "core/ApplicationList.h"
#include "core/Stream.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tv;

TEST(OutBox, StatusFollowsTheMails)
{
    TOutBox box;
    auto owned = std::make_unique<TOutgoingMessage>(&box);
    TOutgoingMessage* msg = box.Add(std::move(owned));
    for (int i = 0; i < 2; ++i)
        msg->AddRecipient("s", "b", "n", "a@b.cc", {}, QString(), "");
    EXPECT_EQ(msg->StatusText(), "Queued");
    EXPECT_EQ(box.QueuedCount(), 2);
    box.NextQueuedMail()->SetState(kMailSent);
    EXPECT_EQ(msg->StatusText(), "Incomplete");
    box.NextQueuedMail()->SetState(kMailSkipped);
    EXPECT_EQ(msg->StatusText(), "Finished");
    EXPECT_EQ(box.NextQueuedMail(), nullptr);
    EXPECT_EQ(msg->SkippedCount(), 1);
    EXPECT_EQ(msg->RecipientLines(), "n a@b.cc\rn a@b.cc\r");
}

TEST(OutBox, AttachmentCopiesAreNumberedAndRemoved)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("readme.txt");
    tvtest::writeAll(source, "hello");
    const QString noDot = dir.filePath("LICENSE");
    tvtest::writeAll(noDot, "text");
    const QString folder = dir.filePath("attachments");

    TOutBox box;
    TOutgoingMessage* msg = box.Add(std::make_unique<TOutgoingMessage>(&box));
    TSingleMail* first =
        msg->AddRecipient("s", "b", "n", "a@b.cc", {source, dir.filePath("missing.txt")}, folder, "");
    TSingleMail* second = msg->AddRecipient("s", "b", "n", "a@b.cc", {source, noDot}, folder, "");
    ASSERT_EQ(first->Attachments().size(), 1u); // a missing file adds nothing
    EXPECT_EQ(first->Attachments()[0], QDir(folder).filePath("readme0.txt").toStdString());
    ASSERT_EQ(second->Attachments().size(), 2u);
    EXPECT_EQ(second->Attachments()[0], QDir(folder).filePath("readme1.txt").toStdString());
    EXPECT_EQ(second->Attachments()[1], QDir(folder).filePath("LICENSE0").toStdString());
    EXPECT_EQ(msg->QueuedAttachments(), 3);

    first->SetState(kMailSent); // sending removes the copies
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("readme0.txt")));
    EXPECT_TRUE(first->Attachments().empty());
    box.Delete(msg); // deleting removes the still queued mail's copies
    EXPECT_FALSE(QFile::exists(QDir(folder).filePath("readme1.txt")));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_EQ(box.Count(), 0u);
}

TEST(OutBox, BlockRoundTripAndOwnersAfterRead)
{
    QTemporaryDir dir;
    auto list = tvtest::makeList(dir.path());
    tvtest::fillSample(*list);
    std::string empty;
    {
        TStreamWriter w(empty);
        TOutBox().WriteTo(w);
    }
    EXPECT_EQ(empty, std::string(4, '\0')); // an empty outbox is a single 0

    const std::string bytes = tvtest::serialize(*list);
    auto back = tvtest::makeList(dir.path());
    TStreamReader r(bytes.data(), bytes.size());
    ASSERT_TRUE(back->ReadDatabase(r, true, false));
    ASSERT_EQ(back->OutBox().Count(), 1u);
    const TOutgoingMessage* msg = back->OutBox().Messages()[0].get();
    EXPECT_EQ(msg->OutBox(), &back->OutBox());
    EXPECT_EQ(msg->Created(), 37321);
    EXPECT_EQ(msg->Subject(), "Hello <RFNAME>");
    EXPECT_EQ(msg->Mails()[0]->Owner(), msg);
    EXPECT_EQ(msg->Mails()[0]->SenderAddress("author@x.com"), "author@x.com");
    EXPECT_EQ(msg->MailBody(0), "Dear Fran\xE7ois0,\r\n\r\nthanks\r\n");
    EXPECT_EQ(msg->StatusText(), "Finished");
}
