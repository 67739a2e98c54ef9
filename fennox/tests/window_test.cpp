/*
 * Checks the main window as a whole: what it loads at start, how its view state survives closing,
 * and whether its texts and columns come out right. Tests prepare files or settings in the
 * sandbox, call start() and then fetch the window. A pointer from window() is good until stop(),
 * so the test that starts twice fetches it twice. Row and column checks go through ListView1,
 * whose seventh column is a hidden sort key. Some handlers are called directly where a test needs
 * their effect at once.
 */
#include "fennox/tests/FennoxFixture.h"

#include "common/cSplitter.h"
#include "common/tests/printers.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "platform/icons/resourcewriter.h"
#include "fennox/ctlIcons.h"
#include "fennox/frmExportToClipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"

#include <QAction>
#include <QDialog>
#include <QDirIterator>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>

namespace {

using namespace orvane::test;

// A host icon library of count one-coloured icons (platform resource writer).
QByteArray Library(int count)
{
    // Images and their group directories go into one list. In a Windows library an icon's images
    // are resources of type 3, and type 14 ties the sizes of one icon together.
    QList<platform::PeResource> resources;
    for (int n = 0; n < count; ++n) {
        QList<platform::GroupIconImage> images;
        for (int side : {32, 16}) {
            QImage image(side, side, QImage::Format_ARGB32);
            // Hues lie 50 degrees apart so that the icons can be told from each other. They must
            // stay below 360, which holds for a count of up to 8.
            image.fill(QColor::fromHsv(n * 50, 255, 200));
            // Gives each image an id of its own: icon 0 gets 1000 and 1001, icon 1 gets 1002 and
            // 1003, the even id being the 32-pixel image.
            const quint16 id = quint16(1000 + n * 2 + (side == 16 ? 1 : 0));
            const QByteArray dib = platform::encodeDib32(image);
            resources.append({3, QString(), id, 0x409, dib});
            images.append({id, dib, side, side, 32});
        }
        // Groups are numbered from 1 and refer to the images by the ids given above.
        resources.append({14, QString(), quint16(n + 1), 0x409, platform::groupIconDirectory(images)});
    }
    return platform::writePeResourceLibrary(resources, false);
}

// Unlike FennoxToolbar this fixture doesn't start the program, so a test can put its files in
// place beforehand.
class FennoxWindow : public FennoxFixture {};

TEST_F(FennoxWindow, OpensTheHostFileAtFirstActivationWithItsCommandsInColour)
{
    // Both files must exist before start(), as the icons are taken while the window loads. The
    // mapping gives command 303, which is cm_SrcTree here, the library's icon 1.
    put(QStringLiteral("TC\\WCMICONS.DLL"), Library(3));
    put(QStringLiteral("TC\\WCMICONS.INC"), "[mappings]\r\n303=1\r\n");
    start();
    fennox::frmMain* w = window();
    EXPECT_EQ(WincmdIni, QStringLiteral("C:\\TC\\wincmd.ini"));
    // The suite's form of the title: "Orvane TC Fennox 1.00 - file".
    EXPECT_TRUE(w->windowTitle().startsWith(QStringLiteral("Orvane TC Fennox 1."))) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->windowTitle().endsWith(QStringLiteral(" - C:\\TC\\wincmd.ini"))) << w->windowTitle().toStdString();
    // Loading has to be finished and must not count as an edit, so the document is still
    // unchanged.
    EXPECT_TRUE(w->LoadComplete());
    EXPECT_FALSE(w->DocumentChanged());
    EXPECT_TRUE(w->mnuFileSave->isEnabled());

    QStringList categories;
    for (const platform::ui::Item& row : w->ListView2->items())
        categories << row->text();
    EXPECT_EQ(categories, (QStringList{"All", "File", "View", "Selection", "Commands", "Network", "Configuration", "Help",
                                       "Usercmd.ini", "WCMD_ENG.ini"}));
    EXPECT_EQ(w->ListView2->selectedItem(), w->ListView2->item(1));
    EXPECT_EQ(w->mnuCategoryListItems1->count(), 9);

