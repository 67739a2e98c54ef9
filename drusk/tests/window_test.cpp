/*
 * Checks the Drusk main window as a whole: the tests start it in a sandbox whose C: drive holds an
 * example host, call its click handlers directly, and compare the tree, the lists, the settings
 * and the bytes on disk. Files and settings are put in place before start(), since the window
 * reads them as it comes up. Dialog answers are queued on script before the call that brings the
 * dialog up, and script.pending() at 0 shows that they were used. stop() closes the window, which
 * stores the layout and asks about a document marked as changed. Globals such as gblnUseUtf8,
 * SortedColumn and VerticalPanels live outside frmMain and are checked beside it.
 */
#include "drusk/tests/DruskWindowFixture.h"

#include "common/cRecentFiles.h"
#include "common/cSplitter.h"
#include "common/frmMnemonics.h"
#include "common/globals.h"
#include "common/tests/printers.h"
#include "drusk/frmImportOption.h"
#include "drusk/mGlobals.h"
#include "drusk/mProgramSettings.h"
#include "platform/core/fileio.h"
#include "platform/ini/profile.h"
#include "testsupport/editor/FakeHost.h"
#include "testsupport/editor/WatchingResponder.h"
#include "testsupport/editor/WrongSettingsFiles.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/cProfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/label_editor.h"

#include <QAction>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QImage>
#include <QSet>

#include <algorithm>
#include <QMenuBar>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using platform::ui::Answer;

TEST_F(DruskWindowTest, StartsOnTheExampleHostsMainMenu)
{
    frmMain& frm = start();
    // Compared in upper case because the path's spelling varies: other tests name the same file
    // C:\TC\Language\WCMD_ENG.MNU.
    EXPECT_EQ(frm.gstrCurrentFile.toUpper(), QStringLiteral("C:\\TC\\LANGUAGE\\WCMD_ENG.MNU"));
    EXPECT_TRUE(frm.Document->mblnDocumentHasFile);
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
    // The host's own menu is no recent file.
    EXPECT_TRUE(IsDataNotFound(frm.RecentFiles->ListItems(1)));
    EXPECT_TRUE(frm.windowTitle().startsWith(QStringLiteral("Orvane TC Drusk "))) << frm.windowTitle().toStdString();
    EXPECT_TRUE(frm.windowTitle().endsWith(QStringLiteral("WCMD_ENG.MNU"), Qt::CaseInsensitive));

    const QStringList tree = treeLines();
    ASSERT_FALSE(tree.isEmpty());
    // treeLines() gives a line per node: a kind, a colon and the caption, with two blanks in front
    // for a node one level down. "popup:&Files" is thus a top menu and "  command:&Pack..." an
    // entry inside one. The \\t in the expected text is a backslash and a t, as a menu file writes
    // it, not a tab character.
    EXPECT_EQ(tree.first(), QStringLiteral("cb:Comments"));
    EXPECT_TRUE(tree.contains(QStringLiteral("popup:&Files")));
    EXPECT_TRUE(tree.contains(QStringLiteral("  command:&Pack...\\tAlt+F5"))) << tree.join('\n').toStdString();

    // Every command the menu holds is marked in the command list: its colour
    // and the command counts in panel 1.
    const int inMenu = frm.Document->mlngCommandsInMenu;
    // A floor, so that the panel text compared next cannot match on a menu that was read as empty.
    EXPECT_GT(inMenu, 10);
    // The blanks belong to the panel's text. With 40 commands in the menu and 700 in the catalogue
    // it would read "  40 / 700    ".
    EXPECT_EQ(frm.StatusBar1->panel(1)->text(),
              QStringLiteral("  %1 / %2    ").arg(inMenu).arg(frm.Catalogue.CommandCount()));
    const platform::ui::Item pack = frm.ListView1->findItem(QStringLiteral("cm_PackFiles"), 1);
    ASSERT_TRUE(pack);
    EXPECT_EQ(pack->foreColor(), QColor(0, 0, 160));
    // The counterpart to cm_PackFiles: a command the host's menu does not use keeps the grey
    // colour, so the blue above is a mark and not the list's default.
    const platform::ui::Item other = frm.ListView1->findItem(QStringLiteral("cm_SplitFile"), 1);
    ASSERT_TRUE(other);
    EXPECT_EQ(other->foreColor(), QColor(192, 192, 192));

    // Seventeen buttons and the save button's drop-down.
    int buttons = 0;
    // Toolbar buttons are counted from 1 to count() inclusive, and separators are entries of the
    // same collection, so they have to be left out of the sum.
    for (int n = 1; n <= frm.Toolbar1->count(); ++n)
        buttons += frm.Toolbar1->button(n)->style() != platform::ui::ButtonStyle::Separator ? 1 : 0;
    EXPECT_EQ(buttons, 17);
    const platform::ui::Button save = frm.Toolbar1->button(QStringLiteral("c"));
    ASSERT_TRUE(save);
    // Must be an ASSERT: the checks below read entries 1 and 5, which need the full drop-down to
    // exist.
    ASSERT_EQ(save->menuCount(), 5);
    EXPECT_EQ(save->menuEntry(1).text, QStringLiteral("Save Command As Text"));
    EXPECT_EQ(save->menuEntry(5).key, QStringLiteral("sr"));
    EXPECT_EQ(save->toolTipText(), QStringLiteral("Save Command As Text"));
    EXPECT_EQ(frm.Toolbar1->button(QStringLiteral("a"))->toolTipText(), QStringLiteral("New"));
}

TEST_F(DruskWindowTest, ShowsAsAWholeWindow)
{
    // The size is fixed here so that the picture's width does not depend on a default layout.
    // MainWindowMaxmized is the spelling these tests pass for the key, and a corrected spelling
    // would be a different key.
    putSettings(commonSettings() + "ToolbarIconLib=" + QByteArray(ORVANE_TOOLBAR_ICON_LIBRARY_WINDOWS) +
                "\r\n[Drusk]\r\nMainWindowMaxmized=0\r\nMainWindowPosition=1500,1500,90000,150000\r\n");
    frmMain& frm = start();
    frm.ResizeForm();
    const QImage shot = frm.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    EXPECT_GE(shot.width(), 900);
    // Not blank: the menus, toolbar pictures, lists and tree paint many colours.
    QSet<QRgb> colours;
    // Looking at one pixel in three both ways reads about a ninth of the picture. That is enough
    // for counting colours, since the set drops repeats: a blank window would give a single one.
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 50);
    // The panes share the window: tree, category list and command list all show.
    for (QWidget* pane : {static_cast<QWidget*>(frm.TreeView1), static_cast<QWidget*>(frm.ListView2),
                          static_cast<QWidget*>(frm.ListView1)}) {
        EXPECT_TRUE(pane->isVisible()) << pane->objectName().toStdString();
        EXPECT_GT(pane->width(), 50) << pane->objectName().toStdString();
        EXPECT_GT(pane->height(), 50) << pane->objectName().toStdString();
    }
    // The picture is kept on disk only when the environment variable names a file. Unset, qgetenv
    // gives an empty array and nothing is written.
    if (const QByteArray file = qgetenv("ORVANE_DRUSK_SCREENSHOT"); !file.isEmpty())
        shot.save(QString::fromLocal8Bit(file));
}

