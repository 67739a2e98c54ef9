/*
 * Writes hotkeys into the captions of a Total Commander menu file and checks the resulting bytes.
 * The helper exported() puts a menu file in the sandbox, sets the global options string, runs the
 * export with its messages scripted and returns the file. Other tests go through the options
 * dialog or through saving, which can start an export or a reminder. Expected messages and dialogs
 * must be queued before the call that raises them, and a pending count of 0 shows that each one
 * appeared.
 */
#include "fennox/tests/FennoxFixture.h"

#include "common/cProfile.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "fennox/frmExportToMainMenu.h"
#include "platform/core/fileio.h"

#include <QCheckBox>
#include <functional>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

// One line per kind the export meets: defaults replacing an old text, a user
// hotkey beside a redefined default, a program call, a "\T" marker, a marker
// behind the last quote, an unknown command, and lines it never touches.
const QByteArray kMenu =
    "; comment \\tAlt+F1, cm_Exit\r\n"
    "POPUP \"&Files\"\r\n"
    "    MENUITEM \"&Pack...\\tShift+F5\", cm_PackFiles\r\n"
    "    MENUITEM \"&Search...\\TAlt+F7\", cm_SearchFor\r\n"
    "    MENUITEM \"&Rename\", cm_MultiRenameFiles\r\n"
    "    MENUITEM \"&Notepad\\tCtrl+N\", notepad.exe\r\n"
    "    MENUITEM \"&Tree\", $12F\r\n"
    "    MENUITEM \"Odd\", cm_Exit ; \\tx\r\n"
    "    MENUITEM \"&Gone\\tF12\", cm_NoSuchCommand\r\n"
    "    MENUITEM SEPARATOR\r\n"
    "END_POPUP";

// Starts the program once for each test. The options are a global string, whereas the settings
// written by setting() go to a file, so the two are prepared separately.
class FennoxMainMenuExport : public FennoxFixture {
protected:
    void SetUp() override
    {
        FennoxFixture::SetUp();
        start();
    }

    // A failed assertion here leaves just this helper, so the calling test carries on and fails at
    // its own comparison.
    void setting(const char* key, const char* value)
    {
        ASSERT_TRUE(ProgramProfile().WriteValue(fennox::ProgramSectionName, QString::fromLatin1(key),
                                                QString::fromLatin1(value), SuiteSettingsFile));
    }

    // The file after the export, which says what it changed.
    // blnWarned: the UTF-8 warning comes first and is answered OK.
    QByteArray exported(const QByteArray& menu, const QString& options, bool blnWarned = false)
    {
        // The menu is written anew at each call, so a case does not build on the captions left by
        // the one before.
        put(QStringLiteral("TC\\Language\\test.mnu"), menu);
        fennox::ExportToMainMenuOptions = options;
        platform::ui::ScriptedResponder script;
        // Messages are answered in the order they are queued, and the encoding warning comes
        // before the export's own report.
        if (blnWarned)
            script.expectMessage("This file is UTF-8 encoded", Answer::OK);
        script.expectMessage(QStringLiteral("C:\\TC\\Language\\test.mnu"), Answer::OK);
        window()->ExportToMainMenuFile(QStringLiteral("C:\\TC\\Language\\test.mnu"));
        EXPECT_EQ(script.pending(), 0);
        // The responder ends with this function, so the last message is copied out for tests that
        // check its wording.
        told = script.messages().empty() ? QString() : script.messages().back().text;
        return sandbox.readFile(QStringLiteral("c/TC/Language/test.mnu"));
    }
    // Text of the last message from the latest exported() call; empty if there was none.
    QString told;
};

