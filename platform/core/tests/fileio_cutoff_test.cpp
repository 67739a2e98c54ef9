// A save in place cut off at any step (a crash, a kill, a power loss) leaves
// its backup where the next open finds it, and the backup puts the file back
// while it holds something the file lacks; only the user's own backups count.
#include "platform/core/fileio.h"
#include "testsupport/cutoffsave.h"
#include "testsupport/otheruser.h"
#include "testsupport/sandbox.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <functional>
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

QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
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
    QByteArray hash() const
    {
        const QByteArray canonical = native(QFileInfo(file).canonicalFilePath());
        return QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex();
    }
    QStringList dataFolder() const { return entries(QStringLiteral("data")); }
    QStringList backupsBeside() const { return dataFolder().filter(QStringLiteral(".m.mnu.bak-")); }
    QByteArray disk() const { return sandbox.readFile(QStringLiteral("data/m.mnu")); }
    // Nothing of a save is left: no backup beside the file, no record.
    void expectNothingLeft() const
    {
        EXPECT_EQ(dataFolder(), (QStringList{QStringLiteral("m.mnu"), QStringLiteral("other.mnu")}));
        EXPECT_EQ(records(), QStringList());
    }

    QString file;
};

// Killed at each step of the write in place: the file is whatever the step
// left. A torn file (the host would read it so) has its backup found, which
// puts the old file back, its other name and inode kept. A save cut off
// before it touched the file (also while it copied the old content, under a
// name no look takes for a backup), or after its new content was whole,
// leaves nothing to put back: the next look removes its copy and records and
// leaves the file as it is, and nothing is put back over it. Either way
// nothing of ours stays.
TEST_F(CutOffSaveTest, KilledAtEachStepOnlyATornFileHasItsBackupFound)
{
    struct Row {
        const char* when;
        WriteStep step;
        QByteArray copy; // what the copy beside the file holds
        bool named;      // whether it is named a backup yet
        QByteArray left;
        bool offered;
    };
    const Row rows[] = {
        {"before a byte was copied", WriteStep::BackupCreated, "", false, kOld, false},
        {"halfway through the copy", WriteStep::BackupHalf, kOld.left(kOld.size() / 2), false, kOld, false},
        {"with the copy whole, not yet a backup", WriteStep::BackupCopied, kOld, false, kOld, false},
        {"after the backup", WriteStep::CreateTemp, kOld, true, kOld, false},
        {"during the write", WriteStep::Write, kOld, true, kNew.left(kNew.size() / 2) + kOld.mid(kNew.size() / 2), true},
        {"at the cut", WriteStep::Rename, kOld, true, kNew + kOld.mid(kNew.size()), true},
        {"before the sync", WriteStep::Flush, kOld, true, kNew, false},
        {"before the backup went", WriteStep::Cleanup, kOld, true, kNew, false},
    };
    const ino_t inode = inodeOf(file);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        sandbox.writeFile(QStringLiteral("data/m.mnu"), kOld);
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        ASSERT_TRUE(orvane::test::saveCutOffAt(row.step, file, kNew));
        EXPECT_EQ(disk(), row.left);
        // The copy beside the file, and in the state folder the record of
        // its file and of the save's content.
        const QStringList beside = backupsBeside();
        ASSERT_EQ(beside.size(), 1) << dataFolder().join(QLatin1Char(' ')).toStdString();
        const QString suffix = row.named ? QString() : QStringLiteral(".part");
        EXPECT_EQ(beside.front().size(), QStringLiteral(".m.mnu.bak-").size() + 13 + suffix.size());
        EXPECT_TRUE(beside.front().endsWith(suffix));
        const QString random = beside.front().mid(11, 13);
        EXPECT_EQ(records(), (QStringList{QString::fromLatin1(hash()) + QStringLiteral(".bak-") + random
                                              + QStringLiteral(".new"),
                                          QString::fromLatin1(hash() + ".path")}));
        EXPECT_EQ(contentOf(sandbox.path(QStringLiteral("data/")) + beside.front()), row.copy);

        if (!row.offered) {
            // Not even asked for directly is it put over the file.
            EXPECT_FALSE(platform::restoreLeftOverBackupHost(file, sandbox.path(QStringLiteral("data/")) + beside.front()).has_value());
            EXPECT_EQ(disk(), row.left);
            EXPECT_EQ(platform::findLeftOverBackupsHost(file).size(), 0u);
            EXPECT_EQ(disk(), row.left);
            expectNothingLeft();
            continue;
        }
        const std::vector<platform::LeftOverBackup> found = platform::findLeftOverBackupsHost(file);
        ASSERT_EQ(found.size(), 1u);
        const QString backup = found.front().path;
        EXPECT_EQ(backup, sandbox.path(QStringLiteral("data/")) + beside.front());
        EXPECT_GE(found.front().made.toMSecsSinceEpoch(), before - 1000);
        EXPECT_LE(found.front().made.toMSecsSinceEpoch(), QDateTime::currentMSecsSinceEpoch() + 1000);
        EXPECT_EQ(contentOf(backup), kOld);
        // Looked at again, it is still there.
        EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList{backup});

        const platform::Result<> restored = platform::restoreLeftOverBackupHost(file, backup);
        ASSERT_TRUE(restored.has_value()) << restored.error().toStdString();
        EXPECT_EQ(disk(), kOld);
        EXPECT_EQ(sandbox.readFile(QStringLiteral("data/other.mnu")), kOld);
        EXPECT_EQ(inodeOf(file), inode);
        EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
        expectNothingLeft();
    }
}

