// Velmot as a user drives it on a copy of the example host: a button added
// and given a command from the chooser, a button pasted, an item moved into
// tools.bar, the button height changed, Save and Restart against the fake
// host. The files written are compared byte for byte with the expected ones
// under velmot/tests/expected/endtoend/.
#include "velmot/tests/VelmotFixture.h"

#include "commandlist/TotalcmdInc.h"
#include "commandlist/frmChooseCommand.h"
#include "platform/ui/screen.h"
#include "platform/ui/toolbar.h"

#include <QComboBox>

namespace {

using platform::ui::Node;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

QByteArray Expected(const QString& name)
{
    QFile file(QStringLiteral(ORVANE_VELMOT_SOURCE) + QStringLiteral("/tests/expected/endtoend/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST_F(VelmotWindowTest, EndToEndEditSaveAndRestart)
{
    orvane::test::FakeHost host{sandbox};
    put("TC\\Totalcmd.exe", "MZ");
    put("TC\\wcmicons.inc", "[mappings]\r\n690=17\r\n");
    ASSERT_TRUE(host.runAsUser());
    frmMain& w = start();
    const auto item = [&](int n) { return w.mtvRootNode->childNodes().at(size_t(n - 1)); };
    const auto select = [&](const Node& node) {
        w.TreeView1->setSelectedItem(node);
        w.TreeView1_NodeClick(node);
    };

    // A new button after the fifth, its command picked in the chooser.
    select(item(5));
    w.mnuEditAddCommand_Click();
    const Node added = w.mtvSelectedNode;
    ASSERT_EQ(added, item(6));
    script.expectDialog(QStringLiteral("frmChooseCommand"), [](QDialog& dialog) {
        static_cast<frmChooseCommand&>(dialog).TcInc_ItemAdding(QStringLiteral("cm_About"), QString(),
                                                                QStringLiteral("690"));
    });
    emit w.Toolbar2->buttonClick(w.Toolbar2->button(3));
    EXPECT_EQ(w.Bars.Record(added)->Cmd, "cm_About");

    // A button pasted after the first.
    platform::ui::setClipboardText("TOTALCMD#BAR#DATA\r\nnotepad.exe\r\n%N\r\nnotepad.exe,0\r\nNotes\r\n\r\n-1\r\n");
    select(item(1));
    w.mnuEditPaste_Click();
    EXPECT_EQ(item(2)->text().trimmed(), "Notes");

    // The second item (Full view, now third) moved into tools.bar, before its first item.
    const Node tools = item(8);
    ASSERT_EQ(tools->text().trimmed(), "Tools");
    tools->setExpanded(true);
    w.TreeView1_Expand(tools);
    ASSERT_EQ(tools->children(), 4);
    w.RecreateNodeAt(tools->child(), item(3), frmMain::Place::Before);
    EXPECT_EQ(tools->children(), 5);

    // The button height: icon size 32.
    w.cboIconSize->setEditText(QStringLiteral("32"));

    host.recordNextStart("restart");
    w.mnuFileSavenRestartTC_Click();
    EXPECT_EQ(host.recorded("restart"), QStringList{"/i=C:\\TC\\wincmd.ini"});
    EXPECT_FALSE(w.mblnChanged);
    for (const char* name : {"default.bar", "tools.bar", "wincmd.ini"}) {
        SCOPED_TRACE(name);
        const QByteArray actual = bytesOf(QStringLiteral("C:\\TC\\") + QString::fromLatin1(name));
        EXPECT_EQ(actual, Expected(QString::fromLatin1(name)));
    }
}

} // namespace
