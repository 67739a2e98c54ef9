/*
 * Keeps a tree of keyed nodes on top of Qt's tree widget, with each node split into a shared
 * handle that callers hold and an item that Qt draws. The tree's node list owns the handles and
 * numbers them from 1, the hash index finds them by case-folded key, and the two halves point at
 * each other until removal clears the handle's item pointer. While a batch is open, top-level
 * nodes appended without a relative wait outside the view, together with any expansion set on them
 * or their children. Code that needs real positions, selection or expansion calls settle() first,
 * which inserts everything waiting in one go. Moving an item goes through placeItem(), which
 * carries expansion and the current item across the removal from the view.
 */
#include "platform/ui/treeview.h"

#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <utility>

#include "platform/ui/screen.h"

namespace platform::ui {

// The tree's item: draws its node's picture, font and colours, and reports
// check box changes made by the user.
class NodeItem : public QTreeWidgetItem {
public:
    // The UserType mark is what TreeView::nodeOf() checks before it casts an item to this class.
    explicit NodeItem(TreeNode* node) : QTreeWidgetItem(UserType), node(node) {}

    // Column 0 is answered from the node, so a changed field shows at the next paint once the view
    // is told. Roles the node has no value for fall through to the item's own data, as does
    // everything once the node pointer is cleared.
    QVariant data(int column, int role) const override
    {
        if (node && column == 0) {
            TreeView* tree = node->m_tree;
            switch (role) {
            case Qt::DisplayRole:
            case Qt::EditRole:
                return node->m_text;
            case Qt::DecorationRole:
                if (tree && tree->m_images) {
                    ImageList* images = tree->m_images;
                    // A selected item uses its second picture just when the image list gives it a
                    // non-zero index; otherwise it keeps the ordinary one.
                    const bool useSelected = isSelected() && images->indexOf(node->m_selectedImage) != 0;
                    const QIcon icon = images->icon(useSelected ? node->m_selectedImage : node->m_image);
                    if (!icon.isNull())
                        return icon;
                }
                // Returning an empty value here, rather than breaking out, keeps the base class
                // from being asked for a picture.
                return {};
            case Qt::FontRole:
                // The bold font is derived from the widget's current font at each request, so it
                // follows later font changes of the tree. An item out of the view has no widget to
                // take a font from.
                if (node->m_bold && treeWidget()) {
                    QFont f = treeWidget()->font();
                    f.setBold(true);
                    return f;
                }
                break;
            case Qt::ForegroundRole:
                if (node->m_fore.isValid())
                    return QBrush(node->m_fore);
                break;
            case Qt::BackgroundRole:
                if (node->m_back.isValid())
                    return QBrush(node->m_back);
                break;
            default:
                break;
            }
        }
        return QTreeWidgetItem::data(column, role);
    }

    // Labels are stored in the node and check states in the base item. An unchanged label returns
    // early without notifying the view.
    void setData(int column, int role, const QVariant& value) override
    {
        // The node holds its label: the item's own role lists cost two
        // blocks more per node, which counts in trees of many thousands.
        if (node && column == 0 && (role == Qt::DisplayRole || role == Qt::EditRole)) {
            QString text = value.toString();
            if (text == node->m_text)
                return;
            node->m_text = std::move(text);
            emitDataChanged();
            return;
        }
        // The old state must be read before the base class overwrites it. nodeCheck goes out when
        // the stored value really differs afterwards and the tree reports a change by the user.
        const QVariant before = role == Qt::CheckStateRole ? data(column, role) : QVariant();
        QTreeWidgetItem::setData(column, role, value);
        if (role == Qt::CheckStateRole && node && node->m_tree && node->m_tree->userCheckChange()
            && before != data(column, role))
            emit node->m_tree->nodeCheck(node->self());
    }

    // Used by Qt's sorting of children. text(0) goes through data(), so the labels compared are
    // those held by the nodes, and "apple" and "Apple" count as equal.
    bool operator<(const QTreeWidgetItem& other) const override
    {
        return QString::compare(text(0), other.text(0), Qt::CaseInsensitive) < 0;
    }

