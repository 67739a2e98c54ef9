#include "platform/core/fileio.h"
#include "testsupport/lockholder.h"
#include "testsupport/sandbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <functional>
#include <memory>
#include <thread>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using orvane::test::LockHolder;
using orvane::test::SandboxTest;

class FileIoTest : public SandboxTest {
protected:
    static mode_t modeOf(const QString& path)
    {
        struct stat st {};
        ::stat(QFile::encodeName(path).constData(), &st);
        return st.st_mode & 07777;
    }
    QStringList entries(const QString& folder) const
    {
        return QDir(sandbox.path(folder)).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }
};

TEST_F(FileIoTest, WritesReadsAndKeepsTheMode)
{
    const QString file = sandbox.path(QStringLiteral("data/wincmd.ini"));
    QDir().mkpath(sandbox.path(QStringLiteral("data")));
    ASSERT_TRUE(platform::writeFileAtomicHost(file, QByteArray("first\r\n")).has_value());
    EXPECT_EQ(platform::readFileHost(file), QByteArray("first\r\n"));

    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0640), 0);
    const QByteArray big(300000, 'x');
    const platform::Result<> r = platform::writeFileAtomicHost(file, big);
    ASSERT_TRUE(r.has_value()) << r.error().toStdString();
    EXPECT_EQ(platform::readFileHost(file), big);
    EXPECT_EQ(modeOf(file), 0640u);
    EXPECT_EQ(entries(QStringLiteral("data")), QStringList{QStringLiteral("wincmd.ini")}); // no temporary left

    // A name as long as the file system allows still gets a temporary file.
    for (const QString& name : {QString(250, QLatin1Char('n')) + QStringLiteral(".ini"),
                                QString(83, QChar(0x4e2d)) + QStringLiteral(".ini")}) { // 253 bytes in UTF-8
        const QString longFile = sandbox.path(QStringLiteral("data/") + name);
        const platform::Result<> longWrite = platform::writeFileAtomicHost(longFile, "long");
        EXPECT_TRUE(longWrite.has_value()) << longWrite.error().toStdString();
        EXPECT_EQ(platform::readFileHost(longFile), QByteArray("long"));
        ASSERT_TRUE(QFile::remove(longFile));
    }
    EXPECT_EQ(entries(QStringLiteral("data")), QStringList{QStringLiteral("wincmd.ini")});

    const auto missing = platform::readFileHost(sandbox.path(QStringLiteral("data/none.ini")));
    EXPECT_FALSE(missing.has_value());
    EXPECT_TRUE(missing.error().contains(QStringLiteral("none.ini")));
}

TEST_F(FileIoTest, EachFailedStepLeavesTheOldFileWhole)
{
    const QString file = sandbox.writeFile(QStringLiteral("data/menu.mnu"), "old contents\r\n");
    ::chmod(QFile::encodeName(file).constData(), 0604);
    for (platform::WriteStep step : {platform::WriteStep::CreateTemp, platform::WriteStep::Write,
                                     platform::WriteStep::Flush, platform::WriteStep::Rename}) {
        platform::failNextAtomicWriteAt(step);
        const platform::Result<> r = platform::writeFileAtomicHost(file, QByteArray("new contents that are longer\r\n"));
        EXPECT_FALSE(r.has_value()) << int(step);
        EXPECT_TRUE(r.error().contains(file)) << r.error().toStdString();
        EXPECT_EQ(sandbox.readFile(QStringLiteral("data/menu.mnu")), QByteArray("old contents\r\n")) << int(step);
        EXPECT_EQ(modeOf(file), 0604u);
        EXPECT_EQ(entries(QStringLiteral("data")), QStringList{QStringLiteral("menu.mnu")}) << int(step);
    }
    // The fault is spent: the next write goes through.
    ASSERT_TRUE(platform::writeFileAtomicHost(file, "new").has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("data/menu.mnu")), QByteArray("new"));

    // A real failure: the folder does not exist.
    const platform::Result<> r = platform::writeFileAtomicHost(sandbox.path(QStringLiteral("nowhere/x.ini")), "x");
    EXPECT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().contains(QStringLiteral("nowhere/x.ini"))) << r.error().toStdString();
}

