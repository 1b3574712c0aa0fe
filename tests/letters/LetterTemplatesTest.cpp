// Where templates are found, how their paths are stored, loading an
// application's template, and the "save changes?" steps with scripted answers.

#include "LettersTestSupport.h"

#include "core/ApplicationList.h"
#include "core/SharewareApp.h"
#include "letters/LetterTemplates.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextDocument>

#include <gtest/gtest.h>

#include <deque>
#include <ostream>
#include <string>
#include <vector>

using namespace lettertest;

namespace {

// A data folder with a "letters" folder, and a folder elsewhere.
class LetterPaths : public ::testing::Test
{
protected:
    // Builds a fresh layout for each test: "letters/old" under the data folder (mkpath also
    // creates "letters"), an invoice with an <RFNAME> placeholder, a reminder one level deeper, a
    // file at the top of the data folder, and one file in the second folder.
    void SetUp() override
    {
        // The folders must exist before the files are written, because writeFile does nothing when
        // it cannot open the path.
        QDir(m_data.path()).mkpath(QStringLiteral("letters/old"));
        writeFile(data("letters/invoice.rtf"), "{\\rtf1 Invoice for <RFNAME>}");
        writeFile(data("letters/old/reminder.rtf"), "{\\rtf1 Reminder}");
        writeFile(data("top.txt"), "Top");
        writeFile(elsewhere("mine.rtf"), "{\\rtf1 Mine}");
    }
    QString dataDir() const { return m_data.path(); }
    QString data(const char* name) const { return m_data.filePath(QString::fromUtf8(name)); }
    QString elsewhere(const char* name) const { return m_other.filePath(QString::fromUtf8(name)); }

private:
    // m_data is passed to the code under test as the data folder, and m_other stands for any place
    // outside it; both are deleted with the fixture.
    QTemporaryDir m_data;
    QTemporaryDir m_other;
};

} // namespace

TEST_F(LetterPaths, StoredPathsAreFoundOnThisComputer)
{
    // One stored string from the database, with the path it should resolve to here and whether a
    // file is there.
    struct Case
    {
        std::string stored;
        QString path; // expected
        bool exists;
    };
    const std::string mine = elsewhere("mine.rtf").toStdString();
    // The rows show the fallback: a stored path that is not found as given is tried by its file
    // name in the letters folder. "invoice.rtf" is found there, and so are Windows drive and share
    // paths. An unknown Windows path still points into letters/ with exists false, an unknown
    // POSIX absolute path is kept as it is, and an empty string gives a null QString.
    const Case cases[] = {
        {"letters\\invoice.rtf", data("letters/invoice.rtf"), true},
        {"letters/old/reminder.rtf", data("letters/old/reminder.rtf"), true},
        {"invoice.rtf", data("letters/invoice.rtf"), true}, // relative to the letters folder
        {"top.txt", data("top.txt"), true},
        // A database from a Windows computer: the file name in the letters folder.
        {"C:\\Program Files\\Tallyvane\\letters\\invoice.rtf", data("letters/invoice.rtf"), true},
        {"\\\\server\\share\\invoice.rtf", data("letters/invoice.rtf"), true},
        {mine, elsewhere("mine.rtf"), true},
        {"/gone/letters/invoice.rtf", data("letters/invoice.rtf"), true},
        {"/gone/unknown.rtf", QStringLiteral("/gone/unknown.rtf"), false},
        {"C:\\old\\unknown.rtf", data("letters/unknown.rtf"), false},
        {"letters\\unknown.rtf", data("letters/unknown.rtf"), false},
        {"", QString(), false},
    };
    for (const Case& c : cases) {
        // Streaming c.stored names the failing row, since every row runs in one test.
        const tv::TTemplateLocation where = tv::resolveTemplatePath(c.stored, dataDir());
        EXPECT_EQ(where.path, c.path) << c.stored;
        EXPECT_EQ(where.exists, c.exists) << c.stored;
    }
}

TEST_F(LetterPaths, PathsInsideTheDataFolderAreStoredRelative)
{
    // Paths inside the data folder come back relative and with forward slashes, whether or not the
    // file exists yet.
    EXPECT_EQ(tv::templatePathToStore(data("letters/invoice.rtf"), dataDir()), "letters/invoice.rtf");
    EXPECT_EQ(tv::templatePathToStore(data("letters/new.rtf"), dataDir()), "letters/new.rtf")
        << "not saved yet";
    EXPECT_EQ(tv::templatePathToStore(elsewhere("mine.rtf"), dataDir()), elsewhere("mine.rtf").toStdString());
    // "../x.rtf" leaves the data folder, so the result is the cleaned absolute path, not a
    // relative one.
    EXPECT_EQ(tv::templatePathToStore(data("../x.rtf"), dataDir()),
              QDir::cleanPath(data("../x.rtf")).toStdString());
    // Reached through a link, the data folder is still the data folder.
    const QString link = elsewhere("link");
    // ASSERT stops here if the symbolic link cannot be made, because the next check depends on it.
    ASSERT_TRUE(QFile::link(dataDir(), link));
    EXPECT_EQ(tv::templatePathToStore(link + QStringLiteral("/letters/invoice.rtf"), dataDir()),
              "letters/invoice.rtf");
    // A name the database cannot hold.
    EXPECT_EQ(tv::templatePathToStore(elsewhere("\u0416.rtf"), dataDir()), std::nullopt);

    // templateDisplayPath uses the same relative form for display, but returns a QString and keeps
    // outside paths absolute.
    EXPECT_EQ(tv::templateDisplayPath(data("letters/invoice.rtf"), dataDir()),
              QStringLiteral("letters/invoice.rtf"));
    EXPECT_EQ(tv::templateDisplayPath(elsewhere("mine.rtf"), dataDir()), elsewhere("mine.rtf"));
}

