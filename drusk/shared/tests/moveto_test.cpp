/*
 * Runs the real dialog against a main tree that mixes menus with other kinds of items, and checks
 * what it shows and returns under three programs' parameters. Each run queues a callback before
 * the dialog blocks; the callback records the dialog's state in Seen, then plays the user and
 * closes it. The expectations therefore work on recorded values, after the dialog is gone. The
 * fixture sets shared global settings to known values and puts them back after each test.
 */
#include "common/mLanguage.h"
#include "common/mSettings.h"
#include "testsupport/editor/SuiteSettingsTest.h"
#include "common/tests/printers.h"
#include "drusk/shared/frmMoveTo.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"
#include "platform/ui/testing/scripted_responder.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using drusk::ChooseMoveDestination;
using drusk::frmMoveTo;
using drusk::MoveToChoice;
using drusk::MoveToParameters;
using orvane::test::SuiteSettingsTest;
using platform::ui::Node;
using platform::ui::Relation;

// The chooser as text: each item's key, its children in brackets; a "-"
// marks an item with children that is not expanded.
QString Shape(const Node& node)
{
    QString text = node->key();
    // A leaf returns here, so its expanded state is never reported. A root k0 over k1, which holds
    // k3, and k9 reads "k0[k1[k3] k9]"; with k1 collapsed it reads "k0[k1-[k3] k9]".
    if (node->children() == 0)
        return text;
    if (!node->expanded())
        text += QLatin1Char('-');
    QStringList children;
    for (const Node& child : node->childNodes())
        children << Shape(child);
    return text + QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
}

// Clicks an item of the chooser as a user does.
void ClickNode(platform::ui::TreeView* tree, const QString& key)
{
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (tree->nodeOf(*it)->key() == key) {
            // The item's rectangle is in viewport coordinates, so the click goes to the viewport
            // and not to the tree. The item must be on view, which holds because CopyfrmMainTree
            // expands everything.
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(*it).center());
            return;
        }
    ADD_FAILURE() << "no chooser item " << key.toStdString();
}

// What the dialog showed while it was open.
struct Seen {
    // The order of the fields matters: run() fills the struct by position. "selected" is what the
    // tree highlights and "chosen" what OK would return, both as keys and both empty when there is
    // none.
    QString title, label, ok, cancel, shape, selected, chosen;
    bool treeHasFocus = false;
    bool sharesPictures = false;
    // menuImage is the selected picture of k10, and stays an invalid variant when the chooser has
    // no k10, as with Drusk's parameters.
    QVariant rootImage, menuImage;
    double labelPoints = 0;
};