// A fault for one file waits for that file's write: other files' writes
// pass, the file's own fails with its old content whole, once.
TEST_F(FileIoTest, AFaultForOneFileWaitsForThatFile)
{
    const QString first = sandbox.writeFile(QStringLiteral("data/first.bar"), "first\r\n");
    const QString second = sandbox.writeFile(QStringLiteral("data/second.bar"), "second\r\n");
    platform::failNextAtomicWriteOf(sandbox.path(QStringLiteral("data/../data/second.bar")), platform::WriteStep::Rename);
    ASSERT_TRUE(platform::writeFileAtomicHost(first, "first new").has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("data/first.bar")), QByteArray("first new"));
    const platform::Result<> failed = platform::writeFileAtomicHost(second, "second new");
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().contains(second)) << failed.error().toStdString();
    EXPECT_EQ(sandbox.readFile(QStringLiteral("data/second.bar")), QByteArray("second\r\n"));
    ASSERT_TRUE(platform::writeFileAtomicHost(second, "second new").has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("data/second.bar")), QByteArray("second new"));
}

TEST_F(FileIoTest, WritesThroughALinkToItsTarget)
{
    const QString target = sandbox.writeFile(QStringLiteral("real/usercmd.ini"), "old");
    ::chmod(QFile::encodeName(target).constData(), 0600);
    QDir().mkpath(sandbox.path(QStringLiteral("links")));
    const QString link = sandbox.path(QStringLiteral("links/usercmd.ini"));
    const QString link2 = sandbox.path(QStringLiteral("links/second.ini"));
    ASSERT_EQ(::symlink("../real/usercmd.ini", QFile::encodeName(link).constData()), 0);
    ASSERT_EQ(::symlink("usercmd.ini", QFile::encodeName(link2).constData()), 0); // a chain of two
    ASSERT_TRUE(platform::writeFileAtomicHost(link2, "new").has_value());
    EXPECT_TRUE(QFileInfo(link).isSymLink());
    EXPECT_TRUE(QFileInfo(link2).isSymLink());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("real/usercmd.ini")), QByteArray("new"));
    EXPECT_EQ(modeOf(target), 0600u);

    // A link to a file not there yet creates that file.
    ASSERT_EQ(::symlink("../real/later.ini", QFile::encodeName(sandbox.path(QStringLiteral("links/later.ini"))).constData()), 0);
    ASSERT_TRUE(platform::writeFileAtomicHost(sandbox.path(QStringLiteral("links/later.ini")), "made").has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("real/later.ini")), QByteArray("made"));
}

// What stands at the target and is no file one may replace is refused as it
// is: the rename would turn a device or pipe into a text file, or write over a
// read-only file.
TEST_F(FileIoTest, RefusesATargetThatIsNoWritableFile)
{
    QDir().mkpath(sandbox.path(QStringLiteral("data")));
    const QByteArray kKept("kept\r\n");
    struct Case {
        const char* name;
        const char* reason;
        std::function<bool(const QByteArray&)> make; // false: not possible here
        mode_t type;
    };
    const Case cases[] = {
        {"device", "it is not a file.",
         [](const QByteArray& p) { return ::mknod(p.constData(), S_IFCHR | 0666, makedev(1, 3)) == 0; }, S_IFCHR},
        {"fifo", "it is not a file.", [](const QByteArray& p) { return ::mkfifo(p.constData(), 0666) == 0; }, S_IFIFO},
        {"readonly", "the file is read-only.",
         [&](const QByteArray& p) {
             QFile f(QFile::decodeName(p));
             return f.open(QIODevice::WriteOnly) && f.write(kKept) == kKept.size() && (f.close(), true)
                 && ::chmod(p.constData(), 0444) == 0;
         },
         S_IFREG},
    };
    for (const Case& c : cases) {
        const QString file = sandbox.path(QStringLiteral("data/") + QLatin1String(c.name));
        const QByteArray native = QFile::encodeName(file);
        if (!c.make(native)) {
            ASSERT_EQ(std::string(c.name), "device") << std::strerror(errno);
            continue; // no device nodes in this sandbox
        }
        const platform::Result<> r = platform::writeFileAtomicHost(file, "new");
        ASSERT_FALSE(r.has_value()) << c.name;
        // A save of several files hears the same before it writes any.
        const platform::Result<> checked = platform::checkWritableHost(file);
        ASSERT_FALSE(checked.has_value()) << c.name;
        EXPECT_EQ(checked.error(), r.error()) << c.name;
        EXPECT_EQ(r.error(), QStringLiteral("Cannot save \"%1\": %2").arg(file, QLatin1String(c.reason)));
        struct stat st {};
        ASSERT_EQ(::lstat(native.constData(), &st), 0) << c.name;
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << c.name;
        if (c.type == S_IFREG) {
            EXPECT_EQ(sandbox.readFile(QStringLiteral("data/") + QLatin1String(c.name)), kKept);
        }
    }
    EXPECT_EQ(entries(QStringLiteral("data")).filter(QStringLiteral(".tmp-")), QStringList{});

    // A writer whose steps clear the read-only mark and set it again.
    const QString readOnly = sandbox.path(QStringLiteral("data/readonly"));
    const platform::Result<> replaced = platform::writeFileAtomicHost(readOnly, "new", platform::ReadOnlyTarget::Replace);
    ASSERT_TRUE(replaced.has_value()) << replaced.error().toStdString();
    EXPECT_EQ(sandbox.readFile(QStringLiteral("data/readonly")), QByteArray("new"));
    EXPECT_EQ(modeOf(readOnly), 0444u);
}

