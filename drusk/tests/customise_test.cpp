// The customised command file and its dialog, driven as a user does: the
// file byte for byte for a table of settings, the save's failures, the
// dialog's tabs, rows, stored styles, keys and preview.
#include "drusk/tests/SmallMenuFixture.h"

#include "drusk/cIncFile.h"
#include "drusk/tests/DruskFixture.h"

#include "common/cProfile.h"
#include "common/globals.h"
#include "common/tests/printers.h"
#include "drusk/frmCustomize.h"
#include "platform/core/fileio.h"
#include "platform/ini/profile.h"
#include "platform/ui/controls.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace drusk::test {
namespace {

using platform::ui::Answer;

// Every internal command of the catalogue.
const QByteArray kFullMenu = "POPUP \"&All\"\r\n"
                             "    MENUITEM \"&Copy\", cm_Copy\r\n"
                             "    MENUITEM \"&Delete\", cm_Delete\r\n"
                             "    MENUITEM \"&Zip\", cm_Zip\r\n"
                             "    MENUITEM \"&Two\", cm_2Panels\r\n"
                             "    MENUITEM \"&Brief\", cm_Brief\r\n"
                             "    MENUITEM \"&Odd\", cm_Odd\r\n"
                             "END_POPUP\r\n";

// A path as the host writes it; in the sandbox the same file lies at c/Out/custom.inc, which is
// the path to use with plain Qt file calls.
const QString kOut = QStringLiteral("C:\\Out\\custom.inc");

// The helpers nest: customise() opens the dialog through the main window and hands it to a lambda,
// which clicks boxes, calls save() and reads preview(). The file is compared after customise() has
// returned, or inside the lambda where the dialog must still be open.
class DruskCustomiseTest : public DruskSmallMenuTest {
protected:
    void SetUp() override
    {
        DruskSmallMenuTest::SetUp();
        // An empty file gives the folder Out something to hold, so that a save to kOut finds its
        // folder while custom.inc itself does not exist yet.
        put(QStringLiteral("Out\\.keep"), {});
        m_fullMenu = put(QStringLiteral("Menus\\full.mnu"), kFullMenu);
    }

    // Reads a reference file from the source tree. A file that does not open is reported with its
    // path and gives empty bytes, so the caller's comparison fails as well.
    static QByteArray expected(const QString& name)
    {
        const QByteArray source = qgetenv("ORVANE_SOURCE_DIR");
        // The environment variable wins over the path built in at compile time; unset and empty
        // both fall back to the latter, since qgetenv gives an empty array for either.
        QFile file((source.isEmpty() ? QStringLiteral(ORVANE_SOURCE_TREE) : QString::fromLocal8Bit(source))
                   + QStringLiteral("/drusk/tests/expected/customised/") + name);
        // Opened without QIODevice::Text, so CR LF stays as it is on the disk and the comparison
        // is byte for byte.
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        return file.readAll();
    }

    // Opens the dialog from the File menu; `user` acts in it.
    void customise(frmMain& frm, std::function<void(frmCustomizeTotalcmdinc&)> user)
    {
        // The reaction has to be queued before the menu click, because the dialog has come and
        // gone by the time the click returns.
        script.expectDialog(QStringLiteral("frmCustomizeTotalcmdinc"),
                            [user](QDialog& shown) {
                                // The cast is unchecked; it holds because this reaction is queued
                                // for the dialog of that name.
                                auto& dlg = static_cast<frmCustomizeTotalcmdinc&>(shown);
                                user(dlg);
                                // Close is clicked here and not in `user`: an ASSERT_ that fails
                                // in the lambda leaves only the lambda, and the dialog still has
                                // to end.
                                QTest::mouseClick(dlg.cmdClose, Qt::LeftButton);
                            });
        frm.mnuFileCustomizeTotalcmdinc_Click();
        // Nothing left in the script means that the dialog did open and that each file dialog and
        // message expected in `user` was asked for.
        EXPECT_EQ(script.pending(), 0);
    }

