/*
 * Checks how drusk::RegisterMnuAssociation ties .mnu files to Drusk, in the registry and on the
 * desktop. The first test runs a table of starting registrations through it and compares what the
 * registry holds afterwards. The other two build a desktop in the sandbox and look at the desktop
 * entry and mimeapps.list. The call is steered by the global AssociateFiles, set beforehand, and
 * by the force argument; a removal needs AssociateFiles 0 together with force.
 */
#include "common/cRegistry.h"
#include "common/mAppVersion.h"
#include "drusk/mAssociation.h"
#include "drusk/mProgramSettings.h"
#include "drusk/tests/DruskTest.h"
#include "platform/desktop/tests/desktopworld.h"
#include "platform/icons/iconfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

const QString kExt = QStringLiteral("HKEY_CLASSES_ROOT\\.mnu");
const QString kType = QStringLiteral("HKEY_CLASSES_ROOT\\Orvane_TC_Drusk");
const QString kCmd = QStringLiteral("HKEY_CLASSES_ROOT\\Orvane_TC_Drusk\\Shell\\Open\\Command");
const QString kIcon = QStringLiteral("HKEY_CLASSES_ROOT\\Orvane_TC_Drusk\\DefaultIcon");
// The program folder of the fixture is C:\Program\.
const QString kOurCommand = QStringLiteral("\"C:\\Program\\Drusk\" \"%1\"");

class Association : public drusk::test::DruskTest {
protected:
    // An empty name reads the key's default value. A value that is not there comes back as
    // kMarker, which is how the checks below see that something is missing.
    QString value(const QString& key, const QString& name = {}) const
    {
        return registry.ReadValue(key, name).toString();
    }
    cRegistry registry;
};

// One starting state with the call's two settings and the result expected. Without a build the
// command is not written either.
struct AssociationCase {
    const char* name;
    const char* build;   // nullptr: no registration at all
    QString command;     // the registered open command
    int associate;
    bool force;
    enum { Nothing, Written, Removed } outcome;
};

TEST_F(Association, DecidesFromTheBuildMarkAndTheCommand)
{
    // The mark is compared with 40 as text: 100 sorts before 40 because 1 comes before 4, so it is
    // rewritten, while 5 sorts after it and is left. With a mark of 40 the command decides,
    // compared ignoring case. Force rewrites a complete or later registration too.
    const AssociationCase cases[] = {
        {"first start", nullptr, {}, 1, false, AssociationCase::Written},
        {"another folder", "40", QStringLiteral("\"D:\\Other\\Drusk\" \"%1\""), 1, false, AssociationCase::Written},
        {"the same command in other case", "40", kOurCommand.toUpper(), 1, false, AssociationCase::Nothing},
        {"a later build", "41", kOurCommand, 1, false, AssociationCase::Nothing},
        {"build 100 sorts before 40", "100", kOurCommand, 1, false, AssociationCase::Written},
        {"build 5 sorts after 40", "5", kOurCommand, 1, false, AssociationCase::Nothing},
        {"a later build, forced", "41", kOurCommand, 1, true, AssociationCase::Written},
        {"complete and forced", "40", kOurCommand, 1, true, AssociationCase::Written},
        {"off and forced", "40", kOurCommand, 0, true, AssociationCase::Removed},
        {"off, not forced", "40", QStringLiteral("\"D:\\Other\\Drusk\" \"%1\""), 0, false, AssociationCase::Nothing},
    };
    for (const AssociationCase& c : cases) {
        SCOPED_TRACE(c.name);
        (void)registry.Deletekey(kExt); // a key that is not there yet is fine
        (void)registry.Deletekey(kType);
        if (c.build) {
            // A registration whose other values are missing, so a rewrite shows.
            ASSERT_TRUE(registry.WriteValue(kCmd, QStringLiteral("Build"), QString::fromLatin1(c.build), 1).has_value());
            ASSERT_TRUE(registry.WriteValue(kCmd, {}, c.command, 1).has_value());
            // Only a removal starts with the extension key in place, so that its going shows. In
            // the other cases it starts out missing: Written must make it, Nothing must leave it
            // missing.
            if (c.outcome == AssociationCase::Removed) {
                ASSERT_TRUE(registry.WriteValue(kExt, {}, QStringLiteral("Orvane_TC_Drusk"), 1).has_value());
            }
        }
        drusk::AssociateFiles = c.associate;
        EXPECT_TRUE(drusk::RegisterMnuAssociation(c.force).has_value());

        switch (c.outcome) {
        case AssociationCase::Written:
            EXPECT_EQ(value(kExt), QStringLiteral("Orvane_TC_Drusk"));
            EXPECT_EQ(value(kType), QStringLiteral("Total Commander Main Menu"));
            EXPECT_EQ(value(kCmd, QStringLiteral("CurrentVersion")), QStringLiteral("Version ") + GetAppVersion());
            EXPECT_EQ(value(kCmd, QStringLiteral("Build")), QStringLiteral("40"));
            EXPECT_EQ(value(kCmd), kOurCommand);
            EXPECT_EQ(value(kIcon), QStringLiteral("C:\\Program\\Drusk"));
            break;
        case AssociationCase::Nothing:
            // The set-up wrote only the build mark and the command, so kMarker here proves that no
            // other part of a registration was added.
            EXPECT_EQ(value(kExt), kMarker);
            EXPECT_EQ(value(kType), kMarker);
            EXPECT_EQ(value(kCmd, QStringLiteral("Build")), QString::fromLatin1(c.build));
            EXPECT_EQ(value(kCmd), c.command);
            break;
        case AssociationCase::Removed:
            // The type key goes whole, with Shell and DefaultIcon below it.
            EXPECT_EQ(value(kExt), kMarker);
            EXPECT_EQ(value(kCmd, QStringLiteral("Build")), kMarker);
            EXPECT_EQ(value(kCmd), kMarker);
            break;
        }
    }
}

