/*
 * Follows a key's value from the dialog its data file entry names, through the user's answer, to
 * the value stored in the document and the undo list. A test starts the main window, selects a
 * key, scripts the answers with a ScriptedResponder and triggers the browse command, then reads
 * the key's attributes back. The scripts have to be set up before the trigger, because the dialogs
 * are answered while that call runs. The common dialog object and a few settings are global state,
 * which is why some tests set them to a known wrong value first. The later tests cover font
 * groups, which spread one answer over several keys, and the timer chain that goes from key to
 * key.
 */
#include "tamrel/tests/TamrelFixture.h"

#include "common/cCommonDialog.h"
#include "common/tests/printers.h"
#include "tamrel/frmBitsSum.h"
#include "tamrel/frmChooseIcon.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>

namespace {

using namespace orvane::test;
using platform::ui::FontSpec;
using platform::ui::ScriptedResponder;

// One category of keys that name value dialogs, font groups among them.
const char* const kDataFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<orvane_tc_editors_data_file>
	<main_category title="Values">
		<description>Keys with value dialogs.</description>
		<category title="Dialogs">
			<description>Every kind.</description>
			<key name="Plain" file="Wincmd.ini" section="V" default="1"><description>No dialog.</description></key>
			<key name="Odd" file="Wincmd.ini" section="V" default="1" dialog="Calendar"><description>Unknown.</description></key>
			<key name="Tint" file="Wincmd.ini" section="V" default="0" dialog="color"><description>A colour.</description></key>
			<key name="Choice" file="Wincmd.ini" section="V" default="" dialog="Dialogs List"><description>Any.</description></key>
			<key name="Bar" file="Wincmd.ini" section="V" default="%COMMANDER_PATH%\bars\default.bar" dialog="Open File"><description>A file.</description></key>
			<key name="Where" file="Wincmd.ini" section="V" default="C:\TC" dialog="Open Folder"><description>A folder.</description></key>
			<key name="Flags" file="Wincmd.ini" section="V" default="5" dialog="Bits Sum"><description>Flags.\n1 = One\n2 = Two\n4 = Four</description></key>
			<key name="Icons" file="Wincmd.ini" section="V" default="" dialog="Icon Library Preview"><description>Icons.</description></key>
			<key name="PanelFont" file="Wincmd.ini" section="V" default="Arial" dialog="Font"><description>A font name.</description></key>
		</category>
		<category title="Fonts">
			<description>Font groups.</description>
			<key name="FontNameX" file="Wincmd.ini" section="F" default="Arial" dialog="Font"><description>X.</description></key>
			<key name="FontWeightX" file="Wincmd.ini" section="F" default="600"><description>X.</description></key>
			<key name="FontCharsetX" file="Wincmd.ini" section="F" default="0"><description>X.</description></key>
			<key name="FontSizeX" file="Wincmd.ini" section="F" default="9"><description>X.</description></key>
			<key name="FontNameY" file="Wincmd.ini" section="F" default="Arial" dialog="Font"><description>Y.</description></key>
			<key name="FontWeightY" file="Wincmd.ini" section="F" default="400"><description>Y.</description></key>
			<key name="Other" file="Wincmd.ini" section="F" default="0"><description>Ends Y.</description></key>
			<key name="FontSizeY" file="Wincmd.ini" section="F" default="9"><description>Y, after the end.</description></key>
			<key name="FontName" file="Wincmd.ini" section="G" default="Arial" dialog="Font"><description>Z.</description></key>
			<key name="FontSize" file="Wincmd.ini" section="G" default="9"><description>Z.</description></key>
			<key name="FontWeight" file="Wincmd.ini" section="G" default="700"><description>Z.</description></key>
			<key name="FontCharset" file="Wincmd.ini" section="G" default="0"><description>Z.</description></key>
			<key name="FontSize" file="Wincmd.ini" section="G2" default="9"><description>Z, fifth.</description></key>
			<key name="FontCharset" file="Wincmd.ini" section="G3" default="0"><description>Z, sixth.</description></key>
		</category>
	</main_category>
</orvane_tc_editors_data_file>
)";

