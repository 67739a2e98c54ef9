/*
 * Checks how the program settings are read and saved for each of the three modes. A test prepares
 * the settings file, reads one mode into the global Settings, changes fields there, saves and
 * compares the stored text. Each mode has a section of its own, and some keys are read in a mode
 * but not written back by it. Since Settings is shared, a mode has to be read before its values
 * are checked or saved.
 */
#include "qorrin/tests/QorrinTest.h"

#include "common/globals.h"
#include "qorrin/mProgramSettings.h"

#include <gtest/gtest.h>

namespace qorrin::test {
namespace {

class ProgramSettingsTest : public QorrinTest {
protected:
    // Sets the program's section before reading, so that both belong to the same mode.
    void useMode(int mode)
    {
        program.section = ModeSection(mode);
        ReadProgramSettings(mode);
    }
};

TEST_F(ProgramSettingsTest, FreshFileGivesTheDefaultsInEveryMode)
{
    for (int mode : {1, 2, 3}) {
        SCOPED_TRACE(mode);
        Settings = ProgramSettings();
        // Spoils two fields first, so that the defaults must come from the read and not from the
        // constructor.
        Settings.IconsSize = 99;
        Settings.SeparatorCaption = QStringLiteral("x");
        useMode(mode);
        const ProgramSettings& s = Settings;
        EXPECT_EQ(s.IconsSize, 16);
        EXPECT_EQ(s.SeparatorCaption, QString(32, QLatin1Char('-')));
        // Colours are red + 256 * green + 65536 * blue, so this one is full green and blue,
        // 16776960.
        EXPECT_EQ(s.CurrentMenuForecolor, 0 + 256 * 255 + 65536 * 255);
        EXPECT_EQ(s.CurrentMenuBackcolor, 65536 * 160);
        EXPECT_EQ(s.BrokenLinkForeColor, 128 + 256 * 128 + 65536 * 128);
        EXPECT_EQ(s.AlwaysRemindMe, 1);
        EXPECT_EQ(s.Icon[3], DataNotFoundString);
        EXPECT_EQ(s.UserCommandCategory, QStringLiteral("[________________User________________]"));
        EXPECT_EQ(s.CmdWithPathParam, QStringLiteral("cd,OpenTabs,AppendTabs,OpenBar,cm_List"));
    }
}

TEST_F(ProgramSettingsTest, ModesKeepTheirOwnSectionsAndKeys)
{
    // Covers empty, blank and non-numeric values in mode 1's section, then keys that modes 2 and 3
    // read but must not overwrite.
    putSettings("[Qorrin]\r\nIconsSize=\r\nAutoChangeTitle=abc\r\nIcon3=C:\\old.ico\r\nUserCommandPrefix=\r\nUserCommandCategory= \r\n"
                "[Pashko]\r\nAlwaysExport=1\r\nAlwaysRemindMe=0\r\nIdentifyUsermenuByCode=0\r\n"
                "[Lumbrel]\r\nSeparatorCaption=xx\r\nSeparatorLineForecolor=7\r\nAlwaysExport=1\r\n");
    useMode(1);
    // An empty or non-numeric number takes its default.
    EXPECT_EQ(Settings.IconsSize, 16);
    EXPECT_EQ(Settings.AutoChangeTitle, 1);
    // An empty prefix or category would take the whole command list for the old block.
    EXPECT_EQ(Settings.UserCommandPrefix, QStringLiteral("cm_usermenu"));
    EXPECT_EQ(Settings.UserCommandCategory, QStringLiteral("[________________User________________]"));
    EXPECT_EQ(Settings.Icon[3], QStringLiteral("C:\\old.ico"));
    // An icon without a value is stored as the marker text and does not keep the old path.
    Settings.Icon[3] = DataNotFoundString;
    Settings.RemoveExtension = 1;
    ASSERT_TRUE(SaveProgramSettings(1).has_value());
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("Icon3")), kMarker);
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("RemoveExtension")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("AlwaysExport")), QStringLiteral("0"));

    useMode(2);
    // Mode 1 has just saved a 1 under its own section. Reading mode 2 must replace that value in
    // the shared Settings, not inherit it.
    EXPECT_EQ(Settings.RemoveExtension, 0);
    EXPECT_EQ(Settings.AlwaysExport, 1);
    Settings.AlwaysExport = 0;
    Settings.AlwaysRemindMe = 1;
    Settings.IdentifyUsermenuByCode = 1;
    ASSERT_TRUE(SaveProgramSettings(2).has_value());
    // These three keys were changed in memory before the save, yet the file keeps its old values.
    EXPECT_EQ(stored(QStringLiteral("Pashko"), QStringLiteral("AlwaysExport")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Pashko"), QStringLiteral("AlwaysRemindMe")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Pashko"), QStringLiteral("IdentifyUsermenuByCode")), QStringLiteral("0"));
    // The section had no such key before, so the save also writes out defaults.
    EXPECT_EQ(stored(QStringLiteral("Pashko"), QStringLiteral("SeparatorCaption")), QString(32, QLatin1Char('-')));

    useMode(3);
    EXPECT_EQ(Settings.SeparatorCaption, QStringLiteral("xx"));
    Settings.SeparatorCaption = QStringLiteral("yy");
    Settings.SeparatorLineForecolor = 1;
    Settings.AlwaysExport = 0;
    ASSERT_TRUE(SaveProgramSettings(3).has_value());
    // Mode 3 reads its separator keys but leaves them alone on saving, so "xx" stays although
    // Settings held "yy".
    EXPECT_EQ(stored(QStringLiteral("Lumbrel"), QStringLiteral("SeparatorCaption")), QStringLiteral("xx"));
    EXPECT_EQ(stored(QStringLiteral("Lumbrel"), QStringLiteral("SeparatorLineForecolor")), QStringLiteral("7"));
    EXPECT_EQ(stored(QStringLiteral("Lumbrel"), QStringLiteral("AlwaysExport")), QStringLiteral("1"));
    // Mode 1's save put the default dashes here, and mode 3's "yy" must not have reached this
    // section either.
    EXPECT_EQ(stored(QStringLiteral("Qorrin"), QStringLiteral("SeparatorCaption")), QString(32, QLatin1Char('-')));
}

} // namespace
} // namespace qorrin::test