    void refresh() { emitDataChanged(); }

    TreeNode* node;
};

namespace {

// For a top-level item Qt's parent() is null, so the invisible root stands in and sibling code can
// treat all levels alike. The result is null for a top-level item that still waits outside the
// view, which is why callers settle first.
QTreeWidgetItem* parentOf(QTreeWidgetItem* item)
{
    if (QTreeWidgetItem* p = item->parent())
        return p;
    return item->treeWidget() ? item->treeWidget()->invisibleRootItem() : nullptr;
}

} // namespace

// ---------------------------------------------------------------- TreeNode

Node TreeNode::self() const { return m_self.lock(); }

Node TreeNode::nodeOf(QTreeWidgetItem* item) const
{
    return m_tree ? m_tree->nodeOf(item) : Node();
}

// Called after a field that affects drawing has changed. A removed node has no item and needs no
// repaint; in a batch a single flag replaces one notification per node, and endBatch() acts on it.
void TreeNode::changed()
{
    if (!m_item)
        return;
    // In a batch the view is told once, at its end.
    if (m_tree && m_tree->m_batchDepth > 0)
        m_tree->m_looksChanged = true;
    else
        m_item->refresh();
}

void TreeNode::settle() const
{
    if (m_tree)
        m_tree->settle();
}

// The result is a reference, so a removed node needs a string that outlives the call; the static
// empty one serves for that.
const QString& TreeNode::text() const
{
    static const QString none;
    return m_item ? m_text : none;
}

void TreeNode::setText(const QString& text)
{
    if (m_item)
        m_item->setText(0, text);
}

// Fails when the node has been removed or another node holds the key in any case. Finding the node
// itself is allowed, so "abc" can become "ABC". An empty key takes the node out of the index.
bool TreeNode::setKey(const QString& key)
{
    if (!m_item || !m_tree)
        return false;
    const QString folded = key.toCaseFolded();
    if (!key.isEmpty()) {
        const TreeNode* holder = m_tree->m_byKey.find(folded);
        if (holder && holder != this)
            return false;
    }
    // The old entry has to go while m_key still has its old value, because the index compares
    // against the key stored in the node, not a copy of its own.
    if (!m_key.isEmpty())
        m_tree->m_byKey.remove(m_key.toCaseFolded());
    m_key = key;
    if (!key.isEmpty())
        m_tree->m_byKey.insert(folded, this);
    return true;
}

void TreeNode::setImage(const ImageRef& image)
{
    m_image = image;
    changed();
}

void TreeNode::setSelectedImage(const ImageRef& image)
{
    m_selectedImage = image;
    changed();
}

// An item still waiting for insertion would report itself closed whatever was asked of it, so the
// held ones go in first.
bool TreeNode::expanded() const
{
    settle();
    return m_item && m_item->isExpanded();
}

void TreeNode::setExpanded(bool expanded)
{
    if (!m_item)
        return;
    // An item out of the view keeps no expansion: it is set once the item is in.
    if (!m_item->treeWidget() && m_tree)
        m_tree->m_heldExpansion.emplace_back(m_item, expanded);
    else
        m_item->setExpanded(expanded);
}

void TreeNode::setBold(bool bold)
{
    m_bold = bold;
    changed();
}

// A look set again unchanged repaints nothing: a whole-tree recolouring
// otherwise costs a row lookup per node.
void TreeNode::setForeColor(const QColor& c)
{
    if (c == m_fore)
        return;
    m_fore = c;
    changed();
}

void TreeNode::setBackColor(const QColor& c)
{
    if (c == m_back)
        return;
    m_back = c;
    changed();
}

Qt::CheckState TreeNode::checkState() const
{
    return m_item ? m_item->checkState(0) : Qt::Unchecked;
}

void TreeNode::setCheckState(Qt::CheckState state)
{
    if (!m_item || !m_tree)
        return;
    m_tree->setCheckQuietly(m_item, state);
}

bool TreeNode::selected() const
{
    settle();
    return m_item && m_item->isSelected();
}

Node TreeNode::parent() const { return m_item ? nodeOf(m_item->parent()) : Node(); }

// Passing no parent makes the node top-level. In both cases it becomes the first child of its new
// parent, and its index in the tree's node list stays as it was.
bool TreeNode::setParent(const Node& newParent)
{
    if (!m_item || !m_tree)
        return false;
    settle();
    if (newParent) {
        if (!newParent->isValid() || newParent->m_tree != m_tree)
            return false;
        // Walks from the new parent up to the top, starting at the new parent itself. This refuses
        // both the node and its descendants as parent, which would cut the subtree off from the
        // root.
        for (QTreeWidgetItem* p = newParent->m_item; p; p = p->parent())
            if (p == m_item)
                return false;
    }
    QTreeWidgetItem* to = newParent ? newParent->m_item : m_tree->invisibleRootItem();
    m_tree->placeItem(m_item, [to] { return std::pair{to, 0}; });
    return true;
}

int TreeNode::children() const { return m_item ? m_item->childCount() : 0; }

// Setting the hint to 0 lets a walk that starts here and goes on with next() find each position
// without a search.
Node TreeNode::child() const
{
    const Node n = m_item && m_item->childCount() ? nodeOf(m_item->child(0)) : Node();
    if (n)
        n->m_siblingHint = 0;
    return n;
}

std::vector<Node> TreeNode::childNodes() const
{
    std::vector<Node> out;
    if (m_item)
        for (int i = 0; i < m_item->childCount(); ++i)
            out.push_back(nodeOf(m_item->child(i)));
    return out;
}

// Settling comes first so that parentOf() has a root to return for a top-level node, and so that
// waiting siblings are counted.
Node TreeNode::firstSibling() const
{
    if (!m_item)
        return {};
    settle();
    return nodeOf(parentOf(m_item)->child(0));
}

Node TreeNode::lastSibling() const
{
    if (!m_item)
        return {};
    settle();
    QTreeWidgetItem* p = parentOf(m_item);
    return nodeOf(p->child(p->childCount() - 1));
}

// Finds the item's row under its parent, trying the remembered row before a linear search. The
// hint may be stale after insertions, moves or sorting, so it is believed only if the child at
// that row is this very item.
int TreeNode::siblingIndex(QTreeWidgetItem* parent) const
{
    const int hint = m_siblingHint;
    if (hint >= 0 && hint < parent->childCount() && parent->child(hint) == m_item)
        return hint;
    return m_siblingHint = parent->indexOfChild(m_item);
}

Node TreeNode::next() const
{
    if (!m_item)
        return {};
    settle();
    QTreeWidgetItem* p = parentOf(m_item);
    const int i = siblingIndex(p);
    const Node n = nodeOf(p->child(i + 1));
    // Handing the neighbour its row keeps a walk over n siblings at a constant cost per step
    // instead of a search each time. Past the last sibling child() gives null, and the result is
    // an empty handle.
    if (n)
        n->m_siblingHint = i + 1;
    return n;
}

Node TreeNode::previous() const
{
    if (!m_item)
        return {};
    settle();
    QTreeWidgetItem* p = parentOf(m_item);
    const int i = siblingIndex(p);
    const Node n = i > 0 ? nodeOf(p->child(i - 1)) : Node();
    if (n)
        n->m_siblingHint = i - 1;
    return n;
}

Node TreeNode::root() const
{
    if (!m_item)
        return {};
    QTreeWidgetItem* it = m_item;
    while (it->parent())
        it = it->parent();
    return nodeOf(it);
}

// Joins the labels from the top-level ancestor down to this node. It follows item parents alone,
// so it also works for a node that is still waiting outside the view.
QString TreeNode::fullPath() const
{
    if (!m_item || !m_tree)
        return {};
    QStringList parts;
    for (QTreeWidgetItem* it = m_item; it; it = it->parent())
        parts.prepend(it->text(0));
    return parts.join(m_tree->pathSeparator());
}

void TreeNode::sortChildren()
{
    settle();
    if (m_item)
        m_item->sortChildren(0, Qt::AscendingOrder);
}

// Opens the closed ancestors and then scrolls; the node's own expansion is left alone.
void TreeNode::ensureVisible()
{
    if (!m_item || !m_tree)
        return;
    settle();
    for (QTreeWidgetItem* p = m_item->parent(); p; p = p->parent())
        if (!p->isExpanded())
            p->setExpanded(true);
    m_tree->scrollToItem(m_item);
}

// ---------------------------------------------------------------- TreeView

TreeView::TreeView(QWidget* parent) : ItemView(parent)
{
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(SingleSelection);
    setVerticalScrollMode(ScrollPerItem);
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* it) { emit expand(nodeOf(it)); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* it) { emit collapse(nodeOf(it)); });
}

