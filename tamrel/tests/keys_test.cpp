// The key list's rows, the searches, the View commands and the window's
// controls, all through the real window offscreen.
#include "tamrel/tests/TamrelFixture.h"

#include "common/frmSearchFor.h"
#include "common/mLanguage.h"
#include "platform/ui/controls.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

#include <QAction>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QCheckBox>
#include <QComboBox>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// Main > Keys (keys of every kind, a colour key, the category Sub), Main >
// Plain (a template of the literal section Extra, forty keys), Main > Conns
// (the connection template: one category per connection), Main > Empty.
class TamrelKeys : public TamrelFixture {
protected:
    // Cx has no line in either INI file that SetUp writes, so it is the absent key of these tests,
    // and its default 5 is what they expect to see offered. Row texts follow the title where there
    // is one: name A shows as Alpha, while B has no title and shows as B.
    static QByteArray data()
    {
        return "<?xml version=\"1.0\"?>\r\n<orvane_tc_editors_data_file>\r\n"
               " <main_category title=\"Main\">\r\n"
               "  <category title=\"Keys\"><description>The keys.</description>\r\n"
               "   <key name=\"A\" title=\"Alpha\" file=\"Wincmd.ini\" section=\"Layout\" default=\"1\" version=\"7.5\">"
               "<description>First line.\nThen x abc y here.</description></key>\r\n"
               "   <key name=\"B\" file=\"Wincmd.ini\" section=\"Layout\" default=\"0\"/>\r\n"
               "   <key name=\"Cx\" file=\"Wincmd.ini\" section=\"Layout\" default=\"5\" advanced=\"Yes\"/>\r\n"
               "   <key name=\"Col\" file=\"Wincmd.ini\" section=\"Colors\" default=\"0\" dialog=\"Color\"/>\r\n"
               "   <key name=\"F\" file=\"Wcx_ftp.ini\" section=\"General\" default=\"x\"/>\r\n"
               "   <category title=\"Sub\"><key name=\"S\" file=\"Wincmd.ini\" section=\"Layout\" default=\"0\"/></category>\r\n"
               "  </category>\r\n"
               "  <category title=\"Plain\"><section name=\"Extra\" title=\"Extra keys\" file=\"Wincmd.ini\">"
               "<description>Extra things.</description></section></category>\r\n"
               "  <category title=\"Conns\"><section name=\"[%Connection_Name%]\" file=\"Wcx_ftp.ini\"/></category>\r\n"
               "  <category title=\"Empty\"/>\r\n"
               " </main_category>\r\n"
               "</orvane_tc_editors_data_file>\r\n";
    }

    // Runs before each test. The base fixture comes first because put and the settings below build
    // on what it sets up; the globals are saved last, so what gets restored later is their value
    // after the base setup.
    void SetUp() override
    {
        TamrelFixture::SetUp();
        QByteArray extra;
        // Builds X1=1 to X40=40. Each name carries its own value, so a test can tell from the
        // value alone which row it reached, and forty rows are enough to make a short list scroll.
        for (int i = 1; i <= 40; ++i)
            extra += "X" + QByteArray::number(i) + "=" + QByteArray::number(i) + "\r\n";
        // B is written with a leading comma, yet its value 7 is still read: OpeningRows expects
        // B=7 and not the default 0 of the data file. S=0 belongs to the key inside Sub.
        put(QStringLiteral("H\\wincmd.ini"), "[Configuration]\r\nResolutionSpecific=0\r\n[Layout]\r\nA=1\r\n,B=7\r\nS=0\r\n"
                                             "[Colors]\r\nCol=$FF0000\r\n[Extra]\r\n" + extra);
        // The one connection, Srv, becomes a category of its own through the placeholder template
        // under Conns. It gives the tests a generated category that stands for a connection and
        // not for a fixed section.
        put(QStringLiteral("H\\wcx_ftp.ini"), "[General]\r\nF=abc\r\n[Connections]\r\n1=Srv\r\n[Srv]\r\nhost=h\r\n");
        put(QStringLiteral("Program\\data files\\Small.vorq"), data());
        // setBeepHandler hands back the handler it replaces, which TearDown installs again. The
        // lambda captures this fixture, so it must not stay installed after the fixture is gone.
        m_beeps = platform::ui::setBeepHandler([this] { ++beeps; });
        // These settings are globals and would otherwise carry over into the next test. TearDown
        // reads them back by position, so a setting added here needs the same index there and room
        // in the array of eight.
        m_saved = {tamrel::AutoShowBrowseValueDialog, tamrel::SortedColumn, tamrel::SortOrder, tamrel::InactiveKeyColor,
                   CloseOnEsc, UseDefaultLanguage, tamrel::FavoritesOrganizeVisible, ToolbarVisible};
        // Kept apart from the array because it is a string and the array holds integers.
        m_language = LanguageFile;
    }

    void TearDown() override
    {
        // The base teardown runs while the counting beep handler and the test's settings are still
        // in place. Putting the saved values back afterwards means nothing it does to these
        // globals can outlast the test.
        TamrelFixture::TearDown();
        platform::ui::setBeepHandler(m_beeps);
        tamrel::AutoShowBrowseValueDialog = m_saved[0];
        tamrel::SortedColumn = m_saved[1];
        tamrel::SortOrder = m_saved[2];
        tamrel::InactiveKeyColor = m_saved[3];
        CloseOnEsc = m_saved[4];
        UseDefaultLanguage = m_saved[5];
        tamrel::FavoritesOrganizeVisible = m_saved[6];
        ToolbarVisible = m_saved[7];
        LanguageFile = m_language;
    }

    // Starts on the small data file with these lines added to [Tamrel] and shows category Keys.
    void startSmall(const QByteArray& tamrelLines = {})
    {
        // The extra lines have to come before [Common], because an INI line belongs to the section
        // header above it. SortedColumn=2 passed in here therefore lands in [Tamrel].
        putSettings(QByteArray("[Tamrel]\r\nLastKey=none\r\n") + tamrelLines +
                    "[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n");
        // The three switches name the data file and the two INI files that SetUp has written, so a
        // test that wants other contents must call put before startSmall.
        // ListKeysReachTheirActions and others also rely on both INI files being open at once.
        start({QStringLiteral("/df=C:\\Program\\data files\\Small.vorq"), QStringLiteral("/i=C:\\H\\wincmd.ini"),
               QStringLiteral("/f=C:\\H\\wcx_ftp.ini")});
        // ASSERT_NE returns from the function on failure, which is why this helper has to stay
        // void. It guards the calls below, which go through the window pointer.
        ASSERT_NE(window(), nullptr);
        // A fixed size, with the resize events handled before the category is shown, gives the
        // tests that work with row rectangles and toolbar positions a settled layout.
        window()->resize(900, 600);
        QCoreApplication::processEvents();
        showCategory(QStringLiteral("Keys"));
    }

    tamrel::frmMain* w() const { return window(); }

    // Walks all tree nodes and returns the first with this title, so titles in the test data have
    // to be unique. When none matches, the empty node tests false, which showCategory and
    // TreeLabelEdits check.
    platform::ui::Node node(const QString& title) const
    {
        for (const platform::ui::Node& n : w()->TreeView1->nodes())
            if (n->text() == title)
                return n;
        return {};
    }

    // Goes through SelectTreeNode, so the window fills the key list as it does for a chosen node.
    // Call it before row or selectRow, which can see just the rows of the category on show.
    void showCategory(const QString& title)
    {
        const platform::ui::Node n = node(title);
        ASSERT_TRUE(n) << title.toStdString();
        w()->SelectTreeNode(n);
    }

    // Looks among the rows in the list now; a key hidden by a filter or belonging to another
    // category is not found and gives an empty item. The text compared is the title if the key has
    // one, so A is found as Alpha.
    platform::ui::Item row(const QString& text) const
    {
        for (const platform::ui::Item& r : w()->ListView1->items())
            if (r->text() == text)
                return r;
        return {};
    }

    // Stops with a failure if the row is not in the list, so a wrong filter or category shows up
    // here and not as a puzzling mismatch further on.
    void selectRow(const QString& text)
    {
        const platform::ui::Item r = row(text);
        ASSERT_TRUE(r) << text.toStdString();
        w()->SelectListItem(r);
    }

    // The path is file, section and key name joined by <>, as in Wincmd.ini<>Layout<>A. It uses
    // the key's name, not its title, and finds the key whichever category is on show.
    pugi::xml_node key(const QString& path) const { return w()->FindKeyNodeByPath(path); }
    QString attribute(const pugi::xml_node& element, const char* name) const
    {
        return w()->Document().GetAttributeValue(element, QString::fromLatin1(name));
    }

