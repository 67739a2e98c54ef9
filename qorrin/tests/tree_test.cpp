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

// An expansion reads each search folder once for all its items: what it finds
// is what each item's own look-up finds, in any spelling, and a file made
// after one expansion is found by the next.
TEST_F(QorrinTree, ExpandingFindsTheProgramsAsEachItemWould)
{
    put(QStringLiteral("TC\\Tools\\Run.EXE"), "MZ");
    put(QStringLiteral("TC\\Sub\\x.txt"), "x");
    put(QStringLiteral("TC\\wincmd.ini"), "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\n[user]\r\n"
                                           "menu1=-First\r\n"
                                           "menu2=Extension added\r\ncmd2=%COMMANDER_PATH%\\tools\\run\r\n"
                                           "menu3=In a search folder\r\ncmd3=TOOLS\\run.exe /x\r\n"
                                           "menu4=Folder\r\ncmd4=C:\\tc\\SUB\r\n"
                                           "menu5=Missing\r\ncmd5=C:\\TC\\nothing.exe\r\n"
                                           "menu6=Up and down\r\ncmd6=C:\\TC\\Sub\\..\\Tools\\.\\RUN.exe\r\n"
                                           "menu7=Later\r\ncmd7=C:\\TC\\later.exe\r\n"
                                           "menu8=--\r\n"
                                           "menu9=-Second\r\n"
                                           "menu10=Later again\r\ncmd10=C:\\TC\\LATER.exe\r\n"
                                           "menu11=--\r\n");
    start({QStringLiteral("/s")});
    item(QStringLiteral("First"))->setExpanded(true);
    const std::pair<const char*, QString> rows[] = {
        {"Extension added", qorrin::ImageExternalCommand}, {"In a search folder", qorrin::ImageExternalCommand},
        {"Folder", qorrin::ImageFolderLink},               {"Missing", qorrin::ImageBrokenLink},
        {"Up and down", qorrin::ImageExternalCommand},     {"Later", qorrin::ImageBrokenLink},
    };
    for (const auto& [caption, image] : rows)
        EXPECT_EQ(item(QString::fromUtf8(caption))->image().toString(), image) << caption;
    put(QStringLiteral("TC\\later.exe"), "MZ");
    item(QStringLiteral("Second"))->setExpanded(true);
    EXPECT_EQ(item(QStringLiteral("Later again"))->image().toString(), qorrin::ImageExternalCommand);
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
    // The Edit menu's entries as issue of the keys: which one runs, not what it does.
    QStringList ran;
    for (QAction* entry : {w->mnuEditMoveUp, w->mnuEditMoveDown, w->mnuEditMoveTo, w->mnuEditDelete}) {
        entry->setEnabled(true);
        QObject::disconnect(entry, &QAction::triggered, nullptr, nullptr);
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
    EXPECT_FALSE(find.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // With Always on Top on, the find window is put above the others.
    find.close();
    w->mnuViewAlwaysOnTop->setChecked(true);
    w->mnuSearchFind->trigger();
    EXPECT_TRUE(find.isVisible());
    EXPECT_TRUE(find.windowFlags().testFlag(Qt::WindowStaysOnTopHint));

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

#include "qorrin/cDefaultStrings.h"
#include "qorrin/mMnemonics.h"
#include "qorrin/tests/QorrinTest.h"

#include <QTimer>

namespace {

using platform::ui::Relation;
using platform::ui::TreeView;
using qorrin::MnemonicRow;

// Menu trees tagged as the document reader tags them.
class QorrinMnemonics : public qorrin::test::QorrinTest {
protected:
    void SetUp() override
    {
        QorrinTest::SetUp();
        for (const int id : {3323, 3324})
            program.defaultStrings.insert(id, qorrin::cDefaultStrings().GetDefaultString(id));
    }
    Node add(const Node& parent, const char* tag, const QString& text)
    {
        const Node node = tree.add(parent, parent ? Relation::Child : Relation::Last, QStringLiteral("k%1").arg(++m_keys), text);
        node->setTag(QString::fromLatin1(tag));
        return node;
    }
    // The rows as texts, a group row as "|".
    static QString texts(const std::vector<MnemonicRow>& rows)
    {
        QStringList out;
        for (const MnemonicRow& row : rows)
            out << (row.GroupRow ? QStringLiteral("|") : row.Text);
        return out.join(QLatin1Char(','));
    }
    // A root with one submenu; the captions go to the root, "/" starts the submenu's.
    Node build(const QStringList& captions)
    {
        const Node root = add({}, "t4", QStringLiteral("Root"));
        Node parent = root;
        for (const QString& caption : captions) {
            if (caption == QLatin1String("/")) {
                parent = add(root, "t3", QStringLiteral("&Sub"));
                continue;
            }
            add(parent, caption.startsWith(QLatin1Char('-')) ? "t1" : "t2", caption);
        }
        return root;
    }

    TreeView tree;

private:
    int m_keys = 0;
};

TEST_F(QorrinMnemonics, CheckTextsAndMnemonics)
{
    struct Row {
        const char* caption;
        const char* checkText;
        const char* mnemonic; // "" none
    };
    const Row rows[] = {
        {"&Open", "&Open", "&O"},
        {"Save && Exit", "Save  Exit", ""},
        {"A && B &Copy", "A  B &Copy", "&C"},
        {"&&&Print", "&Print", "&P"},
        {"Find\\tCtrl+&F", "Find", ""},
        {"Find\\TF&7", "Find", ""},
        {"Edit\tF&4", "Edit\tF&4", "&4"}, // a real tab is no hotkey mark
        {"Plain", "Plain", ""},
        {"End&", "End&", ""}, // a trailing "&" picks nothing
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.caption);
        const QString check = qorrin::MnemonicCheckText(QString::fromUtf8(row.caption));
        EXPECT_EQ(check, QString::fromUtf8(row.checkText));
        EXPECT_EQ(qorrin::MnemonicOf(check).value_or(QString()), QString::fromUtf8(row.mnemonic));
    }
}

TEST_F(QorrinMnemonics, DuplicateAndMissingLists)
{
    struct Row {
        QStringList captions;
        const char* duplicates;
        const char* missing;
    };
    const Row rows[] = {
        // Two with "&O", a third without any.
        {{"&Open", "&Other", "Plain"}, "&Open,&Other,|", "Plain"},
        // Letter case, and the mnemonic found anywhere in a later check text.
        {{"&Open", "M&o", "To&Open"}, "&Open,M&o,To&Open,|", ""},
        // "&&" is no mnemonic; a hotkey part is ignored.
        {{"Save && &Exit", "&Exit", "Hot\\t&Exit"}, "Save && &Exit,&Exit,|", "Hot\\t&Exit"},
        // Two groups each end with a group row.
        {{"&A", "&B", "x&A", "x&B"}, "&A,x&A,|,&B,x&B,|", ""},
        // A later member is not listed again: "&Beta" forms no group with "x&A&B".
        {{"&Alpha", "&Beta", "x&A&B"}, "&Alpha,x&A&B,|", ""},
        // Other menus are not compared; separators never missing.
        {{"&Open", "-", "/", "&Over"}, "", ""},
        // A trailing "&" is no mnemonic and clashes with nothing.
        {{"&Open", "End&"}, "", "End&"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.captions.join(QLatin1Char(' ')).toStdString());
        tree.clear();
        build(row.captions);
        EXPECT_EQ(texts(qorrin::CollectDuplicateMnemonics(tree, QStringLiteral("|"))), QString::fromUtf8(row.duplicates));
        EXPECT_EQ(texts(qorrin::CollectMissingMnemonics(tree)), QString::fromUtf8(row.missing));
    }
}

TEST_F(QorrinMnemonics, RenameWarnings)
{
    struct Row {
        QStringList captions; // the last one is the renamed item
        const char* warning;  // "" none
    };
    const Row rows[] = {
        {{"&Open", "&Other", "N&ew", "&Own"}, "Duplicate mnemonic found: 'O'\r\nIt is already used in: '&Open'\r\n\r\n"
                                             "The following mnemonics are available for use: w,n"},
        {{"&Open", "&Copy", "C&o"}, "Duplicate mnemonic found: 'o'\r\nIt is already used in: '&Open'\r\n\r\n"
                                    "No unique mnemonic is available for use."},
        {{"&Open", "Own"}, ""},
        {{"&Open", "&New"}, ""},
        {{"&Open", "Save && Own"}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.captions.join(QLatin1Char(' ')).toStdString());
        tree.clear();
        const Node root = build(row.captions);
        const std::vector<Node> children = root->childNodes();
        EXPECT_EQ(qorrin::NewCaptionMnemonicWarning(children.back()), QString::fromUtf8(row.warning));
    }
}

TEST_F(QorrinTree, MnemonicChecksInTheWindow)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    EXPECT_TRUE(w->mnuFileCheckMnemonics->isEnabled());
    frmMnemonicsOption& option = MnemonicsOptionWindow();

    // Duplicates: "&Open" (root) has no partner at the top level; "&Edit files" and
    // "&Other" are fine too, so add a clash in Tools.
    item(QStringLiteral("Editor"))->setText(QStringLiteral("&Ed"));
    option.optDuplicate->setChecked(true);
    w->DoMnemonicsCheck();
    frmDuplicateMnemonics& result = DuplicateMnemonicsWindow();
    ASSERT_TRUE(result.isVisible());
    QStringList rows;
    for (const platform::ui::Item& row : result.ListView1->items())
        rows << row->text();
    EXPECT_EQ(rows.join(','), "&Edit files,&Ed");
    // The first row's item carries the highlight; OK keeps it, Cancel takes it away.
    const Node first = item(QStringLiteral("&Edit files"));
    const QColor highlight = result.HighlightColor();
    EXPECT_EQ(first->backColor(), highlight);
    // The other listed item is marked in the tree too, on the text colour.
    const Node second = item(QStringLiteral("&Ed"));
    EXPECT_EQ(second->backColor(), platform::ui::colorFromValue(ForegroundColor));
    result.cmdOK->click();
    EXPECT_FALSE(DuplicateMnemonicsLoaded() && DuplicateMnemonicsWindow().isVisible());
    EXPECT_EQ(first->backColor(), highlight);
    w->DoMnemonicsCheck();
    EXPECT_EQ(DuplicateMnemonicsWindow().ListView1->count(), 2);
    DuplicateMnemonicsWindow().cmdCancel->click();
    EXPECT_EQ(first->backColor(), w->Document()->Settings.BackgroundColor);

    // Missing: commands and submenus without "&"; none found says so.
    option.optDoesNotContain->setChecked(true);
    w->DoMnemonicsCheck();
    rows.clear();
    for (const platform::ui::Item& row : DuplicateMnemonicsWindow().ListView1->items())
        rows << row->text();
    EXPECT_EQ(rows.join(','), "Empty,Edit");
    DuplicateMnemonicsWindow().cmdCancel->click();
    item(QStringLiteral("Empty"))->setText(QStringLiteral("E&mpty"));
    item(QStringLiteral("Edit"))->setText(QStringLiteral("&Edit"));
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("All items contains mnemonic."), Answer::OK);
        w->DoMnemonicsCheck();
        option.optDuplicate->setChecked(true);
        item(QStringLiteral("&Ed"))->setText(QStringLiteral("Ed"));
        script.expectMessage(QStringLiteral("No duplicate mnemonics have been found."), Answer::OK);
        w->DoMnemonicsCheck();
        ASSERT_FALSE(script.messages().empty());
        EXPECT_EQ(script.messages().back().title, w->WindowTitle);
    }

    // Always on Top is back on once the option dialog has closed.
    qorrin::Settings.AlwaysOnTop = 1;
    w->mnuViewAlwaysOnTop->setChecked(true);
    platform::ui::setAlwaysOnTop(w, true);
    bool onTopWhileOpen = true;
    QTimer::singleShot(0, w, [&] {
        onTopWhileOpen = w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        MnemonicsOptionWindow().cmdCancel->click();
    });
    w->mnuFileCheckMnemonics->trigger();
    EXPECT_FALSE(onTopWhileOpen);
    EXPECT_TRUE(w->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

} // namespace

#include "platform/core/paths.h"
#include "platform/ui/dragdrop.h"

#include <QMimeData>
#include <QScrollBar>

namespace {

// The editing routines as the drops see them: moves and additions recorded;
// an addition placed as the adding routine places it (the first file of a
// drop on a submenu or the root as the last child, every other after the
// item added before) and counted against the item limit.
class QorrinDrops : public QorrinTree {
protected:
    void start(const QStringList& arguments)
    {
        QorrinTree::start(arguments);
        qorrin::frmMain* w = window();
        w->EditRoutines.RecreateNodeAt = [this](const Node& target, const Node& dragged, Relation relation) {
            moves << QStringLiteral("%1>%2:%3").arg(dragged->text(), target->text()).arg(int(relation));
            return true;
        };
        w->EditRoutines.AddFileItem = [this](const QString& path, bool addNew, bool link, int position) {
            add(path, addNew, link, position);
        };
        w->EditRoutines.AddFolderItem = [this](const QString& path, bool addNew, int position) {
            add(path, addNew, true, position);
        };
    }
    void add(const QString& path, bool addNew, bool link, int position)
    {
        qorrin::frmMain* w = window();
        qorrin::MenuDocument& document = *w->Document();
        added << QStringLiteral("%1%2@%3").arg(link ? QStringLiteral("cd ") : QString(), path).arg(position);
        if (!addNew || declined.contains(path) || document.CheckItemLimit(1))
            return;
        const Node at = document.mtvSelectedNode;
        const bool into = position == 1 && (HasTag(w->mtvDropNode, "t3") || HasTag(w->mtvDropNode, "t4"));
        const Node node = w->TreeView1->add(at, into ? Relation::Child : Relation::Next,
                                            QStringLiteral("new%1").arg(++m_added), GetFileName(path));
        node->setTag(QStringLiteral("t2"));
        document.mtvSelectedNode = node;
    }
    static bool HasTag(const Node& node, const char* tag) { return node && node->tag().toString() == QLatin1String(tag); }
    static QString GetFileName(const QString& path) { return path.mid(path.lastIndexOf(QLatin1Char('\\')) + 1); }

    // Files of the host folder as the file manager drops them.
    QMimeData* files(const QStringList& names)
    {
        QStringList hostPaths;
        for (const QString& name : names) {
            if (name.endsWith(QLatin1Char('\\')))
                put(QStringLiteral("TC\\") + name + QStringLiteral(".keep"), "");
            else
                put(QStringLiteral("TC\\") + name, "MZ");
            hostPaths << platform::toHostPath(QStringLiteral("C:\\TC\\") + name).value();
        }
        return platform::ui::makeFileData(hostPaths);
    }
    // A drop on target, as the drag-over left it.
    void drop(const Node& target, QMimeData* data, bool ctrl = false)
    {
        const auto previous = platform::ui::setShiftStateSource([ctrl] { return ctrl ? platform::ui::CtrlMask : 0; });
        window()->mtvDropNode = target;
        int effect = platform::ui::DropEffectMove;
        emit window()->TreeView1->oleDragDrop(data, effect, 1, 0, 0, 0);
        EXPECT_EQ(effect, platform::ui::DropEffectNone);
        platform::ui::setShiftStateSource(previous);
        delete data;
    }
    QStringList children(const Node& menu) const
    {
        QStringList out;
        for (const Node& child : menu->childNodes())
            out << child->text();
        return out;
    }

    QStringList moves, added, declined;

private:
    int m_added = 0;
};

TEST_F(QorrinDrops, ItemsMovedInsideTheTree)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // A drag is a move of the item under the pointer, or of files; nothing else starts one.
    {
        QMimeData text;
        text.setText(QStringLiteral("x"));
        std::unique_ptr<QMimeData> data(files({"a.exe"}));
        int effects = -1;
        w->mtvDragNode = Node();
        emit w->TreeView1->oleStartDrag(&text, effects);
        EXPECT_EQ(effects, platform::ui::DropEffectNone);
        emit w->TreeView1->oleStartDrag(data.get(), effects);
        EXPECT_EQ(effects, platform::ui::DropEffectMove);
        w->mtvDragNode = item(QStringLiteral("Edit"));
        emit w->TreeView1->oleStartDrag(&text, effects);
        EXPECT_EQ(effects, platform::ui::DropEffectMove);
    }
    struct Row {
        const char* dragged;
        const char* target; // "" the root
        const char* move;   // "" none
    };
    const Row rows[] = {
        {"Edit", "Edit", ""},                       // onto itself
        {"&Tools", "Editor", ""},                   // into its own submenu
        {"Edit", "&Tools", "Edit>&Tools:3"},        // a filled submenu: before it
        {"Edit", "Empty", "Edit>Empty:4"},          // an empty one: into it
        {"Editor", "", "Editor>&Open:3"},           // the root: first at the top
        {"&Open", "&Tools", "&Open>&Tools:3"},      // the next item: the move routine swaps them
        {"-", "Edit", "SEP>Edit:3"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.dragged) + " on " + row.target);
        moves.clear();
        w->mtvDragNode = item(QString::fromUtf8(row.dragged));
        drop(item(QString::fromUtf8(row.target)), new QMimeData);
        EXPECT_EQ(moves.join(','), QString::fromUtf8(row.move).replace(QStringLiteral("SEP"), QString(32, QLatin1Char('-'))));
        EXPECT_FALSE(w->mtvDragNode);
        EXPECT_FALSE(w->mtvDropNode);
        EXPECT_FALSE(w->Timer1->enabled());
    }
}

