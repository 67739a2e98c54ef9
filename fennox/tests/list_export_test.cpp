/*
 * Drives the export dialog for the hotkey list and checks its text and HTML output byte for byte.
 * The fixture starts the program, opens the dialog through the menu command and ticks boxes by
 * index. Most layout tests then call RenderList with a row limit and compare mstrList. The saving
 * tests queue the answers to the file dialog and messages first, then click Save and read the
 * result from the sandbox. A finished save closes the dialog, while a refused or failed one leaves
 * it open.
 */
#include "fennox/tests/FennoxFixture.h"

#include "common/cProfile.h"
#include "common/mPaths.h"
#include "common/mSettings.h"
#include "fennox/frmExportToClipboard.h"
#include "platform/core/fileio.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

using namespace orvane::test;
using platform::ui::Answer;

class FennoxListExport : public FennoxFixture {
protected:
    // The stub for opening files on the desktop goes in before the program starts. The saving
    // tests read bin/opened afterwards to learn what was handed over.
    void SetUp() override
    {
        FennoxFixture::SetUp();
        stubDesktopOpen();
        start();
    }

    // The window holds the dialog, so the pointer returned is borrowed. ExportListWindow gives
    // null once a save has closed the dialog, so a pointer obtained before a successful save must
    // not be used after it.
    fennox::frmExportToClipboard* open()
    {
        window()->mnuFileExportToClipboard->trigger();
        return window()->ExportListWindow();
    }

    // Ticks exactly the boxes given (indexes of chkColumn).
    static void tick(fennox::frmExportToClipboard* d, std::initializer_list<int> boxes)
    {
        // All nine boxes are set, the unlisted ones to off, so neither stored options nor an
        // earlier case on the same dialog can leak into the next rendering.
        for (int i = 0; i < 9; ++i)
            d->chkColumn[size_t(i)]->setChecked(std::find(boxes.begin(), boxes.end(), i) != boxes.end());
    }
};

// Box 7 gives the alias column and box 6 a separator line after each row. Rows without an alias
// are left out, which is why just three commands appear. With no column ticked, the two rules and
// an empty header line remain.
TEST_F(FennoxListExport, TextLayoutByOptions)
{
    struct Case {
        const char* name;
        std::initializer_list<int> boxes;
        const char* separator;
        QByteArray expected;
    };
    // The rule is 20 characters plus, for each column, its width and one for the tab. The alias
    // column is 5 wide, so 20 + 5 + 1 = 26. Without columns it stays at 20.
    const QByteArray rule26(26, '=');
    const Case cases[] = {
        {"alias only", {7}, "-", rule26 + "\r\nAlias\t\r\n" + rule26 + "\r\nfind \t\r\ncmp  \t\r\nnotes\t\r\n"},
        {"no column", {}, "-", QByteArray(20, '=') + "\r\n\r\n" + QByteArray(20, '=') + "\r\n"},
        {"separator of asterisks", {7, 6}, "*",
         rule26 + "\r\nAlias\t\r\n" + rule26 + "\r\nfind \t\r\n" + QByteArray(26, '*') + "\r\ncmp  \t\r\n"
             + QByteArray(26, '*') + "\r\nnotes\t\r\n" + QByteArray(26, '*') + "\r\n"},
        {"separator emptied", {7, 6}, " ",
         rule26 + "\r\nAlias\t\r\n" + rule26 + "\r\nfind \t\r\n\r\ncmp  \t\r\n\r\nnotes\t\r\n\r\n"},
    };
    // One dialog serves all the cases. Since each comparison covers the whole of mstrList,
    // RenderList has to build the text afresh and not append to it.
    fennox::frmExportToClipboard* d = open();
    ASSERT_NE(d, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tick(d, c.boxes);
        d->Text2->setText(QString::fromLatin1(c.separator));
        // The argument limits the rows rendered. 1000 lies far above the three rows expected here,
        // so nothing is cut off; the category test below passes 6 and gets six rows.
        d->RenderList(1000);
        EXPECT_EQ(d->mstrList.toLatin1().toStdString(), c.expected.toStdString());
    }
    // A blank is trimmed away in the box itself.
    EXPECT_EQ(d->Text2->text(), QString());
    // The preview shows the first rows in the layout chosen.
    EXPECT_TRUE(d->txtPreview->toPlainText().startsWith(QString(26, QLatin1Char('='))));
}

