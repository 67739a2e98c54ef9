/*
 * Checks the built-in texts of Drusk against a table of ids and texts written out by hand. The
 * first test goes through the table in both directions: each entry must give its text, and a count
 * over a range of ids must find no text beyond the table. The second asks for ids that have none.
 * The last goes through GetResourceString instead of the class, because line breaks get their
 * final form only there. A text that is added, removed or reworded has to be changed in the table
 * too, and the two counts of 210 go with the number of entries.
 */
#include "common/mLanguage.h"
#include "drusk/cDefaultStrings.h"
#include "drusk/tests/DruskTest.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// Drusk's texts as the suite's language files number them.
const std::vector<std::pair<int, const char*>> kTexts = {
    {101, "&File"},
    {102, "&New"},
    {103, "&Open..."},
    {104, "&Save"},
    {105, "Save &As..."},
    {106, "Customize &Totalcmd.inc..."},
    {107, "&Recent Files"},
    {108, "No Recent Files"},
    {109, "Clear List"},
    {110, "E&xit"},
    {116, "Save and Restart Total &Commander"},
    {119, "Create Full &Menu"},
    {121, "&Edit"},
    {122, "Add &Menu"},
    {123, "Add &Submenu"},
    {124, "Add Se&parator"},
    {125, "Add &Comment"},
    {126, "R&epeat"},
    {127, "S&tart Menu"},
    {128, "&Help Break"},
    {129, "Move &Up"},
    {130, "Move Dow&n"},
    {131, "Move T&o..."},
    {132, "&Delete"},
    {133, "&Rename"},
    {134, "De&finition"},
    {141, "&View"},
    {142, "&Toolbar"},
    {143, "Status &Bar"},
    {144, "&Command List"},
    {145, "&Vertical Panels"},
    {146, "&Swap Panels"},
    {147, "&Expand Tree"},
    {148, "Colla&pse Tree"},
    {149, "Sorted &List"},
    {150, "&Options..."},
    {157, "Sort Se&lected Menu"},
    {161, "&Help"},
    {162, "Help &Topics"},
    {163, "&About..."},
    {171, "A&dd"},
    {172, "&Remove"},
    {173, "Select &All"},
    {176, "De&finition"},
    {177, "Cate&gory List"},
    {178, "Select All Ac&tive"},
    {179, "Select All &Inactive"},
    {250, "&Search"},
    {251, "&Find..."},
    {252, "Find &Next"},
    {253, "Find"},
    {254, "&Find what:"},
    {255, "Search in:"},
    {258, "Match whole word &only"},
    {259, "Cannot find"},
    {404, "Ctrl"},
    {405, "Alt"},
    {406, "Shift"},
    {408, "Preview:"},
    {411, "Num"},
    {416, "Win"},
    {430, "Ins|Del|Home|End|PgUp|PgDn|Space|Back|Tab|Enter|Esc|Left|Right|Up|Down"},
    {500, "Total Commander Main Menu"},
    {501, "STARTMENU"},
    {502, "Help_Break"},
    {601, "&Customize..."},
    {602, "Customize Toolbar"},
    {1000, "Options:"},
    {1001, "Options"},
    {1002, "Layout"},
    {1003, "Icons"},
    {1004, "Color and Font"},
    {1005, "Operation"},
    {1006, "Language"},
    {1007, "Page Defaul&t"},
    {1008, "OK"},
    {1009, "Cancel"},
    {1010, "&Apply"},
    {1021, "Visual effects:"},
    {1022, "Show tree &icons"},
    {1023, "Show tree &lines"},
    {1024, "Show &grid lines"},
    {1025, "Fixed &borders"},
    {1026, "&Flat user interface"},
    {1027, "&Show save mode in save button"},
    {1031, "Show icons for internal &commands"},
    {1034, "Se&parator line:"},
    {1041, "Icons style:"},
    {1042, "Use &default icons"},
    {1043, "&Size:"},
    {1044, "&Change..."},
    {1051, "Text:"},
    {1052, "Foreground"},
    {1053, "Background"},
    {1054, "Current menu:"},
    {1055, "Other items forecolor:"},
    {1056, "Comment"},
    {1057, "Separator"},
    {1065, "Font:"},
    {3402, "Active command"},
    {3403, "Inactive command"},
    {1071, "Read TC internal's commands from:"},
    {1072, "&Default Totalcmd.inc file"},
    {1073, "&Other file:"},
    {1074, "Misc:"},
    {1075, "Automatically &load last file"},
    {1076, "A&ssociate TC menu files (*.mnu) with the program"},
    {1077, "&Collect comments in group (Recommended)"},
    {1078, "&Number of spaces to indent each menu in saved file:"},
    {1089, "Change language:"},
    {1090, "Use &default language"},
    {1091, "&Other:"},
    {1121, "Auto &restart Total Commander after saving changes"},
    {1201, "Customize Totalcmd.inc"},
    {1202, "Categorized"},
    {1203, "Alphabetic"},
    {1204, "As it is"},
    {1205, "Save..."},
    {1206, "Close"},
    {1207, "Preview"},
    {1208, "OUT OF MAIN MENU"},
    {1209, "File"},
    {1210, "Print"},
    {1211, "Separator style:"},
    {1212, "&Use menu caption for description"},
    {1213, "Add command &code to description"},
    {1214, "&Add separator for each submenu"},
    {1251, "Move To"},
    {1252, "Move ["},
    {1253, "] to..."},
    {1284, "De&fault"},
    {1501, "About"},
    {1502, "Programmed by:"},
    {1503, "Version:"},
    {1504, "This program is registered to:"},
    {1505, "For the latest information on this program please visit the program home page."},
    {1506, "Web site:"},
    {1507, "e-mail:"},
    {1508, "Visit now"},
    {1605, "Open"},
    {1606, "Save"},
    {1607, "Save As"},
    {3000, "Save Command As Text"},
    {3001, "Save Command As Decimal"},
    {3002, "Save Command As Hexadecimal"},
    {3003, "Description"},
    {3004, "Command"},
    {3005, "Code"},
    {3006, "You cannot place a command here."},
    {3007, "Help_Break cannot placed into a menu."},
    {3008, "There is nothing to save!"},
    {3009, "Are you sure?"},
    {3010, "Sorry you cannot repeat this item"},
    {3011, "Menu is not empty"},
    {3012, "This comment block is not empty"},
    {3013, "You cannot move a Menu to its own subMenu !!!"},
    {3014, "Cannot find command"},
    {3015, "There is an error in file"},
    {3016, "Line:"},
    {3017, "The program cannot continue!"},
    {3018, "Invalid menu file format!"},
    {3019, "Cannot open the file"},
    {3020, "Save changes to"},
    {3021, "Cannot find this file"},
    {3022, "Please verify that the correct path and file name are given."},
    {3023, "%i Command(s) selected"},
    {3024, "%i Command(s) in [%s] menu"},
    {3401, "%i Command(s) in [%s] category"},
    {3025, "Loading Commands... Please wait."},
    {3026, "Saving menu... Please wait."},
    {3027, "Reading menu... Please wait."},
    {3028, "Adding... Please wait."},
    {3029, "Removing... Please wait."},
    {3030, "TC icon"},
    {3031, "Menu"},
    {3032, "Current menu"},
    {3035, "Separator"},
    {3036, "Start menu"},
    {3037, "Help break"},
    {3038, "Comment"},
    {3039, "Too big picture, Please select another one."},
    {3040, "Invalid icon, try another one."},
    {3041, "Valid values are whole numbers from 1 to 32."},
    {3042, "Empty path."},
    {3046, "Cannot find Total Commander settings file [Wincmd.ini]"},
    {3047, "Cannot find your Totalcmd.inc file !"},
    {3056, "File not found."},
    {3160, "Comments"},
    {3161, "Type your comment here"},
    {3220, "Category"},
    {3241, "&Description"},
    {3242, "Co&mmand"},
    {3243, "&Code"},
    {3252, "Importing... Please wait."},
    {3254, "Creating... Please wait."},
    {3321, "Chec&k Mnemonics..."},
    {3322, "No duplicate mnemonics have been found."},
    {3323, "Duplicate mnemonic found: '%s'\\nIt is already used in: '%s'\\n\\nThe following mnemonics are available for use: %s"},
    {3324, "Duplicate mnemonic found: '%s'\\nIt is already used in: '%s'\\n\\nNo unique mnemonic is available for use."},
    {3325, "Highlight &duplicated mnemonics."},
    {3326, "Highlight items not &containing mnemonics."},
    {3327, "All items contains mnemonic."},
    {3341, "&Import Captions..."},
    {3342, "Import captions for &all commands."},
    {3343, "Import captions for &commands under '%s' menu only."},
    {3350, "%s\\nThis file is UTF-8 encoded.\\n\\nWARNING: Any item contains characters from a code page different from your system's default code page will lose these characters if it had been renamed within the program.\\n\\nNote: Items that contains such characters but never renamed within the program will not be affected. Continue?"},
    {3750, "Lines that are not menu lines: %s (the first is shown above). They are not shown in the tree and stay in the file as they are when it is saved."},
    {3751, "Its menus nest deeper than %s levels."},
    {3752, "Cannot save the file %s"},
    {4000, "Orvane TC Drusk"},
};