TEST_F(QorrinDrops, FilesFromOutside)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // Three on a command, in order, right after it; with Ctrl as links.
    drop(item(QStringLiteral("&Open")), files({"a.exe", "b.exe", "c.exe"}));
    EXPECT_EQ(added.join(','), "C:\\TC\\a.exe@1,C:\\TC\\b.exe@2,C:\\TC\\c.exe@3");
    EXPECT_EQ(children(item(QString())).mid(0, 4).join(','), "&Open,a.exe,b.exe,c.exe");
    EXPECT_EQ(w->Document()->mtvSelectedNode->text(), "c.exe");
    added.clear();
    drop(item(QStringLiteral("Edit")), files({"d.exe", "sub\\"}), true);
    EXPECT_EQ(added.join(','), "cd C:\\TC\\d.exe@1,cd C:\\TC\\sub@2");
    // On the root whose last item is a command: after it.
    added.clear();
    drop(item(QString()), files({"e.exe"}));
    EXPECT_EQ(children(item(QString())).last(), "e.exe");
    // A declined duplicate on a submenu: the next file still goes in as its last child.
    declined << QStringLiteral("C:\\TC\\f.exe");
    drop(item(QStringLiteral("&Tools")), files({"f.exe", "g.exe"}));
    EXPECT_EQ(children(item(QStringLiteral("&Tools"))).last(), "g.exe");
    EXPECT_EQ(added.mid(1).join(','), "C:\\TC\\f.exe@1,C:\\TC\\g.exe@1");

    // Over the limit: added up to it, one message.
    qorrin::MenuDocument& document = *w->Document();
    document.Settings.MaxItems = document.mlngMenuLineCount + 3;
    added.clear();
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("cannot contain more than"), Answer::OK);
        drop(item(QStringLiteral("&Open")), files({"h.exe", "i.exe", "j.exe", "k.exe"}));
        EXPECT_EQ(script.messages().size(), 1u);
    }
    EXPECT_EQ(added.size(), 2);

    // Text is refused by the tree; a restricted tree takes nothing.
    const QStringList before = children(item(QString()));
    auto* text = new QMimeData;
    text->setText(QStringLiteral("C:\\TC\\a.exe"));
    int effect = platform::ui::DropEffectMove;
    w->mtvDragNode = Node();
    emit w->TreeView1->oleDragOver(text, effect, 1, 0, 300, 300, platform::ui::DragOver);
    EXPECT_EQ(effect, platform::ui::DropEffectNone);
    drop(item(QStringLiteral("&Open")), text);
    w->EnableEditing(false);
    QMimeData* data = files({"l.exe"});
    effect = platform::ui::DropEffectMove;
    emit w->TreeView1->oleDragOver(data, effect, 1, 0, 300, 300, platform::ui::DragOver);
    EXPECT_EQ(effect, platform::ui::DropEffectNone);
    drop(item(QStringLiteral("&Open")), data);
    EXPECT_EQ(children(item(QString())), before);
}

