// An editor that opens a file whose last save was cut off tells the user,
// names the backup and puts it back on request.
#include "common/mCutOffSave.h"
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
const QByteArray kNew = "[Configuration]\r\n";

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
    void cutOff(WriteStep step)
    {
        ASSERT_TRUE(orvane::test::saveCutOffAt(step, *platform::resolveHostPath(file), kNew));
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
        EXPECT_TRUE(script.messages().front().text.contains(found->Backup)) << script.messages().front().text.toStdString();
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

} // namespace
