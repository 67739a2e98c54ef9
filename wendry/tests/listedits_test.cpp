// Edits in Wendry's list as a user makes them: how a rename starts, what a
// rename saves, and what deleting the active tab leaves behind.
#include "common/mCommonSubsLines.h"
#include "platform/ini/profile.h"
#include "platform/ui/testing/label_editor.h"
#include "platform/ui/testing/scripted_responder.h"
#include "wendry/tests/WendryWindow.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

class WendryListEdits : public WendryWindow {
protected:
    platform::ui::ListView* list() const { return w()->HistoryList1->ListView1; }
    // The section's entries in the store: values, or names for a name-keyed one.
    QStringList entries(const QString& section, bool names = false) const
    {
        QStringList out;
        const wendry::cHistoryStore& store = w()->HistoryList1->ListView2();
        const auto [start, end] = store.GetStartEnd(section);
        for (int p = start; start > 0 && p <= end; ++p)
            out << (names ? store.Item(p).text : store.Item(p).col(2));
        return out;
    }
    // F2 on the list, the text typed over the label and Enter.
    void rename(const QString& typed)
    {
        w()->activateWindow();
        list()->setFocus();
        QTest::keyClick(list(), Qt::Key_F2);
        QLineEdit* editor = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (editor = platform::ui::openLabelEditor(*list())) != nullptr; }, 3000));
        editor->setText(typed);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
    void save()
    {
        w()->Toolbar1_ButtonClick(w()->Toolbar1->button(QStringLiteral("b")));
        ASSERT_FALSE(w()->Changed());
    }
    // What the host reads for the key of C:\TC\wincmd.ini.
    QString hostReads(const char* section, const char* key)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return platform::profile::readString(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"), 4096,
                                             QStringLiteral("C:\\TC\\wincmd.ini"));
    }
};

TEST_F(WendryListEdits, AClickOnTheSelectedEntryStartsNoRenameSoDelDeletesIt)
{
    start();
    showSection(QStringLiteral("Command line history"));
    // The first entry is preselected: the first click is a click on the selected entry.
    ASSERT_TRUE(list()->item(1)->selected());
    int editing = 0;
    QObject::connect(list(), &platform::ui::ListView::beforeLabelEdit, list(), [&](bool&) { ++editing; });
    w()->activateWindow();
    list()->setFocus();
    for (int click = 0; click < 2; ++click) {
        clickRow(1);
        QTest::qWait(QApplication::doubleClickInterval() + 100);
    }
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(editing, 0) << "a rename started";
    EXPECT_EQ(platform::ui::openLabelEditor(*list()), nullptr);
    QTest::keyClick(list(), Qt::Key_Delete);
    EXPECT_EQ(entries(QStringLiteral("Command line history")), QStringList{"notepad readme.txt"});

    // F2 and the menu still rename.
    rename(QStringLiteral("notepad todo.txt"));
    EXPECT_EQ(entries(QStringLiteral("Command line history")), QStringList{"notepad todo.txt"});
    w()->mnuEditRename->trigger();
    EXPECT_TRUE(QTest::qWaitFor([&] { return platform::ui::openLabelEditor(*list()) != nullptr; }, 3000));
    QTest::keyClick(platform::ui::openLabelEditor(*list()), Qt::Key_Escape);
}

