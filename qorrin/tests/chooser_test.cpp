/*
 * Drives the command chooser and the parameter menu of a running Qorrin window and checks what
 * reaches the lists, the menu records and the settings. Each test writes its settings if it needs
 * special ones, starts the program in one mode, and then acts through menus, keys and clicks. A
 * dialog or pop-up that holds up its caller is answered by the shared script, so its expectation
 * has to be registered before the action that opens it. The parameter tests build on the chooser's
 * fixture and so share its menus, lookups and script.
 */
#include "qorrin/tests/QorrinFixture.h"

#include "commandlist/TotalcmdInc.h"
#include "commandlist/frmChooseCommand.h"
#include "commandlist/frmChooseParameter.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "qorrin/QorrinCommandList.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::Item;
using platform::ui::Node;

// A start menu using one extended command and one internal command, and
// user commands of the three kinds of section.
const QByteArray kHostFile = "[Configuration]\r\nMainMenu=WCMD_ENG.MNU\r\nLanguageIni=WCMD_ENG.LNG\r\n"
                             "[user]\r\n"
                             "menu1=Notes\r\ncmd1=notepad.exe\r\n"
                             "menu2=Pack\r\ncmd2=em_withmenu\r\n"
                             "menu3=Compare\r\ncmd3=cm_CompareDirs\r\n"
                             "menu4=Viewer\r\ncmd4=view.exe\r\n"
                             "[DirMenu]\r\n"
                             "menu1=Projects\r\ncmd1=cd C:\\Projects\r\n";
// The start menu's Pack item runs em_withmenu, which makes that section the used one; nothing
// refers to the other two. The button values are there to show that the chooser does not take them
// over.
const QByteArray kUsercmd = "[em_withmenu]\r\ncmd=cm_PackFiles\r\nmenu=Pack with a menu text\r\nbutton=x.ico,3\r\n"
                            "[em_cmdonly]\r\ncmd=b.exe\r\nbutton=b.exe\r\n"
                            "[em_nocmd]\r\nmenu=Never shown\r\n";

// Leaves start() to the tests, so the files written in SetUp, and any settings a test adds, are in
// place before the program reads them.
class QorrinChooser : public QorrinFixture {
protected:
    void SetUp() override
    {
        // The base goes first, so the files below replace those it has laid down under the same
        // names. Both icon lists map command 300 to 7; a pick of that command must therefore give
        // icon 7 whichever library is in use.
        QorrinFixture::SetUp();
        put(QStringLiteral("TC\\wincmd.ini"), kHostFile);
        put(QStringLiteral("TC\\usercmd.ini"), kUsercmd);
        // The icon libraries' own lists of command icons, beside them.
        for (const char* list : {"TC\\WCMICONS.INC", "TC\\WCICONEX.INC"})
            put(QString::fromLatin1(list), "[mappings]\r\n300=7\r\n");
    }

    // Looks up the first item with the caption as it stands now. A pick changes the caption, so
    // the item once called Notes must afterwards be asked for as "b.exe".
    Node item(const QString& caption) const
    {
        for (const Node& node : window()->TreeView1->nodes())
            if (node->text() == caption)
                return node;
        ADD_FAILURE() << "no item " << caption.toStdString();
        return {};
    }
    // Gives the document's own record, not a copy: assigning to a field changes the open document.
    // The caption must exist, since the key is read straight from the node found.
    qorrin::MenuItemRecord& record(const QString& caption) const
    {
        qorrin::MenuDocument* document = window()->Document();
        return document->MenuItems[size_t(document->FindItemIndex(item(caption)->key()))];
    }