    // The user's save to `file`.
    void save(frmCustomizeTotalcmdinc& dlg, const QString& file = kOut)
    {
        // Queued first, as the click on Save is what opens the file dialog.
        script.expectSave(file);
        QTest::mouseClick(dlg.cmdSave, Qt::LeftButton);
    }

    static QStringList preview(const frmCustomizeTotalcmdinc& dlg)
    {
        // A copy of the texts, so a test can hold one state of the list while later clicks rebuild
        // it.
        QStringList lines;
        for (int i = 0; i < dlg.List1->count(); ++i)
            lines << dlg.List1->item(i)->text();
        return lines;
    }

    QString m_fullMenu;
};

// Each case starts Drusk afresh, sets the dialog up by clicks, saves, and compares the file with
// its reference.
TEST_F(DruskCustomiseTest, TheFileByteForByteForEachSetting)
{
    struct Case {
        const char* expectedFile;
        bool fullMenu;
        // 1 is the categorized view, 2 the alphabetic one, 3 the host's own order.
        int tab;
        // These are boxes to click, not states to reach; that works because the dialog opens with
        // all of them unticked.
        bool rows1And3, submenus, captions, codes;
    };
    const Case cases[] = {
        {"default.inc", false, 1, false, false, false, false},
        {"rows-submenus.inc", false, 1, true, true, false, false},
        {"captions-codes.inc", false, 1, false, false, true, true},
        {"all-in-menu.inc", true, 1, false, false, false, false},
        {"alphabetic.inc", false, 2, false, false, false, false},
        {"alphabetic-rows-codes.inc", false, 2, true, false, true, true},
        {"host-order.inc", false, 3, true, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expectedFile);
        // No styles stored by the case before.
        putSettings(commonSettings() + "[Drusk]\r\nMainWindowMaxmized=0\r\n");
        frmMain& frm = start(c.fullMenu ? m_fullMenu : m_menu);
        QStringList shown;
        customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
            // The tab comes before the boxes, because a change of tab sets some of them itself:
            // going to the alphabetic tab, for example, unticks the submenu box.
            dlg.TabStrip1->setSelectedIndex(c.tab);
            if (c.rows1And3) {
                // The array counts from 0, so indexes 0 and 2 are rows 1 and 3.
                QTest::mouseClick(dlg.chkSepLineNo[0], Qt::LeftButton);
                QTest::mouseClick(dlg.chkSepLineNo[2], Qt::LeftButton);
            }
            if (c.submenus)
                QTest::mouseClick(dlg.chkAddSubmenuSep, Qt::LeftButton);
            if (c.captions)
                QTest::mouseClick(dlg.chkUseMenuCaption, Qt::LeftButton);
            if (c.codes)
                QTest::mouseClick(dlg.chkAddCodeToDescription, Qt::LeftButton);
            save(dlg);
            // Taken while the dialog is still open, since the list goes with it.
            shown = preview(dlg);
        });
        const QByteArray written = bytesOf(kOut);
        // The line count below subtracts one because the text after the last CR LF counts as a
        // piece: "a\r\nb\r\n" splits into "a", "b" and an empty string, three pieces for two
        // lines.
        EXPECT_EQ(written, expected(QString::fromLatin1(c.expectedFile)));
        // The preview holds a line for every file line.
        EXPECT_EQ(shown.size(), QString::fromLatin1(written).split(QStringLiteral("\r\n")).size() - 1);
        // The next case rewrites the settings and starts with its own menu, so this window has to
        // be gone first.
        stop();
    }
}

