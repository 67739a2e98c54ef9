// The properties pane: showing each kind of item, the fields' store rules
// down to the saved bytes, keys, drops, the browse buttons, the rename end,
// the double click and Edit > Properties.
#include "velmot/tests/VelmotFixture.h"

#include "common/mSettings.h"
#include "platform/host/properties.h"
#include "platform/ui/controls.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/imagelist.h"
#include "qorrin/shared/frmChooseIcon.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <functional>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

// Items of every kind: the Iconic values absent, 0, 1, -1 and 2; a loaded
// sub-bar, a button running a missing bar, a separator and a line break.
const QByteArray kKinds = "[Buttonbar]\r\nButtoncount=8\r\n"
                          "button1=app.ico\r\ncmd1=C:\\Tools\\app.exe\r\nparam1=-x\r\npath1=C:\\Tools\\\r\nmenu1=App\r\n"
                          "button2=sub.ico\r\ncmd2=C:\\Bars\\sub.bar\r\niconic2=1\r\nmenu2=Sub\r\n"
                          "button3=gone.ico\r\ncmd3=C:\\Bars\\gone.bar\r\niconic3=-1\r\n"
                          "button4=\r\niconic4=0\r\n"
                          "button5=\r\ncmd5=-2\r\niconic5=0\r\n"
                          "button6=list.ico\r\ncmd6=cm_List\r\niconic6=2\r\nmenu6=List\r\n"
                          "button7=min.ico\r\ncmd7=C:\\Tools\\min.exe\r\niconic7=0\r\n"
                          "button8=max.ico\r\ncmd8=C:\\Tools\\max.exe\r\niconic8=-1\r\n";
const QByteArray kSub = "[Buttonbar]\r\nButtoncount=1\r\nbutton1=in.ico\r\ncmd1=cm_Inner\r\nmenu1=Inner\r\n";

class VelmotPane : public VelmotWindowTest {
protected:
    frmMain& startKinds(const QByteArray& velmotKeys = "ShowFileIcon=0\r\n")
    {
        put("Bars\\kinds.bar", kKinds);
        put("Bars\\sub.bar", kSub);
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\n" + velmotKeys);
        return start(QStringLiteral("C:\\Bars\\kinds.bar"));
    }
    Node item(int n) const { return window().mtvRootNode->childNodes().at(size_t(n - 1)); }
    void show(const Node& node)
    {
        window().TreeView1->setSelectedItem(node);
        window().TreeView1_NodeClick(node);
    }
    const velmot::ButtonItem& record(const Node& node) { return *window().Bars.Record(node); }
    QStringList stateEntries() const
    {
        QStringList out;
        for (int i = 1; i <= window().cboWindowState->count(); ++i)
            out << window().cboWindowState->itemText(i - 1) + "/" + window().cboWindowState->image(i).toString();
        return out;
    }
    // The drop of a file list on a control, Ctrl held or not.
    static void dropFiles(QWidget* target, const QStringList& windowsPaths, bool ctrl = false)
    {
        QStringList host;
        for (const QString& p : windowsPaths)
            host << platform::resolveHostPath(p).value_or(p);
        std::unique_ptr<QMimeData> data(platform::ui::makeFileData(host));
        const Qt::KeyboardModifiers mods = ctrl ? Qt::ControlModifier : Qt::NoModifier;
        QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, mods);
        QApplication::sendEvent(target, &enter);
        QDropEvent drop(QPointF(2, 2), Qt::CopyAction, data.get(), Qt::LeftButton, mods);
        QApplication::sendEvent(target, &drop);
    }
};