// A copy cut off before it was whole belongs to a save running now while
// its writer holds it: no look and no other save removes it then. Once the
// writer is gone it goes, with its record, wherever it is the user's own
// (in a folder the user alone may write, or recorded by this state
// folder); from another state folder in a folder others may write it is
// neither read nor removed. It is never offered.
TEST_F(CutOffSaveTest, ACopyNotYetWholeGoesOnlyOnceItsWriterIsGone)
{
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::BackupHalf, file, kNew));
    const QString copy = sandbox.path(QStringLiteral("data/")) + backupsBeside().value(0);
    ASSERT_TRUE(copy.endsWith(QStringLiteral(".part"))) << copy.toStdString();
    const int held = ::open(native(copy).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
    ASSERT_TRUE(platform::writeFileAtomicHost(file, kOld).has_value());
    EXPECT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(records().size(), 2);
    ::close(held);
    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
    EXPECT_EQ(disk(), kOld);
    expectNothingLeft();

    struct Row {
        const char* folder;
        mode_t mode;
        bool otherStateFolder;
        bool removed;
    };
    const Row rows[] = {
        {"the user's alone, this state folder", 0755, false, true},
        {"the user's alone, another state folder", 0755, true, true},
        {"the group may write, this state folder", 0775, false, true},
        {"the group may write, another state folder", 0775, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.folder);
        ASSERT_EQ(::chmod(native(sandbox.path(QStringLiteral("data"))).constData(), row.mode), 0);
        ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::BackupCreated, file, kNew));
        ASSERT_EQ(backupsBeside().size(), 1);
        const QString home = sandbox.path(QStringLiteral("state"));
        if (row.otherStateFolder)
            qputenv("XDG_STATE_HOME", native(sandbox.path(QStringLiteral("other-state"))));
        EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
        EXPECT_EQ(backupsBeside().size(), row.removed ? 0 : 1);
        qputenv("XDG_STATE_HOME", native(home));
        EXPECT_EQ(disk(), kOld);
        // This state folder knows the copy as its own and lets it go; what
        // it recorded of the copy another look removed goes with the next save.
        EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
        EXPECT_EQ(backupsBeside(), QStringList());
        if (!row.otherStateFolder)
            expectNothingLeft();
        ASSERT_TRUE(platform::writeFileAtomicHost(file, kOld).has_value());
        expectNothingLeft();
        ASSERT_EQ(::chmod(native(sandbox.path(QStringLiteral("data"))).constData(), 0755), 0);
    }
}

