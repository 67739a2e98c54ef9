/*
 * Drives the main window over a small host ini and checks what its commands hand to the outside:
 * arguments for a started host, paths for the properties sheet, pictures and colours on the tree.
 * A typical test starts the program in one mode, selects an item by its caption, types over the
 * command fields and then triggers the action or calls its handler. Results are read from the
 * host's list of starts, from a replaced hook, from scripted dialogs or from the nodes themselves.
 * Program settings and the two tree colours are globals shared by the whole process, so the
 * fixture saves and restores them around each test.
 */
#include "qorrin/tests/QorrinFixture.h"
#include "qorrin/tests/QorrinTest.h"

#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "qorrin/mItemIcons.h"
#include "qorrin/mProgramSettings.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>

namespace {

using namespace orvane::test;
using platform::ui::Node;

// The captions carry the structure: "-Menu" and "-Inner" open submenus, "--" closes the innermost
// open one and a lone "-" is a separator. Menu therefore holds One, a separator, Two and Inner,
// while Inner holds I1 to I5. Broken has no cmd line on purpose. Item counts and captions in the
// tests below depend on this layout, so an added entry changes the expected totals.
const QByteArray kHostFile = "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\nLanguageIni=WCMD_ENG.LNG\r\n"
                             "[user]\r\n"
                             "menu1=Notes\r\ncmd1=notepad.exe\r\n"
                             "menu2=-Menu\r\n"
                             "menu3=One\r\ncmd3=a.exe\r\n"
                             "menu4=-\r\n"
                             "menu5=Two\r\ncmd5=cm_b\r\n"
                             "menu6=-Inner\r\n"
                             "menu7=I1\r\ncmd7=1.exe\r\nmenu8=I2\r\ncmd8=2.exe\r\nmenu9=I3\r\ncmd9=cm_3\r\n"
                             "menu10=I4\r\ncmd10=4.exe\r\nmenu11=I5\r\ncmd11=5.exe\r\n"
                             "menu12=--\r\n"
                             "menu13=--\r\n"
                             "menu14=-\r\n"
                             "menu15=Broken\r\n"
                             "[DirMenu]\r\n"
                             "menu1=Projects\r\ncmd1=cd C:\\Projects\r\npath1=d:\\work\r\n";

class QorrinPaneCommands : public QorrinFixture {
protected:
    void SetUp() override
    {
        // The base runs first, since put() needs the sandbox, and the globals are saved after it,
        // before a test can change them.
        QorrinFixture::SetUp();
        put(QStringLiteral("TC\\wincmd.ini"), kHostFile);
        m_saved = qorrin::Settings;
        m_colours = {ForegroundColor, BackgroundColor};
    }
    void TearDown() override
    {
        // The globals are put back last, so whatever the base teardown does to them is overwritten
        // as well.
        QorrinFixture::TearDown();
        qorrin::Settings = m_saved;
        std::tie(ForegroundColor, BackgroundColor) = m_colours;
    }
    // Returns the first node with this caption in the order of nodes(). Captions need not be
    // unique: the menu has two separators with the same text, and a search for it yields the
    // earlier one. A miss is recorded as a test failure and gives an empty node.
    Node item(const QString& caption) const
    {
        for (const Node& node : window()->TreeView1->nodes())
            if (node->text() == caption)
                return node;
        ADD_FAILURE() << "no item " << caption.toStdString();
        return {};
    }
    // Does by hand what a mouse click amounts to: the selection moves first, then the window's
    // click handler runs for the same node.
    void click(const QString& caption) const
    {
        const Node node = item(caption);
        window()->TreeView1->setSelectedItem(node);
        window()->NodeClick(node);
    }

private:
    qorrin::ProgramSettings m_saved;
    std::pair<int, int> m_colours;
};

// The side switch /L or /R ends up last, because the item's path is later appended to it: "/O /R
// /S" becomes "/O /S /R". Without a side, /L is added, so an empty setting gives "/L". The letters
// keep their case, a missing slash is supplied, and doubled slashes and blanks shrink to one. With
// both sides given, as in "/o /r /l", only one survives.
TEST(QorrinOpenInHost, SwitchesFromTheSetting)
{
    const std::pair<const char*, const char*> rows[] = {
        {"/O /S", "/O /S /L"}, {"/O /R /S", "/O /S /R"}, {"", "/L"}, {"/o /r /l", "/o /l"},
        {"  /T  //S /r", "/T /S /r"}, {"O /S", "/O /S /L"},
    };
    for (const auto& [setting, switches] : rows)
        EXPECT_EQ(qorrin::frmMain::BuildOpenInHostSwitches(QString::fromLatin1(setting)), QString::fromLatin1(switches))
            << setting;
}

// The host is started without a shell: each switch one argument, the last
// with the item's path, then the other panel with the target path.
TEST_F(QorrinPaneCommands, OpenInTCStartsTheHostWithTheItemsPath)
{
    // With launching off, a start is still entered in control().starts, which is where the program
    // and its arguments are checked.
    host.control().launch = false;
    struct Row {
        const char* mode;
        const char* setting;
        const char* command;
        const char* target;
        QStringList arguments; // empty: nothing started
    };
    // The path is taken out of the command: a leading cd or OpenBar, the parameters and the outer
    // quotes go, and %Commander_Path% is expanded. For "/O /S /R" with C:\Projects and target
    // d:\work, the last switch becomes "/R=C:\Projects" and the opposite side follows as
    // "/L=d:\work". Blanks inside a path stay, since each argument is passed whole.
    const Row rows[] = {
        {"/s", "/O /S", "cd c:\\tools", "", {"/O", "/S", "/L=c:\\tools", "/R="}},
        {"/d", "/O /S /R", "cd C:\\Projects", "d:\\work", {"/O", "/S", "/R=C:\\Projects", "/L=d:\\work"}},
        {"/d", "/O /S /R", "cd C:\\Projects", "\"d:\\my work\"", {"/O", "/S", "/R=C:\\Projects", "/L=d:\\my work"}},
        {"/s", "/O /S", "notepad.exe /a", "", {"/O", "/S", "/L=notepad.exe", "/R="}},
        {"/s", "", "\"C:\\Program Files\\x.exe\" /a", "", {"/L=C:\\Program Files\\x.exe", "/R="}},
        {"/s", "/O", "%Commander_Path%\\Totalcmd.exe", "", {"/O", "/L=C:\\TC\\Totalcmd.exe", "/R="}},
        {"/s", "/O", "OpenBar C:\\bars\\my.bar", "", {"/O", "/L=C:\\bars\\my.bar", "/R="}},
        // A quote inside would add switches of its own.
        {"/s", "/O", "C:\\a\"b", "", {}},
        {"/d", "/O /R", "cd C:\\x", "d:\\a\" /S", {}},
        {"/s", "/O", "  ", "", {"/O", "/L=", "/R="}}, // blanks are a command: the panel's path is empty
        {"/s", "/O", "", "", {}},
    };
    QString mode;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " " + row.command);
        // Restarts only when the mode differs from the previous row's. The mode starts out empty,
        // so the first row also gets a start.
        if (mode != QLatin1String(row.mode)) {
            stop();
            mode = QLatin1String(row.mode);
            start({mode});
        }
        // Asked for after the possible restart, so the pointer belongs to the running instance.
        qorrin::frmMain* w = window();
        click(mode == QLatin1String("/s") ? QStringLiteral("Notes") : QStringLiteral("Projects"));
        w->OpenInTCParam = QString::fromLatin1(row.setting);
        // The switches are built once and then kept. Without this line the row with an empty
        // setting, which follows "/O /S" in the same run, would still start with /O and /S.
        w->mstrOpenInHostSwitches.clear(); // as in a new run
        // Typed after the click, so that the row's text and not the selected item's own command is
        // what the action finds.
        w->txtCommand->setText(QString::fromLatin1(row.command));
        w->txtStartPath->setText(QString::fromLatin1(row.target));
        host.control().starts.clear();
        w->mnuEditOpenInTC->trigger();
        if (row.arguments.isEmpty()) {
            EXPECT_TRUE(host.control().starts.empty());
            continue;
        }
        ASSERT_EQ(host.control().starts.size(), 1u);
        EXPECT_EQ(host.control().starts[0].first.toLower(), "c:\\tc\\totalcmd.exe");
        EXPECT_EQ(host.control().starts[0].second, row.arguments);
    }
}