// Showing each kind: controls, pictures, fields, window-state entries and
// the chosen one, the four Edit items and the title; nothing is marked.
TEST_F(VelmotPane, ShowsEachKindOfItem)
{
    frmMain& w = startKinds();
    const Node sub = item(2);
    ASSERT_EQ(sub->tag().toString(), "t3");
    sub->setExpanded(true);
    w.TreeView1_Expand(sub); // its items' pictures
    const QStringList run = {"Run Normal/1", "Run Minimized/2", "Run Maximized/3"};
    const QStringList bar = {"Show as bar/4", "Show as menu/5"};
    struct Row {
        const char* name;
        Node node;
        bool enabled;
        QStringList fields; // command, parameters, start path, icon, tooltip
        QStringList entries;
        int chosen; // from 1, 0 none
        bool canOpen;
        const char* barFile;
    };
    const Row rows[] = {
        {"button, Iconic absent", item(1), true, {"C:\\Tools\\app.exe", "-x", "C:\\Tools\\", "app.ico", "App"}, run, 1,
         true, "kinds.bar"},
        {"sub-bar, Iconic 1", sub, true, {"C:\\Bars\\sub.bar", "", "", "sub.ico", "Sub"}, bar, 2, true, "kinds.bar"},
        {"button running a missing bar, Iconic -1", item(3), true, {"C:\\Bars\\gone.bar", "", "", "gone.ico", ""}, bar,
         0, true, "kinds.bar"},
        {"separator", item(4), false, {"", "", "", "", ""}, bar, 1, false, "kinds.bar"},
        {"line break", item(5), false, {"-2", "", "", "", ""}, bar, 1, false, "kinds.bar"},
        {"internal command (i5), Iconic 2", item(6), true, {"cm_List", "", "", "list.ico", "List"}, run, 0, false,
         "kinds.bar"},
        {"button, Iconic 0", item(7), true, {"C:\\Tools\\min.exe", "", "", "min.ico", ""}, run, 1, true, "kinds.bar"},
        {"button, Iconic -1", item(8), true, {"C:\\Tools\\max.exe", "", "", "max.ico", ""}, run, 3, true, "kinds.bar"},
        {"item of the sub-bar", sub->child(), true, {"cm_Inner", "", "", "in.ico", "Inner"}, run, 1, false, "sub.bar"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        show(row.node);
        EXPECT_EQ(w.mtvSelectedNode, row.node);
        EXPECT_EQ(w.mlngSelectedIndex, w.Bars.FindItemIndex(row.node->key()));
        for (QWidget* c : {static_cast<QWidget*>(w.txtCommand), static_cast<QWidget*>(w.txtToolTip),
                           static_cast<QWidget*>(w.Toolbar2), static_cast<QWidget*>(w.tlbBrowseForIcon),
                           static_cast<QWidget*>(w.cboWindowState)})
            EXPECT_EQ(c->isEnabled(), row.enabled) << c->objectName().toStdString();
        EXPECT_EQ(w.Toolbar2->button(2)->image().toInt(), row.enabled ? 3 : 4);
        EXPECT_EQ(w.tlbParamList->button(1)->image().toInt(), row.enabled ? 1 : 3);
        EXPECT_EQ(w.tlbBrowseForFolder->button(1)->image().toInt(), row.enabled ? 2 : 4);
        EXPECT_EQ((QStringList{w.txtCommand->text(), w.txtParameters->text(), w.txtStartPath->text(),
                               w.txtIconFile->text(), w.txtToolTip->text()}),
                  row.fields);
        EXPECT_EQ(stateEntries(), row.entries);
        EXPECT_EQ(w.cboWindowState->selectedIndex(), row.chosen);
        EXPECT_EQ(w.mnuEditCopy->isEnabled(), row.enabled);
        EXPECT_EQ(w.mnuEditCut->isEnabled(), row.enabled);
        EXPECT_EQ(w.mnuEditProperties->isEnabled(), row.canOpen);
        EXPECT_EQ(w.mnuEditOpenInTC->isEnabled(), row.canOpen);
        EXPECT_TRUE(w.windowTitle().endsWith(QString::fromLatin1(row.barFile))) << w.windowTitle().toStdString();
        EXPECT_TRUE(w.mblnPaneFilled);
    }
    EXPECT_EQ(w.mtvCurrentBar, sub) << "an item of a sub-bar belongs to it";
    show(sub);
    EXPECT_EQ(w.mtvCurrentBar, sub) << "a sub-bar is its own bar";
    show(item(1));
    EXPECT_EQ(w.mtvCurrentBar, w.mtvRootNode);

    // The root shows the first item and selects it.
    show(w.mtvRootNode);
    EXPECT_EQ(w.mtvSelectedNode, item(1));
    EXPECT_EQ(w.TreeView1->selectedItem(), item(1));
    EXPECT_FALSE(w.mblnChanged);
    for (const velmot::ButtonItem& r : w.Bars.ItemTable)
        EXPECT_EQ(r.Changed, 0) << r.Key.toStdString();

    // A root without children is shown itself, as a separator is.
    for (const Node& child : w.mtvRootNode->childNodes())
        w.TreeView1->remove(child);
    w.TreeView1_NodeClick(w.mtvRootNode);
    EXPECT_EQ(w.mtvSelectedNode, w.mtvRootNode);
    EXPECT_FALSE(w.txtCommand->isEnabled());
    EXPECT_EQ(w.txtCommand->text(), QString());
    EXPECT_FALSE(w.mnuEditProperties->isEnabled());
    EXPECT_TRUE(w.windowTitle().endsWith("kinds.bar")) << "no parent: the title stays";
}

// Each field set and emptied, stored at once, marking the document and the
// bar; the next save writes the values.
TEST_F(VelmotPane, StoreRulesAndTheSavedBar)
{
    put("Bars\\edit.bar", "[Buttonbar]\r\nButtoncount=4\r\n"
                          "button1=app.ico\r\ncmd1=C:\\Tools\\app.exe\r\nparam1=-x\r\npath1=C:\\Tools\\\r\nmenu1=App\r\n"
                          "button2=list.ico\r\ncmd2=cm_List\r\nmenu2=List\r\n"
                          "button3=b.ico\r\ncmd3=C:\\Bars\\x.bar\r\n"
                          "button4=c.ico\r\ncmd4=C:\\Tools\\c.exe\r\nmenu4=C\r\n");
    frmMain& w = start(QStringLiteral("C:\\Bars\\edit.bar"));
    const Node app = w.mtvRootNode->childNodes().at(0);
    const Node list = w.mtvRootNode->childNodes().at(1);
    const Node link = w.mtvRootNode->childNodes().at(2);
    const Node c = w.mtvRootNode->childNodes().at(3);

    w.TreeView1_NodeClick(app);
    EXPECT_FALSE(w.mblnChanged);
    w.txtParameters->clear();
    EXPECT_TRUE(w.mblnChanged);
    EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1) << "the root's record: the bar that holds the item";
    w.txtStartPath->setText("%Commander_Path%\\work");
    w.txtIconFile->clear();
    w.txtToolTip->clear();
    w.cboWindowState->setSelectedIndex(3);
    emit w.cboWindowState->activated(2);
    const velmot::ButtonItem& a = record(app);
    EXPECT_TRUE(IsDataNotFound(a.Param));
    EXPECT_EQ(a.Path, "%Commander_Path%\\work") << "neither contracted nor expanded";
    EXPECT_EQ(a.Button, QString()) << "empty, not absent";
    EXPECT_TRUE(IsDataNotFound(a.Menu));
    EXPECT_EQ(app->text(), "app.exe");
    EXPECT_EQ(a.Iconic, "-1");
    w.cboWindowState->setSelectedIndex(1);
    emit w.cboWindowState->activated(0);
    EXPECT_TRUE(IsDataNotFound(a.Iconic)) << "Run Normal stores nothing";
    w.cboWindowState->setSelectedIndex(2);
    emit w.cboWindowState->activated(1);
    EXPECT_EQ(a.Iconic, "1");

    // The command: its stored text, the expanded path and the command path.
    const struct {
        const char* typed;
        const char* expanded;
        const char* commandPath;
    } commands[] = {
        {"%Commander_Path%\\a.exe /x", "C:\\TC\\a.exe", "%Commander_Path%\\a.exe /x"},
        {"cd x", "x", "x"},
        {"  CD C:\\Work", "C:\\Work", "C:\\Work"},
        {"cd", "cd", "cd"},
    };
    for (const auto& cmd : commands) {
        w.txtCommand->setText(QString::fromLatin1(cmd.typed));
        EXPECT_EQ(a.Cmd, QString::fromLatin1(cmd.typed));
        EXPECT_EQ(a.CmdExpanded, QString::fromLatin1(cmd.expanded)) << cmd.typed;
        EXPECT_EQ(w.mstrCommandPath, QString::fromLatin1(cmd.commandPath)) << cmd.typed;
    }
    w.txtCommand->clear();
    EXPECT_TRUE(IsDataNotFound(a.Cmd));
    EXPECT_TRUE(IsDataNotFound(a.CmdExpanded));
    EXPECT_EQ(w.mstrCommandPath, "cd") << "an emptied command keeps the command path";
    w.txtCommand->setText("C:\\Tools\\new.exe");

    // The title falls back to the command's file name, "cm_List", or nothing.
    w.TreeView1_NodeClick(list);
    w.txtToolTip->clear();
    EXPECT_EQ(list->text(), "cm_List");
    w.txtCommand->clear();
    w.txtToolTip->setText("T");
    EXPECT_EQ(list->text(), "T");
    w.txtToolTip->clear();
    EXPECT_EQ(list->text(), QString());
    w.txtToolTip->setText("List again");

    // A bar link's list: bar and menu.
    w.TreeView1_NodeClick(link);
    w.cboWindowState->setSelectedIndex(1);
    emit w.cboWindowState->activated(0);
    EXPECT_EQ(record(link).Iconic, "0");
    w.cboWindowState->setSelectedIndex(2);
    emit w.cboWindowState->activated(1);
    EXPECT_EQ(record(link).Iconic, "1");

    // Every rule marks the document and the bar that holds the item.
    const std::function<void()> edits[] = {
        [&] { w.txtCommand->setText("C:\\Tools\\d.exe"); },
        [&] { w.txtParameters->setText("\" quoted\""); },
        [&] { w.txtStartPath->setText("C:\\"); },
        [&] { w.txtStartPath->clear(); },
        [&] { w.txtIconFile->setText("d.ico"); },
        [&] { w.txtToolTip->setText("D"); },
        [&] {
            w.cboWindowState->setSelectedIndex(1);
            emit w.cboWindowState->activated(0);
        },
    };
    w.TreeView1_NodeClick(c);
    int n = 0;
    for (const auto& edit : edits) {
        w.SetDocumentChanged(false);
        w.Bars.ItemTable[0].Changed = 0;
        edit();
        EXPECT_TRUE(w.mblnChanged) << n;
        EXPECT_EQ(w.Bars.ItemTable[0].Changed, -1) << n;
        ++n;
    }

    ASSERT_TRUE(w.mnuFileSave_Click());
    EXPECT_EQ(barAsHostReads("C:\\Bars\\edit.bar"),
              QByteArray("Buttoncount=4\r\n"
                         "button1=%Commander_Path%\\wcmicons.dll,0\r\ncmd1=C:\\Tools\\new.exe\r\npath1=%Commander_Path%\\work\r\niconic1=1\r\n"
                         "button2=list.ico\r\nmenu2=List again\r\n"
                         "button3=b.ico\r\ncmd3=C:\\Bars\\x.bar\r\niconic3=1\r\n"
                         "button4=d.ico\r\ncmd4=C:\\Tools\\d.exe\r\nparam4=\"\" quoted\"\"\r\nmenu4=D\r\n"));
}

