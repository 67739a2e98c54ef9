/*
 * Opens the dialog that asks for a pair of settings files and plays the user in it. A test first
 * queues a callback on a ScriptedResponder, then calls ask(), which shows the dialog through
 * AskIniFilePair; the callback works the controls while the dialog is up, and the returned pair is
 * checked afterwards. The order matters, because ask() comes back only once the dialog has closed.
 * The language, the separator of the recent list and the dialog's static export flag are shared by
 * the whole program, so the fixture sets them before each test.
 */
#include "tamrel/shared/frmSelectIniFile.h"

#include "common/cCommonDialog.h"
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "common/tests/printers.h"
#include "platform/ui/testing/scripted_responder.h"
#include "testsupport/editor/SuiteSettingsTest.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

using orvane::test::SuiteSettingsTest;
using platform::ui::ScriptedResponder;
using tamrel::AskIniFilePair;
using tamrel::frmSelectIniFile;
using tamrel::IniFilePair;

// Reads the drop-down entries alone; the text in the edit field need not be one of them, so the
// tests check it separately.
QStringList Lines(const QComboBox* box)
{
    QStringList lines;
    for (int i = 0; i < box->count(); ++i)
        lines << box->itemText(i);
    return lines;
}

// One solid colour for each picture, so that two swapped pictures would fail the comparison.
QPixmap Filled(const QColor& colour)
{
    QPixmap picture(16, 16);
    picture.fill(colour);
    return picture;
}

class SelectIniFileTest : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        // Both globals are saved before the assignments below overwrite them; TearDown puts them
        // back.
        m_language = UseDefaultLanguage;
        m_separator = RecentFilesSeparator;
        UseDefaultLanguage = 1;
        // The entries of recent are written with this same separator, so the two must change
        // together.
        RecentFilesSeparator = QStringLiteral(" <> ");
        program.defaultStrings = {{1008, QStringLiteral("OK")},     {1009, QStringLiteral("Cancel")},
                                  {1603, QStringLiteral("Import")}, {1604, QStringLiteral("Export")},
                                  {1605, QStringLiteral("Open")}};
        owner = std::make_unique<QWidget>();
        program.mainWindow = owner.get();
        owner->show();
        // The flag is static and outlives the dialog that set it; without this line a test could
        // start with the value left by the one before.
        frmSelectIniFile::mblnExport = false;
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the window goes while the test's settings still hold, then the
        // globals return, then the base class cleans up.
        owner.reset();
        UseDefaultLanguage = m_language;
        RecentFilesSeparator = m_separator;
        SuiteSettingsTest::TearDown();
    }

    // Leaving exporting empty keeps the static flag as it stands, which the browsing test relies
    // on. With no check given, OK closes the dialog without a refusal.
    IniFilePair ask(const QString& wincmd, const QString& wcxftp, int caption, std::optional<bool> exporting,
                    frmSelectIniFile::PairCheck check = {})
    {
        return AskIniFilePair(owner.get(), recent, Filled(Qt::red), Filled(Qt::blue), wincmd, wcxftp, caption,
                              exporting, std::move(check));
    }

    std::unique_ptr<QWidget> owner;
    // A pair in one folder, a path alone and a pair on two drives: three main files but only two
    // FTP files.
    QStringList recent{QStringLiteral("C:\\A\\wincmd.ini <> C:\\A\\wcx_ftp.ini"), QStringLiteral("C:\\B\\wincmd.ini"),
                       QStringLiteral("C:\\C\\wincmd.ini <> D:\\ftp.ini")};
    ScriptedResponder script;

private:
    int m_language = 0;
    QString m_separator;
};