TEST_F(DruskCustomiseTest, PreviewLinesAndTheListItReads)
{
    frmMain& frm = start(m_menu);
    // Opened while the list shows one category, it still finds every command.
    emit frm.ListView2->itemClick(frm.ListView2->item(3));
    // The catalogue holds six commands. Were all six still listed, the checks below would pass
    // without showing that the dialog looks beyond the filtered list.
    ASSERT_LT(frm.ListView1->count(), 6);
    customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
        QTest::mouseClick(dlg.chkAddCodeToDescription, Qt::LeftButton);
        const QStringList categorized = preview(dlg);
        // Two commands stand between the headers, in the order of the menu. Both descriptions have
        // 10 characters and are padded by 4 blanks, which puts the codes in one column.
        EXPECT_EQ(categorized.mid(0, 4),
                  (QStringList{QStringLiteral("[________________File________________]"),
                               QStringLiteral("cm_Zip (Pack files    508)"), QStringLiteral("cm_Copy (Copy files    3101)"),
                               QStringLiteral("[________________View________________]")}));
        // The longer description sets that column: "Delete files" has 12 characters and gets 2
        // blanks, "Pack files" has 10 and gets 4, so both codes begin after 14.
        EXPECT_TRUE(categorized.contains(QStringLiteral("cm_Delete (Delete files  908)")));
        dlg.TabStrip1->setSelectedIndex(3);
        // In the host's order there is no blank before the parenthesis, unlike the categorized
        // lines above, and here "Brief view" is padded by 2 blanks only.
        EXPECT_TRUE(preview(dlg).contains(QStringLiteral("cm_Brief(Brief view  301)")));
        // This view keeps the comment lines of the host's list, so its first line is a comment and
        // not a category.
        EXPECT_EQ(preview(dlg).first(), QStringLiteral("; Test commands"));
    });
}

// A menu without a command the file can hold (user commands, markers,
// separators) gives no empty category.
TEST_F(DruskCustomiseTest, AMenuWithoutInternalCommandsGivesNoCategory)
{
    // The first menu holds a user command, a separator and a submenu with only a marker, so
    // neither it nor its submenu has a line to give. The second holds one internal command and
    // must still appear.
    const QString file = put(QStringLiteral("Menus\\mine.mnu"),
                             "POPUP \"&Mine\"\r\n    MENUITEM \"&Notes\", em_notes\r\n    MENUITEM SEPARATOR\r\n"
                             "    POPUP \"&In\"\r\n        STARTMENU\r\n    END_POPUP\r\nEND_POPUP\r\n"
                             "POPUP \"&View\"\r\n    MENUITEM \"&Two\", cm_2Panels\r\nEND_POPUP\r\n");
    frmMain& frm = start(file);
    customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
        const QStringList lines = preview(dlg);
        // The lines are joined so that the name is found in whatever line it might turn up, a
        // submenu's header included.
        EXPECT_FALSE(lines.join('|').contains(QStringLiteral("Mine"))) << lines.join('|').toStdString();
        EXPECT_EQ(lines.first(), QStringLiteral("[________________View________________]"));
    });
}

