// The button a Cut holds until its paste: the same button again, with its
// sub-bar as the user left it, or a new one once its file was written.
#include "velmot/mButtonBar.h"

namespace velmot {

using platform::ui::Node;
using platform::ui::Relation;

void cButtonBars::HoldCut(const Node& item)
{
    DropHeld();
    if (!item || !item->isValid())
        return;
    // In the tree's order, each after its parent.
    std::vector<std::pair<Node, int>> pending{{item, -1}};
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const auto [node, parent] = pending[i];
        HeldItem held;
        if (const ButtonItem* r = Record(node))
            held.Record = *r;
        held.Parent = parent;
        held.Text = node->text();
        held.Tag = node->tag().toString();
        held.Image = node->image();
        // Every bar read in it, an empty one too: its baseline goes with it.
        const QString folded = node->key().toCaseFolded();
        if (const auto read = m_asRead.constFind(folded); read != m_asRead.constEnd())
            m_heldAsRead.insert(folded, *read);
        m_held.push_back(std::move(held));
        for (const Node& child : node->childNodes())
            pending.emplace_back(child, int(i));
    }
}

bool cButtonBars::PasteHeld(const Node& item)
{
    if (m_held.empty() || !Record(item))
        return false;
    const std::vector<HeldItem> held = std::move(m_held);
    const QHash<QString, BarAsRead> asRead = std::move(m_heldAsRead);
    DropHeld();
    {
        ButtonItem& r = *Record(item);
        const QString key = r.Key;
        r = held.front().Record;
        r.Key = key;
    }
    item->setText(held.front().Text);
    item->setImage(held.front().Image);
    // A sub-bar whose file another item loaded meanwhile is linked, not
    // loaded twice: one file, one bar. One held without its baseline (its
    // file written since) is read again by the paste.
    const QString file = Record(item)->CmdExpanded;
    const bool withItems = held.front().Tag == TagSubBar && asRead.contains(held.front().Record.Key.toCaseFolded()) &&
                           !IsMainBar(file) && !FindBarNode(file);
    item->setTag(held.front().Tag == TagSubBar && !withItems ? TagButton : held.front().Tag);
    if (!withItems) {
        Record(item)->Changed = 0;
        Record(item)->ExpandedOnce = 0;
        return true;
    }
    // The old keys of the held items, for the sub-bars' items to name their
    // bar by its new one.
    QHash<QString, QString> keyOf{{held.front().Record.Key.toCaseFolded(), item->key().toCaseFolded()}};
    std::vector<Node> nodes{item};
    for (std::size_t i = 1; i < held.size(); ++i) {
        const HeldItem& h = held[i];
        const QString key = NewItemKey();
        NewItemRecord(key);
        ButtonItem& r = ItemTable[size_t(LastItemIndex)];
        r = h.Record;
        r.Key = key;
        const Node node = m_tree.add(nodes[std::size_t(h.Parent)], Relation::Child, key, h.Text, h.Image);
        if (node)
            node->setTag(h.Tag);
        nodes.push_back(node);
        keyOf.insert(h.Record.Key.toCaseFolded(), key.toCaseFolded());
    }
    // Every button read in these bars names them by their new keys, also
    // one the user moved out of them before the cut.
    for (int i = 0; i <= LastItemIndex && i < int(ItemTable.size()); ++i) {
        ButtonItem& r = ItemTable[std::size_t(i)];
        if (const auto to = keyOf.constFind(r.FromBar); to != keyOf.constEnd() && !r.FromBar.isEmpty())
            r.FromBar = *to;
    }
    for (auto it = asRead.cbegin(); it != asRead.cend(); ++it)
        if (const auto to = keyOf.constFind(it.key()); to != keyOf.constEnd())
            m_asRead.insert(*to, *it);
    return true;
}

void cButtonBars::DropHeldIdentities(const QSet<QString>& barKeys, const QStringList& written)
{
    for (HeldItem& h : m_held)
        if (barKeys.contains(h.Record.FromBar)) {
            h.Record.FromBar.clear();
            h.Record.FromEntry = -1;
        }
    if (m_held.size() < 2)
        return;
    const HeldItem& top = m_held.front();
    for (const QString& file : written)
        if (IsSameBarFile(file, top.Record.CmdExpanded)) {
            // Our own save wrote its file: its items as held no longer are
            // the file's; the paste reads it as now written.
            m_held.resize(1);
            m_heldAsRead.clear();
            return;
        }
}

} // namespace velmot