// A save by another user (root here) leaves the file with its owner and
// group; who may not give a new file to its owner writes the file in place.
TEST_F(FileIoTest, KeepsTheOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of another owner";
    constexpr uid_t kOwner = 12345;
    constexpr gid_t kGroup = 12346;
    const QString file = sandbox.writeFile(QStringLiteral("shared/wincmd.ini"), "old\r\n");
    const QByteArray native = QFile::encodeName(file);
    ASSERT_EQ(::chown(native.constData(), kOwner, kGroup), 0);
    ASSERT_EQ(::chmod(native.constData(), 04666), 0); // set-id bit: lost by a later chown unless restored
    auto ownerOf = [&] {
        struct stat st {};
        ::stat(native.constData(), &st);
        return std::pair<uid_t, gid_t>(st.st_uid, st.st_gid);
    };

    ASSERT_TRUE(platform::writeFileAtomicHost(file, "by root\r\n").has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("shared/wincmd.ini")), QByteArray("by root\r\n"));
    EXPECT_EQ(ownerOf(), std::make_pair(kOwner, kGroup));
    EXPECT_EQ(modeOf(file), 04666u);

    // A saver who may write the file but not give a file to another owner
    // (root without the right to change owners): written in place.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct caps[2]{};
        if (::syscall(SYS_capget, &header, caps) != 0)
            ::_exit(3);
        caps[0].effective &= ~(1u << CAP_CHOWN);
        if (::syscall(SYS_capset, &header, caps) != 0)
            ::_exit(3);
        const platform::Result<> r = platform::writeFileAtomicHost(file, "by another\r\n");
        ::_exit(r.has_value() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0); // 1: not saved, 3: the right could not be dropped
    EXPECT_EQ(sandbox.readFile(QStringLiteral("shared/wincmd.ini")), QByteArray("by another\r\n"));
    EXPECT_EQ(modeOf(file), 04666u);
    EXPECT_EQ(ownerOf(), std::make_pair(kOwner, kGroup));
    EXPECT_EQ(entries(QStringLiteral("shared")), QStringList{QStringLiteral("wincmd.ini")});
}

TEST_F(FileIoTest, WindowsPathIsResolvedIgnoringCase)
{
    sandbox.writeFile(QStringLiteral("c/Host/wincmd.ini"), "old");
    sandbox.mapDrive(QLatin1Char('C'), sandbox.path(QStringLiteral("c")));
    ASSERT_TRUE(platform::writeFileAtomic(QStringLiteral("C:\\HOST\\WINCMD.INI"), "new").has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/Host/wincmd.ini")), QByteArray("new"));
    EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("c/HOST"))));

    const platform::Result<> r = platform::writeFileAtomic(QStringLiteral("Q:\\x.ini"), "x");
    EXPECT_FALSE(r.has_value());
    EXPECT_TRUE(r.error().contains(QStringLiteral("Q:\\x.ini"))) << r.error().toStdString();
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    const platform::Result<> r2 = platform::writeFileAtomic(QStringLiteral("C:\\Host\\wincmd.ini"), "x");
    EXPECT_TRUE(r2.error().contains(QStringLiteral("C:\\Host\\wincmd.ini"))) << r2.error().toStdString();
}

