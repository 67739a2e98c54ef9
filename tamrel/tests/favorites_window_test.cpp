// The Favorites menu, the add and organise windows, the data file's key
// definitions, keys as script text and the missing-field report, through
// the real window offscreen.
#include "tamrel/tests/TamrelFixture.h"

#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "tamrel/frmKeyDialogs.h"
#include "tamrel/frmOrganizeFavorites.h"
#include "tamrel/mFavorites.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// Main > Keys (keys of Layout, one under the resolution placeholder, names
// and sections holding "=" and "\"), Main > Sub (one key), Main > Plain (a
// template of the literal section Extra), Main > Bad (keys with faulty
// definitions), Main > Empty.
class TamrelFavorites : public TamrelFixture {
protected:
    // The blanks and line ends between the elements matter: the tests that add a key compare the
    // saved bytes around it with this layout.
    static QByteArray data()
    {
        return "<?xml version=\"1.0\"?>\r\n<orvane_tc_editors_data_file>\r\n"
               " <main_category title=\"Main\">\r\n"
               "  <category title=\"Keys\">\r\n"
               "   <key name=\"A\" file=\"Wincmd.ini\" section=\"Layout\" default=\"1\"/>\r\n"
               "   <key name=\"B\" file=\"Wincmd.ini\" section=\"Layout\" default=\"x\" advanced=\"Yes\" version=\"7.0\" "
               "dialog=\"Color\"><description>Bee.</description></key>\r\n"
               "   <key name=\"R\" file=\"Wincmd.ini\" section=\"[%Screen_Resolution%]\" default=\"0\"/>\r\n"
               "   <key name=\"N=1\" file=\"Wincmd.ini\" section=\"S=x\" default=\"0\"/>\r\n"
               "   <key name=\"P\\q\" file=\"Wcx_ftp.ini\" section=\"T\\u\" default=\"0\"/>\r\n"
               "  </category>\r\n"
               "  <category title=\"Sub\"><key name=\"S\" file=\"Wincmd.ini\" section=\"Layout\" default=\"0\"/></category>\r\n"
               "  <category title=\"Plain\"><section name=\"Ex\\t=ra\" title=\"Extra keys\" file=\"Wincmd.ini\"/></category>\r\n"
               "  <category title=\"Bad\">\r\n"
               "   <key name=\" \" file=\"wcx_FTP.INI\" section=\"\" default=\"0\"/>\r\n"
               "   <key name=\"L\" file=\" Wincmd.ini\" section=\"Layout\" default=\"0\"/>\r\n"
               "  </category>\r\n"
               "  <category title=\"Empty\"/>\r\n"
               " </main_category>\r\n"
               " <main_category title=\"Nothing\"/>\r\n"
               "</orvane_tc_editors_data_file>\r\n";
    }

    // The keys R and N=1 are left out of both host files on purpose, so they show as absent. The
    // beep handler, FavoritesOrganizeVisible and InactiveKeyColor outlive a test, so their values
    // are kept here for TearDown.
    void SetUp() override
    {
        TamrelFixture::SetUp();
        put(QStringLiteral("H\\wincmd.ini"), "[Configuration]\r\nResolutionSpecific=0\r\n[Layout]\r\nA=1\r\nB=y\r\nS=0\r\n"
                                             "[Ex\\t=ra]\r\nK=v\r\n");
        put(QStringLiteral("H\\wcx_ftp.ini"), "[T\\u]\r\nP\\q=2\r\n");
        put(QStringLiteral("Program\\data files\\Small.vorq"), data());
        // setBeepHandler hands back the handler it replaces. Until that one is restored, a beep
        // does no more than raise the counter.
        m_beeps = platform::ui::setBeepHandler([this] { ++beeps; });
        m_organise = tamrel::FavoritesOrganizeVisible;
        m_inactive = tamrel::InactiveKeyColor;
    }

    // The base class tears down first, so whatever it still changes in these shared values is
    // undone by the lines after it.
    void TearDown() override
    {
        TamrelFixture::TearDown();
        platform::ui::setBeepHandler(m_beeps);
        tamrel::FavoritesOrganizeVisible = m_organise;
        tamrel::InactiveKeyColor = m_inactive;
    }

    // Starts on the small data file with these settings lines added and shows category Keys.
    void startSmall(const QByteArray& lines = {}, const QByteArray& tamrelLines = {})
    {
        // The parameter tamrelLines lands inside [Tamrel], while lines follows the [Common] entry.
        // So lines has to open with a section header of its own, as "[Favorites]\r\n1=..." does,
        // or its entries would fall into [Common].
        putSettings(QByteArray("[Tamrel]\r\nLastKey=none\r\n") + tamrelLines + QByteArray("[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n") + lines);
        start({QStringLiteral("/df=C:\\Program\\data files\\Small.vorq"), QStringLiteral("/i=C:\\H\\wincmd.ini"),
               QStringLiteral("/f=C:\\H\\wcx_ftp.ini")});
        ASSERT_NE(window(), nullptr);
        window()->resize(900, 600);
        // The start-up load of the favourites, at once.
        w()->tmrFavoriteLoadDelay->setEnabled(false);
        // With the timer switched off and the load called directly, the menu is filled before the
        // test body goes on, and no delayed load changes it later.
        w()->LoadFavorites();
        showCategory(QStringLiteral("Keys"));
    }

    tamrel::frmMain* w() const { return window(); }

    // Takes the first node with exactly this title, in the order of nodes(). Selecting it also
    // fills the list of the main window, so rows found earlier belong to the old category
    // afterwards.
    void showCategory(const QString& title)
    {
        for (const platform::ui::Node& n : w()->TreeView1->nodes())
            if (n->text() == title) {
                w()->SelectTreeNode(n);
                return;
            }
        FAIL() << title.toStdString();
    }

    // A row matches by its whole text or by the part before a "=", so "A" finds "A=1" but not
    // "AB=1", and "N" finds the key called N=1. Without a match the result is an empty item, which
    // selectRow turns into a failure.
    platform::ui::Item row(const QString& textStart) const
    {
        for (const platform::ui::Item& r : w()->ListView1->items())
            if (r->text() == textStart || r->text().startsWith(textStart + QLatin1Char('=')))
                return r;
        return {};
    }

    void selectRow(const QString& textStart)
    {
        const platform::ui::Item r = row(textStart);
        ASSERT_TRUE(r) << textStart.toStdString();
        w()->SelectListItem(r);
    }

    // A path joins file, section and name with "<>", the same form in which favourites are stored.
    // The section is given as the data file writes it, placeholder included, not as it is
    // resolved.
    pugi::xml_node key(const QString& path) const { return w()->FindKeyNodeByPath(path); }
    QString attribute(const pugi::xml_node& element, const char* name) const
    {
        return w()->Document().GetAttributeValue(element, QString::fromLatin1(name));
    }
    QString selectedRow() const
    {
        const platform::ui::Item r = w()->ListView1->selectedItem();
        return r ? r->text() : QString();
    }
    // Index 0 adds the selected row, index 1 opens the organise window, and the favourites begin
    // at 3. So FavoriteEntries[0] belongs to item(3), and an index with no item gives null.
    QAction* menuItem(int index) const { return w()->mnuFavoritesItemList->item(index); }

