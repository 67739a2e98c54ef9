// Adding items: buttons, separators, line breaks, Add Me and sub-bars, in
// tree, item table and preview together; files and folders as commands; the
// duplicate question; the preview's width and page step.
#include "velmot/tests/VelmotFixture.h"

#include "common/cRecentFiles.h"
#include "common/mSettings.h"
#include "platform/core/paths.h"
#include "platform/ui/imagelist.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QScrollBar>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

const QByteArray kFive = "[Buttonbar]\r\nButtoncount=5\r\n"
                         "button1=a.ico\r\ncmd1=C:\\Tools\\a.exe\r\nmenu1=A\r\n"
                         "button2=b.ico\r\ncmd2=C:\\Bars\\sub.bar\r\nmenu2=Sub\r\n"
                         "button3=c.ico\r\ncmd3=C:\\Tools\\c.exe\r\nmenu3=C\r\n"
                         "button4=\r\niconic4=0\r\n"
                         "button5=e.ico\r\ncmd5=C:\\Tools\\e.exe\r\nmenu5=E\r\n";
const QByteArray kSub = "[Buttonbar]\r\nButtoncount=2\r\nbutton1=x.ico\r\ncmd1=cm_X\r\nmenu1=X\r\n"
                        "button2=y.ico\r\ncmd2=cm_Y\r\nmenu2=Y\r\n";

class VelmotAdd : public VelmotWindowTest {
protected:
    frmMain& startFive(const QByteArray& velmotKeys = "ShowFileIcon=0\r\n")
    {
        put("Bars\\five.bar", kFive);
        put("Bars\\sub.bar", kSub);
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\n" + velmotKeys);
        return start(QStringLiteral("C:\\Bars\\five.bar"));
    }
    Node item(int n) const { return window().mtvRootNode->childNodes().at(size_t(n - 1)); }
    void select(const Node& node)
    {
        window().TreeView1->setSelectedItem(node);
        window().TreeView1_NodeClick(node);
    }
    const velmot::ButtonItem& record(const Node& node) { return *window().Bars.Record(node); }
    // The preview's buttons by the texts of their tree items.
    QStringList preview() const
    {
        QStringList out;
        for (int n = 1; n <= window().tlbPreview->count(); ++n) {
            const Node node = window().TreeView1->node(window().tlbPreview->button(n)->key());
            out << (node ? node->text().trimmed() : QStringLiteral("?"));
        }
        return out;
    }
    QStringList texts(const Node& bar) const
    {
        QStringList out;
        for (const Node& child : bar->childNodes())
            out << child->text().trimmed();
        return out;
    }
};