// The closing block's category line is framed as the other headers are;
// read back, the block is still the file's last category, whole.
TEST_F(DruskCustomiseTest, TheCommandsWithParametersTakeTheChosenHeaderStyle)
{
    struct Case {
        int tab;
        bool row2;
        // The last entry is the category line itself; an entry before it is a row 1 line.
        QStringList header; // the closing block's first lines
        bool rows13 = false;
    };
    const Case cases[] = {
        {1, true, {"[==Params==]=0"}},
        {2, true, {"[==Params==]=0"}},
        // Without a named row the line stays as the file has it.
        {1, false, {"[_____Params_____]=0"}},
        {3, false, {"[_____Params_____]=0"}},
        // Row 1 goes before it, but no row 3 after it: that line would be
        // read back as the file's last category instead.
        {1, true, {"[--]=0", "[==Params==]=0"}, true},
    };
    // One window serves all the cases, so styles saved by one case are there in the next. That is
    // why each case writes its texts anew and looks at a box before it clicks it.
    frmMain& frm = start(m_menu);
    for (const Case& c : cases) {
        // The trace number joins tab and row 2: 30 is the host's order without row 2.
        SCOPED_TRACE(c.tab * 10 + c.row2);
        customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
            dlg.TabStrip1->setSelectedIndex(c.tab);
            // In the host's order row 2 is already unticked and disabled, so there is nothing to
            // click.
            if (!c.row2 && dlg.chkSepLineNo[1]->isChecked())
                QTest::mouseClick(dlg.chkSepLineNo[1], Qt::LeftButton);
            for (int row : {0, 2})
                if (dlg.chkSepLineNo[row]->isChecked() != c.rows13)
                    QTest::mouseClick(dlg.chkSepLineNo[row], Qt::LeftButton);
            // The texts are typed after the tab is chosen, because a change of tab can load texts
            // of its own over them.
            dlg.txtSepLine1->setText(QStringLiteral("[--]"));
            dlg.txtSepLine3->setText(QStringLiteral("[--]"));
            dlg.txtSepLine2L->setText(QStringLiteral("[=="));
            dlg.txtSepLine2R->setText(QStringLiteral("==]"));
            save(dlg);
        });
        // Latin-1 gives one character for each byte, so no byte of the ANSI file is lost or merged
        // in the comparison.
        const QString written = QString::fromLatin1(bytesOf(kOut));
        // For the last case this is "[--]=0", "[==Params==]=0" and the cd line, each closed by CR
        // LF.
        const QString block = c.header.join(QStringLiteral("\r\n")) + QStringLiteral("\r\ncd \\=-1;Change to the root\r\n");
        // Only the last header entry belongs to the category. In the last case "[--]=0" is left
        // out, as it is a line of its own before the block.
        const QString lastCategory = c.header.mid(c.header.size() - 1).join(QString()) + QStringLiteral("\r\ncd \\=-1;Change to the root\r\n");
        // The block's own empty last line closes the file.
        EXPECT_TRUE(written.endsWith(block + QStringLiteral("\r\n"))) << written.toStdString();
        // Only here is the File header the first line of the file: the alphabetic view begins with
        // a letter, and with row 1 on, "[--]=0" would come before the header.
        if (c.row2 && c.tab == 1 && !c.rows13) {
            EXPECT_TRUE(written.startsWith(QStringLiteral("[==File==]=0\r\n"))) << written.toStdString();
        }
        // Declared before the reader that is given it, and so destroyed after it.
        orvane::test::FakeIcons icons;
        cIncFile readBack(icons);
        // The order matters: the file is read, the closing block is taken out of the commands, and
        // only then can its text be asked for.
        readBack.ReadTotalcmdInc(kOut);
        readBack.RemoveCommandsWithParameters();
        EXPECT_EQ(readBack.CommandsWithParameters(), lastCategory);
    }
}

TEST_F(DruskCustomiseTest, CancelledAndFailedSavesWriteAndStoreNothing)
{
    frmMain& frm = start(m_menu);
    // Content no save would produce, so that even a partly replaced file shows.
    const QByteArray old = "old host list\r\n";
    put(QStringLiteral("Out\\custom.inc"), old);
    // Taken after the start, so that whatever the start itself writes is not counted against the
    // dialog.
    const QByteArray settingsBefore = settingsOnDisk();
    customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
        // Differs from the default text, so a style stored in spite of the failed save would
        // change the settings on the disk.
        dlg.txtSepLine1->setText(QStringLiteral("[new]"));
        // Cancelled.
        script.expectSave(std::nullopt);
        QTest::mouseClick(dlg.cmdSave, Qt::LeftButton);
        // The host's own list is what the dialog proposes.
        ASSERT_FALSE(script.files().empty());
        EXPECT_EQ(script.files().back().fileName, QStringLiteral("Totalcmd.inc"));
        // Compared in upper case, as the case of the folder's letters is not what is checked.
        EXPECT_EQ(script.files().back().initialFolder.toUpper(), QStringLiteral("C:\\TC\\"));
        EXPECT_TRUE(script.files().back().overwritePrompt);
        EXPECT_EQ(bytesOf(kOut), old);
        EXPECT_EQ(settingsOnDisk(), settingsBefore);
        // A write that fails: told with the file and why; the old file whole.
        script.expectSave(kOut);
        script.expectMessage(kOut, Answer::OK);
        // Armed right before the click, since it hits the next atomic write, whichever that is. At
        // the rename the new content has been prepared but has not taken the old file's place.
        platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
        QTest::mouseClick(dlg.cmdSave, Qt::LeftButton);
        // Both the file dialog and the message were used up; without this a save that failed
        // silently would pass.
        EXPECT_EQ(script.pending(), 0);
        ASSERT_FALSE(script.messages().empty());
        EXPECT_EQ(script.messages().back().icon, platform::ui::MessageIcon::Critical);
        EXPECT_EQ(bytesOf(kOut), old);
        EXPECT_EQ(settingsOnDisk(), settingsBefore);
        // The bar must not stay on the screen when the save is broken off.
        EXPECT_TRUE(dlg.ProgressBar1->isHidden());
    });
    // Asked again once the dialog is closed: Close stores no style either, and kMarker is what
    // comes back for a key without a value.
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("cmdSepartor1st")), kMarker);
}

