/*
 * Drives the main window from start to close and checks what it shows and what it writes. The
 * tests start it through the fixture and then read its controls and public members directly.
 * Settings are changed through the global variables and take effect once ApplyFormLook runs; the
 * layout is recomputed by Form_Resize or by the view commands. A message box has to be announced
 * to the script before the step that brings it up, since that step needs the answer to go on.
 */
#include "velmot/tests/VelmotFixture.h"

#include "common/mSettings.h"
#include "platform/icons/iconfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QImage>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>

namespace {

using platform::ui::Answer;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

TEST_F(VelmotWindowTest, OpensTheHostsMainBarWithItsSubBarAndToolbar)
{
    putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nMainWindowPosition=1500,1500,90000,150000\r\n");
    frmMain& w = start();
    EXPECT_EQ(w.windowTitle().contains(QStringLiteral("default.bar")), true) << w.windowTitle().toStdString();
    EXPECT_TRUE(w.windowTitle().startsWith(QStringLiteral("Orvane TC Velmot")) || w.windowTitle().contains("Velmot"));
    ASSERT_TRUE(w.mtvRootNode);
    EXPECT_EQ(w.mtvRootNode->text(), QStringLiteral("Total Commander Main Button Bar"));
    // Entries without text, such as t1 and t5, stay in the list, so the count and the order of the
    // nodes are checked along with their captions.
    EXPECT_EQ(children(w.mtvRootNode),
              (QStringList{"t2:Brief view", "t2:Full view", "t1:", "t2:Search for files",
                           "t2:Edit the file under the cursor", "t3:Tools", "t5:", "t2:Notes", "t2:Command prompt"}));
    // tools.bar was read as a sub-bar when the root opened.
    const platform::ui::Node tools = w.mtvRootNode->childNodes().at(5);
    // childNodes() counts from 0, so at(5) is the sixth entry of the root, t3:Tools.
    EXPECT_EQ(children(tools), (QStringList{"t2:Compare folders", "t1:", "t2:Command prompt, maximised",
                                            "t2:Pack the selected files"}));
    EXPECT_TRUE(w.tlbButtonBarList->isVisible());
    // The first entry is selected on opening, not the root itself.
    EXPECT_EQ(w.mtvSelectedNode, w.mtvRootNode->child());
    // One preview button for each of the root's nine entries, those without text included.
    EXPECT_EQ(w.tlbPreview->count(), 9);
    // Reading the bars must not count as an edit: the change flag stays clear and Save stays
    // disabled.
    EXPECT_FALSE(w.mblnChanged);
    EXPECT_FALSE(w.mnuFileSave->isEnabled());
    for (QWidget* pane : {static_cast<QWidget*>(w.TreeView1), static_cast<QWidget*>(w.picBarFrame), w.Picture1,
                          w.picBarOptions}) {
        EXPECT_TRUE(pane->isVisible()) << pane->objectName().toStdString();
        // A pane can be visible and still be squeezed to nothing, so its height is checked as
        // well.
        EXPECT_GT(pane->height(), 20) << pane->objectName().toStdString();
    }

    // Thirteen buttons, each with its picture of the library, and the
    // save button's Save and Restart entry.
    QStringList keys;
    // Toolbar buttons count from 1. Separators are left out, so that the keys run from a to m
    // without gaps.
    for (int n = 1; n <= w.Toolbar1->count(); ++n)
        if (w.Toolbar1->button(n)->style() != platform::ui::ButtonStyle::Separator)
            keys << w.Toolbar1->button(n)->key();
    EXPECT_EQ(keys, (QStringList{"a", "b", "c", "d", "e", "f", "g", "h", "i", "j", "k", "l", "m"}));
    EXPECT_EQ(w.Toolbar1->button(QStringLiteral("g"))->toolTipText(), QStringLiteral("Find..."));
    platform::IconFile library;
    ASSERT_TRUE(library.open(QStringLiteral(ORVANE_TOOLBAR_ICON_LIBRARY_WINDOWS)));
    // The list counts from 0 and the pictures from 1, hence icons[k - 1] for picture k.
    const QStringList icons = frmMain::ToolbarIconList.split(',');
    ASSERT_EQ(icons.size(), 13);
    for (int k = 1; k <= 13; ++k) {
        // Both pictures are brought to the same format and size first, so that their pixels can be
        // compared as plain values.
        const QImage shown = w.ilsToolBar->picture(k).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage icon = library.image(icons[k - 1].toInt(), QSize(32, 32)).value().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(shown.size(), QSize(32, 32)) << k;
        // Where the library's icon is opaque, the picture is that icon.
        int opaque = 0, differing = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                if (qAlpha(icon.pixel(x, y)) == 255) {
                    ++opaque;
                    differing += shown.pixel(x, y) != icon.pixel(x, y) ? 1 : 0;
                }
        // Without this an icon with no opaque pixels would pass, as there would be nothing to
        // differ.
        EXPECT_GT(opaque, 20) << k;
        EXPECT_EQ(differing, 0) << k;
    }
    // Entry 6 counted from 0 is the seventh, the place that key g has among the keys above.
    EXPECT_EQ(icons.at(6), QStringLiteral("21"));
    const platform::ui::Button save = w.Toolbar1->button(QStringLiteral("b"));
    ASSERT_EQ(save->menuCount(), 1);
    EXPECT_EQ(save->menuEntry(1).key, QStringLiteral("sr"));
    EXPECT_EQ(save->menuEntry(1).text, QStringLiteral("Save and Restart Total &Commander"));

    w.Form_Resize();
    const QImage shot = w.grab().toImage();
    // Every third pixel is sampled in both directions. A window that was not painted would give a
    // handful of colours, far below 50.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 50);
    // The picture is saved only when the environment variable names a file; a normal run leaves
    // nothing behind.
    if (const QByteArray file = qgetenv("ORVANE_VELMOT_SCREENSHOT"); !file.isEmpty())
        shot.save(QString::fromLocal8Bit(file));
}

// Opens a bar named on the command line, then one that does not exist, where the window reports it
// and falls back to the default bar.
TEST_F(VelmotWindowTest, CommandLineBars)
{
    // The blank in the file name is on purpose: the path has to be quoted on the command line and
    // still arrive whole and without its quotes.
    put("Bars\\my bar.bar", "[Buttonbar]\r\nButtoncount=1\r\nbutton1=x.ico\r\ncmd1=cm_Exit\r\nmenu1=Leave\r\n");
    {
        // The inner block keeps this reference from being used after stop(), when a second window
        // is started.
        frmMain& w = start(QStringLiteral("\"C:\\Bars\\my bar.bar\""));
        EXPECT_EQ(children(w.mtvRootNode), QStringList{"t2:Leave"});
        EXPECT_EQ(w.Bars.mstrMainBarFile, QStringLiteral("C:\\Bars\\my bar.bar"));
        stop();
    }
    script.expectMessage(QStringLiteral("Cannot find this file C:\\Bars\\gone.bar\r\n\r\nPlease verify that the correct "
                                        "path and file name are given."),
                         Answer::OK);
    frmMain& w = start(QStringLiteral("C:\\Bars\\gone.bar"));
    EXPECT_EQ(w.Bars.mstrMainBarFile, QStringLiteral("C:\\TC\\default.bar"));
    EXPECT_EQ(w.mtvRootNode->children(), 9);
    // The first argument is taken and turned into a Windows path, the second is ignored; an empty
    // list gives an empty string.
    EXPECT_EQ(velmot::CommandLineDocument({"/tmp/x.bar", "ignored"}), platform::toWindowsPath("/tmp/x.bar"));
    EXPECT_EQ(velmot::CommandLineDocument({}), QString());
}

// The layout over window sizes and view switches.
TEST_F(VelmotWindowTest, LayoutFollowsSizeAndSwitches)
{
    frmMain& w = start();
    w.showNormal();
    w.resize(900, 700);
    w.Form_Resize();
    // The panes stack upwards from the bottom edge: Picture1 ends at the client height, the
    // preview frame ends where Picture1 begins, and the tree ends 2 pixels above the frame.
    const int client = w.centralWidget()->height();
    EXPECT_EQ(w.Picture1->y() + w.Picture1->height(), client);
    EXPECT_EQ(w.picBarFrame->y() + w.picBarFrame->height(), w.Picture1->y());
    EXPECT_EQ(w.TreeView1->y() + w.TreeView1->height(), w.picBarFrame->y() - 2);
    EXPECT_EQ(w.picBarOptions->x() + w.picBarOptions->width(), w.centralWidget()->width() - 4);
    // The right margin is 4 pixels and the gap between the two panes 5. With a central width of
    // 900 and an options pane of 300, Picture1 would be 900 - 4 - 300 - 5 = 591 wide.
    EXPECT_EQ(w.Picture1->width(), w.centralWidget()->width() - 4 - w.picBarOptions->width() - 5);
    EXPECT_EQ(w.HScroll1->x(), w.tlbButtonBarList->width() + 6);

    // Too low for the tree: its height stays, the other panes move.
    const int treeHeight = w.TreeView1->height();
    w.resize(900, 120);
    w.Form_Resize();
    EXPECT_EQ(w.TreeView1->height(), treeHeight);
    EXPECT_EQ(w.Picture1->y() + w.Picture1->height(), w.centralWidget()->height());

    // The appearance pane hidden: the properties pane takes the whole width.
    w.resize(900, 700);
    w.mnuViewShowBarOptions_Click();
    EXPECT_EQ(w.Picture1->width(), w.centralWidget()->width() - 4);
    // The bar-list button hidden: the scroll bar starts 3 pixels in.
    w.tlbButtonBarList->hide();
    // The button was hidden directly and not by a view command, so the frame is laid out by hand
    // before it is measured.
    w.LayoutPreviewFrame();
    EXPECT_EQ(w.HScroll1->x(), 3);
    EXPECT_EQ(w.HScroll1->width(), w.picPreview->width() - 6);

    // The tree hidden: a maximised window comes back to normal and no higher
    // than the toolbar, the preview and the pane.
    w.showMaximized();
    w.mnuViewShowTreeView_Click();
    EXPECT_FALSE(w.isMaximized());
    // The last term is what the window has outside its central widget, which stays the same
    // whatever the panes do.
    const int expected = w.Picture1->height() + w.picBarFrame->height() + (w.height() - w.centralWidget()->height());
    EXPECT_NEAR(w.height(), expected, 1); // the frame's pixels round
    // The tree is taken out of sight by its position, so the check goes by x and not by
    // isVisible().
    EXPECT_LT(w.TreeView1->x(), -1000);
    EXPECT_FALSE(w.mnuViewExpandAll->isEnabled());
    // The toolbar hidden as well: the height no longer counts it.
    const int withToolbar = w.height();
    w.mnuViewToolbar_Click();
    EXPECT_LT(w.height(), withToolbar);
    EXPECT_EQ(w.picBarFrame->y(), w.Picture1->y() - w.picBarFrame->height());
    w.mnuViewToolbar_Click();
    w.mnuViewShowTreeView_Click();
}

TEST_F(VelmotWindowTest, LookOfTreeAndFields)
{
    // The style is a sum: 2 to begin with, 1 more for icons and 4 more for lines. Icons and lines
    // together give 2 + 1 + 4 = 7.
    struct Row {
        int icons, lines, style;
    } rows[] = {{0, 0, 2}, {0, 1, 6}, {1, 0, 3}, {1, 1, 7}};
    frmMain& w = start();
    for (const Row& row : rows) {
        velmot::MenuTreeShowIcons = row.icons;
        velmot::MenuTreeShowLines = row.lines;
        w.ApplyFormLook();
        EXPECT_EQ(w.TreeView1->property("Style").toInt(), row.style) << row.icons << row.lines;
    }
    velmot::MenuTreeShowIcons = 5; // any other sum keeps the style
    w.ApplyFormLook();
    EXPECT_EQ(w.TreeView1->property("Style").toInt(), 7);
    velmot::MenuTreeShowIcons = 1;

    // Both settings are switched together, first on and then off, and the tree and the toolbar
    // have to follow in each direction.
    FixedBorders = 1;
    FlatUserInterface = 1;
    w.ApplyFormLook();
    EXPECT_EQ(w.TreeView1->frameShape(), QFrame::Box);
    EXPECT_EQ(w.TreeView1->frameShadow(), QFrame::Plain);
    EXPECT_EQ(w.Toolbar1->property("BorderStyle").toInt(), 0);
    EXPECT_EQ(w.Toolbar1->property("Appearance").toInt(), 1);
    FixedBorders = 0;
    FlatUserInterface = 0;
    w.ApplyFormLook();
    EXPECT_EQ(w.TreeView1->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(w.TreeView1->frameShadow(), QFrame::Sunken);
    EXPECT_EQ(w.Toolbar1->property("BorderStyle").toInt(), 1);
    EXPECT_EQ(w.Toolbar1->property("Appearance").toInt(), 0);
    FixedBorders = FlatUserInterface = 1;

    FontName = QStringLiteral("DejaVu Sans");
    FontSize = 12;
    FontStyle = 1;
    // With the switch off the command field keeps its plain 8 points while the tree takes the new
    // font; with it on the field follows.
    velmot::ApplyFontToCmdProperty = 0;
    w.ApplyFormLook();
    EXPECT_EQ(w.TreeView1->font().pointSize(), 12);
    EXPECT_TRUE(w.TreeView1->font().bold());
    EXPECT_EQ(w.txtCommand->font().pointSize(), 8);
    EXPECT_FALSE(w.txtCommand->font().bold());
    velmot::ApplyFontToCmdProperty = 1;
    w.ApplyFormLook();
    EXPECT_EQ(w.txtCommand->font().pointSize(), 12);
    FontSize = 10;
    FontStyle = 0;

    // Items whose picture is the broken link take its colour.
    velmot::BrokenLinkForeColor = 0x0000ff;
    const platform::ui::Node first = w.mtvRootNode->child();
    // i8 stands for the broken link here and i6 for some other picture, which must get the normal
    // text colour.
    first->setImage(QStringLiteral("i8"));
    first->next()->setImage(QStringLiteral("i6"));
    w.ApplyFormLook();
    EXPECT_EQ(first->foreColor(), QColor(255, 0, 0));
    EXPECT_EQ(first->next()->foreColor(), platform::ui::colorFromValue(ForegroundColor));
}

TEST_F(VelmotWindowTest, ClosingWritesOnlyThePlacementKeys)
{
    frmMain& w = start();
    // Writes still pending from the start are put on disk first; otherwise they would look as if
    // closing had made them.
    ASSERT_TRUE(platform::profile::flushAll().has_value());
    const QByteArray before = sandbox.readFile("c/Program/orvane tc editors.ini");
    (void)w;
    ASSERT_TRUE(run->close());
    const QByteArray after = sandbox.readFile("c/Program/orvane tc editors.ini");
    QStringList added;
    // A line with a changed value counts as added too. What is kept is the part before the equals
    // sign, so the check below goes by key name.
    for (const QByteArray& line : after.split('\n'))
        if (!before.contains(line.trimmed()))
            added << QString::fromLatin1(line.trimmed()).section('=', 0, 0);
    for (const QString& key : added)
        EXPECT_TRUE(key == "MainWindowPosition" || key == "MainWindowMaxmized" || key == "ToolbarVisible")
            << key.toStdString();
}

// Cancel has to leave the window open with its edit intact, and a later No has to close it.
TEST_F(VelmotWindowTest, CancelInTheCloseQuestionKeepsTheWindow)
{
    start();
    changeMainBar();
    script.expectMessage(QStringLiteral("Save changes to C:\\TC\\default.bar"), Answer::Cancel);
    EXPECT_FALSE(run->close());
    ASSERT_TRUE(run->mainWindow());
    EXPECT_TRUE(window().mblnChanged);
    // Ten entries instead of the nine read at the start: the change is still there after Cancel.
    EXPECT_EQ(window().mtvRootNode->children(), 10);
    script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
    EXPECT_TRUE(run->close());
}

} // namespace