// A database from another computer names a template that is not here: it is
// reported once and stays assigned, so that nothing is lost.
TEST_F(LetterPaths, AMissingTemplateIsReportedOnceAndKept)
{
    tv::TApplicationList list;
    tv::TSharewareApp* app = list.AddApplication("PocketTally");
    tv::TTemplateLoader loader(dataDir());
    QTextDocument editor;
    // The editor starts with text so the test can show that a missing template clears it instead
    // of leaving the previous application's letter in place.
    editor.setPlainText(QStringLiteral("previous application's letter"));

    app->Details().SetLetterTemplateFile("D:\\Letters\\gone.rtf");
    tv::TTemplateLoad load = loader.load(*app, editor);
    EXPECT_EQ(load.kind, tv::TTemplateLoad::Missing);
    EXPECT_EQ(load.message,
              "The letter template D:\\Letters\\gone.rtf of PocketTally does not exist on this "
              "computer. It stays assigned to the application; load it again from where it is now.");
    // The stored path is left untouched even though no file was found.
    EXPECT_TRUE(editor.isEmpty());
    EXPECT_EQ(app->Details().LetterTemplateFile(), "D:\\Letters\\gone.rtf");
    // The loader keeps state between calls, so loading the same missing template again still gives
    // Missing handling but an empty message.
    EXPECT_EQ(loader.load(*app, editor).message, "") << "said once is enough";

    app->Details().SetLetterTemplateFile("letters\\invoice.rtf");
    load = loader.load(*app, editor);
    EXPECT_EQ(load.kind, tv::TTemplateLoad::Loaded);
    EXPECT_EQ(load.path, data("letters/invoice.rtf"));
    EXPECT_EQ(editor.toPlainText(), QStringLiteral("Invoice for <RFNAME>"));
    // A freshly loaded template counts as unchanged, so it does not count as unsaved changes.
    EXPECT_FALSE(editor.isModified());

    app->Details().SetLetterTemplateFile("");
    EXPECT_EQ(loader.load(*app, editor).kind, tv::TTemplateLoad::None);
    // With no template assigned, the editor is also emptied.
    EXPECT_TRUE(editor.isEmpty());
}

namespace {

// Plays back the queued answers in order and records every question and message. When the queue is
// empty it answers Cancel, so an unexpected extra question shows up as a cancelled save.
class ScriptedUi : public tv::IUserInterface
{
public:
    std::deque<tv::TAnswer> answers;
    std::vector<std::string> questions;
    std::vector<std::string> messages;
    // Button flags of the most recent question, checked against Yes|No|Cancel.
    unsigned lastButtons = 0;

    void showMessage(const std::string&, const std::string& text, tv::TIcon) override
    {
        messages.push_back(text);
    }
    tv::TAnswer ask(const std::string&, const std::string& text, tv::TIcon, unsigned buttons) override
    {
        questions.push_back(text);
        lastButtons = buttons;
        if (answers.empty())
            return tv::TAnswer::Cancel;
        const tv::TAnswer a = answers.front();
        answers.pop_front();
        return a;
    }
};

// Stands in for the save dialog and the writer: counts dialogs, returns the scripted name, and
// either records the written path or fails with an error text.
class ScriptedTarget : public tv::ILetterSaveTarget
{
public:
    // std::nullopt acts as the user cancelling the dialog.
    std::optional<QString> fileName; // what the save dialog gives
    bool fails = false;
    int dialogs = 0;
    std::vector<QString> written;

