// The options dialog as a user drives it from View > Options, and what the
// main window does with it after it closes.
#include "qorrin/tests/QorrinFixture.h"

#include "commandlist/TotalcmdInc.h"
#include "common/frmSearchFor.h"
#include "common/mOptionsDialog.h"
#include "common/mPaths.h"
#include "common/mStoredPaths.h"
#include "common/mSettings.h"
#include "platform/ui/controls.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/menus.h"
#include "platform/ui/screen.h"
#include "platform/ui/treeview.h"
#include "qorrin/frmOptions.h"
#include "qorrin/mItemIcons.h"
#include "qorrin/mProgramSettings.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

using namespace orvane::test;
using platform::ui::Answer;
using qorrin::frmOptions;

// Returns the file bytes of a solid red picture in the named format. The one strong colour lets a
// test find the picture again in an image list by reading a single pixel. A format Qt cannot write
// fails here, at the save, and not later as a refused file.
QByteArray Picture(int width, int height, const char* format = "BMP")
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format));
    return bytes;
}

// Goes in front of the settings of every start. The closing line break matters, because the text
// added after it opens with its own section header.
const QByteArray kCommon = "[Common]\r\nTCRestartDelay=20\r\n";

// Starts the program in one of its modes and plays the user in its dialogs. Answers are queued in
// `script` before the click that needs them, since the click returns only after the dialog it
// opened has been dealt with.
class QorrinOptions : public QorrinFixture {
protected:
    void SetUp() override
    {
        QorrinFixture::SetUp();
        SelectedOptionsPage = 0; // kept for the run: each test starts as the first opening
    }
    // The settings go to disk before the start, so that the program finds them there. `settings`
    // has to begin with a section header, or its keys would fall under [Common].
    void startIn(const char* modeSwitch, const QByteArray& settings = {})
    {
        putSettings(kCommon + settings);
        start({QString::fromLatin1(modeSwitch)});
    }
    // Opens the dialog from the View menu; `user` acts in it.
    void options(const std::function<void(frmOptions&)>& user)
    {
        // The checks in `user` run only if the dialog opens. Without this flag a dialog that never
        // came would let them all pass unseen.
        bool shown = false;
        script.expectDialog(QStringLiteral("frmOptions"), [&](QDialog& dialog) {
            shown = true;
            // The cast is not checked at run time. It relies on the form name given to
            // expectDialog just above.
            user(static_cast<frmOptions&>(dialog));
        });
        window()->mnuViewOptions->trigger();
        EXPECT_TRUE(shown);
        // Also catches answers that `user` queued and nothing asked for, such as a message box
        // that was expected but never shown.
        EXPECT_EQ(script.pending(), 0);
    }
    int treeIconSize() const { return window()->ItemIcons->ilsTreeView->imageWidth(); }

    // Enabled once its page is shown.
    static bool enabledOnPage(const QWidget* control) { return control->isEnabledTo(control->parentWidget()->parentWidget()); }

    platform::ui::ScriptedResponder script;
};

