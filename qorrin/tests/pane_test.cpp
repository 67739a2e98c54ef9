#include "qorrin/tests/QorrinFixture.h"

#include "common/mSettings.h"
#include "platform/host/hostcontrol.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "qorrin/mItemIcons.h"
#include "qorrin/mProgramSettings.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QTest>

namespace {

using namespace orvane::test;
using platform::ui::Node;

// A small start menu and directory menu; the extended commands are the
// example host's.
const QByteArray kHostFile = "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\nLanguageIni=WCMD_ENG.LNG\r\n"
                             "[user]\r\n"
                             "menu1=Notes\r\ncmd1=notepad.exe\r\nparam1=\r\nkey1=3\r\niconic1=1\r\n"
                             "menu2=-Tools\r\n"
                             "menu3=Calculator\r\ncmd3=calc.exe /x\r\nkey3=30\r\niconic3=5\r\n"
                             "menu4=Viewer\r\ncmd4=view.exe\r\niconic4=-1\r\n"
                             "menu5=Exit\r\ncmd5=cm_Exit\r\n"
                             "menu6=--\r\n"
                             "menu7=-\r\n"
                             "menu8=Broken\r\n"
                             "[DirMenu]\r\n"
                             "menu1=Projects\r\ncmd1=cd C:\\Projects\r\npath1=D:\\work\r\n"
                             "menu2=-Work\r\n"
                             "menu3=Sources\r\ncmd3=cd C:\\Projects\\src\r\n"
                             "menu4=--\r\n";

class QorrinPane : public QorrinFixture {
protected:
    void SetUp() override
    {
        QorrinFixture::SetUp();
        put(QStringLiteral("TC\\wincmd.ini"), kHostFile);
    }

