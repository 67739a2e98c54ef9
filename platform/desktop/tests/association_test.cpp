#include "platform/desktop/association.h"

#include "testsupport/sandbox.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

using namespace orvane::test;
namespace desk = platform::desktop;

// The desktop's own tools, asked as a file manager would ask them.
QString run(const QString& tool, const QStringList& arguments, int* exitCode = nullptr)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(tool, arguments);
    if (!process.waitForStarted())
        ADD_FAILURE() << "cannot start " << qPrintable(tool);
    process.waitForFinished(60000);
    if (exitCode)
        *exitCode = process.exitCode();
    return QString::fromUtf8(process.readAll()).trimmed();
}

// The sandbox also stands in for the system's data folders, and the
// desktop is one whose file types come from shared-mime-info (GIO).
class DesktopAssociation : public SandboxTest {
protected:
    void SetUp() override
    {
        for (const char* name : {"XDG_DATA_DIRS", "XDG_CURRENT_DESKTOP", "PATH"})
            m_saved.emplace_back(name, qgetenv(name));
        qputenv("XDG_DATA_DIRS", sandbox.path(QStringLiteral("system")).toUtf8());
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        QDir().mkpath(sandbox.path(QStringLiteral("system/mime")));
    }
    void TearDown() override
    {
        for (const auto& [name, value] : m_saved)
            qputenv(name, value);
    }

    static desk::Association menuFiles()
    {
        desk::Association a;
        a.id = QStringLiteral("orvane-tc-test");
        a.name = QStringLiteral("Test Editor");
        a.arguments = {QStringLiteral("%f")};
        a.icon = QImage(16, 16, QImage::Format_ARGB32);
        a.icon.fill(Qt::darkCyan);
        a.types = {{QStringLiteral("application/x-orvane-tc-test"), QStringLiteral("*.tstm"),
                    QStringLiteral("Test Menu")}};
        return a;
    }

    QString filetype(const QString& name)
    {
        return run(QStringLiteral("xdg-mime"),
                   {QStringLiteral("query"), QStringLiteral("filetype"), sandbox.writeFile(name, "x\n")});
    }
    static QString defaultFor(const QString& type)
    {
        return run(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), type});
    }
    QString mimeapps() const { return sandbox.path(QStringLiteral("config/mimeapps.list")); }
    QString entry() const { return sandbox.path(QStringLiteral("data/applications/orvane-tc-test.desktop")); }
    QString package() const { return sandbox.path(QStringLiteral("data/mime/packages/orvane-tc-test.xml")); }
    QString icon() const { return sandbox.path(QStringLiteral("data/applications/orvane-tc-test.png")); }

    std::vector<std::pair<const char*, QByteArray>> m_saved;
};

TEST_F(DesktopAssociation, OnNamesOurTypeAndEntryAndOffGivesMimeappsBackByteForByte)
{
    struct Case {
        const char* what;
        const char* before; // null: no mimeapps.list
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"an empty file", ""},
        {"other sections and comments, no defaults",
         "# my own choices\n[Added Associations]\ntext/plain=gedit.desktop;\n"},
        {"other defaults, no line end at the end",
         "[Default Applications]\n# browsers\ntext/html = firefox.desktop;\n\n[Removed Associations]\nimage/png=gimp.desktop"},
        {"an earlier default for our type",
         "[Default Applications]\napplication/x-orvane-tc-test=other.desktop;\ntext/html=firefox.desktop\n"},
        {"CR LF lines", "[Default Applications]\r\ntext/html=firefox.desktop\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QFile::remove(mimeapps());
        if (c.before)
            sandbox.writeFile(QStringLiteral("config/mimeapps.list"), c.before);

        const platform::Result<QString> on = desk::associate(menuFiles());
        ASSERT_TRUE(on.has_value()) << qPrintable(on.error());
        EXPECT_EQ(*on, QString()) << "the system tools ran";
        EXPECT_EQ(filetype(QStringLiteral("work/main.TSTM")), QStringLiteral("application/x-orvane-tc-test"));
        EXPECT_EQ(defaultFor(QStringLiteral("application/x-orvane-tc-test")), QStringLiteral("orvane-tc-test.desktop"));
        EXPECT_TRUE(desk::isAssociated(menuFiles()));
        int valid = -1;
        EXPECT_EQ(run(QStringLiteral("desktop-file-validate"), {entry()}, &valid), QString());
        EXPECT_EQ(valid, 0);
        EXPECT_TRUE(QFile::exists(icon()));
        // The other lines are all still there, each as it was; an earlier
        // default of our type comes after ours.
        const QByteArray after = sandbox.readFile(QStringLiteral("config/mimeapps.list"));
        for (QByteArray line : QByteArray(c.before ? c.before : "").split('\n')) {
            if (line.startsWith("application/x-orvane-tc-test="))
                line.insert(line.indexOf('=') + 1, "orvane-tc-test.desktop;");
            EXPECT_TRUE(after.contains(line)) << line.constData();
        }

        const platform::Result<QString> off = desk::dissociate(menuFiles());
        ASSERT_TRUE(off.has_value()) << qPrintable(off.error());
        if (c.before)
            EXPECT_EQ(sandbox.readFile(QStringLiteral("config/mimeapps.list")), QByteArray(c.before));
        else
            EXPECT_FALSE(QFile::exists(mimeapps()));
        EXPECT_FALSE(QFile::exists(package()));
        EXPECT_FALSE(QFile::exists(entry()));
        EXPECT_FALSE(QFile::exists(icon()));
        EXPECT_FALSE(desk::isAssociated(menuFiles()));
        EXPECT_NE(filetype(QStringLiteral("work/main.tstm")), QStringLiteral("application/x-orvane-tc-test"));
    }
}