    // Opens the chooser as F11 does; `user` acts in it, then it closes.
    void choose(const std::function<void(frmChooseCommand&)>& user)
    {
        // The callback runs inside ShowCommandChooser, while this function's frame is still alive,
        // so capturing `user` by reference holds. The visibility test allows for a `user` that has
        // already closed the chooser.
        script.expectDialog(QStringLiteral("frmChooseCommand"), [&](QDialog& dialog) {
            auto& chooser = static_cast<frmChooseCommand&>(dialog);
            user(chooser);
            if (chooser.isVisible())
                chooser.hide();
        });
        window()->ShowCommandChooser();
        // Nothing left pending proves that the chooser did open and that `user` ran; otherwise its
        // checks would be skipped unnoticed.
        EXPECT_EQ(script.pending(), 0);
    }
    // The user's double click on the row of that name, in the "All" view.
    static void pick(TotalcmdInc& list, const QString& name)
    {
        const Item row = list.ListView1->findItem(name, 1);
        ASSERT_TRUE(row) << name.toStdString();
        // Rows count from 1 in the list view but from 0 in its model. The row is scrolled into
        // view before its rectangle is taken, because the mouse events need a point inside the
        // viewport.
        const QModelIndex at = list.ListView1->model()->index(row->index() - 1, 0);
        list.ListView1->scrollTo(at);
        const QPoint centre = list.ListView1->visualRect(at).center();
        QTest::mouseClick(list.ListView1->viewport(), Qt::LeftButton, {}, centre);
        QTest::mouseDClick(list.ListView1->viewport(), Qt::LeftButton, {}, centre);
    }

    // As a member it exists from before SetUp until after TearDown, so it is still in place while
    // the fixture closes the window.
    platform::ui::ScriptedResponder script;
};

