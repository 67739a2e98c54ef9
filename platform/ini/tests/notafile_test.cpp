// What is not a regular file, or is far too big, in place of the registry
// store, a settings file or a text file: every reader refuses it at once,
// with a reason naming the file, and nothing waits or fills the memory.
#include "platform/core/fileio.h"
#include "platform/core/paths.h"
#include "platform/core/registry.h"
#include "platform/ini/profile.h"
#include "testsupport/registryvalues.h"
#include "testsupport/sandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using orvane::test::SandboxTest;
namespace reg = platform::registry;
namespace profile = platform::profile;

// The numeric value doubles as a folder name: the tests cast it with int() into paths such as
// "2/registry.reg" for DevZeroLink. The values must stay distinct, or two cases would be set up in
// the same place.
enum class Kind { NamedPipe, Folder, DevZeroLink, Oversized };

struct Case {
    const char* what;
    Kind kind;
    const char* reason; // part of every reason given
};

// The link shares the reason of the pipe and the folder because what it leads to is a character
// device, not a regular file.
const Case kCases[] = {
    {"named pipe", Kind::NamedPipe, "it is not a file"},
    {"folder", Kind::Folder, "it is not a file"},
    {"link to /dev/zero", Kind::DevZeroLink, "it is not a file"},
    // Sparse: one byte over the limit of our own files costs no disk.
    {"file over the size limit", Kind::Oversized, "larger than the limit of 64 MiB"},
};

class NotAFileTest : public SandboxTest {
protected:
    void TearDown() override { (void)profile::clearCache(); }

    // Puts the bad thing at `relative`; its host path.
    QString place(const QString& relative, Kind kind)
    {
        // The checks here are EXPECT and not ASSERT because ASSERT returns without a value, which
        // a method that returns a QString cannot do. A failed set-up is therefore recorded while
        // the test goes on.
        const QString path = sandbox.path(relative);
        const QByteArray native = QFile::encodeName(path);
        // mkfifo, symlink and open create no parent folders, so those come first. For "0/menu.mnu"
        // this makes the folder "0".
        QDir().mkpath(path.left(path.lastIndexOf(QLatin1Char('/'))));
        switch (kind) {
        // Nobody opens the other end, so a plain blocking open for reading would hang here.
        case Kind::NamedPipe:
            EXPECT_EQ(::mkfifo(native.constData(), 0600), 0);
            break;
        case Kind::Folder:
            EXPECT_TRUE(QDir().mkpath(path));
            break;
        case Kind::DevZeroLink:
            EXPECT_EQ(::symlink("/dev/zero", native.constData()), 0);
            break;
        case Kind::Oversized: {
            const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            EXPECT_GE(fd, 0);
            // ftruncate stretches the empty file to 67108865 bytes, so the comparison with the
            // limit is tested right at its edge.
            EXPECT_EQ(::ftruncate(fd, 64 * 1024 * 1024 + 1), 0);
            ::close(fd);
            break;
        }
        }
        return path;
    }

    // lstat looks at the entry itself. With stat the link would report the device behind it and
    // S_ISLNK could not hold. A writer that renamed a new file over the entry would leave a
    // regular file, which the type checks catch.
    static bool stillThere(const QString& path, Kind kind)
    {
        struct stat st {};
        if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
            return false;
        switch (kind) {
        case Kind::NamedPipe: return S_ISFIFO(st.st_mode);
        case Kind::Folder: return S_ISDIR(st.st_mode);
        case Kind::DevZeroLink: return S_ISLNK(st.st_mode);
        // A replacement would be a regular file too, so here the size has to match as well.
        case Kind::Oversized: return S_ISREG(st.st_mode) && st.st_size == 64 * 1024 * 1024 + 1;
        }
        return false;
    }
};

TEST_F(NotAFileTest, RegistryStoreIsRefusedAndKept)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const QString store = place(QStringLiteral("%1/registry.reg").arg(int(c.kind)), c.kind);
        // The variable changes on each turn with no reset between, so the registry must notice the
        // new path by itself, or the error would name the store of the case before.
        qputenv("ORVANE_REGISTRY_FILE", QFile::encodeName(store));

        const QString error = reg::loadError();
        EXPECT_TRUE(error.contains(store)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
        const auto problem = reg::loadProblem();
        ASSERT_TRUE(problem.has_value());
        EXPECT_EQ(problem->file, store);
        EXPECT_FALSE(problem->damaged);
        EXPECT_FALSE(reg::queryValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\X"), QStringLiteral("v")).has_value());

        const platform::Result<> r = reg::setValue(QStringLiteral("HKEY_CURRENT_USER\\Software\\X"), QStringLiteral("v"),
                                                 orvane::test::numberValue(1));
        EXPECT_FALSE(r.has_value());
        EXPECT_TRUE(r.error().contains(QLatin1String(c.reason))) << r.error().toStdString();
        EXPECT_TRUE(stillThere(store, c.kind));
    }
}

TEST_F(NotAFileTest, SettingsFileReadsAsEmptyAndIsNotWritten)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        const QString host = place(QStringLiteral("%1/wincmd.ini").arg(int(c.kind)), c.kind);
        const QString ini = platform::toWindowsPath(host);

        EXPECT_EQ(profile::readString(QStringLiteral("Configuration"), QStringLiteral("Key"), QStringLiteral("default"), 100, ini),
                  QStringLiteral("default"));
        const platform::Result<> written = profile::writeString(QStringLiteral("Configuration"), QStringLiteral("Key"), QStringLiteral("1"), ini);
        // The refusal may come from the write or only from the flush; `flushed` holds whichever
        // failed first, and its error must name the Windows form of the path, the one the caller
        // passed.
        const platform::Result<> flushed = written.has_value() ? profile::flush(ini) : written;
        EXPECT_FALSE(flushed.has_value());
        EXPECT_TRUE(flushed.error().contains(ini)) << flushed.error().toStdString();
        EXPECT_TRUE(flushed.error().contains(QLatin1String(c.reason))) << flushed.error().toStdString();
        EXPECT_TRUE(stillThere(host, c.kind));
    }
}

TEST_F(NotAFileTest, TextFileIsRefused)
{
    for (const Case& c : kCases) {
        if (c.kind == Kind::Oversized)
            continue; // a text file of the user's has no size limit of ours
        SCOPED_TRACE(c.what);
        const QString host = place(QStringLiteral("%1/menu.mnu").arg(int(c.kind)), c.kind);
        const auto read = platform::readFileHost(host);
        EXPECT_FALSE(read.has_value());
        const QString error = read.error();
        EXPECT_TRUE(error.contains(host)) << error.toStdString();
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << error.toStdString();
    }
}

} // namespace