TEST_F(DesktopAssociation, OnTwiceAndOffLeavesNothing)
{
    sandbox.writeFile(QStringLiteral("config/mimeapps.list"), "[Added Associations]\n");
    ASSERT_TRUE(desk::associate(menuFiles()).has_value());
    ASSERT_TRUE(desk::associate(menuFiles()).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/mimeapps.list")),
              QByteArray("[Added Associations]\n[Default Applications]\napplication/x-orvane-tc-test=orvane-tc-test.desktop;\n"));
    ASSERT_TRUE(desk::dissociate(menuFiles()).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/mimeapps.list")), QByteArray("[Added Associations]\n"));
}

TEST_F(DesktopAssociation, AGlobTheSystemKnowsKeepsItsTypeAndGetsOnlyTheDefault)
{
    sandbox.writeFile(QStringLiteral("system/mime/packages/menus.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                      "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                      "  <mime-type type=\"text/x-menu-of-others\"><glob pattern=\"*.tstm\"/></mime-type>\n"
                      "</mime-info>\n");
    run(QStringLiteral("update-mime-database"), {sandbox.path(QStringLiteral("system/mime"))});
    ASSERT_EQ(desk::systemTypeOfGlob(QStringLiteral("*.TSTM"), QStringLiteral("application/x-orvane-tc-test")),
              QStringLiteral("text/x-menu-of-others"));

    ASSERT_TRUE(desk::associate(menuFiles()).has_value());
    EXPECT_FALSE(QFile::exists(package()));
    EXPECT_EQ(filetype(QStringLiteral("a.tstm")), QStringLiteral("text/x-menu-of-others"));
    EXPECT_EQ(defaultFor(QStringLiteral("text/x-menu-of-others")), QStringLiteral("orvane-tc-test.desktop"));
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("data/applications/orvane-tc-test.desktop"))
                    .contains("\nMimeType=text/x-menu-of-others;\n"));
    ASSERT_TRUE(desk::dissociate(menuFiles()).has_value());
    EXPECT_FALSE(QFile::exists(mimeapps()));
}

TEST_F(DesktopAssociation, AReadOnlyMimeappsIsReportedAndNothingIsWritten)
{
    const QByteArray before = "[Default Applications]\ntext/html=firefox.desktop\n";
    sandbox.writeFile(QStringLiteral("config/mimeapps.list"), before);
    QFile::setPermissions(mimeapps(), QFileDevice::ReadOwner | QFileDevice::ReadGroup);

    const platform::Result<QString> on = desk::associate(menuFiles());
    ASSERT_FALSE(on.has_value());
    EXPECT_TRUE(on.error().contains(mimeapps())) << qPrintable(on.error());
    EXPECT_TRUE(on.error().contains(QStringLiteral("read-only"))) << qPrintable(on.error());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/mimeapps.list")), before);
    EXPECT_FALSE(QFile::exists(entry()));
    EXPECT_FALSE(QFile::exists(package()));
    EXPECT_FALSE(QFile::exists(icon()));
    EXPECT_TRUE(QDir(sandbox.path(QStringLiteral("config"))).entryList(QDir::Files | QDir::Hidden).contains(
        QStringLiteral("mimeapps.list")));
    EXPECT_EQ(QDir(sandbox.path(QStringLiteral("config"))).entryList({QStringLiteral(".mimeapps*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

TEST_F(DesktopAssociation, AMissingSystemToolIsNamedAndTheFilesStay)
{
    const QString tools = sandbox.path(QStringLiteral("tools"));
    QDir().mkpath(tools);
    qputenv("PATH", tools.toUtf8());

    const platform::Result<QString> on = desk::associate(menuFiles());
    ASSERT_TRUE(on.has_value()) << qPrintable(on.error());
    EXPECT_TRUE(on->contains(QStringLiteral("update-mime-database"))) << qPrintable(*on);
    EXPECT_TRUE(on->contains(QStringLiteral("update-desktop-database"))) << qPrintable(*on);
    EXPECT_TRUE(QFile::exists(package()));
    EXPECT_TRUE(QFile::exists(entry()));
}

TEST_F(DesktopAssociation, AUserDefaultChosenSinceStaysWhenSwitchedOff)
{
    ASSERT_TRUE(desk::associate(menuFiles()).has_value());
    const QByteArray chosen = "[Default Applications]\napplication/x-orvane-tc-test=vi.desktop;\n# mine\n";
    sandbox.writeFile(QStringLiteral("config/mimeapps.list"), chosen);
    ASSERT_TRUE(desk::dissociate(menuFiles()).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/mimeapps.list")), chosen);
}

} // namespace