    int beeps = 0;

private:
    std::function<void()> m_beeps;
    int m_organise = 0;
    int m_inactive = 0;
};

// ---- The Favorites menu ---------------------------------------------------------------------

TEST_F(TamrelFavorites, TheMenuReadsUpToTheFirstGapAndFollowsItsFavourites)
{
    // Entries 1 and 2 are read. Number 3 is missing, so 4 stays in the settings but out of the
    // menu. Entry 2 names a key that the data file lacks, which leaves its item visible but
    // disabled.
    startSmall("[Favorites]\r\n1=Wincmd.ini<>Layout<>A<>My = A\r\n2=Wincmd.ini<>Layout<>Gone<>Lost\r\n"
               "4=wincmd.ini<>[%screen_resolution%]<>r<>Res\r\n");
    EXPECT_EQ(w()->FavoritesCount, 2);
    EXPECT_EQ(menuItem(3)->text(), QStringLiteral("My = A"));
    EXPECT_TRUE(menuItem(3)->isEnabled());
    // An entry is stored as file<>section<>key<>caption. Data keeps the first three parts, which
    // identify the key, and Caption the last.
    EXPECT_EQ(w()->FavoriteEntries[0].Data, QStringLiteral("Wincmd.ini<>Layout<>A"));
    EXPECT_EQ(menuItem(4)->text(), QStringLiteral("Lost"));
    EXPECT_FALSE(menuItem(4)->isEnabled());
    EXPECT_EQ(w()->FavoriteEntries[1].Icon, 0);
    EXPECT_EQ(menuItem(5), nullptr);

    // A favourite shows its key; one whose key is missing says so.
    showCategory(QStringLiteral("Sub"));
    // Category Sub has no row A, so finding A selected afterwards shows that the click changed the
    // category as well as the row.
    w()->mnuFavoritesItemList_Click(3);
    EXPECT_EQ(selectedRow(), QStringLiteral("A"));
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Cannot find this favorite key!"), Answer::OK);
        w()->mnuFavoritesItemList_Click(4);
        // pending() counts the expected messages and dialogs that have not come up yet, so 0
        // proves that the message was shown.
        EXPECT_EQ(script.pending(), 0);
    }

    // Adding writes the first missing number, 3; the old 4 is read again
    // and matched by its stored section text, not the resolved section.
    selectRow(QStringLiteral("B"));
    ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmFavoriteAdd"), [](QDialog& shown) {
        // The responder hands over a plain QDialog; the name expected in the line above is what
        // makes this cast valid.
        auto& frm = static_cast<tamrel::frmFavoriteAdd&>(shown);
        EXPECT_EQ(frm.Text1->text(), QStringLiteral("B"));
        frm.cmdOK_Click();
    });
    w()->mnuFavoritesItemList_Click(0);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(stored(QStringLiteral("Favorites"), QStringLiteral("3")), QStringLiteral("Wincmd.ini<>Layout<>B<>B"));
    // The new entry 3 closes the gap, so reading goes on to the old entry 4 and the count rises
    // from 2 to 4, not to 3.
    EXPECT_EQ(w()->FavoritesCount, 4);
    // Entry 4 writes its file, section and key in small letters and still finds R, so the letter
    // case of a stored path does not matter.
    EXPECT_EQ(menuItem(6)->text(), QStringLiteral("Res"));
    EXPECT_TRUE(menuItem(6)->isEnabled());
    EXPECT_EQ(w()->FavoriteEntries[3].Icon, tamrel::GetCorrectIcon(QStringLiteral("0"), false));
}

// Adding is tried where it does nothing, where it is refused with a message and where it is
// accepted. The add dialog is expected in the accepted case alone, which is also the one that
// raises the count.
TEST_F(TamrelFavorites, AddingAFavourite)
{
    // 98 separators and one key make 99 entries, so the refusal shows that separators count
    // towards the limit. The last entry is S, not the selected A, so the refusal cannot come from
    // a duplicate.
    QByteArray many = "[Favorites]\r\n";
    for (int i = 1; i <= 98; ++i)
        many += QByteArray::number(i) + "=--------\r\n";
    many += "99=Wincmd.ini<>Layout<>S<>S\r\n";
    struct Case {
        const char* name;
        QByteArray favourites;
        const char* category;
        const char* row;       // selected row, empty: none
        const char* message;   // the refusal, or empty
        bool dialog;
    };
    // Nothing is a main category without children, so there is no row to add. The stored duplicate
    // differs from A in letter case and in caption: file, section and key alone decide whether two
    // favourites are the same.
    const Case cases[] = {
        {"an empty list", "", "Nothing", "", "", false},
        {"99 entries, separators counted", many, "Keys", "A", "more than 99 items", false},
        {"a key already a favourite", "[Favorites]\r\n1=WINCMD.INI<>layout<>a<>Other caption\r\n", "Keys", "A",
         "already a favorite", false},
        {"a category row", "", "Main", "Keys", "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSmall(c.favourites);
        showCategory(QString::fromLatin1(c.category));
        if (*c.row)
            selectRow(QString::fromLatin1(c.row));
        ScriptedResponder script;
        if (*c.message)
            script.expectMessage(QString::fromLatin1(c.message), Answer::OK);
        if (c.dialog)
            script.expectDialog(QStringLiteral("frmFavoriteAdd"), [](QDialog& shown) {
                static_cast<tamrel::frmFavoriteAdd&>(shown).cmdOK_Click();
            });
        const int before = w()->FavoritesCount;
        w()->mnuFavoritesItemList_Click(0);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(w()->FavoritesCount, before + (c.dialog ? 1 : 0));
        if (c.dialog) {
            // The definition names no key: the item stays disabled.
            EXPECT_EQ(w()->FavoriteEntries[0].Caption, QStringLiteral("Keys"));
            EXPECT_FALSE(menuItem(3)->isEnabled());
        }
        // The next case writes new settings and starts the program again, so this run has to end
        // first.
        stop();
    }
}

TEST_F(TamrelFavorites, TheAddDialogRefusesEmptyAndDashNamesAndBlanksTheSeparator)
{
    startSmall();
    selectRow(QStringLiteral("A"));
    ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmFavoriteAdd"), [](QDialog& shown) {
        auto& frm = static_cast<tamrel::frmFavoriteAdd&>(shown);
        // The proposed name stops before the first "=", selected whole.
        EXPECT_EQ(frm.Text1->text(), QStringLiteral("A"));
        EXPECT_EQ(frm.Text1->selectedText(), QStringLiteral("A"));
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Add Favorite"));
        // A separator carries "-" as its data and caption, so a key may not take that name.
        for (const char* refused : {"", "-"}) {
            frm.Text1->setText(QString::fromLatin1(refused));
            EXPECT_FALSE(frm.cmdOK->isEnabled()) << refused;
        }
        // "<>" parts the fields of a stored entry, so a name holding it would add a field. Each
        // "<>" typed here gives way to a blank: "a<>b" is stored as "a b".
        frm.Text1->setText(QStringLiteral("a<>b"));
        ASSERT_TRUE(frm.cmdOK->isEnabled());
        // click() does nothing on a disabled button, whereas a direct call of cmdOK_Click would
        // pass over that state.
        frm.cmdOK->click();
    });
    w()->mnuFavoritesItemList_Click(0);
    EXPECT_EQ(script.pending(), 0);
    // This flag carries the outcome of the dialog back to the main window: false after OK, true
    // after the Escape further down.
    EXPECT_FALSE(w()->mblnFavoritesCancel);
    EXPECT_EQ(stored(QStringLiteral("Favorites"), QStringLiteral("1")), QStringLiteral("Wincmd.ini<>Layout<>A<>a b"));
    EXPECT_EQ(menuItem(3)->text(), QStringLiteral("a b"));

    // Cancel stores nothing.
    selectRow(QStringLiteral("B"));
    script.expectDialog(QStringLiteral("frmFavoriteAdd"), [](QDialog& shown) {
        QTest::keyClick(static_cast<tamrel::frmFavoriteAdd&>(shown).Text1, Qt::Key_Escape);
    });
    w()->mnuFavoritesItemList_Click(0);
    EXPECT_TRUE(w()->mblnFavoritesCancel);
    EXPECT_EQ(w()->FavoritesCount, 1);
}