    // The first item of that caption; the root for an empty caption.
    Node item(const QString& caption) const
    {
        const qorrin::MenuDocument* document = window()->Document();
        if (caption.isEmpty())
            return document->mtvRootNode;
        for (const Node& node : window()->TreeView1->nodes())
            if (node->text() == caption)
                return node;
        ADD_FAILURE() << "no item " << caption.toStdString();
        return {};
    }
    qorrin::MenuItemRecord& record(const Node& node) const
    {
        qorrin::MenuDocument* document = window()->Document();
        return document->MenuItems[size_t(document->FindItemIndex(node->key()))];
    }
    bool saveEnabled() const { return window()->mnuFileSave->isEnabled(); }
    static QString Shown(const QString& value) { return value == DataNotFoundString ? QString() : value; }
};

// The item click in each mode: the selection state, the current menu's
// look, the fields filled or cleared and enabled, the Edit entries.
TEST_F(QorrinPane, TheItemClickAsOneTable)
{
    struct Row {
        const char* mode;
        const char* caption;  // "" the root
        const char* selected; // the caption of the item selected
        const char* current;  // the caption of the current menu
        int relation;
        bool fields;
        bool properties, openInTC;
        const char* command;
        const char* parameters;
        const char* startPath;
        int key, state; // the boxes' entries; 0 none
    };
    const QString separator = QString(32, QLatin1Char('-'));
    const std::string sep = separator.toStdString();
    const Row rows[] = {
        {"/s", "", "", "", 4, false, true, false, "", "", "", 1, 1},
        {"/s", "Notes", "Notes", "", 2, true, true, true, "notepad.exe", "", "", 4, 2},
        {"/s", "Tools", "Tools", "Tools", 4, false, true, false, "", "", "", 1, 1},
        // Numbers the boxes have no entry for show none, not the last item's.
        {"/s", "Calculator", "Calculator", "Tools", 2, true, true, true, "calc.exe /x", "", "", 0, 0},
        {"/s", "Viewer", "Viewer", "Tools", 2, true, true, true, "view.exe", "", "", 1, 3},
        {"/s", "Exit", "Exit", "Tools", 2, true, false, false, "cm_Exit", "", "", 1, 1}, // an internal command
        {"/s", sep.c_str(), sep.c_str(), "", 2, false, false, false, "", "", "", 1, 1},
        {"/s", "Broken", "Broken", "", 2, true, true, true, "", "", "", 1, 1}, // no command: still a command item
        {"/d", "Projects", "Projects", "", 2, true, true, true, "cd C:\\Projects", "", "D:\\work", 1, 1},
        {"/d", "Work", "Work", "Work", 4, false, true, false, "", "", "", 1, 1},
        {"/e", "", "Usercmd.ini", "Usercmd.ini", 4, false, true, false, "", "", "", 1, 1},
        {"/e", "em_notes", "em_notes", "Usercmd.ini", 2, true, true, true, "notepad.exe", "%P%N", "", 1, 1},
        {"/e", "em_console", "em_console", "Usercmd.ini", 2, true, true, true, "cmd.exe", "", "%P", 1, 3},
    };
    QString mode;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.mode) + " " + row.caption);
        if (mode != QLatin1String(row.mode)) {
            stop();
            mode = QLatin1String(row.mode);
            start({mode});
        }
        qorrin::frmMain* w = window();
        const Node clicked = item(QString::fromStdString(row.caption));
        ASSERT_TRUE(clicked);
        if (QLatin1String(row.caption) == QLatin1String("Exit"))
            clicked->setImage(qorrin::ImageInternalCommand); // as its classification gives
        // A click after another item, so nothing is left from the start.
        w->NodeClick(item(QString()));
        w->NodeClick(w->Document()->mtvRootNode->child());
        w->NodeClick(clicked);

        const Node selected = w->Document()->mtvSelectedNode;
        ASSERT_TRUE(selected);
        EXPECT_EQ(selected->text(), *row.selected ? QString::fromStdString(row.selected) : item(QString())->text());
        ASSERT_TRUE(w->mtvCurrentMenu);
        EXPECT_EQ(w->mtvCurrentMenu->text(), *row.current ? QString::fromStdString(row.current) : item(QString())->text());
        EXPECT_EQ(w->mlngNewItemRelation, row.relation);
        EXPECT_EQ(w->mlngSelectedItemIndex, w->Document()->FindItemIndex(selected->key()));
        // The current menu's look: a command's or separator's menu, the
        // root included, gets the open picture and bold; a clicked menu turns
        // bold; the clicked root only gets the open picture.
        const Node root = w->Document()->mtvRootNode;
        if (selected == root) {
            EXPECT_EQ(root->image().toString(), "i3");
        } else {
            EXPECT_TRUE(w->mtvCurrentMenu->bold());
        }
        if (w->mtvCurrentMenu != selected) {
            EXPECT_EQ(w->mtvCurrentMenu->image().toString(), "i3");
        }
        const QColor fore = platform::ui::colorFromValue(qorrin::Settings.CurrentMenuForecolor);
        const QColor back = platform::ui::colorFromValue(qorrin::Settings.CurrentMenuBackcolor);
        for (const Node& shown : {selected, w->mtvCurrentMenu}) {
            EXPECT_EQ(shown->foreColor(), fore);
            EXPECT_EQ(shown->backColor(), back);
        }
        // Only the current menu is shown as one.
        int bold = 0;
        for (const Node& node : w->TreeView1->nodes())
            bold += node->bold() ? 1 : 0;
        EXPECT_EQ(bold, selected == root ? 0 : 1);

        for (QWidget* control : std::initializer_list<QWidget*>{w->txtCommand, w->txtParameters, w->txtStartPath,
                                                                w->txtToolTip, w->txtIconFile, w->cboShortcutKeys,
                                                                w->cboWindowState, w->Toolbar2, w->tlbParamList,
                                                                w->tlbBrowseForFolder, w->tlbBrowseForIcon})
            EXPECT_EQ(control->isEnabled(), row.fields) << control->objectName().toStdString();
        EXPECT_EQ(w->mnuEditProperties->isEnabled(), row.properties);
        EXPECT_EQ(w->mnuEditOpenInTC->isEnabled(), row.openInTC);
        EXPECT_EQ(w->txtCommand->text(), QString::fromStdString(row.command));
        EXPECT_EQ(w->txtParameters->text(), QString::fromStdString(row.parameters));
        EXPECT_EQ(w->txtStartPath->text(), QString::fromStdString(row.startPath));
        EXPECT_EQ(w->cboShortcutKeys->selectedIndex(), row.key);
        EXPECT_EQ(w->cboWindowState->selectedIndex(), row.state);
        EXPECT_EQ(w->mstrShownShortcutKey, w->cboShortcutKeys->currentText());
        if (mode == QLatin1String("/e") && row.fields) {
            EXPECT_EQ(w->txtToolTip->text(), Shown(record(selected).Menu));
            EXPECT_EQ(w->txtIconFile->text(), Shown(record(selected).Button));
            EXPECT_FALSE(w->txtIconFile->text().isEmpty());
        }
        if (!row.fields) {
            const qorrin::MenuItemRecord& r = record(selected);
            for (const QString& value : {r.Cmd, r.Param, r.Path, r.ShortcutKey, r.Iconic})
                EXPECT_EQ(value, DataNotFoundString);
        }
        // Filling is no edit.
        EXPECT_FALSE(w->DocumentChanged());
        EXPECT_FALSE(saveEnabled());
    }
}

