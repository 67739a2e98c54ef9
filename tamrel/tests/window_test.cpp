/*
 * Runs the main window in-process and checks what it shows and what it leaves in the settings file
 * and the host files. A test writes its input into the sandbox with put() and putSettings(),
 * starts the program, works the window through its menus, controls and handlers, and closes it;
 * values written at close can be read with stored() only after that. Dialogs and message boxes are
 * answered by a ScriptedResponder, whose expectations have to be queued before the action that
 * opens them. The first suite mostly works on the fixture's own settings, the second mostly on a
 * small data file and host pair whose contents fix the expected rows and counts.
 */
#include "tamrel/mProgramSettings.h"
#include "tamrel/tests/TamrelFixture.h"

#include "common/cRecentFiles.h"
#include "common/frmToolbarCustomize.h"
#include "common/ProgramServices.h"
#include "common/mAppVersion.h"
#include "common/mLanguage.h"
#include "common/tests/printers.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"
#include "tamrel/ctlIcons.h"
#include "tamrel/shared/frmSelectIniFile.h"

#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>

#include <sys/stat.h>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using platform::ui::ScriptedResponder;

// Adds nothing to the fixture; it only gives these tests a suite name of their own, apart from the
// tests that need the small file pair.
class TamrelWindow : public TamrelFixture {};

// One name in the title bar, About and every message box: the suite's form.
TEST_F(TamrelWindow, NamesItselfInTheSuitesFormEverywhere)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    const QString name = QStringLiteral("Orvane TC Tamrel");
    EXPECT_TRUE(w->windowTitle().startsWith(name + QLatin1Char(' ') + GetAppVersion() + QStringLiteral(" - ")))
        << w->windowTitle().toStdString();
    {
        // The block ends this responder with the About dialog, so the message count further down
        // covers only the two boxes opened there.
        platform::ui::ScriptedResponder script;
        // The handler runs while the dialog is open. It has to close the dialog itself, here with
        // reject(), or trigger() would not return.
        script.expectDialog(QStringLiteral("frmAbout"), [&](QDialog& about) {
            EXPECT_EQ(about.windowTitle(), QStringLiteral("About ") + name);
            about.reject();
        });
        w->mnuHelpAbout->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    platform::ui::ScriptedResponder script;
    script.expectMessage(QStringLiteral("without a title"), platform::ui::Answer::OK);
    script.expectMessage(QStringLiteral("with the program's"), platform::ui::Answer::OK);
    // One call leaves the title out and the other passes the program's title. Both must come out
    // the same, which ties the default title of msgBox to ProgramTitle().
    platform::ui::msgBox(QStringLiteral("without a title"), platform::ui::Buttons::OK);
    platform::ui::msgBox(QStringLiteral("with the program's"), platform::ui::Buttons::OK, platform::ui::MessageIcon::None,
                         1, LinkedProgram->ProgramTitle());
    ASSERT_EQ(script.messages().size(), 2u);
    EXPECT_EQ(script.messages()[0].title, name);
    EXPECT_EQ(script.messages()[1].title, name);
}

TEST_F(TamrelWindow, TheCategoryTreeDrawsLinesOnlyWhenTheSettingSaysSo)
{
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    // The setting is a namespace-level variable that outlives this window, so its value is put
    // back at the end.
    const int saved = tamrel::CategoryTreeLines;
    for (const int lines : {0, 1}) {
        tamrel::CategoryTreeLines = lines;
        // Assigning the variable alone changes nothing on screen; ApplySettings() is what carries
        // it to the tree.
        w->ApplySettings();
        EXPECT_EQ(w->TreeView1->linesVisible(), lines == 1) << lines;
    }
    tamrel::CategoryTreeLines = saved;
}

TEST_F(TamrelWindow, StartsOnTheExampleHostAndStoresItsViewAtClose)
{
    // Only two widths are given, both under the minimum of 1000, so this one line tests the lower
    // bound and the missing third column together: 500 and 600 are stored as 1000 and 1000 at
    // close.
    putSettings(QByteArray(kSettings).replace("[Tamrel]\r\n", "[Tamrel]\r\nColumnHeadersSize=500,600\r\n"));
    start();
    tamrel::frmMain* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->isVisible());
    EXPECT_TRUE(w->isEnabled());
    EXPECT_EQ(w->DataFile(), QStringLiteral("C:\\Program\\data files\\English.vorq"));
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("C:\\TC\\wincmd.ini"))) << w->windowTitle().toStdString();
    EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("C:\\TC\\wcx_ftp.ini"))) << w->windowTitle().toStdString();
    // The remembered key (the default Wincmd.ini<>Layout<>ButtonBar) with its category.
    ASSERT_TRUE(w->TreeView1->selectedItem());
    // The list shows titles while the settings store key names: the remembered name ButtonBar
    // appears as "Button bar". Restoring it must select the category in the tree as well as the
    // row in the list.
    EXPECT_EQ(w->TreeView1->selectedItem()->text(), QStringLiteral("Layout"));
    ASSERT_TRUE(w->ListView1->selectedItem());
    EXPECT_EQ(w->ListView1->selectedItem()->text(), QStringLiteral("Button bar"));
    EXPECT_EQ(w->txtDescriptionBox->toPlainText(), QStringLiteral("1 shows the button bar under the menu, 0 hides it."));
    // The up row ".." is a row of the list but not a key, so these five rows give the "4 Key(s)"
    // expected in the status bar.
    EXPECT_EQ(rows(), (QStringList{"..", "Button bar", "Drive bar", "StatusBar", "Command line"}));
    // Panels: the count, the data file, the host file and the version.
    EXPECT_EQ(w->StatusBar1->panel(1)->text(), QStringLiteral("   4 Key(s)"));
    EXPECT_EQ(w->StatusBar1->panel(2)->text(), QStringLiteral("Data file:  English.vorq   "));
    EXPECT_EQ(w->StatusBar1->panel(4)->text(), QStringLiteral("wincmd.ini"));
    EXPECT_EQ(w->StatusBar1->panel(5)->text(), QStringLiteral("Total Commander 4.0 and higher"));
    // The toolbar: its buttons with pictures, All Keys pressed.
    ASSERT_TRUE(w->Toolbar1->button(QStringLiteral("m")));
    EXPECT_EQ(w->Toolbar1->button(QStringLiteral("d"))->toolTipText(), QStringLiteral("Find..."));
    // The filter buttons show one state between them: j is pressed for all keys, so k must be up.
    EXPECT_TRUE(w->Toolbar1->button(QStringLiteral("j"))->value());
    EXPECT_FALSE(w->Toolbar1->button(QStringLiteral("k"))->value());
    // image() gives a button's position in ilsToolbar, so a wrong index shows here as a null
    // picture.
    for (const char* key : {"a", "b", "c", "j", "m"})
        EXPECT_FALSE(w->ilsToolbar->picture(w->Toolbar1->button(QString::fromLatin1(key))->image()).isNull()) << key;
    EXPECT_EQ(w->ilsTreeView->count(), 7);
    EXPECT_EQ(w->ilsListView->count(), 9);
    // A generated category of the example host's FTP connection.
    bool connection = false;
    for (const platform::ui::Node& node : w->TreeView1->nodes())
        connection = connection || node->text() == QLatin1String("Example server");
    EXPECT_TRUE(connection);

    // Another key, then closing stores the view.
    w->SelectListItem(w->ListView1->item(3));
    // The view is written while the window closes, so the stored values below can only be read
    // after this call.
    stop();
    // The first two at least 1000 twips; the third as the list has it.
    const QStringList sizes = stored(QStringLiteral("Tamrel"), QStringLiteral("ColumnHeadersSize")).split(QLatin1Char(','));
    ASSERT_EQ(sizes.size(), 3);
    EXPECT_EQ(sizes[0], QStringLiteral("1000"));
    EXPECT_EQ(sizes[1], QStringLiteral("1000"));
    // The width passes through screen pixels and is rounded on the way. At 96 dpi a pixel is 15
    // twips, so the tolerance is one pixel.
    EXPECT_NEAR(sizes[2].toInt(), 2000, 15);
    // List items count from 1 and the up row is the first, so item 3 is "Drive bar". It is stored
    // as file<>section<>name with the key's name DriveBar1, not its title.
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("LastKey")), QStringLiteral("Wincmd.ini<>Layout<>DriveBar1"));
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("BranchView")), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("SortedList")), QStringLiteral("0"));
    // kMarker is what stored() gives for an entry that is not there. These two checks ask only
    // that something was written, since the values depend on the window's size and place.
    EXPECT_NE(stored(QStringLiteral("Tamrel"), QStringLiteral("SplitPosition")), kMarker);
    EXPECT_NE(stored(QStringLiteral("Tamrel"), QStringLiteral("MainWindowMaxmized")), kMarker);

    // The key of that run is selected at the next; RememberLastKey 0 deletes it at close.
    putSettings(settingsOnDisk().replace("[Tamrel]\r\n", "[Tamrel]\r\nRememberLastKey=0\r\n"));
    // This start reads the settings the first run left, with RememberLastKey=0 added. The option
    // does not stop the stored key from being used now; it takes effect at the next close.
    start();
    ASSERT_TRUE(window()->ListView1->selectedItem());
    EXPECT_EQ(window()->ListView1->selectedItem()->text(), QStringLiteral("Drive bar"));
    stop();
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("LastKey")), kMarker);
}

