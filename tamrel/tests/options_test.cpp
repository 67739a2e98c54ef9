/*
 * Drives the Options dialog the way a user would and checks three results of it: the settings
 * file, the global settings in memory and the open main window. A test first writes its settings
 * and starts the program, then opens the dialog through the main window or builds one directly on
 * it. Answers to dialogs, colour and font choices and file prompts are queued in a
 * ScriptedResponder before the action that asks for them. Because the settings are globals shared
 * by the whole process, the fixture saves them before each test and puts them back afterwards.
 */
#include "tamrel/tests/TamrelFixture.h"

#include "common/mLanguage.h"
#include "common/mOptionsDialog.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/toolbar.h"
#include "tamrel/ctlIcons.h"
#include "tamrel/frmOptions.h"

#include <QBuffer>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace orvane::test;
using platform::ui::FontSpec;
using platform::ui::ScriptedResponder;
using tamrel::frmOptions;

class TamrelOptions : public TamrelFixture {
protected:
    void SetUp() override
    {
        TamrelFixture::SetUp();
        // The position in this list is the index TearDown uses. A further setting needs an entry
        // here, a line there and a larger m_saved.
        m_saved = {tamrel::AutoSelectNextKey, tamrel::AutoExpandTree, tamrel::CategoryTreeLines,
                   tamrel::ShowTotalCommanderVersion, tamrel::DescriptionTabWidth, tamrel::UseDefaultIcons,
                   UseDefaultLanguage, AlwaysRestartTC, SelectedOptionsPage};
    }
    void TearDown() override
    {
        // The base class finishes first, so the saved values are written last and nothing it does
        // to these globals can carry over into the next test.
        TamrelFixture::TearDown();
        tamrel::AutoSelectNextKey = m_saved[0];
        tamrel::AutoExpandTree = m_saved[1];
        tamrel::CategoryTreeLines = m_saved[2];
        tamrel::ShowTotalCommanderVersion = m_saved[3];
        tamrel::DescriptionTabWidth = m_saved[4];
        tamrel::UseDefaultIcons = m_saved[5];
        UseDefaultLanguage = m_saved[6];
        AlwaysRestartTC = m_saved[7];
        SelectedOptionsPage = m_saved[8];
    }
    // Inserts the given lines directly below the section headers and then starts the program. Each
    // line passed in must end with \r\n, or it would run together with the setting that follows
    // it.
    void startWith(const QByteArray& tamrelKeys, const QByteArray& commonKeys = {})
    {
        // The edit works on a copy of kSettings, and the file has to be in place before start() so
        // that the program comes up with these values.
        putSettings(QByteArray(kSettings)
                        .replace("[Tamrel]\r\n", "[Tamrel]\r\n" + tamrelKeys)
                        .replace("[Common]\r\n", "[Common]\r\n" + commonKeys));
        start();
        ASSERT_NE(window(), nullptr);
    }
    QString tamrelKey(const char* key) const { return stored(QStringLiteral("Tamrel"), QString::fromLatin1(key)); }

private:
    std::array<int, 9> m_saved{};
};

// Each check box: its stored key, the value the file holds at the opening
// and whether the box then shows ticked.
struct Box {
    // Counted from 1, as setSelectedIndex takes it.
    int tab;
    // A pointer to member lets the table exist before any dialog does; the test applies it to the
    // open one with options.*box.control.
    QCheckBox* frmOptions::*control;
    const char* key;
    // Must be "0" or "1", because the expected value after a click is worked out as 1 minus this.
    const char* before;
    // Kept apart from the stored value since the two can disagree: ValueAligned holds 1 and its
    // box is not ticked.
    bool ticked;
};
const Box kBoxes[] = {
    {1, &frmOptions::chkShowTreeLines, "CategoryTreeLines", "0", false},
    {1, &frmOptions::chkShowgridlines, "CommandListShowLines", "1", true},
    {1, &frmOptions::chkFixedBorders, "FixedBorders", "0", false},
    {1, &frmOptions::chkFlatUserInterface, "FlatUserInterface", "1", true},
    // Inverted: a ticked box shows the value right after the key name.
    {1, &frmOptions::chkValueAligned, "ValueAligned", "1", false},
    {1, &frmOptions::chkShowDefaultValue, "ShowDefaultValue", "1", true},
    {1, &frmOptions::chkShowTotalCommanderVersion, "ShowTotalCommanderVersion", "0", false},
    {4, &frmOptions::chkAutoSelectnextkey, "AutoSelectNextKey", "1", true},
    {4, &frmOptions::chkAutoExpandTree, "AutoExpandTree", "0", false},
    {4, &frmOptions::chkAlwaysRestartTC, "AlwaysRestartTC", "1", true},
    {4, &frmOptions::chkReadOnlyListedKeys, "ReadOnlyListedKeys", "0", false},
};

