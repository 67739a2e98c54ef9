// A save in place cut off at any step (a crash, a kill, a power loss) leaves
// its backup where the next open finds it, and the backup puts the file back.
#include "platform/core/fileio.h"
#include "testsupport/cutoffsave.h"
#include "testsupport/otheruser.h"
#include "testsupport/sandbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using orvane::test::SandboxTest;
using platform::WriteStep;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

ino_t inodeOf(const QString& path)
{
    struct stat st {};
    return ::stat(native(path).constData(), &st) == 0 ? st.st_ino : 0;
}

// The menu before the save, and the shorter one the save writes.
const QByteArray kOld = "POPUP \"&Start\"\r\n"
                        "    MENUITEM \"&Help\", cm_Help\r\n"
                        "    MENUITEM \"&Exit\", cm_Exit\r\n"
                        "END_POPUP\r\n";
const QByteArray kNew = "POPUP \"&Go\"\r\n"
                        "END_POPUP\r\n";

class CutOffSaveTest : public SandboxTest {
protected:
    void SetUp() override
    {
        // A second name makes the save write the file in place.
        file = sandbox.writeFile(QStringLiteral("data/m.mnu"), kOld);
        ASSERT_EQ(::link(native(file).constData(), native(sandbox.path(QStringLiteral("data/other.mnu"))).constData()), 0);
    }
    QStringList entries(const QString& folder) const
    {
        return QDir(sandbox.path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
    QStringList records() const { return entries(QStringLiteral("state/orvane-tc-editors/backups")); }
    QByteArray recordName() const
    {
        const QByteArray canonical = native(QFileInfo(file).canonicalFilePath());
        return QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex() + ".path";
    }

    QString file;
};

// Killed at each step of the write in place: the file is whatever the step
// left (the torn file the host would read), the backup beside it holds the
// old content and is found as left over; putting it back gives the old file,
// its other name and inode kept, and nothing of ours is left.
TEST_F(CutOffSaveTest, KilledAtEachStepTheBackupIsFoundAndPutsTheFileBack)
{
    struct Row {
        const char* when;
        WriteStep step;
        QByteArray left;
    };
    const Row rows[] = {
        {"after the backup", WriteStep::CreateTemp, kOld},
        {"during the write", WriteStep::Write, kNew.left(kNew.size() / 2) + kOld.mid(kNew.size() / 2)},
        {"at the cut", WriteStep::Rename, kNew + kOld.mid(kNew.size())},
        {"before the sync", WriteStep::Flush, kNew},
    };
    const ino_t inode = inodeOf(file);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        ASSERT_TRUE(orvane::test::saveCutOffAt(row.step, file, kNew));
        EXPECT_EQ(sandbox.readFile(QStringLiteral("data/m.mnu")), row.left);

        const QStringList found = platform::leftOverBackupsHost(file);
        ASSERT_EQ(found.size(), 1);
        const QString backup = found.front();
        EXPECT_TRUE(backup.startsWith(sandbox.path(QStringLiteral("data/.m.mnu.bak-")))) << backup.toStdString();
        EXPECT_EQ(backup.size(), sandbox.path(QStringLiteral("data/.m.mnu.bak-")).size() + 13);
        QFile copy(backup);
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
        EXPECT_EQ(copy.readAll(), kOld);
        // The state folder records whose backup there is.
        EXPECT_EQ(records(), QStringList{QString::fromLatin1(recordName())});

        const platform::Result<> restored = platform::restoreLeftOverBackupHost(file, backup);
        ASSERT_TRUE(restored.has_value()) << restored.error().toStdString();
        EXPECT_EQ(sandbox.readFile(QStringLiteral("data/m.mnu")), kOld);
        EXPECT_EQ(sandbox.readFile(QStringLiteral("data/other.mnu")), kOld);
        EXPECT_EQ(inodeOf(file), inode);
        EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
        EXPECT_EQ(entries(QStringLiteral("data")), (QStringList{QStringLiteral("m.mnu"), QStringLiteral("other.mnu")}));
        EXPECT_EQ(records(), QStringList());
    }
}

// What is no left-over backup of the file is never offered nor put back: a
// backup whose save is still running (its writer holds it), names of the
// user's own that only look alike, a link or a folder of such a name.
TEST_F(CutOffSaveTest, OnlyABackupWhoseWriterDiedIsLeftOver)
{
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Rename, file, kNew));
    const QByteArray torn = sandbox.readFile(QStringLiteral("data/m.mnu"));
    const QStringList found = platform::leftOverBackupsHost(file);
    ASSERT_EQ(found.size(), 1);
    const QString backup = found.front();

    for (const char* name : {".m.mnu.bak-1", ".m.mnu.bak-0123456789abcdefg", ".m.mnu.bak-0123456789AbC", "m.mnu.bak-0123456789abc",
                             ".m.mnu.bak-0123456789ab.", ".other.mnu.bak-0123456789abc"})
        sandbox.writeFile(QStringLiteral("data/") + QLatin1String(name), "the user's");
    ASSERT_EQ(::symlink("m.mnu", native(sandbox.path(QStringLiteral("data/.m.mnu.bak-zzzzzzzzzzzzz"))).constData()), 0);
    ASSERT_TRUE(QDir().mkpath(sandbox.path(QStringLiteral("data/.m.mnu.bak-yyyyyyyyyyyyy"))));
    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList{backup});

    for (const char* name : {".m.mnu.bak-1", ".m.mnu.bak-zzzzzzzzzzzzz"}) {
        const platform::Result<> refused = platform::restoreLeftOverBackupHost(file, sandbox.path(QStringLiteral("data/") + QLatin1String(name)));
        EXPECT_FALSE(refused.has_value()) << name;
        EXPECT_TRUE(refused.error().contains(QStringLiteral("no backup"))) << refused.error().toStdString();
    }
    EXPECT_EQ(sandbox.readFile(QStringLiteral("data/m.mnu")), torn);

    // While a writer holds the backup, its save is running, not cut off.
    const int held = ::open(native(backup).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
    EXPECT_FALSE(platform::restoreLeftOverBackupHost(file, backup).has_value());
    ::close(held);
    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList{backup});
}

