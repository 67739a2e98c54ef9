/*
 * Checks the functions that options dialogs are built from: tabs with their pages, tagged
 * controls, the recognition of a clicked colour swatch, and registration. RegisterOptionsDialog
 * puts a dialog into a slot and lets its event filter see key presses, IsOptionsDialogEvent
 * narrows these to the dialog's own window, and UnregisterOptionsDialog ends both.
 */
#include "common/mOptionsDialog.h"
#include "platform/ui/controls.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// A dialog that records where the key presses its event filter sees, of its
// own window, went.
class CountingDialog : public QDialog {
public:
    // A key press that a widget ignores travels on to its parent, so one press can add several
    // entries. The tests therefore ask whether an object is contained and do not count.
    QList<QObject*> seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && IsOptionsDialogEvent(this, watched))
            seen << watched;
        // Returning false lets the event go on to its target.
        return false;
    }
};

void pressKey(QWidget* target)
{
    // sendEvent delivers at once and passes the event filters, so the target needs neither focus
    // nor a visible window.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QApplication::sendEvent(target, &press);
}

TEST(OptionsDialog, TabsAndPagesFollowTheListOfTabs)
{
    QDialog dialog;
    dialog.resize(440, 330);
    constexpr OptionsTab tabs[3] = {{1002, "Group1"}, {1005, "Group2"}, {1006, "Group3"}};
    std::array<QWidget*, 3> pages{};
    platform::ui::TabStrip* strip = BuildOptionsTabs(&dialog, tabs, pages, 250);
    ASSERT_EQ(strip->count(), 3);
    EXPECT_EQ(strip->objectName(), QStringLiteral("tbsOptions"));
    // The strip keeps 8 pixels free on either side: 440 - 16 = 424. The pages sit another 8
    // further in, at 16, which leaves 440 - 32 = 408.
    EXPECT_EQ(strip->geometry(), QRect(8, 8, 424, 24));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // key and tabTag count the tabs from 1, while tabText and the pages array count from 0.
        EXPECT_EQ(strip->key(i + 1), QStringLiteral("Group%1").arg(i + 1));
        EXPECT_EQ(strip->tabText(i), QString::number(tabs[i].textId));
        EXPECT_EQ(strip->tabTag(i + 1).toInt(), tabs[i].textId);
        ASSERT_NE(pages[size_t(i)], nullptr);
        EXPECT_EQ(pages[size_t(i)]->objectName(), QStringLiteral("picOptions"));
        EXPECT_EQ(pages[size_t(i)]->property("index").toInt(), i);
        EXPECT_EQ(pages[size_t(i)]->geometry(), QRect(16, 40, 408, 250));
    }

    // The five tabs of most programs carry no keys.
    QDialog five;
    five.resize(480, 400);
    std::array<QWidget*, 5> fivePages{};
    // This overload takes no list of tabs and numbers the texts from 1002 to 1006 itself.
    platform::ui::TabStrip* fiveStrip = BuildOptionsTabs(&five, fivePages, 300);
    ASSERT_EQ(fiveStrip->count(), 5);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(fiveStrip->tabTag(i + 1).toInt(), 1002 + i);
        EXPECT_TRUE(fiveStrip->key(i + 1).isEmpty());
        EXPECT_EQ(fivePages[size_t(i)]->property("index").toInt(), i);
    }
}

TEST(OptionsDialog, RegisteredDialogIsInItsSlotAndSeesItsWholeWindowUntilUnregistered)
{
    CountingDialog dialog;
    auto* box = new QCheckBox(&dialog);
    QWidget elsewhere;
    QPointer<QWidget> slot;

    pressKey(box);
    EXPECT_TRUE(dialog.seen.isEmpty());

    RegisterOptionsDialog(&dialog, slot);
    EXPECT_EQ(slot.data(), &dialog);
    pressKey(box);
    // A window of its own, so IsOptionsDialogEvent has to turn it down even while the dialog is
    // registered.
    pressKey(&elsewhere);
    EXPECT_TRUE(dialog.seen.contains(box));
    EXPECT_FALSE(dialog.seen.contains(&elsewhere));

    UnregisterOptionsDialog(&dialog, slot);
    EXPECT_EQ(slot.data(), nullptr);
    dialog.seen.clear();
    pressKey(box);
    EXPECT_TRUE(dialog.seen.isEmpty());

    // A slot that names another dialog by now keeps it.
    QDialog other;
    RegisterOptionsDialog(&dialog, slot);
    // Unregistering may clear the slot only while it still names the dialog that leaves; here it
    // names other and has to stay.
    slot = &other;
    UnregisterOptionsDialog(&dialog, slot);
    EXPECT_EQ(slot.data(), &other);
}

TEST(OptionsDialog, ControlsAreNamedAndTagged)
{
    QWidget page;
    auto* button = OptionsControl<QPushButton>(&page, "cmdChangeFont", 1044);
    EXPECT_EQ(button->parent(), &page);
    EXPECT_EQ(button->objectName(), QStringLiteral("cmdChangeFont"));
    EXPECT_EQ(platform::ui::tag(button).toInt(), 1044);
    auto* plain = OptionsControl<QLabel>(&page, "Picture1");
    EXPECT_EQ(plain->objectName(), QStringLiteral("Picture1"));
    // Without a text id the control gets no tag at all, not a tag of 0.
    EXPECT_FALSE(platform::ui::tag(plain).isValid());

    QGroupBox* frame = OptionsFrame(&page, "fraMisc", 1074, QRect(0, 0, 300, 100));
    EXPECT_EQ(platform::ui::tag(frame).toInt(), 1074);
    EXPECT_EQ(frame->geometry(), QRect(0, 0, 300, 100));
    // The caller gives the top (20) and the width (200); the left edge of 12 and the height of 22
    // come from OptionsCheck.
    QCheckBox* check = OptionsCheck(frame, "chkAlwaysRestartTC", 1121, 20, 200);
    EXPECT_EQ(check->objectName(), QStringLiteral("chkAlwaysRestartTC"));
    EXPECT_EQ(check->geometry(), QRect(12, 20, 200, 22));
}

TEST(OptionsDialog, OnlyAReleaseOnASwatchClicksIt)
{
    QWidget page;
    QLabel* swatch = OptionsSwatch(&page, 3, QRect(0, 0, 40, 20));
    auto* unnumbered = new QLabel(&page);
    unnumbered->setObjectName(QStringLiteral("lblColorChange"));
    auto* caption = new QLabel(&page);
    caption->setObjectName(QStringLiteral("lblColor"));
    caption->setProperty("index", 1);
    auto* button = new QPushButton(&page);
    button->setObjectName(QStringLiteral("lblColorChange"));
    button->setProperty("index", 2);

    const QPointF at(5, 5);
    const QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    const QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // A swatch is a QLabel named lblColorChange with an index property, and it counts as clicked
    // on the release. Each case after the first fails one of these conditions and must give -1.
    const struct {
        const char* what;
        QObject* watched;
        const QEvent* event;
        int index;
    } cases[] = {
        {"a release on a swatch", swatch, &release, 3},
        {"a press on a swatch", swatch, &press, -1},
        {"a swatch without its number", unnumbered, &release, -1},
        {"a label of another name", caption, &release, -1},
        {"no label", button, &release, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ClickedOptionsSwatch(c.watched, c.event), c.index);
    }
}

} // namespace