// Runs the same menu through four sets of options. Commands may be given by name or by number, as
// $12F is. For a command the program knows, the old hotkey text is replaced, or removed when there
// is nothing to write.
TEST_F(FennoxMainMenuExport, OptionsAndLinesGiveTheExpectedFile)
{
    struct Case {
        const char* name;
        const char* options;
        const char* preserveZero;
        QByteArray expected;
    };
    // These lines come out alike in every case. The marker in the "Odd" line stands behind the
    // last quote and so is not part of the caption, and the unknown command loses its F12. The
    // last line has no line end and gets none.
    const QByteArray tail = "    MENUITEM \"Odd\", cm_Exit ; \\tx\r\n"
                            "    MENUITEM \"&Gone\", cm_NoSuchCommand\r\n"
                            "    MENUITEM SEPARATOR\r\n"
                            "END_POPUP";
    // A comment stays whole even though it contains a tab marker and a command name.
    const QByteArray head = "; comment \\tAlt+F1, cm_Exit\r\nPOPUP \"&Files\"\r\n";
    // The first three entries choose default hotkey, user hotkey and alias, the fourth keeps just
    // the first value, the sixth is the order code and the seventh the separator. &Rename has
    // Ctrl+M by default and F2 from the user: code 0 with one value gives "Ctrl + M", code 3 with
    // all values gives "F2 | Ctrl+M". With -1 or 2 as the code the captions are left without
    // hotkeys.
    const Case cases[] = {
        {"defaults", "1,1,0,1,1,0, = ,0,0,1,1", "1",
         head + "    MENUITEM \"&Pack...\\tAlt + F5\", cm_PackFiles\r\n"
                "    MENUITEM \"&Search...\\tAlt + F7 (*)\", cm_SearchFor\r\n"
                "    MENUITEM \"&Rename\\tCtrl + M\", cm_MultiRenameFiles\r\n"
                "    MENUITEM \"&Notepad\\tCtrl+N\", notepad.exe\r\n"
                "    MENUITEM \"&Tree\\tCtrl + F8\", $12F\r\n" + tail},
        {"redefined dropped, user first, all values", "1,1,1,0,0,3, | ,0,1,0,1", "0",
         head + "    MENUITEM \"&Pack...\\tAlt+F5\", cm_PackFiles\r\n"
                "    MENUITEM \"&Search...\\tAlt+F7 | Win+F | find\", cm_SearchFor\r\n"
                "    MENUITEM \"&Rename\\tF2 | Ctrl+M\", cm_MultiRenameFiles\r\n"
                "    MENUITEM \"&Notepad\", notepad.exe\r\n"
                "    MENUITEM \"&Tree\\tCtrl+D | Ctrl+F8\", $12F\r\n" + tail},
        {"no column", "0,0,0,1,1,-1, = ,0,0,1,1", "1",
         head + "    MENUITEM \"&Pack...\", cm_PackFiles\r\n"
                "    MENUITEM \"&Search...\", cm_SearchFor\r\n"
                "    MENUITEM \"&Rename\", cm_MultiRenameFiles\r\n"
                "    MENUITEM \"&Notepad\\tCtrl+N\", notepad.exe\r\n"
                "    MENUITEM \"&Tree\", $12F\r\n" + tail},
        {"order code outside the table", "1,1,1,1,1,2, = ,2,0,1,1", "1",
         head + "    MENUITEM \"&Pack...\", cm_PackFiles\r\n"
                "    MENUITEM \"&Search...\", cm_SearchFor\r\n"
                "    MENUITEM \"&Rename\", cm_MultiRenameFiles\r\n"
                "    MENUITEM \"&Notepad\\tCtrl+N\", notepad.exe\r\n"
                "    MENUITEM \"&Tree\", $12F\r\n" + tail},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setting stays in the file from case to case, so each case writes its own value.
        // Ctrl+N of notepad.exe survives where it is 1 and goes where it is 0.
        setting("PreserveZeroCmdHotkey", c.preserveZero);
        EXPECT_EQ(exported(kMenu, QString::fromLatin1(c.options)).toStdString(), c.expected.toStdString());
    }
}

// The ninth entry removes the blanks around the plus signs. Two blanks must stay: the one between
// Num and its key, as in "Ctrl+Num -", and the one before the (*) mark.
TEST_F(FennoxMainMenuExport, RemoveSpacesKeepsOneBlankBehindNumAndTheMark)
{
    const QByteArray menu = "MENUITEM \"&Clear\", cm_ClearAll\r\nMENUITEM \"&Find\", cm_SearchFor\r\n";
    EXPECT_EQ(exported(menu, QStringLiteral("1,1,0,1,1,0, = ,0,1,1,1")).toStdString(),
              "MENUITEM \"&Clear\\tCtrl+Num -\", cm_ClearAll\r\nMENUITEM \"&Find\\tAlt+F7 (*)\", cm_SearchFor\r\n");
}