TreeView::~TreeView()
{
    // Handles may outlive the tree; they must not reach its items.
    for (const Node& n : m_nodes) {
        // The base class deletes the items in the view later, after the nodes may be gone. With
        // the pointer cleared, the items no longer read from them.
        n->m_item->node = nullptr;
        n->m_item = nullptr;
        n->m_tree = nullptr;
    }
    // Held items were never given to the widget, so it will not delete them.
    qDeleteAll(m_held);
}

// Gives an empty handle for a null item, an item of another type, or one whose node was detached
// by the destructor.
Node TreeView::nodeOf(QTreeWidgetItem* item) const
{
    if (!item || item->type() != QTreeWidgetItem::UserType)
        return {};
    TreeNode* n = static_cast<NodeItem*>(item)->node;
    return n ? n->self() : Node();
}

// Returns an empty handle when the relative is removed or belongs to another tree, or when the key
// is taken. Without a relative the node becomes top-level, first or last. The new node goes to the
// end of the numbered list whatever its place in the tree.
Node TreeView::add(const Node& relative, Relation relation, const QString& key,
                   const QString& text, const ImageRef& image, const ImageRef& selectedImage)
{
    if (relative && (!relative->isValid() || relative->m_tree != this))
        return {};
    // A child goes under its parent wherever that is; a top-level node added
    // last waits while a batch is open; any other place is among nodes in the view.
    const bool held = !relative && relation != Relation::First && m_batchDepth > 0;
    // A sibling's place can be worked out only once the relative is in the view. A child needs no
    // settling: it hangs on its parent's item and enters the view with it.
    if (!held && relation != Relation::Child)
        settle();

    // The key is taken at once, before anything that could reach the tree again.
    auto node = std::make_shared<TreeNode>();
    // The key is stored in the node before the insert because the index reads it back from there.
    // If it is taken, the node is dropped before any item exists, so nothing has to be undone.
    node->m_key = key;
    if (!key.isEmpty() && !m_byKey.insert(key.toCaseFolded(), node.get()))
        return {};
    node->m_tree = this;
    node->m_self = node;
    node->m_image = image;
    node->m_selectedImage = selectedImage;
    auto* item = new NodeItem(node.get());
    node->m_item = item;
    prepareItem(item, Qt::ItemIsDropEnabled);
    // Written straight to the field, as the item is not in a view yet and there is nobody to
    // notify.
    node->m_text = text;

    QTreeWidgetItem* parentItem = invisibleRootItem();
    int pos = parentItem->childCount();
    if (!relative) {
        if (relation == Relation::First)
            pos = 0;
    } else if (relation == Relation::Child) {
        parentItem = relative->m_item;
        pos = parentItem->childCount();
    } else {
        // The position is worked out before the item goes in. With siblings A, B, C and B as the
        // relative, Next gives 2 and Previous gives 1, which pushes B down.
        parentItem = parentOf(relative->m_item);
        const int at = parentItem->indexOfChild(relative->m_item);
        switch (relation) {
        case Relation::First: pos = 0; break;
        case Relation::Last: pos = parentItem->childCount(); break;
        case Relation::Next: pos = at + 1; break;
        case Relation::Previous: pos = at; break;
        case Relation::Child: break;
        }
    }
    if (held)
        m_held.append(item);
    else
        parentItem->insertChild(pos, item);

    m_nodes.push_back(node);
    node->m_index = int(m_nodes.size());
    return node;
}

