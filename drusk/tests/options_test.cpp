// The options dialog as a user drives it from View > Options, and what the
// main window does with it.
#include "drusk/tests/SmallMenuFixture.h"

#include "common/cRegistry.h"
#include "common/ctlIcons.h"
#include "common/frmSearchFor.h"
#include "common/globals.h"
#include "common/mOptionsDialog.h"
#include "common/mSettings.h"
#include "common/mStoredPaths.h"
#include "drusk/frmOptions.h"
#include "drusk/mProgramSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace drusk::test {
namespace {

using platform::ui::Answer;

// A picture of one solid colour: a single pixel is enough to recognise it later, also after it has
// been scaled to an icon size.
QByteArray Bitmap(int width, int height, const QColor& colour = Qt::red)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Another command file; its closing category holds the commands with parameters.
QByteArray OtherCatalogue(const QByteArray& more = {})
{
    // The extra lines go in front of the closing category, so they belong to the category of
    // cm_Other. They need their own line ends, because the next header follows directly.
    return "[_____Other_____]=0\r\ncm_Other=9001;Other command\r\n" + more + "[_____Params_____]=0\r\n";
}
const QByteArray kOtherCatalogue = OtherCatalogue();

// Runs the real main window against a settings file and drives the options dialog through the
// scripted responder. A test writes settings and starts the program with startWith, acts inside
// options, and afterwards reads the file through drusk or looks at the window and the program's
// global settings.
class DruskOptionsTest : public DruskSmallMenuTest {
protected:
    void SetUp() override
    {
        DruskSmallMenuTest::SetUp();
        SelectedOptionsPage = 0; // kept for the run: each test starts as the first opening
        put(QStringLiteral("TC\\other.inc"), kOtherCatalogue);
    }

