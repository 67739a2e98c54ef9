/*
 * Drives the toolbar dialog with simulated mouse and key events and checks the outcome in three
 * places: the rows of its list, the settings it writes, and the main toolbar it rebuilds. Each
 * test writes a settings text first and then opens the dialog on it, because the layout is read
 * while the dialog opens. Rows and stored layouts are reduced to the same short notation, so one
 * expected string such as "a b c* - d e" can be compared with both. The main toolbar is a test
 * double that counts its rebuilds, which shows whether an action took effect at once or changed
 * nothing.
 */
#include "common/frmToolbarCustomize.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/tests/TestDoubles.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using orvane::test::SuiteSettingsTest;
using orvane::test::TestToolbar;
using platform::ui::Item;
using platform::ui::ScriptedResponder;

// a b c(hidden) separator d e
const QByteArray kStored = "[Drusk]\r\nDefaultToolbar=0\r\nToolbarButtons=a,0,1,102,1|b,0,2,103,1|c,0,3,104,0|-,-,-,-,1|"
                           "d,0,4,122,1|e,0,5,123,1\r\n";

// Holds the dialog under test, the toolbar double it rebuilds, and helpers that act on rows by
// their number. Row numbers count from 1 in the helpers, as they do in the list's own item().
class ToolbarCustomizeTest : public SuiteSettingsTest {
public:
    // The base fixture goes first, since the steps after it fill in the program object. The
    // language switch lives outside the fixture, so its old value is kept for TearDown. With it
    // set, captions are expected from the strings given here: item a carries 102, "&New", and its
    // row must read "New".
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        m_savedLanguage = UseDefaultLanguage;
        UseDefaultLanguage = 1;
        program.toolbar = &main;
        program.defaultStrings = {{102, QStringLiteral("&New")},       {103, QStringLiteral("&Open")},
                                  {104, QStringLiteral("&Save")},      {122, QStringLiteral("Cu&t")},
                                  {123, QStringLiteral("&Copy")},      {124, QStringLiteral("Add Se&parator")},
                                  {129, QStringLiteral("Move &Up")},   {130, QStringLiteral("Move Dow&n")},
                                  {132, QStringLiteral("&Delete")},    {602, QStringLiteral("Customize Toolbar")},
                                  {1008, QStringLiteral("OK")},        {1009, QStringLiteral("Cancel")},
                                  {1284, QStringLiteral("De&fault")}};
    }
    void TearDown() override
    {
        // The dialog goes while the toolbar double and the program object are still in place.
        // Objects handed to deleteLater would otherwise wait for an event loop that no longer
        // runs, so they are flushed here, before the base fixture is taken down.
        dialog.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        UseDefaultLanguage = m_savedLanguage;
        SuiteSettingsTest::TearDown();
    }
    frmToolbarCustomize& open(const QByteArray& settings)
    {
        putSettings(settings);
        // Zeroed before the dialog is built, because opening can itself rebuild the toolbar; the
        // test without a DefaultToolbar entry counts that rebuild.
        main.rebuilds = 0;
        dialog = std::make_unique<frmToolbarCustomize>();
        dialog->show();
        // Lets the window finish its layout, as the mouse helpers take their positions from the
        // rows as laid out.
        QApplication::processEvents();
        return *dialog;
    }
    // The rows as the key of their item ("-" separator, ">" as is), "*" after a hidden one.
    QString rows() const
    {
        QStringList out;
        for (const Item& row : dialog->ListView1->items()) {
            // An item reads key, style, picture, text number, visible. "c,0,3,104,0" gives "c*".
            // An item with fewer than five fields yields an empty fifth value, which is not "0",
            // so it counts as shown.
            const QStringList fields = row->tag().toString().split(QLatin1Char(','));
            out << fields.at(0) + (fields.value(4) == QStringLiteral("0") ? QStringLiteral("*") : QString());
        }
        return out.join(QLatin1Char(' '));
    }
    QPoint pointOf(int row) const
    {
        // Rows count from 1 here but from 0 in topLevelItem. The point is in viewport coordinates,
        // so events using it must go to the viewport and not to the list itself.
        return dialog->ListView1->visualItemRect(dialog->ListView1->topLevelItem(row - 1)).center();
    }
    void click(int row)
    {
        QTest::mouseClick(dialog->ListView1->viewport(), Qt::LeftButton, {}, pointOf(row));
    }
    // A double click begins with a click.
    void doubleClick(int row)
    {
        click(row);
        QTest::mouseDClick(dialog->ListView1->viewport(), Qt::LeftButton, {}, pointOf(row));
    }
    // Drags row `from` onto row `to` with the mouse.
    void drag(int from, int to)
    {
        // Plays a drag without QDrag::exec, which would block in its own loop until a real drop.
        // The list still makes the drag data itself, and then enter, move and drop are sent in the
        // order a real drag has. The data belongs to this method and must outlive all three
        // events.
        auto* list = dialog->ListView1;
        QTest::mousePress(list->viewport(), Qt::LeftButton, {}, pointOf(from));
        int allowed = 0;
        std::unique_ptr<QMimeData> data(list->makeDragData(allowed));
        // A failed ASSERT leaves only this helper; the calling test runs on and fails at its own
        // checks.
        ASSERT_NE(data, nullptr);
        QDragEnterEvent enter(pointOf(to), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(list->viewport(), &enter);
        QDragMoveEvent move(pointOf(to), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(list->viewport(), &move);
        QDropEvent drop(pointOf(to), Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QCoreApplication::sendEvent(list->viewport(), &drop);
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, pointOf(to));
    }
    void key(int row, Qt::Key k, Qt::KeyboardModifiers mods = {})
    {
        // The click makes the row current first, since the keys act on the current row.
        click(row);
        QTest::keyClick(dialog->ListView1, k, mods);
    }
    void toolbarButton(const QString& key)
    {
        QWidget* w = dialog->Toolbar1->button(key)->widget();
        ASSERT_NE(w, nullptr);
        QTest::mouseClick(w, Qt::LeftButton);
    }
    // The stored layout in the rows' notation; "unset" when absent.
    QString storedRows()
    {
        // Reads the settings and not the dialog, so it shows what was really written. An entry
        // that is present but empty gives an empty string, which stays distinct from "unset".
        const QString layout = stored(QStringLiteral("Drusk"), QStringLiteral("ToolbarButtons"));
        if (layout == kMarker)
            return QStringLiteral("unset");
        QStringList out;
        for (const QString& entry : layout.split(QLatin1Char('|'))) {
            const QStringList fields = entry.split(QLatin1Char(','));
            out << fields.at(0) + (fields.value(4) == QStringLiteral("0") ? QStringLiteral("*") : QString());
        }
        return out.join(QLatin1Char(' '));
    }

    TestToolbar main;
    ScriptedResponder script;
    // Owned here and not by the tests, so a closed dialog can still be questioned until reset() or
    // TearDown destroys it.
    std::unique_ptr<frmToolbarCustomize> dialog;
    int m_savedLanguage = 0;
};

TEST_F(ToolbarCustomizeTest, OpensOnTheStoredLayout)
{
    frmToolbarCustomize& frm = open(kStored);
    // With ORVANE_RENDER_DIR set, a picture of the dialog is saved there for viewing; the checks
    // do not depend on it.
    if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty())
        frm.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frmToolbarCustomize.png"), "PNG");
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Customize Toolbar"));
    EXPECT_EQ(rows(), QStringLiteral("a b c* - d e"));
    Item first = frm.ListView1->item(1);
    EXPECT_EQ(first->text(), QStringLiteral("New"));
    EXPECT_EQ(first->key(), QStringLiteral("a"));
    // Goes from the row's icon back to its key in the image list, proving that the picture is
    // filed under the item's own key.
    EXPECT_EQ(frm.ListView1->smallIcons()->key(frm.ListView1->smallIcons()->indexOf(first->smallIcon())),
              QStringLiteral("a"));
    EXPECT_TRUE(frm.ListView1->item(3)->ghosted());
    EXPECT_FALSE(frm.ListView1->item(2)->ghosted());
    // A separator has no picture of its own key; its row uses the first small icon.
    EXPECT_EQ(frm.ListView1->item(4)->smallIcon().toInt(), 1);
    EXPECT_EQ(frm.CurrentItem(), first);
    // OK stays disabled until something has changed.
    EXPECT_FALSE(frm.cmdOK->isEnabled());
    EXPECT_FALSE(frm.chkDefault->isChecked());
    EXPECT_TRUE(frm.ListView1->isEnabled());
    EXPECT_EQ(frm.Toolbar1->button(QStringLiteral("delete"))->toolTipText(), QStringLiteral("Delete"));
    // Opening on a layout of the user's own must not rebuild the toolbar, unlike opening on the
    // built-in one.
    EXPECT_EQ(main.rebuilds, 0);
}

