// The commands on a whole menu or tree: Sort Selected Menu, Import Captions
// with its option dialog, Create Full Menu and the category menus.
#include "drusk/tests/SmallMenuFixture.h"

#include "common/tests/printers.h"
#include "drusk/frmImportOption.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/menus.h"

#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using platform::ui::Answer;
using platform::ui::Node;

class DruskWholeMenuTest : public DruskSmallMenuTest {
protected:
    Node find(const QString& text) const
    {
        for (const Node& node : window().TreeView1->nodes())
            if (node->text() == text)
                return node;
        return {};
    }
    void click(const Node& node) { emit window().TreeView1->nodeClick(node); }
    static QStringList texts(const Node& menu)
    {
        QStringList out;
        for (const Node& child : menu->childNodes())
            out << child->text();
        return out;
    }
    // The command items' captions, in tree order.
    QStringList commandCaptions() const
    {
        QStringList out;
        for (const QString& line : treeLines())
            if (line.trimmed().startsWith(TagCommand + QLatin1Char(':')))
                out << line.trimmed().mid(TagCommand.size() + 1);
        return out;
    }
    // Import through the option dialog: `all` or the selected menu, the file
    // chosen (none: cancelled), the message the import then shows.
    void import(frmMain& frm, bool all, std::optional<QString> file, const QString& message = QString())
    {
        script.expectDialog(QStringLiteral("frmImportOption"), [&](QDialog& shown) {
            auto& dlg = static_cast<frmImportOption&>(shown);
            (all ? dlg.optImportAll : dlg.optImportSelectedMenu)->setChecked(true);
            script.expectOpen(file);
            if (!message.isEmpty())
                script.expectMessage(message, Answer::OK);
            QTest::mouseClick(dlg.cmdOK, Qt::LeftButton);
            EXPECT_TRUE(dlg.isHidden());
        });
        frm.mnuEditImportCaptions_Click();
    }
};

const QByteArray kSortMenu = "POPUP \"&Sort\"\r\n"
                             "    MENUITEM \"&Zip\", cm_Zip\r\n"
                             "    MENUITEM SEPARATOR\r\n"
                             "    MENUITEM \"&Copy\", cm_Copy\r\n"
                             "    MENUITEM \"Delete\", cm_Delete\r\n"
                             "    POPUP \"&Inner\"\r\n"
                             "        MENUITEM \"b\", cm_Brief\r\n"
                             "        MENUITEM \"a\", cm_2Panels\r\n"
                             "        MENUITEM \"&A\", cm_Odd\r\n"
                             "    END_POPUP\r\n"
                             "    ; zeta\r\n"
                             "    ; alpha\r\n"
                             "    ; mid\r\n"
                             "END_POPUP\r\n";

TEST_F(DruskWholeMenuTest, SortSelectedMenu)
{
    frmMain& frm = start(put(QStringLiteral("Menus\\sort.mnu"), kSortMenu));
    const Node sort = find(QStringLiteral("&Sort"));
    const Node inner = find(QStringLiteral("&Inner"));
    ASSERT_TRUE(sort && inner);
    QHash<QString, QString> keys;
    for (const Node& node : frm.TreeView1->nodes())
        keys.insert(node->key(), node->text());
    const QString separator = frm.Document->Settings.SeparatorCaption;

    // A menu selected: its own children, each with all below it; the
    // separator after Zip, whose text its sort text begins with.
    click(sort);
    frm.mnuEditSortSelectedMenu_Click();
    EXPECT_EQ(texts(sort), (QStringList{QStringLiteral("Comments"), QStringLiteral("&Copy"), QStringLiteral("Delete"),
                                        QStringLiteral("&Inner"), QStringLiteral("&Zip"), separator}));
    EXPECT_EQ(texts(inner), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("&A")}));
    EXPECT_TRUE(frm.Document->mblnDocumentChanged);
    // Every caption back under its key.
    for (const Node& node : frm.TreeView1->nodes())
        EXPECT_EQ(node->text(), keys.value(node->key()));

    // A command selected: its menu; "&" and case ignored, equal texts in their order.
    click(find(QStringLiteral("b")));
    frm.mnuEditSortSelectedMenu_Click();
    EXPECT_EQ(texts(inner), (QStringList{QStringLiteral("a"), QStringLiteral("&A"), QStringLiteral("b")}));

    // A comment line of a block: the block's lines only.
    const Node block = find(QStringLiteral("Comments"));
    ASSERT_TRUE(block);
    click(block->child());
    const QStringList menuBefore = texts(sort);
    frm.mnuEditSortSelectedMenu_Click();
    EXPECT_EQ(texts(block), (QStringList{QStringLiteral(" alpha"), QStringLiteral(" mid"), QStringLiteral(" zeta")}));
    EXPECT_EQ(texts(sort), menuBefore);
    frm.Document->mblnDocumentChanged = false;
}