// Each addition as before/after: tree, records and preview in step, the new
// item selected and shown, the document and the receiving bar marked.
TEST_F(VelmotAdd, AddingButtonsSeparatorsLineBreaksAndMe)
{
    frmMain& w = startFive();
    ASSERT_EQ(item(2)->tag().toString(), "t3");
    const struct Case {
        const char* name;
        int selected; // item of the main bar, before the addition
        void (frmMain::*command)();
        QStringList after;
        const char* newText;
        const char* tag;
        const char* image;
    } cases[] = {
        {"Add Button, the third of five selected", 3, &frmMain::mnuEditAddCommand_Click,
         {"A", "Sub", "C", "Button 6", "", "E"}, "Button 6", "t2", "i8"},
        {"Add Button, a sub-bar selected: numbered by its children", 2, &frmMain::mnuEditAddCommand_Click,
         {"A", "Sub", "Button 3", "C", "", "E"}, "Button 3", "t2", "i8"},
        {"Add Separator", 1, &frmMain::mnuEditAddseparator_Click, {"A", "", "Sub", "C", "", "E"}, "", "t1", "i4"},
        {"Add Line Break", 5, &frmMain::mnuEditAddLineBreak_Click, {"A", "Sub", "C", "", "E", ""}, "", "t5", "i9"},
        {"Add Me after a button: a separator first", 1, &frmMain::mnuEditAddMe_Click,
         {"A", "Sub", "C", "", "E", "", "Change with Orvane TC Velmot"}, "Change with Orvane TC Velmot", "t2", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (window().mblnChanged)
            script.expectMessage("Save changes to", Answer::No);
        stop();
        frmMain& w2 = startFive();
        const Node subBar = item(2);
        select(item(c.selected));
        const int records = w2.Bars.LastItemIndex;
        (w2.*c.command)();
        EXPECT_EQ(texts(w2.mtvRootNode), c.after);
        EXPECT_EQ(preview(), c.after) << "the preview follows the tree";
        const Node added = w2.mtvSelectedNode;
        EXPECT_EQ(added->text().trimmed(), QString::fromLatin1(c.newText));
        EXPECT_EQ(added->tag().toString(), QString::fromLatin1(c.tag));
        if (c.image) {
            EXPECT_EQ(added->image().toString(), QString::fromLatin1(c.image));
        }
        EXPECT_EQ(w2.TreeView1->selectedItem(), added);
        EXPECT_GT(w2.Bars.LastItemIndex, records);
        EXPECT_EQ(w2.Bars.ItemTable[size_t(w2.Bars.LastItemIndex)].Key, added->key());
        EXPECT_TRUE(w2.mblnChanged);
        EXPECT_EQ(w2.Bars.ItemTable[0].Changed, -1);
        EXPECT_EQ(record(subBar).Changed, 0) << "the sub-bar's file stays";
    }
    (void)w;

    // The records of the separator, the line break and Add Me; one save.
    script.expectMessage("Save changes to", Answer::No);
    stop();
    frmMain& w3 = startFive();
    select(item(5));
    w3.mnuEditAddseparator_Click();
    w3.mnuEditAddMe_Click(); // the last item is a separator: no second one
    w3.mnuEditAddMe_Click(); // after Velmot's button: a separator first
    EXPECT_EQ(texts(w3.mtvRootNode).mid(5),
              (QStringList{"", "Change with Orvane TC Velmot", "", "Change with Orvane TC Velmot"}));
    select(item(4));
    w3.mnuEditAddLineBreak_Click();
    select(item(1));
    w3.mnuEditAddseparator_Click();
    const QString folder = platform::programFolder();
    const velmot::ButtonItem& me = record(w3.mtvRootNode->childNodes().back());
    EXPECT_EQ(me.Cmd, folder + "Velmot");
    EXPECT_EQ(me.Path, folder);
    EXPECT_EQ(me.Menu, "Orvane TC Velmot");
    EXPECT_EQ(w3.txtToolTip->text(), QString()) << "the pane showed the separator added last";
    ASSERT_TRUE(w3.mnuFileSave_Click());
    const auto meLines = [&](int n) {
        const QByteArray k = QByteArray::number(n);
        return "button" + k + "=" + (folder + "Orvane TC Editors.icl,42").toLocal8Bit() + "\r\ncmd" + k + "="
            + (folder + "Velmot").toLocal8Bit() + "\r\npath" + k + "=" + folder.toLocal8Bit() + "\r\nmenu" + k
            + "=Orvane TC Velmot\r\n";
    };
    EXPECT_EQ(barAsHostReads("C:\\Bars\\five.bar"),
              "Buttoncount=11\r\n"
              "button1=a.ico\r\ncmd1=C:\\Tools\\a.exe\r\nmenu1=A\r\n"
              "button2=\r\niconic2=0\r\n"
              "button3=b.ico\r\ncmd3=C:\\Bars\\sub.bar\r\nmenu3=Sub\r\n"
              "button4=c.ico\r\ncmd4=C:\\Tools\\c.exe\r\nmenu4=C\r\n"
              "button5=\r\niconic5=0\r\n"
              "button6=\r\ncmd6=-2\r\niconic6=0\r\n"
              "button7=e.ico\r\ncmd7=C:\\Tools\\e.exe\r\nmenu7=E\r\n"
              "button8=\r\niconic8=0\r\n"
                  + meLines(9) + "button10=\r\niconic10=0\r\n" + meLines(11));
}

// Add Sub-bar: a new name gets its back button and is written at the next
// save; an existing bar that leads back already gets none and is not
// rewritten; the main bar and a loaded bar are linked, not read again.
TEST_F(VelmotAdd, AddSubBar)
{
    frmMain& w = startFive();
    put("TC\\linked.bar", "[Buttonbar]\r\nButtoncount=2\r\nbutton1=h.ico\r\ncmd1=C:\\BARS\\FIVE.BAR\r\n"
                          "menu1=Home\r\nbutton2=z.ico\r\ncmd2=cm_Z\r\n");
    const QByteArray linked = bytesOf("C:\\TC\\linked.bar");
    const Node sub = item(2);

    // A new name in the host folder.
    select(item(1));
    script.expectOpen(QStringLiteral("C:\\TC\\tools2.bar"), "Open");
    w.mnuEditAddSubBar_Click();
    EXPECT_EQ(script.files().back().initialFolder, "C:\\TC\\");
    const Node added = item(2);
    EXPECT_EQ(added->text(), "tools2.bar");
    EXPECT_EQ(added->tag().toString(), "t3");
    EXPECT_EQ(record(added).Cmd, "%Commander_Path%\\tools2.bar");
    EXPECT_EQ(record(added).Button, "%Commander_Path%\\wcmicons.dll,14");
    EXPECT_EQ(record(added).Iconic, "1");
    EXPECT_EQ(texts(added), QStringList{"Back to the main button bar"});
    EXPECT_EQ(w.mtvSelectedNode, added->child()) << "the new bar is opened";
    EXPECT_TRUE(w.windowTitle().endsWith("tools2.bar"));
    EXPECT_TRUE(w.tlbButtonBarList->isVisible());

    // An existing bar leading back in other letters: no back button.
    select(item(1));
    script.expectOpen(QStringLiteral("C:\\TC\\linked.bar"));
    w.mnuEditAddSubBar_Click();
    EXPECT_EQ(texts(item(2)), (QStringList{"Home", "cm_Z"}));
    EXPECT_EQ(item(2)->child()->text(), "Home");

    // The main bar and a loaded sub-bar: plain buttons linking them.
    select(item(1));
    script.expectOpen(QStringLiteral("C:\\Bars\\sub.bar"));
    w.mnuEditAddSubBar_Click();
    EXPECT_EQ(item(2)->tag().toString(), "t2");
    EXPECT_EQ(item(2)->children(), 0);
    EXPECT_EQ(w.mtvSelectedNode, sub->child()) << "the bar already loaded is opened";
    select(item(1));
    script.expectOpen(QStringLiteral("C:\\Bars\\five.bar"));
    w.mnuEditAddSubBar_Click();
    EXPECT_EQ(item(2)->tag().toString(), "t2");
    EXPECT_EQ(item(2)->children(), 0);
    EXPECT_EQ(w.mtvSelectedNode, item(1));

    // Cancel: nothing.
    const QStringList before = texts(w.mtvRootNode);
    script.expectOpen(std::nullopt);
    w.mnuEditAddSubBar_Click();
    EXPECT_EQ(texts(w.mtvRootNode), before);

    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\TC\\tools2.bar"),
              QByteArray("[Buttonbar]\r\nButtoncount=1\r\nbutton1=%Commander_Path%\\wcmicons.dll,15\r\n"
                         "cmd1=C:\\Bars\\five.bar\r\nmenu1=Back to the main button bar\r\n"));
    EXPECT_EQ(bytesOf("C:\\TC\\linked.bar"), linked);
    EXPECT_TRUE(barAsHostReads("C:\\Bars\\five.bar").contains("button2=%Commander_Path%\\wcmicons.dll,14\r\n"
                                                       "cmd2=C:\\Bars\\five.bar\r\niconic2=1\r\nmenu2=five.bar\r\n"));
    EXPECT_EQ(bytesOf("C:\\Bars\\sub.bar"), kSub);
}