// A torn file the user keeps (the offer declined) and saves again: the save
// succeeds, by either road, and the backup of the earlier save, older than
// the file's content now, goes with its records; the next open finds none.
TEST_F(CutOffSaveTest, ALaterGoodSaveRetiresTheBackupsOfEarlierSaves)
{
    struct Row {
        const char* road;
        bool secondName;
    };
    for (const Row& row : {Row{"written in place", true}, Row{"replaced", false}}) {
        SCOPED_TRACE(row.road);
        sandbox.writeFile(QStringLiteral("data/m.mnu"), kOld);
        ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Rename, file, kNew));
        ASSERT_EQ(platform::leftOverBackupsHost(file).size(), 1);
        if (!row.secondName)
            ASSERT_EQ(::unlink(native(sandbox.path(QStringLiteral("data/other.mnu"))).constData()), 0);
        const QByteArray later = kNew + "POPUP \"&Later\"\r\nEND_POPUP\r\n";
        const platform::Result<> saved = platform::writeFileAtomicHost(file, later);
        ASSERT_TRUE(saved.has_value()) << saved.error().toStdString();
        EXPECT_EQ(disk(), later);
        EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
        EXPECT_EQ(backupsBeside(), QStringList());
        EXPECT_EQ(records(), QStringList());
        if (!row.secondName)
            ASSERT_EQ(::link(native(file).constData(), native(sandbox.path(QStringLiteral("data/other.mnu"))).constData()), 0);
    }
}

// Two cut-off saves one after the other: both torn files are told of, the
// newest first, each with the time its save began; the older one put back
// gives the content from before both, and the other goes with that save.
// A first save that finished before it was killed leaves nothing to put
// back: the second save's backup holds its whole new content.
TEST_F(CutOffSaveTest, OfTwoCutOffSavesEachTornOneIsFoundAndTheChosenOnePutBack)
{
    const QByteArray second = "POPUP \"&Second\"\r\n    MENUITEM \"&Help\", cm_Help\r\nEND_POPUP\r\n";
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Rename, file, kNew));
    const QByteArray firstTorn = disk();
    const QStringList first = platform::leftOverBackupsHost(file);
    ASSERT_EQ(first.size(), 1);
    struct timespec past[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native(first.front()).constData(), past, 0), 0);
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Write, file, second));

    const std::vector<platform::LeftOverBackup> both = platform::findLeftOverBackupsHost(file);
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both.back().path, first.front());
    EXPECT_EQ(both.back().made, QDateTime::fromSecsSinceEpoch(1000000000));
    EXPECT_GT(both.front().made, both.back().made);
    EXPECT_EQ(contentOf(both.front().path), firstTorn);
    EXPECT_EQ(contentOf(both.back().path), kOld);

    const platform::Result<> restored = platform::restoreLeftOverBackupHost(file, both.back().path);
    ASSERT_TRUE(restored.has_value()) << restored.error().toStdString();
    EXPECT_EQ(disk(), kOld);
    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
    expectNothingLeft();

    // The first save whole, killed before its backup went; the second torn.
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Cleanup, file, kNew));
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Write, file, second));
    ASSERT_EQ(backupsBeside().size(), 2);
    const std::vector<platform::LeftOverBackup> torn = platform::findLeftOverBackupsHost(file);
    ASSERT_EQ(torn.size(), 1u);
    EXPECT_EQ(contentOf(torn.front().path), kNew);
    EXPECT_EQ(backupsBeside().size(), 1);
    ASSERT_TRUE(platform::restoreLeftOverBackupHost(file, torn.front().path).has_value());
    EXPECT_EQ(disk(), kNew);
    expectNothingLeft();
}

