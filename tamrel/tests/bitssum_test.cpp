/*
 * Tests the dialog that shows a number as a sum of flags and lets the user tick them.
 * BitLineCaption reads one line of a description, CheckBits makes the boxes from the lines and
 * ticks those contained in the value, and each click updates the sum in Label1. OK hands a changed
 * value to the callback given to the constructor and sets the shared Success flag, which a caller
 * can read. The caption option and the window's place are read from the settings file when a
 * dialog opens and written when it is destroyed, so the tests end a dialog's scope before they
 * look at the settings.
 */
#include "tamrel/tests/TamrelTest.h"

#include "common/cCommonDialog.h"
#include "common/cProfile.h"
#include "common/globals.h"
#include "common/mLanguage.h"
#include "platform/ui/controls.h"
#include "platform/ui/screen.h"
#include "tamrel/frmBitsSum.h"

#include <QCheckBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include <memory>

namespace {

using tamrel::BitLineCaption;
using tamrel::frmBitsSum;

// Gives three boxes, 1, 2 and 4: the first line has no number and the last is zero. The three flag
// lines differ in what follows the number: an equals sign, a colon or just a blank.
const QString kFlags = QStringLiteral("Shows the panels.\r\n1 = Show hidden files\r\n2: Show system files\r\n"
                                      "4 Sort by name\r\n0 = none");

class BitsSum : public tamrel::test::TamrelTest {
protected:
    void SetUp() override
    {
        TamrelTest::SetUp();
        // Shared by the whole program, so it is cleared for a later true to come from this test's
        // OK.
        ProgramCommonDialog().Success = false;
    }
    // The dialog is filled but not shown. Its callback writes into the fixture, so it must not
    // outlive the test.
    std::unique_ptr<frmBitsSum> open(const QString& value, const QString& description = kFlags)
    {
        auto dialog = std::make_unique<frmBitsSum>([this](const QString& v) { applied << v; });
        dialog->CheckBits(value, description);
        return dialog;
    }
    // The flags of the ticked boxes.
    static QStringList ticked(const frmBitsSum& dialog)
    {
        QStringList flags;
        for (QCheckBox* box : dialog.chkBitSum)
            if (box->isChecked())
                flags << platform::ui::tag(box).toString();
        return flags;
    }
    // Looks for the flag in the box's tag, since the caption changes with the option. Null when no
    // box has that flag.
    static QCheckBox* box(const frmBitsSum& dialog, const char* flag)
    {
        for (QCheckBox* b : dialog.chkBitSum)
            if (platform::ui::tag(b).toString() == QLatin1String(flag))
                return b;
        return nullptr;
    }
    // The dash is the default for an absent entry, so a setting never written can be told from an
    // empty one.
    QString setting(const char* key)
    {
        return ProgramProfile().ReadValue(QStringLiteral("Tamrel"), QString::fromLatin1(key), QStringLiteral("-"),
                                          SuiteSettingsFile, 256);
    }
    QStringList applied;
};

TEST(BitsSumCaption, ByOption)
{
    struct Case {
        const char* line;
        const char* option1;
        const char* option2;
        const char* other;
    };
    // Option 1 gives the number alone, option 2 the text behind it and option 3 the trimmed line.
    // Option 2 drops a colon but keeps an equals sign, and where nothing separates number and
    // text, as in "16Large icons", it returns the whole line. A zero or a line without a leading
    // number gives an empty caption.
    const Case cases[] = {
        {"1 = Show hidden files", "1", "= Show hidden files", "1 = Show hidden files"},
        {"2: Show system files", "2", "Show system files", "2: Show system files"},
        {"\t4 Sort by name ", "4", "Sort by name", "4 Sort by name"},
        {"16Large icons", "16", "16Large icons", "16Large icons"},
        {"0 = none", "", "", ""},
        {"00", "", "", ""},
        {"Note on sorting", "", "", ""},
    };
    for (const Case& c : cases) {
        const QString line = QString::fromLatin1(c.line);
        EXPECT_EQ(BitLineCaption(line, 1, nullptr), QString::fromLatin1(c.option1)) << c.line;
        EXPECT_EQ(BitLineCaption(line, 2, nullptr), QString::fromLatin1(c.option2)) << c.line;
        EXPECT_EQ(BitLineCaption(line, 3, nullptr), QString::fromLatin1(c.other)) << c.line;
    }
    QString flag;
    // The last argument may be null; otherwise it receives the digits, here 16, even though the
    // caption keeps them too.
    EXPECT_EQ(BitLineCaption(QStringLiteral("16Large icons"), 2, &flag), QStringLiteral("16Large icons"));
    EXPECT_EQ(flag, QStringLiteral("16"));
}

TEST_F(BitsSum, BoxesByOptionAndTheWindowsPlace)
{
    // The default option 2 captions the text after the separator, is written
    // back on unload and centres the window.
    {
        auto dialog = open(QStringLiteral("5"));
        ASSERT_EQ(dialog->chkBitSum.size(), 3u);
        EXPECT_EQ(dialog->chkBitSum[0]->text(), QStringLiteral("= Show hidden files"));
        EXPECT_EQ(dialog->chkBitSum[1]->text(), QStringLiteral("Show system files"));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Bits Sum"));
        EXPECT_GT(dialog->chkBitSum[1]->y(), dialog->chkBitSum[0]->y());
        EXPECT_GT(dialog->cmdOK->y(), dialog->chkBitSum[2]->y());
    }
    EXPECT_EQ(setting("BitsSumOption"), QStringLiteral("2"));
    // A centred window stores no place.
    EXPECT_EQ(setting("BitsSumWindowPosition"), QStringLiteral("-"));

    // Option 1 keeps the place where the user left the window.
    ASSERT_TRUE(ProgramProfile().WriteValue(QStringLiteral("Tamrel"), QStringLiteral("BitsSumOption"), QStringLiteral("1"),
                                            SuiteSettingsFile));
    // The place is stored as top, then left, in twips: 1500 is y and 3000 is x.
    ASSERT_TRUE(ProgramProfile().WriteValue(QStringLiteral("Tamrel"), QStringLiteral("BitsSumWindowPosition"),
                                            QStringLiteral("1500,3000"), SuiteSettingsFile));
    {
        auto dialog = open(QStringLiteral("5"));
        EXPECT_EQ(dialog->chkBitSum[0]->text(), QStringLiteral("1"));
        EXPECT_EQ(dialog->pos(), QPoint(platform::ui::twipsToPixelsX(3000), platform::ui::twipsToPixelsY(1500)));
        // Moved by hand, so that the entry written on unload has to differ from the one read.
        dialog->move(platform::ui::twipsToPixelsX(600), platform::ui::twipsToPixelsY(900));
    }
    // Whole pixels may not give back exactly 900 and 600 twips, so the expected text goes through
    // the same conversion.
    EXPECT_EQ(setting("BitsSumWindowPosition"), QStringLiteral("%1,%2")
                                                    .arg(int(platform::ui::pixelsToTwipsY(platform::ui::twipsToPixelsY(900))))
                                                    .arg(int(platform::ui::pixelsToTwipsX(platform::ui::twipsToPixelsX(600)))));
    // A place of one number leaves the window centred.
    ASSERT_TRUE(ProgramProfile().WriteValue(QStringLiteral("Tamrel"), QStringLiteral("BitsSumWindowPosition"),
                                            QStringLiteral("1500"), SuiteSettingsFile));
    {
        // The stored entry is the same for both dialogs, as neither is destroyed before the
        // comparison; the second is centred explicitly to serve as the measure.
        auto centred = open(QStringLiteral("5"));
        auto placed = std::make_unique<frmBitsSum>(nullptr);
        placed->CheckBits(QStringLiteral("5"), kFlags);
        CenterForm(placed.get());
        EXPECT_EQ(centred->pos(), placed->pos());
    }
}

TEST_F(BitsSum, ValuesTicksAndWhatOKApplies)
{
    struct Case {
        const char* value;
        const char* description; // null: flags 1, 2, 4
        QStringList ticked;
        std::vector<const char*> clicks;
        const char* shown;
        const char* applied; // null: nothing
    };
    // 5 is 1 + 4, and ticking 2 makes 7. Text after a comma is not shown but comes back on OK, as
    // in "7,abc". Two clicks on the same box return to 5, which counts as unchanged and applies
    // nothing. A text that is no number counts as 0 once a box is ticked, so "abc" becomes 4. In
    // 12 the 8 has no box, and ticking 1 gives 13. With flags 1, 2 and 3, the value 4 takes 3
    // first and then 1; adding 2 makes 6.
    const Case cases[] = {
        {"5", nullptr, {"1", "4"}, {"2"}, "7", "7"},
        {"5,abc", nullptr, {"1", "4"}, {"2"}, "7", "7,abc"},
        {"5", nullptr, {"1", "4"}, {"2", "2"}, "5", nullptr},
        {"0", nullptr, {}, {}, "0", nullptr},
        {"", nullptr, {}, {}, "", nullptr},
        {"abc", nullptr, {}, {}, "abc", nullptr},
        {"abc", nullptr, {}, {"4"}, "4", "4"},
        // Bit 8 is no box's: it stays in the sum.
        {"12", nullptr, {"4"}, {}, "12", nullptr},
        {"12", nullptr, {"4"}, {"1"}, "13", "13"},
        // Flags that are not single bits are split from the largest down.
        {"4", "1 a\r\n2 b\r\n3 c", {"1", "3"}, {"2"}, "6", "6"},
        // No flag lines: the value alone and no boxes.
        {"7", "Just text", {}, {}, "7", nullptr},
    };
    for (const Case& c : cases) {
        applied.clear();
        // An earlier row may have left this at true, which would spoil the check for a row that
        // applies nothing.
        ProgramCommonDialog().Success = false;
        auto dialog = open(QString::fromLatin1(c.value), c.description ? QString::fromLatin1(c.description) : kFlags);
        EXPECT_EQ(ticked(*dialog), c.ticked) << c.value;
        for (const char* flag : c.clicks) {
            QCheckBox* b = box(*dialog, flag);
            ASSERT_NE(b, nullptr) << flag;
            b->click();
        }
        EXPECT_EQ(dialog->Label1->text(), QString::fromLatin1(c.shown)) << c.value;
        // Without flag lines the list still holds a first box, but a hidden one; with them no box
        // may be hidden.
        if (!c.description || QString::fromLatin1(c.description) != QLatin1String("Just text")) {
            for (QCheckBox* b : dialog->chkBitSum)
                EXPECT_FALSE(b->isHidden()) << c.value;
        } else {
            EXPECT_TRUE(dialog->chkBitSum.front()->isHidden());
        }
        dialog->cmdOK->click();
        // OK puts the dialog away even when there is nothing to apply.
        EXPECT_TRUE(dialog->isHidden());
        if (c.applied) {
            EXPECT_EQ(applied, QStringList{QString::fromLatin1(c.applied)}) << c.value;
            EXPECT_TRUE(ProgramCommonDialog().Success) << c.value;
        } else {
            EXPECT_TRUE(applied.isEmpty()) << c.value;
            EXPECT_FALSE(ProgramCommonDialog().Success) << c.value;
        }
    }
}

TEST_F(BitsSum, EscAppliesNothingAndALongCaptionWraps)
{
    // Set to true here, unlike in SetUp, to show that Esc leaves the flag alone instead of
    // clearing it.
    ProgramCommonDialog().Success = true;
    // Scales with the screen: a width of 1920 pixels gives 192 words or 960 characters, too long
    // for one line in any usual font.
    const QString words = QStringLiteral("word ").repeated(platform::ui::screenSizePixels().width() / 10);
    auto dialog = open(QStringLiteral("1"), QStringLiteral("1 Short\r\n2 ") + words);
    // A dialog never shown counts as hidden already, so the check after Esc would mean nothing
    // without this.
    dialog->show();
    box(*dialog, "2")->click();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_TRUE(dialog->isHidden());
    EXPECT_TRUE(applied.isEmpty());
    EXPECT_TRUE(ProgramCommonDialog().Success);
    QCheckBox* wrapped = box(*dialog, "2");
    EXPECT_TRUE(wrapped->text().contains(QLatin1Char('\n')));
    // The 4 pixels are slack, since a box with two lines need not be quite twice as high as one
    // with a single line.
    EXPECT_GT(wrapped->height(), 2 * box(*dialog, "1")->height() - 4);
    EXPECT_LE(dialog->width(), platform::ui::screenSizePixels().width());
}

} // namespace