// Enter goes to the next button or line break; Esc closes only with
// CloseOnEsc; the focus selects the whole text but in the parameters while
// their menu inserts.
TEST_F(VelmotPane, EnterEscAndFocus)
{
    frmMain& w = startKinds();
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    show(item(1));
    w.txtToolTip->setFocus();
    QTest::keyClick(w.txtToolTip, Qt::Key_Return);
    EXPECT_EQ(w.mtvSelectedNode, item(3)) << "the sub-bar is passed over";
    EXPECT_EQ(w.TreeView1->selectedItem(), item(3));
    QTest::keyClick(w.txtToolTip, Qt::Key_Return);
    EXPECT_EQ(w.mtvSelectedNode, item(5)) << "the separator passed over, the line break taken";
    EXPECT_FALSE(w.txtToolTip->isEnabled());
    show(item(8));
    QTest::keyClick(w.txtCommand, Qt::Key_Return);
    EXPECT_EQ(w.mtvSelectedNode, item(8)) << "the last item stays";
    EXPECT_EQ(w.txtCommand->selectedText(), w.txtCommand->text());
    EXPECT_EQ(w.txtCommand->cursorPosition(), 0);

    // Focus: the whole text, caret at the start; not in the parameters while
    // the parameter menu is active, and the flag is cleared.
    show(item(1));
    w.TreeView1->setFocus();
    w.txtCommand->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w.txtCommand->selectedText(), "C:\\Tools\\app.exe");
    EXPECT_EQ(w.txtCommand->cursorPosition(), 0);
    w.mblnParamMenuActive = true;
    w.txtParameters->setCursorPosition(1);
    w.txtParameters->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(w.txtParameters->selectedText(), QString());
    EXPECT_FALSE(w.mblnParamMenuActive);

    // Esc with CloseOnEsc 0: nothing; with 1 the window closes.
    CloseOnEsc = 0;
    QTest::keyClick(w.txtCommand, Qt::Key_Escape);
    EXPECT_TRUE(w.isVisible());
    CloseOnEsc = 1;
    QTest::keyClick(w.txtCommand, Qt::Key_Escape);
    EXPECT_FALSE(w.isVisible());
    CloseOnEsc = 0;
}