// The stored values differ from the defaults on several pages, so a control that loads or saves
// wrongly shows up either in the checks or as a changed settings file.
TEST_F(QorrinOptions, OpensOnTheStoredValuesAndOkRightAfterStoresNothing)
{
    startIn("/s", "[Qorrin]\r\nFontName=Arial\r\nMenuTreeShowIcons=0\r\nShowFileIcon=1\r\nIconsSize=24\r\n"
                  "UseDefaultIcons=0\r\nAutoChangeTitle=0\r\nAlwaysExport=1\r\nAlwaysRemindMe=0\r\n"
                  "ForegroundColor=-2147483640\r\nCommentForeColor=255\r\nSeparatorCaption=~~~\r\n");
    // A font chosen and then cancelled stays in memory until the next opening.
    FontName = QStringLiteral("Cancelled Font");
    // Taken after the start, so that anything the start itself writes does not count as a change
    // made by the dialog.
    const QByteArray before = settingsOnDisk();
    options([&](frmOptions& d) {
        // Saves a picture of each of the five pages, but only when the environment variable names
        // a folder. An ordinary run skips this.
        if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty())
            for (int tab = 1; tab <= 5; ++tab) {
                d.tbsOptions->setSelectedIndex(tab);
                d.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/qorrin-frmOptions%1.png").arg(tab), "PNG");
            }
        // Back to the first page, so that the checks below see the same state whether or not
        // pictures were saved.
        d.tbsOptions->setSelectedIndex(1);
        EXPECT_EQ(d.windowTitle(), "Options");
        EXPECT_EQ(d.cmdRestoreDefault->y(), d.cmdOK->y());
        EXPECT_FALSE(d.cmdApply->isEnabled());
        EXPECT_FALSE(d.chkShowTreeicons->isChecked());
        EXPECT_TRUE(d.chkShowFileIcon->isChecked());
        // The stored 1 still shows as a tick, yet the box is locked because the tree icons are
        // off. enabledOnPage asks only up to the control's grandparent, so a page that is disabled
        // for not being shown does not spoil the answer.
        EXPECT_FALSE(enabledOnPage(d.chkShowFileIcon));
        EXPECT_EQ(d.txtSeparatorCaption->text(), "~~~");
        // A size outside the list shows as a third entry.
        EXPECT_EQ(d.cboIconsSize->count(), 3);
        EXPECT_EQ(d.cboIconsSize->currentText(), "24");
        EXPECT_TRUE(enabledOnPage(d.cmdChangeTvwIcon));
        EXPECT_EQ(d.TreeView1->nodes().size(), 8);
        // As 32 bits this value is 0x80000008, a system colour and not a plain one. The swatch
        // keeps the number as stored, while its label is painted in the colour the system gives
        // for window text.
        EXPECT_EQ(d.SwatchColor(0), -2147483640);
        EXPECT_EQ(d.lblColorChange[0]->palette().color(QPalette::Window),
                  platform::ui::colorFromValue(platform::ui::systemColorValue(platform::ui::WindowText)));
        EXPECT_EQ(d.SwatchColor(6), 255);
        EXPECT_FALSE(d.chkAutoChangeTitle->isChecked());
        EXPECT_FALSE(enabledOnPage(d.chkRemoveExtension));
        EXPECT_FALSE(enabledOnPage(d.chkAlwaysRemindMe));
        EXPECT_FALSE(d.chkAlwaysRemindMe->isChecked());
        EXPECT_TRUE(d.fraExport->isVisibleTo(&d));
        EXPECT_EQ(FontName, "Arial");
        d.cmdOK->click();
    });
    EXPECT_EQ(settingsOnDisk(), before);
}

TEST_F(QorrinOptions, ApplyWritesTheModesKeys)
{
    // The last three fields tell whether the mode has the restart key, the separator caption and
    // the export keys. Each is compared with the result of a test for the stored value, so one
    // line covers both the modes that write a key and those that must not.
    struct Case {
        const char* modeSwitch;
        const char* section;
        bool restart, separator, exportKeys;
    };
    for (const Case c : {Case{"/s", "Qorrin", true, true, true}, Case{"/d", "Pashko", false, true, false},
                         Case{"/e", "Lumbrel", true, false, false}}) {
        SCOPED_TRACE(c.modeSwitch);
        startIn(c.modeSwitch);
        const QString section = QString::fromLatin1(c.section);
        options([&](frmOptions& d) {
            EXPECT_EQ(d.fraExport->isVisibleTo(&d), c.exportKeys);
            EXPECT_EQ(d.txtSeparatorCaption->isVisibleTo(&d), c.separator);
            EXPECT_EQ(d.lblColorChange[4]->isVisibleTo(&d), c.separator);
            EXPECT_EQ(d.TreeView1->nodes().size(), c.separator ? 8 : 7);
            // The page comes first: a page not shown is disabled, and click() does nothing on a
            // disabled button.
            d.tbsOptions->setSelectedIndex(4);
            d.chkAutoCreateCommand->click();
            d.chkAlwaysRestartTC->click();
            d.cmdApply->click();
            EXPECT_FALSE(d.cmdApply->isEnabled());
            // Cancel after Apply keeps what Apply stored.
            d.cmdCancel->click();
        });
        EXPECT_EQ(stored(section, "AutoCreateCommand"), "0");
        EXPECT_EQ(stored(section, "AlwaysRestartTC") == "1", c.restart);
        // The caption was never touched in the dialog, so Apply writes the mode's other values too
        // and not just the two boxes clicked.
        EXPECT_EQ(stored(section, "SeparatorCaption") == QString(32, '-'), c.separator);
        EXPECT_EQ(stored(section, "AlwaysExport") == "0", c.exportKeys);
        stop();
    }
}