// Both settings are read while the dialog is constructed. An options list that is too short leaves
// the remaining boxes off: "1,1" ticks boxes 0 and 1 and no others.
TEST_F(FennoxListExport, StoredOptionsAndPositionAreReadAtLoad)
{
    struct Case {
        const char* options;
        const char* position;
        QList<bool> ticks; // boxes 0 to 8
        QRect place;       // empty: centred
    };
    // Ten entries are stored for nine boxes. Boxes 0 to 6 follow the entry of their own index, but
    // box 7 does not: in the second case entry 7 is 0 and the box is ticked. The position is
    // stored in units of 15 to a pixel, so 6150 and 6030 become 410 by 402, and the negative left
    // and top are pulled to 0.
    const Case cases[] = {
        {"1,1", "100", {true, true, false, false, false, false, false, false, false}, {}},
        {"0,1,1,1,1,0,0,0,1,1", "-50,-20,6150,6030", {false, true, true, true, true, false, false, true, true},
         QRect(0, 0, 410, 402)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.options);
        // The values must be in the settings file before the dialog below is constructed, as a
        // dialog already open would not show them.
        ASSERT_TRUE(ProgramProfile().WriteValue(fennox::ProgramSectionName, QStringLiteral("ClipOptions"),
                                                QString::fromLatin1(c.options), SuiteSettingsFile));
        ASSERT_TRUE(ProgramProfile().WriteValue(fennox::ProgramSectionName, QStringLiteral("ClipPosition"),
                                                QString::fromLatin1(c.position), SuiteSettingsFile));
        // Built directly on the stack instead of through open(), so each case loads the settings
        // anew and the dialog is gone before the next one.
        fennox::frmExportToClipboard dialog(window());
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(dialog.chkColumn[size_t(i)]->isChecked(), c.ticks[i]) << i;
        EXPECT_EQ(dialog.Combo1->currentText(), QStringLiteral("Courier New"));
        if (!c.place.isEmpty()) {
            EXPECT_EQ(dialog.geometry(), c.place);
        }
        // HTML closes the separator and its box.
        EXPECT_EQ(dialog.chkColumn[6]->isEnabled(), !c.ticks[8]);
        // The separator text is closed in both cases for different reasons: box 6 is off in the
        // first, and HTML is on in the second.
        EXPECT_FALSE(dialog.Text2->isEnabled());
        EXPECT_GE(dialog.minimumWidth(), 400);
    }
}

// Box 8 switches to HTML. Rows alternate from dark to light by their place in the output, so
// commands left out for want of an alias do not disturb the pattern.
TEST_F(FennoxListExport, HtmlRowsAlternateAndTextsAreEscaped)
{
    // The text is changed in the list row itself before the export, which shows that the cells are
    // taken from the list on screen. The new text holds all four characters that need escaping.
    rowOf(QStringLiteral("cm_SearchFor"))->setText(QStringLiteral("Find <b>&\"x\""));
    fennox::frmExportToClipboard* d = open();
    ASSERT_NE(d, nullptr);
    tick(d, {0, 7, 8});
    d->RenderList(1000);
    // The page's head is cut away and not compared. Without a header row indexOf gives -1, mid
    // returns the whole text and the comparison fails.
    const QString table = d->mstrList.mid(d->mstrList.indexOf(QLatin1String("<tr class=\"header\">")));
    EXPECT_EQ(table.toStdString(),
              "<tr class=\"header\"><td>Description</td><td>Alias</td></tr>\r\n"
              "<tr class=\"dark\"><td>Find &lt;b&gt;&amp;&quot;x&quot;</td><td>find</td></tr>\r\n"
              "<tr class=\"light\"><td>Compare the folders of both panels</td><td>cmp</td></tr>\r\n"
              "<tr class=\"dark\"><td>Open the file under the cursor in the text editor</td><td>notes</td></tr>\r\n"
              "</table>\r\n");
}

