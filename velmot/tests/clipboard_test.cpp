// The button clipboard: the host's one-button text written by Copy and read
// by Paste, Paste's enabling, Cut, bar files pasted as sub-bars or links,
// a clipboard that refuses the text, and the bytes Save writes after.
#include "velmot/tests/VelmotFixture.h"

#include "common/mSettings.h"
#include "platform/ui/screen.h"
#include "velmot/mProgramSettings.h"

#include <QMenu>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

const QByteArray kThree = "[Buttonbar]\r\nButtoncount=3\r\n"
                          "button1=a.ico\r\ncmd1=C:\\Tools\\a.exe\r\nmenu1=A\r\n"
                          "button2=b.ico\r\ncmd2=C:\\Bars\\sub.bar\r\nmenu2=Sub\r\n"
                          "button3=c.ico\r\ncmd3=C:\\Tools\\c.exe\r\nparam3=-x\r\npath3=C:\\Work\r\niconic3=1\r\nmenu3=C\r\n";
const QByteArray kSub = "[Buttonbar]\r\nButtoncount=1\r\nbutton1=x.ico\r\ncmd1=cm_X\r\nmenu1=X\r\n";
const QByteArray kOther = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=p.ico\r\ncmd1=cm_P\r\nmenu1=P\r\n"
                          "button2=q.ico\r\ncmd2=cm_Q\r\nmenu2=Q\r\n";

class VelmotClipboard : public VelmotWindowTest {
protected:
    frmMain& startThree()
    {
        put("Bars\\three.bar", kThree);
        put("Bars\\sub.bar", kSub);
        put("Bars\\other.bar", kOther);
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=0\r\n");
        return start(QStringLiteral("C:\\Bars\\three.bar"));
    }
    void TearDown() override
    {
        platform::ui::setClipboardWriter({});
        VelmotWindowTest::TearDown();
    }
    Node item(int n) const { return window().mtvRootNode->childNodes().at(size_t(n - 1)); }
    void select(const Node& node)
    {
        window().TreeView1->setSelectedItem(node);
        window().TreeView1_NodeClick(node);
    }
    velmot::ButtonItem& record(const Node& node) { return *window().Bars.Record(node); }
    static QStringList texts(const Node& bar)
    {
        QStringList out;
        for (const Node& child : bar->childNodes())
            out << child->text().trimmed();
        return out;
    }
    bool pasteEnabled()
    {
        window().mnuEdit_Click();
        return window().mnuEditPaste->isEnabled();
    }
};

// Copy writes every field in its stored form, absent ones as empty lines,
// with CR LF after each line; pasted back the absent fields are empty, and
// Save writes them as empty keys.
TEST_F(VelmotClipboard, CopyAndPasteBack)
{
    frmMain& w = startThree();
    select(item(1));
    w.mnuEditCopy_Click();
    EXPECT_EQ(platform::ui::clipboardText(), "TOTALCMD#BAR#DATA\r\nC:\\Tools\\a.exe\r\n\r\na.ico\r\nA\r\n\r\n\r\n-1\r\n");
    EXPECT_TRUE(pasteEnabled());
    select(item(3));
    w.mnuEditCopy_Click();
    EXPECT_EQ(platform::ui::clipboardText(),
              "TOTALCMD#BAR#DATA\r\nC:\\Tools\\c.exe\r\n-x\r\nc.ico\r\nC\r\nC:\\Work\r\n1\r\n-1\r\n");

    platform::ui::setClipboardText("TOTALCMD#BAR#DATA\r\nC:\\Tools\\a.exe\r\n\r\na.ico\r\nA\r\n\r\n\r\n-1\r\n");
    w.mnuEditPaste_Click();
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "Sub", "C", "A"}));
    const velmot::ButtonItem& pasted = record(item(4));
    EXPECT_EQ(pasted.Param, "");
    EXPECT_EQ(pasted.Path, "");
    EXPECT_EQ(pasted.Iconic, "");
    EXPECT_FALSE(IsDataNotFound(pasted.Param));
    EXPECT_EQ(w.mtvSelectedNode, item(4));
    EXPECT_EQ(w.tlbPreview->count(), 4);
    EXPECT_EQ(w.tlbPreview->button(4)->key(), item(4)->key());
    EXPECT_TRUE(w.mblnChanged);
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\Bars\\three.bar"),
              kThree.left(kThree.indexOf("button1")).replace("Buttoncount=3", "Buttoncount=4")
                  + kThree.mid(kThree.indexOf("button1"))
                  + "button4=a.ico\r\ncmd4=C:\\Tools\\a.exe\r\nparam4=\r\npath4=\r\niconic4=\r\nmenu4=A\r\n");
    EXPECT_EQ(bytesOf("C:\\Bars\\sub.bar"), kSub) << "only the changed bar is written";
}

