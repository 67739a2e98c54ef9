/*
 * Drives Fennox's main window with simulated keys and direct calls of its click handlers, and
 * checks the modifier boxes, the key and alias boxes, the selected command and the stored settings
 * that result. Each test gets a freshly started window in w. Helpers select a command row and
 * choose a key; most keys then go to the control that has the focus. The table tests run their
 * rows in one window, so each row first puts back the state it starts from. A ScriptedResponder
 * answers menus, messages and file dialogs and has to be told its answer before the action that
 * opens them.
 */
#include "fennox/tests/FennoxFixture.h"

#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/tests/printers.h"
#include "fennox/frmKeysList.h"
#include "platform/ui/controls.h"

#include <QCheckBox>
#include <QAbstractItemView>
#include <QComboBox>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

class FennoxInput : public FennoxFixture {
protected:
    void SetUp() override
    {
        FennoxFixture::SetUp();
        start();
        w = window();
        // The wait's result is not checked, because target() asks the window for its focus widget,
        // which Qt also keeps while the window is inactive.
        w->activateWindow();
        (void)QTest::qWaitForWindowActive(w);
    }

    // Does both halves of a user's click: the selection and the handler. A missing row ends only
    // this helper; the calling test goes on with the failure recorded.
    void select(const char* command)
    {
        const platform::ui::Item row = rowOf(QString::fromLatin1(command));
        ASSERT_TRUE(row);
        w->ListView1->setSelectedItem(row);
        w->ListView1_ItemClick(row);
    }

    QString selectedCommand() const { return w->CurrentItem() ? w->CurrentItem()->subItem(1) : QString(); }

    // The key goes where the window's focus is, as typed keys do.
    QWidget* target() const
    {
        QWidget* focus = w->focusWidget();
        return focus ? focus : w->ListView1;
    }

    // One digit per box in the order Ctrl, Alt, Shift, Win: "0100" means that only Alt is ticked.
    QString boxes() const
    {
        QString ticks;
        for (QCheckBox* box : w->chkCtrlAlt)
            ticks += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return ticks;
    }

    // findText wants the exact text in the same letter case, so the key is given as the box shows
    // it: Entf, not Del, under the German names.
    void chooseKey(const QString& key)
    {
        const int index = w->cboKeys->findText(key);
        ASSERT_GE(index, 0) << key.toStdString();
        w->cboKeys->setCurrentIndex(index);
        w->cboKeys_Click();
    }

    fennox::frmMain* w = nullptr;
};

// Counts the presses of one key that reach a control past the window's preview.
class KeyCounter : public QObject {
public:
    // The filter sees an event before the control does and returns false, so the control still
    // handles it. Qt drops the filter when the counter is destroyed, so a counter can live for a
    // single table row.
    KeyCounter(QWidget* control, Qt::Key key) : m_key(key) { control->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == m_key)
            ++count;
        return false;
    }

private:
    Qt::Key m_key;
};

// One key action: a press, a release, both, or waiting for the Alt timer.
struct Key {
    enum Kind { Press, Release, Tap, Timer } kind;
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
};

