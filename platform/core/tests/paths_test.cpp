/*
 * Windows paths are turned into host paths and back, looked up ignoring case, listed and typed by
 * drive, and the private temporary folder is created, with the answers compared to literal paths.
 * The main fixture builds a small tree in a sandbox and maps drive C: to the folder c in it, so an
 * expected host path is c plus the rest. Plain conversion accepts names that do not exist, while
 * resolving and the existence checks look at the disk. Current folder, environment and umask
 * belong to the whole process, so a test that changes them relies on their being put back before
 * the next one runs.
 */
#include "platform/core/paths.h"
#include "testsupport/sandbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using orvane::test::SandboxTest;

// The mixed case of the two files and their folders matters: lookups ask for other spellings and
// must get back the one on disk.
class PathsTest : public SandboxTest {
protected:
    // writeFile takes paths from the sandbox root, not from drive C:, and makes the missing parent
    // folders, so two writes build the whole tree.
    void SetUp() override
    {
        // Taken before a test body can call setCurrent, since TearDown has no other way to know
        // where to return.
        m_oldCwd = QDir::currentPath();
        c = sandbox.path(QStringLiteral("c"));
        sandbox.writeFile(QStringLiteral("c/Apps/Host/wincmd.ini"), "x");
        sandbox.writeFile(QStringLiteral("c/Apps/Host/Lang/wcmd_deu.lng"), "x");
        sandbox.mapDrive(QLatin1Char('C'), c);
    }
    // Relative paths, rooted paths and forms such as C:Host depend on the current folder, so a
    // test that stayed inside its sandbox would change what the next one gets.
    void TearDown() override { QDir::setCurrent(m_oldCwd); }

    // Host folder behind C:, without a trailing slash, so that expected paths are made by
    // appending text such as /Apps.
    QString c;

private:
    QString m_oldCwd;
};

TEST_F(PathsTest, WindowsToHostTable)
{
    // This makes C: the current drive and \Apps its current folder. The relative rows depend on
    // it: ..\x climbs from c/Apps to c/x, while \rooted\x ignores Apps and starts at c.
    ASSERT_TRUE(QDir::setCurrent(c + QStringLiteral("/Apps")));
    struct Case { QString in; QString out; };
    // Folders named here need not exist: C:\Missing Folder\New File.txt still converts. Dots are
    // worked out in the text, so C:\Apps\..\Apps\.\Host\x.ini goes into Apps, out, in again, and
    // ends as c/Apps/Host/x.ini.
    const Case cases[] = {
        {QStringLiteral("Z:\\etc\\passwd"), QStringLiteral("/etc/passwd")},
        {QStringLiteral("z:/usr//lib/"), QStringLiteral("/usr/lib")},          // forward slashes, doubled, trailing
        {QStringLiteral("Z:\\"), QStringLiteral("/")},
        {QStringLiteral("Z:"), QStringLiteral("/")},                           // not the current drive: its root
        {QStringLiteral("C:\\Apps\\Host\\"), c + QStringLiteral("/Apps/Host")}, // trailing backslash
        {QStringLiteral("c:\\Apps\\Host\\wincmd.ini"), c + QStringLiteral("/Apps/Host/wincmd.ini")},
        {QStringLiteral("C:\\Apps\\..\\Apps\\.\\Host\\x.ini"), c + QStringLiteral("/Apps/Host/x.ini")},
        {QStringLiteral("C:\\..\\..\\x"), c + QStringLiteral("/x")},           // ".." stops at the drive's root
        {QStringLiteral("C:\\"), c},
        {QStringLiteral("Host\\wincmd.ini"), c + QStringLiteral("/Apps/Host/wincmd.ini")}, // relative
        {QStringLiteral(".\\Host\\..\\y"), c + QStringLiteral("/Apps/y")},
        {QStringLiteral("..\\x"), c + QStringLiteral("/x")},
        {QStringLiteral("\\rooted\\x"), c + QStringLiteral("/rooted/x")},       // root of the current drive
        {QStringLiteral("C:Host"), c + QStringLiteral("/Apps/Host")},          // drive-relative, current drive
        {QStringLiteral("C:\\Missing Folder\\New File.txt"), c + QStringLiteral("/Missing Folder/New File.txt")},
    };
    for (const Case& t : cases) {
        const auto host = platform::toHostPath(t.in);
        // Stops the test on an error, because the next line dereferences the result. The message,
        // with its call to error(), is evaluated just when the assertion fails.
        ASSERT_TRUE(host.has_value()) << t.in.toStdString() << ": " << host.error().toStdString();
        EXPECT_EQ(*host, t.out) << t.in.toStdString();
    }
}