TEST_F(DruskWindowTest, ASecondActivationChangesNothingAndEveryTextIdHasItsText)
{
    frmMain& frm = start();
    // Taken before the extra Form_Activate. These are copies, so a later rebuild of the tree or
    // list cannot change what it is compared with.
    const QStringList tree = treeLines();
    const QString file = frm.gstrCurrentFile;
    const int rows = frm.ListView1->count();
    frm.Form_Activate();
    EXPECT_EQ(treeLines(), tree);
    EXPECT_EQ(frm.gstrCurrentFile, file);
    EXPECT_EQ(frm.ListView1->count(), rows);
    EXPECT_TRUE(script.messages().empty());

    // Every caption the window carries as a text id was translated, and the
    // translation is a real text: an id without one would show as blank.
    int items = 0;
    // findChildren searches recursively, so the actions of submenus are reached as well as those
    // owned directly by the window.
    for (QAction* action : frm.findChildren<QAction*>()) {
        bool number = false;
        const int id = platform::ui::tag(action).toString().toInt(&number);
        // The recent files and the categories carry places and rows, not text ids.
        const QString name = action->objectName();
        // An action counts as a translated menu item if its tag parses as a number, it is no
        // separator and its name starts with mnu. The category entries are excluded by prefix,
        // because their names go on with a number, as in mnuCategoryListItems1.
        if (!number || action->isSeparator() || !name.startsWith(QLatin1String("mnu"))
            || name == QLatin1String("mnuFileRecentFiles") || name.startsWith(QLatin1String("mnuCategoryListItems")))
            continue;
        ++items;
        EXPECT_FALSE(GetResourceString(id).isEmpty()) << id;
        EXPECT_FALSE(action->text().isEmpty()) << action->objectName().toStdString();
        // A caption that was skipped by the translation would still show its id, for example
        // "120", and so would parse as a number.
        bool stillNumber = false;
        action->text().toInt(&stillNumber);
        EXPECT_FALSE(stillNumber) << action->objectName().toStdString();
    }
    // Keeps the loop above from passing without having checked much, as it would if the name or
    // tag filter stopped matching.
    EXPECT_GT(items, 50);
    for (int n = 1; n <= frm.Toolbar1->count(); ++n) {
        const platform::ui::Button button = frm.Toolbar1->button(n);
        if (button->style() != platform::ui::ButtonStyle::Separator) {
            EXPECT_FALSE(button->toolTipText().isEmpty()) << button->key().toStdString();
        }
    }
    for (int c = 1; c <= 3; ++c)
        EXPECT_FALSE(frm.ListView1->columnText(c).isEmpty()) << c;
    EXPECT_EQ(frm.ListView2->columnText(1), QStringLiteral("Category"));
}

TEST_F(DruskWindowTest, TheLayoutComesBackAsStoredAndIsStoredAtClose)
{
    // Values chosen to differ from the state other tests find at a plain start, such as no
    // sorting, stacked panes and a visible category list. A setting that was ignored at start
    // would therefore show up in the checks below.
    const QByteArray drusk = "[Drusk]\r\nMainWindowMaxmized=0\r\nMainWindowPosition=15000,30000,60000,120000\r\n"
                             "SplitPosition=3000\r\nSplitPosition2=2400\r\nColumnHeadersPosition=2,1,3\r\n"
                             "ColumnHeadersSize=3000,2400,1200\r\nSortOrder=1\r\nSortedColumn=2\r\n"
                             "StatusBarVisible=0\r\nCmmandListVisible=1\r\nCategoryListVisible=0\r\n"
                             "VerticalPanels=1\r\nSwapPanel=1\r\nSortedList=1\r\n";
    putSettings(commonSettings() + drusk);
    frmMain& frm = start();
    EXPECT_TRUE(frm.mnuViewVerticalPanels->isChecked()); // side by side
    EXPECT_TRUE(frm.cSp->Swapped);
    EXPECT_FALSE(frm.StatusBar1->isVisible());
    EXPECT_FALSE(frm.mnuViewShowCategoryList->isChecked());
    EXPECT_FALSE(frm.ListView2->isVisible());
    EXPECT_TRUE(frm.ListView1->sorted());
    EXPECT_TRUE(frm.mnuViewSortList->isChecked());
    EXPECT_TRUE(frm.Toolbar1->button(QStringLiteral("n"))->value());
    // ColumnHeadersPosition=2,1,3 lists a position for each column in turn: column 1 goes to place
    // 2, column 2 to place 1, and column 3 stays. The widths are in the same column order, so
    // column 2 gets 2400 twips.
    EXPECT_EQ(frm.ListView1->columnPosition(1), 2);
    EXPECT_EQ(frm.ListView1->columnPosition(2), 1);
    EXPECT_EQ(frm.ListView1->columnWidthTwips(2), 2400);
    // The stored sizes name three columns. The fourth has no entry and is expected to take no
    // room.
    EXPECT_EQ(frm.ListView1->columnWidthPixels(4), 0);
    EXPECT_EQ(frm.cSp->SplitPosition(), 3000);
    EXPECT_EQ(frm.csp2->SplitPosition(), 2400);
    // The window's place is stored on a finer scale than twips: the first number, 15000, comes
    // back as a top of 1500 twips, a tenth of it. The split positions above are not scaled: 3000
    // stays 3000.
    EXPECT_EQ(platform::ui::geometryTwips(&frm).top, 1500);

    // The window has to be closed before the file is read, because the layout is written at close.
    stop();
    // ToolbarVisible=1 was not in the settings written above, so finding it shows that a value
    // left at its default is stored too. The other keys must come back with the very numbers they
    // were given.
    for (const char* key : {"SplitPosition=3000", "SplitPosition2=2400", "ColumnHeadersPosition=2,1,3",
                            "ColumnHeadersSize=3000,2400,1200", "SortOrder=1", "SortedColumn=2", "StatusBarVisible=0",
                            "CmmandListVisible=1", "CategoryListVisible=0", "VerticalPanels=1", "SwapPanel=1",
                            "SortedList=1", "MainWindowPosition=15000,30000,60000,120000", "ToolbarVisible=1"})
        EXPECT_TRUE(settingsOnDisk().contains(key)) << key << "\n" << settingsOnDisk().toStdString();
}