// Each rename saved, then read back as the host reads it.
TEST_F(WendryListEdits, ARenameIsSavedAsTheHostReadsItOrRefused)
{
    start();
    struct Row {
        const char* what;
        const char* section;
        QString typed;
        const char* key;     // the key the host reads the entry from
        QString hostReads;   // null: refused with a message, nothing changed
        const char* line = nullptr; // a line the file then holds
        const char* gone = nullptr; // text the file then lacks
    };
    const std::vector<Row> rows = {
        {"blanks at the ends of a value", "Command line history", QStringLiteral("  ping  "), "0", QStringLiteral("  ping  ")},
        {"a value in quotes", "SearchName", QStringLiteral("\"*.ini\""), "0", QStringLiteral("\"*.ini\"")},
        {"a value in two pairs of quotes", "SearchText", QStringLiteral("\"\"TODO\"\""), "0", QStringLiteral("\"\"TODO\"\"")},
        {"a value in single quotes", "Selection", QStringLiteral("'*.txt'"), "0", QStringLiteral("'*.txt'")},
        {"only the letter case of a name", "Searches", QStringLiteral("EXAMPLE"), "EXAMPLE_SearchFor", QStringLiteral("*.ini"),
         "\r\nEXAMPLE_SearchFor=*.ini\r\n", "Example_"},
        {"a name with a blank at its start", "Searches", QStringLiteral(" lead"), "EXAMPLE_SearchFor", QString()},
        {"a name holding \"=\"", "Searches", QStringLiteral("a=b"), "EXAMPLE_SearchFor", QString()},
        {"a name opening with \"[\"", "Searches", QStringLiteral("[x"), "EXAMPLE_SearchFor", QString()},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const QString section = QLatin1String(row.section);
        showSection(section);
        const bool keyed = section == QLatin1String("Searches");
        const QStringList before = entries(section, keyed);
        platform::ui::ScriptedResponder script;
        if (row.hostReads.isNull())
            script.expectMessage(QStringLiteral("cannot be a name here"), Answer::OK);
        rename(row.typed);
        EXPECT_EQ(script.pending(), 0);
        if (row.hostReads.isNull()) {
            EXPECT_EQ(entries(section, keyed), before);
            continue;
        }
        EXPECT_EQ(entries(section, keyed).first(), keyed ? row.typed : QuoteValueExactly(row.typed));
        save();
        EXPECT_EQ(hostReads(row.section, row.key), row.hostReads);
        const QByteArray file = tcFile("wincmd.ini");
        if (row.line)
            EXPECT_TRUE(file.contains(row.line)) << file.toStdString();
        if (row.gone)
            EXPECT_FALSE(file.contains(row.gone)) << file.toStdString();
    }
}

TEST_F(WendryListEdits, DeletingTheLockedActiveTabTakesItsLockAndViewAlong)
{
    // The active tab is locked and sorted; the tab after it has no options key.
    put(QStringLiteral("TC\\wincmd.ini"),
        "[Configuration]\r\nfirstmnu=512\r\n"
        "[Left]\r\npath=C:\\Act\\\r\nShowAllDetails=1\r\nSortOrder=3\r\nnegative Sortorder=1\r\n"
        "[LeftTabs]\r\n0_path=C:\\Plain\\\r\nActiveTab=0\r\nActiveCaption=Act\r\nActiveLocked=1\r\n");
    start();
    showSection(QStringLiteral("LeftTabs"));
    ASSERT_EQ(list()->item(1)->text(), QStringLiteral("C:\\Act\\"));
    clickRow(1);
    ASSERT_TRUE(w()->HistoryList1->chkLockTab->isChecked());
    w()->mnuEditDelete->trigger();
    ASSERT_EQ(list()->count(), 1);
    clickRow(1);
    EXPECT_FALSE(w()->HistoryList1->chkLockTab->isChecked());
    save();
    EXPECT_EQ(hostReads("Left", "path"), QStringLiteral("C:\\Plain\\"));
    EXPECT_EQ(hostReads("LeftTabs", "ActiveLocked"), QStringLiteral("<none>"));
    for (const char* key : {"SortOrder", "negative Sortorder"}) {
        const QString value = hostReads("Left", key);
        EXPECT_TRUE(value == QLatin1String("0") || value == QLatin1String("<none>")) << key << ": " << value.toStdString();
    }
    EXPECT_EQ(hostReads("LeftTabs", "ActiveTab"), QStringLiteral("0"));
    EXPECT_EQ(hostReads("LeftTabs", "0_path"), QStringLiteral("<none>"));
}

} // namespace