// Two cut-off saves one after the other (the first backup not put back):
// both are left over, the newest first.
TEST_F(CutOffSaveTest, TheNewestBackupComesFirst)
{
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Flush, file, kNew));
    const QStringList first = platform::leftOverBackupsHost(file);
    ASSERT_EQ(first.size(), 1);
    struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native(first.front()).constData(), past, 0), 0);
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Flush, file, "END_POPUP\r\n"));
    const QStringList both = platform::leftOverBackupsHost(file);
    ASSERT_EQ(both.size(), 2);
    EXPECT_EQ(both.back(), first.front());
    QFile newest(both.front());
    ASSERT_TRUE(newest.open(QIODevice::ReadOnly));
    EXPECT_EQ(newest.readAll(), kNew);
}

// A name too long to take ".bak-" and the random part whole: the backup's
// name is cut and marked with a hash of the whole name, so a file whose
// name begins alike does not take it for its own.
TEST_F(CutOffSaveTest, ALongNameKeepsItsBackupToItself)
{
    const QString stem(230, QLatin1Char('n'));
    const QString longFile = sandbox.writeFile(QStringLiteral("long/") + stem + QStringLiteral("1.mnu"), kOld);
    const QString sibling = sandbox.writeFile(QStringLiteral("long/") + stem + QStringLiteral("2.mnu"), kOld);
    ASSERT_EQ(::link(native(longFile).constData(), native(sandbox.path(QStringLiteral("long/second"))).constData()), 0);
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Rename, longFile, kNew));
    const QStringList found = platform::leftOverBackupsHost(longFile);
    ASSERT_EQ(found.size(), 1);
    EXPECT_LE(native(found.front().mid(found.front().lastIndexOf(QLatin1Char('/')) + 1)).size(), 255);
    EXPECT_EQ(platform::leftOverBackupsHost(sibling), QStringList());
    ASSERT_TRUE(platform::restoreLeftOverBackupHost(longFile, found.front()).has_value());
    QFile restored(longFile);
    ASSERT_TRUE(restored.open(QIODevice::ReadOnly));
    EXPECT_EQ(restored.readAll(), kOld);
}

// Where the file's folder takes no new file, the backup lives in the user's
// persistent state folder (never the runtime folder, emptied at logout),
// named by a hash of the file's canonical path beside a record of that path;
// the user's next program finds it there and puts the file back, and both
// go once the file is whole.
TEST(CutOffSaveElsewhere, AFolderThatTakesNoNewFileKeepsTheBackupInTheStateFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a folder another user cannot write in";
    orvane::test::Sandbox sandbox;
    const QString folder = sandbox.path(QStringLiteral("shared"));
    const QString file = sandbox.writeFile(QStringLiteral("shared/wincmd.ini"), kOld);
    ASSERT_EQ(::chown(native(file).constData(), orvane::test::kOtherUid, orvane::test::kOtherGid), 0);
    ASSERT_EQ(::chmod(native(folder).constData(), 0555), 0);
    const QString runtime = sandbox.path(QStringLiteral("runtime-other"));
    const QString backups = runtime + QStringLiteral("/state/orvane-tc-editors/backups");
    const QByteArray canonical = native(QFileInfo(folder).canonicalFilePath() + QStringLiteral("/wincmd.ini"));
    const QByteArray hash = QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex();

    // Run as that user; the saving child dies, so only what it left counts.
    (void)orvane::test::runAsOtherUser(sandbox.root(), runtime, [&](QString*) {
        return orvane::test::saveCutOffAt(WriteStep::Rename, file, kNew);
    });
    EXPECT_EQ(sandbox.readFile(QStringLiteral("shared/wincmd.ini")), kNew + kOld.mid(kNew.size()));
    const QStringList made = QDir(backups).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(made.size(), 2) << made.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(made.back(), QString::fromLatin1(hash + ".path"));
    EXPECT_TRUE(made.front().startsWith(QString::fromLatin1(hash + ".bak-"))) << made.front().toStdString();
    EXPECT_EQ(sandbox.readFile(QStringLiteral("runtime-other/state/orvane-tc-editors/backups/") + made.back()),
              canonical + '\n');
    EXPECT_EQ(sandbox.readFile(QStringLiteral("runtime-other/state/orvane-tc-editors/backups/") + made.front()), kOld);
    EXPECT_EQ(QDir(runtime + QStringLiteral("/orvane-tc-editors")).entryList(QDir::Files | QDir::Hidden), QStringList());

    const auto restored = orvane::test::runAsOtherUser(sandbox.root(), runtime, [&](QString* text) {
        const QStringList found = platform::leftOverBackupsHost(file);
        if (found.size() != 1) {
            *text = QStringLiteral("found: ") + found.join(QLatin1Char(' '));
            return false;
        }
        const platform::Result<> r = platform::restoreLeftOverBackupHost(file, found.front());
        *text = r.error();
        return r.has_value();
    });
    ASSERT_TRUE(restored.has_value());
    EXPECT_TRUE(restored->ok) << restored->text.toStdString();
    EXPECT_EQ(sandbox.readFile(QStringLiteral("shared/wincmd.ini")), kOld);
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("wincmd.ini")});
    ::chmod(native(folder).constData(), 0755);
}

} // namespace