TEST_F(SelectIniFileTest, ListsTheRecentPairsKeepsOKForOneTextAndReturnsThePairTrimmed)
{
    script.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& shown) {
        auto& frm = static_cast<frmSelectIniFile&>(shown);
        EXPECT_EQ(frm.windowTitle(), QStringLiteral("Import"));
        EXPECT_EQ(frm.cmdOK->text(), QStringLiteral("OK"));
        EXPECT_EQ(frm.cmdCancel->text(), QStringLiteral("Cancel"));
        // A single path goes only to the main file's list.
        EXPECT_EQ(Lines(frm.cboWincmd), QStringList({"C:\\A\\wincmd.ini", "C:\\B\\wincmd.ini", "C:\\C\\wincmd.ini"}));
        EXPECT_EQ(Lines(frm.cboWcxftp), QStringList({"C:\\A\\wcx_ftp.ini", "D:\\ftp.ini"}));
        // The starting path is shown although it is in neither list, and an empty one leaves the
        // field empty instead of picking the first entry.
        EXPECT_EQ(frm.cboWincmd->currentText(), QStringLiteral("C:\\Start\\wincmd.ini"));
        EXPECT_EQ(frm.cboWcxftp->currentText(), QString());
        EXPECT_EQ(frm.Picture1->pixmap().toImage(), Filled(Qt::red).toImage());
        EXPECT_EQ(frm.Picture2->pixmap().toImage(), Filled(Qt::blue).toImage());
        EXPECT_TRUE(frm.cmdOK->isEnabled());

        frm.cboWincmd->lineEdit()->clear();
        // OK depends on both fields together: it is off only while both are empty, so a single x
        // in the other field brings it back.
        EXPECT_FALSE(frm.cmdOK->isEnabled());
        QTest::keyClicks(frm.cboWcxftp->lineEdit(), QStringLiteral("x"));
        EXPECT_TRUE(frm.cmdOK->isEnabled());
        frm.cboWcxftp->lineEdit()->clear();
        EXPECT_FALSE(frm.cmdOK->isEnabled());
        // The index counts the FTP list alone, where the single path left no gap: D:\ftp.ini comes
        // from the third recent entry but is the second line here.
        frm.cboWcxftp->setCurrentIndex(1); // a line of the list
        EXPECT_EQ(frm.cboWcxftp->currentText(), QStringLiteral("D:\\ftp.ini"));
        EXPECT_EQ(frm.cboWincmd->currentText(), QString()); // the lists are independent
        EXPECT_TRUE(frm.cmdOK->isEnabled());

        // The blanks and the tab around the path must be gone from the returned pair.
        frm.cboWincmd->setEditText(QStringLiteral("  C:\\Typed\\wincmd.ini \t"));
        frm.cmdOK->click();
    });
    const IniFilePair pair = ask(QStringLiteral("C:\\Start\\wincmd.ini"), QString(), 1603, false);
    // Shows that the callback really ran; otherwise the checks inside it could be skipped
    // unnoticed.
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(pair.blnOK);
    EXPECT_EQ(pair.strWincmd, QStringLiteral("C:\\Typed\\wincmd.ini"));
    EXPECT_EQ(pair.strWcxftp, QStringLiteral("D:\\ftp.ini"));
    // findChild also finds hidden children, so null means that the dialog was deleted, not just
    // hidden.
    EXPECT_EQ(owner->findChild<frmSelectIniFile*>(), nullptr) << "unloaded";
}