TEST_F(PathsTest, UncPathsAndUnmappedDrivesAreErrors)
{
    for (const char* in : {"\\\\server\\share\\x.ini", "//server/share/x.ini", "\\\\?\\C:\\x", "\\\\.\\pipe\\x",
                           "Q:\\x.ini", "d:relative", "", "1:\\x"}) {
        const auto host = platform::toHostPath(QString::fromUtf8(in));
        const auto resolved = platform::resolveHostPath(QString::fromUtf8(in));
        EXPECT_FALSE(host.has_value()) << in;
        EXPECT_FALSE(resolved.has_value()) << in;
        EXPECT_FALSE(host.error().isEmpty()) << in;
        EXPECT_FALSE(resolved.error().isEmpty()) << in;
    }
    // The message has to quote the path as the caller wrote it, in Windows form, so that a user
    // can recognise it.
    const QString error = platform::toHostPath(QStringLiteral("Q:\\data\\x.ini")).error();
    EXPECT_TRUE(error.contains(QStringLiteral("Q:"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QStringLiteral("Q:\\data\\x.ini"))) << error.toStdString();
    // The yes-or-no checks have no way to carry an error, so an unmapped drive reads as a missing
    // file.
    EXPECT_FALSE(platform::fileExists(QStringLiteral("Q:\\x.ini")));
}

TEST_F(PathsTest, ResolvesMissingComponentsIgnoringCase)
{
    const QString host = c + QStringLiteral("/Apps/Host");
    struct Case { QString in; QString out; };
    // Names are matched one component at a time. For C:\apps\HOST\NoSuch\File.TXT, apps becomes
    // Apps and HOST becomes Host; NoSuch has no match, so it and everything below it stay as
    // given.
    const Case cases[] = {
        {QStringLiteral("C:\\APPS\\HOST\\WINCMD.INI"), host + QStringLiteral("/wincmd.ini")},
        {QStringLiteral("c:\\apps\\host\\lang\\WCMD_DEU.LNG"), host + QStringLiteral("/Lang/wcmd_deu.lng")},
        // A miss keeps the case given from the first missing component on.
        {QStringLiteral("C:\\apps\\HOST\\NoSuch\\File.TXT"), host + QStringLiteral("/NoSuch/File.TXT")},
        {QStringLiteral("C:\\Apps\\Host\\wincmd.ini"), host + QStringLiteral("/wincmd.ini")},
    };
    for (const Case& t : cases)
        EXPECT_EQ(platform::resolveHostPath(t.in), t.out) << t.in.toStdString();
    // toHostPath never changes case.
    EXPECT_EQ(platform::toHostPath(QStringLiteral("C:\\APPS")), c + QStringLiteral("/APPS"));

    // The exact name wins over another spelling of it.
    sandbox.writeFile(QStringLiteral("c/Apps/Host/WINCMD.INI"), "y");
    // Two files now differ in case alone, which needs a file system that tells them apart. The
    // preference for the exact name holds per component: apps and host still match Apps and Host
    // here.
    EXPECT_EQ(platform::resolveHostPath(QStringLiteral("C:\\apps\\host\\WINCMD.INI")), host + QStringLiteral("/WINCMD.INI"));
    EXPECT_EQ(platform::resolveHostPath(QStringLiteral("C:\\apps\\host\\wincmd.ini")), host + QStringLiteral("/wincmd.ini"));

    // Nothing stale: a renamed folder is found under its new name at once.
    ASSERT_TRUE(QDir().rename(c + QStringLiteral("/Apps/Host/Lang"), c + QStringLiteral("/Apps/Host/LANGUAGE")));
    // The table above already looked inside Host when it held Lang, so a listing remembered from
    // that lookup would miss the new name.
    EXPECT_EQ(platform::resolveHostPath(QStringLiteral("C:\\apps\\host\\language\\wcmd_deu.lng")),
              host + QStringLiteral("/LANGUAGE/wcmd_deu.lng"));
    EXPECT_TRUE(platform::fileExists(QStringLiteral("c:\\APPS\\host\\Language\\WCMD_deu.lng")));
    EXPECT_FALSE(platform::fileExists(QStringLiteral("c:\\APPS\\host\\Lang\\WCMD_deu.lng")));
    // A folder is no file and, two lines on, a file is no folder. The trailing backslash in
    // between does not disturb the folder check.
    EXPECT_FALSE(platform::fileExists(QStringLiteral("C:\\Apps\\HOST")));
    EXPECT_TRUE(platform::folderExists(QStringLiteral("C:\\Apps\\HOST\\")));
    EXPECT_FALSE(platform::folderExists(QStringLiteral("C:\\Apps\\HOST\\wincmd.ini")));
}

TEST_F(PathsTest, FolderComponentsSkipFilesOfTheSameNameAndFollowLinks)
{
    // A file "data" beside the folder "DATA": a path that goes on below the
    // name means the folder, whichever spelling is given.
    sandbox.writeFile(QStringLiteral("c/data"), "a file");
    sandbox.writeFile(QStringLiteral("c/DATA/x.ini"), "x");
    sandbox.writeFile(QStringLiteral("c/Real/Inner.txt"), "x");
    ASSERT_TRUE(QFile::link(c + QStringLiteral("/Real"), c + QStringLiteral("/Link")));
    struct Case { QString in; QString out; };
    // In C:\data\x.ini the exact match data is a file, which cannot have x.ini below it, so the
    // search goes on to DATA. In C:\data nothing follows, so the exact match stands. A link keeps
    // its own name in the result: Link, not Real.
    const Case cases[] = {
        {QStringLiteral("C:\\data\\x.ini"), c + QStringLiteral("/DATA/x.ini")},
        {QStringLiteral("C:\\Data\\X.INI"), c + QStringLiteral("/DATA/x.ini")},
        {QStringLiteral("C:\\data"), c + QStringLiteral("/data")}, // the last component may be a file
        {QStringLiteral("C:\\LINK\\inner.TXT"), c + QStringLiteral("/Link/Inner.txt")},
        {QStringLiteral("C:\\link\\Missing\\y"), c + QStringLiteral("/Link/Missing/y")},
    };
    for (const Case& t : cases)
        EXPECT_EQ(platform::resolveHostPath(t.in), t.out) << t.in.toStdString();
    EXPECT_TRUE(platform::fileExists(QStringLiteral("C:\\data\\x.ini")));
    EXPECT_TRUE(platform::fileExists(QStringLiteral("C:\\data")));
}

TEST_F(PathsTest, PathExistsForAFileOrAFolderInAnySpelling)
{
    sandbox.writeFile(QStringLiteral("c/Tools/Icons.dll"), "x");
    ASSERT_TRUE(QFile::link(c + QStringLiteral("/Tools"), c + QStringLiteral("/ToolsLink")));
    // Making a symbolic link does not require its target to exist, so this succeeds and leaves a
    // name that shows up in a listing but leads nowhere.
    ASSERT_TRUE(QFile::link(c + QStringLiteral("/gone"), c + QStringLiteral("/Dangling")));
    struct Case { QString path; bool exists; };
    // Finding the name is not enough for a true answer: Dangling is listed in the folder yet
    // counts as absent, and Icons.dll\x asks for something below a file.
    const Case cases[] = {
        {QStringLiteral("C:\\Tools\\Icons.dll"), true},
        {QStringLiteral("c:\\TOOLS\\icons.DLL"), true},
        {QStringLiteral("C:\\tools"), true},
        {QStringLiteral("C:\\tools\\"), true},
        {QStringLiteral("C:\\toolslink\\ICONS.dll"), true},
        {QStringLiteral("C:\\Tools\\Other.dll"), false},
        {QStringLiteral("C:\\Nowhere\\Icons.dll"), false},
        {QStringLiteral("C:\\Tools\\Icons.dll\\x"), false},
        {QStringLiteral("C:\\dangling"), false}, // a link to nothing is neither
        {QStringLiteral("Q:\\Icons.dll"), false},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(platform::pathExists(t.path), t.exists) << t.path.toStdString();
        // Ties the combined check to the two separate ones, so a change to one of the three that
        // breaks their agreement shows up here.
        EXPECT_EQ(platform::pathExists(t.path), platform::fileExists(t.path) || platform::folderExists(t.path))
            << t.path.toStdString();
    }
}

// A probe reads each folder once, yet answers every path as the full check
// does: other spellings, folders with a trailing backslash, links, names
// relative to the current folder, "." and "..", files standing for folders.
TEST_F(PathsTest, AProbeAnswersAsTheFullCheck)
{
    sandbox.writeFile(QStringLiteral("c/Tools/Icons.dll"), "x");
    // Stored with a capital A umlaut and asked for below with the small one, so ignoring case must
    // reach beyond ASCII. Argere.txt, which takes 10 bytes in UTF-8 just as this name does, must
    // not match.
    sandbox.writeFile(QStringLiteral("c/Tools/\u00C4rger.txt"), "x");
    sandbox.writeFile(QStringLiteral("c/Tools/Sub/inner.exe"), "x");
    ASSERT_TRUE(QFile::link(c + QStringLiteral("/Tools"), c + QStringLiteral("/ToolsLink")));
    ASSERT_TRUE(QFile::link(c + QStringLiteral("/gone"), c + QStringLiteral("/Dangling")));
    // Gives icons.dll, sub\inner.exe and C:icons.dll a folder to start from; without it these rows
    // would find nothing in either check.
    ASSERT_TRUE(QDir::setCurrent(c + QStringLiteral("/Tools")));
    // No expected answers are listed, because the uncached functions serve as the reference. A new
    // kind of path can be covered by adding a row.
    const QString paths[] = {
        QStringLiteral("C:\\Tools\\Icons.dll"),      QStringLiteral("c:\\TOOLS\\icons.DLL"),
        QStringLiteral("C:\\tools"),                 QStringLiteral("C:\\tools\\"),
        QStringLiteral("C:\\Tools\\\u00E4RGER.TXT"), QStringLiteral("C:\\Tools\\Argere.txt"),
        QStringLiteral("C:\\toolslink\\ICONS.dll"),  QStringLiteral("C:\\Tools\\Other.dll"),
        QStringLiteral("C:\\Nowhere\\Icons.dll"),    QStringLiteral("C:\\Tools\\Icons.dll\\x"),
        QStringLiteral("C:\\dangling"),              QStringLiteral("Q:\\Icons.dll"),
        QStringLiteral("C:\\Tools\\sub\\Inner.EXE"), QStringLiteral("C:\\Tools\\Sub\\.\\inner.exe"),
        QStringLiteral("C:\\Tools\\Sub\\..\\Icons.dll"), QStringLiteral("C:/tools/icons.dll"),
        QStringLiteral("icons.dll"),                 QStringLiteral("sub\\inner.exe"),
        QStringLiteral("missing.exe"),               QStringLiteral("C:icons.dll"),
        QStringLiteral("\\Tools\\Icons.dll"),        QStringLiteral("C:\\"),
        QStringLiteral(""),
    };
    platform::PathProbe probe;
    for (int round = 0; round < 2; ++round) // the second from what the first read
        for (const QString& path : paths) {
            // All three questions go to the same probe, so what it kept while answering one must
            // also serve the others, which treat files and folders differently.
            EXPECT_EQ(probe.pathExists(path), platform::pathExists(path)) << path.toStdString();
            EXPECT_EQ(probe.fileExists(path), platform::fileExists(path)) << path.toStdString();
            EXPECT_EQ(probe.folderExists(path), platform::folderExists(path)) << path.toStdString();
        }
    // A mapped drive without a stated type is Fixed, and its letter may be lower case. An unmapped
    // drive and a bare name both give NoRoot.
    EXPECT_EQ(probe.driveType(QStringLiteral("c:\\x")), platform::DriveType::Fixed);
    EXPECT_EQ(probe.driveType(QStringLiteral("Q:\\x")), platform::DriveType::NoRoot);
    EXPECT_EQ(probe.driveType(QStringLiteral("x.exe")), platform::DriveType::NoRoot);

    // What a folder gains after a probe read it is seen by the next probe.
    sandbox.writeFile(QStringLiteral("c/Tools/New.dll"), "x");
    // A new probe is made on purpose. The earlier one may still hold the listing of Tools from
    // before New.dll, and nothing is promised about its answer.
    EXPECT_TRUE(platform::PathProbe().fileExists(QStringLiteral("C:\\tools\\new.dll")));
}

TEST_F(PathsTest, ListsTheFilesOfAFolderThatMatchThePatterns)
{
    // Sub.vorq becomes a folder whose own name fits the pattern, so it has to be dropped for being
    // a folder. A.VORQ and a.vorq are two files, and the expected list puts the capital one first.
    for (const char* name : {"data/b.vorq", "data/A.VORQ", "data/c.xml", "data/readme.txt", "data/x.vorq.bak",
                             "data/Sub.vorq/inner.vorq", "data/a.vorq"})
        sandbox.writeFile(QStringLiteral("c/") + QString::fromLatin1(name), "x");
    ASSERT_TRUE(QFile::link(c + QStringLiteral("/data/c.xml"), c + QStringLiteral("/data/link.xml")));
    // Folders are left out, links to files kept; sorted ignoring case.
    EXPECT_EQ(platform::listFiles(QStringLiteral("C:\\DATA"), QStringLiteral("*.vorq;*.xml")),
              (QStringList{"A.VORQ", "a.vorq", "b.vorq", "c.xml", "link.xml"}));
    // The question mark stands for exactly one character: c.xml fits, link.xml has four before the
    // dot and does not.
    EXPECT_EQ(platform::listFiles(QStringLiteral("C:\\data\\"), QStringLiteral("?.XML")), QStringList{"c.xml"});
    // A missing folder gives a result without a value, which callers can tell from an empty list.
    EXPECT_FALSE(platform::listFiles(QStringLiteral("C:\\gone"), QStringLiteral("*.*")));

    struct Case { const char* name; const char* pattern; bool match; };
    // For a*bc against abcbc the star must not settle for the first bc, which leaves text over; it
    // has to grow to take bc and match the last two letters. A star may also match nothing, as
    // both do in a*b*c against abc.
    const Case cases[] = {
        {"English.vorq", "*.vorq", true}, {"English.VORQ", "*.vorq", true}, {"English.vorq.bak", "*.vorq", false},
        {"a.b.vorq", "*.vorq", true},     {"abc", "a?c", true},             {"ac", "a?c", false},
        {"abc", "*", true},               {"", "*", true},                  {"abc", "a*b*c", true},
        {"abcbc", "a*bc", true},          {"abcbd", "a*bc", false},          {"Ärger.xml", "ä*", true},
    };
    for (const Case& t : cases)
        EXPECT_EQ(platform::matchesPattern(QString::fromUtf8(t.name), QString::fromUtf8(t.pattern)), t.match)
            << t.name << " " << t.pattern;
}

TEST_F(PathsTest, HostToWindowsAndRoundTrips)
{
    // The folder c-other begins with the same text as c but lies beside it. A mapping must end at
    // a slash to apply, so this file falls back to Z:.
    sandbox.writeFile(QStringLiteral("c-other/x"), "x");
    // D: lies inside C:, so a file in Host could be written as C:\Apps\Host\wincmd.ini or as
    // D:\wincmd.ini, and the deeper mapping is the one expected.
    sandbox.mapDrive(QLatin1Char('D'), c + QStringLiteral("/Apps/Host"));
    struct Case { QString host; QString win; };
    const Case cases[] = {
        {QStringLiteral("/etc/passwd"), QStringLiteral("Z:\\etc\\passwd")},
        {QStringLiteral("/"), QStringLiteral("Z:\\")},
        {c, QStringLiteral("C:\\")},
        {c + QStringLiteral("/Apps/x y.ini"), QStringLiteral("C:\\Apps\\x y.ini")},
        {c + QStringLiteral("/Apps/Host/wincmd.ini"), QStringLiteral("D:\\wincmd.ini")}, // the longest mapping wins
        {c + QStringLiteral("/Apps/Host/"), QStringLiteral("D:\\")},
        {c + QStringLiteral("-other/x"), QStringLiteral("Z:") + QString(c).replace(QLatin1Char('/'), QLatin1Char('\\')) + QStringLiteral("-other\\x")},
    };
    for (const Case& t : cases) {
        EXPECT_EQ(platform::toWindowsPath(t.host), t.win) << t.host.toStdString();
        EXPECT_EQ(platform::toHostPath(platform::toWindowsPath(t.host)), QDir::cleanPath(t.host)) << t.host.toStdString();
    }
    ASSERT_TRUE(QDir::setCurrent(c + QStringLiteral("/Apps")));
    EXPECT_EQ(platform::toWindowsPath(QStringLiteral("Host/../a.txt")), QStringLiteral("C:\\Apps\\a.txt"));
}

TEST_F(PathsTest, DriveMapSourcesAndWinePrefixDefault)
{
    const QString prefix = sandbox.path(QStringLiteral("wine"));
    qputenv("WINEPREFIX", prefix.toLocal8Bit()); // the sandbox restores it
    // Emptying the variable takes away the C: mapping made by the fixture; otherwise the Wine
    // default would not be reached.
    qputenv("ORVANE_DRIVE_MAP", "");
    EXPECT_FALSE(platform::toHostPath(QStringLiteral("C:\\x")).has_value()); // no drive_c yet
    ASSERT_TRUE(QDir().mkpath(prefix + QStringLiteral("/drive_c")));
    EXPECT_EQ(platform::toHostPath(QStringLiteral("C:\\windows\\x")), prefix + QStringLiteral("/drive_c/windows/x"));
    EXPECT_EQ(platform::toWindowsPath(prefix + QStringLiteral("/drive_c/x")), QStringLiteral("C:\\x"));

    // drives.ini overrides the Wine default and is read again when it changes.
    const QString ini = QStringLiteral("config/orvane-tc-editors/drives.ini");
    // E=/wrong sits in a foreign section and is skipped, [drives] matches whatever its case, a
    // colon after the letter is optional, and the final slash of /mnt/e/ is dropped, giving
    // /mnt/e/a.
    sandbox.writeFile(ini, "; drives\r\n[Other]\r\nE=/wrong\r\n[drives]\r\nC=" + sandbox.path("fromfile").toUtf8() + "\r\nE:=/mnt/e/\r\nF=relative\r\n");
    EXPECT_EQ(platform::toHostPath(QStringLiteral("C:\\x")), sandbox.path(QStringLiteral("fromfile/x")));
    EXPECT_EQ(platform::toHostPath(QStringLiteral("e:\\a")), QStringLiteral("/mnt/e/a"));
    EXPECT_FALSE(platform::toHostPath(QStringLiteral("F:\\a")).has_value()); // a relative folder maps nothing
    sandbox.writeFile(ini, "[Drives]\nE=/mnt/other-e-folder\n");
    EXPECT_EQ(platform::toHostPath(QStringLiteral("E:\\a")), QStringLiteral("/mnt/other-e-folder/a"));
    // The new file no longer names C:, so that drive falls back to the Wine folder: sources are
    // combined drive by drive.
    EXPECT_EQ(platform::toHostPath(QStringLiteral("C:\\x")), prefix + QStringLiteral("/drive_c/x"));

    // The environment overrides both, read at each call; Z: stays the root.
    qputenv("ORVANE_DRIVE_MAP", "c:=/from/env ; E=/env/e;Z:=/not/root");
    // Blanks around an entry are trimmed and the letter may be lower case, so "c:=/from/env "
    // gives /from/env/x.
    EXPECT_EQ(platform::toHostPath(QStringLiteral("C:\\x")), QStringLiteral("/from/env/x"));
    EXPECT_EQ(platform::toHostPath(QStringLiteral("E:\\x")), QStringLiteral("/env/e/x"));
    EXPECT_EQ(platform::toHostPath(QStringLiteral("Z:\\x")), QStringLiteral("/x"));
}

// Each drive may say what medium it stands for; the programs keep slow
// media out of their searches by it.
TEST_F(PathsTest, DriveTypesFromTheMap)
{
    using platform::DriveType;
    // An entry is letter, colon, optional type, equals sign, folder. The type name ignores case,
    // as Network shows.
    qputenv("ORVANE_DRIVE_MAP", "C:=/c;D:cdrom=/d;E:removable=/e;F:Network=/f;G:ramdisk=/g;H:fixed=/h;"
                                "I:floppy=/i;J=/j");
    struct Row {
        const char* path;
        DriveType type;
    };
    // A type needs a path with a root: C: and C:x give NoRoot although C: is mapped. A network
    // path gives Network although it has no host path.
    const Row rows[] = {
        {"C:\\x", DriveType::Fixed},      {"d:\\", DriveType::CdRom},      {"E:\\a\\b", DriveType::Removable},
        {"F:/share", DriveType::Network}, {"G:\\", DriveType::RamDisk},    {"H:\\", DriveType::Fixed},
        {"J:\\", DriveType::Fixed},       {"Z:\\tmp", DriveType::Fixed},
        {"I:\\", DriveType::NoRoot},      // an unknown type maps nothing
        {"K:\\", DriveType::NoRoot},      // unmapped
        {"\\\\server\\share\\x.exe", DriveType::Network},
        {"notepad", DriveType::NoRoot},   {"C:", DriveType::NoRoot},       {"C:x", DriveType::NoRoot},
        {"", DriveType::NoRoot},          {"1:\\", DriveType::NoRoot},
    };
    for (const Row& row : rows)
        EXPECT_EQ(platform::driveType(QString::fromLatin1(row.path)), row.type) << row.path;
    // The bad type discards the whole entry, so the drive does not map either, instead of counting
    // as Fixed.
    EXPECT_FALSE(platform::toHostPath(QStringLiteral("I:\\x")).has_value());
    EXPECT_EQ(platform::toHostPath(QStringLiteral("D:\\x")), QStringLiteral("/d/x"));

    // drives.ini gives types too; the environment's entry wins with its own type.
    qputenv("ORVANE_DRIVE_MAP", "E=/env/e");
    sandbox.writeFile(QStringLiteral("config/orvane-tc-editors/drives.ini"), "[Drives]\nD:cdrom=/d\nE:removable=/e\n");
    EXPECT_EQ(platform::driveType(QStringLiteral("D:\\")), DriveType::CdRom);
    // The entry from the environment replaces the one in the file as a whole. It states no type,
    // so E: is Fixed and removable is not carried over.
    EXPECT_EQ(platform::driveType(QStringLiteral("E:\\")), DriveType::Fixed);
}

TEST_F(PathsTest, ProgramFolderIsTheExecutablesFolderInWindowsForm)
{
    // Qt knows the executable's path once a QCoreApplication exists, so the test program must have
    // created one. The closing backslash lets callers append a file name directly, as the last
    // check does.
    const QString folder = platform::programFolder();
    EXPECT_TRUE(folder.endsWith(QLatin1Char('\\')));
    EXPECT_EQ(platform::toHostPath(folder), QCoreApplication::applicationDirPath());
    EXPECT_TRUE(platform::fileExists(folder + QFileInfo(QCoreApplication::applicationFilePath()).fileName()));
}

// Needs neither a mapped drive nor a change of current folder, so it builds on the plain sandbox.
class TempFolderTest : public SandboxTest {};

TEST_F(TempFolderTest, PrivateFolderCreatedWithMode0700)
{
    // Under this mask a folder made with 0700 comes out as 0500, without write permission for its
    // owner, so the mode must be set again after creation. The old mask returns before the
    // assertions, as a failing one would leave the test early.
    const ::mode_t oldMask = ::umask(0277); // a harsh umask must not leave the folder unusable
    const auto folder = platform::tempFolder();
    ::umask(oldMask);
    ASSERT_TRUE(folder.has_value()) << folder.error().toStdString();
    EXPECT_TRUE(folder->endsWith(QLatin1Char('\\')));
    const QString host = sandbox.path(QStringLiteral("runtime/orvane-tc-editors"));
    EXPECT_EQ(platform::toHostPath(*folder), host);
    struct stat st {};
    // lstat does not follow links, so a link to a folder could not pass for the folder itself.
    ASSERT_EQ(::lstat(QFile::encodeName(host).constData(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(platform::tempFolder(), folder); // the existing folder is accepted

    // Without a runtime folder: TMPDIR, named with the user id.
    qputenv("XDG_RUNTIME_DIR", "");
    // With user id 1000 the name ends in -1000. A failed call turns into an empty path, which has
    // no host path, so it shows as a mismatch.
    EXPECT_EQ(platform::toHostPath(platform::tempFolder().value_or(QString())),
              sandbox.path(QStringLiteral("tmp/orvane-tc-editors-%1").arg(::getuid())));
}

TEST_F(TempFolderTest, RefusesALinkAFileOrAnOpenFolderInItsPlace)
{
    const QString place = sandbox.path(QStringLiteral("runtime/orvane-tc-editors"));
    const QByteArray native = QFile::encodeName(place);
    // The target gets mode 0700, so it would pass as a private folder itself; the refusal below
    // can come from the link alone.
    QDir().mkpath(sandbox.path(QStringLiteral("elsewhere")));
    ::chmod(QFile::encodeName(sandbox.path(QStringLiteral("elsewhere"))).constData(), 0700);

    ASSERT_EQ(::symlink(QFile::encodeName(sandbox.path(QStringLiteral("elsewhere"))).constData(), native.constData()), 0);
    auto folder = platform::tempFolder();
    EXPECT_FALSE(folder.has_value());
    EXPECT_TRUE(folder.error().contains(place)) << folder.error().toStdString();

    ::unlink(native.constData());
    sandbox.writeFile(QStringLiteral("runtime/orvane-tc-editors"), "not a folder");
    EXPECT_FALSE(platform::tempFolder().has_value());

    ::unlink(native.constData());
    // mkdir is subject to the umask, so the chmod after it makes sure that the mode is 0755, the
    // text looked for in the message.
    ASSERT_EQ(::mkdir(native.constData(), 0755), 0);
    ::chmod(native.constData(), 0755);
    folder = platform::tempFolder();
    EXPECT_FALSE(folder.has_value());
    EXPECT_TRUE(folder.error().contains(QStringLiteral("0755"))) << folder.error().toStdString();
}

} // namespace