TEST_F(TamrelWindow, RendersOffscreen)
{
    start();
    ASSERT_NE(window(), nullptr);
    window()->resize(900, 600);
    // Lets the pending resize, layout and paint events run, so that the picture shows the window
    // at its new size.
    QCoreApplication::processEvents();
    const QImage shot = window()->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // Samples every third pixel in both directions, which is enough to count colours. A window
    // that painted nothing but its background would give a single colour and fail the limit of 20.
    QSet<QRgb> colours;
    for (int y = 0; y < shot.height(); y += 3)
        for (int x = 0; x < shot.width(); x += 3)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 20);
}

// ---- A missing data file ---------------------------------------------------------------

TEST_F(TamrelWindow, MissingDataFileAsksForOneAndStoresTheChoice)
{
    put(QStringLiteral("Data\\Mine.vorq"), dataFile);
    // The stored name points into a folder that was never made, while the good copy lies
    // elsewhere, so the program can only go on by asking.
    putSettings("[Tamrel]\r\nStartUpDataFile=C:\\Gone\\English.vorq\r\n[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n");
    ScriptedResponder script;
    // Both answers are queued before start() because the questions come up during start-up: first
    // the message with the missing path, then the open dialog.
    script.expectMessage(QStringLiteral("Cannot find data file! Please open one to continue\r\n\r\nC:\\Gone\\English.vorq"),
                         Answer::OK);
    script.expectOpen(QStringLiteral("C:\\Data\\Mine.vorq"));
    start();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->DataFile(), QStringLiteral("C:\\Data\\Mine.vorq"));
    ASSERT_FALSE(script.files().empty());
    // The dialog proposes the name of the missing file without its folder, so the user can look
    // for the same file in another place.
    EXPECT_EQ(script.files().front().fileName, QStringLiteral("English.vorq"));
    stop();
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("StartUpDataFile")), QStringLiteral("C:\\Data\\Mine.vorq"));
}

TEST_F(TamrelWindow, CancellingTheDataFileDialogEnds)
{
    putSettings("[Tamrel]\r\nStartUpDataFile=C:\\Gone\\English.vorq\r\n[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n");
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("Cannot find data file!"), Answer::OK);
    // An empty optional stands for a cancelled dialog.
    script.expectOpen(std::nullopt);
    // Starts step by step instead of through start(), because here the window is expected to go
    // away again by itself.
    program.section = QStringLiteral("Tamrel");
    tamrel.emplace(QStringList{});
    run.emplace(*tamrel);
    QElapsedTimer clock;
    clock.start();
    // The window closes from the event loop, so events must be pumped until it is gone. The limit
    // of 5000 ms turns a window that stays into a failed check instead of a test that hangs.
    while (window() && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_EQ(window(), nullptr);
    run.reset(); // makes the settings object the unload released again
    // Cancelling must leave the old entry alone, even though it names a file that does not exist.
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("StartUpDataFile")), QStringLiteral("C:\\Gone\\English.vorq"));
}

TEST_F(TamrelWindow, DataFileFromTheCommandLineIsNeverStored)
{
    put(QStringLiteral("Data\\Other.vorq"), dataFile);
    ScriptedResponder script;
    script.expectMessage(QStringLiteral("Cannot find data file!"), Answer::OK);
    script.expectOpen(QStringLiteral("C:\\Data\\Other.vorq"));
    // The file from the command line is missing as well, so the choice in the dialog replaces a
    // command-line value. That is why it must not reach StartUpDataFile, unlike the choice made
    // when the settings named the missing file.
    start({QStringLiteral("/df=C:\\Gone\\x.vorq")});
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(window()->DataFile(), QStringLiteral("C:\\Data\\Other.vorq"));
    // Nor is a data file opened later in the run.
    script.expectOpen(QStringLiteral("C:\\Program\\data files\\English.vorq"));
    window()->mnuFileOpenDataFile_Click();
    EXPECT_EQ(window()->DataFile(), QStringLiteral("C:\\Program\\data files\\English.vorq"));
    stop();
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("StartUpDataFile")),
              QStringLiteral("C:\\Program\\data files\\English.vorq")); // as the fixture's settings hold it
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(TamrelWindow, StoredFormOfTheDataFileIsKeptWhenItNamesTheSameFile)
{
    put(QStringLiteral("Data\\Other.vorq"), dataFile);
    EnvironmentGuard guard{{QStringLiteral("TamrelData")}};
    // Has to be set before start(), because the settings reach the data file only through
    // %TamrelData%. The entry also writes english.vorq in lower case, so the comparison must
    // expand the variable and ignore case to see the same file.
    qputenv("TamrelData", "C:\\Program\\data files");
    putSettings("[Tamrel]\r\nStartUpDataFile=%TamrelData%\\english.vorq\r\n[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n");
    start();
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("StartUpDataFile")), QStringLiteral("%TamrelData%\\english.vorq"));
    // The same name again leaves the settings file as it was, not rewritten.
    const auto fileIdentity = [&] {
        settingsOnDisk(); // pending writes done
        struct stat st {};
        ::stat(QFile::encodeName(sandbox.path(QStringLiteral("c/Program/orvane tc editors.ini"))).constData(), &st);
        // Joins seconds and nanoseconds into one number: 2 s and 5 ns become 2000000005. Whole
        // seconds would miss a rewrite that follows within the same second.
        return std::pair(st.st_ino, st.st_mtim.tv_nsec + st.st_mtim.tv_sec * 1000000000LL);
    };
    const auto before = fileIdentity();
    ScriptedResponder script;
    // The same file once more, now with the folder in another case; neither the stored form nor
    // the file on disk may change.
    script.expectOpen(QStringLiteral("C:\\PROGRAM\\data files\\English.vorq"));
    window()->mnuFileOpenDataFile_Click();
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("StartUpDataFile")), QStringLiteral("%TamrelData%\\english.vorq"));
    EXPECT_EQ(fileIdentity(), before);
    script.expectOpen(QStringLiteral("C:\\Data\\Other.vorq"));
    // A file that really is another one does replace the stored form, and the variable is lost
    // with it.
    window()->mnuFileOpenDataFile_Click();
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("StartUpDataFile")), QStringLiteral("C:\\Data\\Other.vorq"));
}