TEST_F(QorrinPaneCommands, OpenInTCKeepsItsSwitchesAndSkipsWhatIsNoCommand)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // Armed before the trigger, because the arguments are collected from the start itself and read
    // back under the same name.
    host.recordNextStart(QStringLiteral("open"));
    click(QStringLiteral("Notes"));
    w->txtCommand->setText(QStringLiteral("C:\\My Files\\a b.txt"));
    w->mnuEditOpenInTC->trigger();
    // The host program gets exactly these arguments.
    const std::optional<QStringList> got = host.recorded(QStringLiteral("open"));
    ASSERT_TRUE(got);
    EXPECT_EQ(*got, QStringList({"/O", "/S", "/L=C:\\My Files\\a b.txt", "/R="}));
    host.control().launch = false;
    // Fixed for the run, whatever the setting says later.
    w->OpenInTCParam = QStringLiteral("/R");
    host.control().starts.clear();
    w->mnuEditOpenInTC_Click();
    ASSERT_EQ(host.control().starts.size(), 1u);
    // A rebuild from "/R" would give only two arguments, with the path in the first, so the third
    // would be missing. value() then returns an empty string instead of reading past the end, and
    // the comparison fails cleanly.
    EXPECT_EQ(host.control().starts[0].second.value(2), "/L=C:\\My Files\\a b.txt");
    // A menu, a separator or an internal command starts nothing.
    host.control().starts.clear();
    click(QStringLiteral("Menu"));
    // The handler is called directly because trigger() does nothing on a disabled action, which
    // would leave the handler's own check untested.
    w->mnuEditOpenInTC_Click();
    click(QString(32, QLatin1Char('-')));
    w->mnuEditOpenInTC_Click();
    click(QStringLiteral("One"));
    // One still has the command a.exe. Its picture alone marks it as internal, and that is enough
    // to keep it from starting.
    item(QStringLiteral("One"))->setImage(qorrin::ImageInternalCommand);
    w->mnuEditOpenInTC_Click();
    EXPECT_TRUE(host.control().starts.empty());
}