    std::optional<QString> chooseFileName() override
    {
        ++dialogs;
        return fileName;
    }
    bool write(const QString& path, std::string* error) override
    {
        if (fails) {
            *error = "The letter " + path.toStdString() + " could not be saved: disk full.";
            return false;
        }
        written.push_back(path);
        return true;
    }
};

// Inputs first, then the expected outcome, dialog count and written path.
struct SaveCase
{
    const char* name;
    bool modified;
    bool byCommand;
    bool askForName;
    const char* letterFile;
    // Set only when a question is expected; the test requires exactly one question when this is
    // present and none otherwise.
    std::optional<tv::TAnswer> answer; // to the question, when it is asked
    std::optional<QString> chosen;     // from the save dialog
    bool writeFails;
    // expected
    tv::TLetterSave::Outcome outcome;
    int dialogs;
    // In the failing case this is the attempted path, but nothing is recorded, so the test
    // compares against an empty string.
    const char* written; // "" when nothing
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const SaveCase& c, std::ostream* os)
{
    *os << c.name;
}

// Names each instance after SaveCase::name, so names may use only letters, digits and underscores.
std::string saveName(const ::testing::TestParamInfo<SaveCase>& info)
{
    return info.param.name;
}

class LetterSaveSteps : public ::testing::TestWithParam<SaveCase>
{
};

using O = tv::TLetterSave;

} // namespace

// Trace of "yes_without_a_file_asks_for_a_name": the letter is modified, the letter file is empty
// and the answer is Yes. The dialog opens once and returns new.rtf, which is written, and the
// outcome is Saved with path new.rtf.
TEST_P(LetterSaveSteps, FollowTheAnswers)
{
    const SaveCase& c = GetParam();
    ScriptedUi ui;
    if (c.answer)
        ui.answers.push_back(*c.answer);
    ScriptedTarget target;
    target.fileName = c.chosen;
    target.fails = c.writeFails;

    const tv::TLetterSave r =
        tv::SaveLetter(c.modified, c.byCommand, c.askForName, QString::fromUtf8(c.letterFile), ui, target);
    EXPECT_EQ(r.outcome, c.outcome);
    EXPECT_EQ(target.dialogs, c.dialogs);
    // A failed write records nothing, so the expected value is empty even though c.written names a
    // path.
    EXPECT_EQ(target.written.empty() ? std::string() : target.written.front().toStdString(),
              c.writeFails ? std::string() : std::string(c.written));
    // A path is returned only when the outcome is Saved.
    EXPECT_EQ(r.path.toStdString(), c.outcome == O::Saved ? std::string(c.written) : std::string());
    EXPECT_EQ(ui.questions.size(), c.answer ? 1u : 0u);
    if (c.answer) {
        EXPECT_EQ(ui.questions.front(),
                  "Would you like to save the changes to the currently selected letter?");
        EXPECT_EQ(ui.lastButtons, unsigned(tv::kButtonYes | tv::kButtonNo | tv::kButtonCancel));
    }
    EXPECT_EQ(ui.messages.size(), c.writeFails ? 1u : 0u);
    // Only Cancelled and Failed stop the caller; NothingToSave, Discarded and Saved let it go on.
    EXPECT_EQ(r.mayProceed(), c.outcome != O::Cancelled && c.outcome != O::Failed);
}

// "save_command_asks_nothing" saves an unmodified letter because byCommand is set.
// "save_as_asks_for_a_name" opens the dialog although a.rtf is set, and writes the chosen b.txt.
INSTANTIATE_TEST_SUITE_P(
    Letters, LetterSaveSteps,
    ::testing::Values(
        SaveCase{"unchanged_letter", false, false, false, "a.rtf", {}, {}, false, O::NothingToSave, 0, ""},
        SaveCase{"yes_saves_to_the_letter_file",
                 true,
                 false,
                 false,
                 "a.rtf",
                 tv::TAnswer::Yes,
                 {},
                 false,
                 O::Saved,
                 0,
                 "a.rtf"},
        SaveCase{"no_discards", true, false, false, "a.rtf", tv::TAnswer::No, {}, false, O::Discarded, 0, ""},
        SaveCase{"cancel_stops_what_asked",
                 true,
                 false,
                 false,
                 "a.rtf",
                 tv::TAnswer::Cancel,
                 {},
                 false,
                 O::Cancelled,
                 0,
                 ""},
        SaveCase{"yes_without_a_file_asks_for_a_name", true, false, false, "", tv::TAnswer::Yes,
                 QStringLiteral("new.rtf"), false, O::Saved, 1, "new.rtf"},
        SaveCase{"cancelled_dialog_loses_nothing", true, false, false, "", tv::TAnswer::Yes, std::nullopt,
                 false, O::Cancelled, 1, ""},
        SaveCase{
            "save_command_asks_nothing", false, true, false, "a.rtf", {}, {}, false, O::Saved, 0, "a.rtf"},
        SaveCase{"save_as_asks_for_a_name",
                 true,
                 true,
                 true,
                 "a.rtf",
                 {},
                 QStringLiteral("b.txt"),
                 false,
                 O::Saved,
                 1,
                 "b.txt"},
        SaveCase{"failed_write_keeps_the_changes",
                 true,
                 false,
                 false,
                 "a.rtf",
                 tv::TAnswer::Yes,
                 {},
                 true,
                 O::Failed,
                 0,
                 "a.rtf"}),
    saveName);
