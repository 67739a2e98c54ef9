// The parameter button (marks, menu or pick dialog, insertion, the stored
// switch, the edit dialog through Timer2) and the command chooser's pick.
#include "velmot/tests/VelmotFixture.h"

#include "commandlist/TotalcmdInc.h"
#include "commandlist/frmChooseCommand.h"
#include "commandlist/frmChooseParameter.h"
#include "common/cProfile.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

namespace {

using platform::ui::Answer;
using platform::ui::Node;
using velmot::frmMain;
using velmot::test::VelmotWindowTest;

// Helpers for tests on the parameter menu. They act on the window opened by startWith, so a test
// calls that first; the selection and parameter list are then shared by all its steps.
class VelmotParams : public VelmotWindowTest {
protected:
    frmMain& startWith(const QByteArray& settings)
    {
        // The caller's text is appended last, so plain keys such as ShowParametersAsMenu=1 fall
        // under [Velmot], while text that begins with its own header opens a new section.
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\nShowFileIcon=0\r\n" + settings);
        frmMain& w = start();
        // An ASSERT_ needs a function returning void, so a missing root is only recorded here and
        // the test carries on.
        EXPECT_TRUE(w.mtvRootNode);
        return w;
    }
    // Items count from 1: item(5) reads index 4. Passing 0 would wrap to a huge index.
    Node item(int n) const { return window().mtvRootNode->childNodes().at(size_t(n - 1)); }
    void select(const Node& node)
    {
        // The selection is set before the click handler is called by hand, so the handler finds
        // the tree already on that node.
        window().TreeView1->setSelectedItem(node);
        window().TreeView1_NodeClick(node);
    }
    // The parameters of the checked items of mnuParaList.
    QStringList checkedParameters() const
    {
        // A caption is the parameter, a tab and the description; the part before the tab is kept,
        // or the whole caption if it has no tab.
        QStringList out;
        for (int i = 1; i <= window().mnuParaList->upperBound(); ++i)
            if (const QAction* a = window().mnuParaList->item(i); a && a->isChecked())
                out << a->text().section(QLatin1Char('\t'), 0, 0);
        return out;
    }
    // Full captions in menu order. The result counts from 0 and the menu from 1, so entry 2 is
    // menu item 3.
    QStringList menuEntries() const
    {
        QStringList out;
        for (int i = 1; i <= window().mnuParaList->upperBound(); ++i)
            out << window().mnuParaList->item(i)->text();
        return out;
    }
    // Finds the first item whose parameter matches exactly. Items start at 1, which leaves 0 free
    // to mean not found.
    int menuIndexOf(const QString& parameter) const
    {
        for (int i = 1; i <= window().mnuParaList->upperBound(); ++i)
            if (window().mnuParaList->item(i)->text().section(QLatin1Char('\t'), 0, 0) == parameter)
                return i;
        return 0;
    }
    // Tests that leave changes behind queue this at the end, after their own checks that no
    // scripted step is pending.
    void discardOnClose() { script.expectMessage(QStringLiteral("Save changes to"), Answer::No); }
    // Reads the settings file rather than the window's state. A missing key gives "?", which can't
    // be mistaken for a stored "0" or "1".
    QString stored(const char* section, const char* key) const
    {
        return Profile->ReadValue(QString::fromLatin1(section), QString::fromLatin1(key), QStringLiteral("?"),
                                  SuiteSettingsFile, 4096);
    }
};

TEST_F(VelmotParams, TheFieldsPlaceholdersMarkTheFirstMenuItemHoldingThem)
{
    frmMain& w = startWith("ShowParametersAsMenu=1\r\n");
    select(item(5));
    const struct Case {
        const char* text;
        QStringList marked;
    } cases[] = {
        {"%P %N", {"%P", "%N"}},
        {"%%P", {"%%"}},      // the escaped sign's piece searches "%<TAB>", which the %% caption holds
        {"100%%", {"%%"}},
        {"/c %P", {"%P"}},    // "/c " searches for "%/", which nothing holds
        {"%S10", {"%S"}},     // the first caption holding %S
        {"%UL", {"%UL"}},
        {"%ul", {}},          // exact case
        {"plain", {}},
    };
    // All cases share one window, so marks must be cleared between them: "%ul" expects none right
    // after "%UL" marked its item.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w.txtParameters->setText(QString::fromLatin1(c.text));
        // No item is named for the popup, so the field keeps its text and the marks can be read
        // afterwards.
        script.expectPopup(QStringLiteral("mnuParameters"), std::nullopt);
        w.tlbParamList_ButtonClick();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(checkedParameters(), c.marked);
    }
    discardOnClose();
}