TEST_F(SelectIniFileTest, BrowsingStartsFromTheFileNameAndAsksForAnExistingFileOnlyWhenNotExporting)
{
    struct Case {
        int caption;
        std::optional<bool> exporting;
        bool mustExist;
    };
    // A caller that does not set the flag finds it as the last one left it.
    const Case cases[] = {{1603, false, true}, {1604, true, false}, {1605, std::nullopt, false}, {1603, false, true}};
    // The rows depend on their order. The third passes no flag and expects no existence check
    // because the second left the flag at true; the fourth shows that an explicit false takes hold
    // again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.caption);
        // Each row has its own responder, so files() holds this row's two requests at 0 and 1.
        ScriptedResponder run;
        run.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& shown) {
            auto& frm = static_cast<frmSelectIniFile&>(shown);
            frm.cmdBrowseForWincmdFile->click();
            frm.cmdBrowseForWcxftpFile->click(); // cancelled: the box keeps its text
            EXPECT_EQ(frm.cboWincmd->currentText(), QStringLiteral("C:\\New\\wincmd.ini"));
            // The cursor stands behind the last character, at 17 for C:\New\wincmd.ini.
            EXPECT_EQ(frm.cboWincmd->lineEdit()->cursorPosition(), frm.cboWincmd->currentText().size());
            EXPECT_EQ(frm.cboWcxftp->currentText(), QStringLiteral("C:\\Old\\My ftp.ini"));
            frm.cmdOK->click();
        });
        // The answers are used in the order of the two clicks: a path for the main file, then
        // nothing, which stands for a cancelled file dialog.
        run.expectOpen(QStringLiteral("C:\\New\\wincmd.ini"), GetResourceString(c.caption));
        run.expectOpen(std::nullopt, GetResourceString(c.caption));
        const IniFilePair pair =
            ask(QStringLiteral("C:\\Old Folder\\wincmd.ini"), QStringLiteral("C:\\Old\\My ftp.ini"), c.caption, c.exporting);
        EXPECT_EQ(run.pending(), 0);
        EXPECT_TRUE(pair.blnOK);
        EXPECT_EQ(pair.strWincmd, QStringLiteral("C:\\New\\wincmd.ini"));
        // Stops the test here if a request is absent, as the next lines index both.
        ASSERT_EQ(run.files().size(), 2u);
        const platform::ui::FileRequest& main = run.files()[0];
        const platform::ui::FileRequest& ftp = run.files()[1];
        EXPECT_EQ(main.fileName, QStringLiteral("wincmd.ini")); // the name alone, not its folder
        // The blank belongs to the name, so the name has to be cut at the folder separator and not
        // at a space.
        EXPECT_EQ(ftp.fileName, QStringLiteral("My ftp.ini"));
        EXPECT_TRUE(main.filter.startsWith(QStringLiteral("Wincmd.ini"))) << main.filter.toStdString();
        EXPECT_TRUE(ftp.filter.startsWith(QStringLiteral("Wcx_ftp.ini"))) << ftp.filter.toStdString();
        EXPECT_EQ(main.fileMustExist, c.mustExist);
        EXPECT_EQ(ftp.fileMustExist, c.mustExist);
    }
}

// The dialog opens as a file dialog does, its path selected: what the user
// types replaces it rather than joining it.
TEST_F(SelectIniFileTest, ATypedPathReplacesThePathItOpensWith)
{
    script.expectDialog(QStringLiteral("frmSelectIniFile"), [](QDialog& shown) {
        auto& frm = static_cast<frmSelectIniFile&>(shown);
        EXPECT_EQ(frm.cboWincmd->lineEdit()->selectedText(), QStringLiteral("C:\\Last\\keys.ini"));
        // Key clicks replace a selection but otherwise insert at the cursor, so they show whether
        // the path was selected; setEditText would overwrite it either way.
        QTest::keyClicks(frm.cboWincmd->lineEdit(), QStringLiteral("C:\\Next\\bar keys.ini"));
        frm.cmdOK->click();
    });
    const IniFilePair pair = ask(QStringLiteral("C:\\Last\\keys.ini"), QString(), 1604, true);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(pair.blnOK);
    EXPECT_EQ(pair.strWincmd, QStringLiteral("C:\\Next\\bar keys.ini"));
}