TEST_F(QorrinPaneCommands, PropertiesCountOrShowTheFile)
{
    // Creates C:\Projects in the sandbox, which the two cd rows further down need as an existing
    // folder.
    sandbox.writeFile(QStringLiteral("c/Projects/.keep"), {});
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    std::vector<std::pair<QString, bool>> shown;
    // Replaces the call that would open the system's sheet and collects the path and the file flag
    // instead.
    w->PropertiesSheet = [&](const QString& path, bool isFile) { shown.emplace_back(path, isFile); };
    {
        platform::ui::ScriptedResponder script;
        // Only direct items count, and separators and submenus do not: Menu gives One and Two, not
        // Inner's five. The root gives Notes and Broken, so an item without a command is counted
        // too. The messages are expected in the order of the clicks below.
        script.expectMessage(QStringLiteral("2 Command(s) in [Menu] menu"), platform::ui::Answer::OK)
            .expectMessage(QStringLiteral("2 Command(s) in [Total Commander Start Menu] menu"), platform::ui::Answer::OK)
            .expectMessage(QStringLiteral("File not found."), platform::ui::Answer::OK)
            .expectMessage(QStringLiteral("File not found."), platform::ui::Answer::OK);
        click(QStringLiteral("Menu"));
        w->mnuEditProperties->trigger();
        click(w->Document()->mtvRootNode->text());
        w->mnuEditProperties->trigger();
        click(QStringLiteral("One")); // a.exe is nowhere
        w->mnuEditProperties->trigger();
        click(QStringLiteral("Broken")); // no command
        w->mnuEditProperties_Click();
    }
    // Neither the two counts nor the two missing files may reach the sheet.
    EXPECT_TRUE(shown.empty());
    // The flag is false for a folder and true for a file. Parameters such as "/x" and "/o" are cut
    // off before the path is looked up.
    const std::pair<const char*, std::pair<const char*, bool>> rows[] = {
        {"cd C:\\Projects", {"C:\\Projects", false}},
        {"cd c:\\projects /x", {"c:\\projects", false}},
        {"%Commander_Path%\\Totalcmd.exe /o", {"C:\\TC\\Totalcmd.exe", true}},
        {"Totalcmd.exe", {"C:\\TC\\Totalcmd.exe", true}}, // along the search folders
    };
    for (const auto& [command, expected] : rows) {
        click(QStringLiteral("Notes"));
        w->txtCommand->setText(QString::fromLatin1(command));
        shown.clear();
        w->mnuEditProperties->trigger();
        ASSERT_EQ(shown.size(), 1u) << command;
        EXPECT_EQ(shown[0].first.toLower(), QString::fromLatin1(expected.first).toLower()) << command;
        EXPECT_EQ(shown[0].second, expected.second) << command;
    }
}