// Runs one action per table row on a fresh dialog. A change must reach the list, the settings and
// the main toolbar together, with one rebuild for each change; an action without effect must leave
// all three alone.
TEST_F(ToolbarCustomizeTest, EachCommandChangesRowsStoredLayoutAndMainToolbar)
{
    struct Row {
        const char* name;
        QByteArray settings;
        std::function<void(ToolbarCustomizeTest&)> act;
        QString rows;
        int current;           // row made current
        QString stored;        // ToolbarButtons afterwards
        int rebuilds;          // CreateMainToolbar(true) calls
        QString mainToolbar;   // shown keys of the main toolbar; empty: not checked
    };
    const QString unchanged = QStringLiteral("a b c* - d e");
    // A dragged row lands before its target, except that dropping on the next row down swaps the
    // two. In "a b c* - d e", b dropped on d (row 5) gives "a c* - b d e" with b at row 4, while b
    // dropped on c gives "a c* b - d e". Delete removes a separator but only hides a button, and
    // then the selection moves on to the next row. On an already hidden button it only moves the
    // selection.
    const std::vector<Row> table{
        {"drag 2 onto 3", kStored, [](auto& t) { t.drag(2, 3); }, "a c* b - d e", 3, "a c* b - d e", 1, "a b - d e"},
        {"drag 2 onto 5", kStored, [](auto& t) { t.drag(2, 5); }, "a c* - b d e", 4, "a c* - b d e", 1, "a - b d e"},
        {"drag 5 onto 2", kStored, [](auto& t) { t.drag(5, 2); }, "a d b c* - e", 2, "a d b c* - e", 1, {}},
        {"drag onto itself", kStored, [](auto& t) { t.drag(2, 2); }, unchanged, 2, unchanged, 0, {}},
        {"up on row 1", kStored, [](auto& t) { t.key(1, Qt::Key_Up, Qt::ControlModifier); }, unchanged, 1, unchanged,
         0, {}},
        {"down on the last", kStored, [](auto& t) { t.key(6, Qt::Key_Down, Qt::ControlModifier); }, unchanged, 6,
         unchanged, 0, {}},
        {"down onto the last row", kStored, [](auto& t) { t.key(5, Qt::Key_Down, Qt::ControlModifier); },
         "a b c* - e d", 6, "a b c* - e d", 1, {}},
        {"down by the toolbar", kStored, [](auto& t) { t.click(1); t.toolbarButton("down"); }, "b a c* - d e", 2,
         "b a c* - d e", 1, {}},
        {"hidden row moved up", kStored, [](auto& t) { t.key(3, Qt::Key_Up, Qt::ControlModifier); }, "a c* b - d e",
         2, "a c* b - d e", 1, {}},
        {"plain Up only moves the selection", kStored, [](auto& t) { t.key(3, Qt::Key_Up); }, unchanged, 2, unchanged,
         0, {}},
        {"delete a separator", kStored, [](auto& t) { t.key(4, Qt::Key_Delete); }, "a b c* d e", 4, "a b c* d e", 1,
         "a b d e"},
        {"delete a shown button hides it", kStored, [](auto& t) { t.key(2, Qt::Key_Delete); }, "a b* c* - d e", 3,
         "a b* c* - d e", 1, "a - d e"},
        {"delete a hidden button moves on", kStored, [](auto& t) { t.key(3, Qt::Key_Delete); }, unchanged, 4,
         unchanged, 0, {}},
        {"add separator below the last", kStored, [](auto& t) { t.key(6, Qt::Key_L); }, "a b c* - d e -", 7,
         "a b c* - d e -", 1, {}},
        {"add then delete the last separator", kStored,
         [](auto& t) { t.key(6, Qt::Key_L); t.toolbarButton("delete"); }, unchanged, 6, unchanged, 2, {}},
        {"double click shows a hidden row", kStored,
         [](auto& t) { t.doubleClick(3); },
         "a b c - d e", 3, "a b c - d e", 1, "a b c - d e"},
        {"a '>' item is a button row", "[Drusk]\r\nDefaultToolbar=0\r\nToolbarButtons=a,0,1,102,1|>,0,0,0,1\r\n",
         [](auto& t) { t.key(2, Qt::Key_Delete); }, "a >*", 2, "a >*", 1, {}},
        {"fewer than five fields", "[Drusk]\r\nDefaultToolbar=0\r\nToolbarButtons=a,0,1,102|b,0,2,103,1\r\n",
         [](auto& t) { t.doubleClick(1); },
         "a b", 1, "a b", 0, {}},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        open(row.settings);
        row.act(*this);
        EXPECT_EQ(rows(), row.rows);
        ASSERT_NE(dialog->CurrentItem(), nullptr);
        EXPECT_EQ(dialog->CurrentItem()->index(), row.current);
        EXPECT_TRUE(dialog->CurrentItem()->selected());
        // Without a rebuild the raw text must be untouched, which is stricter than comparing the
        // short notation: a four-field item rewritten with a fifth field "1" would look the same
        // there. The 15 skips "ToolbarButtons=", and the entry has to be the last one in the
        // settings text for this cut to work.
        if (row.rebuilds == 0)
            EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("ToolbarButtons")),
                      QString::fromLatin1(row.settings.mid(row.settings.indexOf("ToolbarButtons=") + 15)).trimmed());
        else
            EXPECT_EQ(storedRows(), row.stored);
        EXPECT_EQ(main.rebuilds, row.rebuilds);
        // OK follows whether anything was changed, not whether the layout differs. Adding a
        // separator and deleting it again restores the rows, yet OK stays enabled after the two
        // rebuilds.
        EXPECT_EQ(dialog->cmdOK->isEnabled(), row.rebuilds > 0);
        if (!row.mainToolbar.isEmpty()) {
            EXPECT_EQ(main.shownKeys(), row.mainToolbar);
        }
        // The row's look follows its tag.
        for (const Item& item : dialog->ListView1->items())
            EXPECT_EQ(item->ghosted(), item->tag().toString().section(QLatin1Char(','), 4, 4) == QStringLiteral("0"));
        // A moved row keeps its key, so its picture.
        if (Item d = dialog->ListView1->item(QStringLiteral("d"))) {
            EXPECT_EQ(d->tag().toString().left(1), QStringLiteral("d"));
        }
        // The next open() builds its dialog before the assignment frees the old one, so without
        // this two dialogs would exist at once.
        dialog.reset();
    }
}