    // An empty string stands for no selection, so comparisons with a row text fail cleanly instead
    // of going through an empty item.
    QString selectedRow() const
    {
        const platform::ui::Item r = w()->ListView1->selectedItem();
        return r ? r->text() : QString();
    }

    // Looks up an entry of a toolbar button's drop-down menu by its key. Entries count from 1 up
    // to and including menuCount, unlike the items of a menu list, which start at 0.
    bool entryEnabled(const char* buttonKey, const char* entryKey) const
    {
        const platform::ui::Button button = w()->Toolbar1->button(QString::fromLatin1(buttonKey));
        for (int i = 1; i <= button->menuCount(); ++i)
            if (button->menuEntry(i).key == QLatin1String(entryKey))
                return button->menuEntry(i).enabled;
        // ADD_FAILURE records the failure and lets the function go on to its return. An ASSERT
        // macro would not compile here, since it returns without a value from a function that must
        // give a bool.
        ADD_FAILURE() << "no entry " << entryKey;
        return false;
    }

    // How often an action ran.
    std::shared_ptr<int> count(QAction* action)
    {
        // The counter is shared between the caller and the connected lambda, so it stays valid
        // whichever goes first, the window with its actions or the test's variable. Callers can
        // set it back to 0 between cases.
        auto runs = std::make_shared<int>(0);
        QObject::connect(action, &QAction::triggered, action, [runs] { ++*runs; });
        return runs;
    }

    // Raised by the handler that SetUp installs. A test with several beeping steps sets it to 0 in
    // between, as TreeLabelEdits does.
    int beeps = 0;

private:
    std::function<void()> m_beeps;
    // Filled in SetUp and read in TearDown by index; the two lists have to agree in order.
    std::array<int, 8> m_saved{};
    QString m_language;
};

TEST_F(TamrelKeys, MenusOfTheseCommandsCarryTheirTextsAndKeys)
{
    startSmall();
    EXPECT_EQ(w()->mnuEditDataFile->title(), QStringLiteral("Data &File"));
    EXPECT_EQ(w()->mnuEditDataFileAddKey->shortcut(), QKeySequence(QStringLiteral("Shift+F4")));
    EXPECT_EQ(w()->mnuFavorites->title(), QStringLiteral("Favori&tes"));
    // Items of this menu list count from 0, so item 0 is the entry to add a favourite.
    // RowSelectionEnablesByKindAndState relies on the same position.
    EXPECT_EQ(w()->mnuFavoritesItemList->item(0)->text(), QStringLiteral("&Add to Favorites..."));
    EXPECT_EQ(w()->mnuFavoritesItemList->item(1)->text(), QStringLiteral("&Organize Favorites..."));
    EXPECT_EQ(w()->mnuViewInactiveKeys->shortcut(), QKeySequence(Qt::Key_F7));
    QStringList tree;
    // Separators are left out because the comparison below is about the commands and their order,
    // and a regrouping of the menu should not break it.
    for (QAction* item : w()->mnuTree->actions())
        if (!item->isSeparator())
            tree << item->text();
    // The part after the tab is the shortcut shown beside the entry. Rename has none, so its text
    // ends with the dots.
    EXPECT_EQ(tree, (QStringList{"&Export...\tCtrl+E", "&Import...\tCtrl+I", "Rena&me..."}));
    // Options opens its dialog.
    EXPECT_TRUE(w()->mnuViewOptions->isEnabled());
    EXPECT_TRUE(w()->Toolbar1->button(QStringLiteral("m"))->enabled());
    EXPECT_TRUE(w()->Toolbar1->button(QStringLiteral("d"))->enabled());
}

// ---- Selecting a row ------------------------------------------------------------------------