    // Category rows in bold comment colour; commands by their hotkey state.
    const platform::ui::Item file = w->ListView1->findItem(QStringLiteral("File"));
    ASSERT_TRUE(file);
    EXPECT_EQ(file->tag().toString(), QStringLiteral("ci"));
    EXPECT_TRUE(file->bold());
    EXPECT_EQ(file->foreColor(), QColor(0, 128, 0));
    EXPECT_EQ(file->smallIcon().toString(), QStringLiteral("a1"));
    const platform::ui::Item tree = rowOf(QStringLiteral("cm_SrcTree"));
    // subItem counts from 0 behind the row's text, so subItem(3) is what column 4, Default Hotkey,
    // shows.
    EXPECT_EQ(tree->subItem(3), QStringLiteral("Ctrl + F8")); // from the default-hotkeys file
    EXPECT_EQ(tree->subItem(4), QStringLiteral("Ctrl + D"));  // from [Shortcuts]
    EXPECT_EQ(tree->foreColor(), QColor(0, 0, 192));
    EXPECT_EQ(tree->smallIcon().toString(), QStringLiteral("b1")); // the library's icon
    EXPECT_EQ(rowOf(QStringLiteral("em_notes"))->subItem(5), QStringLiteral("notes"));
    // Its default F2 is a user's hotkey of another command: red and bold.
    const platform::ui::Item reread = rowOf(QStringLiteral("cm_RereadSource"));
    // Two default hotkeys of one command are joined by the default MultiHotkeySeparator " = ". F2
    // alone is in conflict, yet the whole cell is marked.
    EXPECT_EQ(reread->subItem(3), QStringLiteral("Ctrl + R = F2"));
    EXPECT_EQ(reread->subItemForeColor(3), QColor(255, 0, 0));
    EXPECT_TRUE(reread->subItemBold(3));
    const platform::ui::Item split = rowOf(QStringLiteral("cm_SplitFile"));
    EXPECT_EQ(split->foreColor(), QColor(192, 192, 192));
    EXPECT_EQ(split->smallIcon().toString(), QStringLiteral("a3"));
    // The list draws from the control's own image list, so the "a" and "b" icon keys seen above
    // belong to the same list.
    EXPECT_EQ(w->ListView1->smallIcons(), w->ctlIcons1->ImageList);
    EXPECT_EQ(w->ctlIcons1->ImageList->count(), 6);

    // The first command is current; the start menu's hotkeys and the save mode.
    EXPECT_EQ(w->CurrentItem()->subItem(1), QStringLiteral("cm_SetAttrib"));
    EXPECT_EQ(w->StartMenuHotkeys[1].HotkeyText, QStringLiteral("Ctrl + Alt + F1"));
    EXPECT_EQ(w->StartMenuHotkeys[1].MenuTitle, QStringLiteral("Notes"));
    EXPECT_EQ(w->StartMenuHotkeys[13].KeyName, QStringLiteral("key4"));
    // The same value that Save Command As Text sets in the toolbar test.
    EXPECT_EQ(w->SaveMode, 1);
}