    // The given text lands inside the [Drusk] section, so it must be whole key lines with their
    // line ends. The settings are written before the start because the program takes them from the
    // file as it comes up. The window is not maximized, so that the fixed size set here applies.
    frmMain& startWith(const QByteArray& drusk)
    {
        putSettings(commonSettings() + "[Drusk]\r\nMainWindowMaxmized=0\r\n" + drusk);
        frmMain& frm = start(m_menu);
        frm.resize(900, 700);
        return frm;
    }
    // Opens the options dialog from the View menu; `user` acts in it.
    void options(const std::function<void(frmOptions&)>& user)
    {
        // Tells whether the dialog came up. The checks in `user` run inside the handler, so
        // without this flag a dialog that failed to open would skip them and the test would pass.
        bool shown = false;
        script.expectDialog(QStringLiteral("frmOptions"), [&](QDialog& dialog) {
            shown = true;
            // The cast relies on the dialog having been matched by its name just above.
            user(static_cast<frmOptions&>(dialog));
        });
        // The handler must be registered before this trigger, since the dialog runs and closes
        // within it; the flag and the empty script are checked straight afterwards.
        platform::ui::findMenuItem(&window(), QStringLiteral("mnuViewOptions"))->trigger();
        EXPECT_TRUE(shown);
        EXPECT_EQ(script.pending(), 0);
    }
    // Reads the settings file, not the running program. A key that is absent comes back as
    // kMarker, which the tests use to show that nothing was written.
    QString drusk(const char* key) const { return stored(QStringLiteral("Drusk"), QString::fromLatin1(key)); }
    // The lookup gives an index, and 0 is a valid one; a negative result means the command is
    // unknown.
    bool hasCommand(const char* name) const { return window().Catalogue.FindCommand(QString::fromLatin1(name)) >= 0; }
    // A picture's identity: a reloaded icon strip holds new pictures.
    qint64 iconIdentity() const { return window().ctlIcons1->ImageList->picture(QStringLiteral("a1")).cacheKey(); }
};

TEST_F(DruskOptionsTest, EachPageShowsWhatTheFileHoldsAndApplyStartsDisabled)
{
    startWith({});
    // Changed behind the running program: the dialog reads the file again.
    putSettings(commonSettings() + "LanguageFile=C:\\Program\\Language\\Test.lng\r\n[Drusk]\r\n"
                                   "MainWindowMaxmized=0\r\nMenuTreeShowIcons=0\r\nCommandListShowLines=1\r\n"
                                   "FlatUserInterface=0\r\nShowInternalCommandIcon=0\r\nSeparatorCaption=~~~\r\n"
                                   "UseDefaultIcons=0\r\nIconsSize=32\r\nCommentForeColor=255\r\n"
                                   "ForegroundColor=-2147483640\r\nReadOtherTCincFile=1\r\n"
                                   "OtherTCincFilePath=C:\\TC\\other.inc\r\nLoadLastFile=1\r\nAssociateFiles=0\r\n"
                                   "CommentsInGroup=0\r\nAlwaysRestartTC=1\r\nIndentSpaces=6\r\n");
    options([&](frmOptions& d) {
        // With this environment variable set, a picture of each of the five pages is saved there.
        // The first page is selected again afterwards, because the checks below expect it.
        if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty()) {
            for (int tab = 1; tab <= 5; ++tab) {
                d.tbsOptions->setSelectedIndex(tab);
                d.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/drusk-frmOptions%1.png").arg(tab), "PNG");
            }
            d.tbsOptions->setSelectedIndex(1);
        }
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Options"));
        EXPECT_EQ(d.tbsOptions->tabText(3), QStringLiteral("Operation"));
        EXPECT_EQ(d.cmdRestoreDefault->text(), QStringLiteral("Page Defaul&t"));
        EXPECT_EQ(d.cmdRestoreDefault->y(), d.cmdOK->y());
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 1);
        // Tabs count from 1 and the page array from 0, so tab 1 belongs to picOptions[0]. Pages
        // not shown are disabled, which in Qt also keeps their controls out of the keyboard order.
        EXPECT_TRUE(d.picOptions[0]->isEnabled());
        EXPECT_FALSE(d.picOptions[3]->isEnabled());
        // Filling the controls from the file must not count as a change by the user.
        EXPECT_FALSE(d.cmdApply->isEnabled());
        // Layout.
        EXPECT_FALSE(d.chkShowTreeicons->isChecked());
        // MenuTreeShowLines is not in the file written above, so this shows the default.
        EXPECT_TRUE(d.chkShowTreeLines->isChecked());
        EXPECT_TRUE(d.chkShowgridlines->isChecked());
        EXPECT_FALSE(d.chkFlatUserInterface->isChecked());
        EXPECT_FALSE(d.chkShowInternalCommandIcon->isChecked());
        EXPECT_EQ(d.txtSeparatorCaption->text(), QStringLiteral("~~~"));
        // Icons: the nine items with their texts and pictures.
        EXPECT_FALSE(d.chkUseDefaultIcons->isChecked());
        // The Icons page is not shown and therefore disabled, so isEnabled would be false for
        // everything on it. isEnabledTo leaves the state of the page out and asks for that of the
        // button itself.
        EXPECT_TRUE(d.cmdChangeTvwIcon->isEnabledTo(d.picOptions[1]));
        EXPECT_EQ(d.cboIconsSize->currentText(), QStringLiteral("32"));
        // Stops here if the count is wrong, since the next lines take nodes by number, from 1 to
        // 9.
        ASSERT_EQ(d.TreeView1->count(), 9);
        EXPECT_EQ(d.TreeView1->node(1)->key(), QStringLiteral("a1"));
        EXPECT_EQ(d.TreeView1->node(4)->text(), QStringLiteral("Active command"));
        EXPECT_EQ(d.TreeView1->node(9)->text(), QStringLiteral("Comment"));
        EXPECT_EQ(d.TreeView1->selectedItem(), d.TreeView1->node(1));
        EXPECT_EQ(d.ImageList1->count(), 9);
        EXPECT_EQ(d.ImageList1->imageHeight(), 32);
        // Color and Font.
        EXPECT_EQ(d.SwatchColor(2), 255);
        // The negative number in the file is a reference to a system colour. It is kept as that
        // reference and not replaced by the colour it has at the moment.
        EXPECT_EQ(d.SwatchColor(0), platform::ui::systemColorValue(platform::ui::WindowText));
        EXPECT_EQ(d.SwatchColor(3), 160 * 65536);
        EXPECT_EQ(d.lblFontPreview->text(), QStringLiteral("AaBbYyZz"));
        // Operation.
        EXPECT_TRUE(d.optReadDefaultTCinc[1]->isChecked());
        EXPECT_TRUE(d.txtTCincPath->isEnabledTo(d.picOptions[3]));
        EXPECT_EQ(d.txtTCincPath->text(), QStringLiteral("C:\\TC\\other.inc"));
        // 1 means the other command file at its stored path.
        EXPECT_EQ(d.PendingCommandFileSource(), 1);
        EXPECT_TRUE(d.chkLoadLastFile->isChecked());
        EXPECT_FALSE(d.chkAssociateFiles->isChecked());
        EXPECT_FALSE(d.chkCommentsInGroup->isChecked());
        EXPECT_TRUE(d.chkAlwaysRestartTC->isChecked());
        EXPECT_EQ(d.txtIndentSpaces->text(), QStringLiteral("6"));
        // A text box offers its whole text when it gets the focus.
        d.tbsOptions->setSelectedIndex(4);
        // The text is selected on getting the focus, which needs an active window and arrives
        // through the event loop. That is why the check waits instead of comparing at once.
        d.activateWindow();
        d.txtIndentSpaces->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return d.txtIndentSpaces->selectedText() == QStringLiteral("6"); }));
        d.tbsOptions->setSelectedIndex(1);
        // Language.
        EXPECT_TRUE(d.optUseDefaultLanguage->isChecked());
        EXPECT_FALSE(d.txtLanguageFilePath->isEnabledTo(d.picOptions[4]));
        EXPECT_EQ(d.txtLanguageFilePath->text(), QStringLiteral("C:\\Program\\Language\\Test.lng"));
        // Ctrl+Tab from the last tab comes round to the first.
        d.tbsOptions->setSelectedIndex(5);
        EXPECT_TRUE(d.picOptions[4]->isEnabled());
        // The key goes to a text box on the page, not to the tabs, so the dialog has to handle it
        // wherever the focus is.
        QTest::keyClick(d.txtLanguageFilePath, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 1);
        EXPECT_TRUE(d.picOptions[0]->isEnabled());
        // The page is remembered although the dialog is cancelled; the second opening expects tab
        // 3.
        d.tbsOptions->setSelectedIndex(3);
        d.cmdCancel->click();
    });
    // The page shown last comes back at the next opening.
    options([](frmOptions& d) {
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 3);
        d.cmdCancel->click();
    });
}