TEST_F(TamrelWindow, AScriptThatEndsTheProgramShowsNoWindowAndWritesNothing)
{
    // The script sets one value in the host file and then ends the program, so both the effect of
    // the script and the silent end can be checked.
    put(QStringLiteral("Scripts\\a.quib"), "Script First\r\nSet Wincmd.ini\\S\\ran=first\r\nEnd\r\n");
    program.section = QStringLiteral("Tamrel");
    tamrel.emplace(QStringList{QStringLiteral("/sf=C:\\Scripts\\a.quib")});
    run.emplace(*tamrel);
    ASSERT_NE(window(), nullptr);
    // Holds as soon as the run is made, before events are processed: the window object still
    // exists but is already marked to close and was not shown.
    EXPECT_TRUE(window()->EndAfterScript);
    EXPECT_FALSE(window()->isVisible());
    QElapsedTimer clock;
    clock.start();
    while (window() && clock.elapsed() < 5000)
        QCoreApplication::processEvents();
    EXPECT_EQ(window(), nullptr);
    run.reset();
    // The host file must have the script's change although the window is gone and no question was
    // scripted.
    EXPECT_TRUE(sandbox.readFile(QStringLiteral("c/TC/wincmd.ini")).contains("ran=first"));
    // The window's unload stored nothing of its own.
    const QByteArray after = settingsOnDisk();
    // The fixture's settings do not have to hold these entries; a normal close writes the view, so
    // finding one of them would mean this unload took the normal way.
    for (const char* key : {"SortedList=", "SplitPosition=", "LastKey=", "MainWindowMaxmized=", "BranchView="})
        EXPECT_FALSE(after.contains(key)) << key;
}

// ---- Closing questions -----------------------------------------------------------------

TEST_F(TamrelWindow, ClosingQuestionsNameTheChangedFiles)
{
    struct Case {
        const char* name;
        // An empty list leaves all keys unmarked, so only SetModified() tells the window that
        // there is something to save.
        QStringList changedFiles; // the files of keys marked changed
        QString question;
    };
    // The question lists the path of a host file only if a key of that file is marked, with
    // wincmd.ini before wcx_ftp.ini. With no marked key it is still asked, but ends after its
    // first line.
    const Case cases[] = {
        {"FTP keys only", {"Wcx_ftp.ini"}, QStringLiteral("Save changes to\r\nC:\\TC\\wcx_ftp.ini")},
        {"both files", {"wincmd.ini", "Wcx_ftp.ini"}, QStringLiteral("Save changes to\r\nC:\\TC\\wincmd.ini\r\nC:\\TC\\wcx_ftp.ini")},
        {"pending deletions only", {}, QStringLiteral("Save changes to\r\n")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        tamrel::frmMain* w = window();
        ASSERT_NE(w, nullptr);
        tamrel::DataDocument& doc = w->Document();
        // Marks the first key found for each wanted file. The data file writes names as
        // Wcx_ftp.ini, so the comparison ignores case.
        for (const QString& file : c.changedFiles)
            for (const pugi::xml_node& key : doc.KeyElements())
                if (doc.GetAttributeValue(key, QStringLiteral("file")).compare(file, Qt::CaseInsensitive) == 0) {
                    doc.SetAttributeValue(key, QStringLiteral("pchanged"), QStringLiteral("1"));
                    // One marked key is enough to bring its file into the question, so the rest of
                    // the document is skipped.
                    break;
                }
        w->SetModified(true);
        ScriptedResponder script;
        // The text is left open here and compared in full below, so a wrong question shows up as a
        // difference between two texts.
        script.expectMessage(QString(), Answer::No);
        EXPECT_TRUE(run->close());
        ASSERT_EQ(script.messages().size(), 1u);
        EXPECT_EQ(script.messages().front().text, c.question);
        // The run was built on the object in tamrel, so it has to go first. Both are emptied so
        // that the next case starts a fresh program.
        run.reset();
        tamrel.reset();
    }
}

TEST_F(TamrelWindow, CancelAtTheHostQuestionKeepsTheWindowAndSkipsTheDataFileQuestion)
{
    start();
    tamrel::frmMain* w = window();
    // The two marks are independent: this one leads to the question about the host files, the next
    // one to the question about the data file.
    w->SetModified(true);
    w->MarkDataFileModified();
    {
        ScriptedResponder script;
        // Only one answer is queued. After Cancel the close must stop at once, so the second
        // question must not come up in this block.
        script.expectMessage(QStringLiteral("Save changes to"), Answer::Cancel);
        EXPECT_FALSE(run->close());
        EXPECT_EQ(script.messages().size(), 1u);
    }
    ASSERT_NE(window(), nullptr);
    {
        ScriptedResponder script;
        // The marks survived the cancelled close, so both questions come now, host files first.
        // Answering No to both lets the window go.
        script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
        script.expectMessage(QStringLiteral("Save changes to the program data file?"), Answer::No);
        EXPECT_TRUE(run->close());
    }
    EXPECT_EQ(window(), nullptr);
}

TEST_F(TamrelWindow, FailedDataFileSaveKeepsTheWindowOpen)
{
    start();
    tamrel::frmMain* w = window();
    w->MarkDataFileModified();
    // The save command and the second toolbar are the visible signs of a changed data file, and
    // both follow the mark.
    EXPECT_TRUE(w->mnuFileSaveDataFile->isEnabled());
    EXPECT_FALSE(w->Toolbar2->isHidden());
    // The folder of the data file is gone: the save cannot replace the file.
    ASSERT_TRUE(QDir(sandbox.path(QStringLiteral("c/Program/data files"))).removeRecursively());
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("Save changes to the program data file?"), Answer::Yes);
        // This is the report of the failed save. Its wording is left open; what matters is that it
        // comes after Yes and that the close is then refused.
        script.expectMessage(QString(), Answer::OK);
        EXPECT_FALSE(run->close());
    }
    ASSERT_NE(window(), nullptr);
    // The mark must outlive the failed save, or the next close would drop the change without
    // asking.
    EXPECT_TRUE(window()->DataFileModified());
    // Clearing the mark takes back both signs checked above. The pointer w is still good because
    // the window never closed.
    window()->ClearDataFileModified();
    EXPECT_FALSE(w->mnuFileSaveDataFile->isEnabled());
    EXPECT_TRUE(w->Toolbar2->isHidden());
}

// ---- A small data file and host pair ----------------------------------------------------

// Main > Keys (four keys of four kinds, the categories Sub, Empty and Deep >
// Inner), a separator; host files in C:\H\.
class TamrelViews : public TamrelFixture {
protected:
    // Each element serves a case. A stands in Keys with a title and again in Sub without one, for
    // duplicates; only the first has a version. Cx is the one advanced key, F belongs to the other
    // host file, Empty has no keys at all, and Deep has one only through Inner.
    static constexpr const char* kData =
        "<?xml version=\"1.0\"?>\r\n<orvane_tc_editors_data_file>\r\n"
        " <main_category title=\"Main\">\r\n"
        "  <category title=\"Keys\"><description>The keys.</description>\r\n"
        "   <key name=\"A\" title=\"Alpha\" file=\"Wincmd.ini\" section=\"Layout\" default=\"1\" version=\"7.5\"/>\r\n"
        "   <key name=\"B\" file=\"Wincmd.ini\" section=\"Layout\" default=\"0\"/>\r\n"
        "   <key name=\"Cx\" file=\"Wincmd.ini\" section=\"Layout\" default=\"5\" advanced=\"Yes\"/>\r\n"
        "   <key name=\"F\" file=\"Wcx_ftp.ini\" section=\"General\" default=\"x\"/>\r\n"
        "   <category title=\"Sub\">\r\n"
        "    <key name=\"S\" file=\"Wincmd.ini\" section=\"Layout\" default=\"0\"/>\r\n"
        "    <key name=\"A\" file=\"Wincmd.ini\" section=\"Layout\" default=\"1\"/>\r\n"
        "   </category>\r\n"
        "   <category title=\"Empty\"/>\r\n"
        "   <category title=\"Deep\"><category title=\"Inner\">"
        "<key name=\"D\" file=\"Wincmd.ini\" section=\"Layout\" default=\"0\"/></category></category>\r\n"
        "  </category>\r\n"
        "  <separator title=\"-\"/>\r\n"
        " </main_category>\r\n"
        "</orvane_tc_editors_data_file>\r\n";

