// The options dialog as the user drives it from View > Options.
#include "velmot/tests/VelmotFixture.h"

#include "common/cProfile.h"
#include "common/mSettings.h"
#include "platform/core/paths.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"
#include "platform/ui/treeview.h"
#include "velmot/frmOptions.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using platform::ui::Answer;
using velmot::frmMain;
using velmot::frmOptions;
using velmot::test::VelmotWindowTest;

class VelmotOptions : public VelmotWindowTest {
protected:
    frmMain& startWith(const QByteArray& keys)
    {
        putSettings(commonSettings() + "[Velmot]\r\nMainWindowMaxmized=0\r\n" + keys);
        return start();
    }
    // View > Options, `user` acting in the dialog.
    void options(const std::function<void(frmOptions&)>& user)
    {
        script.expectDialog(QStringLiteral("frmOptions"), [&](QDialog& dialog) { user(static_cast<frmOptions&>(dialog)); });
        window().mnuViewOptions_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    QString stored(const char* key) const
    {
        return Profile->ReadValue(QStringLiteral("Velmot"), QString::fromLatin1(key), QStringLiteral("?"),
                                  SuiteSettingsFile, 4096);
    }
    // A picture file in the host folder, Windows form.
    QString picture(const char* name, int side)
    {
        const QString path = QStringLiteral("C:\\TC\\") + QString::fromLatin1(name);
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(*platform::resolveHostPath(path), "BMP"));
        return path;
    }
};

TEST_F(VelmotOptions, LoadApplyAndTheControlsReactions)
{
    frmMain& w = startWith("ShowFileIcon=1\r\nIconsSize=16\r\nButtonBarIconsSize=16\r\n");
    options([&](frmOptions& d) {
        // Apply is off after the load: OK only closes.
        EXPECT_FALSE(d.cmdApply->isEnabled());
        EXPECT_TRUE(d.chkShowFileIcon->isChecked());
        // Tree icons off or on: the file icon box is cleared either way.
        d.chkShowTreeicons->click();
        EXPECT_FALSE(d.chkShowFileIcon->isEnabled());
        EXPECT_FALSE(d.chkShowFileIcon->isChecked());
        d.chkShowTreeicons->click();
        EXPECT_TRUE(d.chkShowFileIcon->isEnabled());
        EXPECT_FALSE(d.chkShowFileIcon->isChecked());
        EXPECT_TRUE(d.cmdApply->isEnabled());
        // The sizes: 24 for the tree takes the bar from 16 along; 16 for the
        // bar while the tree is at 48 goes back to 48.
        d.cboIconsSize->setCurrentText(QStringLiteral("24"));
        EXPECT_EQ(d.cboButtonBarIconsSize->currentText(), "24");
        d.cboIconsSize->setCurrentText(QStringLiteral("48"));
        d.cboButtonBarIconsSize->setCurrentText(QStringLiteral("16"));
        EXPECT_EQ(d.cboButtonBarIconsSize->currentText(), "48");
        EXPECT_EQ(d.ImageList1->imageWidth(), 48);
        // Ctrl+Tab wraps from the fifth tab to the first.
        d.tbsOptions->setSelectedIndex(5);
        QKeyEvent ctrlTab(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
        QApplication::sendEvent(d.cmdOK, &ctrlTab);
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 1);
        d.cmdCancel_Click();
    });
    // Cancelled: nothing stored.
    EXPECT_EQ(stored("ShowFileIcon"), "1");
    options([&](frmOptions& d) { d.cmdOK_Click(); });
    EXPECT_EQ(stored("ShowFileIcon"), "1");
    (void)w;
}

TEST_F(VelmotOptions, PageDefaultSetsTheSelectedPageOnly)
{
    startWith("MenuTreeShowLines=0\r\nFlatUserInterface=1\r\nAutoChangeTitle=0\r\n");
    options([&](frmOptions& d) {
        d.optUseOtherLanguage->setChecked(true);
        d.txtLanguageFilePath->setText(QStringLiteral("C:\\x.lng"));
        d.tbsOptions->setSelectedIndex(1);
        d.cmdRestoreDefault_Click();
        EXPECT_TRUE(d.chkShowTreeLines->isChecked());
        EXPECT_FALSE(d.chkFlatUserInterface->isChecked());
        EXPECT_FALSE(d.chkShowFileIcon->isChecked());
        EXPECT_TRUE(d.chkShowFileIcon->isEnabled());
        // Other pages keep their values.
        EXPECT_FALSE(d.chkAutoChangeTitle->isChecked());
        EXPECT_TRUE(d.optUseOtherLanguage->isChecked());
        d.tbsOptions->setSelectedIndex(5);
        d.cmdRestoreDefault_Click();
        EXPECT_TRUE(d.optUseDefaultLanguage->isChecked());
        EXPECT_FALSE(d.txtLanguageFilePath->isEnabled());
        EXPECT_FALSE(d.cmdBrowseForLangFile->isEnabled());
        EXPECT_EQ(d.txtLanguageFilePath->text(), "C:\\x.lng");
        d.tbsOptions->setSelectedIndex(3);
        d.cmdRestoreDefault_Click();
        EXPECT_EQ(d.SwatchColor(2), 8421504);
        EXPECT_EQ(d.SwatchColor(3), 32768);
        // The file icon went off while the window started with it on.
        script.expectMessage(QStringLiteral("Icon settings will take effect"), Answer::OK);
        d.cmdApply_Click();
        EXPECT_FALSE(d.cmdApply->isEnabled());
        d.cmdCancel_Click();
    });
    EXPECT_EQ(stored("MenuTreeShowLines"), "1");
    EXPECT_EQ(stored("FlatUserInterface"), "0");
    EXPECT_EQ(stored("AutoChangeTitle"), "0");
    EXPECT_EQ(stored("CommentForeColor"), "32768");
}