TEST_F(QorrinPane, TheClickKeepsTheDocumentsStateAndTheRecord)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const Node notes = item(QStringLiteral("Notes"));
    // A parameter read present but empty stays so.
    w->NodeClick(notes);
    EXPECT_EQ(record(notes).Param, QString());
    EXPECT_EQ(record(notes).ShortcutKey, "3");
    EXPECT_EQ(w->mstrLastPath, "notepad.exe");
    EXPECT_FALSE(saveEnabled());
    // A changed document stays changed through clicks.
    w->SetDocumentChanged(true, QString());
    w->NodeClick(item(QStringLiteral("Calculator")));
    w->NodeClick(notes);
    EXPECT_TRUE(w->DocumentChanged());
    EXPECT_TRUE(saveEnabled());
    EXPECT_EQ(record(notes).Param, QString());
    // The user's click in the tree runs it too.
    const Node viewer = item(QStringLiteral("Viewer"));
    emit w->TreeView1->nodeClick(viewer);
    EXPECT_EQ(w->txtCommand->text(), "view.exe");
}

TEST_F(QorrinPane, ExtendedCommandsKeepEachFilesState)
{
    start({QStringLiteral("/e")});
    qorrin::frmMain* w = window();
    const Node companion = w->TreeView1->node(QStringLiteral("Wcmd_Eng.ini"));
    ASSERT_TRUE(companion);
    ASSERT_TRUE(companion->child());
    const Node first = companion->child();
    w->NodeClick(first);
    EXPECT_EQ(w->mtvCurrentMenu, companion);
    w->txtToolTip->setText(QStringLiteral("Changed"));
    EXPECT_EQ(record(first).Menu, "Changed");
    EXPECT_TRUE(w->CompanionChanged());
    EXPECT_FALSE(w->UsercmdChanged());
    // Clicking elsewhere keeps both files' states.
    w->NodeClick(item(QStringLiteral("em_notes")));
    EXPECT_TRUE(w->CompanionChanged());
    EXPECT_FALSE(w->UsercmdChanged());
    EXPECT_TRUE(saveEnabled());
    w->txtIconFile->setText(QStringLiteral("C:\\x.ico,2"));
    EXPECT_EQ(record(item(QStringLiteral("em_notes"))).Button, "C:\\x.ico,2");
    EXPECT_TRUE(w->UsercmdChanged());
}

// A value wider than its field shows its beginning, as the user reads it.
TEST_F(QorrinPane, AWideValueShowsItsBeginning)
{
    start({QStringLiteral("/e")});
    qorrin::frmMain* w = window();
    const Node notes = item(QStringLiteral("em_notes"));
    record(notes).Menu = QStringLiteral("Open the file under the cursor in the text editor, ") + QString(200, QLatin1Char('x'));
    record(notes).Param = QString(300, QLatin1Char('p'));
    emit w->TreeView1->nodeClick(notes);
    for (QLineEdit* field : {w->txtCommand, w->txtParameters, w->txtStartPath, w->txtToolTip, w->txtIconFile}) {
        SCOPED_TRACE(field->objectName().toStdString());
        EXPECT_EQ(field->cursorPosition(), 0);
    }
    EXPECT_TRUE(w->txtToolTip->text().startsWith(QStringLiteral("Open the file")));
}

