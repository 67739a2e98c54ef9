/*
 * Drives the section export and import of the main window through its menus and checks the
 * resulting ini files, stored selections and change marks. Each run is scripted before the menu
 * action is triggered, because the dialogs open inside that call: the section dialog comes first,
 * and its OK opens the file-pair dialog while the first handler is still running. Export writes to
 * the named files at once and leaves the window's own store alone. Import changes only the store,
 * which reaches the open pair on Save. The last test also watches which progress windows appear
 * and whether the tree is disabled behind them.
 */
#include "common/frmProgress.h"
#include "platform/ui/testing/scripted_responder.h"
#include "tamrel/shared/frmSelectIniFile.h"
#include "wendry/frmImportExport.h"
#include "wendry/tests/WendryWindow.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::Node;

// Sets the check state on the tree item itself, so the tree's own reaction to a changed item runs
// as it would for a click. A key that is not in the tree is reported as a test failure instead of
// being passed over.
void UserChecks(platform::ui::TreeView* tree, const QString& key, bool on)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (tree->nodeOf(*it)->key() == key) {
            (*it)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
            return;
        }
    ADD_FAILURE() << "no node " << key.toStdString();
}

// Only the given sections checked, as the user leaves them.
void CheckOnly(platform::ui::TreeView* tree, const QStringList& sections)
{
    // Unchecking the root is what clears the sections, and Qt reports a change only when the state
    // really differs. Checking the root first makes the uncheck a real change even if the root was
    // already unchecked while some sections were checked.
    UserChecks(tree, QStringLiteral("RootNode"), true);
    UserChecks(tree, QStringLiteral("RootNode"), false);
    for (const QString& section : sections)
        UserChecks(tree, section, true);
}

// Returns the keys in the tree's node order, not in the order they were checked. Lists compared
// with the result must therefore name their sections in tree order, for example SearchName before
// OldConnections.
QStringList Checked(const platform::ui::TreeView* tree)
{
    QStringList keys;
    for (const Node& node : tree->nodes())
        if (node->checked())
            keys << node->key();
    return keys;
}

// What the user does in the file-pair dialog: the boxes offered, the pair
// typed, OK or Cancel.
struct PairStep {
    // The offered texts are what the boxes must hold when the dialog opens; wincmd and wcxftp are
    // what is then typed over them. With ok false the typed pair is not used. The tests fill this
    // struct by position, so the field order matters.
    QString offeredWincmd, offeredWcxftp;
    bool exporting = false;
    QString wincmd, wcxftp;
    bool ok = true;
};

