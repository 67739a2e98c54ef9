#include "tamrel/tests/TamrelFixture.h"

#include "common/cRecentFiles.h"
#include "common/tests/printers.h"
#include "platform/core/fileio.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"
#include "tamrel/frmImportExport.h"
#include "tamrel/frmKeyDialogs.h"
#include "tamrel/mFavorites.h"
#include "tamrel/shared/frmSelectIniFile.h"
#include "testsupport/editor/FakeHost.h"
#include "testsupport/editor/WatchingResponder.h"
#include "testsupport/editor/WrongSettingsFiles.h"

#include <QComboBox>
#include <QTest>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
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
        m_example = wincmdOnDisk();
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
    // Types the value into the selected key's value editor and applies it.
    void type(const char* section, const char* name, const QString& value)
    {
        select(section, name);
        window()->ListView1_DblClick();
        ASSERT_TRUE(window()->txtInplaceEdit->isVisible()) << name;
        window()->txtInplaceEdit->setText(QString::fromUtf8(name) + QLatin1Char('=') + value);
        QTest::keyClick(window()->txtInplaceEdit, Qt::Key_Return);
        ASSERT_EQ(at(key(section, name), "pvalue"), value) << name;
    }
    // Types the value into the key, or deletes the key when there is none.
    void typeOrDelete(const char* section, const char* name, const char* typed)
    {
        if (typed) {
            type(section, name, QString::fromUtf8(typed));
            return;
        }
        select(section, name);
        window()->mnuEditDelete->trigger();
    }
    // Exports the selected category into this settings file through the two dialogs.
    void exportTo(const QString& wincmd)
    {
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmImportExport"), [](QDialog& shown) {
            auto& dialog = static_cast<tamrel::frmImportExport&>(shown);
            EXPECT_EQ(dialog.CheckedNodeKeys().size(), 1);
            dialog.cmdOK_Click();
        });
        script.expectDialog(QStringLiteral("frmSelectIniFile"), [wincmd](QDialog& shown) {
            auto& dialog = static_cast<tamrel::frmSelectIniFile&>(shown);
            dialog.cboWincmd->setEditText(wincmd);
            dialog.cboWcxftp->setEditText(QString());
            dialog.cmdOK_Click();
        });
        window()->mnuFileExport->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    // Imports the selected category from this pair through the two dialogs.
    void importFrom(ScriptedResponder& script, const QString& wincmd, const QString& wcxftp)
    {
        script.expectDialog(QStringLiteral("frmImportExport"), [](QDialog& shown) {
            auto& dialog = static_cast<tamrel::frmImportExport&>(shown);
            EXPECT_EQ(dialog.CheckedNodeKeys().size(), 1);
            dialog.cmdOK_Click();
        });
        script.expectDialog(QStringLiteral("frmSelectIniFile"), [wincmd, wcxftp](QDialog& shown) {
            auto& dialog = static_cast<tamrel::frmSelectIniFile&>(shown);
            dialog.cboWincmd->setEditText(wincmd);
            dialog.cboWcxftp->setEditText(wcxftp);
            dialog.cmdOK_Click();
        });
        window()->mnuFileImport->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    // New Key beside the selected key, and the line typed into the value
    // editor that opens on it.
    void newKeyTyped(const QString& name, const QString& line)
    {
        emit window()->mnuEdit->aboutToShow();
        ASSERT_TRUE(window()->mnuEditNewKey->isEnabled());
        {
            ScriptedResponder script;
            script.expectDialog(QStringLiteral("frmAddNewIniKey"), [name](QDialog& shown) {
                auto& dialog = static_cast<tamrel::frmAddNewIniKey&>(shown);
                dialog.Text1->setText(name);
                dialog.cmdOK_Click();
            });
            window()->mnuEditNewKey->trigger();
            EXPECT_EQ(script.pending(), 0);
        }
        ASSERT_TRUE(window()->txtInplaceEdit->isVisible());
        window()->txtInplaceEdit->setText(line);
        QTest::keyClick(window()->txtInplaceEdit, Qt::Key_Return);
    }
    // What the host reads of a key of the open settings file.
    static QString hostReads(const char* section, const char* name)
    {
        return platform::profile::readString(QString::fromUtf8(section), QString::fromUtf8(name), QStringLiteral("\n"),
                                             4096, QStringLiteral("C:\\TC\\wincmd.ini"));
    }

    QByteArray exampleEol() const { return m_example.contains("\r\n") ? "\r\n" : "\n"; }
    // Lines in the line ends of the example's settings file.
    QByteArray exampleLines(std::initializer_list<const char*> list) const
    {
        const QByteArray eol = m_example.contains("\r\n") ? "\r\n" : "\n";
        QByteArray text;
        for (const char* line : list)
            text += QByteArray(line) + eol;
        return text;
    }
    // The example's settings file with these lines as its start menu [user].
    QByteArray exampleWithUser(const QByteArray& user) const
    {
        const QByteArray userAt = exampleLines({"[user]"});
        const qsizetype from = m_example.indexOf(userAt) + userAt.size(), to = m_example.indexOf(exampleLines({"[DirMenu]"}));
        EXPECT_TRUE(from >= userAt.size() && to > from);
        return QByteArray(m_example).replace(from, to - from, user);
    }
    // The example's settings file with these lines for its [LeftHistory].
    QByteArray exampleWithHistory(std::initializer_list<const char*> lines) const
    {
        const QByteArray history = exampleLines({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Projects\\", "2=C:\\"});
        EXPECT_TRUE(m_example.contains(history));
        return QByteArray(m_example).replace(history, exampleLines(lines));
    }
    // Saves through the menu; the question whose text holds `asked` gets
    // the answer, and no other comes (none at all for an empty text).
    void saveAnswering(const QString& asked = {}, Answer answer = Answer::Yes)
    {
        ScriptedResponder script;
        if (!asked.isEmpty())
            script.expectMessage(asked, answer);
        window()->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0) << asked.toStdString();
    }

private:
    int m_restart = 0;
    QByteArray m_example;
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

// A typed value is stored so that the host reads it exactly as typed, and
// the next save finds the file as Tamrel left it.
TEST_F(TamrelKeyEdits, ATypedValueReadsBackAsTyped)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    const QString typed[] = {
        QStringLiteral("\"C:\\a b\\e.exe\" \"%1\""), // quotes at the ends, quotes inside
        QStringLiteral("\"\"x\" \"y\"\""),           // two quotes at each end
        QStringLiteral("\"quoted\""),
        QStringLiteral("\"open"),                     // one quote
        QStringLiteral(" x "),                         // blanks at the ends
        QStringLiteral("x\t"),
        QStringLiteral("'q'"),                         // single quotes
        QStringLiteral("a \"b\" c"),
        QStringLiteral("plain"),
        QString(),
    };
    ScriptedResponder script;
    for (const QString& value : typed) {
        SCOPED_TRACE(value.toStdString());
        type("Layout", "ButtonBar", value);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        EXPECT_EQ(hostReads("Layout", "ButtonBar"), value);
        EXPECT_EQ(at(key("Layout", "ButtonBar"), "pvalue"), value);
    }
    // Read afresh, the key shows the last value; set again, it asks nothing.
    tamrel::frmMain* again = restartOn(wincmdOnDisk());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(at(key("Layout", "ButtonBar"), "pvalue"), QString());
    type("Layout", "ButtonBar", typed[0]);
    again->mnuFileSave->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(hostReads("Layout", "ButtonBar"), typed[0]);
}

// A menu's shortcut pressed while a value is typed into the value editor
// takes the typed value first, as Enter does, and then acts; or the field
// keeps the key and acts on the text. The typed value is never lost: it is
// the key's value, or Undo gives it back, and it reads back from the file
// as the host reads it.
TEST_F(TamrelKeyEdits, AShortcutInTheValueEditorNeverLosesTheTypedValue)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    w->show();
    enum class Then {
        Holds,        // the key holds the command's value (null: the typed one)
        UndoGivesIt,  // the command's value; Undo gives the typed one back
        EditorAgain,  // the editor opens again on the typed value
        FieldUndoes,  // the field undoes its typing and stays open
    };
    struct Case {
        const char* what;
        const char* section;
        const char* name;
        int key;
        Qt::KeyboardModifiers mods;
        Then then;
        const char* value;
    };
    const Case cases[] = {
        {"Ctrl+D Value = 0", "Layout", "ButtonBar", Qt::Key_D, Qt::ControlModifier, Then::UndoGivesIt, "0"},
        {"Ctrl+W Value = 1", "Layout", "ButtonBar", Qt::Key_W, Qt::ControlModifier, Then::UndoGivesIt, "1"},
        {"Ctrl+S Save", "Layout", "CmdLine", Qt::Key_S, Qt::ControlModifier, Then::Holds, nullptr},
        {"Ctrl+R Edit Value", "Layout", "StatusBar", Qt::Key_R, Qt::ControlModifier, Then::EditorAgain, nullptr},
        {"Ctrl+B Browse Value, cancelled", "Buttonbar", "Buttonbar", Qt::Key_B, Qt::ControlModifier, Then::Holds, nullptr},
        {"Ctrl+Y Redo", "Layout", "DriveBar1", Qt::Key_Y, Qt::ControlModifier, Then::Holds, nullptr},
        {"Ctrl+T Add to Favorites, cancelled", "Layout", "ButtonBar", Qt::Key_T, Qt::ControlModifier, Then::Holds, nullptr},
        {"F5 All Keys", "Layout", "CmdLine", Qt::Key_F5, Qt::NoModifier, Then::Holds, nullptr},
        {"F8 Advanced Keys", "Layout", "StatusBar", Qt::Key_F8, Qt::NoModifier, Then::Holds, nullptr},
        {"Ctrl+Z undoes in the field", "Buttonbar", "Buttonheight", Qt::Key_Z, Qt::ControlModifier, Then::FieldUndoes, nullptr},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A value no key holds yet.
        const QString typed = QStringLiteral("C:\\Bars\\typed%1.bar").arg(++n);
        // A dialog of the last case had the window.
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
        if (c.key == Qt::Key_Y) {
            // Redo has something to redo.
            select(c.section, c.name);
            w->mnuEditSetValue1->trigger();
            w->mnuEditUndo->trigger();
            ASSERT_TRUE(w->mnuEditRedo->isEnabled());
        }
        select(c.section, c.name);
        const QString before = at(key(c.section, c.name), "pvalue");
        w->mnuEditEditItem->trigger();
        ASSERT_TRUE(w->txtInplaceEdit->isVisible());
        ASSERT_TRUE(w->txtInplaceEdit->hasFocus());
        // The value part is selected: typing replaces it.
        QTest::keyClicks(w->txtInplaceEdit, typed);
        const QString line = QString::fromUtf8(c.name) + QLatin1Char('=') + typed;
        ASSERT_EQ(w->txtInplaceEdit->text(), line);

        ScriptedResponder script;
        if (c.key == Qt::Key_B)
            script.expectOpen(std::nullopt);
        if (c.key == Qt::Key_T)
            script.expectDialog(QStringLiteral("frmFavoriteAdd"),
                                [](QDialog& shown) { static_cast<tamrel::frmFavoriteAdd&>(shown).cmdCancel->click(); });
        QTest::keyClick(w->txtInplaceEdit, Qt::Key(c.key), c.mods);
        QCoreApplication::processEvents();
        EXPECT_EQ(script.pending(), 0);
        w->Timer1->setEnabled(false);
        if (c.key == Qt::Key_B) {
            // The dialog starts from the typed value.
            ASSERT_EQ(script.files().size(), 1u);
            EXPECT_EQ(script.files().front().initialFolder, QStringLiteral("C:\\Bars\\"));
        }
        if (c.then == Then::FieldUndoes) {
            EXPECT_TRUE(w->txtInplaceEdit->isVisible());
            EXPECT_NE(w->txtInplaceEdit->text(), line);
            EXPECT_EQ(at(key(c.section, c.name), "pvalue"), before);
            QTest::keyClick(w->txtInplaceEdit, Qt::Key_Escape);
            EXPECT_FALSE(w->mnuFileSave->isEnabled());
            continue;
        }
        if (c.then == Then::EditorAgain) {
            EXPECT_TRUE(w->txtInplaceEdit->isVisible());
            EXPECT_EQ(w->txtInplaceEdit->text(), line);
            w->HideInplaceEditor();
        }
        EXPECT_EQ(at(key(c.section, c.name), "pvalue"), c.value ? QString::fromLatin1(c.value) : typed);
        if (c.then == Then::UndoGivesIt) {
            saveAnswering();
            EXPECT_EQ(hostReads(c.section, c.name), QString::fromLatin1(c.value));
            w->mnuEditUndo->trigger();
            EXPECT_EQ(at(key(c.section, c.name), "pvalue"), typed);
        }
        if (c.key == Qt::Key_Y) {
            EXPECT_FALSE(w->mnuEditRedo->isEnabled());
        }
        if (c.key != Qt::Key_S)
            saveAnswering();
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        EXPECT_EQ(hostReads(c.section, c.name), typed);
    }
}

// A key's value compares as the host reads its line: quotes and blanks
// inside the quotes of the file's line are no other program's change, so
// an edit of such a key is saved without a question.
TEST_F(TamrelKeyEdits, AQuotedLineOfTheFileIsNoOtherProgramsChange)
{
    const QByteArray original = wincmdOnDisk();
    const QByteArray eol = original.contains("\r\n") ? "\r\n" : "\n";
    struct Case {
        const char* line;    // the key's line in the file
        const char* shown;   // the value Tamrel shows of it
        const char* written; // the line after the save
    };
    const Case cases[] = {
        {"ButtonBar=\"\"x\" \"y\"\"", "\"x\" \"y\"", "ButtonBar=0"},
        {"ButtonBar=\" x \"", " x ", "ButtonBar=0"},
        {"ButtonBar=\"'q'\"", "'q'", "ButtonBar=0"},
        {"ButtonBar='q'", "'q'", "ButtonBar=0"},
        {"ButtonBar = \"a\" ", "a", "ButtonBar = 0"},
    };
    ScriptedResponder script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        QByteArray file = original;
        file.replace("ButtonBar=1" + eol, QByteArray(c.line) + eol);
        ASSERT_NE(file, original);
        tamrel::frmMain* w = restartOn(file);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(at(key("Layout", "ButtonBar"), "pvalue"), QString::fromUtf8(c.shown));
        type("Layout", "ButtonBar", QStringLiteral("0"));
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(wincmdOnDisk(), QByteArray(file).replace(QByteArray(c.line) + eol, QByteArray(c.written) + eol));
    }
}

