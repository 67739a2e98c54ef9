// An editor that opens a file whose last save was cut off tells the user,
// names the backup and puts it back on request.
#include "common/mCutOffSave.h"
#include "common/globals.h"
#include "common/mSettingsFileCheck.h"
#include "common/tests/printers.h"
#include "platform/core/paths.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/cutoffsave.h"
#include "testsupport/editor/SuiteSettingsTest.h"

#include <QDir>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using platform::WriteStep;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

const QByteArray kOld = "[Configuration]\r\nInstallDir=C:\\TC\r\n[Layout]\r\nButtonBar=1\r\n";
const QByteArray kNew = "[Layout]\r\nButtonBar=0\r\n";

class CutOffSaveOfferTest : public orvane::test::SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        file = put(QStringLiteral("TC\\wincmd.ini"), kOld);
        // A second name: the save writes the file in place.
        ASSERT_EQ(::link(host("TC/wincmd.ini").constData(), host("TC/wincmd-link.ini").constData()), 0);
    }
    QByteArray host(const char* relative) const { return QFile::encodeName(sandbox.path(QStringLiteral("c/") + QLatin1String(relative))); }
    QByteArray disk() const { return sandbox.readFile(QStringLiteral("c/TC/wincmd.ini")); }
    QStringList names() const
    {
        return QDir(sandbox.path(QStringLiteral("c/TC"))).entryList(QDir::Files | QDir::Hidden);
    }
    void cutOff(WriteStep step, const QByteArray& bytes = kNew)
    {
        ASSERT_TRUE(orvane::test::saveCutOffAt(step, *platform::resolveHostPath(file), bytes));
    }

    QString file;
};

TEST_F(CutOffSaveOfferTest, NothingLeftOverAsksNothing)
{
    ScriptedResponder script; // any message fails the test
    EXPECT_EQ(FindCutOffSave(file), std::nullopt);
    OfferCutOffSaveRestore(file);
    OfferCutOffSaveRestore(QString());
    EXPECT_EQ(disk(), kOld);
}

// The question names the file as the editor does and the backup beside it;
// Yes puts the old content back and removes the backup, No leaves both and
// the next open asks again.
TEST_F(CutOffSaveOfferTest, TheUserIsAskedAndTheAnswerDecides)
{
    struct Row {
        const char* name;
        WriteStep step;
        Answer answer;
        QByteArray after;
    };
    const Row rows[] = {
        {"cut at the write, put back", WriteStep::Write, Answer::Yes, kOld},
        {"cut before the length, put back", WriteStep::Rename, Answer::Yes, kOld},
        {"cut before the length, left", WriteStep::Rename, Answer::No, kNew + kOld.mid(kNew.size())},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        put(QStringLiteral("TC\\wincmd.ini"), kOld);
        cutOff(row.step);
        const std::optional<CutOffSave> found = FindCutOffSave(file);
        ASSERT_TRUE(found);
        EXPECT_EQ(found->File, file);
        EXPECT_TRUE(found->Backup.startsWith(QStringLiteral("C:\\TC\\.wincmd.ini.bak-"))) << found->Backup.toStdString();
        const QString backupName = found->Backup.mid(found->Backup.lastIndexOf(QLatin1Char('\\')) + 1);
        EXPECT_EQ(names(), (QStringList{backupName, QStringLiteral("wincmd-link.ini"), QStringLiteral("wincmd.ini")}));

        ScriptedResponder script;
        script.expectMessage(QStringLiteral("The last save of \"C:\\TC\\wincmd.ini\" was cut off"), row.answer);
        OfferCutOffSaveRestore(file);
        ASSERT_EQ(script.messages().size(), 1u);
        const QString asked = script.messages().front().text;
        EXPECT_TRUE(asked.contains(found->Backup)) << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral("(begun %1)").arg(found->Backups.front().Made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")))))
            << asked.toStdString();
        EXPECT_TRUE(asked.contains(QStringLiteral("until the file is saved again"))) << asked.toStdString();
        EXPECT_EQ(disk(), row.after);
        EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/wincmd-link.ini")), row.after);
        if (row.answer == Answer::Yes) {
            EXPECT_EQ(names(), (QStringList{QStringLiteral("wincmd-link.ini"), QStringLiteral("wincmd.ini")}));
            EXPECT_EQ(FindCutOffSave(file), std::nullopt);
        } else {
            EXPECT_EQ(FindCutOffSave(file).value_or(CutOffSave{}).Backup, found->Backup);
            // Asked again, and put back this time.
            ScriptedResponder again;
            again.expectMessage(QStringLiteral("was cut off"), Answer::Yes);
            OfferCutOffSaveRestore(file);
            EXPECT_EQ(disk(), kOld);
            EXPECT_EQ(FindCutOffSave(file), std::nullopt);
        }
    }
}

// A file that cannot be written now: the user hears why, and the backup,
// the only whole copy, stays.
TEST_F(CutOffSaveOfferTest, ABackupThatCannotBePutBackStaysAndTheUserIsTold)
{
    cutOff(WriteStep::Rename);
    const std::optional<CutOffSave> found = FindCutOffSave(file);
    ASSERT_TRUE(found);
    ASSERT_EQ(::chmod(host("TC/wincmd.ini").constData(), 0444), 0);
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("was cut off"), Answer::Yes);
    script.expectMessage(QStringLiteral("read-only"), Answer::OK);
    OfferCutOffSaveRestore(file);
    EXPECT_EQ(script.pending(), 0);
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_TRUE(script.messages().back().text.contains(file)) << script.messages().back().text.toStdString();
    EXPECT_EQ(script.messages().back().icon, platform::ui::MessageIcon::Critical);
    EXPECT_EQ(disk(), kNew + kOld.mid(kNew.size()));
    EXPECT_EQ(FindCutOffSave(file).value_or(CutOffSave{}).Backup, found->Backup);
    ::chmod(host("TC/wincmd.ini").constData(), 0644);
}