// A separator's text is drawn beside its line: the menu's lines have none.
TEST_F(TamrelFavorites, TheMenuLinesCarryNoText)
{
    startSmall("[Favorites]\r\n1=-line\r\n2=Wincmd.ini<>Layout<>A<>My A\r\n");
    int lines = 0;
    QStringList entries;
    for (const QAction* action : w()->mnuFavorites->actions()) {
        if (!action->isVisible())
            continue;
        if (action->isSeparator()) {
            ++lines;
            EXPECT_EQ(action->text(), QString());
        } else {
            entries << action->text();
        }
    }
    // One line is fixed in the menu and the other is entry 1. The three entries are the two fixed
    // commands and My A.
    EXPECT_EQ(lines, 2);
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(entries.last(), QStringLiteral("My A"));
    EXPECT_FALSE(entries.contains(QStringLiteral("-")));
}

TEST_F(TamrelFavorites, TheOldListIsConvertedOnce)
{
    // The old lines take the numbers 1 to 3 in their order. sp1 becomes the separator "--",
    // wincmd][Layout][A=My A gets its full file name and the new "<>" marks, and a line without
    // three parts keeps its text as junk<>zzz.
    startSmall("[FavoritesList]\r\nsp1=x\r\nwincmd][Layout][A=My A\r\njunk=zzz\r\n[Favorites]\r\n1=old\r\n4=-kept\r\n");
    // Written over keys 1 to 3; key 4 stays, and the old section is gone.
    EXPECT_EQ(stored(QStringLiteral("Favorites"), QStringLiteral("1")), QStringLiteral("--"));
    EXPECT_EQ(stored(QStringLiteral("Favorites"), QStringLiteral("2")), QStringLiteral("Wincmd.ini<>Layout<>A<>My A"));
    EXPECT_EQ(stored(QStringLiteral("Favorites"), QStringLiteral("3")), QStringLiteral("junk<>zzz"));
    EXPECT_EQ(stored(QStringLiteral("Favorites"), QStringLiteral("4")), QStringLiteral("-kept"));
    EXPECT_FALSE(settingsOnDisk().contains("[FavoritesList]"));
    // The three converted entries and the kept 4 leave no gap, so the menu reads four.
    ASSERT_EQ(w()->FavoritesCount, 4);
    EXPECT_EQ(w()->FavoriteEntries[0].Data, QStringLiteral("-"));
    EXPECT_EQ(w()->FavoriteEntries[0].Caption, QStringLiteral("-"));
    EXPECT_TRUE(menuItem(4)->isEnabled());
    // The text junk does not name a file, section and key, so the entry is kept in the menu but
    // cannot be chosen.
    EXPECT_EQ(w()->FavoriteEntries[2].Data, QStringLiteral("junk"));
    EXPECT_FALSE(menuItem(5)->isEnabled());
    stop();

    // A write that fails keeps the old list.
    putSettings("[FavoritesList]\r\nsp1=x\r\n");
    const QString file = sandbox.path(QStringLiteral("c/Program/orvane tc editors.ini"));
    ASSERT_TRUE(QFile::setPermissions(file, QFileDevice::ReadOwner));
    // With the settings file read-only the conversion cannot write. It must not drop the old
    // section before the new entries are stored, or a failed write would lose the user's list; the
    // failure comes back as the result.
    const platform::Result<> converted = tamrel::ConvertOldFavorites();
    EXPECT_FALSE(converted);
    (void)QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_TRUE(settingsOnDisk().contains("[FavoritesList]\r\nsp1=x"));
}

// ---- The organise window ----------------------------------------------------------------------

class TamrelOrganize : public TamrelFavorites {
protected:
    // Goes through the menu item as a user would. EXPECT_NE does not stop the calling test, so
    // each caller asserts the pointer again before using it.
    tamrel::frmOrganizeFavorites* open()
    {
        w()->mnuFavoritesItemList_Click(1);
        tamrel::frmOrganizeFavorites* frm = w()->OrganizeFavoritesWindow();
        EXPECT_NE(frm, nullptr);
        return frm;
    }
    static QStringList texts(const tamrel::frmOrganizeFavorites* frm)
    {
        QStringList list;
        for (const platform::ui::Item& r : frm->ListView1->items())
            list << r->text();
        return list;
    }
    // The centre of a row in twips, as the drag events give it.
    static std::pair<double, double> centre(const tamrel::frmOrganizeFavorites* frm, int index)
    {
        // Rows count from 1 in item() and CurrentRow(), but from 0 in Qt's topLevelItem, hence the
        // index less one.
        const QRect rect = frm->ListView1->visualItemRect(frm->ListView1->topLevelItem(index - 1));
        return {platform::ui::pixelsToTwipsX(rect.center().x()), platform::ui::pixelsToTwipsY(rect.center().y())};
    }
    // A key row of the main window dragged onto the list at that row (0: below all rows).
    void dragKeyIn(tamrel::frmOrganizeFavorites* frm, const QString& keyRow, int ontoRow)
    {
        selectRow(keyRow);
        // Pressing button 1 on the selected row starts the key drag in the main window. The
        // drag-over and the drop are then called by hand in the order of a real drag, without a
        // data object, so the list has to learn the key from the main window.
        w()->ListView1_MouseDown(1, 0, 0, 0);
        ASSERT_TRUE(w()->KeyDragActive());
        // This height lies far below the last row, which makes the drop one below all rows unless
        // a target row is given.
        double x = 100, y = 100000;
        if (ontoRow > 0)
            std::tie(x, y) = centre(frm, ontoRow);
        int effect = 1;
        frm->ListView1_OLEDragOver(nullptr, effect, 1, 0, x, y, 2);
        frm->ListView1_OLEDragDrop(nullptr, effect, 1, 0, x, y);
    }
    // Takes the state of cmdDelete as the common one and checks that the other four buttons agree,
    // so the result speaks for all five.
    bool rowButtons(const tamrel::frmOrganizeFavorites* frm) const
    {
        const bool on = frm->cmdDelete->isEnabled();
        for (const QPushButton* b : {frm->cmdUp, frm->cmdDown, frm->cmdDefinition, frm->cmdAddSeparator})
            EXPECT_EQ(b->isEnabled(), on) << b->objectName().toStdString();
        return on;
    }
};