// A host key shown twice (its described category and the entire-file one)
// and edited differently in each: the last edit the user made is saved, and
// both elements show the file afterwards.
TEST_F(TamrelKeyEdits, TheLastEditOfAKeyShownTwiceIsSaved)
{
    const QByteArray original = wincmdOnDisk();
    const QByteArray eol = original.contains("\r\n") ? "\r\n" : "\n";
    using Edit = void (*)(tamrel::frmMain*);
    const Edit setZero = [](tamrel::frmMain* w) { w->mnuEditSetValue0->trigger(); };
    const Edit remove = [](tamrel::frmMain* w) { w->mnuEditDelete->trigger(); };
    const Edit comment = [](tamrel::frmMain* w) { w->mnuEditComment->trigger(); };
    struct Case {
        const char* what;
        bool describedFirst; // the described element is edited first, else the entire-file one
        Edit first, last;
        const char* line;    // ButtonBar's line afterwards; none: deleted
        const char* state;   // both elements' state afterwards
    };
    const Case cases[] = {
        {"deleted, then set in the other", true, remove, setZero, "ButtonBar=0", "1"},
        {"set, then deleted in the other", false, setZero, remove, nullptr, "2"},
        {"set, then deleted in the other, other order", true, setZero, remove, nullptr, "2"},
        {"deleted, then set, other order", false, remove, setZero, "ButtonBar=0", "1"},
        {"commented, then set in the other", true, comment, setZero, "ButtonBar=0", "1"},
        {"set, then commented in the other", false, setZero, comment, ",ButtonBar=0", "6"},
    };
    ScriptedResponder script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        const auto elements = w->Document().FindKeyElements(QStringLiteral("Wincmd.ini"), QStringLiteral("Layout"),
                                                            QStringLiteral("ButtonBar"));
        ASSERT_EQ(elements.size(), 2u);
        ASSERT_TRUE(w->Document().HasAttribute(elements[1], QStringLiteral("ptemp")) ||
                    w->Document().HasAttribute(elements[1].parent(), QStringLiteral("ptemp")));
        const pugi::xml_node& first = c.describedFirst ? elements[0] : elements[1];
        const pugi::xml_node& last = c.describedFirst ? elements[1] : elements[0];
        w->SelectKeyElement(first);
        c.first(w);
        w->SelectKeyElement(last);
        c.last(w);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        QByteArray expected = original;
        expected.replace("ButtonBar=1" + eol, "");
        if (c.line)
            expected.replace("CmdLine=1" + eol, "CmdLine=1" + eol + c.line + eol);
        if (c.line && !QByteArray(c.line).startsWith(','))
            expected = QByteArray(original).replace("ButtonBar=1" + eol, QByteArray(c.line) + eol);
        EXPECT_EQ(wincmdOnDisk(), expected);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        for (const pugi::xml_node& element : elements) {
            EXPECT_EQ(at(element, "pistate"), c.state);
            EXPECT_EQ(at(element, "pcstate"), c.state);
            EXPECT_EQ(at(element, "pchanged"), "");
            if (c.line)
                EXPECT_EQ(at(element, "pvalue"), "0");
        }
    }
}

// After a save the window is the files: a key another program changed, in
// the section saved or elsewhere, shows its new value, whatever the answer.
TEST_F(TamrelKeyEdits, AfterASaveTheWindowShowsAnotherProgramsChanges)
{
    const QByteArray original = wincmdOnDisk();
    const QByteArray eol = original.contains("\r\n") ? "\r\n" : "\n";
    QByteArray theirs = original;
    theirs.replace("DriveBar1=1" + eol, "DriveBar1=7" + eol).replace("firstmnu=512" + eol, ",firstmnu=9" + eol);
    struct Case {
        const char* what;
        bool clash; // they changed the edited key too
        Answer answer;
    };
    const Case cases[] = {
        {"no question", false, Answer::Yes},
        {"Yes", true, Answer::Yes},
        {"No", true, Answer::No},
        {"Cancel", true, Answer::Cancel},
    };
    ScriptedResponder script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        select("Layout", "ButtonBar");
        w->mnuEditSetValue0->trigger();
        QByteArray file = theirs;
        if (c.clash) {
            file.replace("ButtonBar=1" + eol, "ButtonBar=11" + eol);
            script.expectMessage(QStringLiteral("was changed by another program"), c.answer);
        }
        put(QStringLiteral("TC\\wincmd.ini"), file);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(at(key("Layout", "DriveBar1"), "pvalue"), "7");
        EXPECT_EQ(w->ListView1->item(at(key("Layout", "DriveBar1"), "pid"))->subItem(1), "7");
        EXPECT_EQ(at(key("Configuration", "firstmnu"), "pistate"), "6");
        EXPECT_EQ(at(key("Configuration", "firstmnu"), "pvalue"), "9");
        // The edit stays to save after Cancel only.
        EXPECT_EQ(w->mnuFileSave->isEnabled(), c.answer == Answer::Cancel);
        EXPECT_EQ(at(key("Layout", "ButtonBar"), "pvalue"), c.answer == Answer::No ? "11" : "0");
    }
}

// A save lists the category anew: the row the user stood on stays selected.
TEST_F(TamrelKeyEdits, ASaveKeepsTheSelectedRow)
{
    start();
    tamrel::frmMain* w = window();
    const QByteArray before = wincmdOnDisk();
    const QByteArray eol = before.contains("\r\n") ? "\r\n" : "\n";
    select("Layout", "StatusBar");
    const QString row = at(key("Layout", "StatusBar"), "pid");
    ASSERT_NE(w->ListView1->item(row)->index(), 2); // not the row a fresh list selects
    w->mnuEditSetValue0->trigger();
    ScriptedResponder script;
    w->mnuFileSave->trigger();
    EXPECT_EQ(script.pending(), 0);
    ASSERT_TRUE(wincmdOnDisk().contains("StatusBar=0" + eol));
    ASSERT_TRUE(w->ListView1->selectedItem());
    EXPECT_EQ(w->ListView1->selectedItem()->key(), row);
    EXPECT_EQ(w->CurrentKey(), key("Layout", "StatusBar"));
}