TEST_F(FennoxWindow, ViewStateIsStoredAtClosingAndRestored)
{
    // The last number of MainWindowPosition is the width in tenths of a twip. ColumnHeadersSize
    // gives two widths on purpose, so the other columns have to fall back to their defaults.
    putSettings("[Fennox]\r\nDefaultHotKeysDataFile=C:\\Program\\Data Files\\tc default hotkeys.hky\r\n"
                "MainWindowMaxmized=0\r\nMainWindowPosition=15000,30000,90000,150000\r\n"
                "ColumnHeadersSize=3000,2100\r\n");
    start();
    fennox::frmMain* w = window();
    EXPECT_FALSE(w->isMaximized());
    // At 15 twips per pixel this is 150000 / 10 / 15 = 1000 pixels.
    EXPECT_EQ(w->frameGeometry().width(), 150000 / 10 / TwipsPerPixelX);
    // Missing sizes leave their columns at the defaults.
    EXPECT_EQ(w->ListView1->columnWidthTwips(2), 2100);
    EXPECT_EQ(w->ListView1->columnWidthTwips(3), 1500);
    w->mnuViewSortList_Click();
    // The first click on column 2 sorts by it, the second reverses the order. That is why
    // SortOrder is stored as 1 and comes back as descending.
    w->ListView1_ColumnClick(2);
    w->ListView1_ColumnClick(2);
    w->ListView1->setColumnWidthTwips(1, 4500);
    w->ListView1->setColumnPosition(2, 1);
    // The sort-key column is dragged into view: a resize puts it back.
    w->ListView1->setColumnWidthPixels(7, 40);
    w->ListView1->setColumnPosition(7, 3);
    // These 10 pixels turn up again in the stored position: at 15 twips per pixel they add 10 * 15
    // * 10 = 1500, which makes the width 151500.
    w->resize(w->width() + 10, w->height());
    // Called by hand so that the checks don't depend on when the resize event arrives.
    w->Form_Resize();
    EXPECT_EQ(w->ListView1->columnWidthPixels(7), 0);
    EXPECT_EQ(w->ListView1->columnPosition(7), 7);
    // Set while the category list is still shown; the position must be kept although the panel is
    // hidden right after.
    w->Splitter()->SetSplitPosition(2400);
    w->mnuViewShowCategoryList_Click();
    w->mnuViewToolbar_Click();
    // Closing writes the view state, so the stored values are checked after it. The old window
    // pointer must not be used from here on.
    stop();

    EXPECT_EQ(stored("Fennox", "SortedList"), "1");
    EXPECT_EQ(stored("Fennox", "SortedColumn"), "2");
    EXPECT_EQ(stored("Fennox", "SortOrder"), "1");
    EXPECT_EQ(stored("Fennox", "CategoryListVisible"), "0");
    EXPECT_EQ(stored("Fennox", "SplitPosition2"), "2400");
    EXPECT_EQ(stored("Fennox", "ToolbarVisible"), "0");
    EXPECT_EQ(stored("Fennox", "ColumnHeadersPosition"), "2,1,3,4,5,6");
    // The widths as set, or grown by the window's 10 pixels in their proportions.
    const QStringList sizes = stored("Fennox", "ColumnHeadersSize").split(QLatin1Char(','));
    ASSERT_EQ(sizes.size(), 6);
    EXPECT_GE(sizes[0].toDouble(), 4500);
    // Compares proportions instead of widths, because the resize may have spread the extra pixels:
    // 4500 / 2100 is about 2.14 and 2100 / 1500 is 1.4.
    EXPECT_NEAR(sizes[0].toDouble() / sizes[1].toDouble(), 4500.0 / 2100, 0.05);
    EXPECT_NEAR(sizes[1].toDouble() / sizes[2].toDouble(), 2100.0 / 1500, 0.05);
    EXPECT_EQ(stored("Fennox", "MainWindowMaxmized"), "0");
    // The window was made 10 pixels wider.
    EXPECT_EQ(stored("Fennox", "MainWindowPosition"), QStringLiteral("15000,30000,90000,%1").arg(150000 + 10 * TwipsPerPixelX * 10));

    // The second start has nothing but the stored settings to restore the view from.
    start();
    w = window();
    EXPECT_TRUE(w->ListView1->sorted());
    // sortKey counts from 0, while the stored SortedColumn counts from 1: column 2 is key 1.
    EXPECT_EQ(w->ListView1->sortKey(), 1);
    EXPECT_EQ(w->ListView1->sortOrder(), Qt::DescendingOrder);
    EXPECT_EQ(w->ListView1->columnPosition(2), 1);
    // Without the category list the list is wider: its columns share the
    // room in the proportions they were stored in.
    EXPECT_GE(w->ListView1->columnWidthTwips(1), 4500);
    EXPECT_NEAR(w->ListView1->columnWidthTwips(1) / w->ListView1->columnWidthTwips(2), 4500.0 / 2100, 0.05);
    EXPECT_EQ(w->Splitter()->SplitPosition(), 2400);
    EXPECT_FALSE(w->Splitter()->LeftPanelVisible());
    EXPECT_FALSE(w->mnuViewShowCategoryList->isChecked());
    EXPECT_FALSE(w->Toolbar1->isVisible());
    EXPECT_FALSE(w->mnuViewToolbar->isChecked());
    EXPECT_EQ(w->ListView1->columnWidthPixels(7), 0);
    EXPECT_EQ(w->frameGeometry().width(), 150000 / 10 / TwipsPerPixelX + 10);
}