// A pair the caller refuses is told at OK; the dialog stays open with the
// refused file's field selected, so the next path typed replaces it.
TEST_F(SelectIniFileTest, ARefusedPairKeepsTheDialogOpenWithItsFieldSelected)
{
    // Keeps what the check received at each OK, as "main|ftp", to show both the number of calls
    // and the trimming.
    QStringList checked;
    // Looks at the main file first and refuses the first path containing "Bad"; the failure's text
    // is what the dialog has to show.
    const auto check = [&checked](const QString& wincmd, const QString& wcxftp) {
        checked << wincmd + QLatin1Char('|') + wcxftp;
        for (const QString& path : {wincmd, wcxftp})
            if (path.contains(QLatin1String("Bad")))
                return platform::Result<>::failure(path + QStringLiteral(" is refused"));
        return platform::Result<>::success();
    };
    script.expectDialog(QStringLiteral("frmSelectIniFile"), [this](QDialog& shown) {
        auto& frm = static_cast<frmSelectIniFile&>(shown);
        struct Round {
            const char* wincmd; // typed over the selected text
            const char* wcxftp;
            const char* told;   // the refusal, none: the dialog closes
            bool ftpSelected;   // the refused field is the FTP file's
        };
        const Round rounds[] = {
            {"C:\\Bad\\w.ini", " C:\\F\\ftp.ini ", "C:\\Bad\\w.ini is refused", false},
            {"C:\\W\\w.ini", "C:\\Bad\\f.ini", "C:\\Bad\\f.ini is refused", true},
            {"C:\\W\\w.ini", "C:\\F\\ftp.ini", nullptr, false},
        };
        for (const Round& r : rounds) {
            SCOPED_TRACE(r.wincmd);
            // Relies on the whole text being selected: in the first round by the opening dialog,
            // later by the selectAll at the end of the loop.
            QTest::keyClicks(frm.cboWincmd->lineEdit(), QString::fromUtf8(r.wincmd));
            frm.cboWcxftp->setEditText(QString::fromUtf8(r.wcxftp));
            // The message appears inside the click on OK, so its answer has to be queued before.
            if (r.told)
                script.expectMessage(QString::fromUtf8(r.told), platform::ui::Answer::OK);
            frm.cmdOK->click();
            // The accepted round has closed the dialog, and the checks below hold only for one
            // that stayed open.
            if (!r.told)
                break;
            EXPECT_TRUE(frm.isVisible());
            QComboBox* refused = r.ftpSelected ? frm.cboWcxftp : frm.cboWincmd;
            EXPECT_EQ(refused->lineEdit()->selectedText(), refused->currentText());
            // After the second round the selection is in the FTP field; without this the next main
            // path would be added to the old text instead of replacing it.
            frm.cboWincmd->lineEdit()->selectAll();
        }
    });
    const IniFilePair pair = ask(QStringLiteral("C:\\Last\\wincmd.ini"), QString(), 1604, true, check);
    EXPECT_EQ(script.pending(), 0);
    EXPECT_TRUE(pair.blnOK);
    EXPECT_EQ(pair.strWincmd, QStringLiteral("C:\\W\\w.ini"));
    EXPECT_EQ(pair.strWcxftp, QStringLiteral("C:\\F\\ftp.ini"));
    // Three entries for three clicks on OK, the first without the blanks that surrounded its FTP
    // path.
    EXPECT_EQ(checked, (QStringList{"C:\\Bad\\w.ini|C:\\F\\ftp.ini", "C:\\W\\w.ini|C:\\Bad\\f.ini",
                                    "C:\\W\\w.ini|C:\\F\\ftp.ini"}));
}

TEST_F(SelectIniFileTest, CancelEscAndTheCloseBoxReturnNothing)
{
    // Esc is sent to the combo box, not to the dialog, so it has to work while a field has the
    // focus.
    const std::function<void(frmSelectIniFile&)> ways[] = {
        [](frmSelectIniFile& frm) { frm.cmdCancel->click(); },
        [](frmSelectIniFile& frm) { QTest::keyClick(frm.cboWincmd, Qt::Key_Escape); },
        [](frmSelectIniFile& frm) { frm.close(); },
    };
    for (const auto& way : ways) {
        script.expectDialog(QStringLiteral("frmSelectIniFile"), [&](QDialog& shown) {
            auto& frm = static_cast<frmSelectIniFile&>(shown);
            // Changed before leaving, so that neither the edited path nor the starting one may
            // come back.
            frm.cboWincmd->setEditText(QStringLiteral("C:\\Other\\wincmd.ini"));
            way(frm);
        });
        const IniFilePair pair = ask(QStringLiteral("C:\\TC\\wincmd.ini"), QStringLiteral("C:\\TC\\wcx_ftp.ini"), 1605, {});
        EXPECT_FALSE(pair.blnOK);
        EXPECT_TRUE(pair.strWincmd.isEmpty());
        EXPECT_TRUE(pair.strWcxftp.isEmpty());
    }
    EXPECT_EQ(script.pending(), 0);
}

} // namespace
