// A save of a menu file with a second name (written in place) is cut off at
// each step; the next start of Drusk on that file says so where the menu is
// torn, names the backup and, when the user agrees, puts the menu back as it
// was. So for the host's settings file, into which Drusk writes keys.
#include "drusk/tests/SmallMenuFixture.h"

#include "platform/core/fileio.h"
#include "testsupport/cutoffsave.h"

#include <QDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace drusk::test {
namespace {

using platform::WriteStep;
using platform::ui::Answer;

class DruskCutOffSaveTest : public DruskSmallMenuTest {
protected:
    void SetUp() override
    {
        DruskSmallMenuTest::SetUp();
        ASSERT_EQ(::link(QFile::encodeName(sandbox.path(QStringLiteral("c/Menus/small.mnu"))).constData(),
                         QFile::encodeName(sandbox.path(QStringLiteral("c/Menus/second.mnu"))).constData()),
                  0);
    }

    // Starts Drusk on the menu, deletes its first item and saves in a process that
    // is killed at `step`; then this Drusk is closed without saving, as the
    // dead one's window is gone. The tree as it was opened comes back.
    QStringList saveCutOffAt(WriteStep step)
    {
        start(m_menu);
        const QStringList opened = treeLines();
        click(QStringLiteral("&Copy\\tF5"));
        window().mnuEditDelete_Click();
        EXPECT_TRUE(window().Document->mblnDocumentChanged);
        EXPECT_TRUE(orvane::test::cutOffAt(step, [this] { (void)window().mnuFileSave_Click(); }));
        window().Document->mblnDocumentChanged = false;
        stop();
        return opened;
    }
    QStringList menuFolder() const
    {
        return QDir(sandbox.path(QStringLiteral("c/Menus"))).entryList(QDir::Files | QDir::Hidden);
    }
    static inline const QString kAsked = QStringLiteral("The last save of \"C:\\Menus\\small.mnu\" was cut off");
};

// Killed where the menu on the disk is torn, the next start says so, names
// the backup and puts the menu back. Killed before it wrote anything (even
// while it copied the old menu), or
// once the new menu was whole (flushed or not, its backup still there), the
// save leaves nothing to undo: Drusk opens the menu without a word and the
// backup is gone.
TEST_F(DruskCutOffSaveTest, TheNextStartTellsOfATornMenuAndPutsItBack)
{
    struct Row {
        const char* when;
        WriteStep step;
        bool torn; // the file the host would read is neither menu
    };
    const Row rows[] = {
        {"before a byte was copied", WriteStep::BackupCreated, false},
        {"halfway through the copy", WriteStep::BackupHalf, false},
        {"with the copy whole, not yet a backup", WriteStep::BackupCopied, false},
        {"after the backup", WriteStep::CreateTemp, false},
        {"during the write", WriteStep::Write, true},
        {"at the cut", WriteStep::Rename, true},
        {"before the sync", WriteStep::Flush, false},
        {"after the sync", WriteStep::Cleanup, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        put(QStringLiteral("Menus\\small.mnu"), kMenu);
        start(m_menu);
        const QStringList saved = [&] {
            click(QStringLiteral("&Copy\\tF5"));
            window().mnuEditDelete_Click();
            return treeLines();
        }();
        window().Document->mblnDocumentChanged = false;
        stop();
        const QStringList opened = saveCutOffAt(row.step);
        const QByteArray left = bytesOf(m_menu);
        const QStringList backups = menuFolder().filter(QStringLiteral(".small.mnu.bak-"));
        ASSERT_EQ(backups.size(), 1) << menuFolder().join(QLatin1Char(' ')).toStdString();

        if (!row.torn) {
            const std::size_t asked = script.messages().size();
            start(m_menu);
            EXPECT_EQ(script.messages().size(), asked);
            EXPECT_EQ(bytesOf(m_menu), left);
            EXPECT_EQ(treeLines(), left == kMenu ? opened : saved);
            EXPECT_EQ(menuFolder(), (QStringList{QStringLiteral("second.mnu"), QStringLiteral("small.mnu")}));
            stop();
            continue;
        }
        script.expectMessage(kAsked, Answer::Yes);
        start(m_menu);
        EXPECT_EQ(script.pending(), 0);
        ASSERT_FALSE(script.messages().empty());
        EXPECT_TRUE(script.messages().back().text.contains(QStringLiteral("C:\\Menus\\") + backups.front()))
            << script.messages().back().text.toStdString();
        EXPECT_TRUE(script.messages().back().text.contains(QStringLiteral("may be incomplete")));
        EXPECT_EQ(bytesOf(m_menu), kMenu);
        EXPECT_EQ(bytesOf(QStringLiteral("C:\\Menus\\second.mnu")), kMenu);
        EXPECT_EQ(menuFolder(), (QStringList{QStringLiteral("second.mnu"), QStringLiteral("small.mnu")}));
        EXPECT_EQ(treeLines(), opened);
        EXPECT_EQ(window().Document->mblnDocumentChanged, false);
        stop();
    }
}

// Declined, the torn menu is what opens and the backup stays; the next
// start asks again.
TEST_F(DruskCutOffSaveTest, DeclinedTheBackupStaysAndTheNextStartAsksAgain)
{
    const QStringList opened = saveCutOffAt(WriteStep::Rename);
    const QByteArray torn = bytesOf(m_menu);
    ASSERT_NE(torn, kMenu);
    // The torn menu the host would read too.
    script.expectMessage(kAsked, Answer::No);
    script.expectMessage(QStringLiteral("Invalid menu file format"), Answer::OK);
    start(m_menu);
    EXPECT_EQ(bytesOf(m_menu), torn);
    EXPECT_NE(treeLines(), opened);
    EXPECT_EQ(menuFolder().filter(QStringLiteral(".small.mnu.bak-")).size(), 1);
    stop();

    script.expectMessage(kAsked, Answer::Yes);
    start(m_menu);
    EXPECT_EQ(bytesOf(m_menu), kMenu);
    EXPECT_EQ(treeLines(), opened);
    EXPECT_EQ(menuFolder(), (QStringList{QStringLiteral("second.mnu"), QStringLiteral("small.mnu")}));
}

// Drusk writes keys into the host's settings file: a save of it cut off is
// told of at the start, before Drusk judges or reads it, and put back on
// request.
TEST_F(DruskCutOffSaveTest, ACutOffSaveOfTheHostSettingsFileIsToldOfAtTheStart)
{
    const QString wincmd = QStringLiteral("C:\\TC\\wincmd.ini");
    const QString host = *platform::resolveHostPath(wincmd);
    const QByteArray before = bytesOf(wincmd);
    ASSERT_EQ(::link(QFile::encodeName(host).constData(), QFile::encodeName(host + QStringLiteral("-link")).constData()), 0);
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Rename, host, "[Layout]\r\nButtonBar=0\r\n"));
    ASSERT_NE(bytesOf(wincmd), before);
    script.expectMessage(QStringLiteral("The last save of \"C:\\TC\\wincmd.ini\" was cut off"), Answer::Yes);
    start(m_menu);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(bytesOf(wincmd), before);
    EXPECT_EQ(window().mstrHostIniFile, wincmd);
    EXPECT_EQ(QDir(sandbox.path(QStringLiteral("c/TC"))).entryList(QDir::Files | QDir::Hidden).filter(QStringLiteral(".bak-")),
              QStringList());
}

} // namespace
} // namespace drusk::test