// Each modifier key works as a switch: one tap ticks its box, the next clears it. Alt does so only
// when Timer1 fires after the release, so its box is unchanged until then. With UseContextMenuKey
// on, Alt has no effect and the context-menu key switches the Alt box instead. In alias mode Ctrl
// and F12 tick nothing.
TEST_F(FennoxInput, KeySequencesTickTheModifierBoxesAndSwitchTheMode)
{
    struct Case {
        const char* name;
        int useContextMenuKey;
        int altOldBehavior;
        std::vector<Key> keys;
        const char* boxes;
        bool aliasMode;
        const char* chosenKey; // the key box's text afterwards
        bool timerRunning;     // the Alt timer is still to come
        int letterInBox;       // presses of D that reached the key box
    };
    const Key ctrl{Key::Tap, Qt::Key_Control};
    const Key alt{Key::Tap, Qt::Key_Alt};
    const Key timer{Key::Timer};
    const Key menu{Key::Tap, Qt::Key_Menu};
    const Key f12{Key::Tap, Qt::Key_F12};
    const Key ctrlTab{Key::Tap, Qt::Key_Tab, Qt::ControlModifier};
    // The three rows with D show how far the letter gets: with Ctrl it reaches the key box and
    // chooses D; with Alt it is stopped, unless UseAltKeyOldBehavior is on.
    const Case cases[] = {
        {"Ctrl once", 0, 0, {ctrl}, "1000", false, "", false, 0},
        {"Ctrl twice", 0, 0, {ctrl, ctrl}, "0000", false, "", false, 0},
        {"Ctrl three times", 0, 0, {ctrl, ctrl, ctrl}, "1000", false, "", false, 0},
        {"Esc then Ctrl ticks again", 0, 0, {ctrl, {Key::Tap, Qt::Key_Escape}, ctrl}, "1000", false, "", false, 0},
        {"Backspace resets too", 0, 0, {ctrl, {Key::Tap, Qt::Key_Backspace}}, "0000", false, "", false, 0},
        {"Alt before its timer", 0, 0, {alt}, "0000", false, "", true, 0},
        {"Alt after its timer", 0, 0, {alt, timer}, "0100", false, "", false, 0},
        {"Alt twice", 0, 0, {alt, timer, alt, timer}, "0000", false, "", false, 0},
        {"Alt with the context-menu key on", 1, 0, {alt}, "0000", false, "", false, 0},
        {"context-menu key on", 1, 0, {menu}, "0100", false, "", false, 0},
        {"context-menu key on twice", 1, 0, {menu, menu}, "0000", false, "", false, 0},
        {"Shift", 0, 0, {{Key::Tap, Qt::Key_Shift}}, "0010", false, "", false, 0},
        {"F12 stands for Win", 0, 0, {f12}, "0001", false, "", false, 0},
        {"F12 twice", 0, 0, {f12, f12}, "0000", false, "", false, 0},
        {"Ctrl with a letter chooses it", 0, 0,
         {{Key::Press, Qt::Key_Control}, {Key::Tap, Qt::Key_D}, {Key::Release, Qt::Key_Control}}, "1000", false, "D", false, 1},
        {"Alt+D goes no further", 0, 0,
         {{Key::Press, Qt::Key_Alt}, {Key::Tap, Qt::Key_D, Qt::AltModifier}, {Key::Release, Qt::Key_Alt}, timer},
         "0100", false, "", false, 0},
        {"Alt+D with the old behaviour", 0, 1,
         {{Key::Press, Qt::Key_Alt}, {Key::Tap, Qt::Key_D, Qt::AltModifier}, {Key::Release, Qt::Key_Alt}, timer},
         "0100", false, "D", false, 1},
        {"Ctrl+Tab", 0, 0, {ctrlTab}, "0000", true, "", false, 0},
        {"Ctrl+Tab twice", 0, 0, {ctrlTab, ctrlTab}, "0000", false, "", false, 0},
        {"no boxes in alias mode", 0, 0, {ctrlTab, ctrl, f12}, "0000", true, "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fennox::UseContextMenuKey = c.useContextMenuKey;
        fennox::UseAltKeyOldBehavior = c.altOldBehavior;
        // The row before may have left alias mode on or boxes ticked. As a key only switches its
        // box over, a leftover tick would turn this row's result round; the check below makes sure
        // there is none.
        select("cm_SrcTree");
        w->optHotkey_Click();
        EXPECT_EQ(boxes(), QStringLiteral("0000"));
        QSignalSpy timerEvents(w->Timer1, &platform::ui::Timer::timer);
        KeyCounter letters(w->cboKeys, Qt::Key_D);
        // Each row types afresh: the key box's type-ahead joins letters typed
        // within the keyboard interval, so a row's D would otherwise depend on
        // how long ago the row before typed one.
        w->cboKeys->view()->keyboardSearch(QString());
        for (const Key& k : c.keys) {
            switch (k.kind) {
            case Key::Press: QTest::keyPress(target(), k.key, k.modifiers); break;
            case Key::Release: QTest::keyRelease(target(), k.key, k.modifiers); break;
            case Key::Tap:
                QTest::keyPress(target(), k.key, k.modifiers);
                // target() is asked again, because the press may have moved the focus: Ctrl+Tab,
                // for one, disables the key box, and a disabled widget loses the focus.
                QTest::keyRelease(target(), k.key, k.modifiers);
                break;
            case Key::Timer:
                // wait() only notices a tick that comes after it starts, so one that has already
                // come is looked for first. Clearing makes the next Timer step wait for a new
                // tick: "Alt twice" needs two.
                ASSERT_TRUE(timerEvents.count() > 0 || timerEvents.wait(5000));
                timerEvents.clear();
                break;
            }
        }
        EXPECT_EQ(boxes(), QString::fromLatin1(c.boxes));
        EXPECT_EQ(w->AliasMode(), c.aliasMode);
        EXPECT_EQ(w->optAlias->isChecked(), c.aliasMode);
        EXPECT_EQ(w->cboAlias->isEnabled(), c.aliasMode);
        EXPECT_EQ(w->cboKeys->isEnabled(), !c.aliasMode);
        EXPECT_EQ(w->cboKeys->currentText(), QString::fromLatin1(c.chosenKey));
        // Alt alone never wakes the menu bar.
        EXPECT_EQ(w->menuBar()->activeAction(), nullptr);
        EXPECT_EQ(letters.count, c.letterInBox);
        EXPECT_EQ(w->Timer1->enabled(), c.timerRunning);
        if (w->Timer1->enabled()) { // it ticks the Alt box once the release is 50 ms past
            ASSERT_TRUE(timerEvents.wait(5000));
        }
        // For "Alt before its timer" the boxes have gone from 0000 to 0100 by now; the other rows
        // stay as they were. Waiting for the tick also keeps it from falling into the next row.
        EXPECT_EQ(boxes(), QString::fromLatin1(c.timerRunning ? "0100" : c.boxes));
        EXPECT_EQ(w->Toolbar2->button(1)->menuEntry(1).text,
                  c.aliasMode ? QStringLiteral("Add Alias\tInsert") : QStringLiteral("Add Hotkey\tInsert"));
        EXPECT_EQ(w->Toolbar2->button(3)->menuEntry(1).text,
                  c.aliasMode ? QStringLiteral("Delete All Aliases") : QStringLiteral("Delete All Hotkeys"));
    }
}

TEST_F(FennoxInput, TheContextMenuKeyAndCtrlTabOnCategoryRows)
{
    platform::ui::ScriptedResponder script;
    // With the context-menu key off it opens the category menu from a command row...
    select("cm_SrcTree");
    // No value means that the menu is closed without a choice. pending() at 0 then proves that the
    // key opened it.
    script.expectPopup(QStringLiteral("mnuCategoryList"), std::nullopt);
    QTest::keyClick(target(), Qt::Key_Menu);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(boxes(), QStringLiteral("0000"));
    // ... and from a category row, where Ctrl+Tab does nothing.
    const platform::ui::Item category = w->ListView1->findItem(QStringLiteral("View"));
    ASSERT_TRUE(category);
    w->ListView1->setSelectedItem(category);
    w->ListView1_ItemClick(category);
    EXPECT_FALSE(w->cboKeys->isEnabled());
    script.expectPopup(QStringLiteral("mnuCategoryList"), std::nullopt);
    QTest::keyClick(target(), Qt::Key_Menu);
    QTest::keyClick(target(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_FALSE(w->AliasMode());
    EXPECT_EQ(boxes(), QStringLiteral("0000"));
}

// Enter replaces what the command has and Insert adds to it: with E, Ctrl + D becomes Ctrl + E or
// Ctrl + D = Ctrl + E. On a command with none, Insert sets the first. Blanks around an alias are
// dropped, so " cy " is stored as cy and blanks alone count as nothing.
TEST_F(FennoxInput, EditKeysInEachMode)
{
    struct Case {
        const char* name;
        const char* command;
        bool alias;
        const char* entered; // key with Ctrl ticked, or the alias box's text
        Qt::Key key;
        const char* field;    // the command's user hotkeys or aliases afterwards
        const char* selected; // the current command afterwards
        bool changed;
    };
    // Enter moves on to the next command even when nothing was entered; Insert moves on only after
    // adding. Delete takes the hotkeys or aliases away and moves on too, while Backspace and Esc
    // stay on the row. "---" is the text of an empty field.
    const Case cases[] = {
        {"Enter without a key", "cm_SrcTree", false, "", Qt::Key_Return, "Ctrl + D", "cm_SrcQuickview", false},
        {"Enter sets", "cm_SrcTree", false, "E", Qt::Key_Return, "Ctrl + E", "cm_SrcQuickview", true},
        {"Insert adds", "cm_SrcTree", false, "E", Qt::Key_Insert, "Ctrl + D = Ctrl + E", "cm_SrcQuickview", true},
        {"Insert sets the first", "cm_SrcComments", false, "E", Qt::Key_Insert, "Ctrl + E", "cm_SrcShort", true},
        {"Insert without a key", "cm_SrcTree", false, "", Qt::Key_Insert, "Ctrl + D", "cm_SrcTree", false},
        {"Delete", "cm_SrcTree", false, "", Qt::Key_Delete, "---", "cm_SrcQuickview", true},
        {"Backspace", "cm_SrcTree", false, "E", Qt::Key_Backspace, "Ctrl + D", "cm_SrcTree", false},
        {"Esc", "cm_SrcTree", false, "E", Qt::Key_Escape, "Ctrl + D", "cm_SrcTree", false},
        {"alias Enter sets", "cm_CompareDirs", true, "cx", Qt::Key_Return, "cx", "cm_CompareFilesByContent", true},
        {"alias blanks and Enter", "cm_CompareDirs", true, "   ", Qt::Key_Return, "cmp", "cm_CompareFilesByContent", false},
        {"alias Insert adds", "cm_CompareDirs", true, " cy ", Qt::Key_Insert, "cmp = cy", "cm_CompareFilesByContent", true},
        {"alias Insert sets the first", "cm_ExecuteDOS", true, "dos", Qt::Key_Insert, "dos", "cm_CompareDirs", true},
        {"alias Insert when empty", "cm_CompareDirs", true, "", Qt::Key_Insert, "cmp", "cm_CompareDirs", false},
        {"alias blanks and Insert", "cm_CompareDirs", true, "  ", Qt::Key_Insert, "cmp", "cm_CompareDirs", false},
        {"Delete typed in the alias box", "cm_CompareDirs", true, "cm", Qt::Key_Delete, "---", "cm_CompareFilesByContent", true},
        {"alias Esc does nothing", "cm_CompareDirs", true, "cx", Qt::Key_Escape, "cmp", "cm_CompareDirs", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        w->SetDocumentChanged(false);
        // Reading the host's file again undoes the row before, so cm_SrcTree starts with Ctrl + D
        // and cm_CompareDirs with cmp each time.
        w->OpenHostSettingsFile(false, WincmdIni, false);
        select(c.command);
        if (c.alias) {
            w->optAlias_Click();
            w->cboAlias->setFocus();
            w->cboAlias->setEditText(QString::fromLatin1(c.entered));
        } else {
            w->optHotkey_Click();
            if (*c.entered) {
                chooseKey(QString::fromLatin1(c.entered));
                w->chkCtrlAlt[0]->setChecked(true);
            }
            w->cboKeys->setFocus();
        }
        QTest::keyClick(c.alias ? static_cast<QWidget*>(w->cboAlias) : target(), c.key);
        const int i = w->IncFile()->FindCommand(QString::fromLatin1(c.command));
        EXPECT_EQ(c.alias ? w->IncFile()->GetCommandAliasHotkey(i) : w->IncFile()->GetCommandUserHotkey(i),
                  QString::fromLatin1(c.field));
        // The list has to show the same text as the data behind it: column 4 for hotkeys, 5 for
        // aliases.
        EXPECT_EQ(rowOf(QString::fromLatin1(c.command))->subItem(c.alias ? 5 : 4), QString::fromLatin1(c.field));
        EXPECT_EQ(selectedCommand(), QString::fromLatin1(c.selected));
        EXPECT_EQ(w->DocumentChanged(), c.changed);
        if (!c.alias) { // every key here that takes a hotkey also resets the boxes
            EXPECT_EQ(boxes(), QStringLiteral("0000"));
        }
    }
}

// An alias typed and not yet set is set by a menu's shortcut first, as
// Enter sets it: Save (disabled while nothing was changed) writes it, and
// the host reads it from the file.
TEST_F(FennoxInput, AShortcutSetsTheTypedAliasFirst)
{
    select("cm_CompareDirs");
    w->optAlias_Click();
    w->cboAlias->setFocus();
    ASSERT_TRUE(w->cboAlias->hasFocus());
    QTest::keyClicks(w->cboAlias, "cx");
    // Typing alone changes no data, so Save is still disabled when its shortcut comes.
    ASSERT_FALSE(w->DocumentChanged());
    QTest::keyClick(w->cboAlias, Qt::Key_S, Qt::ControlModifier);
    const int i = w->IncFile()->FindCommand(QStringLiteral("cm_CompareDirs"));
    EXPECT_EQ(w->IncFile()->GetCommandAliasHotkey(i), QStringLiteral("cx"));
    EXPECT_FALSE(w->DocumentChanged());
    // In the file the alias is the key and the command its value: cx=cm_CompareDirs.
    EXPECT_EQ(platform::profile::readString(QStringLiteral("Alias"), QStringLiteral("cx"), QString(), 4096,
                                            QStringLiteral("C:\\TC\\wincmd.ini")),
              QStringLiteral("cm_CompareDirs"));
}

TEST_F(FennoxInput, EnterOnACategoryRowGoesToTheNextCommandAndItsBox)
{
    const platform::ui::Item category = w->ListView1->findItem(QStringLiteral("View"));
    ASSERT_TRUE(category);
    w->ListView1->setSelectedItem(category);
    w->ListView1_ItemClick(category);
    QTest::keyClick(target(), Qt::Key_Return);
    EXPECT_EQ(selectedCommand(), QStringLiteral("cm_SrcThumbs"));
    // The key box is disabled on a category row, and a disabled widget cannot take the focus, so
    // the step to the command has to enable it as well.
    EXPECT_EQ(w->focusWidget(), w->cboKeys);
    EXPECT_TRUE(w->cboKeys->isEnabled());
}

TEST_F(FennoxInput, TheKeyBoxAndItsPopUpList)
{
    // The stored list keeps the comma key; a language renames gray keys, one
    // without a language name keeps the English one.
    put(QStringLiteral("Program\\Deutsch.lng"), "[UserLanguage]\r\n430=Einfg|Entf|Pos1\r\n");
    // The language file gives the names by position: the second stands for Del and the third for
    // Home, so Del is shown as Entf and home as Pos1.
    UseDefaultLanguage = 0;
    LanguageFile = QStringLiteral("C:\\Program\\Deutsch.lng");
    ASSERT_TRUE(ProgramProfile()
                    .WriteValue(QStringLiteral("Fennox"), QStringLiteral("KeysList"),
                                QStringLiteral("A, OEM_, ,oem_a,Del,home,End,Space"), SuiteSettingsFile)
                    .has_value());
    // The window started before the new list and language were set, so its key box has to be
    // filled again.
    w->FillKeyList();
    w->IncFile()->UpdateLocalizedConstants(); // as a load does
    QStringList shown;
    for (int i = 0; i < w->cboKeys->count(); ++i)
        shown << w->cboKeys->itemText(i);
    // The comma in OEM_, is part of the name and does not split it, and oem_a is shown as OEM_,
    // too, hence the name twice.
    const QStringList expected{"A", "OEM_,", "OEM_,", "Entf", "Pos1", "End", "Space"};
    EXPECT_EQ(shown, expected);
    fennox::frmKeysList* list = w->KeysList();
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->List1->count(), expected.size());
    for (int i = 0; i < expected.size(); ++i)
        EXPECT_EQ(list->List1->item(i)->text(), expected.at(i));

    // A key chosen in the box is chosen in the list; Right opens the list.
    select("cm_SrcTree");
    w->optHotkey_Click();
    chooseKey(QStringLiteral("Entf"));
    EXPECT_TRUE(w->Toolbar2->button(1)->enabled());
    w->cboKeys->setFocus();
    QTest::keyClick(w->cboKeys, Qt::Key_Right);
    ASSERT_TRUE(list->isVisible());
    if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty()) {
        list->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/fennox-frmKeysList.png"), "PNG");
        w->grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/fennox-frmMain.png"), "PNG");
    }
    // Rows count from 0: A, twice OEM_, and then Entf at 3.
    EXPECT_EQ(list->List1->currentRow(), 3);
    // Moving in the list chooses nothing; Space chooses and closes.
    QTest::keyClick(list->List1, Qt::Key_Down);
    EXPECT_TRUE(list->isVisible());
    EXPECT_EQ(w->cboKeys->currentText(), QStringLiteral("Entf"));
    QTest::keyClick(list->List1, Qt::Key_Space);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(w->cboKeys->currentText(), QStringLiteral("Pos1"));
    // Enter chooses too; Esc closes without choosing.
    w->cmdAllList_Click();
    ASSERT_TRUE(list->isVisible());
    // The list opens again at Pos1, the box's key, so one Down reaches End.
    QTest::keyClick(list->List1, Qt::Key_Down);
    QTest::keyClick(list->List1, Qt::Key_Return);
    EXPECT_EQ(w->cboKeys->currentText(), QStringLiteral("End"));
    w->cmdAllList_Click();
    QTest::keyClick(list->List1, Qt::Key_Down);
    QTest::keyClick(list->List1, Qt::Key_Escape);
    EXPECT_FALSE(list->isVisible());
    EXPECT_EQ(w->cboKeys->currentText(), QStringLiteral("End"));
    // The button opens and closes it.
    w->cmdAllList_Click();
    EXPECT_TRUE(list->isVisible());
    w->cmdAllList_Click();
    EXPECT_FALSE(list->isVisible());

    // Ctrl with the language's Del finds the command holding Ctrl + Del.
    const int other = w->IncFile()->FindCommand(QStringLiteral("cm_SrcShort"));
    // Commands keep their hotkeys under the English key names, while the box shows Entf. Ctrl with
    // Entf therefore has to be turned back into Ctrl + Del, both to find the command that holds it
    // and to store it.
    w->IncFile()->SetCommandUserHotkey(other, QStringLiteral("Ctrl + Del"));
    chooseKey(QStringLiteral("Entf"));
    w->chkCtrlAlt[0]->setChecked(true);
    platform::ui::ScriptedResponder script;
    // Yes hands the hotkey over: cm_SrcTree gets Ctrl + Del and cm_SrcShort is left with "---", so
    // the two do not share it.
    script.expectMessage(QStringLiteral("Current hotkey for:  cm_SrcShort\r\n\r\nDo you want assign it to:  cm_SrcTree"),
                         Answer::Yes);
    w->Toolbar2_ButtonClick(w->Toolbar2->button(1));
    EXPECT_EQ(w->IncFile()->GetCommandUserHotkey(w->IncFile()->FindCommand(QStringLiteral("cm_SrcTree"))),
              QStringLiteral("Ctrl + Del"));
    EXPECT_EQ(w->IncFile()->GetCommandUserHotkey(other), QStringLiteral("---"));

    // The list's size is stored when the window closes.
    list->List1->resize(200, 100);
    stop();
    // Sizes are stored in twips as whole numbers. The expected text is computed, since the twips
    // in a pixel depend on the display.
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("KeysListWidth")),
              QString::number(qint64(platform::ui::pixelsToTwipsX(200))));
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("KeysListHeight")),
              QString::number(qint64(platform::ui::pixelsToTwipsY(100))));
}