class WendryImportExport : public WendryWindow {
protected:
    // File > Export or Import with the sections checked and a pair chosen;
    // `before` looks at the dialog first.
    void copy(bool exporting, const QStringList& sections, const PairStep& pair,
              const std::function<void(wendry::frmImportExport&)>& before = {})
    {
        // The handlers capture the parameters by reference, which holds because they run inside
        // trigger() below, before copy() returns.
        platform::ui::ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmImportExport"), [&](QDialog& d) {
            auto& dialog = static_cast<wendry::frmImportExport&>(d);
            if (before)
                before(dialog);
            CheckOnly(dialog.TreeView1, sections);
            // Opens the pair dialog and returns only after it has been answered, so the checks
            // below see the state after the cancel.
            dialog.cmdOK_Click();
            // A cancelled pair leaves the dialog open with its checks.
            if (!pair.ok) {
                EXPECT_TRUE(dialog.isVisible());
                EXPECT_EQ(Checked(dialog.TreeView1), sections);
                dialog.cmdCancel_Click();
            }
        });
        script.expectDialog(QStringLiteral("frmSelectIniFile"), [&](QDialog& d) {
            auto& dialog = static_cast<tamrel::frmSelectIniFile&>(d);
            EXPECT_EQ(dialog.windowTitle(), exporting ? QStringLiteral("Export") : QStringLiteral("Import"));
            EXPECT_EQ(dialog.cboWincmd->currentText(), pair.offeredWincmd);
            EXPECT_EQ(dialog.cboWcxftp->currentText(), pair.offeredWcxftp);
            EXPECT_EQ(tamrel::frmSelectIniFile::mblnExport, exporting);
            if (!pair.ok) {
                dialog.cmdCancel_Click();
                return;
            }
            dialog.cboWincmd->setEditText(pair.wincmd);
            dialog.cboWcxftp->setEditText(pair.wcxftp);
            dialog.cmdOK_Click();
        });
        // Consumes the list, so messages expected for one copy() do not carry over to the next one
        // in the same test.
        for (const auto& message : expectedMessages)
            script.expectMessage(message, Answer::OK);
        expectedMessages.clear();
        (exporting ? w()->mnuFileExport : w()->mnuFileImport)->trigger();
        // Nothing pending means that both dialogs and each expected message really appeared;
        // without this check a dialog that never opened would go unnoticed.
        EXPECT_EQ(script.pending(), 0);
        // The progress window has gone and the tree is usable again.
        EXPECT_TRUE(w()->TreeView1->isEnabled());
    }
    // Profile writes can still be queued, so they are flushed before the file is read from disk.
    QByteArray file(const char* path)
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/") + QLatin1String(path));
    }
    bool exists(const char* path) { return QFile::exists(sandbox.path(QStringLiteral("c/") + QLatin1String(path))); }
    // The store gives a section as an inclusive row range, hence the plus one: rows 4 to 6 are 3
    // entries. A negative start means the section has no rows.
    int entries(const QString& section) const
    {
        const auto [start, end] = w()->HistoryList1->ListView2().GetStartEnd(section);
        return start < 0 ? 0 : end - start + 1;
    }

    // Filled by a test before it calls copy(), which scripts the messages and empties the list.
    QStringList expectedMessages;
};

TEST_F(WendryImportExport, ExportWritesEachSectionIntoItsFileOfTheOtherPairAtOnce)
{
    // Puts the folder X in place, so that the export has somewhere to create its files.
    put(QStringLiteral("X\\.keep"), {});
    start();
    const QByteArray tcBefore = tcFile("wincmd.ini");
    // First use: empty boxes; OldConnections alone writes only the other wcx_ftp.ini.
    copy(true, {QStringLiteral("OldConnections")},
         {{}, {}, true, QStringLiteral("C:\\X\\wincmd.ini"), QStringLiteral("  C:\\X\\wcx_ftp.ini  ")},
         [](wendry::frmImportExport& d) {
             EXPECT_EQ(d.windowTitle(), QStringLiteral("Export"));
             EXPECT_EQ(d.Label1->text(), QStringLiteral("Check section(s) to export."));
             EXPECT_EQ(d.cmdOK->text(), QStringLiteral("&Export..."));
             EXPECT_EQ(d.cmdCancel->text(), QStringLiteral("Cancel"));
             // Nothing remembered yet: nothing checked, OK disabled.
             EXPECT_TRUE(Checked(d.TreeView1).isEmpty());
             EXPECT_FALSE(d.cmdOK->isEnabled());
             // Sections without entries look grey.
             const QColor grey = d.palette().color(QPalette::Disabled, QPalette::Text);
             EXPECT_EQ(d.TreeView1->node(QStringLiteral("RenameSearchFind"))->foreColor(), grey);
             EXPECT_NE(d.TreeView1->node(QStringLiteral("LeftHistory"))->foreColor(), grey);
         });
    EXPECT_FALSE(exists("X/wincmd.ini"));
    EXPECT_EQ(file("X/wcx_ftp.ini"), QByteArray("[OldConnections]\r\n0=ftp://ftp.example.org/pub\r\n1=ftp.example.net\r\n"));
    // The selection is stored as section numbers, here 19 for OldConnections. The import test
    // shows the same form with several sections: SearchName and OldConnections give 3,19.
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("ExportSelection")), QStringLiteral("19"));
    // An export only reads the store, so it leaves nothing to save.
    EXPECT_FALSE(w()->Changed());

    // The second use offers the trimmed pair and the remembered check; any other section writes only wincmd.ini.
    put(QStringLiteral("X\\wcx_ftp.ini"), "[OldConnections]\r\n0=kept\r\n");
    copy(true, {QStringLiteral("LeftHistory")},
         {QStringLiteral("C:\\X\\wincmd.ini"), QStringLiteral("C:\\X\\wcx_ftp.ini"), true, QStringLiteral("C:\\X\\wincmd.ini"),
          QStringLiteral("C:\\X\\wcx_ftp.ini")},
         [](wendry::frmImportExport& d) {
             EXPECT_EQ(Checked(d.TreeView1), QStringList{QStringLiteral("OldConnections")});
             EXPECT_TRUE(d.cmdOK->isEnabled());
         });
    EXPECT_EQ(file("X/wincmd.ini"), QByteArray("[LeftHistory]\r\n0=C:\\Projects\\src\\\r\n1=C:\\Projects\\\r\n2=C:\\\r\n"));
    EXPECT_EQ(file("X/wcx_ftp.ini"), QByteArray("[OldConnections]\r\n0=kept\r\n"));
    EXPECT_EQ(tcFile("wincmd.ini"), tcBefore);

    // A grey section can be exported: it leaves the other file.
    put(QStringLiteral("X\\wincmd.ini"), "[RenameSearchFind]\r\n0=old\r\n[Keep]\r\na=1\r\n");
    // The section has no entries in the store, so the export removes it from the target: 0=old
    // goes with its header, while the unrelated Keep section stays.
    copy(true, {QStringLiteral("RenameSearchFind")},
         {QStringLiteral("C:\\X\\wincmd.ini"), QStringLiteral("C:\\X\\wcx_ftp.ini"), true, QStringLiteral("C:\\X\\wincmd.ini"),
          QStringLiteral("C:\\X\\wcx_ftp.ini")});
    EXPECT_EQ(file("X/wincmd.ini"), QByteArray("[Keep]\r\na=1\r\n"));
}