// The icon button: with file icons off the command's kind decides; the
// same reference in another case changes nothing.
TEST_F(QorrinPaneCommands, TheIconButtonJudgesTheImageAgain)
{
    start({QStringLiteral("/e")});
    qorrin::frmMain* w = window();
    qorrin::Settings.ShowFileIcon = 0;
    // Eight icons, so the indexes 3 to 6 used in the rows all exist in the library.
    sandbox.writeFile(QStringLiteral("c/TC/wcmicons.dll"), qorrin::test::IconLibrary(8));
    const Node notes = item(QStringLiteral("em_notes"));
    click(QStringLiteral("em_notes"));
    // The reference before the first row has index 0, so that the row's index 3 counts as a
    // change.
    w->txtIconFile->setText(QStringLiteral("C:\\TC\\wcmicons.dll,0"));
    struct Row {
        const char* command;
        const char* chosen;
        const char* image;
    };
    // A cm_ command gives i5, a cd command i7 and anything else i6, including em_other. The order
    // matters: the last row repeats the reference of the row before it in another case, so its
    // image must stay i4 although cm_PackFiles would otherwise give i5.
    const Row rows[] = {
        {"cm_PackFiles", "C:\\TC\\wcmicons.dll,3", "i5"},
        {"cd C:\\Tools", "C:\\TC\\wcmicons.dll,4", "i7"},
        {"notepad.exe", "C:\\TC\\wcmicons.dll,5", "i6"},
        {"em_other", "C:\\TC\\wcmicons.dll,6", "i6"},
        {"cm_PackFiles", "c:\\tc\\WCMICONS.DLL,6", "i4"}, // the same reference: left as it was
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.command);
        // None of the changed rows expects i4, so finding it afterwards proves that the image was
        // not judged again.
        notes->setImage(QStringLiteral("i4"));
        w->txtCommand->setText(QString::fromLatin1(row.command));
        platform::ui::ScriptedResponder script;
        // The script writes the field as a choice in the dialog would and then closes it. The
        // dialog is rejected, yet the new reference still counts, so the outcome hangs on the
        // field's text and not on the dialog's result.
        script.expectDialog(QStringLiteral("frmChooseIcon"), [&](QDialog& dialog) {
            w->txtIconFile->setText(QString::fromLatin1(row.chosen));
            dialog.reject();
        });
        emit w->tlbBrowseForIcon->buttonClick(w->tlbBrowseForIcon->button(1));
        EXPECT_EQ(notes->image().toString(), row.image);
        // The item takes over the new spelling even in the last row, where the image is left
        // alone.
        EXPECT_EQ(w->Document()->MenuItems[size_t(w->mlngSelectedItemIndex)].Button, QString::fromLatin1(row.chosen));
    }
}

