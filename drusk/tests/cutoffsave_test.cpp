// A save of a menu file with a second name (written in place) is cut off at
// each step; the next start of Drusk on that file says so, names the backup
// and, when the user agrees, puts the menu back as it was.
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

TEST_F(DruskCutOffSaveTest, TheNextStartTellsOfTheCutOffSaveAndPutsTheMenuBack)
{
    struct Row {
        const char* when;
        WriteStep step;
        bool torn; // the file the host would read is not the old one
    };
    const Row rows[] = {
        {"after the backup", WriteStep::CreateTemp, false},
        {"during the write", WriteStep::Write, true},
        {"at the cut", WriteStep::Rename, true},
        {"before the sync", WriteStep::Flush, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        put(QStringLiteral("Menus\\small.mnu"), kMenu);
        const QStringList opened = saveCutOffAt(row.step);
        EXPECT_EQ(bytesOf(m_menu) != kMenu, row.torn) << bytesOf(m_menu).toStdString();
        const QStringList left = menuFolder().filter(QStringLiteral(".small.mnu.bak-"));
        ASSERT_EQ(left.size(), 1) << menuFolder().join(QLatin1Char(' ')).toStdString();

        script.expectMessage(kAsked, Answer::Yes);
        start(m_menu);
        EXPECT_EQ(script.pending(), 0);
        ASSERT_FALSE(script.messages().empty());
        EXPECT_TRUE(script.messages().back().text.contains(QStringLiteral("C:\\Menus\\") + left.front()))
            << script.messages().back().text.toStdString();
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

} // namespace
} // namespace drusk::test