// Files and folders as commands: titles, pictures, the folder's icon, the
// duplicate question, going on to the next item or a new one.
TEST_F(VelmotAdd, FilesAndFolders)
{
    frmMain& w = startFive();
    put("Tools\\my.tool.exe", "MZ");
    put("Work\\.keep", "");
    const struct {
        const char* name;
        int autoChangeTitle, removeExtension;
        const char* path;
        bool folder;
        const char* title;
        const char* command;
        const char* image;
    } cases[] = {
        {"file, extension removed", 1, 1, "C:\\Tools\\my.tool.exe", false, "my.tool", "C:\\Tools\\my.tool.exe", "i6"},
        {"file, extension kept", 1, 0, "C:\\Tools\\my.tool.exe", false, "my.tool.exe", "C:\\Tools\\my.tool.exe", "i6"},
        {"file, title kept", 0, 1, "C:\\Tools\\my.tool.exe", false, "C", "C:\\Tools\\my.tool.exe", "i6"},
        {"folder", 1, 1, "C:\\Work\\", true, "Work", "cd C:\\Work\\", "i7"},
        {"drive root", 1, 0, "C:\\", true, "C:", "cd C:\\", "i7"},
        {"host folder", 1, 0, "C:\\TC\\", true, "TC", "cd %Commander_Path%\\", "i7"},
    };
    velmot::AutoCreateCommand = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        velmot::AutoChangeTitle = c.autoChangeTitle;
        velmot::RemoveExtension = c.removeExtension;
        select(item(3));
        w.txtToolTip->setText("C");
        if (c.folder)
            w.AddFolderItem(QString::fromLatin1(c.path), false);
        else
            w.AddFileItem(QString::fromLatin1(c.path), false, false);
        EXPECT_EQ(item(3)->text(), QString::fromLatin1(c.title));
        EXPECT_EQ(record(item(3)).Cmd, QString::fromLatin1(c.command));
        EXPECT_EQ(item(3)->image().toString(), QString::fromLatin1(c.image));
        EXPECT_EQ(w.tlbPreview->button(item(3)->key())->image().toString(), QString::fromLatin1(c.image));
        if (c.folder) {
            EXPECT_EQ(record(item(3)).Button, "%Commander_Path%\\Totalcmd.exe,1");
        } else {
            EXPECT_EQ(record(item(3)).Path, "C:\\Tools\\");
        }
        // Back to a distinct command, so the next case asks nothing.
        w.txtCommand->setText("C:\\Tools\\c.exe");
    }
    velmot::AutoChangeTitle = 1;
    velmot::RemoveExtension = 0;

    // A command some item runs: the question names its bar; No changes
    // nothing, Yes adds.
    select(item(1));
    const QStringList before = texts(w.mtvRootNode);
    w.SetDocumentChanged(false);
    script.expectMessage(QStringLiteral("C:\\Bars\\sub.bar\n\nalready exists in: [Total Commander Main Button Bar]"
                                        "\n\nDo you want to add it again?"),
                         Answer::No);
    w.AddFileItem("C:\\Bars\\sub.bar", true, false);
    EXPECT_EQ(texts(w.mtvRootNode), before);
    EXPECT_FALSE(w.mblnChanged);
    EXPECT_EQ(script.messages().back().defaultButton, 2);
    script.expectMessage(QStringLiteral("CM_x\n\nalready exists in: [Sub]"), Answer::No);
    EXPECT_TRUE(w.ConfirmDuplicateCommand("CM_x"));
    script.expectMessage(QStringLiteral("already exists in"), Answer::Yes);
    w.AddFileItem("C:\\Bars\\sub.bar", true, false);
    EXPECT_EQ(item(2)->text(), "sub.bar");
    EXPECT_EQ(item(2)->tag().toString(), "t2");

    // AutoCreateCommand: the next item, or a new button after the last one.
    velmot::AutoCreateCommand = 1;
    select(item(1));
    w.AddFileItem("C:\\Tools\\my.tool.exe", false, false);
    EXPECT_EQ(w.mtvSelectedNode, item(2));
    const int count = w.mtvRootNode->children();
    select(w.mtvRootNode->childNodes().back());
    w.AddFolderItem("C:\\Work", false);
    EXPECT_EQ(w.mtvRootNode->children(), count + 1);
    EXPECT_EQ(w.mtvSelectedNode, w.mtvRootNode->childNodes().back());
    EXPECT_EQ(w.mtvSelectedNode->text(), QString("Button %1").arg(count + 1));
    script.expectMessage("Save changes to", Answer::No);
}

