// Captions of megabytes: the tree and the lists show them shortened, and
// everything that reads a caption as data takes it whole.
#include "qorrin/tests/EditFixture.h"

#include "common/frmMnemonics.h"
#include "common/mShortCaption.h"
#include "platform/ui/controls.h"
#include "platform/ui/listview.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/testing/label_editor.h"
#include "qorrin/frmExport.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::Node;

class QorrinLongCaption : public QorrinEditFixture {
protected:
    QByteArray wincmd() const
    {
        EXPECT_TRUE(platform::profile::flushAll().has_value());
        return sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    }

    // Every node's text, as the tree holds it, is at most a short caption.
    void expectShortNodes() const
    {
        for (const Node& n : w->TreeView1->nodes())
            EXPECT_LE(n->text().size(), CaptionRoom + 1) << n->key().toStdString();
    }

    QString caption(const Node& n) const { return w->Document()->Caption(n); }

    // Saves the start menu, leaving the command list alone.
    bool save() const
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("Export changes to Totalcmd.inc file?"), Answer::No);
        return w->mnuFileSave_Click();
    }
};

TEST_F(QorrinLongCaption, ShownShortAndSavedExportedAndCopiedWhole)
{
    const QByteArray pad(3 * 1024 * 1024, 'q');
    // The mnemonic of the command lies beyond what the tree shows; the
    // submenu has none.
    const QByteArray command = "Big " + pad + " &tail";
    const QByteArray submenu = pad + " sub";
    putHostFile("[user]\r\nmenu1=" + command + "\r\ncmd1=calc.exe\r\nmenu2=-" + submenu
                + "\r\nmenu3=&Inner\r\ncmd3=inner.exe\r\nmenu4=--\r\nmenu5=&Short\r\ncmd5=s.exe\r\n");
    const QByteArray original = wincmd();
    startIn(1);
    expectShortNodes();
    const Node first = w->Document()->mtvRootNode->child();
    const Node sub = first->next();
    EXPECT_EQ(first->text(), ShortCaption(QString::fromLatin1(command)));
    EXPECT_EQ(caption(first), QString::fromLatin1(command));
    EXPECT_EQ(caption(sub), QString::fromLatin1(submenu));

    // The mnemonic check reads the whole caption and lists it shortened.
    MnemonicsOptionWindow().optDoesNotContain->setChecked(true);
    w->DoMnemonicsCheck();
    const std::vector<platform::ui::Item> rows = DuplicateMnemonicsWindow().ListView1->items();
    EXPECT_EQ(rows.size(), 1u);
    if (!rows.empty()) {
        EXPECT_EQ(rows[0]->key(), sub->key());
        EXPECT_EQ(rows[0]->text(), ShortCaption(QString::fromLatin1(submenu)));
    }
    DuplicateMnemonicsWindow().cmdCancel->click();

    // The clipboard's tooltip line is the whole caption.
    w->ClickNode(first);
    w->mnuEditCopy->trigger();
    EXPECT_EQ(platform::ui::clipboardText().split(QStringLiteral("\r\n")).value(4), QString::fromLatin1(command));

    // The export's rows are whole; its list shows them short.
    {
        qorrin::frmExport dialog(*w);
        dialog.show();
        const QStringList block = dialog.BlockRows();
        ASSERT_FALSE(block.isEmpty());
        EXPECT_EQ(block.first(), QStringLiteral("cm_usermenu1=701;") + QString::fromLatin1(command));
        for (int i = 0; i < dialog.List1->count(); ++i)
            EXPECT_LE(dialog.List1->item(i)->text().size(), CaptionRoom + 1);
    }

    // A save after another item's rename changes that line alone.
    w->ClickNode(w->Document()->mtvRootNode->child()->next()->next());
    bool cancel = false;
    QString shown = QStringLiteral("&Shorter");
    emit w->TreeView1->afterLabelEdit(cancel, shown);
    ASSERT_TRUE(w->DocumentChanged());
    EXPECT_TRUE(save());
    QByteArray expected = original;
    expected.replace("\r\nmenu5=&Short\r\n", "\r\nmenu5=&Shorter\r\n");
    EXPECT_TRUE(wincmd() == expected);
}