TEST(DefaultStrings, EveryIdGivesItsOwnText)
{
    // Guards the table itself: an entry lost or added by mistake shows here, before the texts are
    // compared.
    ASSERT_EQ(kTexts.size(), 210u);
    // Collects the ids to prove them distinct. With an id entered twice the table would name only
    // 209 different ones, and a text missing from it could hide behind the matching totals.
    std::set<int> ids;
    const drusk::cDefaultStrings strings;
    for (const auto& [id, text] : kTexts) {
        // insert() reports through `second` whether the id was new, so a repeated id fails here
        // under its own number.
        EXPECT_TRUE(ids.insert(id).second) << id;
        // Compared as stored: a line break is still a backslash followed by "n" at this level,
        // which is why the table writes it with a doubled backslash.
        EXPECT_EQ(strings.GetDefaultString(id), QString::fromUtf8(text)) << id;
    }
    // Exactly these ids and no others.
    int defined = 0;
    // The range begins below zero and ends well above 4000, the highest id in the table. An id
    // counts as defined when its text is not empty, so a text outside this range would not be
    // noticed.
    for (int id = -10; id < 10000; ++id)
        if (!strings.GetDefaultString(id).isEmpty())
            ++defined;
    // Together with the loop above this closes the proof: 210 distinct ids of the table give a
    // text, and 210 ids in the range have one, so they are the same ids.
    EXPECT_EQ(defined, 210);
}