// Renames, comments, uncomments and deletions of a commented key are
// checked against another program's change of that key like any value:
// one question, No keeps theirs (and the window shows it), Yes writes ours.
TEST_F(TamrelKeyEdits, EveryKindOfKeyEditIsCheckedAgainstAnotherProgramsChange)
{
    const QByteArray original = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    const QByteArray eol = original.contains("\r\n") ? "\r\n" : "\n";
    QByteArray wincmd = original;
    wincmd.replace("StatusBar=1" + eol, ",StatusBar=1" + eol);
    const QByteArray wcxftp = sandbox.readFile(QStringLiteral("c/TC/wcx_ftp.ini"));
    ASSERT_TRUE(wcxftp.contains("username=anonymous"));
    const QByteArray ftpEol = wcxftp.contains("\r\n") ? "\r\n" : "\n";
    struct Case {
        const char* what;
        const char* file; // "w" or "f"
        const char* section;
        const char* key;
        std::function<void(tamrel::frmMain*)> edit;
        QByteArray from, theirs; // another program's change of the key's line (none when theirs is empty)
        Answer answer;
        QByteArray mine;   // the edit's line change: from -> mine
        const char* shown; // the key's value afterwards
    };
    ScriptedResponder script;
    const auto rename = [&](tamrel::frmMain* w) {
        script.expectDialog(QStringLiteral("frmAddNewIniKey"), [](QDialog& shown) {
            auto& dialog = static_cast<tamrel::frmAddNewIniKey&>(shown);
            dialog.Text1->setText(QStringLiteral("user"));
            dialog.cmdOK_Click();
        });
        w->mnuEditRename->trigger();
    };
    const Case cases[] = {
        {"comment", "w", "Layout", "DriveBar1", [](tamrel::frmMain* w) { w->mnuEditComment->trigger(); },
         "DriveBar1=1", "", Answer::Yes, "", "1"},
        {"comment, theirs changed, No", "w", "Layout", "DriveBar1", [](tamrel::frmMain* w) { w->mnuEditComment->trigger(); },
         "DriveBar1=1", "DriveBar1=0", Answer::No, "", "0"},
        {"comment, theirs changed, Yes", "w", "Layout", "DriveBar1", [](tamrel::frmMain* w) { w->mnuEditComment->trigger(); },
         "DriveBar1=1", "DriveBar1=0", Answer::Yes, "", "1"},
        {"uncomment", "w", "Layout", "StatusBar", [](tamrel::frmMain* w) { w->mnuEditSetValue1->trigger(); },
         ",StatusBar=1", "", Answer::Yes, "", "1"},
        {"uncomment, theirs changed, No", "w", "Layout", "StatusBar",
         [](tamrel::frmMain* w) { w->mnuEditSetValue1->trigger(); }, ",StatusBar=1", ",StatusBar=0", Answer::No, "", "0"},
        {"delete commented", "w", "Layout", "StatusBar", [](tamrel::frmMain* w) { w->mnuEditDelete->trigger(); },
         ",StatusBar=1", "", Answer::Yes, "", ""},
        {"delete commented, theirs changed, No", "w", "Layout", "StatusBar",
         [](tamrel::frmMain* w) { w->mnuEditDelete->trigger(); }, ",StatusBar=1", ",StatusBar=0", Answer::No, "", "0"},
        {"delete commented, theirs changed, Yes", "w", "Layout", "StatusBar",
         [](tamrel::frmMain* w) { w->mnuEditDelete->trigger(); }, ",StatusBar=1", ",StatusBar=0", Answer::Yes, "", ""},
        {"rename", "f", "Example server", "username", rename, "username=anonymous", "", Answer::Yes, "", "anonymous"},
        {"rename, theirs changed, No", "f", "Example server", "username", rename, "username=anonymous",
         "username=other", Answer::No, "", "other"},
        {"rename, theirs changed, Yes", "f", "Example server", "username", rename, "username=anonymous",
         "username=other", Answer::Yes, "", "anonymous"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(wincmd, wcxftp);
        ASSERT_NE(w, nullptr);
        const bool ftp = c.file[0] == 'f';
        const QString path = ftp ? QStringLiteral("c/TC/wcx_ftp.ini") : QStringLiteral("c/TC/wincmd.ini");
        const QString windowsPath = ftp ? QStringLiteral("TC\\wcx_ftp.ini") : QStringLiteral("TC\\wincmd.ini");
        const QByteArray& e = ftp ? ftpEol : eol;
        const QByteArray before = ftp ? wcxftp : wincmd;
        const auto found = w->Document().FindKeyElements(ftp ? QStringLiteral("Wcx_ftp.ini") : QStringLiteral("Wincmd.ini"),
                                                         QString::fromUtf8(c.section), QString::fromUtf8(c.key));
        ASSERT_FALSE(found.empty());
        const pugi::xml_node k = found.front();
        w->SelectKeyElement(k);
        ASSERT_EQ(w->CurrentKey(), k);
        c.edit(w);
        EXPECT_EQ(script.pending(), 0);
        QByteArray file = before;
        if (!c.theirs.isEmpty()) {
            file.replace(c.from + e, c.theirs + e);
            ASSERT_NE(file, before);
            put(windowsPath, file);
            script.expectMessage(QStringLiteral("was changed by another program"), c.answer);
        }
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        // Ours: the key's line as the edit makes it, a new line after the section's last key.
        QByteArray ours = before;
        const QByteArray name = ftp ? "user" : QByteArray(c.key);
        const QByteArray line = QByteArray(c.what).startsWith("comment") ? "," + name + "=1"
                                : QByteArray(c.what).startsWith("uncomment") ? name + "=1"
                                : QByteArray(c.what).startsWith("rename")    ? name + "=anonymous"
                                                                              : QByteArray();
        ours.replace(c.from + e, "");
        if (!line.isEmpty()) {
            const QByteArray last = ftp ? "directory=/pub" + e : "CmdLine=1" + e;
            ours.replace(last, last + line + e);
        }
        const bool kept = !c.theirs.isEmpty() && c.answer == Answer::No;
        EXPECT_EQ(sandbox.readFile(path), kept ? file : ours);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        EXPECT_EQ(w->Document().GetAttributeValue(k, QStringLiteral("pvalue")), QString::fromUtf8(c.shown));
        if (kept)
            EXPECT_EQ(w->ListView1->item(w->Document().GetAttributeValue(k, QStringLiteral("pid")))->subItem(1),
                      QString::fromUtf8(c.shown));
        // The next save has nothing to ask about.
        if (!kept)
            continue;
        w->SelectKeyElement(k);
        w->mnuEditSetValue1->trigger();
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
}

// A redirection key lives in the main settings file whatever it redirects:
// its change is checked there, and asked about in the save's one question
// together with the other keys' clashes.
TEST_F(TamrelKeyEdits, ARedirectionKeyAnotherProgramChangedIsAskedInTheSavesOneQuestion)
{
    putSettings(QByteArray(kSettings).replace("[Common]", "AdvancedKeysMode=1\r\n[Common]"));
    const QByteArray original = wincmdOnDisk();
    const QByteArray eol = original.contains("\r\n") ? "\r\n" : "\n";
    QByteArray wincmd = original;
    wincmd.replace("[Configuration]" + eol, "[Configuration]" + eol + "RedirectSection=0" + eol);
    ASSERT_NE(wincmd, original);
    QByteArray theirs = wincmd;
    theirs.replace("RedirectSection=0" + eol, "RedirectSection=2" + eol).replace("ButtonBar=1" + eol, "ButtonBar=11" + eol);
    ASSERT_TRUE(theirs.contains("ButtonBar=11"));
    QByteArray ours = wincmd;
    ours.replace("RedirectSection=0" + eol, "RedirectSection=1" + eol).replace("ButtonBar=1" + eol, "ButtonBar=0" + eol);
    struct Case {
        const char* what;
        Answer answer;
        QByteArray expected;
        const char *redirect, *bar; // the keys' values afterwards
    };
    const Case cases[] = {
        {"No keeps theirs", Answer::No, theirs, "2", "11"},
        {"Yes writes ours", Answer::Yes, ours, "1", "0"},
    };
    ScriptedResponder script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(wincmd);
        ASSERT_NE(w, nullptr);
        select("Configuration", "RedirectSection");
        w->mnuEditSetValue1->trigger();
        select("Layout", "ButtonBar");
        w->mnuEditSetValue0->trigger();
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        script.expectMessage(QStringLiteral("changed (2):\r\n[Configuration] RedirectSection"),
                             c.answer);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(wincmdOnDisk(), c.expected);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        EXPECT_EQ(at(key("Configuration", "RedirectSection"), "pvalue"), c.redirect);
        EXPECT_EQ(at(key("Layout", "ButtonBar"), "pvalue"), c.bar);
    }
}

// The question runs the event loop, as a message box does, where the engine
// writes what is queued: nothing of a save, its redirection keys written
// first included, reaches the disk before the last answer.
TEST_F(TamrelKeyEdits, NothingOfASaveReachesTheDiskBeforeTheLastAnswer)
{
    putSettings(QByteArray(kSettings).replace("[Common]", "AdvancedKeysMode=1\r\n[Common]"));
    const QByteArray wincmd = wincmdOnDisk();
    const QByteArray eol = wincmd.contains("\r\n") ? "\r\n" : "\n";
    ASSERT_FALSE(wincmd.contains("RedirectSection"));
    QByteArray theirs = wincmd;
    theirs.replace("ButtonBar=1" + eol, "ButtonBar=11" + eol);
    ASSERT_NE(theirs, wincmd);
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    w->States().SetClashQuestion([](const SectionClash& clash) {
        QCoreApplication::processEvents();
        return AskAboutClash(clash);
    });
    select("Configuration", "RedirectSection");
    w->mnuEditSetValue1->trigger();
    select("Layout", "ButtonBar");
    w->mnuEditSetValue0->trigger();
    put(QStringLiteral("TC\\wincmd.ini"), theirs);
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("was changed by another program"), Answer::Cancel);
    w->mnuFileSave->trigger();
    EXPECT_EQ(script.pending(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(wincmdOnDisk(), theirs);
    EXPECT_TRUE(w->mnuFileSave->isEnabled());
    // Closed without saving: the file stays theirs.
    script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
    EXPECT_TRUE(run->close());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(wincmdOnDisk(), theirs);
}

// An import's keys are changes against the open file as it was read: a key
// another program changed since is asked about; so is a queued deletion of
// a regenerated connection's key, also one an earlier import made.
TEST_F(TamrelKeyEdits, AnImportedKeyOrQueuedDeletionAnotherProgramChangedIsAsked)
{
    const QByteArray wincmd = wincmdOnDisk();
    const QByteArray eol = wincmd.contains("\r\n") ? "\r\n" : "\n";
    const QByteArray wcxftp = sandbox.readFile(QStringLiteral("c/TC/wcx_ftp.ini"));
    const QByteArray ftpEol = wcxftp.contains("\r\n") ? "\r\n" : "\n";
    put(QStringLiteral("S\\wincmd.ini"), "[Layout]\r\nButtonBar=0\r\n,StatusBar=0\r\n");
    put(QStringLiteral("S\\wcx_ftp.ini"), "[Connections]\r\n1=Example server\r\n[Example server]\r\nhost=src\r\n");
    struct Case {
        const char* what;
        bool ftp; // the connection's category (its old keys go through the queue), else Layout
        int imports;
        Answer answer;
        const char* from; // the line the other program changes
        const char* kept; // the other program's line, which stays with No
        const char* mine; // what Yes leaves instead (empty: the line goes)
    };
    const Case cases[] = {
        {"imported value, No", false, 1, Answer::No, "ButtonBar=1", "ButtonBar=11", "ButtonBar=0"},
        {"imported value, Yes", false, 1, Answer::Yes, "ButtonBar=1", "ButtonBar=11", "ButtonBar=0"},
        {"queued deletion, No", true, 1, Answer::No, "username=anonymous", "username=other", ""},
        {"queued deletion, Yes", true, 1, Answer::Yes, "username=anonymous", "username=other", ""},
        // The second import queues the first one's key for deletion.
        {"queued imported key, No", true, 2, Answer::No, "host=ftp.example.org", "host=other", "host=src"},
        {"queued imported key, Yes", true, 2, Answer::Yes, "host=ftp.example.org", "host=other", "host=src"},
    };
    ScriptedResponder script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(wincmd, wcxftp);
        ASSERT_NE(w, nullptr);
        for (int n = 0; n < c.imports; ++n) {
            if (c.ftp) {
                platform::ui::Node connection;
                for (const platform::ui::Node& node : w->TreeView1->nodes())
                    if (node->text() == QLatin1String("Example server"))
                        connection = node;
                ASSERT_TRUE(connection);
                w->SelectTreeNode(connection);
            } else {
                select("Layout", "CmdLine");
            }
            importFrom(script, QStringLiteral("C:\\S\\wincmd.ini"), QStringLiteral("C:\\S\\wcx_ftp.ini"));
        }
        // Another program changes the key after the file was read.
        const QString path = c.ftp ? QStringLiteral("c/TC/wcx_ftp.ini") : QStringLiteral("c/TC/wincmd.ini");
        QByteArray theirs = c.ftp ? wcxftp : wincmd;
        theirs.replace(QByteArray(c.from) + (c.ftp ? ftpEol : eol), QByteArray(c.kept) + (c.ftp ? ftpEol : eol));
        ASSERT_TRUE(theirs.contains(c.kept));
        put(c.ftp ? QStringLiteral("TC\\wcx_ftp.ini") : QStringLiteral("TC\\wincmd.ini"), theirs);
        script.expectMessage(QStringLiteral("was changed by another program"), c.answer);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        const QByteArray after = sandbox.readFile(path);
        const bool kept = c.answer == Answer::No;
        EXPECT_EQ(after.contains(c.kept), kept) << after.constData();
        if (*c.mine)
            EXPECT_EQ(after.contains(c.mine), !kept) << after.constData();
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        if (!c.ftp)
            EXPECT_EQ(at(key("Layout", "ButtonBar"), "pvalue"), kept ? "11" : "0");
        else
            EXPECT_FALSE(after.contains("username=anonymous")) << after.constData();
    }
}

// A key commented in the source, imported over its commented line in the
// open file, changes that line with no question: the line the save writes is
// checked against what the file held there.
TEST_F(TamrelKeyEdits, ACommentedKeyImportedOverACommentedLineAsksNothing)
{
    QByteArray wincmd = wincmdOnDisk();
    const QByteArray eol = wincmd.contains("\r\n") ? "\r\n" : "\n";
    wincmd.replace("StatusBar=1" + eol, ",StatusBar=1" + eol);
    put(QStringLiteral("S\\wincmd.ini"), "[Layout]\r\nButtonBar=1\r\nDriveBar1=1\r\n,StatusBar=0\r\nCmdLine=1\r\n");
    tamrel::frmMain* w = restartOn(wincmd);
    ASSERT_NE(w, nullptr);
    select("Layout", "CmdLine");
    ScriptedResponder script;
    importFrom(script, QStringLiteral("C:\\S\\wincmd.ini"), QString());
    EXPECT_EQ(at(key("Layout", "StatusBar"), "pcstate"), "6");
    w->mnuFileSave->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(wincmdOnDisk(), QByteArray(wincmd).replace(",StatusBar=1" + eol, ",StatusBar=0" + eol));
    EXPECT_FALSE(w->mnuFileSave->isEnabled());
}

// A pair Tamrel exported one category into holds none of the host's own
// sections: it is a target and a source of export and import all the same,
// while a bar stays refused (the pair dialog stays open, the choice of keys
// kept). The dialog comes back with the last path selected, so a typed path
// replaces it; a path the system refuses brings it back for the same keys.
TEST_F(TamrelKeyEdits, AnExportedPairIsATargetAndSourceOfExportAndImport)
{
    const QString bar = put(QStringLiteral("Bars\\wrong.bar"), "[Buttonbar]\r\nButtoncount=1\r\nbutton1=notepad.exe\r\n");
    put(QStringLiteral("X\\notes.txt"), "");
    const QString target = QStringLiteral("C:\\X\\bar keys.ini");
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    platform::ui::Node category;
    for (const platform::ui::Node& node : w->TreeView1->nodes())
        if (node->text() == QLatin1String("Button bar"))
            category = node;
    ASSERT_TRUE(category);
    w->SelectTreeNode(category);
    ScriptedResponder script;
    const QString notSettings = QStringLiteral("is not a settings file of Total Commander");
    // The pair dialog as the user meets it: it opens with `shown` selected;
    // each path typed replaces the selected text; all but the last are
    // refused there (the dialog stays open, the refused path selected).
    const auto pairDialog = [&](const QString& shown, const QStringList& typed) {
        script.expectDialog(QStringLiteral("frmSelectIniFile"), [&script, shown, typed, notSettings](QDialog& opened) {
            auto& dialog = static_cast<tamrel::frmSelectIniFile&>(opened);
            QLineEdit* field = dialog.cboWincmd->lineEdit();
            EXPECT_EQ(field->selectedText(), shown);
            for (qsizetype t = 0; t < typed.size(); ++t) {
                QTest::keyClicks(field, typed[t]);
                EXPECT_EQ(field->text(), typed[t]);
                dialog.cboWcxftp->setEditText(QString());
                if (t + 1 < typed.size())
                    script.expectMessage(notSettings, Answer::OK);
                dialog.cmdOK_Click();
                if (t + 1 < typed.size()) {
                    EXPECT_TRUE(dialog.isVisible());
                    EXPECT_EQ(field->selectedText(), typed[t]);
                }
            }
        });
    };
    const auto keysChosen = [&] {
        script.expectDialog(QStringLiteral("frmImportExport"), [](QDialog& shown) {
            auto& dialog = static_cast<tamrel::frmImportExport&>(shown);
            EXPECT_EQ(dialog.CheckedNodeKeys().size(), 1);
            dialog.cmdOK_Click();
        });
    };
    const auto exportedFile = [&] { return sandbox.readFile(QStringLiteral("c/X/bar keys.ini")); };

    // Into a folder that is not there: told, and the dialog again for the same keys.
    keysChosen();
    pairDialog(QString(), {QStringLiteral("C:\\Nowhere\\keys.ini")});
    script.expectMessage(QStringLiteral("Cannot save"), Answer::OK);
    pairDialog(QStringLiteral("C:\\Nowhere\\keys.ini"), {target});
    w->mnuFileExport->trigger();
    EXPECT_EQ(script.pending(), 0);
    const QByteArray exported = exportedFile();
    EXPECT_TRUE(exported.startsWith("[Buttonbar]\r\nButtonbar=%COMMANDER_PATH%\\default.bar\r\n")) << exported.constData();
    EXPECT_FALSE(exported.contains("[Configuration]"));

    // Into the exported pair again, after the bar was refused: the same lines.
    keysChosen();
    pairDialog(target, {bar, target});
    w->mnuFileExport->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(exportedFile(), exported);

    // From the exported pair, after the bar was refused.
    keysChosen();
    pairDialog(QString(), {bar, target});
    w->mnuFileImport->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/Bars/wrong.bar")), "[Buttonbar]\r\nButtoncount=1\r\nbutton1=notepad.exe\r\n");
    // The import took the exported keys as changes to save.
    EXPECT_EQ(w->ImportPair.Wincmd, target);
    EXPECT_EQ(at(key("Buttonbar", "Buttonheight"), "pchanged"), "1");
    EXPECT_EQ(at(key("Buttonbar", "Buttonheight"), "pvalue"), "29");
}

// An export into the open pair goes as a save does: a key another program
// changed since the read stays theirs, an exported key it changed too is
// asked about (Cancel exports nothing), and a save after it asks only
// about what the export did not settle.
TEST_F(TamrelKeyEdits, AnExportIntoTheOpenPairKeepsAnotherProgramsChangesOrAsks)
{
    const QByteArray original = wincmdOnDisk();
    const QByteArray eol = original.contains("\r\n") ? "\r\n" : "\n";
    const auto line = [&](const char* text) { return QByteArray(text) + eol; };
    // Another program's change of a key the user left alone.
    const QByteArray theirs = QByteArray(original).replace(line("DriveBar1=1"), line("DriveBar1=7"));
    ASSERT_NE(theirs, original);
    struct Case {
        const char* what;
        bool clash; // they changed the exported ButtonBar too
        std::optional<Answer> answer;
        const char* bar;   // ButtonBar in the file after the export
        bool askedAtSave;  // the save after it asks about ButtonBar again
    };
    const Case cases[] = {
        {"their other key stays, no question", false, std::nullopt, "0", false},
        {"both changed ButtonBar, Yes", true, Answer::Yes, "0", false},
        {"both changed ButtonBar, No: asked again at the save", true, Answer::No, "11", true},
        {"both changed ButtonBar, Cancel: nothing exported", true, Answer::Cancel, "11", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        select("Layout", "ButtonBar");
        w->mnuEditSetValue0->trigger();
        const QByteArray there =
            c.clash ? QByteArray(theirs).replace(line("ButtonBar=1"), line("ButtonBar=11")) : theirs;
        put(QStringLiteral("TC\\wincmd.ini"), there);
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmImportExport"), [](QDialog& shown) {
            static_cast<tamrel::frmImportExport&>(shown).cmdOK_Click();
        });
        script.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& shown) {
            auto& dialog = static_cast<tamrel::frmSelectIniFile&>(shown);
            dialog.cboWincmd->setEditText(QStringLiteral("C:\\TC\\wincmd.ini"));
            dialog.cboWcxftp->setEditText(QStringLiteral("C:\\TC\\wcx_ftp.ini"));
            dialog.cmdOK_Click();
        });
        if (c.answer)
            script.expectMessage(QStringLiteral("(1):\r\n[Layout] ButtonBar: mine \"0\", the other program's \"11\""),
                                 *c.answer);
        w->mnuFileExport->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.messages().size(), c.answer ? 1U : 0U);
        const QByteArray exported =
            QByteArray(there).replace(line(c.clash ? "ButtonBar=11" : "ButtonBar=1"), "ButtonBar=" + QByteArray(c.bar) + eol);
        EXPECT_EQ(wincmdOnDisk(), exported);
        // The window shows their key as the file holds it, whatever the
        // answer (Cancel included), and the user's edit still to save.
        const auto shows = [&](const char* value) {
            EXPECT_EQ(at(key("Layout", "DriveBar1"), "pvalue"), value);
            EXPECT_EQ(w->ListView1->item(at(key("Layout", "DriveBar1"), "pid"))->subItem(1), value);
        };
        shows("7");
        EXPECT_EQ(at(key("Layout", "ButtonBar"), "pvalue"), "0");

        // The save after it: the user's edit is still to save; asked about
        // only where the export left the other program's line.
        if (c.askedAtSave)
            script.expectMessage(QStringLiteral("(1):\r\n[Layout] ButtonBar: mine \"0\", the other program's \"11\""),
                                 Answer::Yes);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(wincmdOnDisk(), QByteArray(exported).replace("ButtonBar=" + QByteArray(c.bar) + eol, line("ButtonBar=0")));
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        shows("7");
    }
}

// An export of a numbered list into the open pair merges it entry by entry,
// as a save does: the user's edit lands on its own entry wherever another
// program put it, asked about only where that program changed the same field.
TEST_F(TamrelKeyEdits, AnExportedListEditLandsOnItsOwnEntry)
{
    const QByteArray eol = exampleEol();
    const QByteArray user = exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe",
                                          "menu3=Paint", "cmd3=mspaint.exe"});
    const QByteArray selection = exampleLines({"[Selection]", "0=*.txt", "1=*.bar *.mnu"});
    const auto menu = [this](const char* calculator, const char* command) {
        return exampleWithUser(exampleLines({"menu1=Clock", "cmd1=clock.exe", "menu2=Notes", "cmd2=notepad.exe"}) +
                               QByteArray("menu3=") + calculator + exampleEol() + "cmd3=" + command + exampleEol() +
                               exampleLines({"menu4=Paint", "cmd4=mspaint.exe"}));
    };
    const auto history = [this, &user, &selection](std::initializer_list<const char*> values) {
        QByteArray lines = exampleLines({"[Selection]"});
        int n = 0;
        for (const char* value : values)
            lines += QByteArray::number(n++) + "=" + value + exampleEol();
        return QByteArray(exampleWithUser(user)).replace(selection, lines);
    };
    struct Case {
        const char* what;
        const char *section, *name, *typed;
        QByteArray theirs;
        std::optional<Answer> answer; // none: no question
        const char* asked;
        QByteArray expected;
        const char *readName, *reads; // the exported key as the host reads it
        bool askedAtSave;             // the save after it asks again (their version was kept)
    };
    const Case cases[] = {
        {"an item put first: the command on its own item, no question", "user", "cmd2", "calc2.exe",
         menu("Calculator", "calc.exe"), std::nullopt, "", menu("Calculator", "calc2.exe"), "cmd3", "calc2.exe", false},
        {"their caption of the item, my command: both, no question", "user", "cmd2", "calc2.exe",
         menu("Calc", "calc.exe"), std::nullopt, "", menu("Calc", "calc2.exe"), "cmd3", "calc2.exe", false},
        {"both changed the command, Yes", "user", "cmd2", "calc2.exe", menu("Calculator", "calc64.exe"), Answer::Yes,
         "[user] Calculator", menu("Calculator", "calc2.exe"), "cmd3", "calc2.exe", false},
        {"both changed the command, No: asked again at the save", "user", "cmd2", "calc2.exe",
         menu("Calculator", "calc64.exe"), Answer::No, "[user] Calculator", menu("Calculator", "calc64.exe"), "cmd3",
         "calc64.exe", true},
        {"both changed the command, Cancel: nothing exported, asked again at the save", "user", "cmd2", "calc2.exe",
         menu("Calculator", "calc64.exe"), Answer::Cancel, "[user] Calculator", menu("Calculator", "calc64.exe"),
         "cmd3", "calc64.exe", true},
        {"a history value put first: the edit on its own entry", "Selection", "1", "*.cfg",
         history({"*.log", "*.txt", "*.bar *.mnu"}), std::nullopt, "", history({"*.log", "*.txt", "*.cfg"}), "2",
         "*.cfg", false},
        {"a history value put first and the edited one changed too, Yes: no other entry overwritten", "Selection",
         "1", "*.cfg", history({"*.log", "*.txt", "*.bar *.mnu *.ini"}), Answer::Yes, "[Selection]",
         history({"*.log", "*.txt", "*.cfg"}), "2", "*.cfg", false},
        {"a history value put first and the edited one changed too, No: asked again at the save", "Selection", "1",
         "*.cfg", history({"*.log", "*.txt", "*.bar *.mnu *.ini"}), Answer::No, "[Selection]",
         history({"*.log", "*.txt", "*.bar *.mnu *.ini"}), "2", "*.bar *.mnu *.ini", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(exampleWithUser(user));
        ASSERT_NE(w, nullptr);
        type(c.section, c.name, QString::fromUtf8(c.typed));
        put(QStringLiteral("TC\\wincmd.ini"), c.theirs);
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmImportExport"), [](QDialog& shown) {
            static_cast<tamrel::frmImportExport&>(shown).cmdOK_Click();
        });
        script.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& shown) {
            auto& dialog = static_cast<tamrel::frmSelectIniFile&>(shown);
            dialog.cboWincmd->setEditText(QStringLiteral("C:\\TC\\wincmd.ini"));
            dialog.cboWcxftp->setEditText(QStringLiteral("C:\\TC\\wcx_ftp.ini"));
            dialog.cmdOK_Click();
        });
        if (c.answer)
            script.expectMessage(QStringLiteral("changed (1):\r\n") + QString::fromUtf8(c.asked), *c.answer);
        w->mnuFileExport->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.messages().size(), c.answer ? 1U : 0U);
        EXPECT_EQ(wincmdOnDisk(), c.expected);
        EXPECT_EQ(hostReads(c.section, c.readName), c.reads);
        // The window shows the file, the edit still to save on its own entry.
        const pugi::xml_node edited = key(c.section, c.readName);
        ASSERT_TRUE(edited);
        EXPECT_EQ(at(edited, "pvalue"), c.typed);
        EXPECT_TRUE(w->mnuFileSave->isEnabled());
        if (QLatin1String(c.section) == QLatin1String("user")) {
            EXPECT_EQ(at(key("user", "menu1"), "pvalue"), "Clock");
            EXPECT_EQ(at(key("user", "cmd2"), "pvalue"), "notepad.exe");
            EXPECT_EQ(at(key("user", "cmd4"), "pvalue"), "mspaint.exe");
        } else {
            EXPECT_EQ(at(key("Selection", "0"), "pvalue"), "*.log");
            EXPECT_EQ(at(key("Selection", "1"), "pvalue"), "*.txt");
        }

        // The save after it writes the edit, asking only where their version stands.
        if (c.askedAtSave)
            script.expectMessage(QStringLiteral("changed (1):\r\n") + QString::fromUtf8(c.asked), Answer::Yes);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(wincmdOnDisk(), QByteArray(c.expected).replace(QByteArray(c.readName) + "=" + c.reads + eol,
                                                                 QByteArray(c.readName) + "=" + c.typed + eol));
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        EXPECT_EQ(hostReads(c.section, c.readName), c.typed);
        EXPECT_EQ(at(key(c.section, c.readName), "pvalue"), c.typed);
    }
}