// Ticking the box switches only DefaultToolbar and keeps the user's ToolbarButtons, which is what
// lets clearing it bring the old rows back. Each switch rebuilds the main toolbar once.
TEST_F(ToolbarCustomizeTest, DefaultBoxShowsTheBuiltInLayoutAndLeavesTheStoredOne)
{
    frmToolbarCustomize& frm = open(kStored);
    // A check box reacts only on its indicator and label, so the click goes near the left edge and
    // not to the middle of the widget, which may be empty.
    QTest::mouseClick(frm.chkDefault, Qt::LeftButton, {}, QPoint(6, frm.chkDefault->height() / 2));
    EXPECT_TRUE(frm.chkDefault->isChecked());
    EXPECT_EQ(rows(), QStringLiteral("a b - c"));
    EXPECT_FALSE(frm.ListView1->isEnabled());
    EXPECT_FALSE(frm.Toolbar1->button(QStringLiteral("up"))->visible());
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("DefaultToolbar")), QStringLiteral("1"));
    EXPECT_EQ(storedRows(), QStringLiteral("a b c* - d e"));
    EXPECT_EQ(main.shownKeys(), QStringLiteral("a b - c"));
    EXPECT_EQ(main.rebuilds, 1);
    QTest::mouseClick(frm.chkDefault, Qt::LeftButton, {}, QPoint(6, frm.chkDefault->height() / 2));
    EXPECT_EQ(rows(), QStringLiteral("a b c* - d e"));
    EXPECT_TRUE(frm.ListView1->isEnabled());
    EXPECT_TRUE(frm.Toolbar1->button(QStringLiteral("up"))->visible());
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("DefaultToolbar")), QStringLiteral("0"));
    EXPECT_EQ(main.rebuilds, 2);
}