TEST_F(WendryImportExport, ExportIntoTheOpenPairLeavesTheOtherChangesPending)
{
    start();
    showSection(QStringLiteral("LeftHistory"));
    clickRow(1);
    w()->mnuEditDelete->trigger();
    editWincmd(); // SearchName's first entry deleted
    copy(true, {QStringLiteral("LeftHistory")},
         {{}, {}, true, QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("C:\\TC\\wcx_ftp.ini")});
    const QByteArray wincmd = tcFile("wincmd.ini");
    // The section keeps its place; only its changed lines differ.
    EXPECT_TRUE(wincmd.contains("[LeftHistory]\r\n0=C:\\Projects\\\r\n1=C:\\\r\n[RightHistory]")) << wincmd.toStdString();
    // Both entries are still on disk: the deletion in SearchName was not part of the export and
    // waits for Save.
    EXPECT_TRUE(wincmd.contains("[SearchName]\r\n0=*.ini\r\n1=report*.doc\r\n"));
    // The store, its marks and the changed flag stay as they were.
    EXPECT_TRUE(w()->Changed());
    EXPECT_TRUE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("SearchName")));
    // LeftHistory has just been written to this very file, yet it keeps its mark, because an
    // export does not count as a save.
    EXPECT_TRUE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("LeftHistory")));
    ASSERT_TRUE(w()->mnuFileSave_Click());
    EXPECT_TRUE(tcFile("wincmd.ini").contains("[SearchName]\r\n0=report*.doc\r\n"));
}

