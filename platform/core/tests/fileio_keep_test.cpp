// What a save keeps of a file that is not plain: other names, an ACL,
// extended attributes, an owner or group the saver cannot give a new file,
// a folder that takes no new file, a full disk.
#include "platform/core/fileio.h"
#include "testsupport/otheruser.h"
#include "testsupport/sandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/posix_acl.h>
#include <linux/posix_acl_xattr.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

using orvane::test::Sandbox;

// An unprivileged user and group for the saves of another user, and an
// owner and group that are neither ours nor theirs.
constexpr uid_t kNobody = orvane::test::kOtherUid;
constexpr gid_t kNoGroup = orvane::test::kOtherGid;
constexpr uid_t kOtherOwner = 12345;
constexpr gid_t kOtherGroup = 12346;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// The system.posix_acl_access value of an ACL: its entries as (tag, perm, id).
QByteArray aclValue(std::initializer_list<posix_acl_xattr_entry> entries)
{
    const posix_acl_xattr_header header{POSIX_ACL_XATTR_VERSION};
    QByteArray v(reinterpret_cast<const char*>(&header), sizeof header);
    for (const posix_acl_xattr_entry& e : entries)
        v.append(reinterpret_cast<const char*>(&e), sizeof e);
    return v;
}

// All a file is besides its content.
struct State {
    ino_t inode = 0;
    nlink_t links = 0;
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    std::map<std::string, std::string> attributes;

    bool operator==(const State&) const = default;
};

State stateOf(const QString& path)
{
    State s;
    struct stat st {};
    const QByteArray p = native(path);
    if (::stat(p.constData(), &st) != 0)
        return s;
    s = State{st.st_ino, st.st_nlink, st.st_uid, st.st_gid, mode_t(st.st_mode & 07777), {}};
    char names[4096];
    const ssize_t n = ::listxattr(p.constData(), names, sizeof names);
    for (ssize_t i = 0; i < n; i += ssize_t(std::strlen(names + i)) + 1) {
        char value[4096];
        const ssize_t len = ::getxattr(p.constData(), names + i, value, sizeof value);
        s.attributes[names + i] = std::string(value, size_t(std::max<ssize_t>(len, 0)));
    }
    return s;
}

std::ostream& operator<<(std::ostream& out, const State& s)
{
    out << "inode " << s.inode << ", " << s.links << " links, " << s.uid << ":" << s.gid << ", mode 0"
        << std::oct << s.mode << std::dec;
    for (const auto& [name, value] : s.attributes)
        out << ", " << name << " (" << value.size() << " bytes)";
    return out;
}

// The outcome of a save in another process: empty when it was saved, else the reason.
struct Outcome {
    bool saved = false;
    QString error;
};

// Saves as this user, or as the other, unprivileged user (no groups beside
// its own). `fault` is armed in the process that saves.
Outcome save(bool byOther, const QString& file, const QByteArray& bytes, platform::WriteStep fault,
             platform::ReadOnlyTarget readOnly, const QString& root)
{
    auto body = [&](QString* why) {
        platform::failNextAtomicWriteAt(fault);
        const platform::Result<> r = platform::writeFileAtomicHost(file, bytes, readOnly);
        *why = r.error();
        return r.has_value();
    };
    if (!byOther) {
        QString why;
        const bool saved = body(&why);
        return {saved, why};
    }
    const auto outcome = orvane::test::runAsOtherUser(root, root + "/runtime-other", body);
    if (!outcome)
        return {false, QStringLiteral("the saving process could not become another user")};
    return {outcome->ok, outcome->text};
}

struct Row {
    const char* name;
    // Saved by another, unprivileged user (needs root to set up), or by us.
    bool byNobody;
    // Written in place (the file keeps its inode) rather than replaced.
    bool inPlace;
    platform::ReadOnlyTarget readOnly;
    // Makes "folder/file.ini" (and what else the row needs) in `folder`;
    // an empty text, or why the row cannot be made here.
    std::function<std::string(const QString& folder)> make;
};

void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

std::string made(bool ok, const char* what)
{
    return ok ? std::string() : std::string(what) + ": " + std::strerror(errno);
}

bool setAttribute(const QString& file, const char* name, const QByteArray& value)
{
    return ::setxattr(native(file).constData(), name, value.constData(), size_t(value.size()), 0) == 0;
}

// The file's first content.
const QByteArray kOld("[Configuration]\r\nold=1\r\n");

bool makeFile(const QString& file, uid_t uid, gid_t gid, mode_t mode)
{
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(kOld) == kOld.size() && (f.close(), true)
        && ::chown(native(file).constData(), uid, gid) == 0 && ::chmod(native(file).constData(), mode) == 0;
}