TEST_F(DruskWindowTest, TheStartDocument)
{
    // The blanks in both the folder and the file name matter: the rows below test how a path is
    // put together again from separate arguments.
    const QString mine = put(QStringLiteral("My Menus\\a b.mnu"), "POPUP \"&Mine\"\r\nMENUITEM \"&Pack\", cm_PackFiles\r\nEND_POPUP\r\n");
    struct Row {
        const char* what;
        QStringList arguments;
        QByteArray drusk;
        QString opened; // empty: a new document
        QString firstRecent;
    };
    const QString none; // no recent file
    // The rows start the window by command line, by the stored recent files or with neither. Three
    // arguments "C:\My", "Menus\a" and "b.mnu" have to be joined with blanks to give the file
    // again. When the last file has vanished, the next recent file moves up to first place but is
    // not opened in its stead: the window starts with a new document.
    const std::vector<Row> rows = {
        {"quoted, with blanks", {QStringLiteral("\"C:\\My Menus\\a b.mnu\"")}, {}, mine, mine},
        {"unquoted, split at its blanks", {QStringLiteral("C:\\My"), QStringLiteral("Menus\\a"), QStringLiteral("b.mnu")}, {}, mine, mine},
        {"a host path", {sandbox.path(QStringLiteral("c/My Menus/a b.mnu"))}, {}, mine, mine},
        {"a missing file", {QStringLiteral("C:\\nowhere.mnu")}, {}, QString(), none},
        {"the last file", {}, "LoadLastFile=1\r\nRecentFiles1=C:\\My Menus\\a b.mnu\r\n", mine, mine},
        {"the last file vanished", {}, "LoadLastFile=1\r\nRecentFiles1=C:\\gone.mnu\r\nRecentFiles2=C:\\My Menus\\a b.mnu\r\n",
         QString(), mine},
        {"the host's menu", {}, {}, QStringLiteral("C:\\TC\\LANGUAGE\\WCMD_ENG.MNU"), none},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // row.drusk follows the [Drusk] heading directly, so its lines land in that section. The
        // settings are rewritten for each row, which also clears the recent files left by the row
        // before.
        putSettings(commonSettings() + "[Drusk]\r\nMainWindowMaxmized=0\r\n" + row.drusk);
        frmMain& frm = start(CommandLineDocument(row.arguments));
        if (row.opened.isEmpty()) {
            EXPECT_EQ(frm.gstrCurrentFile, QStringLiteral("Untitled.mnu"));
            EXPECT_FALSE(frm.Document->mblnDocumentHasFile);
        } else {
            EXPECT_EQ(frm.gstrCurrentFile.toUpper(), row.opened.toUpper());
            EXPECT_TRUE(frm.Document->mblnDocumentHasFile);
        }
        const QString first = frm.RecentFiles->ListItems(1);
        // An empty slot in the list is reported by a marker text, which IsDataNotFound recognises.
        // It is turned into an empty string here to match rows whose firstRecent is none, while
        // the stored value is compared with kMarker itself.
        EXPECT_EQ(IsDataNotFound(first) ? QString() : first, row.firstRecent);
        EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("RecentFiles1")),
                  row.firstRecent.isEmpty() ? kMarker : row.firstRecent);
        EXPECT_TRUE(script.messages().empty());
        // Ends this row's window, so that the next start() reads the settings written for the next
        // row.
        stop();
    }
}

TEST_F(DruskWindowTest, CategoriesSortingAndTheColumnClick)
{
    frmMain& frm = start();
    // Rows are told apart by their tag: one that parses as a number marks a command, while header
    // and comment rows carry the texts "cb" and "ci". The lambda reads the list afresh on each
    // call, so it can be used again after a category or the sorting changes.
    auto commandRows = [&] {
        int n = 0;
        for (const platform::ui::Item& row : frm.ListView1->items()) {
            bool number = false;
            row->tag().toString().toInt(&number);
            n += number ? 1 : 0;
        }
        return n;
    };
    auto tags = [&](const char* tag) {
        int n = 0;
        for (const platform::ui::Item& row : frm.ListView1->items())
            n += row->tag().toString() == QLatin1String(tag) ? 1 : 0;
        return n;
    };
    // All, in the command file's order: headers and comment lines among the commands.
    EXPECT_TRUE(frm.ListView2->item(1)->selected());
    EXPECT_GT(tags("cb"), 3);
    EXPECT_GT(tags("ci"), 0);
    // The full count is the measure for the rest of the test: the Network category has to stay
    // below it, and the sorted list has to reach it again.
    const int all = commandRows();
    frm.ListView2_ItemClick(frm.ListView2->item(1));
    EXPECT_EQ(frm.StatusBar1->panel(2)->text(), QStringLiteral("%1 Command(s) in [All] category").arg(all));

    // One category: only its commands, counted.
    const platform::ui::Item network = frm.ListView2->findItem(QStringLiteral("Network"));
    ASSERT_TRUE(network);
    frm.ListView2_ItemClick(network);
    const int inNetwork = commandRows();
    EXPECT_GT(inNetwork, 0);
    EXPECT_LT(inNetwork, all);
    EXPECT_EQ(tags("cb"), 0);
    EXPECT_TRUE(frm.ListView1->findItem(QStringLiteral("cm_FtpConnect"), 1));
    EXPECT_EQ(frm.StatusBar1->panel(2)->text(), QStringLiteral("%1 Command(s) in [Network] category").arg(inNetwork));

    // Unsorted, a column click changes nothing, not even the remembered column.
    frm.ListView1_ColumnClick(2);
    // 3 is the column remembered before the click, the one holding the command codes. Had the
    // click on column 2 been taken, this would read 2.
    EXPECT_EQ(SortedColumn, 3);
    EXPECT_FALSE(frm.ListView1->sorted());

    // Sorted: by code ascending at first, numbers by value, user commands after.
    frm.ListView2_ItemClick(frm.ListView2->item(1));
    frm.mnuViewSortList_Click();
    EXPECT_TRUE(frm.ListView1->sorted());
    // Header and comment rows have a meaning only in the command file's order, so the sorted list
    // is expected to drop them, while the number of commands stays the same.
    EXPECT_EQ(tags("cb") + tags("ci"), 0);
    frm.ListView2_ItemClick(frm.ListView2->item(1));
    EXPECT_EQ(commandRows(), all); // the same count sorted
    EXPECT_EQ(frm.StatusBar1->panel(2)->text(), QStringLiteral("%1 Command(s) in [All] category").arg(all));
    // subItem(2) is the text of column 3, the code. toInt gives 0 for text that is no number, so
    // rows without a code are left out of the list instead of breaking its order.
    auto codes = [&] {
        QList<int> out;
        for (const platform::ui::Item& row : frm.ListView1->items())
            if (const int code = row->subItem(2).toInt(); code > 0)
                out << code;
        return out;
    };
    const QList<int> ascending = codes();
    // Checks order by value: 90 has to come before 100, whereas a comparison as text would put
    // "100" first.
    EXPECT_TRUE(std::is_sorted(ascending.begin(), ascending.end()));
    EXPECT_TRUE(frm.ListView1->item(frm.ListView1->count())->subItem(1).startsWith(QLatin1String("em_")));
    // Traced from column 3, ascending (0). A click on the current column flips the order: 1, then
    // 0, then 1. Column 2 becomes the remembered one but takes over the order 1. Column 4 is
    // ignored, so 1 and 2 stay. Column 1 takes over the order 1 as well, and its second click
    // flips it to 0.
    const struct {
        int column;
        int order;
        int remembered;
    } clicks[] = {{3, 1, 3}, {3, 0, 3}, {3, 1, 3}, {2, 1, 2}, {4, 1, 2}, {1, 1, 1}, {1, 0, 1}};
    for (const auto& click : clicks) {
        SCOPED_TRACE(click.column);
        frm.ListView1_ColumnClick(click.column);
        EXPECT_EQ(SortOrder, click.order);
        EXPECT_EQ(SortedColumn, click.remembered);
        EXPECT_EQ(frm.ListView1->sortOrder() == Qt::AscendingOrder ? 0 : 1, click.order);
    }
    // The category list hidden while sorted: the context menu's list item goes grey.
    frm.mnuViewShowCategoryList_Click();
    EXPECT_FALSE(frm.mnuListViewContextMenu->item(12)->isEnabled());
    // Turns sorting off while the category list is still hidden. The item comes back, so hiding
    // the category list alone does not disable it: it takes both.
    frm.mnuViewSortList_Click();
    EXPECT_TRUE(frm.mnuListViewContextMenu->item(12)->isEnabled());
}

