// Open in host: what each kind of command hands the host, as an argument
// list, and the bar-file commands that open a bar in the tree instead.
#include "velmot/tests/VelmotFixture.h"

#include <QLineEdit>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

const QByteArray kMain = "[Buttonbar]\r\nButtoncount=13\r\n"
                         "button1=a.ico\r\ncmd1=C:\\Tools\\app.exe /x\r\nmenu1=App\r\n"
                         "button2=a.ico\r\ncmd2=\"C:\\My Files\"\r\nmenu2=Mine\r\n"
                         "button3=a.ico\r\ncmd3=%Commander_Path%\\Plugins\r\nmenu3=Plugins\r\n"
                         "button4=a.ico\r\ncmd4=cd C:\\Work\r\nmenu4=Work\r\n"
                         "button5=a.ico\r\ncmd5=cm_Rereadsource\r\nmenu5=Cm\r\n"
                         "button6=a.ico\r\ncmd6=em_mine\r\nmenu6=Em\r\n"
                         "button7=\r\n"
                         "button8=\r\ncmd8=-2\r\n"
                         "button9=a.ico\r\ncmd9=C:\\Bars\\sub.bar\r\nmenu9=Sub\r\n"
                         "button10=a.ico\r\ncmd10=C:\\a\"b\\x.txt\r\nmenu10=Quote\r\n"
                         "button11=a.ico\r\ncmd11=OpenBar C:\\Bars\\sub.bar\r\nmenu11=ToSub\r\n"
                         "button12=a.ico\r\ncmd12=OpenBar C:\\Bars\\main.bar\r\nmenu12=ToMain\r\n"
                         "button13=a.ico\r\ncmd13=OpenBar C:\\Bars\\other.bar\r\nmenu13=ToOther\r\n";
const QByteArray kSub = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=x.ico\r\ncmd1=cm_X\r\nmenu1=X\r\n"
                        "button2=y.ico\r\ncmd2=cm_Y\r\nmenu2=Y\r\n";

class VelmotOpenInHost : public VelmotWindowTest {
protected:
    frmMain& startMain(const QByteArray& velmotKeys = QByteArray())
    {
        put("Bars\\main.bar", kMain);
        put("Bars\\sub.bar", kSub);
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=0\r\n" + velmotKeys);
        return start(QStringLiteral("C:\\Bars\\main.bar"));
    }
    Node item(int n) const { return window().mtvRootNode->childNodes().at(size_t(n - 1)); }
    void select(const Node& node)
    {
        window().TreeView1->setSelectedItem(node);
        window().TreeView1_NodeClick(node);
    }
};

TEST_F(VelmotOpenInHost, EachKindOfCommand)
{
    orvane::test::FakeHost host{sandbox};
    host.control().launch = false;
    frmMain& w = startMain();
    ASSERT_EQ(item(9)->tag().toString(), "t3");
    const struct Row {
        int item;
        const char* path;     // after "/L=", nothing started when null
        const char* selected; // the item shown afterwards
        const char* message;  // a message shown, when not null
    } rows[] = {
        {1, "C:\\Tools\\app.exe", "App", nullptr},
        {2, "C:\\My Files", "Mine", nullptr},
        {3, "C:\\TC\\Plugins", "Plugins", nullptr},
        {4, "C:\\Work", "Work", nullptr},
        {5, nullptr, "Cm", nullptr},
        {6, nullptr, "Em", nullptr},
        {7, nullptr, "", nullptr},
        {8, nullptr, "", nullptr},
        {9, nullptr, "Sub", nullptr},
        {10, nullptr, "Quote", nullptr},
        {11, nullptr, "X", nullptr},
        {12, nullptr, "App", nullptr},
        {13, nullptr, "ToOther", "Cannot find linked button bar \"C:\\Bars\\other.bar\""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.item);
        host.control().starts.clear();
        select(item(row.item));
        if (row.message)
            script.expectMessage(QString::fromUtf8(row.message), Answer::OK);
        const size_t shown = script.messages().size();
        w.mnuEditOpenInTC_Click();
        EXPECT_EQ(script.messages().size(), shown + (row.message ? 1 : 0));
        if (row.path) {
            ASSERT_EQ(host.control().starts.size(), 1u);
            EXPECT_EQ(host.control().starts[0].first, "C:\\TC\\Totalcmd.exe");
            EXPECT_EQ(host.control().starts[0].second,
                      (QStringList{"/O", "/S", QStringLiteral("/L=") + QString::fromUtf8(row.path)}));
        } else {
            EXPECT_TRUE(host.control().starts.empty());
        }
        EXPECT_EQ(w.mtvSelectedNode->text().trimmed(), row.selected);
    }

    // The root selected: its first item is shown, nothing started.
    w.TreeView1->setSelectedItem(w.mtvRootNode);
    w.txtCommand->setEnabled(true);
    w.mnuEditOpenInTC_Click();
    EXPECT_TRUE(host.control().starts.empty());
    EXPECT_EQ(w.TreeView1->selectedItem(), item(1));
    EXPECT_EQ(w.mtvSelectedNode, item(1));
}

// The switches are read once a run: later changes wait for the next start.
TEST_F(VelmotOpenInHost, SwitchesOfTheSettingFixedAtFirstUse)
{
    orvane::test::FakeHost host{sandbox};
    host.control().launch = false;
    const struct Row {
        const char* setting;
        QStringList switches;
    } rows[] = {
        {"/O /S", {"/O", "/S", "/L"}},
        {"/O /S /R", {"/O", "/S", "/R"}},
        {"/O /R /S", {"/O", "/S", "/R"}},
        {"/O/S/l", {"/O", "/S", "/l"}},
        {"", {"/L"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        stop();
        host.control().starts.clear();
        frmMain& w = startMain(QByteArray("OpenInTCParam=") + row.setting + "\r\n");
        select(item(4));
        w.mnuEditOpenInTC_Click();
        w.OpenInTCParam = QStringLiteral("/T /R");
        w.mnuEditOpenInTC_Click();
        QStringList expected = row.switches;
        expected.last() += QStringLiteral("=C:\\Work");
        ASSERT_EQ(host.control().starts.size(), 2u);
        EXPECT_EQ(host.control().starts[0].second, expected);
        EXPECT_EQ(host.control().starts[1].second, expected);
    }
}

TEST(VelmotOpenParam, NormalizeMovesThePanelLetterToTheEnd)
{
    EXPECT_EQ(frmMain::NormalizeOpenParam("/O /S"), "/O /S /L");
    EXPECT_EQ(frmMain::NormalizeOpenParam("/O /R /S"), "/O /S /R");
    EXPECT_EQ(frmMain::NormalizeOpenParam(""), "/L");
    EXPECT_EQ(frmMain::NormalizeOpenParam("/O/S/l"), "/O /S /l");
    EXPECT_EQ(frmMain::NormalizeOpenParam("/L /O /r"), "/O /r");
}

} // namespace