TEST_F(TamrelOrganize, RowsButtonsAndKeysDraggedIn)
{
    startSmall("[Favorites]\r\n1=Wincmd.ini<>Layout<>A<>First\r\n2=---------\r\n3=Wincmd.ini<>Layout<>Gone<>Lost\r\n");
    tamrel::frmOrganizeFavorites* frm = open();
    ASSERT_NE(frm, nullptr);
    EXPECT_EQ(frm->windowTitle(), QStringLiteral("Organize Favorites"));
    // A separator's row shows the stored value without its leading "-": nine dashes are stored and
    // eight are shown.
    EXPECT_EQ(texts(frm), (QStringList{"First", "--------", "Lost"}));
    EXPECT_EQ(tamrel::FavoritesOrganizeVisible, 1);
    EXPECT_EQ(frm->CurrentRow()->index(), 1);
    EXPECT_FALSE(frm->cmdSave->isEnabled());
    // The tag of a row holds the entry's data, "-" for a separator and the path for a key. Text
    // alone could not tell the two apart, since a separator may have text of its own.
    EXPECT_EQ(frm->ListView1->item(2)->tag().toString(), QStringLiteral("-"));
    EXPECT_TRUE(frm->ListView1->item(3)->ghosted());

    // The grey row moved up stays grey; the row it passed keeps its look.
    frm->SetCurrentRow(frm->ListView1->item(3));
    QTest::keyClick(frm->ListView1, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(texts(frm), (QStringList{"First", "Lost", "--------"}));
    EXPECT_TRUE(frm->ListView1->item(2)->ghosted());
    EXPECT_FALSE(frm->ListView1->item(3)->ghosted());
    EXPECT_EQ(frm->CurrentRow()->index(), 2);
    EXPECT_TRUE(frm->cmdSave->isEnabled());
    // Definition on a separator beeps; on a missing key it says so.
    frm->SetCurrentRow(frm->ListView1->item(3));
    frm->cmdDefinition->click();
    EXPECT_EQ(beeps, 1);
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Cannot find this favorite key!"), Answer::OK);
        frm->SetCurrentRow(frm->ListView1->item(2));
        // Return in the list does the same as the Definition button, so the message for a missing
        // key is tested through the keyboard.
        QTest::keyClick(frm->ListView1, Qt::Key_Return);
        EXPECT_EQ(script.pending(), 0);
    }

    // Deleting every row disables the row buttons; a key dragged in enables them.
    while (frm->ListView1->count() > 0)
        QTest::keyClick(frm->ListView1, Qt::Key_Delete);
    EXPECT_FALSE(rowButtons(frm));
    dragKeyIn(frm, QStringLiteral("B"), 0);
    EXPECT_EQ(texts(frm), QStringList{"B"});
    EXPECT_EQ(frm->ListView1->item(1)->tag().toString(), QStringLiteral("Wincmd.ini<>Layout<>B"));
    EXPECT_TRUE(rowButtons(frm));
    // The drop has to end the key drag in the main window, or the next move over the list would
    // still carry B.
    EXPECT_FALSE(w()->KeyDragActive());

    // A duplicate is refused: of a row here, or of a stored favourite deleted here but not saved.
    for (const char* again : {"B", "A"}) {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("already a favorite"), Answer::OK);
        dragKeyIn(frm, QString::fromLatin1(again), 1);
        EXPECT_EQ(script.pending(), 0) << again;
    }
    // A key dropped on a row goes after it; below all rows, after the last.
    showCategory(QStringLiteral("Sub"));
    dragKeyIn(frm, QStringLiteral("S"), 0);
    showCategory(QStringLiteral("Keys"));
    // The list is B, S at this point. R is dropped on row 1, which is B, and goes after it, so the
    // result is B, R, S and not R at the end.
    dragKeyIn(frm, QStringLiteral("R"), 1);
    EXPECT_EQ(texts(frm), (QStringList{"B", "R", "S"}));

    // 99 rows: no more.
    for (int i = frm->ListView1->count(); i < tamrel::MaxFavorites; ++i)
        frm->cmdAddSeparator->click();
    // Three rows were there, so 96 separators were added to reach the limit.
    EXPECT_EQ(frm->ListView1->count(), 99);
    ScriptedResponder script;
    // One message is for the button and one for the dropped key, as both ways of adding a row
    // check the limit.
    script.expectMessage(QStringLiteral("more than 99 items"), Answer::OK);
    script.expectMessage(QStringLiteral("more than 99 items"), Answer::OK);
    frm->cmdAddSeparator->click();
    dragKeyIn(frm, QStringLiteral("N"), 0);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(frm->ListView1->count(), 99);
    // The changes are not saved, and closing the window would ask about them. Marking the session
    // as ending lets the window go without the question.
    frm->SetSessionEnding(true);
}

