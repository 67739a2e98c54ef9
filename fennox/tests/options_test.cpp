/*
 * Drives the options dialog as a user would and checks what it shows, stores and changes in the
 * main window. The fixture starts the program first; a scripted responder then runs a lambda
 * inside the modal dialog opened from the View menu, so clicks and checks happen while it is up
 * and the stored values are read after it closes. The dialog, the settings file and globals such
 * as SelectedOptionsPage and ModifiersKeySequence share state, so several tests open the dialog
 * more than once and rely on what the earlier opening left behind.
 */
#include "fennox/tests/FennoxFixture.h"

#include "common/mLanguage.h"
#include "common/mOptionsDialog.h"
#include "common/mSettings.h"
#include "fennox/ctlIcons.h"
#include "fennox/frmOptions.h"
#include "platform/ui/controls.h"
#include "platform/ui/toolbar.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using fennox::frmOptions;

// Gives the bytes of a one-colour BMP of the given size, made in memory. QImage starts with
// undefined pixels, hence the fill.
QByteArray Bitmap(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// The window is already running when a test body begins, so settings written there have to reach
// the dialog without a new start.
class FennoxOptions : public FennoxFixture {
protected:
    void SetUp() override
    {
        FennoxFixture::SetUp();
        SelectedOptionsPage = 0; // kept for the run: each test starts as the first opening
        // window() is asked after start(), as w has to point to the running main window.
        start();
        w = window();
    }

    // Opens the options dialog from the View menu; `user` acts in it.
    void options(std::function<void(frmOptions&)> user)
    {
        // The responder has to exist before the trigger: the dialog is modal, so trigger() returns
        // after `user` has closed it. For the same reason `user` can be captured by reference.
        platform::ui::ScriptedResponder script;
        // The cast is unchecked; the expected dialog name is what ties it to frmOptions. Each
        // `user` has to end by closing the dialog.
        script.expectDialog(QStringLiteral("frmOptions"), [&user](QDialog& dialog) { user(static_cast<frmOptions&>(dialog)); });
        w->mnuViewOptions->trigger();
        // Nothing pending means the dialog did open and `user` ran.
        EXPECT_EQ(script.pending(), 0);
    }

    // The modifier words in row order, each with the separator the dialog puts after it.
    static QStringList strip(const frmOptions& dialog)
    {
        QStringList words;
        for (int i = 0; i < dialog.List1->count(); ++i)
            words << dialog.List1->item(i)->text();
        return words;
    }

    // A point in the list's viewport coordinates, as the mouse handlers take it. The row has to
    // exist.
    static QPoint centreOf(const frmOptions& dialog, int row)
    {
        return dialog.List1->visualItemRect(dialog.List1->item(row)).center();
    }

    fennox::frmMain* w = nullptr;
};

TEST_F(FennoxOptions, OpensOnTheStoredValuesWithApplyDisabled)
{
    putSettings("[Fennox]\r\nDefaultHotKeysDataFile=C:\\Program\\Data Files\\tc default hotkeys.hky\r\n"
                "ShowSaveMode=0\r\nAlwaysExport=1\r\nAlwaysRemindMe=1\r\nModifiersSeparator=\" ~ \"\r\n"
                "ModifiersKeySequence=2|2|0\r\nCommentForeColor=255\r\n[Common]\r\nTCRestartDelay=20\r\n");
    // Checked after the dialog: a lambda that did not run would otherwise leave its expectations
    // untested.
    bool seen = false;
    options([&](frmOptions& d) {
        seen = true;
        // The picture is saved when the variable names a folder; without it the test runs the
        // same.
        if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty())
            d.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/fennox-frmOptions.png"), "PNG");
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Options"));
        // Tabs count from 1, pages and SelectedOptionsPage from 0: tab 1 goes with picOptions[0].
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 1);
        EXPECT_TRUE(d.picOptions[0]->isEnabled());
        EXPECT_FALSE(d.picOptions[1]->isEnabled());
        EXPECT_FALSE(d.cmdApply->isEnabled());
        EXPECT_FALSE(d.chkShowSaveMode->isChecked());
        // This box and the next have no entry in the settings above, so their defaults show.
        EXPECT_TRUE(d.chkFixedBorders->isChecked());
        EXPECT_TRUE(d.chkAutoSelectNextCommand->isChecked());
        EXPECT_TRUE(d.chkAlwaysExport->isChecked());
        EXPECT_TRUE(d.chkAlwaysRemindMe->isChecked()); // shown, but not to be changed
        EXPECT_FALSE(d.chkAlwaysRemindMe->isEnabled());
        EXPECT_TRUE(d.optUseDefaultLanguage->isChecked());
        EXPECT_FALSE(d.txtLanguageFilePath->isEnabled());
        EXPECT_EQ(d.FieldColor(2), 255);
        // A separator that is none of the four is a fifth choice, kept.
        EXPECT_EQ(d.cboModifiersSep->count(), 5);
        // The list shows the separator in quotes, which makes its blanks visible; the stored value
        // checked below has none.
        EXPECT_EQ(d.cboModifiersSep->currentText(), QStringLiteral("\" ~ \""));
        // An order that is not the four codes: the valid ones once, then the missing.
        EXPECT_EQ(d.ModifiersOrder(), QStringLiteral("2|0|1|3"));
        EXPECT_EQ(strip(d), (QStringList{"Shift ~ ", "Ctrl ~ ", "Alt ~ ", "Win ~ "}));
        EXPECT_FALSE(d.Toolbar1->isEnabled()); // default icons
        d.cmdOK->click();
    });
    ASSERT_TRUE(seen);
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("ModifiersSeparator")), QStringLiteral(" ~ "));
    // OK writes the repaired order although nobody moved a word.
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("ModifiersKeySequence")), QStringLiteral("2|0|1|3"));
    // The disabled reminder box keeps its stored value through OK.
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("AlwaysRemindMe")), QStringLiteral("1"));
}

