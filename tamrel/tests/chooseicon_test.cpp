#include "tamrel/frmChooseIcon.h"

#include "platform/icons/resourcewriter.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"
#include "tamrel/frmMain.h"
#include "tamrel/tests/TamrelTest.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using platform::ui::Answer;
using platform::ui::ScriptedResponder;
using tamrel::frmChooseIcon;
using tamrel::IconLibraryFile;

// A resource-only library of `count` 32-pixel icons, icon i filled with colour i.
QColor IconColour(int i)
{
    return QColor::fromHsv((i * 47) % 360, 200, 220).toRgb();
}
QByteArray IconLibrary(int count)
{
    QList<platform::PeResource> resources;
    for (int i = 0; i < count; ++i) {
        QImage image(32, 32, QImage::Format_ARGB32);
        image.fill(IconColour(i));
        const QByteArray dib = platform::encodeDib32(image);
        const quint16 id = quint16(i + 1);
        resources.append({3, QString(), id, 0x0409, dib});
        resources.append({14, QString(), id, 0x0409, platform::groupIconDirectory({{id, dib, 32, 32, 32}})});
    }
    return platform::writePeResourceLibrary(resources, false);
}

// C:\Icons\ holds three libraries and a text file; C:\Other\ one library.
class ChooseIcon : public tamrel::test::TamrelTest {
protected:
    void SetUp() override
    {
        TamrelTest::SetUp();
        put(QStringLiteral("Icons\\Many.icl"), IconLibrary(5));
        put(QStringLiteral("Icons\\none.dll"), IconLibrary(0));
        put(QStringLiteral("Icons\\tool.EXE"), IconLibrary(2));
        put(QStringLiteral("Icons\\readme.txt"), "not a library");
        put(QStringLiteral("Other\\far.dll"), IconLibrary(3));
        m_saved = IconLibraryFile;
    }
    void TearDown() override
    {
        dialog.reset();
        IconLibraryFile = m_saved;
        TamrelTest::TearDown();
    }
    // Opens the preview on a start path as the value dialogs do, without the modal loop.
    void open(const QString& start)
    {
        IconLibraryFile = start;
        dialog = std::make_unique<frmChooseIcon>();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    }
    QStringList libraries() const
    {
        QStringList names;
        for (int i = 0; i < dialog->Combo1->count(); ++i)
            names << dialog->Combo1->itemText(i);
        return names;
    }
    // The colour in the middle of each grid picture.
    QList<QRgb> grid() const
    {
        QList<QRgb> colours;
        for (int i = 0; i < dialog->ListView1->count(); ++i)
            colours << dialog->ListView1->item(i)->icon().pixmap(32, 32).toImage().pixel(16, 16);
        return colours;
    }
    static QList<QRgb> colours(int count)
    {
        QList<QRgb> list;
        for (int i = 0; i < count; ++i)
            list << IconColour(i).rgb();
        return list;
    }

    std::unique_ptr<frmChooseIcon> dialog;

private:
    QString m_saved;
};

TEST_F(ChooseIcon, ListsTheLibrarysIconsAndItsFolder)
{
    open(QStringLiteral("C:\\Icons\\many.icl"));
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Icon Library Preview"));
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("C:\\Icons\\"));
    EXPECT_EQ(libraries(), (QStringList{QStringLiteral("Many.icl"), QStringLiteral("none.dll"), QStringLiteral("tool.EXE")}));
    // The entry chosen by name ignoring case; the result takes the listed spelling.
    EXPECT_EQ(dialog->Combo1->currentText(), QStringLiteral("Many.icl"));
    EXPECT_EQ(IconLibraryFile, QStringLiteral("C:\\Icons\\Many.icl"));
    EXPECT_EQ(grid(), colours(5));
    EXPECT_EQ(dialog->ListView1->currentRow(), 0);
    EXPECT_TRUE(dialog->ListView1->item(0)->isSelected());
    // The placeholder first, then k0 to k4.
    EXPECT_EQ(dialog->ImageList1->count(), 6);
    EXPECT_EQ(dialog->ImageList1->indexOf(QStringLiteral("k4")), 6);
    EXPECT_TRUE(dialog->File1->isHidden());

    // Another library of the folder replaces the grid and becomes the result.
    dialog->Combo1->setCurrentIndex(2);
    dialog->Combo1_Click();
    EXPECT_EQ(grid(), colours(2));
    EXPECT_EQ(IconLibraryFile, QStringLiteral("C:\\Icons\\tool.EXE"));

    // One without icons leaves the grid empty and says so.
    {
        ScriptedResponder script;
        script.expectMessage(QStringLiteral("This file contains no icons, Please specify different file."), Answer::OK);
        dialog->Combo1->setCurrentIndex(1);
        dialog->Combo1_Click();
        EXPECT_EQ(script.pending(), 0);
    }
    EXPECT_EQ(dialog->ListView1->count(), 0);
    EXPECT_EQ(IconLibraryFile, QStringLiteral("C:\\Icons\\none.dll"));

    // OK keeps the file listed last.
    dialog->Combo1->setCurrentIndex(0);
    dialog->Combo1_Click();
    dialog->cmdOK->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(IconLibraryFile, QStringLiteral("C:\\Icons\\Many.icl"));
    EXPECT_EQ(dialog->ListView1->count(), 0);
}