// Puts the data file above in place and finds its keys by section and name. Tests call start()
// themselves, so they can still change the settings or the host's file beforehand.
class TamrelValueDialogs : public TamrelFixture {
protected:
    void SetUp() override
    {
        TamrelFixture::SetUp();
        // Has to be written before start(), since the window takes its keys from this file.
        put(QStringLiteral("Program\\data files\\English.vorq"), QByteArray(kDataFile));
        // Two of the tests switch these on through the settings file, and the reading puts them
        // into globals. They are saved here so that TearDown can undo that for the tests that
        // follow.
        m_auto = tamrel::AutoShowBrowseValueDialog;
        m_next = tamrel::AutoSelectNextKey;
        UnExpandPaths = 3;
    }
    void TearDown() override
    {
        tamrel::AutoShowBrowseValueDialog = m_auto;
        tamrel::AutoSelectNextKey = m_next;
        TamrelFixture::TearDown();
    }
    // The section is needed besides the name, because FontSize and FontCharset occur in more than
    // one section. If nothing is found the result is a null node, which tests as false, so
    // select() can report the name.
    pugi::xml_node key(const char* section, const char* name) const
    {
        const auto found = window()->Document().FindKeyElements(QStringLiteral("Wincmd.ini"), QString::fromUtf8(section),
                                                                QString::fromUtf8(name));
        return found.empty() ? pugi::xml_node() : found.front();
    }
    // Reads what the document holds, not the text shown in the list, so it also works for a key
    // whose row is filtered out.
    QString value(const char* section, const char* name) const
    {
        return window()->Document().GetAttributeValue(key(section, name), QStringLiteral("pvalue"));
    }
    // A failed ASSERT leaves only this helper and not the calling test. The second check makes
    // sure that the window really moved to the key, as the browse command acts on the current one.
    void select(const char* section, const char* name)
    {
        const pugi::xml_node k = key(section, name);
        ASSERT_TRUE(k) << name;
        window()->SelectKeyElement(k);
        ASSERT_EQ(window()->CurrentKey(), k) << name;
    }
    static FontSpec font(const char* name, double size, bool bold, int charset)
    {
        // Fields not set below keep the defaults of FontSpec.
        FontSpec f;
        f.name = QString::fromLatin1(name);
        f.size = size;
        f.bold = bold;
        f.charset = charset;
        return f;
    }

private:
    int m_auto = 0;
    int m_next = 0;
};

TEST_F(TamrelValueDialogs, TheKindDecidesWhatBrowseValueOpens)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    struct Case {
        const char* name;
        int kind;
    };
    // Kind 0 stands both for a key without a dialog and for a dialog name that is not known, such
    // as "Calendar"; the menu item and the button are then disabled. Kind 7 is the key that lets
    // the user choose among the others.
    for (const Case& c : {Case{"Plain", 0}, Case{"Odd", 0}, Case{"Tint", 3}, Case{"Choice", 7}, Case{"Bar", 1},
                          Case{"Where", 2}, Case{"Flags", 5}, Case{"Icons", 6}, Case{"PanelFont", 4}}) {
        select("V", c.name);
        EXPECT_EQ(w->GetValueDialogKind(), c.kind) << c.name;
        EXPECT_EQ(w->mnuEditBrowseValue->isEnabled(), c.kind != 0) << c.name;
        EXPECT_EQ(w->cmdBrowse->isEnabled(), c.kind != 0) << c.name;
        // Asks whether the sample would be visible if the window were, so the result does not
        // depend on the window being on screen.
        EXPECT_EQ(w->picColorSample->isVisibleTo(w), c.kind == 3) << c.name;
    }

    // "Dialogs List" pops up the choice; its fourth item is the font dialog.
    select("V", "Choice");
    {
        ScriptedResponder script;
        // The number of the menu item agrees with the kind: 4 is the font here, and 3 is the
        // colour in the next-key test.
        script.expectPopup(QStringLiteral("mnuChooseDialog"), QStringLiteral("mnuChooseDialogItem(4)"));
        script.expectFont(font("Courier", 10, false, 0));
        w->mnuEditBrowseValue->trigger();
        // Nothing pending means that both the menu and the font dialog were really opened.
        EXPECT_EQ(script.pending(), 0);
    }
    // The size of 10 is dropped: the key that follows in the data file is no font member, so there
    // is nowhere to store it.
    EXPECT_EQ(value("V", "Choice"), QStringLiteral("Courier"));
    EXPECT_EQ(w->Document().GetAttributeValue(key("V", "Choice"), QStringLiteral("pcstate")), QStringLiteral("5"));
    // Closing the menu opens nothing.
    {
        ScriptedResponder script;
        // The nullopt closes the menu without a choice. This time the button opens it, which must
        // lead to the same place as the menu command.
        script.expectPopup(QStringLiteral("mnuChooseDialog"), std::nullopt);
        w->cmdBrowse->click();
    }
    EXPECT_EQ(value("V", "Choice"), QStringLiteral("Courier"));
}

