/*
 * Drives the parameter list dialog with synthetic mouse, key, drag and focus events and checks the
 * rows, the settings file and what reaches the owner. In edit mode the user's list is changed and
 * stored with OK; in pick mode a row's parameter is inserted through the owner. A test writes the
 * settings with open(), acts through the fixture's helpers, and may call reopen() to see what a
 * second showing keeps. Answers for frmEditParam, popups and messages are queued in script before
 * the action that brings them up, since the action waits for them.
 */
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "commandlist/frmChooseParameter.h"
#include "commandlist/frmEditParam.h"
#include "commandlist/tests/ControlFixture.h"
#include "commandlist/tests/ParameterTexts.h"
#include "common/tests/printers.h"
#include "platform/core/fileio.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"

namespace {

using platform::ui::Item;
using platform::ui::ScriptedResponder;

// Five user entries in force; the built-in list is %P, a separator and %N.
const QByteArray kStored = "[Velmot]\r\nParamIDs=3602,-,3603\r\n[BbParametersList]\r\nDefault=0\r\n"
                           "1=p1 one\r\n2=p2 two\r\n3=-\r\n4=p4 four\r\n5=p5 five\r\n";

// Rows are 1-based in all the helpers. The dialog object outlives its hiding, so flags and rows
// carry over to the next reopen() unless the test resets it.
class ParameterDialog : public orvane::test::ControlFixture {
public:
    void SetUp() override
    {
        ControlFixture::SetUp();
        orvane::test::AddParameterTexts(program.defaultStrings);
        // The handler captures this fixture, so TearDown must put the previous one back before the
        // object goes away.
        m_previousBeep = platform::ui::setBeepHandler([this] { ++beeps; });
    }
    void TearDown() override
    {
        // The dialog was built on owner, which belongs to the base fixture, so it has to go before
        // the base is torn down.
        dialog.reset();
        platform::ui::setBeepHandler(m_previousBeep);
        ControlFixture::TearDown();
    }
    // The dialog loaded, prepared for a mode and shown, as the main window does.
    frmChooseParameter& open(const QByteArray& settings, bool edit)
    {
        putSettings(settings);
        // An existing dialog is reused and only the settings are replaced. A test that needs a
        // fresh one calls dialog.reset() first.
        if (!dialog)
            dialog = std::make_unique<frmChooseParameter>(owner);
        return reopen(edit);
    }
    frmChooseParameter& reopen(bool edit)
    {
        // Init chooses the mode and comes before show(). The events are then processed so that the
        // list is laid out before clicks are aimed at its rows.
        dialog->Init(edit);
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }
    // The rows' parameters joined by blanks.
    QString rows() const
    {
        QStringList out;
        for (const Item& row : dialog->ListView1->items())
            out << row->text();
        return out.join(QLatin1Char(' '));
    }
    // A separator has an empty description, which appears as two bars together:
    // one|two||four|five.
    QString descriptions() const
    {
        QStringList out;
        for (const Item& row : dialog->ListView1->items())
            out << row->subItem(1);
        return out.join(QLatin1Char('|'));
    }
    // Returns 0 when there is no current row, a value that no real row has.
    int current() const { return dialog->CurrentItem ? dialog->CurrentItem->index() : 0; }
    QPoint pointOf(int row) const
    {
        // topLevelItem counts from 0, hence row - 1. Scrolling comes first, because the rectangle
        // of a row out of view would lie outside the viewport and the click would miss.
        auto* list = dialog->ListView1;
        list->scrollToItem(list->topLevelItem(row - 1));
        return list->visualItemRect(list->topLevelItem(row - 1)).center();
    }
    void click(int row, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers mods = {})
    {
        QTest::mouseClick(dialog->ListView1->viewport(), button, mods, pointOf(row));
    }
    // The click makes the row current before the key arrives. In pick mode that click would
    // already pick the row, so keyAt is used there.
    void key(int row, Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        click(row);
        QTest::keyClick(dialog->ListView1, k, mods);
    }
    // Plays a drag by sending the drop events directly, because a real one would run its own event
    // loop and block the test. The source is the row clicked and pressed; the target is the
    // position carried by the events.
    void drag(int from, int to)
    {
        auto* list = dialog->ListView1;
        click(from);
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, pointOf(from));
        int allowed = 0;
        // The events hold only a bare pointer to the data, so it has to live until the drop has
        // been delivered.
        std::unique_ptr<QMimeData> data(list->makeDragData(allowed));
        ASSERT_NE(data, nullptr);
        // Enter goes before move and drop, the order in which a widget receives them in a real
        // drag.
        QDragEnterEvent enter(pointOf(to), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(pointOf(to), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(pointOf(to), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(list->viewport(), &drop);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, pointOf(to));
    }
    void toolbarButton(const QString& key)
    {
        // The ASSERTs leave only this helper, not the test. They keep the click from going to a
        // button that the current mode hides.
        QWidget* w = dialog->Toolbar1->button(key)->widget();
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(w->isVisible()) << key.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // The user's answer in frmEditParam: the boxes' texts, then a button.
    enum class Leave { OK, Cancel, CloseBox };
    // Builds the answer now and runs it later, when the editor is shown. The arguments are
    // captured by copy, but caption is a pointer and its target must still exist by then.
    std::function<void(QDialog&)> editParam(const QString& parameter, const QString& description, Leave leave,
                                            QString* caption = nullptr)
    {
        return [=](QDialog& shown) {
            auto& editor = static_cast<frmEditParam&>(shown);
            if (caption)
                *caption = editor.windowTitle();
            // A null text leaves the box as the dialog filled it, while an empty but non-null text
            // would clear it.
            if (!parameter.isNull())
                editor.Text1->setText(parameter);
            if (!description.isNull())
                editor.Text2->setText(description);
            if (leave == Leave::OK) {
                // A click on a disabled button does nothing, so this check names the cause if OK
                // fails to close the editor.
                EXPECT_TRUE(editor.cmdOK->isEnabled());
                QTest::mouseClick(editor.cmdOK, Qt::LeftButton);
            } else if (leave == Leave::Cancel) {
                QTest::mouseClick(editor.cmdCancel, Qt::LeftButton);
            } else {
                editor.close();
            }
        };
    }
    std::string settingsText() { return settingsOnDisk().toStdString(); }
    // Keys in pick mode, where a click picks: the row reached with the arrows.
    void keyAt(int row, Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        // Home goes to row 1 and row - 1 presses of Down follow, so row 4 takes three.
        dialog->ListView1->setFocus();
        QTest::keyClick(dialog->ListView1, Qt::Key_Home);
        for (int i = 1; i < row; ++i)
            QTest::keyClick(dialog->ListView1, Qt::Key_Down);
        // Stops here if the arrows ended elsewhere, so that the key does not act on another row.
        ASSERT_EQ(current(), row);
        QTest::keyClick(dialog->ListView1, k, mods);
    }

    ScriptedResponder script;
    std::unique_ptr<frmChooseParameter> dialog;
    int beeps = 0;

private:
    std::function<void()> m_previousBeep;
};

TEST_F(ParameterDialog, EditModeShowsTheUserListWithItsControls)
{
    open(kStored, true);
    EXPECT_EQ(rows(), "p1 p2 - p4 p5");
    EXPECT_EQ(descriptions(), "one|two||four|five");
    EXPECT_EQ(dialog->windowTitle(), "Edit Parameters List");
    EXPECT_FALSE(dialog->chkDefault->isChecked());
    EXPECT_TRUE(dialog->Toolbar1->isVisible());
    EXPECT_TRUE(dialog->cmdOK->isVisible());
    // OK stays off until something has changed.
    EXPECT_FALSE(dialog->cmdOK->isEnabled());
    EXPECT_EQ(dialog->Toolbar1->count(), 12);
    EXPECT_EQ(dialog->ListView1->columnText(1), "Parameter");
    EXPECT_EQ(dialog->ListView1->columnText(2), "Description");
    EXPECT_EQ(dialog->ListView1->columnWidthTwips(1), 1200);
    EXPECT_EQ(current(), 1);
    // The stored position is plain twips.
    const platform::ui::TwipsRect r = platform::ui::geometryTwips(dialog.get());
    // kStored holds no position, so this is where the edit mode opens without one.
    EXPECT_EQ(r, (platform::ui::TwipsRect{555, 555, 10935, 5550}));
}

TEST_F(ParameterDialog, MovesDragsAndTheirEdges)
{
    // One action on a fresh five-row list, with the rows, the current row and the changed flag it
    // must leave. The current row follows the moved entry to its new place.
    struct Case {
        const char* name;
        std::function<void(ParameterDialog&)> act;
        QString rows;
        int current;
        bool changed;
    };
    const QString same = "p1 p2 - p4 p5";
    // A drop on the next row down goes after it, since placing the entry before that row would
    // move nothing. Further away it goes before the target: p2 dropped on p5 leaves row 2, the
    // rest move up, and it lands in row 4. A drop on itself counts as a change, but a move past
    // either end does not.
    const Case cases[] = {
        {"drag 2 onto 3: after it", [](auto& t) { t.drag(2, 3); }, "p1 - p2 p4 p5", 3, true},
        {"drag 2 onto 5: before it", [](auto& t) { t.drag(2, 5); }, "p1 - p4 p2 p5", 4, true},
        {"drag 5 onto 2: before it", [](auto& t) { t.drag(5, 2); }, "p1 p5 p2 - p4", 2, true},
        {"drag onto itself", [](auto& t) { t.drag(2, 2); }, same, 2, true},
        {"Ctrl+Up", [](auto& t) { t.key(4, Qt::Key_Up, Qt::ControlModifier); }, "p1 p2 p4 - p5", 3, true},
        {"Ctrl+Down", [](auto& t) { t.key(1, Qt::Key_Down, Qt::ControlModifier); }, "p2 p1 - p4 p5", 2, true},
        {"menu: move down", [](auto& t) {
             // The popup's answer is queued before the right click, which opens the menu.
             t.click(4);
             t.script.expectPopup("mnuContext", QString("mnuContextMoveDown"));
             t.click(4, Qt::RightButton);
         }, "p1 p2 - p5 p4", 5, true},
        {"toolbar: up", [](auto& t) { t.click(2); t.toolbarButton("up"); }, "p2 p1 - p4 p5", 1, true},
        {"up on row 1", [](auto& t) { t.key(1, Qt::Key_Up, Qt::ControlModifier); }, same, 1, false},
        {"down on the last row", [](auto& t) { t.key(5, Qt::Key_Down, Qt::ControlModifier); }, same, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new dialog per case; otherwise the rows and the changed flag of the previous case
        // would still be there.
        dialog.reset();
        open(kStored, true);
        c.act(*this);
        EXPECT_EQ(rows(), c.rows);
        EXPECT_EQ(current(), c.current);
        EXPECT_TRUE(dialog->ListView1->item(c.current)->selected());
        EXPECT_EQ(dialog->ListChanged, c.changed);
        EXPECT_EQ(dialog->cmdOK->isEnabled(), c.changed);
        // The mark on the drop target must be gone once the drop is done.
        EXPECT_FALSE(dialog->ListView1->dropHighlight());
        EXPECT_EQ(beeps, 0);
    }
}

TEST_F(ParameterDialog, DeleteKeepsOneRow)
{
    open(kStored, true);
    // Deleting the last row makes the new last row current; deleting row 1 further down leaves row
    // 1 current.
    key(5, Qt::Key_Delete);
    EXPECT_EQ(rows(), "p1 p2 - p4");
    EXPECT_EQ(current(), 4);
    EXPECT_TRUE(dialog->ListView1->item(4)->selected());
    EXPECT_TRUE(dialog->ListChanged);
    toolbarButton("delete"); // the current row, now the last
    key(1, Qt::Key_Delete);
    EXPECT_EQ(rows(), "p2 -");
    EXPECT_EQ(current(), 1);
    key(2, Qt::Key_Delete);
    EXPECT_EQ(beeps, 0);
    // The only row left is not removed; the dialog beeps instead.
    key(1, Qt::Key_Delete);
    EXPECT_EQ(rows(), "p2");
    EXPECT_EQ(beeps, 1);
}

TEST_F(ParameterDialog, AddAndEditThroughTheEditDialog)
{
    open(kStored, true);
    QString caption;
    // Add: a new row after the current one; Cancel and the close box add nothing.
    script.expectDialog("frmEditParam", editParam("%T", "target path", Leave::OK, &caption));
    key(2, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(caption, "Add New Parameter");
    EXPECT_EQ(rows(), "p1 p2 %T - p4 p5");
    EXPECT_EQ(descriptions(), "one|two|target path||four|five");
    EXPECT_EQ(current(), 3);
    EXPECT_TRUE(dialog->ListChanged);
    // The two answers are used in the order queued: the toolbar button meets Cancel, and Ctrl+N
    // meets the close box.
    script.expectDialog("frmEditParam", editParam("%X", "x", Leave::Cancel))
        .expectDialog("frmEditParam", editParam("%Y", "y", Leave::CloseBox));
    toolbarButton("add");
    key(1, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(rows(), "p1 p2 %T - p4 p5");

    // Edit: the row's texts, caret at the end; only the description changed.
    script.expectDialog("frmEditParam", [&](QDialog& shown) {
        auto& editor = static_cast<frmEditParam&>(shown);
        EXPECT_EQ(editor.windowTitle(), "Edit Parameter");
        EXPECT_EQ(editor.Text1->text(), "p4");
        EXPECT_EQ(editor.Text2->text(), "four");
        EXPECT_EQ(editor.Text1->cursorPosition(), 2);
        EXPECT_FALSE(editor.cmdOK->isEnabled());
        editor.Text2->setText("vier");
        // OK goes on once a text differs and off while the parameter is empty. With p4 put back,
        // the new description is the only difference left, and that is enough.
        EXPECT_TRUE(editor.cmdOK->isEnabled());
        editor.Text1->clear();
        EXPECT_FALSE(editor.cmdOK->isEnabled());
        editor.Text1->setText("p4");
        QTest::mouseClick(editor.cmdOK, Qt::LeftButton);
    });
    // Row 5 holds p4 since %T was inserted as row 3.
    key(5, Qt::Key_F2);
    EXPECT_EQ(descriptions(), "one|two|target path||vier|five");
    script.expectDialog("frmEditParam", editParam("changed", QString(), Leave::Cancel))
        .expectDialog("frmEditParam", editParam("changed", QString(), Leave::CloseBox));
    // A double click opens the editor in edit mode, as F2 does, and takes the first of the two
    // answers.
    QTest::mouseDClick(dialog->ListView1->viewport(), Qt::LeftButton, {}, pointOf(1));
    key(1, Qt::Key_F2);
    EXPECT_EQ(rows(), "p1 p2 %T - p4 p5");

    // A separator row cannot be edited; Ctrl+L adds one after the current row.
    key(4, Qt::Key_F2);
    EXPECT_EQ(beeps, 1);
    // A separator needs no texts, so no editor answer is queued for it.
    key(1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(rows(), "p1 - p2 %T - p4 p5");
    EXPECT_EQ(current(), 2);
}

TEST_F(ParameterDialog, AnEmptyList)
{
    // No user entries and an empty built-in list.
    open("[Velmot]\r\nParamIDs=\r\n[BbParametersList]\r\nDefault=0\r\n", true);
    ASSERT_EQ(dialog->ListView1->count(), 0);
    // The key() helper cannot be used here, because it first clicks a row and there is none.
    dialog->ListView1->setFocus();
    QTest::keyClick(dialog->ListView1, Qt::Key_Up, Qt::ControlModifier);
    QTest::keyClick(dialog->ListView1, Qt::Key_F2);
    // One beep for the move and one for the edit. On a filled list, Ctrl+Up in row 1 stays silent.
    EXPECT_EQ(beeps, 2);
    EXPECT_FALSE(dialog->ListChanged);
    QTest::keyClick(dialog->ListView1, Qt::Key_Delete); // removes nothing, counts as a change
    EXPECT_TRUE(dialog->ListChanged);
    EXPECT_TRUE(dialog->cmdOK->isEnabled());
    // With no current row to follow, the separator becomes row 1 and the current one.
    QTest::keyClick(dialog->ListView1, Qt::Key_L, Qt::ControlModifier);
    EXPECT_EQ(rows(), "-");
    EXPECT_EQ(current(), 1);

    // Enter in the picker has no row to pick.
    dialog.reset();
    open("[Velmot]\r\nParamIDs=\r\n[BbParametersList]\r\nDefault=0\r\n", false);
    dialog->ListView1->setFocus();
    QTest::keyClick(dialog->ListView1, Qt::Key_Return);
    EXPECT_TRUE(owner.inserted.isEmpty());
    // Nothing was picked, so the picker does not hide.
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ParameterDialog, DefaultBoxSwitchesListsAndKeepsTheChangedFlag)
{
    open(kStored, true);
    // Sets the changed flag, which the rest of the test follows through two switches of the box.
    key(1, Qt::Key_Delete);
    ASSERT_EQ(rows(), "p2 - p4 p5");
    QTest::mouseClick(dialog->chkDefault, Qt::LeftButton);
    EXPECT_EQ(rows(), "%P - %N");
    // The built-in list cannot be edited, so editing buttons disappear while it is shown, and
    // Delete does nothing.
    EXPECT_FALSE(dialog->Toolbar1->button(4)->visible());
    EXPECT_FALSE(dialog->Toolbar1->button(12)->visible());
    key(1, Qt::Key_Delete); // not usable on the built-in list
    EXPECT_EQ(rows(), "%P - %N");
    QTest::mouseClick(dialog->chkDefault, Qt::LeftButton);
    EXPECT_EQ(rows(), "p1 p2 - p4 p5"); // the stored list: the edit is gone
    EXPECT_TRUE(dialog->Toolbar1->button(4)->visible());
    // The flag survives although reading the stored list again undid the deletion, so OK stays on
    // and still writes.
    EXPECT_TRUE(dialog->ListChanged);
    EXPECT_TRUE(dialog->cmdOK->isEnabled());

    // OK rewrites the list as shown, since it was changed.
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // The text equals kStored because the rows written are the ones just read from it.
    EXPECT_EQ(settingsText(), "[Velmot]\r\nParamIDs=3602,-,3603\r\n[BbParametersList]\r\nDefault=0\r\n"
                              "1=p1 one\r\n2=p2 two\r\n3=-\r\n4=p4 four\r\n5=p5 five\r\n");
    EXPECT_EQ(owner.menuReads, 1);
}

TEST_F(ParameterDialog, OkWithTheDefaultBoxTickedWritesOnlyDefault)
{
    open(kStored, true);
    QTest::mouseClick(dialog->chkDefault, Qt::LeftButton);
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // The user's entries stay in the file under Default=1, so unticking the box later can bring
    // them back.
    QByteArray expected = kStored;
    expected.replace("Default=0", "Default=1");
    EXPECT_EQ(settingsText(), expected.toStdString());
    EXPECT_EQ(owner.menuReads, 1); // the box changed: the menu is read again
    EXPECT_EQ(owner.menu.value(0), "%P\tinserts actual source path");

    // A Default of 2 also shows the built-in list, box ticked.
    QByteArray two = kStored;
    two.replace("Default=0", "Default=2");
    // The dialog is reused here, and the new settings are seen because the list is read again
    // after an OK that closed it.
    open(two, true);
    EXPECT_TRUE(dialog->chkDefault->isChecked());
    EXPECT_EQ(rows(), "%P - %N");
    // The click falls on a disabled button, so the dialog remains open.
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton); // unchanged: OK is off
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(ParameterDialog, OkAfterEditsRewritesTheSection)
{
    // The extra section shows where the rewritten one goes: it is taken out and appended at the
    // end, behind [After], which is left unchanged.
    open(kStored + "[After]\r\nz=1\r\n", true);
    script.expectDialog("frmEditParam", editParam("\"%P%N\" /x", "two words", Leave::OK));
    key(1, Qt::Key_N, Qt::ControlModifier);
    // After the insertion row 4 is the separator, so five entries remain and are numbered again
    // from 1.
    key(4, Qt::Key_Delete);
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    // frmEditParam took the focus for a while: the dialog's place was stored then.
    EXPECT_EQ(settingsText(), "[Velmot]\r\nParamIDs=3602,-,3603\r\nEditParametersPos=555,555,5550,10935\r\n"
                              "[After]\r\nz=1\r\n[BbParametersList]\r\nDefault=0\r\n"
                              "1=p1 one\r\n2=\"%P%N\" /x\r\n2d=two words\r\n3=p2 two\r\n4=p4 four\r\n5=p5 five\r\n");
    EXPECT_EQ(owner.menuReads, 1);
    EXPECT_EQ(owner.menu.value(1), "\"%P%N\" /x\ttwo words");
    EXPECT_EQ(dialog->ListView1->count(), 0); // read again at the next opening
    // Reads the entry back from its two keys, with the quotes and the blank intact.
    reopen(true);
    EXPECT_EQ(rows(), "p1 \"%P%N\" /x p2 p4 p5");
}

TEST_F(ParameterDialog, CancelAfterEditsShowsTheStoredListNextTime)
{
    // Both ways of leaving must discard the edit, write nothing and clear the changed flag.
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel");
        dialog.reset();
        open(kStored, true);
        key(1, Qt::Key_Delete);
        if (closeBox)
            dialog->close();
        else
            QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(settingsText(), kStored.toStdString());
        reopen(true);
        EXPECT_EQ(rows(), "p1 p2 - p4 p5");
        EXPECT_FALSE(dialog->ListChanged);
    }
    // Cancel without edits keeps the rows as they were left.
    key(2, Qt::Key_Down, Qt::ControlModifier);
    // The row moved just before is shown in its new place: this Init does not read the stored list
    // again.
    reopen(false);
    EXPECT_EQ(rows(), "p1 - p2 p4 p5");
}

TEST_F(ParameterDialog, AFailedWriteIsToldAndKeepsTheRows)
{
    open(kStored, true);
    key(1, Qt::Key_Delete);
    // Only the next write fails, at its rename step, so the settings file keeps its old content.
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    script.expectMessage("orvane tc editors.ini", platform::ui::Answer::OK);
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(rows(), "p2 - p4 p5");
    // The owner's menu is read again only after a successful write, so it does not get ahead of
    // the file.
    EXPECT_EQ(owner.menuReads, 0);
    EXPECT_EQ(settingsText(), kStored.toStdString());
    // The next OK stores it.
    QTest::mouseClick(dialog->cmdOK, Qt::LeftButton);
    // The rows and the changed flag outlived the failure, so a second OK is enough and nothing has
    // to be typed again.
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(settingsText(), "[Velmot]\r\nParamIDs=3602,-,3603\r\n[BbParametersList]\r\nDefault=0\r\n"
                              "1=p2 two\r\n2=-\r\n3=p4 four\r\n4=p5 five\r\n");
}

TEST_F(ParameterDialog, PickModeInsertsParameters)
{
    // Set before opening, because the dialog marks the rows of the checked menu items as it is
    // prepared.
    owner.checkedMenuItems = {2};
    open(kStored, false);
    EXPECT_EQ(dialog->windowTitle(), "Parameters List");
    EXPECT_FALSE(dialog->Toolbar1->isVisible());
    EXPECT_FALSE(dialog->cmdOK->isVisible());
    EXPECT_TRUE(dialog->ListView1->item(2)->bold());
    EXPECT_EQ(dialog->ListView1->item(2)->foreColor(), QColor(Qt::red));
    EXPECT_FALSE(dialog->ListView1->item(1)->bold());

    // Ctrl+Enter and the right button keep the list open; the row turns bold and red.
    keyAt(4, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->ListView1->item(4)->bold());
    EXPECT_EQ(dialog->ListView1->item(4)->foreColor(), QColor(Qt::red));
    click(5, Qt::RightButton);
    EXPECT_TRUE(dialog->isVisible());
    // A row already marked can be picked again, which is why p5 is in the list twice.
    click(5, Qt::RightButton);
    EXPECT_EQ(owner.inserted, (QStringList{"p4", "p5", "p5"}));
    // A separator picks nothing; a left click picks and hides.
    click(3);
    EXPECT_TRUE(dialog->isVisible());
    click(1);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(owner.inserted, (QStringList{"p4", "p5", "p5", "p1"}));
    reopen(false);
    // The rows are reached with the keyboard, as a click on row 2 would pick it before Enter
    // arrives.
    keyAt(2, Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(owner.inserted.last(), "p2");
    EXPECT_EQ(settingsText(), kStored.toStdString()); // picks write nothing
}

TEST_F(ParameterDialog, LosingTheFocusStoresThePositionAndHidesThePicker)
{
    QByteArray settings = kStored;
    settings.replace("[Velmot]\r\n", "[Velmot]\r\nParametersPos=300,450,6000,9000\r\nParamHeadersSize=1200,7500\r\n");
    open(settings, false);
    // The stored text puts top before left, so 300,450 becomes 450,300 here, and the second pair
    // is swapped in the same way.
    EXPECT_EQ(platform::ui::geometryTwips(dialog.get()), (platform::ui::TwipsRect{450, 300, 9000, 6000}));
    // Ten pixels at 15 twips each are 150, so the stored left edge goes from 450 to 600 and the
    // other numbers stay.
    dialog->move(dialog->x() + 10, dialog->y());
    QEvent deactivate(QEvent::WindowDeactivate);
    // sendEvent delivers at once, so the effects can be checked right after it.
    QCoreApplication::sendEvent(dialog.get(), &deactivate);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(stored("Velmot", "ParametersPos"), "300,600,6000,9000");
    // Each loss of focus tells the owner to go back on top, once for the picker and once more for
    // the edit mode below.
    EXPECT_EQ(owner.zOrder, (QList<bool>{true}));

    // In edit mode it stays, and the position goes to its own key.
    reopen(true);
    QCoreApplication::sendEvent(dialog.get(), &deactivate);
    EXPECT_TRUE(dialog->isVisible());
    // The picker's moved position is not taken over; the edit mode opened at its own place.
    EXPECT_EQ(stored("Velmot", "EditParametersPos"), "555,555,5550,10935");
    EXPECT_EQ(owner.zOrder, (QList<bool>{true, true}));

    dialog->ListView1->setColumnWidthTwips(1, 1500);
    ASSERT_TRUE(dialog->Form_Unload().has_value());
    // The column widths are written on unloading: the first as just set, the second still as read.
    EXPECT_EQ(stored("Velmot", "ParamHeadersSize"), "1500,7500");
}

} // namespace