TEST_F(FennoxOptions, DraggingTheModifierWords)
{
    struct Case {
        const char* name;
        // Each row passed swaps places with the dragged word: from 0|1|2|3 the path 0, 1, 2 gives
        // 1|0|2|3 and then 1|2|0|3.
        std::vector<int> path; // rows the pointer passes, the first pressed
        const char* order;
        // Whether Apply is enabled after the release. A drag that ends in the starting order is no
        // change.
        bool apply;
    };
    const Case cases[] = {
        {"first onto the second", {0, 1}, "1|0|2|3", true},
        {"first on to the third", {0, 1, 2}, "1|2|0|3", true},
        {"there and back", {0, 1, 2, 1, 0}, "0|1|2|3", false},
        {"last onto the first", {3, 2, 1, 0}, "3|0|1|2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        options([&](frmOptions& d) {
            // The handlers are called directly with points, so no real pointer or visible window
            // position matters.
            d.List1_MouseDown(centreOf(d, c.path.front()));
            for (size_t i = 1; i < c.path.size(); ++i)
                d.List1_MouseMove(centreOf(d, c.path[i]));
            EXPECT_FALSE(d.cmdApply->isEnabled()); // not before the release
            d.List1_MouseUp();
            EXPECT_EQ(d.ModifiersOrder(), QString::fromLatin1(c.order));
            EXPECT_EQ(d.cmdApply->isEnabled(), c.apply);
            d.cmdOK->click();
        });
        EXPECT_EQ(fennox::ModifiersKeySequence, QString::fromLatin1(c.order));
        // Puts the starting order back for the next case, as OK has just stored the new one. The
        // next opening reads it from the file; a failed write would make the later cases
        // meaningless, so it ends the test.
        ASSERT_TRUE(ProgramProfile()
                        .WriteValue(QStringLiteral("Fennox"), QStringLiteral("ModifiersKeySequence"), QStringLiteral("0|1|2|3"),
                                    SuiteSettingsFile)
                        .has_value());
    }
    // The boxes follow the stored order when arranged.
    EXPECT_EQ(rowOf(QStringLiteral("cm_SrcThumbs"))->subItem(3), QStringLiteral("Ctrl + Shift + F1"));
}