// Follows one list object through three openings: in the start menu, in the extended-commands mode
// and back in the start menu.
TEST_F(QorrinChooser, FindCommandAndTheExtendedRowsOfEachMode)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // The list is made at the first opening, not at program start.
    EXPECT_EQ(w->TcInc, nullptr);
    choose([](frmChooseCommand& chooser) {
        // Saves a picture of the chooser only when the environment names a folder for it; the
        // checks do not depend on it.
        if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty())
            chooser.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/qorrin-frmChooseCommand.png"), "PNG");
    });
    TotalcmdInc* list = w->TcInc;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(list->ListLoaded());
    // The rows' marks, drawn when the chooser first showed: used, not used, header.
    ASSERT_EQ(list->ilsListView->count(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_EQ(list->ilsListView->picture(i).toImage(), qorrin::DrawCommandListPicture(i).toImage()) << i;

    struct Find {
        const char* text;
        const char* name; // "" for none
    };
    // "$12C" is hexadecimal: 256 + 32 + 12 = 300, so the first two rows name the same command. "cd
    // c:\temp" is found by its command word alone, and letter case is ignored.
    for (const Find f : {Find{"$12C", "cm_SrcComments"}, Find{"300", "cm_SrcComments"},
                         Find{"cm_srccomments", "cm_SrcComments"}, Find{"cd c:\\temp", "cd"},
                         Find{"EM_CMDONLY", "em_cmdonly"}, Find{"C:\\Tools\\app.exe", ""}}) {
        SCOPED_TRACE(f.text);
        // Rows count from 1 and 0 means not found, which the next line turns into an empty name.
        const int row = list->FindCommand(QString::fromLatin1(f.text));
        EXPECT_EQ(row > 0 ? list->CommandText(row) : QString(), QString::fromLatin1(f.name));
    }

    // The extended rows: a menu text, else the command, else nothing; no
    // button kept; the used one marked, the others unused, never unclassified.
    struct Extended {
        const char* name;
        const char* description;
        int status;
    };
    for (const Extended e : {Extended{"em_withmenu", "Pack with a menu text", StatusUsed},
                             Extended{"em_cmdonly", "b.exe", StatusUnused}, Extended{"em_nocmd", "", StatusUnused}}) {
        SCOPED_TRACE(e.name);
        const int row = list->FindCommand(QString::fromLatin1(e.name));
        ASSERT_GT(row, 0);
        EXPECT_EQ(list->Entry(row).Description, QString::fromLatin1(e.description));
        EXPECT_EQ(list->Entry(row).Button, QString());
        EXPECT_EQ(list->CommandStatus(row), e.status);
    }
    // The Compare item of the start menu runs cm_CompareDirs, while no item runs cm_SrcComments.
    EXPECT_EQ(list->CommandStatus(list->FindCommand("cm_CompareDirs")), StatusUsed);
    EXPECT_EQ(list->CommandStatus(list->FindCommand("cm_SrcComments")), StatusUnused);

    // The extended-commands mode edits those files: the chooser lists none.
    w->mnuViewExtendedCommands_Click();
    ASSERT_EQ(w->Mode, 3);
    // The mode change only marks the list as unread. The object stays, so `list` remains usable,
    // and the next opening fills it again.
    EXPECT_FALSE(list->ListLoaded());
    choose([](frmChooseCommand&) {});
    EXPECT_TRUE(list->ListLoaded());
    EXPECT_EQ(list->FindCommand("em_withmenu"), 0);
    EXPECT_EQ(list->ListView2->findItem("Usercmd.ini"), nullptr);
    // An internal command is still found, so the missing extended rows are not just the sign of an
    // empty list.
    EXPECT_GT(list->FindCommand("cm_SrcComments"), 0);
    w->mnuViewStartMenu_Click();
    choose([](frmChooseCommand&) {});
    EXPECT_GT(list->FindCommand("em_withmenu"), 0);
}

TEST_F(QorrinChooser, APickReachesTheItemWithItsIconReference)
{
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    // An icon reference is expected with the library's bare file name, so the folder is cut off
    // here.
    const QString library = w->IconLibraryPath.mid(w->IconLibraryPath.lastIndexOf('\\') + 1);

    // An extended command: no icon reference, although its file names a button.
    w->ClickNode(item("Notes"));
    // A value set beforehand shows that the pick clears the reference; an empty field would pass
    // even if the pick left it alone.
    record("Notes").Button = "old.ico";
    choose([](frmChooseCommand& chooser) { pick(*chooser.TcInc, "em_cmdonly"); });
    // Without a menu text the command serves as description, and the pick makes it the item's
    // caption: em_cmdonly gives "b.exe".
    EXPECT_EQ(record("b.exe").Cmd, "em_cmdonly");
    EXPECT_EQ(record("b.exe").Button, "");

    // An internal command: the library's icon of its code, through F11.
    w->ClickNode(item("Viewer"));
    // Registered by hand because choose() calls the window's method directly, whereas this opening
    // has to come from the key press.
    script.expectDialog(QStringLiteral("frmChooseCommand"),
                        [](QDialog& dialog) { pick(*static_cast<frmChooseCommand&>(dialog).TcInc, "cm_SrcComments"); });
    w->activateWindow();
    QTest::keyClick(w->txtCommand, Qt::Key_F11);
    EXPECT_EQ(script.pending(), 0);
    qorrin::MenuItemRecord& picked = record("Source panel: show file comments");
    EXPECT_EQ(picked.Cmd, "cm_SrcComments");
    // Command 300 stands as "300=7" in the icon lists, hence the 7 after the comma.
    EXPECT_EQ(picked.Button, library + ",7");
    EXPECT_TRUE(w->DocumentChanged());
    // The pick marks the row used for the next opening.
    EXPECT_EQ(w->TcInc->CommandStatus(w->TcInc->FindCommand("cm_SrcComments")), StatusUsed);
}

TEST_F(QorrinChooser, AnExportHasTheListReadAgain)
{
    // AlwaysExport has to be stored before the start for the program to find it.
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nAlwaysExport=1\r\n");
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    choose([](frmChooseCommand&) {});
    ASSERT_TRUE(w->TcInc->ListLoaded());
    // Kept as a number, since the same list object is refilled below.
    const int before = w->TcInc->CommandCount();
    EXPECT_TRUE(w->ExportToCommandList(false));
    EXPECT_FALSE(w->TcInc->ListLoaded());
    choose([](frmChooseCommand&) {});
    EXPECT_TRUE(w->TcInc->ListLoaded());
    // The start menu's items are now host commands of their own.
    EXPECT_GT(w->TcInc->CommandCount(), before);
}

// ---- Parameters -------------------------------------------------------------------------------

class QorrinParameters : public QorrinChooser {
protected:
    // The parameters of the menu entries that carry a check mark.
    QStringList checkedParameters() const
    {
        // Walks the array by index up to its upper bound and passes over indexes without an entry.
        // An entry's text holds the parameter, a tab and the description; only the part before the
        // tab is kept.
        QStringList out;
        for (int i = 0; i <= window()->mnuParaList->upperBound(); ++i)
            if (const QAction* entry = window()->mnuParaList->item(i); entry && entry->isChecked())
                out << entry->text().section('\t', 0, 0);
        return out;
    }
    QStringList menuParameters() const
    {
        // Unlike the checked list, this one keeps separators, as "-", so that a user's whole list
        // can be compared in order.
        QStringList out;
        for (int i = 0; i <= window()->mnuParaList->upperBound(); ++i)
            if (const QAction* entry = window()->mnuParaList->item(i))
                out << (entry->isSeparator() ? QStringLiteral("-") : entry->text().section('\t', 0, 0));
        return out;
    }
    // Emits the button's signal, which must bring up the pop-up before it returns, as the pending
    // check follows at once. Without `chosen` the tests use only the marks set for the opening.
    void pressAsMenu(const std::optional<QString>& chosen = std::nullopt)
    {
        script.expectPopup(QStringLiteral("mnuParameters"), chosen);
        emit window()->tlbParamList->buttonClick(window()->tlbParamList->button(1));
        EXPECT_EQ(script.pending(), 0);
    }
};

TEST_F(QorrinParameters, TheMarksOfTheParametersInUse)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nShowParametersAsMenu=1\r\n");
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    w->ClickNode(item("Notes"));
    struct Case {
        const char* text;
        QStringList checked;
    };
    // "%P" and "%p" count as different parameters, and "%UL" marks its own entry alone. In "%% %N"
    // the doubled sign is one parameter and does not swallow the next.
    const Case cases[] = {
        {"%P%N", {"%P", "%N"}},
        {"%P %p", {"%P", "%p"}},
        {"x %%", {"%%"}},
        {"%% %N", {"%%", "%N"}},
        {"%UL", {"%UL"}},
        {"Plain %T", {"%T"}},
        {"no parameter", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        w->txtParameters->setText(QString::fromLatin1(c.text));
        pressAsMenu();
        // The marks come in menu order and the expected ones in text order, so both are sorted
        // before they are compared.
        QStringList checked = checkedParameters();
        checked.sort();
        QStringList expected = c.checked;
        expected.sort();
        EXPECT_EQ(checked, expected);
    }
    EXPECT_EQ(qorrin::UsedParameterTokens("a %% b %%"), (QStringList{"%\t", "%%"}));
    // A "P" without a percent sign is no parameter, and "%wX" stays in one piece. The order of the
    // tokens counts here.
    EXPECT_EQ(qorrin::UsedParameterTokens("P%wX%P"), (QStringList{"%wX", "%P"}));
}

TEST_F(QorrinParameters, InsertingAtTheCaretAndOverASelection)
{
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Qorrin]\r\nShowParametersAsMenu=1\r\n");
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    w->ClickNode(item("Notes"));
    struct Case {
        const char* name;
        int start, length;
        const char* result;
        int caret;
    };
    // The caret ends behind the inserted "%P": from 2 it moves to 4. With "bc" selected, start 1
    // and length 2, the text replaces it and the caret lands at 1 + 2 = 3.
    for (const Case c : {Case{"caret inside", 2, 0, "ab%Pcd", 4}, Case{"selection", 1, 2, "a%Pd", 3},
                         Case{"at the end", 4, 0, "abcd%P", 6}}) {
        SCOPED_TRACE(c.name);
        w->txtParameters->setText("abcd");
        w->txtParameters->setSelection(c.start, c.length);
        // A length of 0 selects nothing, so the caret is placed explicitly.
        if (c.length == 0)
            w->txtParameters->setCursorPosition(c.start);
        // Through the menu: the entry's parameter, without its description.
        pressAsMenu(QStringLiteral("mnuParaList(3)"));
        EXPECT_EQ(w->txtParameters->text(), c.result);
        EXPECT_EQ(w->txtParameters->cursorPosition(), c.caret);
    }
}