    void SetUp() override
    {
        // The base class goes first, and the small files are added to what it set up.
        TamrelFixture::SetUp();
        // The values give the keys their states: A is active, B is inactive because its line is
        // commented out with a comma but still has the value 7, and Cx is missing, so only its
        // default of 5 is known.
        put(QStringLiteral("H\\wincmd.ini"), "[Configuration]\r\nResolutionSpecific=0\r\n[Layout]\r\nA=1\r\n,B=7\r\nS=0\r\nD=2\r\n");
        put(QStringLiteral("H\\wcx_ftp.ini"), "[General]\r\nF=abc\r\n");
        put(QStringLiteral("H\\small.vorq"), kData);
    }

    // Starts on the small pair with these lines added to [Tamrel], and shows category Keys.
    void startSmall(const QByteArray& tamrelLines = {})
    {
        // "none" does not have the form file<>section<>name, so no remembered key takes part in
        // the selection. The added lines land between the [Tamrel] entries and [Common], so they
        // must end with a line break of their own.
        putSettings(QByteArray("[Tamrel]\r\nLastKey=none\r\n") + tamrelLines +
                    "[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n");
        start({QStringLiteral("/df=C:\\H\\small.vorq"), QStringLiteral("/i=C:\\H\\wincmd.ini"),
               QStringLiteral("/f=C:\\H\\wcx_ftp.ini")});
        // An ASSERT in a helper leaves only the helper. The calling test goes on after a failure
        // here, which is why some tests check again.
        ASSERT_NE(window(), nullptr);
        showCategory(QStringLiteral("Keys"));
    }

    // Finds the first tree node with this title, in the order of the nodes. A title that is not
    // there gives an empty node, which tests as false, so the function also answers whether a
    // category is shown.
    platform::ui::Node node(const QString& title) const
    {
        for (const platform::ui::Node& n : window()->TreeView1->nodes())
            if (n->text() == title)
                return n;
        return {};
    }

    void showCategory(const QString& title)
    {
        const platform::ui::Node n = node(title);
        // Stops before an empty node could be selected and names the title that was looked for.
        ASSERT_TRUE(n) << title.toStdString();
        window()->SelectTreeNode(n);
    }

    // Looks a row up by the text it shows, not by the key's name: the first A is found as "Alpha"
    // unless titles are switched off. An unknown text gives an empty item, to be checked before it
    // is used.
    platform::ui::Item row(const QString& text) const
    {
        for (const platform::ui::Item& r : window()->ListView1->items())
            if (r->text() == text)
                return r;
        return {};
    }
};

TEST_F(TamrelViews, KeyListFollowsTheViewSettings)
{
    struct Case {
        const char* name;
        QByteArray settings;
        // Unlike the settings next to it, the filter is chosen by a toolbar click after the start.
        tamrel::KeyFilter filter;
        QStringList rows;
        int count;
    };
    // The rows that come before the keys in an unsorted list of Keys; branch view and the sorted
    // list do not use this order.
    const QStringList categories{"..", "Sub", "Empty", "Deep"};
    // Branch view gives 7 keys: 4 in Keys, 2 in Sub and 1 in Inner, without up row or categories;
    // A from Sub shows its name because only the first A has a title. Listing only categories with
    // keys drops Empty but keeps Deep, whose key lies one level down. The cases with equal colours
    // make sure that active and inactive are not told apart by colour. Sorting mixes categories
    // and keys but leaves ".." on top.
    const Case cases[] = {
        {"all keys", "", tamrel::KeyFilter::All, categories + QStringList{"Alpha", "B", "Cx", "F"}, 4},
        {"listed keys only", "ReadOnlyListedKeys=1\r\n", tamrel::KeyFilter::All,
         {"..", "Sub", "Deep", "Alpha", "B", "Cx", "F"}, 4},
        {"branch view", "BranchView=1\r\n", tamrel::KeyFilter::All, {"Alpha", "B", "Cx", "F", "S", "A", "D"}, 7},
        {"advanced keys", "AdvancedKeysMode=1\r\n", tamrel::KeyFilter::All, categories + QStringList{"Cx"}, 1},
        {"active keys", "", tamrel::KeyFilter::Active, categories + QStringList{"Alpha", "F"}, 2},
        {"inactive keys", "", tamrel::KeyFilter::Inactive, categories + QStringList{"B", "Cx"}, 2},
        {"active keys, equal colours", "InactiveKeyColor=255\r\nWincmdActiveKeyColor=255\r\nWcxftpActiveKeyColor=255\r\n",
         tamrel::KeyFilter::Active, categories + QStringList{"Alpha", "F"}, 2},
        {"inactive keys, equal colours", "InactiveKeyColor=255\r\nWincmdActiveKeyColor=255\r\nWcxftpActiveKeyColor=255\r\n",
         tamrel::KeyFilter::Inactive, categories + QStringList{"B", "Cx"}, 2},
        {"one text per row", "ValueAligned=0\r\n", tamrel::KeyFilter::All,
         categories + QStringList{"Alpha=1", "B=7", "Cx", "F=abc"}, 4},
        {"one text per row with defaults", "ValueAligned=0\r\nShowDefaultValue=1\r\n", tamrel::KeyFilter::All,
         categories + QStringList{"Alpha=1", "B=7", "Cx=5", "F=abc"}, 4},
        {"key names", "ShowKeyTitle=0\r\n", tamrel::KeyFilter::All, categories + QStringList{"A", "B", "Cx", "F"}, 4},
        {"sorted", "SortedList=1\r\n", tamrel::KeyFilter::All,
         {"..", "Alpha", "B", "Cx", "Deep", "Empty", "F", "Sub"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startSmall(c.settings);
        // Button k stands for the active keys and l for the inactive ones. All keys is the state
        // after a start and needs no click.
        if (c.filter != tamrel::KeyFilter::All)
            window()->Toolbar1_ButtonClick(window()->Toolbar1->button(c.filter == tamrel::KeyFilter::Active ? QStringLiteral("k")
                                                                                                              : QStringLiteral("l")));
        EXPECT_EQ(rows(), c.rows);
        // Counts keys only: the case with all keys has 8 rows but shows 4.
        EXPECT_EQ(window()->StatusBar1->panel(1)->text(), QStringLiteral("   %1 Key(s)").arg(c.count));
        // The tree shows the same categories.
        EXPECT_EQ(bool(node(QStringLiteral("Empty"))), c.settings != "ReadOnlyListedKeys=1\r\n");
        // Deep must stay in every case, since a key lies below it even though it holds none
        // directly.
        EXPECT_TRUE(node(QStringLiteral("Deep")));
        // The first row after the up row is selected.
        ASSERT_TRUE(window()->ListView1->selectedItem());
        // With an up row the expected selection is the second row, for example "Sub"; in branch
        // view there is none, so it is the first, "Alpha".
        EXPECT_EQ(window()->ListView1->selectedItem()->text(), c.rows.value(c.rows.first() == ".." ? 1 : 0));
        stop();
    }
}

TEST_F(TamrelViews, ValueColumnShowsDefaultsOfAbsentKeysOnlyWhenAsked)
{
    for (const bool showDefault : {false, true}) {
        SCOPED_TRACE(showDefault);
        startSmall(showDefault ? "ShowDefaultValue=1\r\n" : "");
        const platform::ui::Item absent = row(QStringLiteral("Cx"));
        ASSERT_TRUE(absent);
        // Column 1 holds the value and column 2 the section. Cx is not in the host file, so
        // without the option its value stays empty instead of showing 5 as if it were set.
        EXPECT_EQ(absent->subItem(1), showDefault ? QStringLiteral("5") : QString());
        EXPECT_EQ(absent->subItem(2), QStringLiteral("Layout"));
        EXPECT_EQ(absent->foreColor(), platform::ui::colorFromValue(tamrel::InactiveKeyColor));
        EXPECT_EQ(row(QStringLiteral("B"))->subItem(1), QStringLiteral("7")); // commented: its value
        EXPECT_EQ(row(QStringLiteral("F"))->foreColor(), platform::ui::colorFromValue(tamrel::WcxftpActiveKeyColor));
        // The colour has to be set for the columns too, not just for the first text of the row.
        EXPECT_EQ(row(QStringLiteral("F"))->subItemForeColor(2), platform::ui::colorFromValue(tamrel::WcxftpActiveKeyColor));
        // The icon numbers tell the kinds of row apart: 1 for a category, 3 for the up row, 5 for
        // an active key and 4 for an inactive one, here the commented B.
        EXPECT_EQ(row(QStringLiteral("Sub"))->smallIcon().toInt(), 1);
        EXPECT_EQ(row(QStringLiteral(".."))->smallIcon().toInt(), 3);
        EXPECT_EQ(row(QStringLiteral("Alpha"))->smallIcon().toInt(), 5);
        EXPECT_EQ(row(QStringLiteral("B"))->smallIcon().toInt(), 4);
        stop();
    }
}

TEST_F(TamrelViews, SeparatorAndMainCategory)
{
    startSmall();
    tamrel::frmMain* w = window();
    showCategory(QStringLiteral("Keys"));
    // Makes sure the count is not zero beforehand, so that the zero below is really the result of
    // selecting the separator.
    EXPECT_NE(w->StatusBar1->panel(1)->text(), QStringLiteral("   0 Key(s)"));
    // The status bar counts what the list shows: nothing.
    showCategory(QStringLiteral("-"));
    EXPECT_EQ(w->StatusBar1->panel(1)->text(), QStringLiteral("   0 Key(s)"));
    EXPECT_EQ(w->ListView1->count(), 0);
    // A separator has nothing to list or describe, so the list, the description box and the delete
    // command are all off.
    EXPECT_FALSE(w->ListView1->isEnabled());
    EXPECT_FALSE(w->txtDescriptionBox->isEnabled());
    EXPECT_FALSE(w->mnuEditDelete->isEnabled());
    // A main category has no up row and a disabled description box.
    showCategory(QStringLiteral("Main"));
    EXPECT_EQ(rows(), QStringList{"Keys"});
    // Unlike the separator, a main category keeps its list usable, because it has categories to
    // enter. It still counts no keys, as Keys is a category.
    EXPECT_TRUE(w->ListView1->isEnabled());
    EXPECT_FALSE(w->txtDescriptionBox->isEnabled());
    EXPECT_EQ(w->StatusBar1->panel(1)->text(), QStringLiteral("   0 Key(s)"));
}

TEST_F(TamrelViews, ViewCommandsRefillTheListAndAreStoredAtClose)
{
    startSmall();
    tamrel::frmMain* w = window();
    // Branch view is switched by the toolbar here, and the menu entry must follow; the commands
    // after it go the other way, from the menu to the toolbar.
    w->Toolbar1_ButtonClick(w->Toolbar1->button(QStringLiteral("i")));
    EXPECT_TRUE(w->mnuViewBranchView->isChecked());
    EXPECT_TRUE(w->Toolbar1->button(QStringLiteral("i"))->value());
    EXPECT_EQ(rows().first(), QStringLiteral("Alpha"));
    w->mnuViewAdvancedKeys->trigger();
    // The advanced mode works on top of branch view: of the seven keys of the branch only Cx is
    // marked advanced.
    EXPECT_EQ(rows(), QStringList{"Cx"});
    w->mnuViewInactiveKeys->trigger();
    // The filter buttons exclude each other, so choosing the inactive keys releases the button for
    // all keys.
    EXPECT_TRUE(w->Toolbar1->button(QStringLiteral("l"))->value());
    EXPECT_FALSE(w->Toolbar1->button(QStringLiteral("j"))->value());
    stop();
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("BranchView")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("AdvancedKeysMode")), QStringLiteral("1"));
    // Both come back with the next start.
    putSettings(settingsOnDisk());
    // Starts with the three paths written out, because startSmall() would write new settings over
    // the stored ones this part depends on.
    start({QStringLiteral("/df=C:\\H\\small.vorq"), QStringLiteral("/i=C:\\H\\wincmd.ini"), QStringLiteral("/f=C:\\H\\wcx_ftp.ini")});
    showCategory(QStringLiteral("Keys"));
    EXPECT_TRUE(window()->mnuViewBranchView->isChecked());
    EXPECT_TRUE(window()->mnuViewAdvancedKeys->isChecked());
    EXPECT_EQ(rows(), QStringList{"Cx"});
}