const QByteArray kCaptions = "POPUP \"&X\"\r\n"
                             "    MENUITEM \"&Kopieren\\tF5\", cm_Copy\r\n"
                             "    MENUITEM \"Second copy\", cm_Copy\r\n"
                             "    MENUITEM \"Zip &it\", 508\r\n"
                             "\tMENUITEM \"Tabbed\", cm_2Panels\r\n"
                             "    MENUITEM SEPARATOR\r\n"
                             "    MENUITEM \"Nope\", cm_NotThere\r\n"
                             "    MENUITEM \"User &notes\", em_notes\r\n"
                             "END_POPUP\r\n";

TEST_F(DruskWholeMenuTest, ImportCaptionsForAllAndForOneMenu)
{
    const QString other = put(QStringLiteral("Menus\\other.mnu"), kCaptions);
    frmMain& frm = start(m_menu);
    const QStringList before = commandCaptions();
    ASSERT_EQ(before, (QStringList{QStringLiteral("&Copy\\tF5"), QStringLiteral("&Zip it"), QStringLiteral("Copy &again"),
                                   QStringLiteral("&Notes"), QStringLiteral("&Unknown"), QStringLiteral("Two &panels")}));

    // For the selected menu: its own command items, not those of its submenu;
    // a user command of the catalogue too.
    click(find(QStringLiteral("&File\\tAlt+F")));
    import(frm, false, other);
    EXPECT_EQ(commandCaptions(),
              (QStringList{QStringLiteral("&Kopieren\\tF5"), QStringLiteral("&Zip it"), QStringLiteral("Copy &again"),
                           QStringLiteral("User &notes"), QStringLiteral("&Unknown"), QStringLiteral("Two &panels")}));
    EXPECT_TRUE(frm.Document->mblnDocumentChanged);

    // For all: the first line of a command wins, its hotkey text along; a
    // line behind a TAB or of an unknown command changes nothing.
    import(frm, true, other);
    const QStringList after = {QStringLiteral("&Kopieren\\tF5"), QStringLiteral("Zip &it"),
                               QStringLiteral("&Kopieren\\tF5"), QStringLiteral("User &notes"),
                               QStringLiteral("&Unknown"), QStringLiteral("Two &panels")};
    EXPECT_EQ(commandCaptions(), after);
    EXPECT_EQ(script.pending(), 0);
    // The command list shows it, also after a refill.
    frm.ShowAllCategory();
    const platform::ui::Item zip = frm.ListView1->findItem(QStringLiteral("cm_Zip"), 1);
    ASSERT_TRUE(zip);
    EXPECT_EQ(zip->text(), QStringLiteral("Zip &it"));
    frm.Document->mblnDocumentChanged = false;
}

TEST_F(DruskWholeMenuTest, ImportThatFailsOrIsCancelledChangesNothing)
{
    frmMain& frm = start(m_menu);
    const QStringList before = commandCaptions();

    // A command line without its quotes: told where, nothing changed.
    const QString broken =
        put(QStringLiteral("Menus\\broken.mnu"), "POPUP \"&X\"\r\n    MENUITEM \"&Fine\", cm_Zip\r\n  MENUITEM Copy, cm_Copy  \r\n");
    import(frm, true, broken,
           QStringLiteral("There is an error in file C:\\Menus\\broken.mnu\r\nLine: 3\r\nMENUITEM Copy, cm_Copy\r\n\r\n"));
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(script.messages().back().icon, platform::ui::MessageIcon::Critical);
    EXPECT_EQ(commandCaptions(), before);
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);

    // The file choice cancelled.
    import(frm, true, std::nullopt);
    EXPECT_EQ(commandCaptions(), before);
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);

    // The option dialog cancelled: nothing asked, nothing changed.
    script.expectDialog(QStringLiteral("frmImportOption"), [](QDialog& shown) {
        QTest::mouseClick(static_cast<frmImportOption&>(shown).cmdCancel, Qt::LeftButton);
    });
    frm.mnuEditImportCaptions_Click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(commandCaptions(), before);
    EXPECT_FALSE(frm.Document->mblnDocumentChanged);
}

