#pragma once

#include <QColor>
#include <QHash>
#include <QPointer>
#include <QTreeWidget>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/imagelist.h"
#include "platform/ui/itemview.h"

namespace platform::ui {

class TreeView;
class TreeNode;
class NodeItem;

// A node handle. It stays safe to hold after the node is removed: the node
// then reports isValid() false and its links are empty.
using Node = std::shared_ptr<TreeNode>;

// Nodes nest this deep at most in the files the programs read: deeper ones
// come only from broken or hostile files, which are refused, since the
// view's items are torn down (and many walks descend) level by level.
constexpr int kMaxTreeDepth = 1000;

// Where a new node goes relative to another one.
enum class Relation { First = 0, Last = 1, Next = 2, Previous = 3, Child = 4 };

class TreeNode {
public:
    bool isValid() const { return m_item != nullptr; }
    TreeView* treeView() const { return m_tree; }

    const QString& key() const { return m_key; }
    // Gives the node another key (empty: none). Refused (false) when another
    // node of the tree holds it, ignoring case, or the node was removed.
    bool setKey(const QString& key);
    const QString& text() const;
    void setText(const QString& text);
    const QVariant& tag() const { return m_tag; }
    void setTag(const QVariant& tag) { m_tag = tag; }
    ImageRef image() const { return m_image; }
    void setImage(const ImageRef& image);
    ImageRef selectedImage() const { return m_selectedImage; }
    void setSelectedImage(const ImageRef& image);

    bool expanded() const;
    void setExpanded(bool expanded);
    bool bold() const { return m_bold; }
    void setBold(bool bold);
    // An invalid colour means the tree's own colour.
    QColor foreColor() const { return m_fore; }
    void setForeColor(const QColor& c);
    QColor backColor() const { return m_back; }
    void setBackColor(const QColor& c);
    // Check box state (the tree shows check boxes when asked to); grey is partial.
    bool checked() const { return checkState() == Qt::Checked; }
    void setChecked(bool checked) { setCheckState(checked ? Qt::Checked : Qt::Unchecked); }
    Qt::CheckState checkState() const;
    void setCheckState(Qt::CheckState state);
    bool selected() const;

    Node parent() const;
    // Moves the node with its subtree under a new parent (none: top level),
    // in front of that parent's other children. Refused (false) when the new
    // parent is the node itself or lies in its subtree.
    bool setParent(const Node& newParent);
    int children() const;
    Node child() const; // the first child
    std::vector<Node> childNodes() const;
    Node firstSibling() const;
    Node lastSibling() const;
    Node next() const;
    Node previous() const;
    Node root() const;
    // Position in the tree's node collection, from 1.
    int index() const { return m_index; }
    // Texts from the top-level node down to this one, joined with the tree's path separator.
    QString fullPath() const;
    // Sorts this node's children by their texts, letter case ignored (one level only).
    void sortChildren();
    void ensureVisible();

private:
    friend class TreeView;
    friend class NodeItem;
    Node self() const;
    Node nodeOf(QTreeWidgetItem* item) const;
    void changed();
    // Puts the tree's held nodes into the view, for what needs them there.
    void settle() const;
    // The node's place among its siblings; the place it was last found at
    // is tried first, so that a walk from sibling to sibling stays linear.
    int siblingIndex(QTreeWidgetItem* parent) const;

    TreeView* m_tree = nullptr;
    NodeItem* m_item = nullptr;
    std::weak_ptr<TreeNode> m_self;
    QString m_key;
    QString m_text;
    QVariant m_tag;
    ImageRef m_image, m_selectedImage;
    QColor m_fore, m_back;
    int m_index = 0;
    mutable int m_siblingHint = -1;
    bool m_bold = false;
};

// A tree of nodes with keys, tags, pictures from an image list, label
// editing with cancel, and drag and drop decided by its handlers. Keys are
// unique ignoring case. Work with nodes through this class, not through
// QTreeWidget's item functions.
class TreeView : public ItemView {
    Q_OBJECT
public:
    explicit TreeView(QWidget* parent = nullptr);
    ~TreeView() override;

    // Adds a node; relative none puts it at the top level. Returns none when
    // the key is already taken or the relative node is not of this tree.
    Node add(const Node& relative = {}, Relation relation = Relation::Last,
             const QString& key = {}, const QString& text = {}, const ImageRef& image = {},
             const ImageRef& selectedImage = {});
    // Moves a node with its subtree to a relation of another node (after,
    // before, first or last of its siblings, or its last child), keeping
    // key, tag, pictures, colours and the subtree's expansion. The moved node
    // takes the last place in the node collection, as a node added anew
    // would. Refused (false, nothing changed) when the other node is the node
    // itself, lies in its subtree or is not of this tree.
    bool move(const Node& node, const Node& relative, Relation relation);
    // Removes a node with its subtree.
    bool remove(const Node& node);
    void clear();
    // Bulk building. While a batch is open, a top-level node added last is
    // held out of the view, with the nodes then added under it, and all held
    // nodes go in together when the batch ends: one notification of the view
    // instead of one for each node. Whatever needs a held node in the view
    // (its siblings, selection, expansion asked for, moving) puts them in at
    // once, so every call works as outside a batch. Changes of a node's looks
    // (pictures, colours, bold) made in a batch are drawn when it ends, not
    // one notification each. Batches nest.
    void beginBatch() { ++m_batchDepth; }
    void endBatch();