// A key another program changes while the save's question is open is asked
// about in a question of its own, never decided by the first answer.
TEST_F(TamrelKeyEdits, AKeyChangedWhileTheQuestionIsOpenIsAskedAboutLater)
{
    const QByteArray original = wincmdOnDisk();
    const QByteArray eol = original.contains("\r\n") ? "\r\n" : "\n";
    const auto line = [&](const char* text) { return QByteArray(text) + eol; };
    const QByteArray first = QByteArray(original).replace(line("ButtonBar=1"), line("ButtonBar=11"));
    const QByteArray later = QByteArray(first).replace(line("DriveBar1=1"), line("DriveBar1=7"));
    ASSERT_NE(later, first);
    for (const Answer answer : {Answer::Yes, Answer::No}) {
        SCOPED_TRACE(answer == Answer::Yes ? "Yes" : "No");
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        select("Layout", "ButtonBar");
        w->mnuEditSetValue0->trigger();
        select("Layout", "DriveBar1");
        w->mnuEditSetValue0->trigger();
        put(QStringLiteral("TC\\wincmd.ini"), first);
        // Behind the first question another program writes DriveBar1.
        int shown = 0;
        WatchingResponder script{[&] {
            if (shown++ == 0)
                put(QStringLiteral("TC\\wincmd.ini"), later);
        }};
        script.expectMessage(QStringLiteral("(1):\r\n[Layout] ButtonBar: mine \"0\", the other program's \"11\""),
                             Answer::Yes);
        script.expectMessage(QStringLiteral("(1):\r\n[Layout] DriveBar1: mine \"0\", the other program's \"7\""), answer);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.messages().size(), 2U);
        const QByteArray saved = QByteArray(later)
                                     .replace(line("ButtonBar=11"), line("ButtonBar=0"))
                                     .replace(line("DriveBar1=7"), answer == Answer::Yes ? line("DriveBar1=0")
                                                                                         : line("DriveBar1=7"));
        EXPECT_EQ(wincmdOnDisk(), saved);
        EXPECT_EQ(at(key("Layout", "DriveBar1"), "pvalue"), answer == Answer::Yes ? "0" : "7");
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        // A second save of one more edit asks nothing.
        select("Layout", "StatusBar");
        w->mnuEditSetValue0->trigger();
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(script.messages().size(), 2U);
        EXPECT_EQ(wincmdOnDisk(), QByteArray(saved).replace(line("StatusBar=1"), line("StatusBar=0")));
    }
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

// The settings file found at start is checked as one the user names: told,
// and no key is ever written into it.
TEST_F(TamrelKeyEdits, AWrongFileFoundAtStartIsRefusedAndNothingIsWrittenIntoIt)
{
    ForEachWrongSettingsFileFoundAtStart(sandbox, [this](const QString& path) {
        {
            ScriptedResponder script;
            script.expectMessage(path + QStringLiteral("\r\n\r\nis not a settings file"), Answer::OK);
            start();
            EXPECT_EQ(script.pending(), 0);
        }
        ASSERT_NE(window(), nullptr);
        select("Layout", "ButtonBar");
        window()->mnuEditSetValue0->trigger();
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("no file is open for [Layout] ButtonBar"), Answer::OK);
            window()->mnuFileSave->trigger();
            EXPECT_EQ(script.pending(), 0);
        }
        stop();
    });
}

// A settings file of NUL bytes, as a crash or a full disk leaves it (alone,
// or after the text), is no empty file: refused at start with the reason,
// and no save appends a section after the zeros.
TEST_F(TamrelKeyEdits, ASettingsFileOfNulBytesIsRefusedAndNothingIsWrittenAfterThem)
{
    for (const QByteArray& bytes : {QByteArray(4096, '\0'), QByteArray("[Layout]\r\nButtonBar=1\r\n") + QByteArray(4096, '\0')}) {
        SCOPED_TRACE(bytes.startsWith('\0') ? "zeros" : "zeros after the text");
        sandbox.writeFile(QStringLiteral("c/TC/wincmd.ini"), bytes);
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("C:\\TC\\wincmd.ini\r\n\r\nis not a settings file"), Answer::OK);
            start();
            EXPECT_EQ(script.pending(), 0);
            ASSERT_EQ(script.messages().size(), 1u);
            EXPECT_TRUE(script.messages().front().text.contains(QStringLiteral("holds NUL bytes")))
                << script.messages().front().text.toStdString();
        }
        ASSERT_NE(window(), nullptr);
        select("Layout", "ButtonBar");
        window()->mnuEditSetValue0->trigger();
        {
            ScriptedResponder script;
            script.expectMessage(QStringLiteral("no file is open for [Layout] ButtonBar"), Answer::OK);
            window()->mnuFileSave->trigger();
            EXPECT_EQ(script.pending(), 0);
        }
        stop();
        EXPECT_EQ(wincmdOnDisk(), bytes);
    }
}

} // namespace

// The keys of a numbered list (the start menu, a history) are entries of it:
// the user edits a key, another program moves, adds or changes entries, and
// the save keeps both sides' changes where they touch different entries; an
// entry both changed is asked about by its caption, and the answer covers it
// alone. A second save after the answer asks nothing and writes its edit.
TEST_F(TamrelKeyEdits, ANumberedListMergesTheUsersKeysAndAnotherProgramsEntries)
{
    const QByteArray original = wincmdOnDisk();
    const QByteArray eol = original.contains("\r\n") ? "\r\n" : "\n";
    const auto lines = [this](std::initializer_list<const char*> list) { return exampleLines(list); };
    const auto withUser = [this](const QByteArray& user) { return exampleWithUser(user); };
    const QByteArray user = lines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe",
                                   "menu3=Paint", "cmd3=mspaint.exe"});
    struct Case {
        const char* what;
        const char *section, *name, *typed;  // the user's edit; no text: the key deleted
        QByteArray theirs;                    // the file the other program left
        std::optional<Answer> answer;         // none: no question
        const char* asked;                    // what the question names
        QByteArray expected;
    };
    const QByteArray inserted = withUser(lines({"menu1=Clock", "cmd1=clock.exe", "menu2=Notes", "cmd2=notepad.exe",
                                                "menu3=Calculator", "cmd3=calc.exe", "menu4=Paint", "cmd4=mspaint.exe"}));
    const QByteArray bothChanged = withUser(lines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator",
                                                   "cmd2=calc64.exe", "menu3=Paint", "cmd3=mspaint.exe",
                                                   "menu4=Clock", "cmd4=clock.exe"}));
    const QByteArray selection = "[Selection]" + eol + "0=*.txt" + eol + "1=*.bar *.mnu" + eol;
    ASSERT_TRUE(original.contains(selection));
    const QByteArray appended = withUser(user + lines({"menu4=Clock", "cmd4=clock.exe"}));
    const QByteArray selectionRemoved =
        QByteArray(withUser(user)).replace(selection, "[Selection]" + eol + "0=*.bar *.mnu" + eol);
    const Case cases[] = {
        {"the entry before the edited one removed: the edit moves up with its entry", "Selection", "1", "*.cfg",
         selectionRemoved, std::nullopt, "", QByteArray(selectionRemoved).replace("0=*.bar *.mnu", "0=*.cfg")},
        {"a deleted caption leaves the entries after it unread: the keys go as keys", "user", "menu2", nullptr,
         appended, std::nullopt, "", QByteArray(appended).replace("menu2=Calculator" + eol, "")},
        {"an entry put first: the edit follows its entry", "user", "cmd2", "calc2.exe", inserted, std::nullopt, "",
         QByteArray(inserted).replace("cmd3=calc.exe", "cmd3=calc2.exe")},
        {"both changed the entry, Yes", "user", "cmd2", "calc2.exe", bothChanged, Answer::Yes, "Calculator",
         QByteArray(bothChanged).replace("cmd2=calc64.exe", "cmd2=calc2.exe")},
        {"both changed the entry, No", "user", "cmd2", "calc2.exe", bothChanged, Answer::No, "Calculator",
         bothChanged},
        {"a history value put first", "Selection", "1", "*.cfg",
         QByteArray(withUser(user)).replace(selection, "[Selection]" + eol + "0=*.log" + eol + "1=*.txt" + eol +
                                                           "2=*.bar *.mnu" + eol),
         std::nullopt, "",
         QByteArray(withUser(user)).replace(selection, "[Selection]" + eol + "0=*.log" + eol + "1=*.txt" + eol +
                                                           "2=*.cfg" + eol)},
    };
    ScriptedResponder script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(withUser(user));
        ASSERT_NE(w, nullptr);
        typeOrDelete(c.section, c.name, c.typed);
        put(QStringLiteral("TC\\wincmd.ini"), c.theirs);
        if (c.answer)
            script.expectMessage(QStringLiteral("changed (1):\r\n[user] ") + QString::fromUtf8(c.asked), *c.answer);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(wincmdOnDisk(), c.expected);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        // The window shows the merged list: its keys renumbered, the new one there.
        EXPECT_EQ(at(key("user", "menu1"), "pvalue"), c.theirs.contains("menu1=Clock") ? "Clock" : "Notes");
        EXPECT_EQ(bool(key("user", "cmd4")), c.expected.contains("cmd4=clock.exe") || c.expected.contains("cmd4=mspaint.exe"));
        // A key the merge left out of the file is no row either (the edited entry moved on).
        if (c.typed)
            EXPECT_EQ(bool(key(c.section, c.name)), hostReads(c.section, c.name) != QLatin1String("\n")) << c.name;
        // Another edit of the list saves without a question.
        type("user", "menu1", QStringLiteral("First"));
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        const QByteArray firstCaption = c.expected.mid(c.expected.indexOf("menu1="), c.expected.indexOf(eol, c.expected.indexOf("menu1=")) - c.expected.indexOf("menu1="));
        EXPECT_EQ(wincmdOnDisk(), QByteArray(c.expected).replace(firstCaption, "menu1=First"));
    }
}

// Tamrel edits keys where they stand: an item whose caption and command the
// user rewrote is still that item, not one removed and another added, so
// another program's change of its other field and its move both stay, unasked.
TEST_F(TamrelKeyEdits, AnItemTheUserRewroteIsStillItsEntry)
{
    const QByteArray user = exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe",
                                          "menu3=Paint", "cmd3=mspaint.exe"});
    tamrel::frmMain* w = restartOn(exampleWithUser(user));
    ASSERT_NE(w, nullptr);
    type("user", "menu2", QStringLiteral("Paint Shop"));
    type("user", "cmd2", QStringLiteral("pshop.exe"));
    const auto theirs = [this](const char* caption, const char* command) {
        return exampleWithUser(exampleLines({"menu1=Clock", "cmd1=clock.exe", "menu2=Notes", "cmd2=notepad.exe"}) +
                               QByteArray("menu3=") + caption + exampleEol() + "cmd3=" + command + exampleEol() +
                               exampleLines({"iconic3=1", "menu4=Paint", "cmd4=mspaint.exe"}));
    };
    put(QStringLiteral("TC\\wincmd.ini"), theirs("Calculator", "calc.exe"));
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), theirs("Paint Shop", "pshop.exe"));
    EXPECT_EQ(hostReads("user", "iconic3"), "1");
    EXPECT_FALSE(w->mnuFileSave->isEnabled());
    EXPECT_EQ(at(key("user", "menu3"), "pvalue"), "Paint Shop");
    EXPECT_EQ(at(key("user", "iconic3"), "pvalue"), "1");
    // The next edit of the list saves without a question.
    type("user", "menu1", QStringLiteral("Timer"));
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), QByteArray(theirs("Paint Shop", "pshop.exe")).replace("menu1=Clock", "menu1=Timer"));
}

