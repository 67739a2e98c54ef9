#include "common/cRegistry.h"
#include "common/mAppVersion.h"
#include "drusk/mAssociation.h"
#include "drusk/mProgramSettings.h"
#include "drusk/tests/DruskTest.h"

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
    QString value(const QString& key, const QString& name = {}) const
    {
        return registry.ReadValue(key, name).toString();
    }
    cRegistry registry;
};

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

} // namespace