TEST_F(QorrinOptions, IconChangesRebuildTheTreesPicturesOrWaitForTheNextStart)
{
    startIn("/s");
    ASSERT_EQ(treeIconSize(), 16);
    // Colours alone rebuild nothing.
    options([&](frmOptions& d) {
        script.expectColor(QColor(1, 2, 3));
        QTest::mouseClick(d.lblColorChange[3], Qt::LeftButton);
        EXPECT_TRUE(d.cmdApply->isEnabled());
        // Red is in the lowest byte, then green, then blue: 1 + 512 + 196608 = 197121. The same
        // number is expected in the settings after OK.
        EXPECT_EQ(d.SwatchColor(3), 1 + 2 * 256 + 3 * 65536);
        d.cmdOK->click();
    });
    EXPECT_EQ(script.messages().size(), 0u);
    EXPECT_EQ(stored("Qorrin", "CurrentMenuBackcolor"), QString::number(1 + 2 * 256 + 3 * 65536));
    // A new size: the pictures at once.
    options([&](frmOptions& d) {
        d.cboIconsSize->setCurrentIndex(1);
        // Setting the index from code does not send activated, which Qt keeps for a choice by the
        // user, so the test sends it itself.
        emit d.cboIconsSize->activated(1);
        d.cmdOK->click();
    });
    EXPECT_EQ(treeIconSize(), 32);
    EXPECT_EQ(script.messages().size(), 0u);
    // File icons asked for: the next start.
    options([&](frmOptions& d) {
        d.chkShowFileIcon->click();
        script.expectMessage(QStringLiteral("next time the program is started"), Answer::OK);
        d.cmdApply->click();
        d.cmdOK->click();
    });
    EXPECT_EQ(stored("Qorrin", "ShowFileIcon"), "1");
}

