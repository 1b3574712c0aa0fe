// The outbox: derived counts, attachment copies, and the block.
#include "TestSupport.h"
#include "core/ApplicationList.h"
#include "core/Stream.h"
#include "core/TextList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tv;

TEST(OutBox, StatusFollowsTheMails)
{
    TOutBox box;
    auto owned = std::make_unique<TOutgoingMessage>(&box);
    TOutgoingMessage* msg = box.Add(std::move(owned));
    for (int i = 0; i < 2; ++i)
        msg->AddRecipient("s", "b", "n", "a@b.cc", {}, "");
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

// A mailing's attachment is copied once and shared; a key file per mail is
// copied for its mail. The copies keep the original names.
TEST(OutBox, SharedAndOwnAttachmentCopies)
{
    QTemporaryDir dir;
    const QString source = dir.filePath("readme.txt");
    tvtest::writeAll(source, "hello");
    QDir(dir.path()).mkpath("keys/a");
    QDir(dir.path()).mkpath("keys/b");
    const QString keyA = dir.filePath("keys/a/license.key");
    const QString keyB = dir.filePath("keys/b/license.key");
    tvtest::writeAll(keyA, "A");
    tvtest::writeAll(keyB, "B");
    const QString folder = dir.filePath("attachments");

    TOutBox box;
    box.SetAttachmentFolder(folder);
    TOutgoingMessage* msg = box.Add(std::make_unique<TOutgoingMessage>(&box));
    TSingleMail* first = msg->AddRecipient(
        "s", "b", "n", "a@b.cc", {{keyA, false}, {source, true}, {dir.filePath("missing"), true}}, "");
    TSingleMail* second = msg->AddRecipient("s", "b", "n", "a@b.cc", {{keyB, false}, {source, true}}, "");
    const QString mailing = QDir(folder).filePath("mailing0");
    ASSERT_EQ(first->Attachments(),
              (std::vector<std::string>{QDir(mailing).filePath("license.key").toStdString(),
                                        QDir(mailing).filePath("readme.txt").toStdString()}));
    ASSERT_EQ(second->Attachments(),
              (std::vector<std::string>{QDir(mailing).filePath("1/license.key").toStdString(),
                                        QDir(mailing).filePath("readme.txt").toStdString()}));
    EXPECT_EQ(tvtest::readAll(QDir(mailing).filePath("1/license.key")), "B");
    EXPECT_EQ(msg->QueuedAttachments(), 4);

    // A second mailing of the same file gets a folder of its own.
    TOutgoingMessage* other = box.Add(std::make_unique<TOutgoingMessage>(&box));
    other->AddRecipient("s", "b", "n", "a@b.cc", {{source, true}}, "");
    EXPECT_EQ(other->Mails()[0]->Attachments()[0],
              QDir(folder).filePath("mailing1/readme.txt").toStdString());

    // Sending the first mail removes its key file; the shared copy stays for the second.
    first->SetState(kMailSent);
    EXPECT_TRUE(first->Attachments().empty());
    EXPECT_FALSE(QFile::exists(QDir(mailing).filePath("license.key")));
    EXPECT_TRUE(QFile::exists(QDir(mailing).filePath("readme.txt")));
    second->SetState(kMailSent);
    EXPECT_FALSE(QFile::exists(QDir(mailing).filePath("readme.txt")));
    EXPECT_FALSE(QDir(mailing).exists()); // the emptied mailing folder goes too

    box.Delete(other);
    EXPECT_FALSE(QDir(folder).exists("mailing1"));
    EXPECT_TRUE(QFile::exists(source));
    EXPECT_TRUE(QFile::exists(keyA));
    EXPECT_EQ(box.Count(), 1u);
}

// A database can name any file as an attachment copy: only files inside the
// attachment folder are ever deleted, whatever the path says.
TEST(OutBox, FilesOutsideTheAttachmentFolderAreNeverDeleted)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("attachments");
    QDir().mkpath(folder);
    const QString precious = dir.filePath("precious.txt");
    tvtest::writeAll(precious, "keep me");
    const QString link = QDir(folder).filePath("link.txt");
    ASSERT_TRUE(QFile::link(precious, link));
    const QString ownCopy = QDir(folder).filePath("copy.txt");
    tvtest::writeAll(ownCopy, "a copy");

    const std::vector<std::string> hostile = {
        precious.toStdString(), (folder + "/../precious.txt").toStdString(), link.toStdString()};
    TOutBox box;
    box.SetAttachmentFolder(folder);
    TOutgoingMessage* msg = box.Add(std::make_unique<TOutgoingMessage>(&box));
    for (int i = 0; i < 2; ++i) {
        TSingleMail* m = msg->AppendMail();
        m->Attachments() = hostile;
        m->Attachments().push_back(ownCopy.toStdString());
    }
    for (const auto& path : hostile)
        EXPECT_FALSE(box.IsAttachmentCopy(path)) << path;
    EXPECT_TRUE(box.IsAttachmentCopy(ownCopy.toStdString()));

    msg->Mail(0)->SetState(kMailSent);
    EXPECT_EQ(msg->Mail(0)->Attachments(), hostile); // the foreign lines stay, the shared copy is let go
    EXPECT_TRUE(QFile::exists(ownCopy));
    box.Delete(msg);
    EXPECT_EQ(tvtest::readAll(precious), "keep me");
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFile::exists(ownCopy));

    TOutBox noFolder; // an outbox without a folder touches nothing
    TOutgoingMessage* loose = noFolder.Add(std::make_unique<TOutgoingMessage>(&noFolder));
    loose->AppendMail()->Attachments() = {precious.toStdString()};
    loose->DeleteAttachmentCopies();
    EXPECT_TRUE(QFile::exists(precious));
    EXPECT_TRUE(loose->AddRecipient("s", "b", "n", "a@b.cc", {{precious, true}}, "")->Attachments().empty());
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

// A mail keeps its body as the stored text: any line ends become CR LF, the
// same as splitting into lines and joining them again.
TEST(OutBox, MailBodyIsStoredWithCrLfLineEnds)
{
    TSingleMail mail(nullptr);
    mail.SetBodyText("Dear Bob,\nthanks\r\rbye");
    EXPECT_EQ(mail.BodyText(), "Dear Bob,\r\nthanks\r\n\r\nbye\r\n");
    EXPECT_EQ(mail.Body(), (std::vector<std::string>{"Dear Bob,", "thanks", "", "bye"}));
    mail.SetBody({"one", "", "two"});
    EXPECT_EQ(mail.BodyText(), "one\r\n\r\ntwo\r\n");

    // Every text of up to six characters from "a", CR and LF.
    const char alphabet[] = {'a', '\r', '\n'};
    for (int length = 0; length <= 6; ++length) {
        int combinations = 1;
        for (int i = 0; i < length; ++i)
            combinations *= 3;
        for (int n = 0; n < combinations; ++n) {
            std::string text;
            for (int i = 0, k = n; i < length; ++i, k /= 3)
                text += alphabet[k % 3];
            EXPECT_EQ(normalizeTextLines(text), joinTextLines(splitTextLines(text)))
                << ::testing::PrintToString(text);
        }
    }
}