TEST_F(QorrinDrops, FilesOnTheRootLeaveNoTemporaryItem)
{
    put(QStringLiteral("TC\\wincmd.ini"), "[user]\r\nmenu1=-Last\r\nmenu2=In\r\ncmd2=cm_x\r\nmenu3=--\r\n[DirMenu]\r\n");
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // After a last submenu: appended at the top level.
    drop(item(QString()), files({"a.exe", "b.exe"}));
    EXPECT_EQ(children(item(QString())).join(','), "Last,a.exe,b.exe");
    EXPECT_FALSE(w->TreeView1->node(DataNotFoundString));
    // Nothing added: the root is current again.
    declined << QStringLiteral("C:\\TC\\c.exe");
    item(QStringLiteral("b.exe"))->setTag(QStringLiteral("t3"));
    drop(item(QString()), files({"c.exe"}));
    EXPECT_FALSE(w->TreeView1->node(DataNotFoundString));
    EXPECT_EQ(w->Document()->mtvSelectedNode, item(QString()));
    EXPECT_EQ(w->TreeView1->selectedItem(), item(QString()));

    // The empty tree.
    stop();
    put(QStringLiteral("TC\\wincmd.ini"), "[user]\r\n[DirMenu]\r\n");
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("does not contain"), Answer::OK);
        start({QStringLiteral("/s")});
    }
    ASSERT_EQ(item(QString())->children(), 0);
    drop(item(QString()), files({"d.exe"}));
    EXPECT_EQ(children(item(QString())).join(','), "d.exe");
    EXPECT_FALSE(window()->TreeView1->node(DataNotFoundString));

    // Mode 3: into Usercmd.ini.
    stop();
    start({QStringLiteral("/e")});
    drop(item(QString()), files({"e.exe"}));
    EXPECT_EQ(children(item(QStringLiteral("Usercmd.ini"))).last(), "e.exe");
}