TEST_F(TamrelOrganize, DropsMoveRows)
{
    struct Case {
        const char* name;
        int dragged, onto;
        QStringList after;
    };
    // Rows count from 1. Row 1 dragged to row 4 goes just above d, giving b, c, a, d. By that rule
    // a drop on the very next row would change nothing, as a already stands just above b, so this
    // case swaps the two instead.
    const Case cases[] = {
        {"onto the next row: the two change places", 1, 2, {"b", "a", "c", "d"}},
        {"further down: just above the target", 1, 4, {"b", "c", "a", "d"}},
        {"further up: just above the target", 4, 2, {"a", "d", "b", "c"}},
        {"onto itself: nothing moves", 2, 2, {"a", "b", "c", "d"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSmall("[Favorites]\r\n1=Wincmd.ini<>Layout<>A<>a\r\n2=Wincmd.ini<>Layout<>B<>b\r\n3=-c\r\n"
                   "4=Wincmd.ini<>Layout<>Gone<>d\r\n");
        tamrel::frmOrganizeFavorites* frm = open();
        ASSERT_NE(frm, nullptr);
        frm->ListView1->setSelectedItem(frm->ListView1->item(c.dragged));
        int allowed = 0;
        // The handler reports the allowed effect through its second argument. Moving a row inside
        // the list uses 2, while a key coming from the main window is dropped with 1.
        frm->ListView1_OLEStartDrag(nullptr, allowed);
        EXPECT_EQ(allowed, 2);
        const auto [x, y] = centre(frm, c.onto);
        int effect = 2;
        frm->ListView1_OLEDragOver(nullptr, effect, 1, 0, x, y, 2);
        EXPECT_EQ(effect, 2);
        frm->ListView1_OLEDragDrop(nullptr, effect, 1, 0, x, y);
        EXPECT_EQ(texts(frm), c.after);
        // This holds for the drop onto itself too: Save is enabled although the order is the same.
        EXPECT_TRUE(frm->cmdSave->isEnabled());
        // The dragged row is the current one afterwards, wherever it landed. The captions follow
        // the row numbers, so dragged row 4 gives "d".
        EXPECT_EQ(frm->CurrentRow()->text(), QString(QChar(u'a' + c.dragged - 1)));
        // The grey row keeps its look wherever it went.
        for (const platform::ui::Item& r : frm->ListView1->items())
            EXPECT_EQ(r->ghosted(), r->text() == QLatin1String("d"));
        frm->SetSessionEnding(true);
        stop();
    }
}

TEST_F(TamrelOrganize, SaveRewritesTheSectionAndTheMenu)
{
    // Numbers 3 and 4 are missing, so entry 5 never reaches the window. Saving writes the whole
    // section from the rows shown, and entry 5 is gone after it.
    startSmall("[Favorites]\r\n1=Wincmd.ini<>Layout<>A<>a\r\n2=Wincmd.ini<>Layout<>B<>b\r\n5=left alone? no\r\n");
    tamrel::frmOrganizeFavorites* frm = open();
    ASSERT_NE(frm, nullptr);
    frm->SetCurrentRow(frm->ListView1->item(1));
    // The new separator becomes the current row, so the Up button acts on it and not on a, and it
    // ends as the first row.
    frm->cmdAddSeparator->click();
    frm->cmdUp->click();
    frm->cmdSave->click();
    // A rename ends with the separator blanked, as the add dialog does, and enables Save.
    EXPECT_FALSE(frm->cmdSave->isEnabled());
    bool cancel = false;
    QString renamed = QStringLiteral("fi<>rst");
    // The signal is sent by hand, with no real editing. The handler changes the text through the
    // reference and enables Save; putting the result into the row is then up to the test.
    emit frm->ListView1->afterLabelEdit(cancel, renamed);
    EXPECT_EQ(renamed, QStringLiteral("fi rst"));
    frm->ListView1->item(2)->setText(renamed);
    EXPECT_TRUE(frm->cmdSave->isEnabled());
    frm->cmdSave->click();
    EXPECT_FALSE(frm->cmdSave->isEnabled());
    const QByteArray settings = settingsOnDisk();
    // The rows are numbered from 1 without gaps, in the order of the list. A separator is written
    // as "-" followed by its row text, so eight dashes shown become nine stored.
    EXPECT_TRUE(settings.contains("[Favorites]\r\n1=---------\r\n2=Wincmd.ini<>Layout<>A<>fi rst\r\n"
                                  "3=Wincmd.ini<>Layout<>B<>b\r\n"))
        << settings.toStdString();
    EXPECT_FALSE(settings.contains("5=left"));
    EXPECT_EQ(w()->FavoritesCount, 3);
    EXPECT_EQ(menuItem(4)->text(), QStringLiteral("fi rst"));

    // A favourite added from the menu joins the open window's list.
    selectRow(QStringLiteral("R"));
    ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmFavoriteAdd"), [](QDialog& shown) {
        static_cast<tamrel::frmFavoriteAdd&>(shown).cmdOK_Click();
    });
    w()->mnuFavoritesItemList_Click(0);
    EXPECT_EQ(texts(frm), (QStringList{"--------", "fi rst", "b", "R"}));
    // The added key goes to the end, where its number 4 puts it, and becomes current, although
    // another row was current before.
    EXPECT_EQ(frm->CurrentRow()->index(), 4);
}

// Opened for the first time: over the editor, not in a corner of the
// screen, and wide enough for its caption and its rows.
TEST_F(TamrelOrganize, FirstOpensOverTheEditorShowingItsCaptionAndRows)
{
    const QString caption = QStringLiteral("A favourite whose caption is long enough to need a wide window");
    startSmall(("[Favorites]\r\n1=Wincmd.ini<>Layout<>A<>" + caption + "\r\n").toUtf8());
    // Away from the corner of the screen, or a window opened in the corner could pass for one
    // opened over the editor.
    w()->move(200, 150);
    QPointer<tamrel::frmOrganizeFavorites> frm = open();
    ASSERT_TRUE(frm);
    EXPECT_TRUE(w()->frameGeometry().contains(frm->frameGeometry().center()))
        << frm->x() << "," << frm->y() << " over " << w()->x() << "," << w()->y();
    EXPECT_GT(frm->width(), frm->fontMetrics().horizontalAdvance(frm->windowTitle()) + 60);
    const QRect row = frm->ListView1->visualItemRect(frm->ListView1->topLevelItem(0));
    // The row begins at row.x(), so only the width to the right of it is there for the caption.
    EXPECT_GE(frm->ListView1->viewport()->width() - row.x(),
              frm->ListView1->fontMetrics().horizontalAdvance(caption) + 24);
    frm->SetSessionEnding(true);
    stop();
}