TEST_F(DruskWindowTest, NewBuildsTheTemplate)
{
    frmMain& frm = start();
    struct Row {
        const char* what;
        QByteArray templ; // none: the default
        QStringList tree;
    };
    // A template is split at "|". In the second row STARTMENU appears twice, once with blanks
    // around it and once in small letters, and the expected tree has no start menu at all. In the
    // third row the two bars next to each other enclose an empty piece, which becomes a menu
    // without a caption and is not skipped.
    const std::vector<Row> rows = {
        {"default", {},
         {"popup:&Files", "popup:&Mark", "popup:&Commands", "popup:&Net", "popup:Sho&w", "STARTMENU:STARTMENU",
          "HELP_BREAK:Help_Break", "popup:&Help"}},
        {"STARTMENU twice", "&A | STARTMENU |&B|startmenu", {"popup:&A", "popup:&B"}},
        {"an empty piece", "&A||&B", {"popup:&A", "popup:", "popup:&B"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // The default row has to stay first: it writes nothing, and the templates written by later
        // rows remain in the settings file.
        if (!row.templ.isEmpty()) {
            ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Drusk"), QStringLiteral("NewFileTemplate "),
                                            QString::fromLatin1(row.templ), SuiteSettingsFile));
        }
        frm.mnuFileNew_Click();
        EXPECT_EQ(treeLines(), row.tree);
        EXPECT_EQ(frm.gstrCurrentFile, QStringLiteral("Untitled.mnu"));
        EXPECT_FALSE(frm.Document->mblnDocumentChanged);
        EXPECT_FALSE(frm.Document->mblnDocumentHasFile);
        // New selects the first menu. mid(6) cuts the six characters of "popup:", so
        // "popup:&Files" gives "&Files"; a row's tree therefore has to begin with a popup.
        EXPECT_EQ(frm.Document->mtvSelectedNode->text(), QString::fromLatin1(row.tree.first().toLatin1()).mid(6));
    }
    // Read after the last row, whose template has no start menu. The default row had put one in,
    // so the check mark has to follow the document.
    EXPECT_FALSE(frm.mnuEditInsertStartMenu->isChecked());
    // New keeps the emptied companion category.
    EXPECT_TRUE(frm.ListView2->findItem(QStringLiteral("Untitled.ini")));
    EXPECT_TRUE(script.messages().empty());
}

TEST_F(DruskWindowTest, OpenCancelledShiftAndTheCompanion)
{
    frmMain& frm = start();
    const QStringList hostTree = treeLines();
    // An empty optional stands for the dialog being cancelled.
    script.expectOpen(std::nullopt);
    frm.mnuFileOpen_Click();
    EXPECT_EQ(treeLines(), hostTree);
    EXPECT_EQ(frm.gstrCurrentFile.toUpper(), QStringLiteral("C:\\TC\\LANGUAGE\\WCMD_ENG.MNU"));

    // The literal is split before the "e" because a hex escape takes in as many hex digits as
    // follow: "\x9fe" would be read as one number. The bytes c3 b6 and c3 9f are the UTF-8 forms
    // of ö and ß.
    const QString file = put(QStringLiteral("Menus\\mine.mnu"), "POPUP \"Gr\xc3\xb6\xc3\x9f" "e\"\r\nMENUITEM \"&Mine\", em_mine\r\nEND_POPUP\r\n");
    // The companion shares the menu's folder and base name, with .ini as its extension. It defines
    // em_mine, the command that the menu above uses.
    put(QStringLiteral("Menus\\mine.ini"), "[em_mine]\r\ncmd=notepad.exe\r\nmenu=My own\r\n");
    for (const bool shift : {true, false}) {
        SCOPED_TRACE(shift);
        // The lambda replaces the keyboard as the source of the Shift state, and the call hands
        // back the source in use before. That one is put back right after the open and ahead of
        // the ASSERT below, which could leave the test early.
        const auto previous = platform::ui::setShiftStateSource([shift] { return shift ? platform::ui::ShiftMask : 0; });
        script.expectOpen(file);
        frm.mnuFileOpen_Click();
        platform::ui::setShiftStateSource(previous);
        ASSERT_FALSE(treeLines().isEmpty());
        // With Shift the bytes are read as UTF-8 and give "Größe". Without it each byte becomes a
        // character of its own in the Windows code page: c3 turns into Ã, b6 into ¶ and 9f into Ÿ,
        // so the two letters appear as four.
        EXPECT_EQ(treeLines().first(), shift ? QString::fromUtf8("popup:Gr\xc3\xb6\xc3\x9f" "e")
                                             : QString::fromUtf8("popup:Gr\xc3\x83\xc2\xb6\xc3\x83\xc5\xb8" "e"));
        EXPECT_EQ(gblnUseUtf8, shift);
        EXPECT_EQ(frm.RecentFiles->ListItems(1), file);
    }
    // The opened file's companion replaced the host menu's: one row, no "Untitled.ini".
    EXPECT_TRUE(frm.ListView2->findItem(QStringLiteral("mine.ini")));
    EXPECT_FALSE(frm.ListView2->findItem(QStringLiteral("WCMD_ENG.ini")));
    EXPECT_FALSE(frm.ListView2->findItem(QStringLiteral("Untitled.ini")));
    // The menu's category entries are one fewer than the list's rows, and both have to be rebuilt
    // when the companion changes.
    EXPECT_EQ(frm.mnuCategoryListItems1->count(), frm.ListView2->count() - 1);
    EXPECT_TRUE(frm.ListView1->findItem(QStringLiteral("em_mine"), 1));
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, 1);
}

