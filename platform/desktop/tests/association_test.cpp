#include "platform/desktop/association.h"

#include "platform/desktop/tests/desktopworld.h"
#include "testsupport/sandbox.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

using namespace orvane::test;
namespace desk = platform::desktop;

class DesktopAssociation : public SandboxTest {
protected:
    // Built after the SandboxTest base, whose sandbox gives the folder, and destroyed before it,
    // so the environment variables are restored while the sandbox object still exists.
    DesktopWorld world{sandbox.path(QStringLiteral("system"))};

    // Each call builds an equal association, so a later dissociate or isAssociated works from the
    // same id, types and arguments as the associate before it.
    static desk::Association menuFiles()
    {
        desk::Association a;
        a.id = QStringLiteral("orvane-tc-test");
        a.name = QStringLiteral("Test Editor");
        a.arguments = {QStringLiteral("%f")};
        a.icon = [] {
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(Qt::darkCyan);
            return picture;
        };
        a.types = {{QStringLiteral("application/x-orvane-tc-test"), QStringLiteral("*.tstm"),
                    QStringLiteral("Test Menu")}};
        return a;
    }

    // The content is the same plain text for each name, so a change in the answer comes from the
    // glob and not from what is in the file.
    QString filetype(const QString& name) { return DesktopWorld::filetype(sandbox.writeFile(name, "x\n")); }
    static QString defaultFor(const QString& type) { return DesktopWorld::defaultFor(type); }
    QString mimeapps() const { return sandbox.path(QStringLiteral("config/mimeapps.list")); }
    QString entry() const { return sandbox.path(QStringLiteral("data/applications/orvane-tc-test.desktop")); }
    QString package() const { return sandbox.path(QStringLiteral("data/mime/packages/orvane-tc-test.xml")); }
    QString icon() const { return sandbox.path(QStringLiteral("data/applications/orvane-tc-test.png")); }
};

TEST_F(DesktopAssociation, OnNamesOurTypeAndEntryAndOffGivesMimeappsBackByteForByte)
{
    struct Case {
        const char* what;
        const char* before; // null: no mimeapps.list
    };
    // Each text is a starting state that removal has to reproduce exactly: a missing file must be
    // missing again, while an empty one must stay as an empty file. The missing line end and the
    // CR LF lines catch code that normalizes line ends when it writes.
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
        // The cases share one sandbox, and the case before may have left its own restored file
        // here; without this the "no file" case would not start without one.
        QFile::remove(mimeapps());
        if (c.before)
            sandbox.writeFile(QStringLiteral("config/mimeapps.list"), c.before);

        const platform::Result<QString> on = desk::associate(menuFiles());
        ASSERT_TRUE(on.has_value()) << qPrintable(on.error());
        EXPECT_EQ(*on, QString()) << "the system tools ran";
        // The upper-case ending shows that the lower-case glob "*.tstm" matches without regard to
        // case.
        EXPECT_EQ(filetype(QStringLiteral("work/main.TSTM")), QStringLiteral("application/x-orvane-tc-test"));
        EXPECT_EQ(defaultFor(QStringLiteral("application/x-orvane-tc-test")), QStringLiteral("orvane-tc-test.desktop"));
        EXPECT_TRUE(desk::isAssociated(menuFiles()));
        EXPECT_TRUE(DesktopWorld::valid(entry()));
        EXPECT_TRUE(QFile::exists(icon()));
        // The other lines are all still there, each as it was; an earlier
        // default of our type comes after ours.
        const QByteArray after = sandbox.readFile(QStringLiteral("config/mimeapps.list"));
        // Splitting at the line feed alone leaves the carriage return on a CR LF line, so the
        // search also proves that it was kept. An empty piece is found in any text and so checks
        // nothing.
        for (QByteArray line : QByteArray(c.before ? c.before : "").split('\n')) {
            // With the earlier default, "application/x-orvane-tc-test=other.desktop;" is looked
            // for as "application/x-orvane-tc-test=orvane-tc-test.desktop;other.desktop;", so our
            // entry must be in front and the old one still behind it.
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
        // Only our type is ruled out; what the tool calls the file instead is left open.
        EXPECT_NE(filetype(QStringLiteral("work/main.tstm")), QStringLiteral("application/x-orvane-tc-test"));
    }
}