// Deletes the only favourite and closes the window with that change unsaved. Yes stores it and
// closes, No closes and leaves the stored entry, Cancel keeps the window open and stores nothing.
TEST_F(TamrelOrganize, TheCloseQuestionAndThePlacement)
{
    struct Case {
        const char* name;
        Answer answer;
        bool open, saved;
    };
    for (const Case c : {Case{"Yes", Answer::Yes, false, true}, Case{"No", Answer::No, false, false},
                         Case{"Cancel", Answer::Cancel, true, false}}) {
        SCOPED_TRACE(c.name);
        // The position is stored in tenths of a twip. Its third field is the height, so 10000
        // stands for 1000 twips, which is below the least height of 4000.
        startSmall("[Favorites]\r\n1=Wincmd.ini<>Layout<>A<>a\r\n", "FavoriteWindowPosition=15000,30000,10000,10000\r\n");
        // A QPointer becomes null when its window is deleted, so the check after closing holds
        // whether the window was deleted or just hidden.
        QPointer<tamrel::frmOrganizeFavorites> frm = open();
        ASSERT_TRUE(frm);
        // Stored below the least size: raised to it, which shows the caption.
        EXPECT_EQ(frm->height(), platform::ui::twipsToPixelsY(4000));
        EXPECT_EQ(frm->width(), frm->minimumWidth());
        EXPECT_GE(frm->width(), platform::ui::twipsToPixelsX(2760));
        EXPECT_GT(frm->width(), frm->fontMetrics().horizontalAdvance(frm->windowTitle()) + 60);
        EXPECT_EQ(frm->ListView1->width(), frm->width() - 2);
        frm->cmdDelete->click();
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Save changes now?"), c.answer);
        frm->cmdClose->click();
        // Lets work queued by the close run before the state of the window is looked at.
        QCoreApplication::processEvents();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(bool(frm) && frm->isVisible(), c.open);
        EXPECT_EQ(tamrel::FavoritesOrganizeVisible, c.open ? 1 : 0);
        // stored() gives kMarker for an entry that is not in the file. The only row was deleted,
        // so the marker under number 1 means that the deletion was written.
        EXPECT_EQ(stored(QStringLiteral("Favorites"), QStringLiteral("1")) == kMarker, c.saved);
        if (!c.open) {
            const QStringList position = stored(QStringLiteral("Tamrel"), QStringLiteral("FavoriteWindowPosition")).split(',');
            ASSERT_EQ(position.size(), 4);
            // The window has whole pixels, so 4000 twips are turned into pixels and back, which
            // need not give 4000 again. The "0" at the end makes tenths of a twip out of the
            // result.
            EXPECT_EQ(position.at(2), QString::number(platform::ui::twipsToPixelsY(4000) * platform::ui::twipsPerPixelY()) + '0');
        } else {
            frm->SetSessionEnding(true);
        }
        stop();
    }
}

// ---- Key definitions of the data file -----------------------------------------------------------

class TamrelKeyDefinitions : public TamrelFavorites {
protected:
    // Fills the key-definition dialog and confirms it.
    static void define(QDialog& shown, const char* name)
    {
        auto& frm = static_cast<tamrel::frmAddNewDataKey&>(shown);
        frm.txtName->setText(QString::fromLatin1(name));
        frm.cmbFile->setCurrentIndex(0);
        frm.cmbSection->setEditText(QStringLiteral("Layout"));
        frm.txtDefault->setText(QStringLiteral("0"));
        // The first file in the list is Wincmd.ini. Index 1 here stores no "advanced" attribute,
        // where index 0 stands for Yes, so the saved text the tests expect has none.
        frm.cmbAdvanced->setCurrentIndex(1);
        frm.txtDescription->setPlainText(QStringLiteral("New one."));
        frm.cmdOK_Click();
    }
};

TEST_F(TamrelKeyDefinitions, AddPlacesTheKeyAfterTheRowOnItsOwnLines)
{
    struct Case {
        const char* name;
        const char* category;
        const char* after;
        QByteArray saved;
    };
    // The new key starts a line without indent and its end tag has a line of its own. Before B the
    // old line end and three blanks remain after the new line end, which gives the empty line. S
    // stood directly before </category>, so there just the new line end follows.
    const Case cases[] = {
        {"after a middle child", "Keys", "A",
         "default=\"1\"/>\r\n<key name=\"New\" file=\"Wincmd.ini\" section=\"Layout\" default=\"0\">"
         "<description>New one.</description>\r\n</key>\r\n\r\n   <key name=\"B\""},
        {"after a last child", "Sub", "S",
         "default=\"0\"/>\r\n<key name=\"New\" file=\"Wincmd.ini\" section=\"Layout\" default=\"0\">"
         "<description>New one.</description>\r\n</key>\r\n</category>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSmall();
        showCategory(QString::fromLatin1(c.category));
        selectRow(QString::fromLatin1(c.after));
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmAddNewDataKey"), [](QDialog& shown) { define(shown, "New"); });
        w()->mnuEditDataFileAddKey->trigger();
        EXPECT_EQ(script.pending(), 0);
        // Shown absent and selected, its description stored.
        EXPECT_EQ(selectedRow(), QStringLiteral("New"));
        const pugi::xml_node added = key(QStringLiteral("Wincmd.ini<>Layout<>New"));
        ASSERT_TRUE(added);
        // pcstate, picon and pid are working values on the node in memory. The saved text expected
        // above holds none of them, so they must stay out of the file.
        EXPECT_EQ(attribute(added, "pcstate"), QStringLiteral("2"));
        EXPECT_EQ(attribute(added, "picon"), QString::number(tamrel::GetCorrectIcon(QStringLiteral("0"), true)));
        EXPECT_EQ(w()->Document().GetDescription(attribute(added, "pid")), QStringLiteral("New one."));
        EXPECT_TRUE(w()->DataFileModified());
        EXPECT_TRUE(w()->Document().KeyDefinitionsAdded);
        // SavedText gives the text without writing the file, so the place of the key is checked
        // before the save here and once more on disk below.
        const QByteArray text = w()->Document().SavedText();
        EXPECT_TRUE(text.contains(c.saved)) << text.toStdString();

        // Saved (written, read back, written again): the key keeps its place.
        w()->mnuFileSaveDataFile_Click();
        EXPECT_FALSE(w()->DataFileModified());
        const QByteArray onDisk = sandbox.readFile(QStringLiteral("c/Program/data files/Small.vorq"));
        EXPECT_TRUE(onDisk.contains(c.saved)) << onDisk.toStdString();
        stop();
    }
}

TEST_F(TamrelKeyDefinitions, ModifyRewritesTheDefinitionAndDeleteShowsANeighbour)
{
    startSmall();
    selectRow(QStringLiteral("B"));
    // This node handle is taken before the change and read after it, so the test also requires
    // that the definition is altered in place and not replaced by a new element.
    const pugi::xml_node b = key(QStringLiteral("Wincmd.ini<>Layout<>B"));
    // The value comes from the host file and not from the definition, so a change of the
    // definition has to leave it alone.
    const QString value = attribute(b, "pvalue");
    ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmAddNewDataKey"), [](QDialog& shown) {
        auto& frm = static_cast<tamrel::frmAddNewDataKey&>(shown);
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Modify data key"));
        EXPECT_EQ(frm.txtName->text(), QStringLiteral("B"));
        EXPECT_EQ(frm.cmbAdvanced->currentIndex(), 0);
        EXPECT_EQ(frm.txtVersion->text(), QStringLiteral("7.0"));
        EXPECT_EQ(frm.txtDescription->toPlainText(), QStringLiteral("Bee."));
        frm.txtName->setText(QStringLiteral("B2"));
        frm.cmbAdvanced->setCurrentIndex(1);
        frm.cmbDialog->setCurrentIndex(0);
        frm.txtVersion->clear();
        frm.txtDescription->setPlainText(QStringLiteral("Changed."));
        frm.cmdOK_Click();
    });
    w()->mnuEditDataFileModifyKey->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(attribute(b, "name"), QStringLiteral("B2"));
    // Index 1 for advanced, index 0 for dialog and an empty version each mean "not given". Such an
    // attribute is removed from the node and not kept with an empty value.
    for (const char* gone : {"advanced", "dialog", "version"})
        EXPECT_FALSE(w()->Document().HasAttribute(b, QString::fromLatin1(gone))) << gone;
    EXPECT_EQ(attribute(b, "pvalue"), value);
    EXPECT_EQ(w()->Document().GetDescription(attribute(b, "pid")), QStringLiteral("Changed."));
    EXPECT_TRUE(w()->DataFileModified());

    // The last child: the one before it is shown.
    selectRow(QStringLiteral("P\\q"));
    // The expected text need only be a part of the message: the same question is matched below by
    // its last words alone.
    script.expectMessage(QStringLiteral("delete the key 'P\\q' from the data file?"), Answer::Yes);
    QTest::keyClick(w()->ListView1, Qt::Key_Delete, Qt::AltModifier);
    EXPECT_FALSE(key(QStringLiteral("Wcx_ftp.ini<>T\\u<>P\\q")));
    // The key() of a list row is the pid of its node, which is how a row is traced back to the
    // document.
    EXPECT_EQ(w()->ListView1->selectedItem()->key(), attribute(key(QStringLiteral("Wincmd.ini<>S=x<>N=1")), "pid"));
    // No keeps it.
    script.expectMessage(QStringLiteral("from the data file?"), Answer::No);
    // N=1 became the selected row when P\q went, so the question is about N=1 this time.
    w()->mnuEditDataFileDeleteKey->trigger();
    EXPECT_TRUE(key(QStringLiteral("Wincmd.ini<>S=x<>N=1")));
    // An only child: the list is filled again for the category.
    showCategory(QStringLiteral("Sub"));
    selectRow(QStringLiteral("S"));
    script.expectMessage(QStringLiteral("from the data file?"), Answer::Yes);
    w()->mnuEditDataFileDeleteKey->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(w()->ListView1->count(), 1); // the ".." row
    EXPECT_FALSE(key(QStringLiteral("Wincmd.ini<>Layout<>S")));
}