TEST_F(TamrelValueDialogs, EachDialogsValueAsStored)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    // Colours: red, green and blue as the host's numbers; the sample shows it.
    struct Colour {
        QColor colour;
        const char* stored;
    };
    // Red sits in the low byte, green is multiplied by 256 and blue by 65536: 255 * 256 = 65280
    // and 255 * 65536 = 16711680.
    for (const Colour& c : {Colour{QColor(255, 0, 0), "255"}, Colour{QColor(0, 255, 0), "65280"},
                            Colour{QColor(0, 0, 255), "16711680"}}) {
        select("V", "Tint");
        ScriptedResponder script;
        script.expectColor(c.colour);
        w->mnuEditBrowseValue->trigger();
        EXPECT_EQ(value("V", "Tint"), QString::fromLatin1(c.stored));
        EXPECT_EQ(w->picColorSample->palette().color(QPalette::Window), c.colour);
    }

    // Files: the open dialog starts in the default's folder, prefix expanded;
    // a path is kept whole (with "="), under the host folder in its short form.
    struct File {
        const char* chosen;
        const char* stored;
    };
    // The host folder is C:\TC. The first path lies outside it and is stored as chosen; in the
    // second the folder is replaced by %Commander_Path%, and the "=" in the file name must not cut
    // the value.
    for (const File& f : {File{"C:\\Program\\my.bar", "C:\\Program\\my.bar"},
                          File{"C:\\TC\\bars\\a=b.bar", "%Commander_Path%\\bars\\a=b.bar"}}) {
        select("V", "Bar");
        ScriptedResponder script;
        script.expectOpen(QString::fromLatin1(f.chosen));
        w->mnuEditBrowseValue->trigger();
        ASSERT_EQ(script.files().size(), 1u);
        EXPECT_TRUE(script.files().front().fileMustExist);
        EXPECT_EQ(value("V", "Bar"), QString::fromLatin1(f.stored));
    }
    // Now the value's folder, expanded, is where the next one starts.
    {
        select("V", "Bar");
        ScriptedResponder script;
        script.expectOpen(std::nullopt);
        w->cmdBrowse->click();
        ASSERT_EQ(script.files().size(), 1u);
        // The loop above left %Commander_Path%\bars\a=b.bar as the value. Expanded and without the
        // file name this gives C:\TC\bars\, with the backslash at the end.
        EXPECT_EQ(script.files().front().initialFolder, QStringLiteral("C:\\TC\\bars\\"));
        EXPECT_EQ(value("V", "Bar"), QStringLiteral("%Commander_Path%\\bars\\a=b.bar"));
    }

    // Folders: a cancelled browser changes nothing.
    select("V", "Where");
    {
        ScriptedResponder script;
        script.expectFolder(std::nullopt);
        w->mnuEditBrowseValue->trigger();
        ASSERT_EQ(script.folders().size(), 1u);
        // No folder has been chosen for this key yet, so its default from the data file is what
        // the browser shows.
        EXPECT_EQ(script.folders().front().title, QStringLiteral("C:\\TC"));
    }
    // Plain is not touched in this test, so its state serves as the sample for a key that was not
    // changed.
    EXPECT_EQ(w->Document().GetAttributeValue(key("V", "Where"), QStringLiteral("pcstate")),
              w->Document().GetAttributeValue(key("V", "Plain"), QStringLiteral("pcstate")));
    // The colours and files above have left records, so the checks below compare with a count
    // taken here and not with zero.
    EXPECT_FALSE(w->UndoList.empty());
    const std::size_t records = w->UndoList.size();
    {
        ScriptedResponder script;
        script.expectFolder(QStringLiteral("C:\\TC\\plugins"));
        w->mnuEditBrowseValue->trigger();
    }
    EXPECT_EQ(value("V", "Where"), QStringLiteral("%Commander_Path%\\plugins"));
    // A chosen folder adds exactly one record, while the cancelled browser before it was not
    // counted.
    EXPECT_EQ(w->UndoList.size(), records + 1);

    // The icon library with neither value nor default starts at C:\;
    // cancelled, it changes nothing.
    select("V", "Icons");
    {
        ScriptedResponder script;
        // The function runs while the preview is open and has to close it, or the trigger below
        // would not come back. The cast relies on the form's name given to expectDialog.
        script.expectDialog(QStringLiteral("frmChooseIcon"), [](QDialog& d) {
            auto& preview = static_cast<tamrel::frmChooseIcon&>(d);
            // The window hands the starting path to the preview in this global, and the label
            // shows the same path.
            EXPECT_EQ(tamrel::IconLibraryFile, QStringLiteral("C:\\"));
            EXPECT_EQ(preview.Label1->text(), QStringLiteral("C:\\"));
            preview.cmdCancel->click();
        });
        w->mnuEditBrowseValue->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    // The global is empty again after the cancel, so the path does not linger after the dialog is
    // gone.
    EXPECT_EQ(tamrel::IconLibraryFile, QString());
    EXPECT_EQ(w->UndoList.size(), records + 1);
    // A library chosen in the preview becomes the value, under the host
    // folder in its short form.
    put(QStringLiteral("TC\\icons\\lib.icl"), QByteArray("no icons"));
    {
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmChooseIcon"), [](QDialog& d) {
            auto& preview = static_cast<tamrel::frmChooseIcon&>(d);
            // This click opens the file dialog and then the message from within the preview, so
            // their answers are used up while this function is still running.
            preview.cmdBrowse->click();
            preview.cmdOK->click();
        });
        script.expectOpen(QStringLiteral("C:\\TC\\icons\\lib.icl"));
        // The library was written as plain text and holds no icons, hence the message. The path is
        // accepted all the same when OK is clicked.
        script.expectMessage(QStringLiteral("no icons"), platform::ui::Answer::OK);
        w->mnuEditBrowseValue->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(value("V", "Icons"), QStringLiteral("%Commander_Path%\\icons\\lib.icl"));
    // Two more than the count taken before the folder was chosen: one for the folder and one for
    // the library, none for the cancelled preview.
    EXPECT_EQ(w->UndoList.size(), records + 2);
}