TEST_F(DruskWindowTest, RecentFiles)
{
    // LoadLastFile is not set, so the vanished first entry is not touched by the start and is
    // still in place for the click below.
    putSettings(commonSettings() + "[Drusk]\r\nMainWindowMaxmized=0\r\nRecentFiles1=C:\\gone.mnu\r\n"
                                   "RecentFiles2=C:\\TC\\Language\\WCMD_ENG.MNU\r\n");
    frmMain& frm = start();
    // A vanished file is told and dropped.
    script.expectMessage(QStringLiteral("Cannot find this file C:\\gone.mnu"), Answer::OK);
    frm.OpenRecentFile(1);
    // With the first entry dropped, the second one moves up, both in the list and in the settings
    // file.
    EXPECT_EQ(frm.RecentFiles->ListItems(1), QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU"));
    EXPECT_TRUE(stored(QStringLiteral("Drusk"), QStringLiteral("RecentFiles1")).endsWith(QLatin1String("\\Language\\WCMD_ENG.MNU")));
    // Clear List, No: nothing changes, not even the file.
    const QByteArray before = settingsOnDisk();
    script.expectMessage(QStringLiteral("Are you sure?"), Answer::No);
    // Recent files have the numbers 1 to Max(); Max() + 2 is the number of the Clear List entry.
    frm.OpenRecentFile(frm.RecentFiles->Max() + 2);
    EXPECT_EQ(frm.RecentFiles->ListItems(1), QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU"));
    EXPECT_EQ(settingsOnDisk(), before);
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(DruskWindowTest, SaveAsAddsTheExtensionAndAsksAboutTheFinalName)
{
    frmMain& frm = start();
    // Writing a file into it makes the folder C:\Menus exist, so that the save has somewhere to
    // go.
    put(QStringLiteral("Menus\\.keep"), {});
    script.expectSave(QStringLiteral("C:\\Menus\\copy"), QStringLiteral("Save As"));
    ASSERT_TRUE(frm.mnuFileSaveAs_Click());
    EXPECT_EQ(frm.gstrCurrentFile, QStringLiteral("C:\\Menus\\copy.mnu"));
    // The content is the host's menu, which was open before, and not an empty document under a new
    // name.
    EXPECT_TRUE(bytesOf(frm.gstrCurrentFile).startsWith("; Main menu of the example host"));
    EXPECT_TRUE(frm.windowTitle().endsWith(QStringLiteral("copy.mnu")));
    EXPECT_EQ(frm.RecentFiles->ListItems(1), QStringLiteral("C:\\Menus\\copy.mnu"));

    // "x" becomes an existing "x.mnu": asked, No writes nothing.
    const QString existing = put(QStringLiteral("Menus\\x.mnu"), "MENUITEM SEPARATOR\r\n");
    // The dialog returns "x", and the extension is added afterwards. The question about
    // overwriting therefore has to come from the window itself, for the name "x.mnu", and after
    // the dialog. The two expectations are queued in that order.
    script.expectSave(QStringLiteral("C:\\Menus\\x")).expectMessage(QStringLiteral("x.mnu already exists"), Answer::No);
    EXPECT_FALSE(frm.mnuFileSaveAs_Click());
    EXPECT_EQ(bytesOf(existing), QByteArray("MENUITEM SEPARATOR\r\n"));
    EXPECT_EQ(frm.gstrCurrentFile, QStringLiteral("C:\\Menus\\copy.mnu"));
    EXPECT_EQ(script.pending(), 0);
}

// A recent file the suite settings file cannot hold is told over the
// document, not over a window emptied for the save, both when Save As
// writes a new file and when Save writes it again.
TEST_F(DruskWindowTest, ARecentFileTheSettingsCannotHoldIsToldOverTheDocument)
{
    frmMain& frm = start();
    put(QStringLiteral("Menus\\.keep"), {});
    // The watcher notes whether the tree is visible when a message comes up. The two messages
    // below give two entries, and the save dialog is expected to add none.
    std::vector<bool> treeShown;
    orvane::test::WatchingResponder watching{[&] { treeShown.push_back(frm.TreeView1->isVisible()); }};
    watching.expectSave(QStringLiteral("C:\\Menus\\меню"), QStringLiteral("Save As"))
        .expectMessage(QStringLiteral("cannot hold"), Answer::OK);
    ASSERT_TRUE(frm.mnuFileSaveAs_Click());
    // Setting a node's text from code does not mark the document as changed, so the flag is set by
    // hand. childNodes() counts from 0, which makes at(1) the root's second child; the host's tree
    // opens with its Comments entry.
    frm.Document->mtvRootNode->childNodes().at(1)->setText(QStringLiteral("&Changed"));
    frm.Document->mblnDocumentChanged = true;
    watching.expectMessage(QStringLiteral("cannot hold"), Answer::OK);
    ASSERT_TRUE(frm.mnuFileSave_Click());
    EXPECT_EQ(watching.pending(), 0);
    EXPECT_EQ(treeShown, (std::vector<bool>{true, true}));
    EXPECT_TRUE(bytesOf(QStringLiteral("C:\\Menus\\меню.mnu")).contains("&Changed"));
}

// At its default size the mnemonic result window shows its caption and
// rows whole, and it opens over the main window.
TEST_F(DruskWindowTest, TheMnemonicResultWindowShowsItsCaptionAndRowsWhole)
{
    frmMain& frm = start();
    frmDuplicateMnemonics& result = DuplicateMnemonicsWindow();
    const QString longest = QStringLiteral("Compare by &content of the two marked files...\\tCtrl+Shift+F10");
    result.ListView1->add(0, QStringLiteral("k1"), QStringLiteral("&Files"));
    result.ListView1->add(0, QStringLiteral("k2"), longest);
    result.ShowResult(false);
    result.show();
    // Lets the pending layout and resize events run. The widths measured below would otherwise be
    // those from before the window was laid out.
    QCoreApplication::processEvents();
    EXPECT_GE(result.ListView1->columnWidthPixels(1), QFontMetrics(result.ListView1->font()).horizontalAdvance(longest));
    // The list has to be at least as wide as its column, or the longest row would be cut off at
    // the edge although the column itself is wide enough.
    EXPECT_GE(result.ListView1->width(), result.ListView1->columnWidthPixels(1));
    EXPECT_GT(result.width(), QFontMetrics(result.font()).horizontalAdvance(result.windowTitle()));
    EXPECT_TRUE(frm.frameGeometry().contains(result.frameGeometry().center()));
    // The window is kept outside frmMain and reached through DuplicateMnemonicsWindow(), so the
    // test unloads the one it opened.
    UnloadDuplicateMnemonics();
}

// Closing with the tool windows open unloads them: the mnemonic result
// window's place is stored and it opens there at the next start.
TEST_F(DruskWindowTest, ClosingUnloadsTheToolWindowsAndKeepsTheResultWindowsPlace)
{
    frmMain& frm = start();
    frmDuplicateMnemonics& result = DuplicateMnemonicsWindow();
    result.show();
    result.move(310, 170);
    // Left loaded and hidden, as OK leaves it.
    script.expectDialog(QStringLiteral("frmImportOption"), [](QDialog& shown) { shown.hide(); });
    frm.mnuEditImportCaptions_Click();
    // A QPointer turns null when its object is destroyed. That lets the test ask after the close
    // whether the dialog is gone, without touching a deleted object.
    QPointer<frmImportOption> option = frm.ImportOptionDialog;
    ASSERT_TRUE(option);
    stop();
    QCoreApplication::processEvents();
    EXPECT_FALSE(DuplicateMnemonicsLoaded());
    EXPECT_FALSE(option);
    EXPECT_TRUE(settingsOnDisk().contains("CheckMnemonicsWindowPosition="));

    start();
    // The earlier window was unloaded, so this call has to create a new one, and its place can
    // only come from the settings file.
    const QPoint place = DuplicateMnemonicsWindow().pos();
    EXPECT_NEAR(place.x(), 310, 1);
    EXPECT_NEAR(place.y(), 170, 1);
}

// A click on a menu counts the commands of its whole subtree, however deep.
TEST_F(DruskWindowTest, AMenuNestedToTheLimitCountsItsCommands)
{
    QByteArray bytes;
    // Opens one menu inside the other, without indentation, down to the deepest level allowed. The
    // two commands sit in the innermost one, and as many END_POPUP lines close the nest again.
    for (int i = 0; i < kMaxMenuDepth; ++i)
        bytes += "POPUP \"a\"\r\n";
    bytes += "MENUITEM \"t\", cm_SrcTree\r\nMENUITEM \"u\", cm_SrcLong\r\n";
    for (int i = 0; i < kMaxMenuDepth; ++i)
        bytes += "END_POPUP\r\n";
    const QString file = put(QStringLiteral("Menus\\deep.mnu"), bytes);
    frmMain& frm = start();
    frm.OpenMenuFile(false, file, false, true, false);
    // The menus, the two commands and the root node. With a limit of 3 that would be 3 + 2 + 1 = 6
    // nodes.
    ASSERT_EQ(frm.TreeView1->count(), kMaxMenuDepth + 3);
    // The outermost menu holds no command directly, so a count of its own children alone would
    // give 0 instead of 2.
    frm.TreeNodeClick(frm.Document->mtvRootNode->child());
    EXPECT_EQ(frm.mlngSubtreeCommandCount, 2);
}

// A caption longer than a line editor holds: the tree and the command list
// keep it whole and draw it short, an in-place rename is refused with a
// message rather than cutting it, and a save keeps every byte.
TEST_F(DruskWindowTest, ALongCaptionIsKeptWholeAndNotRenamedInPlace)
{
    // Qt's line editor takes 32767 characters unless told otherwise, so 40000 would lose its end
    // there.
    const QByteArray caption(40000, 'y');
    const QByteArray bytes = "POPUP \"&Long\"\r\n    MENUITEM \"" + caption + "\", cm_SrcTree\r\nEND_POPUP\r\n";
    const QString file = put(QStringLiteral("Menus\\long.mnu"), bytes);
    frmMain& frm = start();
    frm.OpenMenuFile(false, file, false, true, false);
    const platform::ui::Node item = frm.Document->mtvRootNode->child()->child();
    ASSERT_TRUE(item);
    EXPECT_EQ(item->text(), QString::fromLatin1(caption));
    // A command's tree node and its row in the command list share one key, which is how the row is
    // found from the node.
    const platform::ui::Item row = frm.ListView1->item(item->key());
    ASSERT_TRUE(row);
    EXPECT_EQ(row->text(), QString::fromLatin1(caption));

    // Used for the tree and for the command list alike. Events are processed after the request so
    // that an editor opened with a delay would be there to be found, and its absence means that
    // the edit was refused.
    const auto refused = [this](platform::ui::ItemView& view) {
        script.expectMessage(QStringLiteral("This caption is 40000 characters long"), platform::ui::Answer::OK);
        view.startLabelEdit();
        QCoreApplication::processEvents();
        EXPECT_FALSE(platform::ui::openLabelEditor(view)) << "no edit started";
    };
    frm.TreeView1->setSelectedItem(item);
    frm.TreeNodeClick(item);
    refused(*frm.TreeView1);
    frm.ListView1->setSelectedItem(row);
    frm.ListView1_ItemClick(row);
    refused(*frm.ListView1);
    EXPECT_EQ(item->text(), QString::fromLatin1(caption));
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);

    // The refused renames left the document unchanged, so the flag is set by hand before the save.
    // The comparison covers the line ends and the four blanks of indentation as well, not just the
    // caption.
    frm.Document->mblnDocumentChanged = true;
    ASSERT_TRUE(frm.mnuFileSave_Click());
    EXPECT_EQ(bytesOf(file), bytes);
}

// Saved without a change, the host's menu keeps every byte.
TEST_F(DruskWindowTest, TheHostsMenuSavedUnchangedKeepsItsBytes)
{
    const QString file = QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU");
    // Read before the window starts, so that a write at start would show up too.
    const QByteArray original = bytesOf(file);
    ASSERT_FALSE(original.isEmpty());
    frmMain& frm = start();
    ASSERT_TRUE(frm.mnuFileSave_Click());
    EXPECT_EQ(bytesOf(file), original);
    // Read back and saved again, it stays the same.
    frm.OpenMenuFile(false, file, false, true, false);
    ASSERT_TRUE(frm.mnuFileSave_Click());
    EXPECT_EQ(bytesOf(file), original);
}

// The settings file found at start is checked as one the user names: told,
// never taken as the host's settings file, nothing written into it.
TEST_F(DruskWindowTest, AWrongFileFoundAtStartIsRefused)
{
    orvane::test::ForEachWrongSettingsFileFoundAtStart(sandbox, [this](const QString& path) {
        // Has to be queued before start(), because the message comes up while the window is
        // starting. The text begins with the path, which ties the refusal to the very file being
        // tried.
        script.expectMessage(path + QStringLiteral("\r\n\r\nis not a settings file"), Answer::OK);
        frmMain& frm = start();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_TRUE(frm.mstrHostIniFile.isEmpty());
        // Marked as changed to bring about a save while no host settings file is known. The flag
        // is cleared afterwards, since stop() would otherwise run into the question about saving
        // changes.
        frm.Document->mblnDocumentChanged = true;
        (void)frm.mnuFileSave_Click();
        frm.Document->mblnDocumentChanged = false;
        stop();
    });
}

// Save and Restart without a settings file starts the host on its own
// choice: no "/i=" naming nothing.
TEST_F(DruskWindowTest, SaveAndRestartWithoutASettingsFileNamesNone)
{
    put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
    ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Common"), QStringLiteral("TCRestartDelay"), QStringLiteral("100"),
                                    SuiteSettingsFile));
    orvane::test::FakeHost host{sandbox};
    put(QStringLiteral("TC\\mine.bar"), "[Buttonbar]\r\nButtoncount=0\r\n");
    // Names a button bar file as the host's settings file. It exists and has an ini file's form,
    // so it has to be refused for its content and not for being absent.
    qputenv("Commander_INI", "C:\\TC\\mine.bar");
    script.expectMessage(QStringLiteral("is not a settings file"), Answer::OK);
    frmMain& frm = start();
    ASSERT_TRUE(host.runAsUser());
    frm.Document->mtvRootNode->childNodes().at(1)->setText(QStringLiteral("&Changed"));
    frm.Document->mblnDocumentChanged = true;
    // Has to come before the click, which is what starts the host again.
    host.recordNextStart(QStringLiteral("restart"));
    frm.mnuFileSavenRestartTC_Click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(bytesOf(QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU")).contains("&Changed"));
    const auto arguments = host.recorded(QStringLiteral("restart"));
    ASSERT_TRUE(arguments.has_value());
    // An empty list, as against the "/i=C:\TC\wincmd.ini" passed on when a settings file is known.
    EXPECT_EQ(*arguments, QStringList{});
    EXPECT_EQ(bytesOf(QStringLiteral("C:\\TC\\mine.bar")), QByteArray("[Buttonbar]\r\nButtoncount=0\r\n"));
}

TEST_F(DruskWindowTest, TheCloseQuestion)
{
    struct Row {
        const char* what;
        bool hasFile;
        // An answer may be missing only for "save", where it means that the dialog is cancelled.
        // The loop below dereferences the answer of a message without a check, so a message row
        // has to name one.
        std::vector<std::pair<QString, std::optional<Answer>>> dialogs; // message text, or "save" for the dialog
        bool closes;
        bool written;
    };
    // A row names part of the message, in which two blanks stand between "to" and the file name.
    // In the last row Yes leads to Save As, because a new document has no file, and cancelling
    // that has to cancel the close as well.
    const std::vector<Row> rows = {
        {"Cancel", true, {{QStringLiteral("Save changes to  WCMD_ENG.MNU"), Answer::Cancel}}, false, false},
        {"No", true, {{QStringLiteral("Save changes to"), Answer::No}}, true, false},
        {"Yes", true, {{QStringLiteral("Save changes to"), Answer::Yes}}, true, true},
        {"Yes, then Save As cancelled", false,
         {{QStringLiteral("Save changes to  Untitled.mnu"), Answer::Yes}, {QStringLiteral("save"), std::nullopt}}, false, false},
    };
    const QString file = QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU");
    const QByteArray hostMenu = bytesOf(file);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Restores the host's menu, as the Yes row writes "&Changed" into it and the check on the
        // written bytes would then be wrong for the row after it.
        put(QStringLiteral("TC\\Language\\WCMD_ENG.MNU"), hostMenu);
        frmMain& frm = start();
        if (!row.hasFile) {
            frm.mnuFileNew_Click();
        }
        // An edit: the first menu renamed.
        platform::ui::Node first = frm.Document->mtvRootNode->childNodes().at(1);
        first->setText(QStringLiteral("&Changed"));
        frm.Document->mblnDocumentChanged = true;
        for (const auto& [text, answer] : row.dialogs) {
            if (text == QLatin1String("save"))
                script.expectSave(std::nullopt);
            else
                script.expectMessage(text, *answer);
        }
        EXPECT_EQ(run->close(), row.closes);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(bytesOf(file).contains("&Changed"), row.written && row.hasFile);
        if (!row.closes) {
            EXPECT_TRUE(frm.isVisible());
            EXPECT_TRUE(frm.Document->mblnDocumentChanged);
            // The window is still open with unsaved changes. Without this, stop() would bring up
            // the question again with no answer queued.
            frm.Document->mblnDocumentChanged = false;
        }
        stop();
    }
}

TEST_F(DruskWindowTest, TheUtf8WarningCancelledWritesNothing)
{
    frmMain& frm = start();
    const QString file = QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU");
    const QByteArray before = bytesOf(file);
    frm.Document->mtvRootNode->childNodes().at(1)->setText(QStringLiteral("&Changed"));
    frm.Document->mblnDocumentChanged = true;
    // Set by hand, although the file was opened without UTF-8, to bring up the warning that is
    // shown before such a save.
    gblnUseUtf8 = true;
    script.expectMessage(QStringLiteral("This file is UTF-8 encoded"), Answer::Cancel);
    EXPECT_FALSE(frm.mnuFileSave_Click());
    // Guards the two reads of messages()[0] below, and shows that the cancelled save brought up no
    // second message.
    ASSERT_EQ(script.messages().size(), 1u);
    EXPECT_TRUE(script.messages()[0].text.startsWith(file));
    EXPECT_EQ(script.messages()[0].defaultButton, 2);
    EXPECT_EQ(bytesOf(file), before);
    EXPECT_TRUE(frm.Document->mblnDocumentChanged);
    // Both are put back: the flag so that closing does not ask, and gblnUseUtf8 because it is a
    // global and not part of the window.
    frm.Document->mblnDocumentChanged = false;
    gblnUseUtf8 = false;
}

TEST_F(DruskWindowTest, SaveAndRestartClosesTheHostWritesAndStartsItAgain)
{
    put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
    ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Common"), QStringLiteral("TCRestartDelay"), QStringLiteral("100"),
                                    SuiteSettingsFile));
    orvane::test::FakeHost host{sandbox};
    // The host has to be running beforehand, so that the restart has something to close.
    ASSERT_TRUE(host.runAsUser());
    frmMain& frm = start();
    frm.Document->mtvRootNode->childNodes().at(1)->setText(QStringLiteral("&Changed"));
    frm.Document->mblnDocumentChanged = true;
    host.recordNextStart(QStringLiteral("restart"));
    frm.mnuFileSavenRestartTC_Click();
    EXPECT_TRUE(bytesOf(QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU")).contains("&Changed"));
    const auto arguments = host.recorded(QStringLiteral("restart"));
    // The optional is empty if no start was recorded. Checking it first keeps the comparison below
    // from dereferencing nothing.
    ASSERT_TRUE(arguments.has_value());
    // The restarted host is told which settings file to use, the one it had before.
    EXPECT_EQ(*arguments, QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini")});
    EXPECT_TRUE(host.isRunning());
    EXPECT_EQ(AlwaysRestartTC, 0); // for the one save only
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
}

TEST_F(DruskWindowTest, AFailedWriteKeepsTheDocumentAsItWas)
{
    put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
    ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Common"), QStringLiteral("TCRestartDelay"), QStringLiteral("100"),
                                    SuiteSettingsFile));
    orvane::test::FakeHost host{sandbox};
    const QString file = QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU");
    enum class How { Save, SaveAs, SaveAndRestart };
    for (const How how : {How::Save, How::SaveAs, How::SaveAndRestart}) {
        SCOPED_TRACE(int(how));
        if (how == How::SaveAndRestart) {
            ASSERT_TRUE(host.runAsUser());
        }
        frmMain& frm = start();
        const QByteArray before = bytesOf(file);
        const QString title = frm.windowTitle();
        frm.Document->mtvRootNode->childNodes().at(1)->setText(QStringLiteral("&Changed"));
        frm.Document->mblnDocumentChanged = true;
        if (how == How::SaveAs)
            script.expectSave(QStringLiteral("C:\\Menus\\other.mnu"));
        script.expectMessage(QStringLiteral("Cannot save the file"), Answer::OK);
        // Settings still waiting to be written go out first. The failure armed in the next line
        // hits the next atomic write, which has to be that of the menu and not that of the
        // settings file.
        ASSERT_TRUE(platform::profile::flushAll().has_value());
        // An atomic write puts the new content into a separate file and then renames it over the
        // old one. Failing at the rename is the last moment possible: the new content has been
        // written, and the old file still has to be intact.
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        if (how == How::Save)
            EXPECT_FALSE(frm.mnuFileSave_Click());
        else if (how == How::SaveAs)
            EXPECT_FALSE(frm.mnuFileSaveAs_Click());
        else
            frm.mnuFileSavenRestartTC_Click();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(bytesOf(file), before);
        EXPECT_FALSE(sandbox.readFile(QStringLiteral("c/Menus/other.mnu")).size() > 0);
        EXPECT_TRUE(frm.Document->mblnDocumentChanged);
        EXPECT_EQ(frm.gstrCurrentFile.toUpper(), file.toUpper());
        EXPECT_EQ(frm.windowTitle(), title);
        // A failed save must not reach the recent files either, not even the name chosen in Save
        // As.
        EXPECT_TRUE(IsDataNotFound(frm.RecentFiles->ListItems(1)));
        if (how == How::SaveAndRestart) {
            // The host was closed for the save, or was about to be, and has to be running at the
            // end although the save failed.
            EXPECT_TRUE(host.isRunning());
        }
        // Closing now asks, and a failed save keeps the window open.
        script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
        stop();
    }
}