TEST_F(WendryImportExport, ExportFailuresAreToldAndWhatWasWrittenStays)
{
    put(QStringLiteral("X\\.keep"), {});
    start();
    // No wcx_ftp.ini named: OldConnections is not written, and the user is told.
    expectedMessages << QStringLiteral("OldConnections");
    copy(true, {QStringLiteral("LeftHistory"), QStringLiteral("OldConnections")},
         {{}, {}, true, QStringLiteral("C:\\X\\wincmd.ini"), QString()});
    EXPECT_TRUE(file("X/wincmd.ini").startsWith("[LeftHistory]\r\n"));
    EXPECT_FALSE(exists("X/wcx_ftp.ini"));

    // A file that cannot be written is named; the section before it stays written.
    put(QStringLiteral("X\\wincmd.ini"), {});
    expectedMessages << QStringLiteral("C:\\Missing\\wcx_ftp.ini");
    // The pair of the first export is offered again with its empty second box, although one
    // section could not be written.
    copy(true, {QStringLiteral("LeftHistory"), QStringLiteral("OldConnections")},
         {QStringLiteral("C:\\X\\wincmd.ini"), QString(), true, QStringLiteral("C:\\X\\wincmd.ini"),
          QStringLiteral("C:\\Missing\\wcx_ftp.ini")});
    EXPECT_TRUE(file("X/wincmd.ini").startsWith("[LeftHistory]\r\n"));
    EXPECT_FALSE(exists("Missing/wcx_ftp.ini"));
    // Nothing of the failed write is left queued for a later flush.
    ASSERT_TRUE(ProgramProfile().Flush().has_value());
    EXPECT_FALSE(exists("Missing/wcx_ftp.ini"));
}

