// The .sta file, naming a loaded copy, a new stationery, the dialog's checks.

#include "MailTestSupport.h"

#include "core/Stream.h"
#include "mail/StationeryOperations.h"

#include <QFile>

#include <gmock/gmock.h>

namespace {

using namespace tv;
using ::testing::HasSubstr;

// sample() sets every field away from its default, so any field lost in a round trip changes the
// bytes. bytesOf() serializes to memory, giving the reference the file contents are compared
// against.
class StationeryFile : public mailtest::MailFixture
{
protected:
    static TStationery sample()
    {
        TStationery s;
        // The literal is split so the following "e" is not read as part of the \xDF hex escape.
        s.SetName("Gr\xFC\xDF"
                  "e");
        s.SetSubject("Hello <RFNAME>");
        s.SetBody("Dear <RFNAME>,\r\n\r\n<REGCODE>\r\n");
        s.SetExcludedAddresses("a@example.com\r\n@spam.example");
        s.SetAttachment("/tmp/readme.txt");
        s.SetCustomerGroups("101");
        s.SetCountry(0, "Germany");
        s.SetCountry(5, "Iran ");
        s.SetIncludeCountries(true);
        s.SetRecipientScope(2);
        s.SetAttachKeyFile(true);
        s.SetOrderDate(45000);
        s.SetOrderDateAfter(false);
        s.SetOrderDateFilter(true);
        s.SetFromAddress("sales@pellmoor.example");
        return s;
    }
    static std::string bytesOf(const TStationery& s)
    {
        std::string bytes;
        TStreamWriter out(bytes);
        s.WriteTo(out);
        // Flushing makes sure buffered output has reached the string before it is returned.
        out.flush();
        return bytes;
    }
};

TEST_F(StationeryFile, RoundTripKeepsEveryByte)
{
    const QString path = tempPath("sample.sta");
    std::string error;
    ASSERT_TRUE(WriteStationeryFile(sample(), path, &error)) << error;
    const std::string written = tvtest::readAll(path);
    EXPECT_EQ(written, bytesOf(sample()));

    const auto back = ReadStationeryFile(path, &error);
    ASSERT_TRUE(back) << error;
    // Serializing the object that was read must give the same bytes as the file, which shows every
    // field survived.
    EXPECT_EQ(bytesOf(*back), written);
    EXPECT_EQ(back->Name(), "Gr\xFC\xDF"
                            "e");
    EXPECT_TRUE(back->AttachKeyFile());
    EXPECT_EQ(back->OrderDate(), 45000);

    // Writing what was read gives the same file again.
    const QString again = tempPath("again.sta");
    ASSERT_TRUE(WriteStationeryFile(*back, again, &error)) << error;
    EXPECT_EQ(tvtest::readAll(again), written);
}

TEST_F(StationeryFile, EveryCutIsAnErrorNamingTheFile)
{
    const std::string whole = bytesOf(sample());
    const QString path = tempPath("cut.sta");
    // Every proper prefix, from the empty file to one byte short, must fail with a size-exceeded
    // error that names the file.
    for (std::size_t n = 0; n < whole.size(); ++n) {
        tvtest::writeAll(path, whole.substr(0, n));
        std::string error;
        EXPECT_FALSE(ReadStationeryFile(path, &error)) << n;
        EXPECT_THAT(error,
                    HasSubstr("cut.sta could not be read: Stream Size Exceeded (stationery block, byte"))
            << n;
    }
    std::string error;
    EXPECT_FALSE(ReadStationeryFile(tempPath("missing.sta"), &error));
    EXPECT_THAT(error, HasSubstr("missing.sta could not be read: "));
    // A length the reader cannot take.
    tvtest::writeAll(path, std::string("\xFF\xFF\xFF\x7F", 4));
    EXPECT_FALSE(ReadStationeryFile(path, &error));
}

TEST_F(StationeryFile, TooLongTextIsRefusedNotCut)
{
    TStationery s = sample();
    // Text exactly at the limit is accepted and reads back.
    s.SetBody(std::string(StationeryTextLimit(), 'x'));
    std::string error;
    ASSERT_TRUE(WriteStationeryFile(s, tempPath("max.sta"), &error)) << error;
    ASSERT_TRUE(ReadStationeryFile(tempPath("max.sta"), &error));

    s.SetBody(std::string(StationeryTextLimit() + 1, 'x'));
    // One byte over is refused, and the message quotes 1,000,000, so the limit is 999,999. No file
    // is left behind.
    EXPECT_FALSE(WriteStationeryFile(s, tempPath("long.sta"), &error));
    EXPECT_THAT(error, HasSubstr("The body of the stationery is 1,000,000 bytes long"));
    EXPECT_FALSE(QFile::exists(tempPath("long.sta")));
    // Clearing the attachment keeps a missing /tmp/readme.txt from producing the attachment notice
    // before the size notice.
    s.SetAttachment("");
    const auto check = CheckStationeryForm(list->Stationeries(), s, nullptr);
    ASSERT_TRUE(check);
    EXPECT_THAT(check->notice.text, HasSubstr("at most 999,999 bytes"));
}

TEST_F(StationeryFile, LoadedCopiesGetAFreeName)
{
    TStationeryList& l = list->Stationeries();
    TStationery s;
    s.SetName("News");
    // Each clash with an existing name adds another "copy of " prefix until the name is free. The
    // comparison is case-sensitive, so four entries end up stored.
    EXPECT_EQ(AddLoadedStationery(l, s)->Name(), "News");
    EXPECT_EQ(AddLoadedStationery(l, s)->Name(), "copy of News");
    EXPECT_EQ(AddLoadedStationery(l, s)->Name(), "copy of copy of News");
    s.SetName("news"); // another name: letter case counts
    EXPECT_EQ(AddLoadedStationery(l, s)->Name(), "news");
    EXPECT_EQ(l.Count(), 4u);
}

TEST_F(StationeryFile, AttachmentAndSenderFromElsewhereAreClearedUnlessKept)
{
    TStationery s = sample();
    EXPECT_TRUE(NamesAttachmentOrSender(s));
    // With true, false the attachment is kept and the sender is cleared. With false, false both
    // are cleared.
    ClearAttachmentAndSender(s, true, false);
    EXPECT_EQ(s.Attachment(), "/tmp/readme.txt");
    EXPECT_EQ(s.FromAddress(), "");
    ClearAttachmentAndSender(s, false, false);
    EXPECT_FALSE(NamesAttachmentOrSender(s));
}

TEST_F(StationeryFile, NewStationeryDefaults)
{
    const TStationery s = NewStationery();
    EXPECT_EQ(s.CustomerGroups(), "111111111111");
    EXPECT_EQ(s.RecipientScope(), 1);
    EXPECT_EQ(s.Country(0), "None");
    EXPECT_FALSE(s.IncludeCountries());
    EXPECT_FALSE(s.OrderDateFilter());
    EXPECT_EQ(s.OrderDateAfterText(), "");
    EXPECT_TRUE(s.Name().empty() && s.Subject().empty() && s.Body().empty() && s.Attachment().empty());
}

TEST_F(StationeryFile, FormChecksInOrder)
{
    TStationeryList& l = list->Stationeries();
    TStationery existing;
    existing.SetName("News");
    TStationery* stored = l.AddCopy(existing);

    TStationery v = NewStationery();
    v.SetName("News");
    v.SetAttachment("/no/such/file");
    // The uniqueness check comes before the attachment check, so the missing file is not reported
    // yet and clearAttachment stays false.
    auto check = CheckStationeryForm(l, v, nullptr);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->notice.text, "You must enter a unique name for this stationery");
    EXPECT_FALSE(check->clearAttachment);