// Batches nest, and just the outermost end does the work. An end without an open batch is ignored.
void TreeView::endBatch()
{
    if (m_batchDepth > 0 && --m_batchDepth == 0) {
        settle();
        // Looks changed in the batch: the rows are measured and drawn anew.
        if (std::exchange(m_looksChanged, false)) {
            scheduleDelayedItemsLayout();
            viewport()->update();
        }
    }
}

// Inserts the waiting top-level items after the existing ones in the order they were added, with a
// single insertion for all. Expansion follows, since an item keeps it only inside a view; if it
// was set twice on one item, the later call wins.
void TreeView::settle()
{
    if (m_held.isEmpty())
        return;
    // The list is emptied before the insertion, so a call that comes back here through a signal
    // finds nothing left to insert.
    const QList<QTreeWidgetItem*> held = std::exchange(m_held, {});
    insertTopLevelItems(topLevelItemCount(), held);
    for (const auto& [item, open] : std::exchange(m_heldExpansion, {}))
        item->setExpanded(open);
}

// Collects the item's node before those of its children, at all depths. The handles in the list
// keep the nodes alive after their items are deleted.
void TreeView::collectSubtree(QTreeWidgetItem* item, std::vector<Node>& out) const
{
    out.push_back(nodeOf(item));
    for (int i = 0; i < item->childCount(); ++i)
        collectSubtree(item->child(i), out);
}