// Holds the main tree, its pictures and the owner window, and gives the tests ready parameter sets
// and run(), which carries out one whole dialog.
class MoveToTest : public SuiteSettingsTest {
protected:
    void SetUp() override
    {
        SuiteSettingsTest::SetUp();
        // Saved before anything that can fail, so TearDown has real values to restore. The order
        // must match the members of m_saved.
        m_saved = {UseDefaultLanguage, FixedBorders, FlatUserInterface, FontName, FontSize, FontStyle};
        UseDefaultLanguage = 1;
        FixedBorders = 1;
        FlatUserInterface = 1;
        FontName = QStringLiteral("Sans Serif");
        // The size the label is expected to show unless a Look hook changes it.
        FontSize = 10;
        FontStyle = 0;
        // 1252 and 1253 are the two halves around the moved caption, so "&Open" gives "Move
        // [&Open] to...".
        program.defaultStrings = {{1008, QStringLiteral("OK")},
                                  {1009, QStringLiteral("Cancel")},
                                  {1251, QStringLiteral("Move To")},
                                  {1252, QStringLiteral("Move [")},
                                  {1253, QStringLiteral("] to...")}};
        // The dialog is created as a child of this window, which is how run() finds it.
        owner = std::make_unique<QWidget>();
        program.mainWindow = owner.get();
        for (const char* key : {"root", "menu", "open"}) {
            QPixmap picture(16, 16);
            // The remainder by 360 keeps the hue within 0 to 359, the range fromHsv accepts.
            picture.fill(QColor::fromHsv(int(qHash(QByteArray(key)) % 360), 200, 200));
            pictures.add(QString::fromLatin1(key), picture);
        }
        main.setImageList(&pictures);
        // Menus (Drusk's "popup", in any case) and Qorrin's and Velmot's
        // sub-bars ("t3") beside every other kind, inside and outside menus.
        root = main.add({}, Relation::Last, QStringLiteral("k0"), QStringLiteral("Main menu"),
                        QStringLiteral("root"), QStringLiteral("root"));
        // Columns: parent key, own key, caption, tag. A parent must come before its children,
        // because it is looked up by key as each row is added. k6 is a menu inside a comment block
        // and must not appear; k9 has its tag in capitals and must; k13 is a sub-bar whose parent
        // is a menu.
        const char* items[][4] = {
            {"k0", "k1", "&File", "popup"},      {"k1", "k2", "&Open", "command"},
            {"k1", "k3", "&Recent", "popup"},    {"k3", "k4", "x", "command"},
            {"k1", "k5", "; block", "cb"},       {"k5", "k6", "Hidden", "popup"},
            {"k1", "k7", "-", "separator"},      {"k1", "k13", "Bar in a menu", "t3"},
            {"k0", "k8", "STARTMENU", "STARTMENU"}, {"k0", "k9", "&Edit", "POPUP"},
            {"k0", "k10", "Tools", "t3"},        {"k10", "k11", "More tools", "t3"},
            {"k0", "k12", "HELP_BREAK", "HELP_BREAK"},
        };
        for (const auto& item : items) {
            // Menus and sub-bars get a selected picture different from the normal one, so a copy
            // that mixed up the two would show in menuImage.
            const bool menu = QByteArray(item[3]).toLower() == "popup" || QByteArray(item[3]) == "t3";
            Node node = main.add(main.node(QString::fromLatin1(item[0])), Relation::Child, QString::fromLatin1(item[1]),
                                 QString::fromLatin1(item[2]), QStringLiteral("menu"),
                                 menu ? QStringLiteral("open") : QStringLiteral("menu"));
            // A fatal failure here ends SetUp and the test body is not run; TearDown still is.
            ASSERT_TRUE(node);
            node->setTag(QString::fromLatin1(item[3]));
        }
        owner->show();
    }
    void TearDown() override
    {
        owner.reset();
        UseDefaultLanguage = m_saved.language;
        FixedBorders = m_saved.borders;
        FlatUserInterface = m_saved.flat;
        FontName = m_saved.fontName;
        FontSize = m_saved.fontSize;
        FontStyle = m_saved.fontStyle;
        SuiteSettingsTest::TearDown();
    }

    // Sets the root and the caption alone, so these cases also check the default cancel value, tag
    // and root preselection of MoveToParameters.
    MoveToParameters drusk() const
    {
        MoveToParameters p;
        p.mtvRootNode = root;
        p.strMovedCaption = QStringLiteral("&Open");
        return p;
    }
    // With blnPreselectRoot false, a key the chooser lacks leaves nothing chosen, and OK then
    // returns DataNotFoundString.
    MoveToParameters qorrin() const
    {
        MoveToParameters p = drusk();
        p.strCancelValue = DataNotFoundString;
        p.strMenuTag = QStringLiteral("t3");
        p.blnPreselectRoot = false;
        return p;
    }

    // The keys of the items shown selected.
    static QString selectedKeys(const platform::ui::TreeView& tree)
    {
        QStringList keys;
        for (const Node& node : tree.nodes())
            if (node->selected())
                keys << node->key();
        return keys.join(QLatin1Char(' '));
    }

    // Runs one Move To dialog; act plays the user while it is open and
    // must close it.
    MoveToChoice run(const MoveToParameters& parameters, const QString& key,
                     const std::function<void(frmMoveTo&)>& act)
    {
        // Queued first because ChooseMoveDestination does not return until the dialog closes; the
        // callback fires inside the dialog's own event loop. It copies act, and is dropped if the
        // owner is destroyed.
        QTimer::singleShot(0, owner.get(), [this, act] {
            frmMoveTo* frm = owner->findChild<frmMoveTo*>();
            if (!frm || !frm->isVisible()) {
                ADD_FAILURE() << "the dialog is not shown";
                return;
            }
            // Recorded before act runs, so the selection is the preselected item and not one
            // clicked later.
            seen = {frm->windowTitle(), frm->Label1->text(), frm->cmdOK->text(), frm->cmdCancel->text(),
                    frm->TreeView1->count() ? Shape(frm->TreeView1->node(1)) : QString(),
                    selectedKeys(*frm->TreeView1),
                    frm->mtvChosenNode ? frm->mtvChosenNode->key() : QString(),
                    frm->focusWidget() == frm->TreeView1,
                    frm->TreeView1->imageList() == &pictures,
                    frm->TreeView1->count() ? frm->TreeView1->node(1)->image() : QVariant(),
                    frm->TreeView1->node(QStringLiteral("k10")) ? frm->TreeView1->node(QStringLiteral("k10"))->selectedImage()
                                                                 : QVariant(),
                    frm->Label1->font().pointSizeF()};
            act(*frm);
            // A dialog left open would block the test for good, so it is reported and then closed.
            // The pointer is still valid here: closing only ends the event loop, and the deletion
            // follows once exec has returned.
            if (frm->isVisible()) {
                ADD_FAILURE() << "the dialog is still open";
                frm->reject();
            }
        });
        const MoveToChoice choice = ChooseMoveDestination(owner.get(), parameters, key);
        EXPECT_EQ(owner->findChild<frmMoveTo*>(), nullptr) << "the dialog is unloaded";
        return choice;
    }