// ---- Services ---------------------------------------------------------------------------

TEST_F(TamrelViews, ClipboardGoesToTheKeyItNames)
{
    struct Case {
        const char* name;
        QString clipboard;
        QString selected; // the row then selected; empty: the selection stays
    };
    // Only a bare file\section\name leads to a key, with case ignored. The second case names D,
    // which lies in Inner, so the jump also has to leave the category shown. Text with a value
    // behind the name, overlong text and an empty clipboard change nothing.
    const Case cases[] = {
        {"a path", QStringLiteral("Wincmd.ini\\Layout\\S"), QStringLiteral("S")},
        {"any case", QStringLiteral("WINCMD.INI\\layout\\d"), QStringLiteral("D")},
        {"with a value", QStringLiteral("Wincmd.ini\\Layout\\S=0"), QString()},
        {"200 characters", QStringLiteral("Wincmd.ini\\Layout\\S") + QString(180, QLatin1Char(' ')), QString()},
        {"empty", QString(), QString()},
    };
    startSmall();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Brings the list back to Keys, as an earlier case may have jumped away. This selects
        // "Sub", the first row after the up row, and that is what a case without a jump must still
        // show.
        showCategory(QStringLiteral("Keys"));
        platform::ui::setClipboardText(c.clipboard);
        int f4 = 115;
        window()->ListView1_KeyDown(f4, 0);
        ASSERT_TRUE(window()->ListView1->selectedItem());
        EXPECT_EQ(window()->ListView1->selectedItem()->text(), c.selected.isEmpty() ? QStringLiteral("Sub") : c.selected);
    }
    // The clipboard is shared by the whole process, so later tests should not find the last text
    // in it.
    platform::ui::clearClipboard();
}

TEST_F(TamrelViews, TwoBackspacesReturnToTheStartingCategory)
{
    startSmall();
    tamrel::frmMain* w = window();
    int backspace = 8;
    w->ListView1_KeyDown(backspace, 0); // the first row is "..", but no category was entered
    // Backspace goes to the parent in the tree even when the category was not entered from the
    // list.
    EXPECT_EQ(w->TreeView1->selectedItem()->text(), QStringLiteral("Main"));
    showCategory(QStringLiteral("Keys"));
    // Enters two levels from the list, as a user would, because only this builds up the path that
    // KeyListPath() returns.
    w->SelectListItem(row(QStringLiteral("Deep")));
    w->ListView1_DblClick();
    w->SelectListItem(row(QStringLiteral("Inner")));
    w->ListView1_DblClick();
    EXPECT_EQ(rows(), (QStringList{"..", "D"}));
    // The path is made of the node keys, not the titles, one step for each category entered, with
    // a backslash before each.
    EXPECT_EQ(w->KeyListPath(), QStringLiteral("\\") + node(QStringLiteral("Deep"))->key() + QStringLiteral("\\") +
                                     node(QStringLiteral("Inner"))->key());
    backspace = 8;
    w->ListView1_KeyDown(backspace, 0);
    EXPECT_EQ(w->TreeView1->selectedItem()->text(), QStringLiteral("Deep"));
    // Going up selects the category just left, so a double click would lead straight back into it.
    EXPECT_EQ(w->ListView1->selectedItem()->text(), QStringLiteral("Inner"));
    w->ListView1_KeyDown(backspace, 0);
    EXPECT_EQ(w->TreeView1->selectedItem()->text(), QStringLiteral("Keys"));
    EXPECT_EQ(w->ListView1->selectedItem()->text(), QStringLiteral("Deep"));
    // Each step up takes one part off the path, so after two it is empty and the list is back
    // where it began.
    EXPECT_EQ(w->KeyListPath(), QString());
    // Not on a main category, whose list has no up row.
    showCategory(QStringLiteral("Main"));
    w->ListView1_KeyDown(backspace, 0);
    EXPECT_EQ(w->TreeView1->selectedItem()->text(), QStringLiteral("Main"));
}