TEST_F(FileIoTest, ReadsAWindowsPathIgnoringCase)
{
    sandbox.writeFile(QStringLiteral("c/Host/Lines.txt"), "a\r\nb");
    sandbox.mapDrive(QLatin1Char('C'), sandbox.path(QStringLiteral("c")));
    EXPECT_EQ(platform::readFile(QStringLiteral("C:\\HOST\\lines.TXT")), QByteArray("a\r\nb"));

    // Failures name the file as given: a missing one, an unmapped drive.
    for (const QString& path : {QStringLiteral("C:\\Host\\gone.txt"), QStringLiteral("Q:\\x.txt")}) {
        const auto read = platform::readFile(path);
        EXPECT_FALSE(read);
        EXPECT_TRUE(read.error().contains(path)) << read.error().toStdString();
    }
}

// The start of a file: as much as asked (a huge file gives no more), a
// shorter file whole; what is no file, or is missing, refused with its name.
TEST_F(FileIoTest, ReadsTheStartOfAFile)
{
    sandbox.mapDrive(QLatin1Char('C'), sandbox.path(QStringLiteral("c")));
    const QString huge = sandbox.writeFile(QStringLiteral("c/huge.ini"), "[Layout]\r\n");
    ASSERT_TRUE(QFile::resize(huge, qint64(1) << 32)); // sparse
    EXPECT_EQ(platform::readFileStart(QStringLiteral("C:\\HUGE.ini"), 4), QByteArray("[Lay"));
    const auto mib = platform::readFileStartHost(huge, 1 << 20);
    ASSERT_TRUE(mib.has_value()) << mib.error().toStdString();
    EXPECT_EQ(mib->size(), 1 << 20);
    EXPECT_TRUE(mib->startsWith("[Layout]\r\n"));
    EXPECT_EQ(mib->back(), '\0');
    sandbox.writeFile(QStringLiteral("c/short.ini"), "a=1");
    EXPECT_EQ(platform::readFileStart(QStringLiteral("C:\\short.ini"), 100), QByteArray("a=1"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(sandbox.path(QStringLiteral("c/pipe.ini"))).constData(), 0600), 0);
    for (const QString& path : {QStringLiteral("C:\\pipe.ini"), QStringLiteral("C:\\gone.ini")}) {
        const auto read = platform::readFileStart(path, 100);
        ASSERT_FALSE(read.has_value());
        EXPECT_TRUE(read.error().contains(path)) << read.error().toStdString();
    }
}

TEST_F(FileIoTest, ExclusiveCreateNeverFollowsALink)
{
    sandbox.mapDrive(QLatin1Char('C'), sandbox.path(QStringLiteral("c")));
    QDir().mkpath(sandbox.path(QStringLiteral("c/tmp/folder")));

    // A new file is made empty; an existing plain file keeps its bytes.
    ASSERT_TRUE(platform::createFileExclusive(QStringLiteral("C:\\tmp\\new.ini")).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/tmp/new.ini")), QByteArray());
    sandbox.writeFile(QStringLiteral("c/tmp/kept.ini"), "[Configuration]\r\n");
    ASSERT_TRUE(platform::createFileExclusive(QStringLiteral("C:\\tmp\\kept.ini")).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/tmp/kept.ini")), QByteArray("[Configuration]\r\n"));

    // A link put in its place is replaced by a file of our own; its target,
    // even a missing one, is never touched.
    const QString target = sandbox.writeFile(QStringLiteral("victim.ini"), "theirs");
    const QString link = sandbox.path(QStringLiteral("c/tmp/linked.ini"));
    ASSERT_EQ(::symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()), 0);
    const QString dangling = sandbox.path(QStringLiteral("c/tmp/dangling.ini"));
    ASSERT_EQ(::symlink(QFile::encodeName(sandbox.path(QStringLiteral("made-by-us"))).constData(),
                        QFile::encodeName(dangling).constData()), 0);
    ASSERT_TRUE(platform::createFileExclusive(QStringLiteral("C:\\tmp\\linked.ini")).has_value());
    ASSERT_TRUE(platform::createFileExclusive(QStringLiteral("C:\\tmp\\dangling.ini")).has_value());
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_FALSE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("victim.ini")), QByteArray("theirs"));
    EXPECT_FALSE(QFileInfo::exists(sandbox.path(QStringLiteral("made-by-us"))));

    // A folder is no file; a missing folder or drive fails; each names the path.
    for (const QString& path : {QStringLiteral("C:\\tmp\\folder"), QStringLiteral("C:\\none\\x.ini"),
                                QStringLiteral("Q:\\x.ini")}) {
        const platform::Result<> r = platform::createFileExclusive(path);
        EXPECT_FALSE(r) << path.toStdString();
        EXPECT_TRUE(r.error().contains(path)) << r.error().toStdString();
    }
}