    // Room for this many nodes in all, so that building a large tree does
    // not grow its collection and key index step by step.
    void reserve(int nodes);
    // The node collection, in the order the nodes were added; index from 1.
    int count() const { return int(m_nodes.size()); }
    Node node(int index) const;
    Node node(const QString& key) const;
    const std::vector<Node>& nodes() const { return m_nodes; }

    // Selection without raising the node click.
    Node selectedItem() const;
    void setSelectedItem(const Node& node);
    Node dropHighlight() const { return nodeOf(dropHighlightItem()); }
    void setDropHighlight(const Node& node);
    // The node at a position of the client area, in twips or in pixels.
    Node hitTest(double xTwips, double yTwips) const;
    Node nodeAtPixel(const QPoint& viewportPos) const;

    ImageList* imageList() const { return m_images; }
    void setImageList(ImageList* images);
    QString pathSeparator() const { return m_pathSeparator; }
    void setPathSeparator(const QString& s) { m_pathSeparator = s; }
    void sortTopLevel();
    // Dotted lines joining each node to its parent and siblings (and, with
    // the root decorated, the top-level nodes to each other), drawn under
    // the expand signs whatever the style draws itself. Off at first.
    bool linesVisible() const { return m_linesVisible; }
    void setLinesVisible(bool visible);
    // Scrolls by whole lines (negative: up).
    void scrollLines(int lines);

    Node nodeOf(QTreeWidgetItem* item) const;

signals:
    void nodeClick(const platform::ui::Node& node);
    void nodeCheck(const platform::ui::Node& node);
    void expand(const platform::ui::Node& node);
    void collapse(const platform::ui::Node& node);

protected:
    QString keyOfItem(QTreeWidgetItem* item) const override;
    void setItemLabel(QTreeWidgetItem* item, const QString& text) override;
    void itemClicked(QTreeWidgetItem* item, const QPoint& pos) override;
    void itemSelectedByKey(QTreeWidgetItem* item) override;
    // A right click leaves the selection where it was.
    bool rightClickSelects() const override { return false; }
    void drawBranches(QPainter* painter, const QRect& rect, const QModelIndex& index) const override;

private:
    friend class TreeNode;
    friend class NodeItem;
    void collectSubtree(QTreeWidgetItem* item, std::vector<Node>& out) const;
    void drawLines(QPainter* painter, const QRect& rect, const QModelIndex& index) const;
    bool hasNextSibling(const QModelIndex& index) const;
    void settle();
    void renumber();
    // Takes the item out and inserts it where `where` says (asked once the
    // item is out), keeping its subtree's expansion and the current item.
    void placeItem(QTreeWidgetItem* item, const std::function<std::pair<QTreeWidgetItem*, int>()>& where);

    // The nodes by case-folded key: open addressing over (hash, node) slots,
    // so that a probe reads one slot and compares keys only where the hashes
    // match. A large tree's index stays a few cache lines per look-up.
    class KeyIndex {
    public:
        TreeNode* find(const QString& folded) const;
        // Adds the node unless the key is there; false then.
        bool insert(const QString& folded, TreeNode* node);
        void remove(const QString& folded);
        void clear();
        void reserve(size_t keys);

    private:
        struct Slot {
            size_t hash = 0;
            TreeNode* node = nullptr; // none: free
        };
        static size_t hashOf(const QString& folded);
        static bool holds(const Slot& slot, const QString& folded, size_t hash);
        void rehash(size_t size);
        std::vector<Slot> m_slots; // a power of two in size, at most half used
        size_t m_used = 0;
    };

    std::vector<Node> m_nodes;
    KeyIndex m_byKey;
    QPointer<ImageList> m_images;
    QString m_pathSeparator = QStringLiteral("\\");
    int m_batchDepth = 0;
    bool m_looksChanged = false;
    bool m_linesVisible = false;
    // Top-level items waiting out of the view, in order, and the expansion
    // asked for their subtrees' items meanwhile.
    QList<QTreeWidgetItem*> m_held;
    std::vector<std::pair<QTreeWidgetItem*, bool>> m_heldExpansion;
};

} // namespace platform::ui
