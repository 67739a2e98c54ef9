/*
 * Checks how ReadProgramSettings fills the program's global settings from the [Velmot] section and
 * what SaveProgramSettings writes back. The tests put a settings text in place, read it, compare
 * the globals, save, and then look at the stored result. The icon entries get the closest look,
 * because a missing key, an empty key and a path each have to come through a read and a save
 * differently.
 */
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "velmot/mProgramSettings.h"

#include <gtest/gtest.h>

namespace {

using namespace velmot;

class VelmotSettings : public orvane::test::SuiteSettingsTest {
protected:
    VelmotSettings() { program.section = QStringLiteral("Velmot"); }
    // The [Velmot] section as the file holds it, pending writes included.
    QByteArray velmotSection()
    {
        const QByteArray all = settingsOnDisk();
        const qsizetype begin = all.indexOf("[Velmot]");
        if (begin < 0)
            return {};
        // The end is the line break before the next section header, and end + 2 keeps that break.
        // With the section at 10 and the break at 50, mid takes 42 bytes, so the last key still
        // ends in \r\n and a search for key + \r\n finds it too.
        const qsizetype end = all.indexOf("\r\n[", begin);
        return all.mid(begin, end < 0 ? -1 : end + 2 - begin);
    }
};

TEST_F(VelmotSettings, NoSectionGivesTheDefaultsAndASaveWritesNoIconKey)
{
    putSettings("[Common]\r\n");
    ReadProgramSettings();
    const std::pair<const char*, int> numbers[] = {
        {"MenuTreeShowIcons", MenuTreeShowIcons},       {"MenuTreeShowLines", MenuTreeShowLines},
        {"ShowFileIcon", ShowFileIcon},                 {"UseDefaultIcons", UseDefaultIcons},
        {"IconsSize", IconsSize},                       {"ButtonBarIconsSize", ButtonBarIconsSize},
        {"BrokenLinkForeColor", BrokenLinkForeColor},   {"CommentForeColor", CommentForeColor},
        {"ApplyFontToCmdProperty", ApplyFontToCmdProperty}, {"AutoChangeTitle", AutoChangeTitle},
        {"RemoveExtension", RemoveExtension},           {"AutoCreateCommand", AutoCreateCommand},
        {"SearchForNetworkPaths", SearchForNetworkPaths}, {"SearchForRemovablePaths", SearchForRemovablePaths},
        {"AlwaysOnTop", AlwaysOnTop},                   {"ButtonBarVisible", ButtonBarVisible},
        {"ButtonBarTreeVisible", ButtonBarTreeVisible}, {"ButtonBarOptionsVisible", ButtonBarOptionsVisible},
    };
    // Paired with numbers by position, 18 values each. The loop runs over numbers, so a setting
    // added there needs its value at the same place here.
    const int expected[] = {1, 0, 1, 1, 16, 32, 8421504, 32768, 1, 1, 0, 1, 0, 0, 0, 1, 1, 1};
    for (size_t i = 0; i < std::size(numbers); ++i)
        EXPECT_EQ(numbers[i].second, expected[i]) << numbers[i].first;
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(UserIcons[size_t(n)], kMarker) << n;
    EXPECT_EQ(CmdWithPathParam, "cd,OpenTabs,AppendTabs,OpenBar,cm_List");

    ASSERT_TRUE(SaveProgramSettings().has_value());
    const QByteArray section = velmotSection();
    for (const char* key : {"CommandListShowLines=0", "MenuTreeShowIcons=1", "ButtonBarIconsSize=32",
                            "BrokenLinkForeColor=8421504", "SearchForRemovablePaths=0"})
        EXPECT_TRUE(section.contains(QByteArray(key) + "\r\n")) << key << "\n" << section.constData();
    // The newline in front ties the search to the start of a line. An icon that still holds
    // kMarker has to be missing from the file, not written empty.
    for (int n = 1; n <= 7; ++n)
        EXPECT_FALSE(section.contains("\nIcon" + QByteArray::number(n) + "=")) << n;
    // The view switches are the view commands' to write.
    EXPECT_FALSE(section.contains("AlwaysOnTop")) << section.constData();
}

// Empty and absent icon entries differ; a stored form comes back stored; a
// bad number gives its key's default and the keys after it are still read.
TEST_F(VelmotSettings, IconEntriesAndBadNumbers)
{
    putSettings("[Velmot]\r\n"
                "Icon2=\r\n"
                "Icon7=kelvaro:\\icons\\broken.ico\r\n"
                "MenuTreeShowLines=\r\n"
                "IconsSize=big\r\n"
                "UseDefaultIcons=2\r\n"
                "CommentForeColor=255\r\n"
                "ButtonBarVisible=0\r\n");
    // A start value other than 0 shows that the empty entry really sets the variable, and that the
    // 0 is not left over from before.
    MenuTreeShowLines = 7;
    ReadProgramSettings();
    EXPECT_EQ(UserIcons[2], "");
    EXPECT_EQ(UserIcons[7], "kelvaro:\\icons\\broken.ico");
    EXPECT_EQ(UserIcons[1], kMarker);
    EXPECT_EQ(MenuTreeShowLines, 0);
    EXPECT_EQ(IconsSize, 16);
    // The value is not narrowed to 0 or 1: the 2 comes through as it stands.
    EXPECT_EQ(UseDefaultIcons, 2);
    EXPECT_EQ(CommentForeColor, 255);
    EXPECT_EQ(ButtonBarVisible, 0);

    // A picture chosen in the program's folder is stored in its short form;
    // the emptied kind is written back empty, at the end of the section.
    UserIcons[7] = "C:\\Program\\icons\\other.ico";
    ASSERT_TRUE(SaveProgramSettings().has_value());
    EXPECT_EQ(stored("Velmot", "Icon7"), "kelvaro:\\icons\\other.ico");
    EXPECT_EQ(stored("Velmot", "Icon2"), "");
    EXPECT_EQ(stored("Velmot", "Icon1"), kMarker);
    EXPECT_EQ(stored("Velmot", "IconsSize"), "16");
    const QByteArray section = velmotSection();
    // If Icon2 were missing, its indexOf would give -1 and the comparison would fail.
    EXPECT_LT(section.indexOf("IconsSize="), section.indexOf("Icon2=")) << section.constData();
}

} // namespace
