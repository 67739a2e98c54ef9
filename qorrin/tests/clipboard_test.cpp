/*
 * Exercises how menu commands travel through the clipboard as button text and how menus are
 * sorted. The conversion tests pass records to ComposeButtonText, and text to SplitButtonText and
 * then ApplyButtonLines, without using the menus. The clipboard and sort tests trigger the
 * window's Edit actions and then read back the tree, the selected record, the clipboard and the
 * changed flags. Files a test needs are written before startIn, and select sets the item that the
 * next action works on.
 */
#include "qorrin/tests/EditFixture.h"

#include "platform/ui/testing/scripted_responder.h"
#include "qorrin/mClipboard.h"

#include <QMenu>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::Node;
using platform::ui::ScriptedResponder;

// The text of eight lines as the host writes them.
QString ButtonText(const QStringList& lines)
{
    // join puts line ends only between the lines, so the last one is added here; a missing final
    // line end changes what a paste reads.
    return lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
}

class QorrinButtonText : public QorrinEditFixture {};

TEST_F(QorrinButtonText, CopiedLinesPerMode)
{
    startIn(1); // the program's absent value
    const QString absent = DataNotFoundString;
    // The arguments follow their own order, not that of the text: button is sixth here but becomes
    // the third line.
    auto make = [&](QString cmd, QString param, QString path, QString iconic, QString menu, QString button, QString caption) {
        qorrin::MenuItemRecord r;
        r.Cmd = cmd, r.Param = param, r.Path = path, r.Iconic = iconic, r.Menu = menu, r.Button = button, r.Caption = caption;
        return r;
    };
    struct Case {
        const char* name;
        int mode;
        qorrin::MenuItemRecord record;
        // Command, parameters, icon, tooltip, path and Iconic value; the loop adds the marker
        // before them and the closing -1.
        QStringList lines; // 1 to 6
    };
    // Without a Button value the third line is derived: a cd command gets the host program's icon,
    // "C:\bin\tool.exe /a /b" loses its switches, and cm_Pack gets nothing. The fourth line is the
    // shown caption in modes 1 and 2. Mode 3 uses Menu instead, and only a tooltip that is present
    // but empty falls back to the record's Caption, em_pack.
    const Case cases[] = {
        {"folder link", 1, make("cd C:\\Zulu", absent, "C:\\Zulu", "1", absent, absent, "Zulu"),
         {"cd C:\\Zulu", "", "%Commander_Path%\\Totalcmd.exe,1", "shown caption", "C:\\Zulu", "1"}},
        {"program with switches", 2, make("C:\\bin\\tool.exe /a /b", "%P", absent, "-1", absent, absent, "x"),
         {"C:\\bin\\tool.exe /a /b", "%P", "C:\\bin\\tool.exe", "shown caption", "", "-1"}},
        {"no command", 1, make(absent, absent, absent, absent, absent, absent, "x"), {"", "", "", "shown caption", "", ""}},
        {"extended, tooltip", 3, make("cm_Pack", absent, absent, absent, "Pack it", "wcmicons.dll,5", "em_pack"),
         {"cm_Pack", "", "wcmicons.dll,5", "Pack it", "", ""}},
        {"extended, empty tooltip", 3, make("cm_Pack", absent, absent, absent, "", absent, "em_pack"),
         {"cm_Pack", "", "", "em_pack", "", ""}},
        {"extended, no tooltip", 3, make("cm_Pack", absent, absent, absent, absent, absent, "em_pack"),
         {"cm_Pack", "", "", "", "", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(qorrin::ComposeButtonText(c.record, c.mode, QStringLiteral("shown caption")),
                  ButtonText(QStringList{"TOTALCMD#BAR#DATA"} + c.lines + QStringList{"-1"}));
    }
}

TEST_F(QorrinButtonText, PastedLinesFillTheRecord)
{
    startIn(1);
    const QString absent = DataNotFoundString;
    struct Case {
        const char* name;
        QString text;
        QStringList values; // Cmd, Param, Button, Menu, Path, Iconic
    };
    // A final line end leaves one more, empty line: the first text therefore sets Param to an
    // empty value, while the second stops after the command and leaves Param absent. Without a
    // tooltip line, Menu becomes the command after its last backslash, switches included, so
    // "C:\bin\tool.exe /s" gives "tool.exe /s". The letter case of the marker does not count.
    const Case cases[] = {
        {"marker and command only", "totalcmd#bar#data\r\nC:\\bin\\tool.exe\r\n",
         {"C:\\bin\\tool.exe", "", "(absent)", "tool.exe", "(absent)", "(absent)"}},
        {"no line end", "TOTALCMD#BAR#DATA\r\nC:\\bin\\tool.exe /s",
         {"C:\\bin\\tool.exe /s", "(absent)", "(absent)", "tool.exe /s", "(absent)", "(absent)"}},
        {"empty lines are empty values", ButtonText({"TOTALCMD#BAR#DATA", "notepad.exe", "", "", "Edit", "", "", "-1"}),
         {"notepad.exe", "", "", "Edit", "", ""}},
        {"no command, no tooltip", QStringLiteral("TOTALCMD#BAR#DATA"), {"(absent)", "(absent)", "(absent)", "", "(absent)", "(absent)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<QStringList> lines = qorrin::SplitButtonText(c.text);
        // Must precede the dereference below; a failure leaves the whole test, so the remaining
        // cases do not run.
        ASSERT_TRUE(lines);
        qorrin::MenuItemRecord r;
        // Starting from absent lets the comparison tell a field set from an empty line from one
        // that was never reached.
        for (QString* f : {&r.Cmd, &r.Param, &r.Button, &r.Menu, &r.Path, &r.Iconic})
            *f = absent;
        qorrin::ApplyButtonLines(r, *lines);
        EXPECT_EQ(QStringList({shown(r.Cmd), shown(r.Param), shown(r.Button), shown(r.Menu), shown(r.Path), shown(r.Iconic)}),
                  c.values);
    }
    // The marker has to be the entire first line: a longer word that begins with it, or a marker
    // further down, is refused.
    for (const char* other : {"", "TOTALCMD#BAR#DATA2\r\nx\r\n", "x\r\nTOTALCMD#BAR#DATA\r\n"})
        EXPECT_FALSE(qorrin::SplitButtonText(QString::fromLatin1(other))) << other;
}

class QorrinClipboard : public QorrinEditFixture {};

TEST_F(QorrinClipboard, CopyThenPasteAddsTheSameCommand)
{
    sandbox.writeFile(QStringLiteral("c/Zulu/.keep"), {});
    startIn(1);
    select(QStringLiteral("Zulu"));
    w->mnuEditCopy->trigger();
    EXPECT_EQ(platform::ui::clipboardText(),
              ButtonText({"TOTALCMD#BAR#DATA", "cd C:\\Zulu", "", "%Commander_Path%\\Totalcmd.exe,1", "Zulu", "C:\\Zulu", "1", "-1"}));
    // Calc lies inside Tools, so the paste shows that a new item goes directly below the selected
    // one, in the same submenu.
    select(QStringLiteral("Calc"));
    w->mnuEditPaste->trigger();
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Calc | Zulu | Deep[Inner] | Base] | - | Zulu"));
    const qorrin::MenuItemRecord& pasted = selectedRecord();
    EXPECT_EQ(pasted.Cmd, QStringLiteral("cd C:\\Zulu"));
    EXPECT_EQ(pasted.Path, QStringLiteral("C:\\Zulu"));
    EXPECT_EQ(pasted.Iconic, QStringLiteral("1"));
    EXPECT_EQ(pasted.Param, QString());
    // Button text has no line for a shortcut key, so the pasted record keeps it absent.
    EXPECT_TRUE(IsDataNotFound(pasted.ShortcutKey));
    EXPECT_EQ(w->Document()->mtvSelectedNode->image().toString(), QStringLiteral("i7"));
    // Nine items and the ends of the two submenus, Tools and Deep, add up to 11.
    EXPECT_EQ(lines(), 11);
    EXPECT_TRUE(w->DocumentChanged());
}

TEST_F(QorrinClipboard, ExtendedCommandsAreNamedAfterTheTooltip)
{
    startIn(3);
    select(QStringLiteral("em_bravo"));
    // The tooltip "Bravo tip" becomes a name no other command has.
    w->mnuEditCopy->trigger();
    w->mnuEditPaste->trigger();
    EXPECT_EQ(selectedText(), QStringLiteral("em_Bravo_tip"));
    EXPECT_EQ(selectedRecord().Menu, QStringLiteral("Bravo tip"));
    // em_bravo already exists, so the name made from this tooltip gets a number, while the command
    // cm_Bravo is taken over as written.
    platform::ui::setClipboardText(ButtonText({"TOTALCMD#BAR#DATA", "cm_Bravo", "", "", "bravo", "", "", "-1"}));
    w->mnuEditPaste->trigger();
    EXPECT_EQ(selectedText(), QStringLiteral("em_bravo_(2)"));
    EXPECT_EQ(selectedRecord().Cmd, QStringLiteral("cm_Bravo"));
    EXPECT_EQ(w->Document()->mtvSelectedNode->image().toString(), QStringLiteral("i5"));
    EXPECT_EQ(shape(w->TreeView1->node(QStringLiteral("Usercmd.ini"))),
              QStringLiteral("em_bravo | em_Bravo_tip | em_bravo_(2) | em_alpha"));
}

TEST_F(QorrinClipboard, OnlyCommandItemsTravel)
{
    startIn(1);
    // Lacks the marker, so Paste has nothing to take, and a Cut or Copy that wrongly ran would
    // overwrite it.
    platform::ui::setClipboardText(QStringLiteral("unchanged"));
    // The Edit menu shows what applies when it opens.
    select(QStringLiteral("Tools"));
    w->mnuEdit_Click();
    EXPECT_FALSE(w->mnuEditCut->isEnabled());
    EXPECT_FALSE(w->mnuEditCopy->isEnabled());
    EXPECT_FALSE(w->mnuEditPaste->isEnabled());
    // Closed again, the keys reach the commands whatever the menu showed.
    emit w->mnuEdit->aboutToHide();
    EXPECT_TRUE(w->mnuEditCut->isEnabled());
    select(QStringLiteral("Calc"));
    // Keys act on what is selected now, not on what the menu showed.
    select(QStringLiteral("Tools"));
    // Cut is enabled again here, so the command itself has to refuse a submenu.
    w->mnuEditCut->trigger();
    w->mnuEditCopy->trigger();
    EXPECT_EQ(platform::ui::clipboardText(), QStringLiteral("unchanged"));
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Calc | Deep[Inner] | Base] | - | Zulu"));
    w->mnuEditPaste->trigger();
    // The root counts too: eight items and the root make 9.
    EXPECT_EQ(w->TreeView1->count(), 9);
    // Cut of a command: on the clipboard and deleted.
    select(QStringLiteral("Calc"));
    w->mnuEditCut->trigger();
    // The icon line is the command without "/x". Only the first five lines are compared.
    EXPECT_TRUE(platform::ui::clipboardText().startsWith(QStringLiteral("TOTALCMD#BAR#DATA\r\ncalc.exe /x\r\n\r\ncalc.exe\r\nCalc\r\n")));
    EXPECT_EQ(shape(), QStringLiteral("Alpha | Tools[Deep[Inner] | Base] | - | Zulu"));
    EXPECT_EQ(selectedText(), QStringLiteral("Deep"));
    // Deep is a submenu like Tools, yet Paste is offered now: it depends on the clipboard holding
    // button text, not on the kind of item selected.
    w->mnuEdit_Click();
    EXPECT_TRUE(w->mnuEditPaste->isEnabled());
}

TEST_F(QorrinClipboard, PasteAtTheLimitAddsNothing)
{
    // Fills the menu exactly to its limit, so a single pasted item is one too many.
    QByteArray many = "[user]\r\n";
    for (int i = 1; i <= 199; ++i)
        many += "menu" + QByteArray::number(i) + "=c" + QByteArray::number(i) + "\r\n";
    putHostFile(many);
    startIn(1);
    select(QStringLiteral("c5"));
    platform::ui::setClipboardText(ButtonText({"TOTALCMD#BAR#DATA", "x.exe", "", "", "X", "", "", "-1"}));
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("The Start Menu cannot contain more than 199 items."), Answer::OK);
        w->mnuEditPaste->trigger();
    }
    // The 199 loaded items and the root; a refused paste also leaves the selection and the changed
    // flag alone.
    EXPECT_EQ(w->TreeView1->count(), 200);
    EXPECT_EQ(selectedText(), QStringLiteral("c5"));
    EXPECT_FALSE(w->DocumentChanged());
}