TEST_F(DesktopAssociation, OnTwiceAndOffLeavesNothing)
{
    sandbox.writeFile(QStringLiteral("config/mimeapps.list"), "[Added Associations]\n");
    ASSERT_TRUE(desk::associate(menuFiles()).has_value());
    // The second call finds its own entry already in the list. It must neither add it again nor
    // forget that the first call made the section, or the removal below would leave an empty
    // [Default Applications] behind.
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
    // The tools read the database built from the packages, not the package itself, so the new type
    // is unknown until this has run.
    DesktopWorld::run(QStringLiteral("update-mime-database"), {sandbox.path(QStringLiteral("system/mime"))});
    // The lookup has to ignore case too: "*.TSTM" finds the type declared for "*.tstm".
    ASSERT_EQ(desk::systemTypeOfGlob(QStringLiteral("*.TSTM"), QStringLiteral("application/x-orvane-tc-test")),
              QStringLiteral("text/x-menu-of-others"));

    ASSERT_TRUE(desk::associate(menuFiles()).has_value());
    // The sample's only glob already has a type, so there is nothing to declare and no package is
    // written.
    EXPECT_FALSE(QFile::exists(package()));
    EXPECT_EQ(filetype(QStringLiteral("a.tstm")), QStringLiteral("text/x-menu-of-others"));
    EXPECT_EQ(defaultFor(QStringLiteral("text/x-menu-of-others")), QStringLiteral("orvane-tc-test.desktop"));
    // The line feeds on both sides pin the whole line: the system's type stands there alone,
    // without ours.
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("data/applications/orvane-tc-test.desktop"))
                    .contains("\nMimeType=text/x-menu-of-others;\n"));
    ASSERT_TRUE(desk::dissociate(menuFiles()).has_value());
    // There was no mimeapps.list before, so the one made for the default goes away again, although
    // the entry in it was for the system's type.
    EXPECT_FALSE(QFile::exists(mimeapps()));
}

TEST_F(DesktopAssociation, AReadOnlyMimeappsIsReportedAndNothingIsWritten)
{
    const QByteArray before = "[Default Applications]\ntext/html=firefox.desktop\n";
    sandbox.writeFile(QStringLiteral("config/mimeapps.list"), before);
    // Leaves the file readable but takes away each write permission, so the earlier content can
    // still be compared afterwards.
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
    // No temporary or lock file may stay beside the list either. Such names begin with a dot, so
    // they are listed only with QDir::Hidden.
    EXPECT_EQ(QDir(sandbox.path(QStringLiteral("config"))).entryList({QStringLiteral(".mimeapps*")}, QDir::Files | QDir::Hidden),
              QStringList());
}

TEST_F(DesktopAssociation, AMissingSystemToolIsNamedAndTheFilesStay)
{
    const QString tools = sandbox.path(QStringLiteral("tools"));
    QDir().mkpath(tools);
    // An empty folder as the whole search path means no tool can be found by name. The destructor
    // of world puts PATH back; until then xdg-mime cannot be started either, so this test looks at
    // files only.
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
    // Replaces the whole list, which associate had made itself, with one that no longer holds our
    // entry. The section and the file now carry the user's lines, so removal must leave both, even
    // though they began as ours.
    const QByteArray chosen = "[Default Applications]\napplication/x-orvane-tc-test=vi.desktop;\n# mine\n";
    sandbox.writeFile(QStringLiteral("config/mimeapps.list"), chosen);
    ASSERT_TRUE(desk::dissociate(menuFiles()).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/mimeapps.list")), chosen);
}

// An entry that starts another copy of the program is renewed; its picture
// alone makes no difference.
TEST_F(DesktopAssociation, AnEntryOfAnotherCopyIsNotOurs)
{
    ASSERT_TRUE(desk::associate(menuFiles()).has_value());
    const QByteArray ours = sandbox.readFile(QStringLiteral("data/applications/orvane-tc-test.desktop"));
    QByteArray moved = ours;
    // Puts "/opt/old" in front of the command, so the entry names a program elsewhere. The leading
    // line feed ties the match to the key at the start of a line, so a key that merely ends in
    // "Exec=" is not touched.
    moved.replace("\nExec=", "\nExec=/opt/old");
    sandbox.writeFile(QStringLiteral("data/applications/orvane-tc-test.desktop"), moved);
    EXPECT_FALSE(desk::isAssociated(menuFiles()));

    desk::Association plain = menuFiles();
    plain.icon = {};
    // Puts the good entry back, still with its Icon= line, to show that an association without a
    // picture counts as the same one.
    sandbox.writeFile(QStringLiteral("data/applications/orvane-tc-test.desktop"), ours);
    EXPECT_TRUE(desk::isAssociated(plain));
    // Renewing without a picture must also clear what the earlier call left: the Icon= line and
    // the image file.
    ASSERT_TRUE(desk::associate(plain).has_value());
    EXPECT_FALSE(sandbox.readFile(QStringLiteral("data/applications/orvane-tc-test.desktop")).contains("Icon="));
    EXPECT_FALSE(QFile::exists(icon()));
}

} // namespace