// Every field stores its text as typed; an empty one the absent value.
TEST_F(QorrinPane, FieldEditsStoreAsTyped)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const Node notes = item(QStringLiteral("Notes"));
    w->NodeClick(notes);
    struct Field {
        QLineEdit* field;
        QString qorrin::MenuItemRecord::*value;
    };
    const Field fields[] = {{w->txtCommand, &qorrin::MenuItemRecord::Cmd},
                            {w->txtParameters, &qorrin::MenuItemRecord::Param},
                            {w->txtStartPath, &qorrin::MenuItemRecord::Path}};
    for (const Field& f : fields) {
        SCOPED_TRACE(f.field->objectName().toStdString());
        f.field->setFocus();
        f.field->selectAll();
        QTest::keyClicks(f.field, QStringLiteral(" \"%P\" x "));
        EXPECT_EQ(record(notes).*f.value, " \"%P\" x ");
        f.field->clear();
        EXPECT_EQ(record(notes).*f.value, DataNotFoundString);
    }
    EXPECT_TRUE(w->DocumentChanged());
    EXPECT_EQ(notes->image().toString(), "i6"); // the image is not judged again
    // The last path a typed command gives; an emptied command keeps it.
    const std::pair<const char*, const char*> paths[] = {
        {"cd C:\\Tools", "C:\\Tools"}, {"  CD D:\\x", "D:\\x"}, {"notepad.exe", "notepad.exe"}, {"", "notepad.exe"}};
    for (const auto& [typed, last] : paths) {
        w->txtCommand->setText(QString::fromLatin1(typed));
        EXPECT_EQ(w->mstrLastPath, QString::fromLatin1(last)) << typed;
    }
}

// Enter goes to the next command of the menu, skipping separators and
// submenus, and selects the field's text; at the last it stays.
TEST_F(QorrinPane, EnterMovesToTheNextCommand)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    w->show();
    const Node calculator = item(QStringLiteral("Calculator"));
    w->TreeView1->setSelectedItem(calculator);
    w->NodeClick(calculator);
    w->txtCommand->setFocus();
    QTest::keyClick(w->txtCommand, Qt::Key_Return);
    EXPECT_EQ(w->Document()->mtvSelectedNode->text(), "Viewer");
    EXPECT_EQ(w->txtCommand->text(), "view.exe");
    EXPECT_EQ(w->txtCommand->selectedText(), "view.exe");
    QTest::keyClick(w->txtCommand, Qt::Key_Enter);
    EXPECT_EQ(w->Document()->mtvSelectedNode->text(), "Exit");
    QTest::keyClick(w->txtCommand, Qt::Key_Return);
    EXPECT_EQ(w->Document()->mtvSelectedNode->text(), "Exit");
    EXPECT_EQ(w->txtCommand->selectedText(), "cm_Exit");
    EXPECT_FALSE(w->DocumentChanged()); // swallowed: no new line, no edit
}

// A field that takes the focus selects its whole text, the parameters
// field not while the mouse is down on its parameter button.
TEST_F(QorrinPane, FocusSelectsTheWholeText)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    w->show();
    QApplication::setActiveWindow(w);
    w->NodeClick(item(QStringLiteral("Calculator")));
    w->txtStartPath->setText(QStringLiteral("C:\\Work"));
    w->txtCommand->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->txtCommand->selectedText(), "calc.exe /x");
    w->mblnParamListMouseDown = true;
    w->txtParameters->setText(QStringLiteral("-a"));
    w->txtParameters->deselect();
    w->txtParameters->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->txtParameters->selectedText(), "");
    EXPECT_FALSE(w->mblnParamListMouseDown); // every focus clears the mark
    w->txtStartPath->setFocus();
    QCoreApplication::processEvents();
    EXPECT_EQ(w->txtStartPath->selectedText(), "C:\\Work");
}

} // namespace

namespace {

TEST_F(QorrinPane, AVeryLongValueIsShownCutAndKeptWhole)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    const Node notes = item(QStringLiteral("Notes"));
    const QString longValue = QStringLiteral("p") + QString(200000, QLatin1Char('x'));
    record(notes).Param = longValue;
    w->NodeClick(notes);
    EXPECT_LE(w->txtParameters->text().size(), 4097);
    EXPECT_TRUE(w->txtParameters->isReadOnly());
    EXPECT_TRUE(w->txtParameters->toolTip().contains(QStringLiteral("200001")));
    // Typing changes nothing: the value stays whole in the document.
    w->txtParameters->setFocus();
    QTest::keyClicks(w->txtParameters, QStringLiteral("typed"));
    EXPECT_EQ(record(notes).Param, longValue);
    EXPECT_FALSE(w->DocumentChanged());
    EXPECT_TRUE(w->Document()->MenuLines().contains(QStringLiteral("param1=") + longValue));
    // A short value makes the field editable again.
    w->NodeClick(item(QStringLiteral("Calculator")));
    EXPECT_FALSE(w->txtParameters->isReadOnly());
    EXPECT_TRUE(w->txtParameters->toolTip().isEmpty());
}

} // namespace