TEST_F(WendryImportExport, ImportMarksTheSectionsForSaveAndNoAtClosingDropsThem)
{
    put(QStringLiteral("X\\wincmd.ini"), "[SearchName]\r\n0=imported*.txt\r\n[LeftHistory]\r\n0=C:\\Imported\\\r\n");
    // Holds no OldConnections section on purpose, so importing that section has to empty it.
    put(QStringLiteral("X\\wcx_ftp.ini"), "[General]\r\nFirewallType=0\r\n");
    start();
    const QByteArray tcBefore = tcFile("wincmd.ini");
    showSection(QStringLiteral("SearchName"));
    // The pair a cancelled pair dialog was given is not remembered.
    copy(false, {QStringLiteral("SearchName")}, {{}, {}, false, {}, {}, false});
    EXPECT_FALSE(w()->Changed());
    copy(false, {QStringLiteral("SearchName"), QStringLiteral("OldConnections")},
         {{}, {}, false, QStringLiteral("C:\\X\\wincmd.ini"), QStringLiteral("C:\\X\\wcx_ftp.ini")},
         [](wendry::frmImportExport& d) {
             EXPECT_EQ(d.windowTitle(), QStringLiteral("Import"));
             EXPECT_EQ(d.Label1->text(), QStringLiteral("Check section(s) to import."));
             EXPECT_EQ(d.cmdOK->text(), QStringLiteral("&Import..."));
         });
    // The shown section shows what was imported; a section the other pair does not hold is emptied.
    ASSERT_EQ(w()->HistoryList1->ListView1->count(), 1);
    EXPECT_EQ(w()->HistoryList1->ListView1->item(1)->text(), QStringLiteral("imported*.txt"));
    EXPECT_EQ(entries(QStringLiteral("OldConnections")), 0);
    // The other wincmd.ini has a LeftHistory too, but it was not checked, so the three own entries
    // remain.
    EXPECT_EQ(entries(QStringLiteral("LeftHistory")), 3);
    EXPECT_TRUE(w()->Changed());
    EXPECT_TRUE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("SearchName")));
    EXPECT_TRUE(w()->HistoryList1->ListView2().IsSectionChanged(QStringLiteral("OldConnections")));
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("ImportSelection")), QStringLiteral("3,19"));
    // The import has changed the store only; the open pair on disk is untouched until Save.
    EXPECT_EQ(tcFile("wincmd.ini"), tcBefore);
    // No at closing drops the import.
    {
        platform::ui::ScriptedResponder script;
        // The import changed one section of each file, and the question names both.
        script.expectMessage(QStringLiteral("Save changes to\r\nC:\\TC\\wincmd.ini\r\nC:\\TC\\wcx_ftp.ini\r\n"), Answer::No);
        EXPECT_TRUE(run->close());
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(tcFile("wincmd.ini"), tcBefore);
    EXPECT_TRUE(tcFile("wcx_ftp.ini").contains("[OldConnections]"));
    // Ends the first run completely, so what the next one knows must come from the stored settings
    // and the files.
    run.reset();

    // Next run: the import checks come back, the export's are their own; Save writes the import.
    start();
    // The checks survive into the new run but the pair does not: both boxes are expected empty,
    // although the last import succeeded.
    copy(false, {QStringLiteral("LeftHistory")},
         {{}, {}, false, QStringLiteral("C:\\X\\wincmd.ini"), QStringLiteral("C:\\X\\wcx_ftp.ini")},
         [](wendry::frmImportExport& d) {
             EXPECT_EQ(Checked(d.TreeView1), (QStringList{"SearchName", "OldConnections"}));
         });
    EXPECT_EQ(stored(QStringLiteral("Wendry"), QStringLiteral("ImportSelection")), QStringLiteral("13"));
    {
        platform::ui::ScriptedResponder script;
        // The export selection is kept apart from the import's, and nothing has been exported
        // here, so no section is checked.
        script.expectDialog(QStringLiteral("frmImportExport"), [](QDialog& d) {
            auto& dialog = static_cast<wendry::frmImportExport&>(d);
            EXPECT_TRUE(Checked(dialog.TreeView1).isEmpty());
            dialog.cmdCancel_Click();
        });
        w()->mnuFileExport->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    ASSERT_TRUE(w()->mnuFileSave_Click());
    const QByteArray saved = tcFile("wincmd.ini");
    EXPECT_TRUE(saved.contains("[LeftHistory]\r\n0=C:\\Imported\\\r\n")) << saved.toStdString();
    // SearchName has its own two entries again, because the first run's import was dropped with
    // No.
    EXPECT_TRUE(saved.contains("[SearchName]\r\n0=*.ini\r\n1=report*.doc\r\n"));
}

// A mistyped path: the message names it, the import dialog stays open with
// its checks, nothing is imported, and the next pair dialog offers only a
// pair that worked.
TEST_F(WendryImportExport, AnImportFromAMissingFileIsNamedAndTheDialogStaysOpen)
{
    put(QStringLiteral("Y\\wincmd.ini"), "[SearchName]\r\n0=from y\r\n");
    put(QStringLiteral("Y\\wcx_ftp.ini"), "[OldConnections]\r\n0=ftp://y\r\n");
    start();
    const QStringList sections{QStringLiteral("SearchName"), QStringLiteral("OldConnections")};
    struct Try {
        QString offeredWincmd, offeredWcxftp, wincmd, wcxftp;
        QString message; // none: the import goes through
    };
    // The offered texts stay empty in all three tries, since a pair that failed is not remembered.
    // In the second try the empty box is reported under the plain name Wcx_ftp.ini.
    const Try tries[] = {
        {{}, {}, QStringLiteral("C:\\Y\\wincmd.ini"), QStringLiteral("C:\\Y\\wcx_ftp.in"),
         QStringLiteral("Cannot find this file C:\\Y\\wcx_ftp.in")},
        {{}, {}, QStringLiteral("C:\\Z\\wincmd.ini"), QString(),
         QStringLiteral("Cannot find this file C:\\Z\\wincmd.ini\r\nCannot find this file Wcx_ftp.ini")},
        {{}, {}, QStringLiteral("C:\\Y\\wincmd.ini"), QStringLiteral("C:\\Y\\wcx_ftp.ini"), {}},
    };
    // copy() answers one pair dialog per import dialog, while here a single import dialog stays
    // open over three of them, so the script is built by hand.
    platform::ui::ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmImportExport"), [&](QDialog& d) {
        auto& dialog = static_cast<wendry::frmImportExport&>(d);
        CheckOnly(dialog.TreeView1, sections);
        for (const Try& t : tries) {
            dialog.cmdOK_Click();
            // The last try imports, so the unchanged-state checks below no longer apply to it.
            if (t.message.isEmpty())
                break;
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(Checked(dialog.TreeView1), sections);
            EXPECT_EQ(entries(QStringLiteral("SearchName")), 2);
            EXPECT_FALSE(w()->Changed());
        }
    });
    for (const Try& t : tries) {
        // Each handler refers to its own element of tries, which outlives the script. Dialog and
        // message are queued in the order the user meets them.
        script.expectDialog(QStringLiteral("frmSelectIniFile"), [&](QDialog& d) {
            auto& dialog = static_cast<tamrel::frmSelectIniFile&>(d);
            EXPECT_EQ(dialog.cboWincmd->currentText(), t.offeredWincmd);
            EXPECT_EQ(dialog.cboWcxftp->currentText(), t.offeredWcxftp);
            dialog.cboWincmd->setEditText(t.wincmd);
            dialog.cboWcxftp->setEditText(t.wcxftp);
            dialog.cmdOK_Click();
        });
        if (!t.message.isEmpty())
            script.expectMessage(t.message, Answer::OK);
    }
    w()->mnuFileImport->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(entries(QStringLiteral("SearchName")), 1);
    EXPECT_EQ(entries(QStringLiteral("OldConnections")), 1);
    EXPECT_TRUE(w()->Changed());

    // The pair that worked is offered next time.
    copy(false, {QStringLiteral("SearchName")},
         {QStringLiteral("C:\\Y\\wincmd.ini"), QStringLiteral("C:\\Y\\wcx_ftp.ini"), false, QStringLiteral("C:\\Y\\wincmd.ini"),
          QStringLiteral("C:\\Y\\wcx_ftp.ini")});
}

} // namespace