// A save killed after its new content was whole (before or after its
// flush), or before it touched the file (also while it copied the old
// content: an empty or half copy is no backup), leaves nothing to undo: no
// word, the file as it is, the backup or copy gone.
TEST_F(CutOffSaveOfferTest, ASaveThatFinishedOrNeverStartedIsNotOffered)
{
    struct Row {
        const char* when;
        WriteStep step;
        QByteArray after;
    };
    for (const Row& row : {Row{"before a byte was copied", WriteStep::BackupCreated, kOld},
                           Row{"halfway through the copy", WriteStep::BackupHalf, kOld},
                           Row{"with the copy whole, not yet a backup", WriteStep::BackupCopied, kOld},
                           Row{"before anything was written", WriteStep::CreateTemp, kOld},
                           Row{"before the flush", WriteStep::Flush, kNew},
                           Row{"before the backup went", WriteStep::Cleanup, kNew}}) {
        SCOPED_TRACE(row.when);
        put(QStringLiteral("TC\\wincmd.ini"), kOld);
        cutOff(row.step);
        ASSERT_EQ(names().size(), 3);
        ScriptedResponder script; // any message fails the test
        OfferCutOffSaveRestore(file);
        EXPECT_EQ(disk(), row.after);
        EXPECT_EQ(names(), (QStringList{QStringLiteral("wincmd-link.ini"), QStringLiteral("wincmd.ini")}));
    }
}

// Killed at the cut, the offer declined, then a save through the INI engine
// (as every editor saves) succeeds: the next open asks nothing, and the
// content the user saved stays.
TEST_F(CutOffSaveOfferTest, ALaterGoodSaveEndsTheOffer)
{
    cutOff(WriteStep::Rename);
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("was cut off"), Answer::No);
        OfferCutOffSaveRestore(file);
        EXPECT_EQ(script.pending(), 0);
    }
    ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Layout"), QStringLiteral("ButtonBar"), QStringLiteral("1"), file));
    ASSERT_TRUE(Profile->Flush());
    const QByteArray saved = disk();
    EXPECT_TRUE(saved.contains("ButtonBar=1")) << saved.toStdString();
    ScriptedResponder script; // any message fails the test
    EXPECT_EQ(FindCutOffSave(file), std::nullopt);
    OfferCutOffSaveRestore(file);
    EXPECT_EQ(disk(), saved);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("wincmd-link.ini"), QStringLiteral("wincmd.ini")}));
}

