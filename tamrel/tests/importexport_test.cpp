/*
 * Drives the import/export dialog against a small category tree and checks which nodes it copies,
 * which start ticked, when OK is available and how the window position is stored. The fixture
 * builds the source tree for a test, a dialog is constructed on it, and Init then fills the
 * dialog's own copy for one use. Expected trees are written in the text form that Shape gives, so
 * one comparison covers order, ticks and collapsed nodes. Ticks are changed through the widget's
 * items and options through button clicks, which leaves the follow-up work to the dialog's own
 * handlers.
 */
#include "tamrel/frmImportExport.h"

#include "common/cProfile.h"
#include "platform/ui/imagelist.h"
#include "platform/ui/screen.h"
#include "tamrel/tests/TamrelTest.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidgetItemIterator>

#include <gtest/gtest.h>

#include <memory>

namespace tamrel {
namespace {

using platform::ui::Node;
using platform::ui::Relation;
using platform::ui::twipsToPixelsX;
using platform::ui::twipsToPixelsY;

// The tree as text: each node's key, "+" when ticked, "-" when it has
// children and is collapsed, its children in brackets.
QString Shape(const Node& node)
{
    QString text = node->key();
    if (node->checked())
        text += QLatin1Char('+');
    // A leaf returns before the expansion test, so it shows no "-" whatever its state.
    if (node->children() == 0)
        return text;
    if (!node->expanded())
        text += QLatin1Char('-');
    QStringList children;
    for (const Node& child : node->childNodes())
        children << Shape(child);
    return text + QLatin1Char('[') + children.join(QLatin1Char(' ')) + QLatin1Char(']');
}

QString Shape(const platform::ui::TreeView& tree)
{
    QStringList roots;
    // Only nodes without a parent start a text. Children are reached by the recursion and would
    // otherwise appear a second time.
    for (const Node& node : tree.nodes())
        if (!node->parent())
            roots << Shape(node);
    return roots.join(QLatin1Char(' '));
}

// Ticks or clears a node's box as the user does.
void UserTicks(platform::ui::TreeView* tree, const QString& key, bool on)
{
    // The box is set on Qt's item, not through the node, so the widget reports the change to the
    // dialog as it would for a click.
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        if (tree->nodeOf(*it)->key() == key) {
            (*it)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
            return;
        }
    ADD_FAILURE() << "no node " << key.toStdString();
}

class ImportExport : public test::TamrelTest {
protected:
    void SetUp() override
    {
        TamrelTest::SetUp();
        owner = std::make_unique<QWidget>();
        program.mainWindow = owner.get();
        QPixmap picture(16, 16);
        picture.fill(Qt::green);
        pictures.add(QStringLiteral("cat"), picture);
        main.setImageList(&pictures);
        // Parent key, own key and text; an empty parent means a root. A parent must stand before
        // its children because it is looked up while the tree grows. The nodes with the text "-"
        // are separators: e11 lies below a1, e20 is a root.
        const char* nodes[][3] = {
            {"", "a1", "Main 1"},  {"a1", "b3", "Cat 1"}, {"b3", "b4", "Sub"},   {"b4", "d8", "Deep"},
            {"a1", "e11", "-"},    {"a1", "c12", "Gen"},  {"c12", "c13", "Gen sub"},
            {"", "e20", "-"},      {"", "a2", "Main 2"}, {"a2", "b5", "Cat 2"},
        };
        for (const auto& [parent, key, text] : nodes) {
            const Node p = *parent ? main.node(QString::fromLatin1(parent)) : Node();
            // A failure here ends SetUp, and the test body is then not run on a half-built tree.
            ASSERT_TRUE(main.add(p, p ? Relation::Child : Relation::Last, QString::fromLatin1(key),
                                 QString::fromLatin1(text), QStringLiteral("cat"), QStringLiteral("cat")));
        }
    }
    void TearDown() override
    {
        owner.reset();
        TamrelTest::TearDown();
    }

