/*
 * Checks named menu items, pop-up menus and item arrays without opening a menu on screen. A
 * ScriptedResponder answers each popupMenu call in the order its expectations were given, and the
 * chosen item then raises its usual signals. The fixture's Edit menu serves the first tests, while
 * the array test adds a menu of its own to the same window.
 */
#include <QMainWindow>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "platform/ui/tests/qt_print.h"
#include "platform/ui/menus.h"
#include "platform/ui/testing/scripted_responder.h"

using namespace platform::ui;

namespace {

// Builds an Edit menu with Cut, a separator and Paste afresh for each test. The window holds the
// menu bar, so name lookups start from it.
struct MenuFixture : ::testing::Test {
    QMainWindow window;
    QMenu* edit = nullptr;
    QAction* cut = nullptr;
    QAction* paste = nullptr;
    void SetUp() override
    {
        edit = addMenu(window.menuBar(), "mnuEdit", "&Edit");
        cut = addMenuItem(edit, "mnuEditCut", "Cu&t\tCtrl+X", QKeySequence("Ctrl+X"));
        // A caption of a single dash makes the item a separator.
        addMenuItem(edit, "mnuEditSep1", "-");
        paste = addMenuItem(edit, "mnuEditPaste", "&Paste");
    }
};

} // namespace

TEST_F(MenuFixture, ItemsAreFoundByName)
{
    EXPECT_EQ(findMenuItem(&window, "mnuEditCut"), cut);
    // A menu is found under its own name too, as the action that stands for it in the menu bar.
    EXPECT_EQ(findMenuItem(&window, "mnuEdit"), edit->menuAction());
    EXPECT_TRUE(findMenuItem(&window, "mnuEditSep1")->isSeparator());
    EXPECT_EQ(findMenuItem(&window, "mnuNothing"), nullptr);
    EXPECT_EQ(cut->shortcut(), QKeySequence("Ctrl+X"));
}

TEST_F(MenuFixture, PopupsAreAnsweredByTheScriptAndRunTheMenusOwnSignals)
{
    int refreshed = 0, pasted = 0;
    QObject::connect(edit, &QMenu::aboutToShow, [&] {
        ++refreshed;
        paste->setEnabled(true);
    });
    QObject::connect(paste, &QAction::triggered, [&] { ++pasted; });
    paste->setEnabled(false); // the opening refresh enables it

    ScriptedResponder script;
    // The first pop-up gets an item by name; the second, with no name, is closed without a choice.
    script.expectPopup("mnuEdit", QString("mnuEditPaste")).expectPopup("mnuEdit", std::nullopt);
    EXPECT_EQ(popupMenu(edit, QPoint(10, 10)), paste);
    EXPECT_EQ(popupMenu(edit), nullptr);
    // The refresh ran for both pop-ups, the one closed without a choice included, but only the
    // first triggered Paste.
    EXPECT_EQ(refreshed, 2);
    EXPECT_EQ(pasted, 1);

    // The refresh handler enables only Paste, so Cut is still disabled when the script picks it.
    cut->setEnabled(false);
    script.expectPopup("mnuEdit", QString("mnuEditCut"));
    // The failure is the expected result here: it is caught and compared by its text. It also uses
    // up the last expectation, so the next pop-up is unexpected.
    EXPECT_NONFATAL_FAILURE(popupMenu(edit), "cannot be chosen now");
    EXPECT_NONFATAL_FAILURE(popupMenu(edit), "unexpected pop-up menu: \"mnuEdit\"");
}

TEST_F(MenuFixture, ItemArraysLoadAndUnloadElementsInIndexOrder)
{
    QMenu* list = addMenu(window.menuBar(), "mnuCategoryList", "Categories");
    MenuArray items(list, "mnuCategoryListItems1", "All", &window);
    // Set before any element is loaded, because new elements copy the settings of element 0.
    items.item(0)->setCheckable(true);
    std::vector<int> clicked;
    QObject::connect(&items, &MenuArray::click, [&](int i) { clicked.push_back(i); });

    // Index 2 is loaded before 1 on purpose: the menu must still list the elements by index, not
    // by the time of loading.
    ASSERT_NE(items.load(2), nullptr);
    ASSERT_NE(items.load(1), nullptr);
    EXPECT_EQ(items.load(1), nullptr) << "an index is loaded once";
    EXPECT_EQ(items.load(-1), nullptr);
    items.item(1)->setText("Files");
    items.item(2)->setText("Tabs");
    QStringList captions;
    for (QAction* a : list->actions())
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"All", "Files", "Tabs"}));
    EXPECT_TRUE(items.item(2)->isCheckable()) << "loaded elements take element 0's settings";
    EXPECT_EQ(items.upperBound(), 2);
    EXPECT_EQ(items.indexOf(items.item(1)), 1);

    items.item(2)->trigger();
    EXPECT_EQ(clicked, std::vector<int>{2});
    // A script picks one element by its index.
    {
        // The inner scope ends the script before the unloading checks. An element is named by the
        // array's name with its index in brackets.
        ScriptedResponder script;
        script.expectPopup("mnuCategoryList", QString("mnuCategoryListItems1(1)"));
        EXPECT_EQ(popupMenu(list), items.item(1));
        EXPECT_EQ(clicked, (std::vector<int>{2, 1}));
    }
    // Element 0 came with the array and cannot be unloaded.
    EXPECT_FALSE(items.unload(0));
    EXPECT_TRUE(items.unload(1));
    EXPECT_EQ(items.item(1), nullptr);
    EXPECT_EQ(list->actions().size(), 2);
    // Elements 0 and 2 are left, so the count is 2 although the highest index is also 2: indexes
    // may have gaps.
    EXPECT_EQ(items.count(), 2);
}