TEST(DefaultStrings, UnknownIdsGiveEmptyText)
{
    // The ids lie on different sides of the valid ones: zero, just below it, the negative of the
    // existing id 101, a gap between used numbers, and one far beyond the range counted above. An
    // unknown id is no error; it gives an empty string.
    const drusk::cDefaultStrings strings;
    // 3301 belongs to another program of the suite.
    for (int id : {0, -1, -101, 3301, 99999})
        EXPECT_TRUE(strings.GetDefaultString(id).isEmpty()) << id;
}

// The tests above build cDefaultStrings themselves and need no fixture, while the one below calls
// the suite's own lookup and runs inside DruskTest. It has a suite name of its own because
// GoogleTest does not allow TEST and TEST_F under the same one.
class DefaultStringsLookup : public drusk::test::DruskTest {};

// Text 3323 suits both checks, as it has single and double line breaks as well as three places for
// "%s".
TEST_F(DefaultStringsLookup, LineBreaksBecomeCrLfAndPlaceholdersStay)
{
    // Splitting at CR LF shows the conversion: had the backslash and "n" been left in place, or
    // turned into a bare LF, the whole text would come back as one piece.
    const QStringList lines = GetResourceString(3323).split(QStringLiteral("\r\n"));
    // Three breaks make four pieces. ASSERT and not EXPECT, because the lines below index into the
    // list and would reach past its end if it were shorter.
    ASSERT_EQ(lines.size(), 4);
    // The lookup must leave "%s" alone; filling it in is up to whoever shows the message.
    EXPECT_EQ(lines[0], QStringLiteral("Duplicate mnemonic found: '%s'"));
    EXPECT_EQ(lines[1], QStringLiteral("It is already used in: '%s'"));
    // The two breaks in a row leave an empty piece, which is the blank line between the finding
    // and the advice.
    EXPECT_TRUE(lines[2].isEmpty());
    EXPECT_EQ(lines[3], QStringLiteral("The following mnemonics are available for use: %s"));
    // The key names are one text divided by 14 bars, so 15 names come out. A translation or an
    // edit that drops a bar would shift each name after it to the wrong place.
    EXPECT_EQ(GetResourceString(430).split(QLatin1Char('|')).size(), 15);
    // An id without a text stays empty through the lookup too, with no substitute put in its
    // place.
    EXPECT_TRUE(GetResourceString(3301).isEmpty());
}

} // namespace