TEST_F(QorrinParameters, TheMenuIsReadLazilyAndAgainAfterTheDialogsOk)
{
    // The user's entries differ from the built-in ones, so the menu's content tells which list was
    // read.
    putSettings("[Common]\r\nTCRestartDelay=20\r\n[Pashko]\r\nShowParamList=1\r\n"
                "[ParametersList]\r\nDefault=0\r\n1=%Q the user's own\r\n2=-\r\n3=%J\r\n");
    start({QStringLiteral("/d")});
    qorrin::frmMain* w = window();
    // The directory menu reads no list at its set-up.
    EXPECT_FALSE(w->ParameterMenuReady);
    w->ClickNode(item("Projects"));

    // Edit opens the dialog once the pop-up menu has closed.
    bool shown = false;
    // Runs later, from within the wait below, so `shown` must outlive the trigger call.
    script.expectDialog(QStringLiteral("frmChooseParameter"), [&](QDialog& dialog) {
        shown = true;
        // Read when the timer fired, with the user's list.
        EXPECT_EQ(menuParameters(), (QStringList{"%Q", "-", "%J"}));
        auto& editor = static_cast<frmChooseParameter&>(dialog);
        EXPECT_TRUE(editor.EditMode);
        EXPECT_FALSE(editor.chkDefault->isChecked());
        // Default was stored as 0, so one click turns the built-in list on, and OK stores 1.
        editor.chkDefault->click();
        editor.cmdOK->click();
    });
    w->mnuParamContextEdit->trigger();
    // The menu entry only starts Timer2 and returns; the dialog appears once events are processed,
    // and the timer is off again afterwards.
    EXPECT_FALSE(shown);
    EXPECT_TRUE(w->Timer2->enabled());
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 2000));
    EXPECT_FALSE(w->Timer2->enabled());
    EXPECT_EQ(script.pending(), 0);
    // Read again after OK stored the built-in list's choice.
    EXPECT_TRUE(w->ParameterMenuReady);
    const QStringList menu = menuParameters();
    EXPECT_EQ(menu.value(0), "?");
    EXPECT_FALSE(menu.contains("%Q")) << menu.join(" ").toStdString();
    EXPECT_EQ(stored(QStringLiteral("ParametersList"), QStringLiteral("Default")), "1");
}