void TreeView::renumber()
{
    for (size_t i = 0; i < m_nodes.size(); ++i)
        m_nodes[i]->m_index = int(i) + 1;
}

// Moves an item with its whole subtree to the place that the callback returns. Callers must have
// settled the tree and ruled out a target inside the subtree.
void TreeView::placeItem(QTreeWidgetItem* item,
                         const std::function<std::pair<QTreeWidgetItem*, int>()>& where)
{
    // Taking items out of the view forgets their expansion; keep it.
    std::vector<std::pair<QTreeWidgetItem*, bool>> expansion;
    // An explicit stack visits the subtree, so deep trees do not use up the call stack.
    std::vector<QTreeWidgetItem*> stack{item};
    while (!stack.empty()) {
        QTreeWidgetItem* it = stack.back();
        stack.pop_back();
        expansion.emplace_back(it, it->isExpanded());
        for (int i = 0; i < it->childCount(); ++i)
            stack.push_back(it->child(i));
    }
    const bool wasCurrent = currentItem() == item;
    QTreeWidgetItem* from = parentOf(item);
    from->takeChild(from->indexOfChild(item));
    // The place is found once the item is out, so a sibling's index is its final one.
    const auto [to, pos] = where();
    to->insertChild(pos, item);
    const bool blocked = signalsBlocked();
    // Restoring expansion and the current item is not a change by the user, so expand, collapse
    // and selection signals stay silent here. The earlier blocking state is put back, as a caller
    // may have blocked signals already.
    blockSignals(true);
    for (auto& [it, open] : expansion)
        it->setExpanded(open);
    if (wasCurrent)
        setCurrentItem(item);
    blockSignals(blocked);
}

bool TreeView::move(const Node& node, const Node& relative, Relation relation)
{
    if (!node || !node->isValid() || node->m_tree != this || !relative || !relative->isValid()
        || relative->m_tree != this)
        return false;
    settle();
    // The walk starts at the relative itself, so a node can be placed neither beside itself nor
    // anywhere in its own subtree.
    for (QTreeWidgetItem* p = relative->m_item; p; p = p->parent())
        if (p == node->m_item)
            return false;
    QTreeWidgetItem* target = relative->m_item;
    placeItem(node->m_item, [target, relation] {
        if (relation == Relation::Child)
            return std::pair{target, target->childCount()};
        QTreeWidgetItem* parent = parentOf(target);
        const int at = parent->indexOfChild(target);
        switch (relation) {
        case Relation::First: return std::pair{parent, 0};
        case Relation::Last: return std::pair{parent, parent->childCount()};
        case Relation::Next: return std::pair{parent, at + 1};
        case Relation::Previous:
        case Relation::Child: break;
        }
        return std::pair{parent, at};
    });
    // The moved node also becomes the last in the numbered list, as if newly added. With nodes 1,
    // 2, 3, moving node 1 turns the old 2 and 3 into 1 and 2. Its descendants keep their relative
    // order.
    const auto it = std::find(m_nodes.begin(), m_nodes.end(), node);
    if (it != m_nodes.end())
        std::rotate(it, it + 1, m_nodes.end());
    renumber();
    return true;
}

