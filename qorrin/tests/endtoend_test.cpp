// Sessions on the example host: commands picked in the chooser, a parameter
// inserted from the parameter dialog, an option applied, and the files the
// host reads compared byte for byte with the expected ones.
#include "qorrin/tests/QorrinFixture.h"

#include "commandlist/TotalcmdInc.h"
#include "commandlist/frmChooseCommand.h"
#include "commandlist/frmChooseParameter.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "qorrin/frmOptions.h"
#include "qorrin/mProgramSettings.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::Item;
using platform::ui::Node;

class QorrinEndToEnd : public QorrinFixture {
protected:
    // The environment variable wins over the path compiled in, so the expected files can come from
    // another source tree without a rebuild. A file that does not open is reported with its full
    // path.
    static QByteArray expectedFile(const char* name)
    {
        const QByteArray source = qgetenv("ORVANE_SOURCE_DIR");
        QFile file((source.isEmpty() ? QStringLiteral(ORVANE_SOURCE_TREE) : QString::fromLocal8Bit(source))
                   + QStringLiteral("/qorrin/tests/expected/") + QString::fromLatin1(name));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return file.readAll();
    }
    // The caption has to match exactly, and the first node that has it is returned. A miss is
    // recorded as a failure but does not stop the test, which goes on with an empty node.
    Node item(const QString& caption) const
    {
        for (const Node& node : window()->TreeView1->nodes())
            if (node->text() == caption)
                return node;
        ADD_FAILURE() << "no item " << caption.toStdString();
        return {};
    }
    // The user's double click on a row of a list.
    static void doubleClick(platform::ui::ListView* list, const Item& row)
    {
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(row);
        // Item indexes count from 1 and model rows from 0, so item 1 is row 0.
        const QModelIndex at = list->model()->index(row->index() - 1, 0);
        // visualRect is relative to the viewport, so the row is scrolled into view before its
        // centre is used as a mouse position.
        list->scrollTo(at);
        const QPoint centre = list->visualRect(at).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    // F11 on the command field; the command of that name is double-clicked.
    void chooseWithF11(const char* name)
    {
        // The handler is set before the key is sent, because the dialog opens and is answered
        // while keyClick still runs. That is why nothing may be pending right after it.
        script.expectDialog(QStringLiteral("frmChooseCommand"), [name](QDialog& dialog) {
            TotalcmdInc& list = *static_cast<frmChooseCommand&>(dialog).TcInc;
            doubleClick(list.ListView1, list.ListView1->findItem(QString::fromLatin1(name), 1));
        });
        window()->activateWindow();
        QTest::keyClick(window()->txtCommand, Qt::Key_F11);
        EXPECT_EQ(script.pending(), 0);
    }

    // One responder serves the whole test, so a check of messages() at the end covers the steps
    // before it too.
    platform::ui::ScriptedResponder script;
};

TEST_F(QorrinEndToEnd, StartMenuCommandParameterOptionSaveAndRestart)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n");
    ASSERT_TRUE(host.runAsUser());
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();

    // The calculator item becomes an internal command.
    w->ClickNode(item("Calculator"));
    chooseWithF11("cm_SrcComments");
    EXPECT_EQ(w->Document()->mtvSelectedNode->text(), "Compare folders");

    // A parameter put before the editor's file name from the parameter dialog.
    w->ClickNode(item("Edit the file under the cursor"));
    // The chosen parameter goes in at the cursor: with position 0, "%T" lands before "%P%N" and
    // gives "%T%P%N".
    w->txtParameters->setCursorPosition(0);
    emit w->tlbParamList->buttonClick(w->tlbParamList->button(1));
    frmChooseParameter* parameters = w->ChooseParameter;
    // This dialog is not scripted like the others: it is still open when buttonClick returns, so
    // the test works on it directly.
    ASSERT_TRUE(parameters && parameters->isVisible());
    doubleClick(parameters->ListView1, parameters->ListView1->findItem(QStringLiteral("%T")));
    EXPECT_FALSE(parameters->isVisible());
    EXPECT_EQ(w->txtParameters->text(), "%T%P%N");

    // The export without a question from now on.
    script.expectDialog(QStringLiteral("frmOptions"), [](QDialog& dialog) {
        auto& options = static_cast<qorrin::frmOptions&>(dialog);
        options.tbsOptions->setSelectedIndex(4);
        options.chkAlwaysExport->click();
        options.cmdOK->click();
    });
    w->mnuViewOptions->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(stored("Qorrin", "AlwaysExport"), "1");

    host.recordNextStart(QStringLiteral("restart"));
    // Cleared so that the single start checked below can only be the one made by the save.
    host.control().starts.clear();
    EXPECT_TRUE(w->mnuFileSavenRestartTC_Click());
    EXPECT_EQ(host.recorded(QStringLiteral("restart")), QStringList{QStringLiteral("/i=C:\\TC\\wincmd.ini")});
    ASSERT_EQ(host.control().starts.size(), 1u);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/wincmd.ini")).toStdString(),
              expectedFile("wincmd.ini").toStdString());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/TOTALCMD.INC")).toStdString(),
              expectedFile("TOTALCMD.INC").toStdString());
    EXPECT_EQ(script.messages().size(), 0u);
    host.killAll();
}

TEST_F(QorrinEndToEnd, ExtendedCommandAddedFromTheChooser)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Lumbrel]\r\nAutoCreateCommand=0\r\n");
    start({QStringLiteral("/e")});
    qorrin::frmMain* w = window();
    w->ClickNode(item("em_compare"));
    w->mnuEditAddCommand->trigger();
    chooseWithF11("cm_CompareDirs");
    // The field holds the file name after the last backslash and the icon index 0. For a path
    // without a backslash lastIndexOf gives -1, and mid(0) is the whole path.
    EXPECT_EQ(w->txtIconFile->text(), w->IconLibraryPath.mid(w->IconLibraryPath.lastIndexOf('\\') + 1) + ",0");
    EXPECT_TRUE(w->mnuFileSave_Click());
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/usercmd.ini")).toStdString(),
              expectedFile("usercmd.ini").toStdString());
}

} // namespace