TEST_F(DruskCustomiseTest, TheFileIsAnsiAndCharactersTheCodePageLacksAreToldBeforeWriting)
{
    // A caption from a menu file marked UTF-8: "é" fits windows-1252, "Ω" does not.
    frmMain& frm = start(put(QStringLiteral("Menus\\utf8.mnu"),
                             "\xEF\xBB\xBFPOPUP \"&Caf\xC3\xA9\"\r\n    MENUITEM \"\xCE\xA9 &copy\", cm_Copy\r\nEND_POPUP\r\n"));
    customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
        QTest::mouseClick(dlg.chkUseMenuCaption, Qt::LeftButton);
        // The preview keeps both characters, as it is not bound to the code page; the loss happens
        // only in the file. The "&" of the captions is dropped.
        EXPECT_EQ(preview(dlg).mid(0, 2), (QStringList{QString::fromUtf8("[________________Caf\xC3\xA9________________]"),
                                                      QString::fromUtf8("cm_Copy (\xCE\xA9 copy)")}));
        // Cancel at the warning writes nothing; OK writes "?" for it.
        script.expectSave(kOut);
        script.expectMessage(QStringLiteral("\u03A9 (U+03A9)"), Answer::Cancel);
        QTest::mouseClick(dlg.cmdSave, Qt::LeftButton);
        // QFile needs the real path, not the host's form of it in kOut.
        EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("c/Out/custom.inc"))));
        script.expectSave(kOut);
        // The same warning again, this time recognised by the file's path and not by the
        // character.
        script.expectMessage(kOut, Answer::OK);
        QTest::mouseClick(dlg.cmdSave, Qt::LeftButton);
        EXPECT_EQ(script.pending(), 0);
    });
    // "é" is the single byte E9 in windows-1252, where UTF-8 has the two bytes C3 A9. The "Ω" has
    // become "?" and the rest of its caption is unharmed.
    const QByteArray written = bytesOf(kOut);
    EXPECT_TRUE(written.startsWith("[________________Caf\xE9________________]=0\r\ncm_Copy=3101;? copy\r\n"))
        << written.left(80).toStdString();
}