// What Paste makes of each text: the marker alone in any case, an empty
// title, lines after the sixth, LF-only and CR-only text, other text.
TEST_F(VelmotClipboard, PasteTable)
{
    frmMain& w = startThree();
    const struct Case {
        const char* name;
        const char* text;
        bool enabled;
        const char* title; // nullptr: nothing pasted
        const char* cmd;
        const char* param;
    } cases[] = {
        {"the marker alone, small letters", "totalcmd#bar#data", true, "Button 4", nullptr, nullptr},
        {"the marker alone with its line end", "TOTALCMD#BAR#DATA\r\n", true, "Button 5", nullptr, nullptr},
        {"an empty title: the command's file name", "TOTALCMD#BAR#DATA\r\n%COMMANDER_PATH%\\TOTALCMD.EXE\r\n\r\n\r\n\r\n",
         true, "TOTALCMD.EXE", "%COMMANDER_PATH%\\TOTALCMD.EXE", ""},
        {"lines after the sixth ignored", "TOTALCMD#BAR#DATA\r\ncm_A\r\np\r\ni.ico\r\nT\r\nC:\\W\r\n2\r\n-1\r\nx\r\ny\r\n",
         true, "T", "cm_A", "p"},
        {"LF alone", "TOTALCMD#BAR#DATA\ncm_B\nq\n\nLF\n", true, "LF", "cm_B", "q"},
        {"CR alone", "TOTALCMD#BAR#DATA\rcm_C\rr\r\rCR\r", true, "CR", "cm_C", "r"},
        {"other text", "cm_Copy\r\n", false, nullptr, nullptr, nullptr},
        {"no text", "", false, nullptr, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(item(3));
        platform::ui::setClipboardText(QString::fromLatin1(c.text));
        EXPECT_EQ(pasteEnabled(), c.enabled);
        const int count = w.mtvRootNode->children();
        w.mnuEditPaste_Click(); // also when disabled: it checks again
        if (!c.title) {
            EXPECT_EQ(w.mtvRootNode->children(), count);
            continue;
        }
        ASSERT_EQ(w.mtvRootNode->children(), count + 1);
        const Node added = item(4);
        EXPECT_EQ(w.mtvSelectedNode, added);
        EXPECT_EQ(added->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(record(added).Menu, QString::fromLatin1(c.title));
        EXPECT_EQ(added->tag().toString(), "t2");
        if (c.cmd) {
            EXPECT_EQ(record(added).Cmd, QString::fromLatin1(c.cmd));
            EXPECT_EQ(record(added).Param, QString::fromLatin1(c.param));
        } else {
            EXPECT_TRUE(IsDataNotFound(record(added).Cmd));
        }
    }
    script.expectMessage("Save changes to", Answer::No);
}

// Bar files: into the main bar a new one becomes a sub-bar with its items;
// into a sub-bar, or naming a bar loaded already, a plain button.
TEST_F(VelmotClipboard, PastingBarFiles)
{
    frmMain& w = startThree();
    const Node sub = item(2);
    sub->setExpanded(true);
    w.TreeView1_Expand(sub);

    select(item(1));
    platform::ui::setClipboardText("TOTALCMD#BAR#DATA\r\nC:\\Bars\\other.bar\r\n\r\nb.ico\r\nOther\r\n");
    w.mnuEditPaste_Click();
    const Node other = item(2);
    EXPECT_EQ(other->tag().toString(), "t3");
    EXPECT_EQ(texts(other), (QStringList{"P", "Q"}));
    const platform::ui::Button button = w.tlbPreview->button(other->key());
    ASSERT_TRUE(button);
    EXPECT_EQ(button->style(), platform::ui::ButtonStyle::DropDown);
    ASSERT_EQ(button->menuCount(), 1);
    EXPECT_EQ(button->menuEntry(1).text, "Edit linked button bar");
    EXPECT_EQ(button->menuEntry(1).key, other->key());
    EXPECT_EQ(w.tlbPreview->button(2)->key(), other->key());
    EXPECT_TRUE(w.tlbButtonBarList->isVisible());

    // A bar loaded already, and the main bar: links.
    for (const char* file : {"C:\\Bars\\sub.bar", "C:\\BARS\\three.bar"}) {
        SCOPED_TRACE(file);
        select(item(1));
        platform::ui::setClipboardText(QStringLiteral("TOTALCMD#BAR#DATA\r\n%1\r\n").arg(QLatin1String(file)));
        w.mnuEditPaste_Click();
        EXPECT_EQ(item(2)->tag().toString(), "t2");
        EXPECT_EQ(item(2)->children(), 0);
    }
    // Into a sub-bar: a plain button.
    select(sub->child());
    platform::ui::setClipboardText("TOTALCMD#BAR#DATA\r\nC:\\Bars\\other.bar\r\n");
    const int before = int(w.TreeView1->count());
    w.mnuEditPaste_Click();
    EXPECT_EQ(sub->children(), 2);
    EXPECT_EQ(sub->child()->next()->tag().toString(), "t2");
    EXPECT_EQ(int(w.TreeView1->count()), before + 1);
    script.expectMessage("Save changes to", Answer::No);
}

// Cut copies and deletes; of a sub-bar the clipboard holds the button only
// and its file stays. A clipboard that refuses the text: message 2151, the
// item kept.
TEST_F(VelmotClipboard, CutAndARefusedClipboard)
{
    frmMain& w = startThree();
    const Node sub = item(2);
    sub->setExpanded(true);
    w.TreeView1_Expand(sub);
    select(sub);
    w.mnuEditCut_Click();
    EXPECT_EQ(platform::ui::clipboardText(), "TOTALCMD#BAR#DATA\r\nC:\\Bars\\sub.bar\r\n\r\nb.ico\r\nSub\r\n\r\n\r\n-1\r\n");
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "C"}));
    EXPECT_FALSE(sub->isValid());

    platform::ui::setClipboardWriter([](const QString&) {});
    select(item(1));
    script.expectMessage("Cannot open the clipboard.", Answer::OK);
    w.mnuEditCut_Click();
    EXPECT_EQ(texts(w.mtvRootNode), (QStringList{"A", "C"})) << "the item stays";
    platform::ui::setClipboardWriter({});

    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\Bars\\sub.bar"), kSub);
    EXPECT_FALSE(bytesOf("C:\\Bars\\three.bar").contains("sub.bar"));
}

} // namespace