TEST_F(TamrelValueDialogs, TheBitSumDialogAppliesAChangedSum)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    select("V", "Flags");
    // Cleared first, so that finding it set afterwards proves that the bit-sum dialog reports its
    // OK here too, although it is a form of the program and no common dialog.
    ProgramCommonDialog().Success = false;
    {
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmBitsSum"), [](QDialog& d) {
            auto& bits = static_cast<tamrel::frmBitsSum&>(d);
            // One box is made for each "number = text" part of the key's description. The default
            // 5 is 1 + 4, so the first and third start ticked; ticking the second adds 2 and gives
            // 7.
            ASSERT_EQ(bits.chkBitSum.size(), 3u);
            EXPECT_TRUE(bits.chkBitSum[0]->isChecked());
            EXPECT_FALSE(bits.chkBitSum[1]->isChecked());
            EXPECT_TRUE(bits.chkBitSum[2]->isChecked());
            bits.chkBitSum[1]->click();
            bits.cmdOK->click();
        });
        w->mnuEditBrowseValue->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(value("V", "Flags"), QStringLiteral("7"));
    EXPECT_TRUE(ProgramCommonDialog().Success);
    // The same sum again applies nothing.
    const std::size_t records = w->UndoList.size();
    {
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmBitsSum"), [](QDialog& d) {
            // The boxes now start from 7 and are left alone, so OK yields the value already stored
            // and no record is added.
            static_cast<tamrel::frmBitsSum&>(d).cmdOK->click();
        });
        w->mnuEditBrowseValue->trigger();
    }
    EXPECT_EQ(w->UndoList.size(), records);
}

