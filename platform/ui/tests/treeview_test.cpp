/*
 * Checks TreeView and its Node handles: building, looking up, moving, sorting, batches, editing,
 * check boxes, drag and drop, and drawing. All but the branch line test start from the four nodes
 * of TreeFixture. Two orders run through the tests and must not be mixed up: the collection,
 * numbered from 1 as nodes are added, and the siblings on each level. Batch tests build one tree
 * plainly and one between beginBatch and endBatch and compare both with shapeOf. Input tests call
 * showTree first, then send Qt events to the tree and record its signals.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/ui/tests/qt_print.h"
#include "platform/core/paths.h"
#include "platform/ui/dragdrop.h"
#include "platform/ui/testing/label_editor.h"
#include "platform/ui/screen.h"
#include "platform/ui/treeview.h"

using namespace platform::ui;

namespace {

// Puts the keys in the order of the list, so that orders of nodes can be compared, and printed on
// a failure, as plain strings.
QStringList keysOf(const std::vector<Node>& nodes)
{
    QStringList out;
    for (const Node& n : nodes)
        out << n->key();
    return out;
}

// root
//   a
//     a1
//   b
struct TreeFixture : ::testing::Test {
    TreeView tree;
    Node root, a, a1, b;
    void SetUp() override
    {
        tree.setObjectName("TreeView1");
        // An empty handle as the relative puts the node at the top level.
        root = tree.add({}, Relation::Last, "root", "Root");
        a = tree.add(root, Relation::Child, "a", "Alpha");
        b = tree.add(root, Relation::Child, "b", "Beta");
        // Added last on purpose of order: the collection counts root 1, a 2, b 3, a1 4, while the
        // tree shows a1 above b. Tests that compare numbers or collection order build on this.
        a1 = tree.add(a, Relation::Child, "a1", "One");
        // With both expanded all four nodes have a row, which pointOf needs.
        root->setExpanded(true);
        a->setExpanded(true);
    }
    // Needed before pointOf, nodeAtPixel or mouse events are used, since rows get their places
    // only once the tree is laid out at a size.
    void showTree()
    {
        tree.resize(300, 300);
        tree.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    }
    // Finds a point on the node's row by asking the tree, so no row height is assumed. Each parent
    // moves x one indentation to the right: a1 has two parents, so with an indentation of 20 its x
    // is 20 * 3 + 8 = 68. The tree must be shown and the node's parents expanded.
    QPoint pointOf(const Node& n)
    {
        int depth = 0;
        for (Node p = n->parent(); p; p = p->parent())
            ++depth;
        const int x = tree.indentation() * (depth + 1) + 8; // past the branch lines
        // Steps of two pixels still meet every row, as rows are much higher than that.
        for (int y = 1; y < tree.viewport()->height(); y += 2)
            if (tree.nodeAtPixel({x, y}) == n)
                return {x, y};
        // Not fatal, because ASSERT macros cannot be used in a function that returns a value. The
        // test goes on with the point (0, 0).
        ADD_FAILURE() << "node not on screen: " << n->key().toStdString();
        return {};
    }
};

} // namespace

TEST_F(TreeFixture, AddsRelativeToNodesAndKeepsTheCollectionInInsertionOrder)
{
    // First, Last, Next and Previous place the new node among the relative's siblings, not below
    // it. From a, b the four calls give: first a b; first a b last; first a next b last; first
    // prev a next b last.
    Node first = tree.add(b, Relation::First, "first", "First");
    Node last = tree.add(a, Relation::Last, "last", "Last");
    Node next = tree.add(a, Relation::Next, "next", "Next");
    Node prev = tree.add(a, Relation::Previous, "prev", "Prev");
    EXPECT_EQ(keysOf(root->childNodes()), (QStringList{"first", "prev", "a", "next", "b", "last"}));

    // The collection counts in the order of adding, from 1.
    ASSERT_EQ(tree.count(), 8);
    EXPECT_EQ(tree.node(1), root);
    // The first node added after the fixture's four is number 5, and prev is number 8 although it
    // stands second among its siblings. Numbers outside 1 to 8 give null.
    EXPECT_EQ(tree.node(5)->key(), "first");
    EXPECT_EQ(prev->index(), 8);
    EXPECT_EQ(tree.node(0), nullptr);
    EXPECT_EQ(tree.node(9), nullptr);

    EXPECT_EQ(a->parent(), root);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_EQ(a->child(), a1);
    EXPECT_EQ(a->children(), 1);
    EXPECT_EQ(a->firstSibling(), first);
    EXPECT_EQ(a->lastSibling(), last);
    EXPECT_EQ(a->next(), next);
    EXPECT_EQ(a->previous(), prev);
    EXPECT_EQ(first->previous(), nullptr);
    EXPECT_EQ(last->next(), nullptr);
    EXPECT_EQ(a1->root(), root);
    EXPECT_EQ(a1->fullPath(), "Root\\Alpha\\One");
    // The path is expected to follow the separator set now, also for nodes added before the
    // change.
    tree.setPathSeparator("/");
    EXPECT_EQ(a1->fullPath(), "Root/Alpha/One");
}

TEST_F(TreeFixture, KeysAreUniqueIgnoringCaseAndTagsStayWithTheirNode)
{
    EXPECT_EQ(tree.add(root, Relation::Child, "A", "dup"), nullptr);
    EXPECT_EQ(tree.node("A1"), a1);
    // The refused "A" left nothing behind in the collection.
    EXPECT_EQ(tree.count(), 4);
    // Nodes without a key are allowed, as many as needed.
    EXPECT_NE(tree.add(root, Relation::Child), nullptr);
    EXPECT_NE(tree.add(root, Relation::Child), nullptr);

    a->setTag("popup");
    b->setTag(42);
    // Tags come back with their own type, a string for one node and a number for the other.
    EXPECT_EQ(tree.node("a")->tag().toString(), "popup");
    EXPECT_EQ(tree.node("b")->tag().toInt(), 42);

    // A node of another tree is no relative here.
    TreeView other;
    Node stranger = other.add({}, Relation::Last, "x", "X");
    EXPECT_EQ(tree.add(stranger, Relation::Child, "y", "Y"), nullptr);
}

// Many keys, some removed with their subtrees or renamed between others: every
// key left is found (whatever case it is asked in), every key gone is free again.
TEST_F(TreeFixture, KeyLookupsHoldThroughManyAddsRemovalsAndRenames)
{
    // Room made for part of them: the rest grows the index as it goes.
    tree.reserve(1000);
    std::vector<Node> menus;
    // 300 menus with 5 items each make 1800 nodes, well past the 1000 reserved.
    for (int m = 0; m < 300; ++m) {
        menus.push_back(tree.add(root, Relation::Child, QStringLiteral("Menu%1").arg(m), "M"));
        for (int i = 0; i < 5; ++i)
            ASSERT_NE(tree.add(menus.back(), Relation::Child, QStringLiteral("Item%1.%2").arg(m).arg(i), "I"), nullptr);
    }
    // Every third menu goes with its five items, which must free six keys each time.
    for (int m = 0; m < 300; m += 3)
        ASSERT_TRUE(tree.remove(menus[size_t(m)]));
    for (int m = 1; m < 300; m += 3)
        ASSERT_TRUE(tree.node(QStringLiteral("item%1.0").arg(m))->setKey(QStringLiteral("Renamed%1").arg(m)));
    for (int m = 0; m < 300; ++m) {
        SCOPED_TRACE(m);
        // The remainder of m by 3 tells what became of a menu: 0 was removed, 1 had its item 0
        // renamed, 2 was left alone.
        const bool gone = m % 3 == 0;
        EXPECT_EQ(tree.node(QStringLiteral("MENU%1").arg(m)) == nullptr, gone);
        // Starts at 1, because item 0 may have been renamed and is checked on its own below.
        for (int i = 1; i < 5; ++i)
            EXPECT_EQ(tree.node(QStringLiteral("item%1.%2").arg(m).arg(i)) == nullptr, gone);
        EXPECT_EQ(tree.node(QStringLiteral("renamed%1").arg(m)) != nullptr, m % 3 == 1);
        EXPECT_EQ(tree.node(QStringLiteral("Item%1.0").arg(m)) != nullptr, m % 3 == 2);
    }
    // The fixture's 4 nodes and the 200 menus left with 5 items each: 4 + 1200 = 1204. Renaming
    // changes no count.
    EXPECT_EQ(tree.count(), 4 + 200 * 6);
    // Keys of removed and renamed nodes are free again; kept ones are not.
    EXPECT_NE(tree.add(root, Relation::Child, "menu0", "again"), nullptr);
    // Free because Item1.0 became Renamed1, while that new key is refused further down.
    EXPECT_NE(tree.add(root, Relation::Child, "ITEM1.0", "again"), nullptr);
    EXPECT_EQ(tree.add(root, Relation::Child, "menu1", "taken"), nullptr);
    EXPECT_EQ(tree.add(root, Relation::Child, "RENAMED1", "taken"), nullptr);
    tree.clear();
    EXPECT_EQ(tree.node("menu1"), nullptr);
    EXPECT_NE(tree.add({}, Relation::Last, "Menu1", "after clear"), nullptr);
}

TEST_F(TreeFixture, SetKeyMovesTheLookupAndRefusesAKeyAnotherNodeHolds)
{
    EXPECT_FALSE(a1->setKey("B")); // b holds it, ignoring case
    EXPECT_EQ(a1->key(), "a1");
    EXPECT_TRUE(a1->setKey("A1")); // its own key in another case
    EXPECT_TRUE(a1->setKey("new"));
    EXPECT_EQ(tree.node("NEW"), a1);
    EXPECT_EQ(tree.node("a1"), nullptr);
    // The old key is free again, and an emptied key frees it too.
    EXPECT_NE(tree.add(root, Relation::Child, "a1", "again"), nullptr);
    EXPECT_TRUE(b->setKey(QString()));
    EXPECT_EQ(tree.node("b"), nullptr);
    // Possible only because b gave the key up just before.
    EXPECT_TRUE(a->setKey("b"));
    // A removed node takes no key.
    tree.remove(a);
    // a1 was removed together with its parent a, so its handle is dead as well.
    EXPECT_FALSE(a1->setKey("z"));
    EXPECT_EQ(tree.node("b"), nullptr);
}

TEST_F(TreeFixture, RemovingTakesTheSubtreeRenumbersAndLeavesSafeHandles)
{
    // On a1, not on a: the highlight must also go when the node is removed as part of a parent's
    // subtree.
    tree.setDropHighlight(a1);
    ASSERT_TRUE(tree.remove(a));
    EXPECT_FALSE(a->isValid());
    EXPECT_FALSE(a1->isValid());
    // Handles of removed nodes still answer, with null and empty values.
    EXPECT_EQ(a1->parent(), nullptr);
    EXPECT_EQ(a1->text(), QString());
    EXPECT_EQ(tree.dropHighlight(), nullptr);
    EXPECT_EQ(tree.node("a1"), nullptr);
    EXPECT_EQ(tree.count(), 2);
    // a (2) and a1 (4) are gone, so b moves up from 3 to 2.
    EXPECT_EQ(b->index(), 2);
    // Removing a node a second time is refused and does no harm to the rest.
    EXPECT_FALSE(tree.remove(a));

    // The key is free again: a moved item is re-created under its key.
    Node again = tree.add(b, Relation::Previous, "a", "Alpha");
    ASSERT_NE(again, nullptr);
    // Last in the collection although it stands before b on its level; numbers follow the adding,
    // not the place.
    EXPECT_EQ(again->index(), 3);
    EXPECT_EQ(root->child(), again);

    tree.clear();
    EXPECT_EQ(tree.count(), 0);
    EXPECT_FALSE(root->isValid());
    EXPECT_EQ(tree.node("b"), nullptr);
}

namespace {

// Every node in collection order: key, index, parent, expansion and path,
// then the top level's order and the order of each node's children.
QStringList shapeOf(TreeView& tree)
{
    QStringList out;
    // Asking for the expansion can itself put a held batch into the view, so take the shape only
    // after the batch has ended.
    for (const Node& n : tree.nodes())
        out << QStringLiteral("%1 %2 %3 %4 %5 [%6]")
                   .arg(n->key())
                   .arg(n->index())
                   .arg(n->parent() ? n->parent()->key() : QStringLiteral("-"))
                   .arg(n->expanded())
                   .arg(n->fullPath(), keysOf(n->childNodes()).join(QLatin1Char(',')));
    QStringList top;
    // The first node of the collection need not be the first on the top level, nor even be on it,
    // so the walk climbs to its root and then to the first sibling. An empty tree gives an empty
    // handle and the loop does not run.
    for (Node n = tree.node(1) ? tree.node(1)->root()->firstSibling() : Node(); n; n = n->next())
        top << n->key();
    return out << top.join(QLatin1Char(','));
}

// Two top-level nodes with subtrees after the fixture's, some expanded while
// they are built, and one added before the tree's first node.
void addMore(TreeView& tree, const Node& root)
{
    // The calls add nine nodes in all, three of them on the top level: m and n with children, o
    // without.
    const Node m = tree.add({}, Relation::Last, "m", "Main");
    tree.add(m, Relation::Child, "m1", "First");
    const Node m2 = tree.add(m, Relation::Child, "m2", "Second");
    m->setExpanded(true);
    tree.add(m2, Relation::Child, "m21", "Deep");
    m2->setExpanded(true);
    // Opened and closed again, so that both events must come, in this order, and not just the
    // final state.
    m2->setExpanded(false);
    // Has no children, yet its expansion is expected to be reported too.
    tree.add(m, Relation::Child, "m3", "Third")->setExpanded(true);
    // Goes below a node that is already in the view, unlike the rest, which hangs on new top-level
    // nodes.
    tree.add(root, Relation::Child, "c", "Gamma");
    const Node n = tree.add({}, Relation::Last, "n", "Next");
    tree.add(n, Relation::Child, "n1", "Under");
    n->setExpanded(true);
    tree.add({}, Relation::Last, "o", "Other");
}

} // namespace

TEST_F(TreeFixture, ABatchBuildsTheSameTreeAndTellsTheViewOnce)
{
    // The expand and collapse events of both trees, in order.
    const auto logOf = [](TreeView& t, std::vector<QString>& log) {
        QObject::connect(&t, &TreeView::expand, [&log](const Node& n) { log.push_back("+" + n->key()); });
        QObject::connect(&t, &TreeView::collapse, [&log](const Node& n) { log.push_back("-" + n->key()); });
    };
    TreeView plain;
    std::vector<QString> plainLog, batchedLog;
    logOf(plain, plainLog);
    // Repeats the steps of the fixture's SetUp in the same order, so that both trees start with
    // the same numbers and expansion.
    const Node plainRoot = plain.add({}, Relation::Last, "root", "Root");
    plain.add(plainRoot, Relation::Child, "a", "Alpha");
    plain.add(plainRoot, Relation::Child, "b", "Beta");
    plain.add(plain.node("a"), Relation::Child, "a1", "One");
    plainRoot->setExpanded(true);
    plain.node("a")->setExpanded(true);
    // Drops the events of the fixture part: the other tree's log is connected only after SetUp, so
    // it never had them.
    plainLog.clear();
    addMore(plain, plainRoot);

    logOf(tree, batchedLog);
    QSignalSpy inserted(tree.model(), &QAbstractItemModel::rowsInserted);
    tree.beginBatch();
    // Opened twice, so the first endBatch must not yet put anything in.
    tree.beginBatch();
    addMore(tree, root);
    // Only the child of a node in the view went in; the rest waits for the end.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(tree.topLevelItemCount(), 1);
    // Counting, finding by key and reading the path work on held nodes without putting them into
    // the view: the top level still has one item after these lines.
    EXPECT_EQ(tree.count(), plain.count());
    EXPECT_EQ(tree.node("M21")->fullPath(), "Main\\Second\\Deep");
    tree.endBatch();
    EXPECT_EQ(tree.topLevelItemCount(), 1) << "batches nest";
    tree.endBatch();
    // The three waiting top-level nodes go in with one notice, after the one for c. That makes 2
    // notices, and 1 + 3 top-level items.
    EXPECT_EQ(inserted.count(), 2);
    EXPECT_EQ(tree.topLevelItemCount(), 4);
    // The held nodes' events are raised when they go in, in the order in which the nodes were
    // opened and closed.
    EXPECT_EQ(batchedLog, (std::vector<QString>{"+m", "+m2", "-m2", "+m3", "+n"}));
    EXPECT_EQ(batchedLog, plainLog);
    EXPECT_EQ(shapeOf(tree), shapeOf(plain));
}

TEST_F(TreeFixture, WhatNeedsAHeldNodeInTheViewPutsTheBatchInFirst)
{
    using Step = std::function<void(TreeView&)>;
    // Each step needs to know where a node stands in the view, or changes it. It runs once on a
    // plain tree and once inside an open batch, and must find and leave the same tree.
    const std::pair<const char*, Step> steps[] = {
        {"next", [](TreeView& t) { EXPECT_EQ(t.node("m")->next(), t.node("n")); }},
        {"previous", [](TreeView& t) { EXPECT_EQ(t.node("m")->previous(), t.node("root")); }},
        {"siblings", [](TreeView& t) { EXPECT_EQ(t.node("n")->firstSibling(), t.node("root")); }},
        {"expanded", [](TreeView& t) { EXPECT_TRUE(t.node("m3")->expanded()); }},
        {"select", [](TreeView& t) {
             // Selecting works on items in the view, so the held m2 has to be put in before it can
             // be selected.
             t.setSelectedItem(t.node("m2"));
             EXPECT_EQ(t.selectedItem(), t.node("m2"));
             EXPECT_TRUE(t.node("m2")->selected());
         }},
        {"add next to", [](TreeView& t) { EXPECT_EQ(t.add(t.node("m"), Relation::Next, "x")->next(), t.node("n")); }},
        {"add first", [](TreeView& t) { EXPECT_EQ(t.add({}, Relation::First, "x")->next(), t.node("root")); }},
        {"move", [](TreeView& t) { EXPECT_TRUE(t.move(t.node("n"), t.node("root"), Relation::Previous)); }},
        {"reparent", [](TreeView& t) { EXPECT_TRUE(t.node("n")->setParent(t.node("m"))); }},
        {"remove", [](TreeView& t) { EXPECT_TRUE(t.remove(t.node("m2"))); }},
        {"sort", [](TreeView& t) { t.sortTopLevel(); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        TreeView plain;
        const Node plainRoot = plain.add({}, Relation::Last, "root", "Root");
        addMore(plain, plainRoot);
        step(plain);
        TreeView batched;
        // Added before the batch opens, so it is in the view from the start as in the plain tree.
        const Node batchedRoot = batched.add({}, Relation::Last, "root", "Root");
        batched.beginBatch();
        addMore(batched, batchedRoot);
        step(batched);
        // Equal counts while the batch is still open show that the step itself put the held nodes
        // in.
        EXPECT_EQ(batched.topLevelItemCount(), plain.topLevelItemCount()) << "in the view before the step";
        // The batch stays open after the step, so a node added now must still arrive, at the
        // latest with endBatch.
        batched.add({}, Relation::Last, "late", "Late");
        batched.endBatch();
        // Comes only now, since the count of the plain tree was compared before either tree had
        // this node.
        plain.add({}, Relation::Last, "late", "Late");
        EXPECT_EQ(shapeOf(batched), shapeOf(plain));
    }
}

// An add that first puts the batch into the view may run handlers that add
// nodes of their own (a node filled when it opens); their keys and the new
// node's must all be found afterwards, whatever the key table did meanwhile.
TEST_F(TreeFixture, NodesAddedByAHandlerWhileAnAddPutsTheBatchInKeepTheirKeys)
{
    tree.beginBatch();
    const Node held = tree.add({}, Relation::Last, "held", "Held");
    tree.add(held, Relation::Child, "held1", "Below");
    // Set before the handler below is connected. The handler can only run if the event is raised
    // later, when the batch goes in.
    held->setExpanded(true);
    int added = 0;
    QObject::connect(&tree, &TreeView::expand, [&](const Node& opened) {
        // Keeps the handler to the one node that fills itself when it opens.
        if (opened != held)
            return;
        // Enough keys to make the table grow while the add that started all this is still under
        // way.
        for (int i = 0; i < 500; ++i)
            if (tree.add(opened, Relation::Child, QStringLiteral("filled%1").arg(i), "Filled"))
                ++added;
    });
    // A place before all others is only known with the held nodes in the view, so this add puts
    // the batch in, which raises the expansion and runs the handler inside this very call.
    const Node first = tree.add({}, Relation::First, "first", "First");
    tree.endBatch();
    ASSERT_EQ(added, 500) << "the expansion runs when the batch goes in";
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(tree.node("FIRST"), first);
    EXPECT_EQ(tree.node("filled0")->parent(), held);
    EXPECT_EQ(tree.node("filled499")->parent(), held);
    EXPECT_EQ(tree.node("held1")->parent(), held);
    // The fixture's 4, then held, held1 and first, then the 500 from the handler: 507.
    EXPECT_EQ(tree.count(), 4 + 3 + 500);
    // The key is taken now.
    EXPECT_EQ(tree.add({}, Relation::First, "First"), nullptr);
}

TEST_F(TreeFixture, HeldNodesGoWithAClearOrTheTree)
{
    // On the heap, so that the tree can be destroyed while its batch is still open.
    auto other = std::make_unique<TreeView>();
    other->beginBatch();
    const Node gone = other->add({}, Relation::Last, "g", "Gone");
    const Node below = other->add(gone, Relation::Child, "g1", "Below");
    // No endBatch before this: nodes that never reached the view must go with the tree, and their
    // handles must know it.
    other.reset();
    EXPECT_FALSE(gone->isValid());
    EXPECT_FALSE(below->isValid());

    tree.beginBatch();
    const Node held = tree.add({}, Relation::Last, "h", "Held");
    tree.add(held, Relation::Child, "h1", "Below")->setExpanded(true);
    // Takes the fixture's nodes and the held ones alike, in the middle of a batch.
    tree.clear();
    EXPECT_FALSE(held->isValid());
    // Nothing may be left to put in; a node still held here would come back after the clear.
    tree.endBatch();
    EXPECT_EQ(tree.topLevelItemCount(), 0);
    EXPECT_EQ(tree.count(), 0);
    // The keys are free again and the tree fills as before.
    const Node again = tree.add({}, Relation::Last, "h", "Again");
    // Numbering starts from 1 again.
    EXPECT_EQ(again->index(), 1);
    EXPECT_EQ(tree.topLevelItemCount(), 1);
}

TEST_F(TreeFixture, ReparentingPutsTheSubtreeFirstAndRefusesItsOwnDescendants)
{
    EXPECT_FALSE(a->setParent(a1));
    // A node is refused as its own parent just as its descendants are; either would cut the
    // subtree off from the tree.
    EXPECT_FALSE(a->setParent(a));
    ASSERT_TRUE(a->setParent(b));
    EXPECT_EQ(keysOf(root->childNodes()), QStringList{"b"});
    Node c = tree.add(b, Relation::Child, "c", "C");
    ASSERT_TRUE(c->setParent(root));
    // c comes before b, which was there first: setParent puts a node in front of the new parent's
    // children, unlike an add as Child, which goes to the end.
    EXPECT_EQ(keysOf(root->childNodes()), (QStringList{"c", "b"}));
    EXPECT_EQ(a->parent(), b);
    EXPECT_EQ(a->child(), a1);
    EXPECT_TRUE(a->expanded()) << "the moved subtree keeps its expansion";
    EXPECT_EQ(a1->fullPath(), "Root\\Beta\\Alpha\\One");
}

TEST_F(TreeFixture, MovingTakesTheSubtreeToARelationAndTheNodeToTheCollectionsEnd)
{
    Node c = tree.add(root, Relation::Child, "c", "Gamma");
    // Tag, picture, colours and bold are set now to see that they travel through all the moves
    // below.
    a->setTag("menu");
    a->setImage(QStringLiteral("open"));
    a->setForeColor(Qt::red);
    a->setBackColor(Qt::blue);
    a->setBold(true);
    // root: a (a1), b, c
    EXPECT_FALSE(tree.move(a, a1, Relation::Next)) << "into its own subtree";
    EXPECT_FALSE(tree.move(a, a, Relation::Previous));
    TreeView other;
    const Node stranger = other.add({}, Relation::Last, "s", "S");
    EXPECT_FALSE(tree.move(a, stranger, Relation::Next));
    EXPECT_EQ(keysOf(tree.nodes()), (QStringList{"root", "a", "b", "a1", "c"})) << "a refusal changes nothing";

    struct Case {
        Node relative;
        Relation relation;
        QStringList rootChildren;
        Node parent;
    };
    // The cases run one after the other on the same tree, each from the order the last one left.
    // The children of root go from a b c to b a c, a b c, b c a, a b c, b c a, and at last b c
    // with a below c.
    const Case cases[] = {
        {b, Relation::Next, {"b", "a", "c"}, root},       // after its own next sibling
        {b, Relation::Previous, {"a", "b", "c"}, root},   // before its previous sibling
        {c, Relation::Next, {"b", "c", "a"}, root},
        {b, Relation::First, {"a", "b", "c"}, root},
        {b, Relation::Last, {"b", "c", "a"}, root},
        {c, Relation::Child, {"b", "c"}, c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.relative->key().toStdString() + " " + std::to_string(int(k.relation)));
        ASSERT_TRUE(tree.move(a, k.relative, k.relation));
        EXPECT_EQ(keysOf(root->childNodes()), k.rootChildren);
        EXPECT_EQ(a->parent(), k.parent);
        EXPECT_EQ(a->child(), a1);
        EXPECT_TRUE(a->expanded());
        // A move always puts the node at the end of the collection, even when its new place is the
        // first among its siblings.
        EXPECT_EQ(tree.nodes().back(), a);
        EXPECT_EQ(a->index(), tree.count());
        EXPECT_EQ(tree.node(a->index()), a);
    }
    // Only the moved node goes to the end: a1 keeps its place before c, although it moved along in
    // the tree.
    EXPECT_EQ(keysOf(tree.nodes()), (QStringList{"root", "b", "a1", "c", "a"}));
    EXPECT_EQ(tree.node("A"), a);
    EXPECT_EQ(a->tag().toString(), "menu");
    EXPECT_EQ(a->image(), ImageRef(QStringLiteral("open")));
    EXPECT_EQ(a->foreColor(), QColor(Qt::red));
    EXPECT_EQ(a->backColor(), QColor(Qt::blue));
    EXPECT_TRUE(a->bold());
    // The path runs through c (Gamma), where the last case left a.
    EXPECT_EQ(a1->fullPath(), "Root\\Gamma\\Alpha\\One");
    // Back to the top level of its old parent, the nodes below follow.
    ASSERT_TRUE(tree.move(c, a1, Relation::Next) == false);
    // Next to root means on the top level, so a has no parent afterwards.
    ASSERT_TRUE(tree.move(a, root, Relation::Next));
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_EQ(a1->parent(), a);
}

// Walking sibling to sibling remembers where each node stood; the walk must
// follow every change of order made between two walks.
TEST_F(TreeFixture, SiblingWalksFollowEveryChangeOfOrder)
{
    Node c = tree.add(root, Relation::Child, "c", "Gamma");
    Node d = tree.add(root, Relation::Child, "d", "Delta");
    const auto forward = [this] {
        QStringList keys;
        for (Node n = root->child(); n; n = n->next())
            keys << n->key();
        return keys;
    };
    // Walks from the last sibling back and puts each key in front, so its list reads in the same
    // direction as the forward one.
    const auto backward = [this] {
        QStringList keys;
        for (Node n = root->child()->lastSibling(); n; n = n->previous())
            keys.prepend(n->key());
        return keys;
    };
    // Each change builds on the one before: a b c d becomes e a b c d, then e a c d, e c d a, e d
    // c a. Sorted by text (Alpha, Delta, Epsilon, Gamma) it ends as a d e c.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"added first", [&] { tree.add(root->child(), Relation::First, "e", "Epsilon"); }},
        {"removed", [&] { tree.remove(b); }},
        {"moved last", [&] { ASSERT_TRUE(tree.move(a, d, Relation::Next)); }},
        {"moved before", [&] { ASSERT_TRUE(tree.move(d, c, Relation::Previous)); }},
        {"sorted", [&] { root->sortChildren(); }},
    };
    // This first walk matters: it makes the tree remember positions before the first change can
    // make them wrong.
    EXPECT_EQ(forward(), keysOf(root->childNodes()));
    for (const auto& [what, change] : changes) {
        SCOPED_TRACE(what);
        change();
        EXPECT_EQ(forward(), keysOf(root->childNodes()));
        EXPECT_EQ(backward(), keysOf(root->childNodes()));
    }
}

TEST_F(TreeFixture, AColourSetAgainUnchangedRepaintsNothing)
{
    QSignalSpy repaints(tree.model(), &QAbstractItemModel::dataChanged);
    a->setForeColor(Qt::red);
    a->setBackColor(Qt::blue);
    // One notice for each colour that really changed.
    EXPECT_EQ(repaints.count(), 2);
    a->setForeColor(Qt::red);
    a->setBackColor(Qt::blue);
    EXPECT_EQ(repaints.count(), 2) << "the same colours again";
    a->setForeColor(Qt::green);
    EXPECT_EQ(repaints.count(), 3);
    EXPECT_EQ(a->foreColor(), QColor(Qt::green));
    EXPECT_EQ(a->backColor(), QColor(Qt::blue));
}

// Looks changed in a batch: no notification per change, one redraw at its end.
TEST_F(TreeFixture, LooksChangedInABatchAreDrawnWhenItEnds)
{
    showTree();
    struct PaintCounter : QObject {
        int paints = 0;
        // Returns false, so the paint events are counted but still reach the viewport.
        bool eventFilter(QObject*, QEvent* e) override
        {
            paints += e->type() == QEvent::Paint;
            return false;
        }
    } counter;
    tree.viewport()->installEventFilter(&counter);
    // Lets the paints of the first showing pass, so they are not still waiting when the counting
    // begins.
    QTest::qWait(50);
    QSignalSpy changes(tree.model(), &QAbstractItemModel::dataChanged);
    tree.beginBatch();
    a->setBackColor(Qt::red);
    a1->setForeColor(Qt::blue);
    b->setBold(true);
    // Set back after the changes, so only what is painted during the wait counts.
    counter.paints = 0;
    QTest::qWait(50);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(counter.paints, 0) << "nothing drawn while the batch is open";
    tree.endBatch();
    // The redraw comes through the event loop some time after endBatch returns, so it is waited
    // for, for up to a second.
    EXPECT_TRUE(QTest::qWaitFor([&] { return counter.paints > 0; }, 1000));
    const QImage shot = tree.viewport()->grab().toImage();
    // Read five pixels from the right edge of the row, well past the short text, where only the
    // background shows.
    EXPECT_EQ(QColor(shot.pixel(tree.viewport()->width() - 5, pointOf(a).y())), QColor(Qt::red));
}

TEST_F(TreeFixture, SortsOneLevelOfChildrenIgnoringCase)
{
    // Texts in mixed case: a comparison that minds case would put "ALPHA1" before "Alpha".
    tree.add(root, Relation::Child, "c", "alpha2");
    tree.add(root, Relation::Child, "d", "ALPHA1");
    tree.add(a, Relation::Child, "a0", "Aardvark"); // below a1, stays there
    root->sortChildren();
    QStringList texts;
    for (const Node& n : root->childNodes())
        texts << n->text();
    EXPECT_EQ(texts, (QStringList{"Alpha", "ALPHA1", "alpha2", "Beta"}));
    // Sorting root leaves the level below alone: "Aardvark" stays after "One".
    EXPECT_EQ(keysOf(a->childNodes()), (QStringList{"a1", "a0"}));
}

TEST_F(TreeFixture, ShowsPicturesFromItsImageListAndTheSelectedPictureWhenSelected)
{
    ImageList images(nullptr, 16);
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    images.add("closed", red);
    images.add("open", blue);
    tree.setImageList(&images);
    a->setImage("closed");
    // The selected picture is given by number, 2 being "open", and the normal one by key; both
    // ways must find the list's pictures.
    a->setSelectedImage(2);
    // Reads the picture the model hands to the view for the first child of the first top-level
    // row, which is a, so no painting is needed.
    auto colourShown = [&] {
        const QIcon icon = tree.model()->data(tree.model()->index(0, 0, tree.model()->index(0, 0)),
                                              Qt::DecorationRole).value<QIcon>();
        return icon.pixmap(16, 16).toImage().pixelColor(8, 8);
    };
    EXPECT_EQ(colourShown(), QColor(Qt::red));
    tree.setSelectedItem(a);
    EXPECT_EQ(colourShown(), QColor(Qt::blue));
    EXPECT_EQ(tree.selectedItem(), a);
}

TEST_F(TreeFixture, KeyDownHandlerConsumesKeysAndArrowKeysRaiseTheNodeClick)
{
    showTree();
    tree.setFocus();
    tree.setSelectedItem(a);
    std::vector<Node> clicked;
    QObject::connect(&tree, &TreeView::nodeClick, [&](const Node& n) { clicked.push_back(n); });
    bool consume = true;
    std::vector<std::pair<int, int>> downs;
    // The code comes by reference: a handler that sets it to 0 keeps the key from the tree. The
    // Down key arrives as 40.
    QObject::connect(&tree, &TreeView::keyDown, [&](int& code, int shift) {
        if (code != 17) // the modifier's own key
            downs.emplace_back(code, shift);
        if (consume && code == 40)
            code = 0;
    });

    // QTest sends the modifier as a key press of its own, which is why the handler leaves 17 out
    // of its log.
    QTest::keyClick(&tree, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(tree.selectedItem(), a) << "a consumed key does nothing more";
    EXPECT_TRUE(clicked.empty());
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0], std::make_pair(40, int(CtrlMask)));

    consume = false;
    QTest::keyClick(&tree, Qt::Key_Down);
    // a is open, so the row below it is its child a1, not b.
    EXPECT_EQ(tree.selectedItem(), a1);
    ASSERT_EQ(clicked.size(), 1u);
    EXPECT_EQ(clicked[0], a1);

    // Selecting by code raises no click.
    tree.setSelectedItem(b);
    EXPECT_EQ(clicked.size(), 1u);
}

TEST_F(TreeFixture, MouseEventsCarryTwipsThatHitTestFindsAndRightClicksKeepTheSelection)
{
    showTree();
    tree.setSelectedItem(a);
    Node downOn, clicked;
    int upButton = 0;
    // Gives the event's position straight back to hitTest, which shows that both use the same
    // units and the same origin.
    QObject::connect(&tree, &TreeView::mouseDown, [&](int, int, double x, double y) { downOn = tree.hitTest(x, y); });
    QObject::connect(&tree, &TreeView::nodeClick, [&](const Node& n) { clicked = n; });
    QObject::connect(&tree, &TreeView::mouseUp, [&](int button, int, double, double) { upButton = button; });

    QTest::mouseClick(tree.viewport(), Qt::RightButton, {}, pointOf(b));
    EXPECT_EQ(downOn, b);
    EXPECT_EQ(upButton, RightButton);
    // The right button raises the mouse events but neither selects nor raises nodeClick.
    EXPECT_EQ(tree.selectedItem(), a);
    EXPECT_EQ(clicked, nullptr);

    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, pointOf(b));
    EXPECT_EQ(tree.selectedItem(), b);
    EXPECT_EQ(clicked, b);
    EXPECT_EQ(upButton, LeftButton);

    int doubles = 0;
    QObject::connect(&tree, &TreeView::dblClick, [&] { ++doubles; });
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, pointOf(b));
    EXPECT_EQ(doubles, 1);
}

TEST_F(TreeFixture, ScrollsByWholeLinesForTheDragHandlers)
{
    // Sixty more rows than the 300 pixels of height can show, so there is something to scroll.
    for (int i = 0; i < 60; ++i)
        tree.add(b, Relation::Child, QString("n%1").arg(i), QString("Item %1").arg(i));
    b->setExpanded(true);
    showTree();
    const Node top = tree.nodeAtPixel({30, 2});
    tree.scrollLines(2);
    EXPECT_NE(tree.nodeAtPixel({30, 2}), top);
    // The same number of lines up again must end exactly where it began.
    tree.scrollLines(-2);
    EXPECT_EQ(tree.nodeAtPixel({30, 2}), top);
}

TEST_F(TreeFixture, LabelEditHonoursTheCancelOfBothEvents)
{
    showTree();
    // One round of the edit: what the two handlers do and the text the node must have at the end.
    // A cancel before means no edit, a cancel after keeps the old text, and a text set by the
    // handler wins over the typed one.
    struct Case {
        bool cancelBefore;
        bool cancelAfter;
        QString handlerText; // empty: leave the typed text
        QString expected;
    };
    const Case cases[] = {
        {true, false, {}, "Alpha"},
        {false, false, {}, "Typed"},
        {false, true, {}, "Alpha"},
        {false, false, "Changed", "Changed"},
    };
    for (const Case& c : cases) {
        // The round before may have left another text, so each starts from "Alpha".
        a->setText("Alpha");
        tree.setSelectedItem(a);
        QString seen;
        auto before = QObject::connect(&tree, &TreeView::beforeLabelEdit, [&](bool& cancel) { cancel = c.cancelBefore; });
        auto after = QObject::connect(&tree, &TreeView::afterLabelEdit, [&](bool& cancel, QString& text) {
            seen = text;
            cancel = c.cancelAfter;
            if (!c.handlerText.isEmpty())
                text = c.handlerText;
        });
        tree.startLabelEdit();
        auto* editor = tree.viewport()->findChild<QLineEdit*>();
        if (c.cancelBefore) {
            // A cancelled start may leave no editor or a hidden one; either will do.
            EXPECT_TRUE(editor == nullptr || !editor->isVisible());
        } else {
            ASSERT_NE(editor, nullptr);
            editor->setText("Typed");
            QTest::keyClick(editor, Qt::Key_Return);
            QApplication::processEvents(); // the delegate commits on a queued call
            // The handler gets the typed text before the node takes it over, also when it then
            // cancels.
            EXPECT_EQ(seen, "Typed");
        }
        EXPECT_EQ(a->text(), c.expected) << c.cancelBefore << c.cancelAfter;
        // The handlers refer to variables of this round, so they must be gone before the next one
        // starts.
        QObject::disconnect(before);
        QObject::disconnect(after);
        QApplication::processEvents();
    }
}

// A handler of the end of the edit that shows a window of its own (a
// message) takes the focus from the editor while it runs; the editor's
// closing must not then be asked for a second time, on an editor gone.
TEST_F(TreeFixture, AnEndOfEditHandlerThatTakesTheFocusEndsTheEditOnce)
{
    showTree();
    tree.activateWindow();
    QWidget message;
    QLineEdit focus(&message);
    tree.setSelectedItem(a);
    int afters = 0;
    QObject::connect(&tree, &TreeView::afterLabelEdit, [&](bool&, QString&) {
        ++afters;
        message.show();
        message.activateWindow();
        focus.setFocus();
        // Runs the event loop inside the handler, so the loss of focus reaches the editor while
        // its edit is still ending.
        QTest::qWait(50);
        message.hide();
        tree.activateWindow();
        QTest::qWait(50);
    });
    tree.startLabelEdit();
    auto* editor = tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    editor->setFocus();
    editor->setText("Typed");
    QTest::keyClick(editor, Qt::Key_Return);
    // Gives a second end of the edit time to show up before it is counted.
    QTest::qWait(100);
    EXPECT_EQ(afters, 1);
    EXPECT_EQ(a->text(), "Typed");
    EXPECT_EQ(platform::ui::openLabelEditor(tree), nullptr);
}

TEST_F(TreeFixture, AClickOnTheSelectedNodeStartsTheEditOnlyInAutomaticMode)
{
    showTree();
    int befores = 0;
    QObject::connect(&tree, &TreeView::beforeLabelEdit, [&](bool&) { ++befores; });
    // Selected first, because only a click on a node that is already selected may start the edit.
    tree.setSelectedItem(b);
    tree.setLabelEdit(TreeView::Manual);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, pointOf(b));
    // The edit would start with a delay, to tell a click from a double click. The wait is longer
    // than that interval, so a start that should not happen would be seen.
    QTest::qWait(QApplication::doubleClickInterval() + 100);
    EXPECT_EQ(befores, 0);

    tree.setLabelEdit(TreeView::Automatic);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, pointOf(b));
    EXPECT_TRUE(QTest::qWaitFor([&] { return befores == 1; }, 3000));
    auto* editor = tree.viewport()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(TreeFixture, ExpandAndCollapseEventsLetAHandlerKeepTheRootOpen)
{
    std::vector<QString> log;
    QObject::connect(&tree, &TreeView::expand, [&](const Node& n) { log.push_back("+" + n->key()); });
    // Opens root again from inside its own collapse event, so the two changes are nested.
    QObject::connect(&tree, &TreeView::collapse, [&](const Node& n) {
        log.push_back("-" + n->key());
        if (n == root)
            n->setExpanded(true);
    });
    a->setExpanded(false);
    root->setExpanded(false);
    EXPECT_TRUE(root->expanded());
    EXPECT_FALSE(a->expanded());
    // The answer to the closing comes right after it, and the handler leaves the closed a as it
    // is.
    EXPECT_EQ(log, (std::vector<QString>{"-a", "-root", "+root"}));

    log.clear();
    // Opens only the parents that are closed. root is open already, so the log gets a single
    // entry.
    a1->ensureVisible();
    EXPECT_TRUE(a->expanded());
    EXPECT_EQ(log, std::vector<QString>{"+a"});
}

TEST_F(TreeFixture, CheckBoxesReportUserChangesOnlyAndHoldAGreyState)
{
    showTree();
    tree.setCheckboxes(true);
    std::vector<Node> checkedBy;
    QObject::connect(&tree, &TreeView::nodeCheck, [&](const Node& n) { checkedBy.push_back(n); });
    b->setChecked(true);
    // A third state next to on and off, kept as it was set. Like the line before, it is set by
    // code and raises no nodeCheck.
    a->setCheckState(Qt::PartiallyChecked);
    EXPECT_TRUE(b->checked());
    EXPECT_EQ(a->checkState(), Qt::PartiallyChecked);
    EXPECT_TRUE(checkedBy.empty());

    tree.setFocus();
    tree.setSelectedItem(b);
    // Space toggles the selected node as a user would, so b goes from checked to unchecked and is
    // reported once.
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_FALSE(b->checked());
    ASSERT_EQ(checkedBy.size(), 1u);
    EXPECT_EQ(checkedBy[0], b);
}

TEST_F(TreeFixture, DragOverAndDropLeaveTheEffectToTheHandlers)
{
    showTree();
    tree.setOleDropEnabled(true);
    // answer is what the handler writes back as the effect; the test changes it between events.
    // The -1 values show whether the handler ran at all.
    int offeredEffect = -1, answer = DropEffectNone, state = -1;
    Node over;
    QStringList dropped;
    QObject::connect(&tree, &TreeView::oleDragOver,
            [&](const QMimeData* data, int& effect, int, int, double x, double y, int st) {
                offeredEffect = effect;
                state = st;
                // When the drag leaves there is no position to look up, so the highlight is set
                // only for the other states.
                if (st != DragLeave) {
                    over = tree.hitTest(x, y);
                    tree.setDropHighlight(over);
                    // Overrules the answer the test asked for when the data holds no files.
                    if (!hasFiles(data))
                        answer = DropEffectNone;
                }
                effect = answer;
            });
    QObject::connect(&tree, &TreeView::oleDragDrop, [&](const QMimeData* data, int& effect, int, int, double, double) {
        dropped = droppedFiles(data);
        effect = DropEffectNone; // never let the source delete anything
        tree.setDropHighlight({});
    });

    // The events only point to the data, so it is kept here until the last of them has been sent.
    std::unique_ptr<QMimeData> files(makeFileData({"/tmp/one.exe", "/tmp/two.exe"}));
    const QPoint at = pointOf(b);
    answer = DropEffectCopy;
    // Sent by hand to the viewport, so no real drag is needed. The source offers copy and move,
    // and the handler's copy must come out as the drop action.
    QDragEnterEvent enter(at, Qt::CopyAction | Qt::MoveAction, files.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(tree.viewport(), &enter);
    EXPECT_EQ(state, DragEnter);
    EXPECT_EQ(offeredEffect, DropEffectCopy | DropEffectMove);
    EXPECT_EQ(over, b);
    EXPECT_EQ(tree.dropHighlight(), b);
    EXPECT_EQ(enter.dropAction(), Qt::CopyAction);

    answer = DropEffectNone;
    QDragMoveEvent refused(pointOf(a1), Qt::CopyAction | Qt::MoveAction, files.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(tree.viewport(), &refused);
    EXPECT_EQ(state, DragOver);
    EXPECT_EQ(over, a1);
    // An effect of none must leave the event not accepted.
    EXPECT_FALSE(refused.isAccepted());

    std::unique_ptr<QMimeData> text(new QMimeData);
    text->setText("not files");
    // The test asks for a move, which the source offers, but the handler finds no files and turns
    // it into none.
    answer = DropEffectMove;
    QDragMoveEvent notFiles(at, Qt::MoveAction, text.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(tree.viewport(), &notFiles);
    EXPECT_FALSE(notFiles.isAccepted());

    QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, files.get(), Qt::LeftButton, {});
    QCoreApplication::sendEvent(tree.viewport(), &drop);
    // The programs see dropped files in Windows form.
    EXPECT_EQ(dropped, (QStringList{platform::toWindowsPath("/tmp/one.exe"), platform::toWindowsPath("/tmp/two.exe")}));
    EXPECT_TRUE(dropped[0].endsWith("\\tmp\\one.exe")) << dropped[0].toStdString();
    // The handler set the effect to none although it took the files, and the source is told just
    // that.
    EXPECT_EQ(drop.dropAction(), Qt::IgnoreAction);
    EXPECT_EQ(tree.dropHighlight(), nullptr);
    EXPECT_EQ(tree.count(), 4) << "the tree itself moves nothing on a drop";
}

TEST_F(TreeFixture, AStartDragHandlerThatAllowsNoEffectStopsTheDrag)
{
    // What the handler will allow; changed between the two calls to see both outcomes.
    int allowedByHandler = DropEffectMove;
    QObject::connect(&tree, &TreeView::oleStartDrag, [&](QMimeData*, int& allowed) { allowed = allowedByHandler; });
    int allowed = 0;
    // The caller owns the data it gets, and allowed is filled with what the handler left in it.
    std::unique_ptr<QMimeData> data(tree.makeDragData(allowed));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(allowed, DropEffectMove);
    EXPECT_FALSE(hasFiles(data.get()));

    allowedByHandler = DropEffectNone;
    // Null data means that there is nothing to drag, although allowed still holds the move from
    // the first call.
    EXPECT_EQ(tree.makeDragData(allowed), nullptr);
}

namespace {

// Dotted lines of the branches, in a colour nothing else in the tree uses.
TEST(TreeLines, DrawnBetweenNodesWhenAskedFor)
{
    TreeView tree;
    QPalette palette = tree.palette();
    // The lines are expected in the palette's Dark colour, so it alone is made red and then
    // counted in the pictures.
    palette.setColor(QPalette::Dark, Qt::red);
    palette.setColor(QPalette::Base, Qt::white);
    tree.setPalette(palette);
    // Fixed, because the columns checked below are worked out from 20 pixels a level.
    tree.setIndentation(20);
    tree.setRootIsDecorated(true);
    tree.resize(300, 200);
    // root
    //   a
    //     a1
    //   b
    const Node root = tree.add({}, Relation::Last, "root", "Root");
    const Node a = tree.add(root, Relation::Child, "a", "Alpha");
    tree.add(a, Relation::Child, "a1", "Alpha one");
    tree.add(root, Relation::Child, "b", "Beta");
    root->setExpanded(true);
    a->setExpanded(true);
    tree.show();

    // The row of a node, reached by its fixed place in the tree. It knows a1 and b; other keys
    // give root's row.
    const auto rect = [&](const QString& key) {
        QTreeWidgetItem* item = tree.topLevelItem(0);
        if (key == "a1")
            item = item->child(0)->child(0);
        else if (key == "b")
            item = item->child(1);
        return tree.visualItemRect(item);
    };
    // Red pixels on a segment of one column or one row of the picture.
    const auto redOn = [](const QImage& shot, QPoint from, QPoint to) {
        int red = 0;
        for (int x = from.x(); x <= to.x(); ++x)
            for (int y = from.y(); y <= to.y(); ++y)
                red += shot.pixelColor(x, y) == QColor(Qt::red);
        return red;
    };
    // Each level's branches take 20 pixels. Those of root's children run from 20 to 39 with the
    // middle at 30, those of a's children from 40 to 59 with the middle at 50.
    const int column1 = 20 + 10; // the middle of the column of root's children
    const int column2 = 40 + 10; // of a's children
    const QRect rowA1 = rect("a1"), rowB = rect("b");
    // With lower rows the pieces above and below the middle would be too short to hold a dot for
    // certain.
    ASSERT_GT(rowB.height(), 6);
    const int middleB = rowB.top() + rowB.height() / 2;
    const int middleA1 = rowA1.top() + rowA1.height() / 2;

    const QImage plain = tree.viewport()->grab().toImage();
    // No red anywhere without the lines, so each red pixel counted later belongs to a line.
    EXPECT_EQ(redOn(plain, QPoint(0, 0), QPoint(plain.width() - 1, plain.height() - 1)), 0);

    tree.setLinesVisible(true);
    const QImage lined = tree.viewport()->grab().toImage();
    struct Segment {
        const char* what;
        QPoint from, to;
        bool drawn;
    };
    // Pieces of one column or one row, with both ends included. Those marked false are as
    // important: a line must stop at the middle of the last child's row and not run on below it.
    const Segment segments[] = {
        {"a's line to b, through a1's row", {column1, rowA1.top()}, {column1, rowA1.bottom()}, true},
        {"b from above", {column1, rowB.top()}, {column1, middleB - 1}, true},
        {"nothing below the last child", {column1, middleB + 1}, {column1, rowB.bottom()}, false},
        {"b across to its text", {column1 + 1, middleB}, {39, middleB}, true},
        {"a1 from above", {column2, rowA1.top()}, {column2, middleA1 - 1}, true},
        {"nothing below a1, a's only child", {column2, middleA1 + 1}, {column2, rowA1.bottom()}, false},
        {"no line at the top level: root has no siblings", {10, rowA1.top()}, {10, rowB.bottom()}, false},
    };
    for (const Segment& s : segments) {
        // One of the two differences is 0, so the larger one plus 1 is the length. From 31 to 39
        // that is 9 pixels, and at least 9 / 2 - 1 = 3 of them must be red, which allows for where
        // the dots begin.
        const int length = std::max(s.to.x() - s.from.x(), s.to.y() - s.from.y()) + 1;
        const int red = redOn(lined, s.from, s.to);
        if (s.drawn)
            EXPECT_GE(red, length / 2 - 1) << s.what; // dotted: every other pixel
        else
            EXPECT_EQ(red, 0) << s.what;
    }

    tree.setLinesVisible(false);
    // Switched off again, the tree must look exactly as it did before the lines.
    EXPECT_EQ(tree.viewport()->grab().toImage(), plain);
}

} // namespace