TEST_F(FennoxOptions, SeparatorExportCouplingAndPictures)
{
    // The paths are below C:\, so this file is picked later as C:\Pictures\ok.bmp. The two refused
    // sizes exceed the limit by one pixel, one in each direction.
    put(QStringLiteral("Pictures\\ok.bmp"), Bitmap(48, 48));
    put(QStringLiteral("Pictures\\wide.bmp"), Bitmap(49, 48));
    put(QStringLiteral("Pictures\\high.bmp"), Bitmap(48, 49));
    put(QStringLiteral("Pictures\\none.bmp"), "not a picture");
    // A responder of its own instead of options(): the lambda adds file picks and messages while
    // the dialog is open.
    platform::ui::ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmOptions"), [&script, this](QDialog& dialog) {
        auto& d = static_cast<frmOptions&>(dialog);
        // The "+" separator.
        d.cboModifiersSep->setCurrentIndex(3);
        // The handler is called by hand, as the index was set from code and not by a user's click.
        d.cboModifiersSep_Click();
        EXPECT_EQ(strip(d), (QStringList{"Ctrl+", "Alt+", "Shift+", "Win+"}));
        EXPECT_TRUE(d.cmdApply->isEnabled());
        // Export after saving and the reminder exclude each other.
        d.tbsOptions->setSelectedIndex(4);
        // Cleared first, so that the check mark found once export is off again can come from the
        // coupling alone.
        d.chkAlwaysRemindMe->setChecked(false);
        d.chkAlwaysExport->click();
        EXPECT_FALSE(d.chkAlwaysRemindMe->isChecked());
        EXPECT_FALSE(d.chkAlwaysRemindMe->isEnabled());
        d.chkAlwaysExport->click();
        EXPECT_TRUE(d.chkAlwaysRemindMe->isChecked());
        EXPECT_TRUE(d.chkAlwaysRemindMe->isEnabled());
        // User pictures: 48 pixels are taken, 49 either way refused.
        d.tbsOptions->setSelectedIndex(2);
        d.chkUseDefaultIcons->click();
        EXPECT_TRUE(d.Toolbar1->isEnabled());
        // The pick and the message are queued before the button is clicked, because both come up
        // during that one call.
        script.expectOpen(QStringLiteral("C:\\Pictures\\wide.bmp"));
        script.expectMessage(QStringLiteral("Too big picture, Please select another one."), Answer::OK);
        d.Toolbar1_ButtonClick(2);
        script.expectOpen(QStringLiteral("C:\\Pictures\\high.bmp"));
        script.expectMessage(QStringLiteral("Too big picture"), Answer::OK);
        d.Toolbar1_ButtonClick(2);
        script.expectOpen(QStringLiteral("C:\\Pictures\\none.bmp"));
        script.expectMessage(QStringLiteral("Invalid icon, try another one."), Answer::OK);
        d.Toolbar1_ButtonClick(2);
        // After three refusals picture 2 still has no path: either empty or the marker for a
        // missing entry.
        EXPECT_TRUE(w->ctlIcons1->IconPath(2).isEmpty() || IsDataNotFound(w->ctlIcons1->IconPath(2)));
        script.expectOpen(QStringLiteral("C:\\Pictures\\ok.bmp"));
        d.Toolbar1_ButtonClick(2);
        EXPECT_EQ(w->ctlIcons1->IconPath(2), QStringLiteral("C:\\Pictures\\ok.bmp"));
        // No file stands for a cancelled pick. It shows that the next pick, for another button
        // too, starts in the folder used last.
        script.expectOpen(std::nullopt);
        d.Toolbar1_ButtonClick(3);
        EXPECT_EQ(script.files().back().initialFolder, QStringLiteral("C:\\Pictures\\"));
        d.cmdOK->click();
    });
    w->mnuViewOptions_Click();
    EXPECT_EQ(script.pending(), 0);
    EXPECT_EQ(fennox::ModifiersSeparator, QStringLiteral("+"));
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("Icon2")), QStringLiteral("C:\\Pictures\\ok.bmp"));
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("UseDefaultIcons")), QStringLiteral("0"));
    // The list was refilled with the new separator.
    EXPECT_EQ(rowOf(QStringLiteral("cm_SrcTree"))->subItem(4), QStringLiteral("Ctrl+D"));
}