const Row kRows[] = {
    {"HardLink", false, true, platform::ReadOnlyTarget::Refuse,
     [](const QString& folder) {
         return made(makeFile(folder + "/file.ini", ::geteuid(), ::getegid(), 0644)
                         && ::link(native(folder + "/file.ini").constData(), native(folder + "/other.ini").constData()) == 0,
                     "hard link");
     }},
    // The group may only read; a named user may write, so the mask (the
    // group bits of the mode) allows writing.
    {"AclEntry", false, false, platform::ReadOnlyTarget::Refuse,
     [](const QString& folder) {
         const QByteArray acl = aclValue({{ACL_USER_OBJ, ACL_READ | ACL_WRITE, 0},
                                          {ACL_USER, ACL_READ | ACL_WRITE, kOtherOwner},
                                          {ACL_GROUP_OBJ, ACL_READ, 0},
                                          {ACL_MASK, ACL_READ | ACL_WRITE, 0},
                                          {ACL_OTHER, 0, 0}});
         const QString file = folder + "/file.ini";
         if (!makeFile(file, ::geteuid(), ::getegid(), 0640))
             return made(false, "file");
         if (!setAttribute(file, "system.posix_acl_access", acl))
             return made(false, "the sandbox's file system takes no ACL");
         return std::string();
     }},
    {"ExtendedAttribute", false, false, platform::ReadOnlyTarget::Refuse,
     [](const QString& folder) {
         const QString file = folder + "/file.ini";
         if (!makeFile(file, ::geteuid(), ::getegid(), 0644))
             return made(false, "file");
         return made(setAttribute(file, "user.origin", "dotfiles"), "the sandbox's file system takes no user attributes");
     }},
    // An attribute only a privileged user may set: the saver's new file
    // could not carry it.
    {"AttributeTheUserCannotSet", true, true, platform::ReadOnlyTarget::Refuse,
     [](const QString& folder) {
         const QString file = folder + "/file.ini";
         if (!makeFile(file, kNobody, kNoGroup, 0644))
             return made(false, "file");
         return made(setAttribute(file, "security.orvane-test", "label"), "the sandbox's file system takes no security attributes");
     }},
    {"OwnFileOfAForeignGroup", true, true, platform::ReadOnlyTarget::Refuse,
     [](const QString& folder) { return made(makeFile(folder + "/file.ini", kNobody, kOtherGroup, 0660), "file"); }},
    {"AnotherUsersSharedFile", true, true, platform::ReadOnlyTarget::Refuse,
     [](const QString& folder) { return made(makeFile(folder + "/file.ini", kOtherOwner, kOtherGroup, 0666), "file"); }},
    {"ReadOnlyFolderWritableFile", true, true, platform::ReadOnlyTarget::Refuse,
     [](const QString& folder) {
         return made(makeFile(folder + "/file.ini", kNobody, kNoGroup, 0644) && ::chmod(native(folder).constData(), 0555) == 0,
                     "file");
     }},
    // A writer whose steps clear the read-only mark, on a file with two names.
    {"ReadOnlyHardLinkCleared", true, true, platform::ReadOnlyTarget::Replace,
     [](const QString& folder) {
         return made(makeFile(folder + "/file.ini", kNobody, kNoGroup, 0444)
                         && ::link(native(folder + "/file.ini").constData(), native(folder + "/other.ini").constData()) == 0,
                     "hard link");
     }},
};

class FileKeepTest : public ::testing::TestWithParam<Row> {
protected:
    Sandbox sandbox;
};

// After a save the file has the new content and everything else as before;
// after a failed save it has the old content as well; either way no file of
// ours is left, beside it, in the state folder or in the private folder.
TEST_P(FileKeepTest, SaveKeepsWhatMakesTheFileTheUsers)
{
    const Row& row = GetParam();
    if (row.byNobody && ::geteuid() != 0)
        GTEST_SKIP() << "needs root to make files of another user and save as that user";
    const QString runtime = sandbox.path("runtime-other");
    const QString folder = sandbox.path("files");
    ASSERT_TRUE(QDir().mkpath(folder));
    if (const std::string why = row.make(folder); !why.empty()) {
        ::chmod(native(folder).constData(), 0755);
        if (why.rfind("the sandbox", 0) == 0)
            GTEST_SKIP() << why;
        FAIL() << why;
    }
    const QString file = folder + "/file.ini";
    const bool linked = QFile::exists(folder + "/other.ini");
    const State before = stateOf(file);
    auto leftovers = [&] {
        QStringList found;
        for (const QString& where : {folder, sandbox.path("state/orvane-tc-editors/backups"),
                                     runtime + "/state/orvane-tc-editors/backups", sandbox.path("runtime/orvane-tc-editors"),
                                     runtime + "/orvane-tc-editors"}) {
            for (const QString& name : QDir(where).entryList(QDir::Files | QDir::Hidden)) {
                if (name != "file.ini" && name != "other.ini" && !name.startsWith("lock-"))
                    found << where + "/" + name;
            }
        }
        return found;
    };
    auto content = [&](const QString& name) {
        QFile f(folder + "/" + name);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
    };

    const QByteArray saved("[Configuration]\r\nnew=2\r\nlonger=than before\r\n");
    const Outcome first = save(row.byNobody, file, saved, platform::WriteStep::None, row.readOnly, sandbox.root());
    ASSERT_TRUE(first.saved) << first.error.toStdString();
    EXPECT_EQ(content("file.ini"), saved);
    if (linked) {
        EXPECT_EQ(content("other.ini"), saved);
    }
    State expected = before;
    if (!row.inPlace)
        expected.inode = stateOf(file).inode;
    EXPECT_EQ(stateOf(file), expected) << "before: " << before;
    EXPECT_EQ(leftovers(), QStringList());

    // A save that fails half-way, and one that fails at its last step.
    const State afterSave = stateOf(file);
    for (const platform::WriteStep step : {platform::WriteStep::Write, platform::WriteStep::Rename}) {
        SCOPED_TRACE(int(step));
        const Outcome failed = save(row.byNobody, file, "[Configuration]\r\n", step, row.readOnly, sandbox.root());
        ASSERT_FALSE(failed.saved);
        EXPECT_TRUE(failed.error.startsWith(QStringLiteral("Cannot save \"%1\": ").arg(file))) << failed.error.toStdString();
        if (row.inPlace) {
            EXPECT_TRUE(failed.error.endsWith("its old content was put back.")) << failed.error.toStdString();
        }
        EXPECT_EQ(content("file.ini"), saved);
        if (linked) {
            EXPECT_EQ(content("other.ini"), saved);
        }
        EXPECT_EQ(stateOf(file), afterSave);
        EXPECT_EQ(leftovers(), QStringList());
    }
    ::chmod(native(folder).constData(), 0755);
}