// Files dropped on the four fields; anything else is refused.
TEST_F(VelmotPane, DropsOnTheFields)
{
    frmMain& w = startKinds();
    put("TC\\Tools\\run.exe", "MZ");
    put("TC\\Tools\\other.exe", "MZ");
    put("Work\\archive.zip", "PK");
    put("Work\\Docs\\.keep", "");
    show(item(1));

    dropFiles(w.txtParameters, {"C:\\TC\\Tools\\run.exe", "C:\\TC\\Tools\\other.exe"});
    EXPECT_EQ(w.txtParameters->text(), "C:\\TC\\Tools\\run.exe") << "the first path, as it is";
    dropFiles(w.txtStartPath, {"C:\\TC\\Tools\\run.exe"});
    EXPECT_EQ(w.txtStartPath->text(), "%Commander_Path%\\Tools\\");
    dropFiles(w.txtStartPath, {"C:\\Work\\Docs"});
    EXPECT_EQ(w.txtStartPath->text(), "C:\\Work\\Docs");
    dropFiles(w.txtIconFile, {"C:\\TC\\Tools\\other.exe"});
    EXPECT_EQ(w.txtIconFile->text(), "%Commander_Path%\\Tools\\other.exe");
    EXPECT_EQ(record(item(1)).Button, "%Commander_Path%\\Tools\\other.exe");

    // On the command field a folder is a cd command; Ctrl makes a file one.
    velmot::AutoCreateCommand = 0;
    dropFiles(w.txtCommand, {"C:\\Work\\Docs"});
    EXPECT_EQ(record(item(1)).Cmd, "cd C:\\Work\\Docs");
    EXPECT_EQ(item(1)->text(), "Docs");
    dropFiles(w.txtCommand, {"C:\\Work\\archive.zip"}, true);
    EXPECT_EQ(record(item(1)).Cmd, "cd C:\\Work\\archive.zip");
    EXPECT_EQ(record(item(1)).CmdExpanded, "C:\\Work\\archive.zip");
    dropFiles(w.txtCommand, {"C:\\TC\\Tools\\run.exe"});
    EXPECT_EQ(record(item(1)).Cmd, "%Commander_Path%\\Tools\\run.exe");

    // A text dragged over a field is refused and changes nothing.
    QMimeData text;
    text.setText("plain");
    QDragEnterEvent enter(QPoint(2, 2), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.txtParameters, &enter);
    QDragMoveEvent move(QPoint(3, 3), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.txtParameters, &move);
    EXPECT_FALSE(move.isAccepted());
    QDropEvent drop(QPointF(2, 2), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.txtParameters, &drop);
    EXPECT_EQ(w.txtParameters->text(), "C:\\TC\\Tools\\run.exe");
    script.expectMessage("Save changes to", Answer::No);
}

