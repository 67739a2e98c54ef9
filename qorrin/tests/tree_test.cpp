#include "qorrin/tests/QorrinFixture.h"

#include "common/cProfile.h"
#include "common/frmMnemonics.h"
#include "common/globals.h"
#include "common/frmSearchFor.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/listview.h"
#include "platform/ui/screen.h"
#include "qorrin/mItemIcons.h"
#include "qorrin/mProgramSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::Node;

// Records 1.. are made in file order: "Edit files" before "Editor" and the
// later "Tools" submenu holds "Editor" too.
const QByteArray kHostFile = "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\n"
                             "[user]\r\n"
                             "menu1=&Open\r\ncmd1=cm_Open\r\n"
                             "menu2=-&Tools\r\n"
                             "menu3=&Edit files\r\ncmd3=cm_Edit\r\n"
                             "menu4=&Other\r\ncmd4=notepad.exe\r\n"
                             "menu5=Editor\r\ncmd5=edit.exe\r\n"
                             "menu6=--\r\n"
                             "menu7=-\r\n"
                             "menu8=-Empty\r\n"
                             "menu9=--\r\n"
                             "menu10=Edit\r\ncmd10=cm_EditPath\r\n"
                             "[DirMenu]\r\n"
                             "menu1=Projects\r\ncmd1=cd C:\\Projects\r\n";

class QorrinTree : public QorrinFixture {
protected:
    void SetUp() override
    {
        QorrinFixture::SetUp();
        put(QStringLiteral("TC\\wincmd.ini"), kHostFile);
        put(QStringLiteral("TC\\Usercmd.ini"), "[em_one]\r\ncmd=cm_List\r\n[em_two]\r\ncmd=cm_Copy\r\n");
        m_saved = qorrin::Settings;
        m_oneClick = OneClickToRenameItem;
        m_beep = platform::ui::setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        platform::ui::setBeepHandler(m_beep);
        QorrinFixture::TearDown();
        qorrin::Settings = m_saved;
        OneClickToRenameItem = m_oneClick;
    }

    // The first item of that caption; the root for an empty caption.
    Node item(const QString& caption) const
    {
        if (caption.isEmpty())
            return window()->Document()->mtvRootNode;
        for (const Node& node : window()->TreeView1->nodes())
            if (node->text() == caption || (caption == QLatin1String("-") && node->tag().toString() == QLatin1String("t1")))
                return node;
        ADD_FAILURE() << "no item " << caption.toStdString();
        return {};
    }
    void click(const Node& node) const
    {
        window()->TreeView1->setSelectedItem(node);
        window()->NodeClick(node);
    }
    qorrin::MenuItemRecord& record(const Node& node) const
    {
        qorrin::MenuDocument* document = window()->Document();
        return document->MenuItems[size_t(document->FindItemIndex(node->key()))];
    }
    // Ends a label edit of the selected item with this text; the text the tree shows then.
    QString rename(const QString& text) const
    {
        bool cancel = false;
        QString shown = text;
        emit window()->TreeView1->afterLabelEdit(cancel, shown);
        return shown;
    }
    bool editRefused() const
    {
        bool cancel = false;
        emit window()->TreeView1->beforeLabelEdit(cancel);
        return cancel;
    }

    int beeps = 0;

private:
    qorrin::ProgramSettings m_saved;
    int m_oneClick = 0;
    std::function<void()> m_beep;
};