TEST_F(QorrinDrops, FieldsHoverAndAutoscroll)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    click(item(QStringLiteral("Edit")));
    const QString tc = QStringLiteral("C:\\TC\\");
    struct Row {
        QLineEdit* field;
        const char* file;
        const char* text; // the field's text after the drop; null: not checked
        const char* added;
    };
    const Row rows[] = {
        {w->txtIconFile, "icons.dll", "C:\\TC\\icons.dll", ""},
        {w->txtParameters, "p.txt", "C:\\TC\\p.txt", ""},
        {w->txtStartPath, "s.exe", "%COMMANDER_PATH%\\", ""},
        {w->txtStartPath, "other\\", "%COMMANDER_PATH%\\other", ""}, // a folder as dropped
        {w->txtCommand, "x.exe", nullptr, "C:\\TC\\x.exe@0"},
        {w->txtCommand, "dir\\", nullptr, "cd C:\\TC\\dir@0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.file);
        added.clear();
        std::unique_ptr<QMimeData> data(files({QString::fromLatin1(row.file)}));
        int effect = platform::ui::DropEffectCopy;
        w->Field_OLEDragOver(row.field, data.get(), effect);
        EXPECT_EQ(effect, platform::ui::DropEffectCopy);
        w->Field_OLEDragDrop(row.field, data.get());
        if (row.text) {
            EXPECT_EQ(row.field->text().toUpper(), QString::fromLatin1(row.text).toUpper());
        }
        EXPECT_EQ(added.join(','), QString::fromLatin1(row.added));
    }
    EXPECT_TRUE(w->DocumentChanged());
    // Text is refused; a restricted window takes nothing.
    QMimeData text;
    text.setText(QStringLiteral("x"));
    int effect = platform::ui::DropEffectCopy;
    w->Field_OLEDragOver(w->txtParameters, &text, effect);
    EXPECT_EQ(effect, platform::ui::DropEffectNone);
    w->Field_OLEDragDrop(w->txtParameters, &text);
    EXPECT_EQ(w->txtParameters->text(), tc + QStringLiteral("p.txt"));
    w->EnableEditing(false);
    std::unique_ptr<QMimeData> data(files({QStringLiteral("q.txt")}));
    effect = platform::ui::DropEffectCopy;
    w->Field_OLEDragOver(w->txtParameters, data.get(), effect);
    EXPECT_EQ(effect, platform::ui::DropEffectNone);
    w->Field_OLEDragDrop(w->txtParameters, data.get());
    EXPECT_EQ(w->txtParameters->text(), tc + QStringLiteral("p.txt"));
    w->EnableEditing(true);

    // Hovering over a collapsed submenu: the timer runs, and when it fires the submenu opens.
    w->resize(600, 500);
    w->show();
    QCoreApplication::processEvents();
    const Node tools = item(QStringLiteral("&Tools"));
    tools->setExpanded(false);
    const QRect rect = w->TreeView1->visualItemRect(w->TreeView1->topLevelItem(0)->child(1));
    ASSERT_TRUE(rect.isValid());
    w->mtvDragNode = item(QStringLiteral("Edit"));
    effect = platform::ui::DropEffectMove;
    QMimeData none;
    emit w->TreeView1->oleDragOver(&none, effect, 1, 0, rect.center().x() * platform::ui::twipsPerPixelX(),
                                   rect.center().y() * platform::ui::twipsPerPixelY(), platform::ui::DragOver);
    EXPECT_EQ(effect, platform::ui::DropEffectMove);
    EXPECT_EQ(w->mtvDropNode, tools);
    EXPECT_EQ(w->TreeView1->dropHighlight(), tools);
    EXPECT_TRUE(w->Timer1->enabled());
    EXPECT_EQ(w->Timer1->interval(), 1200);
    emit w->Timer1->timer();
    EXPECT_TRUE(tools->expanded());
    EXPECT_FALSE(w->Timer1->enabled());
    // Over empty space: no target, the timer stops.
    w->Timer1->setEnabled(true);
    effect = platform::ui::DropEffectMove;
    emit w->TreeView1->oleDragOver(&none, effect, 1, 0, 300, platform::ui::pixelsToTwipsY(w->TreeView1->viewport()->height() / 2) + 3000, platform::ui::DragOver);
    EXPECT_EQ(effect, platform::ui::DropEffectNone);
    EXPECT_FALSE(w->Timer1->enabled());

    // Near the bottom edge the tree scrolls down a line, near the top back up.
    w->mnuViewExpandAll->trigger();
    w->resize(600, 200);
    QCoreApplication::processEvents();
    QScrollBar* bar = w->TreeView1->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(1);
    const double height = platform::ui::pixelsToTwipsY(w->TreeView1->viewport()->height());
    emit w->TreeView1->oleDragOver(&none, effect, 1, 0, 300, height - 5, platform::ui::DragOver);
    EXPECT_EQ(bar->value(), 2);
    emit w->TreeView1->oleDragOver(&none, effect, 1, 0, 300, 5, platform::ui::DragOver);
    EXPECT_EQ(bar->value(), 1);
    emit w->TreeView1->oleDragOver(&none, effect, 1, 0, 300, height / 2, platform::ui::DragOver);
    EXPECT_EQ(bar->value(), 1);
}

} // namespace
