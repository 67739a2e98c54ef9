#include "tamrel/tests/TamrelFixture.h"

#include "common/cRecentFiles.h"
#include "common/tests/printers.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"
#include "tamrel/frmImportExport.h"
#include "tamrel/frmKeyDialogs.h"
#include "tamrel/shared/frmSelectIniFile.h"
#include "testsupport/editor/FakeHost.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QFile>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// Tamrel on the example host, working on the keys of category Layout.
class TamrelKeyEdits : public TamrelFixture {
protected:
    void SetUp() override
    {
        TamrelFixture::SetUp();
        m_restart = AlwaysRestartTC;
    }
    void TearDown() override
    {
        AlwaysRestartTC = m_restart;
        TamrelFixture::TearDown();
    }
    pugi::xml_node key(const char* section, const char* name) const
    {
        const auto found = window()->Document().FindKeyElements(QStringLiteral("Wincmd.ini"), QString::fromUtf8(section),
                                                                QString::fromUtf8(name));
        return found.empty() ? pugi::xml_node() : found.front();
    }
    QString at(const pugi::xml_node& k, const char* attribute) const
    {
        return window()->Document().GetAttributeValue(k, QString::fromUtf8(attribute));
    }
    // Shows the key in the list and selects its row.
    void select(const char* section, const char* name)
    {
        const pugi::xml_node k = key(section, name);
        ASSERT_TRUE(k) << name;
        window()->SelectKeyElement(k);
        ASSERT_EQ(window()->CurrentKey(), k) << name;
    }
    bool button(const char* buttonKey) const
    {
        return window()->Toolbar1->button(QString::fromLatin1(buttonKey))->enabled();
    }
    QByteArray wincmdOnDisk() { return sandbox.readFile(QStringLiteral("c/TC/wincmd.ini")); }

private:
    int m_restart = 0;
};

TEST_F(TamrelKeyEdits, SetCommentDeleteUndoAndSaveOnTheExampleHost)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    const QByteArray before = wincmdOnDisk();
    const QByteArray eol = before.contains("\r\n") ? "\r\n" : "\n";
    EXPECT_FALSE(w->mnuFileSave->isEnabled());

    select("Layout", "ButtonBar");
    w->mnuEditSetValue0->trigger();
    EXPECT_EQ(at(key("Layout", "ButtonBar"), "pcstate"), "5");
    EXPECT_EQ(w->ListView1->item(at(key("Layout", "ButtonBar"), "pid"))->subItem(1), "0");
    EXPECT_TRUE(w->mnuFileSave->isEnabled());
    EXPECT_TRUE(button("b"));
    EXPECT_TRUE(w->mnuEditUndo->isEnabled());
    EXPECT_TRUE(button("f"));
    EXPECT_FALSE(w->mnuEditRedo->isEnabled());

    select("Layout", "DriveBar1");
    w->mnuEditComment->trigger();
    EXPECT_FALSE(w->mnuEditComment->isEnabled());
    EXPECT_EQ(w->ListView1->item(at(key("Layout", "DriveBar1"), "pid"))->smallIcon(), platform::ui::ImageRef(4));
    EXPECT_EQ(w->UndoList.size(), 2u);

    select("Layout", "StatusBar");
    w->mnuEditDelete->trigger();
    EXPECT_FALSE(w->mnuEditDelete->isEnabled());
    EXPECT_FALSE(button("c"));
    // Undone, redone: deleted again, Delete off.
    w->mnuEditUndo->trigger();
    EXPECT_EQ(at(key("Layout", "StatusBar"), "pcstate"), "5");
    EXPECT_TRUE(w->mnuEditDelete->isEnabled());
    EXPECT_TRUE(w->mnuEditRedo->isEnabled());
    EXPECT_TRUE(button("g"));
    w->mnuEditRedo->trigger();
    EXPECT_EQ(at(key("Layout", "StatusBar"), "pcstate"), "4");
    EXPECT_FALSE(w->mnuEditDelete->isEnabled());
    EXPECT_FALSE(w->mnuEditRedo->isEnabled());

    w->mnuFileSave->trigger();
    QByteArray expected = before;
    expected.replace("ButtonBar=1" + eol + "DriveBar1=1" + eol + "StatusBar=1" + eol + "CmdLine=1" + eol,
                     "ButtonBar=0" + eol + "CmdLine=1" + eol + ",DriveBar1=1" + eol);
    ASSERT_NE(expected, before);
    EXPECT_EQ(wincmdOnDisk(), expected);
    EXPECT_FALSE(w->mnuFileSave->isEnabled());
    EXPECT_FALSE(w->HostFilesChanged());
    // Edits stay undoable after a save.
    EXPECT_TRUE(w->mnuEditUndo->isEnabled());
}