    std::unique_ptr<QWidget> owner;
    // Declared before the main tree, so it is destroyed after the tree that uses it.
    platform::ui::ImageList pictures{nullptr, 16};
    platform::ui::TreeView main;
    Node root;
    // The record of the latest run. If the dialog was not shown it keeps the values of the run
    // before.
    Seen seen;
    platform::ui::ScriptedResponder script;

private:
    struct {
        int language, borders, flat;
        QString fontName;
        int fontSize, fontStyle;
    } m_saved;
};

void ClickOk(frmMoveTo& frm)
{
    QTest::mouseClick(frm.cmdOK, Qt::LeftButton);
}

// Velmot's copy: every "t3" item of a row of siblings under its parent's
// key, each item's children visited whatever its kind; an add whose parent
// the chooser lacks is skipped.
struct VelmotCopy {
    // Keys of the sub-bars that could not be added, gathered over all calls on the same object.
    QStringList skipped;
    void operator()(frmMoveTo& frm, const Node& first)
    {
        for (Node node = first; node; node = node->next()) {
            // k1 is no "t3" and is not added, but its children are still visited: k13 finds no
            // parent k1 in the chooser and is noted as skipped. k10 is added, and then k11 below
            // it.
            if (node->tag().toString() == QLatin1String("t3") && !frm.AddCopyOf(node))
                skipped << node->key();
            if (node->children() > 0)
                (*this)(frm, node->child());
        }
    }
};