TEST_F(QorrinOptions, ItemPicturesUpTo48PixelsAndTheExtendedModesRows)
{
    // The limit holds for each side on its own: 48 by 48 passes, while 49 by 20 and 20 by 49 are
    // both refused.
    const QString fits = put(QStringLiteral("Pictures\\fits.bmp"), Picture(48, 48));
    const QString wide = put(QStringLiteral("Pictures\\wide.bmp"), Picture(49, 20));
    const QString high = put(QStringLiteral("Pictures\\high.bmp"), Picture(20, 49));
    // An icon file is taken at the list's size, however large its images.
    const QString icon = put(QStringLiteral("Pictures\\large.ico"), Picture(64, 64, "ICO"));
    const QString none = put(QStringLiteral("Pictures\\none.bmp"), "no picture");
    startIn("/e", "[Lumbrel]\r\nUseDefaultIcons=0\r\n");
    const int treeSize = treeIconSize();
    options([&](frmOptions& d) {
        d.tbsOptions->setSelectedIndex(2);
        // The fourth row of the extended commands is image 5.
        const platform::ui::Node fourth = d.TreeView1->nodes().at(3);
        EXPECT_EQ(fourth->text(), "Internal command");
        d.TreeView1->setSelectedItem(fourth);
        for (const QString& refused : {wide, high}) {
            script.expectOpen(refused).expectMessage(QStringLiteral("Too big picture"), Answer::OK);
            d.cmdChangeTvwIcon->click();
        }
        script.expectOpen(none).expectMessage(QStringLiteral("Invalid icon"), Answer::OK);
        d.cmdChangeTvwIcon->click();
        // Three refusals in a row have left the setting at its absent value, so a bad choice never
        // reaches it.
        EXPECT_EQ(qorrin::Settings.Icon[5], DataNotFoundString);
        script.expectOpen(icon);
        d.cmdChangeTvwIcon->click();
        EXPECT_EQ(qorrin::Settings.Icon[5], icon);
        script.expectOpen(fits);
        d.cmdChangeTvwIcon->click();
        EXPECT_EQ(qorrin::Settings.Icon[5], fits);
        EXPECT_EQ(d.IconSettingsSum(), 0);
        // Every picture lies in the same folder, so the last file dialog has to open where the
        // earlier choices were made.
        EXPECT_EQ(script.files().back().initialFolder, GetFolderFromPath(high));
        d.cmdOK->click();
    });
    // Expanded before comparing, as the settings may hold the path in a shorter form.
    EXPECT_EQ(ExpandPath(stored("Lumbrel", "Icon5")), fits);
    // The new file alone rebuilt the tree's pictures.
    EXPECT_EQ(treeIconSize(), treeSize);
    EXPECT_EQ(window()->ItemIcons->ilsTreeView->picture(QStringLiteral("i5")).toImage().pixelColor(8, 8), QColor(Qt::red));
}

TEST_F(QorrinOptions, InterlocksDefaultsAndTabs)
{
    startIn("/s", "[Qorrin]\r\nShowFileIcon=1\r\nAutoChangeTitle=1\r\nRemoveExtension=1\r\nMenuTreeShowLines=0\r\n");
    options([&](frmOptions& d) {
        // `enabled` and `checked` are what `other` must show after the click on `clicked`.
        struct Lock {
            const char* name;
            int tab;
            QAbstractButton* clicked;
            QAbstractButton* other;
            bool enabled, checked;
        };
        // The order counts, as each row starts from what the row before left. Tree icons off
        // unticks the file icon box, and turning them on again unlocks it without bringing the
        // tick back. Title off, in contrast, locks its box with the tick kept, and export off sets
        // the reminder again.
        const Lock locks[] = {
            {"tree icons off", 1, d.chkShowTreeicons, d.chkShowFileIcon, false, false},
            {"tree icons on", 1, d.chkShowTreeicons, d.chkShowFileIcon, true, false},
            {"title off", 4, d.chkAutoChangeTitle, d.chkRemoveExtension, false, true},
            {"export on", 4, d.chkAlwaysExport, d.chkAlwaysRemindMe, false, false},
            {"export off", 4, d.chkAlwaysExport, d.chkAlwaysRemindMe, true, true},
            {"other language", 5, d.optUseOtherLanguage, d.cmdBrowseForLangFile, true, false},
            {"built-in language", 5, d.optUseDefaultLanguage, d.cmdBrowseForLangFile, false, false},
        };
        for (const Lock& l : locks) {
            SCOPED_TRACE(l.name);
            // isEnabled() also looks at the parents, so it would be false for any control whose
            // page is not the one shown.
            d.tbsOptions->setSelectedIndex(l.tab);
            l.clicked->click();
            EXPECT_EQ(l.other->isEnabled(), l.enabled);
            EXPECT_EQ(l.other->isChecked(), l.checked);
            EXPECT_TRUE(d.cmdApply->isEnabled());
        }
        EXPECT_EQ(d.txtLanguageFilePath->palette().color(QPalette::Base),
                  platform::ui::colorFromValue(platform::ui::systemColorValue(platform::ui::ButtonFace)));

        // Page Default sets the page shown only.
        d.tbsOptions->setSelectedIndex(4);
        d.chkSearchForNetworkPaths->click();
        d.cmdRestoreDefault->click();
        EXPECT_TRUE(d.chkAutoChangeTitle->isChecked());
        EXPECT_FALSE(d.chkSearchForNetworkPaths->isChecked());
        EXPECT_TRUE(d.chkAlwaysRemindMe->isChecked());
        // This box is on the first page and still shows the stored 0, although the default is on.
        // It changes only when that page is reset below.
        EXPECT_FALSE(d.chkShowTreeLines->isChecked());
        d.tbsOptions->setSelectedIndex(1);
        d.cmdRestoreDefault->click();
        EXPECT_TRUE(d.chkShowTreeLines->isChecked());
        EXPECT_FALSE(d.chkFlatUserInterface->isChecked());
        EXPECT_EQ(d.txtSeparatorCaption->text(), QString(32, '-'));

        // Ctrl+Tab after the last tab goes to the first.
        d.tbsOptions->setSelectedIndex(5);
        // The key goes to a button on the page and not to the dialog, as it would with the focus
        // there.
        QTest::keyClick(d.optUseDefaultLanguage, Qt::Key_Tab, Qt::ControlModifier);
        EXPECT_EQ(d.tbsOptions->selectedIndex(), 1);
        EXPECT_TRUE(d.picOptions[0]->isEnabled());
        EXPECT_FALSE(d.picOptions[4]->isEnabled());
        d.cmdCancel->click();
    });
    // The reset had ticked the box in the dialog. Cancel drops that, so the stored 0 remains.
    EXPECT_EQ(stored("Qorrin", "MenuTreeShowLines"), "0");
    EXPECT_EQ(SelectedOptionsPage, 0);
}