class QorrinSort : public QorrinEditFixture {};

TEST_F(QorrinSort, AllMenusIgnoringAmpersandsAndBlanks)
{
    putHostFile("[user]\r\nmenu1=&zeta\r\nmenu2=-\r\nmenu3=beta\r\nmenu4=-\r\nmenu5=-\r\nmenu6=-Sub\r\nmenu7=b2\r\n"
                "menu8=A1\r\nmenu9=--\r\nmenu10=&Alpha\r\nmenu11=alpha\r\n");
    startIn(1);
    // In plain character order a leading blank would put this item before "&Alpha"; the sort has
    // to skip it.
    node(QStringLiteral("beta"))->setText(QStringLiteral("  beta"));
    w->mnuEditSortAllMenu->trigger();
    // Separators stay below their item; equal sort texts keep their order.
    EXPECT_EQ(shape(), QStringLiteral("&Alpha | alpha |   beta | - | - | Sub[A1 | b2] | &zeta | -"));
    EXPECT_TRUE(w->DocumentChanged());
    // Sorted again: the same, and changed all the same.
    w->SetDocumentChanged(false, QString());
    w->mnuEditSortAllMenu->trigger();
    EXPECT_EQ(shape(), QStringLiteral("&Alpha | alpha |   beta | - | - | Sub[A1 | b2] | &zeta | -"));
    EXPECT_TRUE(w->DocumentChanged());
}

