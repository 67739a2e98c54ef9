/*
 * Drives two dialogs, one that defines a data key and one that asks for a key name, and checks
 * what their fields offer, when OK is enabled and what the caller gets back. The fixture shows an
 * owner window before each test, and the dialogs open on it. Modal tests queue a callback on a
 * ScriptedResponder first and then open the dialog, so the callback does the typing and closing
 * while the modal call runs. The store test loads a document, fills the dialog from a
 * KeyDefinition and writes the dialog's fields back to the same key element.
 */
#include "tamrel/frmKeyDialogs.h"

#include "common/cProfile.h"
#include "platform/ui/testing/scripted_responder.h"
#include "tamrel/tests/TamrelTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace tamrel {
namespace {

using platform::ui::ScriptedResponder;

// Reads the entries of the list in order and leaves the edit text out, so text typed into an
// editable box does not count as an entry.
QStringList Lines(const QComboBox* box)
{
    QStringList lines;
    for (int i = 0; i < box->count(); ++i)
        lines << box->itemText(i);
    return lines;
}

class KeyDialogs : public test::TamrelTest {
protected:
    void SetUp() override
    {
        TamrelTest::SetUp();
        DescriptionTabWidth = 4;
        owner = std::make_unique<QWidget>();
        program.mainWindow = owner.get();
        // The key name test measures the dialog's position from this window's frame, so the window
        // is placed and shown before any dialog opens.
        owner->setGeometry(100, 80, 800, 600);
        owner->show();
    }
    void TearDown() override
    {
        // The window goes before the base fixture is torn down, the reverse of the order in SetUp.
        owner.reset();
        TamrelTest::TearDown();
    }