TEST_F(QorrinTree, LabelEditing)
{
    struct Row {
        const char* mode;
        const char* item; // "" the root
        bool refused;
        const char* text;   // the edit's text (null: none)
        const char* shown;  // what the tree shows after it
        bool changed;       // the document marked changed
        const char* tooltip; // mode 3: the tooltip field after it (null: not checked)
        bool warns;
    };
    const Row rows[] = {
        {"/s", "", true, nullptr, nullptr, false, nullptr, false},
        {"/s", "-", true, nullptr, nullptr, false, nullptr, false},
        {"/s", "Editor", false, "   ", "Editor", false, nullptr, false},
        {"/s", "Editor", false, "Editor", "Editor", false, nullptr, false},
        {"/s", "Editor", false, "Ne&w editor", "Ne&w editor", true, nullptr, false},
        {"/s", "Editor", false, "Edit&or", "Edit&or", true, nullptr, true}, // "&O" of "&Other"
        {"/s", "&Tools", false, "Tool box", "Tool box", true, nullptr, false},
        {"/e", "Usercmd.ini", true, nullptr, nullptr, false, nullptr, false},
        {"/e", "em_one", false, "my list", "em_my_list", true, "my list", false},
        {"/e", "em_one", false, "em_Two", "em_Two_(2)", true, "Two (2)", false},
        {"/e", "em_one", false, "", "em_one", false, "", false},
    };
    QString mode;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " " + row.item + " " + (row.text ? row.text : "-"));
        if (mode != QLatin1String(row.mode)) {
            stop();
            mode = QLatin1String(row.mode);
            start({mode});
        }
        qorrin::frmMain* w = window();
        const Node node = item(QString::fromUtf8(row.item));
        click(node);
        if (row.tooltip)
            w->txtToolTip->clear();
        w->SetDocumentChanged(false, QString());
        beeps = 0;
        EXPECT_EQ(editRefused(), row.refused);
        EXPECT_EQ(beeps, row.refused ? 1 : 0);
        if (!row.text)
            continue;
        int reopened = 0;
        const auto edits = QObject::connect(w->TreeView1, &platform::ui::TreeView::beforeLabelEdit, w,
                                            [&reopened](bool&) { ++reopened; });
        platform::ui::ScriptedResponder script;
        if (row.warns)
            script.expectMessage(QStringLiteral("It is already used in: '&Other'"), Answer::OK);
        EXPECT_EQ(rename(QString::fromUtf8(row.text)), QString::fromUtf8(row.shown));
        QObject::disconnect(edits);
        EXPECT_EQ(reopened, row.warns ? 1 : 0);
        EXPECT_EQ(w->DocumentChanged(), row.changed);
        if (row.tooltip) {
            EXPECT_EQ(w->txtToolTip->text(), QString::fromUtf8(row.tooltip));
            if (row.changed) {
                EXPECT_EQ(record(node).Menu, QString::fromUtf8(row.tooltip));
            }
        }
        if (mode == QLatin1String("/e"))
            node->setText(QStringLiteral("em_one")); // the next row starts from the same name
        else
            node->setText(QString::fromUtf8(row.item));
    }
}

TEST_F(QorrinTree, ExpandingCollapsingAndIcons)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const Node root = item(QString());
    const Node tools = item(QStringLiteral("&Tools"));
    // The root stays open however it is closed.
    root->setExpanded(false);
    EXPECT_TRUE(root->expanded());

    // The submenu's commands keep the general picture until its first expansion.
    const Node inner = item(QStringLiteral("&Edit files"));
    EXPECT_FALSE(record(tools).IconsLoaded);
    EXPECT_EQ(inner->image().toString(), qorrin::ImageExternalCommand);
    tools->setExpanded(true);
    EXPECT_TRUE(record(tools).IconsLoaded);
    EXPECT_EQ(inner->image().toString(), qorrin::ImageInternalCommand);
    EXPECT_EQ(item(QStringLiteral("Editor"))->image().toString(), qorrin::ImageBrokenLink);
    // Chosen once: a later expansion leaves the pictures alone.
    inner->setImage(qorrin::ImageExternalCommand);
    tools->setExpanded(false);
    tools->setExpanded(true);
    EXPECT_EQ(inner->image().toString(), qorrin::ImageExternalCommand);

    // Collapse Tree: only the root open, the root's first child the current item.
    w->mnuViewCollapseAll->trigger();
    for (const Node& node : w->TreeView1->nodes())
        if (node->children() > 0) {
            EXPECT_EQ(node->expanded(), node == root) << node->text().toStdString();
        }
    EXPECT_EQ(w->Document()->mtvSelectedNode, root->child());
    EXPECT_EQ(w->TreeView1->selectedItem(), root->child());
    // Expand Tree: every menu open, the current item kept.
    w->mnuViewExpandAll->trigger();
    for (const Node& node : w->TreeView1->nodes())
        if (node->children() > 0) {
            EXPECT_TRUE(node->expanded()) << node->text().toStdString();
        }
    EXPECT_EQ(w->Document()->mtvSelectedNode, root->child());
}