TEST_F(TamrelKeys, RowSelectionEnablesByKindAndState)
{
    startSmall();
    // One row of the table is one selection and the state expected of the menus, the toolbar and
    // the status bar after it. The flags are the expected enabled states, grouped where several
    // controls must agree.
    struct Case {
        const char* name;
        const char* category; // tree node shown
        const char* row;
        const char* state;    // pcstate given before the selection; null: as read
        bool value, remove, comment, edit, rename, dataFile;
        const char* panel3;
        const char* panel4;
        const char* panel5;
    };
    // Shared by the Alpha cases. The three spaces at the end are part of the panel's text and are
    // compared as well.
    const char* layout = "Target section:  [Layout]   ";
    // Read down the Alpha cases to see the rules: a value can be set in all states but 7, deletion
    // needs state 1, 5 or 6, and commenting needs 1 or 5. Rename is for the generated key X2
    // alone, while the data file commands are for keys defined one by one in the data file, so X2
    // has them off.
    const Case cases[] = {
        {"category row", "Keys", "Sub", nullptr, false, false, false, false, false, false, "Target section:   ", "", ""},
        {"up row", "Keys", "..", nullptr, false, false, false, false, false, false, "Target section:   ", "", ""},
        {"generated category row", "Conns", "Srv", nullptr, false, false, false, false, false, false, "Target section:   ", "", ""},
        {"present", "Keys", "Alpha", "1", true, true, true, true, false, true, layout, "wincmd.ini",
         "Total Commander 7.5 and higher"},
        {"absent", "Keys", "Alpha", "2", true, false, false, true, false, true, layout, "wincmd.ini", "Total Commander 7.5 and higher"},
        {"deletion pending", "Keys", "Alpha", "4", true, false, false, true, false, true, layout, "wincmd.ini",
         "Total Commander 7.5 and higher"},
        {"value set", "Keys", "Alpha", "5", true, true, true, true, false, true, layout, "wincmd.ini",
         "Total Commander 7.5 and higher"},
        {"commented", "Keys", "Alpha", "6", true, true, false, true, false, true, layout, "wincmd.ini",
         "Total Commander 7.5 and higher"},
        {"renamed", "Keys", "Alpha", "7", false, false, false, true, false, true, layout, "wincmd.ini",
         "Total Commander 7.5 and higher"},
        {"FTP key", "Keys", "F", nullptr, true, true, true, true, false, true, "Target section:  [General]   ", "wcx_ftp.ini", ""},
        {"generated key", "Extra keys", "X2", nullptr, true, true, true, true, true, false, "Target section:  [Extra]   ",
         "wincmd.ini", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        showCategory(QString::fromLatin1(c.category));
        // The state is written straight into the document, so a case needs no earlier delete or
        // comment command. It has to happen before selectRow, which must work out the menus afresh
        // even though the Alpha cases pick the same row one after another.
        if (c.state)
            w()->Document().SetAttributeValue(w()->Document().GetXmlNodeByID(row(QString::fromLatin1(c.row))->key()),
                                              QStringLiteral("pcstate"), QString::fromLatin1(c.state));
        selectRow(QString::fromLatin1(c.row));
        // The three ways to give a key a value share one flag: a row offers them all or none.
        for (QAction* item : {w()->mnuEditEditItem, w()->mnuEditSetValue1, w()->mnuEditSetValue0})
            EXPECT_EQ(item->isEnabled(), c.value) << item->objectName().toStdString();
        EXPECT_FALSE(w()->mnuEditBrowseValue->isEnabled()); // no dialog kind
        EXPECT_EQ(w()->mnuEditDelete->isEnabled(), c.remove);
        // The toolbar button follows Delete in the menu, while its drop-down entry below follows
        // Comment. For a commented key, state 6, the button is on and the entry is off.
        EXPECT_EQ(w()->Toolbar1->button(QStringLiteral("c"))->enabled(), c.remove);
        EXPECT_EQ(w()->mnuEditComment->isEnabled(), c.comment);
        EXPECT_EQ(entryEnabled("c", "b"), c.comment);
        EXPECT_EQ(w()->Toolbar1->button(QStringLiteral("e"))->enabled(), c.edit);
        EXPECT_EQ(w()->mnuEditRename->isEnabled(), c.rename);
        EXPECT_EQ(w()->mnuEditDataFile->isEnabled(), c.dataFile);
        EXPECT_EQ(w()->mnuEditDataFileDeleteKey->isEnabled(), c.dataFile);
        // A favourite can be any key row, defined or generated. X2 has dataFile false but starts
        // with X, so true is expected; F passes through dataFile; Sub, Srv and the up row meet
        // neither condition.
        EXPECT_EQ(w()->mnuFavoritesItemList->item(0)->isEnabled(), QByteArray(c.row).startsWith('X') || c.dataFile);
        EXPECT_EQ(w()->StatusBar1->panel(3)->text(), QString::fromLatin1(c.panel3));
        // The expected file names are in lower case, as in the start switches, although the data
        // file spells them Wincmd.ini and Wcx_ftp.ini.
        EXPECT_EQ(w()->StatusBar1->panel(4)->text(), QString::fromLatin1(c.panel4));
        // Filled for Alpha alone, since A is the one key with a version attribute: 7.5 gives
        // "Total Commander 7.5 and higher".
        EXPECT_EQ(w()->StatusBar1->panel(5)->text(), QString::fromLatin1(c.panel5));
        // The description box: a key's or a generated category's, else empty and disabled.
        const bool described = QByteArray(c.row) != "Sub" && QByteArray(c.row) != "..";
        // Srv counts as described because it comes from a template, while Sub, a plain category of
        // the data file, does not.
        EXPECT_EQ(w()->txtDescriptionBox->isEnabled(), described);
        if (!described) {
            EXPECT_TRUE(w()->txtDescriptionBox->toPlainText().isEmpty());
        }
    }
}

TEST_F(TamrelKeys, ColourSampleReadsTheValue)
{
    startSmall();
    const pugi::xml_node colour = key(QStringLiteral("Wincmd.ini<>Colors<>Col"));
    struct Case {
        const char* name;
        QString value;
        QColor colour;
    };
    // 16711680 is 0xFF0000 in decimal (255 * 65536), so the first two cases must give the same
    // colour. In 255.6abc the leading number is taken and rounded, giving 256; text after $ that
    // is not hexadecimal falls back to black, and so does a key with no value.
    const Case cases[] = {
        {"hexadecimal", QStringLiteral("$FF0000"), platform::ui::colorFromValue(0xFF0000)},
        {"the same as a number", QStringLiteral("16711680"), platform::ui::colorFromValue(0xFF0000)},
        {"rounded number", QStringLiteral("255.6abc"), platform::ui::colorFromValue(256)},
        {"no hexadecimal number", QStringLiteral("$XYZ"), QColor(Qt::black)},
        {"absent key", DataNotFoundString, QColor(Qt::black)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Changes the value behind the window's back, which is why each round leaves the row and
        // selects it again: the sample is worked out when Col is selected.
        w()->Document().SetAttributeValue(colour, QStringLiteral("pvalue"), c.value);
        // Alpha has no dialog kind, so the sample must disappear here. That also shows that its
        // presence two lines on comes from selecting Col and is not left over from the round
        // before.
        selectRow(QStringLiteral("Alpha"));
        EXPECT_TRUE(w()->picColorSample->isHidden());
        selectRow(QStringLiteral("Col"));
        EXPECT_FALSE(w()->picColorSample->isHidden());
        EXPECT_EQ(w()->picColorSample->palette().color(QPalette::Window), c.colour);
        EXPECT_TRUE(w()->mnuEditBrowseValue->isEnabled());
        EXPECT_TRUE(w()->cmdBrowse->isEnabled());
    }
    // A click on the sample runs Browse Value, here the colour dialog.
    const auto browsed = count(w()->mnuEditBrowseValue);
    {
        // The responder answers the dialogs that come up while it lives; its block ends before the
        // counts are checked.
        ScriptedResponder script;
        // This is the answer the scripted dialog gives. Pure blue must end up as 16711680, because
        // red sits in the lowest byte of the value and blue in the third: 255 * 65536.
        script.expectColor(QColor(0, 0, 255));
        QTest::mouseClick(w()->picColorSample, Qt::LeftButton);
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(*browsed, 1);
    // The last case of the table left the absent marker as the value, so this number can have come
    // from nowhere but the dialog. It is stored as a decimal number.
    EXPECT_EQ(attribute(colour, "pvalue"), QStringLiteral("16711680"));
}

// ---- Opening a row --------------------------------------------------------------------------

// A value longer than the value editor holds is not opened in it: the editor
// would cut it and Enter store the cut value.
TEST_F(TamrelKeys, AValueLongerThanTheEditorHoldsIsNotOpened)
{
    // The INI file has to be replaced before startSmall, since the value is read as the window
    // starts. B is written without the comma here and serves as the short value at the end.
    const QByteArray value(40000, '7');
    put(QStringLiteral("H\\wincmd.ini"), "[Configuration]\r\nResolutionSpecific=0\r\n[Layout]\r\nA=" + value + "\r\nB=7\r\n");
    startSmall();
    selectRow(QStringLiteral("Alpha"));
    {
        ScriptedResponder script;
        // The scripted text is matched against the message shown, including the length 40000, and
        // pending being 0 afterwards proves that the message did appear.
        script.expectMessage(QStringLiteral("This value is 40000 characters long"), platform::ui::Answer::OK);
        w()->ListView1_DblClick();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_FALSE(w()->txtInplaceEdit->isVisible());
    // The refusal must leave all 40000 characters of the value as they were read.
    EXPECT_EQ(attribute(key(QStringLiteral("Wincmd.ini<>Layout<>A")), "pvalue"), QString::fromLatin1(value));
    // A short one still opens.
    selectRow(QStringLiteral("B"));
    w()->ListView1_DblClick();
    EXPECT_TRUE(w()->txtInplaceEdit->isVisible());
}

TEST_F(TamrelKeys, OpeningRows)
{
    startSmall();
    // A category row: the path grows; the up row goes back.
    selectRow(QStringLiteral("Sub"));
    // Taken before the row is opened, because opening Sub fills the list with other rows and the
    // Sub row is gone by the time the path is checked.
    const QString sub = row(QStringLiteral("Sub"))->key();
    w()->ListView1_DblClick();
    EXPECT_EQ(w()->TreeView1->selectedItem()->text(), QStringLiteral("Sub"));
    // The path is a backslash followed by the id of the category opened, so one level down from
    // Keys gives a single part.
    EXPECT_EQ(w()->KeyListPath(), QLatin1Char('\\') + sub);
    selectRow(QStringLiteral(".."));
    w()->ListView1_DblClick();
    EXPECT_EQ(w()->TreeView1->selectedItem()->text(), QStringLiteral("Keys"));
    // A key row: the editor with name, "=" and the value (the default of an absent key), the value selected.
    struct Case {
        const char* row;
        const char* text;
        const char* selected;
    };
    // Alpha shows the value from the file. Cx is absent and shows its default 5. B shows 7 from
    // the file although its default is 0.
    for (const Case& c : {Case{"Alpha", "A=1", "1"}, Case{"Cx", "Cx=5", "5"}, Case{"B", "B=7", "7"}}) {
        SCOPED_TRACE(c.row);
        selectRow(QString::fromLatin1(c.row));
        w()->ListView1_DblClick();
        EXPECT_TRUE(w()->txtInplaceEdit->isVisible());
        EXPECT_EQ(w()->txtInplaceEdit->text(), QString::fromLatin1(c.text));
        // With the value selected and the name left out, typing replaces the value and keeps "Cx="
        // in front of it.
        EXPECT_EQ(w()->txtInplaceEdit->selectedText(), QString::fromLatin1(c.selected));
        // Timer2 runs for as long as the editor is open; it is what takes the editor away after a
        // scroll, as the timer test shows.
        EXPECT_TRUE(w()->Timer2->enabled());
        // Closes the editor so that the next round proves that it was opened again and not simply
        // left open.
        w()->HideInplaceEditor();
    }
    // With AutoShowBrowseValueDialog a key with a dialog kind runs Browse Value instead.
    tamrel::AutoShowBrowseValueDialog = 1;
    const auto browsed = count(w()->mnuEditBrowseValue);
    selectRow(QStringLiteral("Col"));
    {
        ScriptedResponder script;
        // No colour stands for a cancelled dialog: the key must be browsed without its value
        // editor opening.
        script.expectColor(std::nullopt);
        w()->ListView1_DblClick();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(*browsed, 1);
    EXPECT_FALSE(w()->txtInplaceEdit->isVisible());
    // Alpha has no dialog kind, so even with the setting on it opens in the editor, and the browse
    // count stays at 1.
    selectRow(QStringLiteral("Alpha"));
    w()->ListView1_DblClick();
    EXPECT_EQ(*browsed, 1);
    EXPECT_TRUE(w()->txtInplaceEdit->isVisible());
    // An empty list beeps.
    w()->Toolbar1_ButtonClick(w()->Toolbar1->button(QStringLiteral("i")));
    // Empty normally still holds the up row, which is what the whole-word search test finds
    // selected there. The toolbar click just before removes that row, leaving a list with nothing
    // to open.
    showCategory(QStringLiteral("Empty"));
    ASSERT_EQ(w()->ListView1->count(), 0);
    w()->ListView1_DblClick();
    EXPECT_EQ(beeps, 1);
}

// ---- Keys in the list -----------------------------------------------------------------------

TEST_F(TamrelKeys, ListKeysReachTheirActions)
{
    startSmall();
    const pugi::xml_node alpha = key(QStringLiteral("Wincmd.ini<>Layout<>A"));
    const auto definitions = count(w()->mnuEditDataFileDeleteKey);
    // Copying is announced by signals, so the spies can check who asked for what without looking
    // at the clipboard.
    QSignalSpy references(w(), &tamrel::frmMain::CopyScriptReferenceRequested);
    QSignalSpy lines(w(), &tamrel::frmMain::CopyScriptLinesRequested);
    struct Case {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* state; // the key's state after the key: "4" deleted, "6" commented
        int definitions, references, lines;
    };
    // Ctrl with C or Insert asks for a reference. Adding Shift or Alt asks for script lines
    // instead, but adding both does nothing. Ctrl+Delete and Shift+Insert must leave the key and
    // all three counts untouched.
    const Case cases[] = {
        {"Delete", Qt::Key_Delete, Qt::NoModifier, "4", 0, 0, 0},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier, "6", 0, 0, 0},
        {"Alt+Delete", Qt::Key_Delete, Qt::AltModifier, "1", 1, 0, 0},
        {"Ctrl+Delete", Qt::Key_Delete, Qt::ControlModifier, "1", 0, 0, 0},
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier, "1", 0, 1, 0},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier, "1", 0, 1, 0},
        {"Ctrl+Shift+C", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "1", 0, 0, 1},
        {"Ctrl+Alt+Insert", Qt::Key_Insert, Qt::ControlModifier | Qt::AltModifier, "1", 0, 0, 1},
        {"Shift+Insert", Qt::Key_Insert, Qt::ShiftModifier, "1", 0, 0, 0},
        {"Ctrl+Shift+Alt+C", Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier, "1", 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Delete and Shift+Delete leave state 4 or 6 behind, so each round puts the key back to 1.
        // This comes before the selection, because the selection decides which commands are
        // enabled.
        w()->Document().SetAttributeValue(alpha, QStringLiteral("pcstate"), QStringLiteral("1"));
        // The row is found by the key's pid, which is the key its list item carries.
        w()->SelectListItem(w()->ListView1->item(attribute(alpha, "pid")));
        *definitions = 0;
        references.clear();
        lines.clear();
        // Alt+Delete asks before it removes the key's definition; No keeps it.
        ScriptedResponder script;
        // The question is expected for Alt+Delete alone. Scripting it in other rounds would leave
        // it pending and fail the check below.
        if (c.definitions == 1)
            script.expectMessage(QStringLiteral("from the data file?"), Answer::No);
        QTest::keyClick(w()->ListView1, c.key, c.modifiers);
        EXPECT_EQ(script.pending(), 0);
        // For the rounds that copy or do nothing, the expected state is the 1 set at the top, so
        // this also checks that they change nothing.
        EXPECT_EQ(attribute(alpha, "pcstate"), QString::fromLatin1(c.state));
        EXPECT_EQ(*definitions, c.definitions);
        EXPECT_EQ(references.count(), c.references);
        EXPECT_EQ(lines.count(), c.lines);
    }
    w()->Document().SetAttributeValue(alpha, QStringLiteral("pcstate"), QStringLiteral("1"));
    w()->SelectListItem(w()->ListView1->item(attribute(alpha, "pid")));
    // The reference names the selected row, with no prefix; set lines, then delete lines.
    references.clear();
    lines.clear();
    QTest::keyClick(w()->ListView1, Qt::Key_C, Qt::ControlModifier);
    ASSERT_EQ(references.count(), 1);
    // The first argument of the signal is the key of the selected item and the second is the
    // prefix, which is empty for Ctrl+C.
    EXPECT_EQ(references.at(0).at(0).toString(), w()->ListView1->selectedItem()->key());
    EXPECT_EQ(references.at(0).at(1).toString(), QString());
    QTest::keyClick(w()->ListView1, Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(w()->ListView1, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_EQ(lines.count(), 2);
    // The two line signals differ just in their argument: Shift gave true, for lines that set the
    // value, and Alt gave false, for lines that delete it.
    EXPECT_TRUE(lines.at(0).at(0).toBool());
    EXPECT_FALSE(lines.at(1).at(0).toBool());

    // The context-menu key pops up the Edit menu.
    {
        ScriptedResponder script;
        // The popup is expected by the name of its menu, and the empty answer closes it with
        // nothing chosen.
        script.expectPopup(QStringLiteral("mnuEdit"), std::nullopt);
        QTest::keyClick(w()->ListView1, Qt::Key_Menu);
        EXPECT_EQ(script.pending(), 0);
    }
    // Enter and F2 open the row.
    QTest::keyClick(w()->ListView1, Qt::Key_Return);
    EXPECT_TRUE(w()->txtInplaceEdit->isVisible());
    w()->HideInplaceEditor();
    QTest::keyClick(w()->ListView1, Qt::Key_F2);
    EXPECT_TRUE(w()->txtInplaceEdit->isVisible());
    w()->HideInplaceEditor();
    // Backspace goes up and reselects the row left.
    selectRow(QStringLiteral("Sub"));
    // Goes down into Sub first, so that Backspace has a level to leave and a row to come back to.
    w()->ListView1_DblClick();
    QTest::keyClick(w()->ListView1, Qt::Key_Backspace);
    EXPECT_EQ(w()->TreeView1->selectedItem()->text(), QStringLiteral("Keys"));
    EXPECT_EQ(selectedRow(), QStringLiteral("Sub"));
    // F4 shows the key the clipboard names.
    platform::ui::setClipboardText(QStringLiteral("Wcx_ftp.ini\\General\\F"));
    // The clipboard text separates its parts with backslashes, unlike the <> that
    // FindKeyNodeByPath takes.
    QTest::keyClick(w()->ListView1, Qt::Key_F4);
    EXPECT_EQ(selectedRow(), QStringLiteral("F"));
    // Esc closes the window when CloseOnEsc is set, and only then.
    CloseOnEsc = 0;
    QTest::keyClick(w()->ListView1, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Stops here if the window is gone, because the next line goes through the pointer.
    ASSERT_NE(w(), nullptr);
    EXPECT_TRUE(w()->isVisible());
    CloseOnEsc = 1;
    w()->SetModified(false); // the keys deleted above are not asked about
    QTest::keyClick(w()->ListView1, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // Closing may either destroy the window or just hide it. The null test has to come first,
    // since the second half uses the pointer.
    EXPECT_TRUE(w() == nullptr || !w()->isVisible());
}

TEST_F(TamrelKeys, MouseOnTheList)
{
    startSmall();
    // A key row may be dragged out only while the favourites window shows.
    for (const int organise : {0, 1}) {
        // Runs with the setting off and then on, with a category row checked both times: Sub must
        // not be draggable even while the favourites window shows.
        SCOPED_TRACE(organise);
        tamrel::FavoritesOrganizeVisible = organise;
        selectRow(QStringLiteral("Alpha"));
        w()->ListView1->mouseDown(1, 0, 10, 10);
        EXPECT_EQ(w()->ListView1->dragEnabled(), organise == 1);
        // Each press is ended by a release, so that the drag check further down starts with no
        // press in the list pending.
        w()->ListView1_MouseUp(1, 0, 10, 10);
        selectRow(QStringLiteral("Sub"));
        w()->ListView1->mouseDown(1, 0, 10, 10);
        EXPECT_FALSE(w()->ListView1->dragEnabled());
        w()->ListView1_MouseUp(1, 0, 10, 10);
    }
    // A drag from elsewhere is refused; one that started in the list is not.
    int effect = 1;
    // The effect is passed by reference and 0 means the drop is refused. With no press before it
    // the call must turn 1 into 0; after the press below the same call must leave 1 alone.
    w()->ListView1_OLEDragOver(nullptr, effect, 1, 0, 0, 0, 0);
    EXPECT_EQ(effect, 0);
    w()->ListView1_MouseDown(1, 0, 0, 0);
    effect = 1;
    w()->ListView1_OLEDragOver(nullptr, effect, 1, 0, 0, 0, 0);
    EXPECT_EQ(effect, 1);
    // The mouse going down hides the editor; the right button's release pops up the Edit menu.
    selectRow(QStringLiteral("Alpha"));
    w()->ListView1_DblClick();
    ASSERT_TRUE(w()->txtInplaceEdit->isVisible());
    ScriptedResponder script;
    script.expectPopup(QStringLiteral("mnuEdit"), std::nullopt);
    // Row 2 is Alpha, after the up row and Sub. A real click on the viewport sends both press and
    // release, so one action covers the hiding of the editor and the popup.
    QTest::mouseClick(w()->ListView1->viewport(), Qt::RightButton, {}, w()->ListView1->visualRect(w()->ListView1->model()->index(2, 0)).center());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_FALSE(w()->txtInplaceEdit->isVisible());
}

// ---- Sorting --------------------------------------------------------------------------------

TEST_F(TamrelKeys, SortingByAColumn)
{
    startSmall("SortedColumn=2\r\nSortOrder=1\r\n");
    // With no sorting the up row comes first, then subcategories, then the keys in the order of
    // the data file.
    const QStringList unsorted = {"..", "Sub", "Alpha", "B", "Cx", "Col", "F"};
    ASSERT_EQ(rows(), unsorted);
    // Sorted List off: a column click does nothing.
    w()->ListView1_ColumnClick(1);
    // The stored column and order from the settings must have no effect as long as Sorted List is
    // off.
    EXPECT_EQ(rows(), unsorted);
    EXPECT_FALSE(w()->ListView1->columnIcon(1).isValid());
    // On: the stored column in the stored order (values descending).
    w()->mnuViewSortedList->trigger();
    EXPECT_TRUE(w()->mnuViewSortedList->isChecked());
    // The values are compared as text, descending: abc, 7, 1, $FF0000, with Sub and Cx at the end.
    // The up row stays on top whatever the order.
    EXPECT_EQ(rows(), (QStringList{"..", "F", "B", "Alpha", "Col", "Sub", "Cx"}));
    // The icon number is one more than the stored order: 1 marks an ascending column and 2 a
    // descending one.
    EXPECT_EQ(w()->ListView1->columnIcon(2).toInt(), 2);
    // Another column takes the remembered order; the same column twice turns it.
    w()->ListView1_ColumnClick(1);
    // Column 1 sorts by name and takes over the descending order already in use. The icon has to
    // move along, so column 2 loses its own.
    EXPECT_EQ(rows(), (QStringList{"..", "Sub", "F", "Cx", "Col", "B", "Alpha"}));
    EXPECT_EQ(w()->ListView1->columnIcon(1).toInt(), 2);
    EXPECT_FALSE(w()->ListView1->columnIcon(2).isValid());
    w()->ListView1_ColumnClick(1);
    EXPECT_EQ(rows(), (QStringList{"..", "Alpha", "B", "Col", "Cx", "F", "Sub"}));
    EXPECT_EQ(w()->ListView1->columnIcon(1).toInt(), 1);
    w()->ListView1_ColumnClick(1);
    EXPECT_EQ(w()->ListView1->columnIcon(1).toInt(), 2);
    EXPECT_EQ(rows().first(), QStringLiteral(".."));
    stop();
    // The settings are looked at after stop, when the window has ended and its values are stored.
    // The column was taken three times, descending, ascending, descending, which leaves column 1
    // with order 1.
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("SortedList")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("SortedColumn")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("SortOrder")), QStringLiteral("1"));
}

// ---- Find -----------------------------------------------------------------------------------

class TamrelFind : public TamrelKeys {
protected:
    // Opens the find window and sets its text, search-in choice and whole-word box.
    void find(const QString& text, int column, bool wholeWord)
    {
        // The command runs just when the window is not open yet, so find can be called repeatedly
        // to alter the search.
        if (!SearchWindow().isVisible())
            w()->mnuSearchFind->trigger();
        frmSearchFor& frm = SearchWindow();
        // Choice 0 searches names, 1 descriptions and 2 values.
        frm.optColumn.at(column)->click();
        // The box is clicked rather than set, as a user would do it, and only when it differs,
        // since a click on a matching box would turn it the wrong way.
        if (frm.chkWholeWord->isChecked() != wholeWord)
            frm.chkWholeWord->click();
        frm.cboFindWhat->setEditText(text);
    }
    void next() { SearchWindow().cmdFindNext->click(); }
};

TEST_F(TamrelFind, WholeWordsAreBoundedBySpacesLineBreaksAndEnds)
{
    startSmall();
    const pugi::xml_node alpha = key(QStringLiteral("Wincmd.ini<>Layout<>A"));
    struct Case {
        QString value;
        bool wholeWord;
        bool hit;
    };
    // A whole word ends at a space, a line break or an end of the text. The comma in "qqq,def" is
    // no boundary, so that value is a hit just with the box off.
    const Case cases[] = {
        {QStringLiteral("x qqq y"), true, true},     {QStringLiteral("qqq"), true, true},
        {QStringLiteral("qqq,def"), true, false},    {QStringLiteral("one\r\nqqq"), true, true},
        {QStringLiteral("qqq,def"), false, true},    {QStringLiteral("xqqqy"), false, true},
        {QStringLiteral("xqqqy"), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.toStdString() + (c.wholeWord ? " whole" : ""));
        w()->Document().SetAttributeValue(alpha, QStringLiteral("pvalue"), c.value);
        // Starts from a category without keys, so a hit has to bring the list to Keys and select
        // Alpha, while a miss leaves the up row of Empty selected.
        showCategory(QStringLiteral("Empty"));
        // The search text is in capitals and the values in small letters, so each hit also shows
        // that case is ignored.
        find(QStringLiteral("QQQ"), 2, c.wholeWord);
        ScriptedResponder script;
        if (!c.hit)
            script.expectMessage(QStringLiteral("Cannot find \"QQQ\""), Answer::OK);
        next();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(selectedRow(), c.hit ? QStringLiteral("Alpha") : QStringLiteral(".."));
        // Alpha is the first key of the data file, so a hit there moves the start of the next
        // search to 1. A miss sets it back to 0, the beginning.
        EXPECT_EQ(w()->mlngSearchStartIndex, c.hit ? 1 : 0);
    }
}

TEST_F(TamrelFind, ValuesNamesAndTheRestartAfterTheLastHit)
{
    startSmall();
    // The not-found marker holds every digit; an absent key is no hit.
    find(QStringLiteral("3"), 2, false);
    next();
    // Cx comes before X3 and is absent, so a search through its marker text would stop there. Of
    // the real values, X3 is the first to hold a 3.
    EXPECT_EQ(selectedRow(), QStringLiteral("X3"));
    // Names: the hit, then after the last one the message once, then from the start.
    find(QStringLiteral("col"), 0, false);
    next();
    EXPECT_EQ(selectedRow(), QStringLiteral("Col"));
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Cannot find \"col\""), Answer::OK);
        next();
        EXPECT_EQ(script.pending(), 0);
        // After the last hit the message appears once and the start goes back to 0, which is why
        // the next search below finds Col again with nothing changed in the find window.
        EXPECT_EQ(w()->mlngSearchStartIndex, 0);
    }
    showCategory(QStringLiteral("Empty"));
    next();
    EXPECT_EQ(selectedRow(), QStringLiteral("Col"));
    // Each of the three search settings starts the search again.
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // Each change alters one setting of the search that find has just made: the choice from 0 to
    // 2, the box from off to on, or the text from col to co.
    const Case changes[] = {
        {"search-in choice", [] { SearchWindow().optColumn.at(2)->click(); }},
        {"whole-word box", [] { SearchWindow().chkWholeWord->click(); }},
        {"text", [] { SearchWindow().cboFindWhat->setEditText(QStringLiteral("co")); }},
    };
    for (const Case& c : changes) {
        SCOPED_TRACE(c.name);
        // Also undoes the change of the round before, so that each round starts from the same
        // three settings.
        find(QStringLiteral("col"), 0, false);
        next();
        // Without a start beyond 0 the check after the change would pass even if nothing had been
        // reset.
        ASSERT_GT(w()->mlngSearchStartIndex, 0);
        c.change();
        EXPECT_EQ(w()->mlngSearchStartIndex, 0);
    }
}

TEST_F(TamrelFind, ADescriptionHitSelectsTheFoundText)
{
    startSmall();
    // The description holds "x abc y", where spaces stand on both sides, so the whole-word search
    // must find it as well as the plain one.
    for (const bool whole : {true, false}) {
        SCOPED_TRACE(whole);
        showCategory(QStringLiteral("Empty"));
        find(QStringLiteral("ABC"), 1, whole);
        next();
        EXPECT_EQ(selectedRow(), QStringLiteral("Alpha"));
        EXPECT_EQ(w()->txtDescriptionBox->textCursor().selectedText(), QStringLiteral("abc"));
    }
    // A template's description shows its last generated category.
    find(QStringLiteral("things"), 1, false);
    next();
    // The description belongs to the template, which has no row of its own, so the hit shows the
    // category generated from it. The search is not for whole words because "things" is followed
    // by a full stop.
    EXPECT_EQ(w()->TreeView1->selectedItem()->text(), QStringLiteral("Extra keys"));
    EXPECT_EQ(w()->txtDescriptionBox->textCursor().selectedText(), QStringLiteral("things"));
}

TEST_F(TamrelFind, AHitUnderAFilterOrInAdvancedModeShowsAllKeys)
{
    startSmall();
    w()->mnuViewInactiveKeys->trigger();
    w()->mnuViewAdvancedKeys->trigger();
    // Cx is the one key in Keys that is both inactive and advanced. The up row and Sub stay, since
    // these filters do not take away category rows.
    EXPECT_EQ(rows(), (QStringList{"..", "Sub", "Cx"}));
    find(QStringLiteral("Col"), 0, true);
    next();
    // Col is present in the file and not advanced, so both filters hide it. To select the hit the
    // window has to show all keys and leave the advanced mode.
    EXPECT_EQ(selectedRow(), QStringLiteral("Col"));
    EXPECT_TRUE(w()->mnuViewAllKeys->isChecked());
    EXPECT_TRUE(w()->Toolbar1->button(QStringLiteral("j"))->value());
    EXPECT_FALSE(w()->mnuViewAdvancedKeys->isChecked());
    EXPECT_FALSE(w()->Toolbar1->button(QStringLiteral("h"))->value());
    EXPECT_EQ(tamrel::AdvancedKeysMode, 0);
}

// ---- View menu ------------------------------------------------------------------------------

TEST_F(TamrelKeys, ViewToggles)
{
    startSmall();
    // Ties a menu item to the global it changes and the control it shows, so that all three are
    // checked together after each click.
    struct Case {
        QAction* item;
        int* setting;
        QWidget* control;
    };
    const Case cases[] = {
        {w()->mnuViewToolbar, &ToolbarVisible, w()->Toolbar1},
        {w()->mnuViewDescription, &tamrel::DescriptionVisible, w()->txtDescriptionBox},
        {w()->mnuViewStatusBar, &tamrel::StatusBarVisible, w()->StatusBar1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        // The clicks below are expected to go from 1 to 0 and back, so a setting that starts
        // otherwise would make the round meaningless.
        ASSERT_EQ(*c.setting, 1);
        c.item->trigger();
        EXPECT_EQ(*c.setting, 0);
        EXPECT_FALSE(c.item->isChecked());
        // isHidden tells whether the control itself was hidden, whatever the state of the window
        // around it.
        EXPECT_TRUE(c.control->isHidden());
        c.item->trigger();
        EXPECT_EQ(*c.setting, 1);
        EXPECT_TRUE(c.item->isChecked());
        EXPECT_FALSE(c.control->isHidden());
    }
    // The current filter chosen again refills nothing.
    // Each refill empties the list once; the counter outlives the window.
    auto refills = std::make_shared<int>(0);
    QObject::connect(w()->ListView1->model(), &QAbstractItemModel::modelReset, w(), [refills] { ++*refills; });
    selectRow(QStringLiteral("F"));
    w()->mnuViewAllKeys->trigger();
    // The selection checked next is a second sign: a refill would be likely to lose it, while an
    // ignored click must keep F.
    EXPECT_EQ(*refills, 0);
    EXPECT_EQ(selectedRow(), QStringLiteral("F"));
    EXPECT_TRUE(w()->mnuViewAllKeys->isChecked());
    w()->mnuViewActiveKeys->trigger();
    // A different filter refills once; choosing it again just below must leave the count at 1.
    EXPECT_EQ(*refills, 1);
    w()->mnuViewActiveKeys->trigger();
    EXPECT_EQ(*refills, 1);
    // Advanced Keys Only with Inactive Keys: the advanced keys that are inactive.
    w()->mnuViewInactiveKeys->trigger();
    w()->mnuViewAdvancedKeys->trigger();
    EXPECT_EQ(rows(), (QStringList{"..", "Sub", "Cx"}));
}

TEST_F(TamrelKeys, OptionsRefreshWhatChanged)
{
    // The file is in a single-byte code page: the byte FC must be read as U+00FC, the letter
    // expected in the column title below. The numbers are the resource ids of the texts replaced.
    put(QStringLiteral("Program\\Deutsch.lng"),
        "[UserLanguage]\r\n141=&Ansicht\r\n196=Schl\xfc" "ssel\r\n197=Wert\r\n3078=Datendatei:\r\n3079=Zielabschnitt:\r\n"
        "3077=%i Schl\xfc" "ssel\r\n116=Speichern und neu starten\r\n140=&Auskommentieren\r\n");
    struct Case {
        const char* name;
        std::function<void()> apply;
        int refills;
    };
    // The count tells how far a change reaches. A setting that does not alter the rows refills
    // nothing, two changes in one visit refill once, and a new language replaces titles and
    // headings without a refill.
    const Case cases[] = {
        {"nothing compared", [] { tamrel::AutoSelectNextKey = 1; }, 0},
        {"a colour", [] { tamrel::InactiveKeyColor = 0x00FF00; }, 1},
        {"a colour and the value column", [] {
             tamrel::InactiveKeyColor = 0x00FF00;
             tamrel::ValueAligned = 0;
         }, 1},
        {"the default values", [] { tamrel::ShowDefaultValue = 1; }, 1},
        {"the language", [] {
             UseDefaultLanguage = 0;
             LanguageFile = QStringLiteral("C:\\Program\\Deutsch.lng");
         }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each round has a window of its own, so the options compared before and after the dialog
        // are those of that round.
        startSmall();
        int shown = 0;
        // The callback takes the place of the options dialog and makes the change itself. It holds
        // references to this round's variables, so the window must be stopped before they go out
        // of scope.
        w()->SetOptionsDialog([&] {
            ++shown;
            c.apply();
        });
        ASSERT_TRUE(w()->Toolbar1->button(QStringLiteral("m"))->enabled());
        auto refills = std::make_shared<int>(0);
        QObject::connect(w()->ListView1->model(), &QAbstractItemModel::modelReset, w(), [refills] { ++*refills; });
        // The language round needs a selected key too: its third status panel shows the section of
        // Cx.
        selectRow(QStringLiteral("Cx"));
        w()->Toolbar1_ButtonClick(w()->Toolbar1->button(QStringLiteral("m")));
        EXPECT_EQ(shown, 1);
        EXPECT_EQ(*refills, c.refills);
        if (QByteArray(c.name).startsWith("a colour")) {
            // Cx is absent from the file, so it is drawn in the colour for inactive keys and shows
            // whether the new one arrived.
            EXPECT_EQ(row(QStringLiteral("Cx"))->foreColor(), platform::ui::colorFromValue(0x00FF00));
        }
        if (QByteArray(c.name) == "the default values") {
            // Sub-item 1 is the value column. Cx has no value of its own, so the default 5 appears
            // there once the option is on.
            EXPECT_EQ(row(QStringLiteral("Cx"))->subItem(1), QStringLiteral("5"));
        }
        if (QByteArray(c.name) == "the language") {
            EXPECT_EQ(w()->mnuView->title(), QStringLiteral("&Ansicht"));
            EXPECT_EQ(w()->ListView1->columnText(1), QStringLiteral("Schl\u00fcssel"));
            EXPECT_EQ(w()->ListView1->columnText(2), QStringLiteral("Wert"));
            EXPECT_EQ(w()->StatusBar1->panel(2)->text(), QStringLiteral("Datendatei:  Small.vorq   "));
            // The %i of the language file becomes 7, the number of rows in Keys with the up row
            // and Sub included.
            EXPECT_EQ(w()->StatusBar1->panel(1)->text(), QStringLiteral("   7 Schl\u00fcssel"));
            EXPECT_EQ(w()->StatusBar1->panel(3)->text(), QStringLiteral("Zielabschnitt:  [Layout]   "));
            const platform::ui::Button save = w()->Toolbar1->button(QStringLiteral("b"));
            const platform::ui::Button remove = w()->Toolbar1->button(QStringLiteral("c"));
            EXPECT_EQ(save->menuEntry(1).text, QStringLiteral("Speichern und neu starten"));
            EXPECT_EQ(remove->menuEntry(1).text, QStringLiteral("&Auskommentieren"));
            EXPECT_TRUE(w()->mnuEditComment->text().startsWith(QStringLiteral("&Auskommentieren")));
            // The new language replaces the text in front of the tab; the shortcut behind it has
            // to survive.
            EXPECT_TRUE(w()->mnuEditComment->text().endsWith(QStringLiteral("\tShift+Del")));
        }
        stop();
        // Put back after the window has stopped, so the next round's change is a change again.
        // ValueAligned, ShowDefaultValue and AutoSelectNextKey are not among the settings that
        // TearDown restores, so they have to be reset here.
        tamrel::InactiveKeyColor = 8421504;
        tamrel::ValueAligned = 1;
        tamrel::ShowDefaultValue = 0;
        tamrel::AutoSelectNextKey = 0;
        UseDefaultLanguage = 1;
    }
}

// ---- The window's controls --------------------------------------------------------------------

TEST_F(TamrelKeys, ToolbarRightClicks)
{
    startSmall();
    const platform::ui::Button findButton = w()->Toolbar1->button(QStringLiteral("d"));
    const platform::ui::Button deleteButton = w()->Toolbar1->button(QStringLiteral("c"));
    // Positions on the toolbar are in twips, so one pixel is converted first; the platform's
    // figure stands in when the global is not set. At 96 dots per inch a pixel is 1440 / 96 = 15
    // twips.
    const double px = TwipsPerPixelX > 0 ? TwipsPerPixelX : platform::ui::twipsPerPixelX();
    const double findLeft = findButton->leftTwips(), findRight = findLeft + findButton->widthTwips();
    const double deleteMiddle = deleteButton->leftTwips() + deleteButton->widthTwips() / 2;
    const auto findNext = count(w()->mnuSearchFindNext);
    const auto comments = count(w()->mnuEditComment);
    struct Case {
        const char* name;
        double x;
        bool findNextEnabled;
        bool commentEnabled;
        const char* ignore; // ToolbarIgnoreRightClick
        int findNexts, comments;
        bool menu;
    };
    // A click counts as inside a button just when it is more than a pixel from the edge. With 15
    // twips a pixel and an edge at 1000, 1016 is inside and 1015 is not. A disabled command
    // swallows the click without showing the menu, while a click outside both buttons brings up
    // the menu.
    const Case cases[] = {
        {"inside Find by more than a pixel", findLeft + px + 1, true, true, nullptr, 1, 0, false},
        {"inside Find, the right edge", findRight - px - 1, true, true, nullptr, 1, 0, false},
        {"inside Find, Find Next disabled", findLeft + px + 1, false, true, nullptr, 0, 0, false},
        {"on the pixel at Find's edge", findLeft + px, true, true, nullptr, 0, 0, true},
        {"inside Delete", deleteMiddle, true, true, nullptr, 0, 1, false},
        {"inside Delete, Comment disabled", deleteMiddle, true, false, nullptr, 0, 0, false},
        {"elsewhere", 1, true, true, nullptr, 0, 0, true},
        {"ignored", findLeft + px + 1, true, true, "1", 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings file is written again for each case while the same window goes on running,
        // so the ignore setting has to be read at the click and not just at the start.
        putSettings(QByteArray("[Tamrel]\r\nLastKey=none\r\n") + (c.ignore ? QByteArray("ToolbarIgnoreRightClick=") + c.ignore + "\r\n" : "") +
                    "[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n");
        w()->mnuSearchFindNext->setEnabled(c.findNextEnabled);
        w()->mnuEditComment->setEnabled(c.commentEnabled);
        *findNext = *comments = 0;
        ScriptedResponder script;
        if (c.menu)
            script.expectPopup(QStringLiteral("mnuToolbar"), std::nullopt);
        // Button 2 is the right one, and x is in twips like the button positions.
        w()->Toolbar1_MouseUp(2, 0, c.x, 0);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(*findNext, c.findNexts);
        EXPECT_EQ(*comments, c.comments);
    }
}

TEST_F(TamrelKeys, DataFileListOfTheStatusBar)
{
    startSmall();
    // The program's folder as an installation has it, beside its data files.
    struct Restore {
        // The destructor puts the folder back even when an ASSERT leaves the test early, so the
        // changed global cannot reach other tests.
        QString folder = ProgramFolder;
        ~Restore() { ProgramFolder = folder; }
    } restore;
    ProgramFolder = QStringLiteral("C:\\Program\\");
    w()->StatusBar1_PanelClick(2);
    ASSERT_TRUE(w()->File1->isVisible());
    EXPECT_EQ(w()->File1->path(), QStringLiteral("C:\\Program\\data files\\"));
    ASSERT_EQ(w()->File1->count(), 2);
    EXPECT_EQ(w()->File1->fileName(0), QStringLiteral("English.vorq"));
    // Marking the open file must not count as a choice, or showing the list would load the file
    // again.
    EXPECT_EQ(w()->File1->listIndex(), 1); // the open file, not opened again
    EXPECT_EQ(w()->DataFile(), QStringLiteral("C:\\Program\\data files\\Small.vorq"));
    // Another panel hides it.
    w()->StatusBar1_PanelClick(1);
    EXPECT_FALSE(w()->File1->isVisible());
    // A click on another entry opens that data file.
    w()->StatusBar1_PanelClick(2);
    // Setting the index from here acts like a click on English.vorq, in contrast to the marking of
    // the open file when the list appears.
    w()->File1->setListIndex(0);
    EXPECT_EQ(w()->DataFile(), QStringLiteral("C:\\Program\\data files\\English.vorq"));
    EXPECT_FALSE(w()->File1->isVisible());
    EXPECT_EQ(w()->StatusBar1->panel(2)->text(), QStringLiteral("Data file:  English.vorq   "));
    // Without a data folder the list shows the program folder.
    put(QStringLiteral("Bare\\Other.vorq"), data());
    ProgramFolder = QStringLiteral("C:\\Bare\\");
    w()->StatusBar1_PanelClick(2);
    EXPECT_EQ(w()->File1->path(), QStringLiteral("C:\\Bare\\"));
    ASSERT_EQ(w()->File1->count(), 1);
    // The open file is now English.vorq, which is not in this folder, so no entry is marked.
    EXPECT_EQ(w()->File1->listIndex(), -1);
}

TEST_F(TamrelKeys, TimersMoveToTheNextKeyAndHideTheEditorAfterAScroll)
{
    startSmall();
    // Made small so that forty rows do not fit and the scroll bar has somewhere to go.
    w()->resize(600, 300);
    QCoreApplication::processEvents();
    showCategory(QStringLiteral("Extra keys"));
    selectRow(QStringLiteral("X1"));
    // Timer1 selects and opens the next key, once.
    w()->Timer1->setEnabled(true);
    // Waits for up to two seconds for the timer to fire, so the test does not depend on its exact
    // interval.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selectedRow() == QLatin1String("X2"); }, 2000));
    EXPECT_TRUE(w()->txtInplaceEdit->isVisible());
    EXPECT_EQ(w()->txtInplaceEdit->text(), QStringLiteral("X2=2"));
    EXPECT_FALSE(w()->Timer1->enabled());
    // A scroll moves the row: the editor goes, its text not applied.
    w()->txtInplaceEdit->setText(QStringLiteral("X2=changed"));
    ASSERT_TRUE(w()->Timer2->enabled());
    QTest::qWait(250);
    // Shows that Timer2 running is not enough to close the editor; the row has to have moved.
    EXPECT_TRUE(w()->txtInplaceEdit->isVisible()); // not moved: still open
    w()->ListView1->verticalScrollBar()->setValue(w()->ListView1->verticalScrollBar()->maximum());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w()->txtInplaceEdit->isVisible(); }, 2000));
    EXPECT_FALSE(w()->Timer2->enabled());
    // The text X2=changed was typed but not confirmed, so the scroll has to throw it away and
    // leave 2.
    EXPECT_EQ(attribute(key(QStringLiteral("Wincmd.ini<>Extra<>X2")), "pvalue"), QStringLiteral("2"));
    // The last row: nothing moves.
    selectRow(QStringLiteral("X40"));
    // Calls the timer's handler directly, since with no row after X40 there would be no change to
    // wait for.
    w()->Timer1_Timer();
    EXPECT_EQ(selectedRow(), QStringLiteral("X40"));
    EXPECT_FALSE(w()->Timer1->enabled());
    // The favourites are due once, a second after the data file was opened.
    QSignalSpy favourites(w(), &tamrel::frmMain::FavoritesLoadDue);
    w()->tmrFavoriteLoadDelay->setEnabled(true);
    ASSERT_TRUE(favourites.wait(3000));
    EXPECT_FALSE(w()->tmrFavoriteLoadDelay->enabled());
    // Longer than the one-second delay, so a timer that had not stopped itself would fire again
    // and raise the count to 2.
    QTest::qWait(1100);
    EXPECT_EQ(favourites.count(), 1);
}

TEST_F(TamrelKeys, TreeLabelEdits)
{
    startSmall();
    // A category of a placeholder template is not renamed.
    showCategory(QStringLiteral("Srv"));
    bool cancel = false;
    // The handler answers through its reference argument: true forbids the edit. The beep tells
    // the user why nothing happens.
    w()->TreeView1_BeforeLabelEdit(cancel);
    EXPECT_TRUE(cancel);
    EXPECT_EQ(beeps, 1);
    // A category of a plain template renames the template.
    showCategory(QStringLiteral("Extra keys"));
    cancel = false;
    w()->TreeView1_BeforeLabelEdit(cancel);
    EXPECT_FALSE(cancel);
    QString text;
    // An empty text is refused by setting cancel, and the file must not be marked as changed for
    // it.
    w()->TreeView1_AfterLabelEdit(cancel, text); // emptied: the old title stays
    EXPECT_TRUE(cancel);
    EXPECT_FALSE(w()->DataFileModified());
    cancel = false;
    text = QStringLiteral("More keys");
    w()->TreeView1_AfterLabelEdit(cancel, text);
    EXPECT_FALSE(cancel);
    EXPECT_TRUE(w()->DataFileModified());
    EXPECT_TRUE(w()->mnuFileSaveDataFile->isEnabled());
    // A category of the data file takes the title itself.
    showCategory(QStringLiteral("Sub"));
    text = QStringLiteral("Inner");
    w()->TreeView1_AfterLabelEdit(cancel, text);
    w()->mnuFileSaveDataFile->trigger();
    const QByteArray saved = sandbox.readFile(QStringLiteral("c/Program/data files/Small.vorq"));
    // The title generated for the category is an attribute of the template, so the edit has to
    // show up on the section element.
    EXPECT_TRUE(saved.contains("<section name=\"Extra\" title=\"More keys\"")) << saved.constData();
    EXPECT_TRUE(saved.contains("<category title=\"Inner\">")) << saved.constData();
    stop();
    startSmall();
    // startSmall does not write the data file again, so the new titles can have come from nothing
    // but the saved file.
    EXPECT_TRUE(node(QStringLiteral("More keys")));
    EXPECT_TRUE(node(QStringLiteral("Inner")));
    // Rename in the tree's menu starts editing the selected node.
    showCategory(QStringLiteral("Srv"));
    beeps = 0;
    w()->mnuTreeRename->trigger();
    // The menu command for Srv beeps just like the direct call at the top, so it passes through
    // the same refusal.
    EXPECT_EQ(beeps, 1);
}

TEST_F(TamrelKeys, ARenameLeftAsItWasAsksNothingAtTheClose)
{
    startSmall();
    showCategory(QStringLiteral("Extra keys"));
    // Renames through the real tree editor: the command opens a line edit that takes the focus,
    // and Return confirms it. The lambda returns nothing, as the ASSERT inside it requires.
    const auto renameTo = [&](const QString& text) {
        w()->mnuTreeRename->trigger();
        auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    };
    renameTo(QStringLiteral("Extra keys"));
    // Confirming the title unchanged must not mark the data file, or the close below would ask to
    // save it.
    EXPECT_FALSE(w()->DataFileModified());
    {
        ScriptedResponder script;
        // No message is scripted for this close, and the list of messages shown has to stay empty
        // as well.
        EXPECT_TRUE(run->close());
        EXPECT_TRUE(script.messages().empty());
    }
    stop();
    startSmall();
    showCategory(QStringLiteral("Extra keys"));
    renameTo(QStringLiteral("More keys"));
    ScriptedResponder script;
    // No throws the rename away, yet the close still goes through, which tells it apart from a
    // cancelled close.
    script.expectMessage(QStringLiteral("Save changes to the program data file?"), Answer::No);
    EXPECT_TRUE(run->close());
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(TamrelKeys, DescriptionEditsGoToTheRightElement)
{
    startSmall();
    selectRow(QStringLiteral("Alpha"));
    const QString alpha = w()->ListView1->selectedItem()->key();
    w()->txtDescriptionBox->setPlainText(QStringLiteral("New text"));
    // Changing the box's text is enough to store it: it reaches the document with no further
    // command, and the file counts as changed at once.
    EXPECT_EQ(w()->Document().GetDescription(alpha), QStringLiteral("New text"));
    EXPECT_TRUE(w()->DataFileModified());
    EXPECT_FALSE(w()->Toolbar2->isHidden());
    EXPECT_TRUE(w()->mnuFileSaveDataFile->isEnabled());
    // Toolbar2 sits in the box's bottom right corner.
    EXPECT_EQ(w()->Toolbar2->x(), w()->txtDescriptionBox->width() - w()->Toolbar2->width() - 20);
    // A generated key's text goes to its template.
    showCategory(QStringLiteral("Extra keys"));
    selectRow(QStringLiteral("X3"));
    w()->txtDescriptionBox->setPlainText(QStringLiteral("Template text"));
    // The generated key carries the id of its template section in psid. The text has to land on
    // that section, where it serves all of the generated keys.
    const pugi::xml_node extra = w()->Document().GetXmlNodeByID(attribute(w()->CurrentKey(), "psid"));
    EXPECT_EQ(QString::fromUtf8(extra.child("description").child_value()), QStringLiteral("Template text"));
    // A category row of the data file with no key current stores nothing, but marks the file.
    w()->ClearDataFileModified();
    showCategory(QStringLiteral("Keys"));
    selectRow(QStringLiteral("Sub"));
    // Selecting a category row turns the box off, so the test turns it on by hand to get a text
    // change with no key selected.
    w()->txtDescriptionBox->setEnabled(true);
    w()->txtDescriptionBox->setPlainText(QStringLiteral("Lost"));
    // Sub has no description in the data file, and GetDescription must still answer with the
    // resource text and not with "Lost".
    EXPECT_EQ(w()->Document().GetDescription(row(QStringLiteral("Sub"))->key()), GetResourceString(3080));
    EXPECT_TRUE(w()->DataFileModified());
    // Saving hides the toolbar again.
    w()->ClearDataFileModified();
    EXPECT_TRUE(w()->Toolbar2->isHidden());
}

TEST_F(TamrelKeys, KeysOfTheValueEditor)
{
    startSmall();
    const pugi::xml_node alpha = key(QStringLiteral("Wincmd.ini<>Layout<>A"));
    struct Case {
        const char* name;
        Qt::KeyboardModifiers modifiers;
        bool applied;
        bool next; // the next-key timer runs
    };
    // Shift+Enter is the one that leaves the editor open with the value unapplied. Of the three
    // that apply it, Ctrl+Enter alone also starts the timer that opens the next key.
    const Case cases[] = {
        {"Enter", Qt::NoModifier, true, false},
        {"Ctrl+Enter", Qt::ControlModifier, true, true},
        {"Alt+Enter", Qt::AltModifier, true, false},
        {"Shift+Enter", Qt::ShiftModifier, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Put back to 1 in each round, so that the 0 found after Enter was stored in this round.
        w()->Document().SetAttributeValue(alpha, QStringLiteral("pvalue"), QStringLiteral("1"));
        selectRow(QStringLiteral("Alpha"));
        w()->ListView1_DblClick();
        ASSERT_TRUE(w()->txtInplaceEdit->isVisible());
        w()->txtInplaceEdit->setText(QStringLiteral("A=0"));
        QTest::keyClick(w()->txtInplaceEdit, Qt::Key_Return, c.modifiers);
        EXPECT_EQ(attribute(alpha, "pvalue"), c.applied ? QStringLiteral("0") : QStringLiteral("1"));
        EXPECT_EQ(w()->txtInplaceEdit->isVisible(), !c.applied);
        EXPECT_EQ(w()->Timer1->enabled(), c.next);
        // Stopped before it can fire; otherwise the Ctrl+Enter round would move on to the next key
        // in the middle of a later one.
        w()->Timer1->setEnabled(false);
        EXPECT_EQ(w()->txtInplaceEdit->text(), QStringLiteral("A=0")); // no line break
        w()->HideInplaceEditor();
    }
    // Esc gives the list the focus and hides the editor, applying nothing.
    w()->Document().SetAttributeValue(alpha, QStringLiteral("pvalue"), QStringLiteral("1"));
    selectRow(QStringLiteral("Alpha"));
    w()->ListView1_DblClick();
    w()->txtInplaceEdit->setText(QStringLiteral("A=0"));
    // Esc must close the editor without storing: the text says A=0 while the value stays at 1.
    QTest::keyClick(w()->txtInplaceEdit, Qt::Key_Escape);
    EXPECT_FALSE(w()->txtInplaceEdit->isVisible());
    EXPECT_EQ(attribute(alpha, "pvalue"), QStringLiteral("1"));
}

} // namespace