// Every box is clicked once, so each stored value must flip: CategoryTreeLines goes from 0 to 1,
// and the inverted ValueAligned from 1 to 0.
TEST_F(TamrelOptions, LoadAndOkOverEveryControl)
{
    QByteArray keys;
    for (const Box& box : kBoxes)
        keys += QByteArray(box.key) + "=" + box.before + "\r\n";
    // The width lies above the limit of 32 on purpose, to show that the dialog limits what it
    // reads.
    keys += "DescriptionTabWidth=40\r\nInactiveKeyColor=255\r\nUseDefaultLanguage=1\r\n";
    startWith(keys);
    tamrel::frmMain* w = window();
    // Values changed in memory only are not what the dialog opens on.
    tamrel::CategoryTreeLines = 1;
    {
        ScriptedResponder script;
        // Queued before the menu action is triggered: the handler has run by the time trigger()
        // returns, which is why pending() is 0 right after it.
        script.expectDialog(QStringLiteral("frmOptions"), [](QDialog& d) {
            auto& options = static_cast<frmOptions&>(d);
            EXPECT_EQ(options.windowTitle(), QStringLiteral("Options"));
            EXPECT_EQ(options.tbsOptions->count(), 5);
            // Filling the controls at the opening must not count as a change; Apply becomes
            // available only through the clicks below.
            EXPECT_FALSE(options.cmdApply->isEnabled());
            for (const Box& box : kBoxes) {
                EXPECT_EQ((options.*box.control)->isChecked(), box.ticked) << box.key;
                // Only the page shown takes clicks.
                options.tbsOptions->setSelectedIndex(box.tab);
                (options.*box.control)->click();
            }
            EXPECT_TRUE(options.cmdApply->isEnabled());
            // 40 reads back as 32.
            EXPECT_EQ(options.txtDescriptionTabWidth->text(), QStringLiteral("32"));
            EXPECT_EQ(options.SwatchColor(4), 255);
            // Unset colours: the system's, and the description's follow them.
            EXPECT_EQ(options.SwatchColor(0), platform::ui::systemColorValue(platform::ui::WindowText));
            EXPECT_EQ(options.SwatchColor(5), options.SwatchColor(0));
            EXPECT_EQ(options.SwatchColor(6), platform::ui::systemColorValue(platform::ui::Window));
            // The label's background has to show the same colour that the swatch holds as a
            // number.
            EXPECT_EQ(options.lblColorChange[0]->palette().color(QPalette::Window),
                      platform::ui::colorFromValue(platform::ui::systemColorValue(platform::ui::WindowText)));
            EXPECT_TRUE(options.optUseDefaultLanguage->isChecked());
            EXPECT_FALSE(options.txtLanguageFilePath->isEnabled());
            options.cmdOK->click();
        });
        w->mnuViewOptions->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    for (const Box& box : kBoxes)
        EXPECT_EQ(tamrelKey(box.key), QString::number(1 - QByteArray(box.before).toInt())) << box.key;
    // The value in memory changes along with the file, and the list's hidden header below goes
    // with it.
    EXPECT_EQ(tamrel::ValueAligned, 0);
    // OK writes every setting again, the unchanged ones too.
    EXPECT_EQ(tamrelKey("DescriptionTabWidth"), QStringLiteral("32"));
    EXPECT_EQ(tamrelKey("InactiveKeyColor"), QStringLiteral("255"));
    // This colour was not set before, so OK has turned the system's colour into a fixed number in
    // the file.
    EXPECT_EQ(tamrelKey("ForegroundColor"), QString::number(platform::ui::systemColorValue(platform::ui::WindowText)));
    EXPECT_EQ(tamrelKey("UseDefaultLanguage"), QStringLiteral("1"));
    // The window follows at once: one column without headers.
    EXPECT_TRUE(w->ListView1->isHeaderHidden());
}

TEST_F(TamrelOptions, TabWidthLanguageColoursAndFontsThroughApply)
{
    // put() takes the path without its drive; the setting below names the same file as
    // C:\Program\Languages\Mine.lng.
    put(QStringLiteral("Program\\Languages\\Mine.lng"), "[UserLanguage]\r\n1002=Layout\r\n");
    startWith({}, "LanguageFile=C:\\Program\\Languages\\Mine.lng\r\n");
    tamrel::frmMain* w = window();
    // The tab width as typed; read back at the next opening within 2 to 32.
    struct Width {
        const char* typed;
        const char* stored;
        const char* readBack;
    };
    // Apply stores the number as typed, and the limits act at the next reading: 1 is stored as 1
    // and comes back as 2. Text that is no number is stored as 0 and also comes back as 2.
    for (const Width& c : {Width{"40", "40", "32"}, Width{"1", "1", "2"}, Width{"wide", "0", "2"}}) {
        {
            // The inner block ends this dialog before the second one is built, which therefore
            // shows what was stored and not what was typed.
            frmOptions options(w);
            options.txtDescriptionTabWidth->setText(QString::fromLatin1(c.typed));
            EXPECT_TRUE(options.cmdApply->isEnabled());
            options.cmdApply->click();
            EXPECT_FALSE(options.cmdApply->isEnabled());
            EXPECT_EQ(tamrelKey("DescriptionTabWidth"), QString::fromLatin1(c.stored)) << c.typed;
        }
        frmOptions again(w);
        EXPECT_EQ(again.txtDescriptionTabWidth->text(), QString::fromLatin1(c.readBack)) << c.typed;
    }

    // "Other" with an empty path keeps the language file and stores the choice.
    {
        frmOptions options(w);
        EXPECT_EQ(options.txtLanguageFilePath->text(), QStringLiteral("C:\\Program\\Languages\\Mine.lng"));
        options.tbsOptions->setSelectedIndex(5);
        options.optUseOtherLanguage->click();
        EXPECT_TRUE(options.txtLanguageFilePath->isEnabled());
        EXPECT_TRUE(options.cmdBrowseForLangFile->isEnabled());
        options.txtLanguageFilePath->clear();
        options.cmdApply->click();
    }
    EXPECT_EQ(tamrelKey("UseDefaultLanguage"), QStringLiteral("0"));
    EXPECT_EQ(stored(QStringLiteral("Common"), QStringLiteral("LanguageFile")), QStringLiteral("C:\\Program\\Languages\\Mine.lng"));

    // A key colour and both fonts; the description's style bits as the
    // dialog gives them (8 underline).
    {
        frmOptions options(w);
        ScriptedResponder script;
        // Pure green becomes 65280, that is 255 times 256.
        script.expectColor(QColor(0, 255, 0));
        FontSpec user;
        user.name = QStringLiteral("Courier");
        user.size = 12;
        user.bold = true;
        FontSpec description;
        description.name = QStringLiteral("Serif");
        description.size = 9;
        description.underline = true;
        description.charset = 2;
        // The two font answers must be queued in the order of the button clicks below, the user's
        // font before the description's.
        script.expectFont(user);
        script.expectFont(description);
        options.tbsOptions->setSelectedIndex(3);
        // Swatch 2 belongs to WincmdActiveKeyColor. A label has no click() of its own, so the
        // mouse event is sent to it.
        QTest::mouseClick(options.lblColorChange[2], Qt::LeftButton);
        options.cmdChangeFont->click();
        options.cmdChangeDesFont->click();
        EXPECT_EQ(script.pending(), 0);
        EXPECT_EQ(options.SwatchColor(2), 65280);
        options.cmdOK->click();
    }
    EXPECT_EQ(tamrelKey("WincmdActiveKeyColor"), QStringLiteral("65280"));
    EXPECT_EQ(tamrelKey("FontName"), QStringLiteral("Courier"));
    EXPECT_EQ(tamrelKey("FontSize"), QStringLiteral("12"));
    EXPECT_EQ(tamrelKey("FontStyle"), QStringLiteral("1"));
    EXPECT_EQ(tamrelKey("DescriptionFontName"), QStringLiteral("Serif"));
    EXPECT_EQ(tamrelKey("DescriptionFontSize"), QStringLiteral("9"));
    EXPECT_EQ(tamrelKey("DescriptionFontStyle"), QStringLiteral("8"));
    EXPECT_EQ(tamrelKey("DescriptionFontScript"), QStringLiteral("2"));
    // The open main window takes the new font over without a restart.
    EXPECT_EQ(w->txtDescriptionBox->font().family(), QStringLiteral("Serif"));
    EXPECT_TRUE(w->txtDescriptionBox->font().underline());
}

TEST_F(TamrelOptions, CancelWritesNothing)
{
    startWith("AutoExpandTree=0\r\n");
    tamrel::frmMain* w = window();
    // Taken after the start, so that anything written while starting is not mistaken for a change
    // made by the dialog.
    const QByteArray before = settingsOnDisk();
    const QString font = FontName;
    // The first round leaves through the Cancel button, the second through Escape; both must
    // discard the ticked box.
    for (int way = 0; way < 2; ++way) {
        ScriptedResponder script;
        FontSpec chosen;
        chosen.name = QStringLiteral("Mono");
        chosen.size = 10;
        script.expectDialog(QStringLiteral("frmOptions"), [way](QDialog& d) {
            auto& options = static_cast<frmOptions&>(d);
            options.tbsOptions->setSelectedIndex(4);
            options.chkAutoExpandTree->click();
            options.tbsOptions->setSelectedIndex(3);
            options.cmdChangeFont->click();
            if (way == 0)
                options.cmdCancel->click();
            else
                QTest::keyClick(options.chkAutoExpandTree, Qt::Key_Escape);
        });
        // Used up inside the dialog's handler, when it clicks the font button, so it has to be
        // queued before the dialog opens.
        script.expectFont(chosen);
        w->mnuViewOptions->trigger();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(settingsOnDisk(), before);
    EXPECT_EQ(tamrel::AutoExpandTree, 0);
    // The font chosen before Cancel lives in memory only; the next opening
    // reads the stored one again.
    EXPECT_EQ(FontName, QStringLiteral("Mono"));
    frmOptions again(w);
    EXPECT_EQ(FontName, font);
}

TEST_F(TamrelOptions, PagesAndTheUserIconSet)
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    // One plain colour in a lossless format lets a single pixel of the tree's icon prove that the
    // picture arrived.
    picture.fill(QColor(200, 10, 10));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    put(QStringLiteral("Pics\\red.png"), png);
    startWith("UseDefaultIcons=1\r\nValueAligned=1\r\n");
    tamrel::frmMain* w = window();
    const int rowsBefore = w->ListView1->count();
    // An empty list would make the later comparison of row counts meaningless.
    ASSERT_GT(rowsBefore, 0);
    {
        ScriptedResponder script;
        script.expectDialog(QStringLiteral("frmOptions"), [](QDialog& d) {
            auto& options = static_cast<frmOptions&>(d);
            // Ctrl+Tab walks the tabs, from the last back to the first.
            EXPECT_EQ(options.tbsOptions->selectedIndex(), 1);
            // Six steps starting from tab 1 pass the end once, 5 to 1, and stop at tab 2.
            for (int tab : {2, 3, 4, 5, 1, 2}) {
                QTest::keyClick(options.chkShowTreeLines, Qt::Key_Tab, Qt::ControlModifier);
                EXPECT_EQ(options.tbsOptions->selectedIndex(), tab);
            }
            // The pages count from 0 and the tabs from 1: with tab 2 selected, page 1 is in place
            // beside the strip's left edge and page 0 is disabled.
            EXPECT_EQ(options.picOptions[1]->x(), options.tbsOptions->x() + 8);
            EXPECT_FALSE(options.picOptions[0]->isEnabled());
            options.tbsOptions->setSelectedIndex(1);
            options.chkValueAligned->click();
            // Tab 2 is still selected when OK is clicked, and SelectedOptionsPage, counting from
            // 0, ends as 1.
            options.tbsOptions->setSelectedIndex(2);
            EXPECT_FALSE(options.ctlIcons1->Enabled());
            options.chkUseDefaultIcons->click();
            EXPECT_TRUE(options.ctlIcons1->Enabled());
            // Asks for a picture file and receives the path queued below, which OK then stores as
            // Icon1.
            options.ctlIcons1->Toolbar1_ButtonClick(1);
            options.cmdOK->click();
        });
        script.expectOpen(QStringLiteral("C:\\Pics\\red.png"));
        // Opens the dialog through the toolbar's handler, where the other tests use the menu.
        w->Toolbar1_ButtonClick(w->Toolbar1->button(QStringLiteral("m")));
        EXPECT_EQ(script.pending(), 0);
    }
    // The icons page is where the next opening starts.
    EXPECT_EQ(SelectedOptionsPage, 1);
    EXPECT_EQ(tamrelKey("UseDefaultIcons"), QStringLiteral("0"));
    EXPECT_EQ(tamrelKey("Icon1"), QStringLiteral("C:\\Pics\\red.png"));
    // The main window's tree shows the user's picture in slot 1.
    EXPECT_EQ(w->ilsTreeView->picture(1).toImage().pixelColor(8, 8), QColor(200, 10, 10));
    // The list was filled again in the new layout.
    EXPECT_EQ(w->ListView1->count(), rowsBefore);
    EXPECT_TRUE(w->ListView1->isHeaderHidden());
}

} // namespace