INSTANTIATE_TEST_SUITE_P(Rows, FileKeepTest, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

// Where the user truly cannot write, the save is refused with the file's
// name and the reason, and nothing changes.
TEST(FileKeep, AFileTheUserCannotWriteIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "needs root to make a file of another user";
    Sandbox sandbox;
    const QString file = sandbox.path("theirs.ini");
    ASSERT_TRUE(makeFile(file, kOtherOwner, kOtherGroup, 0644));
    const State before = stateOf(file);
    const Outcome r = save(true, file, "new", platform::WriteStep::None, platform::ReadOnlyTarget::Refuse, sandbox.root());
    EXPECT_FALSE(r.saved);
    EXPECT_EQ(r.error, QStringLiteral("Cannot save \"%1\": permission denied: the file cannot be written.").arg(file));
    EXPECT_EQ(stateOf(file), before);
    EXPECT_EQ(sandbox.readFile("theirs.ini"), kOld);
}

// A disk too full for the new content: the old file is whole, on either road,
// and nothing of ours is left on the disk.
TEST(FileKeep, AFullDiskLeavesTheOldFile)
{
    Sandbox sandbox;
    const QString disk = sandbox.path("disk");
    ASSERT_TRUE(QDir().mkpath(disk));
    if (::mount("tmpfs", native(disk).constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here: " << std::strerror(errno)
                     << " (the fault injection rows cover a failed write)";
    const QByteArray big(256 * 1024, 'x');
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "written in place" : "replaced");
        const QString file = disk + (linked ? "/linked.ini" : "/plain.ini");
        ASSERT_TRUE(makeFile(file, ::geteuid(), ::getegid(), 0640));
        if (linked) {
            ASSERT_EQ(::link(native(file).constData(), native(disk + "/other.ini").constData()), 0);
        }
        const State before = stateOf(file);
        const platform::Result<> r = platform::writeFileAtomicHost(file, big);
        ASSERT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << r.error().toStdString();
        EXPECT_EQ(sandbox.readFile(QStringLiteral("disk/") + (linked ? "linked.ini" : "plain.ini")), kOld);
        if (linked) {
            EXPECT_EQ(sandbox.readFile("disk/other.ini"), kOld);
        }
        EXPECT_EQ(stateOf(file), before);
        QStringList names = QDir(disk).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("plain.ini");
        names.removeAll("linked.ini");
        names.removeAll("other.ini");
        EXPECT_EQ(names, QStringList());
    }
    EXPECT_EQ(::umount(native(disk).constData()), 0) << std::strerror(errno);
}

// A file mounted onto its name (as containers place settings files) cannot be
// renamed over: it is written in place, and the mount shows the new content.
TEST(FileKeep, AFileMountedOntoItsNameIsWrittenInPlace)
{
    Sandbox sandbox;
    const QString source = sandbox.path("source.ini");
    const QString file = sandbox.path("mounted.ini");
    ASSERT_TRUE(makeFile(source, ::geteuid(), ::getegid(), 0644));
    ASSERT_TRUE(makeFile(file, ::geteuid(), ::getegid(), 0644));
    if (::mount(native(source).constData(), native(file).constData(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "a file cannot be mounted here: " << std::strerror(errno);
    const platform::Result<> r = platform::writeFileAtomicHost(file, "new");
    EXPECT_TRUE(r.has_value()) << r.error().toStdString();
    EXPECT_EQ(sandbox.readFile("mounted.ini"), QByteArray("new"));
    EXPECT_EQ(::umount(native(file).constData()), 0) << std::strerror(errno);
    EXPECT_EQ(sandbox.readFile("source.ini"), QByteArray("new"));
    QStringList names = QDir(sandbox.root()).entryList(QDir::Files | QDir::Hidden);
    names.removeAll("source.ini");
    names.removeAll("mounted.ini");
    EXPECT_EQ(names, QStringList());
}

} // namespace