TEST_F(DruskWholeMenuTest, TheOptionDialogAndTheFilesEncoding)
{
    frmMain& frm = start(m_menu);
    // No command item right in the menu: only the import for all.
    click(find(QStringLiteral("&Empty")));
    QString option;
    script.expectDialog(QStringLiteral("frmImportOption"), [&](QDialog& shown) {
        auto& dlg = static_cast<frmImportOption&>(shown);
        EXPECT_FALSE(dlg.optImportSelectedMenu->isEnabled());
        EXPECT_TRUE(dlg.optImportAll->isChecked());
        option = dlg.optImportSelectedMenu->text();
        QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
    });
    frm.mnuEditImportCaptions_Click();
    EXPECT_EQ(option, QStringLiteral("Import captions for &commands under 'Empty' menu only."));

    // UTF-8 without the mark is read as ANSI; with the mark as UTF-8.
    const QByteArray umlaut = "POPUP \"&X\"\r\n    MENUITEM \"Gr\xC3\xBC\xC3\x9F" "e\", cm_2Panels\r\n";
    click(find(QStringLiteral("&View")));
    import(frm, false, put(QStringLiteral("Menus\\plain.mnu"), umlaut));
    EXPECT_TRUE(find(QString::fromUtf8("Gr\xC3\x83\xC2\xBC\xC3\x83\xC5\xB8" "e")));
    import(frm, false, put(QStringLiteral("Menus\\marked.mnu"), "\xEF\xBB\xBF" + umlaut));
    EXPECT_TRUE(find(QString::fromUtf8("Gr\xC3\xBC\xC3\x9F" "e")));
    // The choice of the last OK is kept for the next opening.
    script.expectDialog(QStringLiteral("frmImportOption"), [&](QDialog& shown) {
        auto& dlg = static_cast<frmImportOption&>(shown);
        EXPECT_TRUE(dlg.optImportSelectedMenu->isChecked());
        EXPECT_EQ(dlg.optImportSelectedMenu->text(), QStringLiteral("Import captions for &commands under 'View' menu only."));
        QTest::mouseClick(dlg.cmdCancel, Qt::LeftButton);
    });
    frm.mnuEditImportCaptions_Click();
    frm.Document->mblnDocumentChanged = false;
}

TEST_F(DruskWholeMenuTest, CreateFullMenu)
{
    // A command before the first category, and a category without commands.
    put(QStringLiteral("TC\\TOTALCMD.INC"), "cm_First=1;First command\r\n" + kCatalogue.left(kCatalogue.indexOf("[_____View"))
                                                 + "[_____Empty_____]=0\r\n" + kCatalogue.mid(kCatalogue.indexOf("[_____View")));
    frmMain& frm = start(m_menu);

    // Cancel at the save question changes nothing.
    frm.Document->mblnDocumentChanged = true;
    const QStringList before = treeLines();
    script.expectMessage(QStringLiteral("Save changes to"), Answer::Cancel);
    frm.mnuFileCreateFullMemu_Click();
    EXPECT_EQ(treeLines(), before);
    EXPECT_EQ(frm.gstrCurrentFile.toUpper(), m_menu.toUpper());

    script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
    frm.mnuFileCreateFullMemu_Click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(treeLines(), (QStringList{
                               QStringLiteral("command:First command"),
                               QStringLiteral("popup:File"),
                               QStringLiteral("  command:Copy files"),
                               QStringLiteral("  command:Delete files"),
                               QStringLiteral("  command:Pack files"),
                               QStringLiteral("popup:Empty"),
                               QStringLiteral("popup:View"),
                               QStringLiteral("  command:Two panels"),
                               QStringLiteral("  command:Brief view"),
                               QStringLiteral("  command:Odd code"),
                               QStringLiteral("popup:Usercmd.ini"),
                               // The host's own shortcuts and aliases, read again by New.
                               QStringLiteral("  command:Open the file under the cursor in the text editor\\tAlt + Shift + N = notes"),
                               QStringLiteral("  command:Command prompt in the current folder\\tCtrl + Win + E"),
                               QStringLiteral("  command:Pack the selected files"),
                               QStringLiteral("  command:Compare the two marked files"),
                               // The menu's companion commands stay, under their file's name.
                               QStringLiteral("popup:WCMD_ENG.ini"),
                               QStringLiteral("  command:Write a note"),
                               QStringLiteral("  command:Open the folder of the settings files"),
                           }));
    EXPECT_TRUE(frm.ListView2->findItem(QStringLiteral("WCMD_ENG.ini")));
    EXPECT_FALSE(frm.ListView2->findItem(QStringLiteral("Untitled.ini")));
    EXPECT_EQ(frm.gstrCurrentFile, QStringLiteral("Untitled.mnu"));
    EXPECT_TRUE(frm.Document->mblnDocumentChanged);
    EXPECT_EQ(frm.Document->mlngCommandsInMenu, 13);
    // Menus closed, the root open, the first top-level item selected.
    EXPECT_TRUE(frm.Document->mtvRootNode->expanded());
    EXPECT_FALSE(find(QStringLiteral("File"))->expanded());
    EXPECT_EQ(frm.Document->mtvSelectedNode, frm.Document->mtvRootNode->child());
    // Every command row marked as in the menu.
    for (const platform::ui::Item& row : frm.ListView1->items()) {
        bool number = false;
        const int r = row->tag().toString().toInt(&number);
        if (number) {
            EXPECT_TRUE(frm.Catalogue.GetCommandExistInMenu(r)) << row->subItem(1).toStdString();
        }
    }
    frm.Document->mblnDocumentChanged = false;
}