TEST_F(DruskOptionsTest, TheChecksOfApplyAndOk)
{
    startWith({});
    struct Case {
        const char* name;
        const char* indent;
        int source;         // the Operation option clicked
        const char* path;   // the path typed
        const char* message; // null: the check passes
        const char* stored;  // IndentSpaces afterwards; null: absent
    };
    // Whole numbers from 1 to 32 pass. A fraction is rounded, with a half going to the even
    // neighbour: 2.5 gives 2, 3.5 gives 4. The path cases use the valid indentation 4, so that the
    // path is what fails.
    const Case cases[] = {
        {"indent 0", "0", 0, "", "Valid values are whole numbers from 1 to 32.", nullptr},
        {"indent 33", "33", 0, "", "Valid values are whole numbers from 1 to 32.", nullptr},
        {"indent empty", "", 0, "", "Valid values are whole numbers from 1 to 32.", nullptr},
        {"indent x", "x", 0, "", "Valid values are whole numbers from 1 to 32.", nullptr},
        {"indent 1", "1", 0, "", nullptr, "1"},
        {"indent 32", "32", 0, "", nullptr, "32"},
        {"indent 2.5 to even", "2.5", 0, "", nullptr, "2"},
        {"indent 3.5 to even", "3.5", 0, "", nullptr, "4"},
        {"other file, empty path", "4", 1, "", "Empty path.\r\n", nullptr},
        {"other file, no such file", "4", 1, "C:\\TC\\nothere.inc",
         "Cannot find this file C:\\TC\\nothere.inc\r\n\r\nPlease verify that the correct path and file name are given.",
         nullptr},
    };
    for (const bool ok : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (ok ? " (OK)" : " (Apply)"));
            // Writes the file without IndentSpaces again, so a value saved by the case before
            // cannot hide that this one stored nothing.
            putSettings(commonSettings() + "[Drusk]\r\nMainWindowMaxmized=0\r\n");
            options([&](frmOptions& d) {
                // The Operation page has to be shown first: a click on a button of a disabled page
                // does nothing in Qt.
                d.tbsOptions->setSelectedIndex(4);
                d.optReadDefaultTCinc[size_t(c.source)]->click();
                d.txtTCincPath->setText(QString::fromLatin1(c.path));
                d.txtIndentSpaces->setText(QString::fromLatin1(c.indent));
                // The message box opens inside the click on OK or Apply, so its answer must be
                // waiting by then.
                if (c.message)
                    script.expectMessage(QString::fromLatin1(c.message), Answer::OK);
                (ok ? d.cmdOK : d.cmdApply)->click();
                EXPECT_EQ(script.pending(), 0);
                if (c.message) {
                    EXPECT_EQ(script.messages().back().text, QString::fromLatin1(c.message));
                    // The dialog stays open on the Operation page; a bad indentation shows the value in force.
                    EXPECT_TRUE(d.isVisible());
                    EXPECT_EQ(d.tbsOptions->selectedIndex(), 4);
                    EXPECT_TRUE(d.picOptions[3]->isEnabled());
                    // Source 0 marks the indentation cases. The key is absent from the file, so
                    // the value put back is the default 4 and not the text that was refused.
                    if (c.source == 0) {
                        EXPECT_EQ(d.txtIndentSpaces->text(), QStringLiteral("4"));
                    }
                    // A refused check leaves the dialog open even after OK, so it is cancelled
                    // here; otherwise it would still be visible at the check below.
                    d.cmdCancel->click();
                } else if (!ok) {
                    EXPECT_TRUE(d.isVisible()); // Apply keeps the dialog open
                    EXPECT_FALSE(d.cmdApply->isEnabled());
                    d.cmdCancel->click();
                }
                EXPECT_FALSE(d.isVisible());
            });
            // A failed check writes nothing at all: the command file source is expected to be
            // absent too, not just the indentation.
            EXPECT_EQ(drusk("IndentSpaces"), c.stored ? QString::fromLatin1(c.stored) : kMarker);
            EXPECT_EQ(drusk("ReadOtherTCincFile"), c.stored ? QStringLiteral("0") : kMarker);
        }
}