// The icon chooser: the same reference in other letters stores only; a new
// one is contracted and drawn on the tree item and its preview button.
TEST_F(VelmotPane, IconChooserWritesBack)
{
    const auto library = platform::resolveHostPath(QStringLiteral(ORVANE_TOOLBAR_ICON_LIBRARY_WINDOWS));
    ASSERT_TRUE(library.has_value());
    QFile source(*library);
    ASSERT_TRUE(source.open(QIODevice::ReadOnly));
    put("TC\\icons.icl", source.readAll());
    frmMain& w = startKinds("ShowFileIcon=1\r\n");
    show(item(1));
    w.txtIconFile->setText("C:\\TC\\icons.icl,3");
    (void)w.Icons->SetItemImage(item(1), record(item(1)).ButtonExpanded, record(item(1)).CmdExpanded);
    const QVariant before = item(1)->image();
    w.SetDocumentChanged(false);

    // Same reference, other letters: stored, not contracted, not redrawn.
    script.expectDialog("frmChooseIcon", [&](QDialog& shown) {
        EXPECT_EQ(static_cast<qorrin::frmChooseIcon&>(shown).ListedFile().compare("C:\\TC\\icons.icl", Qt::CaseInsensitive), 0);
        w.txtIconFile->setText("C:\\TC\\ICONS.ICL,3"); // as the chooser's OK writes it
        shown.hide();
    });
    w.tlbBrowseForIcon_ButtonClick();
    EXPECT_EQ(w.txtIconFile->text(), "C:\\TC\\ICONS.ICL,3");
    EXPECT_EQ(record(item(1)).Button, "C:\\TC\\ICONS.ICL,3");
    EXPECT_EQ(item(1)->image(), before);

    // Cancel: nothing.
    w.SetDocumentChanged(false);
    script.expectDialog("frmChooseIcon", [&](QDialog&) {
        static_cast<qorrin::frmChooseIcon*>(w.findChild<qorrin::frmChooseIcon*>())->cmdCancel_Click();
    });
    w.tlbBrowseForIcon_ButtonClick();
    EXPECT_FALSE(w.mblnChanged);

    // Another icon: contracted and drawn.
    script.expectDialog("frmChooseIcon", [&](QDialog& shown) {
        auto& chooser = static_cast<qorrin::frmChooseIcon&>(shown);
        chooser.ListView1->setSelectedItem(chooser.ListView1->item(6));
        chooser.ListView1_ItemClick(chooser.ListView1->item(6));
        chooser.cmdOK_Click();
    });
    w.tlbBrowseForIcon_ButtonClick();
    EXPECT_EQ(w.txtIconFile->text(), "%Commander_Path%\\ICONS.ICL,5");
    EXPECT_EQ(record(item(1)).Button, "%Commander_Path%\\ICONS.ICL,5");
    EXPECT_TRUE(w.mblnChanged);
    EXPECT_NE(item(1)->image(), before);
    EXPECT_EQ(w.tlbPreview->button(item(1)->key())->image(), item(1)->image());
    script.expectMessage("Save changes to", Answer::No);
}