TEST_F(FennoxInput, ModifierBoxesFollowTheSequenceWhenArranged)
{
    const auto lefts = [this] {
        QList<int> x;
        for (QCheckBox* box : w->chkCtrlAlt)
            x << box->x();
        return x;
    };
    const QList<int> before = lefts();
    fennox::ModifiersKeySequence = QStringLiteral("3|0|1|2");
    w->ArrangeModifiersCheckBox(); // the setting is off
    EXPECT_EQ(lefts(), before);
    ASSERT_TRUE(ProgramProfile()
                    .WriteValue(QStringLiteral("Fennox"), QStringLiteral("ArrangeModifiersCheckBox"), QStringLiteral("1"),
                                SuiteSettingsFile)
                    .has_value());
    w->ArrangeModifiersCheckBox();
    // One step is a box's width and two pixels, in twips; the first place is at 1380. At 15 twips
    // to the pixel, a box 40 pixels wide gives 600 + 30 = 630, so place 2 is at 2640 twips or
    // pixel 176.
    const double step = std::round(platform::ui::pixelsToTwipsX(w->chkCtrlAlt[0]->width()) + 2 * platform::ui::twipsPerPixelX());
    const auto at = [step](int place) { return platform::ui::twipsToPixelsX(step * place + 1380); };
    // Listed by box, not by place: 3|0|1|2 puts box 3, Win, at place 0 and box 0, Ctrl, at place
    // 1.
    EXPECT_EQ(lefts(), (QList<int>{at(1), at(2), at(3), at(0)}));
}

} // namespace