// The file must be written back in the encoding it was read in. The first caption holds a
// character outside the 16-bit range, which a conversion by single units would damage.
TEST_F(FennoxMainMenuExport, Utf8FileKeepsItsMarkLineEndsAndWideCharacters)
{
    // A hexadecimal escape takes in every hex digit that follows it, so the character after each
    // one must not be 0 to 9 or a to f. Here they are followed by P, a blank, a quote or a
    // backslash.
    const QByteArray menu = "\xEF\xBB\xBFPOPUP \"\xF0\x9F\x98\x80 \xD0\x96\"\r\n"
                            "    MENUITEM \"&Pack \xD0\x96\\tShift+F5\", cm_PackFiles";
    EXPECT_EQ(exported(menu, QStringLiteral("1,1,0,1,1,0, = ,0,0,1,1"), true),
              QByteArray("\xEF\xBB\xBFPOPUP \"\xF0\x9F\x98\x80 \xD0\x96\"\r\n"
                         "    MENUITEM \"&Pack \xD0\x96\\tAlt + F5\", cm_PackFiles"));

    // Cancelled: nothing is written.
    platform::ui::ScriptedResponder script;
    // No report is queued behind the warning, because a cancelled export ends there.
    script.expectMessage("This file is UTF-8 encoded", Answer::Cancel);
    // The export above has changed the file, so the original is put back for the comparison after
    // the cancel.
    put(QStringLiteral("TC\\Language\\test.mnu"), menu);
    window()->ExportToMainMenuFile(QStringLiteral("C:\\TC\\Language\\test.mnu"));
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/Language/test.mnu")), menu);
}

// Covers a file that is not there, which must not be created, and a write that breaks off at its
// last step.
TEST_F(FennoxMainMenuExport, FailuresLeaveTheFileWholeAndSaySo)
{
    platform::ui::ScriptedResponder script;
    script.expectMessage("File not found.", Answer::OK);
    window()->ExportToMainMenuFile(QStringLiteral("C:\\TC\\Language\\missing.mnu"));
    EXPECT_FALSE(FileExists(QStringLiteral("C:\\TC\\Language\\missing.mnu")));

    put(QStringLiteral("TC\\Language\\test.mnu"), kMenu);
    // Set after the menu is in place and directly before the export, so that the export's write is
    // the one to fail. Failing at the rename means the new content is complete but has not yet
    // replaced the old file.
    platform::failNextAtomicWriteAt(platform::WriteStep::Rename);
    script.expectMessage("test.mnu", Answer::OK);
    window()->ExportToMainMenuFile(QStringLiteral("C:\\TC\\Language\\test.mnu"));
    // The old bytes must still be there in full, not a partly written menu.
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/Language/test.mnu")), kMenu);
    EXPECT_EQ(script.pending(), 0);
}

// With unsaved hotkeys the command stops at the message. No dialog is scripted, as none should
// open.
TEST_F(FennoxMainMenuExport, UnsavedChangesStopTheMenuCommand)
{
    window()->SetDocumentChanged(true);
    platform::ui::ScriptedResponder script;
    script.expectMessage("You must save the hotkeys before exporting", Answer::OK);
    window()->mnuFileExportToMainMenu->trigger();
    EXPECT_EQ(script.pending(), 0);
}