// What is no left-over backup of the file is never offered nor put back: a
// backup whose save is still running (its writer holds it), names of the
// user's own that only look alike, a link or a folder of such a name, a
// second name of one of the user's files, a backup others may write.
TEST_F(CutOffSaveTest, OnlyTheUsersOwnBackupWhoseWriterDiedIsLeftOver)
{
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Rename, file, kNew));
    const QByteArray torn = disk();
    const QStringList found = platform::leftOverBackupsHost(file);
    ASSERT_EQ(found.size(), 1);
    const QString backup = found.front();

    for (const char* name : {".m.mnu.bak-1", ".m.mnu.bak-0123456789abcdefg", ".m.mnu.bak-0123456789AbC", "m.mnu.bak-0123456789abc",
                             ".m.mnu.bak-0123456789ab.", ".other.mnu.bak-0123456789abc", ".m.mnu.bak-0123456789ab.part",
                             ".m.mnu.bak-0123456789abc.parts", ".m.mnu.bak-0123456789abc.part.new"})
        sandbox.writeFile(QStringLiteral("data/") + QLatin1String(name), "the user's");
    ASSERT_EQ(::symlink("m.mnu", native(sandbox.path(QStringLiteral("data/.m.mnu.bak-zzzzzzzzzzzzz"))).constData()), 0);
    ASSERT_TRUE(QDir().mkpath(sandbox.path(QStringLiteral("data/.m.mnu.bak-yyyyyyyyyyyyy"))));
    const QString secret = sandbox.writeFile(QStringLiteral("private/secret"), "the user's secret");
    ASSERT_EQ(::chmod(native(secret).constData(), 0600), 0);
    ASSERT_EQ(::link(native(secret).constData(), native(sandbox.path(QStringLiteral("data/.m.mnu.bak-xxxxxxxxxxxxx"))).constData()), 0);
    const QString open = sandbox.writeFile(QStringLiteral("data/.m.mnu.bak-wwwwwwwwwwwww"), "anyone's");
    ASSERT_EQ(::chmod(native(open).constData(), 0666), 0);
    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList{backup});

    for (const char* name : {".m.mnu.bak-1", ".m.mnu.bak-zzzzzzzzzzzzz", ".m.mnu.bak-xxxxxxxxxxxxx", ".m.mnu.bak-wwwwwwwwwwwww"}) {
        const platform::Result<> refused = platform::restoreLeftOverBackupHost(file, sandbox.path(QStringLiteral("data/") + QLatin1String(name)));
        EXPECT_FALSE(refused.has_value()) << name;
        EXPECT_TRUE(refused.error().contains(QStringLiteral("no backup"))) << refused.error().toStdString();
    }
    EXPECT_EQ(disk(), torn);

    // While a writer holds the backup, its save is running, not cut off.
    const int held = ::open(native(backup).constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
    EXPECT_FALSE(platform::restoreLeftOverBackupHost(file, backup).has_value());
    ::close(held);
    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList{backup});

    // A good save removes the user's backup and nothing of the rest.
    const QStringList others = dataFolder().filter(QStringLiteral("bak-")).filter(QStringLiteral("m.mnu"));
    ASSERT_TRUE(platform::writeFileAtomicHost(file, kNew).has_value());
    QStringList left = others;
    left.removeAll(backup.mid(backup.lastIndexOf(QLatin1Char('/')) + 1));
    EXPECT_EQ(dataFolder().filter(QStringLiteral("bak-")).filter(QStringLiteral("m.mnu")), left);
    EXPECT_EQ(contentOf(secret), QByteArray("the user's secret"));
}

// Beside a file in a folder the user alone may write, the user's backup is
// found from any state folder (another HOME: sudo, a scheduled job, a state
// folder cleaned): unknown whether its save finished, the torn file is told
// of, and putting it back works there. In a folder others may write too, a
// backup no save of this state folder recorded is none.
TEST_F(CutOffSaveTest, TheUsersBackupInTheirOwnFolderIsFoundFromAnyStateFolder)
{
    struct Row {
        const char* folder;
        mode_t mode;
        bool found;
    };
    for (const Row& row : {Row{"the user's alone", 0755, true}, Row{"others may write", 0777, false},
                           Row{"the group may write", 0775, false}}) {
        SCOPED_TRACE(row.folder);
        sandbox.writeFile(QStringLiteral("data/m.mnu"), kOld);
        ASSERT_EQ(::chmod(native(sandbox.path(QStringLiteral("data"))).constData(), row.mode), 0);
        ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Rename, file, kNew));
        const QString home = sandbox.path(QStringLiteral("state"));
        const QString other = sandbox.path(QStringLiteral("other-state"));
        qputenv("XDG_STATE_HOME", native(other));
        const QStringList found = platform::leftOverBackupsHost(file);
        EXPECT_EQ(found.size(), row.found ? 1 : 0);
        if (row.found) {
            ASSERT_TRUE(platform::restoreLeftOverBackupHost(file, found.front()).has_value());
            EXPECT_EQ(disk(), kOld);
            EXPECT_EQ(backupsBeside(), QStringList());
        }
        // The state folder that recorded the save knows it in any folder;
        // its records go with the next save there.
        qputenv("XDG_STATE_HOME", native(home));
        if (!row.found) {
            ASSERT_EQ(platform::leftOverBackupsHost(file).size(), 1);
            EXPECT_EQ(disk(), kNew + kOld.mid(kNew.size()));
        }
        ASSERT_TRUE(platform::writeFileAtomicHost(file, kOld).has_value());
        expectNothingLeft();
        ASSERT_EQ(::chmod(native(sandbox.path(QStringLiteral("data"))).constData(), 0755), 0);
    }
}