// The picked command file and folder go through the same road; their
// dialogs start where the command points.
TEST_F(VelmotAdd, BrowseForCommandFileAndFolder)
{
    frmMain& w = startFive();
    put("Tools\\new.exe", "MZ");
    put("Work\\.keep", "");
    velmot::AutoCreateCommand = 0;
    select(item(1));
    script.expectOpen(QStringLiteral("C:\\Tools\\new.exe"));
    w.Toolbar2_ButtonClick(w.Toolbar2->button(1));
    EXPECT_TRUE(script.files().back().filter.contains("Programs (*.EXE"));
    EXPECT_EQ(record(item(1)).Cmd, "C:\\Tools\\new.exe");
    EXPECT_EQ(item(1)->text(), "new.exe");

    w.txtCommand->setText("cd C:\\Work");
    script.expectFolder(QStringLiteral("C:\\Tools"));
    w.Toolbar2_ButtonClick(w.Toolbar2->button(2));
    EXPECT_EQ(script.folders().back().initialFolder, "C:\\Work");
    EXPECT_EQ(record(item(1)).Cmd, "cd C:\\Tools");
    script.expectFolder(std::nullopt);
    w.Toolbar2_ButtonClick(w.Toolbar2->button(2));
    EXPECT_EQ(record(item(1)).Cmd, "cd C:\\Tools");
    script.expectMessage("Save changes to", Answer::No);
}