TEST_F(TamrelValueDialogs, FontGroupsWalkTheirMembers)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    // Group X in another order: weight 600 starts bold; one record per key.
    select("F", "FontNameX");
    std::size_t records = w->UndoList.size();
    {
        ScriptedResponder script;
        script.expectFont(font("Courier", 12, true, 2));
        w->mnuEditBrowseValue->trigger();
    }
    EXPECT_EQ(value("F", "FontNameX"), QStringLiteral("Courier"));
    EXPECT_EQ(value("F", "FontSizeX"), QStringLiteral("12"));
    // Bold is written as 700, not as the 600 the key had by default: the weight is made from the
    // dialog's answer. Members are told apart by their names, so it does not matter that the
    // weight comes before the size in this group.
    EXPECT_EQ(value("F", "FontWeightX"), QStringLiteral("700"));
    EXPECT_EQ(value("F", "FontCharsetX"), QStringLiteral("2"));
    EXPECT_EQ(w->UndoList.size(), records + 4);
    // Undo takes the group back one key at a time.
    w->mnuEditUndo->trigger();
    // The size is the last member of this group in the data file, so it was written last and is
    // the first to be undone; the head still has its new name.
    EXPECT_EQ(value("F", "FontNameX"), QStringLiteral("Courier"));
    EXPECT_NE(value("F", "FontSizeX"), QStringLiteral("12"));

    // The weight read in: 400 plain, 600 and 700 bold (seen after a cancel).
    struct Weight {
        const char* section;
        const char* head;
        int style;
    };
    for (const Weight& c : {Weight{"F", "FontNameY", 0}, Weight{"G", "FontName", 1}}) {
        select(c.section, c.head);
        records = w->UndoList.size();
        // Set to the opposite of what is expected, 1 for the plain group and 0 for the bold one,
        // so that the right style can only have come from the weight key.
        ProgramCommonDialog().FontStyle = 1 - c.style;
        ScriptedResponder script;
        script.expectFont(std::nullopt);
        w->mnuEditBrowseValue->trigger();
        // The style is read in before the dialog opens, so it can be seen even though the dialog
        // was cancelled; the unchanged count shows that nothing was stored.
        EXPECT_EQ(ProgramCommonDialog().FontStyle, c.style) << c.head;
        EXPECT_EQ(w->UndoList.size(), records) << c.head;
    }

    // Group Y ends at "Other"; group Z never goes past five elements.
    select("F", "FontNameY");
    {
        ScriptedResponder script;
        script.expectFont(font("Mono", 11, false, 0));
        w->mnuEditBrowseValue->trigger();
    }
    EXPECT_EQ(value("F", "FontNameY"), QStringLiteral("Mono"));
    // A plain font is written as 400, which is also this key's default.
    EXPECT_EQ(value("F", "FontWeightY"), QStringLiteral("400"));
    // "Other" is no font member and closes the group, so the size after it is out of reach
    // although its name would fit.
    EXPECT_NE(value("F", "FontSizeY"), QStringLiteral("11"));
    select("G", "FontName");
    {
        ScriptedResponder script;
        script.expectFont(font("Mono", 14, false, 1));
        w->mnuEditBrowseValue->trigger();
    }
    // The members are counted along the list and not by section: name, size, weight and charset in
    // G and the size in G2 make five. Both sizes therefore get 14, and the charset in G3, the
    // sixth, stays as it was.
    EXPECT_EQ(value("G", "FontSize"), QStringLiteral("14"));
    EXPECT_EQ(value("G2", "FontSize"), QStringLiteral("14"));
    EXPECT_NE(value("G3", "FontCharset"), QStringLiteral("1"));
    // The list ends on the last key written.
    EXPECT_EQ(w->CurrentKey(), key("G2", "FontSize"));

    // A lone font-name key gets the name only.
    select("V", "PanelFont");
    {
        ScriptedResponder script;
        script.expectFont(font("Serif", 20, true, 0));
        w->mnuEditBrowseValue->trigger();
    }
    EXPECT_EQ(value("V", "PanelFont"), QStringLiteral("Serif"));
}