TEST_F(QorrinLongCaption, RenameKeepsTreeAndRecordInStep)
{
    const QString pad(1000, QLatin1Char('m'));
    const QString huge(40000, QLatin1Char('z'));
    putHostFile("[user]\r\nmenu1=" + pad.toLatin1() + "b\r\ncmd1=b.exe\r\nmenu2=" + pad.toLatin1()
                + "a\r\ncmd2=a.exe\r\nmenu3=Plain\r\ncmd3=p.exe\r\nmenu4=" + huge.toLatin1() + "\r\ncmd4=z.exe\r\n");
    startIn(1);
    const Node longOne = w->Document()->mtvRootNode->child();
    const Node plain = longOne->next()->next();
    const Node hugeOne = plain->next();
    // The in-place editor, started as F2 starts it.
    const auto edit = [this](const Node& n) -> QLineEdit* {
        w->ClickNode(n);
        w->TreeView1->setSelectedItem(n);
        w->TreeView1->startLabelEdit();
        return platform::ui::openLabelEditor(*w->TreeView1);
    };
    const auto close = [](QLineEdit* editor, Qt::Key key) {
        QTest::keyClick(editor, key);
        QApplication::processEvents(); // the delegate commits and closes on a queued call
    };

    // The editor holds the whole caption; Escape leaves it whole and shown short.
    QLineEdit* editor = edit(longOne);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), pad + QLatin1Char('b'));
    close(editor, Qt::Key_Escape);
    EXPECT_EQ(longOne->text(), ShortCaption(pad + QLatin1Char('b')));
    EXPECT_EQ(caption(longOne), pad + QLatin1Char('b'));
    EXPECT_FALSE(w->DocumentChanged());
    // An edit at its end changes the whole caption, shown short again.
    editor = edit(longOne);
    ASSERT_NE(editor, nullptr);
    editor->end(false);
    editor->insert(QStringLiteral("z"));
    close(editor, Qt::Key_Return);
    EXPECT_EQ(caption(longOne), pad + QStringLiteral("bz"));
    EXPECT_EQ(longOne->text(), ShortCaption(pad + QStringLiteral("bz")));
    EXPECT_TRUE(w->DocumentChanged());

    // Longer than an editor holds: refused, and said why.
    w->ClickNode(hugeOne);
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("40000 characters long"), Answer::OK);
        bool cancel = false;
        emit w->TreeView1->beforeLabelEdit(cancel);
        EXPECT_TRUE(cancel);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(caption(hugeOne), huge);
    EXPECT_EQ(hugeOne->text(), ShortCaption(huge));

    // A long caption given by the edit is kept whole and shown short.
    w->ClickNode(plain);
    bool cancel = false;
    const QString typed = QString(5000, QLatin1Char('t')) + QStringLiteral("&end");
    QString shown = typed;
    emit w->TreeView1->afterLabelEdit(cancel, shown);
    EXPECT_EQ(shown, ShortCaption(typed));
    EXPECT_EQ(plain->text(), ShortCaption(typed));
    EXPECT_EQ(caption(plain), typed);
    EXPECT_EQ(record(plain).WholeCaption, typed);
    // Renamed short again: both follow.
    shown = QStringLiteral("Plain again");
    emit w->TreeView1->afterLabelEdit(cancel, shown);
    EXPECT_EQ(plain->text(), QStringLiteral("Plain again"));
    EXPECT_EQ(caption(plain), QStringLiteral("Plain again"));

    // Sorting goes by the whole captions, which differ past the shown part;
    // the tree still shows them short afterwards.
    w->mnuEditSortAllMenu->trigger();
    const Node top = w->Document()->mtvRootNode->child();
    EXPECT_EQ(caption(top), pad + QLatin1Char('a'));
    EXPECT_EQ(caption(top->next()), pad + QStringLiteral("bz"));
    expectShortNodes();
    EXPECT_TRUE(save());
    EXPECT_TRUE(wincmd().contains("[user]\r\nmenu1=" + pad.toLatin1() + "a\r\ncmd1=a.exe\r\nmenu2=" + pad.toLatin1()
                                  + "bz\r\ncmd2=b.exe\r\nmenu3=Plain again\r\ncmd3=p.exe\r\nmenu4=" + huge.toLatin1()
                                  + "\r\n"));
}

// Extended commands: a command's name is its section's name, kept whole.
TEST_F(QorrinLongCaption, ExtendedCommandNamesSaveWhole)
{
    const QByteArray name = "em_" + QByteArray(4000, 'n');
    put(QStringLiteral("TC\\usercmd.ini"), "[" + name + "]\r\ncmd=long.exe\r\n[em_short]\r\ncmd=short.exe\r\n");
    startIn(3);
    expectShortNodes();
    const Node usercmd = w->TreeView1->node(QStringLiteral("Usercmd.ini"));
    ASSERT_TRUE(usercmd && usercmd->child());
    EXPECT_EQ(caption(usercmd->child()), QString::fromLatin1(name));
    record(usercmd->child()->next()).Cmd = QStringLiteral("other.exe");
    ASSERT_TRUE(w->Document()->SaveExtendedCommands());
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("c/TC/usercmd.ini")) == "[" + name + "]\r\ncmd=long.exe\r\n[em_short]\r\ncmd=other.exe\r\n");
}

} // namespace