// The preview is as wide as its buttons need; the scroll bar's page step counts
// the buttons the window shows, at least one.
TEST_F(VelmotAdd, PreviewWidthAndPageStep)
{
    frmMain& w = startFive("ShowFileIcon=0\r\nButtonBarIconsSize=256\r\n");
    w.showNormal();
    w.resize(180, w.height());
    w.UpdatePreviewBarWidth();
    EXPECT_EQ(w.HScroll1->maximum(), 5);
    EXPECT_LT(w.centralWidget()->width(), w.tlbPreview->button(1)->rect().width());
    EXPECT_EQ(w.HScroll1->pageStep(), 1);
    int total = 0;
    for (int n = 1; n <= w.tlbPreview->count(); ++n)
        total += w.tlbPreview->button(n)->rect().width();
    // Its buttons and the toolbar's own margins: none goes behind the arrow.
    EXPECT_GE(w.tlbPreview->width(), total);
    for (const QWidget* more : w.tlbPreview->findChildren<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
        EXPECT_FALSE(more->isVisible());
}

// A missing or empty main bar: one separator, nothing to save, no recent entry.
TEST_F(VelmotAdd, AnEmptyMainBarGetsOneSeparator)
{
    put("Bars\\empty.bar", "[Buttonbar]\r\nButtoncount=0\r\n");
    frmMain& w = start(QStringLiteral("C:\\Bars\\empty.bar"));
    EXPECT_EQ(children(w.mtvRootNode), QStringList{"t1:"});
    EXPECT_EQ(w.mtvSelectedNode, w.mtvRootNode->child());
    EXPECT_EQ(w.tlbPreview->count(), 1);
    EXPECT_FALSE(w.mblnChanged);
    EXPECT_FALSE(w.mnuFileSave->isEnabled());
    EXPECT_TRUE(IsDataNotFound(w.RecentFiles->ListItems(1)));
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, 0);
    // A missing file loads the same way and is not made.
    w.LoadBarFile("C:\\Bars\\none.bar", true);
    EXPECT_EQ(children(w.mtvRootNode), QStringList{"t1:"});
    EXPECT_FALSE(w.mnuFileSave->isEnabled());
    EXPECT_TRUE(IsDataNotFound(w.RecentFiles->ListItems(1)));
    EXPECT_TRUE(bytesOf("C:\\Bars\\none.bar").isEmpty());
    w.LoadBarFile("C:\\Bars\\empty.bar", true);

    // The separator is the bar's: an edit writes it.
    w.mnuEditAddCommand_Click();
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(bytesOf("C:\\Bars\\empty.bar"),
              QByteArray("[Buttonbar]\r\nButtoncount=2\r\nbutton1=\r\niconic1=0\r\n"
                         "button2=%Commander_Path%\\wcmicons.dll,0\r\nmenu2=Button 2\r\n"));
}

} // namespace