// After a save, whatever the answer, the entire-file categories are the
// file's sections as they are now: a section another program added shows,
// one it removed leaves, and keys it added or removed come and go; the
// category the user looks at stays shown with the new keys.
TEST_F(TamrelKeyEdits, AfterASaveTheEntireFileCategoriesAreTheFilesSections)
{
    const QByteArray original = wincmdOnDisk();
    const QByteArray eol = original.contains("\r\n") ? "\r\n" : "\n";
    QByteArray theirs = original;
    theirs.replace("[SearchText]" + eol + "0=TODO" + eol, "")
        .replace("1=*.bar *.mnu" + eol, "1=*.bar *.mnu" + eol + "2=*.doc" + eol)
        .replace("1=Archive 2026" + eol, "");
    theirs += "[Added]" + eol + "fresh=1" + eol;
    ASSERT_FALSE(theirs.contains("[SearchText]"));
    ASSERT_FALSE(theirs.contains("Archive 2026"));
    const auto categories = [&] {
        QStringList titles;
        for (const platform::ui::Node& n : window()->TreeView1->nodes())
            if (n->key().startsWith(QLatin1Char('c')))
                titles << n->text();
        return titles;
    };
    ScriptedResponder script;
    for (const Answer answer : {Answer::Yes, Answer::Cancel}) {
        SCOPED_TRACE(answer == Answer::Yes ? "no question" : "Cancel");
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(categories().contains(QStringLiteral("SearchText")));
        ASSERT_FALSE(categories().contains(QStringLiteral("Added")));
        select("Layout", "ButtonBar");
        w->mnuEditSetValue0->trigger();
        // The user looks at the history another program adds to.
        const pugi::xml_node shown = key("Selection", "0").parent();
        w->SelectTreeNode(w->TreeView1->node(at(shown, "pid")));
        ASSERT_EQ(rows(), (QStringList{QStringLiteral(".."), QStringLiteral("0"), QStringLiteral("1")}));
        QByteArray file = theirs;
        if (answer == Answer::Cancel) {
            file.replace("ButtonBar=1" + eol, "ButtonBar=11" + eol);
            script.expectMessage(QStringLiteral("was changed by another program"), answer);
        }
        put(QStringLiteral("TC\\wincmd.ini"), file);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(w->mnuFileSave->isEnabled(), answer == Answer::Cancel);
        EXPECT_TRUE(categories().contains(QStringLiteral("Added")));
        EXPECT_FALSE(categories().contains(QStringLiteral("SearchText")));
        EXPECT_EQ(at(key("Added", "fresh"), "pvalue"), "1");
        EXPECT_FALSE(key("SearchText", "0"));
        EXPECT_FALSE(key("MkDirHistory", "1"));
        EXPECT_EQ(at(key("Selection", "2"), "pvalue"), "*.doc");
        ASSERT_TRUE(w->TreeView1->selectedItem());
        EXPECT_EQ(w->TreeView1->selectedItem()->key(), at(shown, "pid"));
        EXPECT_EQ(rows(), (QStringList{QStringLiteral(".."), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2")}));
        // The described category keeps its keys, the edit among them.
        EXPECT_EQ(at(key("Layout", "ButtonBar"), "pvalue"), "0");
    }
}


// A settings file another program deleted or emptied since it was read: OK
// at the question writes the document whole, every key the window shows as
// the file held it, the user's edits among them, not the edited keys alone.
TEST_F(TamrelKeyEdits, AFileAnotherProgramDeletedIsWrittenWholeFromTheDocument)
{
    const QByteArray original = wincmdOnDisk();
    const QByteArray eol = original.contains("\r\n") ? "\r\n" : "\n";
    // What the host reads of every section, read from a copy of the file with the edits.
    QByteArray edited = QByteArray(original)
                            .replace("ButtonBar=1" + eol, "ButtonBar=0" + eol)
                            .replace("cmd3=calc.exe" + eol, "cmd3=calc2.exe" + eol);
    put(QStringLiteral("TC\\expected.ini"), edited);
    const QString expectedPath = QStringLiteral("C:\\TC\\expected.ini");
    const QString path = QStringLiteral("C:\\TC\\wincmd.ini");
    struct Case {
        const char* what;
        bool deleted; // else emptied
        const char* asked;
    };
    const Case cases[] = {{"deleted", true, "was deleted by another program"}, {"emptied", false, "was emptied by another program"}};
    ScriptedResponder script;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        type("Layout", "ButtonBar", QStringLiteral("0"));
        type("user", "cmd3", QStringLiteral("calc2.exe"));
        if (c.deleted)
            ASSERT_TRUE(QFile::remove(sandbox.path(QStringLiteral("c/TC/wincmd.ini"))));
        else
            put(QStringLiteral("TC\\wincmd.ini"), QByteArray());
        script.expectMessage(QString::fromUtf8(c.asked), Answer::OK);
        w->mnuFileSave->trigger();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        const QStringList sections = platform::profile::readSectionNames(65536, expectedPath).split(QLatin1Char('\0'), Qt::SkipEmptyParts);
        ASSERT_GT(sections.size(), 10);
        for (const QString& section : sections)
            EXPECT_EQ(platform::profile::readSectionLines(section, path),
                      platform::profile::readSectionLines(section, expectedPath))
                << section.toStdString();
    }
}

// Cancel keeps the edit of a list entry on its entry: the window shows the
// file as it is and the edit, a value or a deletion, on the entry it was
// made on wherever another program moved it; the next save asks the same
// question and Yes writes the edit there.
TEST_F(TamrelKeyEdits, AfterCancelTheListEditStaysOnItsEntry)
{
    const QByteArray eol = exampleEol();
    const QByteArray selection = exampleLines({"[Selection]", "0=*.txt", "1=*.bar *.mnu"});
    const QByteArray user = exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe"});
    // Another program puts an entry first and changes the edited one.
    const QByteArray theirsMenu = exampleWithUser(exampleLines(
        {"menu1=Clock", "cmd1=clock.exe", "menu2=Notes", "cmd2=notepad.exe", "menu3=Calculator", "cmd3=calc64.exe"}));
    const QByteArray theirsHistory = QByteArray(exampleWithUser(user))
                                         .replace(selection, exampleLines({"[Selection]", "0=*.log", "1=*.txt", "2=*.bar *.mnu *.ini"}));
    // A tab opened first, the user's tab's options changed.
    const QByteArray theirsTabs =
        QByteArray(exampleWithUser(user))
            .replace(exampleLines({"[LeftTabs]", "0_path=C:\\Projects\\", "0_options=1|0|0|0|0|0|0", "ActiveTab=1"}),
                     exampleLines({"[LeftTabs]", "0_path=C:\\New\\", "1_path=C:\\Projects\\",
                                   "1_options=1|0|0|0|0|0|1", "ActiveTab=2"}));
    struct Case {
        const char* what;
        const char *section, *name, *typed; // no text: the key deleted
        QByteArray theirs;
        const char* asked;
        const char* movedTo; // the edited key's name in the file now
        std::vector<std::pair<const char*, const char*>> shown; // other keys as the window shows them after Cancel
        QByteArray expected; // after Yes at the next save
    };
    const Case cases[] = {
        {"a command typed", "user", "cmd2", "calc2.exe", theirsMenu, "[user] Calculator", "cmd3",
         {{"menu1", "Clock"}, {"cmd2", "notepad.exe"}, {"menu3", "Calculator"}},
         QByteArray(theirsMenu).replace("cmd3=calc64.exe", "cmd3=calc2.exe")},
        {"a command deleted", "user", "cmd2", nullptr, theirsMenu, "[user] Calculator", "cmd3",
         {{"menu1", "Clock"}, {"cmd2", "notepad.exe"}, {"menu3", "Calculator"}},
         QByteArray(theirsMenu).replace("cmd3=calc64.exe" + eol, "")},
        {"a history entry deleted", "Selection", "1", nullptr, theirsHistory, "[Selection]", "2",
         {{"0", "*.log"}, {"1", "*.txt"}},
         QByteArray(theirsHistory).replace("2=*.bar *.mnu *.ini" + eol, "")},
        {"a tab's options typed", "LeftTabs", "0_options", "1|0|0|0|0|0|2", theirsTabs, "[LeftTabs]", "1_options",
         {{"0_path", "C:\\New\\"}, {"1_path", "C:\\Projects\\"}},
         QByteArray(theirsTabs).replace("1_options=1|0|0|0|0|0|1", "1_options=1|0|0|0|0|0|2")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(exampleWithUser(user));
        ASSERT_NE(w, nullptr);
        typeOrDelete(c.section, c.name, c.typed);
        const QString state = at(key(c.section, c.name), "pcstate");
        const QString value = at(key(c.section, c.name), "pvalue");
        put(QStringLiteral("TC\\wincmd.ini"), c.theirs);
        saveAnswering(QStringLiteral("changed (1):\r\n") + QString::fromUtf8(c.asked), Answer::Cancel);
        EXPECT_EQ(wincmdOnDisk(), c.theirs);
        ASSERT_TRUE(w->mnuFileSave->isEnabled());
        // The list view: the edit on its entry's key, every other key as the file holds it, in the file's order.
        const pugi::xml_node edited = key(c.section, c.movedTo);
        ASSERT_TRUE(edited);
        EXPECT_EQ(at(edited, "pcstate"), state);
        EXPECT_EQ(at(edited, "pvalue"), value);
        const platform::ui::Item row = w->ListView1->item(at(edited, "pid"));
        ASSERT_TRUE(row);
        EXPECT_EQ(row->text(), c.movedTo);
        EXPECT_EQ(row->subItem(1), value);
        for (const auto& [name, shownValue] : c.shown) {
            EXPECT_EQ(at(key(c.section, name), "pvalue"), shownValue) << name;
            EXPECT_FALSE(window()->Document().HasAttribute(key(c.section, name), QStringLiteral("pchanged"))) << name;
            ASSERT_TRUE(w->ListView1->item(at(key(c.section, name), "pid"))) << name;
            EXPECT_EQ(w->ListView1->item(at(key(c.section, name), "pid"))->subItem(1), shownValue) << name;
        }
        QStringList inFileOrder;
        for (const QString& line : platform::profile::readSectionLines(QString::fromUtf8(c.section), QStringLiteral("C:\\TC\\wincmd.ini")))
            inFileOrder << line.left(line.indexOf(QLatin1Char('=')));
        QStringList listed = rows();
        listed.removeAll(QStringLiteral(".."));
        EXPECT_EQ(listed, inFileOrder);

        saveAnswering(QStringLiteral("changed (1):\r\n") + QString::fromUtf8(c.asked), Answer::Yes);
        EXPECT_EQ(wincmdOnDisk(), c.expected);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        EXPECT_EQ(hostReads(c.section, c.movedTo), c.typed ? QString::fromUtf8(c.typed) : QStringLiteral("\n"));
        for (const auto& [name, shownValue] : c.shown)
            EXPECT_EQ(at(key(c.section, name), "pvalue"), shownValue) << name;
        // A save after it asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected);
    }
}

// A key of a numbered list is a field of its entry for the window's whole
// life: another program that moves entries and renumbers the list leaves
// each edit, deletion, comment, undo and redo on the entry it was made on,
// and the list the host reads stays numbered from its first number.
TEST_F(TamrelKeyEdits, ListEditsStayOnTheirEntriesThroughSavesUndoAndRedo)
{
    const QByteArray eol = exampleEol();
    const QByteArray user = exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe",
                                          "menu3=Paint", "cmd3=mspaint.exe"});
    const QByteArray clockFirst = exampleWithUser(exampleLines({"menu1=Clock", "cmd1=clock.exe", "menu2=Notes",
                                                                "cmd2=notepad.exe", "menu3=Calculator", "cmd3=calc.exe",
                                                                "menu4=Paint", "cmd4=mspaint.exe"}));
    const QByteArray history = exampleLines({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Projects\\", "2=C:\\"});
    const QByteArray selection = exampleLines({"[Selection]", "0=*.txt", "1=*.bar *.mnu"});
    const auto withHistory = [&](const QByteArray& file, std::initializer_list<const char*> lines) {
        return QByteArray(file).replace(history, exampleLines(lines));
    };
    const QByteArray original = exampleWithUser(user);
    ASSERT_TRUE(original.contains(history));
    ASSERT_TRUE(original.contains(selection));
    enum class Edit { Type, Delete, Comment };
    struct Case {
        const char* what;
        const char *section, *name;
        Edit edit;
        const char* typed;
        QByteArray theirs;
        QByteArray expected;
        bool undoable = false; // the entry is still in the list: Undo and Redo reach it
        QByteArray undone{};   // the file after Undo and Save, when not the other program's (a key put back goes last)
    };
    const Case cases[] = {
        {"a history entry deleted that another program moved first", "LeftHistory", "1", Edit::Delete, nullptr,
         withHistory(original, {"[LeftHistory]", "0=C:\\Projects\\", "1=C:\\Projects\\src\\", "2=C:\\"}),
         withHistory(original, {"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\"})},
        {"a middle history entry deleted, another put one first", "LeftHistory", "1", Edit::Delete, nullptr,
         withHistory(original, {"[LeftHistory]", "0=D:\\", "1=C:\\Projects\\src\\", "2=C:\\Projects\\", "3=C:\\"}),
         withHistory(original, {"[LeftHistory]", "0=D:\\", "1=C:\\Projects\\src\\", "2=C:\\"})},
        {"a middle history entry deleted, nobody else", "LeftHistory", "1", Edit::Delete, nullptr, original,
         withHistory(original, {"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\"})},
        {"the first selection deleted, another put one first", "Selection", "0", Edit::Delete, nullptr,
         QByteArray(original).replace(selection, exampleLines({"[Selection]", "0=*.log", "1=*.txt", "2=*.bar *.mnu"})),
         QByteArray(original).replace(selection, exampleLines({"[Selection]", "0=*.log", "1=*.bar *.mnu"}))},
        {"the last item's caption deleted, another put an item first", "user", "menu3", Edit::Delete, nullptr,
         clockFirst, QByteArray(clockFirst).replace("menu4=Paint" + eol, "")},
        {"the last item's command commented, another put an item first", "user", "cmd3", Edit::Comment, nullptr,
         clockFirst, QByteArray(clockFirst).replace("cmd4=mspaint.exe" + eol, ",cmd4=mspaint.exe" + eol), true},
        {"a command typed, another put an item first", "user", "cmd2", Edit::Type, "calc2.exe", clockFirst,
         QByteArray(clockFirst).replace("cmd3=calc.exe", "cmd3=calc2.exe"), true},
        // A key switched off goes with its item: never a line on another item's number.
        {"a command commented of an item another program removed", "user", "cmd2", Edit::Comment, nullptr,
         exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Paint", "cmd2=mspaint.exe"})),
         exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Paint", "cmd2=mspaint.exe"}))},
        // The deleted key's row follows its item, and stays for its undo through a save that changes nothing.
        {"a command deleted, another put an item first", "user", "cmd2", Edit::Delete, nullptr, clockFirst,
         QByteArray(clockFirst).replace("cmd3=calc.exe" + eol, ""), true,
         QByteArray(clockFirst).replace("cmd3=calc.exe" + eol, "").replace("cmd4=mspaint.exe" + eol, "cmd4=mspaint.exe" + eol + "cmd3=calc.exe" + eol)},
        {"a command deleted, nobody else", "user", "cmd2", Edit::Delete, nullptr, original,
         QByteArray(original).replace("cmd2=calc.exe" + eol, ""), true,
         QByteArray(original).replace("cmd2=calc.exe" + eol, "").replace("cmd3=mspaint.exe" + eol, "cmd3=mspaint.exe" + eol + "cmd2=calc.exe" + eol)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        switch (c.edit) {
        case Edit::Type:
            type(c.section, c.name, QString::fromUtf8(c.typed));
            break;
        case Edit::Delete:
            select(c.section, c.name);
            w->mnuEditDelete->trigger();
            break;
        case Edit::Comment:
            select(c.section, c.name);
            w->mnuEditComment->trigger();
            break;
        }
        put(QStringLiteral("TC\\wincmd.ini"), c.theirs);
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        // A second save asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected);
        // Undo takes the edit back on its entry, wherever the save left it;
        // Redo makes it again. An entry the save removed is gone, and so is its undo.
        ASSERT_EQ(w->mnuEditUndo->isEnabled(), c.undoable);
        if (!c.undoable)
            continue;
        w->mnuEditUndo->trigger();
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.undone.isEmpty() ? c.theirs : c.undone);
        w->mnuEditRedo->trigger();
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected);
    }
}

// A key switched off stays on its item's number as the merge writes it:
// the answer that keeps an item the other program removed puts it back in
// front, and the switched-off line moves with its item, not onto another.
TEST_F(TamrelKeyEdits, ASwitchedOffKeyFollowsItsItemWhenTheAnswerKeepsAnItemBeforeIt)
{
    tamrel::frmMain* w = restartOn(exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator",
                                                                 "cmd2=calc.exe", "menu3=Paint", "cmd3=mspaint.exe"})));
    ASSERT_NE(w, nullptr);
    select("user", "cmd3");
    w->mnuEditComment->trigger();
    type("user", "cmd1", QStringLiteral("notepad2.exe"));
    put(QStringLiteral("TC\\wincmd.ini"),
        exampleWithUser(exampleLines({"menu1=Calculator", "cmd1=calc.exe", "menu2=Paint", "cmd2=mspaint.exe"})));
    saveAnswering(QStringLiteral("[user] Notes"), Answer::Yes);
    const QByteArray written = wincmdOnDisk();
    EXPECT_TRUE(written.contains(exampleLines({"[user]", "menu1=Notes", "cmd1=notepad2.exe", "menu2=Calculator",
                                               "cmd2=calc.exe", "menu3=Paint", ",cmd3=mspaint.exe", "[DirMenu]"})))
        << written.constData();
    // A second save asks nothing and writes nothing.
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), written);
}

// The other program's own switched-off line goes with its item too: the
// answer puts Notes back in front, and the user's switched-off line of Paint
// moves onto Paint's number, where the other program had Clock's line.
TEST_F(TamrelKeyEdits, ASwitchedOffKeyMovedWithItsItemReplacesNoOtherLine)
{
    tamrel::frmMain* w = restartOn(exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator",
                                                                 "cmd2=calc.exe", "menu3=Paint", "cmd3=mspaint.exe"})));
    ASSERT_NE(w, nullptr);
    select("user", "cmd3");
    w->mnuEditComment->trigger();
    type("user", "cmd1", QStringLiteral("notepad2.exe"));
    put(QStringLiteral("TC\\wincmd.ini"),
        exampleWithUser(exampleLines({"menu1=Calculator", "cmd1=calc.exe", "menu2=Paint", "cmd2=mspaint.exe", "menu3=Clock",
                                      ",cmd3=clock.exe"})));
    saveAnswering(QStringLiteral("[user] Notes"), Answer::Yes);
    const QByteArray written = wincmdOnDisk();
    for (const char* line : {"menu1=Notes", "cmd1=notepad2.exe", "menu2=Calculator", "cmd2=calc.exe", "menu3=Paint",
                             ",cmd3=mspaint.exe", "menu4=Clock", ",cmd4=clock.exe"})
        EXPECT_TRUE(written.contains(exampleLines({line}))) << line << "\n" << written.constData();
    // A second save asks nothing and writes nothing.
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), written);
}