TEST_F(DruskWindowTest, AReadThatFailsOrIsCancelledLeavesANewDocument)
{
    frmMain& frm = start();
    // NONSENSE is no menu statement. It stands inside a popup, so part of the tree has been built
    // when the message comes up; Cancel then has to discard it and leave a new document, not go
    // back to the host's menu.
    const QString bad = put(QStringLiteral("Menus\\bad.mnu"), "POPUP \"&A\"\r\nNONSENSE\r\nEND_POPUP\r\n");
    script.expectOpen(bad).expectMessage(QStringLiteral("Invalid menu file format!"), Answer::Cancel);
    frm.mnuFileOpen_Click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(frm.gstrCurrentFile, QStringLiteral("Untitled.mnu"));
    EXPECT_FALSE(frm.Document->mblnDocumentHasFile);
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
    EXPECT_TRUE(IsDataNotFound(frm.RecentFiles->ListItems(1)));
    // Save now asks for a name: "Untitled.mnu" is never written as it is.
    script.expectSave(std::nullopt);
    // False because the dialog was cancelled. The check below makes sure that the name
    // "Untitled.mnu" was not used as a path beside the host.
    EXPECT_FALSE(frm.mnuFileSave_Click());
    EXPECT_TRUE(bytesOf(QStringLiteral("C:\\TC\\Untitled.mnu")).isEmpty());
}