TEST_F(MoveToTest, TheDialogServesEachProgramWithItsParameters)
{
    const QString kCancel = QStringLiteral("Cancel");
    const QString marker = DataNotFoundString;
    // k3 is in k1 and k9 matches in spite of its capitals. k6 is missing because its parent is no
    // menu, and so is not entered.
    const QString druskShape = QStringLiteral("k0[k1[k3] k9]");
    const QString qorrinShape = QStringLiteral("k0[k10[k11]]");
    // Shared because the hook is copied along with the parameters: every copy then adds to the one
    // list read at the end.
    auto velmot = std::make_shared<VelmotCopy>();
    bool qorrinExtendedMode = true;

    struct Case {
        const char* name;
        MoveToParameters parameters;
        QString key;
        std::function<void(frmMoveTo&)> act;
        // "selected" is the state at opening and "destination" the result after act. Where k9 is
        // clicked they differ: k0 first, then k9.
        QString shape, selected, destination;
        bool ctrl;
    };
    // Starts from Qorrin's tag and cancel value, with the root preselected again for a missing
    // key.
    MoveToParameters velmotParameters = qorrin();
    velmotParameters.CopyNodes = [velmot](frmMoveTo& frm, const Node& first) { (*velmot)(frm, first); };
    velmotParameters.blnPreselectRoot = true;
    MoveToParameters qorrinSmallFont = qorrin();
    qorrinSmallFont.Look = [](frmMoveTo& frm) {
        // Applies the dialog's own look first, so that the borders and the image list stay and
        // only the two fonts change.
        frm.DefaultLook();
        ApplyFontToControl(frm.TreeView1, false, 8);
        ApplyFontToControl(frm.Label1, false, 8);
    };
    // Qorrin's item click: in its extended-commands mode the root takes no move.
    MoveToParameters qorrinExtended = qorrin();
    // Runs for the preselected item as well, so with k0 preselected OK is disabled from the start.
    // It has to set the chosen node itself, since it replaces the dialog's own step.
    qorrinExtended.NodeClick = [&qorrinExtendedMode](frmMoveTo& frm, const Node& node) {
        frm.mtvChosenNode = node;
        frm.cmdOK->setEnabled(!(qorrinExtendedMode && node->key() == QLatin1String("k0")));
    };

    const Case cases[] = {
        {"Drusk: the last destination preselected, OK", drusk(), "k3",
         [](frmMoveTo& frm) {
             // Saves a picture of the dialog when the environment variable names a folder;
             // otherwise nothing is written.
             if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty())
                 frm.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frmMoveTo.png"), "PNG");
             ClickOk(frm);
         },
         druskShape, "k3", "k3", false},
        {"Drusk: a vanished destination gives the root", drusk(), "k6", ClickOk, druskShape, "k0", "k0", false},
        {"Drusk: a click on a menu, then Enter", drusk(), "k0",
         [](frmMoveTo& frm) {
             // The click alone makes k9 the choice. Enter then goes to the tree and reaches OK
             // through the dialog's event filter.
             ClickNode(frm.TreeView1, QStringLiteral("k9"));
             QTest::keyClick(frm.TreeView1, Qt::Key_Return);
         },
         druskShape, "k0", "k9", false},
        {"Drusk: Ctrl+Enter", drusk(), "k1",
         [](frmMoveTo& frm) {
             // The dialog asks for the current modifier state and does not take it from the Enter
             // event, so Ctrl is first pressed as a key of its own.
             QTest::keyPress(frm.TreeView1, Qt::Key_Control, Qt::ControlModifier);
             QTest::keyClick(frm.TreeView1, Qt::Key_Return, Qt::ControlModifier);
         },
         druskShape, "k1", "k1", true},
        {"Drusk: Ctrl+Shift+Enter is no Ctrl alone", drusk(), "k1",
         [](frmMoveTo& frm) { QTest::keyClick(frm.TreeView1, Qt::Key_Return, Qt::ControlModifier | Qt::ShiftModifier); },
         druskShape, "k1", "k1", false},
        {"Drusk: a click on OK with Ctrl held", drusk(), "k1",
         [](frmMoveTo& frm) {
             QTest::keyPress(frm.TreeView1, Qt::Key_Control, Qt::ControlModifier);
             QTest::mouseClick(frm.cmdOK, Qt::LeftButton, Qt::ControlModifier);
         },
         druskShape, "k1", "k1", true},
        {"Drusk: Ctrl released before the click", drusk(), "k1",
         [](frmMoveTo& frm) {
             // Ctrl was down earlier but is up at the click. The flag must tell the state when OK
             // runs, not that Ctrl was ever pressed.
             QTest::keyPress(frm.TreeView1, Qt::Key_Control, Qt::ControlModifier);
             QTest::keyRelease(frm.TreeView1, Qt::Key_Control, Qt::NoModifier);
             QTest::mouseClick(frm.cmdOK, Qt::LeftButton);
         },
         druskShape, "k1", "k1", false},
        {"Drusk: Esc", drusk(), "k1", [](frmMoveTo& frm) { QTest::keyClick(frm.TreeView1, Qt::Key_Escape); },
         druskShape, "k1", kCancel, false},
        {"Drusk: Cancel", drusk(), "k1", [](frmMoveTo& frm) { QTest::mouseClick(frm.cmdCancel, Qt::LeftButton); },
         druskShape, "k1", kCancel, false},
        {"Drusk: the close box with Ctrl held", drusk(), "k1",
         [](frmMoveTo& frm) {
             // Closing clears the flag without looking at the keyboard, so the held Ctrl must not
             // show in the result.
             QTest::keyPress(frm.TreeView1, Qt::Key_Control, Qt::ControlModifier);
             frm.close();
         },
         druskShape, "k1", kCancel, false},
        {"Qorrin: sub-bars only, the root's key", qorrin(), "k0", ClickOk, qorrinShape, "k0", "k0", false},
        {"Qorrin: no preselection, OK with nothing chosen", qorrin(), "k1", ClickOk, qorrinShape, "", marker, false},
        {"Qorrin: Esc", qorrinSmallFont, "k11", [](frmMoveTo& frm) { QTest::keyClick(frm.TreeView1, Qt::Key_Escape); },
         qorrinShape, "k11", marker, false},
        {"Qorrin: no move to the root in its extended mode", qorrinExtended, "k0",
         [](frmMoveTo& frm) {
             // The preselected root has disabled OK, so the first Enter must leave the dialog
             // open. Clicking k11 enables OK, and the second Enter returns k11.
             EXPECT_FALSE(frm.cmdOK->isEnabled());
             QTest::keyClick(frm.TreeView1, Qt::Key_Return);
             EXPECT_TRUE(frm.isVisible()) << "Enter with OK disabled";
             ClickNode(frm.TreeView1, QStringLiteral("k11"));
             EXPECT_TRUE(frm.cmdOK->isEnabled());
             QTest::keyClick(frm.TreeView1, Qt::Key_Return);
         },
         qorrinShape, "k0", "k11", false},
        {"Velmot: its own copy", velmotParameters, "k10", ClickOk, qorrinShape, "k10", "k10", false},
    };
    for (const Case& c : cases) {
        // Adds the case's name to any failure below, as all cases share these expectations.
        SCOPED_TRACE(c.name);
        const MoveToChoice choice = run(c.parameters, c.key, c.act);
        EXPECT_EQ(seen.shape, c.shape);
        EXPECT_EQ(seen.selected, c.selected);
        // The highlighted item and the one OK would return must agree at opening; with no
        // preselection both are empty.
        EXPECT_EQ(seen.chosen, c.selected);
        EXPECT_EQ(choice.mstrDestinationMenu, c.destination);
        EXPECT_EQ(choice.gblnCtrlDown, c.ctrl);
        EXPECT_TRUE(seen.treeHasFocus);
        // The window as each program shows it.
        EXPECT_EQ(seen.title, QStringLiteral("Move To"));
        EXPECT_EQ(seen.label, QStringLiteral("Move [&Open] to..."));
        EXPECT_EQ(seen.ok, QStringLiteral("OK"));
        EXPECT_EQ(seen.cancel, QStringLiteral("Cancel"));
        // The very same image list as the main tree's, not a copy with equal pictures.
        EXPECT_TRUE(seen.sharesPictures);
        EXPECT_EQ(seen.rootImage, QVariant(QStringLiteral("root")));
        // k10 is in the chooser only with this shape, which Qorrin's and Velmot's cases share.
        if (c.shape == qorrinShape) {
            EXPECT_EQ(seen.menuImage, QVariant(QStringLiteral("open")));
        }
        // The one Look hook in the table sets 8 points; the other cases keep the 10 of FontSize.
        EXPECT_DOUBLE_EQ(seen.labelPoints, c.parameters.Look ? 8 : 10);
    }
    // Velmot's copy reached the sub-bar inside a menu, whose parent the
    // chooser lacks, and skipped it.
    EXPECT_EQ(velmot->skipped, QStringList{"k13"});
    EXPECT_EQ(script.pending(), 0);
}