// ---- The missing-field report ----------------------------------------------------------------

TEST_F(TamrelKeyDefinitions, KeysWithFaultyFieldsAreReportedAndOpened)
{
    struct Case {
        const char* name;
        const char* row; // empty: the first key row, selected when the category shows
        const char* lines;
    };
    // The first key's name is a single blank and is reported as empty. Its file wcx_FTP.INI is not
    // listed, as letter case does not count there. The file of L is listed with its leading blank,
    // so a blank in a file name is not trimmed away.
    const Case cases[] = {
        {"an empty name, another case of the file, an empty section", "", "name=\"\"\r\nsection=\"\"\r\n"},
        {"a file with a leading blank", "L", "file=\" Wincmd.ini\"\r\n"},
    };
    // Started once for both cases: the second looks for row L in category Bad, which the first has
    // shown. The order of the cases therefore matters.
    startSmall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("There are missing or incorrect data fields for this key!\r\n"
                                            "Please correct this error in the current data file.\r\n\r\n") +
                                 QString::fromLatin1(c.lines),
                             Answer::OK);
        script.expectDialog(QStringLiteral("frmAddNewDataKey"), [](QDialog& shown) {
            EXPECT_EQ(shown.windowTitle(), QStringLiteral("Modify data key"));
            static_cast<tamrel::frmAddNewDataKey&>(shown).cmdCancel_Click();
        });
        if (*c.row)
            selectRow(QString::fromLatin1(c.row));
        else
            showCategory(QStringLiteral("Bad"));
        EXPECT_EQ(script.pending(), 0);
        // Counts what was really shown, so that a report given twice for one selection is noticed.
        EXPECT_EQ(script.messages().size(), 1u);
    }
    // A generated key is never reported, whatever its fields.
    ScriptedResponder quiet;
    showCategory(QStringLiteral("Extra keys"));
    ASSERT_GT(w()->ListView1->count(), 0);
    // Items count from 1, so this is the last row, a key made from the section Ex\t=ra. Its file
    // is changed before the row is selected, so silence shows that generated keys are left out of
    // the check.
    const pugi::xml_node generated = w()->Document().GetXmlNodeByID(w()->ListView1->item(w()->ListView1->count())->key());
    w()->Document().SetAttributeValue(generated, QStringLiteral("file"), QStringLiteral("other.ini"));
    w()->SelectListItem(w()->ListView1->item(w()->ListView1->count()));
    EXPECT_TRUE(quiet.messages().empty());
}

// ---- Script text ---------------------------------------------------------------------------------