TEST_F(DruskOptionsTest, ThePendingCommandFileSourceDecidesTheReload)
{
    struct Case {
        const char* name;
        const char* stored;                  // the [Drusk] keys at start
        std::function<void(frmOptions&)> user;
        int pending;
        bool reloaded;       // cm_Extra, added to the other file after start, is read
        const char* source;  // ReadOtherTCincFile stored
        const char* path;    // OtherTCincFilePath stored
    };
    const QString copy = put(QStringLiteral("TC\\copy.inc"), kOtherCatalogue);
    // The pending value is 0 for the default file, 1 for the other file at its stored path and 2
    // for a path newly given. It does not settle the reload alone: cases two and three both give
    // 1, but the second already has that file loaded and the third comes from the default file.
    const Case cases[] = {
        {"default, other and back to default", "",
         [](frmOptions& d) {
             d.optReadDefaultTCinc[1]->click();
             d.txtTCincPath->setText(QStringLiteral("C:\\TC\\other.inc"));
             d.optReadDefaultTCinc[0]->click();
         },
         0, false, "0", nullptr},
        {"other in use, its path typed back", "ReadOtherTCincFile=1\r\nOtherTCincFilePath=C:\\TC\\other.inc\r\n",
         [](frmOptions& d) {
             QTest::keyClicks(d.txtTCincPath, QStringLiteral("x"));
             // The path differs from the stored one in case alone, so it counts as the same file:
             // no reload, and the stored spelling stays.
             d.txtTCincPath->setText(QStringLiteral("c:\\tc\\OTHER.inc"));
         },
         1, false, "1", "C:\\TC\\other.inc"},
        {"default in use, the stored other path chosen", "OtherTCincFilePath=C:\\TC\\other.inc\r\n",
         [](frmOptions& d) { d.optReadDefaultTCinc[1]->click(); }, 1, true, "1", "C:\\TC\\other.inc"},
        {"other in use, a new path, default and other again",
         "ReadOtherTCincFile=1\r\nOtherTCincFilePath=C:\\TC\\other.inc\r\n",
         [copy](frmOptions& d) {
             d.txtTCincPath->setText(copy);
             // Going to the default and back must not lose the new path; the pending value is
             // still 2 afterwards.
             d.optReadDefaultTCinc[0]->click();
             d.optReadDefaultTCinc[1]->click();
         },
         2, true, "1", "C:\\TC\\copy.inc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before left cm_Extra in both files, so they are put back before the program
        // starts.
        put(QStringLiteral("TC\\other.inc"), kOtherCatalogue);
        put(QStringLiteral("TC\\copy.inc"), kOtherCatalogue);
        frmMain& frm = startWith(c.stored);
        const bool otherAtStart = hasCommand("cm_Other");
        // Added after the start, so the command can be known later just if the file was read
        // again.
        put(QStringLiteral("TC\\other.inc"), OtherCatalogue("cm_Extra=9002;Extra\r\n"));
        put(QStringLiteral("TC\\copy.inc"), OtherCatalogue("cm_Extra=9002;Extra\r\n"));
        options([&](frmOptions& d) {
            d.tbsOptions->setSelectedIndex(4);
            c.user(d);
            EXPECT_EQ(d.PendingCommandFileSource(), c.pending);
            // Apply does the work; the OK behind it finds no new change and closes the dialog.
            d.cmdApply->click();
            d.cmdOK->click();
        });
        EXPECT_EQ(hasCommand("cm_Extra"), c.reloaded);
        // cm_Other is known if it was loaded at the start or came with the reload. In the first
        // case neither holds, so choosing the other file and returning to the default must not
        // have loaded it.
        EXPECT_EQ(hasCommand("cm_Other"), c.reloaded || otherAtStart);
        EXPECT_EQ(drusk("ReadOtherTCincFile"), QString::fromLatin1(c.source));
        if (c.path) {
            // The stored path may be in a shortened form, so it is expanded before it is compared.
            EXPECT_EQ(ExpandPath(drusk("OtherTCincFilePath")), QString::fromLatin1(c.path));
        }
        // Reading the command file again must leave the loaded menu in place, with its three top
        // entries.
        EXPECT_EQ(frm.Document->mtvRootNode->childNodes().size(), 3u);
        // Ends the program, so that the next case starts it anew with its own settings.
        stop();
    }
}

TEST_F(DruskOptionsTest, ApplyOkAndCancel)
{
    frmMain& frm = startWith("FontName=Arial\r\nFontSize=12\r\n");
    // Taken before the first dialog, to tell later whether the icons or the file have changed.
    const qint64 icons = iconIdentity();
    const QString before = QString::fromUtf8(settingsOnDisk());
    // Cancel: nothing is written, also a chosen font; the next opening shows the stored font.
    options([&](frmOptions& d) {
        d.chkShowgridlines->click();
        d.txtSeparatorCaption->setText(QStringLiteral("***"));
        d.tbsOptions->setSelectedIndex(3);
        // The font dialog opens inside the click, so its answer is queued first.
        script.expectFont(platform::ui::FontSpec{QStringLiteral("Courier New"), 14});
        d.cmdChangeFont->click();
        EXPECT_EQ(d.lblFontPreview->font().family(), QStringLiteral("Courier New"));
        EXPECT_TRUE(d.cmdApply->isEnabled());
        d.cmdCancel->click();
    });
    EXPECT_EQ(QString::fromUtf8(settingsOnDisk()), before);
    // Cancel keeps the file as it was but does not take the font back in the running program. The
    // next opening reads the file again, and with it Arial returns.
    EXPECT_EQ(FontName, QStringLiteral("Courier New")); // the program's font at once
    options([&](frmOptions& d) {
        EXPECT_EQ(FontName, QStringLiteral("Arial"));
        EXPECT_EQ(d.lblFontPreview->font().family(), QStringLiteral("Arial"));
        // The dialog comes back on tab 3, the page shown last, so the first page has to be
        // selected before its boxes react to a click.
        d.tbsOptions->setSelectedIndex(1);
        EXPECT_FALSE(d.chkShowgridlines->isChecked());
        // Apply takes every control and writes; the catalogue and icons stay.
        d.chkShowgridlines->click();
        // Typed behind the text already there, so the stored caption is the 32 default dashes and
        // one "=".
        QTest::keyClicks(d.txtSeparatorCaption, QStringLiteral("="));
        d.cmdApply->click();
        EXPECT_FALSE(d.cmdApply->isEnabled());
        EXPECT_EQ(drusk("CommandListShowLines"), QStringLiteral("1"));
        EXPECT_EQ(drusk("SeparatorCaption"), QString(32, QLatin1Char('-')) + QLatin1Char('='));
        // Apply reaches the main window while the dialog is still open. The unchanged identity
        // below shows that the icons were not loaded again for it.
        EXPECT_TRUE(frm.ListView1->gridLines());
        EXPECT_EQ(iconIdentity(), icons);
        // OK without a change since does not apply again.
        ASSERT_TRUE(Profile->WriteValue(QStringLiteral("Drusk"), QStringLiteral("CommandListShowLines"),
                                        QStringLiteral("7"), SuiteSettingsFile).has_value());
        // The file now holds 7 while the box is checked. If OK applied again, it would write 1
        // over it, so the 7 found afterwards proves that it did not.
        d.cmdOK->click();
    });
    EXPECT_EQ(drusk("CommandListShowLines"), QStringLiteral("7"));
    // OK after a change applies: the icon size reloads the main window's icons.
    options([&](frmOptions& d) {
        d.tbsOptions->setSelectedIndex(2);
        d.cboIconsSize->setCurrentIndex(1);
        // Qt sends activated for a choice by the user, not for setCurrentIndex, so the test sends
        // it itself to let the dialog notice the new size.
        emit d.cboIconsSize->activated(1);
        d.cmdOK->click();
    });
    EXPECT_EQ(drusk("IconsSize"), QStringLiteral("32"));
    // New pictures mean the strip was loaded again, now at 32 pixels, and the status bar asks for
    // a matching height.
    EXPECT_NE(iconIdentity(), icons);
    EXPECT_EQ(frm.ctlIcons1->ImageList->imageHeight(), 32);
    EXPECT_EQ(frm.StatusBar1->minimumHeight(), 35);
}

// The colour dialog's requests, answered from the script.
class ColourScript : public platform::ui::ScriptedResponder {
public:
    platform::ui::ColorResult color(const platform::ui::ColorRequest& request) override
    {
        // Notes the colour the dialog would open with, then leaves the answer to the base class,
        // so the queue of expected answers works as usual.
        initials << request.initial;
        return ScriptedResponder::color(request);
    }
    // The start colours in the order of the requests, which the test compares with the order of
    // its clicks.
    QList<QColor> initials;
};

TEST_F(DruskOptionsTest, ColourSwatches)
{
    startWith("CheckedCommandColor=255\r\n");
    // The user's own system colours, as the registry store keeps them.
    ASSERT_TRUE(cRegistry().WriteValue(QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Colors"),
                                       QStringLiteral("WindowText"), QStringLiteral("10 20 30"), 1));
    // The registry keeps a colour as three decimal numbers, red, green and blue, with blanks
    // between them.
    ASSERT_TRUE(cRegistry().WriteValue(QStringLiteral("HKEY_CURRENT_USER\\Control Panel\\Colors"),
                                       QStringLiteral("Window"), QStringLiteral("40 50 60"), 1));
    options([&](frmOptions& d) {
        d.tbsOptions->setSelectedIndex(3);
        ColourScript colours;
        // One answer for each click below, in the same order; an empty answer stands for a
        // cancelled colour dialog.
        colours.expectColor(QColor(1, 2, 3)).expectColor(std::nullopt).expectColor(std::nullopt);
        QTest::mouseClick(d.lblColorChange[3], Qt::LeftButton); // active command
        QTest::mouseClick(d.lblColorChange[0], Qt::LeftButton); // text foreground, cancelled
        QTest::mouseClick(d.lblColorChange[1], Qt::LeftButton); // text background, cancelled
        EXPECT_EQ(colours.pending(), 0);
        // The stored 255 opens as red. The two system colours open as the user's own values from
        // the registry, not as the references the swatches hold.
        EXPECT_EQ(colours.initials, (QList<QColor>{QColor(255, 0, 0), QColor(10, 20, 30), QColor(40, 50, 60)}));
        // Red goes to the lowest byte, so the colour 1, 2, 3 becomes 1 + 512 + 196608 = 197121.
        EXPECT_EQ(d.SwatchColor(3), 1 + 2 * 256 + 3 * 65536);
        // After a cancel the swatch still holds the system colour reference; the looked-up 10, 20,
        // 30 must not take its place.
        EXPECT_EQ(d.SwatchColor(0), platform::ui::systemColorValue(platform::ui::WindowText));
        EXPECT_TRUE(d.cmdApply->isEnabled());
        d.cmdOK->click();
    });
    EXPECT_EQ(drusk("CheckedCommandColor"), QString::number(1 + 2 * 256 + 3 * 65536));
    // The new colour is both in the file and in the running program.
    EXPECT_EQ(CheckedCommandColor, 1 + 2 * 256 + 3 * 65536);
}

TEST_F(DruskOptionsTest, ItemIcons)
{
    frmMain& frm = startWith("UseDefaultIcons=1\r\n");
    // Three files for three outcomes: a picture that is too large, a file that is no picture, and
    // one of 24 by 24 pixels that is accepted and scaled.
    put(QStringLiteral("Pics\\big.bmp"), Bitmap(64, 64));
    put(QStringLiteral("Pics\\none.bmp"), "no picture at all");
    put(QStringLiteral("Pics\\menu.bmp"), Bitmap(24, 24, Qt::green));
    options([&](frmOptions& d) {
        d.tbsOptions->setSelectedIndex(2);
        // The Icons page is shown now, so the button is disabled because of the default icons box
        // and not because of its page.
        EXPECT_FALSE(d.cmdChangeTvwIcon->isEnabled());
        d.chkUseDefaultIcons->click();
        EXPECT_TRUE(d.cmdChangeTvwIcon->isEnabled());
        d.TreeView1->setSelectedItem(d.TreeView1->node(QStringLiteral("a2")));
        // The picture's identity before the refused files, to show below that neither of them
        // replaced it.
        const qint64 old = d.ImageList1->picture(QStringLiteral("a2")).cacheKey();
        // Two dialogs follow from one click: the file choice, then the message refusing the
        // picture.
        script.expectOpen(QStringLiteral("C:\\Pics\\big.bmp"));
        script.expectMessage(QStringLiteral("Too big picture, Please select another one."), Answer::OK);
        d.cmdChangeTvwIcon->click();
        EXPECT_EQ(script.messages().back().icon, platform::ui::MessageIcon::Information);
        script.expectOpen(QStringLiteral("C:\\Pics\\none.bmp"));
        script.expectMessage(QStringLiteral("Invalid icon, try another one."), Answer::OK);
        // A double click on an item starts the same choice as the button.
        emit d.TreeView1->dblClick();
        EXPECT_EQ(script.messages().back().icon, platform::ui::MessageIcon::Critical);
        EXPECT_EQ(d.ImageList1->picture(QStringLiteral("a2")).cacheKey(), old);
        script.expectOpen(QStringLiteral("C:\\Pics\\menu.bmp"));
        d.cmdChangeTvwIcon->click();
        // A pixel from the middle of the icon; the test picture is solid green, so scaling does
        // not change it.
        EXPECT_EQ(d.ImageList1->picture(QStringLiteral("a2")).toImage().pixelColor(8, 8), QColor(Qt::green));
        // The next open dialog starts in the folder of the last picture.
        script.expectOpen(std::nullopt);
        // The choice is cancelled here; the request is made just to see which folder it starts in.
        d.cmdChangeTvwIcon->click();
        EXPECT_EQ(script.files().back().initialFolder, QStringLiteral("C:\\Pics\\"));
        // A size chosen afterwards keeps the chosen picture.
        d.cboIconsSize->setCurrentIndex(1);
        emit d.cboIconsSize->activated(1);
        // The new size builds the icons again, and the picture chosen but not yet saved must come
        // through that.
        EXPECT_EQ(d.ImageList1->picture(QStringLiteral("a2")).toImage().pixelColor(8, 8), QColor(Qt::green));
        d.cmdOK->click();
    });
    EXPECT_EQ(drusk("Icon2"), QStringLiteral("C:\\Pics\\menu.bmp"));
    // Item a2 is stored as Icon2; the items that were not changed get no key of their own.
    EXPECT_EQ(drusk("Icon1"), kMarker);
    EXPECT_EQ(drusk("UseDefaultIcons"), QStringLiteral("0"));
    EXPECT_EQ(frm.ctlIcons1->ImageList->picture(QStringLiteral("a2")).toImage().pixelColor(8, 8), QColor(Qt::green));
}

TEST_F(DruskOptionsTest, PageDefaultResetsOnlyThePageShown)
{
    startWith("MenuTreeShowIcons=0\r\nMenuTreeShowLines=0\r\nCommandListShowLines=1\r\nFixedBorders=0\r\n"
              "FlatUserInterface=1\r\nShowSaveMode=0\r\nShowInternalCommandIcon=0\r\nSeparatorCaption=x\r\n"
              "UseDefaultIcons=0\r\nIconsSize=32\r\nCommentForeColor=1\r\nCheckedCommandColor=2\r\n"
              "CurrentMenuForecolor=3\r\nCurrentMenuBackcolor=4\r\nSeparatorLineForecolor=5\r\n"
              "InactiveCommandColor=6\r\nForegroundColor=7\r\nBackgroundColor=8\r\nFontName=Arial\r\nFontSize=14\r\n"
              "ReadOtherTCincFile=1\r\nOtherTCincFilePath=C:\\TC\\other.inc\r\nLoadLastFile=1\r\n"
              "AssociateFiles=0\r\nCommentsInGroup=0\r\nAlwaysRestartTC=1\r\nIndentSpaces=9\r\n");
    // Writes the boxes as one string of 0 and 1. Places 1 to 7 are the boxes of the Layout page,
    // place 8 is the default icons box, and places 9 to 12 belong to the Operation page.
    const auto checks = [](const frmOptions& d) {
        QString out;
        for (const QCheckBox* box : {d.chkShowTreeicons, d.chkShowTreeLines, d.chkShowgridlines, d.chkFixedBorders,
                                     d.chkFlatUserInterface, d.chkShowSaveMode, d.chkShowInternalCommandIcon,
                                     d.chkUseDefaultIcons, d.chkLoadLastFile, d.chkAssociateFiles,
                                     d.chkCommentsInGroup, d.chkAlwaysRestartTC})
            out += box->isChecked() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    struct Case {
        int tab;
        const char* checks;
    };
    // The start is 001010001001. Tab 1 changes the first seven places to 1101010, tab 2 sets place
    // 8, and tab 4 turns the last four from 1001 into 0110. Tabs 3 and 5 have none of these boxes,
    // so the string stays.
    const Case cases[] = {{1, "110101001001"}, {2, "001010011001"}, {3, "001010001001"},
                          {4, "001010000110"}, {5, "001010001001"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        options([&](frmOptions& d) {
            // The same start for each case shows that the defaults of the case before, which was
            // cancelled, did not reach the file.
            EXPECT_EQ(checks(d), QStringLiteral("001010001001"));
            d.tbsOptions->setSelectedIndex(5);
            // Gives the reset of tab 5 something to undo; for the other tabs the choice must stay.
            // The Language page has to be shown for the click to work.
            d.optUseOtherLanguage->click();
            d.tbsOptions->setSelectedIndex(c.tab);
            d.cmdRestoreDefault->click();
            EXPECT_TRUE(d.cmdApply->isEnabled());
            EXPECT_EQ(checks(d), QString::fromLatin1(c.checks));
            // From here on, each control takes its default if its own page was reset and otherwise
            // keeps the value from the file.
            EXPECT_EQ(d.txtSeparatorCaption->text(), c.tab == 1 ? QString(32, QLatin1Char('-')) : QStringLiteral("x"));
            EXPECT_EQ(d.cboIconsSize->currentText(), c.tab == 2 ? QStringLiteral("16") : QStringLiteral("32"));
            EXPECT_EQ(d.SwatchColor(2), c.tab == 3 ? 128 * 256 : 1);
            EXPECT_EQ(d.SwatchColor(1), c.tab == 3 ? platform::ui::systemColorValue(platform::ui::Window) : 8);
            EXPECT_EQ(d.SwatchColor(7), c.tab == 3 ? 192 + 192 * 256 + 192 * 65536 : 6);
            // The page default changes the program's font at once, like a chosen font. The case
            // after tab 3 finds Arial again because the opening reads the file.
            EXPECT_EQ(FontName, c.tab == 3 ? QStringLiteral("MS Sans Serif") : QStringLiteral("Arial"));
            EXPECT_EQ(d.optReadDefaultTCinc[0]->isChecked(), c.tab == 4);
            EXPECT_EQ(d.txtIndentSpaces->text(), c.tab == 4 ? QStringLiteral("4") : QStringLiteral("9"));
            EXPECT_EQ(d.optUseDefaultLanguage->isChecked(), c.tab == 5);
            d.cmdCancel->click();
        });
    }
}

TEST_F(DruskOptionsTest, TheViewStateLivesThroughTheDialog)
{
    frmMain& frm = startWith({});
    // Both states are changed from the menu while the program runs. Opening the dialog reads the
    // settings again, and that must not bring back the old states.
    platform::ui::findMenuItem(&frm, QStringLiteral("mnuViewStatusBar"))->trigger();
    platform::ui::findMenuItem(&frm, QStringLiteral("mnuViewSortList"))->trigger();
    ASSERT_EQ(StatusBarVisible, 0);
    options([](frmOptions& d) { d.cmdCancel->click(); });
    options([](frmOptions& d) {
        // Some change is needed, as OK without one applies nothing; this way the states are tested
        // through an apply as well.
        d.chkShowgridlines->click();
        d.cmdOK->click();
    });
    EXPECT_EQ(StatusBarVisible, 0);
    EXPECT_EQ(SortedList, 1);
    EXPECT_FALSE(frm.StatusBar1->isVisible());
    EXPECT_TRUE(frm.mnuViewSortList->isChecked());
    // Toggling once more shows the bar, so the menu item and the setting have stayed in step.
    platform::ui::findMenuItem(&frm, QStringLiteral("mnuViewStatusBar"))->trigger();
    EXPECT_TRUE(frm.StatusBar1->isVisible());
    EXPECT_EQ(StatusBarVisible, 1);
}

TEST_F(DruskOptionsTest, ALanguageChangeTranslatesTheWindow)
{
    frmMain& frm = startWith({});
    // Lines of number and text; the numbers pick the texts checked below, for example 141 the View
    // menu, 500 the root of the tree and 253 the search window.
    const QString file = put(QStringLiteral("Program\\Language\\Test.lng"),
                             "[UserLanguage]\r\n141=&Ansicht\r\n500=Hauptmenue\r\n501=STARTMENUE\r\n3003=Beschreibung\r\n"
                             "3004=Befehl\r\n3005=Kode\r\n3220=Kategorie\r\n3000=Als Text speichern\r\n"
                             "116=Speichern und neu starten\r\n253=Suchen\r\n");
    // Opened once and hidden again, so that the window exists when the language changes and its
    // title can be checked although it is not visible.
    platform::ui::findMenuItem(&frm, QStringLiteral("mnuSearchFind"))->trigger();
    SearchWindow().hide();
    QMenu* view = frm.findChild<QMenu*>(QStringLiteral("mnuView"));
    ASSERT_TRUE(view);
    const platform::ui::Node& root = frm.Document->mtvRootNode;

    // No change of language: only the root's colours are set again.
    frm.ListView1->setColumnText(1, QStringLiteral("zzz"));
    // Two traces: the odd column text would be replaced if the window were translated again, and
    // the magenta would stay if the root's colour were not set.
    root->setForeColor(Qt::magenta);
    options([](frmOptions& d) {
        d.chkShowgridlines->click();
        d.cmdOK->click();
    });
    EXPECT_EQ(frm.ListView1->columnText(1), QStringLiteral("zzz"));
    EXPECT_EQ(root->foreColor(), platform::ui::colorFromValue(ForegroundColor));

    options([&](frmOptions& d) {
        d.tbsOptions->setSelectedIndex(5);
        d.optUseOtherLanguage->click();
        EXPECT_TRUE(d.txtLanguageFilePath->isEnabled());
        script.expectOpen(file);
        d.cmdBrowseForLangFile->click();
        // The file choice starts in the program's language folder, although the test file lies in
        // another one.
        EXPECT_EQ(script.files().back().initialFolder, ProgramFolder + QStringLiteral("Languages\\"));
        d.cmdOK->click();
    });
    EXPECT_EQ(stored(QStringLiteral("Drusk"), QStringLiteral("UseDefaultLanguage")), QStringLiteral("0"));
    // The choice of language is kept in the [Drusk] section, but the path of the file in [Common].
    EXPECT_EQ(ExpandPath(stored(QStringLiteral("Common"), QStringLiteral("LanguageFile"))), file);
    EXPECT_EQ(view->title(), QStringLiteral("&Ansicht"));
    EXPECT_EQ(root->text(), QStringLiteral("Hauptmenue"));
    EXPECT_EQ(frm.ListView1->columnText(1), QStringLiteral("Beschreibung"));
    EXPECT_EQ(frm.ListView1->columnText(3), QStringLiteral("Kode"));
    EXPECT_EQ(frm.ListView2->columnText(1), QStringLiteral("Kategorie"));
    const platform::ui::Button save = frm.Toolbar1->button(QStringLiteral("c"));
    EXPECT_EQ(save->menuEntry(1).text, QStringLiteral("Als Text speichern"));
    // Entries count from 1, so the count itself is the number of the last one.
    EXPECT_EQ(save->menuEntry(save->menuCount()).text, QStringLiteral("Speichern und neu starten"));
    EXPECT_EQ(SearchWindow().windowTitle(), QStringLiteral("Suchen"));

    // Back to the built-in texts, then the other option with an empty path:
    // the language file in use stays and is taken again.
    options([&](frmOptions& d) {
        // Returning to the built-in texts is a language change too and translates the open window
        // back without a restart.
        d.optUseDefaultLanguage->click();
        d.cmdOK->click();
    });
    EXPECT_EQ(view->title(), QStringLiteral("&View"));
    EXPECT_EQ(root->text(), QStringLiteral("Total Commander Main Menu"));
    options([&](frmOptions& d) {
        d.optUseOtherLanguage->click();
        // An empty path is no error here: the setting switches to the other language, and the path
        // already in use is kept and loaded again.
        d.txtLanguageFilePath->clear();
        d.cmdOK->click();
    });
    EXPECT_EQ(UseDefaultLanguage, 0);
    EXPECT_EQ(LanguageFile, file);
    EXPECT_EQ(view->title(), QStringLiteral("&Ansicht"));
}


TEST_F(DruskOptionsTest, TheTreeDrawsLinesOnlyWhenTheSettingSaysSo)
{
    frmMain& frm = startWith("MenuTreeShowLines=0\r\n");
    EXPECT_FALSE(frm.TreeView1->linesVisible());
    // Sets the program's setting directly, without the dialog, so it is ApplyFormLook alone that
    // has to bring it to the tree.
    MenuTreeShowLines = 1;
    frm.ApplyFormLook();
    EXPECT_TRUE(frm.TreeView1->linesVisible());
}

} // namespace
} // namespace drusk::test