TEST_F(QorrinOptions, ALanguageChangeShowsAfterClosing)
{
    startIn("/s");
    qorrin::frmMain* w = window();
    const QString file = put(QStringLiteral("Program\\Language\\Test.lng"),
                             "[UserLanguage]\r\n141=&Ansicht\r\n1001=Optionen\r\n253=Suchen\r\n3003=Beschreibung\r\n");
    // The search window is created before the language changes and then hidden, so its new title
    // at the end shows that windows already built are translated too.
    w->mnuSearchFind->trigger();
    SearchWindow().hide();
    // The chooser's list, for the comment colour below.
    script.expectDialog(QStringLiteral("frmChooseCommand"), [](QDialog& dialog) { dialog.hide(); });
    w->ShowCommandChooser();
    QMenu* view = w->mnuView;
    options([&](frmOptions& d) {
        d.tbsOptions->setSelectedIndex(5);
        d.optUseOtherLanguage->click();
        script.expectOpen(file);
        d.cmdBrowseForLangFile->click();
        script.expectColor(QColor(255, 0, 255));
        QTest::mouseClick(d.lblColorChange[6], Qt::LeftButton);
        d.cmdApply->click();
        // The dialog keeps its texts; the window waits for the closing.
        EXPECT_EQ(d.windowTitle(), "Options");
        EXPECT_EQ(view->title(), "&View");
        d.cmdOK->click();
    });
    EXPECT_EQ(stored("Qorrin", "UseDefaultLanguage"), "0");
    EXPECT_EQ(ExpandPath(stored("Common", "LanguageFile")), file);
    EXPECT_EQ(view->title(), "&Ansicht");
    EXPECT_EQ(SearchWindow().windowTitle(), "Suchen");
    // The chooser's headers in the new colour.
    const platform::ui::Item header = w->TcInc->ListView1->item(1);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->foreColor(), QColor(255, 0, 255));
}

} // namespace