    // Passing the stored entry leaves it out of the uniqueness check. The attachment notice then
    // appears and asks for the attachment to be cleared.
    check = CheckStationeryForm(l, v, stored); // editing "News" itself
    ASSERT_TRUE(check);
    EXPECT_EQ(check->notice.title, "Tallyvane Error");
    EXPECT_EQ(
        check->notice.text,
        "The specified attachment file /no/such/file could not be found. It has therefore been ignored.");
    EXPECT_TRUE(check->clearAttachment);

    v.SetAttachment("");
    v.SetName("");
    check = CheckStationeryForm(l, v, nullptr);
    ASSERT_TRUE(check);
    EXPECT_EQ(check->notice.text, "You must at least enter a name for this stationery");

    v.SetName("Other");
    for (const char* sender : {"a@b.c", "@bc.de", "nobody"}) {
        v.SetFromAddress(sender);
        check = CheckStationeryForm(l, v, nullptr);
        ASSERT_TRUE(check) << sender;
        EXPECT_EQ(check->notice.title, "Invalid Email address.");
    }
    v.SetFromAddress("");
    EXPECT_FALSE(CheckStationeryForm(l, v, nullptr));
    v.SetFromAddress("s@b.cd");
    EXPECT_FALSE(CheckStationeryForm(l, v, nullptr));
}

TEST_F(StationeryFile, TheLastStationeryCannotBeDeleted)
{
    TStationeryList& l = list->Stationeries();
    TStationery s;
    s.SetName("Only");
    l.AddCopy(s);
    // With one stationery, deleting is refused with the title "Error". With two, no refusal is
    // returned.
    const auto refusal = CannotDeleteStationery(l);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->title, "Error");
    s.SetName("Second");
    l.AddCopy(s);
    EXPECT_FALSE(CannotDeleteStationery(l));
}

} // namespace