// Two cut-off saves: the user is told of both backups with their times and
// asked about each, the newest first, until one is chosen; the older one
// chosen gives the content from before both, and neither is offered again.
TEST_F(CutOffSaveOfferTest, OfSeveralBackupsTheUserIsToldOfEachAndChooses)
{
    cutOff(WriteStep::Rename);
    const QByteArray firstTorn = disk();
    cutOff(WriteStep::Write, "[Layout]\r\nButtonBar=0\r\nDriveBar1=0\r\nStatusBar=1\r\nCmdLine=1\r\n[Left]\r\npath=C:\\\r\n");
    ASSERT_NE(disk(), firstTorn);
    const std::optional<CutOffSave> found = FindCutOffSave(file);
    ASSERT_TRUE(found);
    ASSERT_EQ(found->Backups.size(), 2u);
    EXPECT_EQ(found->Backup, found->Backups.front().Path);
    const QString told = CutOffSaveText(*found);
    EXPECT_TRUE(told.startsWith(QStringLiteral("The last 2 saves of \"C:\\TC\\wincmd.ini\" were cut off"))) << told.toStdString();
    for (const CutOffBackup& backup : found->Backups)
        EXPECT_TRUE(told.contains(QStringLiteral("begun %1: \"%2\"")
                                      .arg(backup.Made.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), backup.Path)))
            << told.toStdString();

    ScriptedResponder script;
    script.expectMessage(QStringLiteral("No: ask about the next older backup."), Answer::No);
    script.expectMessage(QStringLiteral("the backups stay until the file is saved again"), Answer::Yes);
    OfferCutOffSaveRestore(file);
    EXPECT_EQ(script.pending(), 0);
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_TRUE(script.messages().front().text.contains(QStringLiteral("(\"%1\")?").arg(found->Backups.front().Path)));
    EXPECT_TRUE(script.messages().back().text.contains(QStringLiteral("(\"%1\")?").arg(found->Backups.back().Path)));
    EXPECT_EQ(disk(), kOld);
    EXPECT_EQ(FindCutOffSave(file), std::nullopt);
    EXPECT_EQ(names(), (QStringList{QStringLiteral("wincmd-link.ini"), QStringLiteral("wincmd.ini")}));

    // No to both leaves the file and both backups.
    cutOff(WriteStep::Rename);
    cutOff(WriteStep::Write, "[Left]\r\npath=C:\\Windows\\System32\r\n[Right]\r\npath=C:\\\r\n");
    const QByteArray torn = disk();
    ScriptedResponder declined;
    declined.expectMessage(QStringLiteral("were cut off"), Answer::No);
    declined.expectMessage(QStringLiteral("were cut off"), Answer::No);
    OfferCutOffSaveRestore(file);
    EXPECT_EQ(declined.pending(), 0);
    EXPECT_EQ(disk(), torn);
    EXPECT_EQ(FindCutOffSave(file).value_or(CutOffSave{}).Backups.size(), 2u);
}

} // namespace

namespace {

// A settings file torn by a cut-off save, found at start, is offered back
// before it is judged: put back, it is taken; left, it is refused.
TEST_F(CutOffSaveOfferTest, ATornSettingsFileFoundAtStartIsOfferedBeforeItIsJudged)
{
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "put back" : "left");
        put(QStringLiteral("TC\\wincmd.ini"), kOld);
        cutOff(WriteStep::Write, QByteArray(100, 'x'));
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("was cut off"), answer);
        if (answer == Answer::No)
            script.expectMessage(QStringLiteral("is not a settings file"), Answer::OK);
        WincmdIni = file;
        EXPECT_EQ(TakeFoundSettingsFile(file), answer == Answer::Yes ? file : QString());
        EXPECT_EQ(script.pending(), 0);
        if (answer == Answer::Yes)
            EXPECT_EQ(disk(), kOld);
    }
}

} // namespace