TEST_F(TamrelViews, KeyServices)
{
    startSmall();
    tamrel::frmMain* w = window();
    tamrel::DataDocument& doc = w->Document();
    // A new value reaches the other element of the same host key.
    w->SelectListItem(row(QStringLiteral("Alpha")));
    const pugi::xml_node alpha = w->CurrentKey();
    // Takes the text in the editor's form, name=value, and returns what the row shows in its first
    // column. Values have a column of their own here, so that is the title, and the 0 goes to
    // column 1.
    EXPECT_EQ(w->SetValueAndRowText(QStringLiteral("A=0")), QStringLiteral("Alpha"));
    EXPECT_EQ(row(QStringLiteral("Alpha"))->subItem(1), QStringLiteral("0"));
    // Sets the icon by hand so that it differs from the one the other element has; the copy must
    // take over icon and value together.
    doc.SetAttributeValue(alpha, QStringLiteral("picon"), QStringLiteral("6"));
    w->CopyValueToDuplicates(alpha);
    const pugi::xml_node other = w->FindKeyNodeByPath(QStringLiteral("Wincmd.ini<>Layout<>A"));
    EXPECT_EQ(other, alpha); // the first in document order
    const std::vector<pugi::xml_node> both = doc.FindKeyElements(QStringLiteral("Wincmd.ini"), QStringLiteral("Layout"), QStringLiteral("A"));
    // Guards the use of both[1], which is the A in Sub. The list is in document order, so both[0]
    // is the element shown as "Alpha".
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(doc.GetAttributeValue(both[1], QStringLiteral("pvalue")), QStringLiteral("0"));
    EXPECT_EQ(doc.GetAttributeValue(both[1], QStringLiteral("picon")), QStringLiteral("6"));
    // The name is compared without regard to case, and the title counts as the name in this view.
    EXPECT_TRUE(w->KeyNameExistsInList(QStringLiteral("alpha")));
    EXPECT_FALSE(w->KeyNameExistsInList(QStringLiteral("Sx")));
    // A path needs all three parts; with only file and section it finds no key.
    EXPECT_FALSE(w->FindKeyNodeByPath(QStringLiteral("Wincmd.ini<>Layout")));

    // Recolouring by state; a key pending deletion stays inactive.
    const pugi::xml_node f = w->FindKeyNodeByPath(QStringLiteral("Wcx_ftp.ini<>General<>F"));
    // The state is set on one of the two A elements only, so the colours below also show that each
    // element is judged by its own state.
    doc.SetAttributeValue(alpha, QStringLiteral("pcstate"), QStringLiteral("4"));
    // Three different numbers, so the result tells which of the colours was chosen.
    tamrel::InactiveKeyColor = 11;
    tamrel::WcxftpActiveKeyColor = 22;
    tamrel::WincmdActiveKeyColor = 33;
    w->RecolourKeys();
    // The first A is pending deletion and gets the inactive 11, F gets 22 from its own file, and
    // the second A, still active in the other file, gets 33.
    EXPECT_EQ(doc.GetAttributeValue(alpha, QStringLiteral("pcolor")), QStringLiteral("11"));
    EXPECT_EQ(doc.GetAttributeValue(f, QStringLiteral("pcolor")), QStringLiteral("22"));
    EXPECT_EQ(doc.GetAttributeValue(both[1], QStringLiteral("pcolor")), QStringLiteral("33"));

    // Change marks.
    doc.SetAttributeValue(f, QStringLiteral("pchanged"), QStringLiteral("1"));
    w->ClearChangeMarks();
    // The mark has to be gone altogether; an attribute left behind with another value would not
    // pass.
    EXPECT_FALSE(doc.HasAttribute(f, QStringLiteral("pchanged")));
}

TEST_F(TamrelViews, InplaceEditorMakesRoomForTheBrowseButton)
{
    startSmall();
    tamrel::frmMain* w = window();
    w->resize(900, 600);
    QCoreApplication::processEvents();
    w->SelectListItem(row(QStringLiteral("B")));
    // Whether the button is enabled decides if the editor shows it and leaves room for it. The
    // first pass without the button supplies the measurements for the second.
    w->cmdBrowse->setEnabled(false);
    w->ListView1_DblClick();
    EXPECT_TRUE(w->txtInplaceEdit->isVisible());
    EXPECT_FALSE(w->cmdBrowse->isVisible());
    EXPECT_EQ(w->txtInplaceEdit->text(), QStringLiteral("B=7"));
    // Only the part after the equals sign is selected, so typing replaces the value and leaves the
    // name.
    EXPECT_EQ(w->txtInplaceEdit->selectedText(), QStringLiteral("7"));
    const QRect plain = w->txtInplaceEdit->geometry();
    w->HideInplaceEditor();
    EXPECT_FALSE(w->txtInplaceEdit->isVisible());

    w->cmdBrowse->setEnabled(true);
    w->ShowInplaceEditor();
    EXPECT_TRUE(w->cmdBrowse->isVisible());
    // The button takes the left edge the editor had, and the editor moves right by the button's
    // width. With the edge at 100 and a button 20 wide, the editor would start at 120. It must
    // also get narrower, so that it does not run past its old place.
    EXPECT_EQ(w->cmdBrowse->x(), plain.x());
    EXPECT_EQ(w->txtInplaceEdit->x(), plain.x() + w->cmdBrowse->width());
    EXPECT_LT(w->txtInplaceEdit->width(), plain.width());
    EXPECT_EQ(w->txtInplaceEdit->y(), plain.y());
}

TEST_F(TamrelViews, ToolbarKeepsItsStatesAfterCustomisation)
{
    startSmall();
    tamrel::frmMain* w = window();
    // An undo record and the filter for active keys are set first, so that the toolbar has states
    // which differ from those after a start and could get lost when it is built anew.
    w->UndoList.push_back({QStringLiteral("record"), tamrel::UndoKind::Value});
    w->mnuViewActiveKeys->trigger();
    ScriptedResponder script;
    // OK without any change is enough, as it still makes the toolbar apply its layout again.
    script.expectDialog(QStringLiteral("frmToolbarCustomize"),
                        [](QDialog& dialog) { static_cast<frmToolbarCustomize&>(dialog).cmdOK_Click(); });
    w->mnuToolbarCustomize_Click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_FALSE(w->Toolbar1->button(QStringLiteral("b"))->enabled());
    // Of these buttons f is the one the undo record enables; b and g must stay off, and k must
    // still be pressed for the active keys.
    EXPECT_TRUE(w->Toolbar1->button(QStringLiteral("f"))->enabled());
    EXPECT_FALSE(w->Toolbar1->button(QStringLiteral("g"))->enabled());
    EXPECT_TRUE(w->Toolbar1->button(QStringLiteral("k"))->value());
    // The drop-down entries come back with it.
    ASSERT_EQ(w->Toolbar1->button(QStringLiteral("c"))->menuCount(), 1);
    // Menu entries count from 1, like the list items and the images.
    EXPECT_EQ(w->Toolbar1->button(QStringLiteral("c"))->menuEntry(1).text, QStringLiteral("&Comment"));
    EXPECT_EQ(w->Toolbar1->button(QStringLiteral("b"))->menuEntry(1).key, QStringLiteral("a"));
}