namespace {

using namespace orvane::test;

// Notes the caption of every progress window shown and whether the main
// window's tree was usable then.
class ProgressWatch : public QObject {
public:
    // Filtering on the application catches the progress window without needing a pointer to it.
    explicit ProgressWatch(wendry::frmMain* main) : m_main(main) { qApp->installEventFilter(this); }
    ~ProgressWatch() override { qApp->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter runs before the window handles its own Show event, so the tree must already
        // be disabled by the time the progress window is shown.
        if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("frmProgress")) {
            shown << static_cast<QWidget*>(watched)->windowTitle();
            treeEnabled << m_main->TreeView1->isEnabled();
        }
        // Only looks on; returning true would keep the event from its receiver.
        return false;
    }
    // Grows in step with treeEnabled: the same index in both lists belongs to the same window.
    QStringList shown;
    QList<bool> treeEnabled;

private:
    // Not owned; the main window has to outlive the watch.
    wendry::frmMain* m_main;
};

TEST_F(WendryImportExport, ReadingSavingImportAndExportRunUnderTheProgressWindow)
{
    put(QStringLiteral("X\\wincmd.ini"), "[SearchName]\r\n0=x\r\n");
    start();
    // Created after start(), so a progress window shown during startup is not counted among the
    // four.
    ProgressWatch watch(w());
    w()->OpenIniFiles(false, w()->WincmdFile(), w()->WcxftpFile(), false);
    copy(false, {QStringLiteral("SearchName")},
         {{}, {}, false, QStringLiteral("C:\\X\\wincmd.ini"), QStringLiteral("C:\\X\\wcx_ftp.ini")});
    // Follows the import because that leaves a changed section for Save to write.
    ASSERT_TRUE(w()->mnuFileSave_Click());
    // The export is offered the pair the import used, so within a run both directions share the
    // remembered pair.
    copy(true, {QStringLiteral("SearchName")},
         {QStringLiteral("C:\\X\\wincmd.ini"), QStringLiteral("C:\\X\\wcx_ftp.ini"), true,
          QStringLiteral("C:\\X\\wincmd.ini"), QStringLiteral("C:\\X\\wcx_ftp.ini")});
    EXPECT_EQ(watch.shown, (QStringList{"Reading... Please wait.", "Importing... Please wait.",
                                        "Saving... Please wait.", "Exporting... Please wait."}));
    EXPECT_EQ(watch.treeEnabled, (QList<bool>{false, false, false, false}));
    EXPECT_TRUE(w()->TreeView1->isEnabled());
}

} // namespace