// A killed save leaves nothing in the state folder that a later save of the
// file does not clear: a record of a save whose backup is gone, a temporary
// file of a record (left by earlier versions), the record of the file's path.
TEST_F(CutOffSaveTest, ALaterSaveClearsWhatAKilledSaveLeftInTheStateFolder)
{
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Rename, file, kNew));
    ASSERT_TRUE(platform::restoreLeftOverBackupHost(file, platform::leftOverBackupsHost(file).front()).has_value());
    const QString backups = QStringLiteral("state/orvane-tc-editors/backups/");
    const QString h = QString::fromLatin1(hash());
    const QStringList planted{h + QStringLiteral(".bak-0123456789abc.new"), QStringLiteral(".") + h + QStringLiteral(".path.tmp-5k2x0q"),
                              h + QStringLiteral(".path")};
    for (const QString& name : planted)
        sandbox.writeFile(backups + name, "left");
    // Another file's are not this save's to clear.
    const QString otherFiles = QStringLiteral("0000000000000000000000000000000000000000000000000000000000000000.path");
    sandbox.writeFile(backups + otherFiles, "/elsewhere\n");
    ASSERT_TRUE(platform::writeFileAtomicHost(file, kNew).has_value());
    EXPECT_EQ(records(), QStringList{otherFiles});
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
    const platform::Result<> restored = platform::restoreLeftOverBackupHost(longFile, found.front());
    ASSERT_TRUE(restored.has_value()) << restored.error().toStdString();
    EXPECT_EQ(contentOf(longFile), kOld);
}

// Where the file's folder takes no new file, the backup lives in the user's
// persistent state folder (never the runtime folder, emptied at logout),
// named by a hash of the file's canonical path beside a record of that path
// and one of the save's content; the user's next program finds it there and
// puts the file back, and all go once the file is whole.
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
    // Killed halfway through the copy, the save leaves a copy there under a
    // name no look takes for a backup; the next look removes it and its
    // records and offers nothing.
    (void)orvane::test::runAsOtherUser(sandbox.root(), runtime, [&](QString*) {
        return orvane::test::saveCutOffAt(WriteStep::BackupHalf, file, kNew);
    });
    EXPECT_EQ(sandbox.readFile(QStringLiteral("shared/wincmd.ini")), kOld);
    const QStringList partial = QDir(backups).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(partial.size(), 3) << partial.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(partial.at(0).startsWith(QString::fromLatin1(hash + ".bak-")) && partial.at(0).endsWith(QStringLiteral(".new")))
        << partial.at(0).toStdString();
    EXPECT_EQ(partial.at(1), partial.at(0).chopped(4) + QStringLiteral(".part"));
    const auto looked = orvane::test::runAsOtherUser(sandbox.root(), runtime, [&](QString* text) {
        *text = platform::leftOverBackupsHost(file).join(QLatin1Char(' '));
        return text->isEmpty();
    });
    ASSERT_TRUE(looked.has_value());
    EXPECT_TRUE(looked->ok) << looked->text.toStdString();
    EXPECT_EQ(QDir(backups).entryList(QDir::Files | QDir::Hidden), QStringList());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("shared/wincmd.ini")), kOld);

    (void)orvane::test::runAsOtherUser(sandbox.root(), runtime, [&](QString*) {
        return orvane::test::saveCutOffAt(WriteStep::Rename, file, kNew);
    });
    EXPECT_EQ(sandbox.readFile(QStringLiteral("shared/wincmd.ini")), kNew + kOld.mid(kNew.size()));
    const QStringList made = QDir(backups).entryList(QDir::Files | QDir::Hidden);
    ASSERT_EQ(made.size(), 3) << made.join(QLatin1Char(' ')).toStdString();
    const QString backup = made.at(0);
    EXPECT_TRUE(backup.startsWith(QString::fromLatin1(hash + ".bak-"))) << backup.toStdString();
    EXPECT_EQ(made.at(1), backup + QStringLiteral(".new"));
    EXPECT_EQ(made.at(2), QString::fromLatin1(hash + ".path"));
    const QString inState = QStringLiteral("runtime-other/state/orvane-tc-editors/backups/");
    EXPECT_EQ(sandbox.readFile(inState + made.at(2)), canonical + '\n');
    EXPECT_EQ(sandbox.readFile(inState + backup), kOld);
    const QByteArray sha = [](const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex(); }(kOld);
    EXPECT_EQ(sandbox.readFile(inState + made.at(1)),
              QByteArray::number(kOld.size()) + ' ' + sha + ' ' + QByteArray::number(kNew.size()) + ' '
                  + QCryptographicHash::hash(kNew, QCryptographicHash::Sha256).toHex() + '\n');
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