TEST_F(MoveToTest, AMainTreeWithoutMenusOffersTheRootAlone)
{
    // Takes out k1 with all below it, and k9. The other kinds stay under the root, so the chooser
    // has items to pass over and none to offer.
    for (const Node& child : root->childNodes())
        if (child->tag().toString().compare(QLatin1String("popup"), Qt::CaseInsensitive) == 0)
            main.remove(child);
    MoveToParameters parameters = drusk();
    parameters.strMovedCaption = QStringLiteral("; a comment");
    // The empty key matches nothing, so the root is preselected and OK returns k0.
    const MoveToChoice choice = run(parameters, QString(), [](frmMoveTo& frm) {
        if (const QByteArray dir = qgetenv("ORVANE_RENDER_DIR"); !dir.isEmpty())
            frm.grab().save(QString::fromLocal8Bit(dir) + QStringLiteral("/frmMoveTo-root.png"), "PNG");
        ClickOk(frm);
    });
    EXPECT_EQ(seen.shape, QStringLiteral("k0"));
    EXPECT_EQ(seen.label, QStringLiteral("Move [; a comment] to..."));
    EXPECT_EQ(choice.mstrDestinationMenu, QStringLiteral("k0"));

    // And without any item below the root.
    for (const Node& child : root->childNodes())
        main.remove(child);
    // Here the root has no first child, so the copying starts from none. k1 is gone as well, and
    // the choice falls back to the root.
    EXPECT_EQ(run(drusk(), QStringLiteral("k1"), ClickOk).mstrDestinationMenu, QStringLiteral("k0"));
    EXPECT_EQ(seen.shape, QStringLiteral("k0"));
}

} // namespace