TEST_F(QorrinSort, TheSelectedMenuOnly)
{
    putHostFile("[user]\r\nmenu1=-\r\nmenu2=c\r\nmenu3=-Sub\r\nmenu4=y\r\nmenu5=x\r\nmenu6=--\r\nmenu7=a\r\n");
    struct Case {
        const char* selected;
        QString shape;
    };
    // A selected command stands for the menu that holds it, a submenu for its own content: x and
    // Sub both sort inside Sub, while c and root sort the top level and leave y before x.
    const Case cases[] = {
        {"x", "- | c | Sub[x | y] | a"},
        {"Sub", "- | c | Sub[x | y] | a"},
        // A separator on top sorts by its own caption.
        {"c", "- | a | c | Sub[y | x]"},
        {"root", "- | a | c | Sub[y | x]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        // Each case loads the file afresh; otherwise Sub, sorted by the first two cases, would no
        // longer read "y | x" in the last two.
        startIn(1);
        select(QString::fromLatin1(c.selected));
        // Kept to show that sorting moves the existing nodes and leaves the same one selected.
        const Node selected = w->Document()->mtvSelectedNode;
        w->mnuEditSortSelectedMenu->trigger();
        EXPECT_EQ(shape(), c.shape);
        EXPECT_EQ(w->Document()->mtvSelectedNode, selected);
        EXPECT_TRUE(w->DocumentChanged());
        stop();
    }
}

TEST_F(QorrinSort, BothExtendedCommandFiles)
{
    put(QStringLiteral("TC\\Language\\WCMD_ENG.INI"), "[em_z]\r\ncmd=z.exe\r\n[em_m]\r\ncmd=m.exe\r\n");
    startIn(3);
    w->mnuEditSortAllMenu->trigger();
    // Commands are sorted within their own file and the two files keep their places; each file has
    // its own changed flag.
    EXPECT_EQ(shape(), QStringLiteral("Usercmd.ini[em_alpha | em_bravo] | WCMD_ENG.ini[em_m | em_z]"));
    EXPECT_TRUE(w->UsercmdChanged());
    EXPECT_TRUE(w->CompanionChanged());
}

} // namespace