bool TreeView::remove(const Node& node)
{
    if (!node || !node->isValid() || node->m_tree != this)
        return false;
    // Settling also empties the list of held expansions, which would otherwise keep pointers to
    // the items deleted below.
    settle();
    std::vector<Node> gone;
    // The subtree has to be gathered before the delete, which destroys the child items too and
    // leaves nothing to walk.
    collectSubtree(node->m_item, gone);
    delete node->m_item;
    // Each node's key is freed for reuse, while the handle keeps its own copy. Clearing the item
    // pointer detaches handles that callers still hold.
    for (const Node& n : gone) {
        if (!n->m_key.isEmpty())
            m_byKey.remove(n->m_key.toCaseFolded());
        n->m_item = nullptr;
        n->m_index = 0;
    }
    m_nodes.erase(std::remove_if(m_nodes.begin(), m_nodes.end(),
                                 [](const Node& n) { return !n->isValid(); }),
                  m_nodes.end());
    renumber();
    return true;
}

void TreeView::clear()
{
    QTreeWidget::clear();
    // Held items are outside the widget, so its own clear() does not reach them; deleting each one
    // takes its children along.
    qDeleteAll(std::exchange(m_held, {}));
    m_heldExpansion.clear();
    for (const Node& n : m_nodes) {
        n->m_item = nullptr;
        n->m_index = 0;
    }
    m_nodes.clear();
    m_byKey.clear();
}

void TreeView::reserve(int nodes)
{
    if (nodes <= 0)
        return;
    m_nodes.reserve(size_t(nodes));
    m_byKey.reserve(size_t(nodes));
}

// Nodes are numbered from 1; an index out of range gives an empty handle.
Node TreeView::node(int index) const
{
    return index >= 1 && index <= count() ? m_nodes[size_t(index - 1)] : Node();
}

Node TreeView::node(const QString& key) const
{
    if (key.isEmpty())
        return {};
    TreeNode* n = m_byKey.find(key.toCaseFolded());
    return n ? n->self() : Node();
}

// ---------------------------------------------------------------- KeyIndex

size_t TreeView::KeyIndex::hashOf(const QString& folded)
{
    // The seed stays the same while the program runs, so hashes kept in the slots remain valid
    // when the table grows.
    return qHash(folded, QHashSeed::globalSeed());
}

// The hash is compared first, which spares folding the stored key for nearly all slots that do not
// match. A node's key must not change while its slot is in the table.
bool TreeView::KeyIndex::holds(const Slot& slot, const QString& folded, size_t hash)
{
    return slot.hash == hash && slot.node->m_key.toCaseFolded() == folded;
}

// Open addressing with linear probing: the search starts at the home slot and wraps around at the
// end. It stops at the first empty slot, and there is one because insert() keeps at least half the
// table free.
TreeNode* TreeView::KeyIndex::find(const QString& folded) const
{
    if (m_slots.empty())
        return nullptr;
    const size_t hash = hashOf(folded);
    const size_t mask = m_slots.size() - 1;
    for (size_t i = hash & mask;; i = (i + 1) & mask) {
        const Slot& slot = m_slots[i];
        if (!slot.node)
            return nullptr;
        if (holds(slot, folded, hash))
            return slot.node;
    }
}