TEST_F(DruskCustomiseTest, StylesAreStoredPerTabAndReadByTheCategorizedView)
{
    frmMain& frm = start(m_menu);
    const QString drusk = QStringLiteral("Drusk");
    customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
        // The defaults on the first tab.
        EXPECT_EQ(dlg.txtSepLine1->text(), QStringLiteral("[____]"));
        EXPECT_EQ(dlg.txtSepLine4R->text(), QStringLiteral("_End________________]"));
        EXPECT_EQ(dlg.Text1[0]->text(), QStringLiteral("File"));
        // Host order: rows 1 and 3 only.
        dlg.txtSepLine1->setText(QStringLiteral("host1"));
        // Row 1 is typed without brackets and row 3 with them: the save must add the missing pair
        // to the first and leave the second alone. Both texts survive the change of tab that
        // follows.
        dlg.txtSepLine3->setText(QStringLiteral("[host3]"));
        dlg.TabStrip1->setSelectedIndex(3);
        save(dlg);
        EXPECT_EQ(stored(drusk, QStringLiteral("cmdSepartor1st")), QStringLiteral("[host1]"));
        EXPECT_EQ(stored(drusk, QStringLiteral("cmdSepartor3rd")), QStringLiteral("[host3]"));
        // Row 2 has no part in this view, so its key must stay without a value.
        EXPECT_EQ(stored(drusk, QStringLiteral("cmdSepartor2nd_L")), kMarker);
        // Alphabetic: rows 1 to 3, its own fixed texts.
        dlg.TabStrip1->setSelectedIndex(2);
        EXPECT_EQ(dlg.txtSepLine2R->text(), QStringLiteral("_______________]"));
        EXPECT_EQ(dlg.Text1[0]->text(), QStringLiteral("A"));
        save(dlg);
        EXPECT_EQ(stored(drusk, QStringLiteral("cmdSepartor2nd_L")), QStringLiteral("[________________"));
        // The tabs share these keys, so the alphabetic save has replaced the "[host1]" stored a
        // moment ago.
        EXPECT_EQ(stored(drusk, QStringLiteral("cmdSepartor1st")), QStringLiteral("[_]"));
        // The alphabetic view has no submenu rows and leaves their keys alone, which is why row 4
        // shows its default text further down.
        EXPECT_EQ(stored(drusk, QStringLiteral("cmdSubMenuSepartor_L")), kMarker);
        // Back on the first tab the stored texts come in; a save there stores all six.
        dlg.TabStrip1->setSelectedIndex(1);
        EXPECT_EQ(dlg.txtSepLine1->text(), QStringLiteral("[_]"));
        EXPECT_EQ(dlg.txtSepLine2R->text(), QStringLiteral("_______________]"));
        EXPECT_EQ(dlg.txtSepLine4L->text(), QStringLiteral("[________________"));
        dlg.txtSepLine4L->setText(QStringLiteral("<<"));
        save(dlg);
        // A left part gets only the opening bracket: "<<" becomes "[<<", and the closing one is
        // left to the right part.
        EXPECT_EQ(stored(drusk, QStringLiteral("cmdSubMenuSepartor_L")), QStringLiteral("[<<"));
        // Stored although nobody touched it: the save writes the six texts as they stand, defaults
        // included.
        EXPECT_EQ(stored(drusk, QStringLiteral("cmdSubMenuSepartor_R")), QStringLiteral("_End________________]"));
    });
    // An empty stored text stays empty.
    ASSERT_TRUE(Profile->WriteValue(drusk, QStringLiteral("cmdSepartor3rd"), QString(), SuiteSettingsFile));
    customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
        // Only a missing key brings in the default; an empty value is a choice of the user and
        // must not be taken for a missing one.
        EXPECT_EQ(dlg.txtSepLine3->text(), QString());
        EXPECT_EQ(dlg.txtSepLine4L->text(), QStringLiteral("[<<"));
    });
}

