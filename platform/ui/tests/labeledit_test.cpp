// A label edit open in a tree or a list, and keys pressed in its field: a
// key stays the text field's, or a menu item of the window that holds it
// runs on the item after the edit has ended with the typed text. A shortcut
// never empties the field, and the view's own key events never see its keys.
// The same tests run once more on an X server, where the desktop's text
// fields take keys that the offscreen platform leaves to the shortcuts.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/listview.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/label_editor.h"
#include "platform/ui/treeview.h"
#include "testsupport/xserver.h"

using namespace platform::ui;

namespace {

// A main window with an Edit menu and a tree or a list of three entries,
// "Alpha" selected. Each command notes its name and the selected entry's
// caption as it finds it.
struct EditWindow {
    QMainWindow main;
    ItemView* view = nullptr;
    std::function<QString()> selectedCaption;
    std::function<void(const QString&)> setSelectedCaption;
    QStringList ran;
    int viewKeys = 0;

    explicit EditWindow(bool tree)
    {
        QMenu* edit = addMenu(main.menuBar(), "mnuEdit", "&Edit");
        const struct {
            const char* name;
            QKeySequence key;
        } items[] = {
            {"MoveUp", QKeySequence(Qt::CTRL | Qt::Key_U)},     {"MoveDown", QKeySequence(Qt::CTRL | Qt::Key_Y)},
            {"HelpBreak", QKeySequence(Qt::CTRL | Qt::Key_K)},  {"Definition", QKeySequence(Qt::CTRL | Qt::Key_D)},
            {"Repeat", QKeySequence(Qt::CTRL | Qt::Key_E)},     {"Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
            {"FindNext", QKeySequence(Qt::Key_F3)},             {"Delete", QKeySequence(Qt::Key_Delete)},
            {"Paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        };
        for (const auto& item : items) {
            QAction* action = addMenuItem(edit, item.name, item.name, item.key);
            QObject::connect(action, &QAction::triggered, &main,
                             [this, name = QString(item.name)] { ran << name + ": " + selectedCaption(); });
        }
        if (tree) {
            auto* t = new TreeView(&main);
            for (const char* caption : {"Alpha", "Beta", "Gamma"})
                t->add({}, Relation::Last, caption, caption);
            t->setSelectedItem(t->node(QStringLiteral("Alpha")));
            selectedCaption = [t] { return t->selectedItem() ? t->selectedItem()->text() : QString(); };
            setSelectedCaption = [t](const QString& text) { t->selectedItem()->setText(text); };
            view = t;
        } else {
            auto* l = new ListView(&main);
            l->addColumn("Caption", 150);
            for (const char* caption : {"Alpha", "Beta", "Gamma"})
                l->add(0, caption, caption);
            l->setSelectedItem(l->item(QStringLiteral("Alpha")));
            selectedCaption = [l] { return l->selectedItem() ? l->selectedItem()->text() : QString(); };
            setSelectedCaption = [l](const QString& text) { l->selectedItem()->setText(text); };
            view = l;
        }
        view->setLabelEdit(ItemView::Manual);
        QObject::connect(view, &ItemView::keyDown, &main, [this](int&, int) { ++viewKeys; });
        QObject::connect(view, &ItemView::keyPress, &main, [this](int&) { ++viewKeys; });
        QObject::connect(view, &ItemView::keyUp, &main, [this](int&, int) { ++viewKeys; });
        main.setCentralWidget(view);
        main.resize(400, 300);
        main.show();
        main.activateWindow();
    }

    // Opens the selected entry's field with "Typed", the cursor at its start.
    QLineEdit* openField()
    {
        view->setFocus();
        view->startLabelEdit();
        QLineEdit* field = openLabelEditor(*view);
        if (field) {
            field->setFocus();
            field->setText("Typed");
            field->setCursorPosition(0);
        }
        return field;
    }
};

struct Key {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    // The command that runs, seeing the typed caption; none: the field keeps
    // the key and stays open.
    const char* command;
};

const Key kKeys[] = {
    {"Ctrl+U (X: the field's delete-line)", Qt::Key_U, Qt::ControlModifier, "MoveUp"},
    {"Ctrl+Y (offscreen: the field's redo)", Qt::Key_Y, Qt::ControlModifier, "MoveDown"},
    {"Ctrl+K (X: the field's delete-to-end)", Qt::Key_K, Qt::ControlModifier, "HelpBreak"},
    {"Ctrl+D (X: the field's delete)", Qt::Key_D, Qt::ControlModifier, "Definition"},
    {"Ctrl+E (X: the field's end of line)", Qt::Key_E, Qt::ControlModifier, "Repeat"},
    {"Ctrl+S (no key of the field)", Qt::Key_S, Qt::ControlModifier, "Save"},
    {"F3", Qt::Key_F3, Qt::NoModifier, "FindNext"},
    {"Delete deletes a character", Qt::Key_Delete, Qt::NoModifier, nullptr},
    {"Ctrl+V pastes", Qt::Key_V, Qt::ControlModifier, nullptr},
    {"Ctrl+A selects the text", Qt::Key_A, Qt::ControlModifier, nullptr},
    {"Ctrl+Q, held by no command", Qt::Key_Q, Qt::ControlModifier, nullptr},
    {"Ctrl+Up, held by no command", Qt::Key_Up, Qt::ControlModifier, nullptr},
};

class RenameFieldKeys : public ::testing::TestWithParam<bool> {};

TEST_P(RenameFieldKeys, AMenuShortcutEndsTheEditWithTheTypedTextFirst)
{
    if (orvane::test::runningOnX()) {
        // What the run on X is for: there the text field itself takes these keys.
        const QList<QKeySequence> deleteLine = QKeySequence::keyBindings(QKeySequence::DeleteCompleteLine);
        EXPECT_TRUE(deleteLine.contains(QKeySequence(Qt::CTRL | Qt::Key_U)));
    }
    EditWindow w(GetParam());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
    QApplication::clipboard()->setText("Clip");
    for (const Key& k : kKeys) {
        SCOPED_TRACE(k.what);
        w.setSelectedCaption("Alpha");
        w.ran.clear();
        QLineEdit* field = w.openField();
        ASSERT_TRUE(field);
        QTest::keyClick(field, Qt::Key(k.key), k.mods);
        QApplication::processEvents();
        if (k.command) {
            EXPECT_EQ(w.ran, QStringList{QString(k.command) + ": Typed"});
            EXPECT_EQ(openLabelEditor(*w.view), nullptr);
            EXPECT_EQ(w.selectedCaption(), "Typed");
            continue;
        }
        EXPECT_TRUE(w.ran.isEmpty()) << w.ran.join(", ").toStdString();
        ASSERT_EQ(openLabelEditor(*w.view), field);
        if (k.key == Qt::Key_Delete)
            EXPECT_EQ(field->text(), "yped");
        if (k.key == Qt::Key_V)
            EXPECT_EQ(field->text(), "ClipTyped");
        if (k.key == Qt::Key_A)
            EXPECT_EQ(field->selectedText(), "Typed");
        QTest::keyClick(field, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(w.selectedCaption(), "Alpha");
    }
    EXPECT_EQ(w.viewKeys, 0) << "keys of the field reached the view's key events";
}

// A command chosen in the menu (or run by a toolbar through its item) while
// the field is open runs on the item as renamed.
TEST_P(RenameFieldKeys, AMenuCommandEndsTheEditWithTheTypedTextFirst)
{
    EditWindow w(GetParam());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.main));
    QLineEdit* field = w.openField();
    ASSERT_TRUE(field);
    ASSERT_TRUE(field->hasFocus());
    findMenuItem(&w.main, "MoveUp")->trigger();
    EXPECT_EQ(w.ran, QStringList{"MoveUp: Typed"});
    QApplication::processEvents();
    EXPECT_EQ(openLabelEditor(*w.view), nullptr);
    // Without an open edit a command changes no caption.
    findMenuItem(&w.main, "Save")->trigger();
    EXPECT_EQ(w.ran, QStringList({"MoveUp: Typed", "Save: Typed"}));
}

INSTANTIATE_TEST_SUITE_P(TreeAndList, RenameFieldKeys, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Tree" : "List"; });

TEST(RenameFieldKeysOnX, TheSameKeysOnAnXServer)
{
    if (orvane::test::runningOnX())
        GTEST_SKIP() << "this run is the one on X";
    if (!orvane::test::XServer::installed())
        GTEST_SKIP() << orvane::test::XServer::notInstalled;
    const orvane::test::TestsOnX run = orvane::test::runTestsOnX("TreeAndList/RenameFieldKeys.*");
    EXPECT_TRUE(run.passed) << run.output.toStdString();
    EXPECT_EQ(run.count, 4);
}

} // namespace