// Paint's command is switched off as read; the user edits Notes, the other
// program removes Notes and changes Paint's switched-off command. Yes keeps
// Notes in front and Paint's line moves back onto its number: with the other
// program's value, which the user never touched; Cancel writes nothing.
TEST_F(TamrelKeyEdits, ASwitchedOffKeyMovedWithItsItemKeepsTheOtherProgramsValue)
{
    const QByteArray original = exampleWithUser(
        exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe", "menu3=Paint", ",cmd3=mspaint.exe"}));
    const QByteArray theirs =
        exampleWithUser(exampleLines({"menu1=Calculator", "cmd1=calc.exe", "menu2=Paint", ",cmd2=paint2.exe"}));
    for (const Answer answer : {Answer::Yes, Answer::Cancel}) {
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        type("user", "cmd1", QStringLiteral("notepad2.exe"));
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        saveAnswering(QStringLiteral("[user] Notes"), answer);
        const QByteArray written = wincmdOnDisk();
        if (answer == Answer::Cancel) {
            EXPECT_EQ(written, theirs) << written.constData();
            continue;
        }
        EXPECT_TRUE(written.contains(exampleLines({"[user]", "menu1=Notes", "cmd1=notepad2.exe", "menu2=Calculator", "cmd2=calc.exe",
                                                   "menu3=Paint", ",cmd3=paint2.exe", "[DirMenu]"})))
            << written.constData();
        // A second save asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), written);
    }
}

// The user renames Calculator and edits Notes; the other program removes
// Notes and switches off Calculator's command. Yes keeps Notes in front: the
// other program's switched-off line, whose item no longer reads as it had it,
// goes with Calculator and not onto Notes' number.
TEST_F(TamrelKeyEdits, TheOtherProgramsSwitchedOffLineOfAnItemTheUserRenamedFollowsIt)
{
    tamrel::frmMain* w = restartOn(exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator",
                                                                 "cmd2=calc.exe", "menu3=Paint", "cmd3=mspaint.exe"})));
    ASSERT_NE(w, nullptr);
    type("user", "menu2", QStringLiteral("Abacus"));
    type("user", "cmd1", QStringLiteral("notepad2.exe"));
    put(QStringLiteral("TC\\wincmd.ini"),
        exampleWithUser(exampleLines({"menu1=Calculator", ",cmd1=calc.exe", "menu2=Paint", "cmd2=mspaint.exe"})));
    saveAnswering(QStringLiteral("[user] Notes"), Answer::Yes);
    const QByteArray written = wincmdOnDisk();
    for (const char* line : {"menu1=Notes", "cmd1=notepad2.exe", "menu2=Abacus", ",cmd2=calc.exe", "menu3=Paint", "cmd3=mspaint.exe"})
        EXPECT_TRUE(written.contains(exampleLines({line}))) << line << "\n" << written.constData();
    EXPECT_FALSE(written.contains(exampleLines({",cmd1=calc.exe"}))) << written.constData();
    // A second save asks nothing and writes nothing.
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), written);
}

// The user deletes Paint, the last item, and edits Notes; the other program
// removes Notes and switches off Paint's command, which agrees with the
// deletion. Yes keeps Notes in front: the other program's switched-off line
// of Paint goes past the list, not onto Calculator's number.
TEST_F(TamrelKeyEdits, TheOtherProgramsSwitchedOffLineOfAnItemTheMergeTookOutGoesPastTheList)
{
    tamrel::frmMain* w = restartOn(exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator",
                                                                 "cmd2=calc.exe", "menu3=Paint", "cmd3=mspaint.exe"})));
    ASSERT_NE(w, nullptr);
    select("user", "cmd3");
    w->mnuEditDelete->trigger();
    select("user", "menu3");
    w->mnuEditDelete->trigger();
    type("user", "cmd1", QStringLiteral("notepad2.exe"));
    put(QStringLiteral("TC\\wincmd.ini"),
        exampleWithUser(exampleLines({"menu1=Calculator", "cmd1=calc.exe", "menu2=Paint", ",cmd2=mspaint.exe"})));
    saveAnswering(QStringLiteral("[user] Notes"), Answer::Yes);
    const QByteArray written = wincmdOnDisk();
    EXPECT_TRUE(written.contains(exampleLines({"[user]", "menu1=Notes", "cmd1=notepad2.exe", "menu2=Calculator", "cmd2=calc.exe"})))
        << written.constData();
    EXPECT_TRUE(written.contains(exampleLines({",cmd3=mspaint.exe"}))) << written.constData();
    EXPECT_FALSE(written.contains(exampleLines({",cmd2=mspaint.exe"}))) << written.constData();
    EXPECT_FALSE(written.contains(exampleLines({"menu3=Paint"}))) << written.constData();
    // A second save asks nothing and writes nothing.
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), written);
}

// A history whose file holds keys past a switched-off entry: deleting its
// first entry (the other program leaving the list alone or swapping its
// entries) closes the list up from key 0, the keys past it as they were.
TEST_F(TamrelKeyEdits, AHistoryWithKeysPastASwitchedOffEntryClosesUpOverADeletion)
{
    const QByteArray original =
        exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Projects\\", ",2=C:\\", "3=D:\\"});
    const QByteArray expected = exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\", ",2=C:\\", "3=D:\\"});
    const QByteArray theirsList[] = {
        original, exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\", "1=C:\\Projects\\src\\", ",2=C:\\", "3=D:\\"})};
    for (const QByteArray& theirs : theirsList) {
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        select("LeftHistory", "0");
        w->mnuEditDelete->trigger();
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), expected) << wincmdOnDisk().constData();
        EXPECT_EQ(hostReads("LeftHistory", "0"), QStringLiteral("C:\\Projects\\"));
        // A second save asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), expected);
    }
}

// The user switches off the last history entry and deletes the first: the
// list closes up from key 0, the switched-off line past it.
TEST_F(TamrelKeyEdits, AHistoryClosesUpOverADeletionBesideItsLastEntrySwitchedOff)
{
    tamrel::frmMain* w = restartOn(exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Projects\\", "2=C:\\"}));
    ASSERT_NE(w, nullptr);
    select("LeftHistory", "2");
    w->mnuEditComment->trigger();
    select("LeftHistory", "0");
    w->mnuEditDelete->trigger();
    saveAnswering();
    const QByteArray expected = exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\", ",2=C:\\"});
    EXPECT_EQ(wincmdOnDisk(), expected) << wincmdOnDisk().constData();
    // A second save asks nothing and writes nothing.
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), expected);
}

// The user switches off a history entry in the middle (the host reads up to
// it) and deletes the first: the entries before it close up from key 0, the
// keys from the switched-off one on stay on their entries, also where the
// other program put an entry first.
TEST_F(TamrelKeyEdits, AHistoryClosesUpBeforeAnEntrySwitchedOffInTheMiddle)
{
    const QByteArray original =
        exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Projects\\", "2=C:\\", "3=D:\\"});
    struct Case {
        const char* what;
        QByteArray theirs, expected;
        const char* first; // the host's key 0 afterwards
    };
    const Case cases[] = {
        {"nobody else", original, exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\", "3=D:\\", ",2=C:\\"}), "C:\\Projects\\"},
        {"another put an entry first",
         exampleWithHistory({"[LeftHistory]", "0=E:\\", "1=C:\\Projects\\src\\", "2=C:\\Projects\\", "3=C:\\", "4=D:\\"}),
         exampleWithHistory({"[LeftHistory]", "0=E:\\", "1=C:\\Projects\\", "4=D:\\", ",3=C:\\"}), "E:\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        select("LeftHistory", "2");
        w->mnuEditComment->trigger();
        select("LeftHistory", "0");
        w->mnuEditDelete->trigger();
        put(QStringLiteral("TC\\wincmd.ini"), c.theirs);
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected) << wincmdOnDisk().constData();
        EXPECT_EQ(hostReads("LeftHistory", "0"), QString::fromUtf8(c.first));
        // Both edited entries left the list the host reads: their undo went with them.
        EXPECT_FALSE(w->mnuEditUndo->isEnabled());
        // A second save asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected);
    }
}

// The user switches off the last history entry while another program moves
// it first. Yes keeps it out of the list: its switched-off line goes past
// the list, on no other entry's number. No keeps the other program's entry:
// the user's switched-off copy of it goes too, and the window holds the
// entry once.
TEST_F(TamrelKeyEdits, ASwitchedOffLineOfAnEntryGoesWithTheAnswersVersionOfIt)
{
    const QByteArray theirs = exampleWithHistory({"[LeftHistory]", "0=C:\\", "1=C:\\Projects\\src\\", "2=C:\\Projects\\"});
    const struct {
        Answer answer;
        QByteArray expected;
    } cases[] = {
        {Answer::Yes, exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Projects\\", ",2=C:\\"})},
        {Answer::No, theirs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.answer));
        tamrel::frmMain* w = restartOn(exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Projects\\", "2=C:\\"}));
        ASSERT_NE(w, nullptr);
        select("LeftHistory", "2");
        w->mnuEditComment->trigger();
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        saveAnswering(QStringLiteral("[LeftHistory] C:\\"), c.answer);
        EXPECT_EQ(wincmdOnDisk(), c.expected) << wincmdOnDisk().constData();
        EXPECT_FALSE(key("LeftHistory", "3"));
        // A second save asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected);
    }
}

// The user switches Calculator's command off and saves; another program
// takes that switched-off line out. The switch's undo went with its line:
// Undo never makes a command line of a value nobody set.
TEST_F(TamrelKeyEdits, TheUndoOfASwitchedOffKeyGoesWithTheLineAnotherProgramTookOut)
{
    const QByteArray user = exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe"}));
    tamrel::frmMain* w = restartOn(user);
    ASSERT_NE(w, nullptr);
    select("user", "cmd2");
    w->mnuEditComment->trigger();
    saveAnswering();
    ASSERT_EQ(wincmdOnDisk(), QByteArray(user).replace("cmd2=calc.exe", ",cmd2=calc.exe"));
    const QByteArray theirs = exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator"}));
    put(QStringLiteral("TC\\wincmd.ini"), theirs);
    type("user", "menu1", QStringLiteral("Notes2"));
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), QByteArray(theirs).replace("menu1=Notes", "menu1=Notes2"));
    w->mnuEditUndo->trigger();
    EXPECT_FALSE(w->mnuEditUndo->isEnabled());
    if (w->mnuEditUndo->isEnabled())
        w->mnuEditUndo->trigger();
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), theirs) << wincmdOnDisk().constData();
}

// A key made with New Key in a list is its item's: its value saved while the
// other program put an item first lands on that item, and Undo after the
// save takes it out of the item again (the key had no value before).
TEST_F(TamrelKeyEdits, UndoOfANewListKeyAfterASaveTakesItsValueOut)
{
    const QByteArray clockFirst = exampleWithUser(exampleLines({"menu1=Clock", "cmd1=clock.exe", "menu2=Notes", "cmd2=notepad.exe",
                                                                "menu3=Calculator", "cmd3=calc.exe"}));
    tamrel::frmMain* w = restartOn(
        exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe"})));
    ASSERT_NE(w, nullptr);
    select("user", "menu2");
    ASSERT_NO_FATAL_FAILURE(newKeyTyped(QStringLiteral("param2"), QStringLiteral("param2=/s")));
    put(QStringLiteral("TC\\wincmd.ini"), clockFirst);
    saveAnswering();
    const QByteArray withParameters = QByteArray(clockFirst).replace("cmd3=calc.exe", "cmd3=calc.exe" + exampleEol() + "param3=/s");
    EXPECT_EQ(wincmdOnDisk(), withParameters);
    w->mnuEditUndo->trigger();
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), clockFirst);
    w->mnuEditRedo->trigger();
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), withParameters);
    // A second save asks nothing and writes nothing.
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), withParameters);
}

// A history entry the user put after the list with New Key closes up with
// the list over an entry the user deleted, alone or after one the other
// program put first: the host reads it, and so it is exported elsewhere.
TEST_F(TamrelKeyEdits, AHistoryEntryPutAfterTheListClosesUpOverADeletion)
{
    const QByteArray original = exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Projects\\", "2=C:\\"});
    struct Case {
        const char* what;
        QByteArray theirs, expected;
        const char* shownAt; // the window's key of the new entry afterwards
    };
    const Case cases[] = {
        {"nobody else", original, exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\", "2=D:\\"}), "2"},
        {"another put an entry first",
         exampleWithHistory({"[LeftHistory]", "0=E:\\", "1=C:\\Projects\\src\\", "2=C:\\Projects\\", "3=C:\\"}),
         exampleWithHistory({"[LeftHistory]", "0=E:\\", "1=C:\\Projects\\src\\", "2=C:\\", "3=D:\\"}), "3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        select("LeftHistory", "2");
        ASSERT_NO_FATAL_FAILURE(newKeyTyped(QStringLiteral("3"), QStringLiteral("3=D:\\")));
        select("LeftHistory", "1");
        w->mnuEditDelete->trigger();
        put(QStringLiteral("TC\\other.ini"), exampleLines({"[Configuration]", "UseLongNames=1"}));
        exportTo(QStringLiteral("C:\\TC\\other.ini"));
        EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/other.ini")),
                  exampleLines({"[Configuration]", "UseLongNames=1", "[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\", "2=D:\\"}));
        put(QStringLiteral("TC\\wincmd.ini"), c.theirs);
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected) << wincmdOnDisk().constData();
        EXPECT_EQ(at(key("LeftHistory", c.shownAt), "pvalue"), QStringLiteral("D:\\"));
        // A second save asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected);
    }
}

// An import that takes a history entry out (the other file lacks it): a
// save whose file could not be written leaves the deletion waiting, and the
// window does not show the entry back; the next save deletes it.
TEST_F(TamrelKeyEdits, AnEntryAnImportTookOutStaysOutAfterAFailedSave)
{
    const QByteArray selection = exampleLines({"[Selection]", "0=*.txt", "1=*.bar *.mnu"});
    const QByteArray original = wincmdOnDisk();
    ASSERT_TRUE(original.contains(selection));
    put(QStringLiteral("S\\wincmd.ini"), "[Selection]\r\n0=*.txt\r\n");
    tamrel::frmMain* w = restartOn(original);
    ASSERT_NE(w, nullptr);
    select("Selection", "0");
    ScriptedResponder script;
    importFrom(script, QStringLiteral("C:\\S\\wincmd.ini"), QString());
    EXPECT_FALSE(key("Selection", "1"));
    const QString host = sandbox.path(QStringLiteral("c/TC/wincmd.ini"));
    script.expectMessage(QStringLiteral("wincmd.ini"), Answer::OK);
    platform::failNextAtomicWriteOf(host, platform::WriteStep::Write);
    w->mnuFileSave->trigger();
    platform::failNextAtomicWriteOf(host, platform::WriteStep::None);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(wincmdOnDisk(), original);
    EXPECT_FALSE(key("Selection", "1"));
    saveAnswering();
    const QByteArray expected = QByteArray(original).replace(selection, exampleLines({"[Selection]", "0=*.txt"}));
    EXPECT_EQ(wincmdOnDisk(), expected) << wincmdOnDisk().constData();
    // A second save asks nothing and writes nothing.
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), expected);
}

// A history exported into another pair with an entry the user deleted is
// numbered there as the host reads it, closed up as a save writes it.
TEST_F(TamrelKeyEdits, AHistoryExportedElsewhereIsClosedUpOverADeletedEntry)
{
    tamrel::frmMain* w = restartOn(exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Projects\\", "2=C:\\"}));
    ASSERT_NE(w, nullptr);
    put(QStringLiteral("TC\\other.ini"), exampleLines({"[Configuration]", "UseLongNames=1"}));
    select("LeftHistory", "0");
    w->mnuEditDelete->trigger();
    exportTo(QStringLiteral("C:\\TC\\other.ini"));
    const auto reads = [](const char* name) {
        return platform::profile::readString(QStringLiteral("LeftHistory"), QString::fromUtf8(name), QStringLiteral("-"), 4096,
                                             QStringLiteral("C:\\TC\\other.ini"));
    };
    EXPECT_EQ(reads("0"), QStringLiteral("C:\\Projects\\"));
    EXPECT_EQ(reads("1"), QStringLiteral("C:\\"));
    EXPECT_EQ(reads("2"), QStringLiteral("-"));
    // The open file is saved the same way; a second save writes nothing.
    saveAnswering();
    const QByteArray expected = exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\", "1=C:\\"});
    EXPECT_EQ(wincmdOnDisk(), expected);
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), expected);
}