TEST_F(DruskCustomiseTest, TabsRowsAndTheSubmenuBox)
{
    frmMain& frm = start(m_menu);
    customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
        // Opened: row 2 alone ticked, row 4 disabled.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(dlg.chkSepLineNo[i]->isChecked(), i == 1) << i;
        EXPECT_FALSE(dlg.chkSepLineNo[3]->isEnabled());
        // A row's text boxes follow its tick: row 1 is off and locked, row 2 is on and open.
        EXPECT_FALSE(dlg.txtSepLine1->isEnabled());
        EXPECT_TRUE(dlg.txtSepLine2L->isEnabled());

        // The submenu box carries row 4 with it, and its lines come in.
        QTest::mouseClick(dlg.chkAddSubmenuSep, Qt::LeftButton);
        EXPECT_TRUE(dlg.chkSepLineNo[3]->isChecked());
        EXPECT_TRUE(dlg.chkSepLineNo[3]->isEnabled());
        EXPECT_TRUE(dlg.txtSepLine4L->isEnabled());
        // A submenu's closing line names the whole path, "File\\Tools", between the two parts of
        // row 4.
        EXPECT_TRUE(preview(dlg).contains(QStringLiteral("[________________File\\Tools_End________________]")));
        QTest::mouseClick(dlg.chkAddSubmenuSep, Qt::LeftButton);
        EXPECT_FALSE(dlg.chkSepLineNo[3]->isChecked());
        EXPECT_FALSE(dlg.chkSepLineNo[3]->isEnabled());
        EXPECT_FALSE(preview(dlg).join(QLatin1Char('|')).contains(QStringLiteral("_End")));

        // The same tab clicked again rebuilds nothing: a typed style stays unbracketed.
        dlg.txtSepLine2L->setText(QStringLiteral("<"));
        dlg.TabStrip1->setSelectedIndex(1);
        // Selecting the current tab may raise no signal by itself, so the click a user would make
        // is sent as well.
        emit dlg.TabStrip1->click();
        // A rebuild would have completed the text to "[<".
        EXPECT_EQ(dlg.txtSepLine2L->text(), QStringLiteral("<"));

        // Ctrl+Tab walks the tabs, from the last back to the first.
        QTest::mouseClick(dlg.chkAddSubmenuSep, Qt::LeftButton);
        // The submenu box is ticked just before, so that the change of tab has something to undo.
        // The key goes to the list, yet it is the tab strip that has to react.
        QTest::keyClick(dlg.List1, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(dlg.TabStrip1->selectedIndex(), 2);
        EXPECT_FALSE(dlg.chkAddSubmenuSep->isChecked());
        EXPECT_FALSE(dlg.chkAddSubmenuSep->isEnabled());
        EXPECT_FALSE(dlg.chkSepLineNo[3]->isChecked());
        QTest::keyClick(dlg.List1, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(dlg.TabStrip1->selectedIndex(), 3);
        EXPECT_FALSE(dlg.chkSepLineNo[1]->isEnabled());
        EXPECT_FALSE(dlg.chkSepLineNo[1]->isChecked());
        EXPECT_TRUE(dlg.txtSepLine2L->text().isEmpty());
        // A copy that may change, because removeDuplicates() works in place; it returns how many
        // lines it took out, so 0 means there were none twice.
        QStringList hostOrder = preview(dlg);
        EXPECT_EQ(hostOrder.removeDuplicates(), 0) << "each line once";
        QTest::keyClick(dlg.List1, Qt::Key_Tab, Qt::ControlModifier);
        // The tabs count from 1, so the step after 3 leads to 1 and not to 0.
        EXPECT_EQ(dlg.TabStrip1->selectedIndex(), 1);
        // The categorized view enables the submenu box again, unticked.
        EXPECT_TRUE(dlg.chkAddSubmenuSep->isEnabled());
        EXPECT_FALSE(dlg.chkAddSubmenuSep->isChecked());
        EXPECT_TRUE(dlg.chkSepLineNo[1]->isChecked());
    });
}

TEST_F(DruskCustomiseTest, EnterCompletesBracketsAndThePreviewKeepsItsLine)
{
    frmMain& frm = start(m_menu);
    customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
        QTest::mouseClick(dlg.chkSepLineNo[0], Qt::LeftButton);
        // Any line but the first would do; it shows that the rebuild does not jump back to the
        // top.
        dlg.List1->setCurrentRow(2);
        dlg.txtSepLine1->setFocus();
        dlg.txtSepLine1->setText(QStringLiteral("row one"));
        // A second box is left incomplete too: Enter in one box completes them all. A right part
        // gets only the closing bracket.
        dlg.txtSepLine2R->setText(QStringLiteral("right"));
        QTest::keyClick(dlg.txtSepLine1, Qt::Key_Return);
        EXPECT_EQ(dlg.txtSepLine1->text(), QStringLiteral("[row one]"));
        EXPECT_EQ(dlg.txtSepLine2R->text(), QStringLiteral("right]"));
        // Row 1 goes before the first category header, so its line opens the list.
        EXPECT_EQ(preview(dlg).first(), QStringLiteral("[row one]"));
        EXPECT_EQ(dlg.List1->currentRow(), 2);
        // None selected stays none.
        dlg.List1->setCurrentRow(-1);
        // The Preview button rebuilds the list as Enter does, and must not select a line on its
        // own.
        QTest::mouseClick(dlg.cmdPreview, Qt::LeftButton);
        EXPECT_EQ(dlg.List1->currentRow(), -1);
    });
}