TEST_F(FileIoTest, LockExcludesOthersUntilReleased)
{
    const QString file = sandbox.writeFile(QStringLiteral("data/wincmd.ini"), "x");
    const QString locks = QStringLiteral("state/orvane-tc-editors/locks");
    QByteArray lockFile;
    auto othersCanLock = [&]() {
        const int fd = ::open(lockFile.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        const bool got = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        ::close(fd);
        return got;
    };
    {
        platform::FileLock lock(file);
        ASSERT_TRUE(lock.locked());
        // The lock file is ours, in the state folder; nothing beside the user's
        // file, nothing in the runtime folder.
        const QStringList made = entries(locks).filter(QStringLiteral("lock-"));
        ASSERT_EQ(made.size(), 1);
        lockFile = QFile::encodeName(sandbox.path(locks + QLatin1Char('/') + made.front()));
        EXPECT_EQ(entries(QStringLiteral("data")), QStringList{QStringLiteral("wincmd.ini")});
        EXPECT_EQ(entries(QStringLiteral("runtime")), QStringList());
        EXPECT_FALSE(othersCanLock());
        // Replacing the file does not drop the lock.
        ASSERT_TRUE(platform::writeFileAtomicHost(file, "y").has_value());
        EXPECT_FALSE(othersCanLock());
    }
    EXPECT_TRUE(othersCanLock());

    // Other names of the same file meet the same lock; another file has its own.
    ASSERT_EQ(::symlink("data/wincmd.ini", QFile::encodeName(sandbox.path(QStringLiteral("link.ini"))).constData()), 0);
    for (const QString& name : {QStringLiteral("link.ini"), QStringLiteral("data/../data/wincmd.ini"), QStringLiteral("data/other.ini")}) {
        platform::FileLock again(sandbox.path(name));
        ASSERT_TRUE(again.locked());
        EXPECT_EQ(othersCanLock(), name == QStringLiteral("data/other.ini")) << name.toStdString();
    }
    EXPECT_EQ(entries(locks).filter(QStringLiteral("lock-")).size(), 2);

    platform::FileLock impossible(sandbox.path(QStringLiteral("no/such/folder/file")));
    EXPECT_FALSE(impossible.locked());
}

// A writer that holds a file's lock may take it again in a step it calls
// (the INI engine's flush): that second lock is the same hold. Another
// thread waits until the hold ends.
TEST_F(FileIoTest, ASecondLockOfOneThreadSharesItsHold)
{
    const QString file = sandbox.writeFile(QStringLiteral("data/wincmd.ini"), "x");
    auto lock = std::make_unique<platform::FileLock>(file);
    ASSERT_TRUE(lock->locked());
    {
        platform::FileLock nested(file);
        EXPECT_TRUE(nested.locked());
    }
    std::atomic<bool> got{false};
    std::thread other([&] {
        platform::FileLock theirs(file);
        got = theirs.locked();
    });
    // Time enough for a thread that is not held to take it.
    ::usleep(200 * 1000);
    EXPECT_FALSE(got.load());
    lock.reset();
    other.join();
    EXPECT_TRUE(got.load());
}

// Two writers of ours with different runtime and temporary folders (one on
// the desktop, one from a scheduler or another terminal) meet one lock: the
// second waits until the first lets go, and only then writes.
TEST_F(FileIoTest, WritersWithDifferentRuntimeFoldersShareOneLock)
{
    const QString file = sandbox.writeFile(QStringLiteral("data/wincmd.ini"), "first");
    ASSERT_TRUE(QDir().mkpath(sandbox.path(QStringLiteral("runtime-2"))));
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.path(QStringLiteral("runtime-2"))).constData(), 0700), 0);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    auto lock = std::make_unique<platform::FileLock>(file);
    ASSERT_TRUE(lock->locked());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        ::setenv("XDG_RUNTIME_DIR", QFile::encodeName(sandbox.path(QStringLiteral("runtime-2"))).constData(), 1);
        ::setenv("TMPDIR", QFile::encodeName(sandbox.path(QStringLiteral("home"))).constData(), 1);
        (void)!::write(ready[1], "r", 1);
        platform::FileLock theirs(file);
        const bool wrote = theirs.locked() && platform::writeFileAtomicHost(file, "second").has_value();
        ::_exit(wrote ? 0 : 1);
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    // Time enough for a writer that is not held to write.
    ::usleep(300 * 1000);
    int status = 0;
    EXPECT_EQ(::waitpid(child, &status, WNOHANG), 0);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("data/wincmd.ini")), QByteArray("first"));
    lock.reset();
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("data/wincmd.ini")), QByteArray("second"));
}

