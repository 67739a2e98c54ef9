/*
 * Runs RewriteUnderLock with small decide callbacks and checks what each step they return does to
 * a file on a sandboxed drive C. Decide gets the file's present bytes, or none if there is no
 * file, and answers with a step: write, nothing, cancel, fail or ask. The tests record what decide
 * saw and whether the lock was held at that moment, then compare the outcome with the bytes on
 * disk. The lock is watched from outside, by trying to take it through a second open of the lock
 * file.
 */
#include "common/mLockedRewrite.h"

#include "testsupport/sandbox.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

class LockedRewriteTest : public orvane::test::SandboxTest {
protected:
    // Writing the .keep file creates the folder, which must exist before drive C is mapped to it.
    void SetUp() override
    {
        sandbox.writeFile(QStringLiteral("c/.keep"), {});
        sandbox.mapDrive(QLatin1Char('C'), sandbox.path(QStringLiteral("c")));
    }

    // Writes through the host path but returns the drive-letter path, the form that
    // RewriteUnderLock is given.
    QString put(const QByteArray& bytes)
    {
        sandbox.writeFile(QStringLiteral("c/menu.mnu"), bytes);
        return kFile;
    }
    QByteArray disk() const { return sandbox.readFile(QStringLiteral("c/menu.mnu")); }

    // Whether some lock of ours is held now: the lock files lie in the
    // suite's state folder, and another open of one cannot take it.
    bool lockHeld() const
    {
        const QDir folder(sandbox.path(QStringLiteral("state/orvane-tc-editors/locks")));
        for (const QString& name : folder.entryList({QStringLiteral("lock-*")}, QDir::Files)) {
            // flock belongs to the open file and not to the process, so a fresh open conflicts
            // even with a lock held by this very thread.
            const int fd = ::open(QFile::encodeName(folder.filePath(name)).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            // LOCK_NB makes the attempt return at once; without it the test would wait forever on
            // a lock that its own thread holds. A lock gained here is given up again by the close
            // that follows.
            const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
            ::close(fd);
            if (!free)
                return true;
        }
        return false;
    }

    static inline const QString kFile = QStringLiteral("C:\\menu.mnu");
};

// The other program writes while the question is open: the lock is not held
// then, and decide runs again on the bytes the file holds after it.
TEST_F(LockedRewriteTest, AfterAQuestionDecideRunsAgainOnTheFileAsItIsThen)
{
    put("read");
    std::vector<std::optional<QByteArray>> seen;
    std::vector<bool> lockedInDecide;
    std::optional<bool> lockedInQuestion;
    const auto outcome = RewriteUnderLock(kFile, [&](const std::optional<QByteArray>& now) {
        seen.push_back(now);
        lockedInDecide.push_back(lockHeld());
        // Only the first call asks. The second finds two entries in seen and writes, which ends
        // the loop.
        if (seen.size() == 1)
            return RewriteStep::Ask([&] {
                lockedInQuestion = lockHeld();
                // Plays the other program, in the gap where the lock is open. Returning true is
                // the answer that lets the save go on.
                sandbox.writeFile(QStringLiteral("c/menu.mnu"), "theirs");
                return true;
            });
        // Builds on the bytes of this call, so "theirs" is kept; reusing those of the first call
        // would drop the other program's change.
        return RewriteStep::Write(*now + " and ours");
    });
    ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
    EXPECT_EQ(*outcome, RewriteOutcome::Written);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], QByteArray("read"));
    EXPECT_EQ(seen[1], QByteArray("theirs"));
    // The lock is taken anew for the second decide, so reading, deciding and writing again happen
    // without a gap.
    EXPECT_EQ(lockedInDecide, (std::vector<bool>{true, true}));
    EXPECT_EQ(lockedInQuestion, false);
    EXPECT_EQ(disk(), "theirs and ours");
    EXPECT_FALSE(lockHeld());
}