TEST_F(TamrelKeyEdits, ValueOneTwiceNewKeyAndRenameInAConnectionCategory)
{
    start();
    tamrel::frmMain* w = window();
    // Value = 1 on a key holding 1: recorded and written again all the same.
    select("Layout", "ButtonBar");
    w->mnuEditSetValue1->trigger();
    w->mnuEditSetValue1->trigger();
    EXPECT_EQ(w->UndoList.size(), 2u);
    EXPECT_EQ(at(key("Layout", "ButtonBar"), "pcstate"), "5");

    // New Key and Rename only in a generated category.
    emit w->mnuEdit->aboutToShow();
    EXPECT_FALSE(w->mnuEditNewKey->isEnabled());
    platform::ui::Node connection;
    for (const platform::ui::Node& n : w->TreeView1->nodes())
        if (n->key().startsWith(QLatin1Char('c')) &&
            w->Document().GetAttributeValue(w->Document().GetXmlNodeByID(n->key()), QStringLiteral("file")) ==
                QLatin1String("Wcx_ftp.ini") && !connection)
            connection = n;
    ASSERT_TRUE(connection);
    const QString section = w->Document().GetAttributeValue(w->Document().GetXmlNodeByID(connection->key()),
                                                            QStringLiteral("section"));
    w->SelectTreeNode(connection);
    emit w->mnuEdit->aboutToShow();
    ASSERT_TRUE(w->mnuEditNewKey->isEnabled());
    ScriptedResponder script;
    const auto answer = [&](const QString& name) {
        script.expectDialog(QStringLiteral("frmAddNewIniKey"), [name](QDialog& shown) {
            auto& dialog = static_cast<tamrel::frmAddNewIniKey&>(shown);
            dialog.Text1->setText(name);
            dialog.cmdOK_Click();
        });
    };
    answer(QStringLiteral("NewOne"));
    w->mnuEditNewKey->trigger();
    const pugi::xml_node added = w->CurrentKey();
    ASSERT_TRUE(added);
    EXPECT_EQ(at(added, "name"), "NewOne");
    EXPECT_EQ(at(added, "file"), "Wcx_ftp.ini");
    EXPECT_EQ(at(added, "section"), section);
    EXPECT_TRUE(w->txtInplaceEdit->isVisible()); // the value editor opens on it
    w->HideInplaceEditor();
    // A name the category has: message 225, nothing added.
    answer(QStringLiteral("newone"));
    script.expectMessage(QStringLiteral("A key with the name you specified already exists."), Answer::OK);
    w->mnuEditNewKey->trigger();
    EXPECT_EQ(script.pending(), 0);
    // Rename of the new key: no old name; it is written under its new name.
    emit w->mnuEdit->aboutToShow();
    ASSERT_TRUE(w->mnuEditRename->isEnabled());
    answer(QStringLiteral("Renamed"));
    w->mnuEditRename->trigger();
    EXPECT_EQ(at(added, "name"), "Renamed");
    EXPECT_EQ(at(added, "pcstate"), "7");
    EXPECT_EQ(w->ListView1->item(at(added, "pid"))->text(), "Renamed");
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(TamrelKeyEdits, AFailedSaveNamesTheFileAndKeepsTheChanges)
{
    start();
    tamrel::frmMain* w = window();
    select("Layout", "ButtonBar");
    w->mnuEditSetValue0->trigger();
    ASSERT_TRUE(QFile::setPermissions(sandbox.path(QStringLiteral("c/TC/wincmd.ini")), QFile::ReadOwner));
    const QByteArray before = wincmdOnDisk();
    ScriptedResponder script;
    // Yes at the closing question: the save fails, is told, and the window stays.
    script.expectMessage(QStringLiteral("Save changes to"), Answer::Yes);
    script.expectMessage(QStringLiteral("wincmd.ini"), Answer::OK);
    EXPECT_FALSE(run->close());
    EXPECT_EQ(script.pending(), 0);
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(wincmdOnDisk(), before);
    EXPECT_TRUE(w->HostFilesChanged());
    EXPECT_TRUE(w->mnuFileSave->isEnabled());
    EXPECT_EQ(at(key("Layout", "ButtonBar"), "pchanged"), "1");
    ASSERT_TRUE(QFile::setPermissions(sandbox.path(QStringLiteral("c/TC/wincmd.ini")), QFile::ReadOwner | QFile::WriteOwner));
}

TEST_F(TamrelKeyEdits, TheHostsChangeOfAnEditedKeyIsAskedAndKeptTheirsShows)
{
    start();
    tamrel::frmMain* w = window();
    const QByteArray before = wincmdOnDisk();
    const QByteArray eol = before.contains("\r\n") ? "\r\n" : "\n";
    QByteArray theirs = before;
    theirs.replace("ButtonBar=1" + eol, "ButtonBar=11" + eol);
    ASSERT_NE(theirs, before);
    select("Layout", "ButtonBar");
    w->mnuEditSetValue0->trigger();
    // The host sets the key meanwhile.
    put(QStringLiteral("TC\\wincmd.ini"), theirs);
    ScriptedResponder script;
    // Cancel: nothing written, nothing else told, the edit stays to save.
    script.expectMessage(QStringLiteral("was changed by another program"), Answer::Cancel);
    w->mnuFileSave->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(wincmdOnDisk(), theirs);
    EXPECT_TRUE(w->mnuFileSave->isEnabled());
    EXPECT_EQ(w->ListView1->item(at(key("Layout", "ButtonBar"), "pid"))->subItem(1), "0");
    // No keeps theirs, and the row shows it.
    script.expectMessage(QStringLiteral("was changed by another program"), Answer::No);
    w->mnuFileSave->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(wincmdOnDisk(), theirs);
    EXPECT_FALSE(w->mnuFileSave->isEnabled());
    EXPECT_EQ(at(key("Layout", "ButtonBar"), "pvalue"), "11");
    EXPECT_EQ(w->ListView1->item(at(key("Layout", "ButtonBar"), "pid"))->subItem(1), "11");
}

TEST_F(TamrelKeyEdits, SaveAndRestartStartsTheHostWithThePair)
{
    put(QStringLiteral("TC\\Totalcmd.exe"), "MZ");
    putSettings(QByteArray(kSettings) + "TCRestartDelay=100\r\n");
    FakeHost host{sandbox};
    start();
    tamrel::frmMain* w = window();
    struct Case {
        const char* what;
        QString wcxftp;
        QStringList arguments;
    };
    const Case cases[] = {
        {"both files", QStringLiteral("C:\\TC\\wcx_ftp.ini"),
         {QStringLiteral("/i=C:\\TC\\wincmd.ini"), QStringLiteral("/f=C:\\TC\\wcx_ftp.ini")}},
        {"no FTP file", QString(), {QStringLiteral("/i=C:\\TC\\wincmd.ini")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(host.runAsUser());
        tamrel::WcxftpIni = c.wcxftp;
        select("Layout", "ButtonBar");
        w->mnuEditSetValue0->trigger();
        const QString record = QStringLiteral("restart-%1").arg(c.arguments.size());
        host.recordNextStart(record);
        w->mnuFileSavenRestartTC->trigger();
        const auto arguments = host.recorded(record);
        ASSERT_TRUE(arguments.has_value());
        EXPECT_EQ(*arguments, c.arguments);
        EXPECT_EQ(AlwaysRestartTC, 0);
        EXPECT_FALSE(w->HostFilesChanged());
        host.killAll();
    }
}

TEST_F(TamrelKeyEdits, ARecentPairWhoseFtpFileIsGoneIsNamedAndRemoved)
{
    start();
    tamrel::frmMain* w = window();
    const QString entry = QStringLiteral("C:\\TC\\wincmd.ini") + RecentFilesSeparator + QStringLiteral("C:\\TC\\gone.ini");
    w->RecentFiles()->AddFile(entry);
    ASSERT_EQ(w->RecentFiles()->ListItems(1), entry);
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("Cannot find this file C:\\TC\\gone.ini\r\n\r\nPlease verify"), Answer::OK);
    w->mnuFileRecentFiles_Click(1);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_NE(w->RecentFiles()->ListItems(1), entry);
}

TEST_F(TamrelKeyEdits, ImportThroughTheDialogsLeavesPendingChanges)
{
    put(QStringLiteral("S\\wincmd.ini"), "[Layout]\r\nButtonBar=0\r\n,StatusBar=0\r\n");
    start();
    tamrel::frmMain* w = window();
    select("Layout", "CmdLine");
    w->mnuEditSetValue0->trigger();
    ASSERT_FALSE(w->UndoList.empty());
    const platform::ui::Node selected = w->TreeView1->selectedItem();
    ASSERT_TRUE(selected);
    const int position = selected->index();
    const QString title = selected->text();
    ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmImportExport"), [](QDialog& shown) {
        auto& dialog = static_cast<tamrel::frmImportExport&>(shown);
        EXPECT_EQ(dialog.CheckedNodeKeys().size(), 1);
        dialog.cmdOK_Click();
    });
    script.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& shown) {
        auto& dialog = static_cast<tamrel::frmSelectIniFile&>(shown);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import"));
        dialog.cboWincmd->setEditText(QStringLiteral("C:\\S\\wincmd.ini"));
        dialog.cboWcxftp->setEditText(QString());
        dialog.cmdOK_Click();
    });
    w->mnuFileImport->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(w->ImportPair.Wincmd, QStringLiteral("C:\\S\\wincmd.ini"));
    // Missing, commented and present in the source.
    EXPECT_EQ(at(key("Layout", "DriveBar1"), "pcstate"), "4");
    EXPECT_EQ(at(key("Layout", "StatusBar"), "pcstate"), "6");
    EXPECT_EQ(at(key("Layout", "StatusBar"), "pvalue"), "0");
    EXPECT_EQ(at(key("Layout", "ButtonBar"), "pcstate"), "5");
    EXPECT_EQ(at(key("Layout", "ButtonBar"), "pvalue"), "0");
    EXPECT_EQ(at(key("Layout", "ButtonBar"), "pistate"), "1");
    EXPECT_TRUE(w->UndoList.empty());
    EXPECT_FALSE(w->mnuEditUndo->isEnabled());
    EXPECT_TRUE(w->mnuFileSave->isEnabled());
    ASSERT_TRUE(w->TreeView1->selectedItem());
    EXPECT_EQ(w->TreeView1->selectedItem()->index(), position);
    EXPECT_EQ(w->TreeView1->selectedItem()->text(), title);
}

} // namespace