namespace {

using namespace orvane::test;
using platform::ui::Answer;

// The input row at the default size: every box shows its whole text and
// none runs into the next; the key box's list drops down at its own height.
TEST_F(FennoxInput, TheInputRowFitsItsTextsAndTheKeyListKeepsItsHeight)
{
    // In order from left to right, because each control is compared with the one after it.
    std::vector<QWidget*> row = {w->optHotkey};
    for (QCheckBox* box : w->chkCtrlAlt)
        row.push_back(box);
    row.push_back(w->cboKeys);
    row.push_back(w->Toolbar2);
    for (size_t i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(row[i]->objectName().toStdString());
        // Only the option and check boxes have a text to fit; the key box and the toolbar are
        // checked for their position alone.
        if (qobject_cast<QAbstractButton*>(row[i]))
            EXPECT_GE(row[i]->width(), row[i]->sizeHint().width());
        if (i + 1 < row.size())
            EXPECT_LE(row[i]->geometry().right(), row[i + 1]->x());
        EXPECT_LE(row[i]->geometry().right(), w->Picture1->width());
    }
    EXPECT_GE(w->optAlias->width(), w->optAlias->sizeHint().width());

    // With over 40 keys, a list showing them all would break the limit below: at 20 pixels a row
    // and ten visible rows it is 12 * 20 = 240 pixels, two rows being allowance.
    ASSERT_GT(w->cboKeys->count(), 40);
    w->cboKeys->showPopup();
    const QWidget* popup = w->cboKeys->view()->window();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_LE(popup->height(), w->cboKeys->view()->sizeHintForRow(0) * (w->cboKeys->maxVisibleItems() + 2));
    w->cboKeys->hidePopup();
}

// Ctrl ticks its box at the press; when the next key makes it a menu
// command's shortcut (Ctrl+O), the box does not stay ticked.
TEST_F(FennoxInput, AMenuShortcutLeavesNoModifierBoxTicked)
{
    select("cm_SrcTree");
    w->optHotkey_Click();
    platform::ui::ScriptedResponder script;
    // No value stands for a file dialog closed without a choice; pending() at 0 below proves that
    // Ctrl+O did reach the menu command.
    script.expectOpen(std::nullopt);
    QTest::keyPress(target(), Qt::Key_Control);
    EXPECT_EQ(boxes(), QStringLiteral("1000"));
    QTest::keyClick(target(), Qt::Key_O, Qt::ControlModifier);
    QTest::keyRelease(target(), Qt::Key_Control);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(boxes(), QStringLiteral("0000"));
    // And the next Ctrl ticks it again.
    QTest::keyClick(target(), Qt::Key_Control);
    EXPECT_EQ(boxes(), QStringLiteral("1000"));
}

} // namespace