// The start-path browser: cancel keeps the text; a choice is contracted;
// either way the caret ends at the end and the field has the focus.
TEST_F(VelmotPane, StartPathBrowser)
{
    frmMain& w = startKinds();
    put("TC\\Plugins\\.keep", "");
    w.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    show(item(1));
    script.expectFolder(std::nullopt);
    w.tlbBrowseForFolder_ButtonClick();
    ASSERT_EQ(script.folders().size(), 1u);
    EXPECT_EQ(script.folders().back().initialFolder, "C:\\Tools\\");
    EXPECT_EQ(script.folders().back().title, "C:\\Tools\\");
    EXPECT_EQ(w.txtStartPath->text(), "C:\\Tools\\");
    EXPECT_EQ(w.txtStartPath->cursorPosition(), 9);
    EXPECT_TRUE(w.txtStartPath->hasFocus());
    EXPECT_FALSE(w.mblnChanged);

    // Empty field: the folder of the command typed last.
    w.txtStartPath->clear();
    w.txtCommand->setText("cd %Commander_Path%\\Plugins\\x");
    script.expectFolder(QStringLiteral("C:\\TC\\Plugins"));
    w.tlbBrowseForFolder_ButtonClick();
    EXPECT_EQ(script.folders().back().initialFolder, "C:\\TC\\Plugins\\");
    EXPECT_EQ(w.txtStartPath->text(), "%Commander_Path%\\Plugins");
    EXPECT_EQ(record(item(1)).Path, "%Commander_Path%\\Plugins");
    EXPECT_EQ(w.txtStartPath->cursorPosition(), int(w.txtStartPath->text().size()));
    script.expectMessage("Save changes to", Answer::No);
}