TEST_F(QorrinPaneCommands, TheTreesLook)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // The style from the two flags; any other sum keeps the last.
    struct Row {
        int icons, lines, style;
        bool pictures, treeLines;
    };
    // The style is 2, plus 1 for pictures and 4 for lines, so both flags give 7. The row with
    // icons at 2 must come last: it fits no known case and is expected to keep the 7 of the row
    // before it.
    const Row rows[] = {{0, 0, 2, false, false}, {0, 1, 6, false, true}, {1, 0, 3, true, false}, {1, 1, 7, true, true},
                        {2, 0, 7, true, true}};
    for (const Row& row : rows) {
        qorrin::Settings.MenuTreeShowIcons = row.icons;
        qorrin::Settings.MenuTreeShowLines = row.lines;
        w->ApplyFormLook();
        EXPECT_EQ(w->TreeView1->property("Style").toInt(), row.style) << row.icons << row.lines;
        EXPECT_EQ(w->TreeView1->iconSize().isEmpty(), !row.pictures) << row.icons << row.lines;
        EXPECT_EQ(w->TreeView1->linesVisible(), row.treeLines) << row.icons << row.lines;
    }
    // Colours and the separator caption, at once.
    const Node broken = item(QStringLiteral("Broken"));
    broken->setImage(qorrin::ImageBrokenLink);
    // Held as a node because the caption it is found by is replaced further down, after which a
    // search for the dashes would miss it.
    const Node separator = item(QString(32, QLatin1Char('-')));
    click(QStringLiteral("I3"));
    qorrin::Settings.SeparatorCaption = QStringLiteral("~~~~");
    // Colour values hold red in the lowest byte and blue in the highest. 0x0000ff is therefore
    // red, and 0x800000 comes out as QColor(0, 0, 128).
    qorrin::Settings.BrokenLinkForeColor = 0x0000ff;    // red
    qorrin::Settings.SeparatorLineForecolor = 0x00ff00; // green
    ForegroundColor = 0x800000;                          // navy
    BackgroundColor = 0xf0f0f0;
    w->ApplyFormLook();
    EXPECT_EQ(separator->text(), "~~~~");
    EXPECT_EQ(separator->foreColor(), QColor(0, 255, 0));
    EXPECT_EQ(broken->foreColor(), QColor(255, 0, 0));
    EXPECT_EQ(item(QStringLiteral("Two"))->foreColor(), QColor(0, 0, 128));
    EXPECT_EQ(item(QStringLiteral("Two"))->backColor(), QColor(240, 240, 240));
    const QColor current = platform::ui::colorFromValue(qorrin::Settings.CurrentMenuForecolor);
    EXPECT_EQ(item(QStringLiteral("I3"))->foreColor(), current);
    // The submenu that holds the selected item is coloured along with it.
    EXPECT_EQ(item(QStringLiteral("Inner"))->foreColor(), current);
    // A later click keeps the broken link's colour.
    click(QStringLiteral("Notes"));
    EXPECT_EQ(broken->foreColor(), QColor(255, 0, 0));
    // Once the selection has moved away, the item falls back to the general text colour set above.
    EXPECT_EQ(item(QStringLiteral("I3"))->foreColor(), QColor(0, 0, 128));
}

} // namespace

namespace {

// Started beside the suite's icon library: the toolbar, the mode box, the
// tree's pictures and the pane's buttons show.
TEST_F(QorrinPaneCommands, TheWindowBesideItsIconLibrary)
{
    // The build supplies the path with forward slashes, while the settings file takes a Windows
    // path, so it gets a drive and backslashes.
    const QString library = QStringLiteral("Z:") + QStringLiteral(ORVANE_TOOLBAR_ICON_LIBRARY).replace('/', '\\');
    putSettings(QByteArray("[Common]\r\nTCRestartDelay=20\r\nToolbarIconLib=") + library.toUtf8() + "\r\n");
    for (const char* mode : {"/s", "/e"}) {
        SCOPED_TRACE(mode);
        start({QString::fromLatin1(mode)});
        qorrin::frmMain* w = window();
        w->resize(640, 480);
        w->show();
        // Lets the pending show and layout events run, since positions read before that would not
        // be the final ones.
        QCoreApplication::processEvents();
        // The mode box after the last button, on the toolbar.
        int lastRight = 0;
        // Buttons are numbered from 1. Hidden ones are passed over, because their rectangles say
        // nothing about where the visible row ends.
        for (int i = 1; i <= w->Toolbar1->count(); ++i)
            if (w->Toolbar1->button(i)->visible())
                lastRight = std::max(lastRight, w->Toolbar1->button(i)->rect().right());
        EXPECT_TRUE(w->cboProgramMode->isVisible());
        EXPECT_GT(w->cboProgramMode->x(), lastRight);
        EXPECT_LT(w->cboProgramMode->x(), w->Toolbar1->width());
        // The command field's three buttons all within their strip.
        for (int i = 1; i <= 3; ++i) {
            const QRect r = w->Toolbar2->button(i)->rect();
            EXPECT_GT(r.width(), 0) << i;
            EXPECT_LE(r.right(), w->Toolbar2->width()) << i;
        }
        // The tree's pictures come from the library: drawn, not blank.
        const QImage menu = w->ItemIcons->ilsTreeView->picture(QStringLiteral("i2")).toImage();
        int drawn = 0;
        for (int y = 0; y < menu.height(); ++y)
            for (int x = 0; x < menu.width(); ++x)
                drawn += qAlpha(menu.pixel(x, y)) > 0;
        EXPECT_GT(drawn, 10);
        // Saves a picture of the window only when the variable names a folder. Skipping the slash
        // of the mode turns "/s" into qorrins.png.
        if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty())
            w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/qorrin%1.png").arg(QLatin1String(mode + 1)), "PNG");
        stop();
    }
}

} // namespace