namespace {

// A button added or edited without an icon stays a button in the file: it
// gets its program's own icon, else the host's icon library; separators and
// buttons that have an icon are left as they are.
TEST_F(VelmotAdd, AButtonWithoutAnIconGetsOneOnSave)
{
    put("Tools\\own.exe", "MZ");
    frmMain& w = startFive();
    struct Row {
        const char* command; // empty: none typed
        const char* icon;
    };
    const Row rows[] = {
        {"C:\\Tools\\own.exe", "C:\\Tools\\own.exe"},
        {"cm_SrcShort", "%Commander_Path%\\wcmicons.dll,0"},
        {"C:\\Tools\\missing.exe", "%Commander_Path%\\wcmicons.dll,0"},
        {"", "%Commander_Path%\\wcmicons.dll,0"},
    };
    for (const Row& row : rows) {
        select(item(5));
        w.AddNewButton(frmMain::AddPosition::After);
        if (*row.command)
            w.txtCommand->setText(QString::fromLatin1(row.command));
    }
    // An existing button whose icon the user emptied.
    select(item(1));
    w.txtIconFile->clear();
    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(w.txtIconFile->text(), "%Commander_Path%\\wcmicons.dll,0") << "the pane shows what was written";
    const QByteArray saved = barAsHostReads("C:\\Bars\\five.bar");
    stop();
    start(QStringLiteral("C:\\Bars\\five.bar"));
    EXPECT_TRUE(saved.contains("button1=%Commander_Path%\\wcmicons.dll,0\r\ncmd1=C:\\Tools\\a.exe\r\n")) << saved.toStdString();
    EXPECT_TRUE(saved.contains("button4=\r\niconic4=0\r\n")) << "a separator stays one";
    // Added after item 5 one by one: the last added comes first.
    for (int i = 0; i < 4; ++i) {
        const Row& row = rows[3 - i];
        const QByteArray n = QByteArray::number(6 + i);
        SCOPED_TRACE(row.command);
        EXPECT_TRUE(saved.contains("button" + n + "=" + row.icon + "\r\n")) << saved.toStdString();
        EXPECT_EQ(item(6 + i)->tag().toString(), "t2");
    }
}

} // namespace

namespace {

// While the window has room, every preview button shows after an add: the
// preview grows with its buttons and hides none behind the "more" arrow.
TEST_F(VelmotAdd, ThePreviewShowsEveryAddedButtonWhileThereIsRoom)
{
    frmMain& w = startFive();
    w.showNormal();
    w.resize(1200, w.height());
    QCoreApplication::processEvents();
    for (int i = 0; i < 4; ++i) {
        select(item(5 + i));
        w.AddNewButton(frmMain::AddPosition::After);
        QCoreApplication::processEvents();
        int right = 0;
        for (int n = 1; n <= w.tlbPreview->count(); ++n) {
            SCOPED_TRACE(n);
            const platform::ui::Button b = w.tlbPreview->button(n);
            ASSERT_TRUE(b->widget());
            EXPECT_TRUE(b->widget()->isVisible());
            right = std::max(right, b->widget()->geometry().right());
        }
        ASSERT_LT(right, w.picPreview->width()) << "the test needs a window with room";
        for (const QWidget* more : w.tlbPreview->findChildren<QWidget*>(QStringLiteral("qt_toolbar_ext_button")))
            EXPECT_FALSE(more->isVisible());
    }
    script.expectMessage("Save changes to", Answer::No);
}

} // namespace
