/*
 * Draws the toolkit's views offscreen and checks them by their pixels and by the sizes their
 * delegates report. The first test builds one window, grabs it to a PNG in the sandbox, reads that
 * file back and counts colours in parts of it. The second puts a very long text and its shortened
 * form in neighbouring rows and compares how each view measures the two.
 */
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QTest>
#include <QVBoxLayout>
#include <QSplitter>
#include <gtest/gtest.h>

#include "platform/ui/controls.h"
#include "platform/ui/itemdelegate.h"
#include "platform/ui/listview.h"
#include "platform/ui/modellistview.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/treeview.h"
#include "testsupport/sandbox.h"

using namespace platform::ui;

namespace {

// Counts exact pixel values, so the blended edges of smoothed text count as colours too; the
// thresholds below are therefore lower bounds. The loops include bottom() and right(), which for a
// QRect are the last row and column inside it. The area must lie within the image.
int distinctColours(const QImage& img, const QRect& area)
{
    QSet<QRgb> seen;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            seen.insert(img.pixel(x, y));
    return int(seen.size());
}

} // namespace

using Render = orvane::test::SandboxTest;

TEST_F(Render, AWindowWithTreeListToolbarAndStatusBarDrawsOffscreen)
{
    QWidget window;
    window.setObjectName("frmMain");
    auto* layout = new QVBoxLayout(&window);
    // Declared after the window and so destroyed before it: a QObject on the stack must go before
    // its parent, or the parent would delete it as well.
    ImageList images(&window, 16);
    const QColor colours[] = {Qt::red, Qt::darkGreen, Qt::blue};
    for (int i = 0; i < 3; ++i) {
        QPixmap p(16, 16);
        p.fill(colours[i]);
        // The keys run i1, i2, i3 for red, dark green and blue; the last check of this test needs
        // i1 to be red.
        images.add(QString("i%1").arg(i + 1), p);
    }

    auto* bar = new Toolbar(&window);
    bar->setObjectName("Toolbar1");
    bar->setImageList(&images);
    bar->add(0, "new", {}, ButtonStyle::Default, "i1");
    bar->add(0, "s1", {}, ButtonStyle::Separator);
    bar->add(0, "find", {}, ButtonStyle::Check, "i3");
    layout->addWidget(bar);

    auto* split = new QSplitter(&window);
    auto* tree = new TreeView(split);
    tree->setObjectName("TreeView1");
    tree->setImageList(&images);
    Node root = tree->add({}, Relation::Last, "root", "Main Menu", "i2");
    tree->add(root, Relation::Child, "m1", "&File", "i2");
    tree->add(root, Relation::Child, "m2", "&Edit", "i2")->setBold(true);
    // A collapsed root would hide both child rows, and the bold text would not be painted.
    root->setExpanded(true);
    auto* list = new ListView(split);
    list->setObjectName("ListView1");
    list->setSmallIcons(&images);
    list->setGridLines(true);
    list->addColumn("Description", 120);
    list->addColumn("Command", 90);
    for (int i = 0; i < 5; ++i) {
        Item it = list->add(0, QString("cm_%1").arg(i), QString("Command %1").arg(i), "i1");
        it->setSubItem(1, QString("cm_Command%1").arg(i));
        it->setForeColor(i % 2 ? Qt::darkGreen : Qt::black);
    }
    layout->addWidget(split, 1);

    auto* status = new StatusBar(&window);
    status->setObjectName("StatusBar1");
    status->addPanel("p1", "Ready", StatusPanel::Spring);
    status->addPanel("p2", "  File")->setPicture(images.picture("i3"));
    layout->addWidget(status);

    window.resize(480, 320);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    const QString png = sandbox.path("frmMain.png");
    ASSERT_TRUE(window.grab().save(png, "PNG"));
    ASSERT_GT(QFileInfo(png).size(), 0);
    QImage img(png);
    ASSERT_FALSE(img.isNull());
    // A grab has device pixels, hence the factor. At a ratio of 1 the picture is 480 by 320 and
    // widget coordinates address its pixels directly.
    EXPECT_EQ(img.size(), window.size() * window.devicePixelRatio());

    // Every part drew something: pictures and text, not one flat colour.
    EXPECT_GE(distinctColours(img, img.rect()), 8);
    // The viewport leaves out the view's frame and header, so only painted rows and background are
    // counted.
    const QRect treeArea(tree->viewport()->mapTo(&window, QPoint(0, 0)), tree->viewport()->size());
    EXPECT_GE(distinctColours(img, treeArea), 3);
    const QRect listArea(list->viewport()->mapTo(&window, QPoint(0, 0)), list->viewport()->size());
    EXPECT_GE(distinctColours(img, listArea), 3);
    const QPoint newButton = bar->button("new")->rect().center() + bar->pos();
    EXPECT_EQ(img.pixelColor(newButton), QColor(Qt::red));
}

// A cell of megabytes would be laid out whole at every repaint and size
// query: each view measures and draws a long text as its first characters
// and an ellipsis, and its data stays whole.
TEST_F(Render, LongTextsAreDrawnShortAndKeptWhole)
{
    const QString whole(100000, QLatin1Char('x'));
    const QString shown = shortCaption(whole);
    // The one character beyond kCaptionRoom is the ellipsis.
    ASSERT_EQ(shown.size(), kCaptionRoom + 1);
    TreeView tree;
    tree.add({}, Relation::Last, {}, whole);
    tree.add({}, Relation::Last, {}, shown);
    ListView list;
    list.addColumn(QStringLiteral("a"));
    list.addColumn(QStringLiteral("b"));
    list.add(0, {}, whole)->setSubItem(1, whole);
    list.add(0, {}, shown)->setSubItem(1, shown);
    ModelListView rows;
    rows.addColumn(QStringLiteral("a"));
    rows.add(0, {}, whole);
    rows.add(0, {}, shown);
    // The list is checked in both columns because the second text comes in through setSubItem, not
    // through add.
    const std::vector<std::pair<QAbstractItemView*, int>> cells = {{&tree, 0}, {&list, 0}, {&list, 1}, {&rows, 0}};
    for (const auto& [view, column] : cells) {
        SCOPED_TRACE(view->metaObject()->className() + std::string(" column ") + std::to_string(column));
        const QModelIndex longCell = view->model()->index(0, column);
        const QModelIndex shortCell = view->model()->index(1, column);
        EXPECT_EQ(longCell.data().toString(), whole);
        QStyleOptionViewItem option;
        option.initFrom(view);
        const QSize longSize = view->itemDelegate()->sizeHint(option, longCell);
        // Row 1 holds the text already shortened, so equal hints mean that row 0 was measured in
        // its short form.
        EXPECT_EQ(longSize, view->itemDelegate()->sizeHint(option, shortCell));
        // Guards against both rows being measured too wide: 100000 letters at even one pixel each
        // would go far beyond this bound.
        EXPECT_LT(longSize.width(), 10000);
    }
}