TEST_F(DruskWholeMenuTest, ACategoryChosenInThePopUp)
{
    frmMain& frm = start(m_menu);
    ASSERT_EQ(frm.ListView2->selectedItem()->index(), 1);
    // Unsorted, All shown: the category's header row becomes current, the All view stays.
    ASSERT_EQ(SortedList, 0);
    emit frm.mnuCategoryListItems1->click(1);
    EXPECT_EQ(frm.ListView2->selectedItem()->index(), 1);
    ASSERT_TRUE(frm.mliCurrentListItem);
    EXPECT_EQ(frm.mliCurrentListItem->tag().toString(), TagCommentBlock);
    EXPECT_TRUE(frm.mliCurrentListItem->text().contains(QStringLiteral("View")));
    EXPECT_TRUE(frm.mliCurrentListItem->selected());
    const int all = frm.ListView1->count();

    // Sorted: the category list's row, so the list shows that category.
    frm.mnuViewSortList_Click();
    emit frm.mnuCategoryListItems2->click(0);
    EXPECT_EQ(frm.ListView2->selectedItem()->index(), 2);
    EXPECT_EQ(frm.ListView1->count(), 3);
    EXPECT_LT(frm.ListView1->count(), all);
    frm.mnuViewSortList_Click();
}

TEST_F(DruskWholeMenuTest, TheMenuItemsRunTheirCommands)
{
    frmMain& frm = start(m_menu);
    // Edit > Sort Selected Menu, the root selected.
    click(frm.Document->mtvRootNode);
    platform::ui::findMenuItem(&frm, QStringLiteral("mnuEditSortSelectedMenu"))->trigger();
    EXPECT_EQ(texts(frm.Document->mtvRootNode),
              (QStringList{QStringLiteral("&Empty"), QStringLiteral("&File\\tAlt+F"), QStringLiteral("&View")}));
    // Edit > Import Captions.
    script.expectDialog(QStringLiteral("frmImportOption"),
                        [](QDialog& shown) { static_cast<frmImportOption&>(shown).cmdCancel->click(); });
    platform::ui::findMenuItem(&frm, QStringLiteral("mnuEditImportCaptions"))->trigger();
    // File > Customize and the command list's entry of it.
    for (QAction* item : {platform::ui::findMenuItem(&frm, QStringLiteral("mnuFileCustomizeTotalcmdinc")),
                          frm.mnuListViewContextMenu->item(10)}) {
        script.expectDialog(QStringLiteral("frmCustomizeTotalcmdinc"), [](QDialog& shown) { shown.reject(); });
        item->trigger();
    }
    // File > Create Full Menu and the command list's entry of it.
    for (QAction* item : {platform::ui::findMenuItem(&frm, QStringLiteral("mnuFileCreateFullMemu")),
                          frm.mnuListViewContextMenu->item(9)}) {
        script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
        item->trigger();
        EXPECT_EQ(frm.Document->mtvRootNode->child()->text(), QStringLiteral("File"));
    }
    EXPECT_EQ(script.pending(), 0);
    frm.Document->mblnDocumentChanged = false;
}

} // namespace
} // namespace drusk::test