TEST_F(TamrelValueDialogs, AHiddenGroupMemberGetsItsOwnValue)
{
    // FontNameX is in the host's file, its partners are not: the Active
    // filter hides them.
    put(QStringLiteral("TC\\wincmd.ini"), sandbox.readFile(QStringLiteral("c/TC/wincmd.ini")) + "\r\n[F]\r\nFontNameX=Arial\r\n");
    // The host's file has to be complete before this call, as the window marks the keys it finds
    // there as active.
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    select("F", "FontNameX");
    // Going to a key shows all keys again, so the head's row is picked in
    // the filtered list itself.
    w->SetKeyFilter(tamrel::KeyFilter::Active);
    w->SelectListItem(w->ListView1->item(w->Document().GetAttributeValue(key("F", "FontNameX"), QStringLiteral("pid"))));
    ASSERT_EQ(w->CurrentKey(), key("F", "FontNameX"));
    ASSERT_EQ(w->CurrentKeyFilter(), tamrel::KeyFilter::Active);
    // The three checks fix the situation under test: the head is selected, the filter is still on
    // and the partner has no row. If one failed, the group would be walked through visible rows
    // and the test would prove nothing about hidden ones.
    ASSERT_EQ(w->ListView1->item(w->Document().GetAttributeValue(key("F", "FontSizeX"), QStringLiteral("pid"))), nullptr);
    const std::size_t records = w->UndoList.size();
    {
        ScriptedResponder script;
        script.expectFont(font("Courier", 12, false, 0));
        w->mnuEditBrowseValue->trigger();
    }
    EXPECT_EQ(value("F", "FontNameX"), QStringLiteral("Courier"));
    EXPECT_EQ(value("F", "FontSizeX"), QStringLiteral("12"));
    // The default of 600 gives way to 400, since the chosen font is plain.
    EXPECT_EQ(value("F", "FontWeightX"), QStringLiteral("400"));
    EXPECT_EQ(w->Document().GetAttributeValue(key("F", "FontSizeX"), QStringLiteral("pcstate")), QStringLiteral("5"));
    // Hidden members count like visible ones: the head and its three partners add one record
    // apiece.
    EXPECT_EQ(w->UndoList.size(), records + 4);
    // With visible members the selection ends on the last key written; hidden ones have no row to
    // move to, so it stays on the head.
    EXPECT_EQ(w->CurrentKey(), key("F", "FontNameX"));
}

TEST_F(TamrelValueDialogs, ADoubleClickOpensTheDialogWhenAsked)
{
    // The new line goes directly below the section's heading, and before start(), which reads the
    // settings.
    putSettings(QByteArray(kSettings).replace("[Tamrel]\r\n", "[Tamrel]\r\nAutoShowBrowseValueDialog=1\r\n"));
    start();
    ASSERT_EQ(tamrel::AutoShowBrowseValueDialog, 1);
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    select("V", "Tint");
    {
        ScriptedResponder script;
        script.expectColor(QColor(0, 0, 255));
        w->ListView1_DblClick();
    }
    EXPECT_EQ(value("V", "Tint"), QStringLiteral("16711680"));
    // The dialog takes the place of the in-place editor, which must not open as well.
    EXPECT_TRUE(w->txtInplaceEdit->isHidden());
    // A key without a dialog still opens the editor.
    select("V", "Plain");
    w->ListView1_DblClick();
    EXPECT_FALSE(w->txtInplaceEdit->isHidden());
}