// With no DefaultToolbar entry the built-in layout is in force. Opening then writes
// DefaultToolbar=1 and rebuilds once, but must not write a ToolbarButtons entry.
TEST_F(ToolbarCustomizeTest, BuiltInLayoutStoredOpensCheckedAndStoresOnce)
{
    frmToolbarCustomize& frm = open("[Drusk]\r\n");
    EXPECT_TRUE(frm.chkDefault->isChecked());
    EXPECT_EQ(rows(), QStringLiteral("a b - c"));
    EXPECT_FALSE(frm.ListView1->isEnabled());
    EXPECT_EQ(main.rebuilds, 1);
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("DefaultToolbar")), QStringLiteral("1"));
    EXPECT_EQ(storedRows(), QStringLiteral("unset"));
    // Clearing the box with no stored layout shows the built-in one.
    QTest::mouseClick(frm.chkDefault, Qt::LeftButton, {}, QPoint(6, frm.chkDefault->height() / 2));
    EXPECT_EQ(rows(), QStringLiteral("a b - c"));
    // Clearing the box also turns the built-in layout into a stored one that the user can edit.
    EXPECT_EQ(storedRows(), QStringLiteral("a b - c"));
}

// Changes are stored while the dialog is open, so OK has only to keep them, and every other way of
// closing has to put back the settings found on opening.
TEST_F(ToolbarCustomizeTest, OkKeepsCancelRestores)
{
    struct Row {
        const char* name;
        bool checkBox;
        std::function<void(ToolbarCustomizeTest&)> close;
        QString stored;
        QString defaultToolbar;
    };
    const std::vector<Row> table{
        {"OK", false, [](auto& t) { QTest::mouseClick(t.dialog->cmdOK, Qt::LeftButton); }, "b a c* - d e", "0"},
        {"Cancel after moves", false, [](auto& t) { QTest::mouseClick(t.dialog->cmdCancel, Qt::LeftButton); },
         "a b c* - d e", "0"},
        {"Esc after moves", false, [](auto& t) { QTest::keyClick(t.dialog.get(), Qt::Key_Escape); }, "a b c* - d e",
         "0"},
        {"close box after moves and the box", true, [](auto& t) { t.dialog->close(); }, "a b c* - d e", "0"},
        {"Cancel after moves and the box", true,
         [](auto& t) { QTest::mouseClick(t.dialog->cmdCancel, Qt::LeftButton); }, "a b c* - d e", "0"},
    };
    for (const Row& row : table) {
        SCOPED_TRACE(row.name);
        frmToolbarCustomize& frm = open(kStored);
        // Moves a below b, so the stored layout is already "b a c* - d e" before the dialog
        // closes.
        key(1, Qt::Key_Down, Qt::ControlModifier);
        if (row.checkBox)
            QTest::mouseClick(frm.chkDefault, Qt::LeftButton, {}, QPoint(6, frm.chkDefault->height() / 2));
        // Taken after the edits, which cause one rebuild for the move and another for the box.
        // Closing must add exactly one more, with OK as well as with Cancel.
        const int before = main.rebuilds;
        row.close(*this);
        EXPECT_FALSE(frm.isVisible());
        EXPECT_EQ(main.rebuilds, before + 1);
        EXPECT_EQ(storedRows(), row.stored);
        EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("DefaultToolbar")), row.defaultToolbar);
        // The first shown key tells the two outcomes apart: b after OK, a after a restore.
        EXPECT_EQ(main.shownKeys().split(QLatin1Char(' ')).value(0), row.stored.left(1));
        dialog.reset();
    }
}