// The list of column orders depends on the ticked boxes. Three columns give six orders with an
// empty row after each pair, two columns give two, and a single column leaves nothing to order, so
// the list is empty and disabled.
TEST_F(FennoxMainMenuExport, DialogOrderListAndEnabling)
{
    struct Case {
        bool d, u, a, one;
        QStringList rows;
        QList<int> codes;
        bool orderEnabled;
    };
    const QString D = QStringLiteral("Default Hotkey"), U = QStringLiteral("User-defined Hotkey"),
                  A = QStringLiteral("Alias"), j = QStringLiteral("  >");
    // A code names an order of all three columns, and with two ticked the codes kept are those
    // where the unticked column stands last. Default and alias give 1 (default, alias, user) and 6
    // (alias, default, user). When one column is exported, a row names just the first of its
    // order, so 4 and 7 read "User-defined Hotkey" and "Alias".
    const Case cases[] = {
        {true, true, true, false,
         {D + j + U + j + A, D + j + A + j + U, "", U + j + D + j + A, U + j + A + j + D, "", A + j + D + j + U,
          A + j + U + j + D},
         {0, 1, 2, 3, 4, 5, 6, 7}, true},
        {true, false, true, false, {D + j + A, A + j + D}, {1, 6}, true},
        {false, true, true, true, {U, A}, {4, 7}, true},
        {true, true, false, true, {D, U}, {0, 3}, true},
        {false, true, false, false, {}, {}, false},
    };
    platform::ui::ScriptedResponder script;
    for (const Case& c : cases) {
        // The handler runs inside trigger() below, within the same pass of the loop, so capturing
        // the case by reference is sound.
        script.expectDialog("frmExportToMainMenu", [&](QDialog& dialog) {
            auto& d = static_cast<fennox::frmExportToMainMenu&>(dialog);
            const bool wanted[3] = {c.d, c.u, c.a};
            // Boxes are clicked, not set, so the dialog reacts as it does to the user. A click
            // toggles, hence the comparison with the state wanted first.
            for (int i = 0; i < 3; ++i)
                if (d.chkColumn[i]->isChecked() != wanted[i])
                    d.chkColumn[i]->click();
            // A disabled box ignores clicks, so its state is adjusted only when it is open.
            if (d.chkExportOneColumn->isEnabled() && d.chkExportOneColumn->isChecked() != c.one)
                d.chkExportOneColumn->click();
            QStringList rows;
            QList<int> codes;
            for (int r = 0; r < d.Combo1->count(); ++r) {
                // The code travels as item data beside the text, which is what tells the two empty
                // rows, 2 and 5, apart.
                rows << d.Combo1->itemText(r);
                codes << d.Combo1->itemData(r).toInt();
            }
            EXPECT_EQ(rows, c.rows);
            EXPECT_EQ(codes, c.codes);
            EXPECT_EQ(d.Combo1->isEnabled(), c.orderEnabled);
            EXPECT_EQ(d.chkExportRedefined->isEnabled(), c.d);
            EXPECT_EQ(d.chkRemoveSpaces->isEnabled(), c.d || c.u);
            // Rows 2 and 5 are empty dividers, not orders. While one is selected, OK and Browse
            // are closed; choosing row 3, a real order, opens them again.
            if (c.rows.size() == 8) {
                d.Combo1->setCurrentIndex(2);
                EXPECT_FALSE(d.cmdOK->isEnabled());
                EXPECT_FALSE(d.cmdBrowse->isEnabled());
                d.Combo1->setCurrentIndex(3);
                EXPECT_TRUE(d.cmdOK->isEnabled());
                EXPECT_EQ(d.Label1->text(), QStringLiteral("Colu&mns sequence:"));
            }
            // Ends the modal dialog without storing anything, so the next case starts from the
            // same options.
            d.cmdCancel->click();
        });
        window()->mnuFileExportToMainMenu->trigger();
    }
    EXPECT_EQ(script.pending(), 0);
    // Cancel stores nothing.
    EXPECT_EQ(fennox::ExportToMainMenuOptions, QStringLiteral("1,1,0,1,1,0, = ,0,0,1,1"));
}