TEST_F(QorrinTree, KeysMouseAndDoubleClick)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // The Edit menu's entries as issue of the keys.
    QStringList ran;
    for (QAction* entry : {w->mnuEditMoveUp, w->mnuEditMoveDown, w->mnuEditMoveTo, w->mnuEditDelete}) {
        entry->setEnabled(true);
        QObject::connect(entry, &QAction::triggered, w, [&ran, entry] { ran << entry->objectName(); });
    }
    int properties = 0;
    w->PropertiesSheet = [&properties](const QString&, bool) { ++properties; };
    click(item(QStringLiteral("Editor")));
    w->txtCommand->setText(QStringLiteral("C:\\TC\\Totalcmd.exe"));
    constexpr int shift = platform::ui::ShiftMask, ctrl = platform::ui::CtrlMask, alt = platform::ui::AltMask;
    struct Row {
        int key, shift;
        bool propertiesOn;
        const char* ran; // the entry run ("" none)
        int properties, starts;
        bool consumed;
    };
    const Row rows[] = {
        {13, alt, true, "", 1, 0, false},
        {13, alt | ctrl | shift, true, "", 1, 0, false},
        {13, alt, false, "", 0, 0, false},
        {38, ctrl, true, "mnuEditMoveUp", 0, 0, true},
        {40, ctrl | shift, true, "mnuEditMoveDown", 0, 0, true},
        {39, ctrl, true, "mnuEditMoveTo", 0, 0, true},
        {38, ctrl | alt, true, "", 0, 0, false},
        {13, 0, true, "", 0, 1, false},
        {13, shift, true, "", 0, 1, false},
        {46, 0, true, "mnuEditDelete", 0, 0, false},
        {46, ctrl, true, "", 0, 0, false},
        {38, 0, true, "", 0, 0, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.key) + " " + std::to_string(row.shift));
        w->mnuEditProperties->setEnabled(row.propertiesOn);
        ran.clear();
        properties = 0;
        host.control().starts.clear();
        int code = row.key;
        emit w->TreeView1->keyDown(code, row.shift);
        EXPECT_EQ(ran.join(','), QString::fromLatin1(row.ran));
        EXPECT_EQ(properties, row.properties);
        EXPECT_EQ(int(host.control().starts.size()), row.starts);
        EXPECT_EQ(code == 0, row.consumed);
    }

    // The context-menu key and the right button open the Edit menu while editing is enabled.
    for (const bool enabled : {true, false}) {
        SCOPED_TRACE(enabled);
        platform::ui::setTag(w->TreeView1, enabled ? QStringLiteral("True") : QStringLiteral("False"));
        platform::ui::ScriptedResponder script;
        if (enabled)
            script.expectPopup(QStringLiteral("mnuEdit"), std::nullopt).expectPopup(QStringLiteral("mnuEdit"), std::nullopt);
        int code = 93;
        emit w->TreeView1->keyUp(code, 0);
        emit w->TreeView1->mouseUp(2, 0, 0, 0);
        emit w->TreeView1->mouseUp(1, 0, 0, 0);
        EXPECT_EQ(script.pending(), 0);
    }
    platform::ui::setTag(w->TreeView1, QStringLiteral("True"));

    // One click renames: the item under the pointer is selected at once.
    w->resize(600, 500);
    w->show();
    QCoreApplication::processEvents();
    const Node other = item(QStringLiteral("&Open"));
    const QRect rect = w->TreeView1->visualItemRect(w->TreeView1->topLevelItem(0)->child(0));
    const double x = (rect.center().x()) * platform::ui::twipsPerPixelX();
    const double y = (rect.center().y()) * platform::ui::twipsPerPixelY();
    for (const int one : {0, 1}) {
        OneClickToRenameItem = one;
        w->TreeView1->setSelectedItem(item(QStringLiteral("Editor")));
        emit w->TreeView1->mouseDown(1, 0, x, y);
        EXPECT_EQ(w->mtvDragNode, other);
        EXPECT_EQ(w->TreeView1->selectedItem(), one ? other : item(QStringLiteral("Editor"))) << one;
    }
    emit w->TreeView1->mouseUp(1, 0, x, y);
    EXPECT_FALSE(w->mtvDragNode);

    // DoubleClickON is read at each double click.
    click(item(QStringLiteral("Editor")));
    w->txtCommand->setText(QStringLiteral("C:\\TC\\Totalcmd.exe"));
    for (const char* value : {"0", "1", ""}) {
        SCOPED_TRACE(value);
        ASSERT_TRUE(ProgramProfile()
                        .WriteValue(w->SettingsSection, QStringLiteral("DoubleClickON"), QString::fromLatin1(value),
                                    SuiteSettingsFile)
                        .has_value());
        host.control().starts.clear();
        emit w->TreeView1->dblClick();
        EXPECT_EQ(int(host.control().starts.size()), QByteArray(value) == "0" ? 0 : 1);
    }
}