TEST_F(ChooseIcon, CancelEscAndTheCloseBoxGiveNothing)
{
    const std::function<void(frmChooseIcon&)> ways[] = {
        [](frmChooseIcon& d) { d.cmdCancel->click(); },
        [](frmChooseIcon& d) { QTest::keyClick(d.Combo1, Qt::Key_Escape); },
        [](frmChooseIcon& d) { d.close(); },
    };
    int n = 0;
    for (const auto& way : ways) {
        open(QStringLiteral("C:\\Icons\\Many.icl"));
        ASSERT_EQ(IconLibraryFile, QStringLiteral("C:\\Icons\\Many.icl"));
        way(*dialog);
        EXPECT_FALSE(dialog->isVisible()) << n;
        EXPECT_EQ(dialog->result(), QDialog::Rejected) << n;
        EXPECT_EQ(IconLibraryFile, QString()) << n;
        ++n;
    }
}

TEST_F(ChooseIcon, BrowseAndStartsWithoutALibrary)
{
    // The default C:\ lists the folder with nothing chosen; OK gives it back.
    open(QStringLiteral("C:\\"));
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("C:\\"));
    EXPECT_EQ(dialog->Combo1->count(), 0);
    EXPECT_EQ(dialog->ListView1->count(), 0);

    // Browse cancelled changes nothing; it starts in the start value's folder.
    {
        ScriptedResponder script;
        script.expectOpen(std::nullopt);
        dialog->cmdBrowse->click();
        ASSERT_EQ(script.files().size(), 1u);
        EXPECT_EQ(script.files().front().initialFolder, QStringLiteral("C:\\"));
        EXPECT_TRUE(script.files().front().fileMustExist);
        EXPECT_TRUE(script.files().front().filter.contains(QStringLiteral("*.icl")));
    }
    EXPECT_EQ(IconLibraryFile, QStringLiteral("C:\\"));
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("C:\\"));

    // A library elsewhere: its folder and icons.
    {
        ScriptedResponder script;
        script.expectOpen(QStringLiteral("C:\\Other\\far.dll"));
        dialog->cmdBrowse->click();
    }
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("C:\\Other\\"));
    EXPECT_EQ(libraries(), QStringList{QStringLiteral("far.dll")});
    EXPECT_EQ(grid(), colours(3));
    dialog->cmdOK->click();
    EXPECT_EQ(IconLibraryFile, QStringLiteral("C:\\Other\\far.dll"));

    // A folder that is not there leaves the list on the program's folder; OK
    // gives the start value back.
    open(QStringLiteral("C:\\Gone\\lib.dll"));
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("C:\\Program\\"));
    EXPECT_EQ(dialog->Combo1->currentIndex(), -1);
    dialog->cmdOK->click();
    EXPECT_EQ(IconLibraryFile, QStringLiteral("C:\\Gone\\lib.dll"));
}

TEST_F(ChooseIcon, ThePlaceIsReadAndWrittenBack)
{
    const QByteArray place = "13950,17620,62100,84750";
    putSettings("[Tamrel]\r\nIconPreviewPosition=" + place + "\r\n");
    open(QStringLiteral("C:\\Icons\\Many.icl"));
    EXPECT_EQ(dialog->pos(), QPoint(platform::ui::twipsToPixelsX(1762), platform::ui::twipsToPixelsY(1395)));
    EXPECT_EQ(dialog->size(), QSize(platform::ui::twipsToPixelsX(8475), platform::ui::twipsToPixelsY(6210)));
    // The buttons keep to the bottom right; the grid fills the rest.
    EXPECT_EQ(dialog->cmdBrowse->geometry().right(), dialog->width() - 6);
    EXPECT_EQ(dialog->cmdBrowse->geometry().bottom(), dialog->height() - 9);
    EXPECT_EQ(dialog->cmdCancel->geometry().right(), dialog->cmdBrowse->x() - 5);
    EXPECT_EQ(dialog->ListView1->width(), dialog->width() - 10);
    dialog->cmdCancel->click();
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("IconPreviewPosition")), QString::fromLatin1(place));

    // Moved and sized: the new place in tenths of twips.
    open(QStringLiteral("C:\\Icons\\Many.icl"));
    dialog->move(20, 30);
    dialog->resize(400, 300);
    dialog->cmdOK->click();
    const QString expected = QStringLiteral("%1,%2,%3,%4")
                                 .arg(qint64(platform::ui::pixelsToTwipsY(30)) * 10)
                                 .arg(qint64(platform::ui::pixelsToTwipsX(20)) * 10)
                                 .arg(qint64(platform::ui::pixelsToTwipsY(300)) * 10)
                                 .arg(qint64(platform::ui::pixelsToTwipsX(400)) * 10);
    EXPECT_EQ(stored(QStringLiteral("Tamrel"), QStringLiteral("IconPreviewPosition")), expected);
}

} // namespace