TEST_F(DruskCustomiseTest, ArrowKeysBetweenTheStyleBoxes)
{
    frmMain& frm = start(m_menu);
    customise(frm, [&](frmCustomizeTotalcmdinc& dlg) {
        QLineEdit* const one = dlg.txtSepLine1;
        QLineEdit* const twoL = dlg.txtSepLine2L;
        QLineEdit* const twoR = dlg.txtSepLine2R;
        QLineEdit* const three = dlg.txtSepLine3;
        QLineEdit* const fourL = dlg.txtSepLine4L;
        QLineEdit* const fourR = dlg.txtSepLine4R;
        // Every row on.
        QTest::mouseClick(dlg.chkSepLineNo[0], Qt::LeftButton);
        QTest::mouseClick(dlg.chkSepLineNo[2], Qt::LeftButton);
        // Row 4 has no click of its own here; the submenu box turns it on.
        QTest::mouseClick(dlg.chkAddSubmenuSep, Qt::LeftButton);
        struct Case {
            QLineEdit* from;
            Qt::Key key;
            int caret; // -1: at the end
            QLineEdit* to;
            int caretAfter; // -1: at the end; -2: not checked
        };
        // Up and Down change the row, and from either half of a row Up leads to the left box or
        // the single box above. Left and Right cross between the halves only at the inner edge: at
        // the end of the left box Right moves on to position 0 of the right one, while from
        // position 0 it just moves the caret to 1.
        const Case cases[] = {
            {one, Qt::Key_Down, 0, twoL, -2},    {one, Qt::Key_Up, 0, one, -2},
            {twoL, Qt::Key_Down, 0, three, -2},  {twoL, Qt::Key_Up, 0, one, -2},
            {twoL, Qt::Key_Right, -1, twoR, 0},  {twoL, Qt::Key_Right, 0, twoL, 1},
            {twoR, Qt::Key_Left, 0, twoL, -1},   {twoR, Qt::Key_Up, 0, one, -2},
            {three, Qt::Key_Up, 0, twoL, -2},    {three, Qt::Key_Down, 0, fourL, -2},
            {fourL, Qt::Key_Right, -1, fourR, 0}, {fourL, Qt::Key_Down, 0, fourL, -2},
            {fourR, Qt::Key_Left, 0, fourL, -1}, {fourR, Qt::Key_Up, 0, three, -2},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.from->objectName().toStdString() + " " + std::to_string(c.key));
            c.from->setFocus();
            // The end is worked out for each case from the box's present text, so the table does
            // not depend on how long the styles are.
            c.from->setCursorPosition(c.caret < 0 ? int(c.from->text().size()) : c.caret);
            QTest::keyClick(c.from, c.key);
            // focusWidget() gives the child that holds the focus within the dialog, even when the
            // window system has not made the dialog active.
            EXPECT_EQ(dlg.focusWidget(), c.to);
            if (c.caretAfter != -2) {
                EXPECT_EQ(c.to->cursorPosition(), c.caretAfter == -1 ? int(c.to->text().size()) : c.caretAfter);
            }
        }
        // Rows 2 and 3 off: Down in row 1 goes to row 4; with row 4 off too, nowhere.
        QTest::mouseClick(dlg.chkSepLineNo[1], Qt::LeftButton);
        QTest::mouseClick(dlg.chkSepLineNo[2], Qt::LeftButton);
        one->setFocus();
        QTest::keyClick(one, Qt::Key_Down);
        // Rows that are off are skipped, not stopped at.
        EXPECT_EQ(dlg.focusWidget(), fourL);
        QTest::mouseClick(dlg.chkAddSubmenuSep, Qt::LeftButton);
        one->setFocus();
        QTest::keyClick(one, Qt::Key_Down);
        // With no row left below, the key is without effect and the focus stays.
        EXPECT_EQ(dlg.focusWidget(), one);
    });
}

} // namespace
} // namespace drusk::test