TEST_F(FennoxWindow, EveryTextIdTheWindowUsesHasItsText)
{
    start();
    fennox::frmMain* w = window();
    QList<int> ids;
    // Tags of controls and menu items.
    for (QObject* object : w->findChildren<QObject*>()) {
        const QString name = object->objectName();
        // The category pop-up's items carry catalogue rows, not text ids.
        if (name.isEmpty() || name.startsWith(QStringLiteral("qt_")) || name == QLatin1String("mnuCategoryListItems1"))
            continue;
        // Tags may hold other text as well, so one counts as a text id only if it is a whole
        // number above 0.
        bool ok = false;
        const int id = platform::ui::tag(object).toString().toInt(&ok);
        if (ok && id > 0)
            ids << id;
    }
    // The toolbar's buttons are reached by index, counted from 1. A tag that is no number turns
    // into 0 and is skipped.
    for (int i = 1; i <= w->Toolbar1->count(); ++i)
        if (const int id = w->Toolbar1->button(i)->tag().toString().toInt(); id > 0)
            ids << id;
    // Guards the test itself: if the walk found next to nothing, the loop over the ids would pass
    // without checking much.
    EXPECT_GT(ids.size(), 25);
    for (const FindServices::Column& column : w->FindColumns())
        ids << column.lngTextId;
    // Every id the program's code asks for.
    const QString source = QStringLiteral(ORVANE_SOURCE_TREE) + QStringLiteral("/fennox");
    // Finds an id in two forms. GetResourceString(3220) fills the first group; a table row
    // beginning {3200, QStringLiteral fills the second, which takes three or four digits.
    const QRegularExpression asked(QStringLiteral("GetResourceString\\((\\d+)\\)|\\{(\\d{3,4}), (QStringLiteral|&)"));
    // The iterator doesn't go into subfolders, so the sources under fennox/tests aren't searched.
    for (QDirIterator it(source, {QStringLiteral("*.cpp")}); it.hasNext();) {
        QFile file(it.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        for (auto match = asked.globalMatch(text); match.hasNext();) {
            const auto m = match.next();
            // One of the two groups is filled per match, so an empty first group means that the id
            // is in the second.
            ids << (m.captured(1).isEmpty() ? m.captured(2) : m.captured(1)).toInt();
        }
    }
    ids << 3000 << 3001 << 3002 << 3003 << 3004 << 3005 << 3200 << 3201 << 3221 << 3220; // save modes, columns
    // Here fennox is an object of the fixture and not the namespace. Ids found more than once are
    // simply checked again, and the id is printed on failure.
    for (const int id : ids)
        EXPECT_FALSE(fennox.GetDefaultString(id).isEmpty()) << id;
    // And the window shows them: menus, columns, tooltips.
    EXPECT_EQ(w->mnuFile->title(), QStringLiteral("&File"));
    // The "&" is part of the expected text: it stands before the letter that serves as the
    // mnemonic, even within a word.
    EXPECT_EQ(w->mnuViewShowCategoryList->text(), QStringLiteral("Cate&gory List"));
    EXPECT_EQ(w->ListView1->columnText(4), QStringLiteral("Default Hotkey"));
    EXPECT_EQ(w->Toolbar1->button(QStringLiteral("g"))->toolTipText(), QStringLiteral("Find..."));
    EXPECT_EQ(w->Toolbar1->button(QStringLiteral("b"))->toolTipText(), QStringLiteral("Save Command As Text"));
    EXPECT_EQ(w->Toolbar1->button(QStringLiteral("b"))->menuEntry(5).text, QStringLiteral("Save and Restart Total &Commander"));
}

} // namespace