bool TreeView::KeyIndex::insert(const QString& folded, TreeNode* node)
{
    // Doubles the table before it gets more than half full. With 16 slots the ninth key makes 2 *
    // 9 = 18, so it grows to 32. Sizes stay powers of two, which the masking with size - 1 depends
    // on.
    if (2 * (m_used + 1) > m_slots.size())
        rehash(std::max<size_t>(16, 2 * m_slots.size()));
    const size_t hash = hashOf(folded);
    const size_t mask = m_slots.size() - 1;
    size_t i = hash & mask;
    for (; m_slots[i].node; i = (i + 1) & mask)
        if (holds(m_slots[i], folded, hash))
            return false;
    m_slots[i] = {hash, node};
    ++m_used;
    return true;
}

void TreeView::KeyIndex::remove(const QString& folded)
{
    if (m_slots.empty())
        return;
    const size_t hash = hashOf(folded);
    const size_t mask = m_slots.size() - 1;
    size_t hole = hash & mask;
    for (;; hole = (hole + 1) & mask) {
        if (!m_slots[hole].node)
            return;
        if (holds(m_slots[hole], folded, hash))
            break;
    }
    // Later slots of the run move back into the hole when their home lies
    // at or before it, so that no look-up meets a gap before its key.
    for (size_t i = (hole + 1) & mask; m_slots[i].node; i = (i + 1) & mask) {
        const size_t home = m_slots[i].hash & mask;
        // Compares wrapped distances, so runs across the table's end work too. With 16 slots, the
        // hole at 15 and an entry at 1: a home of 14 gives 3 >= 2 and the entry moves; a home of 0
        // gives 1 < 2 and it stays, since a look-up from 0 never passes the hole.
        if (((i - home) & mask) >= ((i - hole) & mask)) {
            m_slots[hole] = m_slots[i];
            hole = i;
        }
    }
    m_slots[hole] = {};
    --m_used;
}

void TreeView::KeyIndex::clear()
{
    m_slots.clear();
    m_used = 0;
}

// Picks the smallest power of two, from 16 up, that holds the keys at half load: 100 keys need 200
// slots, so 256. The table is never shrunk here.
void TreeView::KeyIndex::reserve(size_t keys)
{
    size_t size = 16;
    while (size < 2 * keys)
        size *= 2;
    if (size > m_slots.size())
        rehash(size);
}

// Places the entries anew by their stored hashes, without reading a key. Keys are known to be
// distinct, so the first free slot will do, and m_used stays as it is.
void TreeView::KeyIndex::rehash(size_t size)
{
    const std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(size, Slot{});
    const size_t mask = m_slots.size() - 1;
    for (const Slot& slot : old) {
        if (!slot.node)
            continue;
        size_t i = slot.hash & mask;
        while (m_slots[i].node)
            i = (i + 1) & mask;
        m_slots[i] = slot;
    }
}

// Reports the tree's current item, which is also what setSelectedItem() sets.
Node TreeView::selectedItem() const
{
    return nodeOf(currentItem());
}

// A removed node or one from another tree counts as none. Clearing takes both calls, as the
// current item and the selection are separate states in Qt.
void TreeView::setSelectedItem(const Node& node)
{
    settle();
    if (node && node->isValid() && node->m_tree == this) {
        setCurrentItem(node->m_item);
    } else {
        setCurrentItem(nullptr);
        clearSelection();
    }
}

void TreeView::setDropHighlight(const Node& node)
{
    settle();
    setDropHighlightItem(node && node->isValid() && node->m_tree == this ? node->m_item : nullptr);
}

QString TreeView::keyOfItem(QTreeWidgetItem* item) const
{
    const Node n = nodeOf(item);
    return n ? n->key() : QString();
}

void TreeView::setItemLabel(QTreeWidgetItem* item, const QString& text)
{
    item->setText(0, text);
}

void TreeView::itemClicked(QTreeWidgetItem* item, const QPoint& pos)
{
    // Not on the branch lines and buttons left of the node.
    if (pos.x() >= visualItemRect(item).left())
        emit nodeClick(nodeOf(item));
}

void TreeView::itemSelectedByKey(QTreeWidgetItem* item)
{
    emit nodeClick(nodeOf(item));
}