TEST_F(TamrelViews, VersionPanel)
{
    startSmall();
    tamrel::frmMain* w = window();
    w->SelectListItem(row(QStringLiteral("Alpha")));
    EXPECT_EQ(w->StatusBar1->panel(5)->text(), QStringLiteral("Total Commander 7.5 and higher"));
    EXPECT_FALSE(w->StatusBar1->panel(5)->isHidden());
    w->SelectListItem(row(QStringLiteral("B")));
    // B has no version in the data file. The text must be cleared, or the panel would go on
    // showing the 7.5 of the key selected before.
    EXPECT_EQ(w->StatusBar1->panel(5)->text(), QString());
    stop();
    startSmall("ShowTotalCommanderVersion=0\r\n");
    EXPECT_TRUE(window()->StatusBar1->panel(5)->isHidden());
    // With the version panel hidden, the panel before it stretches to fill the space.
    EXPECT_EQ(window()->StatusBar1->panel(4)->autoSize(), platform::ui::StatusPanel::Spring);
}

TEST_F(TamrelViews, OpeningAnotherPairRebuildsAndClearsTheMarks)
{
    put(QStringLiteral("H2\\wincmd.ini"), "[Configuration]\r\nResolutionSpecific=0\r\nInstallDir=C:\\Elsewhere\r\n[Layout]\r\nB=1\r\n");
    put(QStringLiteral("H2\\wcx_ftp.ini"), "[General]\r\n");
    // Runs once without and once with OverrideCommanderPath, which decides whether the InstallDir
    // of the newly opened file becomes the current path.
    for (const bool follow : {false, true}) {
        SCOPED_TRACE(follow);
        putSettings(QByteArray("[Tamrel]\r\nLastKey=none\r\n[Common]\r\nUserDefinedWcxftp=C:\\TC\\wcx_ftp.ini\r\n") +
                    (follow ? "OverrideCommanderPath=1\r\n" : "OverrideCommanderPath=0\r\n"));
        // Uses the fixture's data file, because the small one has no category that is generated
        // from FTP connections.
        start({QStringLiteral("/df=C:\\TC\\..\\Program\\data files\\English.vorq")});
        tamrel::frmMain* w = window();
        ASSERT_NE(w, nullptr);
        // The generated category must be there first, or its absence after the change would prove
        // nothing.
        ASSERT_TRUE(node(QStringLiteral("Example server")));
        tamrel::DataDocument& doc = w->Document();
        doc.SetAttributeValue(doc.KeyElements().front(), QStringLiteral("pchanged"), QStringLiteral("1"));
        w->SetModified(true);
        ScriptedResponder script;
        // Opening another pair asks about unsaved changes just as closing does. No drops them, so
        // no mark may be left afterwards.
        script.expectMessage(QStringLiteral("Save changes to"), Answer::No);
        w->OpenHostFiles(false, QStringLiteral("C:\\H2\\wincmd.ini"), QStringLiteral("C:\\H2\\wcx_ftp.ini"), true);
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(WincmdIni, QStringLiteral("C:\\H2\\wincmd.ini"));
        EXPECT_FALSE(node(QStringLiteral("Example server"))); // its connection is not in the new file
        EXPECT_FALSE(w->HostFilesChanged());
        EXPECT_FALSE(w->mnuFileSave->isEnabled());
        // Asks for the document again and looks at every key, since the elements are rebuilt for
        // the new pair.
        for (const pugi::xml_node& key : w->Document().KeyElements())
            EXPECT_FALSE(w->Document().HasAttribute(key, QStringLiteral("pchanged")));
        // Entry 1 is the newest. A pair is kept as one entry, its two paths joined by the
        // separator.
        EXPECT_EQ(w->RecentFiles()->ListItems(1), QStringLiteral("C:\\H2\\wincmd.ini") + RecentFilesSeparator +
                                                     QStringLiteral("C:\\H2\\wcx_ftp.ini"));
        // The new file names C:\Elsewhere as InstallDir. That counts only with the option on;
        // otherwise the path from the start stays.
        EXPECT_EQ(CurrentCommanderPath, follow ? QStringLiteral("C:\\Elsewhere") : QStringLiteral("C:\\TC"));
        EXPECT_TRUE(w->windowTitle().contains(QStringLiteral("C:\\H2\\wcx_ftp.ini")));
        stop();
    }
}

TEST_F(TamrelViews, FileOpenTakesThePairTheDialogNames)
{
    put(QStringLiteral("H2\\wincmd.ini"), "[Configuration]\r\nResolutionSpecific=0\r\n[Layout]\r\nB=1\r\n");
    put(QStringLiteral("H2\\wcx_ftp.ini"), "[General]\r\n");
    startSmall();
    tamrel::frmMain* w = window();
    ScriptedResponder script;
    // Cancelled: the pair stays.
    script.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& shown) {
        auto& dialog = static_cast<tamrel::frmSelectIniFile&>(shown);
        // The dialog opens with the current pair filled in, so cancelling or confirming it
        // unchanged has no surprise.
        EXPECT_EQ(dialog.cboWincmd->currentText(), QStringLiteral("C:\\H\\wincmd.ini"));
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Open"));
        dialog.cmdCancel_Click();
    });
    w->mnuFileOpen->trigger();
    EXPECT_EQ(WincmdIni, QStringLiteral("C:\\H\\wincmd.ini"));
    script.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& shown) {
        auto& dialog = static_cast<tamrel::frmSelectIniFile&>(shown);
        // Puts the paths into the edit fields as if typed; cmdOK_Click() then checks them and
        // closes the dialog.
        dialog.cboWincmd->setEditText(QStringLiteral("C:\\H2\\wincmd.ini"));
        dialog.cboWcxftp->setEditText(QStringLiteral("C:\\H2\\wcx_ftp.ini"));
        dialog.cmdOK_Click();
    });
    w->mnuFileOpen->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(WincmdIni, QStringLiteral("C:\\H2\\wincmd.ini"));
    EXPECT_EQ(tamrel::WcxftpIni, QStringLiteral("C:\\H2\\wcx_ftp.ini"));
    // The views are rebuilt for the new pair, so the category is selected again before the rows
    // are read.
    showCategory(QStringLiteral("Keys"));
    EXPECT_EQ(rows(), (QStringList{"..", "Sub", "Empty", "Deep", "Alpha", "B", "Cx", "F"}));
    EXPECT_EQ(row(QStringLiteral("B"))->subItem(1), QStringLiteral("1")); // read from the new file
    EXPECT_EQ(w->RecentFiles()->ListItems(1),
              QStringLiteral("C:\\H2\\wincmd.ini") + RecentFilesSeparator + QStringLiteral("C:\\H2\\wcx_ftp.ini"));
}

TEST_F(TamrelViews, AFileOfAnotherKindNeverBecomesTheSettingsFile)
{
    // A well-formed INI file, but with the contents of a button bar, so it can only be told from a
    // settings file by what is in it.
    const QByteArray bar = "[Buttonbar]\r\nButtoncount=1\r\nbutton1=notepad.exe\r\n";
    const QString wrong = put(QStringLiteral("Bars\\wrong.bar"), bar);
    startSmall();
    tamrel::frmMain* w = window();
    const QString refused = wrong + QStringLiteral("\r\n\r\nis not a settings file of Total Commander");
    ScriptedResponder script;
    // The open dialog.
    script.expectDialog(QStringLiteral("frmSelectIniFile"), [&](QDialog& shown) {
        auto& dialog = static_cast<tamrel::frmSelectIniFile&>(shown);
        // Only the first path is replaced; the second keeps the valid file it was opened with, so
        // the refusal can only be due to the first.
        dialog.cboWincmd->setEditText(wrong);
        dialog.cmdOK_Click();
    });
    script.expectMessage(refused, Answer::OK);
    w->mnuFileOpen->trigger();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(WincmdIni, QStringLiteral("C:\\H\\wincmd.ini"));
    // A recent pair naming it.
    w->RecentFiles()->AddFile(wrong + RecentFilesSeparator + QStringLiteral("C:\\H\\wcx_ftp.ini"));
    // The list of recent files goes round the dialog, so the same check has to take effect on this
    // way too.
    script.expectMessage(refused, Answer::OK);
    w->mnuFileRecentFiles_Click(1);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(WincmdIni, QStringLiteral("C:\\H\\wincmd.ini"));
    // Nothing in the window changed: a save writes the open pair, never the bar.
    EXPECT_FALSE(w->HostFilesChanged());
    // Compared byte for byte: being refused must not leave anything written in the file.
    EXPECT_EQ(sandbox.readFile(QStringLiteral("c/Bars/wrong.bar")), bar);
}