TEST_F(VelmotOptions, ChosenPicturesAndIconChanges)
{
    frmMain& w = startWith("ShowFileIcon=0\r\nUseDefaultIcons=0\r\nIconsSize=16\r\nButtonBarIconsSize=32\r\n");
    const QString big = picture("big.bmp", 64);
    const QString small = picture("small.bmp", 16);
    put("TC\\broken.ico", "not a picture");
    options([&](frmOptions& d) {
        d.TreeView1->setSelectedItem(d.TreeView1->node(QStringLiteral("i5")));
        const QImage before = d.ImageList1->picture(QStringLiteral("i5")).toImage();
        script.expectOpen(big);
        script.expectMessage(QStringLiteral("Too big picture"), Answer::OK);
        d.cmdChangeTvwIcon_Click();
        EXPECT_EQ(d.ImageList1->picture(QStringLiteral("i5")).toImage(), before);
        EXPECT_TRUE(d.cmdApply->isEnabled());
        script.expectOpen(QStringLiteral("C:\\TC\\broken.ico"));
        script.expectMessage(QStringLiteral("Invalid icon"), Answer::OK);
        d.cmdChangeTvwIcon_Click();
        script.expectOpen(small);
        d.cmdChangeTvwIcon_Click();
        EXPECT_NE(d.ImageList1->picture(QStringLiteral("i5")).toImage(), before);
        EXPECT_EQ(d.ImageList1->count(), 7);
        EXPECT_EQ(script.pending(), 0);
        // File icons off now and at start-up: rebuilt at once, no message.
        d.cboIconsSize->setCurrentText(QStringLiteral("24"));
        d.cmdApply_Click();
        EXPECT_EQ(w.Icons->ilsTreeView->imageWidth(), 24);
        // File icons on: the message, nothing rebuilt.
        d.chkShowFileIcon->setChecked(true);
        d.cboIconsSize->setCurrentText(QStringLiteral("32"));
        script.expectMessage(QStringLiteral("Icon settings will take effect"), Answer::OK);
        d.cmdApply_Click();
        EXPECT_EQ(w.Icons->ilsTreeView->imageWidth(), 24);
        d.cmdOK_Click();
    });
    EXPECT_EQ(stored("IconsSize"), "32");
    EXPECT_EQ(stored("Icon4"), "%Commander_Path%\\small.bmp");
}

TEST_F(VelmotOptions, SizesTradingPlacesCountAsAChange)
{
    frmMain& w = startWith("ShowFileIcon=0\r\nIconsSize=24\r\nButtonBarIconsSize=48\r\n");
    options([&](frmOptions& d) {
        d.cboIconsSize->setCurrentText(QStringLiteral("48"));
        d.cboButtonBarIconsSize->setCurrentText(QStringLiteral("24"));
        d.cmdOK_Click();
    });
    EXPECT_EQ(w.Icons->ilsTreeView->imageWidth(), 48);
    EXPECT_EQ(stored("ButtonBarIconsSize"), "24");
}

TEST_F(VelmotOptions, ShowTreeLinesDrawsTheLinesAndTakesThemAway)
{
    frmMain& w = startWith("MenuTreeShowLines=0\r\n");
    ASSERT_GT(w.TreeView1->nodes().size(), 1u);
    // The lines are dotted in the palette's dark colour, which nothing else in the tree uses.
    QPalette palette = w.TreeView1->palette();
    palette.setColor(QPalette::Dark, Qt::red);
    w.TreeView1->setPalette(palette);
    const auto linePixels = [&] {
        const QImage shot = w.TreeView1->viewport()->grab().toImage();
        int red = 0;
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x)
                red += shot.pixelColor(x, y) == QColor(Qt::red);
        return red;
    };
    EXPECT_EQ(linePixels(), 0);
    const auto setLines = [&](bool on) {
        options([&](frmOptions& d) {
            d.tbsOptions->setSelectedIndex(1);
            d.chkShowTreeLines->setChecked(on);
            d.cmdOK_Click();
        });
    };
    setLines(true);
    EXPECT_EQ(stored("MenuTreeShowLines"), "1");
    EXPECT_GT(linePixels(), 10);
    setLines(false);
    EXPECT_EQ(linePixels(), 0);
}

TEST_F(VelmotOptions, CancelPutsBackAChosenFont)
{
    startWith("");
    const QString font = FontName;
    options([&](frmOptions& d) {
        platform::ui::FontSpec courier;
        courier.name = QStringLiteral("Courier");
        courier.size = 12;
        script.expectFont(courier);
        d.cmdChangeFont_Click();
        EXPECT_EQ(FontName, "Courier");
        EXPECT_TRUE(d.cmdApply->isEnabled());
        d.cmdCancel_Click();
    });
    EXPECT_EQ(FontName, font);
}

} // namespace

namespace {

TEST_F(VelmotOptions, TheWindowIsTranslatedAgainOnlyAfterALanguageChange)
{
    frmMain& w = startWith("");
    w.mtvRootNode->setText(QStringLiteral("marked"));
    options([&](frmOptions& d) {
        d.chkAutoCreateCommand->click();
        d.cmdOK_Click();
    });
    EXPECT_EQ(w.mtvRootNode->text(), "marked");
    // Another language without a file: the translation says so and keeps
    // the built-in texts, the window's own texts among them.
    options([&](frmOptions& d) {
        d.optUseOtherLanguage->setChecked(true);
        script.expectMessage(QStringLiteral("Cannot find language file"), Answer::OK);
        d.cmdOK_Click();
    });
    EXPECT_EQ(w.mtvRootNode->text(), "Total Commander Main Button Bar");
}

} // namespace