// Every way a save can end but a write of new bytes leaves the file as it
// was, its time included, and runs decide once.
TEST_F(LockedRewriteTest, AStepThatWritesNothingNewLeavesTheFileAlone)
{
    struct Case {
        const char* what;
        std::function<RewriteStep()> step;
        std::optional<RewriteOutcome> outcome; // none: a failure with `why`
        QString why;
    };
    // Writing identical bytes counts as Written to the caller although the file is not touched. An
    // answer of no ends like a cancel from decide itself, and decide is not run again.
    const std::vector<Case> cases = {
        {"the same bytes", [] { return RewriteStep::Write("kept"); }, RewriteOutcome::Written, {}},
        {"nothing to write", [] { return RewriteStep::Nothing(); }, RewriteOutcome::Unchanged, {}},
        {"cancelled by decide", [] { return RewriteStep::Cancel(); }, RewriteOutcome::Cancelled, {}},
        {"a question answered no", [] { return RewriteStep::Ask([] { return false; }); }, RewriteOutcome::Cancelled, {}},
        {"a failure", [] { return RewriteStep::Fail(QStringLiteral("no room")); }, std::nullopt,
         QStringLiteral("no room")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put("kept");
        const QByteArray host = QFile::encodeName(sandbox.path(QStringLiteral("c/menu.mnu")));
        // A time far in the past, so even a rewrite within the same second as the set-up would
        // show.
        const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, host.constData(), old, 0), 0);
        struct stat before {};
        ASSERT_EQ(::stat(host.constData(), &before), 0);

        int calls = 0;
        const auto outcome = RewriteUnderLock(kFile, [&](const std::optional<QByteArray>& now) {
            ++calls;
            EXPECT_EQ(now, QByteArray("kept"));
            return c.step();
        });
        EXPECT_EQ(calls, 1);
        if (c.outcome) {
            ASSERT_TRUE(outcome.has_value()) << outcome.error().toStdString();
            EXPECT_EQ(*outcome, *c.outcome);
        } else {
            ASSERT_FALSE(outcome.has_value());
            EXPECT_EQ(outcome.error(), c.why);
        }
        struct stat after {};
        ASSERT_EQ(::stat(host.constData(), &after), 0);
        // The two checks catch different ways of writing: a new file renamed over the old one
        // changes the inode, and a write in place changes the time.
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        EXPECT_EQ(disk(), "kept");
        EXPECT_FALSE(lockHeld());
    }
}

// No file is none, and a write makes it; a file that exists but cannot be
// read stops the save before decide.
TEST_F(LockedRewriteTest, AMissingFileIsNoneAndAnUnreadableOneStops)
{
    std::vector<std::optional<QByteArray>> seen;
    const auto made = RewriteUnderLock(kFile, [&](const std::optional<QByteArray>& now) {
        seen.push_back(now);
        return RewriteStep::Write("new");
    });
    ASSERT_TRUE(made.has_value()) << made.error().toStdString();
    EXPECT_EQ(*made, RewriteOutcome::Written);
    // Decide ran once and got none, not an empty array, so it can tell a missing file from an
    // empty one.
    EXPECT_EQ(seen, (std::vector<std::optional<QByteArray>>{std::nullopt}));
    EXPECT_EQ(disk(), "new");

    // A folder under the file's name exists but cannot be read as a file, and that holds for root
    // too, where taking away read permission would have no effect.
    ASSERT_TRUE(QDir(sandbox.path(QStringLiteral("c"))).mkdir(QStringLiteral("folder.mnu")));
    int calls = 0;
    const auto refused = RewriteUnderLock(QStringLiteral("C:\\folder.mnu"), [&](const std::optional<QByteArray>&) {
        ++calls;
        return RewriteStep::Write("x");
    });
    ASSERT_FALSE(refused.has_value());
    EXPECT_TRUE(refused.error().contains(QStringLiteral("folder.mnu"))) << refused.error().toStdString();
    // Decide must not run here: handed none, it would take the unreadable file for a missing one
    // and offer new content for it.
    EXPECT_EQ(calls, 0);
}

} // namespace