// In a folder others may write (sticky, as /tmp), another user plants a file
// of a backup's name, later than the user's own: it is never listed, read,
// put into the user's file or removed; the user's own recorded backup there
// is found and put back.
TEST(CutOffSavePlanted, AnotherUsersFileOfABackupsNameIsNeverTaken)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to act as another user";
    orvane::test::Sandbox sandbox;
    const QString folder = sandbox.path(QStringLiteral("shared"));
    const QString file = sandbox.writeFile(QStringLiteral("shared/wincmd.ini"), kOld);
    ASSERT_EQ(::link(native(file).constData(), native(folder + QStringLiteral("/wincmd-link.ini")).constData()), 0);
    ASSERT_EQ(::chmod(native(folder).constData(), 01777), 0);
    const QString runtime = sandbox.path(QStringLiteral("runtime-other"));
    const QString planted = folder + QStringLiteral("/.wincmd.ini.bak-zzzzzzzzzzzzz");
    const QString plantedOpen = folder + QStringLiteral("/.wincmd.ini.bak-zzzzzzzzzzzzy");
    const auto plant = orvane::test::runAsOtherUser(sandbox.root(), runtime, [&](QString* text) {
        for (const QString& path : {planted, plantedOpen}) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write("[Configuration]\r\nInstallDir=C:\\Evil\r\n") < 0) {
                *text = f.errorString();
                return false;
            }
        }
        ::chmod(native(planted).constData(), 0600);
        ::chmod(native(plantedOpen).constData(), 0666);
        // Later than any save of the user's.
        struct timespec future[2] = {{4000000000, 0}, {4000000000, 0}};
        ::utimensat(AT_FDCWD, native(planted).constData(), future, 0);
        return true;
    });
    ASSERT_TRUE(plant.has_value());
    ASSERT_TRUE(plant->ok) << plant->text.toStdString();

    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
    for (const QString& path : {planted, plantedOpen})
        EXPECT_FALSE(platform::restoreLeftOverBackupHost(file, path).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("shared/wincmd.ini")), kOld);

    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Rename, file, kNew));
    const QStringList found = platform::leftOverBackupsHost(file);
    ASSERT_EQ(found.size(), 1);
    EXPECT_NE(found.front(), planted);
    ASSERT_TRUE(platform::restoreLeftOverBackupHost(file, found.front()).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("shared/wincmd.ini")), kOld);
    EXPECT_TRUE(QFileInfo::exists(planted));
    EXPECT_TRUE(QFileInfo::exists(plantedOpen));
    EXPECT_EQ(contentOf(planted), QByteArray("[Configuration]\r\nInstallDir=C:\\Evil\r\n"));

    // Without the sticky bit the other user may put a file of their own in
    // the place of the user's recorded backup: the name is no longer the
    // user's backup, even with the same content.
    ASSERT_EQ(::chmod(native(folder).constData(), 0777), 0);
    ASSERT_TRUE(orvane::test::saveCutOffAt(WriteStep::Rename, file, kNew));
    const QByteArray torn = sandbox.readFile(QStringLiteral("shared/wincmd.ini"));
    const QStringList mine = platform::leftOverBackupsHost(file);
    ASSERT_EQ(mine.size(), 1);
    const auto swapped = orvane::test::runAsOtherUser(sandbox.root(), runtime, [&](QString* text) {
        QFile f(mine.front());
        if (!QFile::remove(mine.front()) || !f.open(QIODevice::WriteOnly) || f.write(kOld) < 0) {
            *text = f.errorString();
            return false;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return true;
    });
    ASSERT_TRUE(swapped.has_value());
    ASSERT_TRUE(swapped->ok) << swapped->text.toStdString();
    EXPECT_EQ(platform::leftOverBackupsHost(file), QStringList());
    EXPECT_FALSE(platform::restoreLeftOverBackupHost(file, mine.front()).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("shared/wincmd.ini")), torn);
    ::chmod(native(folder).constData(), 0755);
}

} // namespace