// When there was no ToolbarButtons entry, restoring means removing the one the edits created.
// Writing the built-in layout there would look the same in the dialog but leave a setting the user
// never had.
TEST_F(ToolbarCustomizeTest, CancelLeavesAnAbsentLayoutAbsent)
{
    open("[Drusk]\r\nDefaultToolbar=0\r\n");
    EXPECT_EQ(rows(), QStringLiteral("a b - c"));
    key(1, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(storedRows(), QStringLiteral("b a - c"));
    QTest::mouseClick(dialog->cmdCancel, Qt::LeftButton);
    EXPECT_EQ(storedRows(), QStringLiteral("unset"));
    EXPECT_EQ(main.shownKeys(), QStringLiteral("a b - c"));
}

// Forty rows need a vertical scroll bar, and the column has to give up that width or part of it
// would lie behind the bar.
TEST_F(ToolbarCustomizeTest, FortyItemsNarrowTheColumn)
{
    QStringList items;
    for (int n = 0; n < 40; ++n)
        items << QStringLiteral("-,-,-,-,1");
    frmToolbarCustomize& frm = open("[Drusk]\r\nDefaultToolbar=0\r\nToolbarButtons=" + items.join('|').toLatin1() +
                                    "\r\n");
    EXPECT_EQ(frm.ListView1->count(), 40);
    const int width = frm.ListView1->width() - 8;
    // Proves that something was taken off; the exact check below would also pass if the helper
    // returned 0.
    EXPECT_LT(frm.ListView1->columnWidthPixels(1), width);
    EXPECT_EQ(frm.ListView1->columnWidthPixels(1), width - ScrollBarWidthIfNeeded(frm.ListView1, 40));
    dialog.reset();
    open(kStored);
    // The six rows of the usual layout need no scroll bar, so the column gets the full width back.
    // The earlier reference died with the first dialog, hence the access through the pointer.
    EXPECT_EQ(dialog->ListView1->columnWidthPixels(1), width);
}

} // namespace