TEST_F(DruskWindowTest, TheViewToggles)
{
    frmMain& frm = start();
    // The tree above the lists at first; Vertical Panels puts them side by side and back.
    EXPECT_FALSE(frm.mnuViewVerticalPanels->isChecked());
    // Panes side by side start at the same height, while stacked ones differ in their top edge.
    auto sideBySide = [&] { return frm.TreeView1->geometry().top() == frm.picSpliterContainer2->geometry().top(); };
    EXPECT_FALSE(sideBySide());
    frm.mnuViewVerticalPanels_Click();
    EXPECT_TRUE(frm.mnuViewVerticalPanels->isChecked());
    EXPECT_TRUE(sideBySide());
    EXPECT_EQ(VerticalPanels, 1);

    // Swapped, then the command list hidden: the left pane goes, and the
    // items that act on the lists are disabled with button o released.
    frm.mnuViewSwapPanels_Click();
    EXPECT_TRUE(frm.cSp->Swapped);
    EXPECT_EQ(SwapPanel, 1);
    // The lists' container is now to the left of the tree. That is why hiding the command list
    // below empties the left pane, where without the swap it would be the right one.
    EXPECT_LT(frm.picSpliterContainer2->geometry().left(), frm.TreeView1->geometry().left());
    frm.mnuViewShowCommandList_Click();
    EXPECT_FALSE(frm.cSp->LeftPanelVisible());
    EXPECT_TRUE(frm.cSp->RightPanelVisible());
    EXPECT_FALSE(frm.picSpliterContainer2->isVisible());
    EXPECT_FALSE(frm.Toolbar1->button(QStringLiteral("o"))->value());
    EXPECT_FALSE(frm.mnuViewVerticalPanels->isEnabled());
    EXPECT_FALSE(frm.mnuViewSwapPanels->isEnabled());
    EXPECT_FALSE(frm.mnuViewShowCategoryList->isEnabled());
    frm.mnuViewShowCommandList_Click();
    EXPECT_TRUE(frm.picSpliterContainer2->isVisible());
    EXPECT_TRUE(frm.Toolbar1->button(QStringLiteral("o"))->value());
    EXPECT_TRUE(frm.mnuViewSwapPanels->isEnabled());

    // The category list hidden with a category chosen: every command shows again.
    frm.ListView2_ItemClick(frm.ListView2->findItem(QStringLiteral("Network")));
    // Holds the text for the Network category. It stays on show although the list goes back to the
    // full set of commands.
    const QString status = frm.StatusBar1->panel(2)->text();
    frm.mnuViewShowCategoryList_Click();
    EXPECT_FALSE(frm.ListView2->isVisible());
    EXPECT_TRUE(frm.ListView2->item(1)->selected());
    EXPECT_TRUE(frm.ListView1->findItem(QStringLiteral("cm_PackFiles"), 1));
    EXPECT_EQ(frm.StatusBar1->panel(2)->text(), status); // ShowAllCategory leaves the status bar
    // The progress window's ShowControls keeps a hidden category list hidden.
    frm.ShowControls(false);
    EXPECT_FALSE(frm.TreeView1->isVisible());
    frm.ShowControls(true);
    EXPECT_TRUE(frm.TreeView1->isVisible());
    EXPECT_FALSE(frm.ListView2->isVisible());

    frm.mnuViewToolbar_Click();
    frm.mnuViewStatusBar_Click();
    EXPECT_FALSE(frm.Toolbar1->isVisible());
    EXPECT_FALSE(frm.StatusBar1->isVisible());
    EXPECT_FALSE(frm.mnuViewToolbar->isChecked());
    // The globals have to follow the toggles as well as the widgets.
    EXPECT_EQ(ToolbarVisible, 0);
    EXPECT_EQ(StatusBarVisible, 0);
}

} // namespace
} // namespace drusk::test