    std::unique_ptr<QWidget> owner;
};

TEST_F(KeyDialogs, ANewDefinitionStartsFromTheDefaultsAndSuggestsTheFilesSections)
{
    // Split at its commas the value has six parts, four of them empty, and just One and Two may
    // reach the section box.
    ASSERT_TRUE(ProgramProfile()
                    .WriteValue(QStringLiteral("Tamrel"), QStringLiteral("AddNewDataKeyWcxftpSections"),
                                QStringLiteral(",,One,,Two,"), SuiteSettingsFile)
                    .has_value());
    frmAddNewDataKey frm(owner.get());
    frm.Init(530);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Add new data key"));
    EXPECT_EQ(frm.cmdOK->text(), QStringLiteral("OK (F2)"));
    EXPECT_EQ(frm.lblName->text(), QStringLiteral("&Name"));
    EXPECT_EQ(frm.txtDefault->text(), QStringLiteral("0"));
    EXPECT_EQ(frm.cmbFile->currentText(), QStringLiteral("Wincmd.ini"));
    EXPECT_EQ(Lines(frm.cmbSection),
              QStringList({"Configuration", "Layout", "Packer", "Lister", "Colors", "ButtonBar", "Confirmation",
                           "DriveHints", "Tabstops", "[%Screen_Resolution%]"}));
    EXPECT_EQ(frm.cmbSection->currentText(), QStringLiteral("Configuration"));
    EXPECT_EQ(frm.cmbAdvanced->currentText(), QStringLiteral("Yes"));
    EXPECT_EQ(frm.cmbDialog->count(), DialogKindCount);
    EXPECT_EQ(frm.cmbDialog->currentText(), QStringLiteral("(None)"));
    // The box shows a caption, not the word that is stored: choosing this same index 7 writes
    // "Dialogs List" to the key in the store test.
    EXPECT_EQ(frm.cmbDialog->itemText(7), QStringLiteral("Choose from dialogs list"));

    // Another file: its suggestions, the empty parts left out, the first one taken.
    frm.cmbSection->setEditText(QStringLiteral("Typed"));
    // A change of file refills the section box and takes its first entry, so even the text "Typed"
    // gives way to "One".
    frm.cmbFile->setCurrentIndex(1);
    EXPECT_EQ(Lines(frm.cmbSection), QStringList({"One", "Two"}));
    EXPECT_EQ(frm.cmbSection->currentText(), QStringLiteral("One"));
    frm.cmbFile->setCurrentIndex(0);
    frm.cmbFile->setCurrentIndex(1);
    ASSERT_TRUE(ProgramProfile()
                    .WriteValue(QStringLiteral("Tamrel"), QStringLiteral("AddNewDataKeyWcxftpSections"), QString(),
                                SuiteSettingsFile)
                    .has_value());
    // The key is taken out altogether, so the next read finds no value and the box falls back to
    // the single section General.
    ASSERT_TRUE(platform::profile::deleteKey(QStringLiteral("Tamrel"), QStringLiteral("AddNewDataKeyWcxftpSections"),
                                             SuiteSettingsFile)
                    .has_value());
    // Choosing the index that is already current sends no change signal in Qt, so the test goes to
    // file 0 and back to make the dialog read the setting again.
    frm.cmbFile->setCurrentIndex(0);
    frm.cmbFile->setCurrentIndex(1);
    EXPECT_EQ(Lines(frm.cmbSection), QStringList({"General"}));
}

TEST_F(KeyDialogs, OKNeedsNameSectionDefaultDescriptionAndAFile)
{
    frmAddNewDataKey frm(owner.get());
    frm.Init(530);
    // Init has already filled the file, the section and the default, so the name and the
    // description are what is missing here.
    EXPECT_FALSE(frm.cmdOK->isEnabled());
    frm.txtName->setText(QStringLiteral("Key"));
    EXPECT_FALSE(frm.cmdOK->isEnabled());
    frm.txtDescription->setPlainText(QStringLiteral("What it does"));
    EXPECT_TRUE(frm.cmdOK->isEnabled());
    // change breaks one requirement and undo restores it, so each case starts from a complete form
    // and leaves a complete one for the next.
    struct Case {
        const char* what;
        std::function<void()> change, undo;
    };
    const Case cases[] = {
        {"name", [&] { frm.txtName->clear(); }, [&] { frm.txtName->setText(QStringLiteral("Key")); }},
        {"section", [&] { frm.cmbSection->setEditText(QString()); },
         [&] { frm.cmbSection->setEditText(QStringLiteral("S")); }},
        {"default", [&] { frm.txtDefault->clear(); }, [&] { frm.txtDefault->setText(QStringLiteral("1")); }},
        {"description", [&] { frm.txtDescription->clear(); },
         [&] { frm.txtDescription->setPlainText(QStringLiteral("d")); }},
        {"file", [&] { frm.cmbFile->setCurrentIndex(-1); },
         [&] {
             // The file comes first because choosing it refills the section box; in the other
             // order the typed S would be replaced.
             frm.cmbFile->setCurrentIndex(0);
             frm.cmbSection->setEditText(QStringLiteral("S"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        EXPECT_FALSE(frm.cmdOK->isEnabled());
        c.undo();
        EXPECT_TRUE(frm.cmdOK->isEnabled());
    }
    frm.txtVersion->clear(); // the version is not required
    EXPECT_TRUE(frm.cmdOK->isEnabled());
}

TEST_F(KeyDialogs, TheDescriptionBoxTakesEnterAndConfirmsWithF2OrCtrlEnter)
{
    ScriptedResponder script;
    // Queued before showModal, which returns after the dialog has closed, so all of this runs
    // inside that call. The cast relies on the expected name belonging to the form opened below.
    script.expectDialog(QStringLiteral("frmAddNewDataKey"), [](QDialog& shown) {
        auto& frm = static_cast<frmAddNewDataKey&>(shown);
        frm.txtName->setText(QStringLiteral("Key"));
        frm.txtDescription->setFocus();
        // Lets the pending focus events run, so that the state of OK is read with the description
        // box focused.
        QApplication::processEvents();
        EXPECT_FALSE(frm.cmdOK->isDefault());
        QTest::keyClick(frm.txtDescription, Qt::Key_F2); // the description is still empty
        EXPECT_TRUE(frm.isVisible());
        QTest::keyClicks(frm.txtDescription, QStringLiteral("one"));
        QTest::keyClick(frm.txtDescription, Qt::Key_Return);
        QTest::keyClicks(frm.txtDescription, QStringLiteral("two"));
        EXPECT_TRUE(frm.isVisible());
        EXPECT_EQ(frm.txtDescription->toPlainText(), QStringLiteral("one\ntwo"));
        QTest::keyClick(frm.txtDescription, Qt::Key_Return, Qt::ControlModifier);
        EXPECT_FALSE(frm.isVisible());
    });
    frmAddNewDataKey frm(owner.get());
    frm.Init(530);
    // The form is a local object that outlives the modal call, so its fields can still be read
    // once it is closed.
    EXPECT_EQ(platform::ui::showModal(&frm), int(QDialog::Accepted));
    EXPECT_EQ(frm.txtName->text(), QStringLiteral("Key"));
    EXPECT_EQ(frm.txtDescription->toPlainText(), QStringLiteral("one\ntwo"));
    // Nothing pending means the dialog really opened; otherwise the checks inside the callback
    // could be skipped without a failure.
    EXPECT_EQ(script.pending(), 0);

    // F2 too; Cancel, Esc and the close box empty the name.
    const std::function<void(frmAddNewDataKey&)> ways[] = {
        [](frmAddNewDataKey& f) { QTest::keyClick(f.txtDescription, Qt::Key_F2); },
        [](frmAddNewDataKey& f) { f.cmdCancel->click(); },
        [](frmAddNewDataKey& f) { QTest::keyClick(f.txtName, Qt::Key_Escape); },
        [](frmAddNewDataKey& f) { f.close(); },
    };
    for (std::size_t i = 0; i < std::size(ways); ++i) {
        SCOPED_TRACE(i);
        ScriptedResponder again;
        again.expectDialog(QStringLiteral("frmAddNewDataKey"), [&](QDialog& shown) {
            auto& f = static_cast<frmAddNewDataKey&>(shown);
            // Complete, but nothing changed since it became active.
            EXPECT_FALSE(f.cmdOK->isEnabled());
            // Any change turns OK on, and the first way needs that: F2 does nothing while OK is
            // off, as the empty description showed above.
            f.txtDescription->setPlainText(QStringLiteral("changed"));
            ways[i](f);
            EXPECT_FALSE(f.isVisible());
        });
        (void)platform::ui::showModal(&frm);
        // i is 0 for F2 alone, so the name must survive there and be empty for the three ways of
        // cancelling.
        EXPECT_EQ(frm.txtName->text().isEmpty(), i > 0);
        // The same form is shown again in the next pass, and without a name it would not be
        // complete.
        frm.txtName->setText(QStringLiteral("Key"));
    }
}

class KeyDefinitionStore : public KeyDialogs {
protected:
    test::FakeWindow window;
    // Must stay below window: members are built in the order they are declared, and this one takes
    // window in its initializer.
    DataDocument document{window};
};

TEST_F(KeyDefinitionStore, AChangedKeyLosesWhatTheDialogNoLongerSays)
{
    const QByteArray file = "<?xml version=\"1.0\"?>\r\n<orvane_tc_editors_data_file>\r\n"
                            " <main_category title=\"M\"><category title=\"C\">"
                            "<key name=\"Old\" file=\"Wcx_ftp.ini\" section=\"General\" default=\"5\" advanced=\"yes\""
                            " dialog=\"bits sum\" version=\"7.0\"/></category></main_category>\r\n"
                            "</orvane_tc_editors_data_file>\r\n";
    ASSERT_TRUE(document.LoadDataFile(put(QStringLiteral("Data\\k.vorq"), file)));
    ASSERT_EQ(document.KeyElements().size(), 1u);
    // A pugixml node is a handle into the document's tree, so the calls below change the very
    // element that the checks read back.
    pugi::xml_node key = document.KeyElements().front();

    frmAddNewDataKey frm(owner.get());
    frm.Init(529);
    KeyDefinition old;
    old.Name = document.GetAttributeValue(key, QStringLiteral("name"));
    old.File = QStringLiteral("WCX_FTP.INI");
    old.Section = QStringLiteral("General");
    old.Version = QStringLiteral("7.0");
    old.Default = QStringLiteral("5");
    old.Advanced = QStringLiteral("yes");
    old.Dialog = QStringLiteral("bits sum");
    old.Description = QStringLiteral("d");
    frm.PreFill(old);
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Modify data key"));
    // WCX_FTP.INI is matched without regard to case, and the store below writes the list's own
    // spelling, Wcx_ftp.ini.
    EXPECT_EQ(frm.cmbFile->currentIndex(), 1);
    EXPECT_EQ(frm.cmbSection->currentText(), QStringLiteral("General"));
    EXPECT_EQ(frm.cmbAdvanced->currentIndex(), 0);
    EXPECT_EQ(frm.cmbDialog->currentIndex(), 5);
    // The cursor stands at the end of the name: "Old" has three characters.
    EXPECT_EQ(frm.txtName->cursorPosition(), 3);

    frm.txtName->setText(QStringLiteral("New"));
    frm.cmbAdvanced->setCurrentIndex(1);
    frm.cmbDialog->setCurrentIndex(0);
    frm.txtVersion->setText(QStringLiteral("   "));
    // Removing and then storing must leave nothing behind that the dialog has dropped; the order
    // is the same for the second round below.
    RemoveKeyDefinition(document, key);
    StoreKeyDefinition(document, key, frm);
    auto attr = [&](const char* name) { return document.GetAttributeValue(key, QString::fromLatin1(name)); };
    EXPECT_EQ(attr("name"), QStringLiteral("New"));
    EXPECT_EQ(attr("file"), QStringLiteral("Wcx_ftp.ini"));
    EXPECT_EQ(attr("section"), QStringLiteral("General"));
    EXPECT_EQ(attr("default"), QStringLiteral("5"));
    // Advanced at index 1, the dialog kind (None) and a version of three blanks all count as
    // nothing said, so the attributes are absent, not empty.
    for (const char* gone : {"advanced", "dialog", "version"})
        EXPECT_FALSE(document.HasAttribute(key, QString::fromLatin1(gone))) << gone;

    // Kept as typed: a version with blanks around it, the kinds' words.
    frm.cmbAdvanced->setCurrentIndex(0);
    frm.cmbDialog->setCurrentIndex(7);
    frm.txtVersion->setText(QStringLiteral(" 8.5 "));
    RemoveKeyDefinition(document, key);
    StoreKeyDefinition(document, key, frm);
    EXPECT_EQ(attr("advanced"), QStringLiteral("Yes"));
    EXPECT_EQ(attr("dialog"), QStringLiteral("Dialogs List"));
    EXPECT_EQ(attr("version"), QStringLiteral(" 8.5 "));

    // A file of neither name chooses none.
    old.File = QStringLiteral("other.ini");
    frm.PreFill(old);
    // The unknown name is neither added to the list nor replaced by a default; -1 is Qt's index
    // for no choice, and without a file OK stays off.
    EXPECT_EQ(frm.cmbFile->currentIndex(), -1);
    EXPECT_FALSE(frm.cmdOK->isEnabled());
}

TEST_F(KeyDialogs, TheKeyNameDialogAsksForANewNameOrARename)
{
    ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmAddNewIniKey"), [this](QDialog& shown) {
        auto& frm = static_cast<frmAddNewIniKey&>(shown);
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("New Key"));
        EXPECT_EQ(frm.Label1->text(), QStringLiteral("Key &name:"));
        // The offset is in twips, 1440 to the inch: at 96 dots per inch a pixel is 15 twips, so
        // 1400 and 1800 come to about 93 pixels right and 120 down from the corner of the owner's
        // frame.
        EXPECT_EQ(frm.pos(), owner->frameGeometry().topLeft() + QPoint(platform::ui::twipsToPixelsX(1400),
                                                                         platform::ui::twipsToPixelsY(1800)));
        EXPECT_TRUE(frm.Text1->text().isEmpty());
        EXPECT_FALSE(frm.cmdOK->isEnabled());
        // Two blanks are enough to turn OK on, since the field is tested for being empty and not
        // for being blank.
        QTest::keyClicks(frm.Text1, QStringLiteral("  "));
        EXPECT_TRUE(frm.cmdOK->isEnabled());
        frm.cmdOK->click();
    });
    EXPECT_EQ(AskNewKeyName(owner.get()), QStringLiteral("  ")); // as typed, blanks too

    script.expectDialog(QStringLiteral("frmAddNewIniKey"), [](QDialog& shown) {
        auto& frm = static_cast<frmAddNewIniKey&>(shown);
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Rename"));
        // The old name starts out selected, so the keys typed next replace it and the answer is
        // "Fresh", not "OldNameFresh".
        EXPECT_EQ(frm.Text1->selectedText(), QStringLiteral("OldName"));
        QTest::keyClicks(frm.Text1, QStringLiteral("Fresh"));
        QTest::keyClick(frm.Text1, Qt::Key_Return);
    });
    EXPECT_EQ(AskKeyRename(owner.get(), QStringLiteral("OldName")), QStringLiteral("Fresh"));

    // Four ways to end without a rename: a name that differs from the old one in case alone,
    // confirmed with OK, and a different name dropped by Cancel, Esc or the close box.
    const std::function<void(frmAddNewIniKey&)> nothing[] = {
        [](frmAddNewIniKey& frm) { frm.Text1->setText(QStringLiteral("OLDNAME")); frm.cmdOK->click(); },
        [](frmAddNewIniKey& frm) { frm.Text1->setText(QStringLiteral("Other")); frm.cmdCancel->click(); },
        [](frmAddNewIniKey& frm) { frm.Text1->setText(QStringLiteral("Other")); QTest::keyClick(frm.Text1, Qt::Key_Escape); },
        [](frmAddNewIniKey& frm) { frm.Text1->setText(QStringLiteral("Other")); frm.close(); },
    };
    for (const auto& act : nothing) {
        script.expectDialog(QStringLiteral("frmAddNewIniKey"), [&](QDialog& shown) { act(static_cast<frmAddNewIniKey&>(shown)); });
        // An unchanged name and a cancelled dialog both come back as an empty string, so a caller
        // cannot tell them apart and has nothing to rename in either case.
        EXPECT_TRUE(AskKeyRename(owner.get(), QStringLiteral("OldName")).isEmpty());
    }
    // One responder served six dialogs in turn: the new name, the rename and the four without a
    // result.
    EXPECT_EQ(script.pending(), 0);
}

} // namespace
} // namespace tamrel