// An undo or redo record outlives no entry: the user's edit of an item the
// other program removed waits past the end of the list after Cancel; undone,
// the next save takes the item out, and its redo goes with it.
TEST_F(TamrelKeyEdits, ARedoGoesWithTheItemASaveTookOutAfterCancel)
{
    const QByteArray notesOnly = exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe"}));
    tamrel::frmMain* w = restartOn(exampleWithUser(exampleLines(
        {"menu1=Calculator", "cmd1=calc.exe", "menu2=Notes", "cmd2=notepad.exe", "menu3=Paint", "cmd3=mspaint.exe"})));
    ASSERT_NE(w, nullptr);
    type("user", "cmd1", QStringLiteral("calc2.exe"));
    put(QStringLiteral("TC\\wincmd.ini"), notesOnly);
    saveAnswering(QStringLiteral("[user] Calculator"), Answer::Cancel);
    EXPECT_EQ(wincmdOnDisk(), notesOnly);
    w->mnuEditUndo->trigger();
    w->mnuEditRedo->trigger();
    w->mnuEditUndo->trigger();
    ASSERT_TRUE(w->mnuEditRedo->isEnabled());
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), notesOnly);
    EXPECT_FALSE(w->mnuEditRedo->isEnabled());
    EXPECT_FALSE(w->mnuEditUndo->isEnabled());
    // Nothing of the item comes back on another number.
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), notesOnly);
}

// A caption deleted in the middle of the start menu leaves the items after
// it unread, so the list is saved key by key; a key edit there still belongs
// to its item. The other program removes Calculator while the user edits its
// command: a deletion agrees with the removal (nothing asked, Paint's command,
// now on Calculator's old number, untouched); a typed command is asked about
// as Calculator, and Yes keeps it on no other item's number.
TEST_F(TamrelKeyEdits, AKeyEditOfAnItemTheFileLostStaysThatItemsInAListSavedKeyByKey)
{
    const QByteArray eol = exampleEol();
    const QByteArray removed = exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Paint", "cmd2=mspaint.exe",
                                                             "menu3=Clock", "cmd3=clock.exe"}));
    const QByteArray gap = QByteArray(removed).replace("menu2=Paint" + eol, "");
    struct Case {
        const char* what;
        const char* typed; // none: deleted
        Answer answer;
        const char* asked;
        QByteArray expected;
    };
    const Case cases[] = {
        {"deleted", nullptr, Answer::Yes, "", gap},
        {"typed, Yes", "calc2.exe", Answer::Yes, "Calculator",
         QByteArray(gap).replace("cmd3=clock.exe" + eol, "cmd3=clock.exe" + eol + "cmd4=calc2.exe" + eol)},
        {"typed, No", "calc2.exe", Answer::No, "Calculator", gap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator",
                                                                     "cmd2=calc.exe", "menu3=Paint", "cmd3=mspaint.exe",
                                                                     "menu4=Clock", "cmd4=clock.exe"})));
        ASSERT_NE(w, nullptr);
        select("user", "menu3");
        w->mnuEditDelete->trigger();
        typeOrDelete("user", "cmd2", c.typed);
        put(QStringLiteral("TC\\wincmd.ini"), removed);
        saveAnswering(QString::fromUtf8(c.asked), c.answer);
        EXPECT_EQ(wincmdOnDisk(), c.expected) << wincmdOnDisk().constData();
        EXPECT_EQ(hostReads("user", "cmd2"), QStringLiteral("mspaint.exe"));
        // A second save asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected);
    }
}

// The user deletes the last item's caption (its command stays, unread) while
// the other program appends an item: the merged list is read to its end, the
// left command past it, not the new item behind a gap.
TEST_F(TamrelKeyEdits, AnItemAppendedBehindTheCaptionTheUserDeletedIsStillRead)
{
    const QByteArray eol = exampleEol();
    tamrel::frmMain* w = restartOn(exampleWithUser(exampleLines(
        {"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe", "menu3=Paint", "cmd3=mspaint.exe"})));
    ASSERT_NE(w, nullptr);
    select("user", "menu3");
    w->mnuEditDelete->trigger();
    put(QStringLiteral("TC\\wincmd.ini"),
        exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe",
                                      "menu3=Paint", "cmd3=mspaint.exe", "menu4=Clock", "cmd4=clock.exe"})));
    saveAnswering();
    const QByteArray expected = exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator",
                                                              "cmd2=calc.exe", "menu3=Clock", "cmd3=clock.exe",
                                                              "cmd4=mspaint.exe"}));
    EXPECT_EQ(wincmdOnDisk(), expected) << wincmdOnDisk().constData();
    // A second save asks nothing and writes nothing.
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), expected);
}

// Undo after a save that merged the other program's renumbering lands on
// the entry its edit was made on, also where the user's edits leave keys
// past the list (the last caption deleted) or the file holds a caption past
// a gap (saved key by key).
TEST_F(TamrelKeyEdits, UndoInAListWithKeysPastItsEndLandsOnItsEntry)
{
    const QByteArray eol = exampleEol();
    const QByteArray old = exampleLines({"menu9=Old", "cmd9=old.exe"});
    struct Case {
        const char* what;
        bool captionDeleted; // Paint's, the last
        QByteArray past;     // lines past the list in both versions
    };
    const Case cases[] = {{"the last caption deleted", true, {}}, {"a caption past a gap", false, old}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray clockFirst =
            exampleWithUser(exampleLines({"menu1=Clock", "cmd1=clock.exe", "menu2=Notes", "cmd2=notepad.exe", "menu3=Calculator",
                                          "cmd3=calc.exe", "menu4=Paint", "cmd4=mspaint.exe"}) +
                            c.past);
        tamrel::frmMain* w = restartOn(exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator",
                                                                     "cmd2=calc.exe", "menu3=Paint", "cmd3=mspaint.exe"}) +
                                                       c.past));
        ASSERT_NE(w, nullptr);
        if (c.captionDeleted) {
            select("user", "menu3");
            w->mnuEditDelete->trigger();
        }
        type("user", "cmd2", QStringLiteral("calc2.exe"));
        type("user", "menu2", QStringLiteral("Calc"));
        put(QStringLiteral("TC\\wincmd.ini"), clockFirst);
        saveAnswering();
        QByteArray theirs = clockFirst;
        if (c.captionDeleted)
            theirs.replace("menu4=Paint" + eol, "");
        const QByteArray edited = QByteArray(theirs).replace("cmd3=calc.exe", "cmd3=calc2.exe").replace("menu3=Calculator", "menu3=Calc");
        EXPECT_EQ(wincmdOnDisk(), edited);
        w->mnuEditUndo->trigger();
        w->mnuEditUndo->trigger();
        // The deleted caption's item left the list: its undo went with it.
        EXPECT_FALSE(w->mnuEditUndo->isEnabled());
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), theirs);
        w->mnuEditRedo->trigger();
        w->mnuEditRedo->trigger();
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), edited);
        // A second save asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), edited);
    }
}

// The host runs an item's command with its parameters: a command the user
// sets while another program gives the item parameters is one question
// about that item, never a mix that neither side wrote. A section the host
// reads from another file is named by that file.
TEST_F(TamrelKeyEdits, ACommandAndItsParametersAreAskedAboutTogetherInTheFileThatHoldsThem)
{
    const QByteArray user = exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe",
                                          "menu3=Paint", "cmd3=mspaint.exe"});
    const QByteArray theirsUser = exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe",
                                                "param2=/scientific", "menu3=Paint", "cmd3=mspaint.exe"});
    struct Case {
        const char* what;
        bool redirected; // [user] lives in C:\TC\menus.ini
        Answer answer;
        const char* asked;
    };
    const Case cases[] = {
        {"Yes", false, Answer::Yes, "changed (1):\r\n[user] Calculator"},
        {"No", false, Answer::No, "changed (1):\r\n[user] Calculator"},
        {"redirected, Yes", true, Answer::Yes, "menus.ini"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray redirect = exampleLines({"RedirectSection=menus.ini"});
        const auto menus = [&](const QByteArray& lines) { return exampleLines({"[user]"}) + lines; };
        tamrel::frmMain* w = nullptr;
        if (c.redirected) {
            put(QStringLiteral("TC\\menus.ini"), menus(user));
            w = restartOn(exampleWithUser(redirect));
        } else {
            w = restartOn(exampleWithUser(user));
        }
        ASSERT_NE(w, nullptr);
        type("user", "cmd2", QStringLiteral("mspaint.exe"));
        const QString file = c.redirected ? QStringLiteral("TC\\menus.ini") : QStringLiteral("TC\\wincmd.ini");
        const QByteArray theirs = c.redirected ? menus(theirsUser) : exampleWithUser(theirsUser);
        put(file, theirs);
        saveAnswering(QString::fromUtf8(c.asked), c.answer);
        const QByteArray onDisk = sandbox.readFile(c.redirected ? QStringLiteral("c/TC/menus.ini") : QStringLiteral("c/TC/wincmd.ini"));
        const QByteArray eol = exampleEol();
        if (c.answer == Answer::Yes)
            EXPECT_EQ(onDisk, QByteArray(theirs).replace("cmd2=calc.exe" + eol + "param2=/scientific" + eol,
                                                         "cmd2=mspaint.exe" + eol));
        else
            EXPECT_EQ(onDisk, theirs);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        saveAnswering();
        EXPECT_EQ(sandbox.readFile(c.redirected ? QStringLiteral("c/TC/menus.ini") : QStringLiteral("c/TC/wincmd.ini")), onDisk);
    }
}