namespace {

using namespace orvane::test;

// Labels of a window that would show a mnemonic's "&" as a character: a
// label shows it underlined only when it has a buddy to give the focus to.
QStringList LabelsShowingAmpersand(const QWidget& window)
{
    QStringList found;
    for (const QLabel* label : window.findChildren<QLabel*>()) {
        // Doubled ampersands are taken out first, so "A && B" isn't reported while "&Name" without
        // a buddy is. This works on a copy, as remove() changes the string in place.
        const QString text = QString(label->text()).remove(QStringLiteral("&&"));
        if (text.contains(QLatin1Char('&')) && !label->buddy())
            found << label->objectName() + QStringLiteral(": ") + label->text();
    }
    return found;
}

TEST_F(FennoxWindow, NoLabelOfAnyWindowShowsAnAmpersand)
{
    start();
    fennox::frmMain* w = window();
    EXPECT_EQ(LabelsShowingAmpersand(*w), QStringList());
    platform::ui::ScriptedResponder script;
    // The dialogs are queued in the order in which they are triggered below. The name is captured
    // by value because the lambda runs after this loop has ended.
    for (const char* dialog : {"frmOptions", "frmExportToMainMenu"})
        script.expectDialog(QString::fromLatin1(dialog), [dialog](QDialog& d) {
            EXPECT_EQ(LabelsShowingAmpersand(d), QStringList()) << dialog;
            d.reject();
        });
    w->mnuViewOptions->trigger();
    w->mnuFileExportToMainMenu->trigger();
    EXPECT_EQ(script.pending(), 0);
    // The export list isn't scripted: it stays open as a window of its own and is fetched through
    // ExportListWindow(), which must not be null before it is dereferenced.
    w->mnuFileExportToClipboard->trigger();
    ASSERT_NE(w->ExportListWindow(), nullptr);
    EXPECT_EQ(LabelsShowingAmpersand(*w->ExportListWindow()), QStringList());
}

} // namespace

namespace {

using namespace orvane::test;

// Adds up the six columns a user sees; the seventh holds the sort key and has no width to count.
int ColumnsWidth(const platform::ui::ModelListView& list)
{
    int total = 0;
    for (int c = 1; c <= 6; ++c)
        total += list.columnWidthPixels(c);
    return total;
}

// The command list's columns share the list's width: no description is cut
// while part of the list stays empty, at the default size and after the
// window grows.
TEST_F(FennoxWindow, TheColumnsShareTheListsWidth)
{
    start();
    fennox::frmMain* w = window();
    // Lets pending layout work finish, so that the widths measured next are the settled ones.
    QCoreApplication::processEvents();
    const int description = w->ListView1->columnWidthPixels(1);
    // One pixel of slack, because shares of the width are rounded to whole pixels.
    EXPECT_GE(ColumnsWidth(*w->ListView1), w->ListView1->viewport()->width() - 1);
    w->resize(w->width() + 300, w->height());
    // The second pass takes up events that were posted while the first was handling the resize.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_GE(ColumnsWidth(*w->ListView1), w->ListView1->viewport()->width() - 1);
    // The first column must get a part of the 300 new pixels; a full list alone would also be
    // reached by widening some other column.
    EXPECT_GT(w->ListView1->columnWidthPixels(1), description);
}

} // namespace