TEST_F(TamrelFavorites, RowsAndTreeItemsAsScriptText)
{
    startSmall();
    const auto id = [&](const char* path) { return attribute(key(QString::fromUtf8(path)), "pid"); };
    showCategory(QStringLiteral("Plain"));
    // Row 1 is "..", so the category generated from the literal section is row 2. Its id begins
    // with "c".
    const QString generated = w()->ListView1->item(2)->key();
    ASSERT_TRUE(generated.startsWith('c'));
    const QString keys = w()->TreeView1->nodes().at(1)->key();
    struct Case {
        const char* name;
        QString id, word, text;
    };
    // "\" separates file, section and key, so one inside a section or name is written as
    // [OrvaneTCEditors0x5C]. "=" is escaped in a section but kept in a key's name: N=1 without a
    // value gives "N=1=". An absent key has nothing after its last "=".
    const Case cases[] = {
        {"a key row", id("Wincmd.ini<>Layout<>A"), "", "Wincmd.ini\\Layout\\A=1"},
        {"an absent key", id("Wincmd.ini<>[%Screen_Resolution%]<>R"), "", "Wincmd.ini\\[%Screen_Resolution%]\\R="},
        {"a section and a name holding \"=\"", id("Wincmd.ini<>S=x<>N=1"), "", "Wincmd.ini\\S[OrvaneTCEditors0x3D]x\\N=1="},
        {"\"\\\" in a section and a name", id("Wcx_ftp.ini<>T\\u<>P\\q"), "",
         "Wcx_ftp.ini\\T[OrvaneTCEditors0x5C]u\\P[OrvaneTCEditors0x5C]q=2"},
        {"a generated category, Import", generated, "Import ",
         "Import Wincmd.ini\\Ex[OrvaneTCEditors0x5C]t[OrvaneTCEditors0x3D]ra"},
        {"another tree item, Import", keys, "Import ", "Import "},
        {"another tree item, plain", keys, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.id.isEmpty());
        // The word is put in front as it stands, which is why it ends in a blank. An ordinary tree
        // item has no script form, so the word alone is left.
        w()->CopyItemAsScriptText(c.id, c.word);
        EXPECT_EQ(platform::ui::clipboardText(), c.text);
    }
    // The tree's keys: Ctrl+Alt+C gives the Delete form.
    w()->SelectTreeNode(w()->TreeView1->node(generated));
    // The handler takes the key code by reference and so needs a variable.
    int code = 'C';
    w()->TreeView1_KeyDown(code, 2 | 4);
    EXPECT_EQ(platform::ui::clipboardText(), QStringLiteral("Delete Wincmd.ini\\Ex[OrvaneTCEditors0x5C]t[OrvaneTCEditors0x3D]ra"));

    // The whole list: value form, then delete form.
    showCategory(QStringLiteral("Keys"));
    QTest::keyClick(w()->ListView1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    // The ".." row gives no line. The absent keys R and N=1 do, with nothing after the "=", and
    // the last line has a line end as well.
    EXPECT_EQ(platform::ui::clipboardText(),
              QStringLiteral("Set Wincmd.ini\\Layout\\A=1\r\nSet Wincmd.ini\\Layout\\B=y\r\n"
                             "Set Wincmd.ini\\[%Screen_Resolution%]\\R=\r\nSet Wincmd.ini\\S[OrvaneTCEditors0x3D]x\\N=1=\r\n"
                             "Set Wcx_ftp.ini\\T[OrvaneTCEditors0x5C]u\\P[OrvaneTCEditors0x5C]q=2\r\n"));
    QTest::keyClick(w()->ListView1, Qt::Key_Insert, Qt::ControlModifier | Qt::AltModifier);
    // The Delete form leaves out the value together with its "=", so the line for N=1 ends with
    // the name itself.
    EXPECT_EQ(platform::ui::clipboardText(),
              QStringLiteral("Delete Wincmd.ini\\Layout\\A\r\nDelete Wincmd.ini\\Layout\\B\r\n"
                             "Delete Wincmd.ini\\[%Screen_Resolution%]\\R\r\nDelete Wincmd.ini\\S[OrvaneTCEditors0x3D]x\\N=1\r\n"
                             "Delete Wcx_ftp.ini\\T[OrvaneTCEditors0x5C]u\\P[OrvaneTCEditors0x5C]q\r\n"));
    // The generated category's row: Import, and Delete with only "\" escaped.
    showCategory(QStringLiteral("Plain"));
    // False asks for the Delete form. The tree's Ctrl+Alt+C above escapes the "=" of this same
    // section and the list does not, so the two texts differ for one category.
    w()->CopyListAsScript(false);
    EXPECT_EQ(platform::ui::clipboardText(), QStringLiteral("Delete Wincmd.ini\\Ex[OrvaneTCEditors0x5C]t=ra\r\n"));
    // Only ".." and ordinary categories: nothing.
    showCategory(QStringLiteral("Main"));
    w()->CopyListAsScript(true);
    // The clipboard still held the Delete line from before, so an empty text proves that it was
    // written over and not left alone.
    EXPECT_EQ(platform::ui::clipboardText(), QString());
}

} // namespace

namespace {

// ---- End to end on the example host --------------------------------------------------------------

using TamrelOnTheExampleHost = orvane::test::TamrelFixture;

// Takes two keys from the window to the disk, ButtonBar through a favourite and a save, CmdLine
// through a script file. At the end the whole host file is compared, so a change to some other
// byte would show too.
TEST_F(TamrelOnTheExampleHost, AFavouriteFollowedAKeySavedAndItsScriptLineRun)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    const QByteArray before = sandbox.readFile(QStringLiteral("c/TC/wincmd.ini"));
    // The line end is taken from the file itself, so that the replacements at the end of the test
    // match whole lines.
    const QByteArray eol = before.contains("\r\n") ? "\r\n" : "\n";
    w->LoadFavorites();
    const auto select = [&](const char* name) {
        // The lookup may give several definitions of one key, and the first is taken. A failed
        // assertion leaves this lambda only, not the test.
        const auto found = w->Document().FindKeyElements(QStringLiteral("Wincmd.ini"), QStringLiteral("Layout"),
                                                         QString::fromLatin1(name));
        ASSERT_FALSE(found.empty()) << name;
        w->SelectKeyElement(found.front());
    };

    // A favourite added for Layout's ButtonBar, then followed from elsewhere.
    select("ButtonBar");
    const QString buttonBar = w->ListView1->selectedItem()->key();
    ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmFavoriteAdd"), [](QDialog& shown) {
        static_cast<tamrel::frmFavoriteAdd&>(shown).cmdOK->click();
    });
    QTest::keyClick(w->ListView1, Qt::Key_T, Qt::ControlModifier);
    ASSERT_EQ(script.pending(), 0);
    ASSERT_EQ(w->FavoritesCount, 1);
    select("CmdLine");
    const QString cmdLine = w->ListView1->selectedItem()->key();
    // The first favourite sits at index 3. CmdLine is selected at this moment, so the return to
    // ButtonBar is the work of the menu item.
    w->mnuFavoritesItemList->item(3)->trigger();
    EXPECT_EQ(w->ListView1->selectedItem()->key(), buttonBar);

    // Its value set to 0 and saved.
    w->mnuEditSetValue0->trigger();
    w->mnuFileSave->trigger();
    // Nothing may be left unsaved here, because the script run below starts from the file on disk.
    EXPECT_FALSE(w->HostFilesChanged());

    // CmdLine's script line, changed to 0, run from the command line against the same files.
    w->CopyItemAsScriptText(cmdLine, QStringLiteral("Set "));
    QString line = platform::ui::clipboardText();
    EXPECT_EQ(line, QStringLiteral("Set Wincmd.ini\\Layout\\CmdLine=1"));
    // The value "1" is the last character of the line. Without it the line ends in "CmdLine=", and
    // the "0" added below completes the new assignment.
    line.chop(1);
    put(QStringLiteral("Scripts\\e.quib"), "Script One\r\n" + (line + QLatin1Char('0')).toUtf8() + "\r\nEnd\r\n");
    stop();
    program.section = QStringLiteral("Tamrel");
    // run works on the object held in tamrel, so tamrel is built first here and released last
    // below.
    tamrel.emplace(QStringList{QStringLiteral("/sf=C:\\Scripts\\e.quib")});
    run.emplace(*tamrel);
    QElapsedTimer clock;
    clock.start();
    // The script run closes the window by itself. Events are handled until then, for five seconds
    // at most, so a run that never ends fails the next check and does not hang the test.
    while (window() && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_EQ(window(), nullptr);
    run.reset();
    tamrel.reset();

    QByteArray expected = before;
    expected.replace("ButtonBar=1" + eol, "ButtonBar=0" + eol);
    expected.replace("CmdLine=1" + eol, "CmdLine=0" + eol);
    // If the example file had neither line, both replacements would do nothing and the comparison
    // below would prove nothing about the change.
    ASSERT_NE(expected, before);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/wincmd.ini")), expected);
    // The caption is the name the dialog proposed, accepted unchanged. It differs from the key's
    // name, which the path keeps, and the entry is still there after the second run.
    EXPECT_EQ(stored(QStringLiteral("Favorites"), QStringLiteral("1")), QStringLiteral("Wincmd.ini<>Layout<>ButtonBar<>Button bar"));
}

} // namespace