// A file without a mark is read as ANSI even though the global flag asks for UTF-8, and the flag
// has its old value again afterwards.
TEST_F(FennoxMainMenuExport, BrowseStoresTheOptionsAndReadsAFileWithoutMarkAsAnsi)
{
    // The byte C4 in the menu below is a whole letter in ANSI but an incomplete sequence in UTF-8,
    // so a wrong reading would change the caption.
    fennox::Utf8Flag = true;
    put(QStringLiteral("TC\\Language\\test.mnu"), "    MENUITEM \"\xC4pfel\\tShift+F5\", cm_PackFiles\r\n");
    platform::ui::ScriptedResponder script;
    // The three expectations follow the course of events: Browse is clicked in the options dialog,
    // the file is chosen, and the count of changed captions is reported.
    script.expectDialog("frmExportToMainMenu", [](QDialog& dialog) {
        auto& d = static_cast<fennox::frmExportToMainMenu&>(dialog);
        d.Text1->setText(QStringLiteral(" ; "));
        d.chkExportFirstValue->click();
        d.cmdBrowse->click();
    });
    script.expectOpen(QStringLiteral("C:\\TC\\Language\\test.mnu"));
    script.expectMessage(QStringLiteral("Captions changed: 1"), Answer::OK);
    window()->mnuFileExportToMainMenu->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/Language/test.mnu")),
              QByteArray("    MENUITEM \"\xC4pfel\\tAlt + F5\", cm_PackFiles\r\n"));
    EXPECT_TRUE(fennox::Utf8Flag);
    // Both changes made in the dialog are stored: the fourth entry goes from 1 to 0 and the
    // separator becomes a semicolon between blanks.
    EXPECT_EQ(fennox::ExportToMainMenuOptions, QStringLiteral("1,1,0,0,1,0, ; ,0,0,1,1"));
    EXPECT_TRUE(settingsOnDisk().contains("ExportToMainMenuOptions=1,1,0,0,1,0, ; ,0,0,1,1"));
    // The flag is a global, so it is put back for the tests that follow.
    fennox::Utf8Flag = false;
}

} // namespace