TEST_F(QorrinParameters, TheUsersListShowsInTheMenuAndTheDialogGoesAtAModeChange)
{
    // The two sections share no entry, which makes a mix-up of the start menu's list with the
    // extended-commands list visible.
    putSettings("[Common]\r\nTCRestartDelay=20\r\n"
                "[ParametersList]\r\nDefault=0\r\n1=%Q the user's own\r\n2=-\r\n3=%J\r\n"
                "[ExParametersList]\r\nDefault=0\r\n1=%A extended only\r\n");
    start({QStringLiteral("/s")});
    qorrin::frmMain* w = window();
    w->ClickNode(item("Notes"));
    // Pick mode: the dialog opens beside the window and stays loaded.
    emit w->tlbParamList->buttonClick(w->tlbParamList->button(1));
    EXPECT_EQ(menuParameters(), (QStringList{"%Q", "-", "%J"}));
    // Without ShowParametersAsMenu the button opens the dialog without holding up the caller, so
    // the script has nothing to expect.
    ASSERT_TRUE(w->ChooseParameter);
    EXPECT_TRUE(w->ChooseParameter->isVisible());
    EXPECT_FALSE(w->ChooseParameter->EditMode);
    // Hiding keeps the dialog loaded; it is the mode change that lets it go. That change also
    // refills the menu at once, with no press of the button.
    w->ChooseParameter->hide();

    w->mnuViewExtendedCommands_Click();
    EXPECT_FALSE(w->ChooseParameter);
    EXPECT_EQ(menuParameters(), (QStringList{"%A"}));
}

} // namespace