TEST_F(TamrelValueDialogs, TheNextKeyChainGoesOnAfterOkAndStopsAtACancel)
{
    // Both settings are needed: one moves on to the next key after a value is set, the other opens
    // that key's dialog on arrival.
    putSettings(QByteArray(kSettings).replace("[Tamrel]\r\n",
                                              "[Tamrel]\r\nAutoShowBrowseValueDialog=1\r\nAutoSelectNextKey=1\r\n"));
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(tamrel::AutoSelectNextKey, 1);
    // A value chosen starts the next-key timer; each step opens the next
    // key's dialog (the timer's steps are run here by hand).
    select("V", "Tint");
    {
        ScriptedResponder script;
        script.expectColor(QColor(255, 0, 0));
        w->mnuEditBrowseValue->trigger();
    }
    EXPECT_TRUE(w->Timer1->enabled());
    {
        ScriptedResponder script;
        // Choice follows Tint in the data file. Its own dialog is the menu, so this step needs two
        // answers: item 3, the colour, and then the colour itself.
        script.expectPopup(QStringLiteral("mnuChooseDialog"), QStringLiteral("mnuChooseDialogItem(3)"));
        script.expectColor(QColor(0, 255, 0));
        w->Timer1_Timer();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(w->CurrentKey(), key("V", "Choice"));
    EXPECT_EQ(value("V", "Choice"), QStringLiteral("65280"));
    EXPECT_TRUE(w->Timer1->enabled());
    {
        ScriptedResponder script;
        script.expectOpen(QStringLiteral("C:\\TC\\my.bar"));
        w->Timer1_Timer();
    }
    // C:\TC\my.bar lies directly in the host folder, so just the folder part is replaced.
    EXPECT_EQ(value("V", "Bar"), QStringLiteral("%Commander_Path%\\my.bar"));
    EXPECT_TRUE(w->Timer1->enabled());
    // The folder browser cancelled ends the chain, though the open dialog's
    // Success is still set.
    ASSERT_TRUE(ProgramCommonDialog().Success);
    {
        ScriptedResponder script;
        script.expectFolder(std::nullopt);
        w->Timer1_Timer();
        EXPECT_EQ(script.pending(), 0);
    }
    // The step moves to the key first and opens the dialog after that, so a cancel stops on the
    // cancelled key and does not go back.
    EXPECT_EQ(w->CurrentKey(), key("V", "Where"));
    EXPECT_FALSE(w->Timer1->enabled());

    // So does the bit-sum dialog closed with Esc; an OK that changes
    // nothing goes on.
    {
        ScriptedResponder script;
        // Choosing a folder by hand for the same key starts the timer again, which sets the chain
        // going for the steps below.
        script.expectFolder(QStringLiteral("C:\\TC"));
        w->mnuEditBrowseValue->trigger();
    }
    ASSERT_TRUE(w->Timer1->enabled());
    {
        ScriptedResponder script;
        // The first step reaches Flags. Its sum stays 5, so no value changes, yet the OK alone
        // keeps the timer running for the second step.
        script.expectDialog(QStringLiteral("frmBitsSum"), [](QDialog& d) {
            static_cast<tamrel::frmBitsSum&>(d).cmdOK->click();
        });
        script.expectDialog(QStringLiteral("frmChooseIcon"), [](QDialog& d) {
            // Esc rejects the dialog without a click on its Cancel button, so the chain has to
            // look at the dialog's result and not at the button.
            QTest::keyClick(&d, Qt::Key_Escape);
        });
        w->Timer1_Timer();
        EXPECT_TRUE(w->Timer1->enabled());
        w->Timer1_Timer();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(w->CurrentKey(), key("V", "Icons"));
    EXPECT_FALSE(w->Timer1->enabled());
}

} // namespace