namespace {

using namespace orvane::test;
using platform::ui::Answer;

class FennoxSaveExport : public FennoxFixture {};

// A save can be followed by an export at once, or by the export dialog as a reminder, depending on
// two global options.
TEST_F(FennoxSaveExport, SaveExportsOrRemindsAsTheOptionsSay)
{
    start();
    const QByteArray before = sandbox.readFile(QStringLiteral("c/TC/Language/WCMD_ENG.MNU"));
    // The menu starts with "Alt+F5" without blanks, so the spaced form found after the save can
    // only come from the export.
    ASSERT_TRUE(before.contains("\"&Pack...\\tAlt+F5\", cm_PackFiles"));
    fennox::AlwaysExport = 1;
    {
        platform::ui::ScriptedResponder script;
        script.expectMessage(QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU"), Answer::OK);
        ASSERT_TRUE(window()->mnuFileSave_Click());
        EXPECT_EQ(script.pending(), 0);
    }
    const QByteArray after = sandbox.readFile(QStringLiteral("c/TC/Language/WCMD_ENG.MNU"));
    EXPECT_TRUE(after.contains("\"&Pack...\\tAlt + F5\", cm_PackFiles")) << after.constData();

    fennox::AlwaysExport = 0;
    fennox::AlwaysRemindMe = 1;
    platform::ui::ScriptedResponder script;
    // The reminder is the export dialog itself. Cancelling it must neither make the save fail nor
    // touch the menu.
    script.expectDialog("frmExportToMainMenu", [](QDialog& dialog) {
        static_cast<fennox::frmExportToMainMenu&>(dialog).cmdCancel->click();
    });
    ASSERT_TRUE(window()->mnuFileSave_Click());
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/Language/WCMD_ENG.MNU")), after);
}

} // namespace

namespace {

using namespace orvane::test;
using platform::ui::Answer;

// Only the captions that change are written: the menu file's other bytes
// (line ends of either kind, spacing, the last line without its end) stay,
// in every encoding; the message names the file and the count.
TEST_F(FennoxMainMenuExport, OnlyTheChangedCaptionsDifferFromTheFileAsItWas)
{
    // Each line has its own spacing, and two of them need a new caption: the one with an outdated
    // hotkey and the one with none. The unknown command has no hotkey text to lose, so its line
    // stays.
    const QStringList lines = {"; the user's menu, spaced as they like it",
                               "POPUP  \"&Files\"  ",
                               "\tMENUITEM \"&Pack...\\tShift+F5\", cm_PackFiles",
                               "",
                               "  MENUITEM   \"&Tree\",   $12F ",
                               "\tMENUITEM \"&Notepad\\tCtrl+N\", notepad.exe",
                               "  MENUITEM \"&Odd\", cm_NoSuchCommand",
                               "END_POPUP"};
    // One line end for each line above; join() pairs them by index, so both lists must keep the
    // same length. The kinds are mixed, with a lone carriage return near the end and nothing after
    // the last line.
    const QStringList ends = {"\r\n", "\n", "\r\n", "\n", "\r\n", "\n", "\r", ""};
    QStringList changed = lines;
    // Just the text inside the quotes differs. The leading tab, the run of blanks and the blank at
    // the end of the $12F line are as before.
    changed[2] = "\tMENUITEM \"&Pack...\\tAlt + F5\", cm_PackFiles";
    changed[4] = "  MENUITEM   \"&Tree\\tCtrl + F8\",   $12F ";
    struct Form {
        const char* what;
        std::function<QByteArray(const QString&)> encode;
    };
    // Each form adds its mark and encodes the same text. The UTF-16 bytes are copied straight from
    // memory, so they match the little-endian mark on a little-endian machine.
    const Form forms[] = {
        {"ANSI", [](const QString& t) { return t.toLatin1(); }},
        {"UTF-8 with mark", [](const QString& t) { return "\xEF\xBB\xBF" + t.toUtf8(); }},
        {"UTF-16 LE with mark",
         [](const QString& t) {
             return "\xFF\xFE" + QByteArray(reinterpret_cast<const char*>(t.utf16()), t.size() * 2);
         }},
    };
    const auto join = [&](const QStringList& text) {
        QString joined;
        for (int i = 0; i < text.size(); ++i)
            joined += text[i] + ends[i];
        return joined;
    };
    // Switches off the encoding warning, so exported() can be called alike for all three forms
    // without scripting it.
    setting("UTF8Warning", "0");
    for (const Form& form : forms) {
        SCOPED_TRACE(form.what);
        // Input and expectation pass through the same encoder, so a difference points to the
        // export and not to the test's own conversion.
        EXPECT_EQ(exported(form.encode(join(lines)), QStringLiteral("1,1,0,1,1,0, = ,0,0,1,1")),
                  form.encode(join(changed)));
        EXPECT_TRUE(told.startsWith(QStringLiteral("C:\\TC\\Language\\test.mnu")));
        EXPECT_TRUE(told.endsWith(QStringLiteral("Captions changed: 2"))) << told.toStdString();
    }
    // A second export has nothing to change: the file is not written, and that is said.
    const QByteArray once = sandbox.readFile(QStringLiteral("c/TC/Language/test.mnu"));
    // The input is the result of the last form, already up to date, so the export must recognise
    // its own output as finished.
    EXPECT_EQ(exported(once, QStringLiteral("1,1,0,1,1,0, = ,0,0,1,1")), once);
    EXPECT_TRUE(told.startsWith(QStringLiteral("No caption needed a change in C:\\TC\\Language\\test.mnu")));
    // An empty file stays empty.
    EXPECT_EQ(exported(QByteArray(), QStringLiteral("1,1,0,1,1,0, = ,0,0,1,1")), QByteArray());
}

// The dialog names the file OK writes before the user commits to it, and as
// a fixed dialog it has no minimise or maximise button.
TEST_F(FennoxMainMenuExport, TheDialogNamesItsFileAndIsAFixedDialog)
{
    // The checks run while the dialog is open, inside the handler, because the dialog is modal and
    // trigger() returns after it has closed.
    platform::ui::ScriptedResponder script;
    script.expectDialog("frmExportToMainMenu", [](QDialog& dialog) {
        auto& d = static_cast<fennox::frmExportToMainMenu&>(dialog);
        EXPECT_EQ(d.Text2->text(), QStringLiteral("C:\\TC\\Language\\WCMD_ENG.MNU"));
        EXPECT_TRUE(d.Text2->isReadOnly());
        EXPECT_TRUE(d.Label3->isVisible());
        const Qt::WindowFlags flags = d.windowFlags();
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
        // Equal minimum and maximum sizes mean the dialog cannot be resized, so a control that
        // lies outside could not be brought into view.
        EXPECT_EQ(d.minimumSize(), d.maximumSize());
        // Every control lies inside the dialog.
        for (const QWidget* child : d.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            EXPECT_TRUE(d.rect().contains(child->geometry())) << child->objectName().toStdString();
        d.cmdCancel->click();
    });
    window()->mnuFileExportToMainMenu->trigger();
    EXPECT_EQ(script.pending(), 0);
}

} // namespace