// A writer that died holding the lock never blocks the next one: the lock
// goes with its process.
TEST_F(FileIoTest, TheLockOfAWriterThatDiedIsFree)
{
    const QString file = sandbox.writeFile(QStringLiteral("data/wincmd.ini"), "x");
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        ::close(ready[0]);
        platform::FileLock lock(file);
        (void)!::write(ready[1], lock.locked() ? "y" : "n", 1);
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char c = 0;
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(c, 'y');
    ::kill(holder, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);

    // In a child with a deadline, so that a lock that stayed taken fails the
    // test instead of hanging it.
    const pid_t next = ::fork();
    ASSERT_GE(next, 0);
    if (next == 0) {
        ::alarm(20);
        platform::FileLock lock(file);
        ::_exit(lock.locked() ? 0 : 1);
    }
    ASSERT_EQ(::waitpid(next, &status, 0), next);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// The state folder is made where it is missing, private to the user; one
// that others may write in, or a link in its place, is refused with the
// reason and takes no lock.
TEST_F(FileIoTest, TheStateFolderIsTheUsersOwn)
{
    const QString file = sandbox.writeFile(QStringLiteral("data/wincmd.ini"), "x");
    qputenv("XDG_STATE_HOME", QFile::encodeName(sandbox.path(QStringLiteral("new/deep/state"))));
    const QString folder = sandbox.path(QStringLiteral("new/deep/state/orvane-tc-editors"));
    {
        platform::FileLock lock(file);
        EXPECT_TRUE(lock.locked()) << lock.error().toStdString();
        EXPECT_EQ(modeOf(folder), 0700u);
        EXPECT_EQ(modeOf(folder + QStringLiteral("/locks")), 0700u);
    }
    ASSERT_EQ(::chmod(QFile::encodeName(folder + QStringLiteral("/locks")).constData(), 0777), 0);
    {
        platform::FileLock lock(file);
        EXPECT_FALSE(lock.locked());
        EXPECT_TRUE(lock.error().contains(QStringLiteral("Others may write"))) << lock.error().toStdString();
    }
    ASSERT_TRUE(QDir(folder).removeRecursively());
    ASSERT_EQ(::symlink(QFile::encodeName(sandbox.path(QStringLiteral("data"))).constData(), QFile::encodeName(folder).constData()), 0);
    {
        platform::FileLock lock(file);
        EXPECT_FALSE(lock.locked());
        EXPECT_TRUE(lock.error().contains(QStringLiteral("not a real folder"))) << lock.error().toStdString();
    }
    EXPECT_EQ(entries(QStringLiteral("data")), QStringList{QStringLiteral("wincmd.ini")});
}

// A lock that another program keeps past the wait is not waited for without
// a word: the waiter is asked (with the file) and waits again or gives up.
TEST_F(FileIoTest, ALockKeptPastTheWaitIsAskedAbout)
{
    const QString file = sandbox.writeFile(QStringLiteral("data/wincmd.ini"), "x");
    platform::setLockWaitMilliseconds(100);
    const auto restore = qScopeGuard([] { platform::setLockWaitMilliseconds(-1); });
    LockHolder holder(file);
    ASSERT_TRUE(holder.holds());
    {
        // Nobody to ask: it gives up, saying so.
        platform::FileLock lock(file);
        EXPECT_FALSE(lock.locked());
        EXPECT_TRUE(lock.busy());
        EXPECT_TRUE(lock.error().contains(QStringLiteral("another program"))) << lock.error().toStdString();
    }
    QStringList asked;
    {
        platform::FileLock lock(file, [&](const QString& hostPath) {
            asked << hostPath;
            return asked.size() < 2;
        });
        EXPECT_FALSE(lock.locked());
        EXPECT_TRUE(lock.busy());
    }
    EXPECT_EQ(asked, (QStringList{file, file}));
    asked.clear();
    // Wait again; the holder lets go meanwhile.
    platform::FileLock lock(file, [&](const QString& hostPath) {
        asked << hostPath;
        holder.letGo();
        return true;
    });
    EXPECT_TRUE(lock.locked()) << lock.error().toStdString();
    EXPECT_FALSE(lock.busy());
    EXPECT_EQ(asked, QStringList{file});
}

// A save's files are locked together in one order, whatever order and names
// they are given in, and none is held while the question about a busy one is
// open: its holder may be waiting for one of them.
TEST_F(FileIoTest, SeveralFilesAreLockedInOneOrderAndNoneHeldWhileAsking)
{
    const QString a = sandbox.writeFile(QStringLiteral("data/a.ini"), "a");
    const QString b = sandbox.writeFile(QStringLiteral("data/b.ini"), "b");
    const QString c = sandbox.writeFile(QStringLiteral("data/c.ini"), "c");
    const QString link = sandbox.path(QStringLiteral("z-link.ini"));
    ASSERT_EQ(::symlink("data/a.ini", QFile::encodeName(link).constData()), 0);
    platform::setLockWaitMilliseconds(100);
    const auto restore = qScopeGuard([] { platform::setLockWaitMilliseconds(-1); });
    // Free for another process: a child tries the lock without waiting.
    auto othersCanLock = [](const QString& file) {
        const pid_t child = ::fork();
        if (child == 0) {
            platform::setLockWaitMilliseconds(0);
            platform::FileLock lock(file);
            ::_exit(lock.locked() ? 0 : 1);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    };
    LockHolder holder(b);
    ASSERT_TRUE(holder.holds());
    int asked = 0;
    {
        platform::FileLocks locks({c, link, b, a}, [&](const QString& hostPath) {
            ++asked;
            EXPECT_EQ(hostPath, b);
            EXPECT_TRUE(othersCanLock(a)); // taken before b, let go for the question
            return false;
        });
        EXPECT_FALSE(locks.locked());
        EXPECT_TRUE(locks.busy());
        EXPECT_EQ(locks.failedPath(), b);
        EXPECT_TRUE(othersCanLock(a));
    }
    EXPECT_EQ(asked, 1);
    platform::FileLocks locks({c, link, b, a}, [&](const QString&) {
        holder.letGo();
        return true;
    });
    ASSERT_TRUE(locks.locked()) << locks.error().toStdString();
    // The link's name and the file's are one lock; the order is the canonical paths'.
    ASSERT_EQ(locks.order().size(), 3);
    EXPECT_TRUE(locks.order()[0] == a || locks.order()[0] == link);
    EXPECT_EQ(locks.order().mid(1), (QStringList{b, c}));
    for (const QString& file : {a, link, b, c}) {
        EXPECT_TRUE(platform::holdsFileLock(file)) << file.toStdString();
        EXPECT_FALSE(othersCanLock(file)) << file.toStdString();
    }
    EXPECT_FALSE(platform::holdsFileLock(sandbox.writeFile(QStringLiteral("data/d.ini"), "d")));

    // One that cannot be locked at all is named.
    platform::FileLocks missing({a, sandbox.path(QStringLiteral("no such folder/x.ini"))});
    EXPECT_FALSE(missing.locked());
    EXPECT_FALSE(missing.busy());
    EXPECT_EQ(missing.failedPath(), sandbox.path(QStringLiteral("no such folder/x.ini")));
    EXPECT_EQ(missing.error(), QStringLiteral("its folder does not exist"));
}

// A lock that cannot be taken says why, in the system's words.
TEST_F(FileIoTest, ALockThatCannotBeTakenSaysWhy)
{
    platform::FileLock lock(sandbox.path(QStringLiteral("no such folder/a.ini")));
    EXPECT_FALSE(lock.locked());
    // The folder is what is missing, not the file.
    EXPECT_EQ(lock.error(), QStringLiteral("its folder does not exist"));

    platform::FileLock taken(sandbox.path(QStringLiteral("a.ini")));
    EXPECT_TRUE(taken.locked()) << taken.error().toStdString();
    EXPECT_TRUE(taken.error().isEmpty());
}

} // namespace

namespace {

// A new file whose folder takes none is refused by its mode (also for root,
// as the INI engine judges it); what the write would take passes.
TEST_F(FileIoTest, ChecksANewFileAsTheWriteWould)
{
    QDir().mkpath(sandbox.path(QStringLiteral("closed")));
    QDir().mkpath(sandbox.path(QStringLiteral("open")));
    const QString closed = sandbox.path(QStringLiteral("closed/zredir.ini"));
    ASSERT_EQ(::chmod(QFile::encodeName(sandbox.path(QStringLiteral("closed"))).constData(), 0555), 0);
    const auto reopen = qScopeGuard([&] { ::chmod(QFile::encodeName(sandbox.path(QStringLiteral("closed"))).constData(), 0755); });
    const platform::Result<> checked = platform::checkWritableHost(closed);
    ASSERT_FALSE(checked.has_value());
    EXPECT_EQ(checked.error(), QStringLiteral("Cannot save \"%1\": its folder is read-only.").arg(closed));

    const QString fresh = sandbox.path(QStringLiteral("open/zredir.ini"));
    EXPECT_TRUE(platform::checkWritableHost(fresh).has_value());
    EXPECT_TRUE(platform::checkWritableHost(sandbox.path(QStringLiteral("missing/zredir.ini"))).error().contains(
        QStringLiteral("its folder cannot be reached")));
    ASSERT_TRUE(platform::writeFileAtomicHost(fresh, "x").has_value());
    EXPECT_TRUE(platform::checkWritableHost(fresh).has_value());
}

// The temporary file of a save killed between its steps goes with the next
// save of that file; one whose writer lives, and files not of that form, stay.
TEST_F(FileIoTest, NextSaveRemovesTheTemporaryFileOfADeadSave)
{
    QDir().mkpath(sandbox.path(QStringLiteral("data")));
    const QString file = sandbox.path(QStringLiteral("data/wincmd.ini"));
    ASSERT_TRUE(platform::writeFileAtomicHost(file, "old").has_value());
    const QStringList planted{QStringLiteral(".wincmd.ini.tmp-3k2x0qz9"), QStringLiteral(".wincmd.ini.tmp-live7"),
                              QStringLiteral(".wincmd.ini.tmp-notes.txt"), QStringLiteral(".other.ini.tmp-3k2x0qz9")};
    for (const QString& name : planted) {
        QFile f(sandbox.path(QStringLiteral("data/") + name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("half");
    }
    // A save running now holds its temporary file's lock.
    const int live = ::open(QFile::encodeName(sandbox.path(QStringLiteral("data/.wincmd.ini.tmp-live7"))).constData(),
                            O_RDONLY | O_CLOEXEC);
    ASSERT_GE(live, 0);
    const auto close = qScopeGuard([&] { ::close(live); });
    ASSERT_EQ(::flock(live, LOCK_EX | LOCK_NB), 0);

    // A failed save removes nothing; the next good one does.
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    EXPECT_FALSE(platform::writeFileAtomicHost(file, "new").has_value());
    EXPECT_EQ(entries(QStringLiteral("data")).filter(QStringLiteral(".tmp-")).size(), 4);
    ASSERT_TRUE(platform::writeFileAtomicHost(file, "new").has_value());
    QStringList left = entries(QStringLiteral("data")).filter(QStringLiteral(".tmp-"));
    left.sort();
    EXPECT_EQ(left, (QStringList{QStringLiteral(".other.ini.tmp-3k2x0qz9"), QStringLiteral(".wincmd.ini.tmp-live7"),
                                 QStringLiteral(".wincmd.ini.tmp-notes.txt")}));
    EXPECT_EQ(platform::readFileHost(file), QByteArray("new"));
}

} // namespace