// The rename end goes through the tooltip; the double click follows
// DoubleClickON; Edit > Properties asks for the item the command names.
TEST_F(VelmotPane, RenameDoubleClickAndProperties)
{
    frmMain& w = startKinds();
    put("Work\\.keep", "");
    show(item(1));
    bool cancel = false;
    QString text = "   ";
    w.TreeView1_AfterLabelEdit(cancel, text);
    EXPECT_EQ(text, "App") << "a blank name keeps the title";
    EXPECT_EQ(record(item(1)).Menu, "App");
    EXPECT_FALSE(w.mblnChanged);
    text = "  New name ";
    w.TreeView1_AfterLabelEdit(cancel, text);
    EXPECT_EQ(record(item(1)).Menu, "  New name ");
    EXPECT_EQ(item(1)->text(), "  New name ");
    EXPECT_TRUE(w.mblnChanged);

    QSignalSpy open(&w, &frmMain::OpenInHostRequested);
    w.TreeView1_DblClick();
    EXPECT_EQ(open.count(), 1);
    putSettings(commonSettings() + "[Velmot]\r\nDoubleClickON=0\r\n");
    w.TreeView1_DblClick();
    EXPECT_EQ(open.count(), 1) << "read at each double click";

    QStringList asked;
    platform::host::setItemPropertiesHandler([&](const QString& path) { asked << path; });
    w.txtCommand->setText("cd C:\\Work /x");
    w.mnuEditProperties_Click();
    EXPECT_EQ(asked, QStringList{"C:\\Work"});
    w.txtCommand->setText("cm_Copy");
    script.expectMessage("File not found.", Answer::OK);
    w.mnuEditProperties_Click();
    EXPECT_EQ(asked.size(), 1);
    platform::host::setItemPropertiesHandler({});
    EXPECT_EQ(w.PathArgumentStart("OpenTabs x"), 10);
    EXPECT_EQ(w.PathArgumentStart("cdx y"), 0);
    script.expectMessage("Save changes to", Answer::No);
}

} // namespace