// On the desktop: menu files are of our type and open in Drusk, with the
// suite's picture of Drusk; switched off, mimeapps.list is as it was.
TEST_F(Association, MakesMenuFilesOpenInDruskOnTheDesktopAndTakesItOutAgain)
{
    orvane::test::DesktopWorld world(sandbox.path(QStringLiteral("system")));
    const QString library =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../bin/Orvane TC Editors.icl"));
    ASSERT_TRUE(QFile::copy(library, sandbox.path(QStringLiteral("c/Program/Orvane TC Editors.icl"))));
    // A comment line and a default of another type, so that the comparison at the end shows both
    // came through unchanged.
    const QByteArray before = "# chosen by hand\n[Default Applications]\ntext/html=firefox.desktop;\n";
    sandbox.writeFile(QStringLiteral("config/mimeapps.list"), before);
    const QString entry = sandbox.path(QStringLiteral("data/applications/orvane-tc-drusk.desktop"));

    drusk::AssociateFiles = 1;
    ASSERT_TRUE(drusk::RegisterMnuAssociation(true).has_value());
    EXPECT_EQ(orvane::test::DesktopWorld::filetype(sandbox.writeFile(QStringLiteral("c/TC/wincmd.mnu"), "[x]\n")),
              QStringLiteral("application/x-orvane-tc-menu"));
    EXPECT_EQ(orvane::test::DesktopWorld::defaultFor(QStringLiteral("application/x-orvane-tc-menu")),
              QStringLiteral("orvane-tc-drusk.desktop"));
    EXPECT_TRUE(orvane::test::DesktopWorld::valid(entry));
    const QByteArray text = sandbox.readFile(QStringLiteral("data/applications/orvane-tc-drusk.desktop"));
    // The line breaks on both sides make the whole line count; without the first one, GenericName=
    // would match as well.
    EXPECT_TRUE(text.contains("\nName=Orvane TC Drusk\n")) << text.constData();
    // The entry starts the running test program by its host path, unlike the registry's
    // C:\Program\Drusk. %f stands for one file.
    EXPECT_TRUE(text.contains("\nExec=" + QCoreApplication::applicationFilePath().toUtf8() + " %f\n")) << text.constData();
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("data/mime/packages/orvane-tc-drusk.xml")).contains("Total Commander Main Menu"));
    platform::IconFile icons;
    ASSERT_TRUE(icons.open(QStringLiteral("C:\\Program\\Orvane TC Editors.icl")).has_value());
    // QImage takes images of different formats as unequal, so both are brought to one format
    // before the pixels are compared.
    EXPECT_EQ(QImage(sandbox.path(QStringLiteral("data/applications/orvane-tc-drusk.png"))).convertToFormat(QImage::Format_ARGB32),
              icons.image(23, QSize(48, 48))->convertToFormat(QImage::Format_ARGB32));

    drusk::AssociateFiles = 0;
    ASSERT_TRUE(drusk::RegisterMnuAssociation(true).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/mimeapps.list")), before);
    EXPECT_FALSE(QFile::exists(entry));
    EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("data/mime/packages/orvane-tc-drusk.xml"))));
}

// A start-up renews a desktop entry that is gone, also when the registry's
// registration needs nothing; a default the user chose since stays.
TEST_F(Association, AStartUpMakesAMissingDesktopEntryAndLeavesTheUsersDefault)
{
    orvane::test::DesktopWorld world(sandbox.path(QStringLiteral("system")));
    drusk::AssociateFiles = 1;
    ASSERT_TRUE(drusk::RegisterMnuAssociation(true).has_value());
    // Another program has been made the default after registering; the unforced call must not put
    // Drusk back.
    const QByteArray chosen = "[Default Applications]\napplication/x-orvane-tc-menu=vi.desktop;\n";
    sandbox.writeFile(QStringLiteral("config/mimeapps.list"), chosen);
    ASSERT_TRUE(drusk::RegisterMnuAssociation(false).has_value());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("config/mimeapps.list")), chosen);

    const QString entry = sandbox.path(QStringLiteral("data/applications/orvane-tc-drusk.desktop"));
    // The registry part is complete here, with mark 40 and our command, so only the missing entry
    // gives the next call something to do.
    ASSERT_TRUE(QFile::remove(entry));
    ASSERT_TRUE(drusk::RegisterMnuAssociation(false).has_value());
    EXPECT_TRUE(QFile::exists(entry));
    EXPECT_EQ(value(kCmd, QStringLiteral("Build")), QStringLiteral("40"));
}

} // namespace