TEST_F(VelmotParams, AChosenParameterReplacesTheSelectionOrGoesToTheCaret)
{
    frmMain& w = startWith("ShowParametersAsMenu=1\r\n");
    select(item(5));
    // Loaded ahead of the first button click, because the item's index has to be known when the
    // popup is scripted.
    w.ReadParametersList();
    ASSERT_GT(menuIndexOf(QStringLiteral("%N")), 0);
    // With the caret at 2, "x " + "%N" + "%P" gives "x %N%P" and the caret lands at 2 + 2 = 4.
    // With the x selected, "%N" takes its place and the caret lands at 0 + 2 = 2.
    const struct Case {
        const char* name;
        int selStart;
        int selLength; // 0: the caret at selStart
        const char* after;
        int caret;
    } cases[] = {
        {"caret after the blank", 2, 0, "x %N%P", 4},
        {"the x selected", 0, 1, "%N %P", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each case, since the previous insertion changed the text.
        w.txtParameters->setText(QStringLiteral("x %P"));
        if (c.selLength > 0)
            w.txtParameters->setSelection(c.selStart, c.selLength);
        else
            w.txtParameters->setCursorPosition(c.selStart);
        // The index is looked up by parameter, so the test doesn't depend on where %N stands in
        // the list.
        script.expectPopup(QStringLiteral("mnuParameters"),
                           QStringLiteral("mnuParaList(%1)").arg(menuIndexOf(QStringLiteral("%N"))));
        w.tlbParamList_ButtonClick();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(w.txtParameters->text(), QString::fromLatin1(c.after));
        EXPECT_EQ(w.txtParameters->cursorPosition(), c.caret);
        EXPECT_FALSE(w.txtParameters->hasSelectedText());
        // The field's store rule took it into the item.
        EXPECT_EQ(w.Bars.Record(item(5))->Param, QString::fromLatin1(c.after));
    }
    discardOnClose();
}

TEST_F(VelmotParams, TheStoredSwitchChoosesMenuOrPickDialogByItsParity)
{
    // An odd number means menu and an even one pick dialog, so "3" gives state 1 and "2" gives
    // state 0. The reduced value is also what the file must hold.
    const struct Case {
        const char* stored;
        int state;
        const char* written;
    } cases[] = {{"0", 0, "0"}, {"1", 1, "1"}, {"2", 0, "0"}, {"3", 1, "1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        frmMain& w = startWith("ShowParametersAsMenu=" + QByteArray(c.stored) + "\r\n");
        EXPECT_EQ(w.mlngShowParametersAsMenu, c.state);
        EXPECT_EQ(w.mnuParamContextShowAsMenu->isChecked(), c.state == 1);
        // Checked before any click, so the reduced value must have been written back during start.
        EXPECT_EQ(stored("Velmot", "ShowParametersAsMenu"), QString::fromLatin1(c.written));
        select(item(5));
        w.txtParameters->setText(QStringLiteral("%T"));
        if (c.state == 1)
            script.expectPopup(QStringLiteral("mnuParameters"), std::nullopt);
        w.tlbParamList_ButtonClick();
        EXPECT_EQ(script.pending(), 0);
        // The button click returns while the pick dialog is still open, so it is looked up as a
        // child of the window instead of being scripted. In the menu state it may not have been
        // created at all.
        auto* pick = w.findChild<frmChooseParameter*>(QStringLiteral("frmChooseParameter"));
        if (c.state == 1) {
            EXPECT_TRUE(pick == nullptr || !pick->isVisible());
        } else {
            // Fatal, because the next lines dereference the pointer.
            ASSERT_NE(pick, nullptr);
            EXPECT_TRUE(pick->isVisible());
            EXPECT_FALSE(pick->EditMode);
            pick->hide();
        }
        // The context menu's item flips it and writes it at once.
        w.mnuParamContextShowAsMenu->trigger();
        EXPECT_EQ(w.mlngShowParametersAsMenu, 1 - c.state);
        EXPECT_EQ(stored("Velmot", "ShowParametersAsMenu"), QString::number(1 - c.state));
        // Setting the field to %T changed the item in both states, so closing asks about saving.
        // The answer is queued before stop().
        discardOnClose();
        stop();
    }
}

TEST_F(VelmotParams, TheListInForceFillsTheMenu)
{
    const QString builtInFirst = QStringLiteral("?\tas the first parameter: invokes dialog to enter parameters");
    {
        SCOPED_TRACE("Default 0 with an empty user list: the built-in list");
        frmMain& w = startWith("[BbParametersList]\r\nDefault=0\r\n");
        w.ReadParametersList();
        const QStringList entries = menuEntries();
        EXPECT_EQ(entries.size(), 44);
        // value() gives an empty string past the end, so a list that is too short fails the check
        // instead of crashing.
        EXPECT_EQ(entries.value(0), builtInFirst);
        EXPECT_EQ(entries.value(2), "-");
        EXPECT_TRUE(w.mnuParaList->item(3)->isSeparator());
        stop();
    }
    {
        SCOPED_TRACE("then Default 0 with a user list: rebuilt shorter, the extra items go");
        frmMain& w = startWith("[BbParametersList]\r\nDefault=1\r\n");
        w.ReadParametersList();
        EXPECT_EQ(menuEntries().size(), 44);
        // These writes go straight to the file while the window is open; the next
        // ReadParametersList must pick them up and shrink the menu from 44 items to 2.
        ASSERT_TRUE(Profile->WriteValue(QStringLiteral("BbParametersList"), QStringLiteral("Default"), QStringLiteral("0"),
                            SuiteSettingsFile));
        ASSERT_TRUE(Profile->WriteValue(QStringLiteral("BbParametersList"), QStringLiteral("1"), QStringLiteral("%P my path"),
                            SuiteSettingsFile));
        ASSERT_TRUE(Profile->WriteValue(QStringLiteral("BbParametersList"), QStringLiteral("2"), QStringLiteral("-"),
                            SuiteSettingsFile));
        w.ReadParametersList();
        // The blank after the parameter becomes the tab: "%P my path" is shown as "%P", tab, "my
        // path".
        EXPECT_EQ(menuEntries(), (QStringList{QStringLiteral("%P\tmy path"), QStringLiteral("-")}));
        stop();
    }
}

TEST_F(VelmotParams, EditGoesThroughTimer2AndOkRebuildsTheMenu)
{
    // Default=1 keeps the built-in list in force even though a user entry is stored.
    frmMain& w = startWith("[BbParametersList]\r\nDefault=1\r\n1=%T target\r\n");
    select(item(5));
    w.mnuParamContextEdit->trigger();
    // The dialog waits for the timer's tick.
    EXPECT_TRUE(w.Timer2->enabled());
    EXPECT_EQ(w.Timer2->interval(), 50);
    EXPECT_FALSE(w.mblnParamListLoaded);
    bool shown = false;
    // Queued after the trigger but still in time, because the timer can only tick once qWaitFor
    // processes events. The lambda holds shown by reference, so shown must outlive the wait.
    script.expectDialog(QStringLiteral("frmChooseParameter"), [&](QDialog& dialog) {
        auto& edit = static_cast<frmChooseParameter&>(dialog);
        shown = true;
        EXPECT_TRUE(edit.EditMode);
        EXPECT_TRUE(edit.chkDefault->isChecked());
        // click() also emits clicked, which setChecked() would not. The box was checked, so this
        // clears it and OK stores Default as "0".
        edit.chkDefault->click(); // the user's list
        edit.cmdOK_Click();
    });
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
    EXPECT_FALSE(w.Timer2->enabled());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(stored("BbParametersList", "Default"), "0");
    EXPECT_EQ(menuEntries(), QStringList{QStringLiteral("%T\ttarget")});
}

// ---- The command chooser -------------------------------------------------------

class VelmotChooser : public VelmotParams {
protected:
    // Opens the chooser from the pane's third button and picks in it as its
    // list control reports a pick.
    void pick(const QString& name, const QString& code, std::optional<Answer> duplicate = std::nullopt)
    {
        // Queued before the button signal, because the dialog is opened and answered while that
        // signal is being handled.
        script.expectDialog(QStringLiteral("frmChooseCommand"), [&](QDialog& dialog) {
            auto& chooser = static_cast<frmChooseCommand&>(dialog);
            EXPECT_TRUE(chooser.TcInc->ListLoaded());
            chooser.TcInc_ItemAdding(name, QStringLiteral("description"), code);
            // The pick itself must close the chooser, also when the duplicate question is answered
            // No.
            EXPECT_FALSE(chooser.isVisible());
        });
        if (duplicate)
            script.expectMessage(QStringLiteral("already exists in:"), *duplicate);
        emit window().Toolbar2->buttonClick(window().Toolbar2->button(3));
        EXPECT_EQ(script.pending(), 0);
    }
};

TEST_F(VelmotChooser, APickFillsTheItemAndMovesOn)
{
    // Maps command code 690 to icon 17, hence "wcmicons.dll,17" in the first case. It is written
    // before the window starts.
    put("TC\\wcmicons.inc", "[mappings]\r\n690=17\r\n");
    // cm_SelectAll (523) has no mapping: icon 0.
    frmMain& w = startWith("");
    const struct Case {
        const char* name;
        int selected;
        const char* command;
        const char* code;
        const char* icon;
        int count;     // items of the main bar after the pick
        int nowSelected;
    } cases[] = {
        {"a button with parameters, start path and title; the next item follows", 5, "cm_About", "690",
         "wcmicons.dll,17", 9, 6},
        {"the last button; a new one follows", 9, "cm_SelectAll", "523", "wcmicons.dll,0", 10, 10},
    };
    // The cases build on each other in one window. Picking for item 5 of 9 moves to 6 and adds
    // nothing; picking for item 9, the last, appends item 10 and selects it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The node is kept because the pick moves the selection on, while the checks concern the
        // button that was filled.
        const Node target = item(c.selected);
        select(target);
        const QString iconic = w.Bars.Record(target)->Iconic;
        pick(QString::fromLatin1(c.command), QString::fromLatin1(c.code));
        const velmot::ButtonItem& r = *w.Bars.Record(target);
        EXPECT_EQ(r.Cmd, c.command);
        EXPECT_EQ(r.Button, c.icon);
        // Parameters, start path and title of the old button are dropped, while Iconic below must
        // survive the pick.
        EXPECT_EQ(r.Param, DataNotFoundString);
        EXPECT_EQ(r.Path, DataNotFoundString);
        EXPECT_EQ(r.Menu, DataNotFoundString);
        EXPECT_EQ(r.Iconic, iconic);
        EXPECT_EQ(w.mtvRootNode->children(), c.count);
        EXPECT_EQ(w.mtvSelectedNode, item(c.nowSelected));
        EXPECT_TRUE(w.mblnChanged);
    }
    discardOnClose();
}

TEST_F(VelmotChooser, ADuplicateAnsweredNoChangesNothing)
{
    frmMain& w = startWith("");
    select(item(5));
    // A copy, not a reference, so it still holds the old values when compared after the pick.
    const velmot::ButtonItem before = *w.Bars.Record(item(5));
    pick(QStringLiteral("cm_SrcShort"), QStringLiteral("301"), Answer::No);
    const velmot::ButtonItem& after = *w.Bars.Record(item(5));
    EXPECT_EQ(after.Cmd, before.Cmd);
    EXPECT_EQ(after.Param, before.Param);
    EXPECT_EQ(after.Button, before.Button);
    EXPECT_EQ(w.mtvSelectedNode, item(5));
    // Nothing was changed, so no answer to the save question is queued for closing.
    EXPECT_FALSE(w.mblnChanged);
    EXPECT_EQ(w.txtParameters->text(), "%N");
}

} // namespace