// Covers the whole saved file. The part behind the rows, with the start menu hotkeys and the
// notice, is added on saving, since the texts that RenderList leaves in mstrList end with the last
// row.
TEST_F(FennoxListExport, SaveWritesTheListWithItsTailAndOpensIt)
{
    fennox::frmExportToClipboard* d = open();
    ASSERT_NE(d, nullptr);
    // The unsaved state brings the "Important" notice at the end of the expected text.
    window()->SetDocumentChanged(true);
    platform::ui::ScriptedResponder script;
    script.expectSave(QStringLiteral("C:\\TC\\list"));
    tick(d, {0, 4});
    d->cmdSave->click();
    // Two columns of 53 and 19 characters with a tab each: 20 + 54 + 20 = 94.
    const QByteArray rule(94, '=');
    const auto cell = [&](const char* text, int width) {
        return QByteArray(text) + QByteArray(width - int(qstrlen(text)), ' ') + '\t';
    };
    QByteArray expected = rule + "\r\n" + cell("Description", 53) + cell("User-defined Hotkey", 19) + "\r\n" + rule + "\r\n";
    // Just the commands with a user-defined hotkey are exported when box 4 is ticked without box
    // 5. A command with two hotkeys shows both, joined by an equals sign.
    const std::pair<const char*, const char*> rows[] = {
        {"Source panel: thumbnails", "Ctrl + Shift + F1"},
        {"Source panel: folder tree", "Ctrl + D"},
        {"Search for files", "Alt + F7 = Win + F"},
        {"Compare the folders of both panels", "Ctrl + Alt + C"},
        {"Rename several files at once", "F2"},
        {"Open the file under the cursor in the text editor", "Alt + Shift + N"},
        {"Command prompt in the current folder", "Ctrl + Win + E"}};
    for (const auto& [description, hotkey] : rows)
        expected += cell(description, 53) + cell(hotkey, 19) + "\r\n";
    expected += "\r\n\r\nTotal Commander Start Menu hotkeys:\r\n" + QByteArray(37, '=')
                + "\r\nNotes\tCtrl + Alt + F1\r\nCompare folders\tCtrl + Alt + Shift + F1\r\n"
                  "\r\n\r\n\r\n\r\n=================\r\n=   Important   =\r\n=================\r\n"
                  "Hotkeys in this list has not saved yet to your Total Commander configuration file.\r\n\r\n";
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/list.txt")).toStdString(), expected.toStdString());
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("bin/opened")).trimmed().endsWith("c/TC/list.txt"));
    // After a successful save the window no longer holds a dialog, so d is not used from here on.
    EXPECT_EQ(window()->ExportListWindow(), nullptr);
    // The ticks are stored by the save: entries 0 and 4 are 1, as ticked above, and the list has
    // ten entries again.
    EXPECT_TRUE(settingsOnDisk().contains("ClipOptions=1,0,0,0,1,0,0,0,0,0"));
}

// Text output adds .txt even behind .htm, while HTML output accepts .htm and .html in any letter
// case and adds .htm to a name without either.
TEST_F(FennoxListExport, TheNameGetsItsExtensionAndACompletedNameIsAskedAbout)
{
    struct Case {
        bool html;
        const char* typed;
        const char* written;
    };
    const Case cases[] = {
        {false, "C:\\TC\\list", "c/TC/list.txt"},  {true, "C:\\TC\\list", "c/TC/list.htm"},
        {true, "C:\\TC\\LIST.HTML", "c/TC/LIST.HTML"}, {true, "C:\\TC\\a.Htm", "c/TC/a.Htm"},
        {false, "C:\\TC\\a.htm", "c/TC/a.htm.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each successful save closes the dialog, so every case needs a new one.
        fennox::frmExportToClipboard* d = open();
        ASSERT_NE(d, nullptr);
        tick(d, c.html ? std::initializer_list<int>{7, 8} : std::initializer_list<int>{7});
        platform::ui::ScriptedResponder script;
        script.expectSave(QString::fromLatin1(c.typed));
        d->cmdSave->click();
        EXPECT_FALSE(sandbox.readFile(QString::fromLatin1(c.written)).isEmpty());
    }
    // An existing file reached by completing the name: No keeps it and the dialog.
    fennox::frmExportToClipboard* d = open();
    tick(d, {7});
    platform::ui::ScriptedResponder script;
    // The typed name has no extension. Completed to list.txt it meets the file written by the
    // first case above, which is why the question follows the file dialog.
    script.expectSave(QStringLiteral("C:\\TC\\list"));
    script.expectMessage("list.txt already exists", Answer::No);
    const QByteArray before = sandbox.readFile(QStringLiteral("c/TC/list.txt"));
    d->cmdSave->click();
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/list.txt")), before);
    EXPECT_NE(window()->ExportListWindow(), nullptr);
}

TEST_F(FennoxListExport, AFailedWriteKeepsTheOldFileAndTheDialog)
{
    // A folder where the file would go: the file cannot replace it.
    put(QStringLiteral("TC\\list.txt\\inside"), "old");
    fennox::frmExportToClipboard* d = open();
    tick(d, {7});
    platform::ui::ScriptedResponder script;
    // The extension is typed in full, so nothing is completed and the one message expected is the
    // report of the failed write.
    script.expectSave(QStringLiteral("C:\\TC\\list.txt"));
    script.expectMessage("list.txt", Answer::OK);
    d->cmdSave->click();
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/TC/list.txt/inside")), QByteArray("old"));
    EXPECT_NE(window()->ExportListWindow(), nullptr);
    // No record of an opened file may exist, because the file is opened just after a successful
    // write.
    EXPECT_FALSE(QFile::exists(sandbox.path(QStringLiteral("bin/opened"))));
    EXPECT_EQ(script.pending(), 0);
}

} // namespace