Node TreeView::hitTest(double xTwips, double yTwips) const
{
    // A held item has no row to be hit, so the waiting ones go in first. The cast is needed
    // because that changes the tree inside a const method.
    const_cast<TreeView*>(this)->settle();
    return nodeOf(itemAtTwips(xTwips, yTwips));
}

Node TreeView::nodeAtPixel(const QPoint& viewportPos) const
{
    const_cast<TreeView*>(this)->settle();
    return nodeOf(itemAt(viewportPos));
}

void TreeView::setImageList(ImageList* images)
{
    m_images = images;
    attachImages(images);
}


// Changes the order in the view alone; the nodes keep their index numbers.
void TreeView::sortTopLevel()
{
    settle();
    invisibleRootItem()->sortChildren(0, Qt::AscendingOrder);
}

// The view scrolls per item, so one step of the bar is one row. The bar itself limits the value to
// its range; a negative count scrolls up.
void TreeView::scrollLines(int lines)
{
    QScrollBar* bar = verticalScrollBar();
    bar->setValue(bar->value() + lines);
}

void TreeView::setLinesVisible(bool visible)
{
    if (m_linesVisible == visible)
        return;
    m_linesVisible = visible;
    viewport()->update();
}

void TreeView::drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    // Lines first: the expand sign goes over them.
    if (m_linesVisible)
        drawLines(painter, rect, index);
    ItemView::drawBranches(painter, rect, index);
}

// Hidden rows do not count, so no line is drawn down to a sibling that cannot be seen.
bool TreeView::hasNextSibling(const QModelIndex& index) const
{
    const int rows = model()->rowCount(index.parent());
    for (int row = index.row() + 1; row < rows; ++row)
        if (!isRowHidden(row, index.parent()))
            return true;
    return false;
}

// One column of the indentation per level: in the node's own column a line
// from above to its middle, on to the right towards the node, and down when
// a sibling follows; in an ancestor's column a line through the row when that
// ancestor has a sibling below. The styles in use draw none of this.
void TreeView::drawLines(QPainter* painter, const QRect& rect, const QModelIndex& index) const
{
    const int indent = indentation();
    if (indent <= 0)
        return;
    int depth = 0;
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        ++depth;
    // Without root decoration the top level has no column of its own, so the walk ends one level
    // earlier and top-level nodes get no lines.
    const int outer = rootIsDecorated() ? 0 : 1;
    if (depth < outer)
        return;
    const bool reverse = isRightToLeft();
    painter->save();
    // Every other pixel, aligned to the view so that rows join up.
    painter->setBrushOrigin(0, 0);
    const QBrush dots(palette().color(QPalette::Dark), Qt::Dense4Pattern);
    const int middleY = rect.top() + rect.height() / 2;
    QModelIndex at = index;
    for (int level = depth; level >= outer; --level, at = at.parent()) {
        const int steps = depth - level; // columns out from the node's own
        // QRect::right() is the last pixel inside, hence the + 1. With rect pixels 0 to 59 and an
        // indent of 20, the node's own column starts at 40, its parent's at 20 and the next at 0.
        // Right to left, the columns count from the left edge instead.
        const int left = reverse ? rect.left() + steps * indent : rect.right() + 1 - (steps + 1) * indent;
        const int middleX = left + indent / 2;
        const bool sibling = hasNextSibling(at);
        if (level == depth) {
            // The very first row of the tree has nothing above it to connect to, so its line
            // starts at the middle.
            const bool first = !at.parent().isValid() && at.row() == 0;
            const int top = first ? middleY : rect.top();
            const int bottom = sibling ? rect.bottom() : middleY;
            painter->fillRect(QRect(QPoint(middleX, top), QPoint(middleX, bottom)), dots);
            const QRect across = reverse ? QRect(QPoint(left, middleY), QPoint(middleX, middleY))
                                         : QRect(QPoint(middleX, middleY), QPoint(left + indent - 1, middleY));
            painter->fillRect(across, dots);
        } else if (sibling) {
            painter->fillRect(QRect(QPoint(middleX, rect.top()), QPoint(middleX, rect.bottom())), dots);
        }
    }
    painter->restore();
}

} // namespace platform::ui