TEST_F(FennoxOptions, ApplyThenCancelAndTheLanguage)
{
    // A handle to the row as it is now. It turns invalid when the list is refilled, which tells a
    // refill from an unchanged list.
    const platform::ui::Item before = rowOf(QStringLiteral("cm_SrcTree"));
    platform::ui::Item afterApply;
    options([&](frmOptions& d) {
        d.chkReverseOrderHotkey->click();
        d.cmdApply->click();
        EXPECT_FALSE(d.cmdApply->isEnabled());
        EXPECT_FALSE(before->isValid()); // refilled at once
        afterApply = rowOf(QStringLiteral("cm_SrcTree"));
        EXPECT_EQ(afterApply->subItem(4), QStringLiteral("D + Ctrl"));
        // Changed after Apply, so Cancel has to drop it while the reversed order, already applied,
        // stays.
        d.chkShowgridlines->click();
        d.cmdCancel->click();
    });
    EXPECT_TRUE(afterApply->isValid()); // no second refill
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("ReverseOrderHotkey")), QStringLiteral("1"));
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("CommandListShowLines")), QStringLiteral("0"));

    // Ctrl+Tab goes round the pages, Ctrl+Shift+Tab does nothing; the
    // dialog opens on the page shown last.
    options([&](frmOptions& d) {
        // The keys go to child controls, a check box and a button, so the dialog has to catch them
        // before the control with the focus uses them.
        QTest::keyClick(d.chkShowgridlines, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 1);
        // Four steps from tab 1 lead through 2, 3 and 4 to 5, which is page 4.
        for (int i = 0; i < 4; ++i)
            QTest::keyClick(d.cmdOK, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 5);
        EXPECT_TRUE(d.picOptions[4]->isEnabled());
        EXPECT_FALSE(d.picOptions[0]->isEnabled());
        EXPECT_EQ(SelectedOptionsPage, 4);
        // Cancel does not take back the page: the next opening starts on tab 5.
        d.cmdCancel->click();
    });
    // Another language translates the window again.
    put(QStringLiteral("Program\\Languages\\Deutsch.lng"), "[UserLanguage]\r\n3003=Beschreibung\r\n404=Strg\r\n");
    platform::ui::ScriptedResponder script;
    script.expectDialog(QStringLiteral("frmOptions"), [&script](QDialog& dialog) {
        auto& d = static_cast<frmOptions&>(dialog);
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 5);
        d.optUseOtherLanguage->click();
        EXPECT_TRUE(d.txtLanguageFilePath->isEnabled());
        script.expectOpen(QStringLiteral("C:\\Program\\Languages\\Deutsch.lng"));
        d.cmdBrowseForLangFile->click();
        EXPECT_EQ(d.txtLanguageFilePath->text(), QStringLiteral("C:\\Program\\Languages\\Deutsch.lng"));
        d.cmdOK->click();
    });
    w->mnuViewOptions_Click();
    EXPECT_EQ(script.pending(), 0);
    // With no language file chosen before, browsing starts in the program's Languages folder.
    EXPECT_EQ(script.files().back().initialFolder, ProgramFolder + QStringLiteral("Languages\\"));
    EXPECT_EQ(LanguageFile, QStringLiteral("C:\\Program\\Languages\\Deutsch.lng"));
    // Text 3003 is the heading of column 1 and 404 the word for Ctrl, so both the headings and the
    // hotkeys in the rows are made again. The reversed order applied earlier still holds.
    EXPECT_EQ(w->ListView1->columnText(1), QStringLiteral("Beschreibung"));
    EXPECT_EQ(rowOf(QStringLiteral("cm_SrcTree"))->subItem(4), QStringLiteral("D + Strg"));

    // An empty path box keeps the stored file; the default language keeps it too.
    options([&](frmOptions& d) {
        // Other language stays chosen here; the empty box counts as a change, yet OK does not
        // store it over the path.
        d.txtLanguageFilePath->clear();
        EXPECT_TRUE(d.cmdApply->isEnabled());
        d.cmdOK->click();
    });
    EXPECT_EQ(LanguageFile, QStringLiteral("C:\\Program\\Languages\\Deutsch.lng"));
    options([&](frmOptions& d) {
        // The path stays in the settings for a later return to the other language, while the
        // window goes back to its built-in texts.
        d.optUseDefaultLanguage->click();
        d.cmdOK->click();
    });
    EXPECT_EQ(stored(QStringLiteral("Fennox"), QStringLiteral("UseDefaultLanguage")), QStringLiteral("1"));
    EXPECT_TRUE(stored(QStringLiteral("Common"), QStringLiteral("LanguageFile")).endsWith(QStringLiteral("Deutsch.lng")));
    EXPECT_EQ(w->ListView1->columnText(1), QStringLiteral("Description"));
}

} // namespace