TEST_F(QorrinTree, Find)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    frmSearchFor& find = SearchWindow();
    w->mnuSearchFind->trigger();
    EXPECT_TRUE(find.isVisible());
    EXPECT_TRUE(w->mblnFindWindowOpened);
    // Qorrin's two columns.
    ASSERT_EQ(find.optColumn.size(), 2);
    EXPECT_EQ(find.optColumn[0]->text(), "&Title");
    EXPECT_EQ(find.optColumn[1]->text(), "&Path");

    const auto search = [&](const QString& text, bool wholeWord, int column) {
        find.cboFindWhat->setEditText(text);
        find.chkWholeWord->setChecked(wholeWord);
        find.optColumn[column]->click();
        find.mlngSearchStartPosition = 0;
    };
    const auto next = [&]() {
        w->mnuSearchFindNext->trigger();
        return w->Document()->mtvSelectedNode ? w->Document()->mtvSelectedNode->text() : QString();
    };

    // Record order, whatever the tree's: "Editor" was read before "Edit" and
    // both before the move of "Editor" to the end.
    w->TreeView1->move(item(QStringLiteral("Editor")), item(QStringLiteral("Edit")), platform::ui::Relation::Next);
    search(QStringLiteral("edit"), false, 0);
    EXPECT_EQ(next(), "&Edit files");
    EXPECT_EQ(next(), "Editor");
    EXPECT_EQ(next(), "Edit");
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Cannot find \"edit\""), Answer::OK);
        EXPECT_EQ(next(), "Edit");
        EXPECT_EQ(find.mlngSearchStartPosition, 0);
    }
    EXPECT_EQ(next(), "&Edit files"); // from the top again
    // Whole word: not "Editor".
    search(QStringLiteral("Edit"), true, 0);
    EXPECT_EQ(next(), "Edit");
    // The command column.
    search(QStringLiteral("NOTEPAD"), false, 1);
    EXPECT_EQ(next(), "&Other");
    EXPECT_TRUE(item(QStringLiteral("&Tools"))->expanded());
    // The root is record 0.
    search(w->RootCaption.left(5), false, 0);
    EXPECT_EQ(next(), w->RootCaption);
    // An old caption is found, the new one not; a deleted item never.
    item(QStringLiteral("&Other"))->setText(QStringLiteral("Renamed"));
    record(item(QStringLiteral("Editor"))).NodeKey.clear();
    search(QStringLiteral("other"), false, 0);
    EXPECT_EQ(next(), "Renamed");
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Cannot find \"renamed\""), Answer::OK)
            .expectMessage(QStringLiteral("Cannot find \"editor\""), Answer::OK);
        search(QStringLiteral("renamed"), false, 0);
        next();
        search(QStringLiteral("editor"), false, 0);
        next();
    }
    // With no text F3 is off, and the search step beeps, nothing else.
    search(QString(), false, 0);
    EXPECT_FALSE(w->mnuSearchFindNext->isEnabled());
    beeps = 0;
    const Node before = w->Document()->mtvSelectedNode;
    find.FindNextString();
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(w->Document()->mtvSelectedNode, before);

    // Closed with its close box and opened again: the same history, from the top.
    search(QStringLiteral("open"), false, 0);
    find.cmdFindNext->click();
    const int history = find.cboFindWhat->count();
    EXPECT_GT(history, 0);
    find.close();
    EXPECT_FALSE(find.isVisible());
    find.mlngSearchStartPosition = 5;
    w->mnuSearchFind->trigger();
    EXPECT_EQ(&SearchWindow(), &find);
    EXPECT_EQ(find.cboFindWhat->count(), history);
    EXPECT_EQ(find.mlngSearchStartPosition, 0);

    // Clear List: No keeps, Yes leaves no history key in the mode's section.
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Are you sure?"), Answer::No);
        find.cmdClearList->click();
        EXPECT_EQ(find.cboFindWhat->count(), history);
        script.expectMessage(QStringLiteral("Are you sure?"), Answer::Yes);
        find.cmdClearList->click();
    }
    EXPECT_EQ(find.cboFindWhat->count(), 0);
    EXPECT_FALSE(find.cmdClearList->isEnabled());
    const QByteArray onDisk = settingsOnDisk();
    EXPECT_FALSE(onDisk.contains("Find1=")) << onDisk.toStdString();
}

} // namespace
