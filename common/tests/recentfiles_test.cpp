/*
 * Checks a recent-files list at its three outlets: the menu array, the drop-down of the toolbar
 * button and the RecentFiles keys on disk. The table test writes a settings file, lets a new list
 * set itself up and read it, runs one action, then compares the visible menu and the stored keys
 * with the expected ones. Menu, toolbar and button belong to the fixture and carry over from row
 * to row, so a later list starts on what the one before it left there. The second test follows
 * click numbers through a rebuild of the toolbar.
 */
#include "common/cRecentFiles.h"

#include "testsupport/editor/SuiteSettingsTest.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/toolbar.h"

#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::ButtonStyle;
using platform::ui::ScriptedResponder;

// Drusk's recent files: the menu array mnuFileRecentFiles in the submenu
// mnuFileRecentGroup and the toolbar's open button "b", nine places.
class RecentFilesTest : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        // The same folder in two forms, without and with the closing backslash. The row about
        // un-expanded paths relies on it: C:\Host Folder\R&D.mnu has to be stored as
        // %Commander_Path%\R&D.mnu.
        CurrentCommanderPath = QStringLiteral("C:\\Host Folder");
        CommanderPath = QStringLiteral("C:\\Host Folder\\");
        group = new QMenu;
        group->setObjectName(QStringLiteral("mnuFileRecentGroup"));
        items = new platform::ui::MenuArray(group, QStringLiteral("mnuFileRecentFiles"),
                                            QStringLiteral("No Recent Files"), group);
        button = bar.add(0, QStringLiteral("b"), QString(), ButtonStyle::DropDown);
    }
    void TearDown() override
    {
        // The lists are locals of the tests, so they are gone before the menu they filled is
        // deleted.
        delete group;
        SuiteSettingsTest::TearDown();
    }

    // Differs from the gtest hook SetUp in the case of one letter and is called by hand, after
    // putSettings, because ReadList takes the entries from the file as it is then. Nine places
    // make eleven menu items: the files, a separator and the clear command.
    void setUp(cRecentFiles& list)
    {
        list.Setup(9, items, QStringLiteral("No Recent Files"), QStringLiteral("Clear List"),
                   QStringLiteral("Are you sure?"), button, QStringLiteral("RecentFiles"));
        list.ReadList(SuiteSettingsFile, QStringLiteral("Drusk"));
    }

    // The menu as the user sees it, one line per visible item ("(off) " before
    // a disabled one), after checking that every drop-down entry shows the
    // same caption, tag, visibility and enabled state as its item.
    QStringList shown(const cRecentFiles& list)
    {
        QStringList lines;
        EXPECT_EQ(button->menuCount(), list.Max() + 2);
        for (int n = 1; n <= list.Max() + 2; ++n) {
            // The menu array counts from 0 and the drop-down from 1, so item n - 1 belongs to
            // entry n.
            const QAction* item = items->item(n - 1);
            const platform::ui::ButtonMenu entry = button->menuEntry(n);
            if (!item) {
                ADD_FAILURE() << "no menu item " << n;
                // ADD_FAILURE records the failure without leaving the loop; going on to the next
                // item keeps the comparisons below from using a null one.
                continue;
            }
            EXPECT_EQ(item->text(), entry.text) << n;
            EXPECT_EQ(item->isVisible(), entry.visible) << n;
            EXPECT_EQ(item->isEnabled(), entry.enabled) << n;
            EXPECT_EQ(platform::ui::tag(item).toString(), entry.tag.toString()) << n;
            // Hidden items were compared above but give no line, so an unused place that stays
            // visible shows up as an extra line.
            if (item->isVisible())
                lines << (item->isEnabled() ? QString() : QStringLiteral("(off) ")) + item->text();
        }
        return lines;
    }

    // The RecentFiles keys of the settings file on disk, in their order.
    QStringList stored()
    {
        QStringList keys;
        // Splitting at the line feed leaves the carriage return of a CRLF line at its end;
        // trimmed() takes it off.
        for (const QByteArray& line : settingsOnDisk().split('\n'))
            if (line.startsWith("RecentFiles"))
                keys << QString::fromLatin1(line.trimmed());
        return keys;
    }

    QMenu* group = nullptr;
    platform::ui::MenuArray* items = nullptr;
    platform::ui::Toolbar bar;
    // Has to be fetched again after bar.clear(), as the rebuild test does, because shown()
    // compares the menu with the button held here.
    platform::ui::Button button;
};