// Export all keeps the category rows (a blank line before each, the caption
// in the first column); a dragged column comes out where it was dropped.
TEST_F(FennoxListExport, ExportAllWithCategoryRowsFollowsDraggedColumns)
{
    fennox::frmExportToClipboard* d = open();
    ASSERT_NE(d, nullptr);
    // The move changes the order on screen, not the numbering of the boxes: 0 is still Description
    // and 1 Command, yet Command comes out first.
    window()->ListView1->setColumnPosition(2, 1); // Command before Description
    tick(d, {0, 1, 5});
    // Command is 24 wide and Description 53, so the rule has 20 + 25 + 54 = 99 characters.
    const QByteArray rule(99, '=');
    const QByteArray blank(24, ' ');
    // A text longer than its column is not cut and gets no padding, just the tab. The second
    // caption has 73 characters in a column of 53, so max keeps the count of blanks at 0.
    const auto pad = [](const char* text, int width) {
        return QByteArray(text) + QByteArray(std::max(0, width - int(qstrlen(text))), ' ') + '\t';
    };
    const QByteArray text = rule + "\r\n" + pad("Command", 24) + pad("Description", 53) + "\r\n" + rule + "\r\n"
                            + "\r\n" + blank + "\t" + pad("; Internal commands of the example host installation.", 53) + "\r\n"
                            + "\r\n" + blank + "\t" + pad("; A category line is its caption between runs of underscores in brackets;", 53) + "\r\n"
                            + "\r\n" + blank + "\t" + pad("; a command line is name=number;description.", 53) + "\r\n"
                            + "\r\n" + blank + "\t" + pad("File", 53) + "\r\n"
                            + pad("cm_SetAttrib", 24) + pad("Change the attributes of the selected files", 53) + "\r\n"
                            + pad("cm_PackFiles", 24) + pad("Pack the selected files", 53) + "\r\n";
    // The limit counts category rows too: four captions and two commands make six. The blank lines
    // before the captions are not counted.
    d->RenderList(6);
    EXPECT_EQ(d->mstrList.toLatin1().toStdString(), text.toStdString());

    // The same dialog renders again as HTML. Category rows carry their own class and the empty
    // cell becomes a non-breaking space; the first command after them is light, whereas a list
    // without categories begins with dark.
    d->chkColumn[8]->setChecked(true);
    d->RenderList(6);
    const QString table = d->mstrList.mid(d->mstrList.indexOf(QLatin1String("<tr class=\"header\">")));
    EXPECT_EQ(table.toStdString(),
              "<tr class=\"header\"><td>Command</td><td>Description</td></tr>\r\n"
              "<tr class=\"category\"><td>&nbsp;</td><td>; Internal commands of the example host installation.</td></tr>\r\n"
              "<tr class=\"category\"><td>&nbsp;</td><td>; A category line is its caption between runs of underscores in brackets;</td></tr>\r\n"
              "<tr class=\"category\"><td>&nbsp;</td><td>; a command line is name=number;description.</td></tr>\r\n"
              "<tr class=\"category\"><td>&nbsp;</td><td>File</td></tr>\r\n"
              "<tr class=\"light\"><td>cm_SetAttrib</td><td>Change the attributes of the selected files</td></tr>\r\n"
              "<tr class=\"dark\"><td>cm_PackFiles</td><td>Pack the selected files</td></tr>\r\n"
              "</table>\r\n");
}
