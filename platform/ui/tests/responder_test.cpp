/*
 * Checks the dialog functions with scripted answers in place of a user, and the set-up of the real
 * file and folder dialogs. A ScriptedResponder is the current responder() while it lives;
 * expectations are queued, and a call such as msgBox or showSave takes the next one and returns
 * its answer. A call that does not fit, or an expectation left when the script is destroyed,
 * becomes a non-fatal test failure, which the tests here catch and compare by text. The set-up
 * tests need no script: they prepare a QFileDialog over a sandbox folder mapped as drive D and
 * read its state without showing it.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include "platform/ui/responder.h"
#include "platform/ui/testing/scripted_responder.h"
#include "platform/ui/tests/qt_print.h"
#include "testsupport/sandbox.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

using namespace platform::ui;

TEST(Responder, ScriptedAnswersReachTheCallerInOrder)
{
    // The title outlives this test's objects, so the last line clears it for the tests that
    // follow. A message box called without a title takes it, as the check on m.title shows.
    setProgramTitle("Drusk");
    ScriptedResponder script;
    // The scripted text may be just the beginning of the shown one: "Save changes to" answers
    // "Save changes to C:\x.mnu?". An empty optional scripts a cancelled dialog, whose result
    // comes back with accepted false.
    script.expectMessage("Save changes to", Answer::No)
        .expectInput("New name", QString("Tools"))
        .expectInput("Another", std::nullopt)
        .expectSave(QString("Z:\\tmp\\menu.mnu"))
        .expectOpen(std::nullopt)
        .expectColor(QColor(1, 2, 3))
        .expectFont(FontSpec{"DejaVu Sans", 10, true})
        .expectFolder(QString("Z:\\tmp"));

    // Buttons + icon + default button as one number, the way the programs pass them.
    EXPECT_EQ(msgBox("Save changes to C:\\x.mnu?", 3 + 32 + 256), Answer::No);
    const InputResult named = inputBox("New name:", {}, "Menu");
    EXPECT_TRUE(named.accepted);
    EXPECT_EQ(named.text, "Tools");
    EXPECT_FALSE(inputBox("Another").accepted);
    FileRequest save;
    save.filter = "Menu files (*.mnu)|*.mnu|All files|*.*";
    save.filterIndex = 2;
    const FileResult saved = showSave(save);
    EXPECT_TRUE(saved.accepted);
    EXPECT_EQ(saved.fileName, "Z:\\tmp\\menu.mnu");
    EXPECT_FALSE(showOpen({}).accepted);
    EXPECT_EQ(showColor({}).color, QColor(1, 2, 3));
    const FontResult font = showFont({});
    EXPECT_TRUE(font.font.bold);
    EXPECT_EQ(font.font.name, "DejaVu Sans");
    EXPECT_EQ(browseForFolder({}).folder, "Z:\\tmp");
    // All eight expectations have been used up, one for each call above.
    EXPECT_EQ(script.pending(), 0);

    // Stops the test if nothing was recorded, since the next line indexes the list.
    ASSERT_EQ(script.messages().size(), 1u);
    const MessageRequest& m = script.messages()[0];
    // The sum 3 + 32 + 256 is taken apart again: 3 gives the Yes, No and Cancel buttons, 32 the
    // question icon and 256 the second button as default, counted from one.
    EXPECT_EQ(m.buttons, Buttons::YesNoCancel);
    EXPECT_EQ(m.icon, MessageIcon::Question);
    EXPECT_EQ(m.defaultButton, 2);
    EXPECT_EQ(m.title, "Drusk");
    EXPECT_EQ(script.inputs()[0].defaultText, "Menu");
    // Save and open requests share one list in the order of the calls, so the first entry is the
    // save.
    ASSERT_EQ(script.files().size(), 2u);
    EXPECT_EQ(script.files()[0].kind, FileRequest::Save);
    EXPECT_EQ(script.files()[0].filterIndex, 2);
    setProgramTitle({});
}

// Without a fitting expectation the caller still gets an answer, so the code under test runs on:
// Cancel where there is such a button, otherwise No or Abort, and OK where it is the only one.
TEST(Responder, AnUnexpectedDialogFailsTheTestWithItsTextAndGetsTheCancelLikeAnswer)
{
    struct Case {
        Buttons buttons;
        Answer expected;
    };
    const Case cases[] = {
        {Buttons::OK, Answer::OK},           {Buttons::OKCancel, Answer::Cancel},
        {Buttons::YesNo, Answer::No},        {Buttons::YesNoCancel, Answer::Cancel},
        {Buttons::RetryCancel, Answer::Cancel}, {Buttons::AbortRetryIgnore, Answer::Abort},
    };
    for (const Case& c : cases) {
        ScriptedResponder script;
        // Starts as Yes, which no case expects, so a call that assigned nothing would show up
        // below.
        Answer got = Answer::Yes;
        EXPECT_NONFATAL_FAILURE(got = msgBox("The disk is full", c.buttons), "The disk is full");
        EXPECT_EQ(got, c.expected) << int(c.buttons);
    }

    // Out of order: the script wanted a message, a save dialog came.
    ScriptedResponder script;
    // This one expectation stays queued through both wrong calls: a mismatch is reported but does
    // not use it up, and the last call still receives its OK.
    script.expectMessage("Saved", Answer::OK);
    FileRequest r;
    r.title = "Export to";
    // The macro wants exactly one failure. If the save came back accepted, the inner check would
    // add a second and the outer one would fail.
    EXPECT_NONFATAL_FAILURE(EXPECT_FALSE(showSave(r).accepted), "unexpected save dialog: \"Export to\"");
    EXPECT_NONFATAL_FAILURE(msgBox("Something else"), "the script expected message box \"Saved\"");
    EXPECT_EQ(msgBox("Saved to x"), Answer::OK);
}

TEST(Responder, ExpectationsLeftOverAndAnswersWithoutTheirButtonFail)
{
    // The inner braces matter: the leftover is reported by the script's destructor, which must run
    // inside the macro's statement to be caught.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedResponder script;
            script.expectMessage("Replace the file?", Answer::Yes);
        },
        "\"Replace the file?\" never came");
    // The text fits here, but a box with only an OK button cannot be answered with Yes.
    EXPECT_NONFATAL_FAILURE(
        {
            ScriptedResponder script;
            script.expectMessage("Done", Answer::Yes);
            msgBox("Done", Buttons::OK);
        },
        "no button for the scripted answer");
}

// The program's own modal dialogs: the script acts in the shown dialog, and
// its result reaches the caller; one left open or not expected fails.
TEST(Responder, ScriptedModalDialogsAreDrivenInPlace)
{
    QDialog dialog;
    dialog.setObjectName("frmEditParam");
    auto* box = new QLineEdit(&dialog);
    ScriptedResponder script;
    // Both expectations name the same dialog and are taken in turn, so the first showing is
    // accepted and the second rejected. Each callback runs inside showModal, while the dialog is
    // visible, and has to end it itself.
    script
        .expectDialog("frmEditParam",
                      [&](QDialog& shown) {
                          EXPECT_EQ(&shown, &dialog);
                          EXPECT_TRUE(shown.isVisible());
                          box->setText("%P");
                          shown.accept();
                      })
        .expectDialog("frmEditParam", [](QDialog& shown) { shown.reject(); });
    EXPECT_EQ(showModal(&dialog), QDialog::Accepted);
    // The dialog belongs to the caller and outlives showModal, so what the script typed can still
    // be read.
    EXPECT_EQ(box->text(), "%P");
    EXPECT_EQ(showModal(&dialog), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());

    // This callback neither accepts nor rejects. showModal must then report the dialog and close
    // it, or the test would wait forever.
    script.expectDialog("frmEditParam", [](QDialog&) {});
    EXPECT_NONFATAL_FAILURE(showModal(&dialog), "\"frmEditParam\" is still open");
    EXPECT_FALSE(dialog.isVisible());
    // The queue is empty now: the dialog is reported as unexpected, and the caller sees a
    // rejection.
    EXPECT_NONFATAL_FAILURE(EXPECT_EQ(showModal(&dialog), QDialog::Rejected), "unexpected dialog: \"frmEditParam\"");
}

// Each script puts back the responder it found, so scripts can be nested as long as the inner one
// is destroyed first, which block scope ensures.
TEST(Responder, TheScriptIsInstalledOnlyWhileItLives)
{
    Responder* before = &responder();
    {
        ScriptedResponder outer;
        EXPECT_EQ(&responder(), &outer);
        {
            ScriptedResponder inner;
            EXPECT_EQ(&responder(), &inner);
        }
        EXPECT_EQ(&responder(), &outer);
    }
    EXPECT_EQ(&responder(), before);
}

TEST(Responder, FilterListsBecomeQtFilters)
{
    // The list alternates labels and patterns. A label that already ends in its pattern is not
    // given it twice, "Programs" gets "(*.exe *.com)" added, and "Broken", which has no pattern
    // after it, is dropped.
    EXPECT_EQ(qtFilters("Menu files (*.mnu)|*.mnu|Programs|*.exe;*.com|Broken"),
              (QStringList{"Menu files (*.mnu)", "Programs (*.exe *.com)"}));
    EXPECT_TRUE(qtFilters({}).isEmpty());
    // "*.*" is every file, as on Windows, also the editors' programs without a dot.
    // Qt splits the shown patterns at blanks only.
    EXPECT_EQ(qtFilters("All Files (*.*)|*.*|Programs (*.EXE;*.COM)|*.EXE;*.COM|Texts|*.txt;*.*|Lists (mine)|*.lst"),
              (QStringList{"All Files (*)", "Programs (*.EXE *.COM)", "Texts (*.txt *)", "Lists (mine) (*.lst)"}));
}

namespace {
using FolderDialog = orvane::test::SandboxTest;
using FileDialog = orvane::test::SandboxTest;
}

// The real folder dialog: folders only, the title shown, the start folder
// selected inside its parent (found ignoring case); a missing one opens
// without a selection.
TEST_F(FolderDialog, ShowsFoldersOnlyWithTheStartFolderSelected)
{
    // Writing the file creates the folders above it. The requests below spell them in lower case,
    // so "Tools" and "Sub" must be found ignoring case.
    sandbox.writeFile("d/Tools/Sub/.keep", {});
    sandbox.mapDrive('D', sandbox.path("d"));
    setProgramTitle("Drusk");

    QFileDialog dlg;
    setUpFolderDialog(dlg, {QStringLiteral("D:\\tools\\sub"), QStringLiteral("D:\\tools\\sub")});
    EXPECT_EQ(dlg.windowTitle(), "D:\\tools\\sub");
    EXPECT_EQ(dlg.fileMode(), QFileDialog::Directory);
    EXPECT_TRUE(dlg.testOption(QFileDialog::ShowDirsOnly));
    // Canonical paths on both sides keep a symbolic link in the sandbox's own path from making
    // equal folders look different.
    EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(sandbox.path("d/Tools")).canonicalPath());
    ASSERT_EQ(dlg.selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dlg.selectedFiles().constFirst()).fileName(), "Sub");

    QFileDialog missing;
    // With no title given, the program title set above is used.
    setUpFolderDialog(missing, {QString(), QStringLiteral("D:\\nowhere")});
    EXPECT_EQ(missing.windowTitle(), "Drusk");
    // Checks the names instead of an empty list, since Qt may report the current folder when
    // nothing is selected.
    for (const QString& f : missing.selectedFiles())
        EXPECT_FALSE(f.endsWith("nowhere")) << f.toStdString();
    setProgramTitle({});
}

// The real file dialog: a start folder and a file name given in another case
// than the file system's are found, so Open takes the offered name as it would
// on Windows; a name the folder does not hold stays as given.
TEST_F(FileDialog, FindsTheOfferedFolderAndNameIgnoringCase)
{
    sandbox.writeFile("d/Host/wcx_ftp.ini", "[General]\n");
    sandbox.mapDrive('D', sandbox.path("d"));

    FileRequest open;
    open.kind = FileRequest::Open;
    // Both the folder and the first letter of the file name differ in case from what was written
    // above.
    open.initialFolder = QStringLiteral("D:\\HOST");
    open.fileName = QStringLiteral("Wcx_ftp.ini");
    open.filter = QStringLiteral("Wcx_ftp.ini (*.ini)|*.ini");
    open.fileMustExist = true;
    QFileDialog dlg;
    setUpFileDialog(dlg, open);
    EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(QDir(dlg.directory()).canonicalPath(), QDir(sandbox.path("d/Host")).canonicalPath());
    ASSERT_EQ(dlg.selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(dlg.selectedFiles().constFirst()).fileName(), "wcx_ftp.ini");

    // A whole path is found the same way; a new name keeps its case.
    open.initialFolder.clear();
    // With the initial folder cleared, the folder has to come from the path in the file name.
    open.fileName = QStringLiteral("D:\\host\\WCX_FTP.INI");
    QFileDialog whole;
    setUpFileDialog(whole, open);
    ASSERT_EQ(whole.selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(whole.selectedFiles().constFirst()).fileName(), "wcx_ftp.ini");

    // No such file exists in the folder, so there is no stored spelling to take over and the
    // capital N must survive.
    FileRequest save;
    save.kind = FileRequest::Save;
    save.initialFolder = QStringLiteral("D:\\host");
    save.fileName = QStringLiteral("New.ini");
    QFileDialog fresh;
    setUpFileDialog(fresh, save);
    EXPECT_EQ(fresh.acceptMode(), QFileDialog::AcceptSave);
    ASSERT_EQ(fresh.selectedFiles().size(), 1);
    EXPECT_EQ(QFileInfo(fresh.selectedFiles().constFirst()).fileName(), "New.ini");
}