// Builds the expected captions: C:\A.mnu and C:\B.mnu become "&1 C:\A.mnu" and "&2 C:\B.mnu", the
// ampersand making the digit the access key. The path is put in last, so a percent sign in it is
// not taken for a place marker. Ampersands within a path are not doubled, which is why the R&D row
// spells out its captions.
QStringList numbered(const QStringList& paths)
{
    QStringList out;
    for (int i = 0; i < paths.size(); ++i)
        out << QStringLiteral("&%1 %2").arg(i + 1).arg(paths[i]);
    return out;
}

TEST_F(RecentFilesTest, ListShowsInMenuAndDropDownAndIsStoredUnexpanded)
{
    const QStringList nine = {
        QStringLiteral("C:\\Menus\\1.mnu"), QStringLiteral("C:\\Menus\\2.mnu"), QStringLiteral("C:\\Menus\\3.mnu"),
        QStringLiteral("C:\\Menus\\4.mnu"), QStringLiteral("C:\\Menus\\5.mnu"), QStringLiteral("C:\\Menus\\6.mnu"),
        QStringLiteral("C:\\Menus\\7.mnu"), QStringLiteral("C:\\Menus\\8.mnu"), QStringLiteral("C:\\Menus\\9.mnu")};
    // Fills RecentFiles1 to RecentFiles9, so the list has no free place when the tenth file
    // arrives.
    QByteArray nineStored = "[Drusk]\r\n";
    for (int i = 0; i < nine.size(); ++i)
        nineStored += QStringLiteral("RecentFiles%1=%2\r\n").arg(i + 1).arg(nine[i]).toLatin1();
    const QStringList tail = {QStringLiteral("-"), QStringLiteral("Clear List")};
    // With place 1 empty the notice shows, disabled, and the clear command is disabled too.
    const QStringList emptyMenu = {QStringLiteral("(off) No Recent Files"), QStringLiteral("-"),
                                   QStringLiteral("(off) Clear List")};

    // One scenario. The act runs on a list already read from the settings. The menu is compared
    // afterwards without another ReadList, so the act itself has to bring it up to date.
    struct Row {
        const char* name;
        QByteArray settings;
        std::function<void(cRecentFiles&, ScriptedResponder&)> act;
        QStringList menu;
        QStringList keys; // after the act
    } rows[] = {
        {"a tenth file with nine places drops the ninth", nineStored,
         [](cRecentFiles& l, ScriptedResponder&) {
             // 10.mnu takes place 1, files 1 to 8 move to places 2 to 9, and 9.mnu falls out.
             l.AddFile(QStringLiteral("C:\\Menus\\10.mnu"));
             EXPECT_TRUE(l.SaveList(SuiteSettingsFile, QStringLiteral("Drusk")).has_value());
         },
         numbered(QStringList{QStringLiteral("C:\\Menus\\10.mnu")} + nine.mid(0, 8)) + tail,
         [&] {
             // Called on the spot to build the keys: RecentFiles1 is 10.mnu, RecentFiles2 is
             // 1.mnu, and so on to RecentFiles9 for 8.mnu. A key written for a tenth place would
             // make the comparison fail.
             QStringList k;
             const QStringList now = QStringList{QStringLiteral("C:\\Menus\\10.mnu")} + nine.mid(0, 8);
             for (int i = 0; i < now.size(); ++i)
                 k << QStringLiteral("RecentFiles%1=%2").arg(i + 1).arg(now[i]);
             return k;
         }()},
        {"the same file in another case moves up in the new case",
         "[Drusk]\r\nRecentFiles1=C:\\A.mnu\r\nRecentFiles2=C:\\B.mnu\r\nRecentFiles3=C:\\C.mnu\r\n"
         "RecentFiles4=D:\\Menus\\Four.mnu\r\n",
         [](cRecentFiles& l, ScriptedResponder&) {
             // Without regard to case this is the file at place 4, so the list stays at four
             // entries: the file moves to place 1 in its new spelling, and A, B and C go down by
             // one.
             l.AddFile(QStringLiteral("d:\\menus\\FOUR.MNU"));
             EXPECT_TRUE(l.SaveList(SuiteSettingsFile, QStringLiteral("Drusk")).has_value());
         },
         numbered({QStringLiteral("d:\\menus\\FOUR.MNU"), QStringLiteral("C:\\A.mnu"), QStringLiteral("C:\\B.mnu"),
                   QStringLiteral("C:\\C.mnu")}) + tail,
         {QStringLiteral("RecentFiles1=d:\\menus\\FOUR.MNU"), QStringLiteral("RecentFiles2=C:\\A.mnu"),
          QStringLiteral("RecentFiles3=C:\\B.mnu"), QStringLiteral("RecentFiles4=C:\\C.mnu")}},
        {"a gap at place 1: entry 2 shown beside the empty state",
         "[Drusk]\r\nRecentFiles2=C:\\Two.mnu\r\n",
         [](cRecentFiles& l, ScriptedResponder&) {
             // An empty place reads as DataNotFoundString. C:\Two.mnu keeps its number, &2 in the
             // menu and RecentFiles2 on disk, so saving must not close the gap.
             EXPECT_EQ(l.ListItems(1), DataNotFoundString);
             EXPECT_TRUE(l.SaveList(SuiteSettingsFile, QStringLiteral("Drusk")).has_value());
         },
         {QStringLiteral("(off) No Recent Files"), QStringLiteral("&2 C:\\Two.mnu"), QStringLiteral("-"),
          QStringLiteral("(off) Clear List")},
         {QStringLiteral("RecentFiles2=C:\\Two.mnu")}},
        {"Clear answered No changes nothing", "[Drusk]\r\nRecentFiles1=C:\\A.mnu\r\nRecentFiles2=C:\\B.mnu\r\n",
         [](cRecentFiles& l, ScriptedResponder& script) {
             // The answer is scripted first, because Clear asks its question within the call.
             script.expectMessage(QStringLiteral("Are you sure?"), Answer::No);
             EXPECT_FALSE(l.Clear());
             // An ASSERT in a lambda leaves just the lambda, so the row's menu and key checks
             // still run. Here it guards the index into the messages.
             ASSERT_EQ(script.messages().size(), 1u);
             EXPECT_EQ(script.messages()[0].buttons, platform::ui::Buttons::YesNo);
             // The second button of the Yes/No pair, No, is the default.
             EXPECT_EQ(script.messages()[0].defaultButton, 2);
         },
         numbered({QStringLiteral("C:\\A.mnu"), QStringLiteral("C:\\B.mnu")}) + tail,
         {QStringLiteral("RecentFiles1=C:\\A.mnu"), QStringLiteral("RecentFiles2=C:\\B.mnu")}},
        {"Clear answered Yes empties menu and file",
         "[Drusk]\r\nRecentFiles1=C:\\A.mnu\r\nRecentFiles2=C:\\B.mnu\r\n",
         [](cRecentFiles& l, ScriptedResponder& script) {
             script.expectMessage(QStringLiteral("Are you sure?"), Answer::Yes);
             // After the save no RecentFiles line may remain, not even one with an empty value.
             EXPECT_TRUE(l.Clear());
             EXPECT_TRUE(l.SaveList(SuiteSettingsFile, QStringLiteral("Drusk")).has_value());
         },
         emptyMenu, {}},
        {"paths read expanded, stored un-expanded; an & shows as itself",
         "[Drusk]\r\nRecentFiles1=kelvaro:\\Menus\\Mine.mnu\r\nRecentFiles2=%Commander_Path%\\Language\\WCMD_ENG.MNU\r\n",
         [](cRecentFiles& l, ScriptedResponder&) {
             // The prefix kelvaro: reads as C:\Program here and is put back on saving. The & of
             // R&D.mnu is doubled in the caption, since a menu takes a single one for an access
             // key mark, and stays single on disk.
             EXPECT_EQ(l.ListItems(1), QStringLiteral("C:\\Program\\Menus\\Mine.mnu"));
             l.AddFile(QStringLiteral("C:\\Host Folder\\R&D.mnu"));
             EXPECT_TRUE(l.SaveList(SuiteSettingsFile, QStringLiteral("Drusk")).has_value());
         },
         {QStringLiteral("&1 C:\\Host Folder\\R&&D.mnu"), QStringLiteral("&2 C:\\Program\\Menus\\Mine.mnu"),
          QStringLiteral("&3 C:\\Host Folder\\Language\\WCMD_ENG.MNU"), QStringLiteral("-"),
          QStringLiteral("Clear List")},
         {QStringLiteral("RecentFiles1=%Commander_Path%\\R&D.mnu"),
          QStringLiteral("RecentFiles2=kelvaro:\\Menus\\Mine.mnu"),
          QStringLiteral("RecentFiles3=%Commander_Path%\\Language\\WCMD_ENG.MNU")}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Comes before setUp, which reads the list from this file.
        putSettings(row.settings);
        cRecentFiles list;
        setUp(list);
        {
            ScriptedResponder script;
            row.act(list, script);
        }
        EXPECT_EQ(shown(list), row.menu);
        EXPECT_EQ(stored(), row.keys);
    }
}

// The list reports clicks by place number and leaves it to its owner to act on them. The same list
// and spy stay in use across the rebuild, so the click count also shows that a click is not
// reported twice.
TEST_F(RecentFilesTest, ClicksReachTheOwnerByNumberAlsoAfterTheToolbarIsRebuilt)
{
    putSettings("[Drusk]\r\nRecentFiles1=C:\\A.mnu\r\nRecentFiles2=C:\\B.mnu\r\n");
    cRecentFiles list;
    setUp(list);
    QSignalSpy clicks(&list, &cRecentFiles::Click);

    items->item(1)->trigger(); // item 2
    // Entry 11, the clear command, of the open button's drop-down.
    qobject_cast<QToolButton*>(button->widget())->menu()->actions().at(10)->trigger();
    ASSERT_EQ(clicks.size(), 2);
    EXPECT_EQ(clicks[0][0].toInt(), 2);
    EXPECT_EQ(clicks[1][0].toInt(), 11);
    // Click 11 was reported but cleared nothing: place 2 still holds its path, plain in the tag
    // while the caption carries the number.
    EXPECT_EQ(button->menuEntry(2).tag.toString(), QStringLiteral("C:\\B.mnu"));

    // The toolbar is rebuilt with a new open button and fewer places.
    list.RestartClass();
    // Back to a single item, index 0, before Setup builds the places anew.
    EXPECT_EQ(items->upperBound(), 0);
    bar.clear();
    // The toolbar was emptied, so the new button has to exist before Setup is given it.
    button = bar.add(0, QStringLiteral("b"), QString(), ButtonStyle::DropDown);
    list.Setup(4, items, QStringLiteral("No Recent Files"), QStringLiteral("Clear List"),
               QStringLiteral("Are you sure?"), button, QStringLiteral("RecentFiles"));
    list.ReadList(SuiteSettingsFile, QStringLiteral("Drusk"));
    const QStringList rebuilt = numbered({QStringLiteral("C:\\A.mnu"), QStringLiteral("C:\\B.mnu")}) +
                                QStringList{QStringLiteral("-"), QStringLiteral("Clear List")};
    EXPECT_EQ(shown(list), rebuilt);
    // Four places, the separator and the clear command make six items, so the last index is 5.
    EXPECT_EQ(items->upperBound(), 5);
    qobject_cast<QToolButton*>(button->widget())->menu()->actions().at(0)->trigger();
    ASSERT_EQ(clicks.size(), 3);
    EXPECT_EQ(clicks[2][0].toInt(), 1);
}

} // namespace