    std::unique_ptr<QWidget> owner;
    // Declared before the tree that keeps a pointer to it, so it is destroyed after that tree.
    platform::ui::ImageList pictures{nullptr, 16};
    platform::ui::TreeView main;
};

TEST_F(ImportExport, TheCopyLeavesOutSeparatorsBelowTheRootsAndTicksTheSelectedBranch)
{
    frmImportExport frm(main, owner.get());
    frm.Init(false, QStringLiteral("b3"));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Import"));
    EXPECT_EQ(frm.Label1->text(), QStringLiteral("Check categories to import."));
    EXPECT_EQ(frm.Frame1->title(), QStringLiteral("Import options:"));
    EXPECT_EQ(frm.cmdOK->text(), QStringLiteral("&Import..."));
    EXPECT_EQ(frm.chkImportExport[2]->text(), QStringLiteral("Exclude redirection keys (Recommended)"));
    for (QCheckBox* option : frm.chkImportExport)
        EXPECT_TRUE(option->isChecked());
    // e11 is gone from below a1 while the root separator e20 stays. Selecting b3 ticks b4 and d8
    // with it and opens the branch; c12 stays collapsed, and a2 is open as a root although nothing
    // in it is ticked.
    EXPECT_EQ(Shape(*frm.TreeView1), QStringLiteral("a1[b3+[b4+[d8+]] c12-[c13]] e20 a2[b5]"));
    EXPECT_EQ(frm.TreeView1->selectedItem()->key(), QStringLiteral("b3"));
    EXPECT_EQ(frm.TreeView1->imageList(), &pictures);
    EXPECT_EQ(frm.TreeView1->node(QStringLiteral("b4"))->image(), main.node(QStringLiteral("b4"))->image());
    EXPECT_EQ(frm.CheckedNodeKeys(), QStringList({"b3", "b4", "d8"}));
    EXPECT_TRUE(frm.cmdOK->isEnabled());

    // A fresh copy each use; the export texts; a root ticks its branch and stays expanded.
    frm.Init(true, QStringLiteral("a2"));
    EXPECT_EQ(frm.windowTitle(), QStringLiteral("Export"));
    EXPECT_EQ(frm.Label1->text(), QStringLiteral("Check categories to export."));
    EXPECT_EQ(frm.Frame1->title(), QStringLiteral("Export options:"));
    EXPECT_EQ(frm.cmdOK->text(), QStringLiteral("&Export..."));
    // Nothing is left of the first use: b3 and b4 are unticked and collapsed again, and the ticks
    // are now on a2 and b5.
    EXPECT_EQ(Shape(*frm.TreeView1), QStringLiteral("a1[b3-[b4-[d8]] c12-[c13]] e20 a2+[b5+]"));
}

TEST_F(ImportExport, NothingStartsTickedForASeparatorOrAnEmptyTree)
{
    frmImportExport frm(main, owner.get());
    // e11 exists in the source tree but not in the copy, so there is no node to tick and OK stays
    // disabled.
    frm.Init(true, QStringLiteral("e11"));
    EXPECT_TRUE(frm.CheckedNodeKeys().isEmpty());
    EXPECT_FALSE(frm.cmdOK->isEnabled());

    platform::ui::TreeView empty;
    frmImportExport none(empty, owner.get());
    none.Init(false, QString());
    EXPECT_EQ(none.TreeView1->count(), 0);
    EXPECT_FALSE(none.cmdOK->isEnabled());
}

TEST_F(ImportExport, TickingABranchAndTheOptionsDecideOK)
{
    frmImportExport frm(main, owner.get());
    frm.Init(false, QStringLiteral("e11"));
    UserTicks(frm.TreeView1, QStringLiteral("b3"), true);
    // One tick on b3 spreads down to b4 and d8 and opens both levels.
    EXPECT_EQ(Shape(*frm.TreeView1), QStringLiteral("a1[b3+[b4+[d8+]] c12-[c13]] e20 a2[b5]"));
    EXPECT_TRUE(frm.cmdOK->isEnabled());
    UserTicks(frm.TreeView1, QStringLiteral("b5"), true);
    UserTicks(frm.TreeView1, QStringLiteral("b3"), false);
    // Clearing b3 clears and collapses its branch. The tick on b5 does not spread up to a2, and it
    // alone keeps OK enabled.
    EXPECT_EQ(Shape(*frm.TreeView1), QStringLiteral("a1[b3-[b4-[d8]] c12-[c13]] e20 a2[b5+]"));
    EXPECT_TRUE(frm.cmdOK->isEnabled());

    struct Case {
        bool active, inactive, exclude, ok;
    };
    // With a node ticked, OK needs the first or the second option; the third alone is not enough.
    // The last row sets all three, so that afterwards only the tree can disable OK.
    const Case cases[] = {{true, false, false, true}, {false, true, false, true}, {false, false, true, false},
                          {true, true, true, true}};
    for (const Case& c : cases) {
        const bool wanted[] = {c.active, c.inactive, c.exclude};
        // A click toggles, so only boxes that differ from the wanted state are clicked. OK may
        // change in between; it is compared once all three are set.
        for (int i = 0; i < 3; ++i)
            if (frm.chkImportExport[std::size_t(i)]->isChecked() != wanted[i])
                frm.chkImportExport[std::size_t(i)]->click();
        EXPECT_EQ(frm.cmdOK->isEnabled(), c.ok) << c.active << c.inactive << c.exclude;
    }
    UserTicks(frm.TreeView1, QStringLiteral("b5"), false); // the last ticked node
    EXPECT_FALSE(frm.cmdOK->isEnabled());
}

TEST_F(ImportExport, ThePositionIsStoredAsPlainTwipsAndTheSizeKeepsItsMinimum)
{
    {
        frmImportExport frm(main, owner.get());
        frm.Init(false, QStringLiteral("b3"));
        EXPECT_EQ(frm.pos(), QPoint(0, 0));
        EXPECT_EQ(frm.size(), QSize(twipsToPixelsX(5600), twipsToPixelsY(8000)));
        frm.move(twipsToPixelsX(1500), twipsToPixelsY(750));
        frm.resize(twipsToPixelsX(6000), twipsToPixelsY(9000));
        frm.cmdCancel->click();
        EXPECT_FALSE(frm.mblnOKPressed);
    }
    const QString stored = ProgramProfile().ReadValue(QStringLiteral("Tamrel"), QStringLiteral("ImportExportWindowPosition"),
                                                      QString(), SuiteSettingsFile, 100);
    // The order is top, left, height, width. The expected numbers take the same way through pixels
    // and back, so rounding at the screen's scale does not matter.
    EXPECT_EQ(stored, QStringLiteral("%1,%2,%3,%4")
                          .arg(int(platform::ui::pixelsToTwipsY(twipsToPixelsY(750))))
                          .arg(int(platform::ui::pixelsToTwipsX(twipsToPixelsX(1500))))
                          .arg(int(platform::ui::pixelsToTwipsY(twipsToPixelsY(9000))))
                          .arg(int(platform::ui::pixelsToTwipsX(twipsToPixelsX(6000)))));

    // Top 300 is used, the unreadable left counts as 0, and height 100 and width 200 are raised to
    // the minimum of 5000 and 3000 twips.
    ASSERT_TRUE(ProgramProfile()
                    .WriteValue(QStringLiteral("Tamrel"), QStringLiteral("ImportExportWindowPosition"),
                                QStringLiteral("300,x,100,200"), SuiteSettingsFile)
                    .has_value());
    frmImportExport small(main, owner.get());
    small.Init(true, QStringLiteral("b3"));
    EXPECT_EQ(small.pos(), QPoint(0, twipsToPixelsY(300)));
    EXPECT_EQ(small.size(), QSize(twipsToPixelsX(3000), twipsToPixelsY(5000)));
    // A disabled button ignores click(), so this relies on b3 having been ticked by Init.
    small.cmdOK->click();
    EXPECT_TRUE(small.mblnOKPressed);
    small.Init(true, QStringLiteral("b3")); // each use starts unconfirmed
    EXPECT_FALSE(small.mblnOKPressed);
    small.close();
    EXPECT_FALSE(small.mblnOKPressed);
}

} // namespace
} // namespace tamrel