TEST_F(TamrelViews, TheExportPairMayBeNewAndACancelGivesNoPath)
{
    startSmall();
    tamrel::frmMain* w = window();
    ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& shown) {
        auto& dialog = static_cast<tamrel::frmSelectIniFile&>(shown);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Export"));
        // The flag is static, so it holds the mode of the latest call. The import further down
        // must therefore switch it off again.
        EXPECT_TRUE(tamrel::frmSelectIniFile::mblnExport);
        // No file was put at this path, and the export accepts it all the same. The spaces around
        // it must be gone in the result.
        dialog.cboWincmd->setEditText(QStringLiteral(" C:\\New\\wincmd.ini "));
        dialog.cmdOK_Click();
    });
    const tamrel::IniFilePair chosen = w->SelectIniFilePair(QString(), QString(), 1604, true);
    EXPECT_TRUE(chosen.blnOK);
    EXPECT_EQ(chosen.strWincmd, QStringLiteral("C:\\New\\wincmd.ini"));
    script.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& shown) {
        auto& dialog = static_cast<tamrel::frmSelectIniFile&>(shown);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import"));
        EXPECT_FALSE(tamrel::frmSelectIniFile::mblnExport);
        dialog.cmdCancel_Click();
    });
    const tamrel::IniFilePair cancelled = w->SelectIniFilePair(QStringLiteral("C:\\H\\wincmd.ini"), QString(), 1603, false);
    EXPECT_FALSE(cancelled.blnOK);
    // A caller gets no path after a cancel, not even the one it passed in as the proposal.
    EXPECT_TRUE(cancelled.strWincmd.isEmpty());
    EXPECT_EQ(script.pending(), 0);
}

// ---- Icon sets ----------------------------------------------------------------------------

QByteArray Png(int side, QColor colour)
{
    // A square of one solid colour, so that a single pixel is enough to recognise the picture
    // later.
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer writes into bytes and has to be open before the image can be saved to it.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QRgb Centre(const QPixmap& picture)
{
    const QImage image = picture.toImage();
    // For a picture 16 wide and high this reads the pixel at 8, 8, away from edges that scaling or
    // transparency might change. The picture must not be null, as it would have no pixel to read.
    return image.pixel(image.width() / 2, image.height() / 2);
}

TEST_F(TamrelViews, IconSetsFromTheBuiltInOrTheUserSet)
{
    put(QStringLiteral("Icons\\red.png"), Png(16, Qt::red));
    put(QStringLiteral("Icons\\blue.png"), Png(16, Qt::blue));
    // Of the user's three icons two can be loaded. Icon5 names a file that does not exist, and its
    // slot must fall back to the built-in picture.
    const QByteArray icons = "Icon3=C:\\Icons\\red.png\r\nIcon5=C:\\Icons\\gone.png\r\nIcon13=C:\\Icons\\blue.png\r\n";
    for (const bool builtIn : {true, false}) {
        SCOPED_TRACE(builtIn);
        startSmall(icons + (builtIn ? "UseDefaultIcons=1\r\n" : "UseDefaultIcons=0\r\n"));
        tamrel::frmMain* w = window();
        const platform::ui::ImageList* defaults = w->ctlIcons1->ilsDefaultIcons;
        // The built-in set is the measure for the comparisons below, so it has to be complete
        // before a picture is read from it.
        ASSERT_EQ(defaults->count(), 13);
        for (int slot = 1; slot <= 13; ++slot)
            EXPECT_FALSE(defaults->picture(slot).isNull()) << slot;
        // The list takes "3,5,13,12,10,8,11,9,7", the tree "1,3,4,2,7,5,6".
        ASSERT_EQ(w->ilsListView->count(), 9);
        ASSERT_EQ(w->ilsTreeView->count(), 7);
        // Maps the place in the list's images to the icon slot: the third entry is 13, so image 3
        // of the list is the blue one when the user's set is on.
        const int listSlots[9] = {3, 5, 13, 12, 10, 8, 11, 9, 7};
        for (int i = 0; i < 9; ++i) {
            const int slot = listSlots[i];
            // Slot 5 is left out on purpose: its file is missing, so the built-in picture is
            // expected there in both rounds.
            const bool user = !builtIn && (slot == 3 || slot == 13);
            const QRgb expected = user ? (slot == 3 ? QColor(Qt::red).rgb() : QColor(Qt::blue).rgb()) : Centre(defaults->picture(slot));
            EXPECT_EQ(Centre(w->ilsListView->picture(i + 1)), expected) << "list image " << i + 1;
        }
        const int treeSlots[7] = {1, 3, 4, 2, 7, 5, 6};
        for (int i = 0; i < 7; ++i) {
            // This loop compares with the built-in pictures only, so the place fed by slot 3 is
            // passed over when the user's icon stands there.
            if (treeSlots[i] != 3 || builtIn) {
                EXPECT_EQ(Centre(w->ilsTreeView->picture(i + 1)), Centre(defaults->picture(treeSlots[i])))
                    << "tree image " << i + 1;
            }
        }
        stop();
    }
}

TEST_F(TamrelViews, ChoosingAnIconChecksItsSize)
{
    put(QStringLiteral("Icons\\small.png"), Png(16, Qt::green));
    put(QStringLiteral("Icons\\big.png"), Png(32, Qt::green));
    put(QStringLiteral("Icons\\text.png"), "no picture");
    // The user's set has to be in use, or the icon chosen below would not show in the main window.
    startSmall("UseDefaultIcons=0\r\n");
    tamrel::ctlIcons* icons = window()->ctlIcons1;
    ScriptedResponder script;
    // For each choice the open dialog is answered first and then the refusal: the 32 pixel picture
    // is too big, and the text file is not a picture in spite of its ending.
    script.expectOpen(QStringLiteral("C:\\Icons\\big.png"));
    script.expectMessage(QStringLiteral("Too big picture, Please select another one."), Answer::OK);
    icons->Toolbar1_ButtonClick(4);
    script.expectOpen(QStringLiteral("C:\\Icons\\text.png"));
    script.expectMessage(QStringLiteral("Invalid icon, try another one."), Answer::OK);
    icons->Toolbar1_ButtonClick(4);
    // Neither refusal may leave a trace: no change is noted and no Icon4 entry is stored.
    EXPECT_FALSE(icons->IconsChanged);
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("Icon4")), kMarker);

    script.expectOpen(QStringLiteral("C:\\Icons\\small.png"));
    icons->Toolbar1_ButtonClick(4);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(icons->IconsChanged);
    // The path is in the settings right after the choice, without waiting for the window to close.
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("Icon4")), QStringLiteral("C:\\Icons\\small.png"));
    // The button shows it at once.
    const platform::ui::Button button = icons->Toolbar1->button(4);
    EXPECT_EQ(Centre(icons->Toolbar1->imageList()->picture(button->image())), QColor(Qt::green).rgb());
    // The main window takes it when it applies the sets again.
    window()->ApplyIconSets(true);
    // The tree takes its images from the slots 1, 3, 4 and so on, so slot 4 is its third picture.
    EXPECT_EQ(Centre(window()->ilsTreeView->picture(3)), QColor(Qt::green).rgb());
}

} // namespace