// An entry the other program removed while the user's edit of it waits
// stays the user's: after Cancel, or a save whose file could not be written
// (or that found the file renumbered), the window shows every entry the file
// holds at its number and the edit on its own entry after them, never on
// another's number, nor past an item the user put after the list; the next
// save asks about it, and Yes keeps it whole.
TEST_F(TamrelKeyEdits, AnEditWaitingOnAnEntryTheOtherProgramRemovedStaysItsOwn)
{
    const QByteArray eol = exampleEol();
    const QByteArray selection = exampleLines({"[Selection]", "0=*.txt", "1=*.bar *.mnu"});
    const QByteArray user = exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe"});
    const QByteArray original = exampleWithUser(user);
    ASSERT_TRUE(original.contains(selection));
    // The edited entry removed, another put first.
    const QByteArray theirsMenu =
        exampleWithUser(exampleLines({"menu1=Clock", "cmd1=clock.exe", "menu2=Notes", "cmd2=notepad.exe"}));
    const QByteArray theirsHistory =
        QByteArray(original).replace(selection, exampleLines({"[Selection]", "0=*.log", "1=*.txt"}));
    // Only another entry removed: the deleted last item moves up with its keys.
    const QByteArray notesRemoved = exampleWithUser(exampleLines({"menu1=Calculator", "cmd1=calc.exe"}));
    struct Case {
        const char* what;
        const char *section, *name, *typed; // no text: the key deleted
        bool fails;                         // the first save cannot write the file; else Cancel at its question
        const char* added;                  // an item put after the list first (New Key menu3: its caption)
        QByteArray theirs;
        const char* asked; // the next save's question (none: no question)
        const char* movedTo;
        std::vector<std::pair<const char*, const char*>> shown; // the file's entries as the window shows them
        QByteArray expected;                                    // after Yes
    };
    const Case cases[] = {
        {"a history entry typed, Cancel", "Selection", "1", "*.cfg", false, nullptr, theirsHistory, "[Selection]", "2",
         {{"0", "*.log"}, {"1", "*.txt"}}, QByteArray(theirsHistory).replace("1=*.txt" + eol, "1=*.txt" + eol + "2=*.cfg" + eol)},
        {"an item's command typed, Cancel", "user", "cmd2", "calc2.exe", false, nullptr, theirsMenu, "[user] Calculator", "cmd3",
         {{"menu1", "Clock"}, {"menu2", "Notes"}, {"cmd2", "notepad.exe"}},
         QByteArray(theirsMenu).replace("cmd2=notepad.exe" + eol,
                                        "cmd2=notepad.exe" + eol + "menu3=Calculator" + eol + "cmd3=calc2.exe" + eol)},
        {"an item's command typed, the save fails", "user", "cmd2", "calc2.exe", true, nullptr, theirsMenu, "[user] Calculator",
         "cmd3", {{"menu1", "Clock"}, {"menu2", "Notes"}, {"cmd2", "notepad.exe"}},
         QByteArray(theirsMenu).replace("cmd2=notepad.exe" + eol,
                                        "cmd2=notepad.exe" + eol + "menu3=Calculator" + eol + "cmd3=calc2.exe" + eol)},
        {"an item's command typed beside an item put after the list, Cancel", "user", "cmd2", "calc2.exe", false, "Paint",
         theirsMenu, "[user] Calculator", "cmd3", {{"menu1", "Clock"}, {"menu2", "Notes"}, {"cmd2", "notepad.exe"}},
         QByteArray(theirsMenu).replace("cmd2=notepad.exe" + eol, "cmd2=notepad.exe" + eol + "menu3=Calculator" + eol +
                                                                    "cmd3=calc2.exe" + eol + "menu4=Paint" + eol)},
        {"the last item's caption deleted, the save fails", "user", "menu2", nullptr, true, nullptr, notesRemoved, nullptr,
         "menu1", {}, QByteArray(notesRemoved).replace("menu1=Calculator" + eol, "")},
    };
    const QString host = sandbox.path(QStringLiteral("c/TC/wincmd.ini"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(original);
        ASSERT_NE(w, nullptr);
        if (c.added) {
            select(c.section, "menu2");
            ASSERT_NO_FATAL_FAILURE(newKeyTyped(QStringLiteral("menu3"), QStringLiteral("menu3=") + QString::fromUtf8(c.added)));
        }
        typeOrDelete(c.section, c.name, c.typed);
        const QString value = at(key(c.section, c.name), "pvalue");
        put(QStringLiteral("TC\\wincmd.ini"), c.theirs);
        {
            ScriptedResponder script;
            if (c.asked)
                script.expectMessage(QString::fromUtf8(c.asked), c.fails ? Answer::Yes : Answer::Cancel);
            if (c.fails) {
                script.expectMessage(QStringLiteral("wincmd.ini"), Answer::OK);
                platform::failNextAtomicWriteOf(host, platform::WriteStep::Write);
            }
            w->mnuFileSave->trigger();
            platform::failNextAtomicWriteOf(host, platform::WriteStep::None);
            EXPECT_EQ(script.pending(), 0);
        }
        EXPECT_EQ(wincmdOnDisk(), c.theirs);
        ASSERT_TRUE(w->mnuFileSave->isEnabled());
        // The edit on its entry's key; the file's entries at their numbers, unchanged.
        const pugi::xml_node edited = key(c.section, c.movedTo);
        ASSERT_TRUE(edited);
        EXPECT_EQ(at(edited, "pchanged"), "1");
        EXPECT_EQ(at(edited, "pvalue"), value);
        for (const auto& [name, shownValue] : c.shown) {
            EXPECT_EQ(at(key(c.section, name), "pvalue"), shownValue) << name;
            EXPECT_EQ(at(key(c.section, name), "pchanged"), "") << name;
        }
        // The new item after the waiting one.
        if (c.added) {
            EXPECT_EQ(at(key(c.section, "menu4"), "pvalue"), QString::fromUtf8(c.added));
        }
        saveAnswering(c.asked ? QString::fromUtf8(c.asked) : QString(), Answer::Yes);
        EXPECT_EQ(wincmdOnDisk(), c.expected);
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        // A save after it asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), c.expected);
    }
}

// A history the host reads from another file through a redirection key is
// asked about by that file, and its entries merge there as in any list.
TEST_F(TamrelKeyEdits, AQuestionAboutARedirectedHistoryNamesTheFileThatHoldsIt)
{
    const QByteArray history = exampleLines({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Projects\\", "2=C:\\"});
    const QByteArray original = exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe"}));
    ASSERT_TRUE(original.contains(history));
    put(QStringLiteral("TC\\history.ini"), history);
    tamrel::frmMain* w = restartOn(QByteArray(original).replace(history, exampleLines({"[LeftHistory]", "RedirectSection=history.ini"})));
    ASSERT_NE(w, nullptr);
    type("LeftHistory", "1", QStringLiteral("C:\\Projects\\docs\\"));
    // The other program removes that entry and puts another first.
    const QByteArray theirs = exampleLines({"[LeftHistory]", "0=D:\\", "1=C:\\Projects\\src\\", "2=C:\\"});
    put(QStringLiteral("TC\\history.ini"), theirs);
    const QByteArray wincmd = wincmdOnDisk();
    saveAnswering(QStringLiteral("history.ini"), Answer::Yes);
    const QByteArray merged = sandbox.readFile(QStringLiteral("c/TC/history.ini"));
    EXPECT_EQ(wincmdOnDisk(), wincmd);
    QStringList entries;
    for (int n = 0; n < 5; ++n)
        entries << platform::profile::readString(QStringLiteral("LeftHistory"), QString::number(n), QStringLiteral("-"), 4096,
                                                 QStringLiteral("C:\\TC\\history.ini"));
    EXPECT_EQ(entries, (QStringList{"D:\\", "C:\\Projects\\src\\", "C:\\Projects\\docs\\", "C:\\", "-"}));
    EXPECT_FALSE(w->mnuFileSave->isEnabled());
    saveAnswering();
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/history.ini")), merged);
}

// The user deletes Calculator's command and saves; the other program then
// moves Calculator first and renames it (it keeps only its parameters), and
// the user deletes Paint's command. The undo record of Calculator's deletion
// follows it to its new number: Undo brings its command back on it alone.
TEST_F(TamrelKeyEdits, AnUndoRecordFollowsAnItemTheOtherProgramMovedAndRenamed)
{
    tamrel::frmMain* w = restartOn(exampleWithUser(exampleLines({"menu1=Paint", "cmd1=mspaint.exe", "menu2=Calculator",
                                                                 "cmd2=calc.exe", "param2=/s", "menu3=Clock", "cmd3=clock.exe"})));
    ASSERT_NE(w, nullptr);
    typeOrDelete("user", "cmd2", nullptr);
    saveAnswering();
    put(QStringLiteral("TC\\wincmd.ini"), exampleWithUser(exampleLines({"menu1=Scientific", "param1=/s", "menu2=Paint",
                                                                        "cmd2=mspaint.exe", "menu3=Clock", "cmd3=clock.exe"})));
    typeOrDelete("user", "cmd1", nullptr);
    saveAnswering();
    const QByteArray bare = exampleWithUser(
        exampleLines({"menu1=Scientific", "param1=/s", "menu2=Paint", "menu3=Clock", "cmd3=clock.exe"}));
    EXPECT_EQ(wincmdOnDisk(), bare) << wincmdOnDisk().constData();
    ASSERT_TRUE(w->mnuEditUndo->isEnabled());
    w->mnuEditUndo->trigger();
    w->mnuEditUndo->trigger();
    EXPECT_FALSE(w->mnuEditUndo->isEnabled());
    saveAnswering();
    EXPECT_EQ(hostReads("user", "cmd1"), QStringLiteral("calc.exe"));
    EXPECT_EQ(hostReads("user", "param1"), QStringLiteral("/s"));
    EXPECT_EQ(hostReads("user", "cmd2"), QStringLiteral("mspaint.exe"));
    EXPECT_EQ(hostReads("user", "cmd3"), QStringLiteral("clock.exe"));
    EXPECT_EQ(hostReads("user", "menu1"), QStringLiteral("Scientific"));
    // A second save asks nothing and writes nothing.
    const QByteArray undone = wincmdOnDisk();
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), undone);
}

// Importing one section changes that section alone: every other section
// stays as the window holds it (the edit waiting there, the keys the other
// file lacks), and the save writes the ticked section only.
TEST_F(TamrelKeyEdits, AnImportOfOneSectionLeavesTheOtherSectionsAsTheWindowHoldsThem)
{
    const QByteArray original = wincmdOnDisk();
    put(QStringLiteral("S\\wincmd.ini"), "[Selection]\r\n0=*.log\r\n[LeftHistory]\r\n0=D:\\\r\n");
    tamrel::frmMain* w = restartOn(original);
    ASSERT_NE(w, nullptr);
    type("LeftHistory", "1", QStringLiteral("C:\\Work\\"));
    select("Selection", "0");
    ScriptedResponder script;
    importFrom(script, QStringLiteral("C:\\S\\wincmd.ini"), QString());
    // The rows of a section only an entire-file category shows.
    const auto shown = [&](const char* section) {
        QStringList lines;
        for (const pugi::xml_node& k : window()->Document().KeyElements())
            if (window()->Document().HasAttribute(k.parent(), QStringLiteral("ptemp")) &&
                at(k, "section").compare(QString::fromUtf8(section), Qt::CaseInsensitive) == 0)
                lines << at(k, "name") + QLatin1Char('=') + at(k, "pvalue");
        return lines;
    };
    EXPECT_EQ(shown("LeftHistory"), (QStringList{"0=C:\\Projects\\src\\", "1=C:\\Work\\", "2=C:\\"}));
    EXPECT_FALSE(shown("Configuration").isEmpty());
    EXPECT_EQ(shown("Selection"), QStringList{"0=*.log"});
    saveAnswering();
    const QByteArray expected =
        exampleWithHistory({"[LeftHistory]", "0=C:\\Projects\\src\\", "1=C:\\Work\\", "2=C:\\"})
            .replace(exampleLines({"[Selection]", "0=*.txt", "1=*.bar *.mnu"}), exampleLines({"[Selection]", "0=*.log"}));
    EXPECT_EQ(wincmdOnDisk(), expected) << wincmdOnDisk().constData();
    // A second save asks nothing and writes nothing.
    saveAnswering();
    EXPECT_EQ(wincmdOnDisk(), expected);
}

// An imported list's values and deletions wait on their entries: after
// Cancel at the question, or a save whose file could not be written, while
// the other program renumbered the list, each imported value shows on its own
// entry (a deleted one on none), and the next save writes them there.
TEST_F(TamrelKeyEdits, AnImportedListStaysOnItsEntriesAfterCancelOrAFailedSave)
{
    const QByteArray selection = exampleLines({"[Selection]", "0=*.txt", "1=*.bar *.mnu"});
    const QByteArray original = wincmdOnDisk();
    ASSERT_TRUE(original.contains(selection));
    struct Case {
        const char* what;
        QByteArray read;     // [Selection] as Tamrel reads it
        const char* source;  // the other pair's
        QByteArray theirs;   // [Selection] as the other program leaves it
        bool fails;          // else Cancel at the question
        QStringList shown;   // the rows after it ("name=" for none)
        QByteArray expected; // [Selection] after the next save (Yes)
    };
    const QByteArray three = exampleLines({"[Selection]", "0=*.txt", "1=*.bar *.mnu", "2=*.doc"});
    const Case cases[] = {
        {"one put first, Cancel", selection, "[Selection]\r\n0=*.log\r\n1=*.doc\r\n",
         exampleLines({"[Selection]", "0=*.c", "1=*.txt", "2=*.bar"}), false, {"0=*.c", "1=*.log", "2=*.doc"},
         exampleLines({"[Selection]", "0=*.c", "1=*.log", "2=*.doc"})},
        {"one put first, failed save", selection, "[Selection]\r\n0=*.log\r\n1=*.doc\r\n",
         exampleLines({"[Selection]", "0=*.c", "1=*.txt", "2=*.bar *.mnu"}), true, {"0=*.c", "1=*.log", "2=*.doc"},
         exampleLines({"[Selection]", "0=*.c", "1=*.log", "2=*.doc"})},
        // The entry the import deleted stands on a number the file no longer holds.
        {"one taken out, failed save", three, "[Selection]\r\n0=*.txt\r\n1=*.bar *.mnu\r\n",
         exampleLines({"[Selection]", "0=*.bar *.mnu", "1=*.doc"}), true, {"0=*.bar *.mnu", "1="},
         exampleLines({"[Selection]", "0=*.bar *.mnu"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        put(QStringLiteral("S\\wincmd.ini"), c.source);
        const QByteArray read = QByteArray(original).replace(selection, c.read);
        tamrel::frmMain* w = restartOn(read);
        ASSERT_NE(w, nullptr);
        select("Selection", "0");
        ScriptedResponder script;
        importFrom(script, QStringLiteral("C:\\S\\wincmd.ini"), QString());
        const QByteArray theirs = QByteArray(read).replace(c.read, c.theirs);
        put(QStringLiteral("TC\\wincmd.ini"), theirs);
        const QString host = sandbox.path(QStringLiteral("c/TC/wincmd.ini"));
        if (c.fails) {
            platform::failNextAtomicWriteOf(host, platform::WriteStep::Write);
            saveAnswering(QStringLiteral("wincmd.ini"), Answer::OK);
            platform::failNextAtomicWriteOf(host, platform::WriteStep::None);
        } else {
            saveAnswering(QStringLiteral("[Selection]"), Answer::Cancel);
        }
        EXPECT_EQ(wincmdOnDisk(), theirs);
        for (const QString& row : c.shown) {
            const QByteArray name = row.section(QLatin1Char('='), 0, 0).toUtf8();
            const QString value = row.section(QLatin1Char('='), 1);
            const pugi::xml_node k = key("Selection", name.constData());
            if (value.isEmpty())
                EXPECT_TRUE(!k || at(k, "pcstate") == "2") << row.toStdString();
            else
                EXPECT_EQ(k ? at(k, "pvalue") : QString(), value) << row.toStdString();
        }
        saveAnswering(c.fails ? QString() : QStringLiteral("[Selection]"), Answer::Yes);
        const QByteArray expected = QByteArray(read).replace(c.read, c.expected);
        EXPECT_EQ(wincmdOnDisk(), expected) << wincmdOnDisk().constData();
        // A second save asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), expected);
    }
}

// A list saved key by key (the user deleted the last item's caption, or the
// file holds a caption past a gap) where an imported item and the other
// program's new one take the same number: both are new, so both stay, the
// imported one on the next number after the other's list that no key holds,
// with no question; the window shows the file.
TEST_F(TamrelKeyEdits, AnImportedItemAndTheOtherProgramsNewOneOnOneNumberBothStay)
{
    const QByteArray eol = exampleEol();
    const QByteArray three = exampleLines(
        {"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", "cmd2=calc.exe", "menu3=Paint", "cmd3=mspaint.exe"});
    const QByteArray old = exampleLines({"menu9=Old", "cmd9=old.exe"});
    const QByteArray mail = exampleLines({"menu4=Mail", "cmd4=mail.exe"});
    const QByteArray clock = exampleLines({"menu5=Clock", "cmd5=clock.exe"});
    struct Case {
        const char* what;
        QByteArray past; // lines past the list in both versions
        bool captionDeleted; // Paint's, the last
        QByteArray expected;
    };
    const Case cases[] = {
        {"the last caption deleted", {}, true, QByteArray(three).replace("menu3=Paint" + eol, "") + mail + clock},
        {"a caption past a gap", old, false, three + mail + clock + old},
    };
    put(QStringLiteral("S\\wincmd.ini"), "[user]\r\nmenu1=Notes\r\ncmd1=notepad.exe\r\nmenu2=Calculator\r\ncmd2=calc.exe\r\n"
                                         "menu3=Paint\r\ncmd3=mspaint.exe\r\nmenu4=Clock\r\ncmd4=clock.exe\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(exampleWithUser(three + c.past));
        ASSERT_NE(w, nullptr);
        select("user", "menu1");
        ScriptedResponder script;
        importFrom(script, QStringLiteral("C:\\S\\wincmd.ini"), QString());
        if (c.captionDeleted) {
            select("user", "menu3");
            w->mnuEditDelete->trigger();
        }
        put(QStringLiteral("TC\\wincmd.ini"), exampleWithUser(three + mail + c.past));
        saveAnswering();
        const QByteArray expected = exampleWithUser(c.expected);
        EXPECT_EQ(wincmdOnDisk(), expected) << wincmdOnDisk().constData();
        EXPECT_EQ(at(key("user", "menu4"), "pvalue"), "Mail");
        EXPECT_EQ(at(key("user", "menu5"), "pvalue"), "Clock");
        // A second save asks nothing and writes nothing.
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), expected);
    }
}

// A switched-off command deleted or given a value, then undone, comes back
// switched off, before a save and after one; Redo does the edit again.
// (Before, Undo brought it back as a live command line.)
TEST_F(TamrelKeyEdits, UndoBringsASwitchedOffKeyBackSwitchedOff)
{
    const QByteArray user = exampleWithUser(exampleLines({"menu1=Notes", "cmd1=notepad.exe", "menu2=Calculator", ",cmd2=calc.exe"}));
    const QByteArray renamed = QByteArray(user).replace("menu1=Notes", "menu1=Notes2");
    const struct {
        const char* what;
        std::function<void(tamrel::frmMain*)> edit;
    } cases[] = {
        {"deleted", [](tamrel::frmMain* w) { w->mnuEditDelete->trigger(); }},
        {"a value typed", [this](tamrel::frmMain*) { type("user", "cmd2", QStringLiteral("calc2.exe")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        tamrel::frmMain* w = restartOn(user);
        ASSERT_NE(w, nullptr);
        select("user", "cmd2");
        c.edit(w);
        w->mnuEditUndo->trigger();
        EXPECT_EQ(at(key("user", "cmd2"), "pcstate"), "6");
        type("user", "menu1", QStringLiteral("Notes2"));
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), renamed) << wincmdOnDisk().constData();
        // The edit saved, undone and saved, redone and saved.
        select("user", "cmd2");
        c.edit(w);
        saveAnswering();
        const QByteArray edited = wincmdOnDisk();
        EXPECT_NE(edited, renamed);
        w->mnuEditUndo->trigger();
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), renamed) << wincmdOnDisk().constData();
        w->mnuEditRedo->trigger();
        saveAnswering();
        EXPECT_EQ(wincmdOnDisk(), edited);
    }
}
